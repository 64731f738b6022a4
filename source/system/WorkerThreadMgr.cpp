/*
 * Runs callbacks on six threads, each fed by its own ring of request pointers. Post claims a free
 * request from the shared array, appends it to the chosen ring and kicks that thread, whose
 * DrainWorkerQueue pops and runs requests until the ring is empty. Each ring has a lock and a
 * further one guards claiming; where both are needed, the queue lock is taken first. Callbacks run
 * with neither held. The free functions at the end reach the one manager through an atomic pointer
 * and translate worker ids to indexes.
 */
#include "source/system/WorkerThreadMgr.h"

#include "source/system/EngineLock.h"
#include "source/system/SystemHeap.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr fzgl::S_ALLOC_INFO kPoolTag{44, 0, 0};
constexpr std::uint32_t kWorkerIds[WorkerThreadMgr::kWorkers] = {0, 1, 2, 3, 4, 5};
constexpr std::uint32_t kWorkerPriority = 4; // above normal
constexpr std::uint64_t kWorkerStack = 0x20000;

std::atomic<WorkerThreadMgr*> g_manager{nullptr};

} // namespace

void CWorkerRequest::Set(WorkerCallback callback, const char* name, void* argument) {
    // Only the pointer to the name is kept, so the string must outlive the request.
    m_name = name ? name : "";
    m_argument = argument;
    // Stored last, with release: whoever loads this callback with acquire also sees the name and
    // argument that go with it.
    m_callback.store(callback, std::memory_order_release);
}

void CWorkerRequest::Clear() {
    m_name = "";
    m_argument = nullptr;
    // A null callback marks the request as free. It has to come last, because another thread may
    // claim and fill the request at once, and later writes here would spoil the new contents.
    m_callback.store(nullptr, std::memory_order_release);
}

void CWorkerRequest::Run() {
    // The request stays claimed while its callback runs. Running requests therefore count against
    // the shared 96, which can be used up before every queue holds its 16.
    if (WorkerCallback callback = m_callback.load(std::memory_order_acquire)) callback(m_argument);
    Clear();
}

WorkerRequestQueue::~WorkerRequestQueue() {
    // A ring from the pool is left alone here, since its memory belongs to the manager's pool
    // block.
    if (ringFromHeap && ring) SystemHeapFree(ring);
    ring = nullptr;
}

std::uint32_t WorkerIdToIndex(std::uint32_t id) {
    for (std::uint32_t i = 0; i < WorkerThreadMgr::kWorkers; ++i)
        if (kWorkerIds[i] == id) return i;
    // This value is beyond every worker index, so Post refuses it and WaitWorker reports it as
    // done.
    return 0xFFFFFFFFu;
}

bool WorkerThreadMgr::Start() {
    // Clears whatever an earlier Start left, including one that failed halfway: the early returns
    // below leave their pieces for the next Stop.
    Stop();
    for (fzgl::CDX11CriticalSection*& lock : m_queueLocks)
        if (!(lock = CreateEngineLock())) return false;
    if (!(m_poolLock = CreateEngineLock())) return false;

    m_poolBlock = SystemHeapAllocAligned(16, kPoolBytes);
    if (!m_poolBlock) return false;
    m_pool.Initialize(m_poolBlock, kPoolBytes, 4, 4, 16);
    void* requests = m_pool.Alloc(sizeof(CWorkerRequest) * kRequests, kPoolTag);
    if (!requests) return false;
    m_requests = static_cast<CWorkerRequest*>(requests);
    // The pool gives raw memory. Construction sets each callback to null, which is what makes the
    // requests free.
    for (std::uint32_t i = 0; i < kRequests; ++i) new (&m_requests[i]) CWorkerRequest;

    const std::uint64_t ringBytes = sizeof(CWorkerRequest*) * WorkerRequestQueue::kCapacity;
    for (WorkerRequestQueue& queue : m_queues) {
        void* ring = m_pool.Alloc(ringBytes, kPoolTag);
        // When the pool has no room the ring comes from the system heap, and ringFromHeap records
        // which of the two must take it back.
        if (!ring) {
            ring = SystemHeapAllocAligned(16, ringBytes);
            if (!ring) return false;
            queue.ringFromHeap = 1;
        }
        std::memset(ring, 0, ringBytes);
        queue.ring = static_cast<CWorkerRequest**>(ring);
        queue.capacity = WorkerRequestQueue::kCapacity;
        queue.count = 0;
        queue.head = 0;
    }

    // The thread entry receives only the manager, so the queue number is built into a separate
    // function for each worker.
    static constexpr CThreadObject::Entry kDrains[kWorkers] = {
        &DrainWorkerQueue<0>, &DrainWorkerQueue<1>, &DrainWorkerQueue<2>,
        &DrainWorkerQueue<3>, &DrainWorkerQueue<4>, &DrainWorkerQueue<5>,
    };
    bool started = true;
    for (std::uint32_t i = 0; i < kWorkers; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "WORKTHREADMGR::%d", static_cast<int>(i));
        if (m_workers[i].Start(kDrains[i], name, kWorkerIds[i], kWorkerPriority, kWorkerStack)) {
            m_workers[i].SetArgument(this);
        } else {
            // One failed thread does not stop the loop: the other workers still start and accept
            // posts, although Start returns false.
            started = false;
        }
    }
    m_cursor = 0;
    return started;
}

