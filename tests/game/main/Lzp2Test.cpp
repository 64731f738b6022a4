/*
 * Checks the LZP2 encoder and decoder against exact streams, hand-written and damaged blocks, and
 * round trips of up to 16 MiB. A block is a 16-byte header followed by items, a 0 byte that ends
 * them, and zero padding. An item is a stretch of literals, a run of one byte, or a reference back
 * into the output. Encode makes blocks with the code under test, Block builds them by hand, and
 * Inspect parses them without the decoder, so the encoder's limits are checked on their own.
 */
#include "game/main/Lzp2.h"

#include "tools/fixtures/ByteWriter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The destination starts as 0xCD, so zero padding in the result must have been written by the
// encoder. A refused input gives the stored length 0 and thus an empty vector.
Bytes Encode(const Bytes& in) {
    Bytes out(Lzp2EncodeBound(static_cast<std::uint32_t>(in.size())), 0xCD);
    const std::uint32_t stored = Lzp2Encode(in.data(), static_cast<std::uint32_t>(in.size()), out.data(), out.size());
    out.resize(stored);
    return out;
}

// Drops the 16-byte header but keeps the padding. The block must hold at least a header.
Bytes Stream(const Bytes& encoded) { return Bytes(encoded.begin() + 16, encoded.end()); }

// A block written by hand: header, then the stream bytes.
Bytes Block(std::uint32_t decodedSize, const Bytes& stream) {
    fixtures::ByteWriter w;
    // The last field is 16 plus the stream length less one, cut down to a multiple of 16. A stream
    // of 4 bytes gives 19 and so 16.
    w.U32(0x32505A4C).U32(1).U32(decodedSize).U32(static_cast<std::uint32_t>((16 + stream.size() - 1) & ~15u));
    w.Raw(stream);
    return w.Take();
}

struct StreamFacts {
    bool wellFormed = true;
    std::uint32_t longestDistance = 0;
    std::size_t bytesBeforeEnd = 0;
};

// Walks the items of an encoded stream independently of the decoder.
StreamFacts Inspect(const Bytes& block) {
    StreamFacts facts;
    std::size_t i = 16;
    while (i < block.size() && block[i] != 0) {
        const std::uint8_t c = block[i];
        if (c < 64) {
            // A first byte of 1 to 63 is itself the number of literals that follow it.
            i += 1 + c;
        } else if (c < 128) {
            // A run takes three bytes: the top and low parts of its length, then the repeated
            // value.
            i += 3;
        } else {
            // A reference cut off at the block's end leaves i on a nonzero byte, so the block is
            // reported as not well formed.
            if (i + 1 >= block.size()) break;
            // The distance has 11 bits, three of them in the first byte, and is stored less one:
            // 0x98 0x01 means 2.
            const std::uint32_t distance = ((c & 7u) << 8 | block[i + 1]) + 1;
            facts.longestDistance = std::max(facts.longestDistance, distance);
            i += 2;
        }
    }
    // An item that claims more bytes than the block has moves i past the end and fails here too.
    facts.wellFormed = i < block.size() && block[i] == 0;
    facts.bytesBeforeEnd = i - 16;
    return facts;
}

