/*
 * Holds a camera module's eye and look-at point and moves them by stick, scripted turns, scene
 * presets, transitions and shakes, then commits them to a view. The steering helpers give back
 * angles or points limited by range or rate; OrbitEye and SetEyeTarget put them into effect. Apply
 * writes the pair to the view, runs collision and assist, and reads the result back as the
 * committed pair, from which the next transition starts. Update advances the scene blend, whose
 * weights the scene getters read. Player facts come through one shared set of hooks, and a pair
 * with no horizontal direction is refused wherever it is set.
 */
#include "game/render/CameraModuleBase.h"

#include "game/action/core/ActorQueries.h"
#include "game/data/GameOptions.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/SaveDataManager.h"
#include "game/render/CameraCollision.h"
#include "game/render/CameraManager.h"
#include "game/render/CameraMath.h"
#include "game/render/View.h"
#include "game/render/ViewSceneDirector.h"
#include "source/system/PadManager.h"
#include "source/system/Random.h"

#include <cmath>

namespace {

constexpr float kBasePi = kCameraPi;
constexpr float kBaseTwoPi = 2.0f * kCameraPi;
constexpr float kBaseEpsilon = kCameraEpsilon;
// Radians per degree; angles are kept in radians and the presets' whole degrees are multiplied by
// this.
constexpr float kBaseDegrees = kCameraPi / 180.0f;

// Five records each, chosen by the modules' two indices.
const SCameraDistanceParams kDistanceParams[5] = {
    {485.0f, 485.0f, 124.0f, -0.20943952f, 1.5707964f}, {450.0f, 500.0f, 130.0f, 0.0f, 0.5f * kBaseDegrees},
    {30.0f, 30.0f, 150.0f, 0.0f, 1.0f * kBaseDegrees},      {30.0f, 30.0f, 150.0f, 0.0f, 1.0f * kBaseDegrees},
    {370.0f, 370.0f, 140.0f, -0.17453292f, 1.5707964f},
};
const SCameraControlParams kControlParams[5] = {
    {0.0244346f, 0.0383972f, -0.3490658f, 0.9599311f, 0, 0.0f, 0.0f, 1, 0.0f, 1.0f * kBaseDegrees, 90, {50, 85, 115}, {50, 85, 115}},
    {2.0f * kBaseDegrees, 4.0f * kBaseDegrees, -0.2617994f, 0.9599311f, 1, -1.3962634f, 1.3962634f, 0, 0.0f, 1.5707964f, 50, {0, 0, 0}, {0, 0, 0}},
    {1.0f * kBaseDegrees, 2.0f * kBaseDegrees, -0.5235988f, 0.5235988f, 1, -0.7853982f, 0.7853982f, 0, 0.0f, 1.5707964f, 50, {0, 0, 0}, {0, 0, 0}},
    {2.0f * kBaseDegrees, 4.0f * kBaseDegrees, -1.2217305f, 0.5235988f, 0, 0.0f, 0.0f, 0, 0.0f, 1.5707964f, 50, {0, 0, 0}, {0, 0, 0}},
    {0.0244346f, 0.0383972f, -0.2617994f, 0.6981317f, 0, 0.0f, 0.0f, 1, 0.0f, 1.0f * kBaseDegrees, 90, {50, 85, 115}, {50, 85, 115}},
};

// Fits two separate player queries to the one hook signature, so the answer is true for whatever
// player is asked.
bool PlayerActorPosition(std::uint32_t player, Vector4* position, Vector4* previous) {
    *position = GetPlayerActorPositionRef(player);
    *previous = GetPlayerActorSecondPosition(player);
    return true;
}

bool PlayerActionBlocksAssist(std::uint32_t player) {
    return TestPlayerActionAttr(player, 83) || TestPlayerActionAttr(player, 93);
}

Vector4 PlayerCameraShift(std::uint32_t player) { return GetPlayerCameraShift(player); }
// An arms unit no actor is: the pairing answers for -1 only when nothing is paired.
bool PlayerArmsActor(std::uint32_t player, std::int32_t actor) { return actor >= 0 && IsPlayerPairedWith(player, actor); }

// The hooks as asked: the installed ones, the actor layer's player queries in their place.
SCameraActorHooks Resolved(const SCameraActorHooks& hooks) {
    SCameraActorHooks out = hooks;
    if (out.playerPosition == nullptr) out.playerPosition = PlayerActorPosition;
    if (out.playerBlocksAssist == nullptr) out.playerBlocksAssist = PlayerActionBlocksAssist;
    if (out.playerActionAttr == nullptr) out.playerActionAttr = TestPlayerActionAttr;
    if (out.playerBehaviorTarget == nullptr) out.playerBehaviorTarget = GetPlayerActorPathTarget;
    if (out.playerCameraShift == nullptr) out.playerCameraShift = PlayerCameraShift;
    if (out.playerArmsKind == nullptr) out.playerArmsKind = GetPlayerPartnerMountKind;
    if (out.playerArmsAimPoint == nullptr) out.playerArmsAimPoint = GetPlayerPartnerPathTarget;
    if (out.isPlayerArmsActor == nullptr) out.isPlayerArmsActor = PlayerArmsActor;
    return out;
}

// Starts out resolved from an empty set, so the player queries have functions to call before
// SetCameraActorHooks has run.
SCameraActorHooks g_actorHooks = Resolved(SCameraActorHooks{});

// Only NaN is turned away here; an infinite component passes.
bool IsCameraNumber(const Vector4& v) { return !std::isnan(v.x) && !std::isnan(v.y) && !std::isnan(v.z) && !std::isnan(v.w); }

// f is not limited here, so a value outside 0 to 1 overshoots the ends; StepTransition clamps it
// beforehand.
Vector4 CameraLerp(const Vector4& a, const Vector4& b, float f) {
    return Vector4{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f, a.w + (b.w - a.w) * f};
}


float CameraClamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Rotates v about a unit axis by angle (right-handed, Rodrigues), all four components.
Vector4 CameraRotateAbout(const Vector4& v, const Vector4& axis, float angle) {
    // The w component is carried over unrotated. The axis must have length 1, or the result is
    // scaled as well as turned.
    const float c = std::cos(angle), s = std::sin(angle);
    const float d = axis.x * v.x + axis.y * v.y + axis.z * v.z;
    const Vector4 cross{axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z, axis.x * v.y - axis.y * v.x, 0.0f};
    return Vector4{v.x * c + cross.x * s + axis.x * d * (1.0f - c), v.y * c + cross.y * s + axis.y * d * (1.0f - c),
                   v.z * c + cross.z * s + axis.z * d * (1.0f - c), v.w};
}

} // namespace

