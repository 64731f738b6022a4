// The attack object's flight: spin and facing, gravity and homing, then the new
// position with wall and ground bounces, target following, the tether and ground
// following.
#include "game/action/actions/AttackObjectAction.h"

#include "game/action/ActorAngles.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusVariants.h"
#include "game/data/GameParameterBlocks.h"
#include "game/sound/SoundPlay.h"

#include <cmath>

namespace {

// Carries an attack object through its flight: launch angles, spin and heading give the rotation,
// gravity and homing change the velocity, and the velocity becomes a new position that following,
// the tether and the ground rules may still replace. The steps share state through the position
// module: UpdatePositionPost reads the linear velocity and the vertical speed that
// UpdatePositionMain stores, so it has to run after it. Each step leaves the object alone when it
// has no record or is motionless. Tuning values come from the common parameter block.
constexpr float kFlightEps = 1.1920929e-05f;
constexpr float kFlightTwoPi = 6.2831855f;
constexpr float kFlightDegree = 0.017453292f;

// A missing block or an index past its end gives 0, so gravity then adds nothing and a bounce
// keeps no speed.
float FlightCommonWord(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    if (blocks == nullptr || word >= GameParameterBlocks::GetBlockSize(2)) return 0.0f;
    return static_cast<float>(blocks->Get(2, word));
}

float FlightLength(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A NaN or infinite normal would spread through the reflection into the stored velocity and
// position, so the bounces drop such a hit.
bool IsFiniteDirection(const Vector4& n) { return std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z); }

// The unit direction of d reflected about n, times speed.
Vector4 ReflectedVelocity(const Vector4& d, float length, const Vector4& n, float speed) {
    // Callers make sure length is above kFlightEps, since it is a divisor here. The formula u -
    // 2(n.u)n expects a unit normal: u = (0.6, -0.8, 0) on flat ground n = (0, 1, 0) gives k =
    // -1.6 and r = (0.6, 0.8, 0).
    const Vector4 u = {d.x / length, d.y / length, d.z / length, 0.0f};
    const float k = 2.0f * (n.x * u.x + n.y * u.y + n.z * u.z);
    Vector4 r = {u.x - k * n.x, u.y - k * n.y, u.z - k * n.z, 0.0f};
    const float rl = FlightLength(r);
    if (rl > kFlightEps) r = {r.x / rl, r.y / rl, r.z / rl, 0.0f};
    return {r.x * speed, r.y * speed, r.z * speed, d.w};
}

bool IsFlightAreaValid(const Vector4& p) {
    IActionWorld& world = GetActionWorld();
    const std::uint32_t area = world.GetAreaIndexAt(p);
    IActionWorld::SAreaRecord record;
    // Without an area record the index range alone decides; with one, the area's kind must also be
    // 1 to 3.
    if (!world.GetArea(area, &record)) return area >= 1 && area <= 159;
    return area >= 1 && area <= 159 && record.kind >= 1 && record.kind <= 3;
}

} // namespace

void CVeskModuleActionAAD::UpdatePositionPre(CVeskModulePositionBase* position) {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr || IsMotionless()) return;
    bool any = false;
    for (std::uint32_t i = 0; i < 3; ++i) any = any || r->spin[i] != 0 || r->launchAngles[i] != 0;
    // With neither spin nor launch angles the rotation already in the position module stays as it
    // is.
    if (!any) return;
    float launch[3];
    float e[3];
    for (std::uint32_t i = 0; i < 3; ++i) {
        // Launch angles are stored in steps of 5 degrees, so 18 means 90 degrees. They are kept
        // apart from e because a resting object has to take them out again.
        launch[i] = WrapAngle(static_cast<float>(r->launchAngles[i]) * 5.0f * kFlightDegree);
        e[i] = launch[i];
    }
    const float clock = GetActionTime();
    for (std::uint32_t i = 0; i < 3; ++i) {
        if (r->spin[i] == 0) continue;
        // The spin comes from the whole action clock, not from adding up frames, so rounding does
        // not build up. The fold works on the absolute value and the sign returns afterwards: spin
        // -50 at clock 10 is 500 degrees, folded to 140, then -140.
        const float turn = std::fabs(clock * static_cast<float>(r->spin[i])) * kFlightDegree;
        float reduced = kFlightTwoPi * (turn / kFlightTwoPi - std::floor(turn / kFlightTwoPi));
        if (r->spin[i] < 0) reduced = -reduced;
        e[i] = WrapAngle(e[i] + reduced);
    }
    Vector4 base = {0.0f, 0.0f, 0.0f, 0.0f};
    const Vector4 v = position->GetLinearVelocity();
    if (FlightLength(v) > kFlightEps) {
        DirectionToPitchYaw(&base, &v);
    } else {
        // A resting object keeps the orientation of its launch; only the spin remains.
        base = position->GetMoveRotation();
        for (std::uint32_t i = 0; i < 3; ++i) e[i] = WrapAngle(e[i] - launch[i]);
    }
    const float baseAngles[3] = {base.x, base.y, base.z};
    float angles[3];
    TurnEulerAngles(angles, e, baseAngles);
    position->m_rotation = {angles[0], angles[1], angles[2], position->m_rotation.w};
}

