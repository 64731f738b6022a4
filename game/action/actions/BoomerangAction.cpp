/*
 * Flies an attack object along a curve through a small table of waypoints, out from the thrower
 * and back, plus a variant that has no return point and ends with its curve. Launch lays out a
 * path to a target or, failing that, a free one, then clamps and sweeps the waypoints and copies
 * them into m_path. Motion updates reshape the boomerang's waypoints, copy them into the curve
 * again and advance its clock; MoveAlongPath turns that clock into a position. StartReturn
 * discards the waypoints and builds a second leg home. Objects of one throw share a flight time
 * and a return signal through the action system's pairs, keyed by owner and m_ownerTimeStamp.
 */
#include "game/action/actions/BoomerangAction.h"

#include "game/action/ActorAngles.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/PositionRoutines.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorSearches.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/data/GameParameterBlocks.h"
#include "game/sound/SoundPlay.h"
#include "source/system/MathUtil.h"

#include <bit>
#include <cmath>
#include <utility>

namespace {

constexpr float kBoomerangDegree = 0.017453292f;
// These two bits live in the thrower's request flags, not in this object's. HoldOwnerWeapon raises
// the one for the current mode and Term clears both.
constexpr std::uint64_t kOwnerHoldArc = std::uint64_t{1} << 49;
constexpr std::uint64_t kOwnerHoldFlat = std::uint64_t{1} << 50;

// A missing parameter block or a word past the block's end reads as 0, so limits built on it drop
// to zero instead of failing.
float BoomerangCommonWord(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    if (blocks == nullptr || word >= GameParameterBlocks::GetBlockSize(2)) return 0.0f;
    return static_cast<float>(blocks->Get(2, word));
}

float BoomerangDistance(const Vector4& a, const Vector4& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The arguments are x then z, so heading 0 points to +z and a target straight along +x gives a
// quarter turn. Points that coincide in x and z have no direction and yield 0.
float BoomerangHeading(const Vector4& from, const Vector4& to) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    if (std::fabs(dx) <= 1.1920929e-05f && std::fabs(dz) <= 1.1920929e-05f) return 0.0f;
    return WrapAngle(std::atan2(dx, dz));
}

// Where a waypoint lies, kept for reshaping: in arc mode its distance and heading from
// the first waypoint, in flat mode its distance and climb (pitch) from the one before.
void StoreWaypointPlace(CVeskModuleActionBoomerang::SWaypoint& w, bool arc, const Vector4& first,
                        const Vector4& previous) {
    if (arc) {
        w.distance = BoomerangDistance(first, w.position);
        w.bearing = BoomerangHeading(first, w.position);
        return;
    }
    // The yaw is dropped on purpose of the flat mode: there bearing holds a pitch, and
    // ReshapeTowardOwner takes the yaw afresh from the return point.
    float pitch = 0.0f, yaw = 0.0f;
    PitchYawBetween(&pitch, &yaw, &previous, &w.position);
    w.distance = BoomerangDistance(previous, w.position);
    w.bearing = pitch;
}

} // namespace

float CVeskModuleActionBoomerang::CommonWord(std::uint32_t word) { return BoomerangCommonWord(word); }

std::int32_t CVeskModuleActionBoomerang::GetUsedWaypoints() const {
    std::int32_t n = 0;
    for (const SWaypoint& w : m_waypoints) n += w.used != 0 ? 1 : 0;
    return n;
}

// Takes the first free slot, so after a reset the waypoints stand in the order they were added.
// The returned pointer refers into the table itself, and a full table gives null.
CVeskModuleActionBoomerang::SWaypoint* CVeskModuleActionBoomerang::AddWaypoint(const Vector4& position,
                                                                                std::int32_t heightGroup,
                                                                                ActorHandle follow) {
    for (SWaypoint& w : m_waypoints) {
        if (w.used != 0) continue;
        w = SWaypoint{follow, {position.x, position.y, position.z, 1.0f}, heightGroup, 1, 0.0f, 0.0f};
        return &w;
    }
    return nullptr;
}

// Clears the curve and the table but not the target, the flight state or the hits; StartReturn
// deals with those it needs changed.
void CVeskModuleActionBoomerang::ResetFlight() {
    m_path.Reset();
    for (SWaypoint& w : m_waypoints) w = SWaypoint{};
}

std::int32_t CVeskModuleActionBoomerang::Term() {
    // Both bits are cleared whatever the mode, and this happens before the base Term runs.
    if (CVeskModuleActionBase* owner = GetOwnerAction()) owner->m_requestFlags &= ~(kOwnerHoldArc | kOwnerHoldFlat);
    const std::int32_t result = CVeskModuleActionAAD::Term();
    ResetFlight();
    m_heading = m_spread = 0.0f;
    m_target = nullptr;
    m_referenceDistance = 0.0f;
    m_flightState = -1;
    // -1 means not recorded yet, which is the value RecordLastSegmentRatio tests for.
    m_lastSegmentRatio = -1.0f;
    m_groupTargetHit = m_aimAtBody = 0;
    return result;
}

