/*
 * A requested break scatters the leaves and changes the state at once, but the bound units' fall
 * and the change to the AI's grid happen only outside the gimmicks' step. Inside a step,
 * breakPending, releasePending and cellsPending note what is owed, and FinishStep settles them, so
 * it has to run after the step. Durability that runs out inside a step postpones the whole break
 * the same way. Beside this runs a watch that touches neither units nor grid: it learns which
 * footprint cells AI units use while the gate stands, then logs the first unit to cross one of the
 * others after the break.
 */
#include "game/stage/GimmickBreakGate.h"

#include "engine/math/Math.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/stage/GimmickObjectMoves.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/GimmickManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Bounds each scan over the armies here. standingAtWatch stores these indices as int16 with -1 for
// an empty slot, so the bound has to stay within that type's range.
constexpr std::uint32_t kGateArmies = 536;
constexpr std::int32_t kBreakCollisionKind = 4;

} // namespace

std::uint32_t CGimmickAllBreakGate::CellOf(float world) {
    // A float past what an i64 holds, or NaN, is no cell; negative cells lie outside.
    if (!(world > -9.0e18f && world < 9.0e18f)) return UINT32_MAX;
    // The cast cuts toward zero, so -0.5 becomes 0 and lands in cell 0, while -1.0 is rejected
    // below. A world value of 1130.0 gives 1130 / 250 = cell 4.
    const std::int64_t whole = static_cast<std::int64_t>(world);
    if (whole < 0 || whole > std::int64_t{UINT32_MAX}) return UINT32_MAX;
    return static_cast<std::uint32_t>(whole) / kCellSize;
}

void CGimmickAllBreakGate::InitFromData(SStageObjectGroup* data) {
    CGimmickGate::InitFromData(data);
    // Keeps the durability from before the refill, as Restore does too.
    previousHp = hp;
    hp = maxHp;
    for (std::uint32_t i = 0; group != nullptr && i < group->objectCount; ++i)
        GroupObject(i)->collisionKind = kBreakCollisionKind;
    (void)SetState(kOpen);
    // Marked as suspended so that the first update with the gate in view starts the effects.
    effectsSuspended = 1;
}

void CGimmickAllBreakGate::Update(float step) {
    UpdateGate(step);
    // The state is tested after UpdateGate, which may have changed it. A held gate skips the
    // durability check, so one worn out while held breaks only after it leaves that state.
    if (IsIntact(state) && state != kHeld) UpdateDurability();
}

void CGimmickAllBreakGate::UpdateDurability() {
    // Anything below one whole point counts as worn out: at 0.4, previousHp takes 0.4 and hp
    // becomes 0.
    if (hp < 1.0f) {
        previousHp = hp;
        hp = 0.0f;
        // Inside the gimmicks' step the break waits for the step's end, where its bound
        // units fall and its cells are freed with the AI worker idle: how far the worker
        // had got would otherwise decide whether this step's routes saw the gate.
        if (CGimmickManager::IsStepping()) breakPending = 1;
        else (void)SetState(kBreaking);
        return;
    }
    const bool out = IsGimmickGroupOutOfView(group);
    if (out && effectsSuspended == 0) {
        SuspendEffects();
        effectsSuspended = 1;
    } else if (!out && effectsSuspended != 0) {
        ResumeEffects();
        effectsSuspended = 0;
    }
}

void CGimmickAllBreakGate::OnHit(std::int32_t object, std::int32_t actor) { OnHitWithAttacker(object, actor); }

void CGimmickAllBreakGate::OnHitWithAttacker(std::int32_t object, std::int32_t actor) {
    if (!IsIntact(state)) return;
    (void)ApplyHitOnObject(*this, object, actor);
}

void CGimmickAllBreakGate::OnAttackHit(const SGimmickAttack* attack) {
    if (!IsIntact(state) || attack == nullptr) return;
    (void)TryHit(nullptr, -1, attack, nullptr);
}

