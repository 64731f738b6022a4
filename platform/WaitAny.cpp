#include "platform/WaitAny.h"

#include "platform/AddressWait.h"

#include <atomic>
#include <chrono>

namespace plat {

namespace detail {
void WatchForAny(Event* event, Semaphore* semaphore, bool watch); // Sync.cpp
}

namespace {

// A signal of a target some WaitAny waits on counts here; a waiter for several targets
// sleeps on the count, so such a signal ends its sleep and it looks at its targets
// again. Targets count their WaitAny waiters, and a signal of a target nobody waits
// on that way wakes nobody: a frame sets thousands of events meant for plain waits.
std::atomic<std::uint32_t> g_waitAnySignals{0};

bool WaitAnyTryTake(const WaitTarget& target) {
    if (target.event) return WaitEvent(target.event, 0) == WaitResult::Signalled;
    return WaitSemaphore(target.semaphore, 0) == WaitResult::Signalled;
}

class CWaitAnyRegistration {
public:
    CWaitAnyRegistration(const WaitTarget* targets, std::uint32_t count) : m_targets(targets), m_count(count) {
        for (std::uint32_t i = 0; i < m_count; ++i) detail::WatchForAny(m_targets[i].event, m_targets[i].semaphore, true);
    }
    ~CWaitAnyRegistration() {
        for (std::uint32_t i = 0; i < m_count; ++i) detail::WatchForAny(m_targets[i].event, m_targets[i].semaphore, false);
    }
    CWaitAnyRegistration(const CWaitAnyRegistration&) = delete;
    CWaitAnyRegistration& operator=(const CWaitAnyRegistration&) = delete;

private:
    const WaitTarget* m_targets;
    std::uint32_t m_count;
};

} // namespace

namespace detail {

// The signaller sets its target, then reads the target's count of WaitAny waiters and
// counts here when there is one; the waiter counts itself on each target, reads the
// count here, then looks at its targets. Both sides are sequentially consistent, so
// either the signaller sees the waiter and wakes it, or the waiter's look comes after
// the set and finds the target set.
void NoteWaitableSignalled() {
    g_waitAnySignals.fetch_add(1, std::memory_order_seq_cst);
    WakeAllOnWord(g_waitAnySignals);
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
    const CWaitAnyRegistration registration(targets, count);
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