bool CVeskModuleActionBoomerang::AcquireTarget(std::int32_t /*waypoint*/, CVeskModulePositionBase* /*position*/) {
    const CVeskDataBase* owner = ResolveOwner();
    if (owner == nullptr) return false;
    const float range = KindWord(2);
    // The word is the full opening angle in degrees: 60 becomes a half angle of 30 degrees, about
    // 0.524 radians.
    const float angle = KindWord(3) * 0.5f * kBoomerangDegree;
    CVeskDataBase* target = nullptr;
    CVeskDataBase* linked = owner->GetStatusModule()->TestState(3) ? GetPlayerLinkedActorA() : nullptr;
    if (linked != nullptr) {
        // A linked actor outside the cone ends the search at once. No other target is tried, and
        // the throw takes the free path.
        if (!IsActorInCone(owner, linked, 0.0f, range, angle)) return false;
        target = linked;
    } else {
        CVeskDataBase* found[32] = {};
        std::int32_t n = 0;
        FindNearestTargets(owner, &n, found, 32, range, angle, static_cast<std::int32_t>(KindWord(6)), true);
        // The sort comes after the distance search, so the chosen target is the first by lateral
        // offset among those found, not simply the nearest.
        SortByLateralOffset(owner, found, n);
        if (n > 0) target = found[0];
    }
    if (target == nullptr) return false;
    // Has to be set before BuildTargetPath, which reads the target from the member.
    m_target = target;
    BuildTargetPath();
    m_flightState = kTargeted;
    return true;
}

void CVeskModuleActionBoomerang::BuildTargetPath() {
    const CVeskDataBase* owner = ResolveOwner();
    if (owner == nullptr || m_target == nullptr) return;
    const Vector4 from = owner->GetPositionModule()->GetPosition();
    const Vector4 at = m_target->GetPositionModule()->GetPosition();
    const Vector4* drawn = GetActorDrawPosition(m_target->GetStatusModule()->GetId());
    const float drawnY = drawn != nullptr ? drawn->y : at.y;
    // A drawn height less than word 154 above the thrower makes the path aim at the drawn height;
    // a higher one makes it use the position module's height. UpdateTargetPath keeps to this
    // choice for the rest of the leg.
    m_aimAtBody = from.y + BoomerangCommonWord(154) > drawnY ? 1 : 0;
    const float h = m_aimAtBody != 0 ? drawnY : at.y;
    const float least = BoomerangCommonWord(146);
    // Taken before points are added, so the loop at the end stores places for the new points only.
    // At launch the start point already fills slot 0, which makes this 1.
    const std::int32_t firstNew = GetUsedWaypoints();
    if (!IsArcMode()) {
        float d = BoomerangDistance(from, at);
        const float b = BoomerangHeading(from, at);
        m_heading = b;
        Vector4 aim = {at.x, h, at.z, 1.0f};
        // A target that is too close is replaced by a point on the same heading at the least
        // distance, so the loop keeps a usable size.
        if (d < least) {
            d = least;
            aim = {from.x + std::sin(b) * d, h, from.z + std::cos(b) * d, 1.0f};
        }
        // The flat path is an upright loop. With d = 400 it runs through the aim point, then 100
        // further out and 100 higher, then back above the aim point 200 higher.
        const float u = d * 0.25f;
        AddWaypoint(aim, -1);
        AddWaypoint({aim.x + std::sin(b) * u, h + u, aim.z + std::cos(b) * u, 1.0f}, -1);
        AddWaypoint({aim.x, h + 2.0f * u, aim.z, 1.0f}, -1);
        m_referenceDistance = d;
    } else {
        m_heading = owner->GetPositionModule()->m_rotation.y;
        m_spread = KindWord(4) * 0.5f * kBoomerangDegree;
        const float off = m_heading - YawFromActorToActor(owner, m_target);
        // A target outside the configured spread widens it to the target's own angle, so that the
        // outer edge of the arc still reaches it.
        if (std::fabs(off) > m_spread) m_spread = std::fabs(WrapAngle(off));
        float w = BoomerangDistance(from, at);
        if (w < least) w = least;
        Vector4 left, right;
        // The two points lie at the same distance on either side of the facing, and their heights
        // are then set to the aim height.
        PointOnCircleXZ(&left, &from, m_heading - m_spread, w);
        PointOnCircleXZ(&right, &from, m_heading + m_spread, w);
        left.y = right.y = h;
        // The owner's facing frame: side to +x and forward to +z at heading 0.
        const float fx = std::sin(m_heading), fz = std::cos(m_heading);
        const float sx = fz, sz = -fx;
        const auto side = [&](const Vector4& p) { return (p.x - from.x) * sx + (p.z - from.z) * sz; };
        const auto ahead = [&](const Vector4& p) { return (p.x - from.x) * fx + (p.z - from.z) * fz; };
        const float halfGap = std::fabs(side(left) - side(right)) * 0.5f;
        // Moves a point half the gap further out and takes away half of its forward distance. A
        // left point 50 aside and 86.6 ahead, with its partner mirrored, gives an outer point 100
        // aside and 43.3 ahead.
        const auto outer = [&](const Vector4& p, const Vector4& other) {
            const float away = side(p) >= side(other) ? halfGap : -halfGap;
            const float back = -ahead(p) * 0.5f;
            return Vector4{p.x + sx * away + fx * back, h, p.z + sz * away + fz * back, 1.0f};
        };
        // The outer pair shares height group 0 and the inner pair group 1, so in arc mode
        // ClampWaypoints gives both points of a pair one height.
        AddWaypoint(outer(left, right), 0);
        AddWaypoint(left, 1);
        AddWaypoint(right, 1);
        AddWaypoint(outer(right, left), 0);
        m_referenceDistance = w;
    }
    const Vector4 first = m_waypoints[0].position;
    // Starts at 1 at the earliest because slot 0 is the point the distances and headings are
    // measured from.
    for (std::int32_t i = firstNew > 1 ? firstNew : 1; i < GetUsedWaypoints() && i < kWaypointCount; ++i)
        StoreWaypointPlace(m_waypoints[i], true, first, first);
}

