#pragma once
// An engine thread: created suspended, resumed at once, then parked on its auto-reset
// start event until Start. The running thread holds its own reference, so the object
// outlives its creator's reference until the entry returns.
#include "engine/core/Resource.h"

#include <cstdint>

namespace plat {
struct Event;
struct Thread;
} // namespace plat

namespace fzgl {

class CDX11SimpleThread;

using SimpleThreadEntry = std::uint32_t (*)(CDX11SimpleThread* thread, void* argument);

class CDX11SimpleThread final : public CSafeResource {
public:
    void Destroy() override;

    // Releases the thread from its start wait, or wakes an entry waiting on the event again.
    void Start();
    // Waits without limit for the thread to end; its exit code, or 259 when unreadable.
    std::uint32_t Join();

    // The inline name, or null when the thread was created without one.
    const char* GetName() const { return m_hasName ? reinterpret_cast<const char*>(this + 1) : nullptr; }

    std::uint32_t m_threadId = 0;
    plat::Thread* m_thread = nullptr;
    plat::Event* m_startEvent = nullptr;
    bool m_hasName = false;
    void* m_argument = nullptr;
    SimpleThreadEntry m_entry = nullptr;
    // The name's characters follow the object in the same allocation.

    static std::uint32_t ThreadProc(void* self);
};

} // namespace fzgl
