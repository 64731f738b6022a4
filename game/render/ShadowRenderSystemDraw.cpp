// The shadow render system's lists and draw side: the casters each cascade's worker
// listed go into the view's coordinators and are committed into the write buffer's
// categories; the draw side renders the draw buffer's categories into the cascade maps
// with the shadow shader in place of every material.
#include "game/render/SceneRenderSystems.h"

#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/ShaderFromMemory.h"
#include "engine/shader/ShaderStateManager.h"
#include "engine/shader/ShadowMapShader.h"
#include "engine/shadow/CascadeShadowMapper.h"
#include "engine/shadow/ShadowMapChannel.h"
#include "game/action/model/MainModelObject.h"
#include "game/main/PackedContainer.h"
#include "game/render/ModelSceneCoordinators.h"
#include "game/render/RenderManager.h"
#include "source/system/LogFile.h"
#include "source/system/Settings.h"

#include <algorithm>
#include <new>

namespace {
// Slots 129-134: plain depth, plain, two cloth, translucent, hair.
constexpr std::uint32_t kShadowShaders = 6;
constexpr std::uint32_t kShadowShaderFile = 168;
} // namespace

struct CShadowRenderSystem::SDrawSide {
    // Index view x 2 + cascade; levels 255, entries 512, draw states 256.
    CVeskShadowSceneCoordinator actors[kViews * kCascades];
    // The cascade part's index pool: the coordinators' object records of one view's build.
    std::unique_ptr<std::uint32_t[]> pool;
    SFrameLinearBuffer records;
    // The cascade maps: colour and depth per cascade.
    fzgl::CDX11Texture* colour[kCascades] = {};
    fzgl::CDX11Surface* depth[kCascades] = {};
    // The plain shadow shader per buffer's cascade mapper, in place of every material.
    fzgl::CShadowMapShader* shaders[kShadowShaders] = {};
    bool shadersTried = false;
    bool targetsTried = false;
    // The slot naming the mapper whose pass is open: the shader draws with its constants.
    fzgl::CShadowMapper* activeMapper = nullptr;
    fzgl::CShader* table[SPrimSetScene::kShaderEntries] = {};
};

namespace {

constexpr std::uint32_t kPoolEntries = 98314;
constexpr std::uint32_t kLevels = 255;
// The cascade size of the run, fixed at its first creation (0: none made yet).
std::uint32_t g_cascadeMapSize = 0;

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
    m_draw = std::move(draw);
    return true;
}

void CShadowRenderSystem::End(CRenderManager* manager) {
    m_ready = 0;
    ReleaseShaders();
    ReleaseTargets(manager);
    m_draw.reset();
}

std::uint32_t CShadowRenderSystem::CascadeMapSize(std::uint32_t shadowSetting) {
    if (g_cascadeMapSize == 0) g_cascadeMapSize = shadowSetting == 1 || shadowSetting == 2 ? 1024u : 2048u;
    return g_cascadeMapSize;
}