void CVeskModuleActionBoomerang::UpdateTargetPath() {
    // Once the target is hit, by this object or by its group, the path keeps its last shape and no
    // longer follows the target.
    if (m_target == nullptr || !m_target->IsInitialized() || IsTargetHit()) return;
    const Vector4 p0 = m_waypoints[0].position;
    Vector4 aim = m_target->GetPositionModule()->GetPosition();
    if (m_aimAtBody != 0) {
        if (const Vector4* drawn = GetActorDrawPosition(m_target->GetStatusModule()->GetId())) aim.y = drawn->y;
    }
    float reach = BoomerangDistance(p0, aim);
    const float least = BoomerangCommonWord(146);
    if (reach < least) reach = least;
    // A path laid out with the target on the owner and no least distance keeps its size.
    const float g = m_referenceDistance > 0.0f ? reach / m_referenceDistance : 1.0f;
    if (IsArcMode()) {
        float pitch = 0.0f, yaw = 0.0f;
        PitchYawBetween(&pitch, &yaw, &p0, &aim);
        for (std::int32_t i = 1; i <= 8; ++i) {
            SWaypoint& w = m_waypoints[i];
            if (w.used == 0) continue;
            // The stored distance is scaled afresh each time, so errors do not build up: a
            // reference of 200 and a reach of 300 stretch every stored distance by 1.5. The turn
            // then tilts the point towards the target's height while keeping the heading stored at
            // launch.
            const Vector4 ahead = {p0.x, p0.y, p0.z + g * w.distance, 1.0f};
            const Vector4 turn = {pitch, w.bearing, 0.0f, 0.0f};
            RotatePointAbout(&w.position, &ahead, &p0, &turn);
            w.position.w = 1.0f;
        }
    }
    // The arc loop above rebuilds the points in unmirrored order, since mirroring swaps positions
    // but leaves distance and bearing with their slots. A mirrored arc therefore has to be swapped
    // again here.
    MirrorWaypoints();
    ClampWaypoints();
}

bool CVeskModuleActionBoomerang::IsTargetHit() const {
    if (m_groupTargetHit != 0) return true;
    if (m_target == nullptr) return false;
    return m_hits.Has(m_target->GetStatusModule()->GetId());
}

void CVeskModuleActionBoomerang::RegisterHit(std::int32_t unitSlot) {
    CVeskModuleActionAAD::RegisterHit(unitSlot);
    const CVeskDataBase* owner = ResolveOwner();
    CVeskActionSystem* system = GetActionSystem();
    if (m_target == nullptr || !m_target->IsInitialized() || owner == nullptr || system == nullptr) return;
    // Only a hit on the object's own target is reported to the group; hits on other units stay in
    // this object's own record.
    if (m_target->GetStatusModule()->GetId() != unitSlot) return;
    system->m_pairs.SetBoomerangFlag(owner, m_ownerTimeStamp, m_status->GetActor());
}

// The duration travels as the raw bits of a float, so 1.0 arrives as 0x3F800000 and must be turned
// back with a bit cast, not a numeric conversion. Without a running curve the output is left
// untouched.
bool CVeskModuleActionBoomerang::GetBoomerangShared(std::int32_t* value) const {
    if (!m_path.IsRunning()) return false;
    *value = std::bit_cast<std::int32_t>(m_path.clock.duration);
    return true;
}

void CVeskModuleActionBoomerang::SetBoomerangShared(std::int32_t value) {
    if (m_path.IsRunning()) m_path.clock.duration = std::bit_cast<float>(value);
}

bool CVeskModuleActionBoomerang::IsGroupReturning() const {
    const CVeskDataBase* owner = ResolveOwner();
    const CVeskActionSystem* system = GetActionSystem();
    return owner != nullptr && system != nullptr &&
           system->m_pairs.IsBoomerangInState2(owner, m_ownerTimeStamp, m_status->GetActor());
}

// The difference is the moment the thrower's action began. An action begun at time 100 gives 100
// for throws at 105 and at 108 alike, so both use the same pair key. Without an owner the old
// stamp stays.
void CVeskModuleActionBoomerang::StampOwnerTime() {
    if (const CVeskModuleActionBase* owner = GetOwnerAction())
        m_ownerTimeStamp = GetAccumulatedTime() - owner->GetActionTime();
}

void CVeskModuleActionBoomerang::HoldOwnerWeapon() {
    CVeskModuleActionBase* owner = GetOwnerAction();
    if (owner == nullptr) return;
    // The bit is raised before the call below, which takes no argument that could tell it the
    // mode.
    owner->m_requestFlags |= IsArcMode() ? kOwnerHoldArc : kOwnerHoldFlat;
    owner->ApplyRequestedHoldRecord();
}

