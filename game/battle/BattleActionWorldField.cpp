// What the small field actions and the talkers ask of the battle: the unit type's base
// flag, the field-grid place of a drop and the actor a selected talker looks at.
#include "game/battle/AlgArmy.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/HeadingProbe.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/ai/navigation/AreaCrossingSnap.h"
#include "game/data/UnitType.h"

// The base flag is the kind byte of the type's own key: the type found for a party
// slot may be of another kind than the key asked with.
std::int32_t CBattleActionWorld::GetUnitTypeBaseFlag(const CUnitKey& key) const {
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    const CUnitType* type = types != nullptr ? types->FindUnitType(key) : nullptr;
    return type != nullptr ? type->GetKey().kind : -1;
}

Vector4 CBattleActionWorld::PlaceOnFieldGrid(const Vector4& position, std::uint32_t moveClass) const {
    const CAlgManager* ai = CAlgManager::GetInstance();
    if (ai == nullptr || CBattle::GetInstance() == nullptr) return position;
    return SnapToAreaCrossing(ai->m_pathHelper, position, moveClass);
}

// A selected talker looks at player 0's character.
bool CBattleActionWorld::GetTalkPartnerActor(std::int32_t* actorId) const {
    if (CBattle::GetInstance() == nullptr) return false;
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const std::uint32_t unit = players != nullptr ? players->GetPlayerUnitId(0) : 316u;
    *actorId = unit < 316 ? static_cast<std::int32_t>(unit) : -1;
    return true;
}

bool CBattleActionWorld::PickNavPointFacingUnit(std::uint32_t unitSlot, float radius, Vector4* position, float* yaw,
                                                std::uint8_t* flag) const {
    return ::PickNavPointFacingUnit(unitSlot, radius, position, yaw, flag);
}

// The assist asks no point of interest and no way left out: the probe weighs the four
// ways round the bearing by the field alone.
float CBattleActionWorld::ProbeHeading(const Vector4& from, const Vector4& point, float value, bool mode) const {
    return ::ProbeHeading(from, point, value, mode ? 1 : 0, nullptr, 0, 0, 0);
}
