// The small camera modules: the abyss camera's lift, the ruler cameras' overhead view
// and its return, the victory pose's swing, the vanish camera's hold and the showcase's
// orbit.
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorQueries.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/data/GameParameterBlocks.h"
#include "game/main/ExhibitionManager.h"
#include "game/main/Main.h"
#include "game/render/CameraBattle.h"
#include "game/render/CameraManager.h"
#include "game/render/CameraMath.h"
#include "game/render/CameraModules.h"
#include "game/render/View.h"
#include "source/system/PadManager.h"
#include "source/system/Settings.h"

#include <cmath>

namespace {

constexpr float kDegree = kCameraPi / 180.0f;
// The ruler's near plane of 600 applies only while its overhead view is settled: the eye then
// stands about 716 units from the look-at (700 up, 150 across), so the look-at still lies beyond
// it. The plain near plane serves during transitions and after the module ends.
constexpr float kRulerNear = 600.0f, kPlainNear = 32.0f, kRulerFar = 80000.0f;
constexpr std::uint32_t kSceneViewFlag = 35;


// Only files a request, which the manager acts on at its next step, so the calling module still
// exists when this returns. The 1 keeps the previous camera's view, and a later request for the
// same view replaces this one.
void HandBack(const CViewModuleBase& module) {
    if (CCameraManager* manager = CCameraManager::Get())
        manager->WriteRequest(static_cast<std::uint32_t>(module.viewIndex), CCameraManager::kNormal, 1);
}


// From the view's points; a transition from them when the previous camera is kept.
void StartFromView(CViewModuleBase& m, std::uint8_t keepView, CView* view) {
    // Without a view the module's points stay as they were and no transition starts.
    if (view == nullptr) return;
    m.committedEye = view->eye;
    m.committedLookAt = view->target;
    if (keepView != 0) m.StartTransition(1, 1, CViewModuleBase::kTransitionFrames, 0);
    m.SetEyeTarget(view->eye, view->target);
}

// The ruler's bearing, the one the battle HUD's ruler panel keeps for the travelling
// character too: 0 (along the world's z axis) while the HUD has no such panel.
float RulerBearing() { return GetActionWorld().GetRulerPanelYaw(); }

// Passes the view's own far distance back in, so a far plane set elsewhere survives a change of
// the near one.
void SetNear(CView* view, float nearPlane) {
    if (view != nullptr) view->SetNearFar(nearPlane, view->farDistance);
}

} // namespace

// --- abyss ---

void CViewModuleAbyss::Init(std::uint8_t /*keepView*/, CView* view) {
    // The timer falls by the frame step and zero still counts as running, so at a frame step of 1
    // there are 61 lifts of 10, or 610 units in all.
    riseTimer = 60.0f;
    risePerStep = 10.0f;
    if (view == nullptr) return;
    eye = committedEye = view->eye;
    lookAt = committedLookAt = view->target;
}

void CViewModuleAbyss::Update() {
    CViewModuleBase::Update();
    // Refreshed before UpdateInput, which the manager runs later in the same step, so the lift
    // looks at where the player is drawn now.
    watchPoint = GetPlayerActorDrawPosition(GetPlayer());
}

// The lift moves the module's own points, which the commit writes, so it lasts the timer.
void CViewModuleAbyss::UpdateInput() {
    // Once the timer is below zero the module's points are left alone: the eye stops rising and
    // the look-at no longer follows the player.
    if (riseTimer < 0.0f) return;
    riseTimer -= GetViewFrameStep();
    Vector4 e{eye.x, eye.y + risePerStep, eye.z, eye.w};
    Vector4 t = watchPoint;
    t.w = 1.0f;
    // A player straight below the eye would give a pair that shares x and z, which counts as
    // unusable. Moving the look-at one unit along z avoids that; only the local copy moves, not
    // watchPoint.
    if (std::fabs(e.x - t.x) <= kCameraEpsilon && std::fabs(e.z - t.z) <= kCameraEpsilon) t.z += 1.0f;
    SetEyeTarget(e, t);
}

