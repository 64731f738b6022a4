// The screen-space passes of the deferred renderer: the local reflection traced over the
// scene's depth, normals and colour into a six-level target and added to the lit image,
// and the horizon-based ambient occlusion computed from the depth and multiplied into
// the normal layer's light share, which the deferred shading reads as the pixel's
// exposure. Each pass is skipped while its switch is 3 or its setting says off, and a
// push or a shader that does not begin skips it for the frame.
#include "game/render/ClusteredShadingMgr.h"

#include "engine/graphics/Figure.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/model/Camera.h"
#include "engine/shader/AmbientOcclusionShader.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"
#include "game/main/ExhibitionManager.h"
#include "game/render/ReflectionShaders.h"
#include "game/render/RenderManager.h"
#include "source/system/DepthTexManager.h"
#include "source/system/GraphicsLock.h"
#include "source/system/Settings.h"
#include "source/system/WorkTexManager.h"

namespace {

constexpr std::uint32_t kR32Float = 2;
constexpr std::uint32_t kB8G8R8A8 = 1;
constexpr std::uint64_t kSamplerLow11 = 0x07FF;
// The built-in 2D program that copies its texture 0.
constexpr std::uint32_t kBuiltinCopy2D = 3;
// The merge adds the trace's colour under its weight: one plus one.
constexpr std::uint32_t kMergeBlendWord = 0x111100;
constexpr std::uint32_t kStencilEqual = 2;
constexpr std::uint32_t kPopColour = 1;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

template <class T>
void ReleaseTexture(T*& texture) {
    if (texture != nullptr) fzgl::ReleaseRefLocked(texture);
    texture = nullptr;
}

void SetTextureResource(fzgl::CShader* shader, std::uint32_t id, fzgl::CDX11Texture* texture) {
    shader->SetResource(id, texture != nullptr ? &texture->m_binding : nullptr, texture);
}

// With no depth the target may be of another size than the frame (the reduced occlusion
// target); with depth it is the current set's.
bool PushOne(fzgl::CDX11GraphicsDevice* device, fzgl::CDX11Texture* target, bool withDepth) {
    if (target == nullptr || target->m_surfaces == nullptr) return false;
    fzgl::CDX11Surface* surfaces[1] = {target->m_surfaces};
    return withDepth ? device->PushRenderTargetsWithDepth(surfaces, nullptr, 1, 1, 0, 0, 1.0f, 0)
                     : device->PushRenderTargets(surfaces, 1, 1, 0, 0);
}

// Level `level` of a mipped target as its own surface.
bool PushLevel(fzgl::CDX11GraphicsDevice* device, fzgl::CDX11Texture* target, std::uint32_t level) {
    if (target == nullptr || target->m_surfaces == nullptr || level >= target->m_binding.MipCount()) return false;
    fzgl::CDX11Surface* surfaces[1] = {&target->m_surfaces[level]};
    return device->PushRenderTargets(surfaces, 1, 1, 0, 0);
}

// Every pass of a full-screen shader as a four-vertex strip over the plane figure.
bool DrawEveryPass(fzgl::CShader* shader, fzgl::CFigurePlane* plane) {
    if (!shader->Begin()) return false;
    for (std::uint32_t p = 0; p < shader->GetPassCount(); ++p) {
        if (!shader->BeginPass(p)) continue;
        shader->Apply();
        (void)plane->Draw();
        shader->ResetPass();
        shader->EndPass();
    }
    shader->End();
    return true;
}

// A texture on the 2D pass's pixel stage through its own view (null unbinds).
void BindPixelTexture(fzgl::CDX11GraphicsDevice* device, std::uint32_t slot, fzgl::CDX11Texture* texture) {
    fzgl::S_TEXTURE_BINDING* binding = texture != nullptr ? &texture->m_binding : nullptr;
    device->SetTexture(fzgl::kGfxPixelStage, slot, binding, binding != nullptr ? binding->FormatKind() : 0);
}

// The depth and stencil the G-buffer pass wrote: the current set's, as the deferred
// shading reads its stencil classes from it.
fzgl::CDX11Surface* DeviceDepthSurface(fzgl::CDX11GraphicsDevice* device) {
    const fzgl::S_RENDER_TARGET_ENTRY* current = device->CurrentEntry();
    return current != nullptr ? current->depth : nullptr;
}

} // namespace

