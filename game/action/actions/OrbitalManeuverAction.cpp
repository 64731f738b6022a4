/*
 * Flies an attack object along a curve through up to three waypoints between its launch point and
 * its target. BuildOrbit lays out the points once, during Init, and starts the path clock; the
 * target's later movement does not bend the path. UpdateFromMotion advances that clock,
 * UpdatePositionPost turns it into a position, and UpdateEarlyC ends the object's life when the
 * clock runs out. All of them share m_path, which Term resets.
 */
#include "game/action/actions/OrbitalManeuverAction.h"

#include "game/action/ActorAngles.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusVariants.h"
#include "game/data/AutoAttackFixData.h"
#include "source/system/MathUtil.h"

#include <cmath>

const COrbitalManeuverData* CVeskModuleActionOrbitalManeuver::GetManeuverRecord() const {
    // The kind is read as a signed byte, so 0xFF is looked up as -1.
    const SAttackRecordView* r = GetParam();
    return r != nullptr ? FindOrbitalManeuver(static_cast<std::int8_t>(r->objectKind)) : nullptr;
}

void CVeskModuleActionOrbitalManeuver::Init() {
    CVeskModuleActionAAD::Init();
    m_path.Reset();
    BuildOrbit();
}

std::int32_t CVeskModuleActionOrbitalManeuver::Term() {
    const std::int32_t result = CVeskModuleActionAAD::Term();
    m_path.Reset();
    return result;
}

void CVeskModuleActionOrbitalManeuver::BuildOrbit() {
    if (m_path.IsRunning()) m_path.Reset();
    const SAttackRecordView* r = GetParam();
    const COrbitalManeuverData* record = GetManeuverRecord();
    // Without its record the manoeuvre never starts: the object rests until its life ends.
    if (r == nullptr || record == nullptr) return;
    const CVeskModulePositionBase* position = GetActivePositionModule();
    const Vector4 s = position->GetReferencePosition();
    const float speed = static_cast<float>(r->launchSpeed);
    const float yaw = position->m_rotation.y;
    auto* status = static_cast<CVeskModuleStatusObject*>(m_status);
    const CVeskDataBase* target = ResolveActorHandle(status->m_linkedTarget);
    Vector4 t;
    if (target != nullptr) {
        const Vector4* drawn = GetActorDrawPosition(target->GetStatusModule()->GetId());
        t = drawn != nullptr ? *drawn : target->GetPositionModule()->GetPosition();
        // A valid collision object replaces both the drawn and the module position, so the path
        // aims at the part that was targeted.
        if (status->m_collisionObjectId <= 1023) GetActionWorld().GetCollisionObjectCentre(status->m_collisionObjectId, &t);
    } else if (status->HasValidTargetPoint()) {
        t = status->m_targetPoint;
    } else {
        // With nothing to aim at, the end point lies straight ahead at the distance covered in a
        // lifetime: 60 frames at speed 2 give 120.
        PointOnCircleXZ(&t, &s, yaw, static_cast<float>(r->lifeLength) * speed);
    }
    const float g = WrapAngle(std::atan2(t.x - s.x, t.z - s.z));
    const float low = static_cast<float>(record->minRadius);
    const float high = static_cast<float>(record->maxRadius);
    Vector4 displaced = t;
    // A non-zero plane scatters the end point horizontally; zero scatters it in an upright plane
    // set by the heading g.
    if (record->plane != 0) {
        const Vector4 none = {0.0f, 0.0f, 0.0f, 0.0f};
        RandomPointAroundXZ(&displaced, &t, &none, low, high, -1.0f);
    } else {
        RandomPointAroundXY(&displaced, &t, g, low, high, -1.0f);
    }
    t = {displaced.x, displaced.y, displaced.z, 1.0f};
    const float w = std::sqrt((t.x - s.x) * (t.x - s.x) + (t.y - s.y) * (t.y - s.y) + (t.z - s.z) * (t.z - s.z));
    m_path.AddPoint(&s);
    float keyTimes[3] = {};
    // The angle between the launch heading and the direction to the target. Rotating the target
    // about the start by it puts the first waypoint out along the launch heading.
    float turn = WrapAngle(yaw - g);
    Vector4 previous = s;
    for (std::uint32_t j = 0; j < 3; ++j) {
        Vector4 offset = {0.0f, 0.0f, 0.0f, 0.0f};
        Vector4 shares = {0.0f, 0.0f, 0.0f, 0.0f};
        record->GetPhaseParams(&offset, &shares, j);
        keyTimes[j] = shares.y;
        Vector4 p;
        RotatePointAboutY(&p, &t, &s, turn);
        Vector4 waypoint;
        // shares.x is a fraction of the straight distance: 0.25 of 200 places the waypoint 50 from
        // the start.
        MoveTowards(&waypoint, &s, &p, w * shares.x);
        // With a live target the deviation halves each phase, for example 80, 40, then 20 degrees,
        // so later waypoints swing in towards it.
        if (target != nullptr) turn *= 0.5f;
        // The offset is given relative to the launch yaw, z forward and x sideways; these lines
        // turn it into world axes.
        waypoint.x += offset.x * std::cos(yaw) + offset.z * std::sin(yaw);
        waypoint.y += offset.y;
        waypoint.z += -offset.x * std::sin(yaw) + offset.z * std::cos(yaw);
        const float heading = WrapAngle(std::atan2(waypoint.x - previous.x, waypoint.z - previous.z));
        Vector4 moved = waypoint;
        RandomPointAroundXY(&moved, &waypoint, heading, shares.z, shares.w, -1.0f);
        waypoint = {moved.x, moved.y, moved.z, 1.0f};
        previous = waypoint;
        // A negative share leaves the point out of the path, yet it still serves as the previous
        // point for the next heading.
        if (!(shares.x < 0.0f)) m_path.AddPoint(&waypoint);
    }
    m_path.AddPoint(&t);
    bool anyKey = false;
    for (std::int32_t j = 0; j < 3; ++j) {
        if (keyTimes[j] == 0.0f) continue;
        anyKey = true;
        if (m_path.count > j) m_path.SetKeyTime(keyTimes[j], j);
    }
    if (anyKey && m_path.count > 3) m_path.SetKeyTime(1.0f, 3);
    // Start and target alone do not make a manoeuvre; at least one waypoint must have been added.
    if (m_path.count < 3 || m_path.IsRunning()) return;
    const float byLife = static_cast<float>(r->lifeLength) / 60.0f;
    // The shorter of life and flight time wins. A life of 120 gives 2, a length of 600 at speed 10
    // gives 1, so the path runs for 1. A speed of zero falls back to the life and avoids the
    // division.
    const float bySpeed = speed > 0.0f ? m_path.GetTotalLength() / (speed * 60.0f) : byLife;
    m_path.Start(byLife < bySpeed ? byLife : bySpeed, 0, m_path.count - 1);
}

