/*
 * Runs the threaded inflating stream over block streams built in memory and compares what comes
 * out with the plain bytes that went in. Each fixture test opens the stream with a block limit and
 * a worker count, attaches a byte source and then reads or skips. A stream once opened takes one
 * source after another, so several tests attach again without opening again. The fixture puts an
 * engine system in place first, and the arena test at the end needs none because it calls the
 * inflate function directly.
 */
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/System.h"
#include "engine/core/ZlibDecompressInputStream.h"
#include "engine/core/ZlibDecompressor.h"

#include "tests/engine/core/ZlibBlockStream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

namespace {

using namespace fzgl;
using Bytes = std::vector<std::uint8_t>;


// A fixed start value makes the bytes the same on each run. Only the eleven letters a to k occur,
// so the data compresses but still differs from block to block, and swapped blocks would show.
Bytes Plain(std::size_t size) {
    Bytes b(size);
    std::uint32_t x = 12345;
    for (auto& c : b) {
        x = x * 1103515245u + 12345u;
        c = static_cast<std::uint8_t>((x >> 16) % 11 + 'a');
    }
    return b;
}

// The system is built inside m_block, so that vector must keep its storage until TearDown has
// released the system.
class ZlibStream : public ::testing::Test {
protected:
    void SetUp() override {
        m_block.resize(8 << 20);
        const S_SYSTEM_CREATE_PARAM noFs{{0, 0, 0, 0, 0, 0}, nullptr};
        m_system = CreateSystemInBlock(m_block.data(), m_block.size(), &noFs);
        ASSERT_NE(m_system, nullptr);
    }
    void TearDown() override { ReleaseRefLocked(m_system); }
    std::vector<unsigned char> m_block;
    CDX11System* m_system = nullptr;
};

constexpr std::uint32_t kBlock = 4096;

TEST_F(ZlibStream, DeliversBlocksInStreamOrderWithOneAndFourWorkers) {
    // Ten full blocks and one of 777 bytes make eleven, more than four workers can hold at one
    // block each, and the last one is short.
    const Bytes plain = Plain(kBlock * 10 + 777);
    const Bytes stream = ZlibBlockStream(plain, kBlock);
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        CByteArrayInputStream source;
        CZlibDecompressInputStream z;
        ASSERT_TRUE(z.Open(kBlock, threads, nullptr, nullptr));
        source.Attach(stream.data(), 0, stream.size());
        // The refused attach must leave both objects usable, since the same source is attached
        // again on the next line.
        EXPECT_FALSE(z.Attach(&source, kBlock + 1)); // beyond the maximum block size
        ASSERT_TRUE(z.Attach(&source, kBlock));
        Bytes got(plain.size() + 100);
        std::size_t at = 0;
        // 1013 does not divide 4096, so reads straddle blocks: the fifth covers bytes 4052 to 5064
        // and crosses the border at 4096.
        for (std::uint64_t n; (n = z.Read(got.data(), at, 1013)) > 0;) at += n; // odd-sized chunks
        got.resize(at);
        EXPECT_EQ(got, plain);
        std::uint8_t b;
        EXPECT_EQ(z.ReadByte(&b), 0u);
        // Both the end and a failure make reads answer 0; only Failed tells them apart.
        EXPECT_FALSE(z.Failed());
        z.Close();
        EXPECT_EQ(source.m_data, nullptr); // closing closes the source
    }
}

