#pragma once
// Archive entries of the stand-in stage, until the stage packages carry them.
#include <cstdint>

// The rock model (drawn over instance streams); the ground is the stage's terrain.
inline constexpr std::int32_t kStandInRockModelId = 6450;
