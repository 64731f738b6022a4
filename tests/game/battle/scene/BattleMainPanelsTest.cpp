// The HUD panels and the talk queue the frame's states drive directly: the notice panel
// the pause shows, steps and closes, the defeat panel as a lost battle's result panel,
// and what each answers while the HUD or the paragraphs are missing.
#include "game/battle/scene/BattleMainParts.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/BattleNoticePanel.h"
#include "game/ui/hud/DefeatPanel.h"
#include "game/data/BattleFixData.h"
#include "game/ui/PictureLibrary.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tools/fixtures/StoredRecords.h"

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

// The card a scenario's start opens follows its record: the name card only for a record
// with neither picture that does not ask for the picture card; the picture card needs a
// loaded picture, so a record asking for it without one opens nothing.
TEST_F(BattleMainPanels, TheScenarioStartOpensTheCardItsRecordChooses) {
    struct Case {
        const char* name;
        bool record;
        std::int16_t title, subtitle;
        std::uint8_t display;
        bool pictureLoaded;
        std::uint8_t shown, nameVariant;
    };
    const Case cases[] = {
        {"no picture: the name card", true, -1, -1, 0, false, 1, 1},
        {"no picture, the picture card asked for: nothing", true, -1, -1, 1, false, 0, 0},
        {"a title picture loaded: the picture card", true, 2, -1, 0, true, 1, 0},
        {"a subtitle number whose picture is not loaded: nothing", true, -1, 2, 0, false, 0, 0},
        {"no record: nothing", false, 2, 2, 0, true, 0, 0},
    };
    CBattleEnv env;
    S_BATTLE_SCENARIO_SETUP setup = env.GetSetup();
    setup.scenarioId = 7;
    env.SetScenarioSetupUnchecked(setup);
    CBattleEnv::SetInstance(&env);
    CBattle2D::Create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScenarioPictures();
        if (c.pictureLoaded) SetScenarioPicture(kPictureABase + 2, reinterpret_cast<TextureHandle>(std::uintptr_t{0x10}), 600, 80);
        CAllBtlSnFixData::Destroy();
        CBtlSnFixData row;
        row.Reset();
        row.id = c.record ? 7 : 8;
        row.pictures[0] = c.title;
        row.pictures[1] = c.subtitle;
        row.displayByte = c.display;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllBtlSnFixData>(row));
        CTitleCard* card = CBattle2D::GetTitleCard();
        card->Reset();
        StartScenarioTitleCard();
        EXPECT_EQ(card->shown, c.shown);
        EXPECT_EQ(card->nameVariant, c.nameVariant);
    }
    ClearScenarioPictures();
    CAllBtlSnFixData::Destroy();
    CBattleEnv::SetInstance(nullptr);
}

} // namespace
