/*
 * Builds chunked zlib blobs from generated bytes and checks that they decode exactly, or are
 * refused when cut, patched or damaged. Blobs reach the decoder straight from memory, through a
 * blob handle, or through an archive entry read back by id. The pipeline must be up before
 * anything decodes, so the fixture starts it ahead of each test body. Output buffers are mostly
 * prefilled with 0xCD, which makes missing or stray writes visible, and heap use is compared
 * before and after to show that failed decodes return their block.
 */
#include "game/main/ChunkedZlib.h"
#include "game/main/ChunkedZlibPipeline.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/fixtures/ChunkedZlibWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using fixtures::ChunkMode;
using Bytes = std::vector<std::uint8_t>;

// Starts the pipeline after the base set-up. A fatal failure in SetUp makes the test framework
// skip the test body, so no test runs on a pipeline that did not start.
class ChunkedZlibTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        ASSERT_TRUE(CChunkedZlibPipeline::Initialize());
    }
};

// Overwrites four bytes in place, lowest byte first: 0x10001 at offset 12 becomes 01 00 01 00.
// There is no bounds check, so at + 4 must not exceed the blob's size.
void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Both sizes count decoded bytes: size is the whole blob's, chunk that of a full chunk. The last
// chunk holds what remains.
struct BlobCase {
    const char* name;
    std::size_t size;
    std::uint32_t chunk;
    ChunkMode mode;
};

// Sizes are picked around chunk and 1 MiB group edges. 3 * 0x100000 + 5 gives 48 full chunks and
// one of 5 bytes, which needs a fourth group. With chunks of 0x10001 bytes, 0x200000 + 77 gives 32
// full chunks and a last one of 45 bytes.
const BlobCase kBlobs[] = {
    {"sixteen tasks in one group", 0x100000, 0x10000, ChunkMode::Compress},
    {"four groups of 64 KiB chunks, raw and compressed", 3 * 0x100000 + 5, 0x10000, ChunkMode::Alternate},
    {"1 MiB chunks, one per group", 0x280000, 0x100000, ChunkMode::Compress},
    {"single short chunk", 1000, 0x10000, ChunkMode::Compress},
    {"exact multiple: the last chunk is full", 4 * 0x30000, 0x30000, ChunkMode::Compress},
    {"odd chunk size, every chunk plain", 0x200000 + 77, 0x10001, ChunkMode::Store},
};

// Every blob decodes byte-exact from memory and, written into the archive, from the
// file through the pipeline's reader thread.
TEST_F(ChunkedZlibTest, BlobsDecodeByteExactFromMemoryAndFromTheArchive) {
    fixtures::LinkDataWriter writer;
    std::vector<std::vector<std::uint8_t>> data;
    // The id doubles as the seed of the generated bytes, so the entries differ and a read of the
    // wrong entry would not match.
    std::uint32_t id = 10;
    for (const BlobCase& c : kBlobs) {
        data.push_back(fixtures::MakeGameLikeBytes(c.size, id));
        writer.SetCompressed(id++, data.back(), c.chunk, c.mode);
    }
    WriteArchive(writer);
    ASSERT_TRUE(OpenDataArchive());
    id = 10;
    // The id advances together with i, in the order the entries were added; the two must stay in
    // step for data[i] to be the content of that id.
    for (std::size_t i = 0; i < std::size(kBlobs); ++i, ++id) {
        SCOPED_TRACE(kBlobs[i].name);
        const auto blob = fixtures::BuildChunkedZlib(data[i].data(), data[i].size(), kBlobs[i].chunk, kBlobs[i].mode);
        std::vector<std::uint8_t> out(data[i].size(), 0xCD);
        EXPECT_EQ(GetChunkedZlibSize(blob.data()), data[i].size());
        ASSERT_TRUE(DecodeChunkedZlibSized(blob.data(), blob.size(), out.data(), static_cast<std::uint32_t>(out.size())));
        EXPECT_TRUE(out == data[i]);
        EXPECT_TRUE(ReadWhole(static_cast<std::int32_t>(id)) == data[i]);
    }
}

