// The shadow render system's lists and draw side: the casters each cascade's worker
// listed go into the view's coordinators and are committed into the write buffer's
// categories; the draw side renders the draw buffer's categories into the cascade maps
// with the shadow shader in place of every material.
#include "game/render/SceneRenderSystems.h"

#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/ShaderFromMemory.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"
#include "engine/shader/ShadowMapShader.h"
#include "engine/environment/GrassShader.h"
#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/shadow/CascadeShadowMapper.h"
#include "engine/shadow/CubeShadowMapper.h"
#include "engine/shadow/ShadowMapChannel.h"
#include "game/action/model/MainModelObject.h"
#include "game/main/PackedContainer.h"
#include "game/render/ModelSceneCoordinators.h"
#include "game/render/RenderManager.h"
#include "game/render/TessellatedHairShader.h"
#include "source/system/LogFile.h"
#include "source/system/Settings.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

namespace {
// Slots 129-134: plain depth, plain, two cloth, translucent, hair.
constexpr std::uint32_t kShadowShaders = 6;
constexpr std::uint32_t kShadowShaderFile = 168;
constexpr std::uint32_t kCubeFaces = 6;
// The cascade set's slot of the hair's shadow form.
constexpr std::uint32_t kHairShadowSlot = 5;
// The file's item of the grass's cascade caster.
constexpr std::uint32_t kGrassShadowItem = 2;
} // namespace

struct CShadowRenderSystem::SDrawSide {
    // Index view x 2 + cascade; levels 255, entries 512, draw states 256.
    CVeskShadowSceneCoordinator actors[kViews * kCascades];
    // Index (view x 5 + light) x 6 + face; one level (the template's least: two), entries
    // 512, draw states 256.
    CVeskShadowSceneCoordinator points[kViews * kPointLights * kCubeFaces];
    // The cascade part's index pool: the coordinators' object records of one view's build.
    std::unique_ptr<std::uint32_t[]> pool;
    SFrameLinearBuffer records;
    // The cascade maps: colour and depth per cascade.
    fzgl::CDX11Texture* colour[kCascades] = {};
    fzgl::CDX11Surface* depth[kCascades] = {};
    // The point lights' cubes, one (with its depth target) per light slot: the listed
    // lights are shaded in one pass, which reads every slot's cube at once. (The quality
    // flag that asks for larger cubes is the stage's, never set yet.)
    fzgl::CDX11CubeTexture* cube[kPointLights] = {};
    fzgl::CDX11Surface* cubeDepth[kPointLights] = {};
    // The point records of one view's build.
    SFrameLinearBuffer pointRecords;
    std::unique_ptr<std::uint32_t[]> pointPool;
    // The plain shadow shader per buffer's cascade mapper, in place of every material.
    fzgl::CShadowMapShader* shaders[kShadowShaders] = {};
    fzgl::CShadowMapShader* pointShaders[kShadowShaders] = {};
    // The grass's caster (file item 2): the blades' programs, drawn by the stage's hook.
    fzgl::CGrassShader* grass = nullptr;
    bool shadersTried = false;
    bool targetsTried = false;
    bool cubeTried = false;
    // The slot naming the mapper whose pass is open: the shader draws with its constants.
    fzgl::CShadowMapper* activeMapper = nullptr;
    fzgl::CShader* table[SPrimSetScene::kShaderEntries] = {};
};

