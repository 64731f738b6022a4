// The battle records' timers on the real-time updater: held while they run, advanced by
// the updater alone while held, counted by their owner when none holds them, and never
// left in the updater's list after they moved, stopped or went.
#include "tests/game/battle/UnitLifeFixture.h"

#include "game/battle/UnitTimer.h"
#include "source/system/RealTimeUpdater.h"

#include <memory>
#include <vector>

namespace {

class UnitTimerTest : public SmallSystemHeapTest {
protected:
    void TearDown() override {
        DestroyRealTimeUpdater();
        SmallSystemHeapTest::TearDown();
    }
    static std::int32_t Held() { return CRealTimeUpdater::GetInstance()->GetCount(); }
};

TEST_F(UnitTimerTest, WithoutAnUpdaterTheOwnerCountsTheTimer) {
    SUnitTimer timer;
    EXPECT_FALSE(timer.Start(0.5f));
    timer.Advance(0.25f);
    EXPECT_FALSE(timer.HasElapsed());
    timer.Advance(0.25f);
    EXPECT_TRUE(timer.HasElapsed());
    timer.Stop();
    timer.Advance(1.0f); // a stopped timer stands
    EXPECT_FLOAT_EQ(timer.elapsedSeconds, 0.0f);
    EXPECT_FLOAT_EQ(timer.interval, -1.0f);
}

TEST_F(UnitTimerTest, AHeldTimerAdvancesWithTheUpdaterOnlyAndLeavesItWhenStopped) {
    ASSERT_TRUE(CreateRealTimeUpdater());
    SUnitTimer timer;
    SUnitTimer idle; // never started: not held
    ASSERT_TRUE(timer.Start(1.0f));
    EXPECT_TRUE(timer.Start(1.0f)); // a restart keeps the one entry
    EXPECT_EQ(Held(), 1);
    timer.Advance(5.0f); // the updater's to count
    EXPECT_FLOAT_EQ(timer.elapsedSeconds, 0.0f);
    CRealTimeUpdater::GetInstance()->Update(0.75f, 1);
    EXPECT_FLOAT_EQ(timer.elapsedSeconds, 0.75f);
    EXPECT_FLOAT_EQ(idle.elapsedSeconds, 0.0f);
    CRealTimeUpdater::GetInstance()->Update(0.25f, 2);
    EXPECT_TRUE(timer.HasElapsed());
    timer.Stop();
    EXPECT_EQ(Held(), 0);
    EXPECT_FALSE(timer.running);
    CRealTimeUpdater::GetInstance()->Update(1.0f, 3);
    EXPECT_FLOAT_EQ(timer.elapsedSeconds, 0.0f);
}

TEST_F(UnitTimerTest, CopiesAreHeldOnTheirOwnAndAResetOrTheEndLetsGo) {
    ASSERT_TRUE(CreateRealTimeUpdater());
    auto first = std::make_unique<SUnitTimer>();
    ASSERT_TRUE(first->Start(2.0f));
    CRealTimeUpdater::GetInstance()->Update(0.5f, 1);
    SUnitTimer copy(*first);
    EXPECT_EQ(Held(), 2);
    EXPECT_FLOAT_EQ(copy.elapsedSeconds, 0.5f);
    CRealTimeUpdater::GetInstance()->Update(0.5f, 2);
    EXPECT_FLOAT_EQ(copy.elapsedSeconds, 1.0f);
    EXPECT_FLOAT_EQ(first->elapsedSeconds, 1.0f);
    // A record reset to a fresh one (`*this = T{}`) takes its timer out of the list.
    copy = SUnitTimer{};
    EXPECT_EQ(Held(), 1);
    EXPECT_FALSE(copy.running);
    copy = *first;
    EXPECT_EQ(Held(), 2);
    first.reset();
    EXPECT_EQ(Held(), 1);
    CRealTimeUpdater::GetInstance()->Update(0.5f, 3); // only the live copy is touched
    EXPECT_FLOAT_EQ(copy.elapsedSeconds, 1.5f);
}

TEST_F(UnitTimerTest, AFullListRefusesTheTimerWhichItsOwnerThenCounts) {
    ASSERT_TRUE(CreateRealTimeUpdater());
    std::vector<SUnitTimer> timers(CRealTimeUpdater::kCapacity);
    for (SUnitTimer& t : timers) ASSERT_TRUE(t.Start(1.0f));
    SUnitTimer refused;
    EXPECT_FALSE(refused.Start(0.5f));
    EXPECT_EQ(Held(), CRealTimeUpdater::kCapacity);
    refused.Advance(0.5f);
    EXPECT_TRUE(refused.HasElapsed());
    timers.clear();
    EXPECT_EQ(Held(), 0);
}

// A battle world's unit timers while it runs, and none after a world went.
class UnitTimerWorldTest : public UnitLifeTest {
protected:
    void SetUp() override {
        UnitLifeTest::SetUp();
        ASSERT_TRUE(CreateRealTimeUpdater());
    }
    void TearDown() override {
        DestroyRealTimeUpdater();
        UnitLifeTest::TearDown();
    }
    static std::int32_t Held() { return CRealTimeUpdater::GetInstance()->GetCount(); }
};

TEST_F(UnitTimerWorldTest, AUnitsTimersAreHeldWhileTheyRunAndGoWithTheWorld) {
    const CUnitKey key = CUnitKey::Make(20, CUnitKey::kEnemyMonster);
    AddType(key, 100);
    CArmy& unit = Place(40, key, 1);
    const std::int32_t before = Held();
    EXPECT_TRUE(unit.GetTimer(0).Start(0.5f));
    EXPECT_EQ(Held(), before + 1);
    Steps(29);
    EXPECT_FALSE(unit.GetTimer(0).HasElapsed());
    Steps(1); // thirty sixtieths from the updater, none from the unit's own count
    EXPECT_TRUE(unit.GetTimer(0).HasElapsed());
    EXPECT_NEAR(unit.GetTimer(0).elapsedSeconds, 0.5f, 1e-5f);
    // Another world's running timers leave the list with it.
    const std::int32_t held = Held();
    auto other = std::make_unique<CBattle>();
    const std::int32_t withOther = Held(); // its spawn points' level timers run from the start
    ASSERT_TRUE(other->GetArmy(3).GetTimer(2).Start(1.0f));
    ASSERT_TRUE(other->GetArmy(4).GetTimer(9).Start(1.0f));
    EXPECT_EQ(Held(), withOther + 2);
    other.reset();
    EXPECT_EQ(Held(), held);
    CRealTimeUpdater::GetInstance()->Update(1.0f / 60.0f, 99);
}

} // namespace
