#pragma once
// The 200-byte material record of a model mesh as mesh drawing hands it to a shader:
// the texture entries (stage entries first, then typed entries) and the sphere-map
// entry. The shader copies it whole and reads it at these offsets.
#include <cstddef>
#include <cstdint>

namespace fzgl {

struct MeshMaterialTextureEntry {
    std::uint16_t textureIndex;   // into the material's texture list
    std::uint16_t coordinateSet;  // also the "texIdx" value
    std::uint16_t samplerCodeA;
    std::uint16_t samplerCodeB;   // entry 0: also the texture kind
    std::uint16_t colorBlend;
    std::uint16_t alphaBlend;     // entry 0: also a flag
};

struct MeshMaterialRecord {
    static constexpr std::uint32_t kMaxEntries = 16;
    std::uint16_t entryCount;     // n, at most 16
    std::uint16_t stageCount;     // s: entries 0 .. s-1; the rest are typed entries
    std::int16_t sphereMapEntry;  // -1 none
    std::uint16_t unused;
    MeshMaterialTextureEntry entries[kMaxEntries];
};

static_assert(sizeof(MeshMaterialTextureEntry) == 12);
static_assert(offsetof(MeshMaterialTextureEntry, coordinateSet) == 2 && offsetof(MeshMaterialTextureEntry, samplerCodeA) == 4 &&
              offsetof(MeshMaterialTextureEntry, samplerCodeB) == 6 && offsetof(MeshMaterialTextureEntry, colorBlend) == 8 &&
              offsetof(MeshMaterialTextureEntry, alphaBlend) == 10);
static_assert(offsetof(MeshMaterialRecord, stageCount) == 2 && offsetof(MeshMaterialRecord, sphereMapEntry) == 4 &&
              offsetof(MeshMaterialRecord, entries) == 8);
static_assert(sizeof(MeshMaterialRecord) == 200);

} // namespace fzgl
