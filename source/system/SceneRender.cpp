/*
 * Brackets a frame's drawing and keeps count of the render target sets pushed for it.
 * BeginSceneRender opens the device scene and pushes the main target, drawing code may push and
 * pop further sets inside, and EndSceneRender pops the main target, copies it to the back buffer
 * and closes the scene. The device and the main target are looked up on each use rather than kept,
 * so a missing one leads to an early return or a shorter path. g_sceneBegun ties an end to a begin
 * that worked, and g_nesting counts the sets pushed through the wrappers here.
 */
#include "source/system/SceneRender.h"

#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "platform/Window.h"
#include "source/system/GameWindow.h"
#include "source/system/Settings.h"
#include "source/system/WorkTexManager.h"

namespace {

constexpr std::uint32_t kPixelStage = 4;
constexpr std::uint32_t kMainTargetPopFlags = 0x40000001u;

bool g_sceneBegun = false;
std::int32_t g_nesting = 0;

fzgl::CDX11GraphicsDevice* SceneDevice() {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    // A device whose last reset failed counts as none, so callers need one null test for both
    // cases.
    return device && !device->LastResetFailed() ? device : nullptr;
}

fzgl::CDX11Texture* SceneMainTarget() {
    WorkTexManager* manager = WorkTexManager::Get();
    fzgl::CDX11Texture* main = manager ? manager->MainTarget() : nullptr;
    return main && main->m_surfaces ? main : nullptr;
}

} // namespace

bool HasGraphicsDevice() { return SceneDevice() != nullptr; }

bool BeginSceneRender(std::uint32_t clearFlags, std::uint32_t color, float depth, std::uint32_t stencil) {
    fzgl::CDX11GraphicsDevice* device = SceneDevice();
    // The flag takes BeginScene's result, so after a failed begin EndSceneRender returns without
    // popping or ending. Flags and stencil are cut to their low 8 bits: 0x101 reaches the device
    // as 0x01.
    g_sceneBegun = device && device->BeginScene(static_cast<std::uint8_t>(clearFlags), color, depth,
                                                static_cast<std::uint8_t>(stencil));
    if (g_sceneBegun && SceneMainTarget()) PushMainTarget(clearFlags, color, depth, stencil);
    return g_sceneBegun;
}

void EndSceneRender() {
    fzgl::CDX11GraphicsDevice* device = SceneDevice();
    if (!device || !g_sceneBegun) return;
    // The main target's set comes off before the copy, which reads that target as a texture, and
    // the copy has to draw before EndScene closes the scene.
    if (SceneMainTarget()) {
        PopRenderTargets(kMainTargetPopFlags);
        CopyMainTargetToBackBuffer();
    }
    device->EndScene(1);
    g_sceneBegun = false;
}

bool PushMainTarget(std::uint32_t clearFlags, std::uint32_t color, float depth, std::uint32_t stencil) {
    // True here means that nothing failed, not that a set was pushed: g_nesting is unchanged, so a
    // caller must not pop on this answer alone.
    if (!SceneMainTarget()) return true;
    return PushRenderTargets(nullptr, SceneDevice() ? SceneDevice()->GetBackBufferDepthSurface() : nullptr, 1, 1,
                             clearFlags, color, depth, stencil);
}

namespace {

// Null targets stand for the main target's one-entry list when there is one.
fzgl::CDX11Surface* const* MainTargetList(fzgl::CDX11Surface* const* targets, fzgl::CDX11Surface** mainList,
                                          std::uint32_t* count) {
    if (targets) return targets;
    fzgl::CDX11Texture* main = SceneMainTarget();
    if (!main) return nullptr;
    // The count is replaced along with the list, so a caller's larger count cannot run past the
    // single entry.
    mainList[0] = main->m_surfaces;
    *count = 1;
    return mainList;
}

} // namespace

