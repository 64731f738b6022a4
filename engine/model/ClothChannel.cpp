#include "engine/model/ClothChannel.h"

#include "engine/model/ClothStepThreads.h"
#include "engine/model/ModelObjectChannel.h"
#include "platform/AddressWait.h"
#include "platform/Thread.h"

#include <algorithm>
#include <new>

namespace fzgl {

namespace {
std::atomic<ClothStep> g_clothStep{nullptr};
std::atomic<ClothPoseSuspend> g_clothPoseSuspend{nullptr};
} // namespace

void InstallClothStep(ClothStep step) { g_clothStep.store(step, std::memory_order_release); }
void InstallClothPoseSuspend(ClothPoseSuspend suspend) { g_clothPoseSuspend.store(suspend, std::memory_order_release); }
ClothPoseSuspend InstalledClothPoseSuspend() { return g_clothPoseSuspend.load(std::memory_order_acquire); }

bool GrowClothWorkerArena(S_CLOTH_WORKER_ARENA* arena, std::uint32_t size) {
    if (arena->memory != nullptr && size <= arena->size) return true;
    void* memory = ::operator new(size, std::align_val_t{16}, std::nothrow);
    if (memory == nullptr) return false;
    if (arena->memory != nullptr) ::operator delete(arena->memory, std::align_val_t{16});
    arena->memory = memory;
    arena->size = size;
    return true;
}

CClothChannel* CClothChannel::Create(std::uint32_t capacity, std::uint32_t workers, std::uint32_t priorityIndex) {
    auto* channel = new (std::nothrow) CClothChannel;
    if (channel == nullptr) return nullptr;
    channel->m_jobs = new (std::nothrow) S_CLOTH_JOB[capacity != 0 ? capacity : 1];
    channel->m_capacity = capacity != 0 ? capacity : 1;
    channel->m_lock.Initialize();
    channel->m_wake.Initialize();
    channel->m_space.Initialize();
    channel->m_inlineLock.Initialize();
    // The posting threads' arena (a channel without workers) and the queue are all a
    // channel needs to take jobs.
    if (channel->m_jobs == nullptr || !GrowClothWorkerArena(&channel->m_arenas[kMaxWorkers], kClothWorkerArenaBytes)) {
        channel->Destroy();
        return nullptr;
    }
    channel->StartWorkers(workers, priorityIndex);
    return channel;
}

// A worker counts only once its arena and its thread are had, so every counted thread is
// stopped by Destroy and no thread is left without a slot (the arena comes first: a thread
// whose arena failed is never made). The first failure ends the start-up.
void CClothChannel::StartWorkers(std::uint32_t workers, std::uint32_t priorityIndex) {
    for (std::uint32_t i = 0; i < workers && i < kMaxWorkers; ++i) {
        if (!GrowClothWorkerArena(&m_arenas[i], kClothWorkerArenaBytes)) break;
        m_starts[i] = SWorkerStart{this, i};
        plat::Thread* thread = plat::CreateThreadSuspended(&CClothChannel::WorkerMain, &m_starts[i], kClothWorkerStackBytes);
        if (thread == nullptr) break;
        plat::SetThreadPriorityIndex(thread, static_cast<int>(priorityIndex));
        m_threads[m_workerCount++] = thread;
        plat::ResumeThread(thread);
    }
}

// Called for every started worker once the stop is raised: it drains what is queued and ends.
void CClothChannel::StopWorker(std::uint32_t i) {
    plat::JoinThread(m_threads[i]);
    plat::CloseThread(m_threads[i]);
    m_threads[i] = nullptr;
}

void CClothChannel::Release() {
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1) Destroy();
}

void CClothChannel::Destroy() {
    {
        plat::Lock hold(m_lock);
        m_stopping = true;
        m_wake.WakeAll();
    }
    for (std::uint32_t i = 0; i < m_workerCount; ++i) StopWorker(i);
    // Jobs left in the queue still complete, so no pending counter stays raised.
    for (; m_size != 0; --m_size, m_head = (m_head + 1) % m_capacity) Run(m_jobs[m_head], &m_arenas[kMaxWorkers]);
    for (S_CLOTH_WORKER_ARENA& arena : m_arenas)
        if (arena.memory != nullptr) ::operator delete(arena.memory, std::align_val_t{16});
    m_inlineLock.Delete();
    m_wake.Delete();
    m_space.Delete();
    m_lock.Delete();
    delete[] m_jobs;
    delete this;
}

