// The story gossip frame stepped by hand over the town world: its mode timeline up to
// a real event script run by the gossip manager, the lost load request, the pending
// flags, the end step's wait for a running read, and a set-up made twice.
#include "game/app/StoryGossipFrame.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/EventManagers.h"
#include "game/battle/scene/WorldMapEvents.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/Main.h"
#include "game/sound/BattleSoundManager.h"
#include "game/ui/flow/LoadingDisplay.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/BattleMessagePanel.h"
#include "game/ui/window/MenuValuePool.h"
#include "platform/Thread.h"
#include "source/system/SystemHeap.h"
#include "game/app/town/TownManager.h"
#include "game/app/town/TownServices.h"
#include "game/data/EventFixData.h"
#include "game/data/GameSaveData.h"
#include "tests/game/app/AppFixture.h"
#include "tests/game/app/StoryWorld.h"
#include "tools/fixtures/EventScriptWriter.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

class StoryGossipFrameTest : public FrameRunFixture {
protected:
    static constexpr std::int16_t kScript = 7;

    void SetUp() override {
        FrameRunFixture::SetUp();
        m_heapBefore = HeapUsedNow();
        m_block = std::make_unique<CGameSaveData>();
        m_block->Reset();
        SetCurrentGameData(m_block.get());
        CAllTownEventData::Create();
        CAllTownConditionData::Create();
        CAllTownEffectData::Create();
        CTownManager::Create();
        ASSERT_NE(CTownManager::GetInstance(), nullptr);
        ASSERT_TRUE(CBackReadScheduler::Initialize());
        CBattleEnv::SetInstance(&m_env);
        // As the story's scenario step leaves it: no fight on, so the town event's
        // scripts start without a player unit.
        m_env.MergeFlags(1ull << 0);
        CMain::Instance()->SetQuitFlag(0);
        // The frame lends the town rules its own way of starting a script.
        SetTownServices(nullptr);
        // Before every battle (story slot 0 at any label below 100): gossip script 7.
        CTownEventData t;
        t.Reset();
        t = {};
        static_cast<CEventRecordFields&>(t) = {0, 0, 0, 100, 0, 0};
        PutTableRecord<CAllTownEventData>(t);
        CTownConditionData c;
        static_cast<CGroupedKindRecord&>(c) = {0, 0, 4, {-1, 0}};
        PutTableRecord<CAllTownConditionData>(c);
        CTownEffectData e{0, 0, 1, {kScript, 0, 0, 0, 0, 0}};
        PutTableRecord<CAllTownEffectData>(e);
        CTownManager::GetInstance()->RebuildRuleIndex();
    }
    void TearDown() override {
        CBackReadScheduler::CancelAllAndWait();
        CBackReadScheduler::Terminate();
        CBattleEnv::SetInstance(nullptr);
        CTownManager::Destroy();
        CAllTownEventData::Destroy();
        CAllTownConditionData::Destroy();
        CAllTownEffectData::Destroy();
        SetCurrentGameData(nullptr);
        m_block.reset();
        EXPECT_EQ(HeapUsedNow(), m_heapBefore) << "the frame gives back all it took";
        FrameRunFixture::TearDown();
    }
    // The script the event runs: a wait of `frames` steps, as script 7 (the generated
    // data's scripts 0..3 are left alone: a script run is remembered as seen).
    void AttachScript(std::int32_t frames) {
        fixtures::EventScriptWriter w;
        w.WaitTime(frames);
        AttachScript(w);
    }
    void AttachScript(const fixtures::EventScriptWriter& w) {
        std::vector<fixtures::Bytes> scripts(kScript, fixtures::EventScriptWriter().WaitTime(1).Build());
        scripts.push_back(w.Build());
        m_scripts = fixtures::BuildEventScriptContainer(scripts);
        ASSERT_NE(CGossipEventMgr::GetInstance(), nullptr);
        ASSERT_TRUE(CGossipEventMgr::GetInstance()->AttachContainer(m_scripts.data(), m_scripts.size()));
    }
    // Pumps "BackRead" until the load request has run.
    static void PumpUntilLoaded() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        auto job = &CStoryGossipFrame::LoadGossipScene;
        while (!CBackReadScheduler::IsRequestInState(job, CBackReadScheduler::kFinished) &&
               std::chrono::steady_clock::now() < deadline) {
            CBackReadScheduler::Update();
            plat::YieldThread();
        }
    }
    static bool DisplayShown() {
        const CUILoadingDisp* d = CUILoadingDisp::Get();
        return d != nullptr && d->state != CPartWindow::kClosed && d->state != CPartWindow::kNotSetUp;
    }

    static std::uint64_t HeapUsedNow() {
        std::uint64_t total = 0, used = 0, free = 0;
        SystemHeap::GetStats(&total, &used, &free);
        return used;
    }
    std::uint64_t m_heapBefore = 0;
    std::unique_ptr<CGameSaveData> m_block;
    CBattleEnv m_env;
    fixtures::Bytes m_scripts;
};

