/*
 * Drives the view with three camera behaviours: one that follows the player's character, one that
 * flies along a stored path, and one that looks down on the world map. Each works on its own eye
 * and look-at first; the base class's commit then moves them into the view and keeps committed
 * copies, which later steps compare against or carry over. The steps depend on their order:
 * `Update` picks parameters and targets, `UpdateInput` moves the points, `Apply` commits and
 * measures the result. Bits in `stateWord` and `flags` carry decisions from one step to the next,
 * so a bit set in `UpdateInput` is often first read by the following `Update`. Finished flights
 * change camera by writing a request to the manager, not by switching themselves.
 */
#include "game/render/CameraModules.h"

#include "game/action/RealTimeUpdate.h"
#include "game/action/core/ActorQueries.h"
#include "game/battle/BattleEnv.h"
#include "game/data/GameParameterBlocks.h"
#include "game/render/CameraBattle.h"
#include "game/render/CameraCollision.h"
#include "game/render/CameraManager.h"
#include "game/render/CameraMath.h"
#include "game/render/CameraPath.h"
#include "game/render/View.h"
#include "game/ui/prim/ScreenFade.h"
#include "source/system/LogFile.h"
#include "source/system/MathUtil.h"
#include "source/system/PadManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Raised by the fly-through's `Init` and lowered by its `Term`, so the flag stands for as long as
// that module is in charge.
constexpr std::uint32_t kFlightFlag = 35;
constexpr std::uint32_t kFlightTimerKind = 3;

// One line: the flight's points (eye, look-at, frames to the next) and its fades.
void LogFlight(std::int32_t view, const CameraPath& path, float totalFrames) {
    // `snprintf` returns the length it wanted to write, not what fitted. The loop therefore also
    // stops once `used` reaches the buffer size; otherwise the remaining size, being unsigned,
    // would wrap to a huge value on the next call.
    char line[1024];
    std::uint32_t points = 0;
    int used = std::snprintf(line, sizeof line, "Camera Fly-Through : view %d over %.0f frames, fade in %.0f, out %.0f:", view,
                             totalFrames, path.fadeInFrames, path.fadeOutFrames);
    for (std::uint32_t i = 0; i < CameraPath::kPoints && used > 0 && static_cast<std::size_t>(used) < sizeof line; ++i) {
        const SCameraPathPoint& e = path.eyePoints[i];
        const SCameraPathPoint& l = path.lookAtPoints[i];
        // The listing ends at the first index where either the eye or the look-at point is
        // invalid, so a longer tail of just one of the two does not appear.
        if (!e.IsValid() || !l.IsValid()) break;
        ++points;
        used += std::snprintf(line + used, sizeof line - static_cast<std::size_t>(used),
                              " eye (%.0f, %.0f, %.0f) at (%.0f, %.0f, %.0f) %u;", e.x, e.y, e.z, l.x, l.y, l.z, e.travel);
    }
    LogPrintf(GetLog(), "%s %u points\n", line, points);
}

// Exact comparison, leaving out w: it asks whether a point was changed at all, not whether two
// points are near each other.
bool SamePoint(const Vector4& a, const Vector4& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The module starts from the view's points.
void TakeViewPoints(CViewModuleBase& module, const CView* view) {
    if (view == nullptr) return;
    module.eye = module.committedEye = view->eye;
    module.lookAt = module.committedLookAt = view->target;
}

} // namespace

// --- normal ---

namespace {

// Record 4 in a scene without combat (towns, the camp), record 0 in battle.
std::int32_t NormalRecord() {
    // Without a battle environment the answer is record 0, so `IsCombatScene` also reads as true
    // then.
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && env->GetSetup().sceneType == 0 ? 4 : 0;
}

bool IsCombatScene() { return NormalRecord() == 0; }

// Angle of the eye above the point, in radians: an eye 100 higher at a distance of 200 gives
// asin(0.5), 30 degrees. Callers negate it to get a pitch, so a camera looking down has a negative
// pitch. Coinciding points give 0, and the clamp keeps a rounding excess over 1 from turning into
// a NaN.
float Elevation(const Vector4& eye, const Vector4& point) {
    const float d = CameraDistance(eye, point);
    if (!(d > 0.0f)) return 0.0f;
    const float s = (eye.y - point.y) / d;
    return std::asin(s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s));
}

float Clamp01f(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

bool IsSoundPoint(const Vector4& p) { return !std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z) && !std::isnan(p.w); }

} // namespace

// A position of exactly (0, 0, 0) counts as no character, as does a failing query. Callers then
// leave the camera where it is instead of framing the world's origin.
bool CViewModuleNormal::FollowsCharacter() const {
    const SCameraActorHooks& hooks = GetCameraActorHooks();
    Vector4 position{0, 0, 0, 1}, previous{0, 0, 0, 1};
    const auto player = GetPlayer();
    if (hooks.playerPosition == nullptr || !hooks.playerPosition(player, &position, &previous)) return false;
    return !(position.x == 0.0f && position.y == 0.0f && position.z == 0.0f);
}

