/*
 * Checks a WAV stream reader from opening to the last decoded frame. Each test lays out a WAV
 * image in memory or on disk and opens it through the reader; where playback matters, it then
 * seeks and drains PCM whose samples can be computed from frame and channel. A reader has to be
 * opened before it seeks, and the seek has to succeed before anything is drained. Memory-backed
 * files need no decode memory, while disk files fill a caller-supplied ring in the background, so
 * those tests also cover waiting, wrapping and failed reads.
 */
#include "FzslStreamTestSupport.h"
#include "sound/fzsl/reader/FzslWavStrReader.h"

#include <gtest/gtest.h>

namespace {

using namespace fzsl;
using fixtures::WavLayout;
using fzsl_test::DiskStreamFile;
using fzsl_test::MemoryStreamFile;

constexpr std::int32_t kWavFail = static_cast<std::int32_t>(0x80004005u);

WavLayout MonoWav(std::uint32_t frames) {
    WavLayout s;
    s.frames = frames;
    return s;
}

TEST(FzslWavReader, OpenRefusals) {
    struct Case {
        const char* name;
        WavLayout layout;
        std::int32_t result;
    };
    std::vector<Case> cases;
    // Starts each row from a fresh 100-frame layout, so an edit cannot leak into the next row and
    // the loop rows can count on valid frames 0 to 99.
    auto add = [&](const char* name, auto edit, std::int32_t result) {
        WavLayout s = MonoWav(100);
        edit(s);
        cases.push_back({name, s, result});
    };
    add("plain mono", [](WavLayout&) {}, 0);
    add("data before fmt", [](WavLayout& s) { s.dataBeforeFmt = true; }, kWavFail);
    add("4-bit mono", [](WavLayout& s) { s.bits = 4; s.blockAlign = 1; }, kReaderUnsupported);
    // Zero bits and a zero block agree with each other, since channels * bits / 8 is 0 as well.
    // Comparing the two would let this row through, so something else has to refuse it.
    add("zero block", [](WavLayout& s) { s.blockAlign = 0; s.bits = 0; }, kReaderUnsupported);
    add("block not as computed", [](WavLayout& s) { s.blockAlign = 3; }, kReaderUnsupported);
    add("9 channels", [](WavLayout& s) { s.channels = 9; }, kReaderUnsupported);
    add("8 channels", [](WavLayout& s) { s.channels = 8; }, 0);
    add("rate 999", [](WavLayout& s) { s.rate = 999; }, kReaderUnsupported);
    add("rate 200001", [](WavLayout& s) { s.rate = 200001; }, kReaderUnsupported);
    add("float 16", [](WavLayout& s) { s.formatTag = 3; }, kReaderUnsupported);
    add("float 32", [](WavLayout& s) { s.formatTag = 3; s.bits = 32; }, 0);
    add("24-bit", [](WavLayout& s) { s.bits = 24; }, 0);
    add("ADPCM", [](WavLayout& s) { s.formatTag = 2; }, kReaderUnsupported);
    add("extensible PCM", [](WavLayout& s) { s.formatTag = 0xFFFE; s.channels = 6; s.channelMask = 0x3F; }, 0);
    add("extensible float", [](WavLayout& s) { s.formatTag = 0xFFFE; s.subFormat = 3; s.bits = 32; }, 0);
    add("extensible other", [](WavLayout& s) { s.formatTag = 0xFFFE; s.subFormat = 2; }, kReaderUnsupported);
    add("loop start past end", [](WavLayout& s) { s.withLoop = true; s.loopStart = 100; s.loopEnd = 100; }, kReaderUnsupported);
    add("loop end before start", [](WavLayout& s) { s.withLoop = true; s.loopStart = 50; s.loopEnd = 40; }, kReaderUnsupported);
    add("loop end past end", [](WavLayout& s) { s.withLoop = true; s.loopStart = 50; s.loopEnd = 150; }, kReaderUnsupported);
    // A start of 100 in 100 frames is refused in the first loop row. Success here shows that for
    // loop type 1 the bounds do not matter.
    add("backward loop ignored", [](WavLayout& s) { s.withLoop = true; s.loopType = 1; s.loopStart = 100; }, 0);
    for (const Case& c : cases) {
        MemoryStreamFile file(fixtures::BuildWav(c.layout));
        CFzslWavStrReader reader(nullptr, 0);
        EXPECT_EQ(reader.Open(&file.file, 0), c.result) << c.name;
    }

    // Damaged heads: another form, a RIFF size that leaves no chunk, a chunk whose
    // size runs the scan past the file, a size near 2^32 (the scan must not wrap).
    fixtures::Bytes wav = fixtures::BuildWav(MonoWav(10));
    fixtures::Bytes otherForm = wav;
    otherForm[8] = 'X';
    fixtures::Bytes tinyRiff = wav;
    tinyRiff[4] = 4;
    tinyRiff[5] = tinyRiff[6] = tinyRiff[7] = 0;
    fixtures::Bytes hugeChunk = wav;
    // The first chunk is "fmt " at 12: its size becomes 0xFFFFFFF0.
    hugeChunk[16] = 0xF0;
    hugeChunk[17] = hugeChunk[18] = hugeChunk[19] = 0xFF;
    // Lifts the RIFF limit too, so that it can no longer stop the scan. The first chunk's data
    // starts at 20, and 20 + 0xFFFFFFF0 comes round to 4 in 32 bits, back inside the file, where a
    // wrapped scan would carry on.
    fixtures::Bytes hugeRiff = hugeChunk;
    hugeRiff[4] = hugeRiff[5] = hugeRiff[6] = hugeRiff[7] = 0xFF;
    const std::pair<fixtures::Bytes*, std::int32_t> heads[] = {
        {&otherForm, kReaderWrongContainer}, {&tinyRiff, kWavFail}, {&hugeChunk, kWavFail}, {&hugeRiff, kWavFail}};
    for (const auto& [bytes, result] : heads) {
        MemoryStreamFile file(*bytes);
        CFzslWavStrReader reader(nullptr, 0);
        EXPECT_EQ(reader.Open(&file.file, 0), result);
    }
}

// The smpl end frame is inclusive: 1000 to 1999 is 1999 - 1000 + 1 = 1000 frames. Nothing behind
// the loop end can play, so the total drops from 5000 to 2000 frames, which are 4000 bytes of
// 16-bit mono.
TEST(FzslWavReader, LoopFromSmplCutsTheTail) {
    WavLayout s = MonoWav(5000);
    s.withLoop = true;
    s.loopStart = 1000;
    s.loopEnd = 1999;
    MemoryStreamFile file(fixtures::BuildWav(s));
    CFzslWavStrReader reader(nullptr, 0);
    ASSERT_EQ(reader.Open(&file.file, 0), 0);
    EXPECT_EQ(reader.GetTotalSamples(), 2000u);
    EXPECT_EQ(reader.GetLoopStart(), 1000u);
    EXPECT_EQ(reader.GetLoopLength(), 1000u);
    EXPECT_EQ(reader.DataBytes(), 4000u);
    EXPECT_EQ(file.file.Users(), 1u);

    // An end frame equal to the frame count ends one frame earlier.
    s.loopEnd = 5000;
    MemoryStreamFile whole(fixtures::BuildWav(s));
    ASSERT_EQ(reader.Open(&whole.file, 0), 0);
    EXPECT_EQ(file.file.Users(), 0u);
    EXPECT_EQ(reader.GetTotalSamples(), 5000u);
    EXPECT_EQ(reader.GetLoopLength(), 4000u);

    // A sampler-data loop is ignored.
    s.samplerData = 4;
    MemoryStreamFile ignored(fixtures::BuildWav(s));
    ASSERT_EQ(reader.Open(&ignored.file, 0), 0);
    EXPECT_EQ(reader.GetLoopLength(), 0u);
    EXPECT_EQ(reader.GetTotalSamples(), 5000u);
    // The last file is declared after the reader and is therefore destroyed first. Closing here
    // makes the reader let go of it while it still exists.
    reader.Close();
}

TEST(FzslWavReader, DataClaimingMoreThanTheFileHoldsIsCutToWholeFrames) {
    WavLayout s = MonoWav(100);
    s.channels = 2;
    // A stereo 16-bit frame is 4 bytes, so 100 frames are 400 bytes. The header claims 1000 more,
    // the file keeps 399, and 399 / 4 leaves 99 whole frames, or 396 bytes.
    s.dataSizeExtra = 1000;
    fixtures::Bytes bytes = fixtures::BuildWav(s);
    bytes.pop_back();  // half a sample short of the 100th frame
    MemoryStreamFile file(bytes);
    CFzslWavStrReader reader(nullptr, 0);
    ASSERT_EQ(reader.Open(&file.file, 0), 0);
    EXPECT_EQ(reader.GetTotalSamples(), 99u);
    EXPECT_EQ(reader.GetTotalBytes(), 396u);
}

TEST(FzslWavReader, InMemoryBuffersWrapTheLoopAndEnd) {
    WavLayout s = MonoWav(5000);
    s.rate = 44100;
    s.withLoop = true;
    s.loopStart = 1000;
    s.loopEnd = 1999;
    MemoryStreamFile file(fixtures::BuildWav(s));
    CFzslWavStrReader reader(nullptr, 0);
    ASSERT_EQ(reader.Open(&file.file, 0), 0);
    ASSERT_EQ(reader.Seek(500, 0xFFFFFFFFu), 0);
    EXPECT_EQ(reader.GetRingMode(), 0u);
    EXPECT_FLOAT_EQ(reader.GetBufferFillRatio(), 1.0f);
    std::vector<fzsl_test::DrainedBuffer> buffers;
    // 1000 frames a buffer from 500: 500..1499, 1500..1999 (wrap), 1000..1999 (wrap),
    // then 1000..1999 once more with no loops left.
    const std::vector<std::uint8_t> pcm = fzsl_test::DrainReader(reader, 2, &buffers, 2000);
    ASSERT_EQ(buffers.size(), 4u);
    const std::uint32_t frames[] = {1000, 500, 1000, 1000};
    // A buffer that wraps reports the loop start, 1000, as its end position, because the next
    // buffer begins there. The final one has no loop left and reports the true end, 2000.
    const std::uint32_t ends[] = {1500, 1000, 1000, 2000};
    const std::uint8_t flags[] = {0, SStreamBufferContext::kWrapped, SStreamBufferContext::kWrapped,
                                  SStreamBufferContext::kLast};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(buffers[i].frames, frames[i]) << i;
        EXPECT_EQ(buffers[i].endPosition, ends[i]) << i;
        EXPECT_EQ(buffers[i].flags, flags[i]) << i;
    }
    ASSERT_EQ(pcm.size() / 2, 3500u);
    // The frame behind each wrap is the loop start.
    EXPECT_EQ(fzsl_test::SampleAt(pcm, 1500), fixtures::StreamTestSample(1000, 0));
    EXPECT_EQ(fzsl_test::SampleAt(pcm, 2500), fixtures::StreamTestSample(1000, 0));
    EXPECT_EQ(fzsl_test::SampleAt(pcm, 3499), fixtures::StreamTestSample(1999, 0));

