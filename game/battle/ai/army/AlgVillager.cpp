/*
 * Makes one unit wander by choosing a point, walking to it and pausing. Binding comes first and
 * ties the mover to a unit slot or an actor. Update then sends the chosen facing and input bits to
 * the actor, refreshes the state from the unit and runs the timers down. Think reads those timers
 * to decide between walking, waiting and picking a new point, and ends in the route step.
 */
#include "game/battle/ai/army/AlgVillager.h"

#include "game/action/core/ActorCommandInterface.h"
#include "game/action/core/ActorCommands.h"
#include "game/action/core/ActorQueries.h"
#include "game/battle/Battle.h"
#include "game/battle/FieldQueries.h"
#include "game/battle/UnitTypes.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/ai/manager/AlgRouteStep.h"
#include "source/system/Random.h"

#include <cmath>

// Resets the whole object, so bindings, timers, waypoints and wander mode are lost; the slot has
// to be stored after that.
void CAlgVillager::Init(std::uint32_t unitSlot) {
    *this = CAlgVillager{};
    m_unitSlot = unitSlot;
}

bool CAlgVillager::IsUnitUsable() const {
    const CArmy* unit = alg::UnitAt(m_unitSlot);
    return unit != nullptr && unit->IsActive() && unit->IsOnSide() && (unit->GetFlags() & CArmy::kBlockingMask) == 0;
}

void CAlgVillager::StartWait() {
    const float h = alg::Word10(207);
    m_waitTimer = h + RandomSigned(h);
}

void CAlgVillager::Refresh() {
    if (const CArmy* unit = IsUnitUsable() ? alg::UnitAt(m_unitSlot) : nullptr) TakeFrom(unit->GetPosition(), unit->GetDirection(), false, 0, nullptr);
}

void CAlgVillager::BindToUnitSlot(std::uint32_t slot) {
    Init(slot);
    // An unusable unit leaves the slot bound without flag bit 0, which Sync can set later.
    if (!IsUnitUsable()) return;
    const CArmy* unit = alg::UnitAt(slot);
    m_flags |= 1u;
    const auto* type = dynamic_cast<const CBattleUnitType*>(unit->GetUnitType());
    TakeFrom(unit->GetPosition(), unit->GetDirection(), true, unit->GetMoveStat(), type != nullptr ? type->GetAlgoFixData() : nullptr);
    StartWait();
}

void CAlgVillager::BindToActor(std::uint32_t actorId) {
    const std::int32_t id = static_cast<std::int32_t>(actorId);
    m_position = GetActorPosition(id);
    m_position.w = 1.0f;
    ClampToBattleField(&m_position);
    m_facing = GetActorYaw(id);
    if (const CBattle* battle = CBattle::GetInstance()) m_areaIndex = battle->GetAreaIndexAt(m_position, false);
    m_actorId = actorId;
    m_actorBound = 1;
}

void CAlgVillager::SetWanderMode(std::uint32_t mode) {
    m_wanderMode = mode;
    // The stored goal is the centre Think measures from. Think picks new points in modes 2 and 3
    // only.
    if (mode >= 2 && mode <= 5) SetCommandWithPosition(0, m_areaIndex, m_position, 0.0f);
}

void CAlgVillager::AddWaypoint(const Vector4& position) {
    if (m_waypointCount >= kWaypoints) return;
    m_waypoints[m_waypointCount++] = position;
}

void CAlgVillager::ClearWaypoints() {
    for (Vector4& w : m_waypoints) w = {0.0f, 0.0f, 0.0f, 1.0f};
    m_waypointCount = 0;
}

void CAlgVillager::CountDownTimers(float dt) {
    // Timers stop at exactly 0, which Think tests for: 0.3 less a step of 0.5 gives 0.
    for (float* t : {&m_thinkTimer, &m_walkTimer, &m_waitTimer}) *t = *t > dt ? *t - dt : 0.0f;
}

