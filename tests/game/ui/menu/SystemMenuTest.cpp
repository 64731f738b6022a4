// The pause screen's system menu on a screen of the test's own: its rows with and
// without the quest counter's flag, the skill entry refused in a battle, each entry
// opening its sub-menu over the menu and giving the focus back, the character choice's
// prompt cleared on the way out, and the cursor it remembers apart from the hub's.
#include "tests/game/ui/SettingsFixture.h"

#include "game/battle/BattleEnv.h"
#include "game/data/GameSaveData.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/menu/SystemMenu.h"
#include "tests/game/ui/SkillTreeFixture.h"

#include "tests/game/ui/menu/ListedValues.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class SystemMenuTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        Options().SetDefaults();
        block = std::make_unique<CGameSaveData>();
        SetCurrentGameData(block.get());
        UseScene(0);
    }
    void TearDown() override {
        if (menu) {
            menu->Clear();
            menu->Terminate();
        }
        menu.reset();
        CBattleEnv::SetInstance(nullptr);
        SetCurrentGameData(nullptr);
        SettingsFixture::TearDown();
    }
    void UseScene(std::int32_t sceneType) {
        S_BATTLE_SCENARIO_SETUP setup;
        setup.sceneType = sceneType;
        env.SetScenarioSetupUnchecked(setup);
        CBattleEnv::SetInstance(&env);
    }
    void SetQuestFlag(bool on) { block->flagWords3388[0] = on ? 1u << CMenuConfigMain::kQuestFlag : 0u; }
    void OpenMenu() {
        menu = std::make_unique<CMenuConfigMain>();
        menu->messageWindow = messageWindow;
        Show(*menu);
        Ticks(2);
    }
    std::vector<std::int32_t> Rows() const { return ListedValues(*menu); }
    void Decide(std::int32_t item) {
        menu->list.SelectValue(item);
        Tick();
        Tap(kReturn);
    }

    std::unique_ptr<CGameSaveData> block;
    CBattleEnv env;
    std::unique_ptr<CMenuConfigMain> menu;
    CTalkWindow* messageWindow = nullptr;
};

TEST_F(SystemMenuTest, TheQuestEntryIsListedOnlyWithGameFlagFive) {
    struct Case {
        bool flag;
        std::vector<std::int32_t> rows;
        std::int32_t bottom;
    } const cases[] = {{false, {0, 2, 3}, 136 + 3 * 48}, {true, {0, 1, 2, 3}, 136 + 4 * 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag ? "flag 5 set" : "flag 5 clear");
        SetQuestFlag(c.flag);
        OpenMenu();
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(menu->list.rectBottom, c.bottom) << "one row shorter without the quests";
        menu->Clear();
        menu->Terminate();
        menu.reset();
    }
}

// In a battle the skill entry is listed but refused with the refusal sound; in the
// camp it opens the character choice.
TEST_F(SystemMenuTest, TheSkillEntryIsRefusedInABattle) {
    UseScene(1);
    OpenMenu();
    ASSERT_EQ(Rows(), (std::vector<std::int32_t>{0, 2, 3}));
    sounds().clear();
    Decide(CMenuConfigMain::kSkills);
    EXPECT_EQ(menu->openMenu, nullptr);
    EXPECT_EQ(sounds(), std::vector<std::uint32_t>{5});
    EXPECT_TRUE(menu->HasInputFocus());
    EXPECT_EQ(menu->GetItemColor(menu->GetCursorData()), 14);

    UseScene(0);
    Decide(CMenuConfigMain::kSkills);
    EXPECT_EQ(menu->openMenu, &menu->charaSelect);
    EXPECT_TRUE(menu->charaSelect.IsRegistered());
}

