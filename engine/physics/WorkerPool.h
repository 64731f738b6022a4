#pragma once
// The solver's worker pool: jobs wait in one ring shared by every worker; the stepping
// thread posts a batch, kicks the active workers and waits until every job of the batch
// has run. Jobs run only between KickAll and WaitAll. With two or more active workers
// the waiting thread takes jobs from the ring too, and a batch wakes no more workers
// than it has jobs beyond the one the waiter takes, nor more than the cores the
// process may run on beside the waiter: a woken worker that finds no job, or waits
// for a core, only delays the batch.
#include <atomic>
#include <cstdint>

#include "engine/physics/PhysArray.h"
#include "platform/Sync.h"

namespace fzgl {

class IMemoryAllocator;
struct S_PHYS_STEP_THREAD;

struct S_PHYS_JOB {
    void (*function)(void* argument);
    void* argument;
    uint64_t extra;  // carried along, never passed
};

struct S_PHYS_WORKER_POOL_DESC {
    int32_t unused;
    int32_t priority;
    int32_t threadCount;
};

// Head and tail count up without wrapping; an index's slot is index % capacity.
struct S_PHYS_JOB_RING {
    uint64_t count = 0;
    uint64_t capacity = 0;
    S_PHYS_JOB* entries = nullptr;
    uint64_t head = 0;
    uint64_t tail = 0;
};

inline constexpr int32_t kPhysMaxWorkers = 64;

class CPhysWorkerPool {
public:
    CPhysWorkerPool(IMemoryAllocator* allocator, IMemoryAllocator* physicsAllocator);
    ~CPhysWorkerPool();
    CPhysWorkerPool(const CPhysWorkerPool&) = delete;
    CPhysWorkerPool& operator=(const CPhysWorkerPool&) = delete;

    // False (with everything stopped) when a record, event, thread or the ring cannot be
    // made, or the count is over 64. A negative count is 0.
    bool Init(const S_PHYS_WORKER_POOL_DESC& desc);
    // Never loses a job: when the ring cannot grow the job runs here, on the poster.
    void Post(const S_PHYS_JOB& job);
    void Post(void (*function)(void*), void* argument) { Post(S_PHYS_JOB{function, argument, 0}); }
    // With no active worker the queued jobs run on the caller, in order.
    void KickAll();
    void WaitAll();
    // Workers past n are parked (simply not kicked); n is kept as asked.
    void SetThreadCount(int32_t n);
    int32_t GetThreadCount() const { return m_threadCount; }
    int32_t GetActiveCount() const { return m_activeCount; }
    int32_t GetWorkerCount() const { return int32_t(m_workers.Count()); }
    uint64_t GetRingCapacity() const { return m_ring.capacity; }
    void Destroy();

    static uint32_t WorkerMain(void* record);

private:
    bool GrowRing();
    bool TakeJob(S_PHYS_JOB* job);
    // Runs a taken job and counts it finished, waking the batch's waiter after the last.
    void RunJob(const S_PHYS_JOB& job);
    void StopAll();

    plat::CriticalSection m_lock;
    S_PHYS_JOB_RING m_ring;
    int32_t m_threadCount = 0;
    IMemoryAllocator* m_allocator;
    S_PHYS_STEP_THREAD* m_records = nullptr;
    CPhysArray<S_PHYS_STEP_THREAD*> m_workers;
    CPhysArray<plat::Event*> m_doneEvents;
    int32_t m_activeCount = 0;
    // The cores this process may run on, read at Init.
    int32_t m_cores = 1;
    // Jobs posted and not yet finished; the waiter sleeps on it (counted in m_sleepers).
    std::atomic<uint32_t> m_unfinished{0};
    std::atomic<uint32_t> m_sleepers{0};
    // Set from KickAll to the end of WaitAll (under m_lock): a worker that wakes late
    // takes nothing of a batch not yet kicked.
    bool m_open = false;
    IMemoryAllocator* m_physicsAllocator;
    bool m_lockReady = false;
};

}  // namespace fzgl