void CAlgVillager::ApplyActorInput() {
    const std::int32_t id = static_cast<std::int32_t>(m_actorId);
    SetActorInputAngle(id, m_targetFacing);
    SetActorInputButtons(id, m_inputBits);
}

void CAlgVillager::Update(float dt) {
    ApplyActorInput();
    Sync();
    CountDownTimers(dt);
}

void CAlgVillager::Sync() {
    if (!IsUnitUsable() || CBattle::GetInstance() == nullptr) {
        m_flags &= ~1u;
        return;
    }
    m_flags |= 1u;
    Refresh();
    SyncKept();
}

// A walk lasts its distance at the unit's speed; a unit that cannot move (speed 0 or
// below) takes only the extra time instead of a division by its speed.
void CAlgVillager::Think() {
    if (!IsActive() || m_thinkTimer > 0.0f) return;
    // Rearmed before the checks below, so a call without a battle or manager also waits a full
    // interval.
    m_thinkTimer = alg::Word10(128);
    CBattle* battle = CBattle::GetInstance();
    CAlgManager* ai = GetAlgManager();
    if (battle == nullptr || ai == nullptr || m_unitSlot >= kNoSlot) return;
    // While the walk timer runs, this block is skipped and only the route step is made. Afterwards
    // a remaining wait holds the unit in place, and once both timers are 0 a new point is picked.
    if (m_walkTimer <= 0.0f) {
        if (m_waitTimer > 0.0f) {
            ClearFacing();
            return;
        }
        if (m_wanderMode == 2 || m_wanderMode == 3) {
            const float e = static_cast<float>(AlgParam(206));
            const Vector4& c = m_goalPosition;
            Vector4 p = m_position;
            bool accepted = false;
            for (std::uint32_t attempt = 0; attempt < 5 && !accepted; ++attempt) {
                const float yaw = RandomFloat(360.0f) * 0.017453292f;
                p = {m_position.x + e * std::sin(yaw), m_position.y, m_position.z + e * std::cos(yaw), 1.0f};
                // Clamped before the test, because clamping can move the point and the moved one
                // is what gets walked to.
                ClampToBattleField(&p);
                if (m_wanderMode == 2) {
                    // The parameter is the full side of the square: 80 admits points up to 40 from
                    // the centre on either axis.
                    const float half = static_cast<float>(AlgParam(202)) * 0.5f;
                    accepted = std::fabs(p.x - c.x) <= half && std::fabs(p.z - c.z) <= half;
                } else {
                    accepted = alg::HorizontalDistance(p, c) <= static_cast<float>(AlgParam(203)) * 0.5f;
                }
            }
            // After five misses the step of the same length goes straight towards the centre, with
            // no further test.
            if (!accepted) {
                const float yaw = alg::GetYawTo(m_position, c);
                p = {m_position.x + e * std::sin(yaw), m_position.y, m_position.z + e * std::cos(yaw), 1.0f};
                ClampToBattleField(&p);
            }
            // A move speed of 20 gives 120, so a step of 600 takes 5 plus the extra time.
            const float speed = static_cast<float>(m_moveSpeed) * 60.0f / 10.0f;
            m_walkTimer = (speed > 0.0f ? e / speed : 0.0f) + alg::Word10(209);
            const float h = alg::Word10(207);
            // Both timers run down together, so the walk is added in: a walk of 5 and a wait of 3
            // store 8, leaving 3 on arrival.
            m_waitTimer = h + RandomSigned(h) + m_walkTimer;
            m_wanderPoint = p;
        }
    }
    StepRoute(*ai, *battle);
}

// The walk towards the wander point, with this mover as the route step's current mover.
void CAlgVillager::StepRoute(CAlgManager& ai, CBattle& battle) {
    if (m_wanderMode == 0) return;
    ai.m_moveContext = this;
    (void)MoveToGoal(ai, m_wanderPoint, battle.GetAreaIndexAt(m_wanderPoint, true),
                     alg::Word10(208) * static_cast<float>(m_moveSpeed), false, 0);
    // Cleared so the manager does not keep pointing at this villager once its step is done.
    ai.m_moveContext = nullptr;
}
