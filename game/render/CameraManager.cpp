#include "game/render/CameraManager.h"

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