// Each entry opens its sub-menu with the focus and a second decide sound; its cancel
// closes it at once and the system menu takes the focus back on the same row.
TEST_F(SystemMenuTest, EachEntryOpensOverTheMenuAndCancelGivesTheFocusBack) {
    SetQuestFlag(true);
    OpenMenu();
    for (std::int32_t item : {CMenuConfigMain::kSkills, CMenuConfigMain::kQuests, CMenuConfigMain::kManual,
                              CMenuConfigMain::kSettings}) {
        SCOPED_TRACE(item);
        sounds().clear();
        Decide(item);
        CMenuWindow* sub = menu->MenuOf(item);
        ASSERT_EQ(menu->openMenu, sub);
        EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{1, 1})) << "the list's decide, then the menu's own";
        EXPECT_TRUE(sub->HasInputFocus());
        EXPECT_FALSE(menu->HasInputFocus());
        Ticks(CPartWindow::kOpenFrames + 2);
        Tap(kBackspace);
        EXPECT_EQ(menu->openMenu, nullptr);
        EXPECT_EQ(sub->state, CPartWindow::kClosed);
        EXPECT_FALSE(sub->IsRegistered());
        EXPECT_TRUE(menu->HasInputFocus());
        EXPECT_EQ(menu->GetCursorValue(), item);
    }
    // Torn down, the owned menus come back cleared, so the next set-up reads afresh.
    menu->Clear();
    EXPECT_EQ(menu->settingsHub.state, CPartWindow::kNotSetUp);
    EXPECT_EQ(menu->questList.state, CPartWindow::kNotSetUp);
    EXPECT_EQ(menu->charaSelect.state, CPartWindow::kNotSetUp);
    EXPECT_EQ(menu->manual.state, CPartWindow::kNotSetUp);
    EXPECT_EQ(menu->manual.pages.state, CPartWindow::kNotSetUp);
    menu->Setup();
    EXPECT_EQ(menu->questList.mode, static_cast<std::uint32_t>(CMenuShopQuestAccept::kAccepted));
    EXPECT_EQ(menu->questList.counterFlag, 0);
}

// The skill entry stands out (colour 40) in the camp while a member can learn a skill;
// in a battle, or with nothing to learn, it is plain (14), as the other entries are.
TEST_F(SystemMenuTest, TheSkillEntryStandsOutWhileSomeoneCanLearn) {
    SmallSkillWorld world;
    world.Start();
    world.block->party.positions[0] = 0;
    ASSERT_TRUE(world.Record().UnlockSkillSlot(0)); // slot 0 costs 1 point
    struct Case {
        std::int32_t scene, points, colour;
    } const cases[] = {{0, 1, 40}, {0, 0, 14}, {1, 1, 14}};
    const MenuValueRecord skills{0, CMenuConfigMain::kSkills}, manual{0, CMenuConfigMain::kManual};
    CMenuConfigMain probe;
    for (const Case& c : cases) {
        UseScene(c.scene);
        world.Record().skillPoints = c.points;
        EXPECT_EQ(probe.GetItemColor(&skills), c.colour) << "scene " << c.scene << ", points " << c.points;
        EXPECT_EQ(probe.GetItemColor(&manual), 14);
    }
    world.Stop();
}

// The character choice asks in the camp's message window; leaving it clears the prompt
// and lets the window close.
TEST_F(SystemMenuTest, LeavingTheCharacterChoiceClearsTheCampPrompt) {
    CTalkWindow talk;
    messageWindow = &talk;
    OpenMenu();
    Decide(CMenuConfigMain::kSkills);
    ASSERT_EQ(menu->openMenu, &menu->charaSelect);
    EXPECT_NE(talk.state, CTalkWindow::kIdle) << "the prompt is shown";
    EXPECT_EQ(menu->charaSelect.messageWindow, &talk);
    menu->charaSelect.inputDone = true; // the choice's cancel
    menu->OnSubMenuClosed();
    EXPECT_EQ(menu->openMenu, nullptr);
    EXPECT_EQ(talk.state, CTalkWindow::kClosing);
    EXPECT_TRUE(menu->HasInputFocus());
}

// The system menu and the settings hub remember their cursors in their own fields.
TEST_F(SystemMenuTest, TheCursorIsRememberedApartFromTheHubs) {
    OpenMenu();
    menu->list.SelectValue(CMenuConfigMain::kSettings);
    Ticks(2);
    Decide(CMenuConfigMain::kSettings);
    Ticks(CPartWindow::kOpenFrames + 2);
    menu->settingsHub.list.SelectValue(4);
    Ticks(2);
    const CUIPlayLog* log = CUIPlayLog::Get();
    EXPECT_EQ(log->menuCursor[1], CMenuConfigMain::kSettings);
    EXPECT_EQ(log->menuCursor[2], 4) << "the hub's own field";
    Tap(kBackspace);
    menu->Clear();
    menu->Terminate();
    menu.reset();

    OpenMenu();
    EXPECT_EQ(menu->GetCursorValue(), CMenuConfigMain::kSettings) << "the next opening starts on it";
}

} // namespace
