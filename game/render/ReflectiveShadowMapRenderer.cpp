#include "game/render/ReflectiveShadowMapRenderer.h"

#include "engine/environment/GrassShader.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/ShadowMapShader.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"
#include "engine/shadow/ShadowMapChannel.h"
#include "engine/shadow/ShadowMapper.h"
#include "engine/shadow/ShadowMath.h"
#include "engine/math/MathMatrix.h"
#include "game/action/core/ShadowCasters.h"
#include "game/action/model/MainModelObject.h"
#include "game/render/DirectionalLightSet.h"
#include "game/render/LightManager.h"
#include "game/render/ModelSceneCoordinators.h"
#include "game/render/RenderManager.h"
#include "game/render/SceneRenderSystems.h"
#include "game/render/ShadowCameraBox.h"
#include "game/render/ViewManager.h"
#include "source/system/LogFile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <new>

EShadowList SShadowListFilter::Place(std::int32_t kind, bool skip) {
    switch (kind) {
    case 0: return skip ? EShadowList::kNone : EShadowList::kActors;
    case 2:
        if (skip || kindTwoTaken >= kMaxKindTwo) return EShadowList::kNone;
        ++kindTwoTaken;
        return EShadowList::kActors;
    case 4: return EShadowList::kStage;
    case 5: return directorKeepsShadows ? EShadowList::kActors : EShadowList::kNone;
    default: return EShadowList::kNone;
    }
}

namespace rsm {
namespace {

std::atomic<CReflectiveShadowMapRenderer*> g_renderer{nullptr};
std::atomic<CReflectiveShadowMapRenderer::GrassDraw> g_grassDrawer{nullptr};
constexpr std::uint32_t kPoolEntries = 6184;
constexpr std::uint32_t kLevels = 255;
// The colour maps' format (four half floats) and the depth map's (a sampled 32-bit depth).
constexpr std::uint32_t kColourFormat = 3, kDepthFormat = 78;

} // namespace
} // namespace rsm

static_assert(CReflectiveShadowMapRenderer::kSliceLights == CDirectionalLightSet::kLights,
              "the slices take as many directional lights as the light set publishes");
static_assert(CReflectiveShadowMapRenderer::kClothCasters == CShadowRenderSystem::kClothCasters,
              "the main list has room for every cloth caster the stage names");

// The update side's part: the coordinators and their index pool.
struct CReflectiveShadowMapRenderer::SLists {
    CVeskShadowSceneCoordinator actors[kViews];
    std::unique_ptr<std::uint32_t[]> pool;
    SFrameLinearBuffer records;
};

// The drawing side's part: the maps and the shader table of a pass.
struct CReflectiveShadowMapRenderer::SParts {
    fzgl::CDX11Texture* colour[kMaps] = {};
    fzgl::CDX11Texture* depth = nullptr;
    fzgl::CShader* table[SPrimSetScene::kShaderEntries] = {};
    fzgl::CShadowMapper* activeMapper = nullptr;
};

CReflectiveShadowMapRenderer* CReflectiveShadowMapRenderer::Create() {
    if (CReflectiveShadowMapRenderer* existing = Get()) return existing;
    auto* renderer = new (std::nothrow) CReflectiveShadowMapRenderer;
    rsm::g_renderer.store(renderer, std::memory_order_release);
    return renderer;
}

CReflectiveShadowMapRenderer* CReflectiveShadowMapRenderer::Get() {
    return rsm::g_renderer.load(std::memory_order_acquire);
}

void CReflectiveShadowMapRenderer::Destroy() { delete rsm::g_renderer.exchange(nullptr, std::memory_order_acq_rel); }

CReflectiveShadowMapRenderer::CReflectiveShadowMapRenderer() = default;

CReflectiveShadowMapRenderer::~CReflectiveShadowMapRenderer() {
    Terminate(nullptr);
    for (std::uint32_t m = 0; m < kMaps; ++m) DetachMapper(m);
    for (fzgl::CShadowMapShader*& shader : m_shaders) {
        if (shader != nullptr) shader->Release();
        shader = nullptr;
    }
    SetGrassShader(nullptr);
}

