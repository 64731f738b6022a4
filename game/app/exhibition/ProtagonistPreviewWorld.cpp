#include "game/app/exhibition/ProtagonistPreviewWorld.h"

#include "engine/graphics/Texture.h"
#include "game/app/exhibition/ExhibitionHost.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorQueries.h"
#include "game/action/core/ActorSpawning.h"
#include "game/action/model/ModelSystem.h"
#include "game/action/model/RscLoader.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/UnitTypes.h"
#include "game/data/PersonalData.h"
#include "game/data/UnitKey.h"
#include "game/data/UnitType.h"
#include "game/main/ExhibitionManager.h"
#include "game/render/CameraManager.h"
#include "game/render/DeferredRendererEntries.h"
#include "game/render/LightManager.h"
#include "game/render/RenderManager.h"
#include "game/render/SceneRenderSystems.h"
#include "game/render/ViewManager.h"
#include "game/stage/StageSystem.h"
#include "source/system/WorkTexManager.h"

namespace {

constexpr std::uint16_t kTwinFamilyIds[2] = {0, 11};
constexpr std::uint32_t kAllResources = 0x7FFFFFFFu;
constexpr float kTwinFacing = 3.1415927f;
// Views 0 and 1 render into work textures 0 and 1, 2 and 3 (double-buffered).
constexpr std::uint32_t kShowcaseWorkTextures = 4;

CUnitKey TwinKey(std::uint32_t k) { return CUnitKey::Make(kTwinFamilyIds[k], CUnitKey::kFamilyMember, 0xFF); }

} // namespace

CAppProtagonistPreviewWorld::CAppProtagonistPreviewWorld() = default;
CAppProtagonistPreviewWorld::~CAppProtagonistPreviewWorld() = default;

void CAppProtagonistPreviewWorld::Log(const char* step) {
    if (m_steps < kLogSteps) m_log[m_steps++] = step;
}