void CClusteredShadingMgr::CreateReflectionTargets(std::uint32_t width, std::uint32_t height, bool reduced) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr) return;
    const std::uint32_t w = reduced ? width / 2 : width, h = reduced ? height / 2 : height;
    LockGraphics();
    if (w != 0 && h != 0) {
        m_reflectionHalf = device->CreateRenderTexture(w, h, 1, kR32Float, 0, 0);
        if (m_reflectionHalf != nullptr) {
            m_reflectionHalf->SelectColorSpaceView(0);
            m_reflectionHalf->m_binding.m_samplerWord &= ~kSamplerLow11;
        }
        m_reflectionLevels = device->CreateRenderTexture(w, h, kReflectionLevels, kB8G8R8A8, 0, 1);
        if (m_reflectionLevels != nullptr) {
            m_reflectionLevels->SelectColorSpaceView(1);
            std::uint64_t& word = m_reflectionLevels->m_binding.m_samplerWord;
            word = (word & 0xFA11u) | 0x211u;
            for (std::uint32_t k = 0; k < kReflectionLevels; ++k) {
                m_reflectionLevelViews[k] = device->CloneTexture(m_reflectionLevels);
                if (m_reflectionLevelViews[k] != nullptr) (void)m_reflectionLevelViews[k]->SetMipRange(k, k);
            }
        }
    }
    m_reflectionFallback = device->CreateRenderTexture(1, 1, 1, kB8G8R8A8, 0, 0);
    UnlockGraphics();
    if (m_reflectionFallback != nullptr) m_reflectionFallback->SelectColorSpaceView(0);
}

void CClusteredShadingMgr::CreateAmbientOcclusionTargets(std::uint32_t width, std::uint32_t height, bool reduced) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr || width == 0 || height == 0 || m_occlusionFormat == screenspace::kOwnFormat) return;
    const std::uint32_t k = reduced ? 3 : 2;
    const std::uint32_t f = m_occlusionFormat;
    LockGraphics();
    m_occlusionDepths[0] = device->CreateRenderTexture(width, height, 1, kR32Float, 0, 0);
    m_occlusionDepths[1] = device->CreateRenderTexture(width / k, height / k, 1, kR32Float, 0, 0);
    m_occlusionIntermediates[0] = device->CreateRenderTexture(width, height, 1, f, 0, 0);
    m_occlusionIntermediates[1] = device->CreateRenderTexture(width / k, height / k, 1, f, 0, 0);
    m_occlusionTargets[0] = device->CreateRenderTexture(width, height, 1, f, 0, 0);
    m_occlusionTargets[1] = device->CreateRenderTexture(width, height / k, 1, f, 0, 0);
    m_occlusionTargets[2] = device->CreateRenderTexture(width, height, 1, f, 0, 0);
    m_occlusionNoise = fzgl::CHorizonBasedAmbientOcclusionShader::CreateNoiseTexture(device);
    UnlockGraphics();
    // Each is read as it was written: the linear view.
    for (fzgl::CDX11Texture* t : {m_occlusionDepths[0], m_occlusionDepths[1], m_occlusionIntermediates[0],
                                  m_occlusionIntermediates[1], m_occlusionTargets[0], m_occlusionTargets[1],
                                  m_occlusionTargets[2]})
        if (t != nullptr) t->SelectColorSpaceView(0);
    if (m_occlusionTargets[2] != nullptr) m_occlusionTargets[2]->m_binding.m_samplerWord &= ~kSamplerLow11;
    // Without its full-size chain the occlusion has nothing to draw into: off for the
    // renderer's life rather than drawn into surfaces that were never made.
    if (m_occlusionDepths[0] == nullptr || m_occlusionIntermediates[0] == nullptr || m_occlusionTargets[0] == nullptr ||
        m_occlusionTargets[2] == nullptr)
        m_ambientOcclusionSwitch = kSwitchOff;
}

void CClusteredShadingMgr::ReleaseScreenSpaceTargets() {
    m_mergedReflection = nullptr;
    for (std::uint32_t k = kReflectionLevels; k-- > 0;) ReleaseTexture(m_reflectionLevelViews[k]);
    ReleaseTexture(m_reflectionLevels);
    ReleaseTexture(m_reflectionHalf);
    ReleaseTexture(m_reflectionFallback);
    for (fzgl::CDX11Texture*& t : m_occlusionTargets) ReleaseTexture(t);
    for (fzgl::CDX11Texture*& t : m_occlusionIntermediates) ReleaseTexture(t);
    for (fzgl::CDX11Texture*& t : m_occlusionDepths) ReleaseTexture(t);
    ReleaseTexture(m_occlusionNoise);
}

void CClusteredShadingMgr::SetScreenSpaceRecords(std::uint32_t view, const screenspace::SReflectionRecord& reflection,
                                                 const screenspace::SOcclusionRecord& occlusion) {
    if (view >= 2) return;
    m_reflectionRecords[view] = reflection;
    m_occlusionRecords[view] = occlusion;
}

