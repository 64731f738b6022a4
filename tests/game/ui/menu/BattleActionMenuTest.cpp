// The pause screen's action list over fixture actions: which actions a character is
// shown under each condition, the switch buttons over the party and the camp's
// reserve, the controlled unit that picks the first character, and the action type
// menu whose other choice rebuilds the list.
#include "game/battle/PlayerManager.h"
#include "game/data/GameOptions.h"
#include "game/data/SaveDataManager.h"
#include "game/data/SkillFixData.h"
#include "game/ui/menu/BattleActionMenu.h"
#include "tests/game/ui/CharaMenuFixture.h"

#include "tests/game/ui/menu/ListedValues.h"

#include <gtest/gtest.h>

namespace charatest {
namespace {

CActionOperateFixData Action(std::int16_t id, std::int16_t family, std::int16_t skill, std::int8_t type,
                             std::uint8_t condition) {
    CActionOperateFixData a;
    a.Reset();
    a.id = id;
    a.familyId = family;
    a.skillId = skill;
    a.optionFlag = type;
    a.availability = condition;
    return a;
}

int g_marks = 0;

class BattleActionMenuTest : public CharaMenuTest<CMenuBtlAction> {
protected:
    void SetUp() override {
        CharaMenuTest<CMenuBtlAction>::SetUp();
        CSaveDataManager::Create();
        GetOptionSettings()->SetDefaults();
        SetType(1);
        g_marks = 0;
        SetActionListViewedMark([] { ++g_marks; });
    }
    void TearDown() override {
        SetActionListViewedMark(nullptr);
        if (menu) {
            menu->Clear();
            menu->Terminate();
        }
        menu.reset();
        CPlayerManager::Destroy();
        CAllActionOperateFixData::Destroy();
        CSaveDataManager::Destroy();
        CharaMenuTest<CMenuBtlAction>::TearDown();
    }
    static void SetType(std::uint8_t type) { GetOptionSettings()->bytes[CMenuDiaryActionType::kOptionByte] = type; }
    void UseActions(std::initializer_list<CActionOperateFixData> actions) {
        for (const CActionOperateFixData& a : actions) querytest::AddFixtureRecord<CAllActionOperateFixData>(a);
    }
    std::vector<std::int32_t> Listed() const { return ListedValues(*menu); }
    // The type menu while it is up, which the pause screen runs beside this menu.
    CPartWindow* ShownPage() override {
        const bool up = menu && menu->typeMenu.state != CPartWindow::kClosed && menu->typeMenu.state != CPartWindow::kNotSetUp;
        return up ? &menu->typeMenu : nullptr;
    }
    void OpenWithFocus() {
        Open();
        menu->SetInputFocus(true);
        Frame();
    }
};

// Each condition kind against the state that lets it through and the one that does not.
TEST_F(BattleActionMenuTest, EachConditionListsAnActionOnlyInItsState) {
    UseParty({0, 1}, {0, 1});
    const std::uint32_t hero = static_cast<std::uint32_t>(Family(0));
    struct Case {
        const char* what;
        CActionOperateFixData action;
        std::uint32_t who;
        std::int32_t type, characters;
        bool listed;
    } const cases[] = {
        {"for everyone", Action(0, -1, -1, 0, 255), hero, 1, 1, true},
        {"for everyone, above 99", Action(0, 100, -1, 0, 255), hero, 1, 1, true},
        {"another character's", Action(0, 1, -1, 0, 255), hero, 1, 1, false},
        {"its own character's", Action(0, static_cast<std::int16_t>(hero), -1, 0, 255), hero, 1, 1, true},
        {"type 0 under type 0", Action(0, -1, -1, 0, 255), hero, 0, 1, false},
        {"type 1 under type 1", Action(0, -1, -1, 1, 255), hero, 1, 1, false},
        {"type 1 under type 0", Action(0, -1, -1, 1, 255), hero, 0, 1, true},
        {"skill not learnt", Action(0, -1, 100, 0, 255), hero, 1, 1, false},
        {"skill 250 is none", Action(0, -1, 250, 0, 255), hero, 1, 1, true},
        {"skill, no character index", Action(0, -1, 100, 0, 255), 1, 1, 1, true},
        {"one character", Action(0, -1, -1, 0, 1), hero, 1, 1, false},
        {"two characters", Action(0, -1, -1, 0, 1), hero, 1, 2, true},
        {"condition 4 is none", Action(0, -1, -1, 0, 4), hero, 1, 1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CMenuBtlAction::IsActionListed(c.action, c.who, c.type, c.characters), c.listed) << c.what;
    }

    // The gauge (condition 0) and the two feature bits (2: bit 9, 3: bit 0).
    const CActionOperateFixData gauge = Action(0, -1, -1, 0, 0), bit9 = Action(0, -1, -1, 0, 2),
                                bit0 = Action(0, -1, -1, 0, 3);
    block->headBytes6196[0] = 1;
    EXPECT_FALSE(CMenuBtlAction::IsActionListed(gauge, hero, 1, 1)) << "no battle environment";
    UseCampScene();
    EXPECT_TRUE(CMenuBtlAction::IsActionListed(gauge, hero, 1, 1));
    block->headBytes6196[0] = 0;
    EXPECT_FALSE(CMenuBtlAction::IsActionListed(gauge, hero, 1, 1)) << "the gauge is not unlocked";
    EXPECT_FALSE(CMenuBtlAction::IsActionListed(bit9, hero, 1, 1));
    EXPECT_FALSE(CMenuBtlAction::IsActionListed(bit0, hero, 1, 1));
    block->flagWords3388[0] = 0x200;
    EXPECT_TRUE(CMenuBtlAction::IsActionListed(bit9, hero, 1, 1));
    EXPECT_FALSE(CMenuBtlAction::IsActionListed(bit0, hero, 1, 1));
    block->flagWords3388[0] = 1;
    EXPECT_FALSE(CMenuBtlAction::IsActionListed(bit9, hero, 1, 1));
    EXPECT_TRUE(CMenuBtlAction::IsActionListed(bit0, hero, 1, 1));
}

// In the camp the buttons walk the party, then the reserve, and wrap both ways; the
// list follows the character; the opening marks the list as viewed.
TEST_F(BattleActionMenuTest, TheCampWalksThePartyThenTheReserveAndWraps) {
    UseCampScene();
    UseParty({0, 4}, {0, 4, 5});
    UseActions({Action(0, -1, -1, 0, 255), Action(1, static_cast<std::int16_t>(Family(4)), -1, 0, 255),
                Action(2, static_cast<std::int16_t>(Family(5)), -1, 0, 255)});
    OpenWithFocus();
    EXPECT_EQ(g_marks, 1);
    EXPECT_TRUE(menu->canSwitch);
    EXPECT_EQ(menu->character, static_cast<std::uint32_t>(Family(0)));
    EXPECT_EQ(Listed(), (std::vector<std::int32_t>{0}));
    Sounds().clear();
    Press(plat::kPadRightShoulder);
    EXPECT_EQ(menu->character, static_cast<std::uint32_t>(Family(4)));
    EXPECT_EQ(Listed(), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(Sounds(), std::vector<std::uint32_t>{0}) << "the move sound";
    Press(plat::kPadRightShoulder);
    EXPECT_EQ(menu->character, static_cast<std::uint32_t>(Family(5))) << "the reserve member";
    EXPECT_EQ(Listed(), (std::vector<std::int32_t>{0, 2}));
    Press(plat::kPadRightShoulder);
    EXPECT_EQ(menu->character, static_cast<std::uint32_t>(Family(0))) << "wrapped to party position 0";
    Press(plat::kPadLeftShoulder);
    EXPECT_EQ(menu->character, static_cast<std::uint32_t>(Family(5))) << "and back the other way";
}

// Rebuilding for every switch and type change reuses what the set-up took: the pools
// hold still over many of them.
TEST_F(BattleActionMenuTest, RebuildsTakeNothingMoreFromThePools) {
    UseCampScene();
    UseParty({0, 4}, {0, 4, 5});
    UseActions({Action(0, -1, -1, 0, 255), Action(1, static_cast<std::int16_t>(Family(4)), -1, 0, 255)});
    OpenWithFocus();
    const std::uint32_t records = GetMenuValuePoolUsed();
    for (int i = 0; i < 60; ++i) Press(plat::kPadRightShoulder);
    EXPECT_EQ(GetMenuValuePoolUsed(), records);
    EXPECT_EQ(menu->character, static_cast<std::uint32_t>(Family(0))) << "60 steps over three characters";
    EXPECT_EQ(Listed(), (std::vector<std::int32_t>{0}));
    Press(plat::kPadRightShoulder);
    EXPECT_EQ(Listed(), (std::vector<std::int32_t>{0, 1}));
}

// In a battle only the party counts: with one member the buttons do nothing and make
// no sound, and the switch hint is not offered.
TEST_F(BattleActionMenuTest, ABattleWithOneMemberCannotSwitch) {
    UseParty({0}, {0, 4});
    BattleUnit(0, Family(0), 1);
    UseActions({Action(0, -1, -1, 0, 255)});
    OpenWithFocus();
    EXPECT_FALSE(menu->canSwitch);
    Sounds().clear();
    Press(plat::kPadRightShoulder);
    Press(plat::kPadLeftShoulder);
    EXPECT_EQ(menu->character, static_cast<std::uint32_t>(Family(0)));
    EXPECT_TRUE(Sounds().empty());
}

// The unit player 0 controls picks the character: a family member its own, anything
// else (an allied monster) the first character of the list.
TEST_F(BattleActionMenuTest, TheControlledUnitPicksTheCharacter) {
    UseParty({0, 4}, {0, 4});
    BattleUnit(0, Family(0), 1);
    BattleUnit(1, Family(4), 1).SetSide(0);
    CPlayerManager::Create();
    CPlayerManager::GetInstance()->SetPlayer(0, 1, 11);
    OpenWithFocus();
    EXPECT_EQ(menu->character, static_cast<std::uint32_t>(Family(4)));
    menu->Terminate();

    CArmy& monster = battle->GetArmy(30);
    monster.Reset(30);
    monster.SetKey(CUnitKey::Make(7, CUnitKey::kAllyMonster, 0));
    monster.SetFlags(1);
    monster.SetSide(1);
    CPlayerManager::GetInstance()->SetPlayerUnitId(0, 30);
    menu = std::make_unique<CMenuBtlAction>();
    OpenWithFocus();
    EXPECT_EQ(menu->character, static_cast<std::uint32_t>(Family(0)));
}

// The type button opens the type menu (this menu hidden); the other type rebuilds the
// list with the cursor on its first row, the same type keeps list and cursor.
TEST_F(BattleActionMenuTest, TheOtherActionTypeRebuildsTheListAndResetsTheCursor) {
    UseCampScene();
    UseParty({0}, {0});
    UseActions({Action(0, -1, -1, 0, 255), Action(1, -1, -1, 0, 255), Action(2, -1, -1, 1, 255)});
    OpenWithFocus();
    ASSERT_EQ(Listed(), (std::vector<std::int32_t>{0, 1}));
    menu->list.cursor = 1;
    const auto chooseType = [&](std::int32_t choice) {
        Sounds().clear();
        Press(plat::kPadX);
        EXPECT_EQ(menu->mode, CMenuBtlAction::kModeTypeMenu);
        EXPECT_EQ(Sounds(), std::vector<std::uint32_t>{1}) << "the decide sound";
        EXPECT_TRUE(menu->typeMenu.HasInputFocus());
        EXPECT_EQ(menu->state, CPartWindow::kClosed) << "hidden while the type menu is up";
        for (int i = 0; i <= CPartWindow::kOpenFrames; ++i) Frame();
        ASSERT_EQ(menu->typeMenu.state, CPartWindow::kOpen);
        menu->typeMenu.list.cursor = static_cast<std::uint32_t>(choice);
        ASSERT_TRUE(menu->typeMenu.list.Decide());
        menu->typeMenu.OnDecide();
        EXPECT_EQ(menu->mode, CMenuBtlAction::kModeList);
        EXPECT_TRUE(menu->HasInputFocus());
        Frame();
    };
    chooseType(0); // choice 0 stores option 1: the type the list was built with
    EXPECT_EQ(Listed(), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(menu->list.cursor, 1u) << "the same type keeps the list";
    chooseType(1); // option 0
    EXPECT_EQ(GetOptionSettings()->bytes[CMenuDiaryActionType::kOptionByte], 0);
    EXPECT_EQ(Listed(), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(menu->list.cursor, 0u);
    EXPECT_EQ(menu->listType, 0);
}

} // namespace
} // namespace charatest
