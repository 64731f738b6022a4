/*
 * Opens the scenario menu on its story or challenge list, feeds it key presses and checks the
 * scenario id it writes to the play log. The fixture creates the log before a menu opens, and the
 * log keeps the id after that menu is gone, so a second menu can start where the first ended. A
 * press takes two ticks, one with the key down and one with it up, which makes the next press a
 * new one.
 */
#include "tests/game/ui/camp/CampFixture.h"

#include "game/ui/UIPlayLog.h"
#include "game/ui/camp/QuestSelect.h"

#include <gtest/gtest.h>

namespace camptest {

class QuestSelectTest : public CampWindowFixture {
protected:
    void SetUp() override {
        CampWindowFixture::SetUp();
        CUIPlayLog::Create();
    }
    void TearDown() override {
        CUIPlayLog::Destroy();
        CampWindowFixture::TearDown();
    }
    void Open(CMenuQuestSelect& menu, std::int32_t mode) {
        menu.Initialize();
        // Must be set before Open: the mode decides whether the list holds the two story scenarios
        // or the one challenge.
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
    // With a single entry neither direction has anywhere to go, so the logged id stays 66.
    Press(menu, 208);
    Press(menu, 200);
    EXPECT_EQ(CUIPlayLog::Get()->questCursor, 66);
    menu.Open(false, true);
}

TEST_F(QuestSelectTest, NamesOnlyForScenarioIdsUpTo499) {
    CMenuQuestSelect menu;
    // 500 is the first id past the limit; the other two catch a range check that misses very large
    // or negative ids.
    for (std::int32_t id : {500, 0x7FFFFFFF, -1}) {
        const MenuValueRecord record{0, id};
        ASSERT_NE(menu.GetItemText(&record), nullptr);
        EXPECT_STREQ(menu.GetItemText(&record), "") << id;
    }
    EXPECT_STREQ(menu.GetItemText(nullptr), "");
    const MenuValueRecord named{0, 0};
    EXPECT_NE(menu.GetItemText(&named), nullptr);
}

} // namespace camptest
