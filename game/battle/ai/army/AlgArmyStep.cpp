// The army AI's per-frame step on the stepping thread: it hands the last think's
// facing and input bits to the unit's actor, keeps the view of the unit, the command
// and the order current, detects stalling, runs the timers and raises the events the
// next think listens to.
#include "game/action/core/ActorCommandInterface.h"
#include "game/action/core/ActorCommands.h"
#include "game/action/core/UnitQueries.h"
#include "game/battle/AiUnitQueries.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleServices.h"
#include "game/battle/FieldAreas.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/ai/navigation/AreaRouting.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/data/BonusValues.h"
#include "game/data/AlgoFixData.h"

#include <cmath>

namespace {

// The 500-unit cell as (column, row) in one word.
std::int64_t Cell500(const Vector4& p) {
    // The casts cut towards zero, so x 4100 and z 8600 give column 8 and row 17, packed as 8017.
    // Two cells stay distinct as long as the row is below 1000. CrossesWatchedCells writes its
    // cell pairs in this form.
    return static_cast<std::int64_t>(p.x / 500.0f) * 1000 + static_cast<std::int64_t>(p.z / 500.0f);
}

// Orders of these kinds follow the unit in m_orderTarget, so UpdateCommandAndOrder moves their
// goal along with it. Kinds 10 and 11 are left out because they end by distance to a fixed place.
bool IsBoundOrder(std::uint32_t kind) {
    return kind == 1 || kind == 2 || kind == 4 || kind == 5 || kind == 6 || kind == 8 || kind == 12;
}

} // namespace

using namespace alg;

// The order of the calls matters. FollowFormation and the waypoint walk settle facing and buttons
// before ApplyOutput hands them on. UpdateMovement then refreshes the position that the command,
// order and timer updates measure from. MaskInput comes last because UpdateMovement still reads
// the unmasked buttons.
void CAlgArmy::Step(float dt) {
    if (!Has(0)) return;
    m_checksDone = 0;
    CArmy* unit = Unit();
    // A player's unit gets no output from here unless bit 33 is set. Its area, position and status
    // are still kept current, since other armies read them through ArmyAt.
    if (unit != nullptr && unit->IsPlayerControlled() && !Has(33)) {
        SyncFromUnit();
        // UpdateStatus rewrites bit 3, so the old value is taken first. The difference shows
        // whether control was gained or lost in this step.
        const bool was = Has(3);
        UpdateStatus();
        if (was && !Has(3)) RepointPartyOrders(false);
        if (!was && Has(3)) RepointPartyOrders(true);
        return;
    }
    if (m_program == nullptr) {
        UpdateStatus();
        return;
    }
    m_flags &= ~Bit(24);
    // UpdateTimers sets bit 21 when the stop timer runs out. From the next step on the army
    // returns here, so it gives no output and its timers stand still. Without a unit it goes on to
    // the live test below.
    if (Has(21) && unit != nullptr) return;
    if (IsUnitLive()) {
        m_flags |= Bit(0);
        FollowFormation();
        ApplyOutput();
        UpdateStatus();
        UpdateMovement();
        UpdateCommandAndOrder();
        UpdateTimers(dt);
        UpdatePeriodicTimers(dt);
        AccumulateFarTime(dt);
        MaskInput();
        return;
    }
    Stop();
}

// Without a unit the last known area, position and direction stay as they are.
void CAlgArmy::SyncFromUnit() {
    const CArmy* unit = Unit();
    if (unit == nullptr) return;
    m_areaIndex = unit->GetAreaIndex();
    m_position = unit->GetPosition();
    m_direction = unit->GetDirection();
}

void CAlgArmy::SyncFromLiveUnit() {
    if (IsUnitLive()) SyncFromUnit();
}