// Each system is made here only when the program has none; what was there before the
// preview stays after it.
void CAppProtagonistPreviewWorld::Build() {
    m_steps = 0;
    m_recordsRead = 0;
    m_ownsViews = CViewManager::Get() == nullptr;
    CViewManager::Create();
    Log("CViewManager");
    // The program's one render manager: a battle's standing one is the battle's to set up.
    const bool none = CRenderManager::Get() == nullptr;
    CRenderManager* render = CRenderManager::Create();
    m_ownedRender = none ? render : nullptr;
    if (m_ownedRender != nullptr) {
        m_ownedRender->InitFrameData();
        m_ownedRender->AllocDeviceFrameBuffers();
    }
    Log("CRenderManager");
    if (m_ownedRender != nullptr) m_ownedRender->LinkViews(CViewManager::Get());
    Log("view link");
    m_lights = std::make_unique<CLightManager>();
    m_lights->Init();
    (void)m_lights->LoadPresets();
    Log("CLightManager");
    m_shadows = std::make_unique<CShadowRenderSystem>();
    m_shadows->Init();
    Log("CShadowRenderSystem");
    GetScreenTargetSet().Setup();
    Log("screen target set");
    // The game-wide manager the showcase's pictures go through, unless a scene's is there
    // already (the battle's pause menus).
    m_ownsPostEffects = GetPostEffectManager() == nullptr;
    if (m_ownsPostEffects) {
        if (CPostEffectManager* pfx = CreatePostEffectManager()) {
            (void)pfx->Create();
            pfx->BindSceneInputs();
        }
    }
    Log("CPostEffectManager");
    m_ownsUnitTypes = CUnitTypeManager::GetInstance() == nullptr;
    if (m_ownsUnitTypes) {
        CUnitTypeManager::Create();
        // Outside a battle nothing else makes unit types: the twins' are made as the
        // battle makes its family members (a manager found here is a battle's, with its
        // factory in place).
        if (CUnitTypeManager* types = CUnitTypeManager::GetInstance()) types->SetFactory(&GetBattleUnitTypeFactory());
    }
    Log("CUnitTypeManager");
    m_ownsPersonalData = CAllPersonalData::GetInstance() == nullptr;
    if (m_ownsPersonalData) CAllPersonalData::Create();
    Log("CAllPersonalData");
    SetupStandaloneEnvironment();
    Log("stage environment");
    m_ownsActionSystem = GetActionSystem() == nullptr;
    if (m_ownsActionSystem) CreateActionSystem();
    // The actor pools and the model system, as a battle sets them up: without them no
    // actor can be made. The tear-down's reset gives them back.
    if (GetActionSystem() != nullptr) InitActionSystem();
    // The pose workers, as a battle starts them: without them the twins' joints are
    // never worked out and their pictures would show nothing.
    const CVeskModelSystem* models = GetModelSystem();
    m_ownsModelWork = GetActionSystem() != nullptr && models != nullptr && !models->GetRecorder().HasChannels();
    if (m_ownsModelWork) PrepareActionModelWork();
    // The actors ask the world about the showcase (which kind a spawned twin is made as):
    // outside a battle nobody answers, so the battle's own answers stand in for the
    // preview's length.
    m_ownsActionWorld = !HasActionWorld();
    if (m_ownsActionWorld) {
        m_actionWorld = std::make_unique<CBattleActionWorld>();
        SetActionWorld(m_actionWorld.get());
    }
    Log("CreateActionSystem");
    // The reduced renderer of its own, unless a scene's renderer is there already (the
    // battle's pause menus show the preview over the battle's).
    m_ownsDeferredRenderer = GetDeferredRenderer() == nullptr;
    if (m_ownsDeferredRenderer) {
        CreateDeferredRenderer(true);
        (void)CreateDeferredRendererResources();
    }
    Log("deferred renderer");
    InitActionSystemScene();
    AllocActionSystemSceneBuffers();
    Log("action system scene");
    // The cameras made and begun here (a scene's are begun already), so that the showcase's
    // exhibition cameras have their storage.
    m_ownsCameras = CCameraManager::Get() == nullptr;
    CCameraManager::Create();
    if (CCameraManager* cameras = CCameraManager::Get()) {
        if (m_ownsCameras) cameras->Begin();
        cameras->ResetToNormalView(0);
        cameras->ResetToNormalView(1);
    }
    Log("CCameraManager");
    if (m_ownsDeferredRenderer) RebuildDeferredRendererBuffers();
    Log("RebuildDeferredRendererBuffers");
    if (m_ownsDeferredRenderer) {
        ApplyDeferredRendererView(0);
        ApplyDeferredRendererView(1);
    }
    Log("ApplyDeferredRendererView");
}

