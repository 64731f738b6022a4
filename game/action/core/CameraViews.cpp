#include "game/action/core/CameraViews.h"

#include <atomic>
#include <cmath>

namespace {

// Read from the stepping thread and the job threads while the main thread's scene set-up
// makes or drops the view manager.
std::atomic<SCameraViewState*> g_cameraViews{nullptr};
std::atomic<fzgl::CScene*> g_viewScene{nullptr};

} // namespace

void PublishCameraViews(SCameraViewState* views, fzgl::CScene* scene) {
    g_viewScene.store(views != nullptr ? scene : nullptr, std::memory_order_release);
    g_cameraViews.store(views, std::memory_order_release);
}

SCameraViewState* GetCameraViewState(std::uint32_t view) {
    SCameraViewState* views = g_cameraViews.load(std::memory_order_acquire);
    if (views == nullptr || view > 1) return nullptr;
    return views + view;
}

fzgl::CScene* GetViewScene() { return g_viewScene.load(std::memory_order_acquire); }

float GetCameraViewYaw(const SCameraViewState& view) { return std::atan2(view.rotation.m[2][0], view.rotation.m[2][2]); }