// --- ruler ---

void CViewModuleRuller::Init(std::uint8_t keepView, CView* view) {
    distanceParamIndex = controlParamIndex = 0;
    StartFromView(*this, keepView, view);
    // Only the far plane changes here; Update chooses the near plane anew each step.
    if (view != nullptr) view->SetNearFar(view->nearDistance, kRulerFar * GetViewFarFactor());
    // The view returned to stands halfway through the distance range: limits of 400 and 800 give
    // 600.
    const float d = (GetMinDistance() + GetMaxDistance()) * 0.5f;
    const float p = WrapCameraAngle(GetDistanceParams().defaultPitch);
    const float b = RulerBearing();
    // (0, 0, d) turned about x by the pitch, then about y by the bearing.
    const float y = -d * std::sin(p), z = d * std::cos(p);
    // Fixed at the start, so the return keeps this direction even if the bearing changes later.
    // With d 1000, a pitch of -30 degrees and a bearing of 0 the offset is (0, 500, 866): a
    // negative pitch puts the eye above the look-at.
    returnOffset = Vector4{z * std::sin(b), y, z * std::cos(b), 0.0f};
}

void CViewModuleRuller::Update() {
    CViewModuleBase::Update();
    distanceParamIndex = controlParamIndex = 0;
    // Set every step because the answer changes as transitions start and end. On the way in and on
    // the way back the eye can be anywhere between the two views, so the close near plane is used.
    SetNear(viewState, (stateWord & kReturning) != 0 || (flags & kTransition) != 0 ? kPlainNear : kRulerNear);
}

void CViewModuleRuller::UpdateInput() {
    const float b = RulerBearing();
    const Vector4 p = GetPlayerActorMotionPosition(GetPlayer());
    const float h = GetDistanceParams().targetHeight;
    const bool returning = (stateWord & kReturning) != 0;
    // In the overhead view the look-at lies 100 behind the player along the bearing and the eye
    // 150 ahead of that, so 50 past the player. With a bearing of 0, the player at the origin and
    // a target height of 100, the look-at is (0, 100, -100) and the eye (0, 800, 50).
    const Vector4 t = returning ? Vector4{p.x, p.y + h, p.z, 1.0f}
                                : Vector4{p.x - 100.0f * std::sin(b), p.y + h, p.z - 100.0f * std::cos(b), 1.0f};
    const Vector4 e = returning ? Vector4{t.x + returnOffset.x, t.y + returnOffset.y, t.z + returnOffset.z, 1.0f}
                                : Vector4{t.x + 150.0f * std::sin(b), t.y + 700.0f, t.z + 150.0f * std::cos(b), 1.0f};
    // The goal is rebuilt from the player's position each step and set before the transition is
    // stepped, so a blend heads for where the player is now.
    SetEyeTarget(e, t);
    (void)StepTransition();
}

void CViewModuleRuller::Apply() {
    CViewModuleBase::Apply();
    // Both conditions are needed: the transition also ends after the way in, when the ruler has to
    // stay. The field camera is requested only after the last step of the return has been applied.
    if ((stateWord & kReturning) != 0 && (flags & kTransition) == 0) HandBack(*this);
}

void CViewModuleRuller::Term() {
    if (viewState == nullptr) return;
    // Undoes the planes set by Init and Update. The draw distance scale, left out while the ruler
    // is up, applies to the far plane again.
    viewState->SetNearFar(kPlainNear, kRulerFar * GetDrawDistanceScale() * GetViewFarFactor());
}

void CViewModuleRuller::BeginReturn() {
    // A repeated call must not start the transition again, or the return would never finish under
    // a caller that asks every step.
    if ((stateWord & kReturning) != 0) return;
    StartTransition(1, 1, kTransitionFrames, 0);
    stateWord |= kReturning;
}

// --- ruler miss ---

