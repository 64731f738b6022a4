#include "game/app/PlaceholderBattleFrame.h"

#include "game/action/core/ActionEntryPoints.h"
#include "game/action/core/ActionSystem.h"
#include "game/app/BattleSoundWorld.h"
#include "game/battle/scene/BattleScene.h"

void CPlaceholderBattleFrame::OnBegin() {
    // Start-up made the action system; a scene without one makes its own.
    if (GetActionSystem() == nullptr) {
        CreateActionSystem();
        m_ownsActionSystem = GetActionSystem() != nullptr;
    }
    m_running = GetActionSystem() != nullptr;
    if (!m_running) return;
    m_scene = std::make_unique<CBattleSceneStandIn>();
    InitActionSystem();
    BeginBattleActorResources();
    RequestBattleActorResources();
    PrepareActionModelWork();
    m_scene->PlaceUnits();
    BeginBattleSceneSound();
}

void CPlaceholderBattleFrame::Update() {
    CPlaceholderFrame::Update();
    if (!m_running) return;
    RunAllActionPhases(&CBattleSceneStandIn::StepCollisionWorld);
    m_scene->Step();
    UpdateActionBackground();
    StepBattleSceneSound();
    StepBattleSceneManagers();
    RecordActorDrawing();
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
    if (!m_running) return;
    EndBattleSceneSound();
    ReleaseActionModelWork();
    m_scene->RecordSeparation();
    // The world is taken down after its actors are cleared, while they may still ask it.
    ClearAllActors();
    m_scene.reset();
    EndBattleActorResources();
    ResetActionSystem();
    if (m_ownsActionSystem) DestroyActionSystem();
    m_running = false;
    m_ownsActionSystem = false;
}
