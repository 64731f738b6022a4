#pragma once
// The frames the flows run, one runner each: each creates its frame, runs it to its
// end and deletes it, answering the frame's result (1 finished, 2 the frame's second
// outcome, 3 back to title, 4 quit; -1 when it could not be made). Tests install
// runners that answer scripted results, so the flows' choices are checked without
// the screens.
#include "game/ui/flow/DiaryFrameResult.h"

#include <cstdint>

struct SFlowFrameRunners {
    bool (*runStartupFrames)();
    void (*runOpeningSequence)();
    // The title's answer: 0 start, 2 timeout or back to title, 3 quit or anything else.
    std::int32_t (*runTitleScreen)();
    std::int32_t (*runDiaryFrame)(DiaryFrameResult& result);
    // Whether a town (gossip) event is due before the battle, and its frame.
    bool (*isTownEventDue)();
    std::int32_t (*runGossipFrame)();
    // The battle scene of the scenario; `won` tells whether the battle was won.
    std::int32_t (*runBattleScene)(std::int32_t scenario, bool& won);
    std::int32_t (*runEndingFrame)();
    // The camp between two battles (a scene without combat), after the battle of
    // `scenario`: its departure names the next scenario in the play log. A table that
    // leaves it null has no camp; the program's own table runs RunStoryCampDefault.
    std::int32_t (*runCampScene)(std::int32_t scenario) = nullptr;
};

// The camp scene of story mode after the battle of `scenario`: camp scenario 0 on its
// field stage with the leader, no combat, its world playing `worldSteps` steps at most;
// the default has no limit.
std::int32_t RunStoryCamp(std::int32_t scenario, std::uint32_t worldSteps);
std::int32_t RunStoryCampDefault(std::int32_t scenario);

const SFlowFrameRunners& GetFlowFrameRunners();
// Null restores the program's own runners.
void SetFlowFrameRunners(const SFlowFrameRunners* runners);
const SFlowFrameRunners& DefaultFlowFrameRunners();

// The story's battle scene as the program runs it: the battle goes on until its rules
// end it; a battle still undecided after `frameLimit` battle steps ends its frame
// without a result (the program's runner gives kStoryBattleStepLimit, no limit; a test
// that needs a short run installs a runner with a smaller one).
std::int32_t RunStoryBattleScene(std::int32_t scenario, bool& won, std::uint32_t frameLimit);
