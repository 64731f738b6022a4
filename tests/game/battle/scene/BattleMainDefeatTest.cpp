// A lost battle answered on the defeat panel by the player's pad, as the HUD steps the
// panel inside the battle step: the message, a press once its waiting mark shows, the
// retry question and the yes/no window; yes fights the battle again through the retry
// state, no gives it up and the frame ends with the loss recorded.
#include "game/ui/UIWindow.h"
#include "game/ui/hud/DefeatPanel.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/window/MenuValuePool.h"
#include "game/data/SaveDataManager.h"
#include "game/main/Main.h"
#include "source/system/LogFile.h"
#include "tests/game/battle/scene/BattleMainFixture.h"
#include "tests/game/ui/RunningScreenPad.h"
#include "tests/tools/datagen/CapturedLog.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using S = CBattleMain::State;
using uitest::g_runningScreen;

class DefeatPanelAnswers : public BattleMainTest {
protected:
    void SetUp() override {
        BattleMainTest::SetUp();
        m_log = std::tmpfile();
        ASSERT_NE(m_log, nullptr);
        AttachLogStream(m_log);
        ASSERT_NO_FATAL_FAILURE(m_screen.Start());
        m_fixedStep = CMain::Instance()->IsFixedFrameStep();
        CMain::Instance()->SetFixedFrameStep(true);
        // The yes/no window's rows come from the list element and menu value pools.
        SetListElementPool(kPoolElements, m_pool);
        ASSERT_TRUE(CreateMenuValuePool(256));
    }
    void TearDown() override {
        m_screen.Stop();
        DestroyMenuValuePool();
        ClearListElementPool();
        CMain::Instance()->SetFixedFrameStep(m_fixedStep);
        ResetLogFileForNewRun();
        if (m_log != nullptr) std::fclose(m_log);
        BattleMainTest::TearDown();
    }

    // One frame with the pad's buttons as given: the input is read, then the frame steps.
    void Frame(CBattleMain& frame, std::uint16_t buttons) {
        uitest::RunningScreenPad::Hold(buttons);
        // The frame loop's clock: the panel's text takes presses once its time runs.
        CMain::Instance()->UpdateDeltaTime();
        Step(frame);
        // The screen's own update: its focus window takes the input, then every window
        // registered with it is updated.
        g_runningScreen.Update();
    }
    void Press(CBattleMain& frame, std::uint16_t buttons) {
        Frame(frame, buttons);
        Frame(frame, 0);
    }
    // Frames without a press until the panel is in the state (false after the limit).
    bool WaitFor(CBattleMain& frame, const CDefeatPanel& panel, std::int32_t state, int limit) {
        for (int i = 0; i < limit && panel.state != state; ++i) Frame(frame, 0);
        return panel.state == state;
    }

    // Loses the battle and answers the panel: yes keeps the first answer, no moves to
    // the second before deciding.
    void LoseAndAnswer(CBattleMain& frame, bool retry) {
        frame.Setup(Setup(3, 1));
        ASSERT_TRUE(StepUntil(frame, S::kBattle));
        m_recorder.Clear();
        m_env.SetBattleResult(1);
        const CDefeatPanel* panel = CBattle2D::GetDefeatPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(WaitFor(frame, *panel, CDefeatPanel::kMessage, 60)) << "the lost battle opens the panel";
        EXPECT_EQ(panel->shown, 1);
        // Before the waiting mark a press leads nowhere; from the 60th frame (the defeat
        // music is not playing here) the mark shows and a press leads to the question.
        Press(frame, plat::kPadA);
        EXPECT_EQ(panel->state, CDefeatPanel::kMessage);
        for (int i = 0; i < 120 && panel->textDone == 0; ++i) Frame(frame, 0);
        ASSERT_EQ(panel->textDone, 1) << "the waiting mark";
        EXPECT_EQ(panel->state, CDefeatPanel::kMessage);
        Press(frame, plat::kPadA);
        ASSERT_TRUE(WaitFor(frame, *panel, CDefeatPanel::kAnswering, 240)) << "the question, then the yes/no window";
        EXPECT_TRUE(panel->yesNo.CUIWindow::IsRegistered());
        EXPECT_TRUE(panel->yesNo.CUIWindow::HasInputFocus());
        EXPECT_FALSE(panel->IsDefeatPanelDone()) << "the scene waits for the answer";
        // The window takes no key while it opens; its rows stand one over the other.
        for (int i = 0; i < 30; ++i) Frame(frame, 0);
        if (!retry) Press(frame, plat::kPadDown);
        EXPECT_EQ(panel->yesNo.list.cursor, retry ? 0u : 1u) << "the cursor on the answer given";
        Press(frame, plat::kPadA);
        EXPECT_FALSE(panel->yesNo.CUIWindow::IsRegistered()) << "the answer closes the window";
    }
    std::string Log() { return ReadCapturedLog(m_log); }

