/*
 * Checks the block decoder on its own, without threads: one length word and one zlib block per
 * call, read from a source that serves single bytes. Small helpers build the streams by
 * compressing repeatable data and putting a little-endian length before it. The tests look at the
 * returned size and at the consumed count together, because the count shows how far a call got
 * before it stopped. The last test covers the stream interface's own Read and Skip, on which the
 * decoder relies here.
 */
#include "engine/core/InputStream.h"
#include "engine/core/ZlibDecompressor.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

using fzgl::CZlibDecompressor;
using Bytes = std::vector<std::uint8_t>;

// Bytes in memory served one at a time, so that the interface's own Read and Skip
// are what the decoder leans on. failAt cuts the stream short.
struct ByteStream : fzgl::IInputStream {
    Bytes data;
    std::size_t position = 0;
    // The default lies beyond any position, so a stream is cut only where a test sets this.
    std::size_t failAt = SIZE_MAX;
    std::uint32_t ReadByte(std::uint8_t* out) override {
        // A failed read moves nothing and leaves the output byte alone, so each later call fails
        // at the same position.
        if (position >= data.size() || position >= failAt) return 0;
        *out = data[position++];
        return 1;
    }
};

// Different seeds give different blocks, so a decoder that returned blocks in the wrong order
// would be caught.
Bytes Plain(std::size_t size, std::uint8_t seed) {
    Bytes b(size);
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = static_cast<std::uint8_t>((x >> 16) % 7 + 'a'); // compressible, not trivially so
    }
    return b;
}

// Lowest byte first: 0x1234 is written as 34 12 00 00.
void AppendLength(Bytes& out, std::uint32_t length) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
}

Bytes Compress(const Bytes& plain) {
    // compress2 takes the room available in size and puts the packed length back there, hence the
    // bound first and the resize afterwards.
    uLongf size = compressBound(plain.size());
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, plain.data(), plain.size(), 9), Z_OK);
    out.resize(size);
    return out;
}

// The length word counts the packed bytes only, not its own four.
void AppendBlock(Bytes& stream, const Bytes& plain) {
    const Bytes packed = Compress(plain);
    AppendLength(stream, static_cast<std::uint32_t>(packed.size()));
    stream.insert(stream.end(), packed.begin(), packed.end());
}

TEST(ZlibDecompressor, WorkBufferHoldsOneBlockAndTheInflateArena) {
    // Taking off the arena's 10240 bytes leaves 39321 for a packed block, 6553 more than the plain
    // block size, because data that does not compress grows a little.
    EXPECT_EQ(CZlibDecompressor(32768).GetWorkBufferSize(), 49561u);
    EXPECT_EQ(CZlibDecompressor(65536).GetBlockSize(), 65536u);
}

TEST(ZlibDecompressor, OneCallInflateFitsTheArenaWithThisZlib) {
    // Level 9 with the full 32 KB window over a 64 KB block: the largest state inflate sets up.
    const Bytes plain = Plain(65536, 3);
    const Bytes packed = Compress(plain);
    Bytes out(65536);
    std::vector<unsigned char> arena(fzgl::kZlibInflateArenaBytes);
    std::uint64_t produced = 0;
    ASSERT_TRUE(fzgl::InflateZlibBlock(packed.data(), static_cast<std::uint32_t>(packed.size()), out.data(), out.size(),
                                       arena.data(), arena.size(), &produced));
    EXPECT_EQ(produced, plain.size());
    EXPECT_EQ(out, plain);
    // The state really lives in the arena: a quarter of it is not enough.
    EXPECT_FALSE(fzgl::InflateZlibBlock(packed.data(), static_cast<std::uint32_t>(packed.size()), out.data(),
                                        out.size(), arena.data(), arena.size() / 4, &produced));
}

TEST(ZlibDecompressor, DecodesABlockStreamInOrder) {
    CZlibDecompressor decoder(4096);
    ByteStream source;
    std::vector<Bytes> blocks = {Plain(4096, 1), Plain(4096, 2), Plain(1000, 3)};
    for (const Bytes& b : blocks) AppendBlock(source.data, b);
    AppendLength(source.data, 0);
    // One buffer serves all the calls, so no block may depend on what an earlier one left in it.
    std::vector<unsigned char> work(decoder.GetWorkBufferSize());
    for (const Bytes& expected : blocks) {
        Bytes out(4096);
        // size goes in as the capacity of out and comes back as the bytes produced: 4096 in and
        // 1000 out for the third block.
        std::uint64_t size = out.size(), consumed = 0;
        const std::size_t before = source.position;
        ASSERT_TRUE(decoder.Decompress(out.data(), &size, &source, &consumed, work.data(), work.size()));
        EXPECT_EQ(consumed, source.position - before);
        out.resize(size);
        EXPECT_EQ(out, expected);
    }
    // The zero length word: success, nothing produced, four bytes consumed.
    Bytes out(16);
    std::uint64_t size = out.size(), consumed = 0;
    EXPECT_TRUE(decoder.Decompress(out.data(), &size, &source, &consumed, work.data(), work.size()));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(consumed, 4u);
}