namespace {

constexpr std::uint32_t kPoolEntries = 98314;
constexpr std::uint32_t kDepthLessEqual = 3;
constexpr std::uint32_t kCullNone = 1;

// Each cascade and face is drawn with depth written and tested, the colour of targets 0-2
// written whole and nothing blended, whatever the pass that asked for it had set (the
// light volumes ask for a cube with their additive blending on).
void SetShadowRenderStates(fzgl::CDX11SynergisticGraphicsContext* context) {
    for (std::uint32_t t = 0; t < 3; ++t) {
        fzgl::RecordBlendEnable(context, t, false);
        fzgl::RecordColorWrite(context, t, 7, true);
    }
    fzgl::SetBlendStateAllTargetsCached(context, fzgl::kDefaultBlendWord);
    fzgl::RecordDepthWrite(context, true);
    fzgl::RecordDepthTest(context, true);
    fzgl::RecordDepthFunc(context, kDepthLessEqual);
    fzgl::RecordStencilTest(context, false);
    fzgl::RecordAlphaTest(context, false);
    fzgl::RecordScissorEnable(context, false);
    fzgl::RecordCullMode(context, kCullNone);
}
constexpr std::uint32_t kPointPoolEntries = 786438;
constexpr std::uint32_t kCubeEdge = 128;
constexpr std::uint32_t kLevels = 255;
// The cascade size of the run, fixed at its first creation (0: none made yet).
std::uint32_t g_cascadeMapSize = 0;
std::uint32_t CascadeMapSizeFor(std::uint32_t shadowSetting) {
    return shadowSetting == 1 || shadowSetting == 2 ? 1024u : 2048u;
}
std::atomic<decltype(SStageClothShadowHooks::draw)> g_clothDrawer{nullptr};
std::atomic<decltype(SStageModelShadowHooks::draw)> g_modelDrawer{nullptr};
std::atomic<CShadowRenderSystem::GrassShadowDraw> g_grassDrawer{nullptr};
// The hair caster: set and cleared by its owner's thread, called by the draw side, both
// under the lock so that no draw runs into an owner that has gone.
std::mutex g_hairCasterLock;
void* g_hairOwner = nullptr;
CShadowRenderSystem::HairShadowDraw g_hairDraw = nullptr;

} // namespace

CShadowRenderSystem::CShadowRenderSystem() = default;
CShadowRenderSystem::~CShadowRenderSystem() = default;

bool CShadowRenderSystem::Init() {
    ++m_setUps;
    m_ready = 1;
    auto draw = std::unique_ptr<SDrawSide>(new (std::nothrow) SDrawSide);
    if (draw == nullptr) return false;
    draw->pool.reset(new (std::nothrow) std::uint32_t[kPoolEntries + 1]());
    if (draw->pool == nullptr) return false;
    // The zero header word stays in front of the records.
    draw->records.base = reinterpret_cast<std::uint8_t*>(draw->pool.get() + 1);
    draw->records.capacity = std::uint64_t{kPoolEntries} * sizeof(std::uint32_t);
    for (CVeskShadowSceneCoordinator& actors : draw->actors) {
        if (!actors.Initialize(kLevels, 512, 256)) return false;
    }
    draw->pointPool.reset(new (std::nothrow) std::uint32_t[kPointPoolEntries + 1]());
    if (draw->pointPool == nullptr) return false;
    draw->pointRecords.base = reinterpret_cast<std::uint8_t*>(draw->pointPool.get() + 1);
    draw->pointRecords.capacity = std::uint64_t{kPointPoolEntries} * sizeof(std::uint32_t);
    for (CVeskShadowSceneCoordinator& actors : draw->points) {
        if (!actors.Initialize(2, 512, 256)) return false;
    }
    m_draw = std::move(draw);
    // The shadow setting the passes will follow; the maps' size is fixed by the first
    // pass of the run, so a size made already stands.
    const std::uint32_t setting = CurrentShadowSetting();
    const std::uint32_t size = g_cascadeMapSize != 0 ? g_cascadeMapSize : CascadeMapSizeFor(setting);
    LogPrintf(GetLog(), "Shadow Render System : set up at shadow setting %u (cascade maps of %u x %u, %s)\n", setting, size,
              size, setting == 3 ? "cleared, no casters drawn" : "casters drawn");
    return true;
}

void CShadowRenderSystem::End(CRenderManager* manager) {
    m_ready = 0;
    for (fzgl::CShadowMapper*& receiver : m_receivers) receiver = nullptr;
    ReleaseShaders();
    ReleaseTargets(manager);
    m_draw.reset();
}

