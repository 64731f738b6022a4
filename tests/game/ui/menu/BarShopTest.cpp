#include "tests/game/ui/menu/ShopRig.h"

#include "game/data/CharacterFixData.h"
#include "game/data/CharacterIndex.h"
#include "game/ui/menu/BarShop.h"
#include "game/ui/query/PartyQueries.h"
#include "source/system/Random.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace shoprig {

namespace {

// BarFamily ids of character indices 0..12 (index 0 the leader).
std::int32_t BarFamily(std::uint32_t index) { return CharacterIndexToFamilyId(index); }

PartyEditPad BarPressed(std::uint32_t bits) {
    PartyEditPad pad;
    pad.pressed = bits;
    return pad;
}
PartyEditPad BarDecide() {
    PartyEditPad pad;
    pad.decide = true;
    return pad;
}
PartyEditPad BarCancel() {
    PartyEditPad pad;
    pad.cancel = true;
    return pad;
}

} // namespace

class BarShopTest : public ShopRig {
protected:
    // Every listed character joined; the party's positions and the roster by index.
    void UseParty(std::vector<std::int32_t> party, std::vector<std::uint32_t> roster, bool introduced = true) {
        UseSave(fixtures::SaveDataBuilder().With([&](CGameSaveData& s) {
            for (std::uint32_t index : roster) {
                s.characters[index].joined = 1;
                s.characters[index].level = static_cast<std::int16_t>(index + 1);
            }
            for (std::size_t i = 0; i < party.size(); ++i) s.party.positions[i] = static_cast<std::int8_t>(party[i]);
            for (std::size_t i = 0; i < roster.size(); ++i) s.party.roster[i] = static_cast<std::uint8_t>(roster[i]);
            if (introduced) s.words6232[0] |= CUIShopModuleBar::kIntroBit;
        }));
    }
    CUIShopModuleBar& Bar() { return *static_cast<CUIShopModuleBar*>(Shop().GetModule(CUICampShop::kBar)); }
    CUIPartyEditWnd& Edit() { return Bar().partyEdit; }
    // The party edit as the bar begins it, without the visit around it.
    CUIPartyEditWnd& BeginEdit() {
        std::int32_t party[3], candidates[16];
        const std::int32_t np = ListPartyFamilyIds(party, 3, true);
        const std::int32_t nc = ListPartyCharacters(candidates, 16);
        Edit().Reset();
        Edit().Begin(party, np, candidates, nc);
        return Edit();
    }
    // One frame of the board with the message beside it typed out.
    void Press(const PartyEditPad& pad) {
        Message().textBox.pageDone = 1;
        Edit().HandleInput(pad);
        Edit().UpdateMain();
    }
    void Confirm() {
        Message().textBox.pageDone = 1;
        Message().textBox.advanced = 1;
        ShopFrames(2);
    }
    void Choose(std::int32_t entry) {
        Bar().choiceWindow.result = entry;
        Bar().choiceWindow.resultReady = true;
        ShopFrames(2);
    }
    std::vector<std::int32_t> PartyNow() const {
        std::vector<std::int32_t> ids;
        for (std::int32_t pos = 0; pos < 4; ++pos) ids.push_back(save->party.GetMember(pos));
        return ids;
    }
    std::vector<std::int32_t> RosterNow() const {
        std::vector<std::int32_t> ids;
        for (std::int32_t i = 0; i < save->party.GetRosterCount(); ++i) ids.push_back(save->party.GetRosterEntry(i));
        return ids;
    }
};

