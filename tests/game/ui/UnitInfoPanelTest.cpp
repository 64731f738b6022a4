#include "game/data/GameParameterBlocks.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/Curves2D.h"
#include "game/ui/hud/FeaturedGauges.h"
#include "game/ui/hud/PartyCallout.h"
#include "game/ui/hud/UnitInfoPanel.h"
#include "source/system/FrameStep.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tests/game/ui/HudPartyStandIn.h"
#include "tests/game/ui/QueryFixture.h"
#include "game/data/CharacterFixData.h"
#include "game/ui/prim/PrimDrawList.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(LaggingGauge, ADrainStepIsHalfAFrameOverTheDivisorAndWholeWithoutAMaximum) {
    SetFrameStep(2);
    EXPECT_FLOAT_EQ(StepFraction(100, 220.0f), 1.0f / 220.0f);
    SetFrameStep(1);
    EXPECT_FLOAT_EQ(StepFraction(100, 136.0f), 0.5f / 136.0f);
    EXPECT_FLOAT_EQ(StepFraction(0, 220.0f), 1.0f);
    EXPECT_FLOAT_EQ(StepFraction(-5, 220.0f), 1.0f);
    SetFrameStep(2);
    EXPECT_FLOAT_EQ(StepFraction(100, 0.0f), 1.0f) << "no divisor: the half frame step itself";
    EXPECT_FLOAT_EQ(StepFraction(100, -3.0f), 1.0f);
    // The frame step is global, so it is put back to the 1 that the tests below count on.
    SetFrameStep(1);
}

TEST(LaggingGauge, DamageDropsTheFrontAtOnceAndTheTrailFollowsAfterItsHold) {
    SetFrameStep(1);
    SLaggingGauge g;
    // The gauge has to be restarted with the current value first; a drop is found by comparison
    // with the value last seen.
    RestartLaggingGauge(g, 100, 1.0f);
    StepLaggingGauge(g, 100, 100, 220.0f, true);
    EXPECT_FLOAT_EQ(g.lag, 1.0f);
    // The loss of 40 moves the front to 0.6 within this update, while the trail stays at 1 and
    // gets a hold of 80 updates.
    EXPECT_FLOAT_EQ(StepLaggingGauge(g, 60, 100, 220.0f, true), 0.6f);
    EXPECT_FLOAT_EQ(g.fill, 0.6f);
    EXPECT_FLOAT_EQ(g.lag, 1.0f);
    EXPECT_EQ(g.hold, 80);
    for (int k = 1; k < 80; ++k) StepLaggingGauge(g, 60, 100, 220.0f, true);
    EXPECT_FLOAT_EQ(g.lag, 1.0f) << "held for 79 more updates";
    StepLaggingGauge(g, 60, 100, 220.0f, true);
    EXPECT_NEAR(g.lag, 1.0f - 1.0f / 440.0f, 1e-6f) << "the 80th update drains";
    // The gap of 0.4 takes about 176 steps of 1/440, so 200 updates are enough, and the trail
    // stops at the front instead of passing it.
    for (int k = 0; k < 200; ++k) StepLaggingGauge(g, 60, 100, 220.0f, true);
    EXPECT_FLOAT_EQ(g.lag, 0.6f);
    EXPECT_EQ(g.draining, 0u);
    EXPECT_FLOAT_EQ(ShownGaugeLag(g, 0.6f, true), 0.6f);
}

// The drain step is 0.5 / 220 = 1/440, so healing moves the front by 5/440. The stored trail stays
// at 0.5, but what is shown is never behind the front.
TEST(LaggingGauge, AHealGrowsTheFrontInAtFiveTimesTheDrainAndTheTrailShowsTheFront) {
    SetFrameStep(1);
    SLaggingGauge g;
    RestartLaggingGauge(g, 50, 0.5f);
    StepLaggingGauge(g, 100, 100, 220.0f, true);
    EXPECT_NEAR(g.fill, 0.5f + 5.0f / 440.0f, 1e-6f);
    EXPECT_FLOAT_EQ(g.lag, 0.5f);
    EXPECT_FLOAT_EQ(ShownGaugeLag(g, 1.0f, true), g.fill) << "the trail is not behind the growing front";
    // With the first update this makes 43 of the 44 steps needed, just short of full; the next
    // three go past 44 and are cut off at 1.
    for (int k = 0; k < 42; ++k) StepLaggingGauge(g, 100, 100, 220.0f, true);
    EXPECT_LT(g.fill, 1.0f);
    for (int k = 0; k < 3; ++k) StepLaggingGauge(g, 100, 100, 220.0f, true);
    EXPECT_FLOAT_EQ(g.fill, 1.0f) << "44 steps of 5/440 cover the half";
}

