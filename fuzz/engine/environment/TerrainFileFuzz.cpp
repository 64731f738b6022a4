// Untrusted bytes as a terrain file, read onto a device over the null backend from a heap
// of its own. An accepted terrain is released again: nothing may stay allocated.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/environment/Terrain.h"
#include "fuzz/FuzzTarget.h"
#include "tools/fixtures/G1tWriter.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/TerrainWriter.h"

#include <cstring>
#include <vector>

namespace {

struct STerrainFuzzRig {
    STerrainFuzzRig() : device(64ull << 20), memory(32u << 20) {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    }
    fixtures::NullGraphics device;
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
};

STerrainFuzzRig& TerrainRig() {
    static STerrainFuzzRig rig;
    return rig;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    STerrainFuzzRig& rig = TerrainRig();
    fzgl::CByteArrayInputStream stream;
    stream.Attach(data, 0, size);
    fzgl::CTerrain* terrain = fzgl::CTerrain::Load(&stream, rig.device.gfx, &rig.heap, nullptr);
    if (terrain != nullptr) terrain->Release();
    if (rig.heap.GetUsedBytes() != 0) __builtin_trap();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::G1tFile pack;
    pack.textures = {fixtures::G1tPlainTexture(0, 0, 0, 1)};
    fixtures::TerrainDesc blend;
    blend.layerCount = 3;
    blend.basePack = fixtures::WriteG1t(pack);
    blend.chunkResourcePack = blend.basePack;
    seeds.push_back(fixtures::WriteTerrain(blend));
    fixtures::TerrainDesc old;
    std::memcpy(old.version, "0420", 5);
    old.levels = 2;
    old.indexSize = 4;
    seeds.push_back(fixtures::WriteTerrain(old));
    fixtures::TerrainDesc cover;
    cover.cover = true;
    std::memcpy(cover.version, "0200", 5);
    cover.levels = 1;
    seeds.push_back(fixtures::WriteTerrain(cover));
}