// Works on three waypoints in a row, the last being the return point. A free path uses slots 4 to
// 6 and a return leg slots 1 to 3; if one of them is empty nothing moves.
void CVeskModuleActionBoomerang::ReshapeTowardOwner(std::int32_t first, bool freeFlight) {
    const CVeskDataBase* owner = ResolveOwner();
    if (owner == nullptr || !owner->IsInitialized()) return;
    SWaypoint& back = m_waypoints[first + 2];
    if (m_waypoints[first].used == 0 || m_waypoints[first + 1].used == 0 || back.used == 0) return;
    if (!IsArcMode()) {
        // The second point keeps its distance and climb from the first, turned to face
        // the return point.
        SWaypoint& from = m_waypoints[first];
        SWaypoint& w = m_waypoints[first + 1];
        const float h = BoomerangHeading(from.position, back.position);
        const Vector4 ahead = {from.position.x, from.position.y, from.position.z + w.distance, 1.0f};
        // In flat mode the stored bearing is the pitch, so it goes into the first component and
        // the fresh heading into the second.
        const Vector4 turn = {w.bearing, h, 0.0f, 0.0f};
        RotatePointAbout(&w.position, &ahead, &from.position, &turn);
        w.position.w = 1.0f;
        ClampAboveGround(w);
        return;
    }
    // A throw from a node of categories 7 and 20 bends around its return point, the
    // others around the thrower.
    const auto* header = static_cast<const std::uint8_t*>(m_state.skillRecord);
    const std::uint8_t category = header != nullptr ? header[52] : 0;
    const Vector4 centre = category == 7 || category == 20 ? back.position : owner->GetPositionModule()->GetPosition();
    // Both angles below are taken relative to the launch heading, so that the wrap at half a turn
    // lies behind the throw and not in its path.
    const float y0 = GetActivePositionModule()->m_startRotation.y;
    const bool mirror = KindWord(1) != 0.0f;
    for (std::int32_t i = first; i <= first + 1; ++i) {
        SWaypoint& w = m_waypoints[i];
        const float a = WrapAngle(w.bearing - y0);
        const float b = WrapAngle(BoomerangHeading(centre, w.position) - y0);
        // A point moves only when its heading from the centre has fallen to or below the stored
        // one: stored 40 degrees and now 30 puts it back at 40, while 50 leaves it alone. A
        // mirrored path bends the other way, so its test is reversed.
        if (!(mirror ? b > a : a >= b)) continue;
        const float y = w.position.y;
        PointOnCircleXZ(&w.position, &centre, w.bearing, w.distance);
        // The circle placement is meant for x and z only, so the height saved before it is put
        // back.
        w.position.y = y;
        if (freeFlight && w.heightGroup != -1) {
            // The earliest waypoint of the same group sets the height. On a free path slot 4 takes
            // it from slot 2 and slot 5 from slot 1.
            for (std::int32_t j = 0; j < i; ++j) {
                if (m_waypoints[j].used != 0 && m_waypoints[j].heightGroup == w.heightGroup) {
                    w.position.y = m_waypoints[j].position.y;
                    break;
                }
            }
        }
        ClampAboveGround(w);
    }
}

void CVeskModuleActionBoomerang::UpdateFreePath() { ReshapeTowardOwner(4, true); }

void CVeskModuleActionBoomerang::UpdateReturnPath() { ReshapeTowardOwner(1, false); }

void CVeskModuleActionBoomerang::BuildFreePath() {
    const CVeskModulePositionBase* position = GetActivePositionModule();
    const Vector4 origin = position->GetPosition();
    const float facing = position->m_rotation.y;
    const float radius = KindWord(7);
    const bool arc = IsArcMode();
    // The groups read the same from both ends, so the way out and the way back share heights; the
    // middle point stands alone. Mirroring the five points leaves this pattern unchanged.
    static constexpr std::int32_t kGroups[5] = {0, 1, -1, 1, 0};
    const Vector4 first = m_waypoints[0].position;
    Vector4 previous = first;
    for (std::uint32_t i = 0; i < 5; ++i) {
        // Each point uses two words, an angle in degrees and a percentage of the radius: a radius
        // of 500 with 80 percent gives a reach of 400. The angle turns the point sideways in arc
        // mode and tilts it up or down in flat mode.
        const float angle = KindWord(8 + 2 * i) * kBoomerangDegree;
        const float reach = radius * KindWord(9 + 2 * i) / 100.0f;
        Vector4 point;
        if (arc) {
            PointOnCircleXZ(&point, &origin, facing + angle, reach);
        } else {
            const Vector4 ahead = {origin.x, origin.y, origin.z + reach, 1.0f};
            const Vector4 turn = {angle, facing, 0.0f, 0.0f};
            RotatePointAbout(&point, &ahead, &origin, &turn);
        }
        SWaypoint* w = AddWaypoint(point, kGroups[i]);
        if (w == nullptr) break;
        StoreWaypointPlace(*w, arc, first, previous);
        // Flat mode measures each point from the one before it, so this has to move on with every
        // point.
        previous = w->position;
    }
    m_referenceDistance = radius;
    m_flightState = kFreeThrow;
}

bool CVeskModuleActionBoomerang::ClampAboveGround(SWaypoint& waypoint) const {
    const CVeskDataBase* owner = ResolveOwner();
    // Without an initialised owner the slot number 316 is passed, which lies outside the range
    // BuildFlightPath accepts for a learned-skill check.
    const std::int32_t unit = owner != nullptr && owner->IsInitialized() ? OwnerUnitSlot() : 316;
    const float ground = GetUnitGroundHeight(unit, waypoint.position, nullptr, nullptr, 100.0f);
    // With ground at 20 and word 145 at 30, a waypoint at 45 is lifted to 50 and one at 50 is
    // left. The result tells whether it was lifted.
    const float floor = ground + BoomerangCommonWord(145);
    if (!(waypoint.position.y < floor)) return false;
    waypoint.position.y = floor;
    return true;
}