void CVeskModuleActionAAD::UpdatePositionMain(CVeskModulePositionBase* position) {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr || IsMotionless()) return;
    Vector4 v = position->GetLinearVelocity();
    if (!FlagA(20)) {
        // A gravityScale of 36 applies the full common gravity and 18 applies half. The result is
        // held in a copy, because the delay test below may still discard it for this frame.
        Vector4 fallen = v;
        fallen.y += FlightCommonWord(2) / 10.0f * (static_cast<float>(r->gravityScale) / 36.0f) * m_actionStep;
        bool delayed = false;
        const std::int32_t unit = OwnerUnitSlot();
        std::uint8_t arms[32];
        // With flag A40 the owner's arms record holds a distance, a signed 16-bit value in bytes
        // 14 and 15, within which gravity is held back. With a delay of 300, an object 200 from
        // its reference position flies on unchanged and starts to fall at 300. A zero or negative
        // value delays nothing.
        if (FlagA(40) && unit < 316 && GetActionWorld().GetArmsRecord(static_cast<std::uint32_t>(unit), arms)) {
            const Vector4 s = position->GetReferencePosition();
            const Vector4 p = position->GetPosition();
            const float delay = static_cast<float>(static_cast<std::int16_t>(arms[14] | (arms[15] << 8)));
            const Vector4 gap = {p.x - s.x, p.y - s.y, p.z - s.z, 0.0f};
            delayed = FlightLength(gap) < delay;
        }
        if (!delayed) v = fallen;
    }
    const auto* status = static_cast<const CVeskModuleStatusObject*>(m_status);
    const CVeskDataBase* target = ResolveActorHandle(status->m_linkedTarget);
    // Homing turns an existing heading, so it needs a velocity of some length as well as a target
    // that still resolves. Setting kHomingPassed switches it off.
    if (FlagA(12) && (m_requestFlags & kHomingPassed) == 0 && FlightLength(v) > kFlightEps && target != nullptr) {
        const Vector4* drawn = GetActorDrawPosition(target->GetStatusModule()->GetId());
        // The drawn position is preferred and the module position stands in when there is none. A
        // collision object id below 1024 asks for that object's centre instead.
        Vector4 aim = drawn != nullptr ? *drawn : target->GetPositionModule()->GetPosition();
        if (status->m_collisionObjectId < 1024) GetActionWorld().GetCollisionObjectCentre(status->m_collisionObjectId, &aim);
        const float yaw = target->GetPositionModule()->m_rotation.y;
        // The aim offset is stored in steps of 50 and turns with the target's yaw. An offset of 2
        // to the right is 100 units: at yaw 0 it adds 100 to x, at yaw 90 degrees it takes 100
        // from z.
        const float right = static_cast<float>(r->aimOffset[0]) * 50.0f;
        const float up = static_cast<float>(r->aimOffset[1]) * 50.0f;
        const float front = static_cast<float>(r->aimOffset[2]) * 50.0f;
        aim.x += right * std::cos(yaw) + front * std::sin(yaw);
        aim.y += up;
        aim.z += -right * std::sin(yaw) + front * std::cos(yaw);
        const Vector4 p = position->GetPosition();
        const Vector4 d = {aim.x - p.x, aim.y - p.y, aim.z - p.z, 0.0f};
        if (FlightLength(d) > kFlightEps) {
            // TurnDirectionTowards writes into v, so the old heading is passed as a separate copy.
            const Vector4 current = v;
            TurnDirectionTowards(&v, &current, &d, GetFrameStepAsFloat() * static_cast<float>(r->turnRate));
        }
    }
    position->SetLinearVelocity(v);
    position->m_horizontalSpeed = std::sqrt(v.x * v.x + v.z * v.z);
    // The limits apply to m_verticalSpeed, which IsBouncingOnGround reads; the linear velocity
    // stored above keeps its full y.
    float vertical = v.y;
    const float low = FlightCommonWord(13) / 10.0f;
    const float high = FlightCommonWord(12) / 10.0f;
    if (vertical < low) vertical = low;
    if (vertical > high) vertical = high;
    position->m_verticalSpeed = vertical;
    if (FlagA(36)) DirectionToPitchYaw(&position->m_rotation, &v);
}