TEST(Lzp2Test, GoldenEncodings) {
    struct Case {
        const char* name;
        Bytes input;
        Bytes stream; // stream bytes up to and including the end byte
    };
    Bytes distinct(64);
    for (int i = 0; i < 64; ++i) distinct[i] = static_cast<std::uint8_t>(i + 1);
    // 30 zeros, 'x', 18 zeros: the last 18 bytes match the latest position whose 18
    // bytes are all zero, 12 (13 on reaches the 'x'), 19 back from 31.
    Bytes runThenReference(49, 0);
    runThenReference[30] = 'x';
    // A literal item holds at most 63 bytes, so 64 distinct bytes need a second item for the last
    // one.
    Bytes twoItems = {63};
    twoItems.insert(twoItems.end(), distinct.begin(), distinct.begin() + 63);
    twoItems.insert(twoItems.end(), {1, 64, 0});

    // Runs store their length less 4 in 14 bits. 100 zeros give 0x40 0x60, as 96 + 4 is 100, three
    // equal bytes stay literals, and 0x7F 0xFF is the longest run, 16383 + 4 = 16387.
    const Case cases[] = {
        {"100 zeros", Bytes(100, 0), {0x40, 0x60, 0x00, 0x00}},
        {"abc", {'a', 'b', 'c'}, {0x03, 'a', 'b', 'c', 0x00}},
        {"four equal", {7, 7, 7, 7}, {0x40, 0x00, 7, 0x00}},
        {"three equal", {7, 7, 7}, {0x03, 7, 7, 7, 0x00}},
        {"64 distinct", distinct, twoItems},
        // "ab" repeated: two literals, then a reference of distance 2 for the rest.
        {"abab", {'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b'}, {0x02, 'a', 'b', 0x98, 0x01, 0x00}},
        {"run, literal, reference into the run", runThenReference, {0x40, 26, 0x00, 0x01, 'x', 0xF8, 18, 0x00}},
        {"longest run", Bytes(16387, 9), {0x7F, 0xFF, 9, 0x00}},
        {"run past the longest", Bytes(16388, 9), {0x7F, 0xFF, 9, 0x01, 9, 0x00}},
    };
    for (const Case& c : cases) {
        const Bytes block = Encode(c.input);
        const Bytes stream = Stream(block);
        ASSERT_GE(stream.size(), c.stream.size()) << c.name;
        // Only the expected prefix is compared here; what follows it is padding and is checked for
        // zeros below.
        EXPECT_EQ(Bytes(stream.begin(), stream.begin() + c.stream.size()), c.stream) << c.name;
        // Header: magic, version 1, decoded size, field cut down to a multiple of 16;
        // the block is zero-filled to its stored length.
        const std::uint32_t field = (16 + static_cast<std::uint32_t>(c.stream.size()) - 1) & ~15u;
        EXPECT_EQ(Bytes(block.begin(), block.begin() + 4), (Bytes{'L', 'Z', 'P', '2'})) << c.name;
        EXPECT_EQ(block[4] | block[5] << 8, 1) << c.name;
        EXPECT_EQ(block[8] | block[9] << 8 | block[10] << 16, static_cast<int>(c.input.size())) << c.name;
        EXPECT_EQ(static_cast<std::uint32_t>(block[12] | block[13] << 8 | block[14] << 16), field) << c.name;
        EXPECT_EQ(block.size(), field + 16u) << c.name;
        for (std::size_t i = 16 + c.stream.size(); i < block.size(); ++i) ASSERT_EQ(block[i], 0) << c.name;
    }
    // 100 zeros: 19 bytes before the end byte give the field 16 and a stored length 32.
    EXPECT_EQ(Encode(Bytes(100, 0)).size(), 32u);
}

TEST(Lzp2Test, DecodesHandWrittenItems) {
    struct Case {
        const char* name;
        Bytes stream;
        Bytes output;
    };
    // One literal and 18 copied bytes. At distance 1 each copied byte is the one just written, so
    // the decoder must copy forward byte by byte; a block copy of the old contents would go wrong.
    Bytes nineteenZ(19, 'z');
    const Case cases[] = {
        // Distance 1, length 18: repeats the previous byte 18 times.
        {"overlapping reference", {0x01, 'z', 0xF8, 0x00, 0x00}, nineteenZ},
        {"run", {0x40, 0x01, 'q', 0x00}, Bytes(5, 'q')},
        {"reference of distance 3", {0x03, 'x', 'y', 'z', 0x80, 0x02, 0x00}, {'x', 'y', 'z', 'x', 'y', 'z'}},
        {"trailing bytes after the end byte", {0x01, 'a', 0x00, 0xFF, 0xFF}, {'a'}},
    };
    for (const Case& c : cases) {
        const Bytes block = Block(static_cast<std::uint32_t>(c.output.size()), c.stream);
        Bytes out(c.output.size());
        EXPECT_EQ(Lzp2DecodeChecked(block.data(), block.size(), out.data(), out.size()), c.output.size()) << c.name;
        EXPECT_EQ(out, c.output) << c.name;
    }
}