bool CVeskModuleActionBoomerang::ClampWaypoints() {
    float raised = 0.0f;
    bool lifted = false;
    const bool arc = IsArcMode();
    for (std::int32_t i = 0; i < kWaypointCount; ++i) {
        SWaypoint& w = m_waypoints[i];
        if (w.used == 0) continue;
        // Without a target, a waypoint after a lifted one is brought up to at least that height,
        // so the path does not dip straight after rising over ground. A raised value of 0 means
        // nothing was lifted yet.
        if (m_target == nullptr && raised != 0.0f && raised > w.position.y) w.position.y = raised;
        // Runs after the raise, so the group's height wins over it, and before the ground test,
        // which has the last word.
        if (arc && w.heightGroup != -1) {
            for (std::int32_t j = 0; j < i; ++j) {
                if (m_waypoints[j].used != 0 && m_waypoints[j].heightGroup == w.heightGroup) {
                    w.position.y = m_waypoints[j].position.y;
                    break;
                }
            }
        }
        if (ClampAboveGround(w)) {
            raised = w.position.y;
            lifted = true;
        }
    }
    return lifted;
}

void CVeskModuleActionBoomerang::SweepWaypoints() {
    const float radius = m_status->GetShapeHeight();
    const IActionStage& stage = GetActionStage();
    std::int32_t previous = -1;
    for (std::int32_t i = 0; i < kWaypointCount; ++i) {
        if (m_waypoints[i].used == 0) continue;
        // The first used waypoint has no segment leading to it and serves only as the start of the
        // next sweep.
        if (previous < 0 || i == 0) {
            previous = i;
            continue;
        }
        SWaypoint& w = m_waypoints[i];
        Vector4 hit, normal;
        if (stage.StageCollisionSweep(m_waypoints[previous].position, w.position, radius, &hit, &normal)) {
            // Computed while the waypoint still holds its old position. Later members of the group
            // take the same shift before their own segment is swept, which keeps the paired points
            // in shape.
            const Vector4 shift = {hit.x - w.position.x, hit.y - w.position.y, hit.z - w.position.z, 0.0f};
            // A waypoint of no height group moves alone.
            for (std::int32_t j = i + 1; j < kWaypointCount && w.heightGroup != -1; ++j) {
                SWaypoint& later = m_waypoints[j];
                if (later.used == 0 || later.heightGroup != w.heightGroup) continue;
                later.position = {later.position.x + shift.x, later.position.y + shift.y, later.position.z + shift.z, 1.0f};
            }
            w.position = {hit.x, hit.y, hit.z, 1.0f};
        }
        // The next sweep starts from the waypoint as corrected, so it follows the segment the
        // object will fly.
        previous = i;
    }
}

void CVeskModuleActionBoomerang::BuildFlightPath() {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr) return;
    // Points enter the curve in slot order with empty slots left out. UpdateFromMotion counts used
    // slots in the same way to find each point again.
    for (const SWaypoint& w : m_waypoints)
        if (w.used != 0) m_path.AddPoint(&w.position);
    m_path.easing = 2;
    const float length = m_path.GetTotalLength();
    float speed = static_cast<float>(r->launchSpeed);
    float minOut = BoomerangCommonWord(147) / 100.0f;
    float minBack = BoomerangCommonWord(148) / 100.0f;
    const std::int32_t unit = OwnerUnitSlot();
    // The learned skill adds to the speed but replaces both least times.
    if (unit < 316 && GetActionWorld().IsSkillLearnedByActor(203, static_cast<std::uint32_t>(unit))) {
        speed += BoomerangCommonWord(309);
        minOut = BoomerangCommonWord(310) / 100.0f;
        minBack = BoomerangCommonWord(311) / 100.0f;
    }
    // Depends on the flight state, so StartReturn must set that state before it calls this method.
    if (m_flightState == kReturning) minOut = minBack;
    // With fewer than three points the curve is not started.
    if (m_path.count < 3) return;
    if (!m_path.IsRunning()) {
        // Without speed the curve takes its least time.
        const float bySpeed = speed > 0.0f ? length / (speed * 60.0f) : 0.0f;
        // The longer time wins. A length of 1200 at speed 10 takes 1200 / (10 * 60) = 2 seconds,
        // and a least time of 2.5 would stretch that to 2.5.
        m_path.Start(bySpeed > minOut ? bySpeed : minOut, 0, m_path.count - 1);
    }
}

// An unset (-1) or zero duration gives 0 and so avoids the division. The result is not capped and
// can pass 1 once the time has run out.
float CVeskModuleActionBoomerang::NormalizedPathTime() const {
    const CurvePathClock& clock = m_path.clock;
    return clock.duration == -1.0f || clock.duration == 0.0f ? 0.0f : clock.elapsed / clock.duration;
}

bool CVeskModuleActionBoomerang::IsPathTimeOver() const {
    const CurvePathClock& clock = m_path.clock;
    return clock.running != 0 && clock.duration != -1.0f && clock.elapsed >= clock.duration;
}