void CViewModuleRullerMiss::Init(std::uint8_t keepView, CView* view) {
    distanceParamIndex = controlParamIndex = 0;
    StartFromView(*this, keepView, view);
    if (view != nullptr) {
        committedEye = view->eye;
        committedLookAt = view->target;
    }
    // Started whether or not the previous camera is kept, so this view always blends in from the
    // view's points.
    StartTransition(1, 1, kTransitionFrames, 0);
}

void CViewModuleRullerMiss::Update() {
    CViewModuleBase::Update();
    distanceParamIndex = controlParamIndex = 0;
}

void CViewModuleRullerMiss::UpdateInput() {
    const float d = CameraDistance(eye, lookAt);
    // The eye's elevation over the look-at, negative when it is below: 300 lower at a distance of
    // 500 gives asin(-0.6), about -37 degrees. Coinciding points count as level, which avoids a
    // division by zero.
    const float e = d > 0.0f ? std::asin((eye.y - lookAt.y) / d) : 0.0f;
    if (e < 0.0f) {
        // Below the look-at: turned up to its level, then brought to the framing distance.
        Vector4 turned = eye;
        OrbitEye(lookAt, &turned, 0.0f, WrapCameraAngle(e));
        const float g = CameraDistance(lookAt, turned);
        // The fraction of the way from the look-at to the turned eye: a minimum distance of 300
        // and a gap of 500 give 0.6, which leaves the eye 300 away. At 0 the eye would be on the
        // look-at.
        float k = g > 0.0f ? GetDistanceParams().minDistance / g : 0.0f;
        if (k < 0.0f) k = 0.0f;
        SetEye(Vector4{lookAt.x * (1.0f - k) + turned.x * k, lookAt.y * (1.0f - k) + turned.y * k,
                       lookAt.z * (1.0f - k) + turned.z * k, turned.w});
    }
    (void)StepTransition();
    (void)UpdateShake(lookAt, GetDistanceParams().maxDistance);
}

void CViewModuleRullerMiss::Apply() {
    CViewModuleBase::Apply();
    // Bit 0 marks that the return has begun. Without that test the end of the opening transition
    // would already give the view away.
    if ((stateWord & 1u) != 0 && (flags & kTransition) == 0) HandBack(*this);
}

void CViewModuleRullerMiss::BeginReturn() {
    if ((stateWord & 1u) != 0) return;
    StartTransition(1, 1, kTransitionFrames, 0);
    stateWord |= 1u;
}

// --- pose ---

void CViewModulePose::Init(std::uint8_t /*keepView*/, CView* view) {
    if (view != nullptr) SetEyeTarget(view->eye, view->target);
    // The middle of the swing, taken before the starting turn below, so that both limits are
    // measured from the view as it was found.
    poseYaw = GetYaw();
    poseState = 1;
    const float s = GetCameraParameter(43) * kDegree;
    // A start already turned to the positive side swings back first, so it begins in state 3
    // rather than 1.
    if (s > 0.0f) poseState = 3;
    Vector4 turned = eye;
    OrbitEye(lookAt, &turned, s, 0.0f);
    SetEyeTarget(turned, lookAt);
}

void CViewModulePose::Update() {
    CViewModuleBase::Update();
    const float a = WrapCameraAngle(GetYaw() - poseYaw);
    const float h = GetCameraParameter(42) * kDegree;
    const float hold = GetCameraParameter(41);
    // The swing runs 1, 2, 3, 4 and round again: 1 turns one way, 2 holds, 3 turns back, 4 holds.
    // Any other state leaves the yaw still, though UpdateInput goes on adjusting the distance.
    switch (poseState) {
    case 1:
    case 3:
        if (std::fabs(a) > h) poseState += 1;
        break;
    case 2:
    case 4:
        // Tested before the time is added: from zero, with a hold of 30 and a frame step of 1,
        // thirty updates count and the next one leaves. UpdateInput then turns back in that same
        // step, before the angle is compared with the limit again.
        if (poseTime >= hold) {
            poseState = poseState == 2 ? 3 : 1;
            poseTime = 0.0f;
        } else {
            poseTime += GetViewFrameStep();
        }
        break;
    default: break;
    }
}