Vector4 CViewModuleNormal::ComputeFollowPoint() const {
    // While battle flag 52 is set the camera frames the world's origin, raised by the record's
    // target height, and the character's focus is not consulted.
    if (IsCameraBattleFlagSet(52)) {
        const Vector4 origin{0.0f, 0.0f, 0.0f, 1.0f};
        return Vector4{origin.x, origin.y + GetDistanceParams().targetHeight, origin.z, 1.0f};
    }
    Vector4 focus;
    GetBlendedFocus(&focus);
    return focus;
}

void CViewModuleNormal::Init(std::uint8_t keepView, CView* view) {
    distanceParamIndex = controlParamIndex = NormalRecord();
    actionAttributes = 0;
    targetHeight = GetDistanceParams().targetHeight;
    flags |= kAssistAllowed;
    TakeViewPoints(*this, view);
    if (keepView == 0) {
        ResetView();
    } else if (view != nullptr && FollowsCharacter()) {
        // From the camera the view shows: the look-at at the framing distance ahead of
        // the eye, reached by a transition.
        const CCameraManager* manager = CCameraManager::Get();
        // The previous type decides how the inherited view is repaired: after type 11 the eye is
        // pushed out of geometry, otherwise the eye stays and the look-at is moved.
        const bool fromVanish = manager != nullptr && manager->GetPreviousType(static_cast<std::uint32_t>(viewIndex)) == 11;
        if (fromVanish) {
            Vector4 e = view->eye;
            PushEyeOutOfGeometry(view->target, &e, 1);
            if (IsSoundPoint(e) && IsSoundCameraPair(e, view->target)) view->SetEye(e);
        } else {
            const float d = CameraDistance(view->target, view->eye);
            if (d > 0.0f) {
                // Slides the look-at along the line of sight until it lies `maxDistance` from the
                // eye, which keeps the viewing direction. At a distance of 200 with a maximum of
                // 500, k is 2.5 and the look-at moves 300 further out.
                const float k = GetDistanceParams().maxDistance / d;
                const Vector4 t{view->eye.x + (view->target.x - view->eye.x) * k, view->eye.y + (view->target.y - view->eye.y) * k,
                                view->eye.z + (view->target.z - view->eye.z) * k, view->eye.w};
                if (IsSoundPoint(t) && IsSoundCameraPair(view->eye, t)) view->SetTarget(t);
            }
        }
        SetTarget(view->target);
        SetEye(view->eye);
        committedLookAt = view->target;
        committedEye = view->eye;
        StartTransition(1, 1, kTransitionFrames, 0);
    }
    // Runs for both ways in, so the committed pair equals the view's points even when `ResetView`
    // returned early for want of a character.
    if (view != nullptr) {
        committedLookAt = view->target;
        committedEye = view->eye;
    }
    sceneYawStart = sceneYawSaved = GetYaw();
    scenePitchStart = scenePitchSaved = -Elevation(eye, lookAt);
    sceneWeight[1] = sceneWeight[2] = 0.0f;
    // The flag word is wider than 32 bits; the mask has to be built from a 64-bit one for bit 32
    // to be reachable.
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->SetFlags(env->GetFlags() & ~(1ull << 32));
    AdoptCarriedAutoLock();
}

void CViewModuleNormal::ResetView() {
    // No character to stand behind (its actor not yet on the field): the view stays as
    // it stands, rather than turn to the world's origin.
    if (!FollowsCharacter()) return;
    const auto player = GetPlayer();
    referenceAngles = GetPlayerActorRotation(player);
    const Vector4 f = ComputeFollowPoint();
    // The eye starts midway between the nearest and farthest allowed distance, so the first range
    // clamp has room on both sides.
    const float d = (GetMinDistance() + GetMaxDistance()) * 0.5f;
    const SCameraActorHooks& hooks = GetCameraActorHooks();
    const float offset = hooks.paragraphPitchOffset != nullptr ? hooks.paragraphPitchOffset() : 0.0f;
    const float p = WrapCameraAngle(GetDistanceParams().defaultPitch + offset * kCameraPi / 180.0f);
    const float psi = referenceAngles.y;
    // Steps back from the focus against the character's facing. With yaw 0, a distance of 400 and
    // a pitch of -30 degrees the eye lands 346 behind along z and 200 above, since subtracting a
    // negative sine raises it.
    const Vector4 e{f.x - d * std::cos(p) * std::sin(psi), f.y - d * std::sin(p), f.z - d * std::cos(p) * std::cos(psi), 1.0f};
    SetEyeTarget(e, f);
    if (viewState == nullptr) return;
    if (SetViewEyeTarget(*viewState, eye, lookAt)) {
        viewState->ComputeOrbitAngles();
        viewState->Update(true);
    }
    // Read back from the view and not from the module: if the pair was refused, the committed
    // points still match what the view really holds.
    committedEye = viewState->eye;
    committedLookAt = viewState->target;
}

