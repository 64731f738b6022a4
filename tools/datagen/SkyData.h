#pragma once
// The sky's default data: the star catalogue, the two sky textures, the tiling cloud
// textures and the sky's four shader libraries (the sky plane, the cloud plane, the
// cloud density pass and the stars). The stage's common environment package carries
// them; until it is written they are entries of their own.
#include "engine/shader/ShaderAccessory.h"
#include "tools/fixtures/ByteWriter.h"

#include <cstdint>
#include <string>

namespace fzgl {
class CShader;
class CShaderFile;
class IMemoryAllocator;
} // namespace fzgl

namespace datagen {

class EntrySink;

inline constexpr std::uint32_t kStarFileId = 6999;
// Texture 0 the heading detail the sky adds by the ray's direction (B), texture 1 the
// tint by height (A).
inline constexpr std::uint32_t kSkyTextureFileId = 7000;
// Tiling cloud textures: four octaves of cloud in the four channels, a fine and a coarse one.
inline constexpr std::uint32_t kCloudTextureFileId = 7001;
inline constexpr std::uint32_t kCloudTextureCount = 2;
// A packed container of the four libraries, by row.
inline constexpr std::uint32_t kSkyShaderFileId = 7002;
enum E_SKY_SHADER_ROW : std::uint32_t { kSkyPlaneRow, kCloudPlaneRow, kCloudHeightRow, kStarRow, kSkyShaderCount };

// The library of a row (empty past the rows): the sky plane has a block for each pair
// of its flags (textured, sun disc) with 8 ray samples, the cloud plane one of its four
// words (density on), the density pass reads its cloud texture at its sampler code.
std::string SkyShaderDescription(std::uint32_t row, const std::string& name);
// The sky's programs by their file names.
fixtures::Bytes SkyProgram(const std::string& name, std::uint32_t stage);
// Row `row`'s library built and read back ("SkyShader<row>"), or null.
fzgl::CShaderFile* BuildSkyShaderFile(std::uint32_t row, fzgl::IMemoryAllocator* allocator);
// The shader of the row's class (the sky plane, the cloud plane, the density pass, the
// stars) over `args`, its constant table set here; null past the rows or on failure.
fzgl::CShader* CreateSkyShader(std::uint32_t row, fzgl::S_SHADER_FACTORY_ARGS args);

// Texel (x, y) of a w x w RGBA8 image that tiles at its edges: channel k is cloud of
// 2^(k + 2) cells a side, so the density pass's four thresholds see four sizes of cloud.
void CloudTexel(std::uint8_t out[4], std::uint32_t x, std::uint32_t y, std::uint32_t log2Size, std::uint32_t seed);
fixtures::Bytes BuildSkyTextures();
fixtures::Bytes BuildCloudTextures();

bool WriteSkyData(EntrySink& sink);

} // namespace datagen