bool CGimmickAllBreakGate::SetState(std::int32_t s) {
    if (s == state) return true;
    if (s < 0) return false;
    if (s <= kRattling) {
        // Only a gate coming back from a broken or parked state is refilled and shown again; moves
        // between intact states keep the wear it has taken.
        if (!IsIntact(state)) {
            Restore();
            effectsSuspended = 1;
            // Whole again, its cells are watched afresh as blocked ones.
            watchPhase = 0;
            enteredWhileWhole = 0;
        }
        MarkBlockedCells(true);
        return SetGateState(s);
    }
    switch (s) {
    case kRemoved:
        // The quiet removal works only from an intact state, so the bound units are not felled a
        // second time.
        if (!IsIntact(state)) return false;
        Break(true);
        SuspendEffects();
        state = kRemoved;
        return true;
    case kBreaking:
        // Breaking passes straight on to kRemoved, so an intact gate never rests in kBreaking.
        // Inside a step kRemoved is already set while the units and cells still wait for
        // FinishStep.
        if (IsIntact(state)) {
            Break(false);
            SuspendEffects();
            state = kRemoved;
        } else {
            state = kBreaking;
        }
        return true;
    // Parking changes the state alone: no leaf scatters, no unit falls, and the cells keep their
    // marking.
    case kParked: state = kParked; return true;
    default: return false;
    }
}

bool CGimmickAllBreakGate::IsInState(std::int32_t request) const {
    // Both kinds of break end in kRemoved, so requests 6 and 7 get the same answer whichever one
    // was made.
    if (request == 6 || request == 7) return state == kRemoved;
    if (request == 8) return state == kParked;
    return CGimmickGate::IsInState(request);
}

bool CGimmickAllBreakGate::RequestState(std::int32_t request) {
    switch (request) {
    // Request numbers are not state numbers: request 6 asks for kBreaking, which is state 7, while
    // request 7 asks for the silent kRemoved.
    case 6: return LogGimmickRequest(*this, request, SetState(kBreaking));
    case 7: return LogGimmickRequest(*this, request, SetState(kRemoved));
    case 8: return LogGimmickRequest(*this, request, SetState(kParked));
    default: return CGimmickGate::RequestState(request);
    }
}

void CGimmickAllBreakGate::Break(bool silent) {
    for (std::uint32_t i = 0; group != nullptr && i < group->objectCount; ++i) {
        SStageObject* o = GroupObject(i);
        // Objects with a break model scatter here and return in Restore. Those without one are
        // handled by ResumeEffects and SuspendEffects instead.
        if (HasGimmickBreakModel(*o)) BreakGimmickObject(*o, hitVector, silent);
    }
    // A break asked inside the gimmicks' step leaves its units and cells for the step's end.
    if (CGimmickManager::IsStepping()) {
        releasePending = silent ? 2 : 1;
        // Drops any marking still owed from this step, because ReleaseBroken frees the cells
        // itself.
        cellsPending = 0;
        return;
    }
    ReleaseBroken(silent);
}

void CGimmickAllBreakGate::FinishStep() {
    // The state is checked again because a request later in the same step may have broken, parked
    // or held the gate since the break was noted.
    if (breakPending != 0 && IsIntact(state) && state != kHeld) (void)SetState(kBreaking);
    breakPending = 0;
    if (releasePending != 0) ReleaseBroken(releasePending == 2);
    releasePending = 0;
    if (cellsPending != 0) MarkBlockedCells(cellsPending == 1);
    cellsPending = 0;
    if (watchPhase == 0 && IsIntact(state)) {
        BeginCellWatch();
        watchPhase = 1;
    }
    if (watchPhase != 0) WatchCells();
}

