/*
 * Turns timer counts into microseconds, laps and frame shares, and uses average frame times to
 * choose load levels. A Stopwatch holds two raw counts and converts them when read, while
 * StopwatchStats adds up what its watch reports at each lap. FrameLoadMonitor keeps one shared
 * instance whose Step moves two levels through StepLoadLevel, then packs them into a bit mask and
 * waits.
 */
#include "source/system/MathUtilTiming.h"

#include "engine/core/System.h"
#include "platform/Clock.h"

namespace {

constexpr float kFrameMicroseconds = 16666.666f;

// The engine timer; the platform counter stands in before the system object exists.
std::uint64_t TimerNow() {
    const fzgl::CDX11System* system = fzgl::GetSystem();
    return static_cast<std::uint64_t>(system ? system->GetTimerCount() : plat::QueryCounter());
}

double TimerFrequency() {
    const fzgl::CDX11System* system = fzgl::GetSystem();
    const std::int64_t frequency = system ? system->m_timerFrequency : plat::QueryCounterFrequency();
    // A frequency of 0 or less becomes 1000 counts per second, so the conversions never divide by
    // zero.
    return frequency > 0 ? static_cast<double>(frequency) : 1000.0;
}

} // namespace

void Stopwatch::Start() { m_start = TimerNow(); }
void Stopwatch::Stop() { m_end = TimerNow(); }

float Stopwatch::GetMicroseconds() const {
    if (m_start == kUnset || m_end == kUnset) return 0.0f;
    // In floating point: an integer divisor (frequency / 1,000,000) is 0 for the
    // millisecond fallback timer.
    return static_cast<float>(static_cast<double>(m_end - m_start) * 1e6 / TimerFrequency());
}

std::uint64_t Stopwatch::GetMicrosecondsInt() const {
    if (m_start == kUnset || m_end == kUnset) return 0;
    return static_cast<std::uint64_t>(static_cast<double>(m_end - m_start) * 1e6 / TimerFrequency());
}

// Works from whole microseconds and drops the remainder: 1999 gives 1.
std::uint64_t Stopwatch::GetMillisecondsInt() const {
    return static_cast<std::uint64_t>(static_cast<double>(GetMicrosecondsInt()) / 1000.0);
}

std::uint64_t Stopwatch::GetSecondsInt() const {
    return static_cast<std::uint64_t>(static_cast<double>(GetMicrosecondsInt()) / 1000000.0);
}

float Stopwatch::GetFramePercent() const { return MicrosecondsToFramePercent(static_cast<float>(GetMicrosecondsInt())); }

float MicrosecondsToFramePercent(float microseconds) { return microseconds / kFrameMicroseconds * 100.0f; }

void StopwatchStats::Reset() {
    m_watch.Reset();
    m_last = m_max = m_total = m_count = 0;
}

// The watch must have been started; without a start the lap adds 0 to the total yet still counts
// in the average.
void StopwatchStats::Lap() {
    m_watch.Stop();
    m_last = m_watch.GetMicrosecondsInt() & 0xFFFFFFFFull;
    m_total += m_last;
    ++m_count;
    if (m_last > m_max) m_max = m_last;
}

float StopwatchStats::GetAverage() const {
    return static_cast<float>(m_total) / static_cast<float>(m_count ? m_count : 1);
}

float StopwatchStats::GetAverageFramePercent() const {
    return MicrosecondsToFramePercent(static_cast<float>(m_total / (m_count ? m_count : 1)));
}

bool StepLoadLevel(std::uint32_t* level, std::uint32_t levelCount, const FrameTimeSamples* meter,
                   std::uint32_t allowedMask) {
    if (!level || levelCount == 0) return false;
    // The bound on l comes first because shifting a 32-bit value by 32 or more is undefined.
    auto allowed = [&](std::uint32_t l) { return l < 32 && (allowedMask >> l) & 1u; };
    std::uint32_t l = *level;
    bool fastEnough = false;
    if (meter && meter->count > 0) {
        const std::uint64_t average = meter->sum == 0 ? 1 : meter->sum / meter->count;
        // An average of 18181 microseconds still passes, 18182 does not. A meter without samples
        // counts as slow.
        fastEnough = 1000000.0f / static_cast<float>(average ? average : 1) >= 55.0f;
    }
    if (fastEnough) {
        while (l > 0) {
            --l;
            if (allowed(l)) break;
        }
    } else {
        while (l < levelCount - 1) {
            ++l;
            if (allowed(l)) break;
        }
    }
    // The walk can end on a level the mask forbids: from 2 with four levels and mask 21 it stops
    // at 3, so the stored 2 stays.
    if (l == *level || !allowed(l)) return false;
    *level = l;
    return true;
}

FrameLoadMonitor& FrameLoadMonitor::Instance() {
    static FrameLoadMonitor monitor{};
    return monitor;
}

void FrameLoadMonitor::Reset() { levelMask = countdown = levelA = levelB = 0; }

void FrameLoadMonitor::Step(const FrameTimeSamples* first, const FrameTimeSamples* second) {
    if (countdown != 0) {
        --countdown;
        return;
    }
    // countdown is still 0 here, so null meters are tried again on the next round.
    if (!first || !second) return;
    StepLoadLevel(&levelA, 4, first, 21);
    StepLoadLevel(&levelB, 13, second, 1);
    std::uint32_t mask = 0;
    // Bits 0, 2 and 4 survive the mask: levelA 2 gives 5, levelB 0 adds 16, together 21.
    for (std::uint32_t v = 0; v <= levelA; ++v) mask = (mask | (1u << v)) & 21u;
    for (std::uint32_t v = 0; v <= levelB; ++v) mask = (mask | (1u << (v + 4))) & 21u;
    levelMask = mask;
    countdown = 120;
}
