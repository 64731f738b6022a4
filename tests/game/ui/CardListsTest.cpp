#include "game/ui/hud/CardLists.h"

#include "game/battle/BattleEnv.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"
#include "tests/game/ui/HudPartyStandIn.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CardListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A frame step of 1 makes each Step call count as one frame, which the loops of 298 and
        // 119 calls below depend on.
        SetFrameStep(1);
        // Bits 0 and 9 together show both strips; with bit 9 alone only the command strip is
        // shown, as the last test checks.
        party.options = 1u | (1u << 9);
        for (std::uint32_t i = 0; i < 3; ++i) {
            SHudCard card;
            card.kind = 1;
            card.monsterId = static_cast<std::int32_t>(i);
            party.cards.push_back(card);
        }
        SetHudParty(&party);
        monsters->Init();
        monsters->SetAllowed(true);
        commands->Init();
        commands->SetAllowed(true);
    }
    // The global points at the party member of this fixture, so it is cleared before that member
    // is destroyed.
    void TearDown() override { SetHudParty(nullptr); }
    // One update after a draw, as the running HUD gives input.
    void Press(std::uint32_t repeat, std::uint32_t pressed) {
        // 2 is the value Draw leaves behind; without it Step would ignore the buttons.
        monsters->keepAlive = 2;
        monsters->Step(repeat, pressed);
    }
    HudPartyStandIn party;
    std::unique_ptr<CMonsterCardList> monsters = std::make_unique<CMonsterCardList>();
    std::unique_ptr<CCommandCardList> commands = std::make_unique<CCommandCardList>();
};

TEST_F(CardListsTest, HoldingStopsAtTheEndsAndOnlyAFreshPressWraps) {
    // The strip has three cards, so the ends are 0 and 2. A held button comes in through repeat
    // alone and stays at an end, while a fresh press sets both masks and wraps. In the last row
    // cursor 7 is taken as 0, and one step right gives 1.
    const struct {
        std::int32_t from;
        std::uint32_t repeat, pressed;
        std::int32_t to;
    } moves[] = {{0, kButtonLeft, 0, 0},          {0, kButtonLeft, kButtonLeft, 2}, {2, kButtonRight, 0, 2},
                 {2, kButtonRight, kButtonRight, 0}, {1, kButtonLeft, 0, 0},          {1, kButtonRight, 0, 2},
                 {7, kButtonRight, 0, 1}}; // a cursor outside the list counts as the first card
    for (const auto& m : moves) {
        SCOPED_TRACE(testing::Message() << m.from << " " << m.repeat << " " << m.pressed);
        // Each row sets the cursor itself, so no move depends on the result of the one before.
        party.cardCursor = m.from;
        Press(m.repeat, m.pressed);
        EXPECT_EQ(party.cardCursor, m.to);
    }
}

TEST_F(CardListsTest, InputNeedsARecentDrawAndTheStripShown) {
    party.cardCursor = 0;
    monsters->Step(kButtonRight, kButtonRight);
    EXPECT_EQ(party.cardCursor, 0) << "no draw yet";
    monsters->Draw();
    EXPECT_EQ(monsters->keepAlive, 2);
    monsters->Step(kButtonRight, kButtonRight);
    EXPECT_EQ(party.cardCursor, 1);
    party.options = 0;
    Press(kButtonRight, kButtonRight);
    EXPECT_EQ(party.cardCursor, 1) << "hidden by the display option";
    EXPECT_EQ(monsters->shown, 0);
}

TEST_F(CardListsTest, AUsedCardBlocksForThreeHundredFramesAndMovingClearsMarks) {
    Press(kButtonUp, kButtonUp);
    ASSERT_EQ(party.cardRequests.size(), 1u);
    // These 298 frames fall inside the cool-down begun by the first use. Two more presses complete
    // the 300 and yield the second request, which also shows that a held button is enough to use a
    // card again.
    for (int k = 0; k < 298; ++k) Press(kButtonUp, 0);
    EXPECT_EQ(party.cardRequests.size(), 1u) << "pressing again within 300 frames does nothing";
    Press(kButtonUp, 0);
    Press(kButtonUp, 0);
    EXPECT_EQ(party.cardRequests.size(), 2u);

    // The second use started a new cool-down; it is cleared by hand so that the marking steps need
    // not wait it out.
    monsters->coolDown = 0;
    Press(kButtonDown, kButtonDown);
    EXPECT_EQ(party.cards[0].marked, 1);
    party.cards[2].marked = 1;
    Press(kButtonRight, kButtonRight);
    EXPECT_EQ(party.cards[0].marked, 0);
    EXPECT_EQ(party.cards[2].marked, 0) << "a cursor change clears every mark";
    // The move right has put the cursor on card 1, so this is the card the next Up acts on.
    party.cards[1].marked = 1;
    Press(kButtonUp, kButtonUp);
    EXPECT_EQ(party.cards[1].marked, 0) << "up on a marked card only clears its mark";
    EXPECT_EQ(party.cardRequests.size(), 2u);
}

