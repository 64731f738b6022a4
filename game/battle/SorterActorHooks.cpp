/*
 * Moves actors between the battle's pool and its units for the sorter and counts each hand-over;
 * without an actor manager a call changes nothing.
 */
#include "game/battle/SorterActorHooks.h"

#include "game/battle/Battle.h"
#include "game/battle/ChangeUnitCtrl.h"
#include "game/battle/PlayerManager.h"

namespace {

// Compares the unit's slot with what each player holds at index 0; with no player manager it is
// nobody's unit.
bool IsPlayersUnit(const CArmy& unit) {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    if (players == nullptr) return false;
    for (std::uint32_t p = 0; p < players->GetPlayerCount(); ++p)
        if (players->GetPlayerArmy(p, 0) == unit.GetSlot()) return true;
    return false;
}

} // namespace

void CSorterActorHooks::ReleaseCrowdActor(std::uint32_t actorIndex) {
    CBattle* battle = CBattle::GetInstance();
    CChangeUnitCtrl* actors = CChangeUnitCtrl::GetInstance();
    if (battle == nullptr || actors == nullptr) return;
    const CArmy* unit = battle->GetArmyOrNull(battle->GetActorArmySlot(actorIndex));
    // Checked before the detach, so neither an empty slot nor a player's unit reaches the pool or
    // the count.
    if (unit == nullptr || IsPlayersUnit(*unit)) return;
    actors->DetachActor(actorIndex);
    ++m_released;
}

std::int32_t CSorterActorHooks::SpawnCrowdActor(CArmy& unit, const Vector4& position, float facing) {
    CChangeUnitCtrl* actors = CChangeUnitCtrl::GetInstance();
    if (actors == nullptr) return -1;
    bool failed = false;
    const std::uint32_t index = actors->AttachActorToUnitSlot(unit.GetSlot(), position, facing, &failed);
    // A failed spawn search skips the unit; an empty pool ends the sorter's walk.
    if (index >= CChangeUnitCtrl::kNoActor) return failed ? -1 : kNoActorFree;
    ++m_given;
    return static_cast<std::int32_t>(index);
}