// Brings an angle into the range above -pi up to and including pi, so the difference of two angles
// becomes the shorter way round: 190 degrees becomes -170, and -180 becomes 180.
float WrapCameraAngle(float angle) {
    // Subtracting a turn from infinity leaves infinity, so the loops below would never end.
    if (!std::isfinite(angle)) return angle;
    while (angle > kBasePi) angle -= kBaseTwoPi;
    while (angle <= -kBasePi) angle += kBaseTwoPi;
    return angle;
}

// An index past the table falls back to record 0. A negative module index becomes a huge unsigned
// value in the cast and lands there too.
const SCameraDistanceParams& GetCameraDistanceParams(std::uint32_t index) { return kDistanceParams[index < 5 ? index : 0]; }
const SCameraControlParams& GetCameraControlParams(std::uint32_t index) { return kControlParams[index < 5 ? index : 0]; }

void SetCameraActorHooks(const SCameraActorHooks& hooks) { g_actorHooks = Resolved(hooks); }
const SCameraActorHooks& GetCameraActorHooks() { return g_actorHooks; }

namespace {
// The keyboard and the mouse turn the camera with no stick dead zone and at the second
// row of camera speeds (the pad manager's alternative input).
bool IsAlternativeInput() {
    // With no pad manager the input counts as an ordinary pad, so the stick dead zone applies.
    const CPadManager* pads = CPadManager::Instance();
    return pads != nullptr && pads->IsAlternativeInput() != 0;
}
} // namespace

// Tests the eye against an upright cylinder around the position: radius 80, from 80 below to 220
// above. An eye 60 to the side and 50 in depth gives 3600 + 2500 = 6100, under 6400, and so is
// inside if its height fits.
bool IsEyeInsideBody(const Vector4& eye, const Vector4& position) {
    // A unit's girth with its arms and weapon and the near plane's distance before the eye
    // (a body closer than that is cut open by the near plane), and its height with a margin
    // for the head.
    constexpr float kBodyGirth = 80.0f;
    constexpr float kBodyHeight = 220.0f;
    // Only the horizontal distance counts for the girth, and it is compared squared to save the
    // root.
    const float dx = eye.x - position.x, dz = eye.z - position.z;
    return dx * dx + dz * dz < kBodyGirth * kBodyGirth && eye.y > position.y - kBodyGirth &&
           eye.y < position.y + kBodyHeight;
}

bool IsSoundCameraPair(const Vector4& eye, const Vector4& lookAt) {
    if (!IsCameraNumber(eye) || !IsCameraNumber(lookAt)) return false;
    // An eye straight above or below its target leaves the yaw undefined, so the pair is refused
    // whatever the height between them. One horizontal axis differing by more than the epsilon is
    // enough to pass.
    return !(std::fabs(eye.x - lookAt.x) <= kBaseEpsilon && std::fabs(eye.z - lookAt.z) <= kBaseEpsilon);
}

// Tests the new points against each other before writing either, so a refused pair leaves the view
// as it was. To move both points use this and not the two single setters, which test the new point
// against the old partner.
bool SetViewEyeTarget(CView& view, const Vector4& eye, const Vector4& lookAt) {
    if (!IsSoundCameraPair(eye, lookAt)) return false;
    view.SetEye(eye);
    view.SetTarget(lookAt);
    return true;
}

bool SetViewEye(CView& view, const Vector4& eye) {
    if (!IsSoundCameraPair(eye, view.target)) return false;
    view.SetEye(eye);
    return true;
}

bool SetViewTarget(CView& view, const Vector4& lookAt) {
    if (!IsSoundCameraPair(view.eye, lookAt)) return false;
    view.SetTarget(lookAt);
    return true;
}

// --- points ---

void CViewModuleBase::SetEyeTarget(const Vector4& newEye, const Vector4& newLookAt) {
    // A refused pair is dropped without notice and the module keeps its old points; callers that
    // need to know must compare.
    if (!IsSoundCameraPair(newEye, newLookAt)) return;
    eye = newEye;
    lookAt = newLookAt;
}

void CViewModuleBase::SetEye(const Vector4& newEye) {
    if (IsSoundCameraPair(newEye, lookAt)) eye = newEye;
}

void CViewModuleBase::SetTarget(const Vector4& newLookAt) {
    if (IsSoundCameraPair(eye, newLookAt)) lookAt = newLookAt;
}

// The pitch is the negated elevation of the eye over the target: an eye 100 higher at a distance
// of 200 gives -30 degrees. The other pitch code here uses the same sign.
float CViewModuleBase::GetPitch() const {
    const float d = CameraDistance(eye, lookAt);
    // Written as a negated test so that a NaN distance also ends here.
    if (!(d > 0.0f)) return 0.0f;
    const float s = (eye.y - lookAt.y) / d;
    // Rounding can push the ratio just past 1, where asin would return NaN.
    return -std::asin(s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s));
}

// Measured from the eye towards the target: 0 along +z, growing towards +x.
float CViewModuleBase::GetYaw() const { return std::atan2(lookAt.x - eye.x, lookAt.z - eye.z); }

// Takes the view's eye, not the module's own, which may hold a move that has not been committed.
void CViewModuleBase::SaveEye() {
    if (viewState != nullptr) committedEye = viewState->eye;
}

void CViewModuleBase::SaveTarget() {
    if (viewState != nullptr) committedLookAt = viewState->target;
}

const SCameraDistanceParams& CViewModuleBase::GetDistanceParams() const {
    return GetCameraDistanceParams(static_cast<std::uint32_t>(distanceParamIndex));
}

const SCameraControlParams& CViewModuleBase::GetControlParams() const {
    return GetCameraControlParams(static_cast<std::uint32_t>(controlParamIndex));
}

