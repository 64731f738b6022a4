// The screens' value-record pool and its sub-pool: whole runs or nothing, the exact
// remainder, no wrap of used + n, the sub-pool taken again from its start.
#include "game/ui/window/MenuValuePool.h"
#include "tests/game/main/SystemHeapScope.h"

#include <gtest/gtest.h>

namespace {

class MenuValuePoolTest : public SystemHeapTest {
protected:
    // The mode and the pool sit behind free functions and would carry over into the next test, so
    // both are put back before the base class tears down.
    void TearDown() override {
        SetMenuValueSubPoolMode(false);
        DestroyMenuValuePool();
        SystemHeapTest::TearDown();
    }
};

TEST_F(MenuValuePoolTest, RunsAreWholeAndTheRemainderExact) {
    EXPECT_EQ(TakeMenuValueRecords(1), nullptr) << "no pool";
    ASSERT_TRUE(CreateMenuValuePool(11000));
    MenuValueRecord* all = TakeMenuValueRecords(10000);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all[9999].tag, 0u);
    EXPECT_EQ(all[9999].value, -1);
    // Only 1000 of the 11000 are left, and a run is never cut down to what remains.
    EXPECT_EQ(TakeMenuValueRecords(1001), nullptr);
    EXPECT_EQ(GetMenuValuePoolUsed(), 10000u) << "a refused request takes nothing";
    // In 32 bits 10000 + 0xFFFFFFFF comes to 9999, which a plain sum check against 11000 would let
    // through.
    EXPECT_EQ(TakeMenuValueRecords(0xFFFFFFFFu), nullptr) << "used + n does not wrap";
    EXPECT_EQ(TakeMenuValueRecords(1000), all + 10000) << "exactly the rest";
    EXPECT_EQ(TakeMenuValueRecords(1), nullptr);
    DestroyMenuValuePool();
    EXPECT_EQ(GetMenuValuePoolUsed(), 0u);
    EXPECT_EQ(TakeMenuValueRecords(1), nullptr);
}

TEST_F(MenuValuePoolTest, TheSubPoolIsAStretchOfThePoolTakenAgainFromItsStart) {
    ASSERT_TRUE(CreateMenuValuePool(16));
    ASSERT_NE(TakeMenuValueRecords(4), nullptr);
    OpenMenuValueSubPool(8);
    // Opening counts the whole stretch as used at once: 4 + 8 = 12.
    EXPECT_EQ(GetMenuValuePoolUsed(), 12u);
    SetMenuValueSubPoolMode(true);
    MenuValueRecord* first = TakeMenuValueRecords(5);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TakeMenuValueRecords(3), first + 5) << "the sub-pool's exact rest";
    RewindMenuValueSubPool();
    EXPECT_EQ(TakeMenuValueRecords(8), first);
    // The pool's own mark still stood at 12, so these four are records 12 to 15 and fill all 16.
    EXPECT_EQ(TakeMenuValueRecords(4), first + 8) << "a full sub-pool gives from the pool after it";
    EXPECT_EQ(TakeMenuValueRecords(1), nullptr);
    CloseMenuValueSubPool();
    OpenMenuValueSubPool(1);
    RewindMenuValueSubPool();
    // With the pool full, a stretch of one cannot be opened, and the rewind must not bring the
    // closed one back.
    EXPECT_EQ(TakeMenuValueRecords(1), nullptr) << "a sub-pool that did not fit is none";
}

TEST_F(MenuValuePoolTest, AFailedCreationLeavesNothingToTake) {
    EXPECT_FALSE(CreateMenuValuePool(0xFFFFFFFFu));
    EXPECT_EQ(GetMenuValuePoolCapacity(), 0u);
    OpenMenuValueSubPool(4);
    SetMenuValueSubPoolMode(true);
    EXPECT_EQ(TakeMenuValueRecords(1), nullptr);
}

} // namespace
