#include "game/render/CameraModules.h"

#include "game/action/RealTimeUpdate.h"
#include "game/action/core/ActorQueries.h"
#include "game/battle/BattleEnv.h"
#include "game/render/CameraManager.h"
#include "game/render/CameraMath.h"
#include "game/render/CameraPath.h"
#include "game/render/View.h"
#include "game/ui/prim/ScreenFade.h"
#include "source/system/LogFile.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr std::uint32_t kFlightFlag = 35;
constexpr std::uint32_t kFlightTimerKind = 3;

// One line: the flight's points (eye, look-at, frames to the next) and its fades.
void LogFlight(std::int32_t view, const CameraPath& path, float totalFrames) {
    char line[1024];
    std::uint32_t points = 0;
    int used = std::snprintf(line, sizeof line, "Camera Fly-Through : view %d over %.0f frames, fade in %.0f, out %.0f:", view,
                             totalFrames, path.fadeInFrames, path.fadeOutFrames);
    for (std::uint32_t i = 0; i < CameraPath::kPoints && used > 0 && static_cast<std::size_t>(used) < sizeof line; ++i) {
        const SCameraPathPoint& e = path.eyePoints[i];
        const SCameraPathPoint& l = path.lookAtPoints[i];
        if (!e.IsValid() || !l.IsValid()) break;
        ++points;
        used += std::snprintf(line + used, sizeof line - static_cast<std::size_t>(used),
                              " eye (%.0f, %.0f, %.0f) at (%.0f, %.0f, %.0f) %u;", e.x, e.y, e.z, l.x, l.y, l.z, e.travel);
    }
    LogPrintf(GetLog(), "%s %u points\n", line, points);
}

void SetBattleFlagBit(std::uint32_t bit, bool on) {
    CBattleEnv* env = CBattleEnv::GetInstance();
    if (env == nullptr) return;
    const std::uint64_t mask = 1ull << bit;
    env->SetFlags(on ? env->GetFlags() | mask : env->GetFlags() & ~mask);
}

bool SamePoint(const Vector4& a, const Vector4& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The module starts from the view's points.
void TakeViewPoints(CViewModuleBase& module, const CView* view) {
    if (view == nullptr) return;
    module.eye = module.committedEye = view->eye;
    module.lookAt = module.committedLookAt = view->target;
}

} // namespace

// --- normal ---

void CViewModuleNormal::Init(std::uint8_t keepView, CView* view) {
    // Record 4 in a scene without combat (towns, the camp), record 0 in battle.
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const std::int32_t record = env != nullptr && env->GetSetup().sceneType == 0 ? 4 : 0;
    distanceParamIndex = record;
    controlParamIndex = record;
    flags |= kAssistAllowed;
    TakeViewPoints(*this, view);
    if (keepView == 0) ResetView();
}

void CViewModuleNormal::ResetView() {
    const CCameraManager* manager = CCameraManager::Get();
    const auto view = static_cast<std::uint32_t>(viewIndex);
    if (manager == nullptr || !manager->HasPlacement(view)) return;
    SetEyeTarget(manager->GetPlacedEye(view), manager->GetPlacedLookAt(view));
    if (viewState != nullptr && SetViewEyeTarget(*viewState, eye, lookAt)) viewState->ComputeOrbitAngles();
}

void CViewModuleNormal::Update() {
    CViewModuleBase::Update();
    // The controlled character's rotation: its yaw is what the assist turns behind.
    referenceAngles = GetPlayerActorRotation(static_cast<std::uint32_t>(playerIndex < 0 ? 0 : playerIndex));
    // The shake widened the lens: it closes again once the shake has stopped.
    if ((stateWord & 4u) != 0 && viewState != nullptr) {
        viewState->m_fieldOfViewDegrees = 40.0f;
        stateWord &= ~4u;
    }
    // The camera holds its own points; a view moved from outside since the last commit
    // (a placement) becomes them. Its own corrections (collision) are not taken back in,
    // so they never add up from step to step.
    if (viewState != nullptr && (!SamePoint(viewState->eye, committedEye) || !SamePoint(viewState->target, committedLookAt))) {
        eye = viewState->eye;
        lookAt = viewState->target;
    }
}

