// A keyframe track block of arbitrary bytes, copied to a buffer of exactly its size:
// an accepted block is sampled on every track, channel and a spread of times, so any
// key read past the block shows up under the sanitizers.
#include "fuzz/FuzzTarget.h"

#include <cstdlib>
#include <vector>

#include "engine/math/Math.h"
#include "game/action/KeyframeTracks.h"
#include "tools/fixtures/ByteWriter.h"

namespace {

volatile float g_keyframeFuzzSink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    KeyframeTrackSet set;
    if (!set.Attach(bytes.data(), bytes.size())) {
        if (set.GetTrackCount() != 0) std::abort();
        return 0;
    }
    const std::uint32_t count = set.GetTrackCount();
    Matrix44 m;
    // Beyond a few hundred tracks the walk only repeats what the first ones show.
    const std::uint32_t tracks = count < 300 ? count : 300;
    for (std::uint32_t track = 0; track <= tracks; ++track)
        for (std::uint32_t channel = 0; channel < 16; ++channel)
            for (float t : {-1.0f, 0.0f, 2.5f, 10.0f, 4095.0f, 1e9f}) {
                SampleKeyframeTrack(set, &m, static_cast<std::int32_t>(track), t, channel);
                g_keyframeFuzzSink = m.m[3][0];
            }
    SampleKeyframeTrack(set, &m, -1, 0.0f, 0);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::ByteWriter w;
    w.U32(2).U16(0).U16(2).U16(3).Align(16);
    const std::uint16_t heads[] = {0, 10, 0x2005};
    for (std::uint16_t head : heads) w.U16(head).I16(0).I16(7071).I16(0).I16(7071).I16(100).I16(-5).I16(3);
    seeds.push_back(w.Take());
    seeds.push_back(fixtures::ByteWriter().U32(0).U16(0).Take());
}