std::uint32_t CShadowRenderSystem::CascadeMapSize(std::uint32_t shadowSetting) {
    if (g_cascadeMapSize == 0) g_cascadeMapSize = CascadeMapSizeFor(shadowSetting);
    return g_cascadeMapSize;
}

void CShadowRenderSystem::SetStageClothShadowDrawer(decltype(SStageClothShadowHooks::draw) draw) {
    g_clothDrawer.store(draw, std::memory_order_release);
}

void CShadowRenderSystem::SetStageModelShadowDrawer(decltype(SStageModelShadowHooks::draw) draw) {
    g_modelDrawer.store(draw, std::memory_order_release);
}

bool CShadowRenderSystem::DrawStageModels(std::uint32_t buffer, std::uint32_t view, const std::uint16_t* indices,
                                          std::uint32_t count, SPrimSetScene& scene) {
    const auto draw = g_modelDrawer.load(std::memory_order_acquire);
    if (draw == nullptr || view >= kViews || indices == nullptr || count == 0) return false;
    draw(buffer % kFrameBuffers, view, indices, count, scene);
    return true;
}

bool CShadowRenderSystem::DrawStageCloth(std::uint32_t buffer, std::uint32_t view, const std::uint8_t* indices,
                                         std::uint32_t count, SPrimSetScene& scene) {
    const auto draw = g_clothDrawer.load(std::memory_order_acquire);
    if (draw == nullptr || view >= kViews || indices == nullptr || count == 0) return false;
    draw(buffer % kFrameBuffers, view, indices, count, scene);
    return true;
}

bool CShadowRenderSystem::DrawModelCasters(std::uint32_t buffer, std::uint32_t view, std::uint32_t list,
                                           SPrimSetScene& scene) {
    const auto draw = g_modelDrawer.load(std::memory_order_acquire);
    if (draw == nullptr || view >= kViews || list >= kCasterLists) return false;
    const std::uint32_t count = m_stageCount[buffer % kFrameBuffers][view][list];
    if (count == 0) return false;
    draw(buffer % kFrameBuffers, view, m_stageListed[buffer % kFrameBuffers][view][list], count, scene);
    (list < kCascades ? m_stageDrawn : m_stageCubeDrawn) += count;
    return true;
}

void CShadowRenderSystem::SetStageGrassShadowDrawer(GrassShadowDraw draw) { g_grassDrawer.store(draw); }

bool CShadowRenderSystem::DrawGrassCasters(std::uint32_t view, SPrimSetScene& scene) {
    const GrassShadowDraw draw = g_grassDrawer.load();
    fzgl::CGrassShader* shader = m_draw != nullptr ? m_draw->grass : nullptr;
    if (draw == nullptr || shader == nullptr) return false;
    // The grass begins and ends its own shader: the casters' open one is closed first.
    if (scene.current != nullptr) scene.current->End();
    scene.current = nullptr;
    const std::uint32_t count = draw(view, shader);
    SetShadowRenderStates(scene.context);
    m_grassDrawn += count;
    return count != 0;
}

void CShadowRenderSystem::SetHairShadowCaster(void* owner, HairShadowDraw draw) {
    std::lock_guard<std::mutex> lock(g_hairCasterLock);
    g_hairOwner = draw != nullptr ? owner : nullptr;
    g_hairDraw = owner != nullptr ? draw : nullptr;
}

bool CShadowRenderSystem::DrawHairCasters(std::uint32_t view, SPrimSetScene& scene) {
    fzgl::CShadowMapShader* shader = m_draw != nullptr ? m_draw->shaders[kHairShadowSlot] : nullptr;
    if (shader == nullptr) return false;
    std::lock_guard<std::mutex> lock(g_hairCasterLock);
    if (g_hairDraw == nullptr) return false;
    // The hair's draw begins and ends its own shader: the casters' shader ends first.
    if (scene.current != nullptr) scene.current->End();
    scene.current = nullptr;
    const std::uint32_t patches = g_hairDraw(g_hairOwner, view, shader);
    m_hairPatches += patches;
    return patches != 0;
}

