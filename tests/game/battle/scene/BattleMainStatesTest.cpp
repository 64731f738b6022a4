#include "game/battle/Battle.h"
#include "game/action/core/ActionWorld.h"
#include "game/battle/PlayerManager.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/physics/CollisionContext.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/BattlePhysics.h"
#include "game/battle/scene/EventManagers.h"
#include "game/data/BattleFixData.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/hud/BattleNoticePanel.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/ScreenFade.h"
#include "game/render/RenderManager.h"
#include "source/system/RealTimeUpdater.h"
#include "tests/game/battle/scene/BattleMainFixture.h"
#include "tools/fixtures/StoredRecords.h"

#include <chrono>

namespace {

using S = CBattleMain::State;

TEST_F(BattleMainTest, ABattleWithoutIntroScriptLoadsAndReachesTheBattleOnItsFirstIntroStep) {
    CBattleMain frame(&m_host);
    frame.Setup(Setup(3, 1));
    EXPECT_TRUE(m_host.sceneFlag);
    EXPECT_EQ(m_host.windowResets, 1);
    EXPECT_TRUE(frame.HasBattleLock());
    EXPECT_TRUE(frame.HasAiWorker());
    ASSERT_TRUE(StepUntil(frame, S::kBattle)) << ::testing::PrintToString(Visited()) << " end " << m_host.GetEndState();
    const std::vector<std::int32_t> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(Visited(), expected);
    EXPECT_EQ(std::count(m_states.begin(), m_states.end(), S::kIntro), 1) << "one intro step";
    // Job B's sixteen steps, in order, on "BackRead"; its seventh set flag 0x4.
    std::vector<std::int32_t> steps;
    for (std::int32_t i = 1; i <= 16; ++i) steps.push_back(i);
    EXPECT_EQ(m_recorder.Numbers(EBattleCall::kLoadJobBStep), steps);
    EXPECT_NE(m_env.GetFlags() & 0x4, 0u);
    EXPECT_EQ(m_env.GetFlags() & (0x1 | 0x2 | 0x8 | 0x10), 0u) << "setup, build, prepare and intro bits gone";
    EXPECT_NE(m_env.GetFlags() & (0x40 | 0x20000000), 0u);
    EXPECT_EQ(m_recorder.Count(EBattleCall::kBindSceneRenderers), 1u);
    EXPECT_EQ(m_recorder.Count(EBattleCall::kAllocDeviceResources), 1u);
    EXPECT_TRUE(m_recorder.Has(EBattleCall::kSceneBgm, 7));
    ASSERT_NE(frame.GetRenderManager(), nullptr);
    EXPECT_TRUE(frame.GetRenderManager()->HasDeviceFrameBuffers()) << "made once by the prepare state";
    EXPECT_FALSE(frame.StepsInline(true));
    EXPECT_FALSE(frame.StepsInline(false));
    // The teardown gives the manager's device frame buffers back before it releases the
    // systems, the manager among them (their release begins with the scene resources'
    // third release).
    static int s_buffersAtRelease = -1;
    s_buffersAtRelease = -1;
    m_recorder.onCall = [](EBattleCall call) {
        const CRenderManager* manager = CRenderManager::Get();
        if (call == EBattleCall::kReleaseSceneResources && manager != nullptr)
            s_buffersAtRelease = manager->HasDeviceFrameBuffers() ? 1 : 0;
    };
    frame.Finish();
    m_recorder.onCall = nullptr;
    EXPECT_EQ(s_buffersAtRelease, 0);
    EXPECT_FALSE(m_host.sceneFlag);
    EXPECT_FALSE(frame.HasBattleLock());
    EXPECT_FALSE(frame.HasAiWorker());
    EXPECT_EQ(GetBattleStageLock(), nullptr);
}

// The scene's 11,000 sprites serve the UI primitive pool from state 0 to its teardown.
TEST_F(BattleMainTest, TheSceneLendsItsSpritesToThePrimitivePoolWhileItsSystemsStand) {
    ASSERT_NE(CUIPrimPool::Create(16), nullptr);
    CUIPrimPool* pool = CUIPrimPool::Get();
    {
        CBattleMain frame(&m_host);
        frame.Setup(Setup(3, 1));
        ASSERT_TRUE(StepUntil(frame, S::kBattle));
        EXPECT_TRUE(pool->IsLent());
        EXPECT_EQ(pool->GetCapacity(), 11000u);
        frame.Finish();
        EXPECT_FALSE(pool->IsLent());
        EXPECT_EQ(pool->GetCapacity(), 16u);
    }
    CUIPrimPool::Destroy();
}

// With a collision context the scene makes its physics world after its collision world,
// which must then work in it: registered with no engine world, no body would ever meet
// another and no attack would land.
TEST_F(BattleMainTest, TheCollisionWorldWorksInThePhysicsWorldMadeAfterIt) {
    std::vector<std::uint8_t> memory(32u << 20);
    fzgl::CSafeMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    fzgl::CCollisionContext* context = fzgl::CCollisionContext::Create(&heap, 1, nullptr, 512, true);
    ASSERT_NE(context, nullptr);
    {
        CBattleMain frame(&m_host);
        frame.Setup(Setup(3, 1));
        ASSERT_TRUE(StepUntil(frame, S::kBattle));
        ASSERT_NE(GetBattlePhysicsWorld(), nullptr);
        EXPECT_EQ(GetBattleCollisionEngineWorld(), GetBattlePhysicsWorld());
        frame.Finish();
    }
    fzgl::ReleaseRefLocked(context);
}

// A scenario whose marker byte is set (battle flag 0x20) hides the party's standing
// units through the intro: set on entering it (a party slot whose unit is not on the
// field is left alone), cleared on leaving it for the battle.
TEST_F(BattleMainTest, TheMarkedScenariosIntroHidesThePartysStandingUnitsUntilTheBattle) {
    constexpr std::uint64_t kHidden = 0x4000;
    for (const bool introScript : {true, false}) {
        SCOPED_TRACE(introScript ? "an intro script runs" : "no intro script");
        CBattleMain frame(&m_host);
        frame.Setup(Setup(3, 1));
        ASSERT_TRUE(StepUntil(frame, S::kOpening));
        CBattle* battle = CBattle::GetInstance();
        ASSERT_NE(battle, nullptr) << "the scene's state 0 made the battle world";
        CArmy& standing = battle->GetArmy(5);
        standing.SetSide(0);
        standing.SetFlags(1);
        CArmy& absent = battle->GetArmy(6);
        absent.SetSide(0);
        battle->SetPartyUnitSlot(0, 5);
        battle->SetPartyUnitSlot(1, 6);
        m_env.MergeFlags(0x20);
        CGossipEventMgr* gossip = CGossipEventMgr::GetInstance();
        ASSERT_NE(gossip, nullptr);
        if (introScript) {
            gossip->m_held = 1;
            gossip->m_runState = CGossipEventMgr::kRunning;
            ASSERT_TRUE(StepUntil(frame, S::kIntro));
            EXPECT_NE(standing.GetFlags() & kHidden, 0u);
            EXPECT_EQ(absent.GetFlags() & kHidden, 0u) << "not on the field";
        } else {
            // The intro asks for the battle at once, and leaving it shows the unit.
            ASSERT_TRUE(StepUntil(frame, S::kBattle));
            EXPECT_EQ(standing.GetFlags() & kHidden, 0u);
        }
        gossip->m_held = 0;
        gossip->m_runState = CGossipEventMgr::kIdle;
        frame.Finish();
    }
}

TEST_F(BattleMainTest, TheIntroLastsWhileItsScriptRunsAndAPauseReturnsToTheStateItLeft) {
    CBattleMain frame(&m_host);
    frame.Setup(Setup(3, 1));
    ASSERT_TRUE(StepUntil(frame, S::kOpening));
    CGossipEventMgr* gossip = CGossipEventMgr::GetInstance();
    ASSERT_NE(gossip, nullptr);
    // A held script past its last command: running until its release.
    gossip->m_held = 1;
    gossip->m_runState = CGossipEventMgr::kRunning;
    ASSERT_TRUE(StepUntil(frame, S::kIntro));
    for (int i = 0; i < 5; ++i) Step(frame);
    EXPECT_EQ(frame.GetState(), S::kIntro);
    EXPECT_EQ(gossip->m_sceneBusy, 1);

    // Paused from the intro: the pause state until the flag goes, then the intro.
    m_env.RequestSetFlags(0x20000);
    Step(frame);
    EXPECT_EQ(frame.GetRequestedState(), S::kPause);
    EXPECT_TRUE(frame.StepsInline(false)) << "the step thread hands over";
    Step(frame);
    EXPECT_EQ(frame.GetState(), S::kPause);
    EXPECT_EQ(GetFrameStep(), 1u);
    ASSERT_TRUE(StepUntil(frame, S::kIntro, 10));
    EXPECT_EQ(frame.GetPreviousState(), S::kPause);
    EXPECT_TRUE(m_recorder.Has(EBattleCall::kOpenPauseMenu, 0));

    // The battle clock runs only in the battle state.
    CRealTimeUpdater updater;
    CRealTimeUpdater::SetInstance(&updater);
    gossip->SetRelease(1);
    ASSERT_TRUE(StepUntil(frame, S::kBattle, 5));
    EXPECT_NE(updater.GetFlags() & CRealTimeUpdater::kBattleTimeRuns, 0u);
    m_env.RequestSetFlags(0x20000);
    ASSERT_TRUE(StepUntil(frame, S::kPause, 5));
    EXPECT_EQ(updater.GetFlags() & CRealTimeUpdater::kBattleTimeRuns, 0u);
    ASSERT_TRUE(StepUntil(frame, S::kBattle, 10));
    EXPECT_EQ(frame.GetPreviousState(), S::kPause);
    CRealTimeUpdater::SetInstance(nullptr);
    frame.Finish();
}

// The scenario's title card waits for the scenario's start: the battle state's step with
// the scripts finished and battle flag 0x40 (raised as the intro is left) still set,
// which takes the flag down, so the card opens once: the HUD's opening leaves it down,
// and a pause's return to the battle does not open it again. A scenario whose record has
// no picture gets the name card.
TEST_F(BattleMainTest, TheTitleCardOpensOnceAsTheBattleStateStartsTheScenario) {
    CBtlSnFixData scenario;
    scenario.Reset();
    scenario.id = 3;
    scenario.pictures[0] = scenario.pictures[1] = -1;
    ASSERT_TRUE(fixtures::PutTableRecord<CAllBtlSnFixData>(scenario));
    CBattleMain frame(&m_host);
    frame.Setup(Setup(3, 1));
    ASSERT_TRUE(StepUntil(frame, S::kIntro));
    const CTitleCard* card = CBattle2D::GetTitleCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->shown, 0) << "the HUD opened before the scenario started";
    ASSERT_TRUE(StepUntil(frame, S::kBattle));
    Step(frame);
    EXPECT_EQ(card->shown, 1);
    EXPECT_EQ(card->nameVariant, 1);
    EXPECT_EQ(m_env.GetFlags() & 0x40, 0u);