TEST_F(ChunkedZlibTest, BlobHandleDecodesIntoANewBlockOrAnswersNothing) {
    const auto data = fixtures::MakeGameLikeBytes(0x50000, 3);
    const auto blob = fixtures::BuildChunkedZlib(data.data(), data.size(), 0x10000);
    // Taken before the first decode, so the final comparison covers both the block freed here and
    // the one a failed decode must give back itself.
    const std::uint64_t before = HeapUsed();
    CChunkedZlibBlob handle;
    EXPECT_EQ(handle.GetSize(), 0u);
    EXPECT_EQ(handle.DecodeNew(nullptr), nullptr);
    handle.Attach(blob.data(), blob.size());
    EXPECT_EQ(handle.GetSize(), data.size());
    auto* block = static_cast<std::uint8_t*>(handle.DecodeNew(nullptr));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, data.data(), data.size()), 0);
    // A block from DecodeNew belongs to the caller and goes back to the system heap.
    SystemHeapFree(block);

    auto damaged = blob;
    damaged[damaged.size() / 2] ^= 0x5A;
    handle.Attach(damaged.data(), damaged.size());
    EXPECT_EQ(handle.DecodeNew(nullptr), nullptr);
    EXPECT_EQ(HeapUsed(), before);
}

// The handle reads nothing past the length it was given: each copy below is exactly
// that long, so an over-read would show under the address checker.
TEST_F(ChunkedZlibTest, BlobHandleRefusesABlobCutShortOfItsChunks) {
    const auto data = fixtures::MakeGameLikeBytes(0x50000, 5);
    const auto blob = fixtures::BuildChunkedZlib(data.data(), data.size(), 0x10000);
    // Five chunks after a 128-byte header; the last one ends unpadded.
    std::size_t lastEnd = 128;
    for (int c = 0; c < 5; ++c) {
        // Stored sizes start at byte 12, lowest byte first. Three bytes are enough here because no
        // stored size exceeds the chunk size 0x10000.
        const std::uint32_t stored = blob[12 + 4 * c] | blob[13 + 4 * c] << 8 | blob[14 + 4 * c] << 16;
        // A chunk is padded to a multiple of 128 unless it is the last: 1000 stored bytes take
        // (1000 + 127) / 128 * 128 = 1024.
        lastEnd += c < 4 ? (stored + 127) / 128 * 128 : stored;
    }
    ASSERT_LE(lastEnd, blob.size());
    const std::uint64_t before = HeapUsed();
    // The total size sits in bytes 8 to 11. A cut at 16 bytes therefore still answers 0x50000
    // although decoding is refused, while a cut at 11 answers 0.
    const struct {
        const char* name;
        std::size_t bytes;
        std::uint32_t size;
    } cases[] = {
        {"one byte short of the last chunk's end", lastEnd - 1, 0x50000},
        {"after the header", 128, 0x50000},
        {"inside the header's size words", 16, 0x50000},
        {"inside the total size field", 11, 0},
        {"no bytes at all", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> cut(blob.begin(), blob.begin() + static_cast<std::ptrdiff_t>(c.bytes));
        CChunkedZlibBlob handle;
        handle.Attach(cut.data(), cut.size());
        EXPECT_EQ(handle.GetSize(), c.size);
        std::vector<std::uint8_t> out(data.size(), 0xCD);
        EXPECT_FALSE(handle.DecodeInto(out.data()));
        EXPECT_EQ(handle.DecodeNew(nullptr), nullptr);
    }
    EXPECT_EQ(HeapUsed(), before);
}

// A program may keep the pipeline for its whole run (the fuzz targets do): at exit the
// decoder tasks' runs must end before their thread objects wait for them to go idle.
// A watchdog turns a hang into a failure.
TEST_F(ChunkedZlibTest, ExitingWithThePipelineUpEndsTheDecoderTasks) {
    // This style runs the test binary anew for the child, which then sets up its own pipeline. A
    // plain fork would copy the calling thread alone and leave the decoder threads behind.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto data = fixtures::MakeGameLikeBytes(0x100000, 8);
    const auto blob = fixtures::BuildChunkedZlib(data.data(), data.size(), 0x10000);
    EXPECT_EXIT(
        {
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::seconds(60));
                // _Exit skips static destructors, so it ends the process even while std::exit is
                // stuck in them. The codes tell results apart: 0 for a good decode, 2 for a wrong
                // one, 3 for a hang.
                std::_Exit(3);
            }).detach();
            std::vector<std::uint8_t> out(data.size());
            const bool ok = DecodeChunkedZlibSized(blob.data(), blob.size(), out.data(),
                                                   static_cast<std::uint32_t>(out.size())) &&
                            out == data;
            std::exit(ok ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

// Refused headers write nothing; a damaged chunk fails the whole decode.
TEST_F(ChunkedZlibTest, DamagedBlobsFailWithoutWritingOrOverflowing) {
    const std::uint32_t size = 0x48000;
    const auto data = fixtures::MakeGameLikeBytes(size, 9);
    const auto good = fixtures::BuildChunkedZlib(data.data(), data.size(), 0x10000);
    // 0x48000 bytes make four chunks of 0x10000 and a last one of 0x8000.
    const std::size_t chunks = 5;
    const std::size_t firstChunk = 128;
    // Fifteen plain 0x11111-byte chunks decode to just under 1 MiB but pad past it.
    const auto wide = fixtures::MakeGameLikeBytes(16 * 0x11111, 4);
    const auto wideBlob = fixtures::BuildChunkedZlib(wide.data(), wide.size(), 0x11111, ChunkMode::Store);

    // blobBytes is the length claimed to the decoder and may be less than the vector holds;
    // expected is the decoded size the caller asks for.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> blob;
        std::uint64_t blobBytes;
        std::uint32_t expected;
        bool writesNothing;
    };
    std::vector<Case> cases;
    // Patches one header word of a fresh copy of the good blob: chunk size at 0, chunk count at 4,
    // stored sizes from 12. The rest stays valid, so the refusal can be traced to that word.
    auto with = [&](const char* name, std::size_t at, std::uint32_t value) {
        auto b = good;
        PutU32(b, at, value);
        cases.push_back({name, b, b.size(), size, true});
    };
    with("chunk size below the range", 0, 0xFFFF);
    with("chunk size above the range", 0, 0x100001);
    with("external-decoder chunk size word", 0, 0xFFFFFFFF);
    with("too many chunks for a header", 4, 2046);
    with("count not covering the total", 4, chunks + 1);
    with("stored size larger than the chunk", 12, 0x10001);
    with("last stored size larger than the last chunk", 12 + 4 * (chunks - 1), 0x8001);
    cases.push_back({"total other than expected", good, good.size(), size - 1, true});
    cases.push_back({"blob cut inside its last chunk", good, good.size() - 200, size, true});
    cases.push_back({"header cut short", good, 16, size, true});
    // Fifteen chunks decode to 15 * 0x11111 = 0xFFFFF bytes, but each is stored in 70016 after
    // padding, and 15 * 70016 = 1050240 exceeds the 1048576 of the read buffer.
    cases.push_back({"group over its 1 MiB read buffer", wideBlob, wideBlob.size(),
                     static_cast<std::uint32_t>(wide.size()), true});
    auto damaged = good;
    damaged[firstChunk + 40] ^= 0xFF; // inside the first chunk's zlib stream
    cases.push_back({"chunk that does not inflate", damaged, damaged.size(), size, false});
    auto lengthWord = good;
    PutU32(lengthWord, firstChunk, 0x7FFFFFFF); // zlib block length past the chunk
    cases.push_back({"zlib block length past its chunk", lengthWord, lengthWord.size(), size, false});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sized by the larger of the two totals because the wide blob decodes to more than size.
        // The extra 64 bytes are a guard area behind the destination.
        std::vector<std::uint8_t> out(std::max(size, c.expected) + 64, 0xCD);
        EXPECT_FALSE(DecodeChunkedZlibSized(c.blob.data(), c.blobBytes, out.data(), c.expected));
        if (c.writesNothing) {
            EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint8_t b) { return b == 0xCD; }));
        }
        // Whatever a damaged chunk left, nothing lands past the destination.
        EXPECT_TRUE(std::all_of(out.end() - 64, out.end(), [](std::uint8_t b) { return b == 0xCD; }));
    }
}