// A maximum of 0 must not be divided by; the ratio is 0 whatever the last argument says.
TEST(LaggingGauge, AUnitWithoutMaximumShowsAnEmptyGauge) {
    SLaggingGauge g;
    EXPECT_FLOAT_EQ(StepLaggingGauge(g, 30, 0, 220.0f, true), 0.0f);
    EXPECT_FLOAT_EQ(g.fill, 0.0f);
    EXPECT_FLOAT_EQ(StepLaggingGauge(g, 30, 0, 220.0f, false), 0.0f);
}

// The base's reset puts the display at the origin, opaque, on no unit (536); the
// leader's own reset keeps what the three setters stored.
TEST(InfoDisplays, TheBaseResetShowsNoUnitAndTheLeadersResetKeepsTheSetters) {
    auto npc = std::make_unique<CNpcInfoDisp>();
    auto player = std::make_unique<CPlayerInfoDisp>();
    // The setters belong to the base, so one loop covers both kinds. The resets below are called
    // through the concrete types, since they behave differently.
    for (CInfoDispBase* d : {static_cast<CInfoDispBase*>(npc.get()), static_cast<CInfoDispBase*>(player.get())}) {
        d->SetPosition(300.0f, -12.5f);
        d->SetAlpha(40);
        d->SetUnit(7);
        EXPECT_EQ(d->GetUnit(), 7u);
        EXPECT_FLOAT_EQ(d->position[0], 300.0f);
        EXPECT_FLOAT_EQ(d->position[1], -12.5f);
        EXPECT_EQ(d->alpha, 40u);
    }
    npc->Reset();
    EXPECT_EQ(npc->GetUnit(), 536u);
    EXPECT_EQ(npc->alpha, 255u);
    EXPECT_FLOAT_EQ(npc->position[0], 0.0f);
    EXPECT_FLOAT_EQ(npc->position[1], 0.0f);
    // 7, 40 and the position must survive, so a caller has to set a new unit itself after this
    // reset.
    player->Reset();
    EXPECT_EQ(player->GetUnit(), 7u);
    EXPECT_EQ(player->alpha, 40u);
    EXPECT_FLOAT_EQ(player->position[0], 300.0f);
}

