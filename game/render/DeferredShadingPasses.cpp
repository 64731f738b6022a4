// The lighting passes of a view. The light accumulation: the two light surfaces, cleared
// by view 0's first run and added to by the light volumes while the draw frame draws its
// point lights as volumes. The deferred shading: the G-buffer, lit by the view's ambient
// and directional light (and the point lights of the cluster lists, once they are filled),
// drawn as full-screen passes into the colour target bound when it starts. The pixels are
// classified by the stencil values their G-buffer content wrote: each of the three
// passes lights only its own class, and a pixel nothing wrote keeps the target's colour.
#include "game/render/ClusteredShadingMgr.h"

#include "engine/graphics/Figure.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/model/Camera.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"
#include "game/main/ExhibitionManager.h"
#include "game/render/DeferredRendererEntries.h"
#include "game/render/RenderManager.h"
#include "game/render/SceneRenderSystems.h"

namespace {

// The stencil class of each pass, in the order they run: (kind, comparison "equal",
// reference, read mask).
struct SShadingClass {
    std::uint32_t kind, reference, readMask;
};
constexpr std::uint32_t kShadingStencilEqual = 2;
constexpr SShadingClass kShadingClasses[3] = {{1, 1, 3}, {2, 4, 4}, {0, 2, 6}};
constexpr std::uint32_t kShadingFirstGBufferResource = 128;
constexpr std::uint32_t kShadingCullNone = 1;
constexpr std::uint8_t kShadingClearAll = 15;
constexpr std::uint32_t kShadingPopColour = 1;
// The screen target set is handed the shader of the skin's class.
constexpr std::uint32_t kHandedShadingKind = 2;
// The light accumulation adds what each light volume gives (the context's default blend
// word is 0x554400); its pop takes both colour targets.
constexpr std::uint32_t kLightingBlendWord = 0x111100;
constexpr std::uint32_t kLightingPopTargets = 3;

} // namespace

void CClusteredShadingMgr::RenderLighting(std::uint32_t view) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr || m_buffersCreated == 0) return;
    const CRenderManager* frames = GetFrameSource();
    const std::uint32_t frame = frames != nullptr ? frames->GetDrawIndex() % kFrames : 0u;
    const bool volumes = m_clusteredLights[frame] != 0;
    // Without light volumes or rain the surfaces keep what the last run left in them.
    const bool raining = IsStageWeatherEffect2();
    if (m_lightingPassRun != 0 && !volumes && !raining) return;
    if (m_lightSurfaces[0] == nullptr || m_lightSurfaces[1] == nullptr) return;
    const fzgl::S_RENDER_STATE_MIRROR saved = device->m_states;
    fzgl::CDX11HLPixelShader* savedCustom2D = device->m_customPixelShader2D;
    for (std::uint32_t t = 0; t < kLightSurfaces; ++t) {
        fzgl::RecordColorWrite(device, t, 7, true);
        fzgl::RecordBlendEnable(device, t, true);
    }
    fzgl::SetBlendStateAllTargetsCached(device, kLightingBlendWord);
    fzgl::RecordAlphaTest(device, false);
    fzgl::RecordDepthWrite(device, false);
    fzgl::RecordDepthTest(device, false);
    const fzgl::S_RENDER_TARGET_ENTRY* current = device->CurrentEntry();
    fzgl::CDX11Surface* targets[kLightSurfaces] = {m_lightSurfaces[0]->m_surfaces, m_lightSurfaces[1]->m_surfaces};
    const std::uint8_t clear = view == 0 ? kShadingClearAll : 0;
    if (!device->PushRenderTargetsWithDepth(targets, current != nullptr ? current->depth : nullptr, kLightSurfaces, 1,
                                            clear, 0, 1.0f, 0)) {
        device->RestoreRenderStates(saved, savedCustom2D);
        return;
    }
    if (frames != nullptr) frames->ApplyFrameViewport(view);
    m_lightingPassRun = 1;
    if (volumes) DrawPointLightVolumes(view);
    // The rain pass draws while the stage rains.
    DrawRain(view);
    device->PopRenderTargets(kLightingPopTargets);
    device->RestoreRenderStates(saved, savedCustom2D);
    ++m_lightingPasses;
}

fzgl::CShader* CClusteredShadingMgr::SelectDeferredShadingShader(std::uint32_t kind) const {
    // Light-volume mode (the draw frame's point lights drawn as volumes, not listed) or
    // rain take the variants that leave those lights out.
    const CRenderManager* frames = GetFrameSource();
    const std::uint32_t frame = frames != nullptr ? frames->GetDrawIndex() % kFrames : 0u;
    const bool volumes = m_clusteredLights[frame] != 0 || IsStageWeatherEffect2();
    if (kind == 2) return m_passShaders[volumes ? kDeferredShadingPass + 3 : kDeferredShadingPass + 1];
    return m_passShaders[volumes ? kDeferredShadingPass + 2 : kDeferredShadingPass];
}

void CClusteredShadingMgr::DrawRain(std::uint32_t view) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr) return;
    // Stencil off with its write mask open, rain or none.
    SetStencilTest(false, 0, 0, 0);
    fzgl::CShader* shader = m_passShaders[kRainPass];
    if (!IsStageWeatherEffect2() || shader == nullptr || m_planeFigure == nullptr || shader->m_stateManager == nullptr) return;
    const fzgl::S_CAMERA* camera = ScreenPassCamera(view);
    if (camera == nullptr) return;
    fzgl::S_SCENE_VIEW_BLOCK scene;
    scene.m_camera = camera;
    if (DrawScreenPasses(device, shader, scene)) ++m_rainPasses;
}

