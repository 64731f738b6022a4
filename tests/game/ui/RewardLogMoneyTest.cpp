#include "game/sound/SoundPlay.h"
#include "game/ui/hud/MoneyDisplay.h"
#include "game/ui/hud/RewardLog.h"
#include "source/system/FrameStep.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tests/game/ui/HudPartyStandIn.h"

#include "game/ui/prim/PrimDrawList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The observer is a plain function with no object to write to, so the heard ids gather here; SetUp
// empties the list before each test.
std::vector<std::uint32_t> g_heard;
void HearLogSound(std::uint32_t id) { g_heard.push_back(id); }

class RewardLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetFrameStep(1);
        log->Init();
        g_heard.clear();
        SetFixedSoundObserver(HearLogSound);
    }
    void TearDown() override { SetFixedSoundObserver(nullptr); }
    // Updates until the line rests or the limit runs out; answers how many ran.
    int RunUntilResting(const CRewardLog::SLine& line, int limit = 100) {
        int n = 0;
        while (!(line.inUse && line.state == CRewardLog::Resting) && n < limit) {
            log->Update();
            ++n;
        }
        return n;
    }
    std::uint32_t InUse() const {
        std::uint32_t n = 0;
        // Adds up the flags themselves, so the sum is a count only while inUse is 0 or 1.
        for (const auto& line : log->lines) n += line.inUse;
        return n;
    }
    std::unique_ptr<CRewardLog> log = std::make_unique<CRewardLog>();
};

// Slots fill in posting order while rows count from the newest: a line enters at row 0 and moves
// up one row number for each later line.
TEST_F(RewardLogTest, ThreeRewardsAtOnceArriveOneAfterAnotherWithTheirSoundOnArrival) {
    log->PostLine("first", CRewardLog::SystemSound, -1, true);
    log->PostLine("second", CRewardLog::NoSound, -1, false);
    log->PostLine("third", CRewardLog::NoSound, -1, false);
    EXPECT_EQ(log->head, 3u);
    EXPECT_TRUE(log->HasLines());
    const auto& a = log->lines[0];
    const auto& b = log->lines[1];
    const auto& c = log->lines[2];
    // One update starts the oldest line, twelve frames of sliding and the arrival.
    EXPECT_EQ(RunUntilResting(a), 14);
    EXPECT_EQ(g_heard, (std::vector<std::uint32_t>{2})) << "the sound plays when the line has entered";
    EXPECT_EQ(b.state, CRewardLog::Waiting);
    // The resting line scrolls a row before the next one enters.
    EXPECT_EQ(RunUntilResting(b), 1 + 13 + 1 + 13);
    EXPECT_EQ(a.row, 1);
    EXPECT_EQ(b.row, 0);
    RunUntilResting(c);
    EXPECT_EQ(a.row, 2);
    EXPECT_EQ(b.row, 1);
    EXPECT_EQ(c.row, 0);
    EXPECT_EQ(g_heard.size(), 1u);

    // A fourth line pushes the oldest out: leaving row 2 frees it.
    log->PostLine("fourth", CRewardLog::NoSound, -1, false);
    // The oldest line is freed during the scroll that comes before this entry, so it is already
    // gone when the new line rests.
    RunUntilResting(log->lines[3]);
    EXPECT_EQ(a.inUse, 0);
    EXPECT_EQ(InUse(), 3u);
    EXPECT_EQ(log->lines[3].row, 0);
}

TEST_F(RewardLogTest, AnIdleLogClearsAllAtOnceAfterItsTimeout) {
    log->PostLine("only", CRewardLog::NoSound, -1, false);
    // The line comes to rest on update 14. Counting that one, update 192 is the 179th idle update
    // and the next is the 180th, which clears the log.
    for (int k = 0; k < 192; ++k) log->Update();
    EXPECT_TRUE(log->HasLines()) << "179 idle updates after the line came in";
    log->Update();
    EXPECT_FALSE(log->HasLines());
}

TEST_F(RewardLogTest, SeventeenPostsOverwriteTheOldest) {
    // With 16 slots the 17th post wraps to slot 0 and leaves head at 1. No update runs in between,
    // so nothing has been freed and all 16 stay in use.
    for (int k = 0; k < 17; ++k) log->PostLine(k == 16 ? "newest" : "old", CRewardLog::NoSound, -1, false);
    EXPECT_EQ(log->head, 1u);
    EXPECT_STREQ(log->lines[0].text, "newest");
    EXPECT_EQ(InUse(), 16u);
}