// Groups overlap: a damaged chunk in a middle group fails the decode whichever group is
// in flight beside it, and the next decode is whole again.
TEST_F(ChunkedZlibTest, DamagedChunkInAMiddleGroupFailsAndTheNextDecodeIsWhole) {
    const std::uint32_t size = 3 * 0x100000;
    const auto data = fixtures::MakeGameLikeBytes(size, 21);
    const auto good = fixtures::BuildChunkedZlib(data.data(), data.size(), 0x10000);
    const std::uint32_t chunks = size / 0x10000;
    // The header (12 bytes and a stored size a chunk) padded to 128, then each chunk
    // padded to 128: the first chunk of the second group follows sixteen chunks.
    std::size_t at = (12 + 4 * chunks + 127) & ~std::size_t{127};
    for (std::uint32_t c = 0; c < 16; ++c) {
        const std::uint32_t stored = std::uint32_t(good[12 + 4 * c]) | std::uint32_t(good[13 + 4 * c]) << 8 |
                                     std::uint32_t(good[14 + 4 * c]) << 16 | std::uint32_t(good[15 + 4 * c]) << 24;
        at += (stored + 127) & ~std::uint32_t{127};
    }
    auto damaged = good;
    damaged[at + 40] ^= 0xFF;
    std::vector<std::uint8_t> out(size + 64, 0xCD);
    EXPECT_FALSE(DecodeChunkedZlibSized(damaged.data(), damaged.size(), out.data(), size));
    EXPECT_TRUE(std::all_of(out.end() - 64, out.end(), [](std::uint8_t b) { return b == 0xCD; }));
    // Uses the same pipeline and buffer as the failed decode, so anything left over from it would
    // show here.
    ASSERT_TRUE(DecodeChunkedZlibSized(good.data(), good.size(), out.data(), size));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
}