void WorkerThreadMgr::Stop() {
    // The threads must be finished first, since they use the locks, rings and requests freed
    // below.
    for (CThreadObject& worker : m_workers) worker.Stop();
    for (WorkerRequestQueue& queue : m_queues) {
        if (queue.ring) {
            if (queue.ringFromHeap) SystemHeapFree(queue.ring);
            else m_pool.Free(queue.ring);
        }
        queue.ring = nullptr;
        queue.ringFromHeap = 0;
        queue.capacity = queue.count = queue.head = 0;
    }
    // Rings and requests go back before the pool is terminated, and the block under the pool is
    // freed only after that.
    if (m_requests) m_pool.Free(m_requests);
    m_requests = nullptr;
    m_pool.Terminate();
    SystemHeapFreeChecked(m_poolBlock);
    m_poolBlock = nullptr;
    for (fzgl::CDX11CriticalSection*& lock : m_queueLocks) ReleaseEngineLock(lock);
    ReleaseEngineLock(m_poolLock);
}

CWorkerRequest* WorkerThreadMgr::AllocRequest() {
    // 95 probes: the request at the starting cursor is not looked at.
    for (std::uint32_t probe = 0; probe < kRequests - 1; ++probe) {
        // The search goes round the array from the last claim: cursor 95 moves on to 96 % 96 = 0.
        // The caller must hold m_poolLock, as the cursor is a plain integer shared by all queues.
        m_cursor = (m_cursor + 1) % kRequests;
        if (m_requests[m_cursor].IsFree()) return &m_requests[m_cursor];
    }
    return nullptr;
}

bool WorkerThreadMgr::Post(std::uint32_t index, WorkerCallback callback, const char* name, void* argument) {
    if (index >= kWorkers || !callback || !m_workers[index].HasThread()) return false;
    bool queued = false;
    {
        EngineLockGuard queueGuard(m_queueLocks[index]);
        WorkerRequestQueue& queue = m_queues[index];
        if (queue.ring && queue.count < queue.capacity) {
            CWorkerRequest* request;
            {
                EngineLockGuard poolGuard(m_poolLock);
                request = AllocRequest();
                // Set has to happen under the pool lock. Until the callback is stored the request
                // still looks free, and a post to another queue could claim it too.
                if (request) request->Set(callback, name, argument);
            }
            if (request) {
                // The tail is worked out from head and count: head 14 with 3 queued gives slot 17
                // % 16 = 1.
                queue.ring[(queue.head + queue.count) % queue.capacity] = request;
                ++queue.count;
                queued = true;
            }
        }
    }
    // Every accepted post kicks, busy worker or not: a worker that has just found
    // its queue empty may not have reported idle yet, and would otherwise go to
    // sleep on this request.
    if (queued) m_workers[index].Kick();
    return queued;
}

