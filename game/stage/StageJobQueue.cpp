/*
 * Runs queued stage jobs step by step on CBackReadScheduler, from a fixed pool of slots behind one
 * global queue. Add fills a free slot, Update copies the oldest ready one into m_current and
 * requests RunStep, and OnStepDone either requests the next step or calls the completion and frees
 * the slot. Progress is counted in m_current alone; the slot stays occupied until the job ends, so
 * a running job still counts as queued.
 */
#include "game/stage/StageJobQueue.h"

#include "game/main/BackReadScheduler.h"
#include "source/system/FrameStep.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace {
std::atomic<CStageJobQueue*> g_jobQueue{nullptr};
// Guards the pointer against the completion running on the scheduler's thread while the
// queue is created or destroyed.
std::mutex g_jobQueuePointerLock;
} // namespace

// Called on an existing queue, this empties it but lets m_nextId run on, whereas Reset starts the
// ids at 0 again. If the allocation fails there is no queue, and Add returns kNoId.
void CStageJobQueue::Create() {
    std::lock_guard<std::mutex> pointer(g_jobQueuePointerLock);
    if (g_jobQueue == nullptr) {
        g_jobQueue = new (std::nothrow) CStageJobQueue;
        if (g_jobQueue == nullptr) return;
    }
    CStageJobQueue& q = *g_jobQueue.load();
    std::lock_guard<std::mutex> lock(q.m_lock);
    for (std::uint32_t i = 0; i < kSlots; ++i) {
        q.m_slots[i].Reset();
        // Add pops from the end of the free list, so it is filled backwards: m_free[15] holds slot
        // 0, the first handed out.
        q.m_free[i] = &q.m_slots[kSlots - 1 - i];
    }
    q.m_freeCount = kSlots;
    q.m_activeCount = 0;
    q.ClearCurrent();
}

bool CStageJobQueue::Exists() { return g_jobQueue != nullptr; }

// Withdraws only the scheduler's request. m_current keeps its job, which stops Update from
// starting another, so Reset and Destroy clear or delete the queue right afterwards.
void CStageJobQueue::CancelPendingStep() {
    // A running step is waited for, so nothing of the queue is touched after it goes.
    if (CBackReadScheduler::HasRequest(&RunStep)) CBackReadScheduler::RemoveRequestAndWait(&RunStep);
}

void CStageJobQueue::Destroy() {
    // The wait comes before the pointer lock because OnStepDone takes that lock too.
    CancelPendingStep();
    std::lock_guard<std::mutex> pointer(g_jobQueuePointerLock);
    delete g_jobQueue.exchange(nullptr);
}

void CStageJobQueue::Reset() {
    CancelPendingStep();
    CStageJobQueue* queue = g_jobQueue;
    if (queue == nullptr) return;
    CStageJobQueue& q = *queue;
    std::lock_guard<std::mutex> lock(q.m_lock);
    for (std::uint32_t i = 0; i < kSlots; ++i) {
        q.m_slots[i].Reset();
        q.m_free[i] = &q.m_slots[kSlots - 1 - i];
    }
    q.m_freeCount = kSlots;
    q.m_nextId = 0;
    q.m_activeCount = 0;
    q.m_scanStart = 0;
    q.ClearCurrent();
}

// The caller holds m_lock and passes a real id: kNoId would match a free slot, so IsQueued and
// Cancel first turn away ids from kIdModulus up.
StageJobSlot* CStageJobQueue::FindSlot(std::uint32_t id) {
    for (StageJobSlot& slot : m_slots)
        if (slot.id == id) return &slot;
    return nullptr;
}

// The caller holds m_lock. No completion is called from here, so a cancelled job ends silently.
void CStageJobQueue::FreeSlot(StageJobSlot* slot) {
    slot->Reset();
    if (m_freeCount < kSlots) m_free[m_freeCount++] = slot;
    if (m_activeCount > 0) --m_activeCount;
}

std::uint32_t CStageJobQueue::Add(std::uint32_t key, StageJobSlot::StepFunction step,
                                  StageJobSlot::CompletionFunction completion, std::uint32_t parameter,
                                  std::uint32_t stepCount, std::uint32_t delay) {
    CStageJobQueue* queue = g_jobQueue;
    if (queue == nullptr) return kNoId;
    CStageJobQueue& q = *queue;
    std::lock_guard<std::mutex> lock(q.m_lock);
    if (q.m_freeCount == 0) return kNoId;
    StageJobSlot* slot = q.m_free[--q.m_freeCount];
    slot->key = key;
    slot->step = step;
    slot->completion = completion;
    slot->parameter = parameter;
    slot->stepCount = stepCount;
    slot->stepIndex = 0;
    slot->delay = delay;
    slot->id = q.m_nextId;
    // Ids run from 0 to 65534 and then start again at 0, so none can equal kNoId (65536).
    q.m_nextId = (q.m_nextId + 1) % kIdModulus;
    ++q.m_activeCount;
    return slot->id;
}

bool CStageJobQueue::IsQueued(std::uint32_t id) {
    CStageJobQueue* q = g_jobQueue;
    if (id >= kIdModulus || q == nullptr) return false;
    std::lock_guard<std::mutex> lock(q->m_lock);
    return q->FindSlot(id) != nullptr;
}

