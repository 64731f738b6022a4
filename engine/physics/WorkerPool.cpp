/*
 * Runs batches of jobs on a fixed set of threads fed from one growing ring. Post only queues;
 * KickAll opens the ring and wakes workers, or runs the batch itself when none are active, and
 * WaitAll returns once the unfinished count reaches zero and closes the ring again. The lock
 * guards the ring and its open flag, while the atomic count covers jobs from posting to the end of
 * their run. Posted work needs a KickAll before WaitAll, or the count has nothing to bring it
 * down.
 */
#include "engine/physics/WorkerPool.h"

#include <new>

#include "engine/physics/PhysStepThread.h"
#include "platform/AddressWait.h"
#include "platform/Thread.h"

namespace fzgl {

namespace {

constexpr uint64_t kWorkerRingStart = 256;

}  // namespace

CPhysWorkerPool::CPhysWorkerPool(IMemoryAllocator* allocator, IMemoryAllocator* physicsAllocator)
    : m_allocator(allocator), m_workers(physicsAllocator), m_doneEvents(physicsAllocator),
      m_physicsAllocator(physicsAllocator) {}

CPhysWorkerPool::~CPhysWorkerPool() { Destroy(); }

bool CPhysWorkerPool::Init(const S_PHYS_WORKER_POOL_DESC& desc) {
    const int32_t count = desc.threadCount < 0 ? 0 : desc.threadCount;
    if (count > kPhysMaxWorkers) return false;
    m_lock.Initialize();
    m_lockReady = true;
    m_cores = int32_t(plat::UsableProcessorCount());
    bool ok = true;
    if (count > 0) {
        // One block sized up front, so records never move while their threads hold pointers to
        // them.
        void* block = PhysAlloc(m_allocator, sizeof(S_PHYS_STEP_THREAD) * uint64_t(count));
        ok = block != nullptr;
        if (ok) m_records = static_cast<S_PHYS_STEP_THREAD*>(block);
        for (int32_t i = 0; ok && i < count; ++i) {
            S_PHYS_STEP_THREAD* record = new (&m_records[i]) S_PHYS_STEP_THREAD{};
            // Set before the thread exists, because WorkerMain reads the pool from it.
            record->user = this;
            if (!CreatePhysThread(record, &CPhysWorkerPool::WorkerMain, desc.priority)) {
                ok = false;
                break;
            }
            ok = m_workers.PushBack(record) && m_doneEvents.PushBack(record->doneEvent);
            if (!ok) ClosePhysThread(record);
        }
    }
    m_activeCount = int32_t(m_workers.Count());
    m_threadCount = count;
    ok = ok && GrowRing();
    if (!ok) Destroy();
    return ok;
}

// Allocates before touching the old ring, so a failure leaves queued jobs in place. Post calls it
// with the lock held.
bool CPhysWorkerPool::GrowRing() {
    const uint64_t capacity = m_ring.capacity == 0 ? kWorkerRingStart : m_ring.capacity * 2;
    auto* entries = static_cast<S_PHYS_JOB*>(PhysAlloc(m_physicsAllocator, sizeof(S_PHYS_JOB) * capacity));
    if (entries == nullptr) return false;
    // Live jobs land centred, in order; an empty ring starts at one and a half capacities.
    const uint64_t start = capacity / 2 - m_ring.count / 2;
    for (uint64_t i = 0; i < m_ring.count; ++i)
        entries[start + i] = m_ring.entries[(m_ring.head + i) % m_ring.capacity];
    PhysFree(m_physicsAllocator, m_ring.entries);
    m_ring.entries = entries;
    m_ring.capacity = capacity;
    // Head and tail count upwards and are reduced modulo the capacity on use. Growing from 256 to
    // 512 with 256 jobs gives start 128 and head 640, and 640 % 512 is 128 again.
    m_ring.head = start + capacity;
    m_ring.tail = m_ring.head + m_ring.count;
    return true;
}

void CPhysWorkerPool::Post(const S_PHYS_JOB& job) {
    m_lock.Enter();
    if (m_ring.count >= m_ring.capacity && !GrowRing()) {
        // With no room the job runs at once on the caller, ahead of those queued. The lock is
        // released first so the job may itself post, and it is not added to the unfinished count.
        m_lock.Leave();
        job.function(job.argument);
        return;
    }
    m_ring.entries[m_ring.tail % m_ring.capacity] = job;
    ++m_ring.count;
    ++m_ring.tail;
    // Raised under the lock, so no thread can take the job and lower the count before it has been
    // added.
    m_unfinished.fetch_add(1, std::memory_order_relaxed);
    m_lock.Leave();
}

bool CPhysWorkerPool::TakeJob(S_PHYS_JOB* job) {
    plat::Lock hold(m_lock);
    if (m_ring.count == 0 || !m_open) return false;
    *job = m_ring.entries[m_ring.head % m_ring.capacity];
    ++m_ring.head;
    --m_ring.count;
    return true;
}

void CPhysWorkerPool::RunJob(const S_PHYS_JOB& job) {
    job.function(job.argument);
    // fetch_sub returns the old value, so 1 means this was the last job and the waiter may go on.
    if (m_unfinished.fetch_sub(1, std::memory_order_seq_cst) == 1) plat::WakeOnWordIfSleeping(m_unfinished, m_sleepers);
}

void CPhysWorkerPool::KickAll() {
    uint64_t jobs = 0;
    {
        plat::Lock hold(m_lock);
        m_open = true;
        jobs = m_ring.count;
    }
    S_PHYS_JOB job;
    if (m_activeCount == 0) {
        // Nobody would drain the ring: run the batch here so no job outlives its data.
        while (TakeJob(&job)) RunJob(job);
        return;
    }
    // One worker runs the batch alone, in posting order. With more, the waiter takes
    // the first job itself and the rest go to at most one worker a job, on the cores
    // left beside the waiter.
    int32_t kicked = m_activeCount;
    if (m_activeCount > 1) {
        const uint64_t others = jobs > 0 ? jobs - 1 : 0;
        const int32_t spare = m_cores > 1 ? m_cores - 1 : 1;
        // The smallest of workers, jobs minus one and spare cores wins: 4 workers, 10 jobs and 4
        // cores wake 3, while 2 jobs wake 1.
        kicked = int32_t(others < uint64_t(kicked) ? others : uint64_t(kicked));
        if (kicked > spare) kicked = spare;
    } else if (jobs == 0) {
        kicked = 0;
    }
    for (int32_t i = 0; i < kicked; ++i) KickPhysThread(m_workers[uint64_t(i)]);
}

void CPhysWorkerPool::WaitAll() {
    S_PHYS_JOB job;
    // With a single worker the waiter takes nothing, since sharing the ring would break posting
    // order.
    if (m_activeCount > 1)
        while (TakeJob(&job)) RunJob(job);
    plat::WaitOnWordUntil(m_unfinished, m_sleepers,
                          [this] { return m_unfinished.load(std::memory_order_seq_cst) == 0; });
    plat::Lock hold(m_lock);
    // Jobs posted from here on stay queued until the next KickAll.
    m_open = false;
}

void CPhysWorkerPool::SetThreadCount(int32_t n) {
    const int32_t workers = int32_t(m_workers.Count());
    const int32_t wanted = n < 0 ? 0 : n;
    // Starts no threads: with 4 workers, asking for 8 gives 4 and asking for -1 gives 0. Workers
    // beyond the active count just stay parked.
    m_activeCount = wanted < workers ? wanted : workers;
    m_threadCount = n;
}

uint32_t CPhysWorkerPool::WorkerMain(void* argument) {
    auto* record = static_cast<S_PHYS_STEP_THREAD*>(argument);
    auto* pool = static_cast<CPhysWorkerPool*>(record->user);
    for (;;) {
        WaitPhysThreadStart(record);
        // Checked before any job is taken, so a worker woken to stop leaves without draining the
        // ring.
        if (TakePhysStopRequest(record)) return 1;
        S_PHYS_JOB job;
        while (pool->TakeJob(&job)) pool->RunJob(job);
        SignalPhysThreadDone(record);
    }
}

void CPhysWorkerPool::StopAll() {
    for (uint64_t i = 0; i < m_workers.Count(); ++i) ClosePhysThread(m_workers[i]);
}

void CPhysWorkerPool::Destroy() {
    // Parked workers are never suspended, so every one can take its stop request.
    StopAll();
    m_activeCount = 0;
    // Freed only after the threads are closed, since they wait on and signal through these
    // records.
    PhysFree(m_allocator, m_records);
    m_records = nullptr;
    m_workers.Free();
    m_doneEvents.Free();
    if (m_lockReady) m_lock.Delete();
    m_lockReady = false;
    PhysFree(m_physicsAllocator, m_ring.entries);
    // Back to zero capacity, so a later GrowRing begins again at the starting size.
    m_ring = S_PHYS_JOB_RING{};
}

}  // namespace fzgl
