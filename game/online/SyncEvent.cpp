/*
 * Lets any number of SyncEvent objects share one platform event through a counted record. The
 * first valid object creates the event and the last one closes it, both under the record's lock,
 * while Wait and Set look the event up on each call.
 */
#include "game/online/SyncEvent.h"

#include "platform/Sync.h"

#include <mutex>

namespace {

// The one event behind the name and the number of SyncEvent objects using it.
struct SharedSyncEvent {
    std::mutex lock;
    plat::Event* event = nullptr;
    std::uint32_t users = 0;
};

SharedSyncEvent& SyncEventByName() {
    static SharedSyncEvent shared;
    return shared;
}

plat::Event* CurrentSyncEvent() {
    SharedSyncEvent& shared = SyncEventByName();
    // The lock covers the lookup only; held through a wait, it would block the Set that should end
    // that wait.
    std::lock_guard<std::mutex> guard(shared.lock);
    return shared.event;
}

} // namespace

SyncEvent::SyncEvent(bool initiallySet) {
    SharedSyncEvent& shared = SyncEventByName();
    std::lock_guard<std::mutex> guard(shared.lock);
    if (!shared.event) shared.event = plat::CreateEvent(true, initiallySet);
    // On failure m_valid stays false, so the destructor won't take back a use that was never
    // counted.
    if (!shared.event) return;
    ++shared.users;
    m_valid = true;
}

SyncEvent::~SyncEvent() {
    if (!m_valid) return;
    SharedSyncEvent& shared = SyncEventByName();
    std::lock_guard<std::mutex> guard(shared.lock);
    if (--shared.users == 0) {
        plat::CloseEvent(shared.event);
        // Cleared so that a later constructor makes a fresh event.
        shared.event = nullptr;
    }
}

std::int32_t SyncEvent::Wait(std::uint32_t milliseconds) {
    plat::Event* event = m_valid ? CurrentSyncEvent() : nullptr;
    if (!event) return -1;
    switch (plat::WaitEvent(event, milliseconds)) {
    case plat::WaitResult::Signalled: return kSignalled;
    case plat::WaitResult::TimedOut: return kTimedOut;
    case plat::WaitResult::Failed: break;
    }
    return -1;
}

bool SyncEvent::Set(bool on) {
    plat::Event* event = m_valid ? CurrentSyncEvent() : nullptr;
    if (!event) return false;
    return on ? plat::SetEvent(event) : plat::ResetEvent(event);
}
