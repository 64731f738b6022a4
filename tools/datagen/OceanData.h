#pragma once
// The sea's default data: the statistical ocean's shader library, its normal-map
// animation (8 tiling frames, played at 15 a second, that loop) and its surface texture.
// The stage's common shaders and environment package carry them; until they are written
// they are entries of their own.
#include "tools/fixtures/ByteWriter.h"

#include <cstdint>
#include <string>

namespace fzgl {
class CShaderFile;
class IMemoryAllocator;
} // namespace fzgl

namespace datagen {

class EntrySink;

inline constexpr std::uint32_t kOceanShaderFileId = 7003;
// A packed container of two texture files: item 0 the normal-map animation, item 1 the
// surface texture.
inline constexpr std::uint32_t kOceanTextureFileId = 7004;
inline constexpr std::uint32_t kOceanNormalFrames = 8;

// The ocean library: the surface programs, one pass.
std::string OceanShaderDescription(const std::string& name);
fixtures::Bytes OceanProgram(const std::string& name, std::uint32_t stage);
// The library ("StatisticalOcean") built and read back, or null.
fzgl::CShaderFile* BuildOceanShaderFile(fzgl::IMemoryAllocator* allocator);

// Texel (x, y) of frame `frame` of the 64 x 64 normal map: the slopes of a few waves
// whose whole numbers of crests across the tile keep it tiling and whose whole numbers
// of cycles over the 8 frames keep the animation looping; x and z of the normal in red
// and blue around 0.5, its height in green.
void OceanNormalTexel(std::uint8_t out[4], std::uint32_t x, std::uint32_t y, std::uint32_t frame);
fixtures::Bytes BuildOceanNormalMaps();
fixtures::Bytes BuildOceanSurfaceTexture();

bool WriteOceanData(EntrySink& sink);

} // namespace datagen
