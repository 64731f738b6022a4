#pragma once
// The mini-map's stage maps of the generated fields: containers 5294 + n and texture
// sets 5444 + n for map 0 (the test battle's field, turned by 30 degrees, with tiles of
// which two share a corner) and maps 78..81 (the four quarters of a 27,000-unit field).
#include "tools/fixtures/StageMapWriter.h"

#include <cstdint>
#include <vector>

namespace datagen {

class EntrySink;

inline constexpr std::uint32_t kGeneratedStageMaps[] = {0, 78, 79, 80, 81};

// The table source of a generated map; its texture set's sheet is 256 x 256.
fixtures::StageMapSource GeneratedStageMapSource(std::uint32_t map);
std::vector<std::uint8_t> GeneratedStageMapTexture(std::uint32_t map);

bool WriteStageMaps(EntrySink& sink);

} // namespace datagen
