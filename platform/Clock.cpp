/*
 * Answers each time query from the installed FakeClock when there is one, and otherwise from the
 * system clocks. The single shared state is the atomic pointer g_fake, which each query loads
 * once, so one call never mixes fake and real values.
 */
#include "platform/Clock.h"

#include <atomic>
#include <ctime>

namespace plat {

namespace {

std::atomic<FakeClock*> g_fake{nullptr};

// Folds seconds and nanoseconds into one count: 3 s and 5 ns give 3000000005.
std::int64_t MonotonicNanoseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// The process start, taken during static initialisation.
const std::int64_t g_startNs = MonotonicNanoseconds();

} // namespace

// Only the pointer is kept, so the clock must outlive its installation. The release store pairs
// with the acquire loads, which makes fields set before this call visible to the readers.
void InstallFakeClock(FakeClock* clock) { g_fake.store(clock, std::memory_order_release); }

void AdvanceFakeCounter(FakeClock* clock, std::int64_t ticks) {
    std::atomic_ref<std::int64_t>(clock->counter).fetch_add(ticks, std::memory_order_relaxed);
}

bool HasHighResolutionCounter() {
    if (FakeClock* f = g_fake.load(std::memory_order_acquire)) return f->highResolution;
    return true;
}

std::int64_t QueryCounter() {
    // Read as an atomic: a test may move the counter while other threads read it.
    if (FakeClock* f = g_fake.load(std::memory_order_acquire))
        return std::atomic_ref<std::int64_t>(f->counter).load(std::memory_order_relaxed);
    return MonotonicNanoseconds();
}

std::int64_t QueryCounterFrequency() {
    if (FakeClock* f = g_fake.load(std::memory_order_acquire)) return f->frequency;
    return 1000000000LL;
}

std::uint32_t MillisecondsSinceStart() {
    if (FakeClock* f = g_fake.load(std::memory_order_acquire))
        return std::atomic_ref<std::uint32_t>(f->milliseconds).load(std::memory_order_relaxed);
    // Whole milliseconds, rounded down: 1999999 ns give 1. The 32-bit result wraps to 0 after
    // about 49.7 days, so take differences in unsigned arithmetic.
    return static_cast<std::uint32_t>((MonotonicNanoseconds() - g_startNs) / 1000000LL);
}

LocalTime GetLocalTime() {
    if (FakeClock* f = g_fake.load(std::memory_order_acquire)) return f->localTime;
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm parts;
    localtime_r(&ts.tv_sec, &parts);
    LocalTime t;
    // tm counts years from 1900 and months from 0, hence the two offsets.
    t.year = static_cast<std::uint16_t>(parts.tm_year + 1900);
    t.month = static_cast<std::uint16_t>(parts.tm_mon + 1);
    t.dayOfWeek = static_cast<std::uint16_t>(parts.tm_wday);
    t.day = static_cast<std::uint16_t>(parts.tm_mday);
    t.hour = static_cast<std::uint16_t>(parts.tm_hour);
    t.minute = static_cast<std::uint16_t>(parts.tm_min);
    t.second = static_cast<std::uint16_t>(parts.tm_sec);
    t.milliseconds = static_cast<std::uint16_t>(ts.tv_nsec / 1000000L);
    return t;
}

} // namespace plat