// The record gives only the base distance. A base of 485 with an offset of 50 and a scene value of
// -100 makes 435, so a scene preset shifts both limits by the same amount.
float CViewModuleBase::GetMinDistance() const { return GetDistanceParams().minDistance + distanceOffset + GetSceneValueA(); }
float CViewModuleBase::GetMaxDistance() const { return GetDistanceParams().maxDistance + distanceOffset + GetSceneValueA(); }

// Without a manager one call counts as one frame, so timers still run down.
float CViewModuleBase::GetViewFrameStep() const {
    const CCameraManager* manager = CCameraManager::Get();
    return manager != nullptr ? manager->GetFrameStep(static_cast<std::uint32_t>(viewIndex)) : 1.0f;
}

CameraPath* CViewModuleBase::GetViewPath() const {
    CCameraManager* manager = CCameraManager::Get();
    return manager != nullptr ? manager->GetPath(static_cast<std::uint32_t>(viewIndex)) : nullptr;
}

// --- commit ---

void CViewModuleBase::Apply() {
    // Commits the module's points for this frame. Steering, transition and shake have to be done
    // by now, since the committed pair is taken at the end.
    if (viewState == nullptr) return;
    CView& view = *viewState;
    // If the view refuses the pair, the module falls back to the last committed one, so that a bad
    // point is not carried into the next frame's steering.
    if (!SetViewEyeTarget(view, eye, lookAt)) {
        eye = committedEye;
        lookAt = committedLookAt;
    }
    view.ComputeOrbitAngles();
    CorrectCameraCollision(*this);
    StepCameraAssist(*this);
    view.Update(true);
    // Cleared once per commit, so a collision mark does not outlive the frame it was set in.
    flags &= ~kCollisionMoved;
    // Read back from the view, not from eye and lookAt, so the committed pair includes what
    // collision and assist did to the view.
    committedLookAt = view.target;
    committedEye = view.eye;
}

// --- transition ---

void CViewModuleBase::StartTransition(std::uint8_t resetCounter, std::uint8_t fromCommitted, std::uint32_t length,
                                      std::uint8_t ease) {
    // Arms a blend that StepTransition then runs. kLongTransition has to be set before this call,
    // because the length is doubled here.
    flags |= kTransition;
    if (resetCounter != 0) transitionCounter = 0;
    // With fromCommitted 0 the start points stay as they are, which lets SetTransitionFrom supply
    // its own.
    if (fromCommitted != 0) {
        transitionFromEye = committedEye;
        transitionFromLookAt = committedLookAt;
    }
    transitionLength = length;
    // A length of 0 ends at the first step.
    const std::uint32_t last = length > 0 ? length - 1 : 0;
    // A counter carried over from an earlier transition is held inside the new length: 45 with a
    // length of 30 becomes 29. The cap uses the length before it is doubled.
    transitionCounter = transitionCounter < last ? transitionCounter : last;
    if ((flags & kLongTransition) != 0) transitionLength *= 2;
    transitionEase = ease;
}

void CViewModuleBase::SetTransitionFrom(const Vector4& fromEye, const Vector4& fromLookAt) {
    transitionFromEye = fromEye;
    transitionFromLookAt = fromLookAt;
}

// Blends from the stored start points to the eye and lookAt the module has set for this frame. It
// must therefore run after they are worked out and before Apply. Returns whether a transition was
// running.
bool CViewModuleBase::StepTransition() {
    const SSceneCameraPreset* preset = GetScenePreset(sceneCode);
    // A preset with bit 0x80 ends a running transition at once. While none runs, the start points
    // follow the committed pair, so they are up to date when the next one begins.
    if ((preset != nullptr && (preset->flags & 0x80) != 0) || (flags & kTransition) == 0) {
        transitionCounter = 0;
        transitionFromEye = committedEye;
        transitionFromLookAt = committedLookAt;
        flags &= ~(kTransition | kLongTransition | kReanchor);
        return false;
    }
    transitionCounter += static_cast<std::uint32_t>(GetViewFrameStep());
    const std::uint32_t length = transitionLength;
    // Stays 1 for a length of 0, which puts the camera at its goal at once and avoids the
    // division.
    float f = 1.0f;
    if (length > 0) {
        float t = static_cast<float>(transitionCounter);
        // A long transition plays its first eighth, then jumps to the last part. With a length of
        // 80, counter 10 gives 10/80; counter 11 gives (11 + 80 - 20)/80 = 71/80, and 20 reaches
        // the goal.
        if ((flags & kLongTransition) != 0 && transitionCounter > length / 8)
            t = static_cast<float>(transitionCounter + length - 2 * (length / 8));
        // Easing replaces the value above and makes the blend quadratic: counter 20 of 40 gives t
        // = 10 and f = 0.25, a slow start.
        if (transitionEase != 0)
            t = static_cast<float>(transitionCounter) * static_cast<float>(transitionCounter) / static_cast<float>(length);
        f = CameraClamp01(t / static_cast<float>(length));
    }
    SetEyeTarget(CameraLerp(transitionFromEye, eye, f), CameraLerp(transitionFromLookAt, lookAt, f));
    // The blend reaches its goal when the counter equals the length; the flags are dropped only
    // once it has gone past.
    if (transitionCounter > length) {
        flags &= ~(kTransition | kLongTransition | kReanchor);
        transitionCounter = 0;
    }
    return true;
}

// --- scene camera blend ---

const SSceneCameraPreset* CViewModuleBase::GetScenePreset(std::int32_t code) const {
    // A negative code means no scene, and a missing hook is treated the same way, so callers need
    // only test the result for null.
    if (code < 0 || GetCameraActorHooks().scenePreset == nullptr) return nullptr;
    return GetCameraActorHooks().scenePreset(code);
}