TEST(ZlibDecompressor, RefusesDamagedOrOversizedBlocks) {
    const Bytes plain = Plain(4096, 9);
    Bytes good;
    AppendBlock(good, plain);
    // This includes the four length bytes, so the packed data alone is blockBytes - 4.
    const std::uint64_t blockBytes = good.size();
    Bytes corrupt = good;
    // This hits the middle of the packed data: with 2000 packed bytes the vector has 2004, and 4 +
    // 1002 - 2 is 1004, or 1000 past the length word.
    corrupt[4 + corrupt.size() / 2 - 2] ^= 0x55;
    Bytes hugeLength;
    // The length is close enough to the 32-bit limit that adding 16 to it in 32 bits would give 0,
    // so a size check that wraps would let it through.
    AppendLength(hugeLength, 0xFFFFFFF0u);
    hugeLength.insert(hugeLength.end(), 64, 0);

    struct Case {
        const char* what;
        Bytes stream;
        std::size_t failAt;
        std::uint64_t capacity;
        std::uint64_t workBytes; // 0: no work buffer at all
        std::uint64_t consumed;
    };
    const std::uint64_t work = CZlibDecompressor(4096).GetWorkBufferSize();
    // The last column names the stage that refused. 2 is inside the length word and 20 is 16 bytes
    // into the data; 4 means the length was read but no data, and blockBytes means all was read
    // and inflating failed. A work buffer of blockBytes - 5 is one byte short of the packed data,
    // while blockBytes - 4 + 512 holds it with 512 bytes over for the inflate state.
    const Case cases[] = {
        {"short length word", good, 2, 4096, work, 2},
        {"short block", good, 20, 4096, work, 20},
        {"destination too small", good, SIZE_MAX, 4095, work, blockBytes},
        {"damaged data", corrupt, SIZE_MAX, 4096, work, blockBytes},
        {"block larger than the work buffer", good, SIZE_MAX, 4096, blockBytes - 5, 4},
        {"no work buffer", good, SIZE_MAX, 4096, 0, 4},
        {"no room left for the inflate state", good, SIZE_MAX, 4096, blockBytes - 4 + 512, blockBytes},
        {"length beyond any buffer", hugeLength, SIZE_MAX, 4096, work, 4},
    };
    CZlibDecompressor decoder(4096);
    for (const Case& c : cases) {
        ByteStream source;
        source.data = c.stream;
        source.failAt = c.failAt;
        std::vector<unsigned char> buffer(c.workBytes);
        Bytes out(4096);
        // 99 is no expected count, so the decoder has to set consumed on failure too.
        std::uint64_t size = c.capacity, consumed = 99;
        EXPECT_FALSE(decoder.Decompress(out.data(), &size, &source, &consumed, c.workBytes ? buffer.data() : nullptr,
                                        c.workBytes))
            << c.what;
        EXPECT_EQ(size, 0u) << c.what;
        EXPECT_EQ(consumed, c.consumed) << c.what;
    }
}

TEST(ZlibDecompressor, SkipsWholeBlocksWithoutInflating) {
    Bytes three;
    for (std::uint32_t length : {10u, 20u, 30u}) {
        AppendLength(three, length);
        three.insert(three.end(), length, 0xEE); // never inflated, so need not be zlib data
    }
    Bytes one;
    AppendLength(one, 10);
    one.insert(one.end(), 10, 0);
    Bytes cut = three;
    // 23 bytes remain: the whole first block of 14, the second length word and five of its 20 data
    // bytes.
    cut.resize(4 + 10 + 4 + 5); // second block ends early

    struct Case {
        const Bytes* stream;
        std::int32_t count;
        std::int32_t answer;
        std::uint64_t consumed;
    };
    // Blocks take 14, 24 and 34 bytes with their length words, so two end at 38 and three at 72. A
    // count of zero or less reads nothing. Running out of stream answers -1 even at a block
    // border, as with one block when three are asked for, and consumed still reports the bytes
    // passed.
    const Case cases[] = {
        {&three, 3, 3, 72}, {&three, 2, 2, 38}, {&three, 0, 0, 0}, {&three, -4, 0, 0},
        {&one, 3, -1, 14},  {&cut, 3, -1, 23},  {&one, 1, 1, 14},
    };
    CZlibDecompressor decoder(64);
    for (const Case& c : cases) {
        ByteStream source;
        source.data = *c.stream;
        std::uint64_t consumed = 99;
        EXPECT_EQ(decoder.SkipBlocks(c.count, &source, &consumed), c.answer) << c.count;
        EXPECT_EQ(consumed, c.consumed) << c.count;
    }
}

TEST(InputStreamBase, ReadAndSkipStopAtTheFirstFailedByte) {
    ByteStream source;
    source.data = {1, 2, 3, 4, 5};
    source.failAt = 2;
    EXPECT_EQ(source.Skip(10), 2u);
    EXPECT_EQ(source.Skip(0), 0u);
    // The skip left the position at the cut, where a read would get nothing.
    source.position = 0;
    std::uint8_t out[8] = {};
    // The second argument is an offset into the destination, so the two bytes served land in
    // out[3] and out[4].
    EXPECT_EQ(source.Read(out, 3, 8), 2u);
    EXPECT_EQ(out[3], 1);
    EXPECT_EQ(out[4], 2);
}

} // namespace
