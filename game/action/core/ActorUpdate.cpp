// The per-frame passes over the actors: update groups, creation points, and the job
// passes that split group 0 and the collision passes between the stepping thread and
// worker 0.
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionServices.h"
#include "game/action/core/ActorManager.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusModuleBase.h"
#include "source/system/FrameStep.h"
#include "source/system/WorkerThreadMgr.h"

#include <cstring>

namespace {

constexpr std::uint32_t kUpdateWorkerId = 0;
// A pass over fewer actors than this runs every job on the stepping thread: posting
// to worker 0, waking it and waiting for it to go idle costs about 20 us on two
// loaded cores (BM_WorkerVsConditionVariableRoundTrip, 51k round trips a second), and
// with 0.5 us of work an actor a split of all 572 of group 0 only just pays on four
// cores (BM_GroupZeroSplit/500: 1.15 of one thread; 0.86 on two), so 64 actors of such
// work (about 30 us) cannot win back the hand-over.
constexpr std::uint32_t kJobPassInlineActors = 64;
thread_local std::int32_t t_runningJob = -1;

// The job a thread runs, for the notices its actors post (each job has its own queue).
class CRunningJobScope {
public:
    explicit CRunningJobScope(std::int32_t job) : m_outer(t_runningJob) { t_runningJob = job; }
    ~CRunningJobScope() { t_runningJob = m_outer; }
    CRunningJobScope(const CRunningJobScope&) = delete;
    CRunningJobScope& operator=(const CRunningJobScope&) = delete;

private:
    std::int32_t m_outer;
};

void UpdateStepBothHalves(CVeskDataBase* actor) {
    actor->UpdateFirstHalf(0);
    actor->UpdateSecondHalf(0);
}
void UpdateStepPreCollision(CVeskDataBase* actor) { actor->UpdatePreCollision(); }
void UpdateStepPostCollision(CVeskDataBase* actor) { actor->UpdatePostCollision(); }
void UpdateStepCollisionState(CVeskDataBase* actor) { actor->UpdateCollisionState(); }
void UpdateStepAfterPrimitives(CVeskDataBase* actor) { actor->FinishCollisionPrimitives(); }
void UpdateStepPose(CVeskDataBase* actor) { actor->UpdatePoseStep(); }
void UpdateStepRegister(CVeskDataBase* actor) { actor->RegisterModel(); }
void UpdateStepTransform(CVeskDataBase* actor) { actor->UpdateModelTransform(); }
void UpdateStepEffect(CVeskDataBase* actor) { actor->UpdateEffect(); }
void UpdateStepEndFrame(CVeskDataBase* actor) { actor->EndFrame(); }

} // namespace

std::int32_t GetRunningActorJob() { return t_runningJob; }

void CVeskActorManager::ForEach(CVeskDataBase* const* list, ActorStep step) {
    // Read afresh each time: a step never adds to the list it runs over, but the
    // lists end at their first null.
    for (std::uint32_t i = 0; list[i] != nullptr; ++i) step(list[i]);
}

void CVeskActorManager::ForEachInGroups45(ActorStep step) {
    ForEach(m_groups[4], step);
    ForEach(m_groups[5], step);
}

void CVeskActorManager::RunJob(void* record) {
    const auto* job = static_cast<const SJob*>(record);
    if (job->claim != nullptr && job->claim->exchange(1, std::memory_order_acq_rel) != 0) return;
    const CRunningJobScope scope(job->index);
    for (std::uint32_t i = 0; job->list[i] != nullptr; ++i) {
        CVeskDataBase* actor = job->list[i];
        actor->GetStatusModule()->SetJobIndex(job->index);
        job->step(actor);
    }
}

void CVeskActorManager::RunJobPass(CVeskDataBase* const* source, ActorStep step, const char* name) {
    CVeskDataBase* serial[kSerialCapacity];
    std::uint32_t serialCount = 0;
    std::uint32_t fill[kJobListCount] = {};
    std::uint32_t split = 0;
    for (std::uint32_t p = 0; source[p] != nullptr; ++p) {
        CVeskDataBase* actor = source[p];
        if (actor->GetStatusModule()->TestState(actorstate::kPlayerControlled | actorstate::kSecondPriority) &&
            serialCount < kSerialCapacity) {
            serial[serialCount++] = actor;
            continue;
        }
        const std::uint32_t list = p % kJobListCount;
        m_jobLists[list][fill[list]++] = actor;
        ++split;
    }
    {
        const CRunningJobScope scope(0);
        for (std::uint32_t i = 0; i < serialCount; ++i) {
            serial[i]->GetStatusModule()->SetJobIndex(0);
            step(serial[i]);
        }
    }
    for (std::uint32_t i = 0; i < kJobListCount; ++i) {
        m_jobLists[i][fill[i]] = nullptr;
        m_jobClaims[i].store(0, std::memory_order_relaxed);
        m_jobs[i] = {m_jobLists[i], static_cast<std::int32_t>(i), step, &m_jobClaims[i]};
    }
    bool posted = false;
    if (split >= kJobPassInlineActors) {
        for (std::uint32_t i = 1; i < kJobListCount; ++i)
            posted = SubmitWorkerRequest(kUpdateWorkerId, &RunJob, name, &m_jobs[i]) || posted;
    }
    // Job 0 here, then every job worker 0 has not started: in list order when nothing
    // went to it, else last first (the worker takes them from the front, so the two
    // threads meet in the middle). A post the worker refused is run here that way too.
    RunJob(&m_jobs[0]);
    if (!posted) {
        for (std::uint32_t i = 1; i < kJobListCount; ++i) RunJob(&m_jobs[i]);
    } else {
        for (std::uint32_t i = kJobListCount - 1; i >= 1; --i) RunJob(&m_jobs[i]);
    }
    // Only worker 0 runs jobs; a save on another worker need not be waited for. Its
    // requests name these jobs, so they stay until it has gone idle.
    if (posted) WaitWorkerIdle(kUpdateWorkerId, true);
    for (std::uint32_t i = 0; i < kJobListCount; ++i) {
        std::memset(m_jobLists[i], 0, sizeof(CVeskDataBase*) * (fill[i] + 1));
        m_jobs[i] = {nullptr, -1, nullptr, nullptr};
    }
}

