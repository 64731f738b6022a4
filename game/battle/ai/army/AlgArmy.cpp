/*
 * Keeps the battle AI's state for one army slot and provides the lookups and angle helpers its
 * actions share. Reset brings the state to idle values, and Start calls it before filling in
 * position, limits and timers from a live unit. SetAlgoId then swaps the behaviour program and
 * clears whatever belonged to the old one, while Stop leaves the group, may pass the target on,
 * and clears the flags. Unit, battle and manager are looked up again at each use, so most methods
 * have an answer for when one is absent. Check results are worked out once and kept in two bit
 * masks.
 */
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"

#include "game/action/core/ActorQueries.h"
#include "game/action/core/UnitQueries.h"
#include "game/battle/AiUnitQueries.h"
#include "game/battle/Battle.h"
#include "game/battle/FieldAreas.h"
#include "game/battle/FieldQueries.h"
#include "game/battle/UnitTypes.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/ai/navigation/AreaRouting.h"
#include "game/data/AlgoFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "source/system/Random.h"

#include <cmath>

namespace {

constexpr float kAlgPi = 3.1415927f;

// Base period of each periodic timer and whether its reload draws a random phase.
struct SPeriodic {
    float period;
    bool randomised;
};
// Timer 6 has no period here because ResetTimer takes m_periodicPeriod for it. Timers 9 and 10
// have period 0 and so reset to 0.
constexpr SPeriodic kPeriodic[CAlgArmy::kPeriodicTimers] = {{3.0f, false},  {3.0f, true},  {10.0f, false}, {10.0f, true},
                                                            {30.0f, false}, {30.0f, true}, {0.0f, true},   {10.0f, true},
                                                            {10.0f, true},  {0.0f, false}, {0.0f, false}};

} // namespace

using namespace alg;

namespace alg {

// Turns a parameter kept in tenths into a float: 25 becomes 2.5.
float Word10(std::uint32_t word) { return static_cast<float>(AlgParam(word)) / 10.0f; }
float Word100(std::uint32_t word) { return static_cast<float>(AlgParam(word)) / 100.0f; }

// Moves a position off ground whose area cannot be routed. Nearby ground is tried first, then the
// nearest area centre; if both fail, position and area stay as they were. The area is looked up
// again after a move because the old index no longer fits.
void SnapToStandableGround(Vector4* position, std::uint32_t* area) {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr || IsAreaRoutable(battle->GetFieldTables().areas, *area)) return;
    Vector4 ground;
    if (!FindNearbyGroundPosition(*position, &ground) && !FindNearestAreaCentre(*position, &ground)) return;
    *position = ground;
    position->w = 1.0f;
    *area = battle->GetAreaIndexAt(*position, true);
}

CAlgArmy* ArmyAt(std::uint32_t slot) {
    CAlgManager* ai = GetAlgManager();
    return ai != nullptr ? ai->GetArmy(slot) : nullptr;
}

const CArmy* UnitAt(std::uint32_t slot) {
    const CBattle* battle = CBattle::GetInstance();
    return battle != nullptr ? battle->GetArmyOrNull(slot) : nullptr;
}

} // namespace alg

std::int32_t AlgParam(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    // Without parameter blocks every word reads as 0, and so do the values Word10 and Word100
    // derive from it.
    return blocks != nullptr ? blocks->Get(60, word) : 0;
}

// Read on every call: a battle that loads other parameter words sees them at once.
std::int32_t GetMoveClassHeightOffset(std::int32_t moveClass) {
    if (moveClass == 1) return AlgParam(70);
    if (moveClass == 2) return AlgParam(71);
    return 0;
}

// Adds or takes off one full turn at most, which is enough for the sum or difference of two angles
// already in range. The result lies above -pi and up to pi: 4.0 becomes about -2.28, and -pi
// itself becomes pi.
float CAlgArmy::WrapAngle(float angle) {
    if (angle > kAlgPi) return angle - 6.2831855f;
    if (angle <= -kAlgPi) return angle + 6.2831855f;
    return angle;
}

CAlgArmy::CAlgArmy() { Reset(kNoSlot); }

// Both lists work on storage inside this object, so they are released before it goes.
CAlgArmy::~CAlgArmy() {
    m_attackers.Release();
    m_engagers.Release();
}

// Looked up through the slot on each call instead of being kept as a pointer, so callers have to
// test for null every time.
CArmy* CAlgArmy::Unit() const {
    CBattle* battle = CBattle::GetInstance();
    return battle != nullptr ? battle->GetArmyOrNull(m_unitSlot) : nullptr;
}

