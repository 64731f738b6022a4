#include "game/battle/SpawnWaves.h"

void OnWaveUnitDefeated(std::uint32_t /*wave*/) {}