CWorkerRequest* WorkerThreadMgr::PopRequest(std::uint32_t index) {
    if (index >= kWorkers) return nullptr;
    EngineLockGuard guard(m_queueLocks[index]);
    WorkerRequestQueue& queue = m_queues[index];
    // Also covers a stopped queue, whose capacity of 0 must not reach the modulo below.
    if (queue.count == 0) return nullptr;
    CWorkerRequest* request = queue.ring[queue.head];
    queue.ring[queue.head] = nullptr;
    queue.head = (queue.head + 1) % queue.capacity;
    --queue.count;
    return request;
}

std::uint32_t WorkerThreadMgr::GetQueuedCount(std::uint32_t index) {
    if (index >= kWorkers) return 0;
    EngineLockGuard guard(m_queueLocks[index]);
    // A request being run has already left the queue, so a count of 0 does not mean that the
    // worker is idle.
    return m_queues[index].count;
}

bool WorkerThreadMgr::WaitWorker(std::uint32_t index, bool block) {
    if (index >= kWorkers) return true;
    if (!block) return m_workers[index].IsIdle();
    m_workers[index].WaitIdle();
    return true;
}

bool WorkerThreadMgr::AreAllIdle(bool block) {
    // Workers are checked one after another. An earlier one may have received new work by the time
    // the last is found idle, so the answer holds only if nobody posts meanwhile.
    for (std::uint32_t i = 0; i < kWorkers; ++i)
        if (!WaitWorker(i, block)) return false;
    return true;
}

// The worker's argument is its manager; a worker only runs while its manager lives.
template <std::uint32_t I>
std::uint32_t WorkerThreadMgr::DrainWorkerQueue(void* argument) {
    auto* manager = static_cast<WorkerThreadMgr*>(argument);
    if (!manager) return 0;
    while (CWorkerRequest* request = manager->PopRequest(I)) request->Run();
    return 0;
}

WorkerThreadMgr* GetWorkerThreadMgr() { return g_manager.load(std::memory_order_acquire); }

bool NewWorkerThreadMgr() {
    if (GetWorkerThreadMgr()) return true;
    void* memory = SystemHeapAllocAligned(16, sizeof(WorkerThreadMgr));
    if (!memory) return false;
    g_manager.store(new (memory) WorkerThreadMgr, std::memory_order_release);
    return true;
}

// With a manager already present Start still runs, which restarts the threads and drops queued
// requests.
bool CreateWorkerThreadMgr() { return NewWorkerThreadMgr() && GetWorkerThreadMgr()->Start(); }

void DeleteWorkerThreadMgr() {
    // The exchange hands the pointer to a single caller, so two calls at once cannot free the
    // manager twice.
    WorkerThreadMgr* manager = g_manager.exchange(nullptr, std::memory_order_acq_rel);
    if (!manager) return;
    // The object was built in system heap memory, so it is destroyed by hand and the memory
    // returned separately.
    manager->~WorkerThreadMgr();
    SystemHeapFree(manager);
}

void ShutdownWorkerThreadMgr() {
    if (WorkerThreadMgr* manager = GetWorkerThreadMgr()) {
        // Stopping before the pointer is cleared lets callbacks that are still finishing reach the
        // manager.
        manager->Stop();
        DeleteWorkerThreadMgr();
    }
}

bool SubmitWorkerRequest(std::uint32_t workerId, WorkerCallback callback, const char* name, void* argument) {
    WorkerThreadMgr* manager = GetWorkerThreadMgr();
    return manager && manager->Post(WorkerIdToIndex(workerId), callback, name, argument);
}

bool SubmitWorkerRequests(std::uint32_t count, const std::uint32_t* ids, const WorkerCallback* callbacks,
                          const char* const* names, void* const* arguments) {
    if (count == 0 || !ids || !callbacks) return false;
    // Requests accepted before a refusal stay queued and still run.
    for (std::uint32_t i = 0; i < count; ++i)
        if (!SubmitWorkerRequest(ids[i], callbacks[i], names ? names[i] : "", arguments ? arguments[i] : nullptr))
            return false;
    return true;
}

bool WaitWorkerIdle(std::uint32_t workerId, bool block) {
    WorkerThreadMgr* manager = GetWorkerThreadMgr();
    return !manager || manager->WaitWorker(WorkerIdToIndex(workerId), block);
}

bool WaitAllWorkersIdle(bool block) {
    WorkerThreadMgr* manager = GetWorkerThreadMgr();
    return !manager || manager->AreAllIdle(block);
}
