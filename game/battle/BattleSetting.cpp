/*
 * Small queries that look up the battle environment afresh on every call, plus the binding that
 * hands the flag test to the real-time updater as a callback.
 */
#include "game/battle/BattleSetting.h"

#include "game/battle/BattleEnv.h"
#include "source/system/RealTimeUpdater.h"

const S_BATTLE_SCENARIO_SETUP* GetBattleSettingRecord() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr ? &env->GetSetup() : nullptr;
}

// Any shared bit is enough, and a mask of 0 is therefore false.
bool TestBattleSettingFlags(std::uint64_t mask) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && (env->GetFlags() & mask) != 0;
}

// False without an environment too, so false alone does not prove that a combat scene is set up.
bool IsBattleSettingInactive() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && env->GetSetup().sceneType == 0;
}

std::uint32_t GetCurrentScenarioId() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr ? static_cast<std::uint32_t>(env->GetSetup().scenarioId) : 0xFFFFFFFFu;
}

bool IsBillboardScenario(std::uint32_t scenario) {
    return scenario == 5 || scenario == 50 || scenario == 51 || scenario == 457 || scenario == 491;
}

void BindRealTimeUpdaterToBattleSetting() { SetRealTimeBattleSettingTest(&TestBattleSettingFlags); }