bool CStageJobQueue::Cancel(std::uint32_t id) {
    CStageJobQueue* queue = g_jobQueue;
    if (queue == nullptr) return true;
    CStageJobQueue& q = *queue;
    if (id >= kIdModulus) return false;
    // Asked before the queue's lock is taken: the scheduler's lock always comes first.
    const std::uint32_t state = CBackReadScheduler::GetRequestState(&RunStep);
    std::unique_lock<std::mutex> lock(q.m_lock);
    StageJobSlot* slot = q.FindSlot(id);
    if (slot == nullptr) return false;
    if (q.m_current.id == id) {
        // Once current, a job can be cancelled only if its step count is 0 and its step is not
        // being run; one with a fixed count goes on to its completion.
        if (q.m_current.stepCount != 0) return false;
        if (state != CBackReadScheduler::kFree && state != CBackReadScheduler::kQueued) return false;
        // The scheduler's lock comes before the queue's: let go while withdrawing. A step
        // that starts meanwhile finds no current job and does nothing.
        q.ClearCurrent();
        q.FreeSlot(slot);
        lock.unlock();
        CBackReadScheduler::RemoveRequest(&RunStep);
        return true;
    }
    q.FreeSlot(slot);
    return true;
}

void CStageJobQueue::Update() {
    CStageJobQueue* queue = g_jobQueue;
    if (queue == nullptr) return;
    CStageJobQueue& q = *queue;
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(q.m_lock);
        // The active slots in id order from the scan start (ids wrap modulo 65535).
        StageJobSlot* order[kSlots];
        std::uint32_t found = 0;
        for (StageJobSlot& slot : q.m_slots)
            if (!slot.IsFree()) order[found++] = &slot;
        const std::uint32_t origin = q.m_scanStart;
        // The distance from the scan start, taken around the wrap: with origin 65530, id 65531 has
        // age 1 and id 2 has age (2 + 65535 - 65530) % 65535 = 7, so 65531 sorts first.
        auto age = [origin](const StageJobSlot* s) { return (s->id + kIdModulus - origin) % kIdModulus; };
        std::sort(order, order + found, [&](const StageJobSlot* a, const StageJobSlot* b) { return age(a) < age(b); });
        const std::uint32_t step = GetFrameStep();
        StageJobSlot* chosen = nullptr;
        const bool running = q.m_current.id != kNoId;
        for (std::uint32_t i = 0; i < found; ++i) {
            StageJobSlot* slot = order[i];
            const std::uint32_t left = slot->delay - step;
            // The subtraction is unsigned: delay 2 with step 3 wraps to 0xFFFFFFFF, which is above
            // 2 and so becomes 0. Delays count down even while another job runs.
            slot->delay = left > slot->delay ? 0 : left;
            if (!running && chosen == nullptr && slot->delay == 0) chosen = slot;
        }
        q.m_scanStart = found > 0 ? order[0]->id : q.m_nextId;
        if (chosen != nullptr) {
            q.m_current = *chosen;
            start = true;
        }
    }
    if (start) CBackReadScheduler::AddRequest(&RunStep, &OnStepDone, kStepPriority);
}

std::uint32_t CStageJobQueue::GetActiveCount() {
    CStageJobQueue* q = g_jobQueue;
    if (q == nullptr) return 0;
    std::lock_guard<std::mutex> lock(q->m_lock);
    return q->m_activeCount;
}

std::uint32_t CStageJobQueue::GetRunningId() {
    CStageJobQueue* q = g_jobQueue;
    if (q == nullptr) return kNoId;
    std::lock_guard<std::mutex> lock(q->m_lock);
    return q->m_current.id;
}

void CStageJobQueue::RunStep() {
    // The queue outlives every step: its destruction waits for a running one.
    CStageJobQueue* q = g_jobQueue;
    if (q == nullptr) return;
    StageJobSlot job;
    {
        std::lock_guard<std::mutex> lock(q->m_lock);
        job = q->m_current;
        if (job.id == kNoId || job.step == nullptr) return;
    }
    job.step(job.parameter, job.stepIndex);
    std::lock_guard<std::mutex> lock(q->m_lock);
    // A cancel meanwhile cleared the job: its step index is no longer anyone's.
    if (q->m_current.id == job.id) ++q->m_current.stepIndex;
}

void CStageJobQueue::OnStepDone(std::uint32_t state, std::uint32_t /*elapsed*/) {
    // Held through the completion call below, so a completion must not call Create or Destroy,
    // which take the same lock.
    std::lock_guard<std::mutex> pointer(g_jobQueuePointerLock);
    CStageJobQueue* q = g_jobQueue;
    if (q == nullptr || state != CBackReadScheduler::kFinished) return;
    CBackReadScheduler::RemoveRequest(&RunStep);
    StageJobSlot job;
    {
        std::lock_guard<std::mutex> lock(q->m_lock);
        job = q->m_current;
    }
    if (job.id == kNoId) return; // cancelled meanwhile
    // With stepCount 3 the steps get indices 0, 1 and 2, and index 3 ends the job. With 0 the
    // index is already 1 after the first step, so the requests go on until Cancel.
    if (job.stepIndex != job.stepCount) {
        CBackReadScheduler::AddRequest(&RunStep, &OnStepDone, kStepPriority);
        return;
    }
    // Outside the queue's lock: a completion may queue the next job.
    if (job.completion != nullptr) job.completion(job.key, job.parameter);
    // Until here the job was still current, so Update could start no other while the completion
    // ran, and a job added by the completion took a different slot.
    std::lock_guard<std::mutex> lock(q->m_lock);
    if (StageJobSlot* slot = q->FindSlot(job.id)) q->FreeSlot(slot);
    q->ClearCurrent();
}