    // Buffers under 10 ms are refused.
    std::uint8_t small[800];
    SStreamBufferContext context;
    std::int32_t loops = 0;
    // At 44100 Hz, 10 ms is 441 frames or 882 bytes; 800 bytes hold 400 frames, about 9 ms.
    EXPECT_EQ(reader.SubmitNext(nullptr, small, 800, &context, &loops), kWavFail);
}

TEST(FzslWavReader, DecodeMemoryMustHoldHalfASecond) {
    WavLayout s = MonoWav(100000);
    DiskStreamFile file(fixtures::BuildWav(s));
    std::vector<std::uint8_t> memory(44100);
    // The reader is told of 44099 bytes, one less than half a second of 2-byte frames at 44100 Hz.
    // Open still succeeds, since the shortage is reported by Seek.
    CFzslWavStrReader small(memory.data(), 44099);
    ASSERT_EQ(small.Open(&file.file, 0), 0);
    EXPECT_EQ(small.Seek(0, 0xFFFFFFFFu), kWavFail);
    CFzslWavStrReader none(nullptr, 0);
    ASSERT_EQ(none.Open(&file.file, 0), 0);
    EXPECT_EQ(none.Seek(0, 0xFFFFFFFFu), kWavFail);
    EXPECT_EQ(none.Seek(100000, 0xFFFFFFFFu), kWavFail);  // past the data
}

