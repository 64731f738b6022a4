/*
 * Checks a stream source from the probe of a file's head through opening, seeking and feeding
 * buffers. The source picks its reader by the first bytes, holds a user of the file from Open to
 * Close, and hands out samples through SubmitNext. A file in memory opens without decode memory,
 * while one on disk needs it set before Open, and it cannot be replaced while the source is open.
 * In the last test a worker fills the ring from disk and the loop takes buffers as they become
 * ready.
 */
#include "FzslStreamTestSupport.h"
#include "sound/fzsl/reader/FzslStreamSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace fzsl;
using fzsl_test::DiskStreamFile;
using fzsl_test::MemoryStreamFile;
using Kind = CFzslStreamSource::Kind;

// E_FAIL and E_INVALIDARG as signed values: both are negative, so a result of 0 or more means
// success.
constexpr std::int32_t kSourceFail = static_cast<std::int32_t>(0x80004005u);
constexpr std::int32_t kSourceBadArg = static_cast<std::int32_t>(0x80070057u);

// Zeros bring short builder output up to the 256 bytes the probe wants; longer input keeps its
// size.
fixtures::Bytes Padded(fixtures::Bytes b, std::size_t size = 256) {
    if (b.size() < size) b.resize(size, 0);
    return b;
}

TEST(FzslStreamSource, ProbeChoosesByTheHead) {
    fixtures::VorbisLayout layout;
    layout.frames = 4800;
    const fixtures::Bytes ogg = fixtures::EncodeVorbis(layout);
    // "OggS" and "FQVS" win over a RIFF form further in.
    fixtures::Bytes oggRiff = Padded({'O', 'g', 'g', 'S', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
    fixtures::Bytes riffOther = Padded({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '});
    fixtures::Bytes shortWav = fixtures::BuildWav({});  // 100 frames of nothing: short of 256 bytes
    shortWav.resize(200);
    struct Case {
        const char* name;
        fixtures::Bytes bytes;
        Kind kind;
    };
    const Case cases[] = {
        {"ogg", ogg, Kind::kVorbis},
        {"fqvs", fixtures::WrapFqvs(ogg, {}), Kind::kVorbis},
        {"ogg head, wave form", oggRiff, Kind::kVorbis},
        {"wave", Padded(fixtures::BuildWav({})), Kind::kWav},
        {"xwma", Padded(fixtures::BuildXwma({})), Kind::kWma},
        {"riff avi", riffOther, Kind::kNone},
        {"short memory", shortWav, Kind::kNone},
    };
    for (const Case& c : cases) {
        MemoryStreamFile memory(c.bytes);
        EXPECT_EQ(CFzslStreamSource::ProbeKind(&memory.file, 0), c.kind) << c.name;
        DiskStreamFile disk(c.bytes);
        EXPECT_EQ(CFzslStreamSource::ProbeKind(&disk.file, 0), c.kind) << c.name;
    }
    // An offset into the file moves the probe.
    fixtures::Bytes behind(64, 0);
    const fixtures::Bytes wav = Padded(fixtures::BuildWav({}));
    behind.insert(behind.end(), wav.begin(), wav.end());
    MemoryStreamFile file(behind);
    EXPECT_EQ(CFzslStreamSource::ProbeKind(&file.file, 64), Kind::kWav);
    // A start past the end of the file yields kNone.
    EXPECT_EQ(CFzslStreamSource::ProbeKind(&file.file, behind.size() + 1), Kind::kNone);
}

TEST(FzslStreamSource, DecodeMemoryOpenAndInfo) {
    fixtures::WavLayout layout;
    layout.frames = 88200;
    layout.rate = 44100;
    MemoryStreamFile memory(fixtures::BuildWav(layout));
    DiskStreamFile disk(fixtures::BuildWav(layout));
    CFzslStreamSource source;
    std::vector<std::uint8_t> ring(65536);

    EXPECT_EQ(source.SetDecodeMemory(ring.data(), 0), kSourceBadArg);
    EXPECT_EQ(source.Open(&disk.file, 0), kSourceFail);  // a disk file needs decode memory
    EXPECT_EQ(source.Open(nullptr, 0), kSourceFail);
    EXPECT_EQ(source.Close(), 1);
    SStreamInfo info;
    EXPECT_FALSE(source.GetInfo(&info));
    // With nothing open this is true, so waiting for enough data cannot hang on a closed source.
    EXPECT_TRUE(source.IsBufferedEnough());
    EXPECT_EQ(source.GetWaveFormat(), nullptr);
    EXPECT_EQ(source.SubmitNext(nullptr, ring.data(), 100, nullptr, nullptr), kSourceFail);

    ASSERT_TRUE(source.QueryInfo(&info, &memory.file, 0));
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.reserved, 0xFF);
    EXPECT_EQ(info.sampleRate, 44100u);
    EXPECT_EQ(info.totalFrames, 88200u);
    EXPECT_EQ(info.lastFrame, 88199u);
    EXPECT_EQ(memory.file.Users(), 0u);

    ASSERT_EQ(source.Open(&memory.file, 0), 0);
    EXPECT_EQ(memory.file.Users(), 1u);
    EXPECT_EQ(source.SetDecodeMemory(ring.data(), 65536), kSourceFail);
    // QueryInfo works on a closed source and leaves no user behind; on an open one it fails and
    // clears the record, where GetInfo still answers.
    EXPECT_FALSE(source.QueryInfo(&info, &memory.file, 0));
    EXPECT_EQ(info.totalFrames, 0u);  // left zeroed
    EXPECT_TRUE(source.GetInfo(&info));
    EXPECT_EQ(info.totalFrames, 88200u);
    EXPECT_TRUE(source.IsFileInMemory());
    EXPECT_EQ(source.Close(), 0);
    EXPECT_EQ(memory.file.Users(), 0u);

    // A null pointer is accepted although its size is 5, whereas a real pointer with size 0 was
    // refused above.
    EXPECT_EQ(source.SetDecodeMemory(nullptr, 5), 0);
    EXPECT_EQ(source.SetDecodeMemory(ring.data(), 65536), 0);
    ASSERT_EQ(source.Open(&disk.file, 0), 0);
    EXPECT_FALSE(source.IsFileInMemory());
    EXPECT_EQ(source.Close(), 0);
    EXPECT_EQ(disk.file.Users(), 0u);
}

TEST(FzslStreamSource, SeekUnits) {
    fixtures::WavLayout layout;
    layout.frames = 88200;
    layout.rate = 44100;
    MemoryStreamFile file(fixtures::BuildWav(layout));
    CFzslStreamSource source;
    SStreamPosition none{0, {0}};
    EXPECT_EQ(source.Seek(none), kSourceFail);
    ASSERT_EQ(source.Open(&file.file, 0), 0);
    struct Case {
        // Unit 0 counts frames, 1 milliseconds and 2 a fraction of the length; 3 is unknown. Frame
        // 88200 is one past the last, so a position that reaches it is refused in any unit: 2000
        // ms x 44100 / 1000 and 1.0 x 88200 alike. 1000 ms and 0.5 both land on frame 44100.
        std::uint32_t unit;
        std::uint32_t value;
        float fraction;
        std::int32_t result;
        std::uint32_t frame;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0, 1234, 0, 0, 1234},       {0, 88199, 0, 0, 88199},    {0, 88200, 0, kSourceBadArg, 0},
        {1, 1000, 0, 0, 44100},      {1, 2000, 0, kSourceBadArg, 0},
        {2, 0, 0.5f, 0, 44100},      {2, 0, 0.0f, 0, 0},         {2, 0, 1.0f, kSourceBadArg, 0},
        {2, 0, -0.25f, kSourceBadArg, 0}, {2, 0, nan, kSourceBadArg, 0},
        {2, 0, INFINITY, kSourceBadArg, 0}, {3, 0, 0, kSourceBadArg, 0},
    };
    for (const Case& c : cases) {
        SStreamPosition position{c.unit, {c.value}};
        // Unit 2 takes its place from fraction, the other units from value.
        if (c.unit == 2) position.fraction = c.fraction;
        EXPECT_EQ(source.Seek(position), c.result) << c.unit << " " << c.value << " " << c.fraction;
        if (c.result == 0) {
            EXPECT_EQ(source.GetSeekPosition(), c.frame);
        }
    }
    source.Close();
}

TEST(FzslStreamRing, SourceFeedsFromDiskThroughTheWorker) {
    fixtures::WavLayout layout;
    layout.frames = 40000;
    layout.rate = 8000;
    DiskStreamFile file(fixtures::BuildWav(layout));
    CFzslStreamSource source;
    // A ring of 8000 bytes holds 4000 mono 16-bit frames. The 10000 frames from 30000 to the end
    // need two and a half times that, so the worker has to refill it while the loop runs.
    std::vector<std::uint8_t> ring(8000);
    ASSERT_EQ(source.SetDecodeMemory(ring.data(), 8000), 0);
    ASSERT_EQ(source.Open(&file.file, 0), 0);
    SStreamPosition start{0, {30000}};
    ASSERT_EQ(source.Seek(start), 0);
    std::vector<std::uint8_t> buffer(1600);
    SStreamBufferContext context;
    std::uint32_t frames = 0;
    std::int32_t loops = 0;
    while (!(context.flags & SStreamBufferContext::kLast)) {
        // Reset before each call, because the context is reused and the state tells a submitted
        // buffer from "nothing ready yet".
        context.state.store(0);
        ASSERT_GE(source.SubmitNext(nullptr, buffer.data(), 1600, &context, &loops), 0);
        if (context.state.load() != SStreamBufferContext::kSubmitted) {
            source.WakeDecoder();
            plat::YieldThread();
            continue;
        }
        // Each buffer's first sample must be the one that follows the frames taken so far, so a
        // lost or repeated block shows at once.
        ASSERT_EQ(fzsl_test::SampleAt(buffer, 0), fixtures::StreamTestSample(30000 + frames, 0));
        frames += context.frames;
    }
    EXPECT_EQ(frames, 10000u);
    // Decoding is stopped before the source is closed and the ring goes out of scope.
    EXPECT_EQ(source.StopDecoding(), 0);
    source.Close();
}

} // namespace
