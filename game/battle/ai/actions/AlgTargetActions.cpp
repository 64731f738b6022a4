// The commands that pick or drop the army's command target: drop it, acquire an enemy
// near the order point, support the most hurt ally, go for the player's unit, or take
// the unit that caused an event.
#include "game/battle/AiUnitQueries.h"
#include "game/battle/Battle.h"
#include "game/battle/ai/actions/AlgActionHandlers.h"
#include "game/battle/ai/actions/AlgActionRoutines.h"
#include "game/battle/ai/actions/AlgActionSupport.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/data/AlgoFixData.h"

namespace algact {

namespace {

// A grouped army that does not head its group leaves the choice to its leader.
void TakeAsAttackTarget(CAlgArmy& army, std::uint32_t slot) {
    if (army.IsGroupFollower()) return;
    army.SetCommandTarget(1, slot);
}

} // namespace

void DropCommand(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    // The event is raised only if there was a command to drop, so a second call in a row stays
    // silent. The mode has to be tested before it is cleared.
    if (army.m_commandMode != 0) army.RaiseEvent(15);
    army.m_commandMode = 0;
    // Word 134 is in hundredths: 150 sets the timer to 1.5.
    army.m_retargetTimer = alg::Word100(134);
    army.ReleaseTarget();
    army.m_commandDirection = 0.0f;
}

// Looks for an enemy that is both within the army's keep range and within word 2 of the order
// position. The second limit stops the army from being drawn far from the place it was ordered to.
void AcquireTarget(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    const CArmy* unit = alg::UnitAt(army.m_unitSlot);
    if (unit == nullptr) return;
    const float r = army.GetKeepRange();
    if (IsAiMoveTargetFree(army.m_unitSlot)) return;
    // One entry for every slot number below kNoSlot.
    std::uint32_t slots[kNoSlot];
    const std::uint32_t n = CollectNear(OtherSideGroup(*unit), army.m_position, r, slots);
    const float leash = static_cast<float>(AlgParam(2));
    std::uint32_t candidate = kNoSlot;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t s = slots[i];
        const CAlgArmy* other = alg::ArmyAt(s);
        const CArmy* otherUnit = alg::UnitAt(s);
        if (!IsUnitAvailableForAI(s) || other == nullptr || otherUnit == nullptr || !army.CanTarget(s, false)) continue;
        if (SquaredXZ(other->m_position, army.m_position) > r * r) continue;
        if (SquaredXZ(other->m_position, army.m_orderPosition) > leash * leash || otherUnit->GetHp() <= 0) continue;
        // Each match replaces the one before, so the last fitting slot in the collected order is
        // taken, not the nearest.
        candidate = s;
    }
    if (candidate < kNoSlot) TakeAsAttackTarget(army, candidate);
}

// Finds the ally with the lowest HP ratio among those hurt enough to count, and takes it under
// command 2. Each candidate is measured against a threshold from this army's own record.
void SupportMostHurtAlly(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    // Flag 19 without flag 2 switches to the radius in word 137, and then only allies that also
    // carry flag 19 are considered.
    const bool wide = army.HasFlag(19) && !army.HasFlag(2);
    const float r = static_cast<float>(AlgParam(wide ? 137 : 135));
    const CArmy* unit = alg::UnitAt(army.m_unitSlot);
    const CAlgoFixData* record = army.m_algoRecord;
    if (unit == nullptr || record == nullptr || IsAiMoveTargetFree(army.m_unitSlot)) return;
    std::uint32_t slots[kNoSlot];
    const std::uint32_t n = CollectNear(unit->GetSide() != 0 ? 1u : 0u, army.m_position, r, slots);
    std::uint32_t best = kNoSlot;
    // The largest float, so the first ally that passes the tests is always accepted.
    float bestRatio = 3.4028235e38f;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t s = slots[i];
        const CAlgArmy* other = alg::ArmyAt(s);
        const CArmy* otherUnit = alg::UnitAt(s);
        if (!IsUnitAvailableForAI(s) || other == nullptr || otherUnit == nullptr || otherUnit->IsArms()) continue;
        if (wide && !other->HasFlag(19)) continue;
        const bool own = s == army.m_unitSlot || (other->m_algoRecord != nullptr && other->m_algoRecord->byte24 != 0);
        // Thresholds are percentages: 40 lets an ally qualify at a ratio of 0.4 or less. The first
        // threshold applies to the army itself and to units whose record has byte24 set, the
        // second to the rest.
        const float threshold = static_cast<float>(own ? record->thresholdA : record->thresholdB) * 0.01f; // bytes 25, 26
        const float ratio = otherUnit->GetHpRatio();
        if (ratio > threshold || army.ShouldDropTarget(s, false)) continue;
        if (SquaredXZ(other->m_position, army.m_position) > r * r) continue;
        // Strictly less, so of two allies with equal ratios the one collected first is kept.
        if (ratio < bestRatio) {
            bestRatio = ratio;
            best = s;
        }
    }
    // Command 2 is the supporting one; attack targets are set with command 1.
    if (best < kNoSlot) army.SetCommandTarget(2, best);
}