TEST_F(StoryGossipFrameTest, TheDisplayShowsTheSceneLoadsTheDisplayHidesAloneAndTheEventRunsToItsEnd) {
    ASSERT_TRUE(IsStoryTownEventDue());
    CStoryGossipFrame frame;
    frame.OnBegin();
    AttachScript(20);
    EXPECT_EQ(frame.GetMode(), CStoryGossipFrame::kShowingDisplay);
    ASSERT_NE(CUILoadingDisp::Get(), nullptr);
    EXPECT_FALSE(DisplayShown());
    // No fade runs: the display shows and the load is asked for at once.
    frame.Update();
    EXPECT_TRUE(DisplayShown());
    EXPECT_FALSE(CBackReadScheduler::HasRequest(&CStoryGossipFrame::LoadGossipScene));
    frame.Update();
    EXPECT_EQ(frame.GetMode(), CStoryGossipFrame::kLoading);
    EXPECT_TRUE(CBackReadScheduler::HasRequest(&CStoryGossipFrame::LoadGossipScene));
    PumpUntilLoaded();
    frame.Update();
    EXPECT_FALSE(CBackReadScheduler::HasRequest(&CStoryGossipFrame::LoadGossipScene)) << "removed once done";
    EXPECT_EQ(frame.GetMode(), CStoryGossipFrame::kLoading);
    // Entering the event: the town rules start script 7; this step only hides the display.
    frame.Update();
    EXPECT_EQ(frame.GetMode(), CStoryGossipFrame::kRunningEvent);
    EXPECT_FALSE(DisplayShown());
    CGossipEventMgr& gossip = *CGossipEventMgr::GetInstance();
    EXPECT_EQ(gossip.m_scriptNo, static_cast<std::uint32_t>(kScript));
    EXPECT_EQ(gossip.m_runState, CGossipEventMgr::kStarting) << "not stepped while the display hid";
    EXPECT_FALSE(frame.IsFinished());
    int steps = 0;
    while (!frame.IsFinished() && steps < 200) {
        frame.Update();
        ++steps;
    }
    EXPECT_EQ(frame.GetEndState(), CFrame::kFinished);
    EXPECT_GE(steps, 20) << "the script's wait ran";
    frame.OnEnd();
    EXPECT_EQ(CUILoadingDisp::Get(), nullptr);
    EXPECT_EQ(CGossipEventMgr::GetInstance(), nullptr);
    EXPECT_EQ(CBattle2D::GetInstance(), nullptr);
    EXPECT_FALSE(CBattle::Exists());
}

// A script's battle message (opcode 121) is the HUD message panel's headline, and the
// wait on it holds the event until the headline has closed: the town event shows what
// it tells instead of a black screen.
TEST_F(StoryGossipFrameTest, AScriptsMessageShowsAsTheHeadlineAndItsWaitHoldsUntilItCloses) {
    CStoryGossipFrame frame;
    frame.OnBegin();
    fixtures::EventScriptWriter w;
    const std::int32_t shown = w.Count();
    w.Command(121, {2});
    w.WaitFor(shown);
    AttachScript(w);
    frame.Update();
    frame.Update();
    PumpUntilLoaded();
    frame.Update();
    frame.Update();
    ASSERT_EQ(frame.GetMode(), CStoryGossipFrame::kRunningEvent);
    const CBattleMessagePanel* panel = CBattle2D::GetMessagePanel();
    ASSERT_NE(panel, nullptr);
    int steps = 0, headlineSteps = 0;
    while (!frame.IsFinished() && steps < 600) {
        frame.Update();
        headlineSteps += panel->headlineState != 0 ? 1 : 0;
        ++steps;
    }
    EXPECT_EQ(frame.GetEndState(), CFrame::kFinished);
    EXPECT_GT(headlineSteps, 30) << "the headline showed";
    EXPECT_GE(steps, headlineSteps) << "the event ended after the headline closed";
    frame.OnEnd();
}

TEST_F(StoryGossipFrameTest, ALoadRequestRemovedWhileQueuedSendsTheStoryBackToTheTitle) {
    CStoryGossipFrame frame;
    frame.OnBegin();
    frame.Update();
    frame.Update();
    ASSERT_EQ(frame.GetMode(), CStoryGossipFrame::kLoading);
    CBackReadScheduler::RemoveRequest(&CStoryGossipFrame::LoadGossipScene);
    frame.Update();
    EXPECT_EQ(frame.GetEndState(), CFrame::kToTitle);
    EXPECT_TRUE(frame.IsFinished());
    frame.OnEnd();
}