void CVeskModuleActionBoomerang::MoveAlongPath(CVeskModulePositionBase* position) {
    float t = NormalizedPathTime();
    // Past its time the object stays at the end of the curve.
    if (t > 1.0f) t = 1.0f;
    const Vector4 p = position->GetPosition();
    // Starts from the current position, so if Evaluate writes nothing the object stays where it is
    // with no movement.
    Vector4 q = p;
    m_path.Evaluate(&q, t);
    position->SetLinearVelocity({q.x - p.x, q.y - p.y, q.z - p.z, q.w});
    position->m_previousPosition = p;
    // The height limit applies to the stored position alone; the velocity, the auxiliary vector
    // and the sound use the curve point as evaluated.
    position->SetPosition({q.x, q.y < 0.0f ? 0.0f : (q.y > 30000.0f ? 30000.0f : q.y), q.z, 1.0f});
    position->m_auxVectorD = q;
    if (m_loopSound != 0) SetSEParams(m_loopSound, q);
}

void CVeskModuleActionBoomerang::RecordLastSegmentRatio() {
    // Records once per leg: later updates find a value other than -1 and leave it, so the ratio
    // marks when the closing stretch began.
    if (m_lastSegmentRatio != -1.0f) return;
    const bool due = m_flightState == kReturning || (m_flightState == kTargeted && m_path.IsOnLastSegment()) ||
                     (m_flightState == kFreeThrow && m_path.GetCurrentSegment() == 4);
    if (due) m_lastSegmentRatio = NormalizedPathTime();
}

float CVeskModuleActionBoomerang::GetSkillBonusFactor2() const {
    if (!m_path.IsRunning() || !(m_lastSegmentRatio > 0.0f)) return 1.0f;
    const float floor = BoomerangCommonWord(151) / 100.0f;
    const float a = m_lastSegmentRatio;
    // A last segment entered at the path's end leaves nothing to shrink over.
    if (!(a < 1.0f)) return floor;
    // With the stretch entered at a = 0.6, the factor is 1 at f = 0.6, 0.5 at f = 0.7 and 0 at f =
    // 0.8. It reaches zero halfway through the stretch, and the floor takes over wherever it is
    // larger.
    const float f = NormalizedPathTime();
    const float g = 1.0f - 2.0f * (1.0f - (1.0f - f) / (1.0f - a));
    return g > floor ? g : floor;
}

// --- the burning bird ---

void CVeskModuleActionBurningBird::Init() {
    // Between these two calls the boomerang adds a return point and mirrors its waypoints; here
    // neither happens, so the curve ends at the last point laid out.
    BeginFlight();
    FinishFlightPath();
}

void CVeskModuleActionBurningBird::UpdateEarlyC() {
    // There is no catch test here: the object ends with its owner or with its curve time.
    if (ResolveOwner() == nullptr || IsPathTimeOver()) RemoveAttackObject();
}

void CVeskModuleActionBurningBird::UpdateFromMotion(CVeskModuleMotionBase* motion) {
    CVeskModuleActionAAD::UpdateFromMotion(motion);
    // The curve's own time runs here too: without it the bird would never reach the end
    // of its flight.
    if (m_path.IsRunning()) {
        // The waypoints are not reshaped or copied again, so the path stays as it was laid out at
        // launch. The ratio is taken after the time is added.
        m_path.AddTime(m_actionStep);
        RecordLastSegmentRatio();
    }
}

// Turns the object along its last step, from the previous position to the current one.
void CVeskModuleActionBurningBird::UpdatePositionPre(CVeskModulePositionBase* position) {
    const Vector4 from = position->m_previousPosition;
    const Vector4 to = position->GetPosition();
    float pitch = 0.0f, yaw = 0.0f;
    PitchYawBetween(&pitch, &yaw, &from, &to);
    position->m_rotation.x = WrapAngle(pitch);
    SetYawAngle(position, yaw);
}

// --- the boomerang ---

CVeskModulePositionBase* CVeskModuleActionBoomerang::BeginFlight() {
    CVeskModuleActionAAD::Init();
    StampOwnerTime();
    HoldOwnerWeapon();
    // Must come before the first AddWaypoint, so that the start point lands in slot 0, from which
    // the other places are measured.
    ResetFlight();
    CVeskModulePositionBase* position = GetActivePositionModule();
    AddWaypoint(position->GetPosition(), -1);
    // AcquireTarget lays out its own path on success, so the free path is built only when it
    // returns false.
    if (!AcquireTarget(0, position)) BuildFreePath();
    return position;
}

void CVeskModuleActionBoomerang::FinishFlightPath() {
    // The order matters: the sweep needs waypoints already lifted off the ground, and the curve
    // copies whatever positions the sweep leaves.
    ClampWaypoints();
    SweepWaypoints();
    BuildFlightPath();
}

void CVeskModuleActionBoomerang::Init() {
    CVeskModulePositionBase* position = BeginFlight();
    const CVeskDataBase* owner = ResolveOwner();
    // The return point carries the owner's handle, so FollowWaypoints can move it along. Without
    // an owner it stays at the reference position.
    AddWaypoint(position->GetReferencePosition(), -1, owner != nullptr ? MakeActorHandle(owner) : kNoActorHandle);
    // Runs after the return point is added, because mirroring leaves the last waypoint in place
    // and would otherwise spare a point of the arc.
    MirrorWaypoints();
    FinishFlightPath();
}