TEST_F(RewardLogTest, RewardLinesKeepTheirKindsRangesAndSounds) {
    // Ranged kinds are tried at the last accepted id and the first refused one, such as 149 and
    // 150 for kind 1. In refused rows the sound and rare columns are placeholders that are not
    // compared.
    const struct {
        std::uint32_t kind;
        std::int32_t id;
        bool posted;
        std::int32_t sound;
        std::uint8_t rare;
    } cases[] = {
        {0, 0, true, CRewardLog::PlainSound, 0},   {1, 149, true, CRewardLog::ItemSound, 0},
        {1, 150, false, 0, 0},                     {1, -1, false, 0, 0},
        {3, 199, true, CRewardLog::NoSound, 0},    {3, 200, false, 0, 0},
        {4, 49, true, CRewardLog::NoSound, 0},     {4, 50, false, 0, 0},
        {5, 12345, true, CRewardLog::SystemSound, 1}, {8, 100, false, 0, 0},
        {9, 199, true, CRewardLog::PlainSound, 0}, {9, 200, false, 0, 0},
        {15, 0, true, CRewardLog::PlainSound, 1},  {2, 0, false, 0, 0},
        {17, 0, false, 0, 0},                      {18, 0, true, CRewardLog::NoSound, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " id " << c.id);
        // Starting from an empty log makes HasLines speak for this post alone and puts its line in
        // slot 0.
        log->Init();
        EXPECT_EQ(log->PostRewardLine(c.kind, 5, c.id), c.posted);
        EXPECT_EQ(log->HasLines(), c.posted);
        if (!c.posted) continue;
        EXPECT_EQ(log->lines[0].soundKind, c.sound);
        EXPECT_EQ(log->lines[0].rare, c.rare);
        // Only an item sound carries an id, the reward's own: kind 1 with id 149 gives 149, the
        // others -1.
        EXPECT_EQ(log->lines[0].soundId, c.sound == CRewardLog::ItemSound ? c.id : -1);
    }
}

class MoneyDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetFrameStep(1);
        // Member 10 is the live unit that the chain display needs; the chain test later switches
        // it off.
        party.AddMember(10, 0);
        SetHudParty(&party);
        money.Reset();
    }
    void TearDown() override { SetHudParty(nullptr); }
    HudPartyStandIn party;
    CMoneyDisplay money;
};

TEST_F(MoneyDisplayTest, TheMoneyCountsTowardItsTargetInStepsOfAHundredEightiethOfTheGap) {
    // The first update after Reset takes the target over at once. Running it at zero is what makes
    // the later change count up.
    money.Update();
    EXPECT_EQ(money.shownMoney, 0);
    EXPECT_FALSE(money.panelActive);
    party.battleMoney = 90;
    for (int k = 1; k <= 3; ++k) {
        money.Update();
        EXPECT_EQ(money.shownMoney, k) << "a gap below 180 moves by one";
    }
    EXPECT_TRUE(money.panelActive);
    party.battleMoney = 18093;
    // From 3 the gap is 18090, and 18090 / 180 in whole numbers is 100.
    money.Update();
    EXPECT_EQ(money.shownMoney, 103) << "18000 away: a hundred at once";
    // The step shrinks with the gap down to one per update, so the end of the count is slow; the
    // bound only keeps a stalled count from looping forever.
    for (int k = 0; k < 3000 && money.shownMoney != 18093; ++k) money.Update();
    EXPECT_EQ(money.shownMoney, 18093);
    EXPECT_TRUE(money.panelActive);
    EXPECT_EQ(money.animation, 130) << "held while the count runs";
    for (int k = 0; k < 9; ++k) money.Update();
    EXPECT_TRUE(money.panelActive) << "fading out over ten frames";
    money.Update();
    EXPECT_FALSE(money.panelActive);
}

// While the change panel shows, the change ring breathes at (1680, 52) at the panel's
// fade: 72 across at rest, a tenth of that on the first frame of the fade-in.
class MoneyDrawTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        SetFrameStep(1);
        party.AddMember(10, 0);
        SetHudParty(&party);
        money.Reset();
    }
    void TearDown() override {
        SetHudParty(nullptr);
        ArchiveFixture::TearDown();
    }
    HudPartyStandIn party;
    CMoneyDisplay money;
};

