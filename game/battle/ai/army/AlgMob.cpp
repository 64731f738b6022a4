/*
 * Runs one crowd's mover in two halves that meet in the command, goal and think timer. Update
 * mirrors the crowd's place, moves the goal along with the followed unit and counts the timer
 * down. Once the timer is at zero, Think either chooses a target, when the command is 0, or plans
 * a route to the goal. Losing the target sets the command back to 0, which makes the next due
 * Think choose again.
 */
#include "game/battle/ai/army/AlgMob.h"

#include "game/battle/AiUnitQueries.h"
#include "game/battle/Battle.h"
#include "game/battle/CrowdUnits.h"
#include "game/battle/FieldAreas.h"
#include "game/battle/UnitTypes.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/ai/manager/AlgRouteStep.h"

#include <cmath>

void CAlgMob::Init(std::uint32_t index) {
    ResetLightMover();
    m_mobIndex = index;
}

// Looked up by index on each call, so no crowd pointer is held between steps.
CMob* CAlgMob::Crowd() const {
    CBattle* battle = CBattle::GetInstance();
    return battle != nullptr ? battle->GetMob(m_mobIndex) : nullptr;
}

// Bits 2 and 3 of a crowd's flags take it out of the AI's hands.
bool CAlgMob::IsCrowdUsable() const {
    const CMob* mob = Crowd();
    return mob != nullptr && mob->IsActive() && (mob->GetFlags() & (4u | 8u)) == 0;
}

void CAlgMob::Refresh() {
    if (const CMob* mob = IsCrowdUsable() ? Crowd() : nullptr) TakeFrom(mob->GetPosition(), mob->GetDirection(), false, 0, nullptr);
}

// Init comes first, so an unusable crowd leaves a cleared, inactive mover.
void CAlgMob::Bind(std::uint32_t index) {
    Init(index);
    if (!IsCrowdUsable()) return;
    const CMob* mob = Crowd();
    m_flags |= 1u;
    // The cast gives null for another kind of unit type, and the mover is then bound without an AI
    // record.
    const auto* type = dynamic_cast<const CBattleUnitType*>(mob->GetUnitType());
    TakeFrom(mob->GetPosition(), mob->GetDirection(), true, mob->GetMoveStat(), type != nullptr ? type->GetAlgoFixData() : nullptr);
}

// The target is checked before anything is written, so a refused slot leaves the current command
// and goal in place.
void CAlgMob::SetCommandWithTarget(std::uint32_t command, std::uint32_t slot) {
    const CAlgArmy* army = alg::ArmyAt(slot);
    if (army == nullptr || !army->IsRunning() || army->GetAreaIndex() >= 160) return;
    // Must precede the lines below, because it resets the slot and goal they fill in.
    SetCommand(command);
    m_targetSlot = slot;
    m_goalArea = army->GetAreaIndex();
    m_goalPosition = *army->GetPosition();
}

// Sync goes before FollowTarget because a lost target puts the goal on the mover's own position,
// which should be this step's. The timer stops at zero: 0.05 with steps of 0.03 goes to 0.02, then
// 0.
void CAlgMob::Update(float dt) {
    if (CMob* mob = Crowd()) mob->SetRequestedFacing(m_targetFacing);
    Sync();
    FollowTarget();
    CountDownThinkTimer(dt);
}

// Only the active bit changes when the crowd is unusable, so command and goal survive until it can
// be used again.
void CAlgMob::Sync() {
    if (!IsCrowdUsable() || CBattle::GetInstance() == nullptr) {
        m_flags &= ~1u;
        return;
    }
    m_flags |= 1u;
    Refresh();
    SyncKept();
}

void CAlgMob::FollowTarget() {
    const std::uint32_t c = m_command;
    // Under other commands the goal stays where it was set.
    if (!(c == 1 || c == 2 || c == 4 || c == 5 || c == 6 || c == 8)) return;
    const CArmy* unit = alg::UnitAt(m_targetSlot);
    if (unit != nullptr && unit->IsActive() && unit->IsOnSide() && (unit->GetFlags() & CArmy::kBlockingMask) == 0) {
        m_goalPosition = unit->GetPosition();
        m_goalArea = unit->GetAreaIndex();
        return;
    }
    SetCommand(0);
}

// Up to six units of each side but side 1 are weighed by the area distance to them;
// the cheapest is chased.
void CAlgMob::Think() {
    if (!IsActive() || m_thinkTimer > 0.0f) return;
    // Restarted before the checks below, so a pass that finds nothing also waits a full interval.
    m_thinkTimer = alg::Word10(112);
    CBattle* battle = CBattle::GetInstance();
    CAlgManager* ai = GetAlgManager();
    if (battle == nullptr || ai == nullptr) return;
    if (m_command == 0) {
        const S_BATTLE_AREA* here = battle->GetArea(m_areaIndex);
        // The starting cost is one above the 65535 used when the mover's area has no record, so a
        // unit can still be picked then. Ties keep the first one found: costs 300, 120, 120 choose
        // the second.
        std::uint32_t best = kNoSlot, bestCost = 65536;
        for (std::uint32_t s = 0; s < CBattle::kSideCount; ++s) {
            const S_BATTLE_SIDE* side = battle->GetSide(s);
            if (side == nullptr || side->sideIndex == 1) continue;
            for (std::int32_t i = 0; i < 6; ++i) {
                const std::uint32_t slot = i < side->units.GetCount() ? side->units.Get(i) : kNoSlot;
                const CAlgArmy* army = ai->GetArmy(slot);
                if (!IsUnitAvailableForAI(slot) || army == nullptr || !army->IsRunning()) continue;
                const std::uint32_t cost = here != nullptr ? GetAreaRouteCost(*here, 0, army->GetAreaIndex(), false) : 65535u;
                if (cost < bestCost) {
                    best = slot;
                    bestCost = cost;
                }
            }
        }
        // Command 1 is among those FollowTarget tracks. Routing waits for the next due Think, as
        // this pass returns here.
        if (best < kNoSlot) SetCommandWithTarget(1, best);
        return;
    }
    if (Crowd() == nullptr) return;
    // The route step is passed the manager, so this mover is set as its context for the one call
    // and cleared right after.
    ai->m_moveContext = this;
    (void)MoveToGoal(*ai, m_goalPosition, m_goalArea, 500.0f, true, 0);
    ai->m_moveContext = nullptr;
}
