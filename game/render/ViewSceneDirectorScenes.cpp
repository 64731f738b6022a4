// The director's camera-motion scenes: the units' camera lists hand the due motion to
// the view's motion camera, and the motions they play are loaded with the view's scenes.
#include "game/render/ViewSceneDirector.h"

#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorQueries.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/MotionCartridge.h"
#include "game/battle/BattleEnv.h"
#include "game/data/UnitKey.h"
#include "game/main/DataArchive.h"
#include "game/main/PackedContainer.h"
#include "game/render/CameraManager.h"
#include "game/render/ViewSceneDirectorSource.h"
#include "source/system/LogFile.h"
#include "source/system/SystemHeap.h"

namespace {

constexpr std::uint32_t kSceneHaltFlag = 14;
constexpr std::uint32_t kSpecialScenesFlag = 20;

// A special monster's scene plays only for these monsters.
bool IsSceneMonster(const CVeskModuleStatusBase* source) {
    CUnitKey key;
    const std::int32_t unit = source != nullptr ? source->GetId() : -1;
    if (unit < 0 || !GetActionWorld().GetUnitKeyOfUnit(static_cast<std::uint32_t>(unit), &key)) return false;
    if (key.kind != CUnitKey::kAllyMonster && key.kind != CUnitKey::kEnemyMonster) return false;
    return key.id == 140 || key.id == 142 || key.id == 143;
}

} // namespace

void CViewSceneDirector::PlayCameraMotion(std::uint32_t view, const CVeskModuleStatusBase* source,
                                          const CVeskMotionEntry* node) {
    if (view >= kViewCount || node == nullptr || node->cameraList == nullptr) return;
    ViewState& v = m_views[view];
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env != nullptr && env->IsBattleFlagSet(kSceneHaltFlag)) return;
    if ((v.finishState == 7 || v.finishState == 8) && v.finishActor != nullptr) return;
    const float t = director_source::ActionTimeOf(source);
    const float d = GetScaledFrameStep();
    CCameraManager* cameras = CCameraManager::Get();
    const bool motionView = cameras != nullptr && cameras->IsMotionView(view);
    const std::int32_t shown = cameras != nullptr ? cameras->GetViewTarget(view) : -1;
    std::int32_t mode = director_source::IsPlayerControlled(source) ? 0 : 1;
    if (env != nullptr && env->IsBattleFlagSet(kSpecialScenesFlag)) {
        if (!motionView || shown == 2) mode = 2;
    } else if (shown == 2) {
        mode = 2;
    }
    // A non-player scene is not interrupted by a player's. The voices' channel that a
    // player's scene silences belongs to the motion voices, which do not play yet.
    if (mode == 0 && motionView && shown == 1) return;
    if (mode == 1 && v.finishState != 5 && v.finishState != 6) return;
    if (mode == 2 && !IsSceneMonster(source)) return;
    v.sceneTime = t;
    v.sceneStep = d;
    bool requested = false;
    std::int32_t shot = -1;
    for (std::uint32_t i = 0; i < node->cameraValues.count; ++i) {
        const std::uint32_t entry = node->cameraList[i];
        const std::int16_t number = static_cast<std::int16_t>(entry & 0xFFFFu);
        const std::int16_t frame = static_cast<std::int16_t>(entry >> 16);
        if (number < 0 || !(static_cast<float>(frame) < t + d)) continue;
        // A scene that goes on under the same actor and mode is not asked for again:
        // a request would start the motion camera over every step.
        if (!requested && (shown != mode || v.lastSceneActor != source) && cameras != nullptr) {
            cameras->RequestMotionView(view);
            requested = true;
            ++m_figures.cameraScenes;
        }
        v.cameraMotion = FindCameraMotion(view, static_cast<std::uint32_t>(number));
        v.pendingMode = mode;
        v.sceneActor = source;
        shot = number;
    }
    if (requested)
        LogPrintf(GetLog(), "Scene Director : camera scene on view %u for unit %d, camera motion %d (%s)\n", view,
                  source != nullptr ? source->GetId() : -1, shot, v.cameraMotion != nullptr ? "loaded" : "not loaded");
}

void CViewSceneDirector::StepCameraScenes() {
    const CCameraManager* cameras = CCameraManager::Get();
    for (std::uint32_t view = 0; view < kViewCount; ++view) {
        ViewState& v = m_views[view];
        if (cameras == nullptr || !cameras->IsMotionView(view) || v.sceneActor == nullptr) continue;
        // The scene actor's time step: the actors all step by the scaled frame step.
        v.sceneStep = GetScaledFrameStep();
        if (view == 0) ++m_figures.cameraSceneSteps;
    }
}

std::int32_t CViewSceneDirector::TakePendingSceneMode(std::uint32_t view) {
    if (view >= kViewCount) return -1;
    const std::int32_t mode = m_views[view].pendingMode;
    m_views[view].pendingMode = -1;
    return mode;
}

// The scene actor's motion position and yaw; false (the origin) without one.
bool CViewSceneDirector::GetSceneActorPlacement(std::uint32_t view, Vector4* position, float* yaw) const {
    *position = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    *yaw = 0.0f;
    const CVeskModuleStatusBase* actor = GetCameraSceneActor(view);
    if (actor == nullptr) return false;
    *position = Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    GetActorMotionPositionAndYaw(actor->GetId(), position, yaw);
    return true;
}