TEST_F(MoneyDrawTest, TheChangeRingGrowsInWithThePanel) {
    CPrimDrawList* list = CPrimDrawList::Create();
    ASSERT_NE(list, nullptr);
    money.Update();
    party.battleMoney = 18000;
    money.Update();
    ASSERT_TRUE(money.panelActive);
    // Both counters are set by hand so that Draw is checked apart from Update's timing: zero glow
    // is the ring at rest, and animation 1 is a tenth of the fade, 72 * 0.1 = 7.2.
    money.glowCounter = 0;
    money.animation = 1;
    money.Draw(true);
    const auto width = [](const CPrimQuad& q) { return q.corners[2] - q.corners[0]; };
    EXPECT_FALSE(money.ring.outer.IsHidden());
    EXPECT_NEAR(width(money.ring.outer), 7.2f, 0.01f);
    EXPECT_NEAR((money.ring.outer.corners[0] + money.ring.outer.corners[2]) / 2.0f, 1680.0f, 0.01f);
    money.animation = 50;
    money.Draw(true);
    EXPECT_NEAR(width(money.ring.outer), 72.0f, 0.01f);
    // Draw must hide both ring quads itself once the panel is off, or the last drawn ring would
    // stay visible.
    money.panelActive = 0;
    money.Draw(true);
    EXPECT_TRUE(money.ring.outer.IsHidden());
    EXPECT_TRUE(money.ring.inner.IsHidden());
    CPrimDrawList::Destroy();
}

// The first row needs a 64-bit sum: 0x7FFFFFFF twice is 4294967294, which as a 32-bit value would
// be -2 and clamp to 0 instead of 999999. Without a player the result is 0 even though 520 is
// there.
TEST_F(MoneyDisplayTest, TheSumIsTakenWideAndClampedToTheDisplay) {
    const struct {
        std::int64_t saved, earned;
        bool player;
        std::int32_t shown;
    } cases[] = {{0x7FFFFFFF, 0x7FFFFFFF, true, 999999}, {999990, 20, true, 999999}, {-50, 20, true, 0},
                 {500, 20, false, 0},                    {1234, 5, true, 1239}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        party.savedGold = c.saved;
        party.battleMoney = c.earned;
        party.hasPlayer = c.player;
        // Reset lets the next update jump straight to the target, so shown and target can be
        // compared after one step.
        money.Reset();
        money.Update();
        EXPECT_EQ(money.targetMoney, c.shown);
        EXPECT_EQ(money.shownMoney, c.shown);
    }
}

TEST_F(MoneyDisplayTest, TheChainPopsTheDigitsThatChanged) {
    const struct {
        std::int32_t before, after, changed;
    } digits[] = {{109, 110, 2}, {99, 100, 3}, {5, 6, 1}, {0, 2, 1}, {120, 999, 3}, {905, 999, 2}};
    // The count runs from the ones up to the highest digit that differs: 109 to 110 gives 2, 905
    // to 999 also 2 because the hundreds stay the same.
    for (const auto& d : digits) EXPECT_EQ(ChangedChainDigits(d.before, d.after), d.changed) << d.before;

    party.chain = 109;
    money.Update();
    EXPECT_EQ(money.shownChain, 109);
    EXPECT_EQ(money.popTimer, 8);
    party.chain = 110;
    money.Update();
    EXPECT_EQ(money.shownChain, 109) << "no new pop in the first half of the last";
    // The new value has to wait until the running pop of 8 is past its first half; these four
    // updates get it there.
    for (int k = 0; k < 4; ++k) money.Update();
    EXPECT_EQ(money.shownChain, 110);
    EXPECT_EQ(money.changedDigits, 2);
    // The chain shown stops at 999, and eight updates are enough to get past the wait left by the
    // last pop.
    party.chain = 5000;
    for (int k = 0; k < 8; ++k) money.Update();
    EXPECT_EQ(money.shownChain, 999);
    party.members[10].live = false;
    for (int k = 0; k < 8; ++k) money.Update();
    EXPECT_EQ(money.shownChain, 0) << "no chain without a live unit";
}

} // namespace
