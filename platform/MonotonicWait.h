#pragma once
// Monotonic-clock deadlines shared by the platform's waitable objects.
#include <cstdint>
#include <ctime>
#include <pthread.h>

namespace plat::detail {

// Absolute CLOCK_MONOTONIC deadline for a relative timeout in milliseconds.
timespec MonotonicDeadline(std::uint32_t timeoutMs);
// A condition variable that times out against CLOCK_MONOTONIC.
void InitMonotonicCond(pthread_cond_t* cond);

} // namespace plat::detail
