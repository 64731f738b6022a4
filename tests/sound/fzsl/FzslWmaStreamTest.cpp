#include "FzslStreamDeviceRig.h"
#include "FzslStreamTestSupport.h"
#include "sound/fzsl/device/FzslDevice.h"
#include "sound/fzsl/reader/FzslStreamSource.h"
#include "sound/fzsl/stream/FzslXA2Stream.h"
#include "tools/fixtures/WmaToneWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace fzsl;

struct WmaStreamCase {
    const char* name;
    bool fromDisk;
    std::uint32_t startFrame;
};

// A real WMA v2 tone streamed through the source, the reader and a streaming voice:
// what reaches the mix is the 1 kHz tone, from the frame asked for to the table's end.
TEST(FzslWmaStream, ToneReachesTheMixFromTheStartFrameToTheEnd) {
    const fixtures::WmaToneLayout layout{1, 48000, 64000, 1000.0, 48000};
    const fixtures::WmaTone tone = fixtures::EncodeWmaTone(layout);
    ASSERT_GT(tone.PacketCount(), 10u);
    const fixtures::Bytes xwma = fixtures::BuildXwmaTone(tone, layout);
    const std::uint32_t total = tone.decodedBytes.back() / 2;
    const WmaStreamCase cases[] = {{"memory", false, 0}, {"disk", true, 0}, {"disk, inside packet 8", true, 15000}};
    for (const WmaStreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        fzsl_test::StreamRig rig;
        fzsl_test::MemoryStreamFile memory(xwma);
        fzsl_test::DiskStreamFile disk(xwma);
        std::vector<std::uint8_t> ring(64 * 1024);
        CFzslStreamSource source;
        if (c.fromDisk) {
            ASSERT_EQ(source.SetDecodeMemory(ring.data(), static_cast<std::uint32_t>(ring.size())), 0);
        }
        ASSERT_EQ(source.Open(c.fromDisk ? &disk.file : &memory.file, 0), 0);
        SStreamPosition start{0, {c.startFrame}};
        ASSERT_EQ(source.Seek(start), 0);
        CFzslXA2Stream stream;
        ASSERT_EQ(stream.Initialize(rig.device), 0);
        ASSERT_EQ(stream.Play(&source, 0, 1.0f, 1.0f, 0, 0, 0), 0);
        const std::vector<float> mix = rig.CaptureUntilStopped(stream);
        std::vector<float> left;
        for (std::size_t i = 0; i < mix.size(); i += 2) left.push_back(mix[i]);
        stream.Terminate();
        source.Close();

        std::size_t first = 0, last = left.size();
        while (first < left.size() && std::fabs(left[first]) < 1e-4f) ++first;
        while (last > first && std::fabs(left[last - 1]) < 1e-4f) --last;
        // Sound spans what the table holds past the start frame (the tone's own zero
        // crossings at either end may hide a few frames). Started inside the stream,
        // the decoder lacks the bits carried over from earlier packets and warms up
        // over at most two packets of silence.
        const double expected = double(total - c.startFrame);
        const double warmUp = c.startFrame ? 2.0 * 2048.0 : 0.0;
        EXPECT_LE(double(last - first), expected + 48.0);
        EXPECT_GE(double(last - first), expected - warmUp - 48.0);
        std::size_t rising = 0;
        // A quarter second past any warm-up: 250 cycles of 1 kHz.
        ASSERT_GE(last, first + 4800 + 12000);
        for (std::size_t i = first + 4800 + 1; i < first + 4800 + 12000; ++i) rising += left[i - 1] < 0.0f && left[i] >= 0.0f;
        EXPECT_NEAR(double(rising), 250.0, 2.0);
    }
}

} // namespace
