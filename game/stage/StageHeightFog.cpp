#include "game/stage/StageHeightFog.h"

#include "engine/core/Resource.h"
#include "engine/graphics/Figure.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/RenderStateBlock.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"
#include "game/stage/StageShaderSlots.h"

#include <cmath>

namespace {

constexpr std::uint8_t kFogPixelStage = 2;
const fzgl::S_SHADER_CONSTANT_DESC kAddedNames[1] = {{"vDepthToView", kFogPixelStage, fzgl::kShaderFloat4, 0, 0}};
const fzgl::CShaderConstantTable kExTable{&fzgl::CHeightFogShader::ConstantTable(), CHeightFogShaderEx::kDepthToView, 1,
                                          kAddedNames};

constexpr float kFogEpsilon = 1.1920929e-5f;
// The context's codes: stencil "less or equal", keep; source alpha over inverse source
// alpha, added, for colour and alpha.
constexpr std::uint32_t kStencilLessEqual = 3, kStencilKeep = 0;
constexpr std::uint32_t kFogBlendWord = 0x554400u;
// A pop's flag that copies the depth drawn into the texture's readable resource.
constexpr std::uint32_t kPopCopiesDepth = 0x40000000u;

} // namespace

const fzgl::CShaderConstantTable& CHeightFogShaderEx::ConstantTable() { return kExTable; }

void CHeightFogShaderEx::Apply() {
    fzgl::CShaderConstantSet* set = m_constantSet;
    if (set != nullptr && m_stateManager != nullptr && m_context != nullptr && fzgl::ConstantUsed(set, kDepthToView)) {
        fzgl::S_VIEWPORT viewport{};
        m_context->GetViewport(&viewport);
        const fzgl::S_CAMERA& camera = fzgl::CurrentViewCamera(this);
        const float n = camera.nearDistance, f = camera.farDistance;
        const float tanY = std::tan(camera.fieldOfView * 0.5f);
        const float value[4] = {tanY * camera.aspect, tanY, f * viewport.maxDepth / (n - f),
                                n * f * viewport.maxDepth / (f - n)};
        const bool same = m_depthToViewValid && value[0] == m_depthToView[0] && value[1] == m_depthToView[1] &&
                          value[2] == m_depthToView[2] && value[3] == m_depthToView[3];
        if (!same) {
            for (std::uint32_t i = 0; i < 4; ++i) m_depthToView[i] = value[i];
            m_depthToViewValid = true;
            ++m_depthToViewWrites;
            fzgl::SetConstantVectorCached(set, kDepthToView, m_depthToView);
        }
    }
    fzgl::CHeightFogShader::Apply();
}

fzgl::CShader* CreateStageHeightFogShader(const void* bytes, std::uint64_t size) {
    return MakeStageShaderFromLibrary<CHeightFogShaderEx>(bytes, size, &CHeightFogShaderEx::ConstantTable());
}

bool StageHeightFog::Create(fzgl::CDX11GraphicsDevice* device, fzgl::IMemoryAllocator* allocator) {
    Release();
    for (HeightFogParams& p : params) p = HeightFogParams{};
    if (device == nullptr || allocator == nullptr) return false;
    m_allocator = allocator;
    m_quad = fzgl::CFigurePlane::Create(device, allocator, 0xFF000000u, 2.0f, 2.0f, allocator);
    return m_quad != nullptr;
}

void StageHeightFog::Release() {
    if (m_quad != nullptr) fzgl::ReleaseRefLocked(m_quad);
    m_quad = nullptr;
    m_allocator = nullptr;
}

void StageHeightFog::RefreshDepthCopy(fzgl::CDX11GraphicsDevice* device, fzgl::CDX11Texture* depth) {
    fzgl::CDX11Surface* surface = depth != nullptr ? depth->m_surfaces : nullptr;
    if (device == nullptr || surface == nullptr || surface->m_resolveResource == nullptr) return;
    // The depth alone, kept as it is (no clear), then popped with the copy: the targets
    // before it are bound again.
    if (device->PushDepthTarget(surface, 1, 0, 1.0f, 0)) device->PopRenderTargets(kPopCopiesDepth);
}

bool StageHeightFog::Draws(const HeightFogParams& p) {
    if (!(std::fabs(p.density) > kFogEpsilon) && !std::isnan(p.density)) return false;
    if (std::fabs(p.top - p.bottom) <= kFogEpsilon) return false;
    // Black fog only darkens by nothing; a NaN density is still handed on.
    return std::isnan(p.density) || p.colour[0] != 0.0f || p.colour[1] != 0.0f || p.colour[2] != 0.0f;
}

bool StageHeightFog::Draw(std::uint32_t view, const fzgl::S_CAMERA& camera, CHeightFogShaderEx* shader,
                          fzgl::CDX11Texture* depth) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr || view >= 2) return false;
    // Whatever happens below, the context's states go back as they were.
    fzgl::CRenderStateSaver saved(device);
    const HeightFogParams& p = params[view];
    if (!Draws(p) || shader == nullptr || m_quad == nullptr || shader->m_stateManager == nullptr) return false;
    fzgl::CShaderStateManager* state = shader->m_stateManager;
    fzgl::S_CAMERA sceneCamera = camera;
    fzgl::S_SCENE_VIEW_BLOCK scene;
    scene.m_camera = &sceneCamera;
    state->SetSceneContext(&scene);
    // The values are the same for every pass: set before the shader picks its variant.
    const float eyeY = camera.eye.y;
    shader->SetDepthTexture(depth);
    shader->SetFogRange(true, p.start, p.end > p.start ? p.end : p.start);
    shader->SetFogFlag4(true);
    shader->SetFogLayer(0, true, eyeY + p.bottom, eyeY + p.top, Vector4{p.colour[0], p.colour[1], p.colour[2], p.density});
    // The variant's passes are looked up now: begun first, the passes would bind the
    // programs of the variant the shader held before.
    if (shader->m_flags & fzgl::kShaderFlagResolveParameters) (void)shader->ResolveParameterSet();
    shader->RebuildShaderIfDirty();
    if (!shader->Begin()) {
        shader->SetDepthTexture(nullptr);
        state->SetSceneContext(nullptr);
        return false;
    }
    fzgl::RecordDepthWrite(device, false);
    fzgl::RecordDepthTest(device, true);
    fzgl::RecordBlendEnable(device, 0, true);
    fzgl::SetBlendStateAllTargetsCached(device, kFogBlendWord);
    fzgl::RecordStencilTest(device, true);
    fzgl::RecordStencilWriteMask(device, 0);
    fzgl::RecordStencilFunc(device, kStencilLessEqual, 1, 3);
    fzgl::RecordStencilOps(device, kStencilKeep, kStencilKeep, kStencilKeep);
    const std::uint32_t passes = shader->GetPassCount();
    bool drawn = false;
    for (std::uint32_t pass = 0; pass < passes; ++pass) {
        if (!shader->BeginPass(pass)) continue;
        shader->Apply();
        drawn = m_quad->Draw() || drawn;
        shader->EndPass();
    }
    shader->End();
    // The depth texture is the device's, remade at a reset: not held past the pass.
    shader->SetDepthTexture(nullptr);
    state->SetSceneContext(nullptr);
    return drawn;
}
