#pragma once
// The five flows of the program and the flow loop's factory. Each flow runs its frames
// through the runners of FlowFrames.h and chooses its successor by their results.
//
// Where each flow's frames live: start-up's four (the worker job, the achievement
// statistics, the save data, the downloadable content) in StartupFrames.h over the
// services of StartupServices.h; the opening's pictures and movies in OpeningFrames.h;
// the title in TitleFrame.h; the adventure diary with its menu, panels and new adventure
// in AdventureDiaryFrame.h. Story mode's scenario loop is StoryModeFlow.cpp: the town
// event before a battle (StoryGossipFrame.h), the battle through BattleMainFrame.h, the
// camp after a battle that names no next scenario (the same frame over a scene without
// combat, whose camp keepers the town triggers of town/TownSceneTriggers.h place), and
// the ending (EndingFrame.h).
#include "game/main/Gameflow.h"

#include <cstdint>

enum : std::int32_t {
    kFlowStartup = 0,
    kFlowOpening = 1,
    kFlowTitle = 2,
    kFlowAdventureDiary = 3,
    kFlowStoryMode = 4,
    // Any number from here on (and -1, compared unsigned) ends the flow loop.
    kFlowEnd = 5,
};

// The program sets a story battle no frame limit: the battle's own rules end it (its
// time limit, the party down), and a headless run is ended by its frame count.
constexpr std::uint32_t kStoryBattleStepLimit = 0xFFFFFFFFu;
// The camp between battles ends at its departure or when the player quits; its step
// count never runs out in play (over two years of steps at 60 a second).
constexpr std::uint32_t kCampStepLimit = 0xFFFFFFFFu;

// After a frame that drew 3D scenes: three blank frames (when `blankFrames`), then
// no shader left bound on the main graphics context.
void EndSceneFrames(bool blankFrames);

// Scenario ids below this are scenarios; this or more (usually -1) means none.
constexpr std::int32_t kNoScenario = 500;
// The detour after which the play log's follow-up battle is played.
constexpr std::int32_t kDetourScenario = 68;

class CStartup : public CGameflow {
public:
    void Run() override;
};
class COpening : public CGameflow {
public:
    void Run() override;
};
class CTitle : public CGameflow {
public:
    void Run() override;
};
class CAdventureDiaryFlow : public CGameflow {
public:
    void Run() override;
};
class CStoryModeFlow : public CGameflow {
public:
    void Run() override;
};

// The story-mode record, one for the program; all four -1 when story mode starts.
struct StoryModeState {
    enum Step : std::int32_t { kContinue = 0, kChosen = 1, kRunning = 2, kStopToTitle = 3, kStop = 4 };
    std::int32_t result = -1;
    std::int32_t stepState = -1;
    std::int32_t scenario = -1;
    std::int32_t previousScenario = -1;
};
StoryModeState& GetStoryModeState();

// One story scenario: the town event when one is due, the battle, the ending after the
// won last battle; leaves stepState at 0 (continue), 3 or 4 (stop).
void RunStoryScenario(StoryModeState& state);

// The title's answer (0 start, 2 timeout or back to title, other quit) as a flow number.
std::int32_t NextFlowAfterTitle(std::int32_t answer);

// Allocates the flow of the number; null when out of range or out of memory.
using GameflowFactory = CGameflow* (*)(std::int32_t number);
CGameflow* CreateGameflow(std::int32_t number);
// Tests script the flows; null restores CreateGameflow.
void SetGameflowFactory(GameflowFactory factory);
