#pragma once
// The stand-in for the battle scene's frame: a blank frame that runs the action
// system's scene as the battle scene will (initialised at the start, its phases in
// the battle step's order each step, cleared and reset at the end) over the stand-in
// battle world and its two units, with the battle HUD over them.
#include "game/app/BattleSceneStandIn.h"
#include "game/app/PlaceholderFrame.h"
#include "game/app/StandInHud.h"

#include <memory>

class CLightManager;
class CRenderManager;

class CPlaceholderBattleFrame : public CPlaceholderFrame {
public:
    explicit CPlaceholderBattleFrame(std::uint32_t steps);
    ~CPlaceholderBattleFrame() override;

    void Update() override;
    void Draw() override { m_hud.Draw(); }
    void OnBegin() override;
    void OnEnd() override;

private:
    void RecordActorDrawing();
    void ReportActorDrawLists();
    bool m_running = false;
    bool m_drawListsReported = false;
    bool m_ownsActionSystem = false;
    std::unique_ptr<CBattleSceneStandIn> m_scene;
    // The render manager the actors draw through while the frame runs.
    std::unique_ptr<CRenderManager> m_renderManager;
    // The scene's lights, animated once a step.
    std::unique_ptr<CLightManager> m_lightManager;
    bool m_lightPresetsRead = false;
    CStandInHud m_hud;
};
