// What the actors read through the battle world of the unit types' AI and arms records,
// the stones' story mode, a random unit of a type and the passage between two areas,
// and what they hand it: an AI army's order and a player record's state bit.
#include "game/action/core/UnitQueries.h"
#include "game/battle/ArmyPicks.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/UnitTypes.h"
#include "game/battle/ai/manager/AlgNotices.h"
#include "game/data/AlgoFixData.h"
#include "game/data/Archive.h"
#include "game/data/EquipmentFixData.h"

#include <mutex>

namespace {

const CBattleUnitType* BattleTypeOf(const CUnitKey& key) {
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    return dynamic_cast<const CBattleUnitType*>(types != nullptr ? types->FindUnitType(key) : nullptr);
}

// The actors' jobs set the player records' bits side by side; the records' own step
// runs apart from the jobs.
std::mutex g_playerRecordMutex;

} // namespace

std::int32_t CBattleActionWorld::GetAlgoFixPriority(const CUnitKey& key) const {
    const CBattleUnitType* type = BattleTypeOf(key);
    const CAlgoFixData* record = type != nullptr ? type->GetAlgoFixData() : nullptr;
    return record != nullptr ? record->GetAttackPriority() : 0;
}

bool CBattleActionWorld::GetArmsRecord(std::uint32_t actorIndex, std::uint8_t* record32) const {
    const CBattle* battle = CBattle::GetInstance();
    const CArmy* army = battle != nullptr ? battle->GetActorArmy(actorIndex) : nullptr;
    const auto* type = dynamic_cast<const CBattleUnitType*>(army != nullptr ? army->GetUnitType() : nullptr);
    const CArmsFixData* arms = type != nullptr ? type->GetArmsRecord() : nullptr;
    if (arms == nullptr || record32 == nullptr) return false;
    // The record as it is stored, little-endian; the write zero-fills the 32 bytes first.
    CArmsFixData copy = *arms;
    CArchive out;
    (void)out.Open(ArchiveMode::Write, 32, record32);
    copy.Serialize(out);
    return true;
}

bool CBattleActionWorld::IsStoryModeC() const {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && env->IsStoryModeC();
}

std::uint32_t CBattleActionWorld::PickRandomUnitOfType(std::int32_t unitTypeId) { return ::PickRandomUnitOfType(unitTypeId); }

bool CBattleActionWorld::CanUnitPassBetween(std::int32_t id, const Vector4& from, const Vector4& to) const {
    const Vector4 a = {from.x, from.y, from.z, 1.0f};
    const Vector4 b = {to.x, to.y, to.z, 1.0f};
    return CanUnitPassBetweenAreas(id, GetAreaIndexAt(a), GetAreaIndexAt(b));
}

void CBattleActionWorld::SetAlgArmyOrder(std::uint32_t armyIndex, std::int32_t order, std::uint32_t targetSlot, bool now) {
    SAlgNotice notice;
    notice.kind = SAlgNotice::kOrder;
    notice.sourceActor = armyIndex;
    notice.targetActor = targetSlot;
    notice.order = order;
    notice.strong = now ? 1 : 0;
    PostAlgNotice(notice);
}

void CBattleActionWorld::SetPlayerRecordFlag(std::uint32_t player, std::uint32_t bit) {
    CPlayerManager* players = CPlayerManager::GetInstance();
    if (players == nullptr) return;
    const std::lock_guard<std::mutex> lock(g_playerRecordMutex);
    players->SetStateBit(player, bit, true);
}