// A follower more than the formation's forward offset from its slot turns towards it.
void CAlgArmy::FollowFormation() {
    // The position used here is the one from the last sync, as UpdateMovement runs later in the
    // step. Member 0 is not steered, since the slots are kept by the members behind it.
    if (!Has(26)) return;
    CAlgManager* ai = GetAlgManager();
    const CAlgGroup* group = ai != nullptr ? ai->GetGroup(m_groupIndex) : nullptr;
    if (group == nullptr || !group->IsActive() || group->GetMemberIndex(m_unitSlot) == 0) return;
    const Vector4 slot = group->GetSlotPosition(m_unitSlot, false);
    if (HorizontalDistance(m_position, slot) > group->GetForwardOffset()) {
        m_facing = GetYawTo(m_position, slot);
        m_inputButtons &= ~(Bit(2) | Bit(33));
        // Bit 13 makes MaskInput keep the facing at the end of the step. In the other branch the
        // bit is dropped and the facing cleared at once, so this step's output already carries no
        // turn.
        m_flags |= Bit(13);
    } else {
        m_flags &= ~Bit(13);
        m_facing = kNoAngle;
    }
    m_facingLocked = 0;
}

bool CAlgArmy::IsOutOfFormationSlot() const {
    const CAlgManager* ai = GetAlgManager();
    const CAlgGroup* group = ai != nullptr ? ai->GetGroup(m_groupIndex) : nullptr;
    return group != nullptr && group->IsOutOfSlot(m_unitSlot);
}

// Formations outside 0 to 4 answer false, and so does a missing group. UpdateTimers dissolves the
// group when this is true.
bool CAlgArmy::ShouldFollowInGroup() const {
    const CAlgManager* ai = GetAlgManager();
    const CAlgGroup* group = ai != nullptr ? ai->GetGroup(m_groupIndex) : nullptr;
    return group != nullptr && group->GetFormation() >= 0 && group->GetFormation() <= 4 &&
           group->ShouldFollowPredecessor(m_unitSlot);
}

void CAlgArmy::ApplyOutput() {
    CArmy* unit = Unit();
    if (unit == nullptr) return;
    // The walk may replace both facing and buttons, so it has to run before they are handed to the
    // actor or the unit.
    if (m_wanderTimer > 0.0f) WanderToWaypoint();
    // Without an actor the output goes to the unit itself as a request, and is dropped when the
    // unit is inactive or not on its side.
    if (!HasActor()) {
        if (unit->IsActive() && unit->IsOnSide()) {
            unit->SetRequestedFacing(m_facing);
            unit->AddRequestedInput(m_inputButtons);
        }
        return;
    }
    const std::int32_t actor = static_cast<std::int32_t>(m_actorIndex);
    SetActorInputAngle(actor, m_facing);
    SetActorInputButtons(actor, m_inputButtons);
    if (Has(38) && m_skillId >= 0 && m_skillId < 250) SetUnitActionWordA(actor, m_skillId, -1);
    if (!unit->IsActive() || !unit->IsOnSide() || !unit->IsFamily()) return;
    // A pressed skill button asks for the think's skill when the panel holds it in that
    // row and the unit can pay it.
    const IBattleServices& services = GetBattleServices();
    // Rows 0 to 3 belong to button bits 5 to 8, so a set bit 7 searches row 2. The search of a row
    // ends at the first column holding m_skillId, whether or not the unit can pay for it, so a row
    // asks for the skill at most once.
    for (std::int32_t row = 0; row < 4; ++row) {
        if ((m_inputButtons & Bit(static_cast<std::uint32_t>(5 + row))) == 0) continue;
        for (std::int32_t column = 0; column < 3; ++column) {
            const std::int32_t s = services.GetSkillPanelValue(m_unitSlot, row, column);
            if (s < 0 || s >= 250 || s != m_skillId) continue;
            const CBonusValues* bonus = unit->GetBonusValues();
            const std::int32_t reduction = bonus != nullptr ? bonus->GetInt(31) : 0;
            if (services.CanAffordSkill(s, unit->GetMp(), reduction, m_unitSlot)) SetUnitActionWordB(actor, s, row);
            break;
        }
    }
}