// Lets the look-at trail the focus with some slack, so small movements of the character do not
// shake the picture. `h` is the slack along the line to the focus and `v` the vertical slack; both
// shrink toward a tight follow during turns, steering and certain actions. Only combat scenes use
// them, as the other scenes take a fixed slack instead.
void CViewModuleNormal::FollowLookAt() {
    const auto player = GetPlayer();
    referenceAngles = IsCameraBattleFlagSet(52) ? Vector4{0.0f, 0.0f, 0.0f, 1.0f} : GetPlayerActorRotation(player);
    const Vector4 f = ComputeFollowPoint();
    const float fd = CameraDistance(f, lookAt);
    const Vector4 u = fd > 0.0f ? Vector4{(f.x - lookAt.x) / fd, (f.y - lookAt.y) / fd, (f.z - lookAt.z) / fd, 0.0f}
                                : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    const float e53 = blocks != nullptr ? static_cast<float>(blocks->Get(0, 53)) : 0.0f;
    const float e54 = blocks != nullptr ? static_cast<float>(blocks->Get(0, 54)) : 0.0f;
    const float valueE = GetSceneValueE();
    float h = e53 + valueE > 0.0f ? e53 + valueE : 0.0f;
    float v = e54 + valueE > 0.0f ? e54 + valueE : 0.0f;
    const float s = GetViewFrameStep();
    // During a timed yaw turn the slack shrinks with the part still to go: with a quarter left, a
    // slack of 100 becomes 25, so the character is closely framed when the turn ends.
    if ((stateWord & 1u) != 0 && yawTurnRemaining > 0.0f && yawTurnLength > 0.0f) {
        const float k = Clamp01f(yawTurnRemaining / yawTurnLength);
        h *= k;
        v *= k;
    }
    // The three eased cases share `followEaseTime`, which returns to 0 only in a step where none
    // applies. Going straight from one case to another therefore continues the count. Here the
    // slack closes over 90 frames, but the horizontal part never goes under 15: from 100 it is 50
    // after 45 frames and rests at 15 from about frame 77.
    if ((actionAttributes & (1u << 5)) != 0) {
        followEaseTime += s;
        const float t = Clamp01f((90.0f - followEaseTime) / 90.0f);
        h = t * h > 15.0f ? t * h : 15.0f;
        v = t * v > 0.0f ? t * v : 0.0f;
    } else if ((stateWord & (1u << 3)) != 0) {
        // Bit 3 was set by the last `UpdateInput` when the player or a timed reset turned the
        // camera. The cosine makes the slack close gently at both ends: about 85 percent is left
        // after 45 frames, half after 90 and none after 180.
        followEaseTime += s;
        const float t = Clamp01f((180.0f - followEaseTime) / 180.0f);
        const float e = (std::cos((1.0f - t) * kCameraPi) + 1.0f) * 0.5f;
        h = e * h > 0.0f ? e * h : 0.0f;
        v = e * v > 0.0f ? e * v : 0.0f;
    } else if ((flags & kReanchor) != 0) {
        followEaseTime += s;
        const float t = Clamp01f((20.0f - followEaseTime) / 20.0f);
        h = t * h > 0.0f ? t * h : 0.0f;
        v = t * v > 0.0f ? t * v : 0.0f;
    } else {
        followEaseTime = 0.0f;
    }
    Vector4 next = lookAt;
    if (!IsCombatScene()) {
        // Keeps the look-at within `m` of the focus on all axes at once. With the focus 40 away
        // and m at 10, k is 0.25, so the look-at covers 30 of the 40 and stops 10 short.
        const float m = valueE + 10.0f;
        if (fd > m && fd > 0.0f) {
            const float k = m / fd;
            next = Vector4{lookAt.x * k + f.x * (1.0f - k), lookAt.y * k + f.y * (1.0f - k), lookAt.z * k + f.z * (1.0f - k), lookAt.w};
        }
    } else {
        // Both lengths are flat parts of the same line, so the test comes down to whether the full
        // distance `fd` exceeds `h`. A focus straight above or below makes both 0 and moves
        // nothing sideways.
        const float horizontal = std::sqrt((f.x - lookAt.x) * (f.x - lookAt.x) + (f.z - lookAt.z) * (f.z - lookAt.z));
        const float allowance = std::sqrt(u.x * h * u.x * h + u.z * h * u.z * h);
        if (horizontal > allowance) {
            next.x = f.x - u.x * h;
            next.z = f.z - u.z * h;
            next.w = f.w;
        }
        // Height is followed on its own: with the focus 50 higher and a slack of 20 the look-at
        // rises by 30.
        const float dy = f.y - lookAt.y;
        if (dy > v) next.y = f.y - v;
        else if (dy < -v) next.y = f.y + v;
        // Lead: a character running toward the camera's side pulls the look-at along.
        const float gx = next.x - eye.x, gz = next.z - eye.z;
        const float g = std::sqrt(gx * gx + gz * gz);
        if (g > kCameraEpsilon) {
            const float dirx = gx / g, dirz = gz / g;
            // Depth of the focus along the flat line from the eye through the look-at. If it lies
            // deeper than the look-at, say 430 against 400, the look-at is moved out to 430 on
            // that same line, so the viewing yaw does not change.
            const float projection = (f.x - eye.x) * dirx + (f.z - eye.z) * dirz;
            if (projection > g) {
                next.x = eye.x + dirx * projection;
                next.z = eye.z + dirz * projection;
            }
        }
    }
    // An unsound result is dropped whole and the look-at of the previous step stays.
    if (IsSoundPoint(next) && IsSoundCameraPair(eye, next)) lookAt = next;
}

