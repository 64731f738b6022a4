/*
 * Checks that a block keeps its own copy of a table's bytes, cut to its fixed size, and attaches
 * only to bytes it accepts as a table. Copying and assignment are tried with attached and detached
 * sources, then two inputs that must not attach.
 */
#include "game/battle/scene/XlsDataBlock.h"
#include "tools/fixtures/XlTableBuilder.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

fixtures::Bytes NoticeTable() {
    fixtures::XlTableBuilder table({fixtures::kXlString, fixtures::kXlInt32});
    table.AddRow({"first", 1}).AddRow({"", 2});
    return table.Build();
}

TEST(XlsDataBlockTest, ReadsItsOwnCopyAndFollowsTheSourceOnAssignment) {
    const fixtures::Bytes bytes = NoticeTable();
    XlsDataBlock4096 block(bytes.data(), bytes.size());
    ASSERT_TRUE(block.IsAttached());
    EXPECT_EQ(block.GetRowCount(), 2u);
    EXPECT_STREQ(block.GetRowName(0), "first");
    EXPECT_EQ(block.GetRowName(1), nullptr); // empty
    EXPECT_FALSE(block.Query());

    // A copy reads its own bytes: the source may go.
    auto* source = new XlsDataBlock4096(bytes.data(), bytes.size());
    XlsDataBlock4096 copy(*source);
    delete source;
    EXPECT_STREQ(copy.GetRowName(0), "first");

    // A detached source leaves the destination detached with the source's bytes.
    XlsDataBlock4096 empty(nullptr, 0);
    copy = empty;
    EXPECT_FALSE(copy.IsAttached());
    EXPECT_EQ(copy.GetRowCount(), 0u);
    EXPECT_EQ(copy.GetRowName(0), nullptr);
    // The row getters answer null or zero for a detached block, so the raw byte is what shows that
    // the old table's bytes were replaced.
    EXPECT_EQ(copy.GetBlock()[0], 0);
}

TEST(XlsDataBlockTest, CopiesAtMostItsSizeAndRefusesOtherBytes) {
    std::vector<std::uint8_t> big(5000, 0x5A);
    XlsDataBlock4096 block(big.data(), big.size());
    EXPECT_FALSE(block.IsAttached()); // no table header
    // 5000 bytes go into a 4096-byte block: index 4095 is the last one kept, and it is filled even
    // though attaching fails.
    EXPECT_EQ(block.GetBlock()[4095], 0x5A);

    fixtures::XlTableBuilder wrong({fixtures::kXlString});
    // The column and row are ordinary; only the version is overridden, and that is enough to keep
    // the block detached.
    wrong.AddRow({"x"}).Version(18);
    const fixtures::Bytes old = wrong.Build();
    XlsDataBlock1152 small(old.data(), old.size());
    EXPECT_FALSE(small.IsAttached());
    EXPECT_FALSE(small.Query());
}

} // namespace