std::uint32_t CClothChannel::WorkerThreadId(std::uint32_t i) const {
    return i < m_workerCount ? plat::GetThreadId(m_threads[i]) : 0;
}

std::uint64_t CClothChannel::StackHighWater() const {
    std::uint64_t most = 0;
    for (const std::atomic<std::uint64_t>& depth : m_stackHighWater)
        most = std::max(most, depth.load(std::memory_order_acquire));
    return most;
}

std::uint32_t CClothChannel::ArenaMisses() const {
    std::uint32_t misses = 0;
    for (const S_CLOTH_WORKER_ARENA& arena : m_arenas) misses += arena.misses;
    return misses;
}

void CClothChannel::PostWork(const S_CLOTH_JOB& job) {
    if (job.pending != nullptr) job.pending->fetch_add(1, std::memory_order_acq_rel);
    if (m_workerCount != 0) {
        m_lock.Enter();
        // The workers drain without waiting on any poster, so a full queue frees a slot;
        // the poster sleeps until a worker takes a job rather than spinning beside them.
        while (m_size == m_capacity) m_space.Sleep(m_lock, plat::kInfinite);
        m_jobs[(m_head + m_size) % m_capacity] = job;
        ++m_size;
        m_wake.WakeOne();
        m_lock.Leave();
        return;
    }
    plat::Lock hold(m_inlineLock);
    m_posterJobs.fetch_add(1, std::memory_order_relaxed);
    Run(job, &m_arenas[kMaxWorkers]);
}

// Counted complete before the pending count drops, so a poster that sees it at zero
// sees every job counted.
void CClothChannel::Run(const S_CLOTH_JOB& job, S_CLOTH_WORKER_ARENA* arena) {
    if (ClothStep step = g_clothStep.load(std::memory_order_acquire); step != nullptr && job.set != nullptr)
        step(job.set, job.drawGroup, job.timeStep, arena);
    if (job.palette != nullptr && job.command != nullptr) BuildCommandPalette(job.command, job.palette);
    m_completed.fetch_add(1, std::memory_order_acq_rel);
    // The last job of a poster wakes it where it waits for the count to drain.
    if (job.pending != nullptr && job.pending->fetch_sub(1, std::memory_order_acq_rel) == 1)
        plat::WakeAllOnWord(*job.pending);
}

std::uint32_t CClothChannel::WorkerMain(void* self) {
    const auto* start = static_cast<const SWorkerStart*>(self);
    CClothChannel* channel = start->channel;
    S_CLOTH_WORKER_ARENA* arena = &channel->m_arenas[start->index];
    DeclareClothStepThread(EClothStepThread::ClothWorker);
    // Painted once and read each time the queue runs dry: the read walks the whole
    // stack, which costs about a job, so it waits until no job is waiting for it.
    const plat::StackPaint paint = plat::PaintCurrentThreadStack();
    bool ranSinceRead = false;
    for (;;) {
        S_CLOTH_JOB job;
        bool readMark = false;
        {
            plat::Lock hold(channel->m_lock);
            if (channel->m_size == 0 && ranSinceRead) {
                readMark = true;
            } else {
                while (channel->m_size == 0 && !channel->m_stopping)
                    channel->m_wake.Sleep(channel->m_lock, plat::kInfinite);
                if (channel->m_size == 0) return 0;
                job = channel->m_jobs[channel->m_head];
                channel->m_head = (channel->m_head + 1) % channel->m_capacity;
                --channel->m_size;
                channel->m_space.WakeOne();
            }
        }
        if (readMark) {
            if (paint.painted)
                channel->m_stackHighWater[start->index].store(plat::StackDepthSincePaint(paint),
                                                              std::memory_order_release);
            ranSinceRead = false;
            continue;
        }
        channel->Run(job, arena);
        ranSinceRead = true;
    }
}

} // namespace fzgl
