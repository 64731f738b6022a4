#pragma once
// The 200-byte material record of a model: what the model reader stores for each
// material and what mesh drawing hands whole to a shader. Header only: the shader
// system reads it without linking the model library.
#include <cstddef>
#include <cstdint>

namespace fzgl {

constexpr std::uint32_t kMaxMaterialTextures = 16;

// One texture entry, 12 bytes, kept as the file holds it.
struct MeshMaterialTexture {
    std::uint16_t textureIndex; // into the material's texture list
    std::uint16_t coordinateSet;
    std::uint16_t samplerA;
    std::uint16_t samplerB; // entry 0: also the texture kind
    std::uint16_t colorBlend;
    std::uint16_t alphaBlend;
};

struct MeshMaterialRecord {
    std::uint16_t textureCount; // n, at most 16
    std::uint16_t stageCount;   // s: entries 0..s-1 are stage entries, the rest typed
    std::int16_t sphereMapEntry; // -1 none
    std::uint16_t reserved;
    MeshMaterialTexture textures[kMaxMaterialTextures];
};

static_assert(sizeof(MeshMaterialTexture) == 12);
static_assert(offsetof(MeshMaterialTexture, samplerB) == 6 && offsetof(MeshMaterialTexture, alphaBlend) == 10);
static_assert(offsetof(MeshMaterialRecord, stageCount) == 2 && offsetof(MeshMaterialRecord, sphereMapEntry) == 4);
static_assert(offsetof(MeshMaterialRecord, textures) == 8 && sizeof(MeshMaterialRecord) == 200);

} // namespace fzgl