// The visit's messages by state, from the entry to the farewell, with the introduction
// only on a save that never had it.
TEST_F(BarShopTest, TheVisitIntroducesOnceAndEndsThroughTheFarewell) {
    UseParty({0}, {0}, false);
    StartCounter(CUICampShop::kBar);
    ShopFrames(2);
    EXPECT_EQ(Bar().state, 14) << "a save without the introduction hears it";
    EXPECT_NE(save->words6232[0] & CUIShopModuleBar::kIntroBit, 0u);
    Confirm();
    EXPECT_EQ(Bar().state, 15);
    Confirm();
    EXPECT_EQ(Bar().state, 4);
    Confirm();
    EXPECT_EQ(Bar().state, 5);
    Choose(1);
    EXPECT_EQ(Bar().state, 11) << "advice";
    Confirm();
    EXPECT_EQ(Bar().state, 12);
    Choose(0);
    EXPECT_EQ(Bar().state, 13);
    Confirm();
    EXPECT_EQ(Bar().state, 11);
    Confirm();
    Choose(-1);
    EXPECT_EQ(Bar().state, 4) << "cancelling the advice goes back to the question";
    Confirm();
    Choose(-1);
    EXPECT_EQ(Bar().state, 1);
    Confirm();
    EXPECT_EQ(Bar().state, 3);
    Message().state = CTalkWindow::kIdle;
    EXPECT_TRUE(RunUntilFinished(10));
    ExpectSaveSound("after the visit");

    Shop().LeaveModule();
    StartCounter(CUICampShop::kBar);
    ShopFrames(2);
    EXPECT_EQ(Bar().state, 0) << "the introduction comes once per save";
}

// The bar keeper speaks with portrait 0, the warmer face for the introduction, and
// its shop notice goes on entering the greeting or the introduction.
TEST_F(BarShopTest, TheKeeperSpeaksAndItsShopNoticeGoesAtTheGreeting) {
    struct Case {
        bool introduced;
        std::int32_t state, face;
    } cases[] = {{false, 14, 7}, {true, 0, 4}};
    for (const Case& c : cases) {
        UseParty({0}, {0}, c.introduced);
        FakeKeeper& k = UseFakeKeeper(43);
        k.noticesRemoved = 0;
        StartCounter(CUICampShop::kBar);
        ShopFrames(2);
        ASSERT_EQ(Bar().state, c.state);
        EXPECT_EQ(k.noticesRemoved, 1);
        EXPECT_EQ(Message().textBox.speakerUnit, k.unit);
        EXPECT_EQ(Message().textBox.blipKind, 0);
        EXPECT_EQ(Message().textBox.talkMotion, c.face);
        Shop().LeaveModule();
    }
}