// Follows the player's camera code. When it changes, the present values become the start of a new
// blend; after that each call moves the weights one step, up while a preset is active and down
// after it has ended.
void CViewModuleBase::Update() {
    const auto player = static_cast<std::uint32_t>(playerIndex < 0 ? 0 : playerIndex);
    const std::int32_t code = GetCameraActorHooks().playerCameraCode != nullptr ? GetCameraActorHooks().playerCameraCode(player) : -1;
    const float viewPitch = viewState != nullptr ? viewState->m_pitch : 0.0f;
    // The scene yaw is kept with the opposite sign to the view's m_yaw.
    const float viewYaw = viewState != nullptr ? -viewState->m_yaw : 0.0f;
    if (code != sceneCode) {
        // The unsigned compare also catches -1. The angles to return to are saved only when coming
        // from no scene, so going from one scene straight to another keeps those from before the
        // first.
        if (static_cast<std::uint32_t>(sceneCode) > 127u) {
            scenePitchSaved = viewPitch;
            sceneYawSaved = viewYaw;
        }
        scenePitchStart = viewPitch;
        sceneYawStart = viewYaw;
        // Must run while sceneCode and the weights are still the old ones: GetSceneValue then
        // gives the value in effect now, and the new blend starts from it without a jump, even if
        // the old one was only half done.
        for (std::uint32_t i = 0; i < 5; ++i) sceneSnapshot[i] = GetSceneValue(i);
        // Copied before the focus is refreshed below, so the old scene's point remains for
        // GetBlendedFocus.
        previousSceneFocus = sceneFocus;
        if (code >= 0 && code <= 127) {
            sceneWeight[0] = sceneWeight[1] = sceneWeight[2] = 0.0f;
            sceneHold = 0.0f;
        } else {
            // On leaving, the weights start full and fall. The old preset can hold them there for
            // a number of calls first, and its code is still in sceneCode at this point.
            sceneWeight[0] = sceneWeight[1] = sceneWeight[2] = 1.0f;
            const SSceneCameraPreset* old = GetScenePreset(sceneCode);
            sceneHold = old != nullptr ? static_cast<float>(old->holdFrames) : 0.0f;
        }
        previousSceneCode = sceneCode;
    }
    sceneCode = code;
    if (GetCameraActorHooks().playerReferencePoint != nullptr) (void)GetCameraActorHooks().playerReferencePoint(player, &sceneFocus);
    // The hold counts calls, not frame steps, and no weight moves until it has run out.
    if (sceneHold > 0.0f) {
        sceneHold -= 1.0f;
        return;
    }
    float rate = 0.0f;
    // A blend of 20 frames gives 0.05 per call. Counts of 0 or 1 both finish in one call, which
    // also keeps the divisor from being 0.
    if (const SSceneCameraPreset* current = GetScenePreset(sceneCode)) {
        rate = 1.0f / static_cast<float>(current->blendInFrames > 1 ? current->blendInFrames : 1);
    } else if (const SSceneCameraPreset* previous = GetScenePreset(previousSceneCode)) {
        rate = -1.0f / static_cast<float>(previous->blendOutFrames > 1 ? previous->blendOutFrames : 1);
    } else {
        return;
    }
    for (float& w : sceneWeight) w = CameraClamp01(w + rate);
}

float CViewModuleBase::GetSceneValue(std::uint32_t i) const {
    const SSceneCameraPreset* preset = GetScenePreset(sceneCode);
    const float snapshot = sceneSnapshot[i];
    return preset != nullptr ? snapshot + (static_cast<float>(preset->values[i]) - snapshot) * sceneWeight[0]
                             : snapshot * sceneWeight[0];
}

float CViewModuleBase::GetScenePitch() const {
    const SSceneCameraPreset* preset = GetScenePreset(sceneCode);
    const float start = scenePitchStart;
    // The weight falls after a scene, so its complement leads from the start back to the saved
    // pitch. A preset that sets no pitch goes the same way with its rising weight, in the next
    // line.
    if (preset == nullptr) return start + (scenePitchSaved - start) * (1.0f - sceneWeight[1]);
    if ((preset->flags & 1u) == 0) return start + (scenePitchSaved - start) * sceneWeight[1];
    const float target = static_cast<float>(preset->pitch) * kBaseDegrees;
    const float tolerance = static_cast<float>(preset->pitchTolerance) * kBaseDegrees;
    // A pitch already within the tolerance is left alone, so the camera does not move for a small
    // difference.
    if (std::fabs(target - start) <= tolerance) return start;
    float r = start + (target - start) * sceneWeight[1];
    // Stops at the near edge of the tolerance band, not at the target: from 0 to 30 degrees with a
    // tolerance of 5, weight 0.5 gives 15 and weight 1 gives 25.
    if (start > target) r = r > target + tolerance ? r : target + tolerance;
    else r = r < target - tolerance ? r : target - tolerance;
    return r;
}

float CViewModuleBase::GetSceneYaw() const {
    const SSceneCameraPreset* preset = GetScenePreset(sceneCode);
    const float start = sceneYawStart;
    // The difference is wrapped before it is scaled, so the turn takes the shorter way: from 170
    // to -170 degrees it is 20, and half of it gives 180.
    if (preset == nullptr) return WrapCameraAngle(start + WrapCameraAngle(sceneYawSaved - start) * (1.0f - sceneWeight[2]));
    if ((preset->flags & 2u) == 0) return WrapCameraAngle(start + WrapCameraAngle(sceneYawSaved - start) * sceneWeight[2]);
    // The preset's yaw is relative to referenceAngles.y, whereas its pitch is absolute.
    const float target = WrapCameraAngle(static_cast<float>(preset->yaw) * kBaseDegrees + referenceAngles.y);
    const float tolerance = static_cast<float>(preset->yawTolerance) * kBaseDegrees;
    const float difference = WrapCameraAngle(target - start);
    if (std::fabs(difference) <= tolerance) return start;
    float r = WrapCameraAngle(start + difference * sceneWeight[2]);
    if (start > target) r = r > target + tolerance ? r : target + tolerance;
    else r = r < target - tolerance ? r : target - tolerance;
    return r;
}

std::int32_t CViewModuleBase::GetSceneBlendInFrames() const {
    const SSceneCameraPreset* preset = GetScenePreset(sceneCode);
    return preset != nullptr ? preset->blendInFrames : 0;
}