void CVeskModuleActionAAD::UpdatePositionPost(CVeskModulePositionBase* position) {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr || IsMotionless()) return;
    const float step = m_actionStep;
    Vector4 v = position->GetLinearVelocity();
    // With flag B19 this frame's move follows the object's rotation at launchSpeed, in place of
    // the stored velocity. Zero rotation flies along +z, and an x angle of -90 degrees with no z
    // angle flies straight up.
    if (FlagB(19)) {
        const Vector4& a = position->m_rotation;
        // (0, 0, 1) turned about x, then y, then z.
        const float x0 = 0.0f, y0 = -std::sin(a.x), z0 = std::cos(a.x);
        const float x1 = x0 * std::cos(a.y) + z0 * std::sin(a.y), z1 = -x0 * std::sin(a.y) + z0 * std::cos(a.y);
        const float x2 = x1 * std::cos(a.z) - y0 * std::sin(a.z), y2 = x1 * std::sin(a.z) + y0 * std::cos(a.z);
        const float speed = static_cast<float>(r->launchSpeed);
        v = {x2 * speed, y2 * speed, z1 * speed, 0.0f};
    }
    const Vector4 start = position->GetPosition();
    const Vector4 d = {v.x * step, v.y * step, v.z * step, v.w};
    Vector4 p = {start.x + d.x, start.y + d.y, start.z + d.z, 1.0f};
    const float len = FlightLength(d);
    const float bounce = FlightCommonWord(192) / 100.0f;
    // A bounce keeps bounce x the speed; the rest of the frame's move is that velocity
    // over the step's remaining share, so the path does not change with the frame rate.
    const float speed = FlightLength(v);
    // Decided once, before anything moves, and it rules out the wall sweep, so a frame reflects
    // the velocity at most once.
    const bool bouncing = IsBouncingOnGround();
    if (!bouncing && FlagB(5) && len > kFlightEps) {
        const float radius = GetShapeHeight();
        Vector4 hit;
        Vector4 n;
        if (GetActionStage().StageCollisionSweep(start, p, radius, &hit, &n) && IsFiniteDirection(n)) {
            const Vector4 bounced = ReflectedVelocity(d, len, n, bounce * speed);
            position->SetLinearVelocity(bounced);
            const Vector4 gap = {hit.x - start.x, hit.y - start.y, hit.z - start.z, 0.0f};
            // k is the share of the step left after the hit. With a radius of 10, a move of 90 and
            // a hit 25 from the start, k = 1 - 25 / 100 = 0.75, so three quarters of the step runs
            // at the bounced velocity.
            const float k = 1.0f - FlightLength(gap) / (radius + len);
            p = {hit.x + bounced.x * step * k, hit.y + bounced.y * step * k, hit.z + bounced.z * step * k, 1.0f};
        }
    }
    if (bouncing) {
        // The upward normal serves owners that use the flat ground height. Otherwise the stage
        // query is made for its normal, and the returned height is dropped.
        Vector4 n = {0.0f, 1.0f, 0.0f, 0.0f};
        if (!UsesFlatGroundHeight(OwnerUnitSlot())) {
            (void)GetActionStage().GetGroundHeight({start.x, start.y + 100.0f, start.z, 1.0f}, &n, nullptr);
        }
        if (IsFiniteDirection(n) && len > kFlightEps) {
            position->SetLinearVelocity(ReflectedVelocity(d, len, n, bounce * speed));
            const float ground = position->GetGroundHeight();
            const float radius = GetShapeRadius();
            float y = ground + radius + (ground - (start.y - radius)) * bounce;
            y = y < 0.0f ? 0.0f : (y > 30000.0f ? 30000.0f : y);
            position->SetPosition({start.x, y, start.z, 1.0f});
        }
    }
    const auto* status = static_cast<const CVeskModuleStatusObject*>(m_status);
    // Following comes after the flight and the wall bounce and replaces their position. If the
    // handle no longer resolves, the object keeps its own path. The tether and ground following
    // below still apply.
    if ((m_requestFlags & kFollowTarget) != 0) {
        // The target's drawn body point: its position lifted to the body while its model
        // may still be loading.
        if (const CVeskDataBase* target = ResolveActorHandle(status->m_linkedTarget)) {
            const Vector4 at = target->GetPositionModule()->GetPosition();
            p = {at.x, at.y + 100.0f, at.z, 1.0f};
        }
    }
    // A tetherDistance of 0 means no tether. Beyond it the object is pulled back along the line to
    // its reference position: a tether of 500 at distance 1000 gives k = 0.5.
    if (r->tetherDistance != 0) {
        const Vector4 s = position->GetReferencePosition();
        const Vector4 gap = {p.x - s.x, p.y - s.y, p.z - s.z, 0.0f};
        const float distance = FlightLength(gap);
        const float tether = static_cast<float>(r->tetherDistance);
        if (distance > tether && distance > kFlightEps) {
            const float k = tether / distance;
            p = {s.x + gap.x * k, s.y + gap.y * k, s.z + gap.z * k, 1.0f};
        }
    }
    // The drawn point equals the position except for ground followers, whose position sits at
    // ground level plus offset while the drawn point is raised by the shape radius.
    Vector4 draw = p;
    if (FlagB(0)) {
        float ground = 0.0f;
        const CVeskDataBase* first = GetActorById(316);
        const std::int32_t firstKind = first != nullptr ? first->GetStatusModule()->GetKind() : -1;
        std::uint64_t env = 0;
        const bool flag34 = GetActionWorld().GetBattleEnvFlags(&env) && (env & (std::uint64_t{1} << 34)) != 0;
        // The ground height comes from the module's own sample first, then from a stage query. The
        // common word is the last choice and is capped at the object's height: a word of 50 with
        // p.y at 30 gives 30.
        if (position->IsGroundSampled()) {
            ground = position->GetGroundHeight();
        } else if (firstKind == 22 || firstKind == 23 || !flag34) {
            ground = GetActionStage().GetGroundHeight({p.x, p.y + 100.0f, p.z, 1.0f}, nullptr, nullptr);
        } else {
            const float fallback = FlightCommonWord(284);
            ground = fallback <= p.y ? fallback : p.y;
        }
        // groundOffset counts in steps of 5, so 4 places the object 20 above the ground.
        p.y = ground + static_cast<float>(r->groundOffset) * 5.0f;
        draw.y = p.y + GetShapeRadius();
    }
    Vector4 previous = start;
    // A ground follower in an invalid area goes back to its previous position. If that was invalid
    // too and the owner is initialised, it moves to the owner, and the owner's position is also
    // stored as the previous one, so the next check does not start from the bad spot.
    if ((m_requestFlags & kInvalidArea) != 0 && FlagB(0)) {
        const CVeskDataBase* owner = ResolveOwner();
        if (IsFlightAreaValid(position->m_previousPosition) || owner == nullptr || !owner->IsInitialized()) {
            p = position->m_previousPosition;
        } else {
            p = owner->GetPositionModule()->GetPosition();
            previous = p;
        }
    }
    // This must follow the area check above, which still needs the old value.
    position->m_previousPosition = previous;
    // Heights are kept within 0 to 30000 whichever rule produced p.
    position->SetPosition({p.x, p.y < 0.0f ? 0.0f : (p.y > 30000.0f ? 30000.0f : p.y), p.z, 1.0f});
    position->m_auxVectorD = draw;
    if (m_loopSound != 0) SetSEParams(m_loopSound, p);
}