void CViewModulePose::UpdateInput() {
    const CBattle* battle = CBattle::GetInstance();
    std::int32_t n = battle != nullptr ? static_cast<std::int32_t>(battle->GetPartyMemberCount()) - 1 : 0;
    // Picks one of four settings by party size: a party of three gives 2, hence parameters 35 for
    // the speed and 39 for the distance. Larger parties share the last setting; no battle or an
    // empty party uses the first.
    n = n < 0 ? 0 : (n > 3 ? 3 : n);
    // The speed parameter is in hundredths of a degree per frame, so 50 turns half a degree at a
    // frame step of 1.
    const float step = GetViewFrameStep() * GetCameraParameter(33 + static_cast<std::uint32_t>(n)) / 100.0f * kDegree;
    if (poseState == 1 || poseState == 3) {
        Vector4 turned = eye;
        OrbitEye(lookAt, &turned, poseState == 1 ? step : -step, 0.0f);
        SetEyeTarget(turned, lookAt);
    }
    Vector4 out;
    // The eye moves only when ApproachDistance reports a result; otherwise out is not used.
    if (ApproachDistance(&out, lookAt, GetCameraParameter(37 + static_cast<std::uint32_t>(n)), 1.0f, 0)) SetEye(out);
}

// --- vanish ---

void CViewModuleVanish::Init(std::uint8_t /*keepView*/, CView* view) {
    if (view != nullptr) SetEyeTarget(view->eye, view->target);
    // Raised for as long as the module lives; Term lowers it again.
    SetCameraBattleFlag(kSceneViewFlag, true);
}

// The scene director keeps no scenes for the views yet, so the hold ends at once.
void CViewModuleVanish::UpdateInput() { HandBack(*this); }

void CViewModuleVanish::Term() { SetCameraBattleFlag(kSceneViewFlag, false); }

// --- arms operate ---

void CViewModuleArmsOperate::Init(std::uint8_t keepView, CView* view) {
    CViewModuleNormal::Init(keepView, view);
    // Arms of kinds 0 and 1 are aimed from the operator's head; the rest keep the field
    // camera's framing. Decided once: the kind does not change while the view lasts.
    const std::int32_t kind = GetCameraActorHooks().playerArmsKind(GetPlayer());
    aimMode = kind == 0 || kind == 1 ? 1 : 0;
    // Set after the field camera's Init so that these choices stand, and repeated in each Update.
    distanceParamIndex = 3;
    controlParamIndex = 0;
    aimPoint = lookAt;
}

void CViewModuleArmsOperate::Update() {
    // The base step, not the field camera's, runs in both modes; what this view needs of following
    // the character is done below.
    CViewModuleBase::Update();
    actionAttributes = 0;
    distanceParamIndex = 3;
    controlParamIndex = 0;
    if (FollowsCharacter()) FollowLookAt();
    if (aimMode == 1) {
        const std::uint32_t player = GetPlayer();
        aimPoint = GetCameraActorHooks().playerArmsAimPoint(player);
        Vector4 position{0, 0, 0, 1}, previous{0, 0, 0, 1};
        (void)GetCameraActorHooks().playerPosition(player, &position, &previous);
        // The yaw from the operator to the aim point, 0 along z: a point straight along positive x
        // gives a quarter turn.
        referenceAngles.y = std::atan2(aimPoint.x - position.x, aimPoint.z - position.z);
    } else {
        aimPoint = Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    }
    // UpdateInput raises this bit when UpdateShake returns true. The step after, the lens is set
    // to 40 degrees and the bit cleared, so it is done once for each time it is raised.
    if ((stateWord & 4u) != 0 && viewState != nullptr) {
        viewState->m_fieldOfViewDegrees = 40.0f;
        stateWord &= ~4u;
    }
}

