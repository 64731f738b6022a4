#pragma once
// Entering and leaving an engine lock object from the system layer. A null lock is
// no lock: the guard then does nothing.
namespace fzgl { class CDX11CriticalSection; }

void EnterEngineLock(fzgl::CDX11CriticalSection* lock);
void LeaveEngineLock(fzgl::CDX11CriticalSection* lock);

class EngineLockGuard {
public:
    explicit EngineLockGuard(fzgl::CDX11CriticalSection* lock) : m_lock(lock) { EnterEngineLock(m_lock); }
    ~EngineLockGuard() { LeaveEngineLock(m_lock); }
    EngineLockGuard(const EngineLockGuard&) = delete;
    EngineLockGuard& operator=(const EngineLockGuard&) = delete;

private:
    fzgl::CDX11CriticalSection* m_lock;
};

// A new lock object from the engine system object; null when there is no system
// object or it cannot make one.
fzgl::CDX11CriticalSection* CreateEngineLock();
// Drops the holder's reference (the object goes with the last one) and clears the pointer.
void ReleaseEngineLock(fzgl::CDX11CriticalSection*& lock);