bool CViewModuleNormal::RotateByStick() {
    const SCameraControlParams& control = GetControlParams();
    const float s = GetViewFrameStep();
    float yaw = GetStickRotationX(GetRotationSpeedY() * s, 1);
    float pitch = GetStickRotationY(GetRotationSpeedX() * s, 1);
    bool inertial = false;
    if (control.yawInertia != 0) {
        if (yaw > 0.0f) {
            yawInertia = yaw < control.inertiaMin ? control.inertiaMin : (yaw > control.inertiaMax ? control.inertiaMax : yaw);
        } else if (yaw < 0.0f) {
            yawInertia = yaw > -control.inertiaMin ? -control.inertiaMin : (yaw < -control.inertiaMax ? -control.inertiaMax : yaw);
        } else if (std::fabs(yawInertia) <= kCameraEpsilon) {
            yawInertia = 0.0f;
        } else {
            yaw = yawInertia * static_cast<float>(control.inertiaKeepPercent) / 100.0f;
            yawInertia = yaw;
            inertial = true;
        }
    }
    if (yaw != 0.0f || pitch != 0.0f) stateWord |= 1u << 17;
    // Locked on or turning toward an attention point: the stick leaves those turns.
    if ((stateWord & (7u << 12)) != 0) yaw = 0.0f;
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
    return !(inertial && pitch == 0.0f);
}

void CViewModuleNormal::UpdateInput() {
    if (RotateByStick()) stateWord |= 1u << 3;
    else stateWord &= ~(1u << 3);
    (void)StepTransition();
    if (UpdateShake(lookAt, GetDistanceParams().maxDistance)) stateWord |= 4u;
}

// --- fly-through ---

CViewModuleFlyThrough::~CViewModuleFlyThrough() {
    if (flightTimer.registered != 0) (void)StopRealTimeUpdateRaw(&flightTimer);
}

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
    if (fade != nullptr && path != nullptr && path->fadeInFrames > 0.0f)
        fade->StartSubFade(CScreenFade::kFadeIn, path->fadeInFrames / 60.0f, static_cast<std::int32_t>(path->fadeColor));
    fadeOutStarted = 0;
    flightTimer.kind = kFlightTimerKind;
    flightTimer.elapsedSeconds = 0.0f;
    flightTimer.interval = -1.0f;
    (void)StartRealTimeUpdate(&flightTimer);
    SetBattleFlagBit(kFlightFlag, true);
}

void CViewModuleFlyThrough::Term() { SetBattleFlagBit(kFlightFlag, false); }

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

void CViewModuleFlyThrough::UpdateInput() {
    CameraPath* path = GetViewPath();
    CCameraManager* manager = CCameraManager::Get();
    const auto view = static_cast<std::uint32_t>(viewIndex);
    if (path != nullptr && fadeOutStarted == 0 && path->fadeOutFrames > 0.0f &&
        totalFrames - path->fadeOutFrames < flightTimer.elapsedSeconds * 60.0f) {
        if (CScreenFade* fade = GetScreenFade()) {
            fade->StartSubFade(CScreenFade::kFadeOut, path->fadeOutFrames / 60.0f, static_cast<std::int32_t>(path->fadeColor));
            fadeOutStarted = 1;
        }
    }
    if (path != nullptr && (LookAtLegRuns() || EyeLegRuns())) {
        Vector4 newEye = eye, newLookAt = lookAt;
        if (LookAtLegRuns()) path->EvaluateLookAt(&newLookAt, lookAtLegElapsed > 0.0f ? lookAtLegElapsed : 0.0f);
        if (EyeLegRuns()) path->EvaluateEye(&newEye, eyeLegElapsed > 0.0f ? eyeLegElapsed : 0.0f);
        SetEyeTarget(newEye, newLookAt);
    } else if (path == nullptr || path->holdAtEnd != 0) {
        stateWord |= kFinished;
    } else if (manager != nullptr) {
        std::int32_t back = manager->GetPreviousType(view);
        if (back == CCameraManager::kNone || back == CCameraManager::kFlyThrough) back = CCameraManager::kNormal;
        if ((stateWord & kReturnWhenDone) != 0) {
            manager->WriteRequest(view, back, 1);
        } else {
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
    if (LookAtLegRuns()) lookAtLegElapsed = (seconds - lookAtLegStart) * 60.0f;
    if (EyeLegRuns()) eyeLegElapsed = (seconds - eyeLegStart) * 60.0f;
}

// --- world map ---

void CViewModuleWorldMap::Init(std::uint8_t /*keepView*/, CView* view) { TakeViewPoints(*this, view); }

void CViewModuleWorldMap::UpdateInput() {
    if (moveFrames <= 0.0f) return;
    moveFrames -= GetViewFrameStep();
    if (moveFrames <= 0.0f) {
        moveFrames = 0.0f;
        flags &= ~kTransition;
    }
}

// Turns only to a location of the map (0..49).
void CViewModuleWorldMap::StartMove(std::int32_t location) {
    if (location < 0 || location >= 50) return;
    focus = location;
    moveFrames = static_cast<float>(kFocusFrames);
    flags |= kTransition;
}

void CViewModuleWorldMap::EndMove() {
    if (focus < 0) return;
    focus = -1;
    moveFrames = static_cast<float>(kFocusFrames);
    flags |= kTransition;
}

// --- still ---

void CViewModuleStill::Init(std::uint8_t /*keepView*/, CView* view) { TakeViewPoints(*this, view); }
