#pragma once
// The stand-in for the battle scene's frame: a blank frame that runs the action
// system's scene as the battle scene will (initialised at the start, its phases in
// the battle step's order each step, cleared and reset at the end) over the stand-in
// battle world and its two units, with the battle HUD over them.
#include "game/app/BattleSceneStandIn.h"
#include "game/app/PlaceholderFrame.h"
#include "game/app/StandInHud.h"

#include <memory>

class CPlaceholderBattleFrame : public CPlaceholderFrame {
public:
    explicit CPlaceholderBattleFrame(std::uint32_t steps) : CPlaceholderFrame(steps, false) {}

    void Update() override;
    void Draw() override { m_hud.Draw(); }
    void OnBegin() override;
    void OnEnd() override;

private:
    void RecordActorDrawing();
    bool m_running = false;
    bool m_ownsActionSystem = false;
    std::unique_ptr<CBattleSceneStandIn> m_scene;
    CStandInHud m_hud;
};
