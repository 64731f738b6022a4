#include "game/battle/scene/EventManagers.h"
#include "game/battle/Battle.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/data/CharacterRecord.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataManager.h"
#include "game/render/RenderManager.h"
#include "tests/game/battle/scene/BattleMainFixture.h"

namespace {

using S = CBattleMain::State;

class BattleMainEndTest : public BattleMainTest {
protected:
    void ToBattle(CBattleMain& frame, std::int32_t scenario = 3) {
        frame.Setup(Setup(scenario, 1));
        ASSERT_TRUE(StepUntil(frame, S::kBattle));
        m_recorder.Clear();
    }
};

TEST_F(BattleMainEndTest, AVictoryRunsItsStagesToTheEndStateAndFinishesTheFrame) {
    CBattleMain frame(&m_host);
    ToBattle(frame);
    m_env.SetBattleResult(0);
    ASSERT_TRUE(StepUntil(frame, S::kEnd, 2000));
    // Stages 0-10 done, the scene dimmed (bit 16) and the battle over.
    EXPECT_EQ(frame.GetEndSequenceFlags() & 0x7FFu, 0x7FFu);
    EXPECT_NE(frame.GetEndSequenceFlags() & 0x10000u, 0u);
    EXPECT_NE(m_env.GetFlags() & 0x400, 0u);
    EXPECT_NE(m_env.GetFlags() & 0x200, 0u);
    EXPECT_TRUE(m_recorder.Has(EBattleCall::kRequestBgm, 40));
    EXPECT_EQ(m_recorder.Count(EBattleCall::kCollectRewards), 1u);
    EXPECT_EQ(m_recorder.Count(EBattleCall::kVictorySetup), 1u);
    EXPECT_EQ(m_recorder.Count(EBattleCall::kAnnounceVictory), 1u);
    ASSERT_NE(CBattle2D::GetDefeatPanel(), nullptr);
    EXPECT_EQ(CBattle2D::GetDefeatPanel()->shown, 0) << "a won battle has no result panel";
    ASSERT_TRUE(StepUntilEnd(frame));
    EXPECT_EQ(m_host.GetEndState(), CBattleMain::kFinished);
    // A main scenario's controller waits for the scene, then finishes at its request.
    ASSERT_NE(CUIBattleEndCtrl::Get(), nullptr);
    EXPECT_EQ(CUIBattleEndCtrl::Get()->GetState(), CUIBattleEndCtrl::kDone);
    EXPECT_FALSE(CUIBattleEndCtrl::Get()->IsActive()) << "stopped";
    EXPECT_EQ(m_recorder.Count(EBattleCall::kRecordBattleResult), 1u);
    EXPECT_EQ(frame.GetEndSequenceFlags() & 0x07FE0000u, 0x07FE0000u) << "stages 17-26";
    frame.Finish();
}

// The story's message after the result opens in the scene's own window, which the
// scene steps and draws with the HUD: the end state waits while it is open and goes on
// once the player's decide has closed it.
CBattleMain* g_messageFrame = nullptr;
TEST_F(BattleMainEndTest, TheEndStateWaitsForItsMessageWindowWhichClosesOnceDecided) {
    CBattleMain frame(&m_host);
    ToBattle(frame);
    g_messageFrame = &frame;
    m_recorder.onCall = [](EBattleCall call) {
        if (call == EBattleCall::kShowStoryMessage)
            g_messageFrame->GetMessageWindow().ShowMessage(-1, "The pass is open", 1, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0,
                                                           1.0f, 0, 31.0f, 0, 0);
    };
    m_recorder.Answer(EBattleQuery::kStoryMessagesQueued, true);
    m_env.SetBattleResult(0);
    ASSERT_TRUE(StepUntil(frame, S::kEnd, 2000));
    CTalkWindow& window = frame.GetMessageWindow();
    for (int i = 0; i < 600 && (frame.GetEndSequenceFlags() & (1u << 19)) == 0; ++i) Step(frame);
    ASSERT_NE(frame.GetEndSequenceFlags() & (1u << 19), 0u);
    EXPECT_EQ(m_recorder.Count(EBattleCall::kShowStoryMessage), 1u);
    for (int i = 0; i < 120 && window.state != CTalkWindow::kShown; ++i) Step(frame);
    ASSERT_EQ(window.state, CTalkWindow::kShown) << "opened and stepped by the scene";
    for (int i = 0; i < 30; ++i) Step(frame);
    EXPECT_EQ(frame.GetEndSequenceFlags() & (1u << 22), 0u) << "waits while the window is open";
    EXPECT_EQ(m_host.GetEndState(), CBattleMain::kRunning);
    window.textBox.advanced = 1;
    ASSERT_TRUE(StepUntilEnd(frame));
    EXPECT_EQ(window.state, CTalkWindow::kIdle) << "closed by the scene's step";
    EXPECT_EQ(m_host.GetEndState(), CBattleMain::kFinished);
    m_recorder.onCall = nullptr;
    frame.Finish();
}

TEST_F(BattleMainEndTest, ADefeatGivenUpContinuesOnTheVictoryPathWithoutItsPresentation) {
    CBattleMain frame(&m_host);
    ToBattle(frame);
    m_env.SetBattleResult(2);
    m_retryAnswer = 0;
    // The HUD's defeat panel opens as the lost battle's result panel, and the victory
    // path closes it.
    const CDefeatPanel* defeat = CBattle2D::GetDefeatPanel();
    ASSERT_NE(defeat, nullptr);
    bool shown = false;
    for (int i = 0; i < 2000 && frame.GetState() != S::kEnd; ++i) {
        Step(frame);
        shown = shown || defeat->shown != 0;
    }
    ASSERT_EQ(frame.GetState(), S::kEnd);
    EXPECT_TRUE(shown);
    EXPECT_EQ(defeat->shown, 0) << "closed on the victory path";
    EXPECT_EQ(m_recorder.Count(EBattleCall::kVictorySetup), 0u);
    EXPECT_EQ(m_recorder.Count(EBattleCall::kCollectRewards), 0u);
    EXPECT_FALSE(m_recorder.Has(EBattleCall::kRequestBgm, 40));
    EXPECT_EQ(frame.GetEndSequenceFlags() & 0x1800u, 0u) << "no retry";
    ASSERT_TRUE(StepUntilEnd(frame));
    EXPECT_EQ(m_host.GetEndState(), CBattleMain::kFinished);
    frame.Finish();
}

// The retry goes back through the retry state to the intro; a second retry waits for
// its own job again (the first one's is removed once done).
TEST_F(BattleMainEndTest, ARetryReturnsThroughTheRetryStateAndASecondRetryWorksAlike) {
    CBattleMain frame(&m_host);
    ToBattle(frame);
    // The systems state 0 made stay through the retries: nothing is made or loaded again.
    const CBattle* world = CBattle::GetInstance();
    const CAlgManager* ai = CAlgManager::GetInstance();
    const CRenderManager* render = frame.GetRenderManager();
    ASSERT_NE(world, nullptr);
    ASSERT_NE(ai, nullptr);
    m_retryAnswer = 1;
    for (int round = 0; round < 2; ++round) {
        m_env.SetBattleResult(1);
        ASSERT_TRUE(StepUntil(frame, S::kRetry, 2000)) << round;
        EXPECT_EQ(frame.GetEndSequenceFlags(), 0u) << "the word is cleared";
        EXPECT_EQ(m_env.GetResult(), -1) << "the outcome too";
        EXPECT_TRUE(CBackReadScheduler::HasRequest(&CBattleMain::BattleLoadJobEmpty));
        ASSERT_TRUE(StepUntil(frame, S::kIntro, 20)) << round;
        EXPECT_FALSE(CBackReadScheduler::HasRequest(&CBattleMain::BattleLoadJobEmpty)) << round;
        ASSERT_TRUE(StepUntil(frame, S::kBattle, 5)) << round;
        EXPECT_EQ(m_env.GetFlags() & 0x40000, 0u);
        EXPECT_NE(m_env.GetFlags() & 0x20000000, 0u);
    }
    EXPECT_EQ(m_recorder.Count(EBattleCall::kRetryReset), 4u);
    EXPECT_EQ(m_recorder.Count(EBattleCall::kLoadJobBStep), 0u) << "no load job runs again";
    EXPECT_EQ(CBattle::GetInstance(), world);
    EXPECT_EQ(CAlgManager::GetInstance(), ai);
    EXPECT_EQ(frame.GetRenderManager(), render);
    EXPECT_EQ(m_host.GetEndState(), CBattleMain::kRunning);
    frame.Finish();
}

TEST_F(BattleMainEndTest, AHaltedBattlePlaysItsQueuedMoviesBeforeTheVictoryPath) {
    CBattleMain frame(&m_host);
    ToBattle(frame);
    // Two units on the field and one slot that is not: the finished halt leaves the
    // field's units halted and hidden.
    CBattle* battle = CBattle::GetInstance();
    ASSERT_NE(battle, nullptr);
    constexpr std::uint32_t kOnField[] = {40, 41};
    for (std::uint32_t slot : kOnField) {
        battle->GetArmyOrNull(slot)->SetFlags(1);
        ASSERT_TRUE(battle->GetAllUnits().Add(slot));
    }
    const std::uint64_t offFieldFlags = battle->GetArmyOrNull(42)->GetFlags();
    m_env.RequestSetFlags(0x2000);
    Step(frame);
    m_env.SetBattleResult(0);
    ASSERT_TRUE(m_env.PushRequest({30, {}}));
    int stepsBeforeMovie = 0;
    while (frame.GetState() == S::kBattle && stepsBeforeMovie < 500) {
        Step(frame);
        ++stepsBeforeMovie;
    }
    ASSERT_EQ(frame.GetState(), S::kMovieQueue);
    EXPECT_NE(frame.GetEndSequenceFlags() & 0x38000000u, 0u) << "halt stages";
    EXPECT_NE(frame.GetEndSequenceFlags() & 0xC0000000u, 0u) << "the queue marked";
    EXPECT_EQ(frame.GetEndSequenceFlags() & 0x1u, 0u) << "before the path begins";
    for (std::uint32_t slot : kOnField) EXPECT_EQ(battle->GetArmyOrNull(slot)->GetFlags() & 0x6000u, 0x6000u) << slot;
    EXPECT_EQ(battle->GetArmyOrNull(42)->GetFlags(), offFieldFlags) << "a unit off the field is left alone";
    EXPECT_NE(m_env.GetFlags() & 0x4000, 0u) << "the halt is done";
    ASSERT_TRUE(StepUntil(frame, S::kBattle, 5));
    EXPECT_TRUE(m_recorder.Has(EBattleCall::kPlayMovie, 30));
    ASSERT_TRUE(StepUntil(frame, S::kEnd, 2000));
    EXPECT_EQ(frame.GetEndSequenceFlags() & 0x80000000u, 0u);
    EXPECT_EQ(m_recorder.Count(EBattleCall::kVictorySetup), 0u) << "a halted battle skips the presentation";
    EXPECT_FALSE(m_recorder.Has(EBattleCall::kRequestBgm, 40));
    frame.Finish();
}

// A movie queued after the outcome without the halt flag: the end sequence marks the
// queue and then waits while it is not empty, so the battle state plays it.
TEST_F(BattleMainEndTest, AMovieQueuedAfterTheOutcomeWithoutTheHaltIsPlayedAndTheSequenceGoesOn) {
    CBattleMain frame(&m_host);
    ToBattle(frame);
    m_env.SetBattleResult(0);
    Step(frame);
    Step(frame);
    ASSERT_EQ(frame.GetState(), S::kBattle);
    ASSERT_TRUE(m_env.PushRequest({31, {}}));
    ASSERT_TRUE(StepUntil(frame, S::kMovieQueue, 200));
    ASSERT_TRUE(StepUntil(frame, S::kEnd, 2000));
    EXPECT_TRUE(m_recorder.Has(EBattleCall::kPlayMovie, 31));
    frame.Finish();
}

TEST_F(BattleMainEndTest, WithoutAResultScreenTheEndStateRecordsAndFinishes) {
    CBattleMain frame(&m_host);
    ToBattle(frame);
    m_env.RequestSetFlags(0x8000);
    Step(frame);
    m_env.SetBattleResult(0);
    ASSERT_TRUE(StepUntil(frame, S::kEnd, 500));
    EXPECT_EQ(frame.GetEndSequenceFlags() & 0x03FE03FEu, 0x03FE03FEu) << "presentation and result steps skipped";
    ASSERT_TRUE(StepUntilEnd(frame, 5));
    EXPECT_EQ(m_host.GetEndState(), CBattleMain::kFinished);
    EXPECT_EQ(m_recorder.Count(EBattleCall::kRecordBattleResult), 1u);
    EXPECT_EQ(CUIBattleEndCtrl::Get(), nullptr) << "no end controller started";
    EXPECT_EQ(m_recorder.Count(EBattleCall::kVictorySetup), 0u);
    frame.Finish();
}

// A leader felled by the blow that decides the battle: its death motion, which asks for
// its award, still plays as the end collects the drops and records the gains. The award
// must be in by then, with or without the result screen.
constexpr std::uint64_t kAwardedFlag = 1ull << 10;
const CArmy* g_felled = nullptr;
bool g_awardedAtCollect = false, g_awardedAtRecord = false;

class BattleMainAwardTest : public BattleMainEndTest {
protected:
    void EndWithTheLeaderJustFelled(bool resultScreen) {
        CBattleMain frame(&m_host);
        ToBattle(frame);
        CBattle* world = CBattle::GetInstance();
        CPlayerManager* players = CPlayerManager::GetInstance();
        ASSERT_NE(world, nullptr);
        ASSERT_NE(players, nullptr);
        players->SetSideIndex(0, 0);
        CArmy* hero = world->GetArmyOrNull(0);
        CArmy* leader = world->GetArmyOrNull(1);
        hero->SetFlags(1);
        hero->SetSide(0);
        hero->SetKey(CUnitKey::Make(0, CUnitKey::kFamilyMember));
        // Detached (flag 1): the fixture loads no areas, whose rules would take a unit
        // standing outside them off the field at once.
        leader->SetFlags(1 | 2);
        leader->SetSide(1);
        leader->SetKey(CUnitKey::Make(3, CUnitKey::kEnemyMonster));
        // With an actor, the unit's update leaves the award to the actor's death motion.
        leader->SetActorId(5);
        leader->OnDefeated(hero);
        ASSERT_EQ(leader->GetFlags() & kAwardedFlag, 0u) << "the award waits for the actor";
        g_felled = leader;
        g_awardedAtCollect = g_awardedAtRecord = false;
        m_recorder.onCall = [](EBattleCall call) {
            const bool awarded = (g_felled->GetFlags() & kAwardedFlag) != 0;
            if (call == EBattleCall::kCollectRewards) g_awardedAtCollect = awarded;
            if (call == EBattleCall::kRecordBattleResult) g_awardedAtRecord = awarded;
        };
        if (!resultScreen) {
            m_env.RequestSetFlags(0x8000);
            Step(frame);
        }
        m_env.SetBattleResult(0);
        ASSERT_TRUE(StepUntilEnd(frame));
        EXPECT_EQ(m_recorder.Count(EBattleCall::kCollectRewards), 1u);
        EXPECT_EQ(m_recorder.Count(EBattleCall::kRecordBattleResult), 1u);
        EXPECT_TRUE(g_awardedAtCollect) << "its coins are among the collected drops";
        EXPECT_TRUE(g_awardedAtRecord) << "its experience is among the recorded gains";
        m_recorder.onCall = nullptr;
        frame.Finish();
    }
};

TEST_F(BattleMainAwardTest, ALeaderFelledAsTheBattleEndsWithoutAResultScreenIsAwardedFirst) {
    EndWithTheLeaderJustFelled(false);
}

TEST_F(BattleMainAwardTest, ALeaderFelledAsTheBattleEndsOnItsResultScreenIsAwardedFirst) {
    EndWithTheLeaderJustFelled(true);
}

TEST_F(BattleMainEndTest, ABusyBannerKeepsTheSequenceWaitingForAtMostTenSeconds) {
    CBattleMain frame(&m_host);
    ToBattle(frame);
    m_recorder.Answer(EBattleQuery::kBannerBusy, true);
    m_env.SetBattleResult(0);
    for (int i = 0; i < 599; ++i) Step(frame);
    EXPECT_EQ(frame.GetEndSequenceFlags(), 0u) << "still waiting";
    for (int i = 0; i < 5; ++i) Step(frame);
    EXPECT_NE(frame.GetEndSequenceFlags() & 0x2000u, 0u) << "the wait is capped at 600";
    frame.Finish();
}

TEST_F(BattleMainEndTest, TheSpecialEndingOfScenario68EndsTheIntroWithOutcomeFive) {
    CBattleMain frame(&m_host);
    frame.Setup(Setup(68, 1));
    ASSERT_FALSE(StepUntil(frame, S::kBattle)) << "the frame ends in the intro";
    EXPECT_EQ(m_host.GetEndState(), CBattleMain::kFinished);
    EXPECT_EQ(m_env.GetResult(), 5);
    frame.Finish();
}

TEST(BattleMainOverlay, TheDimTintAndThePauseBlinkFollowTheirCounters) {
    // Counter 8: the scene's own colours; 0: the dark tint (255 x ((255 - 91) / 255)^2.2
    // = 96, and 77, 52 for 107 and 131).
    EXPECT_EQ(CBattleMain::DimOverlayColour(8), 0xFFFFFFFFu);
    EXPECT_EQ(CBattleMain::DimOverlayColour(12), 0xFFFFFFFFu);
    EXPECT_EQ(CBattleMain::DimOverlayColour(0), 0xFF604D34u);
    EXPECT_EQ(CBattleMain::DimOverlayColour(-3), 0xFF604D34u);
    EXPECT_EQ(CBattleMain::PauseSpriteAlpha(0), 76);
    EXPECT_EQ(CBattleMain::PauseSpriteAlpha(15), 165);
    EXPECT_EQ(CBattleMain::PauseSpriteAlpha(30), 255);
    EXPECT_EQ(CBattleMain::PauseSpriteAlpha(60), 76);
}

} // namespace