bool CShadowRenderSystem::DrawClothCasters(std::uint32_t buffer, std::uint32_t view, std::uint32_t list,
                                           SPrimSetScene& scene) {
    const auto draw = g_clothDrawer.load(std::memory_order_acquire);
    if (draw == nullptr || view >= kViews || list >= kClothLists) return false;
    const std::uint32_t count = m_clothCount[buffer % kFrameBuffers][view][list];
    if (count == 0) return false;
    draw(buffer % kFrameBuffers, view, m_clothListed[buffer % kFrameBuffers][view][list], count, scene);
    (list < kCascades ? m_clothDrawn : m_clothCubeDrawn) += count;
    return true;
}

// The listed casters of each cascade into the view's coordinators, at levels growing by
// 255 / count so the worker's near-to-far order is the draw order; the stage's cloth and
// models (their tags among the view's stage tags) into the buffer's stage lists instead.
void CShadowRenderSystem::FillCascadeCoordinators(const fzgl::CShadowMapChannelResult& result, std::uint32_t view) {
    if (m_draw == nullptr) return;
    m_draw->records.Reset();
    const std::uint32_t b = m_pendingBuffer[view] % kFrameBuffers;
    for (std::uint32_t c = 0; c < kCascades; ++c) {
        ClearStageList(b, view, c);
        CVeskShadowSceneCoordinator& actors = m_draw->actors[view * kCascades + c];
        if (actors.IsOpen()) actors.End();
        if (!actors.Begin(&m_draw->records)) continue;
        const std::uint32_t count = result.SubMapCasterCount(c);
        void* const* tags = result.SubMapCasters(c);
        for (std::uint32_t i = 0; i < count && tags != nullptr; ++i) {
            if (FileStageCaster(tags[i], b, view, c)) continue;
            auto* object = static_cast<CVeskMainModelObject*>(tags[i]);
            if (object == nullptr) continue;
            const std::uint32_t level = std::min<std::uint32_t>(i * kLevels / count, kLevels - 1);
            (void)actors.AddPrimSetToDisplayList(object, level, CClothHairSceneCoordinator::kAllOpaque, 0, 0, 0,
                                                 nullptr);
        }
        actors.End();
    }
    m_built[view] = 1;
}

// Light k's listed casters of each face into its six coordinators of the view; the
// stage's cloth and models into the buffer's stage lists of that face.
void CShadowRenderSystem::FillPointCoordinators(const fzgl::CShadowMapChannelResult& result, std::uint32_t view,
                                                std::uint32_t light) {
    if (m_draw == nullptr || light >= kPointLights) return;
    if (light == 0) m_draw->pointRecords.Reset();
    const std::uint32_t b = m_pendingBuffer[view] % kFrameBuffers;
    for (std::uint32_t face = 0; face < kCubeFaces; ++face) {
        const std::uint32_t list = kCascades + light * kCubeFaces + face;
        ClearStageList(b, view, list);
        CVeskShadowSceneCoordinator& actors = m_draw->points[(view * kPointLights + light) * kCubeFaces + face];
        if (actors.IsOpen()) actors.End();
        if (!actors.Begin(&m_draw->pointRecords)) continue;
        const std::uint32_t count = result.SubMapCasterCount(face);
        void* const* tags = result.SubMapCasters(face);
        for (std::uint32_t i = 0; i < count && tags != nullptr; ++i) {
            if (FileStageCaster(tags[i], b, view, list)) continue;
            if (auto* object = static_cast<CVeskMainModelObject*>(tags[i]))
                (void)actors.AddPrimSetToDisplayList(object, 0, CClothHairSceneCoordinator::kAllOpaque, 0, 0, 0, nullptr);
        }
        actors.End();
    }
    m_pointBuilt[view] = static_cast<std::uint8_t>(light + 1);
}