// Aiming: the eye at the operator's head looks at the arms' aim point.
void CViewModuleArmsOperate::UpdateInput() {
    if (aimMode != 1) {
        CViewModuleNormal::UpdateInput();
        return;
    }
    ClampDistanceToRange();
    ClampPitchToRange();
    if (viewState != nullptr) {
        // The view's present points are recorded before this step moves the eye and look-at.
        committedLookAt = viewState->target;
        committedEye = viewState->eye;
    }
    // The look-at comes first because the eye below is checked against it.
    SetTarget(aimPoint);
    Vector4 e = GetPlayerActorMotionPosition(GetPlayer());
    e.y += GetDistanceParams().targetHeight;
    // An eye that makes no usable pair with the look-at is dropped, and the last one stays.
    if (IsSoundCameraPair(e, lookAt)) eye = e;
    if (UpdateShake(lookAt, GetDistanceParams().maxDistance)) stateWord |= 4u;
}

void CViewModuleArmsOperate::Apply() {
    // Has to follow the same split as UpdateInput: the aimed view is not steered by the field
    // camera, so it is not committed by it either.
    if (aimMode == 1) CViewModuleBase::Apply();
    else CViewModuleNormal::Apply();
}

// The arms unit and every player-controlled army (the operator among them) stay out of
// the aiming view.
bool CViewModuleArmsOperate::IsActorHidden(const Vector4& /*position*/, float /*radius*/, std::int32_t actor) const {
    if (actor < 0) return false;
    // The arms unit is asked about first, since it is hidden whether or not an army stands behind
    // the actor. An actor for which no army is found stays visible.
    if (GetCameraActorHooks().isPlayerArmsActor(GetPlayer(), actor)) return true;
    const ICameraBattle& battle = GetCameraBattle();
    SCameraArmy a;
    return battle.GetArmy(battle.GetArmySlotOfActor(static_cast<std::uint32_t>(actor)), &a) && a.playerControlled;
}

// --- exhibition ---

namespace {

// The showcase's controls, by the per-update delta of the main loop (the frame step
// without one): held zoom buttons, the raw stick's x, or a slow turn by itself.
constexpr float kZoomPerFrame = 12.0f;
// At this rate a full turn takes 960 frames.
constexpr float kAutoTurnPerFrame = 0.375f * kDegree;
// Both the answer for no actor and the upper bound of the valid actor numbers.
constexpr std::int32_t kNoExhibitActor = 316;

float ClampZoom(float z) { return z < 0.0f ? 0.0f : (z > CViewModuleExhibition::kMaxZoom ? CViewModuleExhibition::kMaxZoom : z); }

} // namespace

// Places the camera from the given orbit and zoom alone, changing no module state. A query that is
// not installed counts as 0, or as no actor.
void ComputeExhibitionPlacement(std::uint32_t view, float orbitYaw, float zoom, Vector4* eye, Vector4* lookAt) {
    const SCameraExhibitionQueries& q = GetCameraExhibitionQueries();
    const float z = ClampZoom(zoom);
    const float distance = (q.distance != nullptr ? q.distance(view) : 0.0f) + z;
    const float t = z / CViewModuleExhibition::kMaxZoom;
    const float side = q.sideOffset != nullptr ? q.sideOffset(view, t) : 0.0f;
    const float height = q.height != nullptr ? q.height(view, t) : 0.0f;
    const std::int32_t actor = q.actor != nullptr ? q.actor(view) : kNoExhibitActor;
    Vector4 f{0.0f, 0.0f, 0.0f, 1.0f};
    float yaw = WrapCameraAngle(orbitYaw);
    // Without a present actor the placement circles the world origin. With one, the orbit is
    // measured from the actor's own yaw, so it turns along with the actor.
    if (actor >= 0 && actor < kNoExhibitActor && IsActorPresent(actor)) {
        f = GetActorMotionPosition(actor);
        yaw = WrapCameraAngle(yaw + GetActorYaw(actor));
    }
    // The side offset moves eye and look-at together, shifting the actor in the frame without
    // turning the view. At the origin with yaw 0, side 50, height 100 and distance 400, the
    // look-at is (50, 100, 0) and the eye (50, 110, 400).
    const float c = std::cos(yaw), s = std::sin(yaw);
    *lookAt = Vector4{f.x + side * c, f.y + height, f.z - side * s, 1.0f};
    *eye = Vector4{f.x + side * c + distance * s, f.y + height + 10.0f, f.z + distance * c - side * s, 1.0f};
}