void CClusteredShadingMgr::RenderReflection(std::uint32_t view) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    auto* trace = static_cast<CRealtimeLocalReflectionShader*>(m_passShaders[kReflectionPass]);
    if (device == nullptr || trace == nullptr || m_reflectionSwitch == kSwitchOff || m_planeFigure == nullptr ||
        trace->m_stateManager == nullptr || view >= 2)
        return;
    const std::uint32_t setting = GameSettings().Get(SettingId::RLR);
    if (!screenspace::ApplyReflectionRecord(*trace, m_reflectionRecords[view], setting)) return;
    const WorkTexManager* work = WorkTexManager::Get();
    fzgl::CDX11Texture* scene = work != nullptr ? work->Slot(1) : nullptr;
    const fzgl::S_CAMERA* camera = ScreenPassCamera(view);
    if (scene == nullptr || camera == nullptr || m_reflectionHalf == nullptr || m_reflectionLevels == nullptr) return;
    // 1. The device's depth, reduced into the half-size target the trace marches over.
    if (DepthTexManager* depth = DepthTexManager::Get()) depth->CopyDepthTo(m_reflectionHalf);
    SetTextureResource(trace, 128, m_reflectionHalf);
    SetTextureResource(trace, 129, scene);
    SetTextureResource(trace, 130, m_gbufferSurfaces[1]);
    // 2. The trace into level 0.
    const fzgl::S_RENDER_STATE_MIRROR saved = device->m_states;
    fzgl::CDX11HLPixelShader* savedCustom2D = device->m_customPixelShader2D;
    if (PushLevel(device, m_reflectionLevels, 0)) {
        fzgl::RecordBlendEnable(device, 0, false);
        fzgl::RecordAlphaTest(device, false);
        fzgl::RecordDepthWrite(device, false);
        fzgl::RecordDepthTest(device, false);
        fzgl::S_SCENE_VIEW_BLOCK block;
        block.m_camera = camera;
        trace->m_stateManager->SetSceneContext(&block);
        if (DrawEveryPass(trace, m_planeFigure)) ++m_screenSpacePasses[kTracePass];
        trace->m_stateManager->SetSceneContext(nullptr);
        device->PopRenderTargets(kPopColour);
    }
    // 3. Each smaller level from the one above it.
    for (std::uint32_t level = 1; level < kReflectionLevels; ++level) {
        fzgl::CDX11Texture* above = m_reflectionLevelViews[level - 1];
        if (above == nullptr || !PushLevel(device, m_reflectionLevels, level)) continue;
        if (device->Begin2D()) {
            BindPixelTexture(device, 0, above);
            device->Set2DPixelShader(nullptr, kBuiltinCopy2D);
            const fzgl::CDX11Surface& surface = m_reflectionLevels->m_surfaces[level];
            const std::int32_t rect[4] = {0, 0, static_cast<std::int32_t>(surface.m_width),
                                          static_cast<std::int32_t>(surface.m_height)};
            const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
            device->DrawRect2DInt(rect, uv, kWhite, 0.0f);
            BindPixelTexture(device, 0, nullptr);
            device->End2D();
        }
        device->PopRenderTargets(kPopColour);
    }
    m_reflectionLevels->m_binding.m_samplerWord &= ~static_cast<std::uint64_t>(0xF0000000u);
    device->RestoreRenderStates(saved, savedCustom2D);
}

