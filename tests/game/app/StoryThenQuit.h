#pragma once
// A flow factory for tests of the battle stand-in: story mode with one scenario
// waiting in the play log (made when missing; the test destroys it), then the end. Its
// story battle is the short one: the world plays kPlaceholderFrameSteps steps and
// player 0 then wipes out the field, so the tests see a fixed number of steps; the camp
// after it stays out, so what the tests read of the last stand-in world is the battle's
// (the runners stay installed: a fixture that needs the program's own puts them back).
#include "game/app/FlowFrames.h"
#include "game/app/Flows.h"
#include "game/main/Main.h"
#include "game/ui/UIPlayLog.h"

inline std::int32_t RunShortStoryBattle(std::int32_t scenario, bool& won) {
    return RunStoryBattleScene(scenario, won, kPlaceholderFrameSteps);
}

inline const SFlowFrameRunners& ShortBattleRunners() {
    static const SFlowFrameRunners runners = [] {
        SFlowFrameRunners r = DefaultFlowFrameRunners();
        r.runBattleScene = RunShortStoryBattle;
        r.runCampScene = nullptr;
        return r;
    }();
    return runners;
}

inline CGameflow* StoryThenQuit(std::int32_t number) {
    if (number != kFlowStartup) {
        SetFlowFrameRunners(nullptr);
        CMain::Instance()->SetQuitFlag(1);
        return nullptr;
    }
    SetFlowFrameRunners(&ShortBattleRunners());
    if (CUIPlayLog* log = CUIPlayLog::Create()) log->nextBattleId = 2;
    return CreateGameflow(kFlowStoryMode);
}