void CViewModuleExhibition::Init(std::uint8_t /*keepView*/, CView* view) {
    distanceParamIndex = 0;
    controlParamIndex = 3;
    orbitYaw = zoom = 0.0f;
    if (view == nullptr) return;
    // The saved pair is written only here and given back by Term, so the showcase leaves no trace
    // in the view's placement.
    committedEye = eye = savedEye = view->eye;
    committedLookAt = lookAt = savedLookAt = view->target;
    // The showcase's lens over the view's own viewport, once this step is over.
    view->SetPendingDescription(SViewDescription{kExhibitionFieldOfView, kExhibitionNear, kExhibitionFar, view->m_viewportX,
                                                 view->m_viewportY, view->m_viewportWidth, view->m_viewportHeight});
}

void CViewModuleExhibition::Term() {
    if (viewState == nullptr) return;
    viewState->SetPendingDescription(GetDefaultViewDescription());
    // The orbit angles are recomputed only if the view accepted the saved points.
    if (SetViewEyeTarget(*viewState, savedEye, savedLookAt)) viewState->ComputeOrbitAngles();
}

void CViewModuleExhibition::UpdateInput() {
    const auto view = static_cast<std::uint32_t>(viewIndex);
    // Taken before the buttons are read, so a zoom made in this step shows in the next one, while
    // a turn shows at once.
    const float z = ClampZoom(zoom);
    const SCameraExhibitionQueries& q = GetCameraExhibitionQueries();
    orbitDistance = (q.distance != nullptr ? q.distance(view) : 0.0f) + z;
    const CMain* main = CMain::Instance();
    const float d = main != nullptr ? main->GetDeltaFrames() : GetViewFrameStep();
    const CExhibitionManager* showcase = CExhibitionManager::GetInstance();
    const CPadManager* pads = CPadManager::Instance();
    if (showcase != nullptr && showcase->GetZoomControl() != 0 && pads != nullptr) {
        const std::uint32_t held = pads->GetHeld(0);
        // Zoom is distance added to the base, so zooming out raises it. Both buttons held cancel
        // out.
        if ((held & kZoomOutButton) != 0) zoom += d * kZoomPerFrame;
        if ((held & kZoomInButton) != 0) zoom -= d * kZoomPerFrame;
        zoom = ClampZoom(zoom);
    }
    // Control by the stick takes precedence; the automatic turn runs only while that is off.
    if (showcase != nullptr && showcase->GetRotationControl() != 0) {
        const auto h = static_cast<float>(pads != nullptr ? pads->GetRawStick(0, kStickRightX) : kStickCentre);
        // A raw value of 127 gives no turn, 254 turns by minus one degree a frame and 0 by plus
        // one.
        orbitYaw = WrapCameraAngle(orbitYaw - d * kDegree * (h - 127.0f) / 127.0f);
    } else if (showcase != nullptr && showcase->GetAutoRotation() != 0) {
        orbitYaw = WrapCameraAngle(orbitYaw + d * kAutoTurnPerFrame);
    }
    Vector4 e, t;
    ComputeExhibitionPlacement(view, orbitYaw, z, &e, &t);
    SetEyeTarget(e, t);
}

bool CViewModuleExhibition::IsActorCulled(const Vector4& /*position*/, float /*radius*/, std::int32_t actor) const {
    const SCameraExhibitionQueries& q = GetCameraExhibitionQueries();
    const std::int32_t shown = q.actor != nullptr ? q.actor(static_cast<std::uint32_t>(viewIndex)) : kNoExhibitActor;
    // Everyone but the exhibited actor is culled, wherever they stand. With no exhibit nobody is.
    return shown != kNoExhibitActor && actor != shown;
}
