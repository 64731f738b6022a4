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
    PublishCameraViews(g_viewManager->m_views, g_viewManager->m_scene);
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
    for (SCameraViewState& view : m_views) Matrix44Identity(&view.rotation);
}

void CViewManager::SetViewEnabled(std::uint32_t view, bool on) {
    // View 0 is the player's: it cannot be turned off.
    if (view == 1) m_enabled[1] = on;
}

void CViewManager::SetViewUpdate(std::uint32_t view, bool on) {
    if (view < kViews) m_update[view] = on;
}

void CViewManager::UpdateCameras() { ++m_cameraUpdates; }

fzgl::CSceneContext* GetViewSceneContext() {
    return g_viewManager != nullptr ? g_viewManager->GetSceneContext() : nullptr;
}