void CVeskModuleActionBoomerang::MirrorWaypoints() {
    if (KindWord(1) == 0.0f) return;
    const std::int32_t n = GetUsedWaypoints();
    // The first and last waypoints keep their places. With seven in use, slots 1 and 5 and slots 2
    // and 4 change places and slot 3 stays.
    for (std::int32_t i = 1, j = n - 2; i < j; ++i, --j) {
        SWaypoint& a = m_waypoints[i];
        SWaypoint& b = m_waypoints[j];
        std::swap(a.followHandle, b.followHandle);
        std::swap(a.position, b.position);
        std::swap(a.heightGroup, b.heightGroup);
        std::swap(a.used, b.used);
    }
    // ReshapeTowardOwner compares a free arc with its stored places, so these are measured again
    // after the swap. A targeted arc keeps the unmirrored places, as UpdateTargetPath rebuilds
    // from them and then mirrors.
    if (m_flightState != kFreeThrow || !IsArcMode()) return;
    const Vector4 first = m_waypoints[0].position;
    for (std::int32_t i = 1; i <= 5 && i < kWaypointCount; ++i) {
        m_waypoints[i].distance = BoomerangDistance(first, m_waypoints[i].position);
        m_waypoints[i].bearing = BoomerangHeading(first, m_waypoints[i].position);
    }
}

void CVeskModuleActionBoomerang::RetargetReturnPoint(const CVeskDataBase* newOwner) {
    std::int32_t last = -1;
    for (std::int32_t i = 0; i < kWaypointCount; ++i)
        if (m_waypoints[i].used != 0) last = i;
    SWaypoint& point = m_waypoints[last < 0 || last == kWaypointCount - 1 ? 0 : last];
    point.used = 1;
    // Changes whom the point follows but not where it lies; its position moves when
    // FollowWaypoints next finds the new owner's joint.
    point.followHandle = newOwner != nullptr ? MakeActorHandle(newOwner) : kNoActorHandle;
}

void CVeskModuleActionBoomerang::FollowWaypoints() {
    const SAttackRecordView* r = GetParam();
    const CVeskDataBase* owner = ResolveOwner();
    for (SWaypoint& w : m_waypoints) {
        CVeskDataBase* actor = ResolveActorHandle(w.followHandle);
        if (w.used == 0 || actor == nullptr) continue;
        const CVeskModuleModelBase* model = actor->GetModelModule();
        // Without a valid model the waypoint keeps its last position.
        if (model == nullptr || !model->IsModelValid()) continue;
        // The launch joint belongs to this object's record, so it applies to the thrower alone;
        // another followed actor is tracked by joint 0.
        const std::int32_t joint = actor == owner && r != nullptr ? r->launchJoint : 0;
        if (const Matrix44* m = model->GetJointMatrix(joint)) w.position = {m->m[3][0], m->m[3][1], m->m[3][2], 1.0f};
        ClampAboveGround(w);
    }
}

void CVeskModuleActionBoomerang::UpdateFromMotion(CVeskModuleMotionBase* motion) {
    // The attack moment was taken at launch: taken again here it would part from the
    // group's pair key whenever the thrower's clock does not run with the frame's.
    if (m_path.IsRunning() && NormalizedPathTime() == 0.0f) {
        // The flight time is shared while the curve still stands at 0, before AddTime below moves
        // it, so no curve changes its duration in mid-flight.
        const bool returning = IsGroupReturning();
        CVeskDataBase* owner = ResolveOwner();
        CVeskActionSystem* system = GetActionSystem();
        // Objects on different legs have different durations, so the value is exchanged only when
        // this object and its group are on the same leg.
        if (owner != nullptr && system != nullptr && (m_flightState == kReturning) == returning) {
            std::int32_t shared = std::bit_cast<std::int32_t>(m_path.clock.duration);
            system->m_pairs.SyncBoomerangValue(owner, m_ownerTimeStamp, &shared, m_status->GetActor());
            // The local value was passed by address, so whatever the group settled on is written
            // back into this curve.
            SetBoomerangShared(shared);
        }
    }
    CVeskModuleActionAAD::UpdateFromMotion(motion);
    if (m_flightState == kFreeThrow) UpdateFreePath();
    else if (m_flightState == kTargeted) UpdateTargetPath();
    else if (m_flightState == kReturning) UpdateReturnPath();
    // Follows the shape update, so the return point has the last say from its joint; the shape of
    // this update used the return point as it stood before.
    FollowWaypoints();
    if (!m_path.IsRunning()) return;
    std::int32_t index = 0;
    for (const SWaypoint& w : m_waypoints) {
        if (w.used == 0) continue;
        // The index counts used waypoints, not slots, to match the order in which BuildFlightPath
        // added them.
        if (index < m_path.count) m_path.SetPoint(&w.position, index);
        ++index;
    }
    // Comes after the points are set, so the new time is applied to the curve's current shape.
    m_path.AddTime(m_actionStep);
    RecordLastSegmentRatio();
}

void CVeskModuleActionBoomerang::Update(std::int32_t frame) {
    CVeskModuleActionAAD::Update(frame);
    const CVeskModuleActionBase* owner = GetOwnerAction();
    // Keeps the return leg from being started again on each later frame.
    if (m_flightState == kReturning || owner == nullptr) return;
    // The thrower's node can call the object back only from segment 2 on, while a group that is
    // already returning does so at any point.
    if ((m_path.GetCurrentSegment() >= 2 && owner->QueryNodeAttribute(79)) || IsGroupReturning()) StartReturn();
}

