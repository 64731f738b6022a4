// The motion camera: an authored camera motion the scene director hands to a view,
// placed in the world by the scene actor's position, turn and scale; the game runs at a
// held frame step of 2 while it plays.
#include "engine/model/MotionData.h"
#include "game/action/core/ActorQueries.h"
#include "game/render/CameraBattle.h"
#include "game/render/CameraCollision.h"
#include "game/render/CameraManager.h"
#include "game/render/CameraMath.h"
#include "game/render/CameraModules.h"
#include "game/render/RenderMath.h"
#include "game/render/View.h"
#include "game/render/ViewSceneDirector.h"

#include <cmath>

namespace {

constexpr float kDegree = kCameraPi / 180.0f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr std::uint32_t kSceneViewFlag = 35;
constexpr std::uint32_t kHeldFrameStep = 2;
constexpr float kBlendOutFrames = 10.0f;
constexpr float kEpsilon = 1.1920929e-7f;

// Folds a missing director and one that is not initialized yet into a single null, so callers need
// only one test.
CViewSceneDirector* Director() {
    CViewSceneDirector* director = CViewSceneDirector::GetInstance();
    return director != nullptr && director->IsInitialized() ? director : nullptr;
}

// Files a request for the module's view and changes nothing in the module itself, so a later step
// may file the same request again. Without a manager nothing is filed.
void Request(const CViewModuleBase& module, std::int32_t type) {
    if (CCameraManager* manager = CCameraManager::Get())
        manager->WriteRequest(static_cast<std::uint32_t>(module.viewIndex), type, 1);
}

} // namespace

// An output with no matching track keeps what the caller put in it, so callers set all three
// beforehand; UpdateInput relies on this for a motion without a lens track. True means that the
// motion has an entry, not that every output was written.
bool SampleCameraMotion(const fzgl::CMotionData2& motion, std::uint32_t time16, Vector4* eye, Vector4* lookAt,
                        Vector4* lens) {
    if (motion.m_entryCount == 0) return false;
    const std::uint8_t* track = motion.EntryTracks(0);
    for (std::uint32_t i = 0; i < motion.EntryTrackCount(0); ++i, track = fzgl::CMotionData2::NextTrack(track)) {
        Vector4* out = nullptr;
        switch (fzgl::CMotionData2::TrackKind(track)) {
        case 0: out = eye; break;
        case 1: out = lookAt; break;
        case 2: out = lens; break;
        default: break;
        }
        if (out != nullptr) motion.EvaluateTrack(out, track, time16);
    }
    return true;
}

Vector4 PlaceCameraPoint(const Vector4& p, const Vector4& position, const Vector4& angles, const Vector4& scale) {
    // Scale, then the turn about x, y and z in that order, then the move.
    float x = p.x * scale.x, y = p.y * scale.y, z = p.z * scale.z;
    const float cx = std::cos(angles.x), sx = std::sin(angles.x);
    const float cy = std::cos(angles.y), sy = std::sin(angles.y);
    const float cz = std::cos(angles.z), sz = std::sin(angles.z);
    // t holds the first new coordinate until the second has been computed from the old pair. With
    // scale 2, a quarter turn about y and position (10, 0, 0), the point (1, 0, 0) becomes (2, 0,
    // 0), then (0, 0, -2), and ends at (10, 0, -2).
    float t = y * cx - z * sx;
    z = y * sx + z * cx;
    y = t;
    t = x * cy + z * sy;
    z = -x * sy + z * cy;
    x = t;
    t = x * cz - y * sz;
    y = x * sz + y * cz;
    x = t;
    return Vector4{x + position.x, y + position.y, z + position.z, 1.0f};
}

void CViewModuleMotion::Init(std::uint8_t /*keepView*/, CView* view) {
    motionKind = -1;
    CViewSceneDirector* director = Director();
    const std::uint32_t v = static_cast<std::uint32_t>(viewIndex);
    const std::int32_t pending = director != nullptr ? director->GetPendingSceneMode(v) : -1;
    // Without a pending mode of 0 to 2, motionKind stays -1: no placement is taken, the play rate
    // is never refreshed and no frame step is held.
    if (pending >= 0 && pending < 3) {
        motionData = director->GetCurrentCameraMotion(v);
        playRate = director->GetSceneActionStep(v);
        playTime = director->GetSceneActionTime(v);
        motionKind = director->TakePendingSceneMode(v);
        TakeScenePlacement(*director);
        // The result is kept so that Term pops the frame step only if this module pushed it.
        if (CCameraManager* manager = CCameraManager::Get()) holdsFrameStep = PushFrameStep(manager->GetSlowMotionWord(), kHeldFrameStep);
    }
    if (view != nullptr) {
        // The saved values are what Term puts back. The last values start out equal to them, so a
        // blend that begins before any sample leaves the lens unchanged.
        savedFov = lastFov = view->m_fieldOfViewDegrees;
        savedRoll = lastRoll = view->roll;
        savedNear = lastNear = view->nearDistance;
        savedFar = lastFar = view->farDistance;
        eye = committedEye = view->eye;
        lookAt = committedLookAt = view->target;
    }
    // Negative means the motion plays, above zero counts down the lens blend, and zero means the
    // blend is done.
    blendOutTime = -1.0f;
    SetCameraBattleFlag(kSceneViewFlag, true);
}

