// The character menus' base on the pad script: the member list's pages, switching with
// the shoulder buttons over the party and then the reserve, the member cursor of a
// reserve page, the battle's list of usable party units, and the showcase asked only
// while it is free.
#include "game/ui/menu/CharaMenuBase.h"
#include "tests/game/ui/CharaMenuFixture.h"

#include <gtest/gtest.h>

namespace charatest {
namespace {

// The base with the decide callback its derived menus install, counting switches.
class StandInCharaMenu : public CMenuCharaBase {
public:
    void Setup() override {
        CMenuCharaBase::Setup();
        SetDecideCallback(this, OnListDecided);
    }
    void OnMemberSwitched(std::int32_t index) override { switched.push_back(index); }
    std::vector<std::int32_t> switched;
};

class CharaMenuBaseTest : public CharaMenuTest<StandInCharaMenu> {
protected:
    std::vector<std::int32_t> Items() const {
        std::vector<std::int32_t> out;
        for (std::uint32_t i = 0; i < menu->list.count; ++i) {
            menu->list.cursor = i;
            out.push_back(menu->GetCursorData()->value);
        }
        menu->list.cursor = 0;
        return out;
    }
    // Opens the member on row `row` of page `page` by decide.
    void OpenMember(std::int32_t page, std::uint32_t row) {
        menu->SetPage(page);
        menu->list.cursor = row;
        menu->OpenSelectedMember();
        Frame();
    }
};

TEST_F(CharaMenuBaseTest, TheReserveFillsAPageOfEightEach) {
    struct Case {
        std::uint32_t reserve;
        std::int32_t pages;
    } cases[] = {{0, 1}, {8, 2}, {9, 3}};
    for (const Case& c : cases) {
        UseReserve(c.reserve);
        Open();
        EXPECT_EQ(menu->pageCount, c.pages) << "reserve " << c.reserve;
        Frame();
        for (std::int32_t p = 1; p < c.pages; ++p) {
            Press(plat::kPadX);
            EXPECT_EQ(menu->page, p);
        }
        if (c.reserve == 9) {
            EXPECT_EQ(Items(), std::vector<std::int32_t>{Family(9)}) << "the third page holds the ninth";
        }
        Press(plat::kPadX);
        EXPECT_EQ(menu->page, 0) << "X on the last page returns to the party, reserve " << c.reserve;
        EXPECT_EQ(Items(), std::vector<std::int32_t>{Family(0)});
        menu->Terminate();
    }
}

TEST_F(CharaMenuBaseTest, ShoulderButtonsWalkThePartyThenTheReserveAndWrap) {
    UseParty({0, 1}, {0, 1, 2}); // party {A, B}, reserve {C}
    Open();
    Frame();
    OpenMember(1, 0);
    ASSERT_EQ(menu->selectedMember, Family(2));
    EXPECT_EQ(menu->memberCursor, 2);
    Sounds().clear();
    Press(plat::kPadRightShoulder);
    EXPECT_EQ(menu->selectedMember, Family(0)) << "forward from C shows A";
    EXPECT_EQ(menu->previousMember, Family(2));
    Press(plat::kPadLeftShoulder);
    EXPECT_EQ(menu->selectedMember, Family(2)) << "backward from A shows C";
    EXPECT_EQ(menu->switched, (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(Sounds(), (std::vector<std::uint32_t>{0, 0}));

    menu->Terminate();
    UseParty({0}, {0}); // a party of one
    Open();
    Frame();
    OpenMember(0, 0);
    Sounds().clear();
    Press(plat::kPadRightShoulder);
    EXPECT_EQ(menu->selectedMember, Family(0));
    EXPECT_EQ(menu->switched.size(), 0u);
    EXPECT_TRUE(Sounds().empty()) << "switching to the member shown plays nothing";
}

TEST_F(CharaMenuBaseTest, AMemberOpenedFromAReservePageCountsThePartyAndThePagesBefore) {
    UseParty({0, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    Open();
    Frame();
    OpenMember(2, 3);
    EXPECT_EQ(menu->selectedMember, Family(2 + 8 + 3));
    EXPECT_EQ(menu->memberCursor, 2 + 8 + 3);
    EXPECT_EQ(menu->mode, CMenuCharaBase::kModeMember);
    EXPECT_FALSE(menu->HasInputFocus()) << "the member view takes the input from the list";
}

TEST_F(CharaMenuBaseTest, ABattleListsOnlyUsablePartyUnitsOnOnePage) {
    UseReserve(9);
    BattleUnit(0, Family(0), 1);
    BattleUnit(1, Family(1), 0);        // not active
    BattleUnit(2, Family(2), 1 | 0x8);  // down
    BattleUnit(3, Family(3), 1);
    Open();
    Frame();
    EXPECT_EQ(menu->pageCount, 1);
    EXPECT_EQ(menu->reserveCount, 0);
    EXPECT_EQ(Items(), (std::vector<std::int32_t>{Family(0), Family(3)}));
    Press(plat::kPadX);
    EXPECT_EQ(menu->page, 0);
    OpenMember(0, 0);
    Press(plat::kPadRightShoulder);
    EXPECT_EQ(menu->selectedMember, Family(3)) << "the units not listed are skipped";
    Press(plat::kPadRightShoulder);
    EXPECT_EQ(menu->selectedMember, Family(0));
}

// A showcase still running is not started over: the member's model waits for it, and
// leaving waits for it and then for the loader, stepping the loader meanwhile.
TEST_F(CharaMenuBaseTest, TheShowcaseIsStartedAndResetOnlyWhileItIsFree) {
    UseParty({0, 1}, {0, 1});
    showcase.mode = 0;
    showcase.state = 1;
    showcase.endsAtOnce = false;
    Open();
    EXPECT_TRUE(showcase.menuInUse);
    Frame();
    OpenMember(0, 0); // the mode change takes this frame
    Frame();
    Frame();
    EXPECT_EQ(showcase.calls, (std::vector<ShowcaseCall>{{"end"}})) << "entering ends the old exhibition, nothing starts";
    showcase.state = 3;
    Frame();
    EXPECT_EQ(showcase.calls.back(), (ShowcaseCall{"begin", 0, 0, Family(0)}));
    EXPECT_EQ(showcase.calls[showcase.calls.size() - 2], ShowcaseCall{"reset"});
    menu->RequestMode(CMenuCharaBase::kModeLeaving);
    showcase.loaderIdle = false;
    Frame(); // enters 4: ends the exhibition (state 2) and clears the full update
    EXPECT_FALSE(showcase.fullUpdate);
    Frame();
    EXPECT_EQ(menu->showcaseResetPending, 1u) << "still ending";
    showcase.state = 3;
    Frame();
    EXPECT_EQ(menu->showcaseResetPending, 0u);
    Frame();
    Frame();
    EXPECT_EQ(showcase.loaderSteps, 2);
    EXPECT_EQ(menu->mode, CMenuCharaBase::kModeLeaving);
    showcase.loaderIdle = true;
    Frame();
    Frame();
    EXPECT_EQ(menu->mode, CMenuCharaBase::kModeList);
    EXPECT_TRUE(menu->HasInputFocus());
    menu->Terminate();
    EXPECT_FALSE(showcase.menuInUse);
}

} // namespace
} // namespace charatest