void CClusteredShadingMgr::MergeReflection(std::uint32_t view) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    // The switch the next frame's trace reads. The levels are merged only while this
    // frame's trace ran too: a switch turned on here finds them untraced (or holding an
    // old stage's picture), so that frame still reads the black target. The reflection
    // setting at off traces nothing either: the levels keep the last picture traced
    // before it was turned off, which would stay frozen on the screen.
    const bool traced = !screenspace::MergeReadsFallback(m_reflectionSwitch) &&
                        GameSettings().Get(SettingId::RLR) < screenspace::kSettingOff;
    screenspace::SReflectionPermit permit;
    permit.exhibitionDrawing = CExhibitionManager::IsDrawing();
    // The showcase's mode and state words: its one-view pictures of view 0 have no
    // reflection while anything is shown.
    if (const CExhibitionManager* showcase = CExhibitionManager::GetInstance()) {
        permit.exhibitionStatus[0] = static_cast<std::int32_t>(showcase->GetMode());
        permit.exhibitionStatus[1] = showcase->GetState();
    }
    permit.stageExists = m_stagePermits.exists;
    permit.stagePermit = m_stagePermits.reflection != 0 ? 1 : 0;
    m_reflectionSwitch = screenspace::NextReflectionSwitch(m_reflectionSwitch, permit);
    fzgl::CShader* merge = m_passShaders[kReflectionMergePass];
    if (device == nullptr || merge == nullptr || m_planeFigure == nullptr || merge->m_stateManager == nullptr) return;
    const fzgl::S_CAMERA* camera = ScreenPassCamera(view);
    const fzgl::S_RENDER_TARGET_ENTRY* current = device->CurrentEntry();
    if (camera == nullptr || current == nullptr || current->count == 0 || current->colors[0] == nullptr) return;
    fzgl::CDX11Texture* reflection =
        !traced || screenspace::MergeReadsFallback(m_reflectionSwitch) ? m_reflectionFallback : m_reflectionLevels;
    if (reflection == nullptr || reflection->m_surfaces == nullptr) return;
    // The fallback reads as no reflection at all (black under a weight of 0), and the
    // merge only adds: while no stage permits reflection the merge binds it and draws
    // nothing, rather than a full-screen pass over every lit pixel that changes none.
    if (reflection == m_reflectionFallback) {
        SetTextureResource(merge, 6, reflection);
        m_mergedReflection = reflection;
        return;
    }
    const fzgl::S_RENDER_STATE_MIRROR saved = device->m_states;
    fzgl::CDX11HLPixelShader* savedCustom2D = device->m_customPixelShader2D;
    fzgl::CDX11Surface* targets[1] = {current->colors[0]};
    if (!device->PushRenderTargetsWithDepth(targets, DeviceDepthSurface(device), 1, 1, 0, 0, 1.0f, 0)) return;
    if (const CRenderManager* frames = GetFrameSource()) frames->ApplyFrameViewport(view);
    fzgl::RecordColorWrite(device, 0, 7, true);
    fzgl::RecordBlendEnable(device, 0, true);
    fzgl::SetBlendStateAllTargetsCached(device, kMergeBlendWord);
    SetTextureResource(merge, 6, reflection);
    m_mergedReflection = reflection;
    fzgl::S_SCENE_VIEW_BLOCK block;
    block.m_camera = camera;
    // The two stencil classes the reflection falls on.
    constexpr std::uint32_t kClasses[2][2] = {{1, 3}, {2, 3}};
    bool drawn = false;
    for (const auto& c : kClasses) {
        SetStencilTest(true, kStencilEqual, c[0], c[1]);
        drawn = DrawScreenPasses(device, merge, block) || drawn;
        fzgl::RecordBlendEnable(device, 0, true);
    }
    SetStencilTest(false, 0, 0, 0);
    if (drawn) ++m_screenSpacePasses[kMergePass];
    device->PopRenderTargets(kPopColour);
    device->RestoreRenderStates(saved, savedCustom2D);
}

void CClusteredShadingMgr::RenderAmbientOcclusion(std::uint32_t view) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    auto* shader = static_cast<fzgl::CHorizonBasedAmbientOcclusionShader*>(m_passShaders[kAmbientOcclusionPass]);
    if (device == nullptr || shader == nullptr || m_ambientOcclusionSwitch == kSwitchOff || view >= 2 ||
        m_occlusionTargets[2] == nullptr || shader->m_stateManager == nullptr)
        return;
    const screenspace::SOcclusionRecord& record = m_occlusionRecords[view];
    const screenspace::SOcclusionResolution resolution =
        screenspace::ReduceOcclusionResolution(record.pixelSize, GameSettings().Get(SettingId::HBAO));
    if (!resolution.draw) return;
    const fzgl::S_CAMERA* camera = ScreenPassCamera(view);
    if (camera == nullptr) return;
    // The full-resolution chain: the depth read as it is, the occlusion, then the two
    // blur halves, the second into the result.
    shader->SetDepthTexture(m_depthSurface);
    shader->SetMaskTexture(m_gbufferSurfaces[1]);
    shader->UsePrePassA(0);
    shader->SetPrePassB(0);
    shader->SetNoiseTexture(m_occlusionNoise, 0);
    shader->SetOcclusionTarget(m_occlusionIntermediates[0]);
    shader->SetBlurTarget(m_occlusionTargets[0]);
    shader->SetRadius(record.radius);
    shader->SetSteps(record.steps != 0 ? record.steps : 1u);
    shader->SetAngleBias(record.angleDegrees * 0.017453292f);
    shader->SetOcclusionA(record.occlusionA);
    shader->SetOcclusionB(record.occlusionB);
    shader->SetBlurSharpness(record.sharpness);
    shader->SetBlurTaps(13, 0);
    if (resolution.pixelSize != shader->m_directions)
        shader->SetDirections(resolution.pixelSize != 0 ? resolution.pixelSize : 1u, 1);
    const fzgl::S_RENDER_STATE_MIRROR saved = device->m_states;
    fzgl::CDX11HLPixelShader* savedCustom2D = device->m_customPixelShader2D;
    if (PushOne(device, m_occlusionTargets[2], false)) {
        fzgl::S_VIEWPORT viewport{};
        device->GetViewport(&viewport);
        shader->SetProjection(*camera, viewport);
        fzgl::RecordBlendEnable(device, 0, false);
        fzgl::RecordDepthTest(device, false);
        fzgl::RecordDepthWrite(device, false);
        fzgl::S_SCENE_VIEW_BLOCK block;
        block.m_camera = camera;
        shader->m_stateManager->SetSceneContext(&block);
        if (shader->Begin()) {
            for (std::uint32_t p = 0; p < shader->GetPassCount(); ++p) {
                if (!shader->BeginPass(p)) continue;
                shader->Apply();
                std::uint32_t x = 0, y = 0, z = 0;
                if (shader->GetComputeDispatch(&x, &y, &z)) {
                    device->RecordDispatch(x, y, z);
                } else if (m_planeFigure != nullptr) {
                    (void)m_planeFigure->Draw();
                }
                shader->ResetPass();
                shader->EndPass();
            }
            shader->End();
            ++m_screenSpacePasses[kOcclusionPass];
        }
        shader->m_stateManager->SetSceneContext(nullptr);
        device->PopRenderTargets(kPopColour);
    }
    device->RestoreRenderStates(saved, savedCustom2D);
}

