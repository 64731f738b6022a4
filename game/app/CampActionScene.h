#pragma once
// The actor layer of a scene without combat (the camp): what the battle's world sets up
// for its actors, set up for the camp's showcase and counters. The actor pools, the
// model workers and the actor resources (their managers and the staged loader) are
// made ready after the camp's world exists and given back, in reverse, before it goes;
// the actors ask the battle's answers (the camp's own world), and the unit types are
// the battle's kind. Nothing it holds grows while the camp runs.
#include <memory>

class CBattleActionWorld;

class CCampActionScene {
public:
    CCampActionScene();
    ~CCampActionScene();
    CCampActionScene(const CCampActionScene&) = delete;
    CCampActionScene& operator=(const CCampActionScene&) = delete;

    // Nothing without the program's action system (made at start-up).
    void Begin();
    void End();
    bool IsRunning() const { return m_running; }

private:
    std::unique_ptr<CBattleActionWorld> m_actionWorld;
    bool m_running = false;
    bool m_ownsActionWorld = false;
    bool m_ownsUnitTypes = false;
    bool m_ownsModelWork = false;
};