// While the save data plays on its temporary copy, the intro battle lends the twins
// their first skill in the copy only.
TEST_F(BattleMainEndTest, TheIntroBattleLendsTheTwinsTheirFirstSkillInTheTemporaryCopyOnly) {
    CSaveDataManager::Create();
    CSaveDataManager* saves = CSaveDataManager::GetInstance();
    ASSERT_NE(saves, nullptr);
    ASSERT_TRUE(saves->LoadSlot(0, false));
    constexpr std::int32_t kLentSkill = 9;
    ASSERT_NE(saves->GetWorking().GetCharacter(0)->GetSkillSlotState(kLentSkill), 2);
    saves->SetTemporaryGameData(true);
    CBattleMain frame(&m_host);
    ToBattle(frame, 69);
    for (std::int32_t c = 0; c < 2; ++c) {
        EXPECT_EQ(saves->GetAlternate().GetCharacter(c)->GetSkillSlotState(kLentSkill), 2) << c;
        EXPECT_NE(saves->GetWorking().GetCharacter(c)->GetSkillSlotState(kLentSkill), 2) << c;
    }
    frame.Finish();
    saves->SetTemporaryGameData(false);
    // Another scenario lends nothing.
    saves->SetTemporaryGameData(true);
    CBattleMain other(&m_host);
    ToBattle(other, 3);
    EXPECT_NE(saves->GetAlternate().GetCharacter(0)->GetSkillSlotState(kLentSkill), 2);
    other.Finish();
    saves->SetTemporaryGameData(false);
    CSaveDataManager::Destroy();
}
