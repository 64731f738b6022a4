/*
 * Feeds built xWMA images to CFzslWmaStrReader and checks which ones it opens, where a seek lands,
 * and which bytes and play range each submit produces. Calls run in the order Open, Seek,
 * SubmitNext and Close. Submits are made without a voice, so the outcome is read back from
 * LastBuffer, the packet table and the SStreamBufferContext. Memory files need no work memory,
 * while the disk file test hands the reader a block that must hold the packet table and a ring of
 * packets.
 */
#include "FzslStreamTestSupport.h"
#include "sound/fzsl/reader/FzslRiff.h"
#include "sound/fzsl/reader/FzslWmaStrReader.h"

#include <gtest/gtest.h>

namespace {

using namespace fzsl;
using fixtures::XwmaLayout;
using fzsl_test::DiskStreamFile;
using fzsl_test::MemoryStreamFile;

// Cast to a signed value so that it compares equal to the reader's results, where a failure is
// negative.
constexpr std::int32_t kWmaFail = static_cast<std::int32_t>(0x80004005u);

// Stereo 16-bit: 4 bytes a frame. The first packets decode fewer frames, as an
// encoder's priming does; the last entry is not a whole frame count.
XwmaLayout TenPackets() {
    XwmaLayout s;
    s.packetBytes = 100;
    // Running totals of decoded bytes, one entry a packet, so packet k covers entry k-1 up to
    // entry k. Divided by 4 they give the frame bounds 0, 512, 1536, 3584 and so on. The last
    // total, 63490, is 15872 frames and 2 bytes over, and the odd bytes must be dropped.
    s.decodedBytes = {0, 2048, 6144, 14336, 22528, 30720, 38912, 47104, 55296, 63490};
    return s;
}

TEST(FzslWmaReader, OpenRefusals) {
    struct Case {
        const char* name;
        std::int32_t result;
        void (*edit)(XwmaLayout&);
    };
    // Each case changes one aspect of a layout that opens. The two failure codes differ on
    // purpose: a malformed table size is a plain failure, while a well-formed header with values
    // the reader does not take is unsupported.
    const Case cases[] = {
        {"plain", 0, [](XwmaLayout&) {}},
        {"dpds of 6 bytes", kWmaFail, [](XwmaLayout& s) { s.decodedBytes = {100}; s.tableBytesOverride = 6; }},
        {"data not packets x entries", kReaderUnsupported, [](XwmaLayout& s) { s.dataPackets = 9; }},
        {"seven channels", kReaderUnsupported, [](XwmaLayout& s) { s.channels = 7; }},
        {"five channels Pro", 0, [](XwmaLayout& s) { s.channels = 5; s.formatTag = 0x162; }},
        {"extensible Pro", 0, [](XwmaLayout& s) { s.formatTag = 0xFFFE; s.subFormat = 0x162; }},
        {"extensible PCM", kReaderUnsupported, [](XwmaLayout& s) { s.formatTag = 0xFFFE; s.subFormat = 1; }},
        {"PCM tag", kReaderUnsupported, [](XwmaLayout& s) { s.formatTag = 1; }},
        {"rate 999", kReaderUnsupported, [](XwmaLayout& s) { s.rate = 999; }},
        {"packet size 0", kReaderUnsupported, [](XwmaLayout& s) { s.packetBytes = 0; }},
        {"no PCM frame size", kReaderUnsupported, [](XwmaLayout& s) { s.bits = 0; }},
        {"table stepping back", kReaderUnsupported, [](XwmaLayout& s) { s.decodedBytes[4] = 100; }},
    };
    for (const Case& c : cases) {
        XwmaLayout s = TenPackets();
        c.edit(s);
        MemoryStreamFile file(fixtures::BuildXwma(s));
        CFzslWmaStrReader reader(nullptr, 0);
        EXPECT_EQ(reader.Open(&file.file, 0), c.result) << c.name;
        // Close also runs after a refused Open, so it has to cope with a reader that never got a
        // stream.
        reader.Close();
    }
    // The packets run past the end of the file.
    fixtures::Bytes cut = fixtures::BuildXwma(TenPackets());
    // One byte less leaves the tenth packet with 99 of its 100 bytes, which is enough to refuse
    // the file at Open rather than during play.
    cut.pop_back();
    MemoryStreamFile file(cut);
    CFzslWmaStrReader reader(nullptr, 0);
    EXPECT_EQ(reader.Open(&file.file, 0), kWmaFail);
    fixtures::Bytes wave = fixtures::BuildWav({});
    MemoryStreamFile wav(wave);
    // The same reader is opened again straight after a refusal, without a Close between, and must
    // judge the new file afresh.
    EXPECT_EQ(reader.Open(&wav.file, 0), kReaderWrongContainer);
    reader.Close();
}

TEST(FzslWmaReader, SeekIntoAPacketPlaysFromThatFrame) {
    MemoryStreamFile file(fixtures::BuildXwma(TenPackets()));
    CFzslWmaStrReader reader(nullptr, 0);
    ASSERT_EQ(reader.Open(&file.file, 0), 0);
    EXPECT_EQ(reader.GetTotalSamples(), 63490u / 4);  // 15872
    EXPECT_EQ(reader.GetLoopLength(), 0u);
    // Packet 3 holds frames 1536..3583 (bytes 6144..14335).
    ASSERT_EQ(reader.Seek(2000, 0), 0);
    // Table entry 2 ends at frame 1536 and entry 3 at frame 3584, so frame 2000 belongs to packet
    // 3. The seek keeps the exact frame as well as the packet.
    EXPECT_EQ(reader.NextPacket(), 3u);
    EXPECT_EQ(reader.GetSeekPosition(), 2000u);
    std::uint8_t buffer[100];
    SStreamBufferContext context;
    EXPECT_EQ(reader.SubmitNext(nullptr, buffer, 100, &context, nullptr), 1);  // no voice
    const plat::snd::AudioBuffer& b = reader.LastBuffer();
    EXPECT_EQ(b.audioData[0], 3);  // packet 3's bytes
    // The packet is decoded from its start, and the 464 frames before the target are cut by the
    // play range, which leaves 1584 to be heard.
    EXPECT_EQ(b.playBegin, 2000u - 1536u);
    EXPECT_EQ(b.playLength, 2048u - 464u);
    EXPECT_EQ(context.decodedBytes, 8192u);
    EXPECT_EQ(context.packetCount, 1u);
    EXPECT_EQ(context.endPosition, 3584u);
    // The table sent with a single packet counts from that packet: 14336 - 6144 = 8192, not the
    // file's running total of 14336.
    EXPECT_EQ(RiffU32(reader.LastPacketTable()), 8192u);
    // The next packet plays whole.
    EXPECT_EQ(reader.SubmitNext(nullptr, buffer, 100, &context, nullptr), 1);
    EXPECT_EQ(reader.LastBuffer().playBegin, 0u);
    EXPECT_EQ(reader.LastBuffer().playLength, 2048u);
    // A buffer smaller than a packet is refused; a frame past the end cannot be sought.
    EXPECT_EQ(reader.SubmitNext(nullptr, buffer, 99, &context, nullptr), kWmaFail);
    // Valid frames run from 0 to 15871, so the total itself is already out of range.
    EXPECT_EQ(reader.Seek(15872, 0), kWmaFail);

    // Frame 0 lies in packet 1, but packet 0 (which yields nothing) goes first: the
    // decoder needs its bits, and it plays no frames.
    ASSERT_EQ(reader.Seek(0, 0), 0);
    EXPECT_EQ(reader.NextPacket(), 0u);
    EXPECT_EQ(reader.SubmitNext(nullptr, buffer, 100, &context, nullptr), 1);
    EXPECT_EQ(reader.LastBuffer().audioData[0], 0);
    EXPECT_EQ(reader.LastBuffer().playLength, 0u);
    EXPECT_EQ(context.endPosition, 0u);
    EXPECT_EQ(reader.SubmitNext(nullptr, buffer, 100, &context, nullptr), 1);
    EXPECT_EQ(reader.LastBuffer().audioData[0], 1);
    EXPECT_EQ(reader.LastBuffer().playLength, 512u);
    reader.Close();
}

TEST(FzslWmaReader, LastPacketEndsAtTheTotal) {
    MemoryStreamFile file(fixtures::BuildXwma(TenPackets()));
    CFzslWmaStrReader reader(nullptr, 0);
    ASSERT_EQ(reader.Open(&file.file, 0), 0);
    ASSERT_EQ(reader.Seek(15000, 0), 0);
    std::uint8_t buffer[100];
    SStreamBufferContext context;
    reader.SubmitNext(nullptr, buffer, 100, &context, nullptr);
    // Frame 15000 lies in packet 9, which starts at frame 13824, so this first submit is also the
    // last one. It skips 1176 frames and plays 872, together the packet's 2048.
    EXPECT_EQ(context.flags, SStreamBufferContext::kLast);
    EXPECT_EQ(context.endPosition, 15872u);
    EXPECT_EQ(reader.LastBuffer().flags, plat::snd::kEndOfStream);
    EXPECT_EQ(reader.LastBuffer().playBegin, 15000u - 13824u);
    EXPECT_EQ(reader.LastBuffer().playLength, 15872u - 15000u);
    // Submitting past the end gives 1, the same non-negative result as a submit without a voice,
    // and not a failure.
    EXPECT_EQ(reader.SubmitNext(nullptr, buffer, 100, &context, nullptr), 1);

    // The whole stream as one buffer with the file's table.
    ASSERT_EQ(reader.Seek(100, 0), 0);
    reader.SubmitInMemory(nullptr, &context);
    // All ten packets of 100 bytes go out together. The play range therefore counts from the start
    // of the stream, and the table keeps the file's running totals: byte 36 is entry 9, the last.
    EXPECT_EQ(reader.LastBuffer().audioBytes, 1000u);
    EXPECT_EQ(reader.LastBuffer().playBegin, 100u);
    EXPECT_EQ(reader.LastBuffer().playLength, 15772u);
    EXPECT_EQ(reader.LastPacketTableCount(), 10u);
    EXPECT_EQ(RiffU32(reader.LastPacketTable() + 36), 63490u);
    reader.Close();
}

TEST(FzslStreamRing, WmaPacketsComeThroughTheRingInOrder) {
    XwmaLayout s = TenPackets();
    s.decodedBytes.clear();
    // Every packet decodes to 2048 bytes, or 512 frames, so packet k starts at frame 512 * k.
    for (std::uint32_t k = 0; k < 40; ++k) s.decodedBytes.push_back(2048 * (k + 1));
    DiskStreamFile file(fixtures::BuildXwma(s));
    // The table (160 bytes) and at least 16 packets.
    std::vector<std::uint8_t> memory(160 + 1600);
    // One byte short of the table plus 16 packets. Open still succeeds, and the shortage shows up
    // at Seek.
    CFzslWmaStrReader small(memory.data(), 160 + 1599);
    ASSERT_EQ(small.Open(&file.file, 0), 0);
    EXPECT_EQ(small.Seek(0, 0), kWmaFail);
    small.Close();
    CFzslWmaStrReader none(nullptr, 0);
    ASSERT_EQ(none.Open(&file.file, 0), 0);
    EXPECT_FALSE(none.HasPacketTable());
    EXPECT_EQ(none.Seek(0, 0), kWmaFail);
    none.Close();

    CFzslWmaStrReader reader(memory.data(), static_cast<std::uint32_t>(memory.size()));
    ASSERT_EQ(reader.Open(&file.file, 0), 0);
    ASSERT_EQ(reader.Seek(512 * 5 + 10, 0), 0);  // inside packet 5
    std::uint8_t buffer[100];
    SStreamBufferContext context;
    // Packets 5 to 39 are 35 packets passing through room for 16, so the ring has to reuse its
    // space while keeping their order.
    for (std::uint32_t k = 5; k < 40;) {
        // Cleared before each try, so that the kSubmitted left by the previous packet is not taken
        // for this one.
        context.state.store(0);
        ASSERT_GE(reader.SubmitNext(nullptr, buffer, 100, &context, nullptr), 0);
        // A non-negative result without kSubmitted means the packet has not arrived from disk yet.
        // The loop yields and asks again for the same k.
        if (context.state.load() != SStreamBufferContext::kSubmitted) {
            plat::YieldThread();
            continue;
        }
        // Packets are filled with their own index, so checking the first and the last byte catches
        // a packet that is stale, misplaced or only partly copied.
        ASSERT_EQ(buffer[0], k);
        ASSERT_EQ(buffer[99], k);
        EXPECT_EQ(reader.LastBuffer().playBegin, k == 5 ? 10u : 0u);
        EXPECT_EQ((context.flags & SStreamBufferContext::kLast) != 0, k == 39);
        ++k;
    }
    reader.Close();
}

} // namespace
