#pragma once
// The world of a scene without combat (the camp) inside the battle frame: the battle
// world holding the party leader and the characters the town's rules place on the field
// (the camp's keepers), and the battle HUD, whose set-up in such a scene makes the
// camp's main screen. No fight runs here: the camp's own screens
// decide when the scene leaves.
#include <cstdint>

class CCampSceneWorld {
public:
    // The HUD's set-up builds every camp screen and its windows: deep work, begun on
    // the main thread (whose stack takes it) when the scene opens its HUD.
    void Begin();
    // The HUD's step and its world and screen passes, as the battle step runs them.
    void StepHud();
    void End();
    bool IsRunning() const { return m_running; }

    // Where the leader stands when the camp opens: the field's open ground before the
    // keepers' counters.
    static constexpr float kLeaderX = 13000.0f;
    static constexpr float kLeaderZ = 11300.0f;

private:
    void PlaceTownCharacters();

    bool m_running = false;
    bool m_ownsBattle = false;
    bool m_ownsPlayers = false;
    bool m_ownsTypes = false;
    bool m_hudReady = false;
};
