#include "engine/model/ClothChannel.h"

#include "platform/AddressWait.h"
#include "platform/Thread.h"

#include <new>

namespace fzgl {

namespace {
std::atomic<ClothStep> g_clothStep{nullptr};
constexpr std::size_t kClothWorkerStack = 0x10000;
} // namespace

void InstallClothStep(ClothStep step) { g_clothStep.store(step, std::memory_order_release); }

CClothChannel* CClothChannel::Create(std::uint32_t capacity, std::uint32_t workers, std::uint32_t priorityIndex) {
    auto* channel = new (std::nothrow) CClothChannel;
    if (channel == nullptr) return nullptr;
    channel->m_jobs = new (std::nothrow) SJob[capacity != 0 ? capacity : 1];
    channel->m_capacity = capacity != 0 ? capacity : 1;
    channel->m_lock.Initialize();
    channel->m_wake.Initialize();
    if (channel->m_jobs == nullptr) {
        channel->Destroy();
        return nullptr;
    }
    for (std::uint32_t i = 0; i < workers && i < kMaxWorkers; ++i) {
        plat::Thread* thread = plat::CreateThreadSuspended(&CClothChannel::WorkerMain, channel, kClothWorkerStack);
        if (thread == nullptr) {
            channel->Destroy();
            return nullptr;
        }
        plat::SetThreadPriorityIndex(thread, static_cast<int>(priorityIndex));
        channel->m_threads[channel->m_workerCount++] = thread;
        plat::ResumeThread(thread);
    }
    return channel;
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
    for (std::uint32_t i = 0; i < m_workerCount; ++i) {
        plat::JoinThread(m_threads[i]);
        plat::CloseThread(m_threads[i]);
    }
    // Jobs left in the queue still complete, so no pending counter stays raised.
    for (; m_size != 0; --m_size, m_head = (m_head + 1) % m_capacity) Run(m_jobs[m_head]);
    m_wake.Delete();
    m_lock.Delete();
    delete[] m_jobs;
    delete this;
}

void CClothChannel::PostWork(CClothObjectSet* set, float timeStep, void* palette, std::atomic<std::uint32_t>* pending) {
    const SJob job{set, timeStep, palette, pending};
    if (pending != nullptr) pending->fetch_add(1, std::memory_order_acq_rel);
    {
        plat::Lock hold(m_lock);
        if (m_size < m_capacity && m_workerCount != 0) {
            m_jobs[(m_head + m_size) % m_capacity] = job;
            ++m_size;
            m_wake.WakeOne();
            return;
        }
    }
    Run(job);
}

// Counted complete before the pending count drops, so a poster that sees it at zero
// sees every job counted.
void CClothChannel::Run(const SJob& job) {
    if (ClothStep step = g_clothStep.load(std::memory_order_acquire); step != nullptr && job.set != nullptr)
        step(job.set, job.timeStep, job.palette);
    m_completed.fetch_add(1, std::memory_order_acq_rel);
    // The last job of a poster wakes it where it waits for the count to drain.
    if (job.pending != nullptr && job.pending->fetch_sub(1, std::memory_order_acq_rel) == 1)
        plat::WakeAllOnWord(*job.pending);
}

std::uint32_t CClothChannel::WorkerMain(void* self) {
    auto* channel = static_cast<CClothChannel*>(self);
    for (;;) {
        SJob job;
        {
            plat::Lock hold(channel->m_lock);
            while (channel->m_size == 0 && !channel->m_stopping) channel->m_wake.Sleep(channel->m_lock, plat::kInfinite);
            if (channel->m_size == 0) return 0;
            job = channel->m_jobs[channel->m_head];
            channel->m_head = (channel->m_head + 1) % channel->m_capacity;
            --channel->m_size;
        }
        channel->Run(job);
    }
}

} // namespace fzgl