TEST_F(ChunkedZlibTest, FileSizeComesFromTheBlobsHeader) {
    const auto data = fixtures::MakeGameLikeBytes(70000, 2);
    PutBytes("play/x/blob.bin", fixtures::BuildChunkedZlib(data.data(), data.size(), 0x10000));
    // Fifteen bytes would cover the total size field, which would read as 0x01010101. The expected
    // 0 shows that a file this short is refused rather than read.
    PutBytes("play/x/short.bin", Bytes(15, 1));
    EXPECT_EQ(GetChunkedZlibFileSize("blob.bin"), 70000u);
    EXPECT_EQ(GetChunkedZlibFileSize("short.bin"), 0u);
    EXPECT_EQ(GetChunkedZlibFileSize("missing.bin"), 0u);
}

TEST_F(ChunkedZlibTest, NothingDecodesWhileThePipelineIsDown) {
    const auto data = fixtures::MakeGameLikeBytes(5000, 1);
    const auto blob = fixtures::BuildChunkedZlib(data.data(), data.size(), 0x10000);
    std::vector<std::uint8_t> out(data.size());
    // A decode without the pipeline must answer false instead of waiting for tasks that are not
    // running. The second half shows that it can be started again in the same process.
    CChunkedZlibPipeline::Terminate();
    EXPECT_FALSE(DecodeChunkedZlib(blob.data(), out.data(), static_cast<std::uint32_t>(out.size())));
    ASSERT_TRUE(CChunkedZlibPipeline::Initialize());
    EXPECT_TRUE(DecodeChunkedZlib(blob.data(), out.data(), static_cast<std::uint32_t>(out.size())));
    EXPECT_TRUE(out == data);
}

} // namespace