bool CAlgArmy::IsUnitLive() const {
    const CArmy* unit = Unit();
    return unit != nullptr && unit->IsActive() && unit->IsOnSide() && (unit->GetFlags() & CArmy::kBlockingMask) == 0;
}

std::int32_t CAlgArmy::GetMoveClass() const {
    const CArmy* unit = Unit();
    return unit != nullptr ? unit->GetNavMode() : 0;
}

std::int32_t CAlgArmy::GetHeightLevel() const {
    // The height is cut to whole units before the offset for the move class is added.
    return static_cast<std::int32_t>(m_position.y) + GetMoveClassHeightOffset(GetMoveClass());
}

void CAlgArmy::GetPathCell(std::uint32_t* column, std::uint32_t* row) const {
    if (column != nullptr) *column = m_pathCellColumn;
    if (row != nullptr) *row = m_pathCellRow;
}

// Tells whether the army counts as having arrived at a goal. The areas are compared first, then
// the flat distance, then the height. Without a unit and without sameAreaOnly, the flat distance
// alone decides.
bool CAlgArmy::IsWithinReach(const Vector4& goal, std::uint32_t goalArea, float radius, bool sameAreaOnly) const {
    const CArmy* unit = Unit();
    if (sameAreaOnly) {
        if (m_areaIndex != goalArea) return false;
    } else if (unit != nullptr) {
        if (m_areaIndex >= kNoArea || goalArea >= kNoArea) return false;
        if (m_areaIndex != goalArea) {
            const CBattle* battle = CBattle::GetInstance();
            const S_BATTLE_AREA* area = battle != nullptr ? battle->GetArea(m_areaIndex) : nullptr;
            // The mask keeps the index within the first four entries of the link states.
            const std::uint32_t mode = static_cast<std::uint32_t>(GetMoveClass()) & 3u;
            bool open = false;
            for (std::uint32_t l = 0; area != nullptr && l < 8 && !open; ++l) {
                if (area->links[l].neighbour != goalArea) continue;
                const std::uint8_t a = area->links[l].stateA[mode], b = area->links[l].stateB[mode];
                // A link is open only when both of its states are 2 or 3. The loop goes on past a
                // closed link, so a second link to the same area can still open the way.
                open = (a == 2 || a == 3) && (b == 2 || b == 3);
            }
            if (!open) return false;
        }
    }
    const float dx = goal.x - m_position.x, dz = goal.z - m_position.z;
    if (dx * dx + dz * dz > radius * radius) return false;
    // Height is held against the radius separately. With radius 300, offsets of 200 and 200 pass
    // because 80000 is below 90000, but a height difference of 310 fails. Move class 2 skips the
    // height test.
    return unit == nullptr || GetMoveClass() == 2 || std::fabs(goal.y - m_position.y) <= radius;
}

// An ordinary facing request: it sets flag 13 but not 14. The optional clearing removes exactly
// the two buttons ForceFacing writes and keeps all others.
void CAlgArmy::SetFacing(float angle, bool clearForcedBits) {
    if (clearForcedBits) m_inputButtons &= ~((1ull << 2) | (1ull << 33));
    m_flags |= Bit(13);
    m_facing = angle;
    m_facingLocked = 0;
}

void CAlgArmy::ForceFacing(float angle) {
    m_flags |= Bit(13) | Bit(14);
    m_facing = angle;
    // Overwrites the whole input word, so any button set earlier in the same think is lost.
    m_inputButtons = (1ull << 2) | (1ull << 33);
    m_facingLocked = 0;
}

// Withdraws the request only; flag 14 and the input buttons keep their values.
void CAlgArmy::ClearFacing() {
    m_flags &= ~Bit(13);
    m_facing = kNoAngle;
    m_facingLocked = 0;
}

// Forgets the place reached inside the program but keeps m_program itself.
void CAlgArmy::ClearProgramState() {
    m_programNode = nullptr;
    m_programLeaf = nullptr;
    m_programAction = -1;
}