TEST(Lzp2Test, RefusesDamagedBlocks) {
    struct Case {
        const char* name;
        Bytes block;
        std::size_t capacity;
        std::uint32_t result;
    };
    Bytes wrongMagic = Block(1, {0x01, 'a', 0x00});
    wrongMagic[3] = '3';
    // One more than 16 MiB, the largest decoded size allowed.
    Bytes huge = Block(0x1000001, {0x00});
    // The rows are built so that one rule decides. In the reference before the start, 1 literal
    // and 3 copied bytes match the decoded size 4, and only the distance 2 is wrong, with one byte
    // written so far. Where the output exceeds the decoded size, the capacity of 16 has room to
    // spare, so the header must set the limit.
    const Case cases[] = {
        {"wrong magic", wrongMagic, 16, kLzp2WrongMagic},
        {"short header", Bytes{'L', 'Z', 'P', '2', 1, 0}, 16, kLzp2Damaged},
        {"too few bytes for a magic", Bytes{'L', 'Z'}, 16, kLzp2WrongMagic},
        {"decoded size above 16 MiB", huge, 16, kLzp2TooLarge},
        {"decoded size 0", Block(0, {0x00}), 16, kLzp2Damaged},
        {"destination too small", Block(5, {0x40, 0x01, 'q', 0x00}), 4, kLzp2Damaged},
        {"no end byte", Block(1, {0x01, 'a'}), 16, kLzp2Damaged},
        {"literals past the block", Block(4, {0x04, 'a'}), 16, kLzp2Damaged},
        {"run cut off", Block(4, {0x40}), 16, kLzp2Damaged},
        {"reference cut off", Block(4, {0x01, 'a', 0x80}), 16, kLzp2Damaged},
        {"reference before the start", Block(4, {0x01, 'a', 0x80, 0x01, 0x00}), 16, kLzp2Damaged},
        {"more than the decoded size", Block(2, {0x03, 'a', 'b', 'c', 0x00}), 16, kLzp2Damaged},
        {"run past the decoded size", Block(4, {0x40, 0x01, 'q', 0x00}), 16, kLzp2Damaged},
        {"fewer than the decoded size", Block(3, {0x01, 'a', 0x00}), 16, kLzp2Damaged},
    };
    for (const Case& c : cases) {
        Bytes out(c.capacity);
        Lzp2Header header;
        EXPECT_EQ(Lzp2Decode(c.block.data(), c.block.size(), out.data(), out.size(), &header), c.result) << c.name;
        // The checked form folds all these reasons into 0, which cannot be mistaken for a length
        // because a decoded size of 0 is refused.
        EXPECT_EQ(Lzp2DecodeChecked(c.block.data(), c.block.size(), out.data(), out.size()), 0u) << c.name;
    }
    // The header's 16 bytes are enough for the answer; the stream is not passed.
    EXPECT_TRUE(Lzp2IsCompressed(Block(1, {0}).data(), 16));
    EXPECT_FALSE(Lzp2IsCompressed(wrongMagic.data(), wrongMagic.size()));
}

TEST(Lzp2Test, RefusesSizesOutsideTheRangeAndShortDestinations) {
    Bytes in(16, 1);
    Bytes out(64);
    Lzp2Header header;
    Lzp2InitHeader(header);
    EXPECT_EQ(Lzp2Compress(in.data(), out.data(), out.size(), header, 0), -1);
    EXPECT_EQ(Lzp2Compress(in.data(), out.data(), out.size(), header, 0x1000001), -1);
    // The size is written to the header even when the call is refused, so a header is no proof of
    // success.
    EXPECT_EQ(header.decodedSize, 0x1000001u);
    // The room is measured against the worst-case bound, not the real result: these 16 equal bytes
    // need only 32, yet one byte less than the bound is refused.
    EXPECT_EQ(Lzp2Encode(in.data(), 16, out.data(), Lzp2EncodeBound(16) - 1), 0u);
    EXPECT_EQ(Lzp2Encode(in.data(), 16, out.data(), Lzp2EncodeBound(16)), 32u);
}

