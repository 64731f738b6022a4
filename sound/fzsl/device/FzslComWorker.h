#pragma once
// The thread on which every mixer call of a device runs, one call at a time.
#include "platform/Sync.h"
#include "platform/Thread.h"

#include <atomic>

namespace fzsl {

using FzslComFunction = void (*)(void* argument);

class CFzslComWorker {
public:
    void InitializeLock() { m_lock.Initialize(); }
    void DeleteLock() { m_lock.Delete(); }
    // false when an event or the thread cannot be made, or the worker already runs.
    bool Start();
    // Runs function(argument) on the worker and returns when it has finished; on the
    // worker itself, or without a worker, it simply calls it.
    void Run(FzslComFunction function, void* argument);
    void Stop();
    bool Running() const { return m_thread != nullptr; }
    plat::CriticalSection& Lock() { return m_lock; }

private:
    static std::uint32_t Loop(void* self);

    plat::CriticalSection m_lock;
    plat::Thread* m_thread = nullptr;
    plat::Event* m_start = nullptr;
    plat::Event* m_done = nullptr;
    std::atomic<bool> m_quit{false};
    std::atomic<std::uint32_t> m_threadId{0};
    FzslComFunction m_function = nullptr;
    void* m_argument = nullptr;
};

} // namespace fzsl