void CViewModuleMotion::TakeScenePlacement(const CViewSceneDirector& director) {
    const std::uint32_t v = static_cast<std::uint32_t>(viewIndex);
    scenePosition = director.GetSceneActorPosition(v);
    sceneAngles = director.GetSceneActorRotation(v);
    const float s = director.GetSceneActorScale(v);
    sceneScale = Vector4{s, s, s, 1.0f};
}

void CViewModuleMotion::Update() {
    CViewModuleBase::Update();
    const CViewSceneDirector* director = Director();
    const std::uint32_t v = static_cast<std::uint32_t>(viewIndex);
    // Fetched anew on each step; a null here makes UpdateInput end the motion. The placement is
    // also retaken while the scene actor exists, so the shot follows an actor that moves.
    motionData = director != nullptr ? director->GetCurrentCameraMotion(v) : nullptr;
    if (director != nullptr && director->HasSceneActor(v) && motionKind >= 0 && motionKind < 3) TakeScenePlacement(*director);
}

void CViewModuleMotion::UpdateInput() {
    if (blendOutTime > 0.0f) {
        // t falls from 1 (the motion's last lens) toward 0 (the saved lens). At a frame step of 2
        // the blend runs at 10, 8, 6, 4 and 2, so the last written t is 0.2 and Term sets the
        // exact saved values.
        const float t = blendOutTime / kBlendOutFrames;
        if (viewState != nullptr) {
            viewState->m_fieldOfViewDegrees = savedFov + (lastFov - savedFov) * t;
            viewState->SetRoll(savedRoll + (lastRoll - savedRoll) * t);
            viewState->SetNearFar(savedNear + (lastNear - savedNear) * t, savedFar + (lastFar - savedFar) * t);
        }
        blendOutTime -= GetViewFrameStep();
        if (blendOutTime < 0.0f) blendOutTime = 0.0f;
        return;
    }
    // The blend has reached zero. EndMotion tells this second call from the first by the same test
    // and files the request instead of starting another blend.
    if (std::fabs(blendOutTime) <= kEpsilon) {
        EndMotion();
        return;
    }
    const CViewSceneDirector* director = Director();
    const std::uint32_t v = static_cast<std::uint32_t>(viewIndex);
    if (motionData == nullptr || director == nullptr || !director->HasSceneActor(v) || motionData->m_frameRate <= 0.0f) {
        EndMotion();
        return;
    }
    const float length = static_cast<float>(motionData->m_frameCount) / motionData->m_frameRate;
    float e = playTime / 60.0f;
    // Past the end the sample goes back one play step: for a 2 second motion at rate 1, a playTime
    // of 121 is read as 120, which is exactly 2 seconds.
    if (e > length) e = (playTime - playRate) / 60.0f;
    // playTime counts sixtieths of a second, the track time 16.16 frames. At 30 frames a second, a
    // playTime of 60 is 1 second, frame 30, or 1966080. The lower bound of 0 keeps the unsigned
    // cast valid, and the cap is the frame count.
    const float frames = motionData->m_frameRate * std::fmax(e, 0.0f) * 65536.0f;
    const float last = static_cast<float>(motionData->m_frameCount) * 65536.0f;
    const auto time16 = static_cast<std::uint32_t>(frames < last ? frames : last);
    Vector4 sampledEye{0, 0, 0, 1}, sampledLook{0, 0, 0, 1}, lens{0, 0, 0, 0};
    if (!SampleCameraMotion(*motionData, time16, &sampledEye, &sampledLook, &lens)) {
        EndMotion();
        return;
    }
    Vector4 placedLook = PlaceCameraPoint(sampledLook, scenePosition, sceneAngles, sceneScale);
    // A player's shot looks at its actor even where a wall stands between them.
    if (director->IsPlayerScene(v)) PushEyeOutOfGeometry(director->GetSceneActorDrawPosition(v), &placedLook, 1);
    SetEyeTarget(PlaceCameraPoint(sampledEye, scenePosition, sceneAngles, sceneScale), placedLook);
    if (viewState != nullptr) {
        // A lens left at zero, as when the motion has no lens track, keeps the current field of
        // view, while the roll is still set to 0.
        if (lens.y > 0.0f) viewState->m_fieldOfViewDegrees = lens.y * kRadiansToDegrees;
        viewState->SetRoll(lens.x);
    }
    if (motionKind >= 0 && motionKind < 3) playRate = director->GetSceneActionStep(v);
    playTime += playRate;
    if (viewState != nullptr) {
        // Recorded after each sample, because the blend starts from the lens the motion showed
        // last.
        lastFov = viewState->m_fieldOfViewDegrees;
        lastRoll = viewState->roll;
        lastNear = viewState->nearDistance;
        lastFar = viewState->farDistance;
    }
    ++playedSteps;
    // Ends at least two steps early, with a step counted as no less than 1. A 2 second motion at
    // rate 1 passes at playTime 118 (120 / 60 is not above 2) and ends at 119.
    if (length < (playTime + 2.0f * std::fmax(1.0f, playRate)) / 60.0f) EndMotion();
}

