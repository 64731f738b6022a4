/*
 * Checks the Vorbis reader against what the decoder library makes of the same bytes, for plain Ogg
 * data and for the container around it. ReferenceDecode produces the expected samples from the
 * plain bytes, DrainReader pulls the reader's own through SubmitNext, and the two are compared
 * byte for byte, loop passes included. A reader given no memory decodes straight from a file in
 * memory; given a buffer it decodes a disk file through a ring. Open comes first, then Seek sets
 * where playback starts, and the file has to outlive the reader.
 */
#include "FzslStreamTestSupport.h"
#include "sound/fzsl/reader/FzslVorbisStrReader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace fzsl;
using fzsl_test::DiskStreamFile;
using fzsl_test::MemoryStreamFile;

constexpr std::int32_t kVorbisFail = static_cast<std::int32_t>(0x80004005u);

// The decoder's own output over the plain bytes, as the reference.
struct RefOgg {
    const fixtures::Bytes* bytes;
    std::size_t pos;
};
// Works like fread: the request is cut to the bytes left, so at the end the decoder gets 0 and
// takes that as the end of the stream. The result is in bytes, which equals items because the
// library reads with s = 1.
std::size_t RefOggRead(void* d, std::size_t s, std::size_t n, void* self) {
    auto* r = static_cast<RefOgg*>(self);
    std::size_t k = s * n;
    if (k > r->bytes->size() - r->pos) k = r->bytes->size() - r->pos;
    std::memcpy(d, r->bytes->data() + r->pos, k);
    r->pos += k;
    return k;
}
std::vector<std::uint8_t> ReferenceDecode(const fixtures::Bytes& ogg) {
    RefOgg source{&ogg, 0};
    OggVorbis_File vf;
    // Without a seek callback the library treats the source as a plain stream and decodes it once
    // from front to back; without a close callback the bytes stay with the caller.
    const ov_callbacks callbacks{&RefOggRead, nullptr, nullptr, nullptr};
    std::vector<std::uint8_t> out;
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) return out;
    char buffer[4096];
    int link = 0;
    // ov_read is asked for little-endian, 16-bit, signed samples. It returns 0 at the end and a
    // negative value for a gap in the data, which is skipped.
    for (long got; (got = ov_read(&vf, buffer, sizeof(buffer), 0, 2, 1, &link)) != 0;) {
        if (got < 0) continue;
        out.insert(out.end(), buffer, buffer + got);
    }
    ov_clear(&vf);
    return out;
}

// Encoded once and shared by the tests, so a test that wants to damage the bytes works on a copy.
const fixtures::Bytes& StereoOgg() {
    static const fixtures::Bytes bytes = [] {
        fixtures::VorbisLayout layout;
        layout.frames = 96000;
        layout.comments = {"TITLE=Harbour", "LOOP=44100"};
        return fixtures::EncodeVorbis(layout);
    }();
    return bytes;
}

TEST(FzslVorbisReader, LoopComesFromTheFirstLoopComment) {
    struct Case {
        std::vector<std::string> comments;
        std::uint32_t loopStart;
        bool loops;
    };
    const Case cases[] = {
        {{"TITLE=Harbour", "LOOP=4410"}, 4410, true},
        {{"TITLE=Harbour"}, 0, false},
        {{"LOOP=100", "LOOP=200"}, 100, true},
        {{"LOOP=abc"}, 0, false},
        {{"LOOP=9600"}, 0, false},  // at the end: nothing to repeat
    };
    for (const Case& c : cases) {
        fixtures::VorbisLayout layout;
        layout.frames = 9600;
        layout.comments = c.comments;
        MemoryStreamFile file(fixtures::EncodeVorbis(layout));
        CFzslVorbisStrReader reader(nullptr, 0);
        ASSERT_EQ(reader.Open(&file.file, 0), 0) << c.comments[0];
        EXPECT_EQ(reader.GetTotalSamples(), 9600u);
        EXPECT_EQ(reader.GetLoopLength() != 0, c.loops) << c.comments[0];
        if (c.loops) {
            EXPECT_EQ(reader.GetLoopStart(), c.loopStart);
            // Stereo 16-bit frames take 4 bytes: a loop from 4410 to 9600 is 5190 frames, or 20760
            // bytes.
            EXPECT_EQ(reader.GetLoopLength(), 4u * (9600 - c.loopStart));  // bytes
        }
        EXPECT_TRUE(reader.UsesVorbisChannelOrder());
        EXPECT_EQ(reader.GetWaveFormat()->formatTag, plat::snd::kFormatPcm);
        EXPECT_EQ(reader.GetBlockAlign(), 4u);
    }
}