void CViewModuleNormal::Update() {
    CViewModuleBase::Update();
    const auto player = GetPlayer();
    const auto attr = GetCameraActorHooks().playerActionAttr;
    // The controlled character's rotation: its yaw is what the assist turns behind.
    referenceAngles = GetPlayerActorRotation(player);
    // The shake widened the lens: it closes again once the shake has stopped.
    if ((stateWord & 4u) != 0 && viewState != nullptr) {
        // `UpdateInput` sets bit 2 again in each step where the shake still runs, so resetting the
        // lens here before every follow-up step does not cut a running shake short.
        viewState->m_fieldOfViewDegrees = 40.0f;
        stateWord &= ~4u;
    }
    if (!FollowsCharacter()) {
        // The camera holds its own points; a view moved from outside since the last
        // commit (a placement) becomes them. Its own corrections (collision) are not
        // taken back in, so they never add up from step to step.
        if (viewState != nullptr && (!SamePoint(viewState->eye, committedEye) || !SamePoint(viewState->target, committedLookAt))) {
            eye = viewState->eye;
            lookAt = viewState->target;
        }
        return;
    }
    attentionPoint = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    // Gathered before the calls below because `FollowLookAt` reads bit 5 from it. The bits are the
    // module's own numbering: attributes 14, 2, 8 and 7 become bits 0, 2, 4 and 5.
    actionAttributes = 0;
    if (attr(player, 14)) actionAttributes |= 1u;
    if (attr(player, 2)) actionAttributes |= 4u;
    if (attr(player, 8)) actionAttributes |= 0x10u;
    if (attr(player, 7)) actionAttributes |= 0x20u;
    distanceParamIndex = controlParamIndex = NormalRecord();
    UpdateActionAttention();
    UpdateSceneAttention();
    UpdateAutoLock();
    UpdateLockOnInput();
    FollowLookAt();
    // The look-at's height over the character.
    const float preset = GetDistanceParams().targetHeight;
    if (IsCameraBattleFlagSet(52) || (actionAttributes & 1u) == 0) {
        targetHeight = preset;
    } else if ((actionAttributes & 4u) == 0) {
        Vector4 position{0, 0, 0, 1}, previous{0, 0, 0, 1};
        (void)GetCameraActorHooks().playerPosition(player, &position, &previous);
        // Moves the kept height a sixtieth of the way per frame toward the look-at's present
        // height: from 150 toward 210 one frame gives 151. With attribute 2 also set this branch
        // is skipped and the height stays frozen.
        const float k = GetViewFrameStep() / 60.0f;
        targetHeight = IsPlayerModelValid(player) ? (lookAt.y - position.y) * k + (1.0f - k) * targetHeight : preset;
        SetTarget(Vector4{lookAt.x, position.y + targetHeight, lookAt.z, lookAt.w});
    }
    UpdateEnemyDistanceBonus();
    // The assist needs attribute 12 and a step without manual turning; bit 3 still holds the
    // outcome of the previous `UpdateInput` at this point.
    const bool attribute12 = attr(player, 12);
    if ((stateWord & (1u << 3)) == 0 && attribute12) flags |= kAssistAllowed;
    else flags &= ~kAssistAllowed;
}

void CViewModuleNormal::ClampDistanceToRange() {
    const float d = CameraDistance(eye, lookAt);
    // -1 marks a distance already in range, so a wanted distance of 0 stays a valid value.
    float wanted = -1.0f;
    if (d > GetMaxDistance()) wanted = GetMaxDistance();
    else if (d < GetMinDistance()) wanted = GetMinDistance();
    if (wanted >= 0.0f) {
        Vector4 out;
        // A correction is taken only if it shifts the eye in x or z; one that changes nothing but
        // the height is ignored.
        if (ApproachDistance(&out, lookAt, wanted, 1.0f, 0) && IsSoundPoint(out) &&
            (std::fabs(out.x - eye.x) > kCameraEpsilon || std::fabs(out.z - eye.z) > kCameraEpsilon))
            eye = out;
    }
    // With the assist running, the eye is not carried along with the look-at, so a moving look-at
    // would tilt the camera. Turning by the difference brings back the committed pitch: committed
    // -0.30 against a current -0.35 is a turn of 0.05.
    if (IsCameraAssistEnabled() && (flags & kTransition) == 0) {
        const float committedPitch = -Elevation(committedEye, committedLookAt);
        const float current = -Elevation(eye, lookAt);
        Vector4 turned = eye;
        OrbitEye(lookAt, &turned, 0.0f, committedPitch - current);
        SetEye(turned);
    }
}

