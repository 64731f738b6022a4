/*
 * Runs a work function on a thread of its own and lets other threads kick it, wait for it and stop
 * it. Kick marks the object busy and a run pending, the worker clears the pending mark before each
 * run, and FinishRun reports idle only if no kick has set it again.
 */
#include "source/system/ThreadObject.h"

#include "source/system/EngineLock.h"

#include "engine/core/CriticalSection.h"
#include "engine/core/System.h"
#include "platform/Sync.h"

plat::CriticalSection& CThreadObject::Lock() const {
    if (m_lock) return m_lock->m_section;
    if (fzgl::CDX11System* system = fzgl::GetSystem()) return system->m_resourceLock;
    // Neither: an object that never started, asked outside the engine's lifetime.
    static plat::CriticalSection* const orphan = [] {
        // C++ runs a local static's initialiser once even when threads arrive together, so the
        // section is initialised a single time.
        static plat::CriticalSection section;
        section.Initialize();
        return &section;
    }();
    return *orphan;
}

bool CThreadObject::Start(Entry entry, const char* name, std::uint32_t processorHint, std::uint32_t priorityIndex,
                          std::uint64_t stackSize) {
    fzgl::CDX11System* system = fzgl::GetSystem();
    if (!system || m_thread) return false;
    m_entry = entry;
    // Cleared here, so SetArgument must come after Start and before the first kick.
    m_argument = nullptr;
    m_idle = 1;
    m_kickPending = 0;
    m_quit.store(false, std::memory_order_relaxed);
    // The lock first: the thread must never see the object without it.
    m_lock = system->CreateCriticalSection();
    if (!m_lock) return false;
    m_idleWake.Initialize();
    m_thread = system->CreateThread(&WorkerThreadMain, this, stackSize, priorityIndex, processorHint, name);
    if (!m_thread) {
        m_idleWake.Delete();
        ReleaseEngineLock(m_lock);
        return false;
    }
    return true;
}

void CThreadObject::Kick() {
    if (!m_thread) return;
    {
        // Set before the thread is signalled: a quick run could otherwise finish first, and the
        // object would read busy with no run to come.
        plat::Lock guard(Lock());
        m_idle = 0;
        m_kickPending = 1;
    }
    m_thread->Start();
}

// Without a thread nothing runs, so nothing can be waited for.
bool CThreadObject::IsIdle() {
    if (!m_thread) return true;
    plat::Lock guard(Lock());
    return m_idle != 0;
}

void CThreadObject::WaitIdle() {
    if (!m_thread) return;
    plat::Lock guard(Lock());
    while (!m_idle) m_idleWake.Sleep(Lock(), plat::kInfinite);
}

bool CThreadObject::SetEntry(Entry entry) {
    plat::Lock guard(Lock());
    // The worker reads m_entry without the lock, so it may change only while no run is due.
    if (!m_idle) return false;
    m_entry = entry;
    return true;
}

void CThreadObject::SetIdle(bool idle) {
    plat::Lock guard(Lock());
    m_idle = idle ? 1 : 0;
    if (idle) m_idleWake.WakeAll();
}

void CThreadObject::Stop() {
    if (m_thread) {
        WaitIdle();
        // Raised before the signal. Otherwise the worker could wake, run once more and sleep
        // again, and Join would not return.
        SetQuit(true);
        m_thread->Start();
        m_thread->Join();
        fzgl::ReleaseRefLocked(m_thread);
        m_thread = nullptr;
        // Only after the join, because the worker's last act is to wake this variable.
        m_idleWake.Delete();
    }
    if (m_lock) ReleaseEngineLock(m_lock);
}

// After a run: idle only when no kick arrived since the run began.
void CThreadObject::FinishRun() {
    plat::Lock guard(Lock());
    if (m_kickPending) return;
    m_idle = 1;
    m_idleWake.WakeAll();
}

std::uint32_t CThreadObject::WorkerThreadMain(fzgl::CDX11SimpleThread* thread, void* self) {
    auto* object = static_cast<CThreadObject*>(self);
    std::uint32_t result = 0;
    while (!object->IsQuitRequested()) {
        {
            plat::Lock guard(object->Lock());
            // Cleared before the work starts, so a kick during the run is still visible to
            // FinishRun.
            object->m_kickPending = 0;
        }
        result = object->m_entry(object->m_argument);
        object->FinishRun();
        plat::WaitEvent(thread->m_startEvent, plat::kInfinite);
    }
    object->SetIdle(true);
    return result;
}
