// The battle state's notice checks: the party and gauge notices by the play record's
// seen notices, the pop-up dialog of a combat scene and the notice timer.
#include "game/battle/scene/BattleMain.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs one check and returns just the entries it counted, so the -1 filler never reaches a
// comparison. The timer goes in and out by reference, which lets a test carry it from one step to
// the next.
std::vector<std::int32_t> NoticesOf(const SBattleNoticeInputs& in, std::int32_t& timer, std::int32_t frameStep = 1) {
    std::int32_t out[3] = {-1, -1, -1};
    const std::uint32_t count = CollectBattleNotices(in, frameStep, timer, out);
    return std::vector<std::int32_t>(out, out + count);
}

// Inputs under which no gauge condition refuses: level 1, a scenario other than 5, a player
// present. Tests change single fields from here.
SBattleNoticeInputs GaugeUnlocked() {
    SBattleNoticeInputs in;
    in.gaugeNoticeLevel = 1;
    in.scenario = 2;
    in.playerPresent = true;
    return in;
}

TEST(BattleNotices, ThePartyNoticeComesOnceTwoStandAndTheCombatPopupIsDone) {
    struct SCase {
        bool combat, popupPending;
        std::uint32_t party;
        std::uint64_t seen;
        bool posted;
    } cases[] = {
        {true, false, 2, 0, true},
        {true, false, 1, 0, false},
        {true, true, 3, 0, false},      // the pop-up dialog first
        {false, true, 2, 0, true},      // no pop-up in a non-combat scene
        {true, false, 2, 1u << 4, false}, // seen
    };
    for (const SCase& c : cases) {
        SBattleNoticeInputs in;
        in.combat = c.combat;
        in.popupPending = c.popupPending;
        in.partyCount = c.party;
        in.seenNotices = c.seen;
        std::int32_t timer = -1;
        EXPECT_EQ(NoticesOf(in, timer), c.posted ? std::vector<std::int32_t>{4} : std::vector<std::int32_t>{})
            << c.combat << c.popupPending << c.party << c.seen;
        EXPECT_EQ(timer, -1) << "the gauge is locked";
    }
}

TEST(BattleNotices, AFullGaugePostsItsNoticeWhileUnlockedOutsideScenarioFive) {
    std::int32_t timer = -1;
    SBattleNoticeInputs in = GaugeUnlocked();
    in.playerGaugeFull = true;
    EXPECT_EQ(NoticesOf(in, timer), std::vector<std::int32_t>{19});
    // Bit n of the seen mask silences notice n, so bit 19 stops notice 19. Each refusal below is
    // undone before the next is set, so every empty result has a single cause.
    in.seenNotices = 1ull << 19;
    EXPECT_TRUE(NoticesOf(in, timer).empty());
    in.seenNotices = 0;
    in.playerPresent = false;
    EXPECT_TRUE(NoticesOf(in, timer).empty()) << "no unit, no gauge";
    in.playerPresent = true;
    in.scenario = 5;
    EXPECT_TRUE(NoticesOf(in, timer).empty());
    in.scenario = 2;
    in.gaugeNoticeLevel = 0;
    EXPECT_TRUE(NoticesOf(in, timer).empty());
}

TEST(BattleNotices, TheLevelNoticeComesSixtySixtiethsAfterTheGaugeReachesTheUnlockedLevel) {
    std::int32_t timer = -1;
    SBattleNoticeInputs in = GaugeUnlocked();
    in.gaugeNoticeLevel = 2;
    in.playerGaugeLevel = 1;
    EXPECT_TRUE(NoticesOf(in, timer).empty());
    EXPECT_EQ(timer, -1) << "below the unlocked level";
    in.playerGaugeLevel = 2;
    EXPECT_TRUE(NoticesOf(in, timer).empty());
    EXPECT_EQ(timer, 0) << "started";
    // Once started it counts on even when the gauge falls back.
    in.playerGaugeLevel = 0;
    // The starting call left the timer at 0 without adding its own frame step. These 29 calls add
    // 2 each and reach 58; the next one reaches 60, posts notice 18 and puts the timer back to -1.
    for (int step = 1; step < 30; ++step) EXPECT_TRUE(NoticesOf(in, timer, 2).empty()) << step;
    EXPECT_EQ(timer, 58);
    EXPECT_EQ(NoticesOf(in, timer, 2), std::vector<std::int32_t>{18});
    EXPECT_EQ(timer, -1);

    // Seen already: the timer never starts.
    in.playerGaugeLevel = 2;
    in.seenNotices = 1ull << 18;
    EXPECT_TRUE(NoticesOf(in, timer).empty());
    EXPECT_EQ(timer, -1);
    // Seen while it ran: it ends silently.
    timer = 59;
    EXPECT_TRUE(NoticesOf(in, timer).empty());
    EXPECT_EQ(timer, -1);
}

TEST(BattleNotices, SeveralNoticesOfOneStepComeInTheirOrder) {
    // One step short of 60, so the level notice falls due in the same call as the other two. The
    // expected order 4, 19, 18 is the order of posting, not of the numbers, and fills all three
    // places of the output array.
    std::int32_t timer = 59;
    SBattleNoticeInputs in = GaugeUnlocked();
    in.partyCount = 2;
    in.playerGaugeFull = true;
    EXPECT_EQ(NoticesOf(in, timer), (std::vector<std::int32_t>{4, 19, 18}));
}

} // namespace