// A non-player scene that the finish still holds blends its lens back and hands the
// view to the vanish camera; every other scene gives it back to the normal camera.
void CViewModuleMotion::EndMotion() {
    const CViewSceneDirector* director = Director();
    if (director != nullptr && director->IsSceneActive(static_cast<std::uint32_t>(viewIndex)) && motionKind == 1) {
        // The first call arrives with -1 and starts the blend; the call after the blend arrives
        // with 0 and files the request. If the scene has ended meanwhile, the request below goes
        // to the normal camera instead.
        if (std::fabs(blendOutTime) <= kEpsilon) Request(*this, CCameraManager::kVanish);
        else blendOutTime = kBlendOutFrames;
        return;
    }
    Request(*this, CCameraManager::kNormal);
}

// Undoes what Init set up: the scene flag, the held frame step and the lens, so that the next
// camera does not inherit the motion's roll or field of view.
void CViewModuleMotion::Term() {
    SetCameraBattleFlag(kSceneViewFlag, false);
    if (holdsFrameStep) {
        if (CCameraManager* manager = CCameraManager::Get()) PopFrameStep(manager->GetSlowMotionWord(), false);
        holdsFrameStep = false;
    }
    scenePosition = sceneAngles = sceneScale = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    if (viewState != nullptr) {
        viewState->SetRoll(savedRoll);
        viewState->m_fieldOfViewDegrees = savedFov;
        viewState->SetNearFar(savedNear, savedFar);
    }
    motionKind = -1;
    playTime = 0.0f;
    playRate = 0.0f;
    motionData = nullptr;
}

// The tests run from strongest to weakest: an eye inside the body wins over everything, then the
// scene's kind and the actor's army decide, and only actors left over are judged by where they
// stand relative to the line from eye to target.
std::int32_t CViewModuleMotion::GetActorFadeRequest(const Vector4& position, float /*radius*/, std::int32_t actor) const {
    if (viewState != nullptr && IsEyeInsideBody(viewState->eye, position)) return 3;
    if (motionKind == 1) return 1;
    const std::uint32_t player = GetPlayer();
    const ICameraBattle& battle = GetCameraBattle();
    SCameraArmy a;
    const std::uint32_t slot = actor >= 0 ? battle.GetArmySlotOfActor(static_cast<std::uint32_t>(actor)) : ICameraBattle::kNoSlot;
    if (battle.GetArmy(slot, &a)) {
        if (motionKind == 2 && slot >= 520 && slot <= 535) return 1;
        if (a.playerControlled) return 1;
        if ((a.flags & 2u) != 0 && !TestPlayerActionAttr(player, 91)) return 1;
    }
    if (TestPlayerActionAttr(player, 92)) return 1;
    if (viewState == nullptr) return 2;
    const Vector4& e = viewState->eye;
    const Vector4& t = viewState->target;
    const float o = CameraDistance(position, e), g = CameraDistance(t, e);
    // A zero distance leaves no direction to compare. The dot product after it catches actors
    // behind the eye.
    if (o == 0.0f || g == 0.0f) return 0;
    if ((position.x - e.x) * (t.x - e.x) + (position.y - e.y) * (t.y - e.y) + (position.z - e.z) * (t.z - e.z) < 0.0f) return 0;
    // Bearings are taken on the ground plane, so height plays no part in them. Their differences
    // are wrapped because atan2 jumps at half a turn: 170 and -170 degrees lie 20 apart, not 340.
    const auto bearing = [](const Vector4& from, const Vector4& to) { return std::atan2(to.x - from.x, to.z - from.z); };
    if (std::fabs(WrapCameraAngle(bearing(e, position) - bearing(e, t))) >= 30.0f * kDegree) return 1;
    // The same 30 degree limit seen from the target, which also sorts out actors standing beyond
    // it.
    if (std::fabs(WrapCameraAngle(bearing(t, position) - bearing(t, e))) >= 30.0f * kDegree) return 1;
    const float v = CameraDistance(position, t);
    // With the target 500 from the eye and the actor at least 100 from the target, an actor 490
    // from the eye gives 0, one at 510 gives 2 and one at 530 gives 1.
    if (v < 100.0f || o < g) return 0;
    return o > g + 20.0f ? 1 : 2;
}

