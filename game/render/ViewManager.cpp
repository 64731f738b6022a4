#include "game/render/ViewManager.h"

#include "engine/math/MathMatrix.h"
#include "engine/model/Scene.h"

namespace {

CViewManager* g_viewManager = nullptr;

} // namespace

void CViewManager::Create() {
    if (g_viewManager == nullptr) {
        g_viewManager = new CViewManager;
        if (g_viewManager == nullptr) return;
        g_viewManager->m_scene = fzgl::CScene::Create(nullptr, nullptr);
        g_viewManager->m_sceneContext = fzgl::CSceneContext::Create(0, nullptr);
    }
    g_viewManager->Init();
    PublishCameraViews(&g_viewManager->m_views[0].m_state, &g_viewManager->m_views[1].m_state, g_viewManager->m_scene);
}

void CViewManager::Destroy() {
    if (g_viewManager == nullptr) return;
    // Withdrawn before the states go: readers on other threads then see null.
    PublishCameraViews(nullptr, nullptr);
    delete g_viewManager;
    g_viewManager = nullptr;
}

CViewManager* CViewManager::Get() { return g_viewManager; }

CViewManager::~CViewManager() {
    if (m_sceneContext != nullptr) m_sceneContext->Release();
    if (m_scene != nullptr) m_scene->Release();
}

void CViewManager::Init() {
    m_enabled[0] = true;
    m_enabled[1] = false;
    m_update[0] = m_update[1] = true;
    m_selective = false;
    m_cameraUpdates = 0;
    for (CView& view : m_views) view.Setup(nullptr);
}

void CViewManager::ChangeResolution(float width, float height, float fogFactor) {
    for (CView& view : m_views) {
        view.SetViewport(0.0f, 0.0f, width, height);
        view.aspect = height != 0.0f ? width / height : 1.0f;
        view.Update(true);
        view.SetNearFar(view.nearDistance, GetDefaultViewFar(fogFactor));
        view.CCamera::Update(false, false);
    }
}

void CViewManager::SetViewEnabled(std::uint32_t view, bool on) {
    // View 0 is the player's: it cannot be turned off.
    if (view == 1) m_enabled[1] = on;
}

void CViewManager::SetViewUpdate(std::uint32_t view, bool on) {
    if (view < kViews) m_update[view] = on;
}

void CViewManager::UpdateCameras() {
    ++m_cameraUpdates;
    for (std::uint32_t v = 0; v < kViews; ++v) {
        if (!IsViewEnabled(v)) continue;
        // The engine part only: the camera's own attachment base stays the camera's.
        static_cast<fzgl::S_CAMERA&>(m_cameras[v]) = static_cast<const fzgl::S_CAMERA&>(m_views[v]);
        m_cameras[v].m_viewDirty = m_views[v].m_viewDirty;
        m_cameras[v].m_projectionDirty = m_views[v].m_projectionDirty;
        m_cameras[v].Update(true, true);
    }
}

fzgl::CSceneContext* GetViewSceneContext() {
    return g_viewManager != nullptr ? g_viewManager->GetSceneContext() : nullptr;
}