void CAppProtagonistPreviewWorld::TearDown(bool destroyActors) {
    m_steps = 0;
    if (CExhibitionManager* showcase = CExhibitionManager::GetInstance()) {
        if (showcase->GetMode() == 1) showcase->End();
        showcase->Reset();
        showcase->SetDisplayBytes(0);
        showcase->SetFirstWorkTexture(-1);
    }
    if (m_ownsWorkSlots)
        if (WorkTexManager* work = WorkTexManager::Get()) work->ReleaseOnDemandSlots();
    m_ownsWorkSlots = false;
    // No view keeps the twins' models once the showcase has gone.
    ClearExhibitionFrames();
    Log("showcase");
    if (destroyActors) {
        for (std::int32_t actor : kViewActors) DestroyActor(actor);
        // A twin's end ends its weapon pairs, which only mark the weapon actors for
        // removal; no frame runs again to flush them, and a reset frees the pools without
        // ending what is in them, so their models would keep their weapon models for good.
        if (GetActionSystem() != nullptr) ClearAllActors();
        Log("actors");
    }
    if (m_ownsModelWork && GetActionSystem() != nullptr) ReleaseActionModelWork();
    m_ownsModelWork = false;
    if (m_ownsDeferredRenderer) {
        ReleaseDeferredRendererBuffers();
        ReleaseDeferredRendererViewBindings();
        ReleaseDeferredRendererResources();
        DestroyDeferredRenderer();
    }
    m_ownsDeferredRenderer = false;
    Log("deferred renderer");
    if (m_ownsCameras) {
        if (CCameraManager* cameras = CCameraManager::Get()) cameras->End();
        CCameraManager::Destroy();
    }
    Log("CCameraManager");
    TermActionSystemScene();
    FreeActionSystemSceneBuffers();
    if (GetActionSystem() != nullptr) ResetActionSystem();
    if (m_ownsActionSystem) DestroyActionSystem();
    if (m_ownsActionWorld) SetActionWorld(nullptr);
    m_actionWorld.reset();
    m_ownsActionWorld = false;
    Log("action system");
    TeardownStandaloneEnvironment();
    Log("stage environment");
    if (m_ownsPersonalData) CAllPersonalData::Destroy();
    Log("CAllPersonalData");
    if (m_ownsUnitTypes) CUnitTypeManager::Destroy();
    Log("CUnitTypeManager");
    if (m_ownsPostEffects) DestroyPostEffectManager();
    m_ownsPostEffects = false;
    Log("CPostEffectManager");
    GetScreenTargetSet().End();
    Log("screen target set");
    if (m_shadows != nullptr) m_shadows->End();
    m_shadows.reset();
    Log("CShadowRenderSystem");
    if (m_lights != nullptr) m_lights->Reset();
    m_lights.reset();
    Log("CLightManager");
    // Only the instance this preview made: one a battle made since is the battle's.
    if (m_ownedRender != nullptr && CRenderManager::Get() == m_ownedRender) {
        m_ownedRender->LinkViews(nullptr);
        m_ownedRender->ReleaseDisplayBuffers();
        CRenderManager::Destroy();
    }
    m_ownedRender = nullptr;
    Log("CRenderManager");
    if (m_ownsViews) CViewManager::Destroy();
    Log("CViewManager");
    m_ownsViews = m_ownsCameras = m_ownsActionSystem = m_ownsUnitTypes = m_ownsPersonalData = false;
}

// The "BackRead" thread's part: the twins' unit types and personal records, and their
// resources asked of the loader.
void CAppProtagonistPreviewWorld::LoadResources() {
    CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    CAllPersonalData* personal = CAllPersonalData::GetInstance();
    if (types == nullptr) return;
    for (std::uint32_t k = 0; k < 2; ++k) {
        const CUnitKey key = TwinKey(k);
        if (!types->HasUnitType(key)) (void)types->AddUnitType(key);
        const CUnitType* type = types->FindUnitType(key);
        if (type == nullptr || personal == nullptr) continue;
        if (!LoadPersonalData(*personal, type->GetPersonalId(), type->GetPersonalFamilyId())) continue;
        ++m_recordsRead;
        CVeskRscLoader* loader = GetRscLoader();
        if (loader != nullptr && loader->IsInitialised()) (void)RequestUnitTypeResources(key, true, kAllResources);
    }
    StartUnitResourceLoader();
}

