// The status menu by pad script on a stand-in owner: deciding a member, X through the
// four pages with the page kept across member switches, cancel back to the list; the
// all-members summary's pages, its centred panels and its silent ends; the header's
// dimmed switch hint.
#include "game/ui/menu/CharaStatusMenu.h"
#include "tests/game/ui/CharaMenuFixture.h"

#include <gtest/gtest.h>

namespace charatest {
namespace {

// Each test opens the menu, drives it by pad presses and reads the menu's fields directly. The
// base fixture owns the menu and builds the party; this class adds the status menu's page and the
// moves its tests share.
class CharaStatusMenuTest : public CharaMenuTest<CMenuCharaStatus> {
protected:
    // The list takes the input in its first update and the pad from the next.
    void Open() {
        CharaMenuTest::Open();
        Frame();
        Frame();
    }
    CPartWindow* ShownPage() override { return menu ? menu->currentPage : nullptr; }
    // Takes the deciding button from the pad manager's mask, so the scripts hold whether A or B
    // decides; Cancel does the same with the cancel mask.
    std::uint16_t Decide() const { return (pads->GetDecideMask() & 0x400000u) != 0 ? plat::kPadA : plat::kPadB; }
    std::uint16_t Cancel() const { return (pads->GetCancelMask() & 0x400000u) != 0 ? plat::kPadA : plat::kPadB; }
    // Moves the list's cursor to row and decides it by the pad.
    void DecideRow(std::uint32_t row) {
        // The presses are counted from where the cursor stands, so row is only right with the
        // cursor at the top, as it is just after Open.
        for (std::uint32_t i = 0; i < row; ++i) Press(plat::kPadDown);
        Press(Decide());
        Frame();
    }
    std::vector<float> PanelsShown() const {
        std::vector<float> xs;
        // A panel counts as shown when its familyId is not negative. The x positions come in array
        // order, so their number is also the number of panels in use.
        for (const CUICharaSummaryPanel& p : menu->summaryPanels)
            if (p.familyId >= 0) xs.push_back(p.position[0]);
        return xs;
    }
};

TEST_F(CharaStatusMenuTest, XStepsThroughTheFourPagesAndTheShoulderButtonsKeepThePage) {
    UseParty({0, 1}, {0, 1});
    Open();
    ASSERT_EQ(menu->list.count, 3u) << "two members and the all-members entry";
    DecideRow(0);
    ASSERT_EQ(menu->mode, CMenuCharaBase::kModeMember);
    EXPECT_EQ(menu->currentPage, &menu->paramPage);
    EXPECT_EQ(menu->header.familyId, Family(0));
    EXPECT_TRUE(menu->paramPage.HasInputFocus());
    // Four presses go once round from the parameter page and the fifth stops on the equipment
    // page, index 1. The member switch below therefore starts away from the first page, where a
    // reset of the page would show.
    const CUICharaStatusBase* expected[] = {&menu->equipPage, &menu->skillPage, &menu->magicPage, &menu->paramPage,
                                            &menu->equipPage};
    for (const CUICharaStatusBase* page : expected) {
        Press(plat::kPadX);
        EXPECT_EQ(menu->currentPage, page);
    }
    Press(plat::kPadRightShoulder);
    EXPECT_EQ(menu->selectedMember, Family(1));
    EXPECT_EQ(menu->pageIndex, 1) << "the page stays across a switch";
    EXPECT_EQ(menu->equipPage.familyId, Family(1));
    EXPECT_EQ(menu->skillPage.familyId, Family(1));
    Press(Cancel());
    // The return to the list may take a few frames. The bound of four lets a menu that never
    // returns fail the check below instead of hanging the test.
    for (int i = 0; i < 4 && menu->mode != CMenuCharaBase::kModeList; ++i) Frame();
    EXPECT_EQ(menu->mode, CMenuCharaBase::kModeList);
    EXPECT_TRUE(menu->HasInputFocus());
    EXPECT_FALSE(menu->equipPage.HasInputFocus());
}

TEST_F(CharaStatusMenuTest, TheSummaryPagesTheReserveInFoursAndCentresWhatItShows) {
    // One party member and five in reserve make three pages: the party's one panel, four of the
    // reserve, then the fifth alone, which is Family(5).
    UseReserve(5);
    Open();
    DecideRow(1); // after the party of one: the all-members entry
    ASSERT_EQ(menu->mode, CMenuCharaBase::kModeSummary);
    EXPECT_EQ(menu->summaryPageCount, 3);
    EXPECT_EQ(PanelsShown(), std::vector<float>{760.0f}) << "s = 630: one panel centred on 960";
    Sounds().clear();
    Press(plat::kPadRight);
    // The positions fit 400-wide panels with equal gaps on a strip of 1660 that starts at 130.
    // Four panels leave 60 for five gaps of 12, so the first stands at 130 + 12 = 142 and the next
    // 412 further on. One panel leaves 1260 for two gaps of 630, hence 760.
    EXPECT_EQ(PanelsShown(), (std::vector<float>{142.0f, 554.0f, 966.0f, 1378.0f}));
    Press(plat::kPadRight);
    EXPECT_EQ(menu->summaryPage, 2);
    EXPECT_EQ(menu->summaryPanels[0].familyId, Family(5));
    EXPECT_EQ(PanelsShown(), std::vector<float>{760.0f});
    EXPECT_EQ(Sounds(), (std::vector<std::uint32_t>{0, 0}));
    Press(plat::kPadRight);
    EXPECT_EQ(menu->summaryPage, 2) << "the last page stays";
    EXPECT_EQ(Sounds().size(), 2u) << "and plays nothing";
    Press(plat::kPadLeft);
    EXPECT_EQ(menu->summaryPage, 1);
    Press(Cancel());
    EXPECT_EQ(Sounds().back(), 4u);
    Frame();
    EXPECT_EQ(menu->mode, CMenuCharaBase::kModeList);
}

TEST_F(CharaStatusMenuTest, TwoPanelsSpaceByThirdsAndABattleSkipsPositionsWithoutAUnit) {
    // Two panels leave 1660 - 800 = 860 for three gaps of about 286.7, which gives 416.7 and
    // 1103.3.
    const std::vector<float> two = {860.0f / 3.0f + 130.0f, 2.0f * 860.0f / 3.0f + 400.0f + 130.0f};
    UseParty({0, 1}, {0, 1});
    Open();
    DecideRow(2);
    ASSERT_EQ(menu->mode, CMenuCharaBase::kModeSummary);
    ASSERT_EQ(PanelsShown().size(), 2u);
    EXPECT_NEAR(PanelsShown()[0], 416.7f, 0.05f);
    EXPECT_NEAR(PanelsShown()[1], 1103.3f, 0.05f);
    EXPECT_FLOAT_EQ(PanelsShown()[1], two[1]);
    menu->Terminate();

    UseReserve(5);
    BattleUnit(0, Family(0), 1);
    // Position 1 gets no unit, so the unit at position 2 must move up into the second panel, and
    // the reserve adds no further page.
    BattleUnit(2, Family(2), 1);
    Open();
    DecideRow(2);
    ASSERT_EQ(menu->mode, CMenuCharaBase::kModeSummary);
    EXPECT_EQ(menu->summaryPageCount, 1);
    EXPECT_EQ(menu->summaryPanels[0].familyId, Family(0));
    EXPECT_EQ(menu->summaryPanels[1].familyId, Family(2));
    EXPECT_EQ(menu->summaryPanels[1].unitSlot, 12u);
    EXPECT_NEAR(PanelsShown()[1], 1103.3f, 0.05f) << "the panels close up";
}

TEST_F(CharaStatusMenuTest, TheSwitchHintIsDimmedWithNobodyToSwitchTo) {
    for (std::uint32_t members : {1u, 2u}) {
        UseReserve(members - 1);
        Open();
        DecideRow(0);
        // The hint's colour is read after a draw made by hand. 0x66 is 40 percent of full alpha;
        // one member in reserve is enough to bring it to 0xFF.
        menu->DrawMain();
        EXPECT_EQ(menu->header.memberCount, members);
        EXPECT_EQ(menu->header.switchHintGlyphs[0].color.a, members < 2 ? 0x66 : 0xFF);
        menu->Terminate();
    }
}

} // namespace
} // namespace charatest
