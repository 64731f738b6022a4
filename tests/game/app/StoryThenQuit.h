#pragma once
// A flow factory for tests of the battle stand-in: story mode with one scenario
// waiting in the play log (made when missing; the test destroys it), then the end.
// The program's runners play the battle; the camp after it stays out, so what the
// tests read of the last stand-in world is the battle's.
#include "game/app/FlowFrames.h"
#include "game/app/Flows.h"
#include "game/main/Main.h"
#include "game/ui/UIPlayLog.h"

inline const SFlowFrameRunners* StoryBattleOnlyRunners() {
    static SFlowFrameRunners runners = [] {
        SFlowFrameRunners r = DefaultFlowFrameRunners();
        r.runCampScene = nullptr;
        return r;
    }();
    return &runners;
}

inline CGameflow* StoryThenQuit(std::int32_t number) {
    if (number != kFlowStartup) {
        SetFlowFrameRunners(nullptr);
        CMain::Instance()->SetQuitFlag(1);
        return nullptr;
    }
    SetFlowFrameRunners(StoryBattleOnlyRunners());
    if (CUIPlayLog* log = CUIPlayLog::Create()) log->nextBattleId = 2;
    return CreateGameflow(kFlowStoryMode);
}