bool CReflectiveShadowMapRenderer::Setup() {
    if (m_lists != nullptr) return true;
    auto lists = std::unique_ptr<SLists>(new (std::nothrow) SLists);
    if (lists == nullptr) return false;
    // An allocation failure leaves the pool empty: nothing is listed then.
    lists->pool.reset(new (std::nothrow) std::uint32_t[rsm::kPoolEntries + 1]());
    if (lists->pool != nullptr) {
        lists->records.base = reinterpret_cast<std::uint8_t*>(lists->pool.get() + 1);
        lists->records.capacity = std::uint64_t{rsm::kPoolEntries} * sizeof(std::uint32_t);
    }
    for (CVeskShadowSceneCoordinator& actors : lists->actors) {
        if (!actors.Initialize(rsm::kLevels, 512, 256)) return false;
    }
    m_lists = std::move(lists);
    return true;
}

bool CReflectiveShadowMapRenderer::Initialize(CRenderManager& manager) {
    if (m_parts != nullptr) return true;
    m_parts.reset(new (std::nothrow) SParts);
    if (m_parts == nullptr) return false;
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr) return false;
    SParts& p = *m_parts;
    for (fzgl::CDX11Texture*& colour : p.colour) {
        colour = device->CreateRenderTexture(kMapSize, kMapSize, 1, rsm::kColourFormat, 0, 0);
        if (colour == nullptr) return false;
    }
    p.depth = device->CreateRenderTexture(kMapSize, kMapSize, 1, rsm::kDepthFormat, 0, 0);
    if (p.depth == nullptr) return false;
    // The depth map is each plain mapper's target, the flux map its colour partner until a
    // pass draws another map.
    for (std::uint32_t b = 0; b < CRenderManager::kBuffers; ++b) {
        fzgl::CShadowMapper* mapper = manager.GetPlainShadowMapper(b);
        if (mapper == nullptr || !mapper->SetTarget(p.depth, &p.colour[0]->m_surfaces[0], 0)) return false;
        mapper->m_activeMapper = &p.activeMapper;
    }
    m_mapsReady.store(true, std::memory_order_release);
    return true;
}

void CReflectiveShadowMapRenderer::Terminate(CRenderManager* manager) {
    m_mapsReady.store(false, std::memory_order_release);
    if (manager != nullptr) WaitPending(*manager);
    m_lists.reset();
    // The mappers go with the manager's shadow set.
    m_lightObject = nullptr;
    if (m_parts == nullptr) return;
    SParts& p = *m_parts;
    // The shaders outlive the mappers (their owner releases them later): the mapper this
    // renderer gave them is taken back.
    for (std::uint32_t m = 0; m < kMaps; ++m) DetachMapper(m);
    if (manager != nullptr) {
        for (std::uint32_t b = 0; b < CRenderManager::kBuffers; ++b) {
            fzgl::CShadowMapper* mapper = manager->GetPlainShadowMapper(b);
            if (mapper == nullptr) continue;
            (void)mapper->SetTarget(nullptr, nullptr, 0);
            if (mapper->m_activeMapper == &p.activeMapper) mapper->m_activeMapper = nullptr;
        }
    }
    for (fzgl::CDX11Texture*& colour : p.colour) {
        if (colour != nullptr) fzgl::ReleaseRefLocked(colour);
        colour = nullptr;
    }
    if (p.depth != nullptr) fzgl::ReleaseRefLocked(p.depth);
    p.depth = nullptr;
    m_parts.reset();
}

void CReflectiveShadowMapRenderer::DetachMapper(std::uint32_t slot) {
    fzgl::CShadowMapShader* shader = m_shaders[slot];
    if (shader == nullptr || m_gaveMapper[slot] == 0) return;
    m_gaveMapper[slot] = 0;
    if (shader->m_mapper != nullptr) fzgl::ReleaseRefLocked(shader->m_mapper);
    shader->m_mapper = nullptr;
}