// While a connection walk runs the army heads for its first waypoint, then the second,
// and runs only between the hold and the dash.
void CAlgArmy::WanderToWaypoint() {
    // Goal words 0 and 1 hold the part and index of the first waypoint, words 2 and 3 those of the
    // second, and word 4 is the zone set both share. The phase timer running out switches from one
    // to the other.
    const bool first = m_wanderPhaseTimer > 0.0f;
    // The waypoint's part and index in the zone.
    const std::int32_t part = m_waypointGoal[first ? 0 : 2], index = m_waypointGoal[first ? 1 : 3];
    const std::int32_t set = m_waypointGoal[4];
    float facing = m_facing;
    Vector4 point;
    const IStageZones* zones = GetStageZones();
    // The point is read only after GetZonePoint has succeeded, which the order of these tests
    // ensures. Within AlgParam(10) of the waypoint, or with no valid point, the current facing is
    // kept.
    if (set >= 0 && index >= 0 && zones != nullptr &&
        zones->GetZonePoint(set, static_cast<std::uint32_t>(index), part, &point, nullptr, nullptr, nullptr) &&
        HorizontalDistance(m_position, point) > static_cast<float>(AlgParam(10))) {
        const Vector4 from = {std::trunc(m_position.x), 0.0f, std::trunc(m_position.z), 1.0f};
        const Vector4 to = {std::trunc(point.x), 0.0f, std::trunc(point.z), 1.0f};
        facing = GetYawTo(from, to);
    }
    // During the hold, and once the dash time is over, the army turns to the waypoint with the run
    // bits taken out.
    if (m_wanderHoldTimer > 0.0f || m_wanderDashTimer <= 0.0f) {
        m_inputButtons &= ~(Bit(2) | Bit(33));
    } else if (GetMoveClass() == 1) {
        // The assignment below replaces the other buttons. MaskInput needs bit 13 to keep the
        // facing and bit 14 to keep button 33 beyond this step.
        m_flags |= Bit(13) | Bit(14);
        m_inputButtons = Bit(2) | Bit(33);
    } else {
        return;
    }
    m_facing = facing;
    m_facingLocked = 0;
}

// Refreshes the state bits derived from the unit, its actor and its conditions. Requests that have
// been met or can't go on are cleared here too. That matters to MaskInput, which keeps the low 32
// buttons while request 2, 4, 5 or 6 is set.
void CAlgArmy::UpdateStatus() {
    const CArmy* unit = Unit();
    if (unit == nullptr) return;
    if ((m_requests[2] != 0 || m_requests[5] != 0) && TestCheck(1)) m_requests[2] = m_requests[5] = 0;
    if (m_requests[6] != 0 && !HasActor()) m_requests[6] = 0;
    if (m_requests[4] != 0 && TestCheck(4)) m_requests[4] = 0;
    const bool controlled = unit->IsPlayerControlled() && HasActor() && m_actorIndex <= 1250;
    m_flags = controlled ? (m_flags | Bit(3)) : (m_flags & ~Bit(3));
    // The special state: some AI kinds in their finishing nodes, or condition 33.
    const std::int32_t actor = static_cast<std::int32_t>(m_actorIndex);
    // The id tests need an algo record, while condition 33 below sets the special state with or
    // without one.
    const bool kind = m_algoRecord != nullptr && (m_algoRecord->id == 48 || m_algoId == 204 || m_algoId == 206 ||
                                                  m_algoId == 211 || m_algoId == 214);
    const CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    const bool special = (kind && HasActor() && (TestActorActionAttr(actor, 81) || TestActorActionAttr(actor, 80))) ||
                         (conditions != nullptr && conditions->FindConditionData(unit, 33) != nullptr);
    m_flags = special ? (m_flags | Bit(37)) : (m_flags & ~Bit(37));
    m_flags &= ~Bit(32);
    if (m_algoRecord == nullptr) return;
    auto setBit = [this](std::uint32_t bit, bool on) { m_flags = on ? (m_flags | Bit(bit)) : (m_flags & ~Bit(bit)); };
    // What bit 30 stands for depends on the algo id: an actor attribute for 103, a unit flag for
    // 2, area 47 for 111 and a ring of cells for 102. The last two are refreshed only while bit 19
    // is set.
    if (m_algoId == 103) setBit(30, HasActor() && TestActorActionAttr(actor, 59));
    if (m_algoId == 2) setBit(30, HasActor() && (unit->GetFlags() & Bit(57)) != 0);
    if (!Has(19)) return;
    if (m_algoId == 111) setBit(30, m_areaIndex == 47);
    if (m_algoId == 102) {
        // The cells form a hollow ring over columns 24 to 31 and rows 10 to 17, two cells thick
        // beside the corners. Position x 12600, z 5600 is column 25, row 11 and sets the bit; x
        // 13100 is column 26 and clears it.
        const auto column = static_cast<std::int64_t>(m_position.x / 500.0f), row = static_cast<std::int64_t>(m_position.z / 500.0f);
        const bool edge = (row == 10 || row == 17) && column >= 24 && column <= 31;
        const bool side = (row == 11 || row == 16) && (column == 24 || column == 25 || column == 30 || column == 31);
        const bool wall = row >= 12 && row <= 15 && (column == 24 || column == 31);
        setBit(30, edge || side || wall);
    }
    if (m_algoId == 211) {
        // The own bit is cleared first and set again only if another available army among the
        // first six units of the side has it.
        setBit(31, false);
        const CBattle* battle = CBattle::GetInstance();
        const S_BATTLE_SIDE* own = battle != nullptr ? battle->GetSide(static_cast<std::uint32_t>(unit->GetSide())) : nullptr;
        for (std::int32_t i = 0; own != nullptr && i < own->units.GetCount() && i < 6; ++i) {
            const std::uint32_t slot = own->units.Get(i);
            const CAlgArmy* other = ArmyAt(slot);
            if (slot != m_unitSlot && IsUnitAvailableForAI(slot) && other != nullptr && other->Has(31)) setBit(31, true);
        }
    }
}

