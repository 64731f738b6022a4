#include "tests/game/ui/ListFixture.h"

#include "game/main/Main.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/camp/QuestSelect.h"
#include "game/ui/window/MenuValuePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct QuestSelectScreen {
    std::vector<CUIWindow*> slots;
    CUIWindow* focus = nullptr;
};
QuestSelectScreen g_questScreen;

const UIWindowFrameOps kQuestSelectOps = {
    [](CFrame*, CUIWindow* w) {
        g_questScreen.slots.push_back(w);
        return static_cast<std::uint32_t>(g_questScreen.slots.size() - 1);
    },
    [](CFrame*, CUIWindow* w) { std::erase(g_questScreen.slots, w); },
    [](const CFrame*, const CUIWindow* w) {
        return std::find(g_questScreen.slots.begin(), g_questScreen.slots.end(), w) != g_questScreen.slots.end();
    },
    [](const CFrame*) { return g_questScreen.focus; },
    [](CFrame*, CUIWindow* w) { g_questScreen.focus = w; },
    [](const CFrame*) { return false; },
};

class QuestSelectTest : public ListFixture {
protected:
    void SetUp() override {
        ListFixture::SetUp();
        ASSERT_TRUE(CreateMenuValuePool(2048));
        SetUIWindowFrameOps(&kQuestSelectOps);
        CMain::Instance()->SetCurrentFrame(reinterpret_cast<CFrame*>(&g_questScreen));
        g_questScreen = {};
        CUIPlayLog::Create();
    }
    void TearDown() override {
        CUIPlayLog::Destroy();
        CMain::Instance()->SetCurrentFrame(nullptr);
        SetUIWindowFrameOps(nullptr);
        g_questScreen = {};
        DestroyMenuValuePool();
        ListFixture::TearDown();
    }
    void Open(CMenuQuestSelect& menu, std::int32_t mode) {
        menu.Initialize();
        menu.listMode = mode;
        menu.Open(true, true);
        menu.SetInputFocus(true);
        menu.Update();
    }
    void Tick(CMenuQuestSelect& menu) {
        Step();
        menu.UpdateInput();
        menu.Update();
    }
    void Press(CMenuQuestSelect& menu, std::uint8_t key) {
        plat::InputKeyEvent(key, true);
        Tick(menu);
        plat::InputKeyEvent(key, false);
        Tick(menu);
    }
};

TEST_F(QuestSelectTest, TheHighlightedScenarioIsWrittenAndTheMenuReopensOnIt) {
    CUIPlayLog* log = CUIPlayLog::Get();
    {
        CMenuQuestSelect menu;
        EXPECT_EQ(menu.listMode, CMenuQuestSelect::kStoryList);
        Open(menu, CMenuQuestSelect::kStoryList);
        EXPECT_EQ(menu.list.count, 2u);
        Tick(menu);
        EXPECT_EQ(log->questCursor, 0);
        Press(menu, 208); // down
        EXPECT_EQ(log->questCursor, 1);
        menu.Open(false, true);
    }
    CMenuQuestSelect again;
    Open(again, CMenuQuestSelect::kStoryList);
    Tick(again);
    EXPECT_EQ(again.GetCursorValue(), 1) << "reopened on the scenario chosen last";
    EXPECT_EQ(log->questCursor, 1);
    again.Open(false, true);
}

TEST_F(QuestSelectTest, TheChallengeListHoldsOneScenarioAndItsCursorStays) {
    CMenuQuestSelect menu;
    Open(menu, CMenuQuestSelect::kChallengeList);
    EXPECT_EQ(menu.list.count, 1u);
    Tick(menu);
    EXPECT_EQ(CUIPlayLog::Get()->questCursor, 66);
    Press(menu, 208);
    Press(menu, 200);
    EXPECT_EQ(CUIPlayLog::Get()->questCursor, 66);
    menu.Open(false, true);
}

TEST_F(QuestSelectTest, NamesOnlyForScenarioIdsUpTo499) {
    CMenuQuestSelect menu;
    for (std::int32_t id : {500, 0x7FFFFFFF, -1}) {
        const MenuValueRecord record{0, id};
        ASSERT_NE(menu.GetItemText(&record), nullptr);
        EXPECT_STREQ(menu.GetItemText(&record), "") << id;
    }
    EXPECT_STREQ(menu.GetItemText(nullptr), "");
    const MenuValueRecord named{0, 0};
    EXPECT_NE(menu.GetItemText(&named), nullptr);
}

} // namespace