void CReflectiveShadowMapRenderer::SetShader(fzgl::CShadowMapShader* shader, std::uint32_t slot) {
    if (slot >= kMaps || shader == m_shaders[slot]) return;
    DetachMapper(slot);
    if (shader != nullptr) shader->AddRef();
    if (m_shaders[slot] != nullptr) m_shaders[slot]->Release();
    m_shaders[slot] = shader;
}

void CReflectiveShadowMapRenderer::SetGrassShader(fzgl::CGrassShader* shader) {
    if (shader == m_grassShader) return;
    if (shader != nullptr) shader->AddRef();
    if (m_grassShader != nullptr) m_grassShader->Release();
    m_grassShader = shader;
}

void CReflectiveShadowMapRenderer::SetStageGrassDrawer(GrassDraw draw) {
    rsm::g_grassDrawer.store(draw, std::memory_order_release);
}

CReflectiveShadowMapRenderer::GrassDraw CReflectiveShadowMapRenderer::StageGrassDrawer() {
    return rsm::g_grassDrawer.load(std::memory_order_acquire);
}

void CReflectiveShadowMapRenderer::PlaceLightCamera(fzgl::CCamera& camera, float pullBack, float nearDistance,
                                                    float farDistance) {
    camera.nearDistance = std::max(nearDistance, kMinNear);
    camera.farDistance = std::min(farDistance, kMaxFar);
    const float d = std::min(pullBack, kMaxPullBack);
    const Vector4 u = fzgl::shadowmath::Normalise3(fzgl::shadowmath::Sub3(camera.eye, camera.target));
    camera.eye = Vector4{camera.eye.x + d * u.x, camera.eye.y + d * u.y, camera.eye.z + d * u.z, camera.eye.w};
    camera.target =
        Vector4{camera.target.x + d * u.x, camera.target.y + d * u.y, camera.target.z + d * u.z, camera.target.w};
    camera.Update(true, true);
}

bool CReflectiveShadowMapRenderer::PrepareView(CRenderManager& manager, const CLightManager* lights, std::uint32_t view) {
    if (!m_mapsReady.load(std::memory_order_acquire)) return false;
    if (view >= kViews || lights == nullptr || m_lists == nullptr || m_pending[view] != 0 ||
        manager.GetWriteFrame() == nullptr || CViewManager::Get() == nullptr)
        return false;
    const std::uint32_t b = manager.GetUpdateIndex();
    // The buffer's stage lists are this frame's, or empty.
    m_stageCount[b % kFrameBuffers][view] = 0;
    m_clothCount[b % kFrameBuffers][view] = 0;
    fzgl::CShadowMapChannel* channel = manager.GetUniformShadowChannel();
    fzgl::CShadowMapper* mapper = manager.GetPlainShadowMapper(b);
    fzgl::CShadowMapChannelResult* result = manager.GetUniformShadowResult(b);
    const CDirectionalLightSet& suns = lights->GetDirectionalLights();
    if (channel == nullptr || mapper == nullptr || result == nullptr || suns.GetPublishedCount(view) == 0) return false;
    const fzgl::CCamera* camera = CViewManager::Get()->GetCamera(view);
    if (camera == nullptr) return false;
    // The view's camera, pulled back along its own line of sight.
    static_cast<fzgl::S_CAMERA&>(m_lightCamera) = static_cast<const fzgl::S_CAMERA&>(*camera);
    PlaceLightCamera(m_lightCamera, m_pullBack, m_nearDistance, m_farDistance);
    Matrix44InverseCopy(&m_viewWorld[view], &m_lightCamera.view);
    if (!channel->BindResult(mapper, result)) return false;
    const fzgl::ShadowSetup setup = shadowcamera::ShadowCameraOf(m_lightCamera, m_lightCamera.farDistance);
    (void)channel->AddReceiver(shadowcamera::CullingBoxOf(setup));
    // The casters the actors listed this frame, then the stage's main list.
    if (const SShadowCasterRecord* record = manager.GetShadowRecord(1, 0)) {
        const std::uint32_t end = std::min(record->boxCount, record->objectCount);
        for (std::uint32_t i = 0; i < end; ++i) {
            (void)channel->AddCaster(shadowcamera::AxisBoxOf(record->boxMin[i], record->boxMax[i]), record->objects[i]);
        }
    }
    SStageCasterBox stage[kStageCasters];
    const std::uint32_t stageCount = CShadowRenderSystem::ListStageModels(b, view, stage, kStageCasters);
    for (std::uint32_t i = 0; i < stageCount; ++i) {
        if ((stage[i].lists & kStageMainShadowList) == 0) continue;
        if (channel->AddCaster(shadowcamera::AxisBoxOf(stage[i].boxMin, stage[i].boxMax), &m_stageTags[view][i]))
            ++m_stageSent;
    }
    SStageClothCaster cloth[kClothCasters];
    const std::uint32_t clothCount = CShadowRenderSystem::ListStageCloth(b, view, cloth, kClothCasters);
    for (std::uint32_t i = 0; i < clothCount; ++i) {
        if ((cloth[i].lists & kStageMainShadowList) == 0) continue;
        if (channel->AddCaster(shadowcamera::AxisBoxOf(cloth[i].boxMin, cloth[i].boxMax), &m_clothTags[view][i]))
            ++m_clothSent;
    }
    shadowcamera::SubmitSun(channel, setup, suns, view);
    m_pending[view] = 1;
    m_pendingBuffer[view] = b;
    ++m_requests;
    return true;
}