    CBattle2D::GetTitleCard()->HideTitleCard(true);
    m_env.RequestSetFlags(0x20000);
    ASSERT_TRUE(StepUntil(frame, S::kPause, 5));
    ASSERT_TRUE(StepUntil(frame, S::kBattle, 10));
    Step(frame);
    EXPECT_EQ(frame.GetPreviousState(), S::kPause);
    EXPECT_EQ(card->shown, 0) << "the scenario started once";
    frame.Finish();
    CAllBtlSnFixData::Destroy();
}

TEST_F(BattleMainTest, APauseWithAnEventRunningAsksWhetherToSkipIt) {
    CBattleMain frame(&m_host);
    frame.Setup(Setup(3, 1));
    ASSERT_TRUE(StepUntil(frame, S::kBattle));
    m_env.RequestSetFlags(0x20000 | 0x100000);
    m_recorder.Clear();
    ASSERT_TRUE(StepUntil(frame, S::kPause, 5));
    EXPECT_EQ(m_recorder.Count(EBattleCall::kOpenPauseMenu), 0u) << "the skip question instead";
    frame.Finish();
}

TEST_F(BattleMainTest, APendingNoticeRequestsThePauseWhichTakesEffectOnTheThirdStepUnlessAFadeRuns) {
    CBattleMain frame(&m_host);
    frame.Setup(Setup(3, 1));
    ASSERT_TRUE(StepUntil(frame, S::kBattle));
    CBattleNoticePanel* notices = CBattle2D::GetNoticePanel();
    ASSERT_NE(notices, nullptr);
    notices->Enqueue(1, 5);
    ASSERT_TRUE(notices->IsPending());
    Step(frame);
    EXPECT_NE(m_env.GetFlags() & 0x10000, 0u) << "requested";
    Step(frame);
    Step(frame);
    EXPECT_EQ(frame.GetPauseRequestCount(), 2);
    EXPECT_EQ(m_env.GetFlags() & 0x20000, 0u);
    Step(frame);
    EXPECT_NE(m_env.GetFlags() & 0x20000, 0u) << "the third consecutive step";
    EXPECT_EQ(m_env.GetFlags() & 0x10000, 0u);
    EXPECT_EQ(frame.GetRequestedState(), S::kPause);
    Step(frame);
    EXPECT_EQ(frame.GetState(), S::kPause);
    EXPECT_NE(notices->shown, 0) << "the pause shows the notice";
    EXPECT_EQ(frame.GetDimCounter(), 8);
    frame.Finish();
}