// Two stages watch their armies walk over chosen cell borders.
bool CAlgArmy::CrossesWatchedCells(const Vector4& from, const Vector4& to) const {
    // For algo id 23 the direction counts: 8017 to 8016 matches, the way back does not. For 203
    // the cell left behind decides alone, so the test holds on each step that starts in one of the
    // four cells, even without a border crossed.
    const std::int64_t a = Cell500(from), b = Cell500(to);
    if (m_algoId == 23) {
        static constexpr std::int64_t kSteps[][2] = {{8017, 8016},   {9017, 9016},   {10017, 10016},
                                                     {21014, 21015}, {22014, 22015}, {23014, 23015}};
        for (const auto& step : kSteps)
            if (a == step[0] && b == step[1]) return true;
    }
    if (m_algoId == 203) return a == 14021 || a == 14022 || a == 25021 || a == 25022;
    return false;
}

void CAlgArmy::UpdateMovement() {
    const CArmy* unit = Unit();
    if (unit == nullptr) return;
    // This has to come before SyncFromUnit, as it compares the position of the last step with the
    // new one from the unit.
    if (IsWatched(20) && CrossesWatchedCells(m_position, unit->GetPosition())) RaiseEvent(20);
    SyncFromUnit();
    // On an unusable area the army takes the nearest ground it may stand on.
    SnapToStandableGround(&m_position, &m_areaIndex);
    CBattle* battle = CBattle::GetInstance();
    const std::uint32_t route = GetRouteArea();
    if (route < kNoArea && route != m_areaIndex && battle != nullptr) {
        const std::uint32_t cls = static_cast<std::uint32_t>(GetMoveClass()) & 3u;
        const S_BATTLE_AREA* here = battle->GetArea(m_areaIndex);
        const S_BATTLE_AREA* next = battle->GetArea(route);
        bool spare = false;
        // The spare route ends at the first kNoArea. An army standing on it has left the main
        // route, so the cost comparison with the order's area is skipped for it.
        for (std::uint32_t a : m_spareRoute) {
            if (a == kNoArea) break;
            spare = spare || a == m_areaIndex;
        }
        bool drop = false;
        if (m_orderArea < kNoArea && !spare && here != nullptr && next != nullptr) {
            // The next route area is dropped once the army's own area is the cheaper start towards
            // the order. With costs of 3 from here and 4 from the next area it goes; equal costs
            // keep it.
            drop = GetAreaRouteCost(*here, cls, m_orderArea, false) < GetAreaRouteCost(*next, cls, m_orderArea, false);
        } else if (here != nullptr) {
            // A cost of 0xFFFF means no way leads there from here, so the route area can't be
            // reached and is taken off.
            drop = GetAreaRouteCost(*here, cls, route, false) == 0xFFFFu;
        }
        if (drop) PopRouteArea();
    }
    // A unit that barely moves while facing the same way is stalled.
    m_flags &= ~Bit(9);
    const float moved = HorizontalDistance(m_position, m_lastPosition);
    if (m_lastFacing >= -3.1415927f && m_lastFacing <= 3.1415927f &&
        alg::AbsAngleDifference(m_lastFacing, m_facing) < Word10(50) * 0.017453292f && !TestCheck(1)) {
        // AlgParam(189) is a percentage of a tenth of the move stat: 50 and a stat of 200 give a
        // limit of 10 units per step. A unit that did not move at all is not marked as stalled.
        const float limit = static_cast<float>(AlgParam(189)) / 100.0f * static_cast<float>(m_moveStat) * 0.1f;
        if (moved > 0.0f && moved < limit) m_flags |= Bit(9);
    }
    m_lastFacing = kNoAngle;
    m_lastPosition = m_position;
    if (m_inputButtons == 0) {
        // The facing is remembered for the next stall test only when no button is held and the
        // unit already looks within 60 degrees of it. A unit still turning is therefore not taken
        // for a stalled one.
        if (TestCheck(0) && alg::AbsAngleDifference(m_direction, m_facing) < 1.0471976f) m_lastFacing = m_facing;
    } else if ((m_inputButtons & ~(Bit(13) | Bit(14) | Bit(44) | Bit(45))) != 0) {
        m_lastInputButtons = m_inputButtons;
    }
    if (m_orderKind != 0) {
        const float d = HorizontalDistance(m_orderPosition, m_position);
        // The value can only fall here. IsBeyondKeepRange and ShouldDropTarget use it to judge how
        // near the army has come to its order.
        if (d < m_closestOrderDistance) m_closestOrderDistance = d;
    }
}

