// The effect system's draw side on the main thread: the main draw of a view (the scene
// pass, then the half-resolution offscreen pass), the offscreen targets and what a
// display reset does to them.
#include "game/effect/EffectSystem.h"

#include <algorithm>

#include "engine/core/Resource.h"
#include "engine/effect/draw/EffectDisplayList.h"
#include "engine/effect/draw/EffectSystem.h"
#include "engine/effect/EffectShaderLibrary.h"
#include "engine/effect/GpuParticlePrograms.h"
#include "engine/graphics/Shader.h"
#include "engine/model/HairCommands.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/ShaderStateCommands.h"
#include "game/render/ClusteredShadingMgr.h"
#include "game/render/DeferredRendererEntries.h"
#include "game/render/EffectSceneLights.h"
#include "game/stage/StageEnvMapSet.h"
#include "source/system/GraphicsLock.h"
#include "source/system/Settings.h"

namespace Effect {

namespace {

// Texture format codes: 8-bit RGBA colour, 24-bit depth with stencil.
constexpr std::uint32_t kOffscreenColourFormat = 9, kOffscreenDepthFormat = 5;
// Clear flags of a target push: the colour targets and the depth.
constexpr std::uint8_t kClearColourAndDepth = 0x11;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;
// Colour one and the destination by the source's alpha: the offscreen colour over the
// scene as much as the scene still shows through it.
constexpr std::uint32_t kOffscreenCompositeBlend = 0x840100u;
// The depth decoding of the device's depth texture as drawn: a perspective depth in
// [0, 1] in the first channel.
constexpr std::uint32_t kSceneDepthMode = 3;
// The G-buffer layer with the world normal (n / 2 + 1/2).
constexpr std::uint32_t kGBufferNormalLayer = 1;

std::uint32_t Half(std::uint32_t size) { return size / 2 != 0 ? size / 2 : 1; }

// A buffer the compute passes write and the shading reads.
constexpr std::uint32_t kLightBufferBinds = 136;

} // namespace

// The light output writes the lights where the effects stand, in metres: the range just
// written is brought into the scene's centimetres (centre and radius times 1 / scale, the
// falloff term of a squared distance times the scale's square) before the renderer lists it.
void CEffectSystem::ScaleGpuLights(fzgl::CDX11GraphicsDevice* device, fzgl::CDX11Buffer* const buffers[3],
                                   std::uint32_t first, std::uint32_t count, bool spots) {
    if (m_lightScale == nullptr) {
        m_lightScale = device->CreateComputeShader(fzgl::kGpuParticleLightScaleProgram, fzgl::kGpuParticleLightScaleProgramSize);
        static const char* const kNames[4] = {"nFirst", "nCount", "fScale", "nSpotLights"};
        for (std::uint32_t k = 0; k < 4 && m_lightScale != nullptr; ++k) m_lightScaleHandles[k] = m_lightScale->FindConstant(kNames[k]);
    }
    if (m_lightScale == nullptr) return;
    const float scale = 1.0f / kEffectWorldScale;
    const std::uint32_t spotRecords = spots ? 1u : 0u;
    device->SetComputeProgram(m_lightScale);
    fzgl::hair::PutConstant(device, fzgl::kGfxSetCsConstants, m_lightScaleHandles[0], &first, 1);
    fzgl::hair::PutConstant(device, fzgl::kGfxSetCsConstants, m_lightScaleHandles[1], &count, 1);
    fzgl::hair::PutConstant(device, fzgl::kGfxSetCsConstants, m_lightScaleHandles[2], &scale, 1);
    fzgl::hair::PutConstant(device, fzgl::kGfxSetCsConstants, m_lightScaleHandles[3], &spotRecords, 1);
    fzgl::hair::PutComputeUav(device, 0, buffers[0]);
    fzgl::hair::PutComputeUav(device, 1, buffers[1]);
    device->RecordDispatch((count + 63) / 64, 1, 1);
    fzgl::hair::PutComputeUav(device, 0, nullptr);
    fzgl::hair::PutComputeUav(device, 1, nullptr);
    device->SetComputeProgram(nullptr);
}

std::uint32_t CEffectSystem::AppendGpuLights(fzgl::CDX11Buffer* const buffers[3], std::uint32_t first,
                                             std::uint32_t room) {
    return AppendLightOutput(false, buffers, first, room);
}

std::uint32_t CEffectSystem::AppendGpuSpotLights(fzgl::CDX11Buffer* const buffers[3], std::uint32_t first,
                                                 std::uint32_t room) {
    return AppendLightOutput(true, buffers, first, room);
}

std::uint32_t CEffectSystem::AppendLightOutput(bool spots, fzgl::CDX11Buffer* const buffers[3], std::uint32_t first,
                                               std::uint32_t room) {
    fzgl::CDX11EffectDisplayList* list = m_lists[0][0];
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (m_engine == nullptr || list == nullptr || device == nullptr || room == 0) return 0;
    // One scatter pair a light of the larger of the renderer's two lists, which both kinds
    // write in turn (nothing reads them back).
    constexpr std::uint32_t kScatterPairs = CClusteredShadingMgr::kPointLightsPerFrame;
    const std::uint32_t lights = spots ? CClusteredShadingMgr::kSpotLightsPerFrame : kScatterPairs;
    if (m_lightScatter == nullptr)
        m_lightScatter = device->CreateRawBuffer(nullptr, 8ull * kScatterPairs, 0, kLightBufferBinds, false);
    if (m_lightScatter == nullptr) return 0;
    const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{first} + room, lights);
    const std::uint32_t written =
        spots ? m_engine->RecordGpuLightOutputB(list, buffers[0], buffers[1], buffers[2], nullptr, first, m_lightScatter,
                                                static_cast<std::uint32_t>(end))
              : m_engine->RecordGpuLightOutputA(list, buffers[0], buffers[1], buffers[2], nullptr, first, m_lightScatter,
                                                static_cast<std::uint32_t>(end));
    if (written != 0) {
        ScaleGpuLights(device, buffers, first, written, spots);
        // The report's figures are the point lists'.
        if (!spots) m_gpuLightFrames.fetch_add(1, std::memory_order_relaxed);
        if (!spots && written > m_gpuLightPeak.load(std::memory_order_relaxed))
            m_gpuLightPeak.store(written, std::memory_order_relaxed);
    }
    return written;
}

