// The HUD panels and the talk queue the frame's states drive directly: the notice panel
// the pause shows, steps and closes, the defeat panel as a lost battle's result panel,
// and what each answers while the HUD or the paragraphs are missing.
#include "game/battle/scene/BattleMainParts.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/BattleNoticePanel.h"
#include "game/ui/hud/DefeatPanel.h"
#include "tests/game/main/SystemHeapScope.h"

#include <gtest/gtest.h>

namespace {

using namespace battle_main;

class BattleMainPanels : public SystemHeapTest {
protected:
    void TearDown() override {
        CBattle2D::Destroy();
        SystemHeapTest::TearDown();
    }
};

TEST_F(BattleMainPanels, WithoutTheHudOrTheParagraphsNothingIsShownOrWaitedFor) {
    EXPECT_FALSE(IsNoticeShown());
    EXPECT_FALSE(IsNoticePending());
    EXPECT_FALSE(IsNoticeFinished());
    EXPECT_TRUE(IsResultPanelIdle());
    EXPECT_FALSE(IsResultPanelRetry());
    EXPECT_TRUE(IsTalkQueueEmpty());
    ShowNotice();
    PostNotice(4);
    OpenDefeatPanel();
    CloseResultPanel();
    ClearTalkQueue();
    UpdateTalkQueue();
}

TEST_F(BattleMainPanels, ThePauseShowsThePendingNoticeAndClosingDropsIt) {
    CBattle2D::Create();
    CBattleNoticePanel* notices = CBattle2D::GetNoticePanel();
    ASSERT_NE(notices, nullptr);
    EXPECT_FALSE(IsNoticePending());
    EXPECT_FALSE(IsNoticeFinished()) << "nothing shown is nothing finished";
    PostNotice(3);
    EXPECT_TRUE(IsNoticePending());
    EXPECT_EQ(notices->kind, 1u) << "the battle state's notices are helps";
    EXPECT_FALSE(IsNoticePendingKindZero()) << "a help, not a monster";
    EXPECT_FALSE(IsNoticeShown());

    ShowNotice();
    EXPECT_TRUE(IsNoticeShown());
    EXPECT_FALSE(IsNoticePending());
    notices->state = 3;
    EXPECT_TRUE(IsNoticeFinished());
    CloseNotice();
    EXPECT_FALSE(IsNoticeShown());
    EXPECT_FALSE(IsNoticePending()) << "closing drops the notice";
}

TEST_F(BattleMainPanels, ALostBattlesResultPanelIsTheDefeatPanel) {
    CBattle2D::Create();
    CDefeatPanel* defeat = CBattle2D::GetDefeatPanel();
    ASSERT_NE(defeat, nullptr);
    EXPECT_TRUE(IsResultPanelIdle()) << "no panel open: nothing to wait for";
    OpenDefeatPanel();
    EXPECT_NE(defeat->shown, 0);
    // The panel takes its requested state up at its next step, as the HUD steps it.
    defeat->Update();
    EXPECT_FALSE(IsResultPanelIdle()) << "its message and question still to come";
    EXPECT_FALSE(IsResultPanelRetry());
    defeat->OnRetryChosen(true);
    defeat->Update();
    EXPECT_TRUE(IsResultPanelIdle());
    EXPECT_TRUE(IsResultPanelRetry());
    // A given-up defeat closes its panel on the victory path.
    CloseResultPanel();
    EXPECT_EQ(defeat->shown, 0);
    EXPECT_TRUE(IsResultPanelIdle());
    EXPECT_FALSE(IsResultPanelRetry());
}

} // namespace