TEST_F(ZlibStream, SkipsWholeBlocksUninflatedAndPartsByReading) {
    const Bytes plain = Plain(kBlock * 14);
    const Bytes stream = ZlibBlockStream(plain, kBlock);
    CByteArrayInputStream source; // outlives the stream, which closes it
    CZlibDecompressInputStream z;
    ASSERT_TRUE(z.Open(kBlock, 4, nullptr, nullptr));
    // One byte is read before each skip, so a skip starts inside block 0. Skipping 40960 takes the
    // 4095 bytes left there, nine whole blocks and one byte of block 10; 5 stays within block 0;
    // 8195 takes 4095, one whole block and four bytes of block 2.
    struct Case { std::uint64_t skip; } cases[] = {{kBlock * 10ull}, {5}, {kBlock * 2ull + 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skip);
        source.Attach(stream.data(), 0, stream.size());
        ASSERT_TRUE(z.Attach(&source, kBlock));
        std::uint8_t first = 0;
        ASSERT_EQ(z.Read(&first, 0, 1), 1u);
        ASSERT_EQ(z.Skip(c.skip), c.skip);
        Bytes next(3);
        ASSERT_EQ(z.Read(next.data(), 0, 3), 3u);
        EXPECT_EQ(next, Bytes(plain.begin() + 1 + c.skip, plain.begin() + 4 + c.skip));
    }
    // Skipping past the end answers what there was.
    source.Attach(stream.data(), 0, stream.size());
    ASSERT_TRUE(z.Attach(&source, kBlock));
    // The answer is 57344, not the 57394 asked for.
    EXPECT_EQ(z.Skip(plain.size() + 50), plain.size());
}

TEST_F(ZlibStream, ADamagedBlockEndsTheStream) {
    const Bytes plain = Plain(kBlock * 6);
    // Block numbers start at 0, so blocks 0 and 1 are intact and 8192 bytes can be delivered.
    const Bytes stream = ZlibBlockStream(plain, kBlock, 2);
    CByteArrayInputStream source; // outlives the stream, which closes it
    CZlibDecompressInputStream z;
    ASSERT_TRUE(z.Open(kBlock, 4, nullptr, nullptr));
    source.Attach(stream.data(), 0, stream.size());
    ASSERT_TRUE(z.Attach(&source, kBlock));
    Bytes got(plain.size());
    EXPECT_EQ(z.Read(got.data(), 0, got.size()), kBlock * 2ull); // nothing of the blocks after it
    EXPECT_TRUE(z.Failed());
    EXPECT_EQ(z.Read(got.data(), 0, 1), 0u);
}

TEST_F(ZlibStream, CutStreamsAndEmptyStreams) {
    const Bytes plain = Plain(kBlock * 3);
    Bytes stream = ZlibBlockStream(plain, kBlock);
    // Ten bytes are the four of the end word and the last six of block 2, whose length word still
    // promises the full block.
    stream.resize(stream.size() - 10); // the last block and the end word are cut
    CByteArrayInputStream source;
    CZlibDecompressInputStream z;
    ASSERT_TRUE(z.Open(kBlock, 2, nullptr, nullptr));
    source.Attach(stream.data(), 0, stream.size());
    ASSERT_TRUE(z.Attach(&source, kBlock));
    Bytes got(plain.size());
    EXPECT_EQ(z.Read(got.data(), 0, got.size()), kBlock * 2ull);
    const std::uint8_t empty[4] = {0, 0, 0, 0};
    source.Attach(empty, 0, 4);
    ASSERT_TRUE(z.Attach(&source, kBlock));
    EXPECT_EQ(z.Read(got.data(), 0, 1), 0u);
    // Three bytes cannot hold a length word, and Attach itself has to report that, whereas the
    // lone zero word above is a valid empty stream.
    source.Attach(empty, 0, 3);
    EXPECT_FALSE(z.Attach(&source, kBlock));
}

// Every block is inflated in one call with zlib's state in a 10,240-byte arena.
TEST(ZlibArena, OneShotInflateFitsTheArena) {
    const Bytes plain = Plain(65536);
    uLongf size = compressBound(plain.size());
    Bytes packed(size);
    ASSERT_EQ(compress2(packed.data(), &size, plain.data(), plain.size(), 9), Z_OK);
    Bytes out(plain.size());
    // A plain byte array may start at any address, but the inflate state placed in it holds
    // pointers and needs their alignment.
    alignas(16) unsigned char arena[kZlibInflateArenaBytes];
    std::uint64_t produced = 0;
    EXPECT_TRUE(InflateZlibBlock(packed.data(), static_cast<std::uint32_t>(size), out.data(), out.size(), arena,
                                 sizeof arena, &produced));
    EXPECT_EQ(produced, plain.size());
    EXPECT_EQ(CZlibDecompressInputStream::GetMemorySize(32768, 4), 6 * 64 + (32768 + 39328) * 4ull);
}

} // namespace
