// The screens' item-reference pool and its sub-pool: whole runs or nothing, every
// entry cleared at installation, nothing after a failed allocation.
#include "game/ui/item/ItemRef.h"
#include "game/ui/item/ItemRefPool.h"
#include "tests/game/main/SystemHeapScope.h"

#include <gtest/gtest.h>

namespace {

// Exercises a pool that hands out consecutive runs of item references by advancing a used count,
// and a sub-pool carved out of it that can be rewound. The pool is global state reached through
// free functions, so each test installs its own. Teardown removes it before the base class tears
// down the heap scope.
class ItemRefPoolTest : public SystemHeapTest {
protected:
    void TearDown() override {
        RemoveItemRefPool();
        SystemHeapTest::TearDown();
    }
};

TEST_F(ItemRefPoolTest, RunsAreWholeAndTheRemainderExact) {
    EXPECT_EQ(TakeItemRefs(1), nullptr) << "no pool installed";
    InstallItemRefPool(11000);
    ASSERT_EQ(GetItemRefPoolCapacity(), 11000u);
    ItemRef* all = TakeItemRefs(10000);
    ASSERT_NE(all, nullptr);
    std::uint32_t cleared = 0;
    for (std::uint32_t i = 0; i < 10000; ++i) cleared += all[i].kind == kItemRefNone && all[i].id == -1 ? 1 : 0;
    EXPECT_EQ(cleared, 10000u);
    EXPECT_EQ(TakeItemRefs(1001), nullptr);
    EXPECT_EQ(GetItemRefPoolUsed(), 10000u) << "a refused request takes nothing";
    // In 32 bits 10000 + 0xFFFFFFFF would wrap to 9999, which is below the capacity of 11000 and
    // would be granted.
    EXPECT_EQ(TakeItemRefs(0xFFFFFFFFu), nullptr) << "used + n is not cut to 32 bits";
    ItemRef* rest = TakeItemRefs(1000);
    EXPECT_EQ(rest, all + 10000);
    EXPECT_EQ(rest[999].id, -1);
    EXPECT_EQ(TakeItemRefs(1), nullptr);
    RemoveItemRefPool();
    EXPECT_EQ(GetItemRefPoolCapacity(), 0u);
    EXPECT_EQ(GetItemRefPoolUsed(), 0u);
    EXPECT_EQ(TakeItemRefs(1), nullptr);
}

// The capacity must read 0 after the failure, not the requested number, since later requests are
// measured against it.
TEST_F(ItemRefPoolTest, AFailedAllocationLeavesNothingToTake) {
    InstallItemRefPool(0xFFFFFFFFu);
    EXPECT_EQ(GetItemRefPoolCapacity(), 0u);
    EXPECT_EQ(TakeItemRefs(1), nullptr);
    OpenItemRefSubPool(4);
    EXPECT_EQ(TakeSubItemRefs(1), nullptr);
}

TEST_F(ItemRefPoolTest, TheSubPoolIsAStretchOfThePoolTakenAgainFromItsStart) {
    InstallItemRefPool(16);
    ASSERT_NE(TakeItemRefs(4), nullptr);
    EXPECT_EQ(TakeSubItemRefs(1), nullptr) << "no sub-pool yet";
    OpenItemRefSubPool(8);
    EXPECT_EQ(GetItemRefPoolUsed(), 12u);
    ItemRef* first = TakeSubItemRefs(5);
    ASSERT_NE(first, nullptr);
    // Five of eight are taken, so four do not fit; the refusal leaves the count at 5 and the last
    // three can still be had.
    EXPECT_EQ(TakeSubItemRefs(4), nullptr);
    EXPECT_EQ(GetItemRefSubPoolUsed(), 5u);
    EXPECT_EQ(TakeSubItemRefs(3), first + 5);
    // Runs taken earlier are handed out again from here on, so pointers to them must no longer be
    // used.
    RewindItemRefSubPool();
    EXPECT_EQ(TakeSubItemRefs(8), first);
    EXPECT_EQ(TakeItemRefs(4), first + 8) << "the pool goes on after the sub-pool";
    CloseItemRefSubPool();
    EXPECT_EQ(TakeSubItemRefs(1), nullptr);
    // Closing gave no entries back: 4 + 8 + 4 fill the pool's 16, so not even one more fits.
    OpenItemRefSubPool(1);
    EXPECT_EQ(TakeSubItemRefs(1), nullptr) << "a sub-pool that did not fit is none";
}

} // namespace
