#pragma once
// A flow factory for tests of the story battle: story mode with one scenario waiting in
// the play log (made when missing; the test destroys it), then the end. Nobody plays
// its battle, and the generated battle is decided only on the field (no time limit), so
// a frame limit of twenty seconds of world steps ends it without a result. The camp
// after it stays out (the runners stay installed: a fixture that needs the program's
// own puts them back).
#include "game/app/FlowFrames.h"
#include "game/app/Flows.h"
#include "game/main/Main.h"
#include "game/ui/UIPlayLog.h"
#include "platform/InputScript.h"
#include "source/system/Random.h"
#include "tools/datagen/PlayThroughWriter.h"

#include <memory>
#include <string>

inline constexpr std::uint32_t kStoryBattleTestLimit = 1200;

// The battle capped at Limit world steps: a test that only looks at the battle's first
// steps ends it there.
template <std::uint32_t Limit>
std::int32_t RunStoryBattleWithin(std::int32_t scenario, bool& won) {
    return RunStoryBattleScene(scenario, won, Limit);
}

inline std::int32_t RunShortStoryBattle(std::int32_t scenario, bool& won) {
    return RunStoryBattleWithin<kStoryBattleTestLimit>(scenario, won);
}

template <std::uint32_t Limit>
const SFlowFrameRunners& BattleRunnersWithin() {
    static const SFlowFrameRunners runners = [] {
        SFlowFrameRunners r = DefaultFlowFrameRunners();
        r.runBattleScene = RunStoryBattleWithin<Limit>;
        r.runCampScene = nullptr;
        return r;
    }();
    return runners;
}

inline const SFlowFrameRunners& ShortBattleRunners() { return BattleRunnersWithin<kStoryBattleTestLimit>(); }

template <std::uint32_t Limit>
CGameflow* StoryThenQuitWithin(std::int32_t number) {
    if (number != kFlowStartup) {
        SetFlowFrameRunners(nullptr);
        CMain::Instance()->SetQuitFlag(1);
        return nullptr;
    }
    SetFlowFrameRunners(&BattleRunnersWithin<Limit>());
    if (CUIPlayLog* log = CUIPlayLog::Create()) log->nextBattleId = 2;
    return CreateGameflow(kFlowStoryMode);
}

inline CGameflow* StoryThenQuit(std::int32_t number) { return StoryThenQuitWithin<kStoryBattleTestLimit>(number); }

// The cap of a story battle a test fights to its win: room for the fight's longest run.
inline constexpr std::uint32_t kStoryBattleFightLimit = 4800;

// The play-through's fight as a player's keys (a headless window open): from the battle's
// first message the monster ahead and then the enemy leader are fought down, the waits on
// their falls keeping the keys in step with the field. The keys were written for the
// field the program's own start plays, so the game's random sequence starts again from
// one set value (a battle fought before in the same process moved it on). Most values
// give a fight the swings win; from 0, now that the stage's load draws nothing from the
// sequence, the enemy leader kept out of their reach. From 2 the story battle runs as the
// program's own does (the same world steps to the leader's fall); from 1 the enemy
// leader's first swing came before the party's first blow. False when the script is
// refused.
inline bool StartTheBattleFight() {
    SetRandomState(2);
    const std::string text = datagen::PlayThroughBattleFightScript();
    auto script = std::make_unique<plat::InputScript>();
    plat::InputScriptError error;
    if (!plat::ParseInputScript(text.data(), text.size(), script.get(), &error)) return false;
    plat::StartInputScript(*script);
    return true;
}