// GetScenePitch returns a value even when this is false, namely the way back to the saved pitch,
// so ask here whether the preset itself sets one. HasSceneYaw does the same for the yaw.
bool CViewModuleBase::HasScenePitch() const {
    const SSceneCameraPreset* p = GetScenePreset(sceneCode);
    return p != nullptr && (p->flags & 1u) != 0;
}
bool CViewModuleBase::HasSceneYaw() const {
    const SSceneCameraPreset* p = GetScenePreset(sceneCode);
    return p != nullptr && (p->flags & 2u) != 0;
}
bool CViewModuleBase::IsSceneAssistOff() const {
    const SSceneCameraPreset* p = GetScenePreset(sceneCode);
    return p != nullptr && (p->flags & 0x10u) != 0;
}
bool CViewModuleBase::IsSceneFlag6() const {
    const SSceneCameraPreset* p = GetScenePreset(sceneCode);
    return p != nullptr && (p->flags & 0x40u) != 0;
}
// The same bit that makes StepTransition drop a running transition.
bool CViewModuleBase::IsSceneFlag7() const {
    const SSceneCameraPreset* p = GetScenePreset(sceneCode);
    return p != nullptr && (p->flags & 0x80u) != 0;
}

// Finds the point to look at for the current or the previous scene. By default it is the player's
// position raised by targetHeight; a preset can choose the draw position or the reference point
// instead.
void CViewModuleBase::GetFocusPoint(Vector4* out, std::uint8_t usePrevious) const {
    const auto player = static_cast<std::uint32_t>(playerIndex < 0 ? 0 : playerIndex);
    const float height = GetDistanceParams().targetHeight;
    Vector4 position{0, 0, 0, 1}, previous{0, 0, 0, 1};
    if (GetCameraActorHooks().playerPosition != nullptr) (void)GetCameraActorHooks().playerPosition(player, &position, &previous);
    *out = Vector4{position.x, position.y + height, position.z, position.w};
    const SSceneCameraPreset* preset = GetScenePreset(usePrevious != 0 ? previousSceneCode : sceneCode);
    if (preset == nullptr) return;
    // This bit wins over the reference point when both are set. The height is not added to the
    // hook's answer here, unlike in the other two cases.
    if ((preset->flags & 4u) != 0 && GetCameraActorHooks().playerDrawPosition != nullptr) {
        (void)GetCameraActorHooks().playerDrawPosition(player, out);
    } else if ((preset->flags & 8u) != 0) {
        Vector4 reference = usePrevious != 0 ? previousSceneFocus : sceneFocus;
        // The current scene asks for the point afresh. For the previous scene only the stored copy
        // will do, since the hook answers for the present.
        if (usePrevious == 0 && GetCameraActorHooks().playerReferencePoint != nullptr)
            (void)GetCameraActorHooks().playerReferencePoint(player, &reference);
        *out = Vector4{reference.x, reference.y + height, reference.z, reference.w};
    }
}

void CViewModuleBase::GetBlendedFocus(Vector4* out) const {
    Vector4 current, previous;
    GetFocusPoint(&current, 0);
    GetFocusPoint(&previous, 1);
    // The weight rises inside a scene and falls after it. Turning it round in the second case
    // makes h run from 0, the previous focus, to 1, the current one, both ways.
    const float h = GetScenePreset(sceneCode) != nullptr ? sceneWeight[0] : 1.0f - sceneWeight[0];
    *out = Vector4{previous.x + (current.x - previous.x) * h, previous.y + (current.y - previous.y) * h,
                   previous.z + (current.z - previous.z) * h, previous.w};
}

// The player's action, the scene preset and the option can each switch the assist off; missing
// options count as off.
bool CViewModuleBase::IsCameraAssistEnabled() const {
    const auto player = static_cast<std::uint32_t>(playerIndex < 0 ? 0 : playerIndex);
    if (GetCameraActorHooks().playerBlocksAssist != nullptr && GetCameraActorHooks().playerBlocksAssist(player)) return false;
    if (IsSceneAssistOff()) return false;
    const CGameOptions* options = GetOptionSettings();
    return options != nullptr && options->GetChoiceOption(22) == 1;
}

// --- shake ---

namespace {

void StartShakeOscillator(SShakeOscillator& o, std::int16_t amplitude, std::int16_t decay, float duration, float k) {
    const float a = static_cast<float>(amplitude) * k;
    // A stronger shake already running is left alone; one of equal strength is started again.
    if (o.amplitude > a) return;
    o.amplitude = a;
    // The preset's decay, a percentage, is used only for durations below 1; otherwise the factor
    // is 1, so 90 becomes 0.9 in the first case.
    o.decay = duration < 1.0f ? static_cast<float>(decay) / 100.0f : 1.0f;
    o.remaining = duration;
    o.phase = RandomChance(50) ? 1 : 0;
}

} // namespace

void CViewModuleBase::StartShake(std::int32_t shakeType, float duration, float factor) {
    const CViewSceneDirector* director = CViewSceneDirector::GetInstance();
    const SShakePreset* preset = director != nullptr ? director->GetCameraRecord14(shakeType) : nullptr;
    if (preset == nullptr) return;
    // Preset amplitudes are hundredths of a degree: 150 with a factor of 1 becomes 1.5 degrees, in
    // radians.
    const float k = factor * (kBasePi / 180.0f) / 100.0f;
    StartShakeOscillator(shakePitch, preset->pitchAmplitude, preset->pitchDecay, duration, k);
    StartShakeOscillator(shakeYaw, preset->yawAmplitude, preset->yawDecay, duration, k);
    const float roll = static_cast<float>(preset->rollAmplitude) * k;
    if (shakeRollAmplitude <= roll) {
        shakeRollAmplitude = roll;
        // The roll takes its length from the preset and ignores the duration passed in.
        shakeRollTotal = shakeRollRemaining = static_cast<float>(preset->rollFrames);
    }
    // A running zoom is not replaced, not even by a stronger one, unlike pitch, yaw and roll.
    if (shakeZoomTotal <= 0.0f) {
        shakeZoomTotal = shakeZoomRemaining = duration;
        shakeZoomAmplitude = static_cast<float>(preset->zoomAmplitude) * k;
    }
}