void CEffectSystem::SetScreenEffectActive(std::uint32_t view, bool on) {
    if (view < 2) m_screenEffect[view].store(on ? 1 : 0, std::memory_order_relaxed);
}

// The frame's first point (the effect pass) takes the switch; the screen-effect point
// after it draws by what was taken.
void CEffectSystem::DrawEffectsWithScreenEffect(std::uint32_t view) {
    if (view < 2 && m_drawScreenEffect[view] != 0) DrawEffects(view);
}

void CEffectSystem::DrawEffectsWithoutScreenEffect(std::uint32_t view) {
    if (view >= 2) return;
    m_drawScreenEffect[view] = IsScreenEffectActive(view) ? 1 : 0;
    if (m_drawScreenEffect[view] == 0) DrawEffects(view);
}

void CEffectSystem::SetSceneDepth(fzgl::CDX11Texture* depth, fzgl::CDX11Texture* normal, std::uint32_t view) {
    // The pass shaders' soft passes fade their particles where they near that depth (the
    // effects write no depth, so the texture is only read while they draw).
    for (fzgl::CFZGLEffectShader* shader : m_shaders)
        if (shader != nullptr && shader->m_depthTexture != depth) shader->SetDepthTexture(depth, kSceneDepthMode, nullptr, false, false);
    fzgl::CDX11EffectDisplayList* list = view < kViews ? m_lists[view][0] : nullptr;
    if (m_engine == nullptr || list == nullptr) return;
    // The step may be opening its next frame while this thread draws: the camera is
    // copied from the frame the draw takes, under that frame's claim.
    fzgl::S_CAMERA camera{};
    const bool framed = depth != nullptr && list->CopyDrawableCamera(&camera);
    m_engine->SetDepthBuffer(framed ? depth : nullptr, framed ? normal : nullptr, framed ? &camera : nullptr,
                             framed ? kSceneDepthMode : 0, nullptr, nullptr, false);
}