void CVeskModuleActionBoomerang::AddReturnBend() {
    const CVeskDataBase* owner = ResolveOwner();
    if (owner == nullptr) return;
    const Vector4 from = GetActivePositionModule()->GetPosition();
    const Vector4 to = owner->GetPositionModule()->GetPosition();
    Vector4 m, c;
    LerpVec3(&m, &from, &to, 0.5f);
    LerpVec3(&c, &from, &to, 0.25f);
    m.w = c.w = 1.0f;
    const float bend = BoomerangCommonWord(150);
    const bool arc = IsArcMode();
    // A mirrored throw bends to the other side on its way home as well; the sign affects arc mode
    // only.
    const float sign = KindWord(1) != 0.0f ? -1.0f : 1.0f;
    Vector4 previous = m_waypoints[0].position;
    // The two angles add up to 180 degrees, which sets the bend points evenly on the way home: a
    // bend of 60 gives 60 and 120.
    for (const float degrees : {bend, 180.0f - bend}) {
        const float angle = degrees * kBoomerangDegree;
        const Vector4 turn = arc ? Vector4{0.0f, sign * angle, 0.0f, 0.0f} : Vector4{-angle, 0.0f, 0.0f, 0.0f};
        Vector4 point;
        RotatePointInFacing(&point, &m, &c, &turn);
        SWaypoint* w = AddWaypoint(point, -1);
        if (w == nullptr) return;
        StoreWaypointPlace(*w, arc, m_waypoints[0].position, previous);
        previous = w->position;
    }
}

void CVeskModuleActionBoomerang::StartReturn() {
    // Emptying the table fixes the slots of the new leg: the current position in 0, the bend in 1
    // and 2, the owner in 3.
    ResetFlight();
    AddWaypoint(GetActivePositionModule()->GetPosition(), -1);
    AddReturnBend();
    if (const CVeskDataBase* owner = ResolveOwner()) {
        AddWaypoint(owner->GetPositionModule()->GetPosition(), -1, MakeActorHandle(owner));
    }
    // Puts the second bend point halfway in height between its neighbours: 100 and 40 give 70. The
    // ground clamp follows and may lift it again.
    if (m_waypoints[3].used != 0) m_waypoints[2].position.y = (m_waypoints[1].position.y + m_waypoints[3].position.y) * 0.5f;
    ClampWaypoints();
    SweepWaypoints();
    // Set before BuildFlightPath, which picks the least time for the way back by this state.
    m_flightState = kReturning;
    BuildFlightPath();
    // Cleared so that the new leg records its own ratio; with the old one kept,
    // RecordLastSegmentRatio would do nothing.
    m_lastSegmentRatio = -1.0f;
    // The return leg starts with no struck units on record, and the group's target mark is dropped
    // with them.
    m_hits.Clear();
    m_groupTargetHit = 0;
}

bool CVeskModuleActionBoomerang::IsCaught() const {
    // Tested before the owner is looked up, so a flight whose time has run out ends even without
    // an owner to reach.
    if (IsPathTimeOver()) return true;
    const CVeskDataBase* owner = ResolveOwner();
    if (owner == nullptr) return false;
    const Vector4* drawn = GetActorDrawPosition(owner->GetStatusModule()->GetId());
    const Vector4 at = drawn != nullptr ? *drawn : owner->GetPositionModule()->GetPosition();
    // The word is in tenths of the thrower's shape height: a height of 20 and a word of 15 give a
    // reach of 30.
    const float reach = owner->GetStatusModule()->GetShapeHeight() * BoomerangCommonWord(149) / 10.0f;
    // Without this test an object just thrown, still within reach of its thrower, would count as
    // caught at once.
    if (m_flightState != kReturning && !m_path.IsOnLastSegment()) return false;
    return BoomerangDistance(GetActivePositionModule()->GetPosition(), at) < reach;
}

void CVeskModuleActionBoomerang::UpdateEarlyC() {
    CVeskModuleActionAAD::UpdateEarlyC();
    if (m_status->TestState(std::uint64_t{1} << 2)) return;
    CVeskDataBase* owner = ResolveOwner();
    if (owner == nullptr) {
        RemoveAttackObject();
        return;
    }
    if (!IsCaught()) return;
    // Tells the thrower of the catch with a bit that depends on the mode, 12 for arc and 11 for
    // flat. It is set before the object is removed.
    owner->GetActionModule()->m_stateFlags |= std::uint64_t{1} << (IsArcMode() ? 12 : 11);
    RemoveAttackObject();
}

void CVeskModuleActionBoomerang::ApplyMotion(CVeskModuleMotionBase* motion, bool /*frozen*/) {
    if (motion == nullptr) return;
    const MotionHolder played = static_cast<const CVeskModuleStatusObject*>(m_status)->GetModelObjectMotion();
    // The holder is itself a pointer to the motion, so both levels are tested. With no motion to
    // play the module is told to keep its position instead.
    if (played != nullptr && *played != nullptr)
        motion->SetMotion(played, GetActionTime(), true);
    else
        motion->SetKeepPosition(true);
}

void CVeskModuleActionBoomerang::SetThrower(CVeskDataBase* thrower) {
    const std::int32_t kind = thrower != nullptr ? thrower->GetStatusModule()->GetKind() : -1;
    // A null thrower was given kind -1 above, so this range test turns it away together with
    // actors of other kinds.
    if (kind < 47 || kind > 73) return;
    static_cast<CVeskModuleStatusObject*>(m_status)->BindOwnerActor(thrower);
    // The return point moves to the new thrower as well, otherwise the object would still fly home
    // to the old one.
    RetargetReturnPoint(thrower);
}
