#include "game/render/CameraManager.h"

#include "game/action/core/ActionRenderManager.h"
#include "game/data/CameraPathFixData.h"
#include "game/render/ViewManager.h"
#include "game/render/ViewSceneDirector.h"

#include <cmath>

namespace {

CCameraManager* g_cameraManager = nullptr;

} // namespace

void CCameraManager::Create() {
    if (g_cameraManager == nullptr) g_cameraManager = new CCameraManager;
}

void CCameraManager::Destroy() {
    delete g_cameraManager;
    g_cameraManager = nullptr;
}

CCameraManager* CCameraManager::Get() { return g_cameraManager; }

void CCameraManager::PreStep() {
    for (SView& view : m_views) {
        if (view.requested == kNone) continue;
        view.current = view.requested;
        view.requested = kNone;
    }
}

void CCameraManager::Update(std::int32_t frameStep) {
    for (SView& view : m_views) {
        // No view module turns the eye yet: the channels run out by themselves.
        (void)view.shake.Update(static_cast<float>(frameStep), nullptr);
        if (view.current == kFlyThrough && view.pathFrames > 0) view.pathFrames -= frameStep;
        if (view.moveFrames > 0) view.moveFrames -= frameStep;
    }
}

void CCameraManager::ResetToNormalView(std::uint32_t view) {
    if (view >= kViews) return;
    m_views[view] = SView{};
}

void CCameraManager::RequestNormalView(std::uint32_t view, bool keepView) {
    if (view >= kViews) return;
    m_views[view].requested = kNormal;
    m_views[view].keepView = keepView ? 1 : 0;
    m_views[view].focus = -1;
}

void CCameraManager::RequestType(std::uint32_t view, std::int32_t type) {
    if (view < kViews) m_views[view].requested = type;
}

void CCameraManager::StartFlyThrough(std::uint32_t view, std::int32_t frames) {
    if (view >= kViews) return;
    m_views[view].requested = kFlyThrough;
    m_views[view].pathFrames = frames > 0 ? frames : 0;
}

bool CCameraManager::SetupFlyThroughFromData(std::uint32_t view, std::int32_t cameraCtlId, const Vector4& eyeBase,
                                             const Vector4& targetBase, std::int32_t fadeInFrames,
                                             std::int32_t fadeOutFrames, std::uint32_t fadeColor, std::uint8_t keepView) {
    const CAllCameraCtlFixData* table = CAllCameraCtlFixData::GetInstance();
    if (view >= kViews || table == nullptr) return false;
    // A path holds eight points, so the chain is followed for at most eight records;
    // a longer or circular chain stops there.
    const CCameraCtlFixData* chain[CameraPath::kPoints];
    std::uint32_t n = 0;
    for (std::int32_t id = cameraCtlId; id >= 0 && n < CameraPath::kPoints;) {
        const CCameraCtlFixData* record = table->GetById(id);
        if (record == nullptr) return false;
        chain[n++] = record;
        id = record->nextId;
    }
    if (n == 0) return false;
    CameraPath& path = m_views[view].path;
    path.Reset();
    for (std::uint32_t k = 0; k <= n; ++k) {
        // Point 0 is the first record's start, point k the end of record k - 1; each
        // but the last moves for the frames of record k.
        const CCameraCtlFixData& placed = *chain[k == 0 ? 0 : k - 1];
        // The start key is points A (target) and C (eye), the end key B and D.
        const Vector4 target = k == 0 ? placed.GetPointA(targetBase, nullptr, nullptr)
                                      : placed.GetPointB(targetBase, nullptr, nullptr);
        const Vector4 eye = k == 0 ? placed.GetPointC(eyeBase, nullptr, nullptr) : placed.GetPointD(eyeBase, nullptr, nullptr);
        const auto frames = static_cast<std::uint16_t>(k < n ? chain[k]->time : 0);
        const float dx = eye.x - target.x, dy = eye.y - target.y, dz = eye.z - target.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) <= 1.1920929e-5f) {
            path.eyeCursor = path.lookAtCursor = 0;
            return false;
        }
        path.AppendEyePoint(eye, 0, frames);
        path.AppendLookAtPoint(target, 0, frames);
    }
    path.fadeInFrames = static_cast<float>(fadeInFrames);
    path.fadeOutFrames = static_cast<float>(fadeOutFrames);
    path.fadeColor = fadeColor;
    path.holdAtEnd = 1;
    path.eyeCursor = path.lookAtCursor = 0;
    StartFlyThrough(view, static_cast<std::int32_t>(path.GetTotalFrames()));
    m_views[view].keepView = keepView;
    return true;
}

void CCameraManager::Shake(std::uint32_t view, std::int32_t shakeType, const Vector4& position, float duration,
                           std::uint8_t attenuate) {
    if (view >= kViews) return;
    float factor = 1.0f;
    if (attenuate != 0) {
        float eye[4] = {};
        const IActionRenderManager* render = GetActionRenderManager();
        if (CViewManager::Get() == nullptr || render == nullptr || !render->GetViewCameraPosition(view, eye)) return;
        const float dx = eye[0] - position.x, dy = eye[1] - position.y, dz = eye[2] - position.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d > 3000.0f) return;
        factor = 1.0f - (d - 300.0f) / 3000.0f;
        factor = factor < 0.0f ? 0.0f : (factor > 1.0f ? 1.0f : factor);
    }
    const CViewSceneDirector* director = CViewSceneDirector::GetInstance();
    m_views[view].shake.Start(director != nullptr ? director->GetShakePreset(shakeType) : nullptr, duration, factor);
}

void CCameraManager::PlaceViewAtStart(std::uint32_t view) {
    if (view < kViews) m_views[view].moveFrames = kPlaceFrames;
}

void CCameraManager::EndViewKind10(std::uint32_t view) {
    if (view < kViews && m_views[view].current == kSpecial10) m_views[view].requested = kNormal;
}

void CCameraManager::RequestWorldMapView(std::uint32_t view, bool init) {
    if (view >= kViews) return;
    m_views[view].requested = kWorldMap;
    if (init) m_views[view].focus = -1;
}

// Turns only the module that is running: a request still pending has no camera to turn.
void CCameraManager::FocusWorldMapLocation(std::uint32_t view, std::int32_t location) {
    if (!IsWorldMapViewActive(view) || location < 0 || location >= 50) return;
    m_views[view].focus = location;
    m_views[view].moveFrames = kFocusFrames;
}

void CCameraManager::ReleaseWorldMapFocus(std::uint32_t view) {
    if (!IsWorldMapViewActive(view) || m_views[view].focus < 0) return;
    m_views[view].focus = -1;
    m_views[view].moveFrames = kFocusFrames;
}

bool CCameraManager::IsFlyThroughDone(std::uint32_t view) const {
    if (view >= kViews || m_views[view].requested == kFlyThrough) return false;
    return m_views[view].current != kFlyThrough || m_views[view].pathFrames <= 0;
}

void UpdateCameraManager(std::int32_t frameStep) {
    if (g_cameraManager != nullptr) g_cameraManager->Update(frameStep);
}