// Brings the state back to idle values. Slots, areas and group get their "none" values instead of
// 0, since 0 is a valid index.
void CAlgArmy::Reset(std::uint32_t unitSlot) {
    m_attackers.Release();
    m_engagers.Release();
    m_controlFlags = 0;
    m_aggressorSlot = kNoSlot;
    m_position = m_orderPosition = m_commandPosition = m_homePosition = m_lastPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    m_heldObject = 0;
    m_retreatValue = 0.0f;
    m_orderKind = m_commandMode = 0;
    m_direction = m_orderDirection = m_commandDirection = m_spareAngleA = m_spareAngleB = 0.0f;
    m_unitSlot = unitSlot;
    m_orderTarget = m_targetSlot = m_engageSlot = m_responseSlot = m_pursuitSlot = kNoSlot;
    m_groupIndex = kNoGroup;
    m_orderArea = m_commandArea = m_areaIndex = kNoArea;
    Fill(m_routeAreas);
    Fill(m_spareRoute);
    m_aiLevel = 0;
    m_flags = m_checkResults = m_checksDone = 0;
    m_pathCellColumn = m_pathCellRow = 0;
    m_moveStat = m_actorNodeId = 0;
    m_actorNodeTime = 0.0f;
    m_cruiseHeight = m_moveParam = 0;
    m_maxEngagers = m_maxAttackers = 0;
    m_inputButtons = m_lastInputButtons = 0;
    m_facing = m_lastFacing = kNoAngle;
    m_facingLocked = 0;
    m_skillId = -1;
    m_scriptParam = 0;
    // The largest 32-bit integer, so this value caps nothing until it is lowered.
    m_capValue = 2147483647;
    m_algoId = 0xFFFFFFFFu;
    m_program = nullptr;
    ClearProgramState();
    for (SCooldown& c : m_cooldowns) c = SCooldown{};
    for (SExclusion& e : m_excluded) e = SExclusion{};
    m_excludeValue = 0;
    m_elapsed = 0.0f;
    for (std::uint8_t& r : m_requests) r = 0;
    m_areaDistance = 0;
    m_areaDistanceExcess = m_farTime = m_veryFarTime = 0.0f;
    m_isFar = m_isVeryFar = m_measureValid = 0;
    m_actorIndex = kNoActor;
    m_actorFlags = 0;
    m_algoRecord = nullptr;
    m_timerWord = 0;
    m_thinkTimer = m_actionWaitTimer = m_engageTimer = m_responseTimer = m_pursuitTimer = m_playerAttackTimer = 0.0f;
    m_busyTime = m_actionTimerA = m_groupTimer = m_actionTimerB = m_stopTimer = m_actionTimerC = m_retargetTimer = 0.0f;
    m_actionWord = 0;
    ResetWander();
    m_watchFlags = m_eventFlags = 0;
    m_periodicPeriod = 0.0f;
    for (std::uint32_t& s : m_eventSources) s = kNoSlot;
    m_alertKind = -1;
    m_reactionSlot = kNoSlot;
    m_reactionPosition = m_threatPosition = m_dangerPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    m_reactionTimer = m_threatCheckTimer = m_threatZoneTimer = 0.0f;
    m_threatWord = 0;
    m_threatDirection = 0.0f;
    for (std::uint8_t& f : m_threatFlags) f = 0;
    m_dangerRadius = 0.0f;
    m_dangerFlag = 0;
    // The largest float, so any distance measured later is smaller.
    m_closestOrderDistance = 3.4028235e38f;
    m_orderRadius = 0.0f;
    // Has to come after m_flags and m_periodicPeriod are cleared, because the reload of timer 6
    // reads both.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kPeriodicTimers); ++i) ResetTimer(i);
}

// Reloads one timer and ignores an index outside the table. A randomised timer gets half its
// period plus a random draw: with period 3 and a draw of 1.2 it becomes 2.7. Flag 19 makes timer 6
// take its exact period.
void CAlgArmy::ResetTimer(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(kPeriodicTimers)) return;
    const float p = index == 6 ? m_periodicPeriod : kPeriodic[index].period;
    const bool randomised = kPeriodic[index].randomised && !(index == 6 && Has(19));
    m_periodicTimers[index] = p <= 0.0f ? 0.0f : (randomised ? RandomFloat(p) + 0.5f * p : p);
}

void CAlgArmy::ResetWander() {
    m_wanderTimer = m_wanderPhaseTimer = m_wanderHoldTimer = m_wanderDashTimer = 0.0f;
    for (std::int8_t& b : m_waypointGoal) b = 0;
}