// The pause records the shown notice itself, on the draw list's layer 0 that the frame
// draws over the dimmed still: the HUD's screen pass, which draws it in play, does not run
// while the battle is held, and nothing draws blocks queued without a layer.
TEST_F(BattleMainTest, ThePauseRecordsTheShownNoticeOnLayerZero) {
    ASSERT_NE(CPrimDrawList::Create(), nullptr);
    CBattleMain frame(&m_host);
    frame.Setup(Setup(3, 1));
    ASSERT_TRUE(StepUntil(frame, S::kBattle));
    CBattleNoticePanel* notices = CBattle2D::GetNoticePanel();
    ASSERT_NE(notices, nullptr);
    // A monster's notice: its message window opens at once.
    notices->Enqueue(0, 3);
    ASSERT_TRUE(StepUntil(frame, S::kPause, 8));
    for (int i = 0; i < 4; ++i) Step(frame);
    ASSERT_EQ(frame.GetState(), S::kPause);
    ASSERT_NE(notices->shown, 0);
    CPrimDrawList* list = CPrimDrawList::Get();
    list->ResetQueue();
    frame.PostUpdate();
    EXPECT_GT(list->GetQueued(0), 0u) << "the notice's window on layer 0";
    EXPECT_EQ(list->GetQueued(CPrimDrawList::kNoLayer), 0u);
    EXPECT_EQ(list->GetDefaultLayer(), CPrimDrawList::kNoLayer) << "the default layer is given back";
    list->ResetQueue();
    frame.Finish();
    CPrimDrawList::Destroy();
}

