/*
 * Keeps the frame step and its rate as atomics for any thread to read, and gives the frame loops
 * their waits and a shared notice counter. The values are stored one by one with relaxed order, so
 * a reader during a change could pair a new step with an old rate; that is why steps change only
 * while no frame runs.
 */
#include "source/system/FrameStep.h"

#include "source/system/SysUtil.h"

#include "platform/AddressWait.h"
#include "platform/Thread.h"

#include <atomic>

namespace {

std::atomic<std::uint32_t> g_baseStep{1};
std::atomic<std::uint32_t> g_step{1};
std::atomic<std::uint32_t> g_baseRate{60};
std::atomic<std::uint32_t> g_rate{60};
std::atomic<std::uint32_t> g_frameLoopNotices{0};
std::atomic<std::uint32_t> g_drawnStepSpan{0};

std::uint32_t SetCurrent(std::uint32_t step) {
    // A step of 0 would divide by zero here and stop game time everywhere else.
    if (step == 0) step = 1;
    g_step.store(step, std::memory_order_relaxed);
    g_rate.store(60 / step, std::memory_order_relaxed);
    return 60 / step;
}

} // namespace

std::uint32_t SetFrameStep(std::uint32_t step) {
    const std::uint32_t rate = SetCurrent(step);
    // SetCurrent corrects a step of 0 only in its own copy, so the base needs the same correction.
    g_baseStep.store(step ? step : 1, std::memory_order_relaxed);
    g_baseRate.store(rate, std::memory_order_relaxed);
    return rate;
}

std::uint32_t SetTemporaryFrameStep(std::uint32_t step) { return SetCurrent(step); }
std::uint32_t GetBaseFrameStep() { return g_baseStep.load(std::memory_order_relaxed); }
std::uint32_t GetFrameStep() { return g_step.load(std::memory_order_relaxed); }
std::uint32_t GetBaseFrameRate() { return g_baseRate.load(std::memory_order_relaxed); }
std::uint32_t GetFrameRateInt() { return g_rate.load(std::memory_order_relaxed); }
float GetFrameRate() { return static_cast<float>(g_rate.load(std::memory_order_relaxed)); }

void SetDrawnStepSpan(std::uint32_t steps) { g_drawnStepSpan.store(steps, std::memory_order_relaxed); }
std::uint32_t GetDrawnStepSpan() { return g_drawnStepSpan.load(std::memory_order_relaxed); }

void YieldShort() { plat::YieldThread(); }
void SleepMs(std::uint32_t milliseconds) { plat::SleepMs(milliseconds); }
void WaitMicroseconds(std::uint32_t microseconds) { SleepMicroseconds(microseconds); }

std::uint32_t FrameLoopNoticeCount() { return g_frameLoopNotices.load(std::memory_order_acquire); }

void NoteFrameLoopChange() {
    // The count must move before the wake: a waiter that has read the old count but is not yet
    // asleep then finds the word changed and does not sleep through the notice.
    g_frameLoopNotices.fetch_add(1, std::memory_order_acq_rel);
    plat::WakeAllOnWord(g_frameLoopNotices);
}

void WaitFrameLoopChange(std::uint32_t seen, std::uint32_t timeoutMs) {
    // Pass a count read before testing the condition; one read afterwards could already include
    // the awaited change, and the wait would last until the timeout.
    plat::WaitWhileEquals(g_frameLoopNotices, seen, timeoutMs);
}
