/*
 * Builds deadlines and condition variables on the same monotonic clock, so changes to the wall
 * clock neither shorten nor stretch a wait.
 */
#include "platform/MonotonicWait.h"

namespace plat::detail {

timespec MonotonicDeadline(std::uint32_t timeoutMs) {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    ts.tv_sec += timeoutMs / 1000;
    ts.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    // tv_nsec must stay below one second. Adding 2500 ms at 0.7 s gives 1.2 s of nanoseconds, so
    // one second is carried over.
    if (ts.tv_nsec >= 1000000000L) {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1000000000L;
    }
    return ts;
}

void InitMonotonicCond(pthread_cond_t* cond) {
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(cond, &attr);
    pthread_condattr_destroy(&attr);
}

} // namespace plat::detail
