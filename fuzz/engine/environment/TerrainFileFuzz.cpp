// Untrusted bytes as a terrain file, read onto a device over the null backend from a heap
// of its own. An accepted terrain selects its patches for a few views (every node and
// patch reached through checked indices, the walk bounded by the tree's depth) and is
// released again: nothing may stay allocated.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/environment/Terrain.h"
#include "engine/environment/TerrainDisplayList.h"
#include "engine/math/Math.h"
#include "engine/model/Camera.h"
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
    if (terrain != nullptr) {
        fzgl::CTerrainDisplayList* list = fzgl::CTerrainDisplayList::Create(terrain->GetLeafCount(), &rig.heap);
        if (list != nullptr) {
            Matrix44 identity;
            Matrix44Identity(&identity);
            fzgl::CCamera camera;
            camera.Set({50, 40, -60, 1}, {150, 0, 200, 1}, {0, 1, 0, 0}, 0, 1.0f, 1, 5000, 1.5f, 0);
            camera.Update(true, true);
            for (float parameter : {0.5f, 0.0f, 3.4028235e38f}) {
                terrain->SelectPatches(list, camera, identity, parameter);
                Vector4 constants;
                for (std::uint32_t i = 0; i < list->m_count; ++i) list->GetMorphConstants(i, &constants);
            }
            list->Release();
        }
        terrain->Release();
    }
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
