// The point lights of a draw frame that lights them as volumes (a shadowed light near the
// camera): each light's sphere, grown a little past its reach, drawn into the light
// surfaces over the pixels of the G-buffer it can touch, with the light pass shader
// lighting every covered pixel as the cluster lists would. A light that casts shadows
// takes one of the frame's point-light shadow slots; the lights past the last slot are
// drawn once, without their shadow. The frames that list their point lights shade the
// casting ones with their cubes too (below).
#include "game/render/ClusteredShadingMgr.h"

#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/graphics/Figure.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/model/Camera.h"
#include "engine/shader/DeferredShadingShader.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"
#include "engine/shadow/CubeShadowMapper.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleSetting.h"
#include "game/render/LightPassShader.h"
#include "game/render/RenderManager.h"
#include "game/render/SceneRenderSystems.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The battle environment's bit that turns every point light's shadow off.
constexpr std::uint64_t kNoPointShadowsBit = 1ull << 51;
// The stencil classes of the two passes of a light: class 1 (under mask 3), then classes
// 2 and 3.
constexpr std::uint32_t kStencilEqual = 2, kStencilLessEqual = 3;
constexpr std::uint32_t kVolumeBlendWord = 0x111100;
constexpr std::uint32_t kVolumeKind = 2;
constexpr float kVolumeMargin = 30.0f;
constexpr float kSphereFaceInset = 0.9061274f;
// Depth "less or equal" against the scene over the front faces; from inside a sphere its
// front faces are behind the eye, so there the back faces are drawn where they lie behind
// the scene ("greater or equal").
constexpr std::uint32_t kDepthLessEqual = 3, kDepthGreaterEqual = 6;
constexpr std::uint32_t kCullBackFaces = 2, kCullFrontFaces = 3;
constexpr std::uint32_t kLightPassDepth = 128;

void WritePalette(fzgl::CShaderStateManager* manager, const Matrix44& m) {
    fzgl::CShaderConstantSet* set = manager != nullptr ? manager->Set(fzgl::kSetTransform) : nullptr;
    Vector4* rows = manager != nullptr ? manager->PaletteRows() : nullptr;
    if (set == nullptr || rows == nullptr) return;
    const Vector4 placed[3] = {{m.m[0][0], m.m[1][0], m.m[2][0], m.m[3][0]},
                               {m.m[0][1], m.m[1][1], m.m[2][1], m.m[3][1]},
                               {m.m[0][2], m.m[1][2], m.m[2][2], m.m[3][2]}};
    set->BindExternal(fzgl::kL2W, rows, fzgl::kPaletteRegisters * 16);
    if (std::memcmp(rows, placed, sizeof placed) == 0) return;
    std::memcpy(rows, placed, sizeof placed);
    set->MarkDirty(fzgl::kL2W);
    set->WidenDirty(fzgl::kL2W, 0, 3);
}

} // namespace

std::uint32_t CClusteredShadingMgr::PointShadowSlots() const {
    const CRenderManager* frames = GetFrameSource();
    if (frames == nullptr || (GetBattleEnvFlags() & kNoPointShadowsBit) != 0) return 0;
    return std::min(frames->GetShadowValue(), CShadowRenderSystem::kPointLights);
}