void CVeskModuleActionOrbitalManeuver::UpdateEarlyC() {
    const CurvePathClock& clock = m_path.clock;
    // Set before the base update so that it sees the flag in the same pass. A duration of -1 has
    // no end to reach.
    if (clock.running != 0 && clock.duration != -1.0f && clock.elapsed >= clock.duration) m_requestFlags |= kLifeOver;
    CVeskModuleActionAAD::UpdateEarlyC();
}

void CVeskModuleActionOrbitalManeuver::UpdateFromMotion(CVeskModuleMotionBase* motion) {
    CVeskModuleActionAAD::UpdateFromMotion(motion);
    if (m_path.IsRunning()) m_path.AddTime(m_actionStep);
}

void CVeskModuleActionOrbitalManeuver::UpdatePositionPost(CVeskModulePositionBase* position) {
    const CurvePathClock& clock = m_path.clock;
    // Durations of 0 and -1 can't be divided by and hold the object at the path's start; the cap
    // below holds it at the end once time has run over.
    float t = clock.duration == -1.0f || clock.duration == 0.0f ? 0.0f : clock.elapsed / clock.duration;
    if (t > 1.0f) t = 1.0f;
    Vector4 at = position->GetPosition();
    m_path.Evaluate(&at, t);
    position->SetPosition({at.x, at.y < 0.0f ? 0.0f : (at.y > 30000.0f ? 30000.0f : at.y), at.z, 1.0f});
    // Runs last so that the base step works from the position just set.
    CVeskModuleActionAAD::UpdatePositionPost(position);
}
