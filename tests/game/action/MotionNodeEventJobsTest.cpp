// Timed events and condition effects of 572 AI actors run in the update jobs of both
// threads at once: the shared writes (object queue, environment request words, army
// flags, camera, HUD, the area request and the unit histories) lose nothing.
#include "game/action/core/ActorCommands.h"
#include "game/action/core/ActorManager.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/UnitQueries.h"
#include "source/system/WorkerThreadMgr.h"
#include "tests/game/action/MotionNodeFrameFixture.h"
#include "tests/game/action/RecordingActors.h"

#include <memory>

namespace {

using fixtures::MotionCartridgeWriter;

std::unique_ptr<CVeskModuleActionMotNode> g_eventJobControllers[kActorIdCount];

void RunEventsInJob(CVeskModuleActionBase& action) {
    CVeskModuleActionMotNode* controller = g_eventJobControllers[action.m_status->GetId()].get();
    if (controller == nullptr) return;
    controller->m_actionClock = 9.5f;
    controller->m_actionStep = 1.0f;
    controller->RunNodeEvents();
    controller->UpdateConditionEffects();
}

using MotionNodeEventJobsThreaded = MotionNodeFrameTest;

TEST_F(MotionNodeEventJobsThreaded, SharedWritesOfTheEventsLoseNothing) {
    MotionCartridgeWriter w;
    const std::size_t n = w.AddNodeRecord(FrameNodeRecord({.motionNumber = 0}));
    w.AddItem3(n, NodeEvent(10, 1, 0, {3, 255, 1}));
    w.AddItem3(n, NodeEvent(10, 30, 0, {5, 1, 0, 1}));
    w.AddItem3(n, NodeEvent(10, 41, 5, {0}));
    w.AddItem3(n, NodeEvent(10, 42, 5));
    w.AddItem3(n, NodeEvent(10, 44, 30, {10}));
    w.AddItem3(n, NodeEvent(10, 47, 0, {2, 1, 2}));
    w.AddItem3(n, NodeEvent(10, 54, 5));
    Load(w);
    m_world.dropPoints = {3};
    m_world.leaderTargetSlot = 10;
    m_world.condition17Value = 2;

    ASSERT_TRUE(CreateWorkerThreadMgr());
    Actors().SetActorFactory(&RecordingActorFactory());
    InitActionSystem();
    std::vector<CVeskDataBase*> actors;
    for (std::int32_t id = 0; id < 316; ++id) actors.push_back(MakeUnit(0, id));
    for (std::int32_t id = 447; id < 703; ++id) actors.push_back(MakeUnit(36, id));
    std::uint32_t leaders = 0;
    for (CVeskDataBase* actor : actors) {
        ASSERT_NE(actor, nullptr);
        CVeskModuleStatusBase* status = actor->GetStatusModule();
        status->SetState(actorstate::kMonster);
        auto controller = std::make_unique<CVeskModuleActionMotNode>();
        controller->m_status = status;
        controller->m_position = actor->GetPositionModule();
        controller->SetNodeSet(&m_set);
        controller->StartNodeById(0, 0.0f);
        g_eventJobControllers[status->GetId()] = std::move(controller);
        if (GetAlgLeaderTargetActor(actor) != nullptr) ++leaders;
    }
    // Unit 10 is the player every grouped army's leader targets.
    actors[10]->GetStatusModule()->SetState(actorstate::kPlayerControlled);

    ActorRecorder::Get().enabled = false;
    ActorRecorder::Get().script = &RunEventsInJob;
    constexpr std::uint32_t kFrames = 4;
    for (std::uint32_t frame = 0; frame < kFrames; ++frame) RunAllActionPhases();
    ActorRecorder::Get().script = nullptr;
    ActorRecorder::Get().enabled = true;
    ShutdownWorkerThreadMgr();

    // One object of kind 30 and two drops a frame from every actor.
    EXPECT_EQ(m_world.queued.size(), 572u * 3u * kFrames);
    EXPECT_EQ(m_world.shakes.load(), 572u * 2u * kFrames);
    EXPECT_GT(leaders, 0u);
    EXPECT_EQ(m_world.hudBlinks.load(), leaders * kFrames);
    EXPECT_EQ(m_world.envRequests[1].load(), std::uint64_t{1} << 34);
    for (std::uint32_t unit = 0; unit < 316; ++unit)
        EXPECT_EQ(m_world.armyFlags[unit].load(), std::uint64_t{1} << 56) << unit;
    for (CVeskDataBase* actor : actors) EXPECT_TRUE(actor->GetStatusModule()->TestState(FrameBit(39)));
    // Four units hold the history blocks; the frame end aged this frame's entries to 1.
    std::uint32_t histories = 0;
    for (std::int32_t unit = 0; unit < 316; ++unit) {
        SUnitHistoryEntry entry;
        if (GetUnitHistory(&entry, unit, 1)) {
            ++histories;
            EXPECT_EQ(entry.value, 2.0f);
        }
    }
    EXPECT_EQ(histories, 4u);
    // The frame end consumed the area requests; one more pass leaves its own.
    RunEventsInJob(*actors[0]->GetActionModule());
    EXPECT_EQ(Actors().GetAreaRequest().duration, 30.0f);
    EXPECT_EQ(Actors().GetAreaRequest().radius, 1000.0f);
    for (auto& controller : g_eventJobControllers) controller.reset();
}

} // namespace