bool CReflectiveShadowMapRenderer::BuildLists(CRenderManager& manager, std::uint32_t view) {
    if (view >= kViews || m_pending[view] == 0 || m_lists == nullptr) return false;
    m_pending[view] = 0;
    const std::uint32_t b = m_pendingBuffer[view];
    fzgl::CShadowMapChannelResult* result = manager.GetUniformShadowResult(b);
    fzgl::CShadowMapper* mapper = manager.GetPlainShadowMapper(b);
    if (!fzgl::CShadowMapChannel::WaitAndApply(manager.GetUniformShadowChannel(), mapper, result)) return false;
    SLists& p = *m_lists;
    CVeskShadowSceneCoordinator& actors = p.actors[view];
    p.records.Reset();
    if (actors.IsOpen()) actors.End();
    if (!actors.Begin(&p.records)) return false;
    // One slice: the plain mapper's one map.
    SShadowListFilter filter;
    const std::uint32_t count = result->SubMapCasterCount(0);
    void* const* tags = result->SubMapCasters(0);
    const std::uint8_t* stageFirst = m_stageTags[view];
    std::uint16_t& stageListed = m_stageCount[b % kFrameBuffers][view];
    stageListed = 0;
    const std::uint8_t* clothFirst = m_clothTags[view];
    std::uint8_t& clothListed = m_clothCount[b % kFrameBuffers][view];
    clothListed = 0;
    for (std::uint32_t i = 0; i < count && tags != nullptr; ++i) {
        // The stage's casters and cloth stay the stage's to draw.
        const auto* stage = static_cast<const std::uint8_t*>(tags[i]);
        if (stage >= stageFirst && stage < stageFirst + kStageCasters) {
            if (stageListed < kStageCasters)
                m_stageListed[b % kFrameBuffers][view][stageListed++] = static_cast<std::uint16_t>(stage - stageFirst);
            continue;
        }
        if (stage >= clothFirst && stage < clothFirst + kClothCasters) {
            if (clothListed < kClothCasters)
                m_clothListed[b % kFrameBuffers][view][clothListed++] = static_cast<std::uint8_t>(stage - clothFirst);
            continue;
        }
        auto* object = static_cast<CVeskMainModelObject*>(tags[i]);
        // The actors' records list their main models (kind 0), which carry no skip reference.
        if (object == nullptr || filter.Place(0, false) != EShadowList::kActors) continue;
        const std::uint32_t level = std::min<std::uint32_t>(i * rsm::kLevels / count, rsm::kLevels - 1);
        if (actors.AddPrimSetToDisplayList(object, level, CClothHairSceneCoordinator::kAllOpaque, 0, 0, 0, nullptr))
            ++m_listed;
    }
    actors.End();
    m_built[view] = 1;
    return true;
}

