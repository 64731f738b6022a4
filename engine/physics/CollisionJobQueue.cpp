/*
 * Stores jobs back to back in one growable block, each slot holding a function pointer and a copy
 * of its record. Setup must come before Push, since it fixes the stride. m_done marks how far the
 * runs have come, so a run starts at the first job after it, while Pop reads records through a
 * separate cursor. RunOnTaskManager and RunParallel hold the queue lock while their tasks or
 * threads work, so a job started that way must not push to the same queue.
 */
#include "engine/physics/CollisionJobQueue.h"

#include <cstring>
#include <new>

#include "engine/core/System.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionOpenMp.h"

namespace fzgl {

namespace {

constexpr uint64_t kJobHeader = 16;

class CollisionJobTask final : public IStandardTask {
public:
    void Execute() override {
        unsigned char* slot = first;
        for (uint32_t i = 0; i < jobCount; ++i, slot += stride) {
            CollisionJobFunction function;
            std::memcpy(&function, slot, sizeof(function));
            function(slot + kJobHeader);
        }
    }
    uint32_t jobCount = 0;
    unsigned char* first = nullptr;
    uint64_t stride = 0;
};

}  // namespace

void CCollisionJobQueue::Setup(CCollisionContext* context, uint32_t recordSize) {
    m_context = context;
    m_recordSize = recordSize;
    // A 20-byte record is padded to 32, giving a stride of 48. Since the storage is 16-byte
    // aligned, each record is too.
    m_stride = kJobHeader + ((uint64_t(recordSize) + 15) & ~uint64_t(15));
}

void CCollisionJobQueue::Clear() {
    if (m_context != nullptr) m_context->FreeBlock(m_storage);
    m_storage = nullptr;
    m_count = m_capacity = m_cursor = 0;
    m_done.store(0, std::memory_order_release);
}

uint64_t CCollisionJobQueue::GrowCapacity(uint64_t current, uint64_t needed, uint64_t minimum, uint64_t step) {
    // A zero step would never make room.
    if (step == 0) step = 1;
    // With minimum 32 and step 8, the first growth gives 32 and the next one 40.
    uint64_t capacity = current != 0 ? current : (minimum > step ? minimum : step);
    while (capacity < needed) capacity += step;
    return capacity;
}

bool CCollisionJobQueue::Push(const S_COLLISION_JOB_DESC& job) {
    AcquireCollisionSpinLock(&m_lock);
    if (m_count == m_capacity) {
        const uint64_t capacity = GrowCapacity(m_capacity, m_count + 1, job.capacity, job.growStep);
        void* block = m_storage;
        // Dividing the 2^40-byte limit by the stride tests the size without forming a product that
        // could overflow.
        if (capacity > (uint64_t(1) << 40) / m_stride || !m_context->ReallocateBlock(&block, capacity * m_stride)) {
            ReleaseCollisionSpinLock(&m_lock, &m_lockCompanion);
            return false;
        }
        m_storage = static_cast<unsigned char*>(block);
        m_capacity = capacity;
    }
    unsigned char* slot = Slot(m_count++);
    std::memcpy(slot, &job.function, sizeof(job.function));
    std::memcpy(slot + kJobHeader, job.record, m_recordSize);
    ReleaseCollisionSpinLock(&m_lock, &m_lockCompanion);
    return true;
}

void CCollisionJobQueue::RunSerial() {
    // m_count and Slot(i) are read again on each pass, so a job pushed by a running job is reached
    // in the same run, even if the storage has moved.
    for (uint64_t i = m_done.load(std::memory_order_acquire); i < m_count; ++i) {
        CollisionJobFunction function;
        std::memcpy(&function, Slot(i), sizeof(function));
        function(Slot(i) + kJobHeader);
        m_done.store(i + 1, std::memory_order_release);
    }
}

void CCollisionJobQueue::RunOnTaskManager(IStandardTaskQueue* tasks) {
    AcquireCollisionSpinLock(&m_lock);
    const uint64_t done = m_done.load(std::memory_order_acquire);
    const uint64_t pending = m_count - done;
    if (pending == 0) {
        ReleaseCollisionSpinLock(&m_lock, &m_lockCompanion);
        return;
    }
    const uint64_t taskCount = pending < kCollisionJobTaskLimit ? pending : kCollisionJobTaskLimit;
    // Rounded up: 30 pending jobs give 3 per task, so ten of the 12 tasks are full and the last
    // two empty. With 5 pending there are 5 tasks of 1.
    const uint64_t perTask = (pending + kCollisionJobTaskLimit - 1) / kCollisionJobTaskLimit;
    void* block = nullptr;
    if (!m_context->ReallocateBlock(&block, taskCount * sizeof(CollisionJobTask))) {
        // No room for the task records: the jobs still run, here.
        ReleaseCollisionSpinLock(&m_lock, &m_lockCompanion);
        RunSerial();
        return;
    }
    auto* records = static_cast<CollisionJobTask*>(block);
    tasks->Begin(taskCount, 0, 0);
    uint64_t next = done;
    for (uint64_t t = 0; t < taskCount; ++t) {
        CollisionJobTask* task = new (&records[t]) CollisionJobTask();
        const uint64_t jobs = perTask < m_count - next ? perTask : m_count - next;
        task->jobCount = uint32_t(jobs);
        task->first = Slot(next);
        task->stride = m_stride;
        next += jobs;
        // Empty tasks are pushed too, because Begin was told taskCount.
        tasks->Push(task);
    }
    // Tasks point into both the records and the queue's storage, so neither may be freed or moved
    // until this returns.
    tasks->Wait();
    for (uint64_t t = 0; t < taskCount; ++t) records[t].~CollisionJobTask();
    m_context->FreeBlock(block);
    m_done.store(m_count, std::memory_order_release);
    ReleaseCollisionSpinLock(&m_lock, &m_lockCompanion);
}

void CCollisionJobQueue::RunParallel(uint32_t threads) {
    AcquireCollisionSpinLock(&m_lock);
    struct Run {
        CCollisionJobQueue* queue;
        uint64_t first;
    } run{this, m_done.load(std::memory_order_acquire)};
    // The loop counts from 0, so run.first shifts it: with 10 done and 14 queued, i runs from 0 to
    // 3 over slots 10 to 13.
    RunCollisionOpenMpLoop(m_count - run.first, threads, [](void* context, uint64_t i) {
        auto* r = static_cast<Run*>(context);
        unsigned char* slot = r->queue->Slot(r->first + i);
        CollisionJobFunction function;
        std::memcpy(&function, slot, sizeof(function));
        function(slot + kJobHeader);
    }, &run);
    m_done.store(m_count, std::memory_order_release);
    ReleaseCollisionSpinLock(&m_lock, &m_lockCompanion);
}

// The pointer leads into the queue's storage and holds until a Push grows it or Clear frees it.
void* CCollisionJobQueue::Pop() {
    if (m_cursor >= m_count) return nullptr;
    return Slot(m_cursor++) + kJobHeader;
}

// Keeps the storage and its capacity for reuse, where Clear gives them back.
void CCollisionJobQueue::Reset() {
    AcquireCollisionSpinLock(&m_lock);
    m_count = 0;
    m_cursor = 0;
    m_done.store(0, std::memory_order_release);
    ReleaseCollisionSpinLock(&m_lock, &m_lockCompanion);
}

}  // namespace fzgl
