/*
 * Checks the achievement listener against a scripted platform service that counts the calls it
 * receives and answers only when callbacks are pumped. A test sets up what the service holds or
 * refuses, makes a request or an unlock, pumps with RunPlatformCallbacks() and compares the
 * listener's state with the service's counters. Stats have to arrive before an unlock is accepted,
 * and a row becomes held only through stats, not through the unlock itself.
 */
#include "platform/PlatformService.h"
#include "platform/PlatformServiceScripted.h"
#include "source/system/PlatformAchievements.h"
#include "source/system/PlatformServiceMgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

class Achievements : public ::testing::Test {
protected:
    void SetUp() override {
        plat::UsePlatformServiceBackend(&service);
        ASSERT_TRUE(StartPlatformService());
        listener = std::make_unique<CPlatformAchievements>();
    }
    void TearDown() override {
        // The order matters: the listener goes while the service is still running, and the backend
        // pointer is cleared last, before the service member it points to is destroyed.
        listener.reset();
        StopPlatformService();
        plat::UsePlatformServiceBackend(nullptr);
    }
    // Both ends are included, so Hold(5, 5) marks one row.
    void Hold(int first, int last) {
        for (int i = first; i <= last; ++i) service.held.Add(AchievementApiName(i));
    }
    // Requests the stats and pumps until they have been handled.
    void ReceiveStats() {
        ASSERT_TRUE(listener->RequestUserStats());
        RunPlatformCallbacks();
        ASSERT_FALSE(listener->IsRequestPending());
    }

    plat::ScriptedPlatformService service;
    std::unique_ptr<CPlatformAchievements> listener;
};

TEST_F(Achievements, NamesAreTheFiftyFixedTexts) {
    EXPECT_STREQ(AchievementApiName(0), "eTROPHY_ID_0000");
    EXPECT_STREQ(AchievementApiName(49), "eTROPHY_ID_0049");
    EXPECT_EQ(AchievementApiName(50), nullptr);
    EXPECT_EQ(AchievementApiName(-1), nullptr);
}

TEST_F(Achievements, UnlocksBeforeStatsOutOfRangeOrAlreadyHeldSendNothing) {
    EXPECT_FALSE(listener->AchievementUnlock(3)) << "before the stats arrive";
    listener->UnlockAchievement(3);
    Hold(5, 5);
    ReceiveStats();
    ASSERT_TRUE(listener->IsStatsReady());
    EXPECT_FALSE(listener->AchievementUnlock(50));
    EXPECT_TRUE(listener->AchievementUnlock(5)) << "held rows answer true at once";
    listener->UnlockAchievement(50);
    listener->UnlockAchievement(5);
    EXPECT_EQ(service.sets, 0);
    EXPECT_EQ(service.stores, 0);
    EXPECT_FALSE(listener->IsStoring());

    EXPECT_TRUE(listener->AchievementUnlock(7));
    EXPECT_STREQ(service.lastSet, "eTROPHY_ID_0007");
    EXPECT_EQ(service.stores, 1);
    EXPECT_TRUE(listener->IsStoring());
    EXPECT_FALSE(listener->IsAchieved(7)) << "only arriving stats mark rows held";
}

// Callbacks are pumped by hand to show each stage. The first pump delivers stats with rows 1 to 49
// held, which sets and stores row 0. The second confirms the store and sends request 2. The third
// brings the stats that finally mark row 0 held.
TEST_F(Achievements, AllOthersHeldUnlocksAchievementZeroInTheSameCallback) {
    Hold(1, 49);
    ASSERT_TRUE(listener->RequestUserStats());
    RunPlatformCallbacks();
    EXPECT_EQ(service.sets, 1);
    EXPECT_STREQ(service.lastSet, "eTROPHY_ID_0000");
    EXPECT_FALSE(listener->IsComplete());
    // The confirmed store asks for fresh stats, which now show row 0 held.
    RunPlatformCallbacks();
    EXPECT_EQ(service.requests, 2);
    RunPlatformCallbacks();
    EXPECT_TRUE(listener->IsComplete());
    EXPECT_TRUE(listener->IsAchieved(0));
}

