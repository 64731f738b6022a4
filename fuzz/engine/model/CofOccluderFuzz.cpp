// Untrusted bytes as an occluder file, loaded twice into a small set; whatever was
// accepted is built for two views (one with reversed depth, one looking from inside
// the quads' spread) and queried with every shape. Nothing may stay allocated.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/Camera.h"
#include "engine/model/Occluder.h"
#include "fuzz/FuzzTarget.h"
#include "tools/fixtures/CofWriter.h"

#include <vector>

namespace {

// Fills a fresh eight-entry occluder set from the same bytes twice, builds it for changing cameras
// and runs the shape queries on the result. The rig keeps only a 1 MiB heap between inputs; the
// set is created and released within each one. Load must come before Build, and Build before the
// queries, which read what the last Build left.
struct SCofFuzzRig {
    SCofFuzzRig() : memory(1u << 20) { heap.Initialize(memory.data(), memory.size(), 4, 4, 20); }
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
};

SCofFuzzRig& CofRig() {
    static SCofFuzzRig rig;
    return rig;
}

void QueryEveryShape(const fzgl::COccluder* set) {
    // Each result is stored in a volatile, so the compiler must compute it and cannot drop the
    // query as unused.
    volatile bool sink = false;
    sink = set->IsSphereOccluded(fzgl::S_SPHERE{{0, 0, -5, 1}, 0.5f});
    // The larger corner comes first: x runs from -1 to 1 and z from -6 to -4.
    sink = set->IsBoxOccluded(fzgl::S_AABB{{1, 1, -4, 0}, {-1, -1, -6, 0}});
    sink = set->IsOrientedBoxOccluded(
        fzgl::S_ORIENTED_BOX{{0, 1, -3, 1}, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, {1, 2, 0.5f, 0}});
    sink = set->IsCapsuleOccluded(fzgl::S_CAPSULE{{2, 0, -8, 1}, {0, 1, 0, 0}, 1, 0.3f});
    (void)sink;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SCofFuzzRig& rig = CofRig();
    fzgl::COccluder* set = fzgl::COccluder::Create(8, &rig.heap);
    // The capacity is fixed and the heap is empty here, so a failure cannot be the input's doing.
    if (!set) __builtin_trap();
    for (int pass = 0; pass < 2; ++pass) {
        // A new stream each time starts again at the first byte. The second load meets a set that
        // may already hold the first one's entries, so the limits are tried on a partly filled set
        // too.
        fzgl::CByteArrayInputStream stream;
        stream.Attach(data ? data : reinterpret_cast<const std::uint8_t*>(""), 0, size);
        const std::int32_t group = set->Load(&stream);
        // A negative group means nothing was accepted and is allowed. The sign is tested before
        // the cast, which would turn -1 into a huge index. With a capacity of 8, group 7 passes
        // and 8 traps.
        if (group >= 0 && static_cast<std::uint32_t>(group) >= set->m_capacity) __builtin_trap();
        if (set->m_usedCount > set->m_capacity) __builtin_trap();
    }
    fzgl::CCamera camera;
    camera.Set({0, 0, 10, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0.1f, 1.0f, 0.5f, 100, 1.5f, 0);
    set->Build(camera);
    QueryEveryShape(set);
    // Builds again with nothing changed, over results that already exist.
    set->Build(camera);
    camera.flags = fzgl::S_CAMERA::kReversedDepth;
    // For the first seed this puts the eye at z = -2, between the quads at z = 0 and z = -5,
    // looking towards -z.
    camera.Set({0.5f, 0.2f, -2, 1}, {0, 0, -20, 1}, {0, 1, 0, 0}, 0, 1.2f, 0.1f, 50, 1, 0);
    set->Build(camera);
    QueryEveryShape(set);
    set->Release();
    if (rig.heap.CountUsedBlocks() != 0) __builtin_trap();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    const float a[3] = {-2, 2, 0}, b[3] = {-2, -2, 0}, c[3] = {2, -2, 0}, d[3] = {2, 2, 0};
    const float e[3] = {-1, 1, -5}, f[3] = {-1, -1, -5}, g[3] = {1, -1, -5}, h[3] = {1, 1, -5};
    fixtures::CofFile two{{fixtures::MakeCofQuad(a, b, c, d), fixtures::MakeCofQuad(e, f, g, h)}};
    seeds.push_back(fixtures::WriteCof(two));
    // The same corners as the far quad above in the opposite order, so this one faces the other
    // way.
    fixtures::CofFile one{{fixtures::MakeCofQuad(e, h, g, f)}};
    seeds.push_back(fixtures::WriteCof(one));
}