TEST_F(BattleMainTest, AFadeAtTheMomentOfThePauseWithdrawsTheRequest) {
    CBattleMain frame(&m_host);
    frame.Setup(Setup(3, 1));
    ASSERT_TRUE(StepUntil(frame, S::kBattle));
    CBattle2D::GetNoticePanel()->Enqueue(1, 5);
    Step(frame);
    Step(frame);
    ASSERT_NE(CScreenFade::Create(), nullptr);
    GetScreenFade()->StartFade(CScreenFade::kFadeOut, 1.0f, CScreenFade::kBlackPreset);
    Step(frame);
    EXPECT_EQ(frame.GetPauseRequestCount(), 0);
    EXPECT_EQ(m_env.GetFlags() & (0x10000 | 0x20000), 0u);
    CScreenFade::Destroy();
    frame.Finish();
}

TEST_F(BattleMainTest, AMovieQueuedInBattlePlaysAtOnceWhileNoOutcomeIsRecorded) {
    CBattleMain frame(&m_host);
    frame.Setup(Setup(3, 1));
    ASSERT_TRUE(StepUntil(frame, S::kBattle));
    ASSERT_TRUE(m_env.PushRequest({12, {}}));
    ASSERT_TRUE(m_env.PushRequest({70, {}}));
    Step(frame);
    ASSERT_TRUE(StepUntil(frame, S::kMovieQueue, 3));
    ASSERT_TRUE(StepUntil(frame, S::kBattle, 5));
    EXPECT_EQ(m_recorder.Numbers(EBattleCall::kPlayMovie), std::vector<std::int32_t>{12}) << "70 is past the movies";
    EXPECT_FALSE(m_env.HasRequests());
    EXPECT_EQ(frame.GetReturnState(), -1);
    frame.Finish();
}

