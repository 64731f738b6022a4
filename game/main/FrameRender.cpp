/*
 * Routes the system tick, scene begin and scene end through one atomic pointer to a function
 * table, which starts at the real functions and can be swapped at run time.
 */
#include "game/main/FrameRender.h"

#include "sound/SoundDevice.h"
#include "source/system/SceneRender.h"
#include "source/system/SystemTick.h"

#include <atomic>

namespace {

void RealSystemTick() { SystemTick(fzgl::CSoundDevice::Get(0), nullptr); }

const FrameRenderHooks kRealFrameRender{RealSystemTick, BeginSceneRender, EndSceneRender};
std::atomic<const FrameRenderHooks*> g_frameRender{&kRealFrameRender};

} // namespace

// Only the pointer is stored, so the caller's table must stay alive until another replaces it.
void SetFrameRenderHooks(const FrameRenderHooks* hooks) { g_frameRender.store(hooks ? hooks : &kRealFrameRender); }

void RunFrameSystemTick() { g_frameRender.load()->systemTick(); }

bool BeginFrameScene(std::uint32_t clearFlags, std::uint32_t color, float depth, std::uint32_t stencil) {
    return g_frameRender.load()->beginScene(clearFlags, color, depth, stencil);
}

void EndFrameScene() { g_frameRender.load()->endScene(); }
