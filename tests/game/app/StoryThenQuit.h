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
// one set value (a battle fought before in the same process moved it on). The fight is
// close and the value picks it: since the fight's talk closes by itself in the speaker
// box (a few steps after the press that used to close it), from 1, 3 and 4 the enemy
// leader comes at the leader and falls to the swings (the side battle won with 85, 78
// and 22 of 120 hit points left), while from 2 the monster behind it reaches the leader
// first and outlasts it (the side battle lost, the defeat panel waiting). From 0, as the
// stage's load draws nothing from the sequence, the enemy leader kept out of reach.
// The main battle of a new game (the camp's run) opens under its title card, which the
// fight's first rounds are swung under, and is held twice by the gauge's help pages while
// the keys go on: from 2 the special's blow strikes the enemy leader and the swings fell
// it after; from 3 it falls before the gauge is released, from 4 a blow cuts the special
// short before its own leaves, and from 1 the monster's blows land on the leader beside
// the enemy leader's stones.
// False when the script is refused.
inline bool StartTheBattleFight(std::uint32_t randomState = 3) {
    SetRandomState(randomState);
    const std::string text = datagen::PlayThroughBattleFightScript();
    auto script = std::make_unique<plat::InputScript>();
    plat::InputScriptError error;
    if (!plat::ParseInputScript(text.data(), text.size(), script.get(), &error)) return false;
    plat::StartInputScript(*script);
    return true;
}