TEST(FzslVorbisReader, ContainerHeaderFields) {
    fixtures::VorbisLayout six;
    six.channels = 6;
    six.frames = 4800;
    const fixtures::Bytes ogg6 = fixtures::EncodeVorbis(six);
    fixtures::VorbisLayout nine = six;
    nine.channels = 9;
    const fixtures::Bytes ogg9 = fixtures::EncodeVorbis(nine);
    struct Case {
        const char* name;
        const fixtures::Bytes* ogg;
        // Flag 1 turns the loop off, 0x10 says the channels are in Vorbis order and 0x100 brings
        // in the track count, where a count of 0 stands for 2. A container loops from a start of 0
        // too, unlike plain Ogg without a LOOP comment.
        fixtures::FqvsLayout layout;
        std::int32_t result;
        // Without a mask of its own the file gets one by channel count: 0x60F for six is the front
        // pair, centre, LFE and side pair. Nine channels get 0, and they are accepted when split
        // into three tracks but not in one.
        std::uint32_t mask, tracks;
        bool loops;
    };
    const Case cases[] = {
        {"six, mask by count", &ogg6, {100, 0, 0, 0, 0}, 0, 0x60F, 1, true},
        {"own mask, Vorbis order", &ogg6, {0, 0x3F, 0x10, 0, 0}, 0, 0x3F, 1, true},
        {"no-loop flag", &ogg6, {100, 0, 1, 0, 0}, 0, 0x60F, 1, false},
        {"two tracks by 0", &ogg6, {0, 0, 0x100, 0, 0}, 0, 0x60F, 2, true},
        {"three tracks", &ogg6, {0, 0, 0x100, 3, 0}, 0, 0x60F, 3, true},
        {"nine channels, one track", &ogg9, {0, 0, 0, 0, 0}, kVorbisFail, 0, 0, false},
        {"nine channels, three tracks", &ogg9, {0, 0, 0x100, 3, 0}, 0, 0, 3, true},
        {"data past the file", &ogg6, {0, 0, 0, 0, 1}, kVorbisFail, 0, 0, false},
    };
    for (const Case& c : cases) {
        MemoryStreamFile file(fixtures::WrapFqvs(*c.ogg, c.layout));
        CFzslVorbisStrReader reader(nullptr, 0);
        ASSERT_EQ(reader.Open(&file.file, 0), c.result) << c.name;
        if (c.result != 0) continue;
        EXPECT_TRUE(reader.IsContainer());
        EXPECT_EQ(reader.GetWaveFormat()->formatTag, plat::snd::kFormatExtensible) << c.name;
        EXPECT_EQ(reader.GetWaveFormat()->channelMask, c.mask) << c.name;
        EXPECT_EQ(reader.GetTrackCount(), c.tracks) << c.name;
        EXPECT_EQ(reader.GetLoopLength() != 0, c.loops) << c.name;
        EXPECT_EQ(reader.UsesVorbisChannelOrder(), (c.layout.flags & 0x10) != 0) << c.name;
    }
}

TEST(FzslVorbisReader, OpenRefusals) {
    fixtures::Bytes notOgg = StereoOgg();
    // A broken capture pattern is reported as the wrong container, apart from data that starts as
    // Ogg and is then cut short. Twenty bytes do not even fill an Ogg page header, which takes 27.
    notOgg[0] = 'X';
    fixtures::Bytes cut(StereoOgg().begin(), StereoOgg().begin() + 2000);
    fixtures::Bytes tiny(StereoOgg().begin(), StereoOgg().begin() + 20);
    const std::pair<const fixtures::Bytes*, std::int32_t> cases[] = {
        {&notOgg, kReaderWrongContainer}, {&cut, kVorbisFail}, {&tiny, kVorbisFail}};
    for (const auto& [bytes, result] : cases) {
        MemoryStreamFile file(*bytes);
        CFzslVorbisStrReader reader(nullptr, 0);
        EXPECT_EQ(reader.Open(&file.file, 0), result);
        reader.Close();
        EXPECT_EQ(file.file.Users(), 0u);
    }
}