// The record selects one of three words. With bit 40 the result is raised to at least
// AlgParam(64). GetReachHeight adds this radius to the height.
std::uint32_t CAlgArmy::GetApproachRadius() const {
    std::int32_t r = 0;
    if (m_algoRecord != nullptr) {
        switch (m_algoRecord->GetApproachSelector()) {
        case 1: r = AlgParam(61); break;
        case 2: r = AlgParam(62); break;
        case 3: r = AlgParam(63); break;
        default: r = 0; break;
        }
    }
    if (Has(40) && AlgParam(64) > r) r = AlgParam(64);
    return static_cast<std::uint32_t>(r);
}

void CAlgArmy::UpdateCommandAndOrder() {
    const std::uint32_t t = GetGroupLeaderTarget();
    const std::uint32_t c = GetGroupLeaderCommand();
    if (c == 1 || c == 2) {
        // Target and command come from the group leader, but a failed test resets this army's own
        // command. The periodic form also restarts the retarget timer, so the full test runs at
        // intervals.
        if (ShouldDropTarget(t, true)) {
            ResetCommand();
        } else if (const CAlgArmy* target = ArmyAt(t)) {
            const bool own = CommandsItself();
            if (own) m_commandPosition = *target->GetPosition();
            const std::uint32_t a = target->m_areaIndex;
            // An army that commands itself follows the target's area. A follower takes over only
            // the loss of the area and otherwise keeps its own value.
            if (own || a >= kNoArea) m_commandArea = a;
        }
    }
    const std::uint32_t k = m_orderKind;
    if (IsBoundOrder(k)) {
        const CAlgArmy* order = ArmyAt(m_orderTarget);
        if (order != nullptr && IsUnitAvailableForAI(m_orderTarget)) {
            m_orderPosition = *order->GetPosition();
            m_orderArea = order->m_areaIndex;
        } else if (k == 4 || k == 8 || k == 12) {
            FindOrderUnit();
        } else {
            EndOrder();
            ClearRequestsAndLinks();
        }
    } else if ((k == 10 || k == 11) && HorizontalDistance(m_position, m_orderPosition) <= 250.0f) {
        EndOrder();
        ClearRequestsAndLinks();
    }
}