bool CReflectiveShadowMapRenderer::CommitLists(CRenderManager& manager, std::uint32_t view) {
    if (view >= kViews || m_built[view] == 0 || m_lists == nullptr) return false;
    m_built[view] = 0;
    // The stage's coordinator (category 75) fills once the stage has casters.
    const CClothHairSceneCoordinator& actors = m_lists->actors[view];
    return manager.CommitModelSet(view, kActorCategory, actors);
}

void CReflectiveShadowMapRenderer::WaitPending(CRenderManager& manager) {
    for (std::uint32_t view = 0; view < kViews; ++view) (void)BuildLists(manager, view);
}

std::uint32_t CReflectiveShadowMapRenderer::LightOfSlices(const CRenderManager& manager, std::uint32_t view,
                                                          fzgl::S_DIRECTIONAL_LIGHT (&lights)[kSliceLights],
                                                          fzgl::S_SCENE_VIEW_BLOCK* scene) {
    *scene = fzgl::S_SCENE_VIEW_BLOCK{};
    scene->m_camera = manager.GetDrawView(view);
    std::uint32_t count = 0;
    const SFrameSnapshot* frame = view < kViews ? manager.GetFrameSnapshot(true) : nullptr;
    if (frame != nullptr && frame->lightsCommitted != 0) {
        // As published: the stage's factors scale the light the view's passes shade with,
        // not the light the casters send on.
        count = static_cast<std::uint32_t>(std::max(manager.FramePublishedDirectionalLights(view, lights), 0));
        const Vector4& ambient = frame->environment[view];
        scene->m_ambient = Vector4{ambient.x, ambient.y, ambient.z, 1.0f};
    } else if (manager.GetViewLighting(view, &scene->m_ambient, &lights[0].direction, &lights[0].color)) {
        // A frame recorded without the light manager's lights: the view's one sun, as the
        // view's shading takes it.
        count = 1;
    }
    scene->m_lightCounts[fzgl::kLightDirectional] = count;
    scene->m_lights[fzgl::kLightDirectional] = count != 0 ? lights : nullptr;
    return count;
}

