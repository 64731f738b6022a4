#pragma once
// The ground of the default stages: item 1 of stage s's terrain package (entry 446 + s),
// a blend-map terrain file built from stages/terrain_<s>.txt: a heightfield of hills,
// valleys, plateaus and shores cut into a quadtree of patches, three layers (grass, rock,
// sand) blended by a map that follows slope and height, and the same heights embedded as
// the collision heightfield. The package's other items stay empty until the stage reads them.
#include "tools/fixtures/ByteWriter.h"

#include <cstdint>
#include <string>

namespace datagen {

class EntrySink;

inline constexpr std::uint32_t kStageTerrainEntryBase = 446;
inline constexpr std::uint32_t kStageTerrainPackageItems = 9;

// The terrain file of the stage from its description; false, with the reason, on a bad source.
bool BuildStageTerrain(const std::string& sourceFolder, std::int32_t stage, fixtures::Bytes* terrain,
                       std::string& error);

bool WriteStageTerrains(const std::string& sourceFolder, EntrySink& sink);

// The blend-map and the cover terrain shaders' library files over the engine's embedded
// terrain programs (empty programs in a build without the shader tools).
fixtures::Bytes TerrainShaderLibraryFile(const std::string& name = "Terrain");
fixtures::Bytes CoverTerrainShaderLibraryFile();

} // namespace datagen