void CGimmickAllBreakGate::BeginCellWatch() {
    for (std::uint32_t k = 0; k < kFootprintPoints; ++k) {
        std::uint32_t cx = 0, cz = 0;
        // Column and row are packed into one number, so cell (2, 5) is stored as 2 * 256 + 5 =
        // 517; WatchedPointsAt packs a position the same way to compare.
        watchedCells[k] = FootprintCell(k, &cx, &cz) ? static_cast<std::uint16_t>(cx * kGridCells + cz) : UINT16_MAX;
    }
    std::uint32_t kept = 0;
    for (std::int16_t& s : standingAtWatch) s = -1;
    // Takes the first kStandingKept living units found on the cells, in index order.
    for (std::uint32_t a = 0; a < kGateArmies && kept < kStandingKept; ++a) {
        const CArmy* army = GetArmyByIndex(a);
        if (army != nullptr && army->IsAlive() && WatchedPointsAt(army->GetPosition()) != 0)
            standingAtWatch[kept++] = static_cast<std::int16_t>(a);
    }
    // enteredWhileWhole is deliberately left alone: the watch begun by a break needs what was
    // gathered while the gate stood, and only SetState clears it when the gate is made whole.
    crossingLogged = 0;
    stepsWatched = 0;
}

void CGimmickAllBreakGate::WatchCells() {
    if (crossingLogged != 0) return;
    // A unit that stood on the cells as the watch began counts once it has stepped off them.
    for (std::int16_t& s : standingAtWatch) {
        const CArmy* army = s >= 0 ? GetArmyByIndex(static_cast<std::uint32_t>(s)) : nullptr;
        if (army == nullptr || !army->IsAlive() || WatchedPointsAt(army->GetPosition()) == 0) s = -1;
    }
    for (std::uint32_t a = 0; a < kGateArmies; ++a) {
        const CArmy* army = GetArmyByIndex(a);
        if (army == nullptr || !army->IsAlive() || army->IsPlayerControlled()) continue;
        const std::uint16_t points = WatchedPointsAt(army->GetPosition());
        if (points == 0) continue;
        // While the gate stands a cell the AI's units stand or come onto anyway (a fight's
        // own ground under the gate's end) says nothing of the gate: only the cells kept
        // clear count once it broke.
        if (watchPhase == 1) {
            enteredWhileWhole = static_cast<std::uint16_t>(enteredWhileWhole | points);
            continue;
        }
        bool standing = false;
        for (std::int16_t s : standingAtWatch) standing |= s == static_cast<std::int16_t>(a);
        if (standing || (points & enteredWhileWhole) != 0) continue;
        char what[96];
        std::snprintf(what, sizeof what, "freed cells crossed by unit %u, %u steps after it broke", a, stepsWatched);
        LogGimmickState(*this, what);
        crossingLogged = 1;
        return;
    }
    // Reached only when no crossing was logged, and restarted by BeginCellWatch, so the logged
    // number counts the steps since the break.
    ++stepsWatched;
}

bool CGimmickAllBreakGate::FootprintCell(std::uint32_t k, std::uint32_t* cx, std::uint32_t* cz) const {
    constexpr float kX[4] = {625.0f, 875.0f, -625.0f, -875.0f};
    constexpr float kZ[3] = {125.0f, -125.0f, -375.0f};
    if (group == nullptr || k >= kFootprintPoints) return false;
    // k / 3 picks the x and k % 3 the z: point 7 is (-625, -125) in the gate's own space. The
    // group's matrix then turns and moves it, so the cells follow the gate's placement.
    const Vector4 local{kX[k / 3], 0.0f, kZ[k % 3], 1.0f};
    Vector4 world;
    Vector3TransformPoint(&world, &group->world, &local);
    *cx = CellOf(world.x);
    *cz = CellOf(world.z);
    return *cx < kGridCells && *cz < kGridCells;
}