void CClusteredShadingMgr::DrawPointLightVolumes(std::uint32_t view) {
    const CRenderManager* frames = GetFrameSource();
    const SFrameSnapshot* frame = frames != nullptr ? frames->GetFrameSnapshot(true) : nullptr;
    const fzgl::S_CAMERA* camera = ScreenPassCamera(view);
    if (frame == nullptr || camera == nullptr) return;
    const std::uint32_t n = std::min<std::uint32_t>(frame->points.GetVisibleCount(view), CPointLightPool::kLights);
    const bool shadowsOff = (GetBattleEnvFlags() & kNoPointShadowsBit) != 0;
    const std::uint32_t slots = PointShadowSlots();
    const bool cull = !IsBattleSettingInactive();
    // The update side gave the slots to the casting lights in this order, one each while
    // slots lasted, so a light's slot is the number of casting lights before it: one culled
    // here, or one whose cube drew nothing, still holds its slot.
    std::uint32_t s = 0;
    for (std::uint32_t j = 0; j < n; ++j) {
        const SPointLightDescription& light = frame->points.GetVisible(view, j);
        const std::uint32_t* words = frame->points.GetVisibleParameters(view, j);
        std::uint32_t c = shadowsOff ? 0u : frame->points.GetVisibleShadowFlag(view, j);
        const std::uint8_t mode = frame->points.GetVisibleFlagByte(view, j);
        const std::uint32_t next = c != 0 ? s + 1 : s;
        if (cull && IsLightVolumeCulled(*camera, light)) {
            s = next;
            continue;
        }
        // The cube is drawn with the shadow passes' own states, so before the light's.
        if (c != 0 && (s >= slots || !RenderPointLightShadow(view, j, s))) c = 0;
        PrepareLightVolume(view);
        SetStencilTest((words[3] & 0xFF) != 0, words[0], words[2], words[1]);
        if (s >= slots && slots > 0) {
            DrawLightVolume(view, j, 0, mode, slots - 1);
        } else {
            SetStencilTest(true, kStencilEqual, 1, 3);
            DrawLightVolume(view, j, c, mode, s);
            SetStencilTest(true, kStencilLessEqual, 2, 3);
            DrawLightVolume(view, j, 0, mode, s);
        }
        s = next;
    }
    SetStencilTest(false, 0, 0, 0);
}

bool CClusteredShadingMgr::IsLightVolumeCulled(const fzgl::S_CAMERA& camera, const SPointLightDescription& light) {
    // Wholly before the near plane: the sphere's centre further behind it than its radius
    // (the view's z grows away from what lies in front when the projection's w is -z).
    const float radius = (std::sqrt(std::max(light.attenuation.w, 0.0f)) + kVolumeMargin) / kSphereFaceInset;
    const Matrix44& v = camera.view;
    const Vector4& p = light.position;
    const float z = p.x * v.m[0][2] + p.y * v.m[1][2] + p.z * v.m[2][2] + v.m[3][2];
    const float ahead = camera.projection.m[2][3] < 0.0f ? -z : z;
    return ahead + radius < camera.nearDistance;
}

void CClusteredShadingMgr::PrepareLightVolume(std::uint32_t view) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr) return;
    for (std::uint32_t t = 0; t < kLightSurfaces; ++t) {
        fzgl::RecordColorWrite(device, t, 7, false);
        fzgl::RecordBlendEnable(device, t, true);
    }
    fzgl::SetBlendStateAllTargetsCached(device, kVolumeBlendWord);
    fzgl::RecordAlphaTest(device, false);
    fzgl::RecordDepthWrite(device, false);
    fzgl::RecordDepthTest(device, false);
    if (const CRenderManager* frames = GetFrameSource()) frames->ApplyFrameViewport(view);
}

bool CClusteredShadingMgr::RenderPointLightShadow(std::uint32_t view, std::uint32_t, std::uint32_t slot) {
    // The slot's cube is drawn just before its light, so the one cube the slots share
    // holds this light's casters when the light reads it.
    ++m_pointShadowRequests;
    CShadowRenderSystem* shadows = CShadowRenderSystem::Get();
    const CRenderManager* frames = GetFrameSource();
    if (slot >= PointShadowSlots() || shadows == nullptr || frames == nullptr) return false;
    // The frame source is the manager the battle draws with; the shadow pass draws its lists
    // into the mappers it holds.
    const bool drawn = shadows->RenderShadowPass(*const_cast<CRenderManager*>(frames), view, 1, slot,
                                                 CShadowRenderSystem::CurrentShadowSetting());
    frames->ApplyFrameViewport(view);
    return drawn;
}

