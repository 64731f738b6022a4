// The attacker and engager lists: sorted by priority then slot, bounded, admitting by
// the lowest entry's priority.
#include "game/battle/ai/army/AlgUnitList.h"

#include <gtest/gtest.h>

TEST(AlgUnitList, EntriesSortByPriorityThenSlot) {
    std::uint32_t storage[4];
    CAlgUnitList list;
    list.Init(4, storage);
    EXPECT_TRUE(list.AddUnique(7, 5));
    EXPECT_TRUE(list.AddUnique(3, 5));
    EXPECT_TRUE(list.AddUnique(9, 8));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.SlotAt(0), 9u);
    EXPECT_EQ(list.SlotAt(1), 3u);
    EXPECT_EQ(list.SlotAt(2), 7u);
    EXPECT_EQ(list.SlotAt(3), 536u); // past the count
    EXPECT_TRUE(list.AddUnique(3, 1)); // listed already: kept where it is
    EXPECT_EQ(list.Count(), 3);
    // A negative priority is a high unsigned one: it sorts first.
    EXPECT_TRUE(list.AddUnique(1, -1));
    EXPECT_EQ(list.SlotAt(0), 1u);
    EXPECT_FALSE(list.AddUnique(2, 100)); // full
    list.Remove(9);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.SlotAt(1), 3u);
    EXPECT_EQ(list.SlotAt(2), 7u);
    list.Remove(99); // absent: nothing
    EXPECT_EQ(list.Count(), 3);
}

TEST(AlgUnitList, AFullListAdmitsOnlyAnOutrankingNewcomer) {
    std::uint32_t storage[2];
    CAlgUnitList list;
    list.Init(2, storage);
    EXPECT_TRUE(list.CanAdmit(0, 2, false)); // room
    ASSERT_TRUE(list.AddUnique(10, 6));
    ASSERT_TRUE(list.AddUnique(11, 5));
    struct Case {
        std::int8_t priority;
        std::int32_t limit;
        bool allowEqual;
        bool admitted;
    };
    const Case cases[] = {
        {6, 2, false, true}, {5, 2, false, false}, {5, 2, true, true}, {4, 2, true, false},
        {4, 3, false, true}, // below the limit
        {-1, 2, false, true}, // 0xFFFF outranks 5
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.CanAdmit(c.priority, c.limit, c.allowEqual), c.admitted) << int(c.priority) << " " << c.limit;
}

TEST(AlgUnitList, WithoutStorageItIsEmptyAndRefusesInserts) {
    CAlgUnitList list;
    EXPECT_FALSE(list.AddUnique(1, 0));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.IsFull());
    EXPECT_EQ(list.SlotAt(0), 536u);
    list.Init(0, nullptr); // a capacity below 1 changes nothing
    EXPECT_FALSE(list.AddUnique(1, 0));
}