// The outgoing display sinks 5 a step and fades over 18 steps: at 7 it is at 672 + 35 = 707 with
// alpha 156. The incoming one waits until step 6, then covers 130 in 15 steps and gains 17 alpha
// in each, reaching 672 and 255 at step 21.
TEST(PartySwitchPoses, PlayerDisplaysFollowTheStepTable) {
    struct Case {
        std::int32_t t;
        float outY;
        std::int32_t outAlpha;
        float inY;
        std::int32_t inAlpha;
    } cases[] = {
        {0, 672.0f, 255, 542.0f, 0},         {6, 702.0f, 170, 542.0f, 0},
        {7, 707.0f, 156, 550.6667f, 17},     {14, 742.0f, 57, 611.3333f, 136},
        {15, 747.0f, 43, 620.0f, 153},       {18, 762.0f, 0, 646.0f, 204},
        {21, 762.0f, 0, 672.0f, 255},        {27, 762.0f, 0, 672.0f, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const SSwitchPose out = OutgoingPlayerPose(c.t), in = IncomingPlayerPose(c.t);
        EXPECT_EQ(out.alpha, c.outAlpha);
        EXPECT_EQ(in.alpha, c.inAlpha);
        EXPECT_NEAR(in.y, c.inY, 1e-3f);
        // Once faded out, the outgoing display's height no longer matters and is left unchecked.
        if (c.outAlpha > 0) {
            EXPECT_NEAR(out.y, c.outY, 1e-3f);
        }
    }
}

// The rows lie 96 apart at 540, 444 and 348. Until step 14 the displays slide down by 9.375 a
// step, displays 1 and 2 stopping at the row below, while display 0 slides on and fades out. From
// step 15 they are home; display 2 alone comes in from the left, 5 a step from x = 16, gaining a
// ninth of its alpha each time (28 at step 15, 255 at step 23).
TEST(PartySwitchPoses, PartyDisplaysSlideFadeAndReturnHome) {
    struct Case {
        std::uint32_t index;
        std::int32_t t;
        float x, y;
        // -1 stands for a pose that gives no alpha, for displays that just slide.
        std::int32_t alpha;
        bool home;
    } cases[] = {
        {0, 0, 56, 540, 127, false},     {0, 3, 56, 568.125f, 127, false}, {0, 6, 56, 596.25f, 31, false},
        {0, 7, 56, 605.625f, 0, false},  {0, 14, 56, 671.25f, 0, false},   {0, 15, 56, 540, 255, true},
        {1, 6, 56, 500.25f, -1, false},  {1, 14, 56, 540, -1, false},      {1, 15, 56, 444, 255, true},
        {2, 14, 56, 444, -1, false},     {2, 15, 16, 348, 28, true},       {2, 18, 31, 348, 113, true},
        {2, 22, 51, 348, 226, true},     {2, 23, 56, 348, 255, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " at " << c.t);
        const SPartySwitchPose p = PartyDisplayPose(c.index, c.t);
        EXPECT_NEAR(p.x, c.x, 1e-3f);
        EXPECT_NEAR(p.y, c.y, 1e-3f);
        EXPECT_EQ(p.alpha, c.alpha);
        EXPECT_EQ(p.home, c.home);
    }
    // From step 3 to step 11 the banner rises by 70 while its height factor grows from 0 to 1.5;
    // step 7 is half way in both. Step 19 is half way back.
    const struct {
        std::int32_t t;
        float y, factor;
    } banner[] = {{0, 732, 1}, {3, 732, 0}, {7, 697, 0.75f}, {11, 662, 1.5f}, {19, 697, 0.75f}, {27, 732, 1}};
    for (const auto& b : banner) {
        SCOPED_TRACE(b.t);
        EXPECT_FLOAT_EQ(SwitchBannerPose(b.t, 72.0f).y, b.y);
        EXPECT_FLOAT_EQ(SwitchBannerPose(b.t, 72.0f).heightFactor, b.factor);
    }
}

class UnitInfoPanelTest : public ArchiveFixture {
protected:
    // Units 10 to 13 take places 0 to 3 with family ids 0 to 3, so a test can tell unit, place and
    // family apart.
    void SetUp() override {
        ArchiveFixture::SetUp();
        SetFrameStep(1);
        GameParameterBlocks::Create();
        auto* block = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(3));
        ASSERT_NE(block, nullptr);
        block[0] = 50; // caution at half or below
        block[1] = 25; // danger at a quarter or below
        for (std::uint32_t i = 0; i < 4; ++i) party.AddMember(10 + i, static_cast<std::int32_t>(i));
        SetHudParty(&party);
    }
    // The HUD holds a pointer to the fixture's party, which has to be taken back before the
    // fixture is gone.
    void TearDown() override {
        SetHudParty(nullptr);
        GameParameterBlocks::Destroy();
        ArchiveFixture::TearDown();
    }
    HudPartyStandIn party;
    CUnitInfoPanel panel;
};

// Counting starts at the place after the controlled one and wraps: with place 2 controlled the
// others are 13, 10 and 11.
TEST_F(UnitInfoPanelTest, OtherMembersRunFromTheControlledPlaceAndSkipEmptyOnes) {
    EXPECT_EQ(CUnitInfoPanel::GetOtherPartyMember(0), 11u);
    EXPECT_EQ(CUnitInfoPanel::GetOtherPartyMember(2), 13u);
    party.controlledIndex = 2;
    EXPECT_EQ(CUnitInfoPanel::GetOtherPartyMember(0), 13u);
    EXPECT_EQ(CUnitInfoPanel::GetOtherPartyMember(1), 10u);
    EXPECT_EQ(CUnitInfoPanel::GetOtherPartyMember(2), 11u);
    const struct {
        std::uint32_t members;
        std::uint32_t expected[3];
    } sizes[] = {{2, {11, kHudNoUnit, kHudNoUnit}}, {3, {11, 12, kHudNoUnit}}, {4, {11, 12, 13}}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.members);
        party.controlledIndex = 0;
        for (std::uint32_t slot = 0; slot < 4; ++slot) party.partySlots[slot] = slot < s.members ? 10 + slot : kHudNoUnit;
        panel.Init();
        // Init already assigns the units; whether a display is visible is settled by the Update
        // that follows.
        for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(panel.party[i].GetUnit(), s.expected[i]);
        panel.Update();
        for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(panel.party[i].visible, s.expected[i] != kHudNoUnit);
    }
    party.partySlots[1] = kHudNoUnit;
    EXPECT_EQ(CUnitInfoPanel::GetOtherPartyMember(0), 12u) << "a place without a unit is skipped";
}