void CAlgArmy::Start(std::uint32_t unitSlot) {
    // Comes first because it stores the slot that Unit and IsUnitLive look up.
    Reset(unitSlot);
    CArmy* unit = Unit();
    // Passing this test proves that both the battle and the unit exist, so the code below uses
    // them without testing again. A slot without a live unit stays in the reset state.
    if (!IsUnitLive()) return;
    m_flags |= Bit(0);
    const CBattle* battle = CBattle::GetInstance();
    const S_BATTLE_SIDE* side = battle->GetSide(static_cast<std::uint32_t>(unit->GetSide()));
    if (side != nullptr && side->IsPlayerSide()) m_flags |= Bit(2);
    m_areaIndex = unit->GetAreaIndex();
    m_position = m_homePosition = unit->GetPosition();
    m_direction = unit->GetDirection();
    m_moveStat = unit->GetMoveStat() & 0xFFFF;
    m_cruiseHeight = static_cast<std::int32_t>(m_position.y);
    m_moveParam = AlgParam(73);
    m_orderPosition = m_commandPosition = m_position;
    m_orderArea = m_areaIndex;
    const CUnitType* type = unit->GetUnitType();
    const auto* battleType = dynamic_cast<const CBattleUnitType*>(type);
    m_algoRecord = battleType != nullptr ? battleType->GetAlgoFixData() : nullptr;
    // Must come before the setup of timer 6 further down, because SetAlgoId reloads every periodic
    // timer.
    if (m_algoRecord != nullptr) SetAlgoId(m_algoRecord->GetAiId());
    m_groupTimer = Word10(124);
    // Timer 6 runs faster the more a slowed unit has lost of its movement.
    const std::int32_t d = m_moveStat;
    const std::int32_t e = unit->GetMoveStat2();
    // The strict comparison keeps r below 1, so 1 - r cannot be 0 in the division.
    if (e > 0 && e < d) {
        const float f = m_algoRecord != nullptr ? static_cast<float>(m_algoRecord->GetTimer6Factor()) * 0.1f : 1.0f;
        const float r = static_cast<float>(e) / static_cast<float>(d);
        // This equals f / (1 - r). With f at 1, a value of 60 out of 100 gives 2.5 and 20 out of
        // 100 gives 1.25, so a greater loss means a shorter period.
        m_periodicPeriod = r / (1.0f - r) * f + f;
        // Word 113 is a lower limit for this first draw alone; later reloads in ResetTimer use the
        // period without it.
        const float h = m_periodicPeriod > Word10(113) ? m_periodicPeriod : Word10(113);
        m_periodicTimers[6] = RandomFloat(h) + 0.5f * h;
    } else {
        m_periodicPeriod = 0.0f;
        m_periodicTimers[6] = 0.0f;
    }
    m_aiLevel = 0;
    // The default equals the capacity given to the attacker list below.
    m_maxAttackers = 20;
    if (m_algoRecord != nullptr) {
        const std::uint8_t limit = m_algoRecord->GetAttackerLimit(unit->GetSide());
        // A limit of 0 in the record still leaves room for one attacker and sets flag 18 to mark
        // the case.
        if (limit == 0) {
            m_flags |= Bit(18);
            m_maxAttackers = 1;
        } else {
            m_maxAttackers = limit;
        }
    }
    const CAlgManager* ai = GetAlgManager();
    const bool controlled = unit->IsPlayerControlled();
    // For a player-controlled unit the manager's setting replaces the limit taken from the record.
    if (controlled) m_maxAttackers = ai != nullptr ? ai->GetSettingsByte(3) : 0;
    m_maxEngagers = ai != nullptr ? ai->GetSettingsByte(1) : 0;
    if (!controlled && (unit->GetFlags2() & 3u) != 0) m_maxEngagers = ai != nullptr ? ai->GetSettingsByte(2) : 0;
    // Reset released both lists, so they are set up again here, on the object's own arrays.
    m_engagers.Init(8, m_engagerStorage);
    m_attackers.Init(20, m_attackerStorage);
    const float w22 = static_cast<float>(AlgParam(22)), w23 = static_cast<float>(AlgParam(23));
    // A random radius starting at word 22, with the gap up to word 23 as the size of the draw.
    m_orderRadius = w22 + RandomFloat(w23 - w22);
}

// Drops only the links whose timer is still running; a target held without a timer stays.
void CAlgArmy::ReleaseTimedLinks() {
    if (m_engageTimer > 0.0f) {
        m_engageTimer = 0.0f;
        ReleaseEngage();
    }
    if (m_responseTimer > 0.0f) {
        m_responseTimer = 0.0f;
        m_responseSlot = kNoSlot;
    }
    if (m_pursuitTimer > 0.0f) {
        m_pursuitTimer = 0.0f;
        m_pursuitSlot = kNoSlot;
    }
}