void CClusteredShadingMgr::DrawLightVolume(std::uint32_t view, std::uint32_t light, std::uint32_t value,
                                           std::uint8_t mode, std::uint32_t slot) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    auto* shader = static_cast<CLightPassShader*>(m_passShaders[kLightPass]);
    const CRenderManager* frames = GetFrameSource();
    const SFrameSnapshot* frame = frames != nullptr ? frames->GetFrameSnapshot(true) : nullptr;
    const fzgl::S_CAMERA* camera = ScreenPassCamera(view);
    if (device == nullptr || shader == nullptr || shader->m_stateManager == nullptr || frame == nullptr ||
        camera == nullptr || m_sphereFigure == nullptr)
        return;
    const SPointLightDescription& d = frame->points.GetVisible(view, light);
    const Vector4& a = d.attenuation;
    const float range = std::sqrt(std::max(a.w, 0.0f));
    // The light as the cluster lists carry it: colour, and the falloff word (1 / reach
    // squared, exponent) in the attenuation.
    fzgl::S_POINT_LIGHT lit{d.position, d.colour, {0, 0, 0, 0}, {a.x != 0.0f ? 1.0f / a.x : 0.0f, a.y, a.z, 0.0f}};
    lit.position.w = 1.0f;
    fzgl::S_SCENE_VIEW_BLOCK scene;
    scene.m_camera = camera;
    scene.m_lightCounts[fzgl::kLightPoint] = 1;
    scene.m_lights[fzgl::kLightPoint] = &lit;
    shader->m_gbufferWidth = m_gbufferSurfaces[0] != nullptr ? m_gbufferSurfaces[0]->m_binding.m_width : 0u;
    shader->m_gbufferHeight = m_gbufferSurfaces[0] != nullptr ? m_gbufferSurfaces[0]->m_binding.m_height : 0u;
    SetLightPassDepthTexture(shader, m_depthSurface != nullptr ? &m_depthSurface->m_binding : nullptr, m_depthSurface,
                             CLightPassShader::kOwnFormat);
    for (std::uint32_t k = 0; k < 2; ++k) {
        fzgl::CDX11Texture* layer = m_gbufferSurfaces[k];
        shader->SetResource(kLightPassDepth + 1 + k, layer != nullptr ? &layer->m_binding : nullptr, layer);
    }
    // A shadowed pass reads the cube of its slot's mapper in the draw buffer, which the
    // slot's shadow pass drew for this light.
    const fzgl::CCubeShadowMapper* cube =
        value != 0 ? frames->GetCubeShadowMapper(slot, frames->GetDrawIndex()) : nullptr;
    fzgl::CDX11CubeTexture* cubeTexture = cube != nullptr ? cube->m_cubeTexture : nullptr;
    SetLightPassCubeShadow(shader, cubeTexture != nullptr ? &cubeTexture->m_binding : nullptr, cubeTexture,
                           cube != nullptr ? cube->m_distanceParams[0] : Vector4{});
    // The light's reach and its mode byte are the pass's; the depth ramp stays off, the
    // falloff being the light's own.
    SetLightPassMode(shader, kVolumeKind);
    shader->m_occlusionPower = static_cast<float>(mode);
    shader->m_occlusionPowerOn = mode != 0 ? 1 : 0;
    // The sphere figure's flat faces lie inside its radius (by cos(pi / 8) x cos(pi / 16)
    // at the middle of a face of its 8 x 8 mesh): grown by that, the volume covers all the
    // light reaches.
    const float scale = (range + kVolumeMargin) / kSphereFaceInset;
    const Matrix44 model{{{scale, 0, 0, 0}, {0, scale, 0, 0}, {0, 0, scale, 0}, {d.position.x, d.position.y, d.position.z, 1}}};
    const Vector4& eye = camera->eye;
    const float dx = eye.x - d.position.x, dy = eye.y - d.position.y, dz = eye.z - d.position.z;
    // The eye is taken as inside a little before the sphere's surface, so that the near
    // plane never cuts the faces it draws.
    const float inside = scale + camera->nearDistance;
    const bool eyeInside = dx * dx + dy * dy + dz * dz < inside * inside;
    fzgl::CShaderStateManager* state = shader->m_stateManager;
    state->SetSceneContext(&scene);
    if (shader->Begin()) {
        for (std::uint32_t p = 0; p < shader->GetPassCount(); ++p) {
            if (!shader->BeginPass(p)) continue;
            fzgl::RecordDepthTest(device, true);
            fzgl::RecordDepthFunc(device, eyeInside ? kDepthGreaterEqual : kDepthLessEqual);
            fzgl::RecordCullMode(device, eyeInside ? kCullFrontFaces : kCullBackFaces);
            WritePalette(state, model);
            shader->Apply();
            if (m_sphereFigure->Draw()) ++m_lightVolumesDrawn;
            shader->ResetPass();
            shader->EndPass();
        }
        shader->End();
    }
    state->SetSceneContext(nullptr);
    SetLightPassMode(shader, 0);
    SetLightPassCubeShadow(shader, nullptr, nullptr, Vector4{});
    if (cubeTexture != nullptr) ++m_cubeShadowedVolumes;
}

