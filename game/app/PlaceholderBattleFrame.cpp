#include "game/app/PlaceholderBattleFrame.h"

#include "game/action/core/ActionEntryPoints.h"
#include "game/action/core/ActionSystem.h"
#include "game/app/AppActionPresentation.h"
#include "game/app/BattleSoundWorld.h"
#include "game/app/movie/LoadingMovieSource.h"
#include "game/app/movie/MovieStream.h"
#include "game/battle/scene/BattleScene.h"
#include "game/render/LightManager.h"
#include "game/render/RenderManager.h"
#include "game/render/ViewManager.h"
#include "source/system/LogFile.h"
#include "game/ui/flow/LoadingDisplay.h"

// Out of line: the render manager is only declared in the header.
CStandInBattleWorld::CStandInBattleWorld() = default;
CStandInBattleWorld::~CStandInBattleWorld() = default;
CPlaceholderBattleFrame::CPlaceholderBattleFrame(std::uint32_t steps) : CPlaceholderFrame(steps, false) {}
CPlaceholderBattleFrame::~CPlaceholderBattleFrame() = default;

void CPlaceholderBattleFrame::Update() {
    CPlaceholderFrame::Update();
    m_world.Step();
}

void CStandInBattleWorld::Begin(bool ownLoading) {
    m_ownLoading = ownLoading;
    // Start-up made the action system; a scene without one makes its own.
    if (GetActionSystem() == nullptr) {
        CreateActionSystem();
        m_ownsActionSystem = GetActionSystem() != nullptr;
        if (m_ownsActionSystem) InstallAppActionPresentation();
    }
    m_running = GetActionSystem() != nullptr;
    if (!m_running) return;
    // Installed once the set-up is done: the character shaders stay unmade, since
    // nothing draws the stand-in's 3D yet and their memory is the model workers'.
    m_renderManager = std::make_unique<CRenderManager>();
    // The scene's named slots: a shader registered with the manager is bound where the
    // materials naming its slot find it.
    if (const CViewManager* views = CViewManager::Get()) m_renderManager->GetShaderTable().Initialize(views->GetScene());
    m_lightManager = std::make_unique<CLightManager>();
    m_lightManager->Init();
    m_lightPresetsRead = m_lightManager->LoadPresets();
    SetActionLightManager(m_lightManager.get());
    m_drawListsReported = false;
    // Made before the first read, so the bar counts every file the load reads.
    InstallLoadingMovieSource();
    if (ownLoading) {
        CreateLoadingDisplay();
        ShowLoadingDisplay(3, IsSceneMovieOpen());
    }
    constexpr std::uint32_t kLoadSteps = 5;
    m_scene = std::make_unique<CBattleSceneStandIn>();
    InitActionSystem();
    SetLoadingProgress(1, kLoadSteps);
    BeginBattleActorResources();
    RequestBattleActorResources();
    SetLoadingProgress(2, kLoadSteps);
    PrepareActionModelWork();
    SetActionRenderManager(m_renderManager.get());
    SetLoadingProgress(3, kLoadSteps);
    m_scene->PlaceUnits();
    SetLoadingProgress(4, kLoadSteps);
    BeginBattleSceneSound();
    m_hud.Begin();
    SetLoadingProgress(kLoadSteps, kLoadSteps);
}

void CStandInBattleWorld::StepWorld() {
    if (!m_running) return;
    if (m_ownLoading) {
        UpdateLoadingDisplayMovie(CUILoadingDisp::Get());
        if (IsLoadingDisplayOpen() && IsLoadingDisplayFinished()) HideLoadingDisplayNow();
    }
    if (m_renderManager->GetWriteFrame() == nullptr) (void)m_renderManager->BeginUpdateFrame();
    RunAllActionPhases(&CBattleSceneStandIn::StepCollisionWorld);
    m_scene->Step();
    m_lightManager->UpdateFrame();
    UpdateActionBackground();
    StepBattleSceneSound();
    StepBattleSceneManagers();
    m_renderManager->EndUpdateFrame();
    RecordActorDrawing();
}

void CStandInBattleWorld::Draw() {
    const bool drawing = m_renderManager != nullptr && m_renderManager->BeginDrawFrame();
    m_hud.Draw();
    if (drawing) m_renderManager->EndDrawFrame();
}

// The render record step of the actors for view 0: their character-shader passes.
void CStandInBattleWorld::RecordActorDrawing() {
    ResetActionRenderSlot();
    BeginActorDrawLists(0);
    AddActorDrawEntries(0, 0, 0);
    DrawActorPass0(0);
    DrawActorPass1Techniques(0);
    DrawActorPass1(0);
    DrawActorPass2A(0);
    DrawActorPass2B(0);
    DrawActorPass3(0);
    DrawActorPass4(0);
    SubmitActorDrawLists(0);
    EndActorRecordStep(0);
    StepModelSystemReleases();
    ReportActorDrawLists();
}

// Once, the first step the views' lists hold a model: what each of view 0's lists took.
void CStandInBattleWorld::ReportActorDrawLists() {
    if (m_drawListsReported) return;
    std::uint32_t items[IActionRenderManager::kViewLists] = {};
    std::uint32_t total = 0, entries = 0;
    for (std::uint32_t l = 0; l < IActionRenderManager::kViewLists; ++l) {
        const CSceneCoordinatorCloth* list = m_renderManager->GetViewList(0, l);
        if (list == nullptr) continue;
        items[l] = list->GetList().GetItemCount();
        total += items[l];
        entries += list->GetList().GetOpaqueTotal() + list->GetList().GetTranslucentTotal();
    }
    if (total == 0) return;
    m_drawListsReported = true;
    std::uint32_t shaders = 0;
    for (std::uint32_t s = 0; s < CGlobalTextureTable::kEntries; ++s) {
        shaders += m_renderManager->GetShaderTable().Get(s) != nullptr;
    }
    const SShadowCasterRecord* casters = m_renderManager->GetShadowRecord(0, 0);
    LogPrintf(GetLog(),
              "Actor Draw : view 0 lists hold %u, %u, %u, %u, %u models (%u meshes), %u character shaders, "
              "%u shadow casters\n",
              items[0], items[1], items[2], items[3], items[4], entries, shaders, casters->objectCount);
}

void CStandInBattleWorld::End() {
    if (m_ownLoading) DestroyLoadingDisplay();
    RemoveLoadingMovieSource();
    if (!m_running) return;
    m_hud.End();
    EndBattleSceneSound();
    ReleaseActionModelWork();
    m_scene->RecordSeparation();
    // The world is taken down after its actors are cleared, while they may still ask it.
    ClearAllActors();
    m_scene.reset();
    EndBattleActorResources();
    ResetActionSystem();
    SetActionRenderManager(nullptr);
    m_renderManager.reset();
    LogPrintf(GetLog(), "Light Manager : presets %s, %u point lights alive at the end\n",
              m_lightPresetsRead ? "read from file 167" : "missing", m_lightManager->GetPointLights().GetLiveCount());
    SetActionLightManager(nullptr);
    m_lightManager->Reset();
    m_lightManager.reset();
    if (m_ownsActionSystem) {
        DestroyActionSystem();
        RemoveAppActionPresentation();
    }
    m_running = false;
    m_ownsActionSystem = false;
}
