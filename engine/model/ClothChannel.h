#pragma once
// The cloth workers the model workers hand cloth sets to: a fixed queue of jobs and a
// few threads taking them in order. Each worker owns a work arena it lends to the set
// for the step and takes back; after the step a job that carries a palette output has
// the model's matrix palette built there, so the palette holds what the cloth wrote.
// Each job counts down the pending counter of the channel that posted it, so a model
// channel's hand-over also waits for its cloth. A posted job runs on a worker: a full
// queue holds the poster until a worker takes a job; only a channel that could start
// no worker at all runs its jobs on the poster, which would otherwise wait for ever.
#include "engine/core/Resource.h"
#include "platform/ConditionVariable.h"
#include "platform/Sync.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace plat {
struct Thread;
}

namespace fzgl {

class CClothObjectSet;

// One worker's scratch memory (grown by GrowClothWorkerArena, never shared).
struct S_CLOTH_WORKER_ARENA {
    void* memory = nullptr;
    std::uint32_t size = 0;
    std::uint32_t misses = 0; // pushes the steps could not fit
};
constexpr std::uint32_t kClothWorkerArenaBytes = 0x10000;
// Each cloth worker's thread stack.
constexpr std::size_t kClothWorkerStackBytes = 0x10000;
// False (the arena unchanged) when the memory cannot be had.
bool GrowClothWorkerArena(S_CLOTH_WORKER_ARENA* arena, std::uint32_t size);

// The cloth simulation's step: the set, the draw group of the posting command, the
// time step and the worker's arena.
using ClothStep = void (*)(CClothObjectSet* set, std::uint32_t drawGroup, float timeStep, S_CLOTH_WORKER_ARENA* arena);
// Installs the cloth simulation's step (null: none).
void InstallClothStep(ClothStep step);
// The cloth library's switch that makes every object of a set settle from the pose at its
// next step (a model command's code 15); null: such commands do nothing.
using ClothPoseSuspend = void (*)(CClothObjectSet* set);
void InstallClothPoseSuspend(ClothPoseSuspend suspend);
// The installed switch (null when none).
ClothPoseSuspend InstalledClothPoseSuspend();

struct S_CLOTH_JOB {
    CClothObjectSet* set;
    float timeStep;
    std::uint32_t drawGroup;
    // The posting command's head and its palette operand (null: no palette to build).
    const std::uint8_t* command;
    const std::uint8_t* palette;
    std::atomic<std::uint32_t>* pending;
};

class CClothChannel final : public CResource {
public:
    static constexpr std::uint32_t kMaxWorkers = 4;
    // Null when the queue's memory cannot be had; room for capacity jobs in flight.
    // Workers start in order and the first whose arena or thread cannot be had ends
    // the start-up: the channel keeps those started before it (perhaps none).
    static CClothChannel* Create(std::uint32_t capacity, std::uint32_t workers, std::uint32_t priorityIndex);
    void Destroy() override;
    // Counts one reference more or less; the last release destroys.
    void AddRef() { m_references.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    // Counts the job in pending and queues it, sleeping while the queue is full; a
    // channel without workers runs it at once.
    void PostWork(const S_CLOTH_JOB& job);
    std::uint64_t CompletedJobs() const { return m_completed.load(std::memory_order_acquire); }
    // Jobs run on a posting thread (only a channel without workers does that).
    std::uint64_t PosterJobs() const { return m_posterJobs.load(std::memory_order_acquire); }
    std::uint32_t WorkerCount() const { return m_workerCount; }
    // The thread id of worker i (0 past the started ones).
    std::uint32_t WorkerThreadId(std::uint32_t i) const;
    // Arena bytes of worker i (the last slot is the posting threads' shared one).
    std::uint32_t ArenaBytes(std::uint32_t i) const { return i <= kMaxWorkers ? m_arenas[i].size : 0; }
    std::uint32_t ArenaMisses() const;
    // The deepest any worker's stack reached while running jobs (bytes; 0 where the
    // platform cannot tell), against kClothWorkerStackBytes reserved. A worker reads its
    // mark when the queue runs dry, so it can trail the last jobs' completion a little.
    std::uint64_t StackHighWater() const;

private:
    struct SWorkerStart {
        CClothChannel* channel;
        std::uint32_t index;
    };
    CClothChannel() = default;
    ~CClothChannel() override = default;
    void StartWorkers(std::uint32_t workers, std::uint32_t priorityIndex);
    void StopWorker(std::uint32_t i);
    static std::uint32_t WorkerMain(void* self);
    void Run(const S_CLOTH_JOB& job, S_CLOTH_WORKER_ARENA* arena);

    plat::CriticalSection m_lock;
    plat::ConditionVariable m_wake;
    plat::ConditionVariable m_space; // a worker took a job: a poster held by a full queue goes on
    // Guards the arena of jobs run on a posting thread (no workers).
    plat::CriticalSection m_inlineLock;
    S_CLOTH_JOB* m_jobs = nullptr;
    std::uint32_t m_capacity = 0, m_head = 0, m_size = 0;
    bool m_stopping = false;
    plat::Thread* m_threads[kMaxWorkers] = {};
    SWorkerStart m_starts[kMaxWorkers] = {};
    S_CLOTH_WORKER_ARENA m_arenas[kMaxWorkers + 1] = {};
    std::uint32_t m_workerCount = 0;
    std::atomic<std::uint32_t> m_references{1};
    std::atomic<std::uint64_t> m_completed{0};
    std::atomic<std::uint64_t> m_posterJobs{0};
    std::atomic<std::uint64_t> m_stackHighWater[kMaxWorkers] = {};
};

} // namespace fzgl