bool CEffectSystem::DrawGroup(std::uint32_t group, std::uint32_t view, fzgl::CFZGLEffectShader* shader) {
    // The lit passes light the effects by the scene's lights of the frame drawn; without
    // a draw frame they take the scene context's, as a preview's draw has them.
    SEffectSceneLights lights;
    const bool lit = BuildEffectSceneLights(view, &lights);
    const fzgl::S_EFFECT_LIGHT_RECORD record{lights.entries, lights.counts, 0};
    if (!m_engine->DrawDisplayList(m_lists[view][group], shader, lit ? &record : nullptr, nullptr, nullptr)) return false;
    m_groupDraws[group].fetch_add(1, std::memory_order_relaxed);
    return true;
}

void CEffectSystem::DrawEffects(std::uint32_t view) {
    if (view >= kViews || m_lists[view][0] == nullptr || m_engine == nullptr) return;
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    // The GPU particles collide with the scene drawn so far: the effects come after the
    // opaque and translucent passes, which leave the depth as the player sees it.
    // The bouncing ones turn off the surface's normal, the renderer's G-buffer normal
    // layer (the opaque pass wrote it this frame; without a renderer there is none and
    // the bounce is not run).
    SetSceneDepth(device != nullptr ? device->DepthTexture() : nullptr, GetGBufferSurface(kGBufferNormalLayer), view);
    BindSceneCopy(view, device);
    if (DrawGroup(0, view, m_shaders[0])) m_drawnFrames.fetch_add(1, std::memory_order_relaxed);
    DrawOffscreenGroup(view, device);
}

void CEffectSystem::BindSceneCopy(std::uint32_t view, fzgl::CDX11GraphicsDevice* device) {
    if (m_sceneCopy == nullptr || m_sceneCopy->m_surfaces == nullptr || device == nullptr) return;
    // The effects draw into the scene's colour target, which a pass cannot sample while
    // it is drawn into: the distorting passes read the copy target. With the view's
    // screen effect the copy is the scene before any effect, taken here; otherwise each
    // shader takes it itself at its first distorting pass of a draw, so a frame without
    // one copies nothing.
    const bool before = m_drawScreenEffect[view] != 0;
    if (before) {
        const fzgl::S_RENDER_TARGET_ENTRY* scene = device->CurrentEntry();
        if (scene != nullptr && scene->count != 0) {
            const std::int32_t x = scene->viewport[0], y = scene->viewport[1];
            const std::int32_t w = std::min<std::int32_t>(scene->viewport[2], static_cast<std::int32_t>(m_sceneCopy->m_binding.m_width));
            const std::int32_t h = std::min<std::int32_t>(scene->viewport[3], static_cast<std::int32_t>(m_sceneCopy->m_binding.m_height));
            const std::int32_t source[4] = {x, y, x + w, y + h}, destination[4] = {0, 0, w, h};
            if (w > 0 && h > 0) {
                device->CopySurfaceRect(0, source, m_sceneCopy->m_surfaces, destination);
                ++m_sceneCopies;
            }
        }
    }
    const std::uint32_t mode = before ? 0u : 1u;
    for (fzgl::CFZGLEffectShader* shader : m_shaders)
        if (shader != nullptr && (shader->m_sceneTexture != m_sceneCopy || shader->m_sceneCopyMode != mode))
            shader->SetSceneTexture(m_sceneCopy, mode, nullptr, false);
}

void CEffectSystem::DrawSecondaryEffectPass(std::uint32_t view) {
    if (view >= kViews || m_lists[view][1] == nullptr || m_engine == nullptr) return;
    // Nothing recorded for the frame about to be drawn: the group had no ids.
    if (m_lists[view][1]->CurrentFrame().state.load(std::memory_order_acquire) != fzgl::kEffectFrameRegistered) return;
    (void)DrawGroup(1, view, m_shaders[0]);
}