void CViewModuleNormal::ClampPitchToRange() {
    const SCameraControlParams& control = GetControlParams();
    const SCameraDistanceParams& distance = GetDistanceParams();
    // The pitch is the negated elevation, so the limits swap sides: with a maximum elevation of
    // 1.0, an eye at 1.2 gives p = -1.2, which is below -1.0 and is brought to -1.0.
    const float p = -Elevation(eye, lookAt);
    float wanted = 0.0f;
    bool applies = true;
    float tolerance = distance.pitchTolerance;
    const CCameraManager* manager = CCameraManager::Get();
    // While blending in from camera type 11 the tolerance is dropped, so any deviation is pulled
    // to the record's default pitch.
    if ((flags & kTransition) != 0 && manager != nullptr && manager->GetPreviousType(static_cast<std::uint32_t>(viewIndex)) == 11) {
        tolerance = 0.0f;
        wanted = distance.defaultPitch;
        applies = std::fabs(WrapCameraAngle(p - distance.defaultPitch)) > tolerance;
    } else if (p < -control.maxElevation) {
        wanted = -control.maxElevation;
    } else if (p > -control.minElevation) {
        wanted = -control.minElevation;
    } else {
        applies = std::fabs(WrapCameraAngle(p - distance.defaultPitch)) > tolerance;
    }
    if (!applies) return;
    Vector4 out;
    if (ApproachPitch(&out, lookAt, wanted, 1.0f) && IsSoundPoint(out) && IsSoundCameraPair(out, lookAt) &&
        !SamePoint(out, eye))
        eye = out;
}

// Turns the eye about the look-at by the right stick. The result tells `UpdateInput` whether the
// player is steering, which is not the same as whether the eye moved: it is true when the limits
// swallowed a held turn, and false for a turn that is only coasting on.
bool CViewModuleNormal::RotateByStick() {
    const SCameraControlParams& control = GetControlParams();
    const float s = GetViewFrameStep();
    float yaw = GetStickRotationX(GetRotationSpeedY() * s, 1);
    float pitch = GetStickRotationY(GetRotationSpeedX() * s, 1);
    bool inertial = false;
    if (control.yawInertia != 0) {
        if (yaw > 0.0f) {
            // Remembers the turn for coasting, forced into the inertia range, while the eye itself
            // still turns by the unclamped value. A faint push therefore coasts from at least
            // `inertiaMin`.
            yawInertia = yaw < control.inertiaMin ? control.inertiaMin : (yaw > control.inertiaMax ? control.inertiaMax : yaw);
        } else if (yaw < 0.0f) {
            yawInertia = yaw > -control.inertiaMin ? -control.inertiaMin : (yaw < -control.inertiaMax ? -control.inertiaMax : yaw);
        } else if (std::fabs(yawInertia) <= kCameraEpsilon) {
            yawInertia = 0.0f;
        } else {
            // With the stick released each step keeps a percentage of the last turn: at 80
            // percent, 0.05 is followed by 0.04 and 0.032, until it falls to the epsilon. The
            // share is per step and does not scale with the frame step.
            yaw = yawInertia * static_cast<float>(control.inertiaKeepPercent) / 100.0f;
            yawInertia = yaw;
            inertial = true;
        }
    }
    if (yaw != 0.0f || pitch != 0.0f) stateWord |= 1u << 17;
    // Locked on or turning toward an attention point: the stick leaves those turns.
    if ((stateWord & (7u << 12)) != 0) yaw = 0.0f;
    // Any of bits 12 to 14 takes the yaw from the stick, but only bit 13 takes the pitch too, so
    // looking up and down can remain possible.
    if ((stateWord & (1u << 13)) != 0) pitch = 0.0f;
    if (yaw == 0.0f && pitch == 0.0f) return false;
    if (yaw != 0.0f && control.yawLimited != 0)
        yaw = LimitYawStep(yaw, lookAt, referenceAngles.y, control.minYaw, control.maxYaw);
    if (pitch != 0.0f && control.pitchSpeed != 0.0f && s != 0.0f)
        pitch = LimitPitchStep(pitch, lookAt, control.minElevation, control.maxElevation);
    if (yaw == 0.0f && pitch == 0.0f) return true;
    Vector4 turned = eye;
    OrbitEye(lookAt, &turned, yaw, pitch);
    SetEyeTarget(turned, lookAt);
    // Coasting ends here so that it neither counts as a player's turn nor keeps the steering bit
    // set.
    if (inertial && pitch == 0.0f) return false;
    // The keyboard and the mouse drive the right stick through the pad manager: a turn
    // they gave counts as theirs.
    const CPadManager* pads = CPadManager::Instance();
    if (CCameraManager* manager = CCameraManager::Get())
        manager->CountPlayerTurn(static_cast<std::uint32_t>(viewIndex), pads != nullptr && pads->IsAlternativeInput() != 0,
                                 yaw);
    return true;
}

