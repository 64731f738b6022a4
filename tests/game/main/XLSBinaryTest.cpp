/*
 * Checks how CXLSBinary reads typed cells by row and column out of a table held in memory.
 * XlTableBuilder makes the bytes, Attach checks them and the getters read them in place, so the
 * buffer has to outlive the attachment. A table is a 16-byte header, the column types, the rows
 * and last the strings, which string cells point to by offset.
 */
#include "game/main/XLSBinary.h"

#include "SystemHeapScope.h"
#include "tools/fixtures/XlTableBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using fixtures::Bytes;
using namespace fixtures; // column type names

// One row per case of every type, with values that tell signedness and width apart.
Bytes AllTypesTable() {
    // The widths are 4, 4, 2, 1, 4, 2, 1 and 4 bytes, 22 a row; after 16 header bytes and eight
    // type bytes the rows begin at 24.
    XlTableBuilder b({kXlString, kXlInt32, kXlInt16, kXlInt8, kXlUInt32, kXlUInt16, kXlUInt8, kXlFloat});
    // Read as signed, 0xFFFE would come out as -2 and 250 as -6; in the next row, 70000 cut to 16
    // bits would be 4464.
    b.AddRow({"first", -5, -300, -7, std::uint32_t{0xFFFFFFF0u}, 0xFFFE, 250, 1.5});
    b.AddRow({"\xEC\x95\x88", 70000, 12345, 100, 1, 2, 3, -0.25}); // text bytes stored as given
    return b.Build();
}

TEST(XLSBinaryTest, TypedGettersReadTheirColumns) {
    const Bytes t = AllTypesTable();
    CXLSBinary xl;
    ASSERT_TRUE(xl.Attach(t.data(), t.size()));
    EXPECT_EQ(xl.GetRowCount(), 2u);
    EXPECT_EQ(xl.GetDataSize(), 2u * 22u);
    EXPECT_STREQ(xl.GetString(0, 0), "first");
    EXPECT_STREQ(xl.GetString(1, 0), "\xEC\x95\x88");
    EXPECT_EQ(xl.GetInt32(0, 1), -5);
    EXPECT_EQ(xl.GetInt16(0, 2), -300);
    EXPECT_EQ(xl.GetInt8(0, 3), -7);
    EXPECT_EQ(xl.GetUInt32(0, 4), 0xFFFFFFF0u);
    EXPECT_EQ(xl.GetUInt16(0, 5), 0xFFFEu);
    EXPECT_EQ(xl.GetUInt8(0, 6), 250u);
    EXPECT_EQ(xl.GetFloat(0, 7), 1.5f);
    EXPECT_EQ(xl.GetInt32(1, 1), 70000);
    EXPECT_EQ(xl.GetFloat(1, 7), -0.25f);
    // Four bytes from the Int16 column on, whatever the types: -300 gives D4 FE, -7 gives F9 and
    // the low byte of the UInt32 cell gives F0, so 0xF0F9FED4.
    EXPECT_EQ(xl.GetUInt32Unaligned(0, 2), static_cast<std::uint32_t>(-300 & 0xFFFF) | 0xF9u << 16 | 0xF0u << 24);
    EXPECT_EQ(xl.GetColumnType(7), 7u);
}

TEST(XLSBinaryTest, MismatchesAndMissingTablesGiveFallbacks) {
    const Bytes t = AllTypesTable();
    CXLSBinary xl;
    ASSERT_TRUE(xl.Attach(t.data(), t.size()));
    // Another column's type, whatever the cell holds.
    EXPECT_EQ(xl.GetInt16(0, 5), 0);
    // Equal width is not enough: an Int32 read of a UInt32 column gets the fallback too.
    EXPECT_EQ(xl.GetInt32(0, 4), 0);
    EXPECT_EQ(xl.GetFloat(0, 1), 0.0f);
    ASSERT_NE(xl.GetString(0, 1), nullptr);
    EXPECT_STREQ(xl.GetString(0, 1), "");
    // Rows and columns past the counts.
    EXPECT_STREQ(xl.GetString(2, 0), "");
    EXPECT_EQ(xl.GetInt32(0, 8), 0);
    EXPECT_EQ(xl.GetColumnType(8), 0xFFFFFFFFu);
    EXPECT_EQ(xl.GetCellPointer(2, 0), nullptr);
    // No table.
    xl.Detach(false);
    EXPECT_STREQ(xl.GetString(0, 0), "");
    EXPECT_EQ(xl.GetColumnType(0), 0xFFFFFFFFu);
    EXPECT_EQ(xl.GetUInt32Unaligned(0, 0), 0u);
    EXPECT_FALSE(xl.Attach(nullptr));
    EXPECT_FALSE(xl.IsAttached());
}