TEST_F(BarShopTest, MessageRowsFollowTheStates) {
    struct Case {
        std::int32_t state;
        std::uint32_t row;
        bool waits;
    } cases[] = {{0, 4009, true},  {14, 4001, true}, {15, 4002, true},  {4, 4003, false}, {7, 4006, false},
                 {9, 4008, false}, {10, 3992, true}, {11, 4000, false}, {13, 3997, true}, {1, 3993, true},
                 {5, 0, false},    {12, 0, false},   {3, 0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(CUIShopModuleBar::MessageRow(c.state), c.row) << c.state;
        EXPECT_EQ(CUIShopModuleBar::WaitsForConfirmation(c.state), c.waits) << c.state;
    }
}

// Through the visit: the board opens on the packed lists, a cancel after swaps writes
// nothing and the keeper says so; a confirm writes and the keeper thanks.
TEST_F(BarShopTest, OnlyTheConfirmCardWritesTheFormation) {
    for (std::uint32_t step : {1u, 2u, 3u}) {
        UseFrameStep(step);
        // Positions 1 empty, 2 and 3 held: the board's list is packed.
        UseParty({0, -1, 4, 5}, {0, 4, 5, 6, 7});
        const fixtures::Bytes before = Snapshot();
        StartCounter(CUICampShop::kBar);
        ShopFrames(2);
        Confirm();
        Confirm();
        ASSERT_EQ(Bar().state, 5);
        Choose(0);
        ASSERT_EQ(Bar().state, CUIShopModuleBar::kPartyEditState);
        EXPECT_EQ(std::vector<std::int32_t>(Edit().partyEntries, Edit().partyEntries + 4),
                  (std::vector<std::int32_t>{BarFamily(4), BarFamily(5), -1, -1}));
        EXPECT_EQ(std::vector<std::int32_t>(Edit().candidateEntries, Edit().candidateEntries + 3),
                  (std::vector<std::int32_t>{BarFamily(6), BarFamily(7), -1}));

        // Candidate 6 onto the empty party slot, then cancel: nothing written.
        Edit().cursorCard = 3;
        Press(BarDecide());
        EXPECT_EQ(Edit().cursorCard, 2);
        Press(BarDecide());
        EXPECT_EQ(Edit().partyEntries[2], BarFamily(6));
        EXPECT_EQ(Edit().changed, 1);
        Press(BarCancel());
        ShopFrames(2);
        EXPECT_EQ(Bar().state, 10) << "a cancel after swaps";
        ExpectUnchanged(before, "cancel after swaps");
        Confirm();
        EXPECT_EQ(Bar().state, 7);
        Shop().LeaveModule();
    }

    UseParty({0, 4, 5}, {0, 4, 5, 6, 7});
    StartCounter(CUICampShop::kBar);
    ShopFrames(2);
    Confirm();
    Confirm();
    Choose(0);
    Edit().cursorCard = 4; // candidate 7
    Press(BarDecide());
    EXPECT_EQ(Edit().cursorCard, 2) << "to the first empty party slot";
    Press(BarDecide());
    Edit().cursorCard = CUIPartyEditWnd::kConfirmCard;
    Press(BarDecide());
    ShopFrames(2);
    EXPECT_EQ(Bar().state, 7) << "confirming clears the changed flag";
    EXPECT_EQ(PartyNow(), (std::vector<std::int32_t>{0, 4, 5, 7}));
    EXPECT_EQ(RosterNow(), (std::vector<std::int32_t>{0, 4, 5, 7, 6}));
    ExpectSaveSound("after confirm");
}

// The board's own rules, one row per case: the formation the board starts from, the
// presses, and the party and roster after confirming.
TEST_F(BarShopTest, ApplyingTheBoardKeepsTheLeaderAndTheMembers) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> party;
        std::vector<std::uint32_t> roster;
        std::vector<std::pair<std::int32_t, std::uint32_t>> presses; // card under the cursor, button
        std::vector<std::int32_t> partyAfter;
        std::vector<std::int32_t> rosterAfter;
    };
    constexpr std::uint32_t kDecide = 1u << 31;
    const Case cases[] = {
        {"no candidates: a member onto the empty candidate leaves the party",
         {0, 4},
         {0, 4},
         {{0, kDecide}, {3, kDecide}},
         {0, -1, -1, -1},
         {0, 4}},
        {"remove moves the member behind the candidates",
         {0, 4, 5},
         {0, 4, 5, 6},
         {{0, CUIPartyEditWnd::kRemove}},
         {0, 5, -1, -1},
         {0, 5, 6, 4}},
        {"all thirteen joined: the removed member goes behind the eleven candidates",
         {0, 1},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {{0, CUIPartyEditWnd::kRemove}},
         {0, -1, -1, -1},
         {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1}},
        {"a swap between two members keeps both",
         {0, 4, 5, 6},
         {0, 4, 5, 6},
         {{0, kDecide}, {3, 0}, {2, kDecide}},
         {0, 6, 5, 4},
         {0, 6, 5, 4}},
        {"the leader alone takes companions in card order",
         {0},
         {0, 7, 8},
         {{4, kDecide}, {0, kDecide}, {3, kDecide}, {1, kDecide}},
         {0, 8, 7, -1},
         {0, 8, 7}},
    };
    for (const Case& c : cases) {
        UseParty(c.party, c.roster);
        CUIPartyEditWnd& edit = BeginEdit();
        for (const auto& [card, button] : c.presses) {
            edit.cursorCard = card;
            if (button == 0) continue;
            Press(button == kDecide ? BarDecide() : BarPressed(button));
        }
        edit.cursorCard = CUIPartyEditWnd::kConfirmCard;
        Press(BarDecide());
        EXPECT_EQ(edit.finished, 1) << c.name;
        EXPECT_EQ(PartyNow(), c.partyAfter) << c.name;
        EXPECT_EQ(RosterNow(), c.rosterAfter) << c.name;
        EXPECT_EQ(save->party.GetMember(0), c.party[0]) << c.name << ": the leader never moves";
        ExpectSaveSound(c.name);
    }
}

