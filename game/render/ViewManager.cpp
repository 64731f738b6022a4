#include "game/render/ViewManager.h"

namespace {

CViewManager* g_viewManager = nullptr;

} // namespace

void CViewManager::Create() {
    if (g_viewManager == nullptr) g_viewManager = new CViewManager;
    if (g_viewManager != nullptr) g_viewManager->Init();
}

void CViewManager::Destroy() {
    delete g_viewManager;
    g_viewManager = nullptr;
}

CViewManager* CViewManager::Get() { return g_viewManager; }

void CViewManager::Init() {
    m_enabled[0] = true;
    m_enabled[1] = false;
    m_update[0] = m_update[1] = true;
    m_selective = false;
    m_cameraUpdates = 0;
}

void CViewManager::SetViewEnabled(std::uint32_t view, bool on) {
    // View 0 is the player's: it cannot be turned off.
    if (view == 1) m_enabled[1] = on;
}

void CViewManager::SetViewUpdate(std::uint32_t view, bool on) {
    if (view < kViews) m_update[view] = on;
}

void CViewManager::UpdateCameras() { ++m_cameraUpdates; }