// Changes the behaviour program and clears the cooldowns, exclusions, requests, events and threats
// gathered under the old one. Position, group and attacker limits are kept.
void CAlgArmy::SetAlgoId(std::uint32_t id) {
    m_algoId = id;
    // The behaviour file the battle's loading put in one of the manager's slots.
    CAlgManager* ai = GetAlgManager();
    m_program = ai != nullptr ? FindBehaviourFile(ai->m_behaviourFiles, id) : nullptr;
    // The node and leaf pointers belong to the previous program and must not outlive the switch.
    ClearProgramState();
    for (SCooldown& c : m_cooldowns) c = SCooldown{};
    for (SExclusion& e : m_excluded) e = SExclusion{};
    m_elapsed = 0.0f;
    for (std::uint8_t& r : m_requests) r = 0;
    m_timerWord = 0;
    // A random first delay, so that armies started together do not all think at the same moment.
    m_thinkTimer = RandomFloat(1.0f);
    m_actionWaitTimer = 0.0f;
    ReleaseTimedLinks();
    ResetWander();
    m_watchFlags = m_eventFlags = 0;
    // m_periodicPeriod is not cleared here, so timer 6 of a slowed unit reloads with the period
    // Start worked out.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kPeriodicTimers); ++i) ResetTimer(i);
    for (std::uint32_t& s : m_eventSources) s = kNoSlot;
    m_alertKind = -1;
    m_reactionSlot = kNoSlot;
    m_reactionPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    m_threatCheckTimer = RandomFloat(static_cast<float>(AlgParam(123)) / 100.0f);
    m_threatZoneTimer = 0.0f;
    m_threatWord = 0;
    m_threatPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    m_threatDirection = 0.0f;
    for (std::uint8_t& f : m_threatFlags) f = 0;
    m_dangerPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    m_dangerRadius = 0.0f;
    m_dangerFlag = 0;
    if (GetGroupLeaderCommand() != 0) ResetCommand();
    if (m_orderKind != 0) EndOrder();
}

// Takes the army out of the AI. It leaves its group, releases its links and clears its flags; a
// group head under command 1 may first hand its target to the army that takes over.
void CAlgArmy::Stop() {
    if (!IsRunning()) return;
    // Command, target and flags are saved first, because leaving the group and releasing the
    // target change what these calls would answer.
    const std::uint32_t command = GetGroupLeaderCommand();
    const std::uint32_t target = GetGroupLeaderTarget();
    const std::uint64_t oldFlags = m_flags;
    CAlgManager* ai = GetAlgManager();
    CAlgGroup* group = ai != nullptr ? ai->GetGroup(m_groupIndex) : nullptr;
    CAlgArmy* head = nullptr;
    if (group != nullptr) {
        group->RemoveMember(m_unitSlot);
        // Asked for after the removal, so that it names the new head and not this army.
        head = group->GetLeaderMover();
    }
    m_groupIndex = kNoGroup;
    ReleaseEngage();
    ReleaseTarget();
    m_commandMode = 0;
    // A group head that was attacking hands its target to the group's new head.
    CAlgArmy* victim = ai != nullptr ? ai->GetArmy(target) : nullptr;
    // The handover needs a new head that is running, has no command of its own and can target the
    // victim, and a victim that is running inside a known area.
    if ((oldFlags & Bit(25)) != 0 && command == 1 && group != nullptr && head != nullptr && head->IsRunning() &&
        head->GetGroupLeaderCommand() == 0 && head->CanTarget(target, true) &&
        (head->m_groupIndex == kNoGroup || head->Has(25)) && victim != nullptr && victim->IsRunning() &&
        victim->m_areaIndex < kNoArea) {
        head->SetCommandTarget(1, target);
    }
    m_flags = 0;
    m_attackers.Release();
    m_engagers.Release();
}

void CAlgArmy::ResetEvents() {
    m_eventFlags = 0;
    for (std::uint32_t& s : m_eventSources) s = kNoSlot;
}