std::uint16_t CGimmickAllBreakGate::WatchedPointsAt(const Vector4& position) const {
    const std::uint32_t x = CellOf(position.x), z = CellOf(position.z);
    if (x >= kGridCells || z >= kGridCells) return 0;
    std::uint16_t points = 0;
    // Points that share a cell all set their bits: a position in the cell of points 0 and 3 gives
    // 1 + 8 = 9.
    for (std::uint32_t k = 0; k < kFootprintPoints; ++k)
        if (watchedCells[k] == x * kGridCells + z) points = static_cast<std::uint16_t>(points | 1u << k);
    return points;
}

std::uint32_t CGimmickAllBreakGate::ReleaseBroken(bool silent) {
    // The living units bound to the gate fall with it. One felled before the break, still
    // in the field until its removal, neither falls again nor counts.
    std::uint32_t felled = 0;
    // A gate with a negative id fells nobody, since the loop never starts.
    for (std::uint32_t a = 0; id >= 0 && a < kGateArmies; ++a) {
        CArmy* army = GetArmyByIndex(a);
        if (army == nullptr || !army->IsAlive() || army->GetKey().kind >= 2 || army->GetLinkedGimmickId() != id) continue;
        // The link handler's call with 0 comes with the units' gate links (issue 78).
        army->OnDefeated(nullptr);
        ++felled;
    }
    const std::uint32_t blocked = CountBlockedCells();
    MarkBlockedCells(false);
    // The grid is counted again instead of assuming that every cell came free: 12 before and 2
    // after gives 10. The min keeps the unsigned subtraction from wrapping.
    const std::uint32_t freed = blocked - std::min(blocked, CountBlockedCells());
    // Who already stands where the gate stood does not cross its cells.
    BeginCellWatch();
    watchPhase = 2;
    char what[96];
    std::snprintf(what, sizeof what, "broken%s, %u bound units felled, %u cells freed", silent ? " silently" : "", felled,
                  freed);
    LogGimmickState(*this, what);
    return felled;
}

void CGimmickAllBreakGate::Restore() {
    previousHp = hp;
    hp = maxHp;
    for (std::uint32_t i = 0; group != nullptr && i < group->objectCount; ++i) {
        SStageObject* o = GroupObject(i);
        if (HasGimmickBreakModel(*o)) ShowGimmickObject(*o);
    }
}

void CGimmickAllBreakGate::ResumeEffects() {
    for (std::uint32_t i = 0; group != nullptr && i < group->objectCount; ++i) {
        SStageObject* o = GroupObject(i);
        if (!HasGimmickBreakModel(*o)) (void)o->StartEffects(true);
    }
}

void CGimmickAllBreakGate::SuspendEffects() {
    for (std::uint32_t i = 0; group != nullptr && i < group->objectCount; ++i) {
        SStageObject* o = GroupObject(i);
        if (!HasGimmickBreakModel(*o)) o->StopEffects();
    }
}

// Counts footprint points, not distinct cells, so two points in one blocked cell count twice.
// Without an AI manager the count is 0.
std::uint32_t CGimmickAllBreakGate::CountBlockedCells() const {
    const CAlgManager* ai = GetAlgManager();
    std::uint32_t count = 0, cx = 0, cz = 0;
    for (std::uint32_t k = 0; ai != nullptr && k < kFootprintPoints; ++k)
        if (FootprintCell(k, &cx, &cz) && ai->m_pathHelper.IsFineBlocked(cx, cz)) ++count;
    return count;
}

void CGimmickAllBreakGate::MarkBlockedCells(bool set) {
    CAlgManager* ai = GetAlgManager();
    if (group == nullptr || ai == nullptr) return;
    if (CGimmickManager::IsStepping()) {
        // A later call in the same step overwrites this, so the last marking asked for is the one
        // applied.
        cellsPending = set ? 1 : 2;
        return;
    }
    std::uint32_t cx = 0, cz = 0;
    for (std::uint32_t k = 0; k < kFootprintPoints; ++k) {
        if (!FootprintCell(k, &cx, &cz)) continue;
        if (set) ai->m_pathHelper.BlockCell(cx, cz);
        else ai->m_pathHelper.UnblockCell(cx, cz);
    }
}