bool PushRenderTargets(fzgl::CDX11Surface* const* targets, fzgl::CDX11Surface* depth, std::uint32_t count,
                       std::uint8_t clear, std::uint32_t clearFlags, std::uint32_t color, float clearDepth,
                       std::uint32_t stencil) {
    fzgl::CDX11GraphicsDevice* device = SceneDevice();
    if (!device) return false;
    fzgl::CDX11Surface* mainList[1] = {nullptr};
    targets = MainTargetList(targets, mainList, &count);
    const bool pushed = device->PushRenderTargetsWithDepth(targets, depth, count, 1,
                                                           static_cast<std::uint8_t>(clear ? clearFlags : 0), color,
                                                           clearDepth, static_cast<std::uint8_t>(stencil));
    // Only a successful push is counted; popping after a failed one would leave the count one too
    // low.
    if (pushed) ++g_nesting;
    return pushed;
}

bool PushRenderTargetsNoDepth(fzgl::CDX11Surface* const* targets, std::uint32_t count, std::uint8_t clear,
                              std::uint32_t clearFlags, std::uint32_t color) {
    fzgl::CDX11GraphicsDevice* device = SceneDevice();
    if (!device) return false;
    fzgl::CDX11Surface* mainList[1] = {nullptr};
    targets = MainTargetList(targets, mainList, &count);
    const bool pushed = device->PushRenderTargets(targets, count, 1, static_cast<std::uint8_t>(clear ? clearFlags : 0),
                                                  color);
    if (pushed) ++g_nesting;
    return pushed;
}

void PopRenderTargets(std::uint32_t flags) {
    fzgl::CDX11GraphicsDevice* device = SceneDevice();
    if (!device) return;
    device->PopRenderTargets(flags);
    --g_nesting;
}

std::int32_t RenderTargetNesting() { return g_nesting; }

// Pushes and pops on the device directly. The PushRenderTargets wrapper would swap the null list
// for the main target, and the picture would be drawn into its own source. For the same reason
// g_nesting does not move here.
void CopyMainTargetToBackBuffer() {
    fzgl::CDX11GraphicsDevice* device = SceneDevice();
    fzgl::CDX11Texture* main = SceneMainTarget();
    if (!device || !main) return;
    // The copy is a picture laid over the whole back buffer: no depth tests or takes it.
    if (!device->PushRenderTargets(nullptr, 1, 1, 0, 0xFF000000u)) return;
    device->SetDefaultRenderStates();
    // The main target's alpha is whatever the 2D pass left (a fade writes its own): the
    // copy replaces the back buffer's pixels rather than blending by it.
    if (device->m_states.blendEnable[0]) {
        // The command word and the cached state change together: when Reserve returns null neither
        // does, so m_states still matches what was sent.
        if (std::uint32_t* p = device->Reserve(1)) {
            p[0] = fzgl::GfxWord(fzgl::kGfxSetBlendEnable, 0);
            device->Commit(p + 1);
            device->m_states.SetBlendEnable(0, false);
        }
    }
    if (device->Begin2D()) {
        device->SetTexture(kPixelStage, 1, nullptr, 0);
        device->SetTexture(kPixelStage, 0, &main->m_binding, 0);
        const std::uint32_t width = GetResolutionWidth(), height = GetResolutionHeight();
        std::int32_t screenWidth = 0, screenHeight = 0;
        plat::GetScreenSize(&screenWidth, &screenHeight);
        // Negative sizes are taken as 0, since casting -1 would give 4294967295.
        const std::int32_t top = LetterboxTop(GameWindow().windowed, width, height,
                                              static_cast<std::uint32_t>(screenWidth > 0 ? screenWidth : 0),
                                              static_cast<std::uint32_t>(screenHeight > 0 ? screenHeight : 0));
        // top is taken in at both ends: 1920 x 1080 with a top of 60 gives {0, 60, 1920, 1020}.
        const std::int32_t rect[4] = {0, top, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height) - top};
        const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        device->DrawRect2DInt(rect, uv, 0xFFFFFFFFu, 0.0f);
        device->End2D();
    }
    // Runs even when Begin2D fails, because the set was already pushed above.
    device->PopRenderTargets(1);
}
