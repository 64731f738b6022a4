// The battle frame's slots that the HUD and the paragraphs answer: the notice panel the
// pause state shows, steps and closes, the defeat panel as the result panel of a lost
// battle, and the neutral answers while their owners are missing.
#include "AppFixture.h"
#include "game/app/BattleMainFrame.h"
#include "game/battle/BattleEnv.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/BattleNoticePanel.h"
#include "game/ui/hud/DefeatPanel.h"

#include <gtest/gtest.h>

namespace {

class BattleMainFrameCalls : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        setup_.Reset();
        // Frames live on the system heap the fixture set up.
        frame_.reset(new CBattleMainFrame(setup_, 30));
        ASSERT_NE(frame_, nullptr);
        SetBattleCallTable(&frame_->GetCallTable());
    }
    void TearDown() override {
        SetBattleCallTable(nullptr);
        CBattle2D::Destroy();
        frame_.reset();
        AppFixture::TearDown();
    }
    S_BATTLE_SCENARIO_SETUP setup_;
    std::unique_ptr<CBattleMainFrame> frame_;
};

TEST_F(BattleMainFrameCalls, WithoutTheHudTheQuestionsGetTheNeutralAnswers) {
    for (const EBattleQuery query : {EBattleQuery::kNoticeShown, EBattleQuery::kNoticePending, EBattleQuery::kNoticePendingKindZero,
                                     EBattleQuery::kNoticeFinished, EBattleQuery::kResultPanelIdle, EBattleQuery::kResultPanelRetry,
                                     EBattleQuery::kTalkQueueEmpty})
        EXPECT_EQ(AskBattleQuery(query), GetNeutralBattleAnswer(query)) << GetBattleQueryName(query);
    RunBattleCall(EBattleCall::kShowNotice);
    RunBattleCall(EBattleCall::kOpenDefeatPanel);
    RunBattleCall(EBattleCall::kTalkQueueUpdate);
}

TEST_F(BattleMainFrameCalls, ThePauseShowsThePendingNoticeAndClosingDropsIt) {
    CBattle2D::Create();
    CBattleNoticePanel* notices = CBattle2D::GetNoticePanel();
    ASSERT_NE(notices, nullptr);
    EXPECT_FALSE(AskBattleQuery(EBattleQuery::kNoticePending));
    EXPECT_FALSE(AskBattleQuery(EBattleQuery::kNoticeFinished)) << "nothing shown is nothing finished";
    notices->Enqueue(1, 3);
    EXPECT_TRUE(AskBattleQuery(EBattleQuery::kNoticePending));
    EXPECT_FALSE(AskBattleQuery(EBattleQuery::kNoticePendingKindZero)) << "a help, not a monster";
    EXPECT_FALSE(AskBattleQuery(EBattleQuery::kNoticeShown));

    RunBattleCall(EBattleCall::kShowNotice);
    EXPECT_TRUE(AskBattleQuery(EBattleQuery::kNoticeShown));
    EXPECT_FALSE(AskBattleQuery(EBattleQuery::kNoticePending));
    notices->state = 3;
    EXPECT_TRUE(AskBattleQuery(EBattleQuery::kNoticeFinished));
    RunBattleCall(EBattleCall::kCloseNotice);
    EXPECT_FALSE(AskBattleQuery(EBattleQuery::kNoticeShown));
    EXPECT_FALSE(AskBattleQuery(EBattleQuery::kNoticePending)) << "closing drops the notice";
}

TEST_F(BattleMainFrameCalls, ALostBattlesResultPanelIsTheDefeatPanel) {
    CBattle2D::Create();
    CDefeatPanel* defeat = CBattle2D::GetDefeatPanel();
    ASSERT_NE(defeat, nullptr);
    EXPECT_TRUE(AskBattleQuery(EBattleQuery::kResultPanelIdle)) << "no panel open: nothing to wait for";
    RunBattleCall(EBattleCall::kOpenDefeatPanel);
    EXPECT_NE(defeat->shown, 0);
    // The panel takes its requested state up at its next step, as the HUD steps it.
    defeat->Update();
    EXPECT_FALSE(AskBattleQuery(EBattleQuery::kResultPanelIdle)) << "its message and question still to come";
    EXPECT_FALSE(AskBattleQuery(EBattleQuery::kResultPanelRetry));
}

} // namespace
