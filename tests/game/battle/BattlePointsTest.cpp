// The battle's eight attack points: registered and freed by entry, the first free one
// found, a timed point's random length drawn off the shared sequence, and nothing done
// without a battle.
#include "game/battle/Battle.h"
#include "game/battle/BattlePoints.h"
#include "source/system/Random.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class BattlePoints : public ::testing::Test {
protected:
    void SetUp() override { CBattle::SetInstance(m_battle.get()); }
    void TearDown() override { CBattle::SetInstance(nullptr); }
    const CBattlePointTable& Table() const { return m_battle->GetBattlePoints(); }

    std::unique_ptr<CBattle> m_battle = std::make_unique<CBattle>();
};

TEST_F(BattlePoints, EntriesAreTakenInOrderUntilAllEightAreAndAFreedOneIsFoundAgain) {
    for (std::int32_t i = 0; i < 8; ++i) {
        ASSERT_EQ(FindFreeBattlePoint(), i);
        ASSERT_TRUE(RegisterBattlePoint(i, 2, Vector4{100.0f * static_cast<float>(i), 5.0f, 7.0f, 0.0f}, 0.5f));
    }
    EXPECT_EQ(FindFreeBattlePoint(), -1) << "all eight taken";
    EXPECT_EQ(Table().CountTaken(), 8u);
    const SBattlePoint& third = *Table().Get(3);
    EXPECT_EQ(third.state, 1u);
    EXPECT_EQ(third.value, 2);
    EXPECT_FLOAT_EQ(third.position.x, 300.0f);
    EXPECT_FLOAT_EQ(third.position.w, 1.0f);
    EXPECT_FLOAT_EQ(third.heading, 0.5f);
    ReleaseBattlePoint(5);
    ReleaseBattlePoint(3);
    EXPECT_EQ(Table().Get(3)->state, 0u) << "a freed entry's state word is 0";
    EXPECT_EQ(FindFreeBattlePoint(), 3) << "the first free entry";
    ReleaseBattlePoint(3);
    EXPECT_EQ(Table().CountTaken(), 6u) << "freeing a free entry does nothing";
    // Past the eight: refused, and nothing else touched.
    EXPECT_FALSE(RegisterBattlePoint(8, 2, Vector4{}, 0.0f));
    EXPECT_FALSE(RegisterBattlePoint(-1, 2, Vector4{}, 0.0f));
    ReleaseBattlePoint(8);
    EXPECT_EQ(Table().Get(8), nullptr);
    EXPECT_EQ(Table().CountTaken(), 6u);
}

TEST_F(BattlePoints, OnlyValueOneStartsATimerOfARandomLengthDrawnOffTheSharedSequence) {
    SetRandomState(12345u);
    ASSERT_TRUE(RegisterBattlePoint(0, 1, Vector4{}, 0.0f));
    ASSERT_TRUE(RegisterBattlePoint(1, 1, Vector4{}, 0.0f));
    ASSERT_TRUE(RegisterBattlePoint(2, 0, Vector4{}, 0.0f));
    EXPECT_EQ(GetRandomState(), 12345u) << "publishing a point leaves the battle's shared sequence alone";
    const SUnitTimer& a = Table().Get(0)->timer;
    const SUnitTimer& b = Table().Get(1)->timer;
    ASSERT_TRUE(a.running);
    EXPECT_GE(a.interval, CBattlePointTable::kTimerShortest);
    EXPECT_LT(a.interval, CBattlePointTable::kTimerLongest);
    EXPECT_NE(a.interval, b.interval) << "each draw its own length";
    EXPECT_FALSE(Table().Get(2)->timer.running) << "value 0 carries no timer";
    // The step counts a timer the real-time updater does not hold, up to its length.
    const float length = a.interval;
    m_battle->GetBattlePoints().Update(length - 0.5f);
    EXPECT_FALSE(a.HasElapsed());
    m_battle->GetBattlePoints().Update(1.0f);
    EXPECT_TRUE(a.HasElapsed());
    // Re-registering an entry with another value stops its timer; freeing does too.
    ASSERT_TRUE(RegisterBattlePoint(0, 3, Vector4{}, 0.0f));
    EXPECT_FALSE(a.running);
    ReleaseBattlePoint(1);
    EXPECT_FALSE(b.running);
    // A new battle's table starts over: every entry free, the same lengths drawn again.
    m_battle->GetBattlePoints().Reset();
    EXPECT_EQ(Table().CountTaken(), 0u);
    ASSERT_TRUE(RegisterBattlePoint(0, 1, Vector4{}, 0.0f));
    EXPECT_FLOAT_EQ(Table().Get(0)->timer.interval, length);
}

TEST(BattlePointsWithoutBattle, NothingIsFoundOrRegistered) {
    ASSERT_EQ(CBattle::GetInstance(), nullptr);
    EXPECT_EQ(FindFreeBattlePoint(), -1);
    EXPECT_FALSE(RegisterBattlePoint(0, 1, Vector4{}, 0.0f));
    ReleaseBattlePoint(0);
}

} // namespace