// The listed point lights' shadows. The light lists are shaded in one pass, so each slot
// draws into a cube of its own (the shadow render system makes one per slot), all before
// that pass.
std::uint8_t CClusteredShadingMgr::ListedShadowSlot(std::uint32_t castingBefore, std::uint32_t shadowFlag) const {
    constexpr std::uint8_t kNone = 255;
    constexpr std::uint32_t kShadowsOff = 3;
    if (shadowFlag == 0 || CShadowRenderSystem::CurrentShadowSetting() == kShadowsOff) return kNone;
    return castingBefore < PointShadowSlots() ? static_cast<std::uint8_t>(castingBefore) : kNone;
}

void CClusteredShadingMgr::RenderListedLightShadows(std::uint32_t view) {
    std::fill(std::begin(m_listedCubes), std::end(m_listedCubes), std::uint8_t{0});
    const CRenderManager* frames = GetFrameSource();
    if (frames == nullptr || m_buffersCreated == 0) return;
    const std::uint32_t f = frames->GetDrawIndex() % kFrames;
    // Volume frames draw each cube just before its light; view 1 lists no point lights.
    if (m_clusteredLights[f] != 0 || view != 0 || m_pointCounts[f] == 0) return;
    for (std::uint32_t k = 0; k < CShadowRenderSystem::kPointLights; ++k) {
        // The slot's light is listed with it exactly when ListedShadowSlot hands it out.
        if (ListedShadowSlot(k, 1) != k) break;
        // A cube nothing was drawn into is not read: its lights are lit unshadowed.
        if (!RenderPointLightShadow(view, 0, k)) continue;
        m_listedCubes[k] = 1;
        ++m_listedCubesDrawn;
    }
}

void CClusteredShadingMgr::BindListedLightShadows(fzgl::CShader* shader, bool on) const {
    auto* shading = static_cast<fzgl::CPhysicallyBasedDeferredShadingShader*>(shader);
    const CRenderManager* frames = GetFrameSource();
    if (shading == nullptr) return;
    for (std::uint32_t k = 0; k < fzgl::kDeferredCubeShadows; ++k) {
        const fzgl::CCubeShadowMapper* mapper =
            on && frames != nullptr && m_listedCubes[k] != 0 ? frames->GetCubeShadowMapper(k, frames->GetDrawIndex())
                                                             : nullptr;
        fzgl::CDX11CubeTexture* cube = mapper != nullptr ? mapper->m_cubeTexture : nullptr;
        shading->SetCubeShadow(k, cube != nullptr ? &cube->m_binding : nullptr, cube,
                               cube != nullptr ? mapper->m_distanceParams[0] : Vector4{});
    }
}
