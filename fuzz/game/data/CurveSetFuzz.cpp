// The curve set over an arbitrary container: whatever the point counts say, a curve
// copies only points its sub-file holds and every evaluation stays inside them.
#include "fuzz/FuzzTarget.h"

#include "game/data/CurveSet.h"
#include "game/main/PackedContainer.h"
#include "fuzz/game/data/FuzzSystemHeap.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <cstdlib>
#include <vector>

// The vector is exactly as long as the input, so a read past its end can be noticed, and it
// outlives the container attached to it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EnsureFuzzSystemHeap(16u << 20);
    std::vector<std::uint8_t> bytes(data, data + size);
    CPackedContainer container;
    container.Attach(0, bytes.data(), bytes.size());
    CCurveSet set;
    set.LoadFrom(container);
    for (std::uint32_t i = 0; i < set.GetCount(); ++i) {
        const CCurveSet::Curve* c = set.GetCurve(i);
        // A curve takes a 32-byte head and 32 bytes a point, so 2 points need 96 bytes. The
        // product is formed in 64 bits so that a huge count cannot wrap; a count of 0 passes with
        // a sub-file of any size.
        if (std::uint64_t{c->count} * 32 + 32 > container.GetItemSize(i) && c->count != 0) std::abort();
        for (float x : {-1e30f, -1.0f, 0.0f, 0.5f, 5.0f, 1e30f}) (void)set.Evaluate(i, x);
    }
    (void)set.Evaluate(set.GetCount(), 0.0f);
    set.Unload();
    return 0;
}

// The first curve is eight floats and two points of eight, exactly 96 bytes; the second is a head
// alone.
void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::ByteWriter curve;
    curve.F32(2).F32(0).F32(1).F32(-10).F32(10).F32(0).F32(0).F32(0);
    for (float x : {0.0f, 10.0f}) curve.F32(x).F32(x / 5).F32(0).F32(0).F32(x).F32(0).F32(0).F32(0);
    fixtures::PackedContainerWriter w(0);
    w.Add(curve.Take()).Add(fixtures::ByteWriter().F32(0).F32(0).F32(5).F32(0).F32(1).F32(0).F32(0).F32(0).Take());
    seeds.push_back(w.Build());
}
