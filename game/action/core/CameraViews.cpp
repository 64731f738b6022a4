#include "game/action/core/CameraViews.h"

#include <atomic>
#include <cmath>

namespace {

// Read from the stepping thread and the job threads while the main thread's scene set-up
// makes or drops the view manager.
std::atomic<SCameraViewState*> g_cameraViews[2] = {nullptr, nullptr};
std::atomic<fzgl::CScene*> g_viewScene{nullptr};

} // namespace

void PublishCameraViews(SCameraViewState* views, fzgl::CScene* scene) {
    PublishCameraViews(views, views != nullptr ? views + 1 : nullptr, scene);
}

void PublishCameraViews(SCameraViewState* view0, SCameraViewState* view1, fzgl::CScene* scene) {
    g_viewScene.store(view0 != nullptr ? scene : nullptr, std::memory_order_release);
    g_cameraViews[1].store(view0 != nullptr ? view1 : nullptr, std::memory_order_release);
    g_cameraViews[0].store(view0, std::memory_order_release);
}

SCameraViewState* GetCameraViewState(std::uint32_t view) {
    if (view > 1) return nullptr;
    return g_cameraViews[view].load(std::memory_order_acquire);
}

fzgl::CScene* GetViewScene() { return g_viewScene.load(std::memory_order_acquire); }

float GetCameraViewYaw(const SCameraViewState& view) { return std::atan2(view.rotation.m[2][0], view.rotation.m[2][2]); }
