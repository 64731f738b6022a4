#pragma once
// The battle setting as code anywhere in the game reads it: the battle environment's
// scenario set-up and its 64-bit battle flag word. Each call reads the environment's
// pointer again and answers its none value without one; nothing here logs or asserts.
#include <cstdint>

struct S_BATTLE_SCENARIO_SETUP;

// The environment's current scenario set-up; null without an environment.
const S_BATTLE_SCENARIO_SETUP* GetBattleSettingRecord();
// True when the battle flag word has any bit of the mask.
bool TestBattleSettingFlags(std::uint64_t mask);
// True when the set-up is a scene without combat (scene type 0).
bool IsBattleSettingInactive();
// The set-up's scenario (0..499); 0xFFFFFFFF without an environment.
std::uint32_t GetCurrentScenarioId();
// The scenarios in which billboards can be drawn: 5, 50, 51, 457 and 491.
bool IsBillboardScenario(std::uint32_t scenario);
// Lets the real-time updater read the battle flag word; called once the updater exists.
void BindRealTimeUpdaterToBattleSetting();