bool CShadowRenderSystem::CommitPointLists(CRenderManager& manager, std::uint32_t view) {
    if (view >= kViews || m_pointBuilt[view] == 0 || m_draw == nullptr) return false;
    const std::uint32_t lights = m_pointBuilt[view];
    m_pointBuilt[view] = 0;
    bool committed = true;
    for (std::uint32_t k = 0; k < lights; ++k) {
        for (std::uint32_t face = 0; face < kCubeFaces; ++face) {
            const CClothHairSceneCoordinator& actors = m_draw->points[(view * kPointLights + k) * kCubeFaces + face];
            if (!manager.CommitModelSet(view, kActorPointCategory + kCubeFaces * k + face, actors)) {
                committed = false;
                continue;
            }
            m_committed += actors.GetOpaqueTotal() + actors.GetBlendTotal();
        }
    }
    return committed;
}

bool CShadowRenderSystem::CommitCascadeLists(CRenderManager& manager, std::uint32_t view) {
    if (view >= kViews || m_built[view] == 0 || m_draw == nullptr) return false;
    m_built[view] = 0;
    bool committed = true;
    for (std::uint32_t c = 0; c < kCascades; ++c) {
        const CClothHairSceneCoordinator& actors = m_draw->actors[view * kCascades + c];
        if (!manager.CommitModelSet(view, kActorCascadeCategory + c, actors)) {
            committed = false;
            continue;
        }
        m_committed += actors.GetOpaqueTotal() + actors.GetBlendTotal();
    }
    return committed;
}

bool CShadowRenderSystem::CreateTargets(CRenderManager& manager, std::uint32_t shadowSetting) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (m_draw == nullptr || device == nullptr) return false;
    // The maps are made by the first pass: the fits the mappers took stay.
    std::uint32_t fitted[CRenderManager::kBuffers] = {};
    for (std::uint32_t b = 0; b < CRenderManager::kBuffers; ++b) {
        if (const fzgl::CCascadeShadowMapper* mapper = manager.GetCascadeShadowMapper(b))
            fitted[b] = mapper->m_renderMask;
    }
    ReleaseTargets(&manager);
    const std::uint32_t size = CascadeMapSize(shadowSetting);
    SDrawSide& draw = *m_draw;
    // Colour targets first, then the depth targets, stopping at the first failure.
    for (std::uint32_t c = 0; c < kCascades; ++c) {
        draw.colour[c] = device->CreateRenderTexture(size, size, 1, 2, 0, 0);
        if (draw.colour[c] == nullptr) return ReleaseTargets(&manager), false;
    }
    for (std::uint32_t c = 0; c < kCascades; ++c) {
        draw.depth[c] = device->CreateDepthSurface(size, size, 5, 0, 0);
        if (draw.depth[c] == nullptr) return ReleaseTargets(&manager), false;
    }
    for (std::uint32_t b = 0; b < CRenderManager::kBuffers; ++b) {
        fzgl::CCascadeShadowMapper* mapper = manager.GetCascadeShadowMapper(b);
        if (mapper == nullptr || !mapper->SetCascadeTargets(draw.colour, draw.depth, kCascades))
            return ReleaseTargets(&manager), false;
        mapper->m_renderMask = fitted[b];
        mapper->m_activeMapper = &draw.activeMapper;
    }
    LogPrintf(GetLog(), "Shadow Render System : cascade maps of %u x %u made\n", size, size);
    return true;
}

bool CShadowRenderSystem::CreateCubeTargets(CRenderManager& manager) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (m_draw == nullptr || device == nullptr) return false;
    SDrawSide& draw = *m_draw;
    if (draw.cube[0] != nullptr) return true;
    for (std::uint32_t k = 0; k < kPointLights; ++k) {
        draw.cube[k] = device->CreateCubeRenderTexture(kCubeEdge, 1, 2, 0, 0);
        draw.cubeDepth[k] =
            draw.cube[k] != nullptr ? device->CreateDepthSurface(kCubeEdge, kCubeEdge, 108, 0, 0) : nullptr;
        if (draw.cubeDepth[k] == nullptr) return ReleaseTargets(&manager), false;
    }
    return true;
}