bool CViewModuleBase::IsShaking() const {
    return shakePitch.amplitude > 0.0f || shakeYaw.amplitude > 0.0f || shakeRollRemaining > 0.0f || shakeZoomTotal > 0.0f;
}

// Returns true when the yaw shake is over: the amplitude is used up and this step's offset is 0,
// so a last offset is still handed out. Each call advances the oscillator, and calling UpdateShake
// in the same frame would advance it twice.
bool CViewModuleBase::StepShakeYaw(float* out) {
    *out = shakeYaw.amplitude > 0.0f ? shakeYaw.Step(GetViewFrameStep()) : 0.0f;
    return shakeYaw.amplitude <= 0.0f && *out == 0.0f;
}

bool CViewModuleBase::StepShakePitch(float* out) {
    *out = shakePitch.amplitude > 0.0f ? shakePitch.Step(GetViewFrameStep()) : 0.0f;
    return shakePitch.amplitude <= 0.0f && *out == 0.0f;
}

bool CViewModuleBase::StepShakeRoll(float* out) {
    if (shakeRollRemaining <= 0.0f) {
        // Clearing the amplitude matters: StartShake compares against it, and a leftover would
        // keep out weaker rolls.
        shakeRollAmplitude = shakeRollTotal = shakeRollRemaining = 0.0f;
        *out = 0.0f;
        return true;
    }
    SShakeEnvelope envelope{shakeRollAmplitude, shakeRollTotal, shakeRollRemaining};
    *out = StepSineEnvelope(&envelope, GetViewFrameStep());
    // Only the remaining time is written back; amplitude and total must keep their starting values
    // for the envelope.
    shakeRollRemaining = envelope.remaining;
    return false;
}

bool CViewModuleBase::StepShakeZoom(float* out) {
    *out = 0.0f;
    if (shakeZoomTotal <= 0.0f) return true;
    // A triangle over the whole length: half the amplitude at a quarter of the time, full at the
    // middle, half again at three quarters.
    const float progress = 1.0f - shakeZoomRemaining / shakeZoomTotal;
    *out = (progress <= 0.5f ? 2.0f * progress : 2.0f - 2.0f * progress) * shakeZoomAmplitude;
    shakeZoomRemaining -= GetViewFrameStep();
    // A total of 0 marks the zoom as idle and lets StartShake begin another.
    if (shakeZoomRemaining <= 0.0f) shakeZoomTotal = shakeZoomRemaining = shakeZoomAmplitude = 0.0f;
    return false;
}

// Steps all four shakes once and applies them: pitch and yaw orbit the eye about the pivot, roll
// and zoom go to the view. Call it once a frame, after the eye is placed and before Apply.
bool CViewModuleBase::UpdateShake(const Vector4& pivot, float referenceDistance) {
    bool ran = false;
    float pitch = 0.0f, yaw = 0.0f;
    const float dt = GetViewFrameStep();
    if (shakePitch.amplitude > 0.0f) {
        pitch = shakePitch.Step(dt);
        ran = true;
    }
    if (shakeYaw.amplitude > 0.0f) {
        yaw = shakeYaw.Step(dt);
        ran = true;
    }
    if (ran) {
        const float d = CameraDistance(eye, lookAt);
        if (d > kBaseEpsilon) {
            // Beyond the reference distance the angles shrink in proportion, so the eye does not
            // swing wider the farther out it is: reference 300 at distance 600 halves them. Nearer
            // in they are not enlarged.
            const float k = referenceDistance / d < 1.0f ? referenceDistance / d : 1.0f;
            pitch *= k;
            yaw *= k;
        }
        Vector4 orbited = eye;
        OrbitEye(pivot, &orbited, yaw, pitch);
        SetEyeTarget(orbited, pivot);
    }
    float roll = 0.0f;
    (void)StepShakeRoll(&roll);
    float zoom = 0.0f;
    const bool zoomRan = !StepShakeZoom(&zoom);
    if (viewState != nullptr) {
        // The roll is set outright and so returns to 0 when its shake ends, while the zoom is
        // added to whatever field of view the view holds.
        viewState->m_roll = roll;
        viewState->SetRoll(roll);
        viewState->m_fieldOfViewDegrees += zoom;
    }
    // A roll running alone does not make this true, though IsShaking does count it.
    return ran || zoomRan;
}

// --- steering ---

std::int32_t CViewModuleBase::GetGameStickOffset(std::uint32_t axis) const {
    const CPadManager* pads = CPadManager::Instance();
    const auto pad = static_cast<std::uint32_t>(playerIndex < 0 ? 0 : playerIndex);
    // Turns the reading round its centre: 127 gives 0, 0 gives 127, and higher readings go
    // negative. A negative player index reads pad 0, and no pad manager means a stick at rest.
    return pads != nullptr ? 127 - static_cast<std::int32_t>(pads->GetGameStick(pad, axis)) : 0;
}

std::int32_t CViewModuleBase::GetRawStickOffset(std::uint32_t axis) const {
    const CPadManager* pads = CPadManager::Instance();
    const auto pad = static_cast<std::uint32_t>(playerIndex < 0 ? 0 : playerIndex);
    return pads != nullptr ? 127 - static_cast<std::int32_t>(pads->GetRawStick(pad, axis)) : 0;
}

// Turns a stick offset into a turning speed of at most m, in three stretches: nothing in the dead
// zone, a ramp to a steady base speed, then a boost towards the full speed. The sign of v is put
// back at the end.
float CViewModuleBase::StickCurve(std::int32_t v, float m, const SCameraStickCurve& curve) const {
    const float h = static_cast<float>(v < 0 ? -v : v);
    const float dead = IsAlternativeInput() ? 0.0f : 68.0f;
    const float base = static_cast<float>(curve.speedPercent);
    const float rampEnd = static_cast<float>(curve.rampEnd);
    const float boost = static_cast<float>(curve.boostStart);
    float r = 0.0f;
    if (h < dead) {
        r = 0.0f;
    } else if (h < boost) {
        // With speedPercent 50 and rampEnd 85, an offset of 76 gives 8/17 of half of m; from 85 up
        // to the boost it stays at half of m.
        if (h >= rampEnd) r = m * base / 100.0f;
        else r = rampEnd == dead ? 0.0f : m * base / 100.0f * CameraClamp01((h - dead) / (rampEnd - dead));
    } else if (curve.boostStart != 127) {
        // A curve of zeros comes straight here and gives one even ramp from the dead zone to full:
        // offset 98 is 30/59 of m. With 50 percent, a boost at 115 and no dead zone, 121 gives 0.5
        // + 0.25 = 0.75 of m.
        r = m * base / 100.0f + CameraClamp01((h - dead - boost) / (127.0f - dead - boost)) * m * (100.0f - base) / 100.0f;
    }
    return v <= 0 ? -r : r;
}