TEST_F(CardListsTest, ADefeatedCompanionKeepsItsMarkForTwoSecondsAndTheRingWraps) {
    // 536 stands for no unit: adding it leaves the ring index alone, and an expired entry goes
    // back to it.
    monsters->AddDefeatedUnit(536);
    EXPECT_EQ(monsters->defeatIndex, 0u) << "no unit";
    monsters->AddDefeatedUnit(40);
    // The mark lasts 120 frames: it is still there after 119 and the next Step removes it.
    for (int k = 0; k < 119; ++k) monsters->Step(0, 0);
    EXPECT_EQ(monsters->defeats[0].unit, 40u);
    monsters->Step(0, 0);
    EXPECT_EQ(monsters->defeats[0].unit, 536u);
    // The first unit moved the index to 1, and 25 more bring it to 26, which is 2 in a ring of 24.
    // The last unit, 124, was therefore written at entry 1. Expiry of the first entry did not move
    // the index back.
    for (std::uint32_t k = 0; k < 25; ++k) monsters->AddDefeatedUnit(100 + k);
    EXPECT_EQ(monsters->defeatIndex, 2u);
    EXPECT_EQ(monsters->defeats[1].unit, 124u);
}

TEST_F(CardListsTest, TheCommandStripCountsOnlyItsLeadingUsableEntries) {
    // Counting stops at the first unusable id: 3, 0 and 9 count, 10 ends the run, and the 4 behind
    // it is not reached.
    for (std::uint32_t id : {3u, 0u, 9u, 10u, 4u}) party.commands.push_back({0, 0, id});
    EXPECT_EQ(CCommandCardList::CountUsable(), 3u);
    commands->SetAllowed(false);
    commands->Step(0, 0);
    EXPECT_EQ(party.commandCursor, 0) << "a hidden strip puts the cursor on the first entry";
    commands->SetAllowed(true);
    commands->keepAlive = 2;
    commands->Step(kButtonLeft, kButtonLeft);
    EXPECT_EQ(party.commandCursor, 2) << "wraps over the three usable entries";
    commands->keepAlive = 2;
    commands->Step(kButtonUp, kButtonUp);
    EXPECT_EQ(party.commandRequests, (std::vector<std::uint32_t>{2}));
    // With no entries at all there is no first one to return to, so the hidden strip leaves the
    // cursor at -1.
    party.commands.clear();
    commands->SetAllowed(false);
    commands->Step(0, 0);
    EXPECT_EQ(party.commandCursor, -1);
}

} // namespace

#include "game/ui/hud/HudSheets.h"
#include "game/ui/prim/PrimDrawList.h"
#include "tests/game/ui/PrimFixture.h"

namespace {

class CardStripCapacityTest : public PrimFixture {};

// The command strip has nine slot objects for a palette of up to 24 entries, the monster
// strip 24 cards within the frame's 24 sockets: what lies beyond is not drawn.
TEST_F(CardStripCapacityTest, NineCommandSlotsAndTheCardsTheFrameHoldsAreDrawn) {
    HudPartyStandIn party;
    party.options = 1u | (1u << 9);
    // The remainder keeps every id between 0 and 9, so all 24 entries are usable and only the
    // number of slots limits what is drawn.
    for (std::uint32_t i = 0; i < 24; ++i) party.commands.push_back({0, 0, i % 10});
    for (std::uint32_t i = 0; i < 30; ++i) {
        SHudCard card;
        card.kind = 1;
        card.monsterId = static_cast<std::int32_t>(i);
        card.width = i < 10 ? 2 : 1;
        party.cards.push_back(card);
    }
    SetHudParty(&party);
    auto commands = std::make_unique<CCommandCardList>();
    commands->Init();
    commands->SetAllowed(true);
    commands->Step(0, 0);
    // The cursor goes to the last of the nine slots, so that the highlight is drawn and counted: 1
    // + 9 + 1 = 11.
    party.commandCursor = 8;
    commands->Step(0, 0);
    commands->Draw();
    // Frame, nine slot cells and the highlight: the tenth usable entry is not drawn.
    EXPECT_EQ(list->Count(), 11u);
    // The queue is emptied so that the monster strip's count starts from zero.
    list->ResetQueue();

    auto monsters = std::make_unique<CMonsterCardList>();
    monsters->Init();
    monsters->SetAllowed(true);
    monsters->Step(0, 0);
    monsters->Draw();
    // Ten cards of two cells and four of one fill the 24 sockets: the frame, 14 cells and
    // 14 cards, the cursor on the first.
    EXPECT_EQ(list->Count(), 1u + 14u + 14u + 1u);
    list->ResetQueue();
    // The party is local to this test, so the global pointer must not outlive it.
    SetHudParty(nullptr);
}

} // namespace


namespace {

TEST_F(CardListsTest, AStripIsUsableOnlyShownAndWhileNothingBlocksItsInput) {
    EXPECT_FALSE(monsters->IsMonsterCardListUsable()) << "not shown before its first update";
    // Whether a strip is shown is worked out by Update, so each change of the display option below
    // needs another Update before it is checked. The battle flag takes effect without one.
    monsters->Update();
    commands->Update();
    EXPECT_TRUE(monsters->IsMonsterCardListUsable());
    EXPECT_TRUE(commands->IsCommandCardListUsable());
    CBattleEnv env;
    CBattleEnv::SetInstance(&env);
    env.SetFlags(1ull << 8); // the battle switches card input off
    EXPECT_FALSE(monsters->IsMonsterCardListUsable());
    EXPECT_FALSE(commands->IsCommandCardListUsable());
    // The environment is a local object and its flag would go on blocking input, so it is
    // withdrawn before the option is tested.
    CBattleEnv::SetInstance(nullptr);
    party.options = 1u << 9; // the display option shows the command strip alone
    monsters->Update();
    commands->Update();
    EXPECT_FALSE(monsters->IsMonsterCardListUsable());
    EXPECT_TRUE(commands->IsCommandCardListUsable());
    // No Update follows, so the strip still counts as shown from before and the missing record
    // alone makes it unusable.
    SetHudParty(nullptr);
    EXPECT_FALSE(commands->IsCommandCardListUsable()) << "no player record";
}

} // namespace
