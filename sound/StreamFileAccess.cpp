/*
 * Counts reads in progress under one lock, and only while a manager is marked as existing.
 */
#include "sound/StreamFileAccess.h"

#include "platform/Sync.h"

#include <atomic>

namespace {

// The manager's lock and counter; the reader threads and the stream players share them.
struct SStreamAccessState {
    SStreamAccessState() { lock.Initialize(); }
    plat::CriticalSection lock;
    std::atomic<bool> exists{false};
    std::int32_t count = 0;
};

// Built on first use, which the language makes thread-safe, so the lock is initialized before
// anyone can take it.
SStreamAccessState& State() {
    static SStreamAccessState state;
    return state;
}

void AddAccess(std::int32_t delta) {
    SStreamAccessState& s = State();
    if (!s.exists.load(std::memory_order_acquire)) return;
    plat::Lock guard(s.lock);
    s.count += delta;
}

} // namespace

void BeginStreamFileAccess() { AddAccess(1); }
void EndStreamFileAccess() { AddAccess(-1); }

void SetStreamFileAccessManager(bool exists) {
    SStreamAccessState& s = State();
    plat::Lock guard(s.lock);
    // Both start-up and shutdown begin again from zero, dropping whatever was counted before.
    s.count = 0;
    s.exists.store(exists, std::memory_order_release);
}

std::int32_t GetStreamFileAccessCount() {
    SStreamAccessState& s = State();
    plat::Lock guard(s.lock);
    return s.count;
}
