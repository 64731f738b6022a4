#include "platform/WaitAny.h"

#include "platform/Thread.h"

#include <chrono>

namespace plat {

namespace {

bool WaitAnyTryTake(const WaitTarget& target) {
    if (target.event) return WaitEvent(target.event, 0) == WaitResult::Signalled;
    return WaitSemaphore(target.semaphore, 0) == WaitResult::Signalled;
}

} // namespace

// The events and semaphores each keep their own lock, so there is no single place to
// sleep on all of them; the waiter polls in index order, which is also what makes the
// lowest signalled index win. The poll backs off from yields to short sleeps, so a
// wake is seen within about a millisecond.
WaitResult WaitAny(const WaitTarget* targets, std::uint32_t count, std::uint32_t timeoutMs, std::uint32_t* index) {
    if (!targets || count == 0 || count > 64) return WaitResult::Failed;
    for (std::uint32_t i = 0; i < count; ++i) {
        if ((targets[i].event == nullptr) == (targets[i].semaphore == nullptr)) return WaitResult::Failed;
    }
    const auto start = std::chrono::steady_clock::now();
    for (std::uint32_t round = 0;; ++round) {
        for (std::uint32_t i = 0; i < count; ++i) {
            if (WaitAnyTryTake(targets[i])) {
                if (index) *index = i;
                return WaitResult::Signalled;
            }
        }
        if (timeoutMs != kInfinite) {
            const auto waited = std::chrono::steady_clock::now() - start;
            if (waited >= std::chrono::milliseconds(timeoutMs)) return WaitResult::TimedOut;
        }
        if (round < 64)
            YieldThread();
        else
            SleepMs(1);
    }
}

} // namespace plat