TEST_F(BattleMainTest, AnEventMovieReturnsToTheBattleWhenItEnds) {
    CBattleMain frame(&m_host);
    frame.Setup(Setup(3, 1));
    ASSERT_TRUE(StepUntil(frame, S::kBattle));
    m_env.RequestSetFlags(0x40000000);
    ASSERT_TRUE(StepUntil(frame, S::kEventMovie, 3));
    m_recorder.Clear();
    Step(frame);
    Step(frame);
    // The movie's views: no stage pre-record, no stage passes but the pre-pass.
    EXPECT_EQ(m_recorder.Count(EBattleCall::kStagePreRecord), 0u);
    EXPECT_EQ(m_recorder.Count(EBattleCall::kStageOpaque), 0u);
    EXPECT_EQ(m_recorder.Count(EBattleCall::kTranslucent), 0u);
    EXPECT_GT(m_recorder.Count(EBattleCall::kShadowPass), 0u);
    EXPECT_GT(m_recorder.Count(EBattleCall::kMovieLayer), 0u);
    m_env.RequestSetFlags(0x80000000ull);
    ASSERT_TRUE(StepUntil(frame, S::kBattle, 5));
    EXPECT_EQ(m_env.GetFlags() & 0xC0000000ull, 0u);
    frame.Finish();
}

// A lost job (cancelled or refused by the scheduler) ends the frame back to the title,
// and the teardown still releases everything state 0 made.
TEST_F(BattleMainTest, AJobLostInAnyLoadingStateEndsTheFrameAndTheTeardownReleasesAll) {
    for (const std::int32_t state : {S::kLoadData, S::kBuildScene, S::kPrepare, S::kRetry}) {
        m_host.endState = 0;
        m_recorder.Clear();
        const std::uint64_t before = UsedBytes();
        {
            CBattleMain frame(&m_host);
            frame.Setup(Setup(3, 1));
            if (state == S::kRetry) {
                ASSERT_TRUE(StepUntil(frame, S::kBattle)) << state;
                m_env.RequestSetFlags(0x40000);
            }
            ASSERT_TRUE(StepUntil(frame, state)) << state;
            CBackReadScheduler::CancelAll();
            while (!CBackReadScheduler::WaitFinished(false)) YieldShort();
            for (int i = 0; i < 3 && m_host.GetEndState() == 0; ++i) Step(frame);
            EXPECT_EQ(m_host.GetEndState(), CBattleMain::kToTitle) << state;
            frame.Finish();
            EXPECT_EQ(frame.GetRenderManager(), nullptr);
        }
        EXPECT_EQ(m_recorder.Count(EBattleCall::kCreateSystems), m_recorder.Count(EBattleCall::kDestroySystems) + 2)
            << "all but the info menu and the story reset, which stay";
        EXPECT_EQ(UsedBytes(), before) << state;
    }
}

TEST_F(BattleMainTest, WithTheQuitFlagSetFirstNoLockOrWorkerIsMadeAndTheTeardownCompletes) {
    CMain::Instance()->SetQuitFlag(1);
    {
        CBattleMain frame(&m_host);
        frame.Setup(Setup(3, 1));
        EXPECT_FALSE(frame.HasBattleLock());
        EXPECT_FALSE(frame.HasAiWorker());
        EXPECT_EQ(GetBattleStageLock(), nullptr);
        frame.Finish();
        EXPECT_FALSE(m_host.sceneFlag);
    }
    CMain::Instance()->SetQuitFlag(0);
    EXPECT_EQ(m_recorder.Count(EBattleCall::kTakeStartSnapshot), 0u);
}

TEST_F(BattleMainTest, TheTeardownReleasesTheSystemsInTheReverseOrderOfTheirMaking) {
    {
        CBattleMain frame(&m_host);
        frame.Setup(Setup(3, 1));
        ASSERT_TRUE(StepUntil(frame, S::kBattle));
        frame.Finish();
    }
    using B = EBattleSystem;
    const std::vector<std::int32_t> destroyed = m_recorder.Numbers(EBattleCall::kDestroySystems);
    std::vector<std::int32_t> expected;
    for (const B b : {B::kTownManager, B::kWorldMapEvents, B::kGossipEventMgr, B::kClusteredShading, B::kSceneDirector,
                      B::kArmySorter, B::kBattleWorld, B::kBattleHud, B::kUiPrimPool, B::kBattleSound,
                      B::kCameraManager, B::kActionSystem, B::kStageSystems, B::kPhysics, B::kCollisionWorld,
                      B::kPostEffectManager, B::kViewManager})
        expected.push_back(static_cast<std::int32_t>(b));
    EXPECT_EQ(destroyed, expected);
    std::vector<std::int32_t> created = m_recorder.Numbers(EBattleCall::kCreateSystems);
    ASSERT_EQ(created.size(), static_cast<std::size_t>(B::kCount));
    for (std::size_t i = 0; i < created.size(); ++i) EXPECT_EQ(created[i], static_cast<std::int32_t>(i));
    // The render systems go before the systems they draw.
    const std::vector<std::string> names = m_recorder.Names();
    const auto firstDestroy = std::find(names.begin(), names.end(), "DestroySystems");
    const auto renderDestroy = std::find(names.begin(), names.end(), "DestroyRenderSystems");
    EXPECT_LT(renderDestroy, firstDestroy);
}