float CViewModuleBase::GetStickRotationX(float maximum, std::uint8_t useGameStick) const {
    const std::int32_t v = useGameStick != 0 ? GetGameStickOffset(kStickRightX) : GetRawStickOffset(kStickRightX);
    return StickCurve(v, maximum, GetControlParams().yawCurve);
}

float CViewModuleBase::GetStickRotationY(float maximum, std::uint8_t useGameStick) const {
    const std::int32_t v = useGameStick != 0 ? GetGameStickOffset(kStickRightY) : GetRawStickOffset(kStickRightY);
    return StickCurve(v, maximum, GetControlParams().pitchCurve);
}

namespace {

// Reports a push of 64 to 67 either way, which is still inside the dead zone and so does not turn
// the camera through StickCurve. With the alternative input there is no dead zone and the answer
// is 0.
std::int32_t StickHalfPush(std::int32_t v) {
    const std::int32_t dead = IsAlternativeInput() ? 0 : 68;
    if (v >= 64 && v < dead) return 1;
    if (v <= -64 && v > -dead) return -1;
    return 0;
}

} // namespace

std::int32_t CViewModuleBase::GetStickDirectionX() const { return StickHalfPush(GetGameStickOffset(kStickRightX)); }
std::int32_t CViewModuleBase::GetStickDirectionY() const { return StickHalfPush(GetGameStickOffset(kStickRightY)); }

// Scales a speed by the player's level setting, 0 to 4. Level 2 reads entry 2, or entry 7 with the
// alternative input; 150 there makes 2 degrees into 3. Without a usable level or the blocks the
// speed stays as it is.
float CViewModuleBase::RotationPercent(float speed) const {
    const CGameOptions* options = GetOptionSettings();
    const std::int32_t level = options != nullptr ? options->GetLevelOption() : -1;
    if (level < 0 || level > 4) return speed;
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    const std::uint32_t entry = static_cast<std::uint32_t>(level) + (IsAlternativeInput() ? 5u : 0u);
    const float percent = blocks != nullptr ? static_cast<float>(blocks->Get(0, entry)) : 100.0f;
    return speed * percent / 100.0f;
}

// X is the axis turned about, so this is the pitch speed. In GetStickRotationX the X is the
// stick's axis, which drives the yaw.
float CViewModuleBase::GetRotationSpeedX() const { return RotationPercent(GetControlParams().pitchSpeed); }
float CViewModuleBase::GetRotationSpeedY() const { return RotationPercent(GetControlParams().yawSpeed); }

// Turns a point about the pivot and keeps its distance. Nothing is limited here, so steps have to
// go through LimitYawStep and LimitPitchStep first.
void CViewModuleBase::OrbitEye(const Vector4& pivot, Vector4* point, float yaw, float pitch) const {
    Vector4 side{1.0f, 0.0f, 0.0f, 0.0f};
    if (viewState != nullptr) {
        side = viewState->GetRightVector();
    } else {
        // Without a view the side axis is the horizontal right of the look direction.
        const float dx = lookAt.x - eye.x, dz = lookAt.z - eye.z;
        const float l = std::sqrt(dx * dx + dz * dz);
        // When looking straight up or down there is no horizontal direction, and the x axis set
        // above stays in use.
        if (l > kBaseEpsilon) side = Vector4{dz / l, 0.0f, -dx / l, 0.0f};
    }
    Vector4 r{point->x - pivot.x, point->y - pivot.y, point->z - pivot.z, point->w - pivot.w};
    // A positive pitch lowers the eye (the pitch is the negated elevation, as the
    // pitch limits count it).
    r = CameraRotateAbout(r, side, -pitch);
    // The yaw comes second because the side axis belongs to the view before the turn; pitching
    // about it after the yaw would tilt the orbit.
    r = CameraRotateAbout(r, Vector4{0.0f, 1.0f, 0.0f, 0.0f}, yaw);
    *point = Vector4{pivot.x + r.x, pivot.y + r.y, pivot.z + r.z, pivot.w + r.w};
}

// Works out an eye nearer to the wanted distance from the pivot and leaves the module unchanged.
// On false, out holds a filler point that must not be used as an eye.
bool CViewModuleBase::ApproachDistance(Vector4* out, const Vector4& pivot, float wanted, float rate,
                                       std::uint8_t keepHeight) const {
    const float e = CameraDistance(eye, pivot);
    const float g = (wanted - e) * rate;
    if (std::fabs(g) <= kBaseEpsilon || e <= kBaseEpsilon) {
        *out = Vector4{0, 0, 0, 1};
        return false;
    }
    const float h = eye.y - pivot.y;
    // Moves along the line to the pivot by the given share: from 400 towards 500 at rate 0.25
    // gives 425. This also serves when the eye is at least as high as the wanted distance, since
    // no point at that height would then be near enough.
    if (keepHeight == 0 || !(h < wanted)) {
        const float k = (e + g) / e;
        *out = Vector4{pivot.x + (eye.x - pivot.x) * k, pivot.y + (eye.y - pivot.y) * k, pivot.z + (eye.z - pivot.z) * k, 1.0f};
        return true;
    }
    // The eye takes on the target's rise or fall since the last commit, so the two move up and
    // down together.
    const float drift = lookAt.y - committedLookAt.y;
    const float horizontal = std::sqrt((eye.x - pivot.x) * (eye.x - pivot.x) + (eye.z - pivot.z) * (eye.z - pivot.z));
    // The horizontal distance now, less the one needed at this height. With e 500, h 300 and
    // wanted 340 that is 400 - 160 = 240, so k is 0.4. The whole way is covered at once; rate only
    // counts in the test above.
    const float move = e * std::cos(-std::asin(h / e)) - std::sqrt(wanted * wanted - h * h);
    const float k = horizontal > kBaseEpsilon ? (horizontal - move) / horizontal : 1.0f;
    *out = Vector4{pivot.x + (eye.x - pivot.x) * k, eye.y + drift, pivot.z + (eye.z - pivot.z) * k, 1.0f};
    return true;
}