TEST_F(UnitInfoPanelTest, ASwitchSwapsTheDisplaysAndEndsHomeWithTheSwitchSound) {
    panel.Init();
    panel.Update();
    // The party has to name the new controlled member before the switch starts, because the panel
    // reads the incoming unit from it.
    party.controlledIndex = 1;
    party.controlled = 11;
    panel.StartPartySwitch();
    // The switch takes 50 updates, steps 0 to 49. The old unit moves to player display 1 and the
    // new one starts invisible in display 0.
    EXPECT_EQ(panel.switchCountdown, 50);
    EXPECT_EQ(panel.players[1].GetUnit(), 10u);
    EXPECT_EQ(panel.players[0].GetUnit(), 11u);
    EXPECT_EQ(panel.players[0].alpha, 0u);
    EXPECT_TRUE(panel.players[0].switchHiding && panel.players[1].switchHiding);
    EXPECT_EQ(panel.party[0].GetUnit(), 11u) << "the incoming member leaves the party row";
    // The other members after place 1 are 12, 13, 10; display i took member (i + 2) mod 3.
    EXPECT_EQ(panel.party[1].GetUnit(), 12u);
    EXPECT_EQ(panel.party[2].GetUnit(), 13u);

    // Display 0 still shows unit 11 on its way out, at 540 + 7 x 9.375 = 605.625.
    for (int k = 0; k < 8; ++k) panel.Update(); // steps t = 0..7
    EXPECT_EQ(panel.party[0].alpha, 0u) << "faded out by step 7";
    EXPECT_FLOAT_EQ(panel.party[0].position[1], 605.625f);
    for (int k = 8; k < 16; ++k) panel.Update(); // to t = 15
    EXPECT_EQ(panel.party[0].alpha, 255u);
    EXPECT_EQ(panel.party[0].GetUnit(), 12u) << "home with its own member from step 15";
    EXPECT_TRUE(party.sounds.empty());
    // These updates finish the 50. The sound comes once, at the end, from the actor of the member
    // now controlled.
    for (int k = 16; k < 50; ++k) panel.Update();
    EXPECT_EQ(panel.switchCountdown, 0);
    EXPECT_FALSE(panel.players[0].switchHiding || panel.players[1].switchHiding);
    EXPECT_EQ(panel.players[0].alpha, 255u);
    EXPECT_EQ(panel.players[1].alpha, 0u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(panel.party[i].GetUnit(), CUnitInfoPanel::GetOtherPartyMember(i));
        EXPECT_FLOAT_EQ(panel.party[i].position[0], 56.0f);
        EXPECT_FLOAT_EQ(panel.party[i].position[1], 348.0f + 96.0f * static_cast<float>(2 - i));
    }
    ASSERT_EQ(party.sounds.size(), 1u);
    EXPECT_EQ(party.sounds[0].first, 132u);
    EXPECT_EQ(party.sounds[0].second, party.members[11].actor);
}

