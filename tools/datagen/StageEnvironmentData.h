#pragma once
// The stage environment's default data: the common environment package (entry 204: the
// eight-item sky package, the sea's two texture containers, the environment texture) and
// the grass packages the default stages carry as item 8 of their stage package (a grass
// layout and the blades' atlas).
#include "tools/fixtures/ByteWriter.h"

#include <cstdint>
#include <vector>

namespace datagen {

class EntrySink;
struct StageTerrainHeights;

inline constexpr std::uint32_t kCommonEnvironmentFileId = 204;
inline constexpr std::uint32_t kStageGrassItem = 8;

// The sky package: cloud texture, star catalogue, the domes' texture, four dome
// libraries one after another (each on 16 bytes), the cloud plane, star, noise and
// cloud-height libraries.
fixtures::Bytes BuildSkyPackage();
fixtures::Bytes BuildCommonEnvironmentPackage();

// A grass layout as the stage reads it.
struct GrassVariation {
    float widthBase, widthRange, heightBase, heightRange, density, edgeWidth, edgeHeight;
};
struct GrassPlacement {
    float atlasRow, atlasColumn;
    std::int32_t variation;
};
struct GrassType {
    float atlasRows, atlasColumns;
    std::uint32_t placementCount, firstPlacement;
};
struct GrassLayoutSource {
    std::uint32_t extentX = 64000, extentZ = 64000, far = 4000, columns = 0, rows = 0, drawWord = 0;
    float value96 = 1.0f, value100 = 1.0f, weight108 = 0.6f, weight112 = 0.5f;
    float farBegin = 1200.0f, farEnd = 2400.0f, farWidth = 1.6f;
    std::uint32_t farHeight = 1;
    std::vector<GrassVariation> variations;
    std::vector<GrassType> types;
    std::vector<GrassPlacement> placements;
    std::vector<std::uint8_t> cells; // rows x columns
};
fixtures::Bytes WriteGrassLayout(const GrassLayoutSource& source);
// Four 16 x 32 blade cells side by side, each its own green, the blade's outline in alpha.
fixtures::Bytes BuildGrassAtlas();
// The grass of default stage `stage`: three kinds (type 0 bare) in patches over the field,
// none along stage 0's shore, nor (given the stage's ground) on a cell any of whose
// corners lies under the sea's level.
GrassLayoutSource DefaultStageGrass(std::int32_t stage, const StageTerrainHeights* ground = nullptr);
fixtures::Bytes BuildStageGrassPackage(std::int32_t stage, const StageTerrainHeights* ground = nullptr);

bool WriteCommonEnvironmentPackage(EntrySink& sink);

} // namespace datagen
