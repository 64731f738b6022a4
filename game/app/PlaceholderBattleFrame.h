#pragma once
// The stand-in for the battle scene's world: the action system's scene run as the battle
// scene will (initialised at the start, its phases in the battle step's order each step,
// cleared and reset at the end) over the stand-in battle world and its two units, with
// the battle HUD over them. The placeholder frame runs it for a fixed number of steps;
// the battle frame runs it as its world.
#include "game/app/BattleSceneStandIn.h"
#include "game/app/PlaceholderFrame.h"
#include "game/app/StandInHud.h"

#include <memory>

class CLightManager;
class CRenderManager;

class CStandInBattleWorld {
public:
    CStandInBattleWorld();
    ~CStandInBattleWorld();
    CStandInBattleWorld(const CStandInBattleWorld&) = delete;
    CStandInBattleWorld& operator=(const CStandInBattleWorld&) = delete;

    // `ownLoading`: the world shows its own loading display (the placeholder frame's).
    void Begin(bool ownLoading);
    // One step of the world and then of its HUD; the battle frame steps the HUD at the
    // HUD's own place in the battle step, every step, the world only while it plays.
    void Step() {
        StepWorld();
        StepHud();
    }
    void StepWorld();
    void StepHud() { m_hud.Step(); }
    // The HUD over the newest buffer the step handed over.
    void Draw();
    void End();
    bool IsRunning() const { return m_running; }

private:
    void RecordActorDrawing();
    void ReportActorDrawLists();
    bool m_running = false;
    bool m_drawListsReported = false;
    bool m_ownsActionSystem = false;
    bool m_ownLoading = true;
    std::unique_ptr<CBattleSceneStandIn> m_scene;
    // The render manager the actors draw through while the world runs.
    std::unique_ptr<CRenderManager> m_renderManager;
    // The scene's lights, animated once a step.
    std::unique_ptr<CLightManager> m_lightManager;
    bool m_lightPresetsRead = false;
    CStandInHud m_hud;
};

class CPlaceholderBattleFrame : public CPlaceholderFrame {
public:
    explicit CPlaceholderBattleFrame(std::uint32_t steps);
    ~CPlaceholderBattleFrame() override;

    void Update() override;
    void Draw() override { m_world.Draw(); }
    void OnBegin() override { m_world.Begin(true); }
    void OnEnd() override { m_world.End(); }

private:
    CStandInBattleWorld m_world;
};