void CAlgArmy::FindOrderUnit() {
    const CArmy* unit = Unit();
    CBattle* battle = CBattle::GetInstance();
    CAlgManager* ai = GetAlgManager();
    if (unit == nullptr || battle == nullptr || ai == nullptr) return;
    if (m_orderKind == 12) {
        for (std::uint32_t i = 0; i < CAlgManager::kOrderUnits; ++i) {
            const std::uint32_t slot = ai->GetOrderUnit(i);
            if (!IsUnitAvailableForAI(slot)) continue;
            IssueOrderOnUnit(12, slot, false);
            return;
        }
        return;
    }
    if (m_orderKind != 4 && m_orderKind != 8) return;
    const std::uint32_t cls = static_cast<std::uint32_t>(GetMoveClass()) & 3u;
    // The start score lies one above 0xFFFF, so a unit that no route leads to can still be chosen
    // when there is no better one.
    std::uint32_t best = kNoSlot, bestScore = 65536;
    float bestDistance = 3.4028235e38f;
    for (std::uint32_t s = 0; s < 2; ++s) {
        const S_BATTLE_SIDE* side = battle->GetSide(s);
        if (side == nullptr) continue;
        const bool same = static_cast<std::int32_t>(side->sideIndex) == unit->GetSide();
        // Kind 4 searches the other side and kind 8 the army's own.
        if ((m_orderKind == 4) == same) continue;
        for (std::int32_t i = 0; i < side->units.GetCount(); ++i) {
            const std::uint32_t slot = side->units.Get(i);
            const CArmy* other = battle->GetArmyOrNull(slot);
            const CAlgArmy* otherAi = ai->GetArmy(slot);
            if (other == nullptr || otherAi == nullptr || !other->IsActive() || !other->IsOnSide() ||
                (other->GetFlags() & (CArmy::kBlockingMask | Bit(22))) != 0 || !otherAi->IsRunning() || other->IsPlayerControlled())
                continue;
            const S_BATTLE_AREA* from = battle->GetArea(other->GetAreaIndex());
            // The cost runs from the candidate's area to this army's area, with this army's move
            // class. A cost of 3 at distance 900 beats a cost of 4 at distance 200; distance
            // decides between equal costs.
            const std::uint32_t score = from != nullptr ? GetAreaRouteCost(*from, cls, m_areaIndex, false) : 0xFFFFu;
            const float d = HorizontalDistance(other->GetPosition(), m_position);
            if (score < bestScore || (score == bestScore && d < bestDistance)) {
                best = slot;
                bestScore = score;
                bestDistance = d;
            }
        }
    }
    if (best < kNoSlot) IssueOrderOnUnit(m_orderKind, best, false);
}