bool CReflectiveShadowMapRenderer::Render(CRenderManager& manager, std::uint32_t view) {
    if (view >= kViews || m_parts == nullptr) return false;
    SParts& p = *m_parts;
    fzgl::CDX11SynergisticGraphicsContext* context = manager.GetDrawContext();
    if (context == nullptr) context = fzgl::CDX11GraphicsDevice::GetInstance();
    fzgl::CShadowMapper* mapper = manager.GetPlainShadowMapper(manager.GetDrawIndex());
    if (context == nullptr || mapper == nullptr || p.depth == nullptr) return false;
    const fzgl::S_RENDER_STATE_MIRROR saved = context->m_states;
    // Every slice's casters and grass are lit by the frame's lights of the view: their
    // flux programs read directional light 0, and without a scene they would send on
    // black. Whatever scene the caller had is its own again after the slices.
    fzgl::S_DIRECTIONAL_LIGHT lights[kSliceLights];
    fzgl::S_SCENE_VIEW_BLOCK lit;
    m_sliceLights = LightOfSlices(manager, view, lights, &lit);
    fzgl::CShaderStateManager* state = fzgl::CShaderStateManager::GetInstance();
    fzgl::S_SCENE_VIEW_BLOCK* const previous = state != nullptr ? state->GetSceneContext() : nullptr;
    if (state != nullptr) state->SetSceneContext(&lit);
    bool drawn = false;
    for (std::uint32_t s = 0; s < mapper->m_passCount; ++s) {
        // The first map's pass settles whether the slice is cleared: every map of the slice
        // is, or a map the last frame drew keeps what it drew once nothing casts.
        const std::uint32_t clearMask = mapper->m_clearMask;
        // Each map in turn, its program in place of every material, over the one depth map.
        for (std::uint32_t m = 0; m < kMaps; ++m) {
            if (m_shaders[m] == nullptr) continue;
            mapper->m_clearMask = clearMask;
            (void)mapper->SetTargetKeepMasks(p.depth, &p.colour[m]->m_surfaces[0]);
            // A slice that cannot be begun is skipped (nothing was pushed to end).
            if (!fzgl::BeginShadowMapperPass(mapper, context, s)) continue;
            // The map's depth is where the injection puts each texel's light. The casters'
            // bias the pass sets keeps a shadow test off its own surface; at the maps'
            // 32-bit depth it is worth about the whole depth range, and would push every
            // texel off its surface to the far side of the map. The pass's end puts back
            // the bias it found.
            fzgl::SetDepthBiasCached(context, 0.0f, 0.0f);
            // The mapper's pass writes depth alone: the map's colours are written too.
            fzgl::RecordDepthTest(context, true);
            fzgl::RecordDepthWrite(context, true);
            for (std::uint32_t t = 0; t < kMaps; ++t) {
                fzgl::RecordColorWrite(context, t, 7, false);
                fzgl::RecordBlendEnable(context, t, false);
            }
            if (m_shaders[m]->GetShadowMapper() == nullptr) {
                m_shaders[m]->SetShadowMapContext(mapper);
                m_gaveMapper[m] = 1;
            }
            std::fill(std::begin(p.table), std::end(p.table), m_shaders[m]);
            SPrimSetScene scene;
            scene.context = context;
            scene.shaders = p.table;
            scene.noColourChange = true;
            scene.noStateChange = true;
            (void)manager.DrawCategory(view, kStageCategory, CRenderManager::ECategoryDraw::kOpaqueThenBlended, scene);
            (void)manager.DrawCategory(view, kActorCategory, CRenderManager::ECategoryDraw::kOpaqueThenBlended, scene);
            const std::uint32_t d = manager.GetDrawIndex() % kFrameBuffers;
            if (view < kViews &&
                CShadowRenderSystem::DrawStageModels(d, view, m_stageListed[d][view], m_stageCount[d][view], scene))
                m_stageDrawn += m_stageCount[d][view];
            if (view < kViews &&
                CShadowRenderSystem::DrawStageCloth(d, view, m_clothListed[d][view], m_clothCount[d][view], scene))
                m_clothDrawn += m_clothCount[d][view];
            // Every map's pass draws the same casters over the same depth: the grass goes
            // into all three at once, after the last map's casters, as it would after each's.
            if (m + 1 == kMaps) (void)DrawGrass(view, *mapper, scene);
            if (scene.current != nullptr) scene.current->End();
            fzgl::EndShadowMapperPass(mapper, context);
            drawn = true;
        }
        ++m_slicesDrawn;
    }
    if (state != nullptr) state->SetSceneContext(previous);
    m_lightMatrix = mapper->m_viewProjection;
    m_lightObject = mapper;
    (void)mapper->SetTargetKeepMasks(p.depth, &p.colour[0]->m_surfaces[0]);
    fzgl::RecordDepthTest(context, saved.depthTest != 0);
    fzgl::RecordDepthWrite(context, saved.depthWrite != 0);
    for (std::uint32_t t = 0; t < kMaps; ++t) {
        fzgl::RecordBlendEnable(context, t, saved.blendEnable[t] != 0);
        fzgl::RecordColorWrite(context, t, saved.colorWrite[t], saved.alphaWrite[t] != 0);
    }
    return drawn;
}

