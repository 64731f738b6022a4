// Heightfield images from outside: both readers over the same bytes must agree, and an
// image they accept answers heights, normals, rays, sweeps and shape queries at points
// taken from the bytes after the image, inside the image and in bounded time.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/collision/CollisionData.h"
#include "engine/collision/HeightField.h"
#include "engine/collision/HeightFieldRay.h"
#include "engine/collision/HeightFieldShapeQueries.h"
#include "engine/collision/HeightFieldSurface.h"
#include "engine/collision/RayCast.h"
#include "engine/collision/ShapeOps.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/MemoryHeap.h"
#include "fuzz/FuzzTarget.h"
#include "tools/collision/HeightFieldWriter.h"

using namespace collisiontest;

namespace {

// Twelve floats after the image (zeros where the input ends): a point, a direction and
// a motion.
void ReadHeightFieldFuzzFloats(const uint8_t* data, size_t size, size_t from, float out[12]) {
    // A float is read only when all four of its bytes lie inside the input. With size 100 and from
    // 92, floats 0 and 1 come from bytes 92 and 96, and the other ten are zero.
    for (int i = 0; i < 12; ++i) {
        const size_t at = from + 4 * size_t(i);
        out[i] = at + 4 <= size ? fzgl::ReadImageF32(data + at) : 0.0f;
    }
}

// Makes every query once with the same q: slots 0 to 2 are the point, 3 to 5 the ray direction, 6
// a ray option and 7 to 9 the sweep motion. No answer is checked; a fault shows only as a crash, a
// hang or a sanitizer report. The placement must already hold a field, since it is dereferenced at
// once.
void RunHeightFieldQueries(fzgl::S_HEIGHTFIELD_PLACEMENT& placement, const float q[12]) {
    const fzgl::CHeightField& f = *placement.heightField;
    // Results are folded into volatiles so that the compiler cannot drop the calls as unused.
    volatile float sinkF = 0;
    volatile bool sink = false;
    Vector4 n, p;
    sinkF = sinkF + f.GetHeight(q[0], q[2]);
    sinkF = sinkF + fzgl::GetHeightFieldHeightAndNormal(f, &n, q[0], q[2]);
    fzgl::S_TRIANGLE around[18];
    fzgl::GetHeightFieldTrianglesAround(f, around, q[0], q[2]);
    fzgl::S_HEIGHTFIELD_CELL cell{};
    uint32_t bits;
    // The raw bits of q[3] serve a second time as a cell reference, with no check against the
    // grid. For 0.3f (0x3E99999A) the index is 0x3E999, or 256409, and the selector 2; for 0.0f
    // both are 0.
    std::memcpy(&bits, &q[3], sizeof bits);
    cell.cellIndex = bits >> 12;  // small enough to land inside ordinary grids too
    cell.selector = bits & 7u;
    sink = sink ^ fzgl::GetHeightFieldCellQuad(f, &cell);
    sink = sink ^ fzgl::IsUnderHeightField(placement, Vector4{q[0], q[1], q[2], 0});

    const fzgl::S_RAY ray{{q[0], q[1], q[2], 0}, {q[3], q[4], q[5], 0}};
    const fzgl::S_RAY_QUERY_OPTIONS options{0, q[6]};
    sink = sink ^ fzgl::CastRayHeightField(&p, &n, placement, ray, &options);
    sink = sink ^ fzgl::RayHitsHeightField(placement, ray, nullptr);
    // This ray ignores the input's direction, so a vertical cast is made even when q[3] to q[5]
    // are zero or not finite.
    const fzgl::S_RAY down{{q[0], 1e4f, q[2], 0}, {0, -1, 0, 0}};
    sink = sink ^ fzgl::CastRayHeightField(&p, &n, placement, down, nullptr);

    fzgl::S_CAPSULE capsule;
    fzgl::SetCapsule(&capsule, Vector4{q[0], q[1], q[2], 0}, Vector4{0, 1, 0, 0}, 0.5f, 0.3f);
    float t;
    sink = sink ^ fzgl::SweepCapsuleHeightField(placement, &t, &n, capsule, Vector4{q[7], q[8], q[9], 0});
    fzgl::S_SPHERE sphere;
    fzgl::SetSphere(&sphere, Vector4{q[0], q[1], q[2], 0}, 0.5f);
    // The ^ operator evaluates both sides, so all three queries run; || would stop at the first
    // true one.
    sink = sink ^ fzgl::OverlapShapeHeightfield(sphere, placement) ^
           fzgl::ClosestPointsShapeHeightfield(&p, &n, capsule, placement) ^
           fzgl::ContactShapeHeightfield(&p, &n, sphere, placement, nullptr);
    fzgl::S_CONTACT_MANIFOLD manifold{};
    // Takes the field and not the placement, so moving the centre does not change this call's
    // arguments.
    sink = sink ^ (fzgl::ContactManifoldShapeHeightfield(&manifold, capsule, f) > 0);
    (void)sink;
    (void)sinkF;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> memory(size + 65536);
    fzgl::CMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 16);
    fzgl::CHeightField* fromMemory = fzgl::CreateHeightFieldFromMemory(data, size, &heap);
    fzgl::CByteArrayInputStream stream;
    stream.Attach(data, 0, size);
    fzgl::CHeightField* fromStream = fzgl::CreateHeightFieldFromStream(&stream, &heap, nullptr, size);
    // Past this check both pointers are null or both are set, so testing fromMemory alone is
    // enough below.
    if ((fromMemory == nullptr) != (fromStream == nullptr)) std::abort();
    if (fromMemory != nullptr) {
        if (std::memcmp(fromMemory->GetImage(), fromStream->GetImage(), fromMemory->GetImageSize()) != 0) std::abort();
        float q[12];
        // The image's own size, not the input's, decides where the query floats begin.
        ReadHeightFieldFuzzFloats(data, size, fromMemory->GetImageSize(), q);
        fzgl::S_HEIGHTFIELD_PLACEMENT placement{};
        placement.heightField = fromMemory;
        fzgl::RefreshHeightFieldPlacement(&placement);
        RunHeightFieldQueries(placement, q);
        // The second pass repeats the queries about a moved centre; the first seed's last two
        // floats, 2 and 1, give (2, 1, -2).
        fzgl::SetHeightfieldCentre(&placement, Vector4{q[10], q[11], -q[10], 0});
        RunHeightFieldQueries(placement, q);
        fromMemory->Release();
        fromStream->Release();
    }
    // The heap serves this input alone, so any byte still in use was leaked by it. This also
    // covers rejected images: a reader that fails must have given back what it took.
    if (heap.GetUsedBytes() != 0) std::abort();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    // Appends the floats low byte first, straight after the image: 1.0f becomes 00 00 80 3F.
    auto withQuery = [](std::vector<uint8_t> image, std::initializer_list<float> q) {
        for (float f : q) {
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            for (int i = 0; i < 4; ++i) image.push_back(uint8_t(bits >> (8 * i)));
        }
        return image;
    };
    seeds.push_back(withQuery(
        WriteHeightFieldImage(QuantiseHeightField(8, 8, 1.0f, MakeTerrainHeights(8, 2.0f, 3), HeightFieldSplits::Checker)),
        {3.5f, 4, 2.5f, 0.3f, -0.9f, 0.1f, 20, 0.2f, -3, 0.1f, 2, 1}));
    // The smallest grid here: one cell, whose four heights are its corners.
    seeds.push_back(withQuery(
        WriteHeightFieldImage(QuantiseHeightField(1, 1, 0.5f, {0, 1, 2, 3}, HeightFieldSplits::All)),
        {0.5f, 0.5f, 0.5f, 0, -1, 0, 0, 0, -1, 0, 0, 0}));
    // A grid of 3 by 2 cells takes 4 * 3 = 12 heights. No floats follow the image, so its queries
    // run with a zero point, direction and motion.
    seeds.push_back(
        WriteHeightFieldImage(QuantiseHeightField(3, 2, 4.0f, std::vector<float>(12, 1.0f), HeightFieldSplits::None)));
}
