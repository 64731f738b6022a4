/*
 * Checks a cursor-based archive that reads or writes scalars and byte runs in a caller's buffer,
 * in stored or swapped byte order. Open binds mode, size and buffer, clears the error flag and, in
 * the write modes, zero-fills the buffer; transfers then advance the cursor. Because of that
 * zero-fill, tests that need a recognisable pattern in a write mode must refill the buffer after
 * Open. A transfer that does not fit moves nothing and raises a flag that lasts until the next
 * Open. Expected bytes are spelled out in little-endian order for the plain modes.
 */
#include "game/data/Archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes one value of each width through every mode and checks the stored bytes.
struct ScalarCase {
    ArchiveMode mode;
    std::uint32_t value;
    std::uint32_t width;
    // Expected buffer content, exactly width bytes long and in buffer order.
    Bytes stored;
};

class ArchiveScalar : public ::testing::TestWithParam<ScalarCase> {};

TEST_P(ArchiveScalar, WritesStoredOrderAndReadsItBack) {
    const ScalarCase& c = GetParam();
    std::uint8_t buffer[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    CArchive ar;
    // The archive is only as large as the value, so a single transfer must land exactly on the
    // end.
    ASSERT_TRUE(ar.Open(c.mode, c.width, buffer));
    std::uint32_t n = 0;
    // The variable's type selects the Serialize overload, so each width needs its own variable
    // rather than a cast in the call.
    if (c.width == 1) {
        auto v = static_cast<std::uint8_t>(c.value);
        n = Serialize(ar, v);
    } else if (c.width == 2) {
        auto v = static_cast<std::uint16_t>(c.value);
        n = Serialize(ar, v);
    } else {
        std::uint32_t v = c.value;
        n = Serialize(ar, v);
    }
    EXPECT_EQ(n, c.width);
    EXPECT_TRUE(ar.IsAtEnd());
    EXPECT_EQ(Bytes(buffer, buffer + c.width), c.stored);

    // The matching read mode gives the value back.
    const bool swapped = c.mode == ArchiveMode::WriteSwapped;
    ASSERT_TRUE(ar.Open(swapped ? ArchiveMode::ReadSwapped : ArchiveMode::Read, c.width, buffer));
    // The old upper bytes must not survive a narrow read: with width 1 the result has to be 0x7F,
    // not 0xDEADBE7F.
    std::uint32_t back = 0xDEADBEEF;
    EXPECT_EQ(ar.SerializeScalar(back, c.width), c.width);
    EXPECT_EQ(back, c.value);
    EXPECT_FALSE(ar.HasError());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ArchiveScalar,
    ::testing::Values(ScalarCase{ArchiveMode::Write, 0x7F, 1, {0x7F}},
                      ScalarCase{ArchiveMode::WriteSwapped, 0x7F, 1, {0x7F}},
                      ScalarCase{ArchiveMode::Write, 0x1234, 2, {0x34, 0x12}},
                      ScalarCase{ArchiveMode::WriteSwapped, 0x1234, 2, {0x12, 0x34}},
                      ScalarCase{ArchiveMode::Write, 0x15031903, 4, {0x03, 0x19, 0x03, 0x15}},
                      ScalarCase{ArchiveMode::WriteSwapped, 0x15031903, 4, {0x15, 0x03, 0x19, 0x03}}));

TEST(Archive, SignedAndFloatValuesMoveAsBitPatterns) {
    // 11 bytes are 1 + 2 + 4 + 4 with no padding between fields. -300 is 0xFED4 and is stored D4
    // FE; -70000 is 0xFFFEEE90 and is stored 90 EE FE FF.
    std::uint8_t buffer[11] = {};
    CArchive ar;
    ar.Open(ArchiveMode::Write, sizeof buffer, buffer);
    std::int8_t a = -2;
    std::int16_t b = -300;
    std::int32_t c = -70000;
    float nan;
    const std::uint32_t nanBits = 0x7FC00123; // a payload a conversion would lose
    std::memcpy(&nan, &nanBits, 4);
    EXPECT_EQ(SerializeFields(ar, a, b, c, nan), 11u);
    EXPECT_EQ(Bytes(buffer, buffer + 11),
              (Bytes{0xFE, 0xD4, 0xFE, 0x90, 0xEE, 0xFE, 0xFF, 0x23, 0x01, 0xC0, 0x7F}));

    ar.Open(ArchiveMode::Read, sizeof buffer, buffer);
    std::int8_t a2 = 0;
    std::int16_t b2 = 0;
    std::int32_t c2 = 0;
    float f2 = 0;
    SerializeFields(ar, a2, b2, c2, f2);
    std::uint32_t bits2;
    // Compared as bits, because a NaN is unequal even to itself.
    std::memcpy(&bits2, &f2, 4);
    EXPECT_EQ(a2, -2);
    EXPECT_EQ(b2, -300);
    EXPECT_EQ(c2, -70000);
    EXPECT_EQ(bits2, nanBits);
}

TEST(Archive, ReadingSwappedReversesEachScalar) {
    std::uint8_t stored[2] = {0x34, 0x12};
    CArchive ar;
    // A plain read of 34 12 would give 0x1234; the swapped read gives 0x3412.
    ar.Open(ArchiveMode::ReadSwapped, 2, stored);
    std::uint16_t v = 0;
    Serialize(ar, v);
    EXPECT_EQ(v, 0x3412);
}

// Byte runs are one scalar: reversed whole in the swapped modes, but SerializeBytes
// reverses only in the swapped mode of its own direction.
TEST(Archive, ByteRunsReverseAsOneScalar) {
    const std::uint8_t p[4] = {1, 2, 3, 4};
    std::uint8_t buffer[4];
    CArchive ar;

    ar.Open(ArchiveMode::WriteSwapped, 4, buffer);
    std::uint8_t src[4] = {1, 2, 3, 4};
    ar.SerializeBytes(src, 4);
    EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{4, 3, 2, 1}));

    std::uint8_t dst[4] = {};
    ar.Open(ArchiveMode::ReadSwapped, 4, buffer);
    ar.SerializeBytes(dst, 4);
    EXPECT_EQ(Bytes(dst, dst + 4), (Bytes{1, 2, 3, 4}));

    // ReadBytes reverses in mode 2 as well; SerializeBytes in mode 2 writes.
    std::memcpy(buffer, p, 4);
    // Opening directly in WriteSwapped would zero the bytes just copied in, so the archive is
    // opened for reading and switched afterwards.
    ar.Open(ArchiveMode::Read, 4, buffer);
    ar.SetMode(static_cast<std::uint32_t>(ArchiveMode::WriteSwapped));
    ar.ReadBytes(dst, 4);
    EXPECT_EQ(Bytes(dst, dst + 4), (Bytes{4, 3, 2, 1}));

    ar.Open(ArchiveMode::Write, 4, buffer);
    ar.WriteBytes(p, 4);
    EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{1, 2, 3, 4}));
}