TEST_F(BattleMainTest, TenBattlesInARowKeepHeapUseFlat) {
    std::uint64_t afterFirst = 0;
    for (int i = 0; i < 10; ++i) {
        m_host.endState = 0;
        CBattleMain frame(&m_host);
        frame.Setup(Setup(3, 1));
        m_states.clear();
        ASSERT_TRUE(StepUntil(frame, S::kBattle)) << i << ::testing::PrintToString(Visited());
        for (int s = 0; s < 10; ++s) Step(frame);
        frame.Finish();
        camp_online::TssStorage::Get().Release();
        if (i == 0) afterFirst = UsedBytes();
        EXPECT_EQ(UsedBytes(), afterFirst) << i;
    }
}

// A run that counts a fixed step a frame reaches the battle in the same count of frames
// however long the loading thread takes over job B: the timers its set-up starts (a
// scenario wave's delay) count those frames up to the battle's first step.
TEST_F(BattleMainTest, AFixedStepRunReachesTheBattleInTheSameFramesHoweverSlowItsLoadingThread) {
    struct SFixedStep {
        SFixedStep() { CMain::Instance()->SetFixedFrameStep(true); }
        ~SFixedStep() { CMain::Instance()->SetFixedFrameStep(false); }
    } fixedStep;
    std::size_t frames[2] = {};
    for (int slow = 0; slow < 2; ++slow) {
        m_recorder.onCall = nullptr;
        if (slow == 1)
            m_recorder.onCall = [](EBattleCall call) {
                if (call == EBattleCall::kLoadJobBStep) SleepMs(15);
            };
        m_states.clear();
        CBattleMain frame(&m_host);
        frame.Setup(Setup(3, 1));
        const bool reached = StepUntil(frame, S::kBattle);
        frames[slow] = m_states.size();
        frame.Finish();
        ASSERT_TRUE(reached) << ::testing::PrintToString(Visited());
    }
    m_recorder.onCall = nullptr;
    EXPECT_EQ(frames[1], frames[0]) << "a slower job B took frames of its own";
}

// The retry's job too: held up behind a slow job on the loading thread, a fixed-step run
// leaves the retry for the intro in the frame after it asked, as it does on a free thread.
TEST_F(BattleMainTest, AFixedStepRetryReachesTheIntroInOneFrameHoweverBusyItsLoadingThread) {
    struct SFixedStep {
        SFixedStep() { CMain::Instance()->SetFixedFrameStep(true); }
        ~SFixedStep() { CMain::Instance()->SetFixedFrameStep(false); }
    } fixedStep;
    static void (*const slowJob)() = [] { SleepMs(60); };
    for (int busy = 0; busy < 2; ++busy) {
        CBattleMain frame(&m_host);
        frame.Setup(Setup(3, 1));
        ASSERT_TRUE(StepUntil(frame, S::kBattle)) << busy;
        if (busy == 1) CBackReadScheduler::AddRequest(slowJob, nullptr, 32);
        m_env.RequestSetFlags(0x40000);
        for (int i = 0; i < 10 && frame.GetState() != S::kRetry; ++i) Step(frame);
        ASSERT_EQ(frame.GetState(), S::kRetry) << busy;
        Step(frame);
        EXPECT_EQ(frame.GetState(), S::kIntro) << (busy ? "behind a busy loading thread" : "on a free thread");
        while (!CBackReadScheduler::WaitFinished(false)) YieldShort();
        CBackReadScheduler::RemoveRequest(slowJob);
        frame.Finish();
    }
}