TEST_F(StoryGossipFrameTest, EveryEndTestAppliesThePendingFlagsUntilAResultIsSet) {
    CStoryGossipFrame frame;
    frame.OnBegin();
    m_env.RequestSetFlags(1ull << 3);
    EXPECT_FALSE(frame.IsFinished());
    EXPECT_NE(m_env.GetFlags() & (1ull << 3), 0u);
    EXPECT_EQ(m_env.GetPendingSetMask(), 0u);
    m_env.RequestClearFlags(1ull << 3);
    EXPECT_FALSE(frame.IsFinished());
    EXPECT_EQ(m_env.GetFlags() & (1ull << 3), 0u);
    frame.Update();
    frame.Update();
    CBackReadScheduler::RemoveRequest(&CStoryGossipFrame::LoadGossipScene);
    frame.Update();
    m_env.RequestSetFlags(1ull << 4);
    EXPECT_TRUE(frame.IsFinished());
    EXPECT_EQ(m_env.GetFlags() & (1ull << 4), 0u) << "a finished frame leaves them to the next scene";
    frame.OnEnd();
}

std::atomic<bool> g_gossipLatch{false};
std::atomic<bool> g_gossipLatchedJobDone{false};
std::atomic<bool> g_gossipLatchedJobStarted{false};
void LatchedGossipJob() {
    g_gossipLatchedJobStarted.store(true);
    while (!g_gossipLatch.load()) plat::YieldThread();
    g_gossipLatchedJobDone.store(true);
}

TEST_F(StoryGossipFrameTest, TheEndWaitsForARunningReadAndRemovesTheLoadRequest) {
    CStoryGossipFrame frame;
    frame.OnBegin();
    frame.Update();
    frame.Update();
    ASSERT_TRUE(CBackReadScheduler::HasRequest(&CStoryGossipFrame::LoadGossipScene));
    g_gossipLatch.store(false);
    g_gossipLatchedJobDone.store(false);
    g_gossipLatchedJobStarted.store(false);
    // A read of higher priority holds "BackRead" on the latch.
    CBackReadScheduler::AddRequest(LatchedGossipJob, nullptr, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Running on the thread, not only handed to it.
    while (!g_gossipLatchedJobStarted.load() && std::chrono::steady_clock::now() < deadline) {
        CBackReadScheduler::Update();
        plat::YieldThread();
    }
    ASSERT_TRUE(g_gossipLatchedJobStarted.load());
    std::thread release([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        g_gossipLatch.store(true);
    });
    frame.OnEnd();
    release.join();
    EXPECT_TRUE(g_gossipLatchedJobDone.load()) << "the end waited for the running read";
    EXPECT_FALSE(CBackReadScheduler::IsActive());
    EXPECT_FALSE(CBackReadScheduler::HasRequest(&CStoryGossipFrame::LoadGossipScene));
    EXPECT_EQ(GetBattleSoundManager(), nullptr);
}

TEST_F(StoryGossipFrameTest, ASecondSetUpMakesNothingTwiceAndTheEndTakesEverythingDown) {
    CStoryGossipFrame frame;
    frame.OnBegin();
    CBattle2D* hud = CBattle2D::GetInstance();
    CBattle* battle = CBattle::GetInstance();
    CGossipEventMgr* gossip = CGossipEventMgr::GetInstance();
    CWorldMapEventMgr* map = CWorldMapEventMgr::GetInstance();
    CBattleSoundManager* sound = GetBattleSoundManager();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(battle, nullptr);
    ASSERT_NE(gossip, nullptr);
    ASSERT_NE(map, nullptr);
    // The battle sound manager needs a sound device, which this program has not.
    EXPECT_EQ(GetMenuValuePoolCapacity(), CStoryGossipFrame::kItemRefPoolEntries);
    std::uint64_t total = 0, used = 0, free = 0;
    SystemHeap::GetStats(&total, &used, &free);
    frame.SetUpGossip();
    std::uint64_t usedAgain = 0;
    SystemHeap::GetStats(&total, &usedAgain, &free);
    EXPECT_EQ(usedAgain, used);
    EXPECT_EQ(CBattle2D::GetInstance(), hud);
    EXPECT_EQ(CBattle::GetInstance(), battle);
    EXPECT_EQ(CGossipEventMgr::GetInstance(), gossip);
    EXPECT_EQ(CWorldMapEventMgr::GetInstance(), map);
    EXPECT_EQ(GetBattleSoundManager(), sound);
    frame.OnEnd();
    EXPECT_EQ(CWorldMapEventMgr::GetInstance(), nullptr);
    EXPECT_EQ(GetBattleSoundManager(), nullptr);
    EXPECT_EQ(GetMenuValuePoolCapacity(), 0u);
    EXPECT_EQ(GetTownServices(), nullptr) << "the lent services go with the frame";
}

} // namespace