// The experience gauge counts up a sixteenth of the gap an update (at least 1), never
// from below where the level starts, and fills by the level's span; a newly full
// special gauge flashes its ring shrinking in and brightening.
TEST_F(UnitInfoPanelTest, TheExperienceCountsUpOverTheLevelsSpanAndAFullGaugeFlashes) {
    CGrowFixData growth;
    growth.Reset();
    // Level n starts at n x 1000, so level 10 runs from 10000 to 11000.
    for (std::int32_t level = 1; level <= 99; ++level) growth.rows[level].exp = static_cast<std::uint32_t>(level * 1000);
    querytest::AddFixtureGrowth(0, growth);
    party.members[10].experience = 10000; // where level 10 starts
    panel.Init();
    panel.Update();
    CPlayerInfoDisp& own = panel.players[0];
    EXPECT_EQ(own.shownExp, 10000) << "a new unit shows its own at once";
    party.members[10].experience = 10800;
    // The gap is divided by 16 and cut to a whole number: 800 gives 50, 750 gives 46, 704 gives 44
    // and 660 gives 41.
    const std::int32_t expected[] = {10050, 10096, 10140, 10181};
    for (std::int32_t shown : expected) {
        panel.Update();
        EXPECT_EQ(own.shownExp, shown);
    }
    own.shownExp = 5000;
    panel.Update();
    EXPECT_EQ(own.shownExp, 10050) << "lifted to the level's start, then a sixteenth of 800";
    // A gap of 3 gives 0 when divided by 16, so the minimum step of 1 has to carry the count to
    // the end.
    own.shownExp = 10797;
    for (std::int32_t shown : {10798, 10799, 10800, 10800}) {
        panel.Update();
        EXPECT_EQ(own.shownExp, shown) << "a step of at least 1, never past";
    }
    EXPECT_FLOAT_EQ(ExperienceFraction(0, 10, 10800), 0.8f);
    EXPECT_FLOAT_EQ(ExperienceFraction(0, 10, 11500), 1.0f) << "past the next level's start";
    // The last level has no next one to fill towards, so the gauge is full whatever the
    // experience.
    EXPECT_FLOAT_EQ(ExperienceFraction(0, 99, 0), 1.0f);
    EXPECT_FLOAT_EQ(ExperienceFraction(0, 10, 9000), 0.0f);

    CPrimDrawList* list = CPrimDrawList::Create();
    ASSERT_NE(list, nullptr);
    own.flashTimer = 15; // half way
    own.Draw();
    const CPrimQuad& ring = own.extra.flash;
    EXPECT_FALSE(ring.IsHidden());
    // 72 x 5 x (0.2 + 0.8 x 0.5) = 216 across; alpha 0.7 x 255 x 0.5.
    EXPECT_NEAR(ring.corners[2] - ring.corners[0], 216.0f, 0.01f);
    EXPECT_EQ(ring.colors[0].a, 89);
    EXPECT_FALSE(own.extra.expFill.IsHidden());
    // The fill follows the shown count, by now 10800, which is 0.8 of the level's span and of the
    // 206 wide gauge.
    EXPECT_NEAR(own.extra.expFill.rect[2] - own.extra.expFill.rect[0], 206.0f * 0.8f, 0.01f);
    party.controlled = 11; // the display still shows unit 10
    own.flashTimer = -1;
    own.Draw();
    EXPECT_TRUE(own.extra.expFill.IsHidden()) << "only player 0's unit shows its experience";
    EXPECT_TRUE(own.extra.flash.IsHidden());
    CPrimDrawList::Destroy();
    // The growth rows were registered outside the fixture, so its tear-down is not relied on to
    // drop them.
    CAllGrowFixData::Destroy();
}

// The states rank from 0 for healthy through 1 and 2 for caution and danger to 3 for down. A voice
// needs both a rise and an arrival at 2 or 3, so going from 3 back to 2 is silent, as is the step
// into caution.
TEST_F(UnitInfoPanelTest, PinchVoicesOnlyWhenTheStateWorsensIntoDangerOrDown) {
    panel.Init();
    party.members[12].hp = 20; // danger from the start: unset before, so no voice
    panel.Update();
    EXPECT_EQ(panel.pinch[0], 0);
    EXPECT_EQ(panel.pinch[2], 2);
    EXPECT_TRUE(party.voices.empty());
    const struct {
        std::int32_t hp;
        std::int32_t state;
        bool voice;
    } steps[] = {{40, 1, false}, {25, 2, true}, {60, 0, false}, {10, 2, true}, {0, 3, true}, {10, 2, false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.hp);
        // Cleared before the update so that the count below belongs to this step alone.
        party.voices.clear();
        party.members[10].hp = s.hp;
        panel.Update();
        EXPECT_EQ(panel.pinch[0], s.state);
        ASSERT_EQ(party.voices.size(), s.voice ? 1u : 0u);
        if (s.voice) {
            // Danger asks for voice kind 15 and down for 16.
            EXPECT_EQ(party.voices[0].kind, static_cast<std::uint32_t>(s.state) + 13);
            EXPECT_EQ(party.voices[0].familyId, 0);
            EXPECT_EQ(party.voices[0].partner, kHudNoUnit);
        }
    }
    party.members[13].live = false;
    panel.Update();
    EXPECT_EQ(panel.pinch[3], -1) << "a place without a live unit is unset";
}