// Ties the army to an actor and takes position and yaw from it at once.
void CAlgArmy::BindActor(std::uint32_t actorIndex) {
    const std::int32_t id = static_cast<std::int32_t>(actorIndex);
    m_position = GetActorPosition(id);
    m_position.w = 1.0f;
    if (const CBattle* battle = CBattle::GetInstance()) {
        // Clamped before the area lookup, so that the lookup is made for a point on the field.
        ClampToBattleField(&m_position);
        m_areaIndex = battle->GetAreaIndexAt(m_position, false);
    }
    m_direction = GetActorYaw(id);
    m_actorIndex = actorIndex;
    m_actorFlags = 1;
    // Raised on binding and unbinding alike, since both change what the army is tied to.
    m_requests[1] = 1;
}

void CAlgArmy::UnbindActor() {
    // The actor index stays in place; only the flags are cleared.
    m_actorFlags = 0;
    m_requests[1] = 1;
}

bool CAlgArmy::IsUnitPlayerControlled() const {
    const CArmy* unit = Unit();
    return unit != nullptr && unit->IsPlayerControlled();
}

std::int32_t CAlgArmy::GetSide() const {
    const CArmy* unit = Unit();
    // Without a unit the side is -1, so IsOtherSide treats two armies that both lack a unit as
    // being on the same side.
    return unit != nullptr ? unit->GetSide() : -1;
}

bool CAlgArmy::IsOtherSide(const CAlgArmy& other) const { return other.GetSide() != GetSide(); }

bool CAlgArmy::IsFacingWithin(float angle) const {
    // Word 48 is in tenths of a degree: 150 allows 15 degrees either way. Wrapping the difference
    // first makes 179 and -179 degrees count as 2 apart.
    return std::fabs(WrapAngle(angle - m_direction)) <= static_cast<float>(AlgParam(48)) / 10.0f * 0.017453292f;
}

bool CAlgArmy::IsFarLong() const { return m_farTime > Word10(148); }
bool CAlgArmy::IsVeryFarLong() const { return m_veryFarTime > Word10(149); }

// Writes into the first empty entry. When all eight are taken the area is dropped without notice.
void CAlgArmy::Append(std::uint32_t (&list)[8], std::uint32_t area) {
    for (std::uint32_t& entry : list) {
        if (entry != kNoArea) continue;
        entry = area;
        return;
    }
}

void CAlgArmy::Fill(std::uint32_t (&list)[8]) {
    for (std::uint32_t& entry : list) entry = kNoArea;
}

// Shifts the route forward by one and empties the last entry, so the empty entries stay at the
// end, where Append fills them.
void CAlgArmy::PopRouteArea() {
    for (std::uint32_t i = 0; i + 1 < 8; ++i) m_routeAreas[i] = m_routeAreas[i + 1];
    m_routeAreas[7] = kNoArea;
}

// Evaluates a check the first time it is asked and then repeats the stored answer until its done
// bit is cleared. An actor that changes its action in between does not alter the result. Bits
// above 63 are refused because a shift that wide is undefined.
bool CAlgArmy::TestCheck(std::uint32_t bit) {
    if (bit > 63) return false;
    if ((m_checksDone >> bit & 1u) == 0) {
        m_checksDone |= 1ull << bit;
        if (EvaluateCheck(bit)) m_checkResults |= 1ull << bit;
        else m_checkResults &= ~(1ull << bit);
    }
    return (m_checkResults >> bit & 1u) != 0;
}

bool CAlgArmy::EvaluateCheck(std::uint32_t bit) {
    const std::int32_t actor = static_cast<std::int32_t>(m_actorIndex);
    const bool bound = HasActor();
    switch (bit) {
    // Without an actor, check 0 asks instead whether the army has a record.
    case 0: return bound ? TestActorActionAttr(actor, 5) : m_algoRecord != nullptr;
    case 1: {
        const bool committed =
            bound && (TestActorActionAttr(actor, 19) || TestActorActionAttr(actor, 81) || TestActorActionAttr(actor, 63));
        // Asking check 1 has a side effect: for a player-controlled unit with flag 1 that is not
        // committed, it sets the manager's hold timer to word 109 tenths. Since TestCheck stores
        // the answer, this happens once per evaluation and not at every question.
        if (!committed && IsUnitPlayerControlled() && Has(1)) {
            if (CAlgManager* ai = GetAlgManager()) ai->SetHoldTimer(Word10(109));
        }
        return committed;
    }
    // The motion-node queries 1..3 answer their no-actor values until the unit's node
    // tables are read here.
    case 2: return true;
    case 3: return false;
    case 4: return false;
    case 5: return bound && TestActorActionAttr(actor, 13);
    default: return false;
    }
}