TEST(FzslVorbisReader, ContainerBytesAreRestoredByOffset) {
    const fixtures::Bytes& ogg = StereoOgg();
    MemoryStreamFile file(fixtures::WrapFqvs(ogg, {}));
    CFzslVorbisStrReader reader(nullptr, 0);
    ASSERT_EQ(reader.Open(&file.file, 0), 0);
    // Stored byte 5 is plain ^ 5; byte 300 is stored as it is.
    EXPECT_EQ(file.bytes[32 + 5], ogg[5] ^ 5);
    EXPECT_EQ(file.bytes[32 + 300], ogg[300]);
    std::uint8_t got[400];
    // The decoder's positions count from the start of the Ogg data, past the 32-byte header, so
    // after 400 bytes the position is 400 and not 432. The read covers both altered and plain
    // bytes.
    ASSERT_EQ(CFzslVorbisStrReader::DecoderSeek(&reader, 0, 0), 0);
    ASSERT_EQ(CFzslVorbisStrReader::DecoderRead(got, 1, 400, &reader), 400u);
    EXPECT_EQ(std::memcmp(got, ogg.data(), 400), 0);
    EXPECT_EQ(CFzslVorbisStrReader::DecoderTell(&reader), 400);
    // Seeks outside the data, and from the end forwards, are refused.
    EXPECT_EQ(CFzslVorbisStrReader::DecoderSeek(&reader, 1, 2), -1);
    EXPECT_EQ(CFzslVorbisStrReader::DecoderSeek(&reader, -1, 0), -1);
    EXPECT_EQ(CFzslVorbisStrReader::DecoderSeek(&reader, static_cast<ogg_int64_t>(ogg.size()) + 1, 0), -1);
    // The end itself is a valid position, one byte further is not; reading there gives 0 bytes.
    EXPECT_EQ(CFzslVorbisStrReader::DecoderSeek(&reader, 0, 2), 0);
    EXPECT_EQ(CFzslVorbisStrReader::DecoderRead(got, 1, 10, &reader), 0u);
}

TEST(FzslVorbisReader, InMemoryDecodeMatchesTheDecoderAcrossTheLoop) {
    const fixtures::Bytes& ogg = StereoOgg();
    const std::vector<std::uint8_t> reference = ReferenceDecode(ogg);
    ASSERT_EQ(reference.size(), 96000u * 4);
    MemoryStreamFile file(ogg);
    CFzslVorbisStrReader reader(nullptr, 0);
    ASSERT_EQ(reader.Open(&file.file, 0), 0);
    ASSERT_EQ(reader.Seek(90000, 0xFFFFFFFFu), 0);
    // Loop count 2: 90000..95999, twice 44100..95999, then ends at the stream's end.
    std::vector<fzsl_test::DrainedBuffer> buffers;
    const std::vector<std::uint8_t> pcm = fzsl_test::DrainReader(reader, 2, &buffers, 32768);
    // The expected length is 6000 + 2 x 51900 = 109800 frames, or 439200 bytes.
    std::vector<std::uint8_t> expected(reference.begin() + 90000 * 4, reference.end());
    for (int pass = 0; pass < 2; ++pass) expected.insert(expected.end(), reference.begin() + 44100 * 4, reference.end());
    ASSERT_EQ(pcm.size(), expected.size());
    EXPECT_TRUE(pcm == expected);
    int wraps = 0;
    for (const auto& b : buffers) wraps += (b.flags & SStreamBufferContext::kWrapped) != 0;
    EXPECT_EQ(wraps, 2);
    EXPECT_EQ(buffers.back().flags, SStreamBufferContext::kLast);
    EXPECT_EQ(buffers.back().endPosition, 96000u);
}

