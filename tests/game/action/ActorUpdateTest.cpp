// The order of an actor's frame, the update groups with their creation points, and
// the job passes over group 0, with and without worker 0.
#include "tests/game/action/ActorFixture.h"
#include "tests/game/action/RecordingActors.h"

#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/StateBits.h"
#include "source/system/WorkerThreadMgr.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Checks the order in which actors are stepped: the calls within one actor's frame, the job lists
// of group 0, and the groups a full update runs. Recording actors log each step with actor id and
// job, and a test takes the log to compare it, which also empties it. A script hook runs inside an
// actor's update, so tests can spawn, mark or read other actors in mid-pass. The last tests run
// the same passes with a worker thread and rely on atomic counters instead of the log.
class ActorUpdateTest : public ActionSystemTest {
protected:
    void SetUp() override {
        ActionSystemTest::SetUp();
        Actors().SetActorFactory(&RecordingActorFactory());
        InitActionSystem();
        ActorRecorder::Get().Clear();
        ActorRecorder::Get().script = nullptr;
    }
    void TearDown() override {
        // The recorder outlives the test, and a failed ASSERT returns before the test's own reset.
        // Without this, a leftover script or a disabled log would carry over into the next test.
        ActorRecorder::Get().script = nullptr;
        ActorRecorder::Get().enabled = true;
        ActionSystemTest::TearDown();
    }
    // Drops id and job, for tests with a single actor where only the order of steps matters.
    std::vector<std::string> Names(const std::vector<ActorEvent>& events) {
        std::vector<std::string> out;
        for (const ActorEvent& event : events) out.push_back(event.what);
        return out;
    }
};

TEST_F(ActorUpdateTest, AnActorsFrameRunsItsStepsInOrder) {
    CVeskDataBase* unit = MakeUnit(0, 0);
    EXPECT_EQ(Names(ActorRecorder::Get().Take()), (std::vector<std::string>{"Init", "SetupPosition"}));
    unit->UpdateFirstHalf(0);
    unit->UpdateSecondHalf(0);
    unit->PrepareDraw();
    unit->EndFrame();
    // The EndFrame entry stands before PrepareDraw, so it is logged by the second half of the
    // update and not by the EndFrame() call, which runs last.
    EXPECT_EQ(Names(ActorRecorder::Get().Take()),
              (std::vector<std::string>{"BeginFrame", "AdvanceTime", "UpdateEarlyA", "Update", "UpdateAfterInput",
                                        "ApplyMotion", "ApplyPosition", "EndFrame", "PrepareDraw", "FinishDraw",
                                        "UpdateFromMotion"}));

    // Frozen with time stopped: no clock step, the frozen update, then only the
    // motion applied as frozen; with bit 18 the position instead.
    unit->GetStatusModule()->SetState(actorstate::kFrozen | actorstate::kTimeFrozen | actorstate::kNoFrameEndEvent);
    unit->UpdateFirstHalf(0);
    unit->UpdateSecondHalf(0);
    unit->EndFrame();
    EXPECT_EQ(Names(ActorRecorder::Get().Take()),
              (std::vector<std::string>{"BeginFrame", "UpdateEarlyA", "UpdateFrozen", "ApplyMotion(frozen)"}));
    // SetState adds to the bits already held: the unit is still frozen from above, so this one
    // extra bit switches the second half from motion to position.
    unit->GetStatusModule()->SetState(actorstate::kFrozenAppliesPosition);
    unit->UpdateSecondHalf(0);
    EXPECT_EQ(Names(ActorRecorder::Get().Take()), (std::vector<std::string>{"ApplyPosition(frozen)"}));
}

TEST_F(ActorUpdateTest, JobListsFollowThePositionAndPlayerUnitsGoFirst) {
    // No worker manager: every list runs here, in list order, as the reference.
    for (std::int32_t id = 0; id < 8; ++id) MakeUnit(0, id);
    Actors().GetActor(0)->GetStatusModule()->SetState(actorstate::kPlayerControlled);
    ActorRecorder::Get().Clear();
    // Units are dealt to five lists by position modulo 5: positions 0 and 5 go to job 0, 1 and 6
    // to job 1, 2 and 7 to job 2. A list finishes before the next begins, hence 0, 5, 1, 6 rather
    // than 0, 1, 2.
    Actors().UpdateActionMultiMain(0);
    EXPECT_EQ(ActorRecorder::Get().Take("Update"),
              (std::vector<ActorEvent>{{0, "Update", 0},
                                       {5, "Update", 0},
                                       {1, "Update", 1},
                                       {6, "Update", 1},
                                       {2, "Update", 2},
                                       {7, "Update", 2},
                                       {3, "Update", 3},
                                       {4, "Update", 4}}));
}

