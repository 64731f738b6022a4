/*
 * Walks the camp's online functions through one session without a network, from connecting to the
 * final reset, and checks that notices come only from records the caller hands in.
 */
#include "game/battle/scene/CampOnline.h"
#include "game/battle/scene/TssStorage.h"
#include "tests/game/main/SystemHeapScope.h"

#include <gtest/gtest.h>

namespace {

class CampOnlineTest : public SystemHeapTest {
protected:
    // The storage is a singleton that outlives the test, so it is released before the base
    // fixture's teardown.
    void TearDown() override {
        camp_online::TssStorage::Get().Release();
        SystemHeapTest::TearDown();
    }
};

TEST_F(CampOnlineTest, WithTheNetworkOffNothingIsFetchedAndOnlyACallersNoticesShow) {
    CampOnlineConnect();
    CampOnlineStartFetch();
    EXPECT_FALSE(CampOnlineRequestList());
    EXPECT_FALSE(CampOnlineRequestData());
    // Ready although both requests were refused: there is nothing to wait for.
    EXPECT_TRUE(CampOnlineIsDataReady());
    EXPECT_EQ(CampOnlineGetNoticeCount(), 0u);
    // Even with a count of 0 there is a record to read, and its number is -1.
    EXPECT_EQ(CampOnlineGetNoticeRecord()->number, -1);

    const camp_online::SNoticeRecord notices[2] = {{1, 40}, {0, 41}};
    CampOnlineSetNoticeData(notices, 2);
    EXPECT_EQ(CampOnlineGetNoticeCount(), 2u);
    // The first record handed in is the current one.
    EXPECT_EQ(CampOnlineGetNoticeRecord()->number, 40);
    CampOnlineSetNoticeData(nullptr, 5);
    EXPECT_EQ(CampOnlineGetNoticeCount(), 0u) << "no records, no count";

    EXPECT_FALSE(HasNewOnlineNotice());
    SetBattleNewNotice(true);
    EXPECT_TRUE(HasNewOnlineNotice());
    ClearNewOnlineNotice();
    EXPECT_FALSE(HasNewOnlineNotice());

    CampOnlineSetNoticeSeen();
    EXPECT_TRUE(CampOnlineIsNoticeSeen());
    CampOnlineClearNoticeState();
    EXPECT_FALSE(CampOnlineIsNoticeSeen());
    EXPECT_EQ(CampOnlineGetNoticeState(), 0);

    for (int i = 0; i < 3; ++i) CampOnlineStep();
    EXPECT_TRUE(CampOnlineTerminate());
    EXPECT_TRUE(CampOnlineReset());
    EXPECT_EQ(CampOnlineGetNoticeCount(), 0u);
}

} // namespace
