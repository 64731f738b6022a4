/*
 * Forwards to the section inside an engine lock object and accepts null throughout; each Enter
 * needs a matching Leave, as EngineLockGuard arranges.
 */
#include "source/system/EngineLock.h"

#include "engine/core/CriticalSection.h"
#include "engine/core/System.h"

void EnterEngineLock(fzgl::CDX11CriticalSection* lock) {
    if (lock) lock->m_section.Enter();
}

void LeaveEngineLock(fzgl::CDX11CriticalSection* lock) {
    if (lock) lock->m_section.Leave();
}

fzgl::CDX11CriticalSection* CreateEngineLock() {
    fzgl::CDX11System* system = fzgl::GetSystem();
    return system ? system->CreateCriticalSection() : nullptr;
}

void ReleaseEngineLock(fzgl::CDX11CriticalSection*& lock) {
    if (lock) fzgl::ReleaseRefLocked(lock);
    // Clearing the caller's pointer makes a second release do nothing.
    lock = nullptr;
}
