#pragma once
// The six flows of the program and the flow loop's factory. Only the start-up flow
// (its four frames) and placeholder screens exist so far: each placeholder shows a
// blank frame for a moment and then chooses its successor as the real screen would on
// its default path (opening to title, title to diary, diary to title, story and
// challenge back).
#include "game/main/Gameflow.h"

#include <cstdint>

enum : std::int32_t {
    kFlowStartup = 0,
    kFlowOpening = 1,
    kFlowTitle = 2,
    kFlowAdventureDiary = 3,
    kFlowStoryMode = 4,
    kFlowChallenge = 5,
};

// How long a placeholder frame stays, in frame steps.
constexpr std::uint32_t kPlaceholderFrameSteps = 30;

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
class CChallengeFlow : public CGameflow {
public:
    void Run() override;
};

// The title's choice by the end state of its frame.
std::int32_t NextFlowAfterTitle(std::int32_t endState);

// Allocates the flow of the number; null when out of range or out of memory.
using GameflowFactory = CGameflow* (*)(std::int32_t number);
CGameflow* CreateGameflow(std::int32_t number);
// Tests script the flows; null restores CreateGameflow.
void SetGameflowFactory(GameflowFactory factory);