void CViewModuleNormal::UpdateInput() {
    if (FollowsCharacter()) {
        // What the character's position module asks the camera to carry along with it. The
        // committed look-at moves with it, so the follow below does not hand the eye the
        // shift a second time: the camera moves as a whole and keeps its pitch.
        const Vector4 shift = GetCameraActorHooks().playerCameraShift(GetPlayer());
        if (shift.x != 0.0f || shift.y != 0.0f || shift.z != 0.0f || shift.w != 0.0f) {
            const Vector4 before = lookAt;
            SetEyeTarget(Vector4{eye.x + shift.x, eye.y + shift.y, eye.z + shift.z, eye.w + shift.w},
                         Vector4{lookAt.x + shift.x, lookAt.y + shift.y, lookAt.z + shift.z, lookAt.w + shift.w});
            // An unchanged look-at means the shifted pair was refused; the committed look-at must
            // then stay as well, or the follow below would move the eye by a shift that never
            // happened.
            if (!SamePoint(before, lookAt))
                committedLookAt = Vector4{committedLookAt.x + shift.x, committedLookAt.y + shift.y,
                                          committedLookAt.z + shift.z, committedLookAt.w + shift.w};
        }
        // The eye keeps its offset to the look-at as it follows (dragged instead while
        // the camera assist runs), then stays within the distance and pitch limits.
        if (!(IsCameraAssistEnabled() && (flags & kTransition) == 0)) {
            // Carries the eye by what the look-at moved since the last commit: from x 100 to 110,
            // v.x is -10 and subtracting it moves the eye by +10.
            const Vector4 v{committedLookAt.x - lookAt.x, committedLookAt.y - lookAt.y, committedLookAt.z - lookAt.z, 0.0f};
            if (v.x != 0.0f || v.y != 0.0f || v.z != 0.0f) SetEye(Vector4{eye.x - v.x, eye.y - v.y, eye.z - v.z, eye.w});
        }
        ClampDistanceToRange();
        ClampPitchToRange();
    }
    // The order of the calls is a priority: a running timed reset goes first, then the start of a
    // new one, and the stick is read only if neither took the step. Battle flag 19 or 20 blocks
    // all three.
    if (!IsCameraBattleFlagSet(19) && !IsCameraBattleFlagSet(20) && (StepTimedReset() || StartTimedReset() || RotateByStick())) {
        stateWord |= 1u << 3;
        // Manual steering becomes the new starting point of the scene blend. Without this the
        // presets would blend from angles the player has already left.
        sceneYawStart = sceneYawSaved = GetYaw();
        scenePitchStart = scenePitchSaved = -Elevation(eye, lookAt);
        sceneWeight[1] = sceneWeight[2] = 0.0f;
    } else {
        stateWord &= ~(1u << 3);
    }
    if (FollowsCharacter()) TurnTowardAttention();
    (void)StepTransition();
    if (UpdateShake(lookAt, GetDistanceParams().maxDistance)) stateWord |= 4u;
}

void CViewModuleNormal::Apply() {
    CViewModuleBase::Apply();
    // Close to its look-at: on below 80 units, off only at 160 or more.
    if (viewState == nullptr) return;
    const float limit = (stateWord & (1u << 4)) != 0 ? 160.0f : 80.0f;
    if (CameraDistance(viewState->eye, viewState->target) < limit) stateWord |= 1u << 4;
    else stateWord &= ~(1u << 4);
    // The player's body stays hidden a while after the flag went off: beside a wall's
    // corner the collision push can miss for one step, throwing the eye back out and in
    // again, and the actors decide what they hide before the camera moves, so without the
    // hold the step the eye comes back into the body would draw the body around it.
    if ((stateWord & (1u << 4)) != 0) closeHideTime = kCloseHideFrames;
    else if (closeHideTime > 0.0f) closeHideTime = std::max(0.0f, closeHideTime - GetViewFrameStep());
    // The camp shows a unit (the one the leader talks to, or its menu's): the talk camera.
    SCameraArmy unit;
    // The selected unit goes before the menu's, which is asked only when nothing is selected.
    const std::uint32_t selected = GetCampSelectedUnit();
    const std::uint32_t shown = selected < ICameraBattle::kNoSlot ? selected : GetCampMenuUnit();
    if (shown < ICameraBattle::kNoSlot && GetCameraBattle().GetArmy(shown, &unit)) {
        if (CCameraManager* manager = CCameraManager::Get())
            manager->WriteRequest(static_cast<std::uint32_t>(viewIndex), CCameraManager::kTalk, 1);
    }
}