TEST_F(UnitInfoPanelTest, ConditionIconsFillTheirListsAndRotate) {
    party.members[10].conditions = {5, 1, 6, 9, 0, 4};
    UnitStatusRecord r;
    // Categories 0 and 1 go to the first list, 4 and 5 to the second and 6 to the third, in the
    // order they occur; 9 goes to none. A -1 ends a list. The three numbers are counters, each
    // taken modulo its list's length to choose the icon the rotation starts with.
    CollectStatusIcons(r, 10, 7, 3, -4, false);
    EXPECT_EQ(r.statusRing[0][0], 1);
    EXPECT_EQ(r.statusRing[0][1], 0);
    EXPECT_EQ(r.statusRing[0][2], -1);
    EXPECT_EQ(r.statusRing[1][0], 5);
    EXPECT_EQ(r.statusRing[1][1], 4);
    EXPECT_EQ(r.statusRing[2][0], 6);
    EXPECT_EQ(r.ringStart[0], 1) << "7 mod 2";
    EXPECT_EQ(r.ringStart[1], 1) << "3 mod 2";
    EXPECT_EQ(r.ringStart[2], 0) << "one entry";
    CollectStatusIcons(r, 10, -1, 0, 0, true);
    EXPECT_EQ(r.statusRing[0][4], 4) << "party mode keeps every category 0..6 in the first list";
    EXPECT_EQ(r.ringStart[0], 0) << "a negative counter";
    EXPECT_EQ(r.ringStart[1], -1) << "an empty list";
    // 536 is no unit, so the lists come out empty and the start is -1.
    CollectStatusIcons(r, 536, 0, 0, 0, false);
    EXPECT_EQ(r.ringStart[0], -1);
}

TEST_F(UnitInfoPanelTest, TheCalloutFlagsMembersHidesTheirNamesAndEndsWithItsTime) {
    CPartyCallout callout;
    callout.StartPartyCallout();
    EXPECT_FALSE(callout.active) << "nobody carries the flag";
    // Member 13 carries the flag as well but has no hit points left, so it tests the exclusion and
    // not a missing flag.
    party.members[10].calloutFlag = party.members[12].calloutFlag = true;
    party.members[13].calloutFlag = true;
    party.members[13].hp = 0;
    callout.StartPartyCallout();
    ASSERT_TRUE(callout.active);
    EXPECT_TRUE(callout.IsPartySlotCalledOut(0));
    EXPECT_FALSE(callout.IsPartySlotCalledOut(1));
    EXPECT_TRUE(callout.IsPartySlotCalledOut(2));
    EXPECT_FALSE(callout.IsPartySlotCalledOut(3)) << "a member who is down is not called out";
    EXPECT_FALSE(callout.IsPartySlotCalledOut(4));
    // 160 updates of 2 frames reach 320. The names come back there, while the callout itself needs
    // one more update to end.
    for (int k = 0; k < 160; ++k) callout.Update(2.0f);
    EXPECT_FLOAT_EQ(callout.timer, 320.0f);
    EXPECT_FALSE(callout.IsPartySlotCalledOut(0)) << "the names return at 320 frames";
    callout.Update(2.0f);
    EXPECT_FALSE(callout.active) << "no jingle plays without a music manager";
}

// The sound observer is a plain function without a context argument, so what it hears has to go
// into a variable at this scope.
std::vector<std::uint32_t> g_gaugeSounds;
void HearGauge(std::uint32_t id) { g_gaugeSounds.push_back(id); }