void CAlgArmy::UpdateTimers(float dt) {
    // Answers true just in the step in which the timer runs out, so the actions tied to it happen
    // once. With 0.05 left and dt 0.03 the first call leaves 0.02 and answers false, the second
    // sets 0 and answers true. A stopped timer answers false.
    auto down = [dt](float& timer) {
        if (timer <= 0.0f) return false;
        timer -= dt;
        if (timer > 0.0f) return false;
        timer = 0.0f;
        return true;
    };
    (void)down(m_thinkTimer);
    (void)down(m_actionWaitTimer);
    if (down(m_engageTimer)) ReleaseEngage();
    if (down(m_responseTimer)) m_responseSlot = kNoSlot;
    if (down(m_pursuitTimer)) m_pursuitSlot = kNoSlot;
    (void)down(m_playerAttackTimer);
    m_busyTime = Has(4) ? m_busyTime + dt : 0.0f;
    (void)down(m_actionTimerA);
    // The result is kept because the group is handled further down, after the remaining timers
    // have run.
    const bool regroup = down(m_groupTimer);
    (void)down(m_actionTimerB);
    if (down(m_stopTimer)) m_flags |= Bit(21);
    (void)down(m_actionTimerC);
    (void)down(m_retargetTimer);
    if (down(m_wanderTimer)) ResetWander();
    (void)down(m_wanderPhaseTimer);
    (void)down(m_wanderHoldTimer);
    (void)down(m_wanderDashTimer);
    m_elapsed += dt;
    for (SCooldown& c : m_cooldowns) {
        if (c.used != -1 && down(c.seconds)) c = SCooldown{};
    }
    for (SExclusion& e : m_excluded) {
        if (e.slot != kNoSlot && down(e.seconds)) e = SExclusion{};
    }
    // A member that lost touch with the unit ahead breaks the group up; one out of its
    // slot asks the head to respond.
    CAlgManager* manager = GetAlgManager();
    CAlgGroup* group = manager != nullptr ? manager->GetGroup(m_groupIndex) : nullptr;
    // The timer is started again only inside this block, so an army without a group does not
    // restart it here.
    if (regroup && group != nullptr) {
        if (ShouldFollowInGroup()) {
            group->Dissolve();
            m_groupTimer = Word10(124);
        } else if (IsOutOfFormationSlot()) {
            if (CAlgArmy* head = group->GetLeaderMover()) head->RaiseEvent(13);
            m_groupTimer = Word10(126);
        } else {
            m_groupTimer = Word10(124);
        }
    }
    if (m_algoRecord == nullptr || !m_algoRecord->HasThreatChecks()) return;
    // This timer may go below zero. It stays expired until a threat is found or the query is
    // taken, so the check is tried again each step until then.
    m_threatCheckTimer -= dt;
    (void)down(m_threatZoneTimer);
    if (m_threatCheckTimer > 0.0f) return;
    CAlgManager* ai = GetAlgManager();
    if (ai == nullptr) return;
    if (m_threatZoneTimer <= 0.0f && Has(2)) {
        for (std::int32_t i = 0; i < ai->GetThreatCount(); ++i) {
            const Vector4& point = ai->GetThreatPoint(static_cast<std::uint32_t>(i));
            const float radius = ai->GetThreatRadius(static_cast<std::uint32_t>(i));
            // A position exactly on the radius counts as inside, and the first matching zone ends
            // the search.
            if (HorizontalDistance(point, m_position) > radius) continue;
            m_dangerRadius = radius;
            m_dangerPosition = point;
            RaiseEvent(8);
            m_alertKind = 6;
            m_threatCheckTimer = static_cast<float>(AlgParam(123)) / 100.0f;
            m_threatZoneTimer = Word10(120);
            return;
        }
    }
    // One army per director step takes the query. The others leave with their check timer still
    // expired and try again in the next step.
    if (ai->m_director.m_threatQueryDone) return;
    // The unit's own threat query has no source of threats in the battle yet: it finds
    // none, but still takes the step's one query.
    m_threatCheckTimer = static_cast<float>(AlgParam(123)) / 100.0f;
    ai->m_director.m_threatQueryDone = true;
}

void CAlgArmy::UpdatePeriodicTimers(float dt) {
    // Entry i is the event of timer i, so both arrays must keep the same order: timer 6 raises
    // event 13, timer 7 event 19.
    static constexpr std::uint32_t kEvent[kPeriodicTimers] = {1, 2, 3, 4, 5, 6, 13, 19, 21, 23, 24};
    const CAlgManager* ai = GetAlgManager();
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kPeriodicTimers); ++i) {
        float& timer = m_periodicTimers[i];
        if (timer <= 0.0f) continue;
        timer -= dt;
        if (timer > 0.0f) continue;
        timer = 0.0f;
        // The reset comes before the conditions, so an event they hold back is skipped for this
        // round and not kept for later.
        ResetTimer(i);
        bool raise = true;
        if (i == 6) raise = m_farTime <= Word10(148) && !Has(26) && m_wanderTimer <= 0.0f;
        if (i == 7) {
            raise = GetGroupLeaderCommand() == 0 && m_orderKind == 1 && !Has(19) && ai != nullptr &&
                    ai->GetPlayerAttackers() >= AlgParam(96) && HorizontalDistance(m_orderPosition, m_position) <= m_orderRadius;
        }
        if (raise) RaiseEvent(kEvent[i]);
    }
    const std::uint32_t t = GetGroupLeaderTarget();
    CAlgArmy* target = ArmyAt(t);
    if (target == nullptr || !target->IsRunning()) return;
    const bool flank = IsWatched(12), behind = IsWatched(16);
    if (!flank && !behind) return;
    if (!target->TestCheck(0)) return;
    const float d = HorizontalDistance(*target->GetPosition(), m_position);
    // The yaw runs from the target to this army. Event 12 needs the target to look at the army
    // within 20 degrees while the army's direction is more than 60 degrees off this yaw, so it is
    // not heading away. Event 16 needs the target to look more than 160 degrees off, with its back
    // to the army.
    const float b = GetYawTo(*target->GetPosition(), m_position);
    if (flank && d <= GetEngageRadius() + static_cast<float>(AlgParam(1)) &&
        alg::AbsAngleDifference(target->GetDirection(), b) < 0.34906584f && alg::AbsAngleDifference(m_direction, b) > 1.0471976f)
        RaiseEvent(12);
    if (behind && d > GetEngageRadius() && alg::AbsAngleDifference(target->GetDirection(), b) > 2.7925267f) RaiseEvent(16);
}