// --- fly-through ---

CViewModuleFlyThrough::~CViewModuleFlyThrough() {
    // The timer is a member registered by address, and `Term` leaves it registered, so it has to
    // be taken out before its memory goes away.
    if (flightTimer.registered != 0) (void)StopRealTimeUpdateRaw(&flightTimer);
}

// Zero elapsed of zero frames counts as a finished leg, which makes the first `Update` fetch the
// first point of both tracks.
void CViewModuleFlyThrough::ClearLegs() {
    legFromLookAt = legToLookAt = legFromEye = legToEye = Vector4{0, 0, 0, 1};
    lookAtLegElapsed = lookAtLegFrames = eyeLegElapsed = eyeLegFrames = 0.0f;
}

void CViewModuleFlyThrough::Init(std::uint8_t keepView, CView* view) {
    ClearLegs();
    TakeViewPoints(*this, view);
    if (keepView != 0) {
        flags |= kTransition;
        transitionCounter = 0;
        // `TakeViewPoints` has just filled the committed points from the view, so the blend starts
        // from the picture on screen. It takes 20 frames, or 40 with the long flag.
        transitionFromEye = committedEye;
        transitionFromLookAt = committedLookAt;
        transitionLength = (flags & kLongTransition) != 0 ? 2 * kTransitionFrames : kTransitionFrames;
        transitionEase = 0;
        stateWord |= kReturnWhenDone;
    } else {
        stateWord &= ~kReturnWhenDone;
    }
    lookAtLegStart = eyeLegStart = 0.0f;
    const CameraPath* path = GetViewPath();
    totalFrames = path != nullptr ? path->GetTotalFrames() : 0.0f;
    if (path != nullptr) LogFlight(viewIndex, *path, totalFrames);
    CScreenFade* fade = GetScreenFade();
    // Path times are in frames at 60 a second while the fade wants seconds: 30 frames become 0.5.
    if (fade != nullptr && path != nullptr && path->fadeInFrames > 0.0f)
        fade->StartSubFade(CScreenFade::kFadeIn, path->fadeInFrames / 60.0f, static_cast<std::int32_t>(path->fadeColor));
    fadeOutStarted = 0;
    flightTimer.kind = kFlightTimerKind;
    flightTimer.elapsedSeconds = 0.0f;
    flightTimer.interval = -1.0f;
    (void)StartRealTimeUpdate(&flightTimer);
    SetCameraBattleFlag(kFlightFlag, true);
}

void CViewModuleFlyThrough::Term() { SetCameraBattleFlag(kFlightFlag, false); }

// Fetches the next leg for the look-at and the eye separately, since their legs may differ in
// length. A leg is cleared before the read, so when the path has no further point it stays at zero
// frames and the track is over.
void CViewModuleFlyThrough::Update() {
    CViewModuleBase::Update();
    CameraPath* path = GetViewPath();
    if (path == nullptr) return;
    const float seconds = flightTimer.elapsedSeconds;
    if (lookAtLegElapsed >= lookAtLegFrames) {
        legFromLookAt = legToLookAt = Vector4{0, 0, 0, 1};
        lookAtLegElapsed = lookAtLegFrames = 0.0f;
        if (path->ReadNextLookAtPoint(&legToLookAt, &lookAtLegElapsed, &lookAtLegFrames)) {
            legFromLookAt = lookAt;
            // Dates the start back by the frames the path reports as already elapsed: at 10.0
            // seconds with 6 frames elapsed the leg began at 9.9, and `Apply` works out the same 6
            // again.
            lookAtLegStart = seconds - (lookAtLegElapsed > 0.0f ? lookAtLegElapsed / 60.0f : 0.0f);
        }
    }
    if (eyeLegElapsed >= eyeLegFrames) {
        legFromEye = legToEye = Vector4{0, 0, 0, 1};
        eyeLegElapsed = eyeLegFrames = 0.0f;
        if (path->ReadNextEyePoint(&legToEye, &eyeLegElapsed, &eyeLegFrames)) {
            legFromEye = eye;
            eyeLegStart = seconds - (eyeLegElapsed > 0.0f ? eyeLegElapsed / 60.0f : 0.0f);
        }
    }
}

