// What the actor pairs ask of the battle: a fusion's summon of the monster it turns
// into, and the unit flag that has a unit killed at its next update.
#include "game/battle/Battle.h"
#include "game/battle/BattleActionWorld.h"
#include "game/data/MonsterFixData.h"
#include "game/data/UnitType.h"

void CBattleActionWorld::PushSummonRequest(std::uint32_t actorIndex, std::int32_t monster, const Vector4& point) {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr || monster < 0) return;
    CBattle::SSummonRequest request;
    request.unitSlot = GetArmySlotOfUnit(actorIndex);
    request.position = point;
    request.monsterId = static_cast<std::uint32_t>(monster);
    battle->PushSummonRequest(request);
}

std::int32_t CBattleActionWorld::GetFusionMonsterId(std::uint32_t actorIndex) const {
    const CUnitType* type = GetUnitTypeOfUnit(actorIndex);
    const std::int32_t typeClass = type != nullptr ? type->GetKey().kind : -1;
    const CMonsterData* record = typeClass == 1 || typeClass == 2 ? type->GetMonsterRecord() : nullptr;
    // The signed word at byte 68 of the monster's row.
    return record != nullptr ? record->Word(34) : -1;
}

bool CBattleActionWorld::TestUnitFlag(std::uint32_t actorIndex, std::uint32_t bit) const {
    std::uint64_t flags = 0;
    return bit < 64 && GetArmyFlags(GetArmySlotOfUnit(actorIndex), &flags) && ((flags >> bit) & 1u) != 0;
}

void CBattleActionWorld::SetUnitFlag(std::uint32_t actorIndex, std::uint32_t bit) {
    if (bit < 64) SetArmyFlags(GetArmySlotOfUnit(actorIndex), std::uint64_t{1} << bit);
}