// A disk file whose reads fail in one byte range: a chunk that fails is silence, and
// every later frame still lands on its own position.
class FailingRangeFile : public CFzslStrFile {
public:
    std::int32_t Read(void* buffer, std::uint32_t count, std::uint64_t offset, std::uint32_t* error) override {
        // Overlap of two half-open ranges, so a single bad byte fails the whole request and leaves
        // the buffer untouched.
        if (offset < failEnd && offset + count > failBegin) return -10;
        return CFzslStrFile::Read(buffer, count, offset, error);
    }
    // With both bounds 0 no read overlaps, so Open can parse the header undisturbed. Set the range
    // before Seek, because the background reads look at it without a lock.
    std::uint64_t failBegin = 0, failEnd = 0;
};

TEST(FzslStreamRing, WavRingDrainsInOrderAcrossTheLoop) {
    WavLayout s = MonoWav(50000);
    s.rate = 8000;
    s.withLoop = true;
    s.loopStart = 10000;
    s.loopEnd = 39999;
    DiskStreamFile file(fixtures::BuildWav(s));
    std::vector<std::uint8_t> memory(8000);  // half a second: the ring laps many times
    CFzslWavStrReader reader(memory.data(), static_cast<std::uint32_t>(memory.size()));
    ASSERT_EQ(reader.Open(&file.file, 0), 0);
    ASSERT_EQ(reader.Seek(0, 0xFFFFFFFFu), 0);
    EXPECT_EQ(reader.GetRingMode(), CFzslStrReaderBase::kContinuous);
    const std::vector<std::uint8_t> pcm = fzsl_test::DrainReader(reader, 1, nullptr, 1600);
    // Frames 0 to 39999 play once, then one more pass of the loop adds 10000 to 39999. That is
    // 140000 bytes through an 8000-byte ring.
    ASSERT_EQ(pcm.size() / 2, 40000u + 30000u);
    for (std::uint32_t i = 0; i < 70000; ++i) {
        const std::uint32_t frame = i < 40000 ? i : i - 30000;
        ASSERT_EQ(fzsl_test::SampleAt(pcm, i), fixtures::StreamTestSample(frame, 0)) << i;
    }
    reader.Close();
    EXPECT_EQ(file.file.Users(), 0u);
}