void CClusteredShadingMgr::RenderDeferredShading(std::uint32_t view) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr) return;
    const fzgl::S_RENDER_TARGET_ENTRY* current = device->CurrentEntry();
    if (current == nullptr || current->count == 0 || current->colors[0] == nullptr) return;
    // The cubes draw into targets of their own, before the shading's are pushed.
    RenderListedLightShadows(view);
    // The indirect layer holds this view's light only right after its indirect pass.
    if (m_indirectWritten == 0 || m_indirectView != view) ClearIndirectLayer();
    m_indirectWritten = 0;
    // The screen target set's two surfaces join the colour target once that set exists.
    fzgl::CDX11Surface* targets[1] = {current->colors[0]};
    const std::uint8_t clear = CExhibitionManager::IsDrawing() ? kShadingClearAll : 0;
    if (!device->PushRenderTargetsWithDepth(targets, current->depth, 1, 1, clear, 0, 1.0f, 0)) return;
    if (const CRenderManager* frames = GetFrameSource()) frames->ApplyFrameViewport(view);
    for (const SShadingClass& c : kShadingClasses) {
        SetStencilTest(true, kShadingStencilEqual, c.reference, c.readMask);
        DrawDeferredShadingPass(view, c.kind);
    }
    SetStencilTest(false, 0, 0, 0);
    device->PopRenderTargets(kShadingPopColour);
}

void CClusteredShadingMgr::HandDeferredShadingToScreenTargets(std::uint32_t view) {
    fzgl::CShader* shader = SelectDeferredShadingShader(kHandedShadingKind);
    const CRenderManager* frames = GetFrameSource();
    if (shader == nullptr || frames == nullptr) return;
    Vector4 ambient{}, direction{}, colour{};
    // The draw buffer's first directional light of the view; a frame recorded without
    // the light manager's lights gives the view's one sun.
    if (!frames->FrameMainLight(view, &direction, &colour)) (void)frames->GetViewLighting(view, &ambient, &direction, &colour);
    (void)GetScreenTargetSet().Transmission(view, direction, colour, shader,
                                            frames->GetCascadeShadowMapper(frames->GetDrawIndex()));
}

void CClusteredShadingMgr::HandDeferredShadingToScreenTargetsEnd() {
    CScreenTargetSet::TransmissionOff(SelectDeferredShadingShader(kHandedShadingKind));
}

void CClusteredShadingMgr::DrawDeferredShadingPass(std::uint32_t view, std::uint32_t kind) {
    fzgl::CShader* shader = SelectDeferredShadingShader(kind);
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    const CRenderManager* frames = GetFrameSource();
    if (shader == nullptr || device == nullptr || frames == nullptr || m_planeFigure == nullptr ||
        shader->m_stateManager == nullptr)
        return;
    const fzgl::S_CAMERA* camera = ScreenPassCamera(view);
    if (camera == nullptr) return;
    fzgl::S_SCENE_VIEW_BLOCK scene;
    scene.m_camera = camera;
    fzgl::S_DIRECTIONAL_LIGHT sun{};
    // The draw buffer's directional lights of the view, scaled by the stage's first set
    // of factors for the first shading class and by its second for the others, and its
    // environment colour; a frame recorded without them lights by the view's one sun.
    if (!frames->FrameSceneLights(view, kind == 1 ? 1u : 0u, &scene) &&
        frames->GetViewLighting(view, &scene.m_ambient, &sun.direction, &sun.color)) {
        scene.m_lightCounts[fzgl::kLightDirectional] = 1;
        scene.m_lights[fzgl::kLightDirectional] = &sun;
    }
    for (std::uint32_t s = 0; s < kGBufferSurfaces; ++s) {
        fzgl::CDX11Texture* surface = m_gbufferSurfaces[s];
        shader->SetResource(kShadingFirstGBufferResource + s, surface != nullptr ? &surface->m_binding : nullptr, surface);
    }
    BindListedLightShadows(shader, true);
    if (DrawScreenPasses(device, shader, scene)) ++m_deferredShadingPasses;
    BindListedLightShadows(shader, false);
}

bool CClusteredShadingMgr::DrawScreenPasses(fzgl::CDX11GraphicsDevice* device, fzgl::CShader* shader,
                                            fzgl::S_SCENE_VIEW_BLOCK& scene) {
    fzgl::RecordDepthWrite(device, false);
    fzgl::RecordAlphaTest(device, false);
    fzgl::RecordDepthTest(device, false);
    fzgl::RecordCullMode(device, kShadingCullNone);
    fzgl::CShaderStateManager* state = shader->m_stateManager;
    state->SetSceneContext(&scene);
    const bool begun = shader->Begin();
    if (begun) {
        for (std::uint32_t p = 0; p < shader->GetPassCount(); ++p) {
            if (!shader->BeginPass(p)) continue;
            shader->Apply();
            (void)m_planeFigure->Draw();
            shader->ResetPass();
            shader->EndPass();
        }
        shader->End();
    }
    state->SetSceneContext(nullptr);
    return begun;
}

const fzgl::S_CAMERA* CClusteredShadingMgr::ScreenPassCamera(std::uint32_t view) const {
    const CRenderManager* frames = GetFrameSource();
    if (frames == nullptr) return nullptr;
    const fzgl::S_CAMERA* camera = frames->GetDrawView(view);
    return camera != nullptr ? camera : frames->GetViewCamera(view);
}
