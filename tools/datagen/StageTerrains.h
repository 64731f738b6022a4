#pragma once
// The ground of the default stages: item 1 of stage s's terrain package (entry 446 + s),
// a blend-map terrain file built from stages/terrain_<s>.txt: a heightfield of hills,
// valleys, plateaus, basins and shores cut into a quadtree of patches, three layers (grass, rock,
// sand) blended by a map that follows slope and height, and the same heights embedded as
// the collision heightfield, drawn by the physically based terrain shader. The package's
// other items: the two base textures (0, 4), the environment map (2), the pattern (3), the
// three terrain shader libraries (5-7: the main pass's, the plain pass's, which writes the
// deferred renderer's G-buffer, and the shader-only pass's) and the grass (8).
#include "tools/fixtures/ByteWriter.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace datagen {

class EntrySink;

inline constexpr std::uint32_t kStageTerrainEntryBase = 446;
inline constexpr std::uint32_t kStageTerrainPackageItems = 9;

// The terrain file of the stage from its description; false, with the reason, on a bad source.
bool BuildStageTerrain(const std::string& sourceFolder, std::int32_t stage, fixtures::Bytes* terrain,
                       std::string& error);
// The heights the terrain was built from: (side + 1)^2 samples, row by row along x, one
// cell apart from the origin.
struct StageTerrainHeights {
    std::vector<float> heights;
    std::uint32_t side = 0;
    float cell = 0;
};
bool BuildStageTerrainHeights(const std::string& sourceFolder, std::int32_t stage, StageTerrainHeights* out,
                              std::string& error);

bool WriteStageTerrains(const std::string& sourceFolder, EntrySink& sink);

// A texture file of one flat-coloured texture per colour (8 x 8 with its chain).
fixtures::Bytes FlatTextureFile(std::initializer_list<std::array<std::uint8_t, 3>> colours);
// A stage's environment map of three such textures, in the order the binds read them:
// the sky tone its materials reflect (the first), a ground tone, and the ambient fill
// they take by their normal (the third).
fixtures::Bytes EnvMapTextureFile(const std::array<std::uint8_t, 3>& sky, const std::array<std::uint8_t, 3>& ground,
                                  const std::array<std::uint8_t, 3>& ambient);

// The blend-map and the cover terrain shaders' library files over the engine's embedded
// terrain programs (empty programs in a build without the shader tools); the G-buffer
// form has the same programs' keys, its pixel programs writing the G-buffer.
fixtures::Bytes TerrainShaderLibraryFile(const std::string& name = "Terrain");
fixtures::Bytes TerrainGBufferShaderLibraryFile();
fixtures::Bytes CoverTerrainShaderLibraryFile();

} // namespace datagen
