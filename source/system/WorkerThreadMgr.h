#pragma once
// Six general worker threads, "WORKTHREADMGR::0" to "::5". Each owns a queue of up
// to 16 requests; the 96 requests themselves are shared by all queues. A post
// appends to the worker's queue and kicks it; the worker drains its queue and goes
// idle, and an idle worker has run every request accepted before.
#include "engine/core/MemoryHeap.h"
#include "source/system/ThreadObject.h"

#include <atomic>
#include <cstdint>

namespace fzgl { class CDX11CriticalSection; }

using WorkerCallback = void (*)(void* argument);

class CWorkerRequest {
public:
    CWorkerRequest() = default;
    CWorkerRequest(WorkerCallback callback, const char* name, void* argument) { Set(callback, name, argument); }
    void Set(WorkerCallback callback, const char* name, void* argument);
    // Calls the callback (when there is one), then empties the request, which hands
    // it back to the pool.
    void Run();
    void Clear();

    bool IsFree() const { return m_callback.load(std::memory_order_acquire) == nullptr; }
    const char* GetName() const { return m_name; }

private:
    std::atomic<WorkerCallback> m_callback{nullptr};
    const char* m_name = "";
    void* m_argument = nullptr;
};

struct WorkerRequestQueue {
    static constexpr std::uint32_t kCapacity = 16;

    CWorkerRequest** ring = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t count = 0;
    std::uint32_t head = 0;
    std::uint8_t ringFromHeap = 0;

    WorkerRequestQueue() = default;
    ~WorkerRequestQueue();
    WorkerRequestQueue(const WorkerRequestQueue&) = delete;
    WorkerRequestQueue& operator=(const WorkerRequestQueue&) = delete;
};

class WorkerThreadMgr {
public:
    static constexpr std::uint32_t kWorkers = 6;
    static constexpr std::uint32_t kRequests = 96;
    static constexpr std::uint64_t kPoolBytes = 0x40000;

    WorkerThreadMgr() = default;
    ~WorkerThreadMgr() { Stop(); }
    WorkerThreadMgr(const WorkerThreadMgr&) = delete;
    WorkerThreadMgr& operator=(const WorkerThreadMgr&) = delete;

    // Restarts from nothing. False when the pool, a lock or a thread cannot be made;
    // a worker without a thread refuses posts.
    bool Start();
    // Waits for each worker to go idle and joins it; requests still queued are dropped.
    void Stop();

    // False for an index of 6 or more, a null callback, a worker without a thread, a
    // full queue or an exhausted request pool.
    bool Post(std::uint32_t index, WorkerCallback callback, const char* name, void* argument);
    // The oldest request of the queue, taken out of it; null when empty.
    CWorkerRequest* PopRequest(std::uint32_t index);
    bool WaitWorker(std::uint32_t index, bool block);
    bool AreAllIdle(bool block);

    std::uint32_t GetQueuedCount(std::uint32_t index);

private:
    CWorkerRequest* AllocRequest();
    template <std::uint32_t I>
    static std::uint32_t DrainWorkerQueue(void* argument);

    WorkerRequestQueue m_queues[kWorkers];
    CThreadObject m_workers[kWorkers];
    fzgl::CDX11CriticalSection* m_queueLocks[kWorkers] = {};
    fzgl::CMemoryAllocator m_pool;
    void* m_poolBlock = nullptr;
    CWorkerRequest* m_requests = nullptr;
    std::uint32_t m_cursor = 0;
    // Requests are claimed under this one lock, whatever queue they go to.
    fzgl::CDX11CriticalSection* m_poolLock = nullptr;
};

// Worker ids name the workers in requests: {0, 1, 2, 3, 4, 5}.
std::uint32_t WorkerIdToIndex(std::uint32_t id); // 0xFFFFFFFF for an unknown id

WorkerThreadMgr* GetWorkerThreadMgr();
// Allocates, constructs and starts the manager. False when it cannot be allocated or
// does not start (a manager that failed to start still exists until shut down).
bool CreateWorkerThreadMgr();
bool NewWorkerThreadMgr();
void DeleteWorkerThreadMgr();
void ShutdownWorkerThreadMgr();

// Without a manager every wait answers true (done) and every post false.
bool SubmitWorkerRequest(std::uint32_t workerId, WorkerCallback callback, const char* name, void* argument);
// Posts in order and stops at the first refusal; true only when all went in. Null
// names give the empty name, null arguments 0.
bool SubmitWorkerRequests(std::uint32_t count, const std::uint32_t* ids, const WorkerCallback* callbacks,
                          const char* const* names, void* const* arguments);
bool WaitWorkerIdle(std::uint32_t workerId, bool block);
bool WaitAllWorkersIdle(bool block);
