#include "game/app/PlaceholderBattleFrame.h"

#include "game/action/core/ActionSystem.h"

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
    PrepareActionModelWork();
    m_scene->PlaceUnits();
}

void CPlaceholderBattleFrame::Update() {
    CPlaceholderFrame::Update();
    if (!m_running) return;
    RunAllActionPhases();
    UpdateActionBackground();
}

void CPlaceholderBattleFrame::OnEnd() {
    if (!m_running) return;
    ReleaseActionModelWork();
    m_scene->RecordSeparation();
    // The world is taken down after its actors are cleared, while they may still ask it.
    ClearAllActors();
    m_scene.reset();
    ResetActionSystem();
    if (m_ownsActionSystem) DestroyActionSystem();
    m_running = false;
    m_ownsActionSystem = false;
}