TEST_F(BattleMainTest, AStoryEventAtBattleStartCountsTenLoadingSteps) {
    m_recorder.Answer(EBattleQuery::kTownTriggerKind2, true);
    CBattleMain frame(&m_host);
    frame.Setup(Setup(3, 1));
    EXPECT_EQ(frame.GetLoadSteps(), 10u);
    ASSERT_TRUE(StepUntil(frame, S::kPrepare));
    EXPECT_TRUE(frame.IsPreBattleEvent());
    frame.Finish();
    m_recorder.Answer(EBattleQuery::kTownTriggerKind2, false);
    CBattleMain second(&m_host);
    second.Setup(Setup(3, 1));
    EXPECT_EQ(second.GetLoadSteps(), 17u);
    second.Finish();
}

TEST_F(BattleMainTest, ACampSceneRunsTheSameStatesAndItsEndSkipsTheResultSteps) {
    CBattleMain frame(&m_host);
    frame.Setup(Setup(1, 0));
    ASSERT_TRUE(StepUntil(frame, S::kBattle));
    const std::vector<std::int32_t> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(Visited(), expected);
    // The camp's world is the scene's own: its battle world with the leader as unit 0
    // in player 0's seat where the camp opens, and the actors' world over it; the town's
    // area rules are fired once, before the opening.
    CBattle* battle = CBattle::GetInstance();
    ASSERT_NE(battle, nullptr);
    const CArmy& leader = battle->GetArmy(0);
    EXPECT_TRUE(leader.IsActive());
    EXPECT_EQ(leader.GetSide(), 0);
    EXPECT_EQ(leader.GetKey(), CUnitKey::Make(0, CUnitKey::kFamilyMember, 0));
    EXPECT_FLOAT_EQ(leader.GetPosition().x, 13000.0f);
    EXPECT_FLOAT_EQ(leader.GetPosition().z, 11300.0f);
    ASSERT_NE(CPlayerManager::GetInstance(), nullptr);
    EXPECT_EQ(CPlayerManager::GetInstance()->GetPlayerArmy(0, 0), 0u);
    EXPECT_TRUE(HasActionWorld());
    EXPECT_EQ(m_recorder.Count(EBattleCall::kTownTriggersKind1), 1u);
    m_env.SetBattleResult(0);
    ASSERT_TRUE(StepUntil(frame, S::kEnd, 400));
    EXPECT_EQ(frame.GetEndSequenceFlags() & 0x01FE0000u, 0x01FE0000u);
    ASSERT_TRUE(StepUntilEnd(frame, 400));
    EXPECT_EQ(m_host.GetEndState(), CBattleMain::kFinished);
    EXPECT_EQ(CUIBattleEndCtrl::Get(), nullptr) << "no end controller started";
    frame.Finish();
    EXPECT_FALSE(CBattle::Exists());
    EXPECT_FALSE(HasActionWorld());
}

} // namespace

namespace {

std::atomic<bool> g_buildHeld{false};

// The build job stops after its first step until the scheduler is cancelled.
void HoldBuildAfterFirstStep(EBattleCall call) {
    if (call != EBattleCall::kBuildRenderSystems) return;
    g_buildHeld.store(true);
    while (!CBackReadScheduler::IsCancelled()) YieldShort();
}

// A build cancelled while it runs leaves its render manager unclaimed by the frame: the
// teardown frees it all the same (the leak check of the sanitized build sees it).
TEST_F(BattleMainTest, ABuildCancelledWhileItRunsFreesWhatItMade) {
    CBattleMain frame(&m_host);
    frame.Setup(Setup(3, 1));
    g_buildHeld = false;
    m_recorder.onCall = &HoldBuildAfterFirstStep;
    ASSERT_TRUE(StepUntil(frame, S::kBuildScene));
    // However loaded the machine, the build job reaches its first step in time: the wait is
    // bounded by the clock, not by a count of yields.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!g_buildHeld.load() && std::chrono::steady_clock::now() < giveUp) {
        CBackReadScheduler::Update();
        YieldShort();
    }
    ASSERT_TRUE(g_buildHeld.load());
    CBackReadScheduler::CancelAll();
    while (!CBackReadScheduler::WaitFinished(false)) YieldShort();
    m_recorder.onCall = nullptr;
    for (int i = 0; i < 3 && m_host.GetEndState() == 0; ++i) Step(frame);
    EXPECT_EQ(m_host.GetEndState(), CBattleMain::kToTitle);
    EXPECT_EQ(frame.GetRenderManager(), nullptr) << "never taken over";
    frame.Finish();
    EXPECT_EQ(m_recorder.Count(EBattleCall::kDestroyRenderSystems), 1u);
}

} // namespace