// Works out an eye turned part of the way to the wanted pitch. The present pitch is measured
// against lookAt, but the turn is about the pivot at an unchanged distance. From -10 to -30
// degrees at rate 0.5, the eye rises by 10.
bool CViewModuleBase::ApproachPitch(Vector4* out, const Vector4& pivot, float wanted, float rate) const {
    const float d = CameraDistance(eye, lookAt);
    const float current = d > 0.0f ? -std::asin((eye.y - lookAt.y) / d) : 0.0f;
    const float delta = WrapCameraAngle(wanted - current) * rate;
    if (!(std::fabs(delta) > 0.0f)) {
        *out = Vector4{0, 0, 0, 1};
        return false;
    }
    const float r = CameraDistance(pivot, eye);
    // Points from the eye to the pivot, which is why the new eye is the pivot minus the turned
    // direction.
    Vector4 dir{pivot.x - eye.x, pivot.y - eye.y, pivot.z - eye.z, 0.0f};
    if (r > 0.0f) dir = Vector4{dir.x / r, dir.y / r, dir.z / r, 0.0f};
    Vector4 right{1.0f, 0.0f, 0.0f, 0.0f};
    if (viewState != nullptr) right = viewState->GetRightVector();
    // As in OrbitEye: a positive pitch change lowers the eye.
    const Vector4 turned = CameraRotateAbout(dir, right, -delta);
    *out = Vector4{pivot.x - r * turned.x, pivot.y - r * turned.y, pivot.z - r * turned.z, 1.0f};
    return true;
}

// Pulls the point towards from until it is no farther than maximum; a nearer point is returned as
// it is.
void CViewModuleBase::ClampDistance(Vector4* out, const Vector4& point, const Vector4& from, float maximum) {
    const float d = CameraDistance(point, from);
    if (d <= 0.0f) {
        *out = from;
        return;
    }
    const float k = d > maximum ? maximum / d : 1.0f;
    *out = Vector4{from.x + (point.x - from.x) * k, from.y + (point.y - from.y) * k, from.z + (point.z - from.z) * k, point.w};
}

// Gives the yaw to apply this frame for a timed turn, and returns true only if none is running.
// The caller must apply the delta, because the next call measures the angle from the eye again.
bool CViewModuleBase::StepYawTurn(float* delta, const Vector4& pivot) {
    if (yawTurnRemaining <= 0.0f) {
        *delta = 0.0f;
        return true;
    }
    const float current = std::atan2(pivot.x - eye.x, pivot.z - eye.z);
    const float difference = WrapCameraAngle(yawTurnTarget - current);
    // Taking the step's share of the time left gives an even speed: 40 degrees with 4 frames left
    // is 10, then 30 with 3 left is 10 again. The last step covers whatever remains, so the turn
    // ends on its target.
    const float dt = GetViewFrameStep();
    *delta = (dt < yawTurnRemaining ? dt : yawTurnRemaining) / yawTurnRemaining * difference;
    yawTurnRemaining -= dt;
    if (yawTurnRemaining <= 0.0f) yawTurnTarget = yawTurnRemaining = yawTurnLength = 0.0f;
    return false;
}

// Works as StepYawTurn does, but measures the pitch against lookAt and not a pivot.
bool CViewModuleBase::StepPitchTurn(float* delta) {
    if (pitchTurnRemaining <= 0.0f) {
        *delta = 0.0f;
        return true;
    }
    const float d = CameraDistance(eye, lookAt);
    const float current = d > 0.0f ? -std::asin((eye.y - lookAt.y) / d) : 0.0f;
    const float difference = WrapCameraAngle(pitchTurnTarget - current);
    const float dt = GetViewFrameStep();
    *delta = (dt < pitchTurnRemaining ? dt : pitchTurnRemaining) / pitchTurnRemaining * difference;
    pitchTurnRemaining -= dt;
    if (pitchTurnRemaining <= 0.0f) pitchTurnTarget = pitchTurnRemaining = pitchTurnLength = 0.0f;
    return false;
}

// Cuts a yaw step so that the offset from the middle yaw b stays between c and d. With c at -45
// and the offset at -40 degrees, a step of -10 becomes -5. If the offset is already at -50, the
// result is +5, back to the limit. A step of 0 is left alone.
float CViewModuleBase::LimitYawStep(float s, const Vector4& pivot, float b, float c, float d) const {
    const float e = WrapCameraAngle(std::atan2(pivot.x - eye.x, pivot.z - eye.z) - b);
    if (s < 0.0f && (c > e || std::fabs(s) > std::fabs(c - e))) return c - e;
    if (s > 0.0f && (d < e || std::fabs(s) > std::fabs(d - e))) return d - e;
    return s;
}

// Here b and c are the lowest and highest elevation of the eye, while s is a pitch step, so a
// negative step raises the eye. At 50 degrees with c at 55, a step of -10 becomes -5; at 60 it
// becomes +5 and brings the eye down.
float CViewModuleBase::LimitPitchStep(float s, const Vector4& pivot, float b, float c) const {
    const float dx = eye.x - pivot.x, dz = eye.z - pivot.z;
    const float e = WrapCameraAngle(std::atan2(eye.y - pivot.y, std::sqrt(dx * dx + dz * dz)));
    if (s < 0.0f && (e > c || std::fabs(s) > std::fabs(e - c))) return e - c;
    if (s > 0.0f && (b > e || std::fabs(s) > std::fabs(e - b))) return e - b;
    return s;
}

// Reads the same block as RotationPercent, but gives 0 when the blocks are absent, so a caller
// that multiplies by it gets 0.
float GetCameraParameter(std::uint32_t entry) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? static_cast<float>(blocks->Get(0, entry)) : 0.0f;
}
