// The small shared tables: the defaulting 6-byte table, the byte queues, the counter
// offset's clamp and the axis codes' cross products.
#include "game/action/core/SmallTables.h"
#include "game/action/model/FbIkTables.h"

#include <gtest/gtest.h>

namespace {

TEST(SmallTables, AnEntryPastTheCountIsTheTablesDefault) {
    const STableEntry6 rows[2] = {{10, 1}, {20, 2}};
    STableWithDefault table{rows, 2, {99, 9}};
    EXPECT_EQ(GetTableEntryOrDefault(table, 1).value, 20u);
    EXPECT_EQ(GetTableEntryOrDefault(table, 2).value, 99u);
    EXPECT_EQ(GetTableEntryOrDefault(table, 0xFFFFFFFFu).extra, 9u);
    // The count still says 2; a missing array must give the default before any entry is read.
    table.entries = nullptr;
    EXPECT_EQ(GetTableEntryOrDefault(table, 0).value, 99u);
}

TEST(SmallTables, TheByteQueueWrapsDropsWhenFullAndAnswersMinusOneWhenEmpty) {
    std::uint8_t storage[3] = {};
    SByteQueue queue;
    // The lock has to be initialised before the first push or pop and deleted after the last. The
    // queue only borrows the storage.
    queue.lock.Initialize();
    queue.buffer = storage;
    queue.capacity = 3;
    // The result is wider than a byte, so -1 cannot be mistaken for a stored 255.
    EXPECT_EQ(ByteQueuePop(&queue), -1);
    EXPECT_TRUE(ByteQueuePush(&queue, 1));
    EXPECT_TRUE(ByteQueuePush(&queue, 2));
    EXPECT_EQ(ByteQueuePop(&queue), 1);
    EXPECT_TRUE(ByteQueuePush(&queue, 3));
    EXPECT_TRUE(ByteQueuePush(&queue, 4)) << "stored at (head + count) mod 3 = 0";
    EXPECT_FALSE(ByteQueuePush(&queue, 5));
    // After one pop the head is 1. The 3 goes to slot 2 and the 4 wraps to slot 0, over the 1
    // already taken, while the refused 5 changes nothing.
    EXPECT_EQ(storage[0], 4u);
    EXPECT_EQ(ByteQueuePop(&queue), 2);
    EXPECT_EQ(ByteQueuePop(&queue), 3);
    EXPECT_EQ(ByteQueuePop(&queue), 4);
    EXPECT_EQ(ByteQueuePop(&queue), -1);
    queue.lock.Delete();
}

TEST(SmallTables, TheUnlockedRingPopsOnlyWhatItCounts) {
    std::uint16_t storage[2] = {7, 8};
    // Starts at head 1 with two entries, so 8 comes out first and the head wraps to 0. An empty
    // ring still hands back an old element, so a caller has to look at the count and not at the
    // value.
    SRingQueue16 ring{storage, 2, 2, 1};
    EXPECT_EQ(RingQueuePop(&ring), 8u);
    EXPECT_EQ(ring.head, 0);
    EXPECT_EQ(RingQueuePop(&ring), 7u);
    EXPECT_EQ(ring.count, 0u);
    // Empty: the head's element, nothing moves.
    EXPECT_EQ(RingQueuePop(&ring), 8u);
    EXPECT_EQ(ring.head, 1);
    ring.head = 5;
    EXPECT_EQ(RingQueuePop(&ring), 0u) << "a head outside the buffer reads nothing";
}

TEST(SmallTables, CounterOffsetsStayWithinFourDigits) {
    // 5 - 10 stops at 0 instead of wrapping round in 16 bits, and 65535 is cut to 9999 even with
    // no offset to add.
    const struct {
        std::uint16_t value;
        std::int16_t offset;
        std::uint16_t expected;
    } cases[] = {{100, 50, 150}, {9990, 20, 9999}, {65535, 0, 9999}, {5, -10, 0}, {0, 0, 0}};
    for (const auto& c : cases) EXPECT_EQ(ClampStatOffset(c.value, c.offset), c.expected) << c.value << " " << c.offset;
}

TEST(SmallTables, CrossedAxesAnswerTheAxisOfTheirProduct) {
    // Ordinary pairs follow the right-handed rule. Parallel axes and the unknown code 6 answer
    // kAxisNZ, which is also a real product, so the result does not show that a pair was invalid.
    const struct {
        std::uint8_t a, b, expected;
    } cases[] = {
        {kAxisPX, kAxisPY, kAxisPZ}, {kAxisPY, kAxisPX, kAxisNZ}, {kAxisPY, kAxisPZ, kAxisPX},
        {kAxisPZ, kAxisPX, kAxisPY}, {kAxisNX, kAxisPY, kAxisNZ}, {kAxisPZ, kAxisPY, kAxisNX},
        {kAxisPX, kAxisPZ, kAxisNY}, {kAxisPX, kAxisNX, kAxisNZ}, {kAxisPY, kAxisPY, kAxisNZ},
        {6, kAxisPX, kAxisNZ},
    };
    for (const auto& c : cases) EXPECT_EQ(CrossAxisIndex(c.a, c.b), c.expected) << int(c.a) << " x " << int(c.b);
}

} // namespace
