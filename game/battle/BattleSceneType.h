#pragma once
// Tells the save data, which sits below the battle, the kind of scene the battle
// environment is set up for; the save data skips temporary-mode changes in a scene
// without combat. Inline, so start-up can install it without linking the battle.
#include "game/battle/BattleEnv.h"
#include "game/data/SaveDataManager.h"

#include <cstdint>

// The environment's scenario set-up type (0: no combat), -1 without an environment.
inline std::int32_t GetBattleSceneType() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr ? static_cast<std::int32_t>(env->GetScenarioSetupWord()) : -1;
}

inline void RegisterBattleSceneTypeQuery() { SetBattleSceneTypeQuery(&GetBattleSceneType); }
