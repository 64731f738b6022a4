#pragma once
// Archive entries of the stand-in stage, until the stage packages carry them.
#include <cstdint>

// The ground and rock models (the rock drawn over instance streams).
inline constexpr std::int32_t kStandInGroundModelId = 6449;
inline constexpr std::int32_t kStandInRockModelId = 6450;
