// Untrusted bytes as an effect mesh file, read onto a device over the null backend
// with the container's own heap: whatever loads is released, and nothing may stay
// allocated on the heap.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/effect/data/EffectMesh.h"
#include "fuzz/FuzzTarget.h"
#include "tools/fixtures/EffectMeshWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <vector>

namespace {

// Reads one mesh container per input through a rig that is built on first use and kept for the
// whole run. The rig's heap works inside its own 4 MiB vector, so the container's blocks can be
// counted apart from everything else. A loaded container has its parts' index ranges checked, then
// is destroyed. The block count is tested last, whether or not the load succeeded.
struct SEffectMeshFuzzRig {
    SEffectMeshFuzzRig() : device(256ull << 20), memory(4u << 20) {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    }
    fixtures::NullGraphics device;
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
};

SEffectMeshFuzzRig& EffectMeshFuzzRig() {
    static SEffectMeshFuzzRig rig;
    return rig;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SEffectMeshFuzzRig& rig = EffectMeshFuzzRig();
    fzgl::CByteArrayInputStream stream;
    // Attach gets a non-null pointer even when the input pointer is null; the size is passed on
    // unchanged.
    stream.Attach(data ? data : reinterpret_cast<const std::uint8_t*>(""), 0, size);
    fzgl::CEffectMeshContainer* meshes =
        fzgl::CEffectMeshContainer::CreateEffectMeshContainer(rig.device.gfx, &stream, &rig.heap, nullptr);
    if (meshes) {
        for (std::uint32_t m = 0; m < meshes->m_meshCount; ++m) {
            const fzgl::S_EFFECT_MESH_PART& part = meshes->m_meshes[m];
            // The end of the range is exclusive: with 6 indices in the geometry, first 4 and count
            // 2 end at 6 and pass, while count 3 ends at 7 and traps.
            if (std::uint32_t{part.firstIndex} + part.indexCount > part.geometry->indexCount) __builtin_trap();
        }
        meshes->Destroy();
    }
    // Zero is the right baseline because the rig itself keeps no block on this heap between
    // inputs.
    if (rig.heap.CountUsedBlocks() != 0) __builtin_trap();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::EffectMeshDesc desc;
    // Geometry 0 keeps the writer's defaults, 1 changes only the index format, and 2 changes both
    // the format and the number of elements.
    desc.geometries.resize(3);
    desc.geometries[1].indexFormat = 2;
    desc.geometries[2].indexFormat = 0;
    desc.geometries[2].elements.resize(4);
    desc.parts = {{0, 4, 0, 0, 0, 3}, {1, 4, 0, 0, 1, 2}, {2, 5, 0, 0, 0, 3}};
    seeds.push_back(fixtures::WriteEffectMesh(desc));
    seeds.push_back(fixtures::WriteEffectMesh({}));
}