// Ids above 99 in the lists name nobody; characters the roster never listed, or whose
// records have not joined, are neither placed nor added.
TEST_F(BarShopTest, ApplyingSkipsIdsThatNameNobody) {
    UseParty({0, 4}, {0, 4, 5});
    CUIPartyEditWnd& edit = BeginEdit();
    edit.partyEntries[1] = 100;
    edit.partyEntries[2] = -1;
    edit.candidateEntries[1] = 0x7FFFFFFF;
    edit.candidateEntries[2] = BarFamily(9); // not joined
    edit.ApplyFormation();
    EXPECT_EQ(PartyNow(), (std::vector<std::int32_t>{0, 4, -1, -1}));
    EXPECT_EQ(RosterNow(), (std::vector<std::int32_t>{0, 4, 5}));
    ExpectSaveSound("ids that name nobody");
}

// Cursor moves by button from a card; a landing card without a character steps back
// (up, and down from a slot) or forward (down from the candidates).
TEST_F(BarShopTest, CursorMovesFollowTheBoard) {
    struct Case {
        std::int32_t candidates; // roster members besides the leader and two companions
        std::int32_t from;
        std::uint32_t button;
        std::int32_t to;
    };
    const Case cases[] = {
        {12 - 2, 3, CUIPartyEditWnd::kUp, 0},   {10, 6, CUIPartyEditWnd::kUp, 1},   {10, 8, CUIPartyEditWnd::kUp, 2},
        {10, 10, CUIPartyEditWnd::kUp, 4},      {10, 15, CUIPartyEditWnd::kUp, 11}, {4, 15, CUIPartyEditWnd::kUp, 5},
        {2, 15, CUIPartyEditWnd::kUp, 4},       {10, 0, CUIPartyEditWnd::kUp, 0},   {10, 1, CUIPartyEditWnd::kDown, 6},
        {2, 2, CUIPartyEditWnd::kDown, 4},      {10, 5, CUIPartyEditWnd::kDown, 11}, {4, 5, CUIPartyEditWnd::kDown, 15},
        {10, 12, CUIPartyEditWnd::kDown, 15},   {10, 15, CUIPartyEditWnd::kDown, 15}, {10, 1, CUIPartyEditWnd::kRight, 2},
        {10, 2, CUIPartyEditWnd::kRight, 2},    {10, 8, CUIPartyEditWnd::kRight, 8}, {2, 4, CUIPartyEditWnd::kRight, 4},
        {10, 9, CUIPartyEditWnd::kLeft, 9},     {10, 10, CUIPartyEditWnd::kLeft, 9}, {10, 0, CUIPartyEditWnd::kLeft, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> roster = {0, 1, 2};
        for (std::int32_t k = 0; k < c.candidates; ++k) roster.push_back(static_cast<std::uint32_t>(3 + k));
        UseParty({0, 1, 2}, roster);
        CUIPartyEditWnd& edit = BeginEdit();
        edit.cursorCard = c.from;
        Press(BarPressed(c.button));
        EXPECT_EQ(edit.cursorCard, c.to) << "from " << c.from << " button " << c.button << " with " << c.candidates;
    }
}

// The leader alone: the three slots are empty but selectable; down from one lands on a
// candidate of the first row or steps back to a slot.
TEST_F(BarShopTest, AnEmptyPartyStillLetsTheCursorThrough) {
    UseParty({0}, {0, 4});
    CUIPartyEditWnd& edit = BeginEdit();
    for (std::int32_t slot = 0; slot < 3; ++slot) EXPECT_TRUE(edit.IsCardSelectable(slot));
    for (std::int32_t slot : {0, 2}) {
        edit.cursorCard = slot;
        Press(BarPressed(CUIPartyEditWnd::kDown));
        EXPECT_EQ(edit.cursorCard, 3) << "from slot " << slot << " back to the one candidate";
    }
    UseParty({0}, {0});
    BeginEdit().cursorCard = 1;
    Press(BarPressed(CUIPartyEditWnd::kDown));
    EXPECT_EQ(Edit().cursorCard, 2) << "no candidates: back to the slot before";
}

// The default key map gives the keyboard the pad's Back (key "1", scan code 2) and X
// (key "B", scan code 48): through the pad manager they open the details and remove a
// member.
TEST_F(BarShopTest, TheKeyMapsBackAndXKeysDetailAndRemove) {
    UseParty({0, 4, 5}, {0, 4, 5, 6});
    CUIPartyEditWnd& edit = BeginEdit();
    const auto key = [&](std::uint8_t code) {
        Message().textBox.pageDone = 1;
        plat::InputKeyEvent(code, true);
        Step();
        edit.UpdateInput();
        edit.UpdateMain();
        plat::InputKeyEvent(code, false);
        Step();
        edit.UpdateInput();
        edit.UpdateMain();
    };
    edit.cursorCard = 0;
    key(2);
    EXPECT_EQ(edit.mode, CUIPartyEditWnd::kModeDetails);
    Press(BarCancel());
    ASSERT_EQ(edit.mode, CUIPartyEditWnd::kModeBrowse);
    edit.cursorCard = 0;
    key(48);
    // Character 5 is family 3.
    EXPECT_EQ(edit.partyEntries[0], 3) << "member 4 taken out, the next slot moved up";
}

// Details: refused on an empty card, and paging in details skips empty cards and picks
// a new random page for a new character while the same one keeps its page.
TEST_F(BarShopTest, DetailsPageThroughCharactersOnly) {
    UseParty({0, 4}, {0, 4, 5, 6});
    CUIPartyEditWnd& edit = BeginEdit();
    edit.cursorCard = 1; // an empty slot
    Press(BarPressed(CUIPartyEditWnd::kDetails));
    EXPECT_EQ(edit.mode, CUIPartyEditWnd::kModeBrowse) << "details on an empty card";
    edit.cursorCard = 0;
    Press(BarPressed(CUIPartyEditWnd::kDetails));
    EXPECT_EQ(edit.mode, CUIPartyEditWnd::kModeDetails);
    const std::vector<std::int32_t> expected = {3, 4, 0, 3};
    for (std::int32_t card : expected) {
        PartyEditPad right;
        right.repeated = CUIPartyEditWnd::kRight;
        Press(right);
        EXPECT_EQ(edit.cursorCard, card);
    }
    Press(BarCancel());
    EXPECT_EQ(edit.mode, CUIPartyEditWnd::kModeBrowse);

    // Place mode keeps the card taken up through details.
    edit.cursorCard = 3;
    Press(BarDecide());
    ASSERT_EQ(edit.mode, CUIPartyEditWnd::kModePlace);
    edit.cursorCard = 0;
    Press(BarPressed(CUIPartyEditWnd::kDetails));
    ASSERT_EQ(edit.mode, CUIPartyEditWnd::kModeDetails);
    Press(BarDecide());
    EXPECT_EQ(edit.mode, CUIPartyEditWnd::kModePlace);
    Press(BarCancel());
    EXPECT_EQ(edit.mode, CUIPartyEditWnd::kModeBrowse);
    EXPECT_EQ(edit.cursorCard, 3) << "a cancelled placing returns to its card";
    EXPECT_EQ(edit.changed, 0);
}

// Random presses over random formations: the lists never hold a character twice, the
// cursor stays on the board, and whatever is confirmed keeps the leader, puts the
// party into the roster first and leaves the roster with the members it had.
TEST_F(BarShopTest, RandomPlayKeepsTheFormationSound) {
    std::uint32_t s = 12345u;
    auto next = [&s](std::uint32_t below) {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) % below;
    };
    const std::uint32_t buttons[] = {CUIPartyEditWnd::kUp, CUIPartyEditWnd::kDown, CUIPartyEditWnd::kLeft,
                                     CUIPartyEditWnd::kRight, CUIPartyEditWnd::kDetails, CUIPartyEditWnd::kRemove};
    for (int round = 0; round < 40; ++round) {
        std::vector<std::uint32_t> roster = {0};
        for (std::uint32_t index = 1; index < 13; ++index)
            if (next(2) != 0) roster.push_back(index);
        std::vector<std::int32_t> party = {0};
        for (std::size_t i = 1; i < roster.size() && party.size() < 4; ++i)
            if (next(2) != 0) party.push_back(static_cast<std::int32_t>(roster[i]));
        UseParty(party, roster);
        std::vector<std::int32_t> before = RosterNow();
        std::sort(before.begin(), before.end());
        CUIPartyEditWnd& edit = BeginEdit();
        for (int frame = 0; frame < 300 && edit.finished == 0; ++frame) {
            PartyEditPad pad;
            const std::uint32_t roll = next(20);
            if (roll < 6) pad.pressed = buttons[roll];
            else if (roll < 9) pad.decide = true;
            // A cancel while browsing would leave without writing: the cancel test has it.
            else if (roll == 9) pad.cancel = edit.mode != CUIPartyEditWnd::kModeBrowse;
            else if (roll == 10) pad.repeated = buttons[next(4)];
            Press(pad);
            ASSERT_GE(edit.cursorCard, 0);
            ASSERT_LT(edit.cursorCard, CUIPartyEditWnd::kCards);
            std::vector<std::int32_t> ids;
            for (std::int32_t id : edit.partyEntries)
                if (id >= 0) ids.push_back(id);
            for (std::int32_t id : edit.candidateEntries)
                if (id >= 0) ids.push_back(id);
            std::sort(ids.begin(), ids.end());
            ASSERT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "round " << round;
            ASSERT_EQ(ids.size(), roster.size() - 1) << "nobody lost or added on the board, round " << round;
        }
        if (edit.finished == 0) {
            edit.cursorCard = CUIPartyEditWnd::kConfirmCard;
            edit.mode = edit.requestedMode = CUIPartyEditWnd::kModeBrowse;
            Press(BarDecide());
        }
        EXPECT_EQ(save->party.GetMember(0), 0) << round;
        std::vector<std::int32_t> after = RosterNow();
        const std::vector<std::int32_t> order = after;
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before) << "the roster keeps its members, round " << round;
        const std::vector<std::int32_t> members = PartyNow();
        for (std::size_t i = 1; i < members.size() && members[i] >= 0; ++i)
            EXPECT_EQ(order[i], members[i]) << "the party stands first in the roster, round " << round;
        ExpectSaveSound("random play");
    }
}