void CVeskActorManager::RunSerialGroup(std::uint32_t group, ActorStep step, bool byPosition) {
    CVeskDataBase* const* list = m_groups[group];
    for (std::uint32_t p = 0; list[p] != nullptr; ++p) {
        list[p]->GetStatusModule()->SetJobIndex(byPosition ? static_cast<std::int32_t>(p % kJobListCount) : 0);
        step(list[p]);
    }
}

void CVeskActorManager::UpdateActionMultiMain(std::uint32_t group) {
    if (group == 0) {
        RunJobPass(m_groups[0], &UpdateStepBothHalves, "UpdateActionMultiMain");
    } else if (group < kUpdateGroupCount) {
        RunSerialGroup(group, &UpdateStepBothHalves, true);
    }
}

void CVeskActorManager::UpdatePreCollisionMultiMain(std::uint32_t group) {
    if (group >= kUpdateGroupCount) return;
    ForEach(m_groups[group], &UpdateStepCollisionState);
    if (group == 0) {
        RunJobPass(m_groups[0], &UpdateStepPreCollision, "UpdatePreCollisionMultiMain");
    } else {
        RunSerialGroup(group, &UpdateStepPreCollision, false);
    }
    ForEach(m_groups[group], &UpdateStepAfterPrimitives);
}

void CVeskActorManager::UpdatePostCollisionMultiMain() {
    RunJobPass(m_allActors, &UpdateStepPostCollision, "UpdatePostCollisionMultiMain");
}

void CVeskActorManager::UpdateActorsNormal(CVeskPairManager& pairs) {
    pairs.SetParallelFlag(1);
    UpdateActionMultiMain(0);
    pairs.SetParallelFlag(0);
    ProcessRequests();
    pairs.RunPass(0);
    FlushRemovals();
    for (std::uint32_t group = 1; group <= 3; ++group) {
        UpdateActionMultiMain(group);
        if (group < 3) ProcessRequests();
        pairs.RunPass(group);
        if (group < 3) FlushRemovals();
    }
}

void CVeskActorManager::UpdateActorsAlternate(CVeskPairManager& pairs) {
    for (std::uint32_t group = 4; group <= 5; ++group) {
        UpdateActionMultiMain(group);
        ProcessRequests();
        pairs.RunPass(group);
        FlushRemovals();
    }
}

void CVeskActorManager::RunMotionPass(CVeskPairManager& pairs, bool alternate) {
    if (alternate) {
        for (std::uint32_t group = 4; group <= 5; ++group) {
            ForEach(m_groups[group], &UpdateStepPose);
            pairs.RunPoseLevel(group);
        }
        return;
    }
    for (std::uint32_t group = 0; group <= 3; ++group) {
        ForEach(m_groups[group], &UpdateStepPose);
        pairs.RunPoseLevel(group);
    }
}

void CVeskActorManager::RunPreCollisionPhase(CVeskPairManager& pairs, bool alternate) {
    const std::uint32_t first = alternate ? 4 : 0, last = alternate ? 5 : 3;
    for (std::uint32_t group = first; group <= last; ++group) {
        UpdatePreCollisionMultiMain(group);
        pairs.RunCollisionLevel(group);
    }
}

void CVeskActorManager::RegisterAllModels() { ForEach(m_allActors, &UpdateStepRegister); }
void CVeskActorManager::RegisterGroupModels() { ForEachInGroups45(&UpdateStepRegister); }
void CVeskActorManager::UpdateAllModelTransforms() { ForEach(m_allActors, &UpdateStepTransform); }
void CVeskActorManager::UpdateGroupModelTransforms() { ForEachInGroups45(&UpdateStepTransform); }
void CVeskActorManager::UpdateAllEffects() { ForEach(m_allActors, &UpdateStepEffect); }
void CVeskActorManager::UpdateGroupEffects() { ForEachInGroups45(&UpdateStepEffect); }
void CVeskActorManager::EndFrameAll() {
    ForEach(m_allActors, &UpdateStepEndFrame);
    m_histories.Age();
    RunAreaRequest();
}
void CVeskActorManager::EndFrameGroups() { ForEachInGroups45(&UpdateStepEndFrame); }