TEST_F(UnitInfoPanelTest, TheGuestsGaugeWarnsWhenItFallsBelowTheWarningAndWaitsItsInterval) {
    auto* block = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(3));
    block[18] = 30; // warn below 30 %
    block[19] = 5;  // at most every 5 seconds
    HudPartyMember& guest = party.members[20];
    guest.live = true;
    guest.familyId = 30;
    guest.hp = guest.maxHp = 100;
    party.featuredAlly = 20;
    g_gaugeSounds.clear();
    SetFixedSoundObserver(HearGauge);
    CAllyFeaturedGauge g;
    // 28 is the first value below 30 % and gives the caution. 20 follows one update later, inside
    // the interval, and raises nothing new.
    const struct {
        std::int32_t hp;
        bool caution, danger;
    } steps[] = {{100, false, false}, {40, false, false}, {28, true, false}, {20, true, false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.hp);
        guest.hp = s.hp;
        g.Update(1.0f / 60.0f);
        EXPECT_TRUE(g.visible);
        EXPECT_EQ(g.cautionLeft > 0.0f, s.caution);
        EXPECT_EQ(g.dangerLeft > 0.0f, s.danger);
    }
    EXPECT_EQ(g_gaugeSounds, (std::vector<std::uint32_t>{42})) << "one warning within the interval";
    // 5 seconds at 60 updates a second make 300, and one update has passed since the warning.
    EXPECT_EQ(g.coolDown, 299);
    // Runs the rest of the interval down to 0, so the next update may warn again; at 10 hit points
    // that warning is the danger one.
    for (int k = 0; k < 299; ++k) g.Update(1.0f / 60.0f);
    guest.hp = 10;
    g.Update(1.0f / 60.0f);
    EXPECT_GT(g.dangerLeft, 0.0f);
    EXPECT_FLOAT_EQ(g.cautionLeft, 0.0f);
    EXPECT_EQ(g_gaugeSounds.size(), 2u);
    // The observer outlives the test unless it is removed.
    SetFixedSoundObserver(nullptr);
    guest.partyMember = true;
    g.Update(1.0f / 60.0f);
    EXPECT_FALSE(g.visible) << "a party member is not featured";

    CEnemyFeaturedGauge e;
    // The same unit 20 now serves as the enemy; its 10 of 100 hit points give the ratio of 0.1
    // below.
    party.featuredEnemy = 20;
    e.Update();
    EXPECT_EQ(e.shownUnit, kHudNoUnit) << "only while the player is near it";
    party.nearEnemy = true;
    e.Update();
    EXPECT_EQ(e.shownUnit, 20u);
    EXPECT_FLOAT_EQ(e.hpRatio, 0.1f);
}

// The sign fades in from 30 to 40 while y runs from 110 to -70, 18 a frame, so 35 is half way at
// 20. It settles at 0 by 58.
TEST(PartyCalloutPoses, SignAndGlowFollowTheirRamps) {
    const struct {
        float t, alpha, y;
    } sign[] = {{30, 0, 110}, {35, 0.5f, 20}, {40, 1, -70}, {44.5f, 1, -30}, {58, 1, 0}, {200, 1, 0}, {270, 1.0f / 3.0f, 0},
                {276, 0, 0}};
    for (const auto& s : sign) {
        SCOPED_TRACE(s.t);
        EXPECT_NEAR(CalloutSignPose(s.t).alpha, s.alpha, 1e-5f);
        // While the sign is invisible its height is not part of the contract.
        if (s.alpha > 0) {
            EXPECT_NEAR(CalloutSignPose(s.t).y, s.y, 1e-4f);
        }
    }
    // The glow is full at 89, half at 131.75 and full again at 174.5. Towards the end it flattens
    // and widens, to 3.5 times the width and a tenth of the height at 270; once faded out, at 280,
    // both factors are back at 1.
    const struct {
        float t, alpha, width, height;
    } glow[] = {{30, 0, 1, 1}, {59.5f, 29.0f / 59.0f, 1, 1}, {89, 1, 1, 1},   {131.75f, 0.5f, 1, 1},
                {174.5f, 1, 1, 1}, {262, 1, 1, 0.64f},  {270, 0.5f, 3.5f, 0.1f}, {280, 0, 1, 1}};
    for (const auto& g : glow) {
        SCOPED_TRACE(g.t);
        const SCalloutGlowPose p = CalloutGlowPose(g.t);
        EXPECT_NEAR(p.alpha, g.alpha, 1e-4f);
        EXPECT_NEAR(p.width, g.width, 1e-4f);
        EXPECT_NEAR(p.height, g.height, 1e-4f);
    }
}

} // namespace