// Here the listener is already complete, so confirming the store of row 9 ends the storing state
// but leaves the request count at 1.
TEST_F(Achievements, OnceAchievementZeroIsHeldStoresAskForNoMoreStats) {
    Hold(0, 0);
    ReceiveStats();
    EXPECT_TRUE(listener->IsComplete());
    EXPECT_TRUE(listener->AchievementUnlock(9));
    RunPlatformCallbacks();
    EXPECT_FALSE(listener->IsStoring());
    EXPECT_EQ(service.requests, 1);
}

// The first pair has a foreign game id with result 1, the second a failing result 2. In both,
// ReceiveStats() itself asserts that the request is no longer pending, while the rows stay
// unusable.
TEST_F(Achievements, StatsOfAnotherGameOrAFailureOnlyEndTheRequest) {
    for (const auto& [gameId, result] : {std::pair<std::uint64_t, std::int32_t>{999, 1}, {0, 2}}) {
        service.statsGameId = gameId;
        service.statsResult = result;
        ReceiveStats();
        EXPECT_FALSE(listener->IsStatsReady());
        EXPECT_FALSE(listener->AchievementUnlock(3));
    }
}

TEST_F(Achievements, RequestsNeedTheInterfacesAndALoggedOnUser) {
    service.hasUtils = false;
    EXPECT_TRUE(listener->RequestUserStats());
    EXPECT_EQ(listener->AppId(), 0u) << "no id without the utilities interface";
    EXPECT_EQ(GetPlatformServerTime(), 0u);
    service.hasUtils = true;
    service.loggedOn = false;
    EXPECT_FALSE(listener->RequestUserStats());
    EXPECT_EQ(listener->AppId(), 480u) << "the id is read before the user is asked";
    service.loggedOn = true;
    service.hasUserStats = false;
    EXPECT_FALSE(listener->RequestUserStats());
    // From here the service is stopped, and TearDown stops it a second time, so stopping has to
    // tolerate a repeat.
    StopPlatformService();
    EXPECT_FALSE(listener->RequestUserStats());
    EXPECT_FALSE(IsPlatformUserLoggedOn());
}

// The polling calls are the clock: 3599 calls answer false, the 3600th answers true and restarts
// the count. The request itself stays pending, so settling only lets the caller move on.
TEST_F(Achievements, AnUnansweredRequestOrStoreSettlesOnceEvery3600Calls) {
    service.statsAfterPumps = -1;
    service.confirmStores = false;
    ASSERT_TRUE(listener->RequestUserStats());
    for (int i = 1; i < 3600; ++i) ASSERT_FALSE(listener->IsStatsRequestSettled()) << i;
    EXPECT_TRUE(listener->IsStatsRequestSettled());
    EXPECT_FALSE(listener->IsStatsRequestSettled()) << "the count starts again";
    EXPECT_TRUE(listener->IsRequestPending());

    // A store that is never confirmed would otherwise block every later unlock.
    service.statsAfterPumps = 1;
    ReceiveStats();
    // With nothing pending the answer is true at once, without counting.
    EXPECT_TRUE(listener->IsStatsRequestSettled());
    ASSERT_TRUE(listener->AchievementUnlock(4));
    RunPlatformCallbacks();
    for (int i = 1; i < 3600; ++i) ASSERT_FALSE(listener->IsAchievementStoreIdle()) << i;
    EXPECT_TRUE(listener->IsAchievementStoreIdle());
}

// The request goes straight to the service, so an answer is due when the listener is destroyed.
// Its destruction has to unbind the handler before the pump delivers it.
TEST_F(Achievements, AListenerThatIsGoneHearsNothing) {
    service.RequestCurrentStats();
    listener.reset();
    RunPlatformCallbacks(); // a handler still bound to it would be reported by ASan
}

} // namespace