void CEffectSystem::DrawOffscreenGroup(std::uint32_t view, fzgl::CDX11GraphicsDevice* device) {
    m_offscreenDrawn = 0;
    fzgl::CDX11EffectDisplayList* list = m_lists[view][2];
    if (device == nullptr || list == nullptr || m_offscreenColour == nullptr || m_offscreenDepth == nullptr ||
        m_offscreenColour->m_surfaces == nullptr || m_offscreenDepth->m_surfaces == nullptr)
        return;
    const bool recorded = list->CurrentFrame().state.load(std::memory_order_acquire) == fzgl::kEffectFrameRegistered;
    // Without group-2 ids the targets are cleared only when they may hold something
    // (made or remade, or drawn into by the last pass): each clear re-targets the
    // device, and a clear of targets already empty would change nothing.
    if (!recorded && !m_offscreenStale) return;
    // The scene's viewport the composite covers, taken before the offscreen targets
    // replace it.
    const fzgl::S_RENDER_TARGET_ENTRY* scene = device->CurrentEntry();
    const std::int32_t rect[4] = {scene != nullptr ? scene->viewport[0] : 0, scene != nullptr ? scene->viewport[1] : 0,
                                  scene != nullptr ? scene->viewport[0] + scene->viewport[2] : 0,
                                  scene != nullptr ? scene->viewport[1] + scene->viewport[3] : 0};
    fzgl::CDX11Surface* colour[1] = {m_offscreenColour->m_surfaces};
    // Opaque black: the colour the effects add and, in alpha, how much of the scene
    // still shows through them.
    if (!device->PushRenderTargetsWithDepth(colour, m_offscreenDepth->m_surfaces, 1, 1, kClearColourAndDepth, kOpaqueBlack,
                                            1.0f, 0))
        return;
    ++m_offscreenClears;
    m_offscreenStale = false;
    // The group's list keeps the offscreen rows of its blend states (set when made).
    const bool drew = recorded && DrawGroup(2, view, m_shaders[1]);
    device->PopRenderTargets(0);
    if (!drew) return;
    m_offscreenDrawn = 1;
    m_offscreenStale = true;
    if (rect[2] <= rect[0] || rect[3] <= rect[1]) return;
    // The composite: the scene times the effects' transparency, plus their colour.
    const fzgl::S_RENDER_STATE_MIRROR saved = device->m_states;
    fzgl::CDX11HLPixelShader* savedCustom2D = device->m_customPixelShader2D;
    fzgl::RecordDepthWrite(device, false);
    fzgl::RecordAlphaTest(device, false);
    fzgl::RecordBlendEnable(device, 0, true);
    fzgl::SetBlendStateAllTargetsCached(device, kOffscreenCompositeBlend);
    if (device->Begin2D()) {
        device->Set2DPixelShader(nullptr);
        device->SetTexture(fzgl::kGfxPixelStage, 0, &m_offscreenColour->m_binding, m_offscreenColour->m_binding.FormatKind());
        const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        device->DrawRect2DInt(rect, uv, 0xFFFFFFFFu, 0.0f);
        device->SetTexture(fzgl::kGfxPixelStage, 0, nullptr, 0);
        device->End2D();
    }
    device->RestoreRenderStates(saved, savedCustom2D);
}

bool CEffectSystem::CreateRenderTargets(std::uint32_t screenWidth, std::uint32_t screenHeight) {
    ReleaseRenderTargets();
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr) return false;
    const std::uint32_t w = Half(screenWidth), h = Half(screenHeight);
    LockGraphics();
    m_offscreenColour = device->CreateRenderTexture(w, h, 1, kOffscreenColourFormat, 0, 0);
    m_offscreenDepth = device->CreateRenderTexture(w, h, 1, kOffscreenDepthFormat, 0, 0);
    // The scene copy the distorting passes sample, at the screen's size (none: they read
    // the stage's environment map their load bound).
    m_sceneCopy = device->CreateRenderTexture(screenWidth, screenHeight, 1, kOffscreenColourFormat, 0, 0);
    UnlockGraphics();
    m_offscreenStale = true;
    if (m_offscreenColour != nullptr && m_offscreenDepth != nullptr) return true;
    ReleaseRenderTargets();
    return false;
}