// Prefers the player's unit and falls back on ChooseNearbyTarget whenever that unit does not
// qualify. An army with flag 2 goes straight to the general choice.
void AttackPlayerUnit(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    if (army.HasFlag(2)) {
        ChooseNearbyTarget(call, false);
        return;
    }
    const CArmy* unit = alg::UnitAt(army.m_unitSlot);
    if (unit == nullptr || army.m_algoRecord == nullptr) return;
    // Param 1 is a percentage of the keep range: a range of 1200 with 75 gives 900.
    const float r = army.GetKeepRange() * static_cast<float>(Param(call, 1)) / 100.0f;
    const std::uint32_t provoker = FindTaunter(army.m_unitSlot);
    if (IsAiMoveTargetFree(army.m_unitSlot)) return;
    const std::uint32_t player = GetPlayer0UnitSlot();
    const CAlgArmy* playerAi = alg::ArmyAt(player);
    const CArmy* playerUnit = alg::UnitAt(player);
    // A taunter other than the player's own unit rules the player out here, leaving the choice to
    // ChooseNearbyTarget.
    if ((provoker == kNoSlot || provoker == player) && playerAi != nullptr && playerAi->IsRunning() && playerUnit != nullptr) {
        // With bit 0 of its second flag word set, the player's unit is passed over when the party
        // member is already crowded.
        if ((playerUnit->GetFlags2() & 1u) != 0 && IsPartyMemberCrowded()) {
            ChooseNearbyTarget(call, false);
            return;
        }
        if (army.CanTarget(player, false) && !army.ShouldDropTarget(player, false) &&
            SquaredXZ(playerAi->m_position, army.m_position) <= r * r) {
            // This returns even for a group follower, for which TakeAsAttackTarget changes
            // nothing, so a follower does not drop through to the general choice.
            TakeAsAttackTarget(army, player);
            return;
        }
    }
    ChooseNearbyTarget(call, false);
}

void ChooseNearbyTargetAny(const SAlgCommandCall& call) { ChooseNearbyTarget(call, false); }
void ChooseNearbyTargetParty(const SAlgCommandCall& call) { ChooseNearbyTarget(call, true); }

// Sources 0..8 are the event sources; a higher parameter names none.
void TakeEventSource(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    const std::uint16_t p1 = Param(call, 1);
    // The range test has to come before the parameter indexes the source table.
    if (IsAiMoveTargetFree(army.m_unitSlot) || p1 >= CAlgArmy::kEventSources) return;
    const std::uint32_t s = army.m_eventSources[p1];
    if (s >= kNoSlot) return;
    // Sources 1 and 8 are also remembered as the response and pursuit links, each with its own
    // timer. That happens before the targeting test, so the link is stored even if the unit cannot
    // be targeted. CAlgArmy::ReleaseTimedLinks clears them while their timers run.
    if (p1 == 1) {
        army.m_responseSlot = s;
        army.m_responseTimer = alg::Word10(104);
    } else if (p1 == 8) {
        army.m_pursuitSlot = s;
        army.m_pursuitTimer = alg::Word10(105);
    }
    // Only the two sides have side records: any other side counts as friendly.
    const CArmy* own = alg::UnitAt(army.m_unitSlot);
    const CArmy* source = alg::UnitAt(s);
    const CBattle* battle = CBattle::GetInstance();
    // A negative side must not reach the unsigned conversion, where it would become a huge index.
    const S_BATTLE_SIDE* side = own != nullptr && battle != nullptr && own->GetSide() >= 0
                                    ? battle->GetSide(static_cast<std::uint32_t>(own->GetSide()))
                                    : nullptr;
    const bool hostile = side != nullptr && source != nullptr && source->GetSide() >= 0 && source->GetSide() < 2 &&
                         static_cast<std::uint32_t>(source->GetSide()) != side->sideIndex;
    // A hostile source is attacked under command 1 and any other supported under command 2. A
    // nonzero param 2 is handed on to CanTarget as its second argument.
    if (army.CanTarget(s, Param(call, 2) != 0)) army.SetCommandTarget(hostile ? 1 : 2, s);
}

} // namespace algact