void SpawnOneProjectile(CVeskModuleActionBase& action) {
    const std::int32_t id = action.m_status->GetId();
    // The script runs for every actor updated, including the new projectile, so this guard keeps
    // it to one spawn.
    if (id != 0) return;
    S_VESK_SPAWN_REQUEST request;
    request.kind = 47;
    request.id = GetActionSystem()->m_actors.AllocateActorId(47);
    // The request is queued under the job of the actor being stepped, not created on the spot; the
    // actor appears at a later creation point of the same frame.
    GetActionSystem()->m_actors.QueueSpawnRequest(request, static_cast<std::uint32_t>(action.m_status->GetJobIndex()));
}

TEST_F(ActorUpdateTest, AProjectileSpawnedInGroupZeroRunsInGroupThreeOfTheSameFrame) {
    MakeUnit(0, 0);
    ActorRecorder::Get().script = &SpawnOneProjectile;
    ActorRecorder::Get().Clear();
    Actors().UpdateActorsNormal(GetActionSystem()->m_pairs);
    ActorRecorder::Get().script = nullptr;
    // 763 is the first id handed out for kind 47. Its entry comes second because group 3 runs
    // after group 0.
    EXPECT_EQ(ActorRecorder::Get().Take("Update"),
              (std::vector<ActorEvent>{{0, "Update", 0}, {763, "Update", 0}}));
}

void RemoveSelfInGroupThree(CVeskModuleActionBase& action) {
    if (action.m_status->GetKind() == 47) GetActionSystem()->m_actors.MarkActorForRemoval(action.m_status->GetActor());
}

TEST_F(ActorUpdateTest, RemovalsMarkedInGroupThreeWaitForTheNextFrame) {
    S_VESK_SPAWN_REQUEST shot = Spawn(47);
    CVeskDataBase* projectile = Actors().CreateFromSpawnRequest(shot);
    // Taken before the pass, because the handle and the table are expected to disagree afterwards:
    // the mark makes the handle resolve to null at once, while the actor keeps its slot until the
    // next update.
    const ActorHandle handle = MakeActorHandle(projectile);
    ActorRecorder::Get().script = &RemoveSelfInGroupThree;
    Actors().UpdateActorsNormal(GetActionSystem()->m_pairs);
    ActorRecorder::Get().script = nullptr;
    EXPECT_EQ(ResolveActorHandle(handle), nullptr);
    EXPECT_EQ(Actors().GetActor(763), projectile);
    // This update carries out the pending removal. The projectile pointer is not used after it,
    // since the actor is gone.
    Actors().UpdateActorsNormal(GetActionSystem()->m_pairs);
    EXPECT_EQ(Actors().GetActor(763), nullptr);
}

class ExhibitionWorld : public IActionWorld {
public:
    bool GetExhibitionState(std::uint32_t* mode, std::uint8_t* show) const override {
        *mode = 0;
        *show = 0;
        // Mode 0 with show 0 is an active exhibition that is not shown, which puts units spawned
        // under it into group 4.
        return true;
    }
};

TEST_F(ActorUpdateTest, TheAlternateModeStepsOnlyItsOwnGroups) {
    ExhibitionWorld world;
    SetActionWorld(&world);
    MakeUnit(0, 1);
    CVeskDataBase* shot = Actors().CreateFromSpawnRequest(Spawn(47));
    // The group is fixed at creation, so the world is needed only for the two spawns. Clearing it
    // also keeps the global pointer from outliving this local object.
    SetActionWorld(nullptr);
    EXPECT_EQ(Actors().GetActor(1)->GetStatusModule()->GetUpdateGroup(), 4);
    EXPECT_EQ(shot->GetStatusModule()->GetUpdateGroup(), 3);
    ActorRecorder::Get().Clear();
    Actors().UpdateActorsAlternate(GetActionSystem()->m_pairs);
    // Group 4 is stepped and group 3 is not: the unit logs one update and the shot none.
    EXPECT_EQ(ActorRecorder::Get().Take("Update"), (std::vector<ActorEvent>{{1, "Update", 0}}));
}

// --- both threads ---

std::atomic<std::uint32_t> g_crossReads{0};