// An ASSERT here leaves only this function, so a caller that loops has to look for the failure
// itself.
void ExpectRoundTrip(const Bytes& input, const std::string& name) {
    const Bytes block = Encode(input);
    ASSERT_FALSE(block.empty()) << name;
    const StreamFacts facts = Inspect(block);
    ASSERT_TRUE(facts.wellFormed) << name;
    // Two bytes can express distances up to 2048, but the encoder is held to 2030.
    EXPECT_LE(facts.longestDistance, 2030u) << name;
    // With 3 item bytes, 16 + 3 is cut down to 16, and another 16 gives the stored length 32.
    EXPECT_EQ(block.size(), ((16 + facts.bytesBeforeEnd) & ~std::size_t{15}) + 16) << name;
    Bytes out(input.size());
    ASSERT_EQ(Lzp2DecodeChecked(block.data(), block.size(), out.data(), out.size()), input.size()) << name;
    ASSERT_EQ(out, input) << name;
}

TEST(Lzp2Test, RoundTripsRandomTextAndPeriodicInputs) {
    std::mt19937 rng(11);
    // The sizes lie around 18, the longest reference, and 2048, the farthest distance the format
    // can express.
    for (std::size_t size : {1u, 2u, 17u, 18u, 19u, 2047u, 2048u, 2049u, 5000u, 70000u}) {
        Bytes random(size);
        for (auto& b : random) b = static_cast<std::uint8_t>(rng());
        ExpectRoundTrip(random, "random " + std::to_string(size));
        Bytes few(size); // a small alphabet: many short matches and ties
        for (auto& b : few) b = static_cast<std::uint8_t>('a' + rng() % 3);
        ExpectRoundTrip(few, "three letters " + std::to_string(size));
    }
    const std::string words[] = {"the ", "save ", "data ", "of ", "a ", "party ", "\n", "quest ", "item "};
    std::string text;
    while (text.size() < 100000) text += words[rng() % 9];
    ExpectRoundTrip(Bytes(text.begin(), text.end()), "text");

    // The periods cross the limit of 2030: up to it the previous copy can be referenced, beyond it
    // the encoder must not reach back that far.
    for (std::size_t period = 1; period <= 2100; ++period) {
        Bytes unit(period);
        for (auto& b : unit) b = static_cast<std::uint8_t>(rng());
        Bytes input;
        while (input.size() < 2 * period + 40) input.insert(input.end(), unit.begin(), unit.end());
        ExpectRoundTrip(input, "period " + std::to_string(period));
        // Without this, one broken period would be followed by failures for the rest of the 2100.
        if (HasFatalFailure()) return;
    }
}

TEST(Lzp2Test, LargestInputRoundTripsAndIsRepeatable) {
    Bytes input(0x1000000);
    std::mt19937 rng(5);
    for (std::size_t i = 0; i < input.size(); i += 4096) {
        // Blocks of noise, zeros and repeats, like a save image's records.
        const int kind = static_cast<int>(rng() % 3);
        for (std::size_t j = i; j < i + 4096; ++j) {
            input[j] = kind == 0 ? static_cast<std::uint8_t>(rng()) : kind == 1 ? 0 : static_cast<std::uint8_t>(j % 251);
        }
    }
    ExpectRoundTrip(input, "16 MiB");
    // Encoding the same bytes twice must give the same block, so nothing left from an earlier call
    // may influence the matches.
    EXPECT_EQ(Encode(Bytes(input.begin(), input.begin() + 100000)),
              Encode(Bytes(input.begin(), input.begin() + 100000)));
    Bytes over(0x1000001, 0);
    Bytes out(64);
    EXPECT_EQ(Lzp2Encode(over.data(), static_cast<std::uint32_t>(over.size()), out.data(), out.size()), 0u);
}

// Each compression has its own working state: encodes running at once give the bytes
// one encode gives alone.
TEST(Lzp2Test, ConcurrentEncodesAgree) {
    Bytes input(60000);
    std::mt19937 rng(23);
    // One byte in five is arbitrary and the others are one of four letters, which mixes literals
    // with many possible matches.
    for (auto& b : input) b = static_cast<std::uint8_t>(rng() % 5 == 0 ? rng() : 'a' + rng() % 4);
    const Bytes alone = Encode(input);
    // Sized before the threads start, because each thread keeps a reference to its own element and
    // growing the vector would invalidate it.
    std::vector<Bytes> results(4);
    std::vector<std::thread> threads;
    for (Bytes& r : results) threads.emplace_back([&input, &r] { r = Encode(input); });
    // All threads must be joined before the results are read.
    for (std::thread& t : threads) t.join();
    for (const Bytes& r : results) EXPECT_EQ(r, alone);
}

} // namespace
