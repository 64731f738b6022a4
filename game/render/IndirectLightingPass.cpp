// The indirect pass of a view: the light the propagation volume gathered, read at each
// covered pixel of the G-buffer, into the renderer's indirect layer (G-buffer surface 4),
// which the deferred shading then adds. The pass has a layer of its own because the
// normal layer it would otherwise overwrite is what the deferred shading reads the
// normals from. The layer is cleared first, so the pixels the two stencil passes leave
// (and every pixel while no volume was propagated) add nothing.
#include "game/render/ClusteredShadingMgr.h"

#include "engine/graphics/Figure.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/shader/LPVAccessory.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"
#include "game/render/LightPropagationVolumeSystem.h"
#include "game/render/RenderManager.h"
#include "source/system/Settings.h"

namespace {

// (kind, comparison, reference, read mask) of the two passes, in the order they run.
struct SIndirectClass {
    std::uint32_t kind, function, reference, readMask;
};
constexpr SIndirectClass kIndirectClasses[2] = {{1, 2, 1, 3}, {0, 3, 2, 3}};
constexpr std::uint32_t kIndirectFirstGBufferResource = 128;
constexpr std::uint32_t kIndirectDepthResource = 8;
constexpr std::uint8_t kIndirectClearColour = 1;
constexpr std::uint32_t kIndirectPopColour = 1;
// The propagation's blend between cascades: a single cascade gives none.
constexpr float kSingleCascadeBlend = 1.1920929e-5f;
constexpr float kCascadeBlend = 0.1f;
constexpr std::uint32_t kTechniqueRecordBytes = 48;

} // namespace

void CClusteredShadingMgr::BindPropagationInputs() {
    fzgl::CLPVParameter* parameter = m_lpvParameter;
    if (parameter == nullptr) return;
    // Without a volume the light propagated into, the pass reads none (its width is 0);
    // the volume is made by the first frame that propagates.
    const CCascadeLightPropagationVolume* cascade =
        m_lpvEnabled != 0 && m_volumeSystem != nullptr ? m_volumeSystem->GetCascadeVolume() : nullptr;
    const CCombinedPropagationVolume* result =
        cascade != nullptr ? cascade->Volume(CCascadeLightPropagationVolume::kPropagate) : nullptr;
    if (result == nullptr || result->Current(0) == nullptr || cascade->m_snapped == nullptr) {
        parameter->SetVolumeTextureA(nullptr);
        parameter->SetVolumeTextureB(nullptr);
        parameter->SetCurrentView(nullptr);
        parameter->SetVolumeSize(0, 0, 0);
        parameter->SetCascadeLevelCount(0);
        return;
    }
    parameter->SetVolumeTextureA(result->Texture(0));
    parameter->SetVolumeTextureB(result->Texture(3));
    // The buffer this frame's last step wrote (its index flipped onto it).
    parameter->SetCurrentView(&result->Current(0)->m_binding);
    parameter->SetVolumeSize(static_cast<std::int32_t>(cascade->m_width), static_cast<std::int32_t>(cascade->m_height),
                             static_cast<std::int32_t>(cascade->m_depth));
    for (std::uint32_t c = 0; c < cascade->m_cascadeCount && c < 4; ++c)
        parameter->SetCascadeTransforms(c, cascade->m_snapped[c], cascade->m_unsnapped[c]);
    parameter->SetSHBlendRegion(cascade->m_cascadeCount <= 1 ? kSingleCascadeBlend : kCascadeBlend);
    parameter->SetCascadeLevelCount(static_cast<std::int32_t>(cascade->m_cascadeCount));
}

std::uint32_t CClusteredShadingMgr::IndirectTechniqueValue(std::uint32_t shadowSetting) {
    // The higher shadow qualities blend the volume's cells, the low one reads a cell, and
    // with shadows off the bounce light goes with them: none is read.
    switch (shadowSetting) {
    case 0: case 1: return 8;
    case 2: return 1;
    default: return 0;
    }
}