void CClusteredShadingMgr::ApplyAmbientOcclusion() {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    fzgl::CDX11Texture* normals = m_gbufferSurfaces[1];
    // The layer's own screen-sized copy, of its format, so the copy is a plain one.
    fzgl::CDX11Texture* copy = m_gbufferCopies[1];
    if (device == nullptr || m_ambientOcclusionSwitch == kSwitchOff ||
        GameSettings().Get(SettingId::HBAO) >= screenspace::kSettingOff || m_occlusionComposite == nullptr ||
        copy == nullptr || copy->m_surfaces == nullptr || normals == nullptr || normals->m_surfaces == nullptr ||
        m_occlusionTargets[2] == nullptr)
        return;
    // The normal layer into the copy the composite reads (the composite writes the layer).
    // The layer and the copy are both screen-sized; a smaller layer (the renderer's
    // tests draw small frames) takes the copy's corner of its own size.
    const std::uint32_t w = normals->m_binding.m_width, h = normals->m_binding.m_height;
    const std::uint32_t copyW = copy->m_binding.m_width, copyH = copy->m_binding.m_height;
    if (w == 0 || h == 0 || w > copyW || h > copyH) return;
    const std::int32_t rect[4] = {0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
    if (PushOne(device, normals, false)) {
        device->CopySurfaceRect(0, rect, copy->m_surfaces, rect);
        device->PopRenderTargets(kPopColour);
    }
    const fzgl::S_RENDER_STATE_MIRROR saved = device->m_states;
    fzgl::CDX11HLPixelShader* savedCustom2D = device->m_customPixelShader2D;
    if (!PushOne(device, normals, true)) return;
    if (device->Begin2D()) {
        fzgl::RecordDepthWrite(device, false);
        fzgl::RecordAlphaTest(device, false);
        fzgl::RecordDepthTest(device, false);
        fzgl::RecordBlendEnable(device, 0, false);
        fzgl::RecordColorWrite(device, 0, 7, true);
        SetStencilTest(true, kStencilEqual, 1, 3);
        BindPixelTexture(device, 0, copy);
        BindPixelTexture(device, 1, m_occlusionTargets[2]);
        device->Set2DPixelShader(m_occlusionComposite);
        const float uv[4] = {0.0f, 0.0f, static_cast<float>(w) / static_cast<float>(copyW),
                             static_cast<float>(h) / static_cast<float>(copyH)};
        device->DrawRect2DInt(rect, uv, kWhite, 0.0f);
        BindPixelTexture(device, 0, nullptr);
        BindPixelTexture(device, 1, nullptr);
        device->Set2DPixelShader(nullptr);
        SetStencilTest(false, 0, 0, 0);
        device->End2D();
        ++m_screenSpacePasses[kCompositePass];
    }
    device->PopRenderTargets(kPopColour);
    device->RestoreRenderStates(saved, savedCustom2D);
}
