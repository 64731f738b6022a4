#pragma once
// Spawn waves: the monsters of a scenario wave record released at a spawn point over
// the record's duration, repeated as the record asks; the units carry the wave index so
// their defeats count back to it.
#include <cstdint>

// A unit of the wave was defeated: AddWaveDefeat of the battle world's wave.
void OnWaveUnitDefeated(std::uint32_t wave);