void CShadowRenderSystem::BindCubeTargets(CRenderManager& manager, std::uint32_t buffer) {
    if (m_draw == nullptr || m_draw->cube[0] == nullptr) return;
    SDrawSide& draw = *m_draw;
    // Group k's mappers draw into slot k's cube. Only the drawn buffer's mappers are bound,
    // as each is first drawn: the step applies its fits to the write buffer's meanwhile,
    // and those fits stay.
    for (std::uint32_t k = 0; k < CRenderManager::kCubeGroups; ++k) {
        fzgl::CCubeShadowMapper* mapper = manager.GetCubeShadowMapper(k, buffer);
        const std::uint32_t slot = k < kPointLights ? k : kPointLights - 1;
        if (mapper == nullptr || mapper->m_cubeTexture == draw.cube[slot]) continue;
        (void)mapper->SetCubeTargetKeepMasks(draw.cube[slot], draw.cubeDepth[slot]);
        mapper->m_activeMapper = &draw.activeMapper;
    }
}

void CShadowRenderSystem::ReleaseTargets(CRenderManager* manager) {
    for (fzgl::CShadowMapper*& receiver : m_receivers) receiver = nullptr;
    if (m_draw == nullptr) return;
    if (manager != nullptr && m_draw->cube[0] != nullptr) {
        for (std::uint32_t k = 0; k < CRenderManager::kCubeGroups; ++k) {
            for (std::uint32_t b = 0; b < CRenderManager::kBuffers; ++b) {
                fzgl::CCubeShadowMapper* mapper = manager->GetCubeShadowMapper(k, b);
                if (mapper == nullptr) continue;
                (void)mapper->SetCubeTarget(nullptr, nullptr);
                if (mapper->m_activeMapper == &m_draw->activeMapper) mapper->m_activeMapper = nullptr;
            }
        }
    }
    for (std::uint32_t k = 0; k < kPointLights; ++k) {
        if (m_draw->cube[k] != nullptr) fzgl::ReleaseRefLocked(m_draw->cube[k]);
        if (m_draw->cubeDepth[k] != nullptr) fzgl::ReleaseRefLocked(m_draw->cubeDepth[k]);
        m_draw->cube[k] = nullptr;
        m_draw->cubeDepth[k] = nullptr;
    }
    if (manager != nullptr) {
        fzgl::CDX11Texture* const none[kCascades] = {};
        fzgl::CDX11Surface* const noDepth[kCascades] = {};
        for (std::uint32_t b = 0; b < CRenderManager::kBuffers; ++b) {
            fzgl::CCascadeShadowMapper* mapper = manager->GetCascadeShadowMapper(b);
            if (mapper == nullptr) continue;
            (void)mapper->SetCascadeTargets(none, noDepth, kCascades);
            if (mapper->m_activeMapper == &m_draw->activeMapper) mapper->m_activeMapper = nullptr;
        }
    }
    for (std::uint32_t c = 0; c < kCascades; ++c) {
        if (m_draw->colour[c] != nullptr) fzgl::ReleaseRefLocked(m_draw->colour[c]);
        if (m_draw->depth[c] != nullptr) fzgl::ReleaseRefLocked(m_draw->depth[c]);
        m_draw->colour[c] = nullptr;
        m_draw->depth[c] = nullptr;
    }
}