// The pictures need the showcase's work textures: they are made for it (the menus'
// on-demand slots) once both twins stand in their views, and the showcase then renders
// into them from its first slot. Without both twins nothing would show, and the panel
// does not wait for models that cannot come.
void CAppProtagonistPreviewWorld::SpawnActors() {
    (void)IsActionResourceWorkDone();
    CExhibitionManager* showcase = CExhibitionManager::GetInstance();
    if (showcase != nullptr) showcase->Begin(1, -1, -1, -1, -1);
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    if (types == nullptr || GetActionSystem() == nullptr) return;
    std::uint32_t spawned = 0;
    for (std::uint32_t k = 0; k < 2; ++k) {
        const CUnitKey key = TwinKey(k);
        if (types->FindUnitType(key) == nullptr) continue;
        SpawnActorAt(kViewActors[k], key, Vector4{0.0f, 0.0f, 0.0f, 1.0f}, kTwinFacing, false, -1);
        ++spawned;
    }
    WorkTexManager* work = WorkTexManager::Get();
    if (spawned < 2 || showcase == nullptr || work == nullptr) return;
    m_ownsWorkSlots = !work->AreOnDemandSlotsReady();
    if (m_ownsWorkSlots) work->CreateOnDemandSlots();
    bool all = true;
    for (std::uint32_t i = 0; i < kShowcaseWorkTextures; ++i) all = all && work->GetTexture(i) != nullptr;
    showcase->SetFirstWorkTexture(all ? 0 : -1);
    // The pictures may show before the showcase's first view is drawn into them.
    if (all) RequestExhibitionTargetClear(0, kShowcaseWorkTextures);
}

// The staged loader reads what the job asked for after the job has ended, stepped here
// until the showcase (which steps it later) begins: the twins wait until it has nothing
// left to read.
bool CAppProtagonistPreviewWorld::IsResourceWorkDone() {
    UpdateActionBackground();
    const CVeskRscLoader* loader = GetRscLoader();
    return loader == nullptr || loader->IsIdle();
}

void CAppProtagonistPreviewWorld::UpdateShowcase() {
    CExhibitionManager* showcase = CExhibitionManager::GetInstance();
    if (showcase == nullptr) return;
    showcase->Update();
    // The twins' views as this step left them, for the panel's draw: handed over by a
    // frame buffer of the preview's own manager; a scene's standing manager (the battle's
    // pause) is the scene's to publish, and its paused step draws the newest record.
    showcase->RecordViews();
    if (CRenderManager* render = OwnedRenderManager()) PublishExhibitionViews(*render);
}

void CAppProtagonistPreviewWorld::DrawShowcase() {
    CExhibitionManager* showcase = CExhibitionManager::GetInstance();
    if (showcase == nullptr || showcase->GetMode() != 1) return;
    // The preview's own manager: the pictures are drawn from the buffer its last step
    // handed over (nothing new: the newest record, read outside a draw frame), the one
    // just published even when steps before it went undrawn.
    CRenderManager* render = OwnedRenderManager();
    const bool opened = render != nullptr && render->BeginInlineDrawFrame();
    showcase->Draw();
    if (opened) render->EndDrawFrame();
}

CRenderManager* CAppProtagonistPreviewWorld::OwnedRenderManager() const {
    return m_ownedRender != nullptr && CRenderManager::Get() == m_ownedRender ? m_ownedRender : nullptr;
}

bool CAppProtagonistPreviewWorld::IsPlayerModelReady(std::int32_t k) {
    return k >= 0 && k < 2 && GetActionSystem() != nullptr && IsActorModelValid(kViewActors[k]);
}

std::int32_t CAppProtagonistPreviewWorld::GetFirstWorkTexture() {
    const CExhibitionManager* showcase = CExhibitionManager::GetInstance();
    return showcase != nullptr ? showcase->GetFirstWorkTexture() : -1;
}

TextureHandle CAppProtagonistPreviewWorld::GetWorkTexture(std::int32_t slot) {
    const WorkTexManager* work = WorkTexManager::Get();
    fzgl::CDX11Texture* texture = work != nullptr && slot >= 0 ? work->GetTexture(static_cast<std::uint32_t>(slot)) : nullptr;
    return texture != nullptr ? &texture->m_binding : nullptr;
}

void CAppProtagonistPreviewWorld::SetDisplayBytes(std::uint8_t value) {
    CExhibitionManager* showcase = CExhibitionManager::GetInstance();
    if (showcase != nullptr && showcase->IsShowing()) showcase->SetDisplayBytes(value);
}

CAppProtagonistPreviewWorld& GetAppProtagonistPreviewWorld() {
    static CAppProtagonistPreviewWorld world;
    return world;
}