TEST(Archive, OpenZeroFillsOnlyInWriteModes) {
    for (ArchiveMode mode : {ArchiveMode::Write, ArchiveMode::WriteSwapped, ArchiveMode::Read, ArchiveMode::ReadSwapped}) {
        Bytes buffer(8, 0xAA);
        CArchive ar;
        ASSERT_TRUE(ar.Open(mode, 8, buffer.data()));
        const bool writing = mode == ArchiveMode::Write || mode == ArchiveMode::WriteSwapped;
        // The fill value tells the two outcomes apart: write modes leave eight zeros, read modes
        // leave the input as it was.
        EXPECT_EQ(buffer, Bytes(8, writing ? 0x00 : 0xAA)) << static_cast<int>(mode);
        EXPECT_EQ(ar.IsWriting(), writing);
        EXPECT_EQ(ar.IsReading(), !writing);
    }
}

TEST(Archive, PadWritesZerosOrSkipsAndCursorMoves) {
    Bytes buffer(16, 0xAA);
    CArchive ar;
    ar.Open(ArchiveMode::Read, 16, buffer.data());
    // In a read mode padding only moves the cursor, so the buffer keeps its pattern. WriteZeros
    // then overwrites bytes 3 and 4 even though the archive is reading.
    ar.Pad(3);
    EXPECT_EQ(ar.Tell(), 3u);
    EXPECT_EQ(buffer, Bytes(16, 0xAA));
    ar.WriteZeros(2); // whatever the mode
    EXPECT_EQ(buffer[3], 0);
    EXPECT_EQ(buffer[4], 0);
    ar.Seek(10);
    EXPECT_EQ(ar.Tell(), 10u);
    ar.Skip(0);
    // 10 + 6 lands exactly on the size of 16, which is the end and not an error.
    ar.Skip(6);
    EXPECT_TRUE(ar.IsAtEnd());
    EXPECT_FALSE(ar.HasError());

    ar.Open(ArchiveMode::Write, 16, buffer.data());
    // Refilled after Open, which has just zeroed it. Assigning the same size keeps the vector's
    // storage, so the pointer held by the archive stays valid. The fourth byte then shows that
    // Pad(3) stops after three.
    buffer.assign(16, 0xAA);
    ar.Pad(3);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), (Bytes{0, 0, 0, 0xAA}));
}

