#include "platform/WaitAny.h"

#include "platform/AddressWait.h"

#include <atomic>
#include <chrono>

namespace plat {

namespace {

// Every set of an event and every release of a semaphore counts here; a waiter for
// several targets sleeps on the count, so any signal anywhere ends its sleep and it
// looks at its targets again. The wake is only asked for while someone waits.
std::atomic<std::uint32_t> g_waitAnySignals{0};
std::atomic<std::uint32_t> g_waitAnyWaiters{0};

bool WaitAnyTryTake(const WaitTarget& target) {
    if (target.event) return WaitEvent(target.event, 0) == WaitResult::Signalled;
    return WaitSemaphore(target.semaphore, 0) == WaitResult::Signalled;
}

class CWaitAnyRegistration {
public:
    CWaitAnyRegistration() { g_waitAnyWaiters.fetch_add(1, std::memory_order_seq_cst); }
    ~CWaitAnyRegistration() { g_waitAnyWaiters.fetch_sub(1, std::memory_order_seq_cst); }
    CWaitAnyRegistration(const CWaitAnyRegistration&) = delete;
    CWaitAnyRegistration& operator=(const CWaitAnyRegistration&) = delete;
};

} // namespace

namespace detail {

// The signaller counts after its target is set; the waiter registers, reads the count,
// then looks at its targets. Both sides are sequentially consistent, so either the
// signaller sees the waiter registered and wakes it, or the waiter's look comes after
// the count and finds the target set.
void NoteWaitableSignalled() {
    g_waitAnySignals.fetch_add(1, std::memory_order_seq_cst);
    if (g_waitAnyWaiters.load(std::memory_order_seq_cst) != 0) WakeAllOnWord(g_waitAnySignals);
}

} // namespace detail

// The events and semaphores each keep their own lock, so there is no single place to
// sleep on all of them; the waiter looks in index order, which is also what makes the
// lowest signalled index win, and sleeps on the count of signals between looks.
WaitResult WaitAny(const WaitTarget* targets, std::uint32_t count, std::uint32_t timeoutMs, std::uint32_t* index) {
    if (!targets || count == 0 || count > 64) return WaitResult::Failed;
    for (std::uint32_t i = 0; i < count; ++i) {
        if ((targets[i].event == nullptr) == (targets[i].semaphore == nullptr)) return WaitResult::Failed;
    }
    const auto start = std::chrono::steady_clock::now();
    const CWaitAnyRegistration registration;
    for (;;) {
        const std::uint32_t signals = g_waitAnySignals.load(std::memory_order_seq_cst);
        for (std::uint32_t i = 0; i < count; ++i) {
            if (WaitAnyTryTake(targets[i])) {
                if (index) *index = i;
                return WaitResult::Signalled;
            }
        }
        std::uint32_t left = kInfinite;
        if (timeoutMs != kInfinite) {
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            if (waited.count() >= timeoutMs) return WaitResult::TimedOut;
            left = timeoutMs - static_cast<std::uint32_t>(waited.count());
        }
        WaitWhileEquals(g_waitAnySignals, signals, left);
    }
}

} // namespace plat
