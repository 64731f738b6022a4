#pragma once
// A flow factory for tests of the story battle: story mode with one scenario waiting in
// the play log (made when missing; the test destroys it), then the end. Nobody plays
// its battle, so the generated battle's time limit ends it as won; a frame limit a
// little beyond that keeps a fault from running the test for ever. The camp after it
// stays out (the runners stay installed: a fixture that needs the program's own puts
// them back).
#include "game/app/FlowFrames.h"
#include "game/app/Flows.h"
#include "game/main/Main.h"
#include "game/ui/UIPlayLog.h"
#include "tools/datagen/TestBattleWriter.h"

inline constexpr std::uint32_t kStoryBattleTestLimit = datagen::kTestBattleTimeLimitSteps + 600;

inline std::int32_t RunShortStoryBattle(std::int32_t scenario, bool& won) {
    return RunStoryBattleScene(scenario, won, kStoryBattleTestLimit);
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
