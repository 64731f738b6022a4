#pragma once
// A condition variable over a CriticalSection that the waiter holds exactly once.
#include "platform/Sync.h"

#include <cstdint>

namespace plat {

class ConditionVariable {
public:
    void Initialize();
    void Delete();
    // Releases the lock while waiting and holds it again on return. Signalled means
    // woken (spurious wakes included: callers test their own predicate); TimedOut
    // when timeoutMs passed first.
    WaitResult Sleep(CriticalSection& lock, std::uint32_t timeoutMs);
    void WakeOne();
    void WakeAll();

private:
    alignas(8) unsigned char m_storage[64];
    bool m_live = false;
};

} // namespace plat