// File 168: item 0 the cascade set, made for the cascade mapper, item 1 the point-light
// set, made for group 0's cube mapper (every buffer's mapper draws through them: the open
// pass's mapper is the one they read). Loading a set stops at its first library that
// does not make a shader.
bool CShadowRenderSystem::LoadShaders(CRenderManager& manager) {
    if (m_draw == nullptr) return false;
    if (m_draw->shadersTried) return m_draw->shaders[0] != nullptr;
    CPackedContainer file;
    if (!file.LoadFile(0, kShadowShaderFile) || file.GetCountHeld() < 2) {
        m_draw->shadersTried = true;
        LogPrintf(GetLog(), "Shadow Render System : no shadow shaders (archive file %u)\n", kShadowShaderFile);
        return false;
    }
    (void)LoadShaderSet(manager.GetCubeShadowMapper(0, 0), file.GetItem(1), file.GetItemSize(1), 1);
    if (file.GetCountHeld() > kGrassShadowItem)
        (void)LoadGrassCaster(file.GetItem(kGrassShadowItem), file.GetItemSize(kGrassShadowItem));
    return LoadShaderSet(manager.GetCascadeShadowMapper(0), file.GetItem(0), file.GetItemSize(0), 0);
}

bool CShadowRenderSystem::LoadShaderSet(fzgl::CShadowMapper* mapper, std::uint8_t* bytes, std::uint32_t size,
                                        std::uint32_t which) {
    if (m_draw == nullptr || mapper == nullptr || which > 1) return false;
    SDrawSide& draw = *m_draw;
    fzgl::CShadowMapShader** shaders = which == 0 ? draw.shaders : draw.pointShaders;
    if (which == 0) {
        if (draw.shadersTried) return shaders[0] != nullptr;
        draw.shadersTried = true;
    }
    CPackedContainer set;
    (void)set.Attach(0, bytes, size);
    std::uint32_t loaded = 0;
    for (; loaded < kShadowShaders && loaded < set.GetCountHeld() && shaders[loaded] == nullptr; ++loaded) {
        // The cascades' hair slot is the tessellated strands' shadow form.
        shaders[loaded] = which == 0 && loaded == kHairShadowSlot
                              ? fzgl::CreateShadowMapShaderFromMemory<CTessellatedHairShadowMapShader>(
                                    set.GetItem(loaded), set.GetItemSize(loaded), mapper, true, 0, nullptr)
                              : fzgl::CreateShadowMapShaderFromMemory<fzgl::CShadowMapShader>(
                                    set.GetItem(loaded), set.GetItemSize(loaded), mapper, true, 0, nullptr);
        if (shaders[loaded] == nullptr) break;
    }
    LogPrintf(GetLog(), "Shadow Render System : %u of %u %s shadow shaders loaded\n", loaded, kShadowShaders,
              which == 0 ? "cascade" : "point-light");
    return shaders[0] != nullptr;
}

bool CShadowRenderSystem::LoadGrassCaster(const std::uint8_t* bytes, std::uint32_t size) {
    if (m_draw == nullptr || bytes == nullptr) return false;
    if (m_draw->grass != nullptr) return true;
    m_draw->grass = fzgl::CreateShaderFromMemoryWithTable<fzgl::CGrassShader>(bytes, size, &fzgl::CGrassShader::ConstantTable(),
                                                                              true, 0, nullptr);
    LogPrintf(GetLog(), "Shadow Render System : grass caster %s\n", m_draw->grass != nullptr ? "loaded" : "not made");
    return m_draw->grass != nullptr;
}

fzgl::CDX11Texture* CShadowRenderSystem::GetCascadeMap(std::uint32_t cascade) const {
    return m_draw != nullptr && cascade < kCascades ? m_draw->colour[cascade] : nullptr;
}

void CShadowRenderSystem::ReleaseShaders() {
    if (m_draw == nullptr) return;
    for (fzgl::CShadowMapShader** set : {m_draw->shaders, m_draw->pointShaders}) {
        for (std::uint32_t i = 0; i < kShadowShaders; ++i) {
            if (set[i] != nullptr) set[i]->Release();
            set[i] = nullptr;
        }
    }
    if (m_draw->grass != nullptr) m_draw->grass->Release();
    m_draw->grass = nullptr;
    m_draw->shadersTried = false;
}