TEST(Archive, SetModeIgnoresUnknownValuesAndClosedKeepsBuffer) {
    std::uint8_t buffer[4] = {9, 9, 9, 9};
    CArchive ar;
    ar.Open(ArchiveMode::Read, 4, buffer);
    // 5 is no mode and leaves the current one in place, while 4 is Closed. Closing this way keeps
    // the size, unlike Close(), which resets it to 0.
    ar.SetMode(5);
    EXPECT_EQ(ar.GetMode(), ArchiveMode::Read);
    ar.SetMode(4);
    EXPECT_EQ(ar.GetMode(), ArchiveMode::Closed);
    EXPECT_EQ(ar.GetSize(), 4u);
    // Closed refuses transfers even with a buffer bound.
    std::uint8_t v = 7;
    EXPECT_EQ(Serialize(ar, v), 0u);
    // A refused read still clears its target, so the caller sees 0 rather than the old 7.
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(ar.HasError());
}

TEST(Archive, EmptyBufferIsAtEndAtOnce) {
    std::uint8_t dummy = 0;
    CArchive ar;
    // Size 0 with a non-null pointer opens successfully; it is the null buffer that makes Open
    // fail.
    EXPECT_TRUE(ar.Open(ArchiveMode::Read, 0, &dummy));
    EXPECT_TRUE(ar.IsAtEnd());
}

// Every way to pass the end: nothing moves, reads come back zero, the flag sticks
// until the archive is opened again.
TEST(Archive, PastEndTransfersAreRefusedWithAStickyFlag) {
    struct Case {
        const char* name;
        ArchiveMode mode;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*op)(CArchive&);
    };
    const Case cases[] = {
        {"u32 read", ArchiveMode::Read, [](CArchive& ar) { std::uint32_t v = 5; EXPECT_EQ(Serialize(ar, v), 0u); EXPECT_EQ(v, 0u); }},
        {"u32 write", ArchiveMode::Write, [](CArchive& ar) { std::uint32_t v = 0xFFFFFFFF; EXPECT_EQ(Serialize(ar, v), 0u); EXPECT_EQ(v, 0xFFFFFFFFu); }},
        {"byte run read", ArchiveMode::ReadSwapped, [](CArchive& ar) { std::uint8_t d[4] = {1, 1, 1, 1}; ar.SerializeBytes(d, 4); EXPECT_EQ(Bytes(d, d + 4), Bytes(4, 0)); }},
        {"write bytes", ArchiveMode::Write, [](CArchive& ar) { const std::uint8_t s[4] = {5, 5, 5, 5}; ar.WriteBytes(s, 4); }},
        {"skip", ArchiveMode::Read, [](CArchive& ar) { ar.Skip(4); }},
        {"pad", ArchiveMode::Write, [](CArchive& ar) { ar.Pad(4); }},
        {"zeros", ArchiveMode::Read, [](CArchive& ar) { ar.WriteZeros(4); }},
        {"seek", ArchiveMode::Read, [](CArchive& ar) { ar.Seek(7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Six bytes belong to the archive and the seventh, 0xBB, is a guard beyond its size. From
        // cursor 3 only three bytes remain, so each four-byte operation is one too long, and
        // Seek(7) passes the end at 6.
        Bytes buffer = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xBB};
        CArchive ar;
        ar.Open(c.mode, 6, buffer.data());
        if (c.mode == ArchiveMode::Write) std::memset(buffer.data(), 0xAA, 6);
        ar.Seek(3);
        c.op(ar);
        EXPECT_TRUE(ar.HasError());
        // The cursor stays where it was, and no part of the transfer is carried out, not even the
        // three bytes that would fit.
        EXPECT_EQ(ar.Tell(), 3u);
        EXPECT_EQ(buffer, (Bytes{0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xBB}));
        // Later transfers that fit still move, but the flag stays up.
        std::uint8_t one = 0;
        Serialize(ar, one);
        EXPECT_TRUE(ar.HasError());
        ar.Open(ArchiveMode::Read, 6, buffer.data());
        EXPECT_FALSE(ar.HasError());
    }
}

TEST(Archive, NoBufferMeansNoTransfers) {
    CArchive ar;
    std::uint32_t v = 1;
    EXPECT_EQ(Serialize(ar, v), 0u); // never opened: closed
    EXPECT_TRUE(ar.HasError());
    EXPECT_FALSE(ar.Open(ArchiveMode::Write, 8, nullptr));
    // Reset to 1 because the value has already been through a refused transfer.
    v = 1;
    EXPECT_EQ(Serialize(ar, v), 0u);
    // A failed Open leaves the archive refusing transfers, as if it had never been opened.
    EXPECT_TRUE(ar.HasError());
    ar.Close();
    EXPECT_EQ(ar.GetMode(), ArchiveMode::Closed);
    EXPECT_EQ(ar.GetSize(), 0u);
}

} // namespace
