#pragma once
// The cloth workers the model workers hand cloth sets to: a fixed queue of jobs and a
// few threads taking them in order. Each job counts down the pending counter of the
// channel that posted it, so a model channel's hand-over also waits for its cloth.
// Cloth sets themselves come with the cloth simulation; until then a job runs the
// installed step (none: the job only completes).
#include "engine/core/Resource.h"
#include "platform/ConditionVariable.h"
#include "platform/Sync.h"

#include <atomic>
#include <cstdint>

namespace plat {
struct Thread;
}

namespace fzgl {

class CClothObjectSet;

using ClothStep = void (*)(CClothObjectSet* set, float timeStep, void* palette);
// Installs the cloth simulation's step (null: none).
void InstallClothStep(ClothStep step);

class CClothChannel final : public CResource {
public:
    static constexpr std::uint32_t kMaxWorkers = 4;
    // Null when the memory or a thread cannot be had; room for capacity jobs in flight.
    static CClothChannel* Create(std::uint32_t capacity, std::uint32_t workers, std::uint32_t priorityIndex);
    void Destroy() override;
    // Counts one reference more or less; the last release destroys.
    void AddRef() { m_references.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    // Queues a job and counts it in pending; a full queue runs the job at once.
    void PostWork(CClothObjectSet* set, float timeStep, void* palette, std::atomic<std::uint32_t>* pending);
    std::uint64_t CompletedJobs() const { return m_completed.load(std::memory_order_acquire); }

private:
    struct SJob {
        CClothObjectSet* set;
        float timeStep;
        void* palette;
        std::atomic<std::uint32_t>* pending;
    };
    CClothChannel() = default;
    ~CClothChannel() override = default;
    static std::uint32_t WorkerMain(void* self);
    void Run(const SJob& job);

    plat::CriticalSection m_lock;
    plat::ConditionVariable m_wake;
    SJob* m_jobs = nullptr;
    std::uint32_t m_capacity = 0, m_head = 0, m_size = 0;
    bool m_stopping = false;
    plat::Thread* m_threads[kMaxWorkers] = {};
    std::uint32_t m_workerCount = 0;
    std::atomic<std::uint32_t> m_references{1};
    std::atomic<std::uint64_t> m_completed{0};
};

} // namespace fzgl