// The panels' values come from the character as saved,
// nothing for an id above 99 or a family without its record; at level 99 nothing more
// is needed for the next level.
TEST_F(BarShopTest, ThePanelsShowTheSavedCharacter) {
    UseParty({0, 4}, {0, 4});
    save->characters[4].level = 99;
    save->characters[4].experience = 5;
    CFamilyData family;
    family.Reset();
    family.id = static_cast<std::int16_t>(BarFamily(4));
    family.jobRow = 2;
    ASSERT_TRUE(fixtures::PutTableRecord<CAllFamilyData>(family));
    CharaPanelValues values;
    EXPECT_TRUE(ComputeCharaPanelValues(BarFamily(4), &values));
    EXPECT_EQ(values.level, 99);
    EXPECT_FALSE(ComputeCharaPanelValues(BarFamily(0), &values)) << "no family record";
    EXPECT_EQ(values.level, 0);
    EXPECT_FALSE(ComputeCharaPanelValues(100, &values));
    EXPECT_FALSE(ComputeCharaPanelValues(-1, &values));

    CCharaProfilePanel profile;
    profile.Reset();
    profile.SetCharacter(BarFamily(4));
    profile.Draw();
    EXPECT_EQ(profile.shown.level, 99);
    EXPECT_EQ(profile.shownExpToNext, 0);
    CCharaStatsPanel stats;
    stats.Reset();
    stats.SetCharacter(BarFamily(4));
    stats.Draw();
    EXPECT_EQ(stats.shown.level, 99);
    stats.SetCharacter(100);
    stats.shown = CharaPanelValues{};
    stats.Draw();
    EXPECT_EQ(stats.shown.level, 0) << "nothing is drawn for an id above 99";
    CAllFamilyData::Destroy();
    ExpectSaveSound("panels read only");
}

TEST_F(BarShopTest, ANewCharacterGetsANewRandomProfilePage) {
    CCharaProfilePanel panel;
    panel.Reset();
    std::vector<std::int32_t> pages;
    for (std::uint32_t seed = 0; seed < 64; ++seed) {
        SetRandomState(seed);
        panel.Reset();
        panel.SetCharacter(4);
        const std::int32_t first = panel.page;
        EXPECT_TRUE(first == 0 || first == 1);
        for (int i = 0; i < 5; ++i) panel.SetCharacter(4);
        EXPECT_EQ(panel.page, first) << "the same character keeps its page";
        pages.push_back(first);
    }
    EXPECT_NE(std::count(pages.begin(), pages.end(), 0), 0);
    EXPECT_NE(std::count(pages.begin(), pages.end(), 1), 0);
}

} // namespace shoprig