TEST(FzslStreamRing, VorbisRingMatchesTheDecoderAcrossTheLoop) {
    const fixtures::Bytes& ogg = StereoOgg();
    const std::vector<std::uint8_t> reference = ReferenceDecode(ogg);
    DiskStreamFile file(fixtures::WrapFqvs(ogg, {44100, 0, 0, 0, 0}));
    // Ring of 6-byte-unaligned size: rounded down to whole frames.
    std::vector<std::uint8_t> memory(100003);
    // The ring comes to 100000 bytes or 25000 frames, while the 96000 + 51900 frames played fill
    // it nearly six times, so it has to be refilled over and over, across the loop as well.
    CFzslVorbisStrReader reader(memory.data(), static_cast<std::uint32_t>(memory.size()));
    ASSERT_EQ(reader.Open(&file.file, 0), 0);
    ASSERT_EQ(reader.Seek(0, 0xFFFFFFFFu), 0);
    const std::vector<std::uint8_t> pcm = fzsl_test::DrainReader(reader, 1, nullptr, 32768);
    std::vector<std::uint8_t> expected = reference;
    expected.insert(expected.end(), reference.begin() + 44100 * 4, reference.end());
    ASSERT_EQ(pcm.size(), expected.size());
    EXPECT_TRUE(pcm == expected);
}

// Once armed, a read behind the furthest byte read so far fails: the decoder runs
// forward through the data, but the loop's rewind cannot bring data back.
class ForwardOnlyFile : public CFzslStrFile {
public:
    std::int32_t Read(void* buffer, std::uint32_t count, std::uint64_t offset, std::uint32_t* error) override {
        // A read that starts exactly at the furthest mark goes through: after bytes 0 to 4095 have
        // been read, offset 4096 is accepted and 4095 gives -10.
        if (armed.load() && offset < furthest.load()) return -10;
        if (offset + count > furthest.load()) furthest.store(offset + count);
        return CFzslStrFile::Read(buffer, count, offset, error);
    }
    // Atomic because the ring's worker reads while the test thread arms the file.
    std::atomic<bool> armed{false};
    std::atomic<std::uint64_t> furthest{0};
};

TEST(FzslStreamRing, LoopThatCannotRewindFinishes) {
    fixtures::VorbisLayout layout;
    layout.frames = 20000;
    layout.comments = {"LOOP=5000"};
    DiskStreamFile disk(fixtures::EncodeVorbis(layout));
    ForwardOnlyFile file;
    ASSERT_EQ(file.OpenA(disk.DrivePath().c_str(), nullptr), 0);
    std::vector<std::uint8_t> memory(8000);
    CFzslVorbisStrReader reader(memory.data(), static_cast<std::uint32_t>(memory.size()));
    ASSERT_EQ(reader.Open(&file, 0), 0);
    // Opening the reader has already read from the file and moved the mark. It is put back to 0
    // before arming, or the first pass would be refused its own data.
    file.furthest.store(0);
    file.armed.store(true);
    ASSERT_EQ(reader.Seek(0, 0xFFFFFFFFu), 0);
    std::vector<std::uint8_t> take(8000);
    fzsl::SStreamBufferContext context;
    // With -1 the loop has no end of its own, so a failed rewind is what brings the ring to
    // kFinished. The ring holds 2000 frames and the loop 15000, too many to repeat without reading
    // the file again.
    std::int32_t loops = -1;
    std::uint32_t frames = 0;
    while (reader.GetRingMode() != CFzslStrReaderBase::kFinished) {
        context.state.store(0);
        ASSERT_GE(reader.SubmitNext(nullptr, take.data(), 2000, &context, &loops), 0);
        if (context.state.load() == SStreamBufferContext::kSubmitted) frames += context.frames;
        else plat::YieldThread();
    }
    EXPECT_TRUE(reader.IsBufferedEnough());
    EXPECT_GE(frames, 20000u);  // the first pass at least, whatever the rewinds that worked
    reader.Close();
    file.Close(nullptr);
}

} // namespace
