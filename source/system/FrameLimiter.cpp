/*
 * Sleeps until a frame is due and records in the caller's SFrameLimiter when it began and how far
 * ahead of its deadline that was. Now and Frequency must use the same source, since ticks of one
 * are converted with the other.
 */
#include "source/system/FrameLimiter.h"

#include "engine/core/System.h"
#include "platform/Clock.h"
#include "platform/Thread.h"

#include <atomic>

namespace {

FrameLimiterSleep g_sleep = nullptr;
std::atomic<bool> g_pacingOff{false};
void* g_sleepContext = nullptr;

// The engine timer; the platform counter stands in before the system object exists.
std::uint64_t Now() {
    const fzgl::CDX11System* system = fzgl::GetSystem();
    return static_cast<std::uint64_t>(system ? system->GetTimerCount() : plat::QueryCounter());
}

std::uint64_t Frequency() {
    const fzgl::CDX11System* system = fzgl::GetSystem();
    const std::int64_t f = system ? system->m_timerFrequency : plat::QueryCounterFrequency();
    // The fallback keeps the tick conversion in FrameLimiter from dividing by zero.
    return f > 0 ? static_cast<std::uint64_t>(f) : 1000;
}

void Sleep(std::uint32_t milliseconds) {
    if (g_sleep) g_sleep(milliseconds, g_sleepContext);
    else plat::SleepMs(milliseconds);
}

} // namespace

void SetFrameLimiterSleep(FrameLimiterSleep sleep, void* context) {
    g_sleep = sleep;
    g_sleepContext = context;
}

void SetFramePacingOff(bool off) { g_pacingOff.store(off); }

bool IsFramePacingOff() { return g_pacingOff.load(); }

void FrameLimiterReset(SFrameLimiter* limiter) { *limiter = SFrameLimiter{0, 0}; }

void FrameLimiterStart(SFrameLimiter* limiter) { *limiter = SFrameLimiter{Now(), 0}; }

std::uint64_t FrameLimiter(SFrameLimiter* limiter, std::uint32_t frames) {
    const std::uint64_t now = Now();
    if (g_pacingOff.load(std::memory_order_relaxed)) {
        *limiter = SFrameLimiter{now, 0};
        return now;
    }
    const std::uint64_t f = Frequency();
    // At 10,000,000 ticks a second, a step of 2 gives 333,333 ticks.
    const auto frame = static_cast<std::uint64_t>(static_cast<double>(frames) * static_cast<double>(f) / 60.0);
    std::uint64_t deadline = limiter->previousStart + frame + limiter->owedTicks;
    if (now < deadline) {
        // Caps the sleep at one step, even when owed ticks push the deadline further away.
        const std::uint64_t wait = deadline - now < frame ? deadline - now : frame;
        Sleep(static_cast<std::uint32_t>(wait * 1000 / f));
    } else {
        deadline = now;
    }
    const std::uint64_t t = Now();
    const std::uint64_t start = t > deadline ? deadline : Now();
    // With a deadline of 1000 and a wake-up at 990, 10 ticks are owed, and the next deadline is
    // still 1000 plus a frame. The test also stops the unsigned subtraction from wrapping.
    limiter->owedTicks = start < deadline ? deadline - start : 0;
    limiter->previousStart = start;
    return start;
}
