#include "game/app/PlaceholderBattleFrame.h"

#include "game/action/core/ActionEntryPoints.h"
#include "game/action/core/ActionSystem.h"
#include "game/app/AppActionPresentation.h"
#include "game/app/BattleSoundWorld.h"
#include "game/app/movie/LoadingMovieSource.h"
#include "game/app/movie/MovieStream.h"
#include "game/battle/scene/BattleScene.h"
#include "game/ui/flow/LoadingDisplay.h"

void CPlaceholderBattleFrame::OnBegin() {
    // Start-up made the action system; a scene without one makes its own.
    if (GetActionSystem() == nullptr) {
        CreateActionSystem();
        m_ownsActionSystem = GetActionSystem() != nullptr;
        if (m_ownsActionSystem) InstallAppActionPresentation();
    }
    m_running = GetActionSystem() != nullptr;
    if (!m_running) return;
    // Made before the first read, so the bar counts every file the load reads.
    InstallLoadingMovieSource();
    CreateLoadingDisplay();
    ShowLoadingDisplay(3, IsSceneMovieOpen());
    constexpr std::uint32_t kLoadSteps = 5;
    m_scene = std::make_unique<CBattleSceneStandIn>();
    InitActionSystem();
    SetLoadingProgress(1, kLoadSteps);
    BeginBattleActorResources();
    RequestBattleActorResources();
    SetLoadingProgress(2, kLoadSteps);
    PrepareActionModelWork();
    SetLoadingProgress(3, kLoadSteps);
    m_scene->PlaceUnits();
    SetLoadingProgress(4, kLoadSteps);
    BeginBattleSceneSound();
    m_hud.Begin();
    SetLoadingProgress(kLoadSteps, kLoadSteps);
}

void CPlaceholderBattleFrame::Update() {
    CPlaceholderFrame::Update();
    if (!m_running) return;
    UpdateLoadingDisplayMovie(CUILoadingDisp::Get());
    if (IsLoadingDisplayOpen() && IsLoadingDisplayFinished()) HideLoadingDisplayNow();
    RunAllActionPhases(&CBattleSceneStandIn::StepCollisionWorld);
    m_scene->Step();
    UpdateActionBackground();
    StepBattleSceneSound();
    StepBattleSceneManagers();
    RecordActorDrawing();
    m_hud.Step();
}

// The render record step of the actors for view 0: their character-shader passes.
void CPlaceholderBattleFrame::RecordActorDrawing() {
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
}

void CPlaceholderBattleFrame::OnEnd() {
    DestroyLoadingDisplay();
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
    if (m_ownsActionSystem) {
        DestroyActionSystem();
        RemoveAppActionPresentation();
    }
    m_running = false;
    m_ownsActionSystem = false;
}
