#pragma once
// The default star catalogue, a "_DVS" star data file: seeded stars spread evenly over
// the sphere, each a unit direction, a point value from its magnitude (magnitude 0 gives
// 1, every five magnitudes a hundredth, never below 0.02) and a colour from its
// temperature (red near 3000 K, white near 6500 K, blue near 12000 K). The stage's sky
// package carries it.
#include "tools/fixtures/ByteWriter.h"

#include <cstdint>

namespace datagen {

constexpr std::uint32_t kDefaultStarCount = 2000;
constexpr std::uint32_t kDefaultStarSeed = 0x5EED5u;

fixtures::Bytes BuildStarCatalogue(std::uint32_t count = kDefaultStarCount, std::uint32_t seed = kDefaultStarSeed);

} // namespace datagen