TEST(FzslStreamRing, WavWholeRestFillsOnceAndFinishes) {
    WavLayout s = MonoWav(3000);
    s.rate = 1000;
    DiskStreamFile file(fixtures::BuildWav(s));
    std::vector<std::uint8_t> memory(10000);
    CFzslWavStrReader reader(memory.data(), static_cast<std::uint32_t>(memory.size()));
    ASSERT_EQ(reader.Open(&file.file, 0), 0);
    // Frames 1000 to 2999 are 4000 bytes and fit into the 10000-byte memory, so the whole rest is
    // filled once. The filling runs in the background: the loop below yields until it is finished,
    // as an earlier look at the filled count could catch it half done.
    ASSERT_EQ(reader.Seek(1000, 0xFFFFFFFFu), 0);
    while (reader.GetRingMode() != CFzslStrReaderBase::kFinished) plat::YieldThread();
    EXPECT_EQ(reader.GetRingFilled(), 4000u);
    EXPECT_TRUE(reader.IsBufferedEnough());
    EXPECT_FLOAT_EQ(reader.GetBufferFillRatio(), 1.0f);
    const std::vector<std::uint8_t> pcm = fzsl_test::DrainReader(reader, 0, nullptr, 1000);
    ASSERT_EQ(pcm.size(), 4000u);
    EXPECT_EQ(fzsl_test::SampleAt(pcm, 0), fixtures::StreamTestSample(1000, 0));
    EXPECT_EQ(fzsl_test::SampleAt(pcm, 1999), fixtures::StreamTestSample(2999, 0));
}

TEST(FzslStreamRing, FailedChunkIsSilenceAndLaterFramesStayInPlace) {
    WavLayout s = MonoWav(300000);
    s.channels = 3;  // 6-byte frames: the chunk cap is no multiple of them
    s.rate = 48000;
    const fixtures::Bytes bytes = fixtures::BuildWav(s);
    fzsl_test::DiskStreamFile disk(bytes);
    FailingRangeFile file;
    ASSERT_EQ(file.OpenA(disk.DrivePath().c_str(), nullptr), 0);
    std::vector<std::uint8_t> memory(1 << 20);
    CFzslWavStrReader reader(memory.data(), static_cast<std::uint32_t>(memory.size()));
    ASSERT_EQ(reader.Open(&file, 0), 0);
    // The second worker chunk fails.
    file.failBegin = reader.DataOffset() + 300000;
    file.failEnd = file.failBegin + 1;
    ASSERT_EQ(reader.Seek(0, 0xFFFFFFFFu), 0);
    const std::vector<std::uint8_t> pcm = fzsl_test::DrainReader(reader, 0, nullptr, 48000 * 6 / 10);
    ASSERT_EQ(pcm.size(), 300000u * 6);
    // A chunk is cut to whole frames: 262144 / 6 = 43690 frames, or 262140 bytes. The second chunk
    // thus covers data bytes 262140 to 524279, which include the bad byte at 300000. Counting
    // chunks by the raw cap would put later frames 4 bytes off per chunk.
    const std::uint32_t chunkFrames = 262144 / 6;
    std::uint32_t silent = 0;
    for (std::uint32_t f = 0; f < 300000; ++f) {
        const bool inBadChunk = f >= chunkFrames && f < 2 * chunkFrames;
        for (std::uint32_t c = 0; c < 3; ++c) {
            const std::int16_t got = fzsl_test::SampleAt(pcm, f * 3 + c);
            if (inBadChunk) {
                silent += got == 0;
            } else {
                ASSERT_EQ(got, fixtures::StreamTestSample(f, c)) << f;
            }
        }
    }
    EXPECT_EQ(silent, chunkFrames * 3);
    reader.Close();
    file.Close(nullptr);
}

} // namespace