// The listed casters of each cascade into the view's coordinators, at levels growing by
// 255 / count so the worker's near-to-far order is the draw order.
void CShadowRenderSystem::FillCascadeCoordinators(const fzgl::CShadowMapChannelResult& result, std::uint32_t view) {
    if (m_draw == nullptr) return;
    m_draw->records.Reset();
    for (std::uint32_t c = 0; c < kCascades; ++c) {
        CVeskShadowSceneCoordinator& actors = m_draw->actors[view * kCascades + c];
        if (actors.IsOpen()) actors.End();
        if (!actors.Begin(&m_draw->records)) continue;
        const std::uint32_t count = result.SubMapCasterCount(c);
        void* const* tags = result.SubMapCasters(c);
        for (std::uint32_t i = 0; i < count && tags != nullptr; ++i) {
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
        mapper->m_activeMapper = &draw.activeMapper;
    }
    LogPrintf(GetLog(), "Shadow Render System : cascade maps of %u x %u made\n", size, size);
    return true;
}

void CShadowRenderSystem::ReleaseTargets(CRenderManager* manager) {
    if (m_draw == nullptr) return;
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

// Item 0 of file 168: the cascade set, each library made for the cascade mapper `mapper`
// (every buffer's mapper draws through it: the open pass's mapper is the one it reads).
// Loading stops at the first library that does not make a shader.
bool CShadowRenderSystem::LoadShaders(fzgl::CShadowMapper* mapper) {
    if (m_draw == nullptr || mapper == nullptr) return false;
    if (m_draw->shadersTried) return m_draw->shaders[0] != nullptr;
    CPackedContainer file;
    if (!file.LoadFile(0, kShadowShaderFile) || file.GetCountHeld() < 1) {
        m_draw->shadersTried = true;
        LogPrintf(GetLog(), "Shadow Render System : no shadow shaders (archive file %u)\n", kShadowShaderFile);
        return false;
    }
    return LoadShaderSet(mapper, file.GetItem(0), file.GetItemSize(0));
}

bool CShadowRenderSystem::LoadShaderSet(fzgl::CShadowMapper* mapper, std::uint8_t* bytes, std::uint32_t size) {
    if (m_draw == nullptr || mapper == nullptr) return false;
    SDrawSide& draw = *m_draw;
    if (draw.shadersTried) return draw.shaders[0] != nullptr;
    draw.shadersTried = true;
    CPackedContainer set;
    (void)set.Attach(0, bytes, size);
    std::uint32_t loaded = 0;
    for (; loaded < kShadowShaders && loaded < set.GetCountHeld(); ++loaded) {
        draw.shaders[loaded] = fzgl::CreateShadowMapShaderFromMemory<fzgl::CShadowMapShader>(
            set.GetItem(loaded), set.GetItemSize(loaded), mapper, true, 0, nullptr);
        if (draw.shaders[loaded] == nullptr) break;
    }
    LogPrintf(GetLog(), "Shadow Render System : %u of %u cascade shadow shaders loaded\n", loaded, kShadowShaders);
    return draw.shaders[0] != nullptr;
}

void CShadowRenderSystem::ReleaseShaders() {
    if (m_draw == nullptr) return;
    for (fzgl::CShadowMapShader*& shader : m_draw->shaders) {
        if (shader != nullptr) shader->Release();
        shader = nullptr;
    }
    m_draw->shadersTried = false;
}

bool CShadowRenderSystem::RenderShadowPass(CRenderManager& manager, std::uint32_t view, std::uint32_t mode,
                                           std::uint32_t light, std::uint32_t shadowSetting) {
    (void)light;
    // Point-light faces draw once the stage has casting lamps (none are generated yet).
    if (view >= kViews || mode != 0 || m_draw == nullptr) return false;
    fzgl::CDX11SynergisticGraphicsContext* context = manager.GetDrawContext();
    if (context == nullptr) context = fzgl::CDX11GraphicsDevice::GetInstance();
    fzgl::CCascadeShadowMapper* mapper = manager.GetCascadeShadowMapper(manager.GetDrawIndex());
    if (context == nullptr || mapper == nullptr) return false;
    SDrawSide& draw = *m_draw;
    // The GL objects are made by the first pass, on the thread that draws.
    if (draw.colour[0] == nullptr && !draw.targetsTried) {
        draw.targetsTried = true;
        if (!CreateTargets(manager, shadowSetting)) return false;
    }
    if (draw.colour[0] == nullptr || !LoadShaders(mapper)) return false;
    // Every material of the casters is the plain shadow shader during the pass.
    std::fill(std::begin(draw.table), std::end(draw.table), draw.shaders[0]);
    SPrimSetScene scene;
    scene.context = context;
    scene.shaders = draw.table;
    scene.noColourChange = true;
    bool drawn = false;
    for (std::uint32_t c = 0; c < kCascades; ++c) {
        if (!fzgl::BeginShadowMapperPass(mapper, context, c)) continue;
        if (shadowSetting != 3) {
            drawn |= manager.CategoryHasEntries(view, kActorCascadeCategory + c);
            (void)manager.DrawCategory(view, kActorCascadeCategory + c,
                                       CRenderManager::ECategoryDraw::kOpaqueThenBlended, scene);
            (void)manager.DrawCategory(view, kStageCascadeCategory + c,
                                       CRenderManager::ECategoryDraw::kOpaqueThenBlended, scene);
        }
        if (scene.current != nullptr) scene.current->End();
        scene.current = nullptr;
        fzgl::EndShadowMapperPass(mapper, context);
        ++m_mapsDrawn;
    }
    return drawn;
}

std::uint32_t CShadowRenderSystem::CurrentShadowSetting() { return GameSettings().Get(SettingId::Shadow); }