    static constexpr std::uint32_t kPoolElements = 64;
    static inline CListElement m_pool[kPoolElements];
    std::FILE* m_log = nullptr;
    uitest::RunningScreenPad m_screen;
    bool m_fixedStep = false;
};

TEST_F(DefeatPanelAnswers, ARetryAnsweredYesFightsTheLostBattleAgain) {
    // The battle is played on the save data's temporary copy: the retry keeps what the
    // lost try added to the play record and plays on in a fresh copy.
    CSaveDataManager::Create();
    CSaveDataManager* saves = CSaveDataManager::GetInstance();
    ASSERT_NE(saves, nullptr);
    ASSERT_TRUE(saves->LoadSlot(0, false));
    saves->SetTemporaryGameData(true);
    GetCurrentGameData()->playRecord.counters[0] = 77;
    CBattleMain frame(&m_host);
    LoseAndAnswer(frame, true);
    const CDefeatPanel* panel = CBattle2D::GetDefeatPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->retry, 1);
    EXPECT_EQ(saves->GetWorking().playRecord.counters[0], 0u) << "nothing committed before the retry";
    ASSERT_TRUE(StepUntil(frame, S::kRetry, 600)) << "the retry state";
    EXPECT_EQ(saves->GetWorking().playRecord.counters[0], 77u) << "the lost try's play record is kept";
    EXPECT_TRUE(saves->IsTemporary()) << "and the fight goes on in temporary play";
    EXPECT_TRUE(m_recorder.Has(EBattleCall::kStopBgm, 500)) << "the music fades over half a second";
    EXPECT_TRUE(m_recorder.Has(EBattleCall::kStopBgm, 0));
    ASSERT_TRUE(StepUntil(frame, S::kBattle, 60)) << "through the intro back to the fight";
    EXPECT_EQ(m_env.GetResult(), -1) << "the outcome is cleared";
    EXPECT_EQ(frame.GetEndSequenceFlags(), 0u);
    EXPECT_EQ(panel->shown, 0) << "the panel is closed for the new fight";
    EXPECT_EQ(m_recorder.Count(EBattleCall::kRecordBattleResult), 0u) << "nothing recorded of the lost try";
    EXPECT_EQ(m_host.GetEndState(), CBattleMain::kRunning);
    const std::string text = Log();
    EXPECT_NE(text.find("Battle Result : lost (result 1), the defeat panel asks whether to retry"), std::string::npos) << text;
    EXPECT_NE(text.find("Battle Result : the lost battle is fought again"), std::string::npos) << text;
    EXPECT_EQ(text.find("Battle Result : the lost battle is given up"), std::string::npos) << text;
    frame.Finish();
    saves->SetTemporaryGameData(false);
    CSaveDataManager::Destroy();
}

TEST_F(DefeatPanelAnswers, ARetryAnsweredNoGivesTheBattleUpAndTheFrameEndsWithTheLoss) {
    CBattleMain frame(&m_host);
    LoseAndAnswer(frame, false);
    const CDefeatPanel* panel = CBattle2D::GetDefeatPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->retry, 0);
    ASSERT_TRUE(StepUntil(frame, S::kEnd, 2000)) << "the victory path, its presentation skipped";
    EXPECT_EQ(panel->shown, 0) << "closed on the victory path";
    EXPECT_EQ(m_recorder.Count(EBattleCall::kVictorySetup), 0u);
    EXPECT_EQ(m_recorder.Count(EBattleCall::kCollectRewards), 0u);
    EXPECT_FALSE(m_recorder.Has(EBattleCall::kRequestBgm, 40));
    EXPECT_EQ(frame.GetEndSequenceFlags() & 0x1800u, 0u) << "no retry";
    ASSERT_TRUE(StepUntilEnd(frame));
    EXPECT_EQ(m_host.GetEndState(), CBattleMain::kFinished);
    EXPECT_TRUE(m_recorder.Has(EBattleCall::kRecordBattleResult, 1)) << "the loss is recorded";
    for (const std::int32_t state : Visited()) EXPECT_NE(state, S::kRetry);
    const std::string text = Log();
    EXPECT_NE(text.find("Battle Result : the lost battle is given up"), std::string::npos) << text;
    EXPECT_EQ(text.find("Battle Result : the lost battle is fought again"), std::string::npos) << text;
    frame.Finish();
}

} // namespace