// Units read a neighbour, every fifth one spawns, shots remove themselves and add a
// condition to the unit they name.
void CrossActorWork(CVeskModuleActionBase& action) {
    CVeskActorManager& actors = GetActionSystem()->m_actors;
    const std::int32_t id = action.m_status->GetId();
    const std::int32_t kind = action.m_status->GetKind();
    if (kind == 47) {
        // Shots leave before the neighbour read, so they never add to the read count that the test
        // compares.
        actors.MarkActorForRemoval(action.m_status->GetActor());
        return;
    }
    // Ids 0 to 314 read the next unit. Id 315 and the whole crowd read 447, which itself reads its
    // own entry, so every unit has a living target and many jobs meet on one actor.
    const std::int32_t neighbour = id < 315 ? id + 1 : 447;
    const ActorHandle handle = MakeHandleOf(static_cast<std::uint32_t>(neighbour), actors.GetGeneration(neighbour));
    if (CVeskDataBase* other = ResolveActorHandle(handle)) {
        // Relaxed order is enough, since only the total matters and it is read after the workers
        // have been shut down.
        g_crossReads.fetch_add(1, std::memory_order_relaxed);
        actors.SetMarkBits(neighbour, 1);
        // Only kind 0 takes a condition; the check must precede the cast, because 447 is of
        // another kind.
        if (other->GetStatusModule()->GetKind() == 0) {
            SPendingCondition condition;
            condition.conditionId = 3;
            static_cast<CVeskModuleStatusUnitCommon*>(other->GetStatusModule())->AddPendingCondition(condition);
        }
    }
    if (id % 5 == 0) {
        S_VESK_SPAWN_REQUEST request;
        request.kind = 47;
        // Ids are allocated while several jobs run, so two threads may ask for one at the same
        // time.
        request.id = actors.AllocateActorId(47);
        actors.QueueSpawnRequest(request, static_cast<std::uint32_t>(action.m_status->GetJobIndex()));
    }
}

std::atomic<std::uint32_t> g_jobMismatches{0};
void CheckRunningJob(CVeskModuleActionBase& action) {
    // Compares the job the current thread claims to be running with the one the actor was dealt
    // to. The counter is atomic because both threads may run this.
    if (GetRunningActorJob() != action.m_status->GetJobIndex()) ++g_jobMismatches;
}

using ActorJobsThreaded = ActorUpdateTest;

// The notices an actor posts go to its job's queue: the thread stepping it names that job.
TEST_F(ActorJobsThreaded, EachThreadNamesTheJobItIsSteppingAndNoneOutsideAPass) {
    ASSERT_TRUE(CreateWorkerThreadMgr());
    for (std::int32_t id = 0; id < 40; ++id) ASSERT_NE(MakeUnit(0, id), nullptr);
    Actors().GetActor(3)->GetStatusModule()->SetState(actorstate::kPlayerControlled);
    // With the log off, the result comes from the counter alone and the threads do not write
    // events.
    ActorRecorder::Get().enabled = false;
    ActorRecorder::Get().script = &CheckRunningJob;
    g_jobMismatches = 0;
    for (int frame = 0; frame < 5; ++frame) Actors().UpdateActionMultiMain(0);
    ActorRecorder::Get().script = nullptr;
    ShutdownWorkerThreadMgr();
    EXPECT_EQ(g_jobMismatches.load(), 0u);
    // Once the passes are over, this thread must name no job, or later posts would go to a stale
    // queue.
    EXPECT_EQ(GetRunningActorJob(), -1);
}

TEST_F(ActorJobsThreaded, BothThreadsStepAFullGroupZeroThatWorksAcrossActors) {
    ASSERT_TRUE(CreateWorkerThreadMgr());
    // 316 units and 256 crowd units make 572 actors, so group 0 is spread over both threads.
    for (std::int32_t id = 0; id < 316; ++id) ASSERT_NE(MakeUnit(0, id), nullptr);
    for (std::int32_t id = 447; id < 703; ++id) ASSERT_NE(MakeUnit(36, id), nullptr);
    Actors().GetActor(10)->GetStatusModule()->SetState(actorstate::kPlayerControlled);
    ActorRecorder::Get().enabled = false;
    ActorRecorder::Get().script = &CrossActorWork;
    g_crossReads = 0;
    constexpr int kFrames = 20;
    for (int frame = 0; frame < kFrames; ++frame) {
        RunAllActionPhases();
    }
    ActorRecorder::Get().script = nullptr;
    // Shut down before the counters and tables are read, so no worker is still changing them.
    ShutdownWorkerThreadMgr();
    // Every unit found its neighbour every frame. The spawners (ids 0, 5, .., 315: 64
    // units; 450, 455, .., 700: 51 crowd units) have their last frame's shots alive;
    // the earlier shots removed themselves and gave their ids back.
    EXPECT_EQ(g_crossReads.load(), 572u * kFrames);
    EXPECT_EQ(Actors().CountActors(), 572u + 115u);
    // Each allocation reserves its id even though no actor is created, so the loop ends when the
    // 300 ids of this kind run out. With 115 shots still in place, 185 are left; a smaller number
    // would mean that removed shots had not returned theirs.
    std::int32_t free = 0;
    while (Actors().AllocateActorId(47) >= 0) ++free;
    EXPECT_EQ(free, 300 - 115);
}

} // namespace