TEST(XLSBinaryTest, CellAddressesSumTheEarlierWidths) {
    XlTableBuilder b({kXlString, kXlInt8, kXlUInt16, kXlFloat});
    for (int r = 0; r < 3; ++r) b.AddRow({"s", r, r, r * 1.0});
    const Bytes t = b.Build();
    CXLSBinary xl;
    ASSERT_TRUE(xl.Attach(t.data()));
    // Two rows of 4 + 1 + 2 + 4 = 11 bytes make 22, and the columns before the float add 4 + 1 + 2
    // = 7; the rows begin at 20, after 16 header bytes and four type bytes.
    EXPECT_EQ(xl.GetCellPointer(2, 3), t.data() + 20 + 22 + 7);
    EXPECT_EQ(xl.GetFloat(2, 3), 2.0f);

    XlTableBuilder strings({kXlString});
    for (int r = 0; r < 100; ++r) strings.AddRow({"row " + std::to_string(r)});
    const Bytes s = strings.Build();
    ASSERT_TRUE(xl.Attach(s.data(), s.size()));
    // A single type byte still puts the rows at 20, on a multiple of four; a hundred 4-byte cells
    // follow, then the strings.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(xl.GetString(0, 0)), s.data() + 20 + 400);
    EXPECT_STREQ(xl.GetString(99, 0), "row 99");
}

TEST(XLSBinaryTest, HeaderChecks) {
    std::uint8_t header[16];
    std::memset(header, 0xAA, sizeof header);
    // The 0xAA fill shows whether InitHeader writes all 16 bytes, the zero ones included.
    CXLSBinary::InitHeader(header);
    const std::uint8_t fresh[16] = {'X', 'L', 19};
    EXPECT_EQ(std::memcmp(header, fresh, 16), 0);
    EXPECT_TRUE(CXLSBinary::IsValidHeader(header));

    Bytes t = XlTableBuilder({kXlString}).Version(18).AddRow({"old"}).Build();
    CXLSBinary xl;
    EXPECT_FALSE(xl.Attach(t.data()));
    EXPECT_TRUE(xl.IsAttached()); // stays attached; the caller checks the answer
}

// Damaged tables attached with their length: refused, and no getter reads outside.
TEST(XLSBinaryTest, DamagedTablesAreRefusedAndReadSafely) {
    const Bytes good = AllTypesTable();
    auto patch16 = [](Bytes t, std::size_t at, std::uint16_t v) {
        t[at] = static_cast<std::uint8_t>(v);
        t[at + 1] = static_cast<std::uint8_t>(v >> 8);
        return t;
    };
    auto patch32 = [&](Bytes t, std::size_t at, std::uint32_t v) {
        return patch16(patch16(t, at, static_cast<std::uint16_t>(v)), at + 2, static_cast<std::uint16_t>(v >> 16));
    };
    struct Case {
        const char* name;
        Bytes table;
        bool attaches;
    };
    // Offsets 6, 8, 10 and 12 hold the column count, row count, row size and row data offset; 24
    // is the first string cell. The 0xFFFFFFF0 case catches a 32-bit sum: adding 44 bytes of rows
    // wraps to 28, which lies inside the table.
    const Case cases[] = {
        {"intact", good, true},
        {"header cut short", Bytes(good.begin(), good.begin() + 10), false},
        {"rows cut short", Bytes(good.begin(), good.begin() + 40), false},
        {"column count past the row data", patch16(good, 6, 200), false},
        {"row count past the end", patch16(good, 8, 0xFFFF), false},
        {"row size below the widths", patch16(good, 10, 21), false},
        {"row data past the end", patch32(good, 12, 0xFFFFFFF0u), false},
        {"row data inside the header", patch32(good, 12, 8), false},
        // String cells are only checked when read: they answer the empty string.
        {"string offset past the end", patch32(good, 24, 0x7FFFFFFF), true},
    };
    for (const Case& c : cases) {
        CXLSBinary xl;
        EXPECT_EQ(xl.Attach(c.table.data(), c.table.size()), c.attaches) << c.name;
        // Four rows and nine columns step past the real two and eight, and refused tables are read
        // as well.
        for (std::uint32_t r = 0; r < 4; ++r) {
            for (std::uint32_t col = 0; col < 9; ++col) {
                const char* s = xl.GetString(r, col);
                ASSERT_NE(s, nullptr);
                (void)std::strlen(s);
                (void)xl.GetUInt32Unaligned(r, col);
                (void)xl.GetInt32(r, col);
                (void)xl.GetFloat(r, col);
            }
        }
    }
    // A last string without its terminator is not handed out.
    Bytes open = good;
    // This byte ends the second row's string, the last in the table; the first row's string keeps
    // its terminator.
    open.back() = 'x';
    CXLSBinary xl;
    ASSERT_TRUE(xl.Attach(open.data(), open.size()));
    EXPECT_STREQ(xl.GetString(0, 0), "first");
    EXPECT_STREQ(xl.GetString(1, 0), "");
}

using XLSBinaryHeapTest = SystemHeapTest;

TEST_F(XLSBinaryHeapTest, DetachFreesOnlyWhenAsked) {
    const Bytes t = AllTypesTable();
    const std::uint64_t before = UsedBytes();
    // The block must come from the system heap, because Detach(true) hands it back there.
    void* block = SystemHeapAllocAligned(16, t.size());
    ASSERT_NE(block, nullptr);
    std::memcpy(block, t.data(), t.size());
    CXLSBinary xl;
    ASSERT_TRUE(xl.Attach(block, t.size()));
    xl.Detach(false);
    EXPECT_GT(UsedBytes(), before);
    ASSERT_TRUE(xl.Attach(block, t.size()));
    xl.Detach(true);
    EXPECT_EQ(UsedBytes(), before);
    EXPECT_FALSE(xl.IsAttached());
}

} // namespace