// Places the camera on the path while either track runs and decides what follows when both have
// ended: stay on the last points, or ask the manager for another camera.
void CViewModuleFlyThrough::UpdateInput() {
    CameraPath* path = GetViewPath();
    CCameraManager* manager = CCameraManager::Get();
    const auto view = static_cast<std::uint32_t>(viewIndex);
    // Begins the fade so that it ends with the flight: of 600 frames with a fade of 60 it starts
    // once the clock passes 540. It is marked as started only if there was a screen fade to run
    // it.
    if (path != nullptr && fadeOutStarted == 0 && path->fadeOutFrames > 0.0f &&
        totalFrames - path->fadeOutFrames < flightTimer.elapsedSeconds * 60.0f) {
        if (CScreenFade* fade = GetScreenFade()) {
            fade->StartSubFade(CScreenFade::kFadeOut, path->fadeOutFrames / 60.0f, static_cast<std::int32_t>(path->fadeColor));
            fadeOutStarted = 1;
        }
    }
    if (path != nullptr && (LookAtLegRuns() || EyeLegRuns())) {
        // Starting from the present points lets a track that ended early hold its last position
        // while the other one finishes.
        Vector4 newEye = eye, newLookAt = lookAt;
        if (LookAtLegRuns()) path->EvaluateLookAt(&newLookAt, lookAtLegElapsed > 0.0f ? lookAtLegElapsed : 0.0f);
        if (EyeLegRuns()) path->EvaluateEye(&newEye, eyeLegElapsed > 0.0f ? eyeLegElapsed : 0.0f);
        SetEyeTarget(newEye, newLookAt);
    } else if (path == nullptr || path->holdAtEnd != 0) {
        stateWord |= kFinished;
    } else if (manager != nullptr) {
        std::int32_t back = manager->GetPreviousType(view);
        // Returning to nothing, or to the fly-through itself, is replaced by the normal camera, so
        // a flight cannot lead back into itself.
        if (back == CCameraManager::kNone || back == CCameraManager::kFlyThrough) back = CCameraManager::kNormal;
        if ((stateWord & kReturnWhenDone) != 0) {
            manager->WriteRequest(view, back, 1);
        } else {
            // A flight that was not entered from a kept view puts the committed points back and
            // passes 0 in the request, where the other way passes 1.
            eye = committedEye;
            lookAt = committedLookAt;
            manager->WriteRequest(view, back, 0);
        }
    }
    (void)UpdateShake(lookAt, CameraDistance(eye, lookAt));
    (void)StepTransition();
}

void CViewModuleFlyThrough::Apply() {
    CViewModuleBase::Apply();
    const float seconds = flightTimer.elapsedSeconds;
    // Progress comes from the clock and is not summed up per step, so uneven steps do not add up
    // to a drift against `totalFrames` and the fades.
    if (LookAtLegRuns()) lookAtLegElapsed = (seconds - lookAtLegStart) * 60.0f;
    if (EyeLegRuns()) eyeLegElapsed = (seconds - eyeLegStart) * 60.0f;
}

// --- world map ---

namespace {
// Offsets from the two map base points. If both bases were the origin, the eye would be at (0,
// 1500, 2500) and the look-at at (0, -50, -30), a downward view of about 31 degrees.
constexpr float kWorldMapEyeRaise = 1500.0f, kWorldMapEyeBack = 2500.0f;
constexpr float kWorldMapLookDrop = 50.0f, kWorldMapLookBack = 30.0f;
} // namespace

void CViewModuleWorldMap::Init(std::uint8_t /*keepView*/, CView* view) {
    distanceParamIndex = controlParamIndex = 0;
    TakeViewPoints(*this, view);
    if (view == nullptr) return;
    // Saved before the map's own angle is written, because `Term` gives this value back to the
    // view.
    savedFov = view->m_fieldOfViewDegrees;
    view->m_fieldOfViewDegrees = GetWorldMapFieldOfView();
}

void CViewModuleWorldMap::Term() {
    if (viewState != nullptr) viewState->m_fieldOfViewDegrees = savedFov;
}

void CViewModuleWorldMap::UpdateInput() {
    // Above and behind the map's centre, looking down onto it.
    Vector4 target, from;
    (void)GetWorldMapTargetBase(&target);
    (void)GetWorldMapEyeBase(&from);
    // Set anew from the map's base points in each step, so nothing done to the module's points
    // earlier carries over. The countdown below changes no position; it only keeps `kTransition`
    // set until its frames have run out.
    SetEyeTarget(Vector4{from.x, from.y + kWorldMapEyeRaise, from.z + kWorldMapEyeBack, from.w},
                 Vector4{target.x, target.y - kWorldMapLookDrop, target.z - kWorldMapLookBack, target.w});
    if (moveFrames <= 0.0f) return;
    moveFrames -= GetViewFrameStep();
    if (moveFrames <= 0.0f) {
        moveFrames = 0.0f;
        flags &= ~kTransition;
    }
}

// Turns only to a location of the map (0..49).
void CViewModuleWorldMap::StartMove(std::int32_t location) {
    // A location outside the range leaves the present focus and any running countdown as they are.
    // A valid one restarts the countdown in full, even in the middle of a move.
    if (location < 0 || location >= 50) return;
    focus = location;
    moveFrames = static_cast<float>(kFocusFrames);
    flags |= kTransition;
}

void CViewModuleWorldMap::EndMove() {
    // Without a focus there is nothing to leave, so a second call in a row does not restart the
    // countdown.
    if (focus < 0) return;
    focus = -1;
    moveFrames = static_cast<float>(kFocusFrames);
    flags |= kTransition;
}

// --- still ---