bool CShadowRenderSystem::RenderShadowPass(CRenderManager& manager, std::uint32_t view, std::uint32_t mode,
                                           std::uint32_t light, std::uint32_t shadowSetting) {
    if (view >= kViews || mode > 1 || (mode == 1 && light >= kPointLights) || m_draw == nullptr) return false;
    if (mode == 0) m_receivers[view] = nullptr;
    fzgl::CDX11SynergisticGraphicsContext* context = manager.GetDrawContext();
    if (context == nullptr) context = fzgl::CDX11GraphicsDevice::GetInstance();
    const std::uint32_t d = manager.GetDrawIndex();
    fzgl::CShadowMapper* mapper = nullptr;
    if (mode == 0) mapper = manager.GetCascadeShadowMapper(d);
    else mapper = manager.GetCubeShadowMapper(light, d);
    if (context == nullptr || mapper == nullptr) return false;
    SDrawSide& draw = *m_draw;
    // The GL objects are made by the first pass, on the thread that draws.
    if (draw.colour[0] == nullptr && !draw.targetsTried) {
        draw.targetsTried = true;
        if (!CreateTargets(manager, shadowSetting)) return false;
    }
    if (mode == 1 && draw.cube[0] == nullptr && !draw.cubeTried) {
        draw.cubeTried = true;
        (void)CreateCubeTargets(manager);
    }
    if (mode == 1) BindCubeTargets(manager, d);
    if (!LoadShaders(manager)) return false;
    fzgl::CShadowMapShader* shader = mode == 0 ? draw.shaders[0] : draw.pointShaders[0];
    if ((mode == 0 ? draw.colour[0] == nullptr : draw.cube[0] == nullptr) || shader == nullptr) return false;
    // Every material of the casters is the plain shadow shader during the pass.
    std::fill(std::begin(draw.table), std::end(draw.table), shader);
    SPrimSetScene scene;
    scene.context = context;
    scene.shaders = draw.table;
    scene.noColourChange = true;
    scene.noStateChange = true;
    // A face this light does not draw may hold the casters an earlier frame's light of the
    // slot left, so every face is cleared or drawn.
    if (mode == 1) mapper->m_clearMask = (1u << kCubeFaces) - 1;
    const std::uint32_t passes = mode == 0 ? kCascades : kCubeFaces;
    const std::uint32_t actorFirst = mode == 0 ? kActorCascadeCategory : kActorPointCategory + kCubeFaces * light;
    const std::uint32_t stageFirst = mode == 0 ? kStageCascadeCategory : kStagePointCategory + kCubeFaces * light;
    bool drawn = false;
    for (std::uint32_t p = 0; p < passes; ++p) {
        SetShadowRenderStates(context);
        if (!fzgl::BeginShadowMapperPass(mapper, context, p)) continue;
        if (mode == 1 || shadowSetting != 3) {
            drawn |= manager.CategoryHasEntries(view, actorFirst + p);
            (void)manager.DrawCategory(view, actorFirst + p, CRenderManager::ECategoryDraw::kOpaqueThenBlended, scene);
            (void)manager.DrawCategory(view, stageFirst + p, CRenderManager::ECategoryDraw::kOpaqueThenBlended, scene);
            const std::uint32_t list = mode == 0 ? p : kCascades + kCubeFaces * light + p;
            drawn |= DrawClothCasters(d, view, list, scene);
            drawn |= DrawModelCasters(d, view, list, scene);
            if (mode == 0) drawn |= DrawHairCasters(view, scene);
            if (mode == 0) drawn |= DrawGrassCasters(view, scene);
        }
        if (scene.current != nullptr) scene.current->End();
        scene.current = nullptr;
        fzgl::EndShadowMapperPass(mapper, context);
        ++(mode == 0 ? m_mapsDrawn : m_facesDrawn);
    }
    // The maps now hold this frame's cascades (cleared ones with setting 3).
    if (mode == 0) m_receivers[view] = mapper;
    return drawn;
}

std::uint32_t CShadowRenderSystem::CurrentShadowSetting() { return GameSettings().Get(SettingId::Shadow); }
