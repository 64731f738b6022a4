#pragma once
// A long-lived service thread: it sleeps until kicked, runs its work function once,
// reports itself idle and sleeps again. Its owner decides when to kick and when to
// wait.
#include "platform/ConditionVariable.h"

#include <atomic>
#include <cstdint>

namespace fzgl {
class CDX11CriticalSection;
class CDX11SimpleThread;
}
namespace plat { class CriticalSection; }

class CThreadObject {
public:
    using Entry = std::uint32_t (*)(void* argument);

    CThreadObject() = default;
    ~CThreadObject() { Stop(); }
    CThreadObject(const CThreadObject&) = delete;
    CThreadObject& operator=(const CThreadObject&) = delete;

    // Makes the lock and the thread, which waits for its first kick. False (nothing
    // left behind) when either cannot be made.
    bool Start(Entry entry, const char* name, std::uint32_t processorHint, std::uint32_t priorityIndex,
               std::uint64_t stackSize);
    // One more run of the entry. The object reads busy from here until a run that
    // began after this kick has finished.
    void Kick();
    bool IsIdle();
    // Sleeps until the object reads idle: the run that ends the last kick wakes it.
    void WaitIdle();
    // Waits until idle, lets the thread end and joins it; then drops the lock. An
    // object that was never started is left alone.
    void Stop();

    bool HasThread() const { return m_thread != nullptr; }
    // Only while idle; answers whether the entry was changed.
    bool SetEntry(Entry entry);
    void SetArgument(void* argument) { m_argument = argument; }
    void SetIdle(bool idle);
    bool IsQuitRequested() const { return m_quit.load(std::memory_order_acquire); }
    void SetQuit(bool quit) { m_quit.store(quit, std::memory_order_release); }

private:
    static std::uint32_t WorkerThreadMain(fzgl::CDX11SimpleThread* thread, void* self);
    plat::CriticalSection& Lock() const;
    void FinishRun();

    fzgl::CDX11SimpleThread* m_thread = nullptr;
    fzgl::CDX11CriticalSection* m_lock = nullptr; // null: the engine's resource lock
    Entry m_entry = nullptr;
    void* m_argument = nullptr;
    std::uint8_t m_idle = 0;
    // A kick that has not been answered by a run yet: the run in progress may have
    // missed the work it announces, so the object must not read idle until the next.
    std::uint8_t m_kickPending = 0;
    std::atomic<bool> m_quit{false};
    // Woken (under the lock) whenever the object turns idle.
    plat::ConditionVariable m_idleWake;
};