bool CClusteredShadingMgr::SelectTechniqueOfValue(fzgl::CShader* shader, std::uint32_t value) {
    const fzgl::CShaderFile* file = shader != nullptr ? shader->m_shaderFile : nullptr;
    if (file == nullptr) return false;
    const std::uint32_t count = file->GetVariantCount(fzgl::kShaderTechniques);
    const std::uint32_t table = file->GetVariantTable(fzgl::kShaderTechniques);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (file->U32(table + i * kTechniqueRecordBytes) != value) continue;
        if (shader->m_selection[fzgl::kShaderTechniques] != i) shader->SetTechnique(i);
        return true;
    }
    return false;
}

void CClusteredShadingMgr::RenderIndirectLighting(std::uint32_t view) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    fzgl::CDX11Texture* layer = m_gbufferSurfaces[kIndirectLayer];
    if (device == nullptr || layer == nullptr || layer->m_surfaces == nullptr) return;
    const fzgl::S_RENDER_TARGET_ENTRY* current = device->CurrentEntry();
    fzgl::CDX11Surface* depth = current != nullptr ? current->depth : nullptr;
    BindPropagationInputs();
    (void)SelectTechniqueOfValue(m_passShaders[kIndirectPass], IndirectTechniqueValue(GameSettings().Get(SettingId::Shadow)));
    fzgl::CDX11Surface* targets[1] = {layer->m_surfaces};
    if (!device->PushRenderTargetsWithDepth(targets, depth, 1, 1, kIndirectClearColour, 0, 1.0f, 0)) return;
    m_indirectView = view;
    m_indirectWritten = 1;
    if (m_frameSource != nullptr) m_frameSource->ApplyFrameViewport(view);
    fzgl::RecordColorWrite(device, 0, 7, true);
    fzgl::RecordBlendEnable(device, 0, false);
    for (const SIndirectClass& c : kIndirectClasses) {
        SetStencilTest(true, c.function, c.reference, c.readMask);
        DrawIndirectPass(view, c.kind);
    }
    SetStencilTest(false, 0, 0, 0);
    device->PopRenderTargets(kIndirectPopColour);
}

void CClusteredShadingMgr::DrawIndirectPass(std::uint32_t view, std::uint32_t) {
    fzgl::CShader* shader = m_passShaders[kIndirectPass];
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    const CRenderManager* frames = GetFrameSource();
    if (shader == nullptr || device == nullptr || frames == nullptr || m_planeFigure == nullptr ||
        shader->m_stateManager == nullptr)
        return;
    const fzgl::S_CAMERA* camera = ScreenPassCamera(view);
    if (camera == nullptr) return;
    fzgl::S_SCENE_VIEW_BLOCK scene;
    scene.m_camera = camera;
    for (std::uint32_t s = 0; s < kGBufferSurfaces; ++s) {
        fzgl::CDX11Texture* surface = s == kIndirectLayer ? nullptr : m_gbufferSurfaces[s];
        shader->SetResource(kIndirectFirstGBufferResource + s, surface != nullptr ? &surface->m_binding : nullptr,
                            surface);
    }
    shader->SetResource(kIndirectDepthResource, m_depthSurface != nullptr ? &m_depthSurface->m_binding : nullptr,
                        m_depthSurface);
    // The stage's per-view propagation intensity scales the light once the stage answers
    // it (its default record holds 1).
    if (m_lpvParameter != nullptr) m_lpvParameter->SetDiffuseScale(1.0f);
    if (DrawScreenPasses(device, shader, scene)) ++m_indirectPasses;
    for (std::uint32_t s = 0; s < kGBufferSurfaces; ++s) shader->SetResource(kIndirectFirstGBufferResource + s, nullptr, nullptr);
    shader->SetResource(kIndirectDepthResource, nullptr, nullptr);
}

void CClusteredShadingMgr::ClearIndirectLayer() {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    fzgl::CDX11Texture* layer = m_gbufferSurfaces[kIndirectLayer];
    if (device == nullptr || layer == nullptr || layer->m_surfaces == nullptr) return;
    fzgl::CDX11Surface* targets[1] = {layer->m_surfaces};
    if (device->PushRenderTargets(targets, 1, 1, kIndirectClearColour, 0))
        device->PopRenderTargets(kIndirectPopColour);
}
