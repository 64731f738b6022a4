#pragma once
// Paces frame steps on the engine's high-resolution timer. It sleeps in whole
// milliseconds and never spins: an early wake-up is carried into the next frame's
// deadline as owed ticks, an oversleep is absorbed by starting the next frame at the
// deadline, and a late frame restarts the schedule without catching up.
#include <cstdint>

struct SFrameLimiter {
    std::uint64_t previousStart;
    std::uint64_t owedTicks;
};

void FrameLimiterReset(SFrameLimiter* limiter);
void FrameLimiterStart(SFrameLimiter* limiter);
// Waits out a step of `frames` sixtieths since the previous start; answers the new start.
std::uint64_t FrameLimiter(SFrameLimiter* limiter, std::uint32_t frames);

// A headless run counted by its frames waits for no clock: with pacing off a step
// starts as soon as the one before it ends (the schedule restarts each step) and the
// off-screen presents are not held to a refresh either.
void SetFramePacingOff(bool off);
bool IsFramePacingOff();

// Tests replace the millisecond sleep (null restores it) to drive a fake clock.
using FrameLimiterSleep = void (*)(std::uint32_t milliseconds, void* context);
void SetFrameLimiterSleep(FrameLimiterSleep sleep, void* context);