// The additions apply only under a command and add up: a base of 3 hundreds with AlgParam(8) at
// 150 gives 450 against a target in nav mode 3.
float CAlgArmy::GetEngageRadius() const {
    float r = m_algoRecord != nullptr ? static_cast<float>(m_algoRecord->GetRadiusHundreds()) * 100.0f : 500.0f;
    if (GetGroupLeaderCommand() == 0) return r;
    const CBattle* battle = CBattle::GetInstance();
    const CArmy* target = battle != nullptr ? battle->GetArmyOrNull(GetGroupLeaderTarget()) : nullptr;
    if (target != nullptr) {
        if (target->GetNavMode() == 3) r += static_cast<float>(AlgParam(8));
        if (target->IsMonster() && static_cast<std::int16_t>(target->GetKey().id) == 143) r += static_cast<float>(AlgParam(9));
    }
    return r;
}

// Works on the flags MeasureOrderTarget leaves behind. Each time falls to zero as soon as its flag
// is clear, so it counts unbroken stretches only.
void CAlgArmy::AccumulateFarTime(float dt) {
    if (m_measureValid == 0) return;
    m_farTime = m_isFar != 0 ? m_farTime + dt : 0.0f;
    m_veryFarTime = m_isVeryFar != 0 ? m_veryFarTime + dt : 0.0f;
}

void CAlgArmy::MaskInput() {
    if (!Has(13)) {
        m_facing = kNoAngle;
        m_facingLocked = 0;
    }
    // The mask starts empty, so a button stays for the next step only if a bit or request asks for
    // it. Bit 14 keeps 31 to 34, 36 to 43 and 46 to 62, bit 15 keeps 44 and 45, bit 16 keeps 35, a
    // request keeps 0 to 31. Button 63 is dropped in each case.
    std::uint64_t mask = 0;
    if (Has(14)) mask |= (0xFull << 31) | (0xFFull << 36) | (((1ull << 17) - 1) << 46);
    if (Has(15)) mask |= Bit(44) | Bit(45);
    if (Has(16)) mask |= Bit(35);
    if (m_requests[2] != 0 || m_requests[4] != 0 || m_requests[5] != 0 || m_requests[6] != 0) mask |= 0xFFFFFFFFull;
    m_inputButtons &= mask & ~Bit(63);
}

// Gained control turns the party's kind 5 orders on a player's unit into kind 6; lost control ends
// those of kind 6. Members under a player's control themselves are passed over.
void CAlgArmy::RepointPartyOrders(bool nowControlled) {
    const CBattle* battle = CBattle::GetInstance();
    CAlgManager* ai = GetAlgManager();
    if (battle == nullptr || ai == nullptr) return;
    for (std::uint32_t p = 0; p < CBattle::kPartySize; ++p) {
        const std::uint32_t slot = battle->GetPartyUnitSlot(p);
        if (!IsUnitAvailableForAI(slot) || ::IsUnitPlayerControlled(slot)) continue;
        CAlgArmy* member = ai->GetArmy(slot);
        if (member == nullptr || member->m_orderKind != (nowControlled ? 5u : 6u) || !::IsUnitPlayerControlled(member->m_orderTarget))
            continue;
        if (nowControlled) {
            // If the target is not running or has no area, the call changes nothing and the member
            // keeps its kind 5 order.
            member->IssueOrderOnUnit(6, member->m_orderTarget, true);
        } else {
            member->EndOrder();
            member->ClearRequestsAndLinks();
        }
    }
}
