#pragma once
// The locations' name textures among the scenario pictures (file 5656 + language): the
// first name table holds locations 0..12 at their own index, the second locations
// 13..36 at index location + 287 (the location name plates).
#include <cstdint>

// The scenario-picture slot of a location's name texture; -1 for other locations.
std::int32_t GetLocationNameTextureSlot(std::int32_t location);
// Loads those not loaded yet; how many of the 37 hold a texture afterwards.
std::uint32_t LoadLocationNameTextures();
void ReleaseLocationNameTextures();
