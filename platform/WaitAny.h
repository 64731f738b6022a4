#pragma once
// Waiting for the first of several events and semaphores.
#include "platform/Sync.h"

#include <cstdint>

namespace plat {

struct WaitTarget {
    Event* event = nullptr;          // exactly one of the two is set
    Semaphore* semaphore = nullptr;
};

// Answers Signalled with *index the lowest signalled target; only that target is
// consumed (an auto-reset event reset, a semaphore count taken). Failed for an
// empty list, a target naming neither or both, or more than 64 targets.
WaitResult WaitAny(const WaitTarget* targets, std::uint32_t count, std::uint32_t timeoutMs, std::uint32_t* index);

} // namespace plat
