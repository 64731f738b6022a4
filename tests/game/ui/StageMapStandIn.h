#pragma once
// What the mini-map's tests and benchmark stand on: a combat scene's battle environment
// and record 0 holding the generated map 0's tables over a given texture set.
#include "game/battle/BattleEnv.h"
#include "game/ui/hud/StageMapRecords.h"
#include "tools/datagen/StageMapFiles.h"
#include "tools/fixtures/StageMapWriter.h"

#include <vector>

inline void InstallCombatScene(CBattleEnv& env) {
    S_BATTLE_SCENARIO_SETUP setup;
    setup.sceneType = 1;
    env.SetScenarioSetupUnchecked(setup);
    CBattleEnv::SetInstance(&env);
}

// Resets the records first; false when the tables do not read.
inline bool UseGeneratedStageMap(TextureList* textures) {
    ResetStageMapRecords();
    SStageMapRecord* record = GetStageMapRecord(0);
    const std::vector<std::uint8_t> tables = fixtures::BuildStageMapContainer(datagen::GeneratedStageMapSource(0));
    if (!ReadStageMapTables(*record, tables.data(), tables.size())) return false;
    record->textures = textures;
    record->mapNumber = 0;
    record->loaded = 1;
    return true;
}