Vector4 CViewSceneDirector::GetSceneActorPosition(std::uint32_t view) const {
    Vector4 position;
    float yaw = 0.0f;
    (void)GetSceneActorPlacement(view, &position, &yaw);
    return position;
}

Vector4 CViewSceneDirector::GetSceneActorRotation(std::uint32_t view) const {
    Vector4 position;
    float yaw = 0.0f;
    return GetSceneActorPlacement(view, &position, &yaw) ? Vector4{0.0f, yaw, 0.0f, 0.0f} : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

Vector4 CViewSceneDirector::GetSceneActorDrawPosition(std::uint32_t view) const {
    const CVeskModuleStatusBase* actor = GetCameraSceneActor(view);
    return actor != nullptr ? GetActorDrawPositionById(actor->GetId()) : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

bool CViewSceneDirector::IsPlayerScene(std::uint32_t view) const {
    const CVeskModuleStatusBase* actor = GetCameraSceneActor(view);
    const CCameraManager* camera = CCameraManager::Get();
    return actor != nullptr && actor->GetId() >= 0 && static_cast<std::uint32_t>(actor->GetId()) < kUnitIds &&
           camera != nullptr && camera->GetViewTarget(view) == 0 && !TestActorActionAttr(actor->GetId(), 90);
}

bool CViewSceneDirector::IsSceneActorUnit(std::uint32_t view, std::int32_t unitId) const {
    const CVeskModuleStatusBase* actor = GetCameraSceneActor(view);
    return actor != nullptr && actor->GetId() >= 0 && static_cast<std::uint32_t>(actor->GetId()) < kUnitIds &&
           actor->GetId() == unitId;
}

const fzgl::CMotionData2* CViewSceneDirector::FindCameraMotion(std::uint32_t view, std::uint32_t number,
                                                                bool shared) const {
    if (shared) return m_sharedMotions.GetMotion(number);
    return view < kViewCount ? m_viewMotions[view].GetMotion(number) : nullptr;
}

bool CViewSceneDirector::LoadCameraMotions(std::uint32_t view) {
    if (!m_sharedMotions.IsInitialized()) (void)m_sharedMotions.Initialize(kSharedCameraMotions);
    if (!m_viewMotions[view].IsInitialized()) (void)m_viewMotions[view].Initialize(kCameraMotionsPerView);
    // The shared motions once: the file read whole, every item entered and built (the
    // build copies what it keeps, so the file's block goes afterwards).
    if (m_sharedMotions.GetCount() == 0) {
        CPackedContainer shared;
        if (shared.LoadFile(0, kSharedCameraMotionFile)) {
            for (std::uint32_t i = 0; i < shared.GetCountHeld() && i < kSharedCameraMotions; ++i)
                if (std::uint8_t* item = shared.GetItem(i); item != nullptr && shared.GetItemSize(i) != 0)
                    (void)m_sharedMotions.Add(item, shared.GetItemSize(i), static_cast<std::int32_t>(i), 0);
            (void)m_sharedMotions.Build();
            // What did not build keeps no pointer into the freed file.
            for (std::uint32_t i = 0; i < kSharedCameraMotions; ++i)
                if (m_sharedMotions.GetMotion(i) == nullptr) m_sharedMotions.Release(static_cast<std::int32_t>(i));
        }
        shared.Release();
    }
    // The view's requests since the last load, each item read on its own.
    CPackedContainer index;
    const bool opened = index.LoadIndex(0, kCameraMotionFile, nullptr);
    bool all = true;
    // The requests as the motion loaders left them.
    std::uint32_t requests[kCameraMotionsPerView];
    std::uint32_t count = 0;
    {
        plat::Lock lock(m_lock);
        count = m_cameraCounts[view];
        for (std::uint32_t i = 0; i < count; ++i) requests[i] = m_cameras[view][i];
    }
    for (std::uint32_t i = m_cameraLoaded[view]; i < count; ++i) {
        const std::uint32_t number = requests[i];
        if (number > 0x7FFFu) continue;
        void* bytes = opened && number < index.GetCount() ? index.ReadItem(number, nullptr, 0) : nullptr;
        const std::uint32_t size = opened && number < index.GetCount() ? index.GetItemSize(number) : 0;
        all = bytes != nullptr && AddCameraMotionData(view, number, bytes, size) && all;
        if (bytes != nullptr) SystemHeap::Free(bytes, true);
    }
    m_cameraLoaded[view] = count;
    index.Release();
    return all;
}

bool CViewSceneDirector::AddCameraMotionData(std::uint32_t view, std::uint32_t number, const void* bytes,
                                             std::uint32_t size) {
    if (view >= kViewCount || number > 0x7FFFu || bytes == nullptr) return false;
    if (!m_viewMotions[view].IsInitialized() && !m_viewMotions[view].Initialize(kCameraMotionsPerView)) return false;
    if (m_viewMotions[view].Find(static_cast<std::int32_t>(number)) != nullptr) return true;
    // The build copies what it keeps: the bytes stay the caller's.
    if (!m_viewMotions[view].Add(const_cast<void*>(bytes), size, static_cast<std::int32_t>(number), 0)) return false;
    (void)m_viewMotions[view].Build();
    if (m_viewMotions[view].GetMotion(number) != nullptr) return true;
    m_viewMotions[view].Release(static_cast<std::int32_t>(number));
    return false;
}