void CEffectSystem::ReleaseRenderTargets() {
    if (m_sceneCopy != nullptr)
        for (fzgl::CFZGLEffectShader* shader : m_shaders)
            if (shader != nullptr && shader->m_sceneTexture == m_sceneCopy) {
                shader->SetSceneTexture(nullptr, 0, nullptr, false);
                BindStageEnvMap(0, shader);
            }
    for (fzgl::CDX11Texture** target : {&m_offscreenColour, &m_offscreenDepth, &m_sceneCopy}) {
        if (*target != nullptr) fzgl::ReleaseRefLocked(*target);
        *target = nullptr;
    }
    m_offscreenDrawn = 0;
}

void CEffectSystem::ReleasePassShaderInputs() {
    // The reset makes the depth texture again: the old one is not held past it.
    SetSceneDepth(nullptr, nullptr);
    if (m_passShaderEntries[0] == kNoPassShader && m_passShaderEntries[1] == kNoPassShader) return;
    for (fzgl::CFZGLEffectShader* shader : m_shaders)
        if (shader != nullptr) shader->SetSceneTexture(nullptr, 0, nullptr, false);
}

void CEffectSystem::RebuildScreenTargets(std::uint32_t screenWidth, std::uint32_t screenHeight) {
    ReregisterWithRenderManager();
    // The scene input the shaders lost before the rebuild: view 0's environment map,
    // which their load bound, until the screen target set gives them the scene's copy.
    for (fzgl::CFZGLEffectShader* shader : m_shaders)
        if (shader != nullptr) BindStageEnvMap(0, shader);
    // Targets made at the old size would keep it after a resolution change.
    if (m_offscreenColour != nullptr || m_offscreenDepth != nullptr) (void)CreateRenderTargets(screenWidth, screenHeight);
}

void DrawEffectsWithScreenEffect(std::uint32_t view) {
    if (CEffectSystem* system = GetEffectSystem()) system->DrawEffectsWithScreenEffect(view);
}

void DrawEffectsWithoutScreenEffect(std::uint32_t view) {
    if (CEffectSystem* system = GetEffectSystem()) system->DrawEffectsWithoutScreenEffect(view);
}

void DrawSecondaryEffectPass(std::uint32_t view) {
    if (CEffectSystem* system = GetEffectSystem()) system->DrawSecondaryEffectPass(view);
}

void CreateEffectRenderTargets() {
    if (CEffectSystem* system = GetEffectSystem()) (void)system->CreateRenderTargets(GetResolutionWidth(), GetResolutionHeight());
}

void ReleaseEffectRenderTargets() {
    if (CEffectSystem* system = GetEffectSystem()) system->ReleaseRenderTargets();
}

bool IsOffscreenDrawn() {
    const CEffectSystem* system = GetEffectSystem();
    return system != nullptr && system->IsOffscreenDrawn();
}

fzgl::CDX11Texture* GetOffscreenColourTarget() {
    const CEffectSystem* system = GetEffectSystem();
    return system != nullptr ? system->GetOffscreenColourTarget() : nullptr;
}

fzgl::CDX11Texture* GetOffscreenDepthTarget() {
    const CEffectSystem* system = GetEffectSystem();
    return system != nullptr ? system->GetOffscreenDepthTarget() : nullptr;
}

void RefreshEffectScreenTargets() {
    if (CEffectSystem* system = GetEffectSystem()) system->ReleasePassShaderInputs();
}

void RebuildEffectScreenTargets() {
    if (CEffectSystem* system = GetEffectSystem()) system->RebuildScreenTargets(GetResolutionWidth(), GetResolutionHeight());
}

} // namespace Effect
