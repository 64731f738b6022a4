/*
 * Flies a thrown object round a ring centre that Init takes from the owner's position. Init and
 * NextLap gather waypoints, clamp and sweep them, then hand them to the path that BuildFlightPath
 * starts. Update watches that path's clock and, when a lap is over, either starts the return or
 * has NextLap lay the next ring from the current position. The ring centre, lap count and ground
 * mark carry over between laps, and PlaceRing lowers the centre as it runs, so it must run once
 * per lap.
 */
#include "game/action/actions/DualBreakerAction.h"

#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/UnitQueries.h"
#include "source/system/MathUtil.h"

#include <cmath>

namespace {

constexpr float kDualBreakerPi = 3.14159265f;

float DualBreakerDistance(const Vector4& a, const Vector4& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

void CVeskModuleActionDualBreaker::Init() {
    CVeskModuleActionAAD::Init();
    ResetFlight();
    m_lapCount = 0;
    m_touchedGround = 0;
    StampOwnerTime();
    if (CVeskModuleActionBase* ownerAction = GetOwnerAction()) {
        ownerAction->m_requestFlags |= std::uint64_t{1} << (IsArcMode() ? 49 : 50);
        // The thrower's node is to go on by its flagged link, not by its input.
        ownerAction->TakeFlaggedLinkAsPending(0x20u);
    }
    // The centre has to be set before a path is built, because PlaceRing measures its points and
    // heights from it. Without an owner it keeps its earlier value.
    if (const CVeskDataBase* owner = ResolveOwner()) {
        m_ringCentre = owner->GetPositionModule()->GetPosition();
        m_ringCentre.w = 1.0f;
    }
    CVeskModulePositionBase* position = GetActivePositionModule();
    AddWaypoint(position->GetPosition(), -1);
    if (!AcquireTarget(0, position)) BuildFreePath();
    m_touchedGround = ClampWaypoints() ? 1 : 0;
    SweepWaypoints();
    BuildFlightPath();
}

// Only the first ring is turned a quarter circle from the object's yaw, and a non-zero kind word 1
// puts its start on the opposite side. Later rings start at the yaw itself.
void CVeskModuleActionDualBreaker::PlaceRing(float radius) {
    float a = GetActivePositionModule()->m_rotation.y;
    if (m_lapCount == 0) {
        a += kDualBreakerPi * 0.5f;
        if (KindWord(1) != 0.0f) a += kDualBreakerPi;
    }
    const float drop = CommonWord(155);
    for (std::int32_t k = 0; k < 8; ++k) {
        Vector4 point;
        PointOnCircleXZ(&point, &m_ringCentre, a + static_cast<float>(k) * kDualBreakerPi * 0.25f, radius);
        // Each point lies an eighth of the drop below the one before. With a drop of 80 the points
        // lie 0, 10, up to 70 below the centre; the centre then sinks by 80, so the next ring goes
        // on at 80 without a step.
        point.y = m_ringCentre.y - drop * 0.125f * static_cast<float>(k);
        AddWaypoint(point, -1);
    }
    m_ringCentre.y -= drop;
}

// The radius is the distance from target to owner, height included. The ring centre stands in for
// whichever of the two is missing.
void CVeskModuleActionDualBreaker::BuildTargetPath() {
    const CVeskDataBase* owner = ResolveOwner();
    const Vector4 from = m_target != nullptr ? m_target->GetPositionModule()->GetPosition() : m_ringCentre;
    const Vector4 to = owner != nullptr ? owner->GetPositionModule()->GetPosition() : m_ringCentre;
    PlaceRing(DualBreakerDistance(from, to));
    m_flightState = kTargeted;
}

void CVeskModuleActionDualBreaker::BuildFreePath() {
    PlaceRing(KindWord(7));
    m_flightState = kFreeThrow;
}

void CVeskModuleActionDualBreaker::BuildFlightPath() {
    for (const SWaypoint& w : m_waypoints)
        if (w.used != 0) m_path.AddPoint(&w.position);
    m_path.easing = 0;
    // With fewer than three points the path is not started, and Update then counts no lap because
    // it needs a running path.
    if (m_path.count < 3 || m_path.IsRunning()) return;
    m_path.Start(CommonWord(156) / 100.0f, 0, m_path.count - 1);
}

// The current position becomes the first waypoint so that the new lap joins the old one without a
// jump. The target is checked again on every lap; once it is gone or excluded, the ring falls back
// to the fixed radius of kind word 7.
void CVeskModuleActionDualBreaker::NextLap() {
    ResetFlight();
    AddWaypoint(GetActivePositionModule()->GetPosition(), -1);
    if (m_target != nullptr && m_target->IsInitialized() && !IsUnitAttrBit3(m_target->GetStatusModule()->GetId()))
        BuildTargetPath();
    else
        BuildFreePath();
    m_touchedGround = ClampWaypoints() ? 1 : 0;
    SweepWaypoints();
    BuildFlightPath();
}

void CVeskModuleActionDualBreaker::Update(std::int32_t frame) {
    CVeskModuleActionBoomerang::Update(frame);
    if (m_flightState == kReturning || !m_path.IsRunning()) return;
    const CurvePathClock& clock = m_path.clock;
    // A duration of -1.0 means the clock has none set, so there is no lap end to wait for.
    if (clock.duration == -1.0f || clock.elapsed < clock.duration) return;
    ++m_lapCount;
    // Both conditions must hold: with a limit of 3 the return starts after the third lap at the
    // earliest, and later if the lap just flown had not reached the ground.
    if (m_touchedGround != 0 && static_cast<float>(m_lapCount) >= CommonWord(157)) {
        StartReturn();
        return;
    }
    NextLap();
    // Every so many laps the same units may be hit again; a period of 0 never clears
    // (the remainder by 0 has no value).
    const std::int32_t period = static_cast<std::int32_t>(CommonWord(158));
    if (period != 0 && m_lapCount % period == 0) m_hits.Clear();
}

void CVeskModuleActionDualBreaker::RecordLastSegmentRatio() {
    if (m_flightState != kReturning || m_lastSegmentRatio != -1.0f) return;
    const CurvePathClock& clock = m_path.clock;
    // Written once per return, as -1.0 marks it unrecorded. An unset or zero duration gives 0
    // instead of a division.
    m_lastSegmentRatio = clock.duration == -1.0f || clock.duration == 0.0f ? 0.0f : clock.elapsed / clock.duration;
}

bool CVeskModuleActionDualBreaker::IsCaught() const {
    if (IsPathTimeOver() && m_flightState == kReturning) return true;
    const CVeskDataBase* owner = ResolveOwner();
    if (owner == nullptr) return false;
    // Outside the return, the first two segments of a lap's path cannot end in a catch.
    if (m_flightState != kReturning && m_path.GetCurrentSegment() < 2) return false;
    const Vector4* drawn = GetActorDrawPosition(owner->GetStatusModule()->GetId());
    const Vector4 at = drawn != nullptr ? *drawn : owner->GetPositionModule()->GetPosition();
    // A shape height of 180 and a common word of 5 give a reach of 90.
    const float reach = owner->GetStatusModule()->GetShapeHeight() * CommonWord(149) / 10.0f;
    return DualBreakerDistance(GetActivePositionModule()->GetPosition(), at) < reach;
}
