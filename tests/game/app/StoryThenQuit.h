#pragma once
// A flow factory for tests of the battle stand-in: story mode with one scenario
// waiting in the play log (made when missing; the test destroys it), then the end.
#include "game/app/Flows.h"
#include "game/main/Main.h"
#include "game/ui/UIPlayLog.h"

inline CGameflow* StoryThenQuit(std::int32_t number) {
    if (number != kFlowStartup) {
        CMain::Instance()->SetQuitFlag(1);
        return nullptr;
    }
    if (CUIPlayLog* log = CUIPlayLog::Create()) log->nextBattleId = 2;
    return CreateGameflow(kFlowStoryMode);
}