bool CReflectiveShadowMapRenderer::DrawGrass(std::uint32_t view, const fzgl::CShadowMapper& mapper,
                                             SPrimSetScene& scene) {
    const GrassDraw draw = rsm::g_grassDrawer.load(std::memory_order_acquire);
    fzgl::CDX11SynergisticGraphicsContext* context = scene.context;
    if (draw == nullptr || m_grassShader == nullptr || context == nullptr || m_parts == nullptr) return false;
    SParts& p = *m_parts;
    // The grass begins and ends its own shader: the casters' open one ends first.
    if (scene.current != nullptr) scene.current->End();
    scene.current = nullptr;
    // The three maps over the pass's depth, kept as drawn, within the pass's scissor.
    fzgl::CDX11Surface* maps[kMaps];
    for (std::uint32_t m = 0; m < kMaps; ++m) maps[m] = &p.colour[m]->m_surfaces[0];
    if (!context->PushRenderTargetsWithDepth(maps, &p.depth->m_surfaces[0], kMaps, 1, 0, 0, 1.0f, 0)) return false;
    const std::int32_t rect[4] = {1, 1, static_cast<std::int32_t>(kMapSize) - 2, static_cast<std::int32_t>(kMapSize) - 2};
    context->SetScissorRect(rect);
    // The blades cut their outline with the alpha test and cull as the view pass does:
    // what the pass draws after them draws as before.
    const std::uint32_t cullMode = context->m_states.cullMode;
    const bool alphaTest = context->m_states.alphaTest != 0;
    const std::uint32_t batches = draw(view, m_grassShader, mapper.m_viewProjection);
    fzgl::RecordCullMode(context, cullMode);
    fzgl::RecordAlphaTest(context, alphaTest);
    context->PopRenderTargets(0);
    m_grassDrawn += batches;
    return batches != 0;
}

fzgl::S_TEXTURE_BINDING* CReflectiveShadowMapRenderer::GetMap(std::uint32_t i) const {
    return m_parts != nullptr && i < kMaps && m_parts->colour[i] != nullptr ? &m_parts->colour[i]->m_binding : nullptr;
}

fzgl::CDX11Surface* CReflectiveShadowMapRenderer::GetMapSurface(std::uint32_t i) const {
    return m_parts != nullptr && i < kMaps && m_parts->colour[i] != nullptr ? &m_parts->colour[i]->m_surfaces[0] : nullptr;
}

fzgl::S_TEXTURE_BINDING* CReflectiveShadowMapRenderer::GetDepthMap() const {
    return m_parts != nullptr && m_parts->depth != nullptr ? &m_parts->depth->m_binding : nullptr;
}

std::uint32_t CReflectiveShadowMapRenderer::StageCastersListed(std::uint32_t buffer, std::uint32_t view,
                                                               const std::uint16_t** indices) const {
    if (buffer >= kFrameBuffers || view >= kViews) return 0;
    if (indices != nullptr) *indices = m_stageListed[buffer][view];
    return m_stageCount[buffer][view];
}

std::uint32_t CReflectiveShadowMapRenderer::ClothCastersListed(std::uint32_t buffer, std::uint32_t view,
                                                               const std::uint8_t** indices) const {
    if (buffer >= kFrameBuffers || view >= kViews) return 0;
    if (indices != nullptr) *indices = m_clothListed[buffer][view];
    return m_clothCount[buffer][view];
}

void CReflectiveShadowMapRenderer::LogFigures() const {
    LogPrintf(GetLog(),
              "Reflective Shadow Maps : %llu requests, %llu casters listed, %llu slices drawn, %llu stage main-list "
              "casters sent, %llu drawn, %llu cloth casters sent, %llu drawn, %llu grass batches drawn\n",
              static_cast<unsigned long long>(m_requests), static_cast<unsigned long long>(m_listed),
              static_cast<unsigned long long>(m_slicesDrawn), static_cast<unsigned long long>(m_stageSent),
              static_cast<unsigned long long>(m_stageDrawn), static_cast<unsigned long long>(m_clothSent),
              static_cast<unsigned long long>(m_clothDrawn), static_cast<unsigned long long>(m_grassDrawn));
}
