#pragma once
// Frame-time statistics of the application: the lap statistics of a stopwatch plus
// a ring of the last 120 laps, whose average the frame-load monitor reads.
#include "source/system/MathUtilTiming.h"

#include <atomic>
#include <cstdint>

class FrameTimeMeter : public StopwatchStats {
public:
    static constexpr std::uint32_t kSamples = 120;

    FrameTimeMeter() { Reset(); }
    void Reset();
    void Start() { m_watch.Start(); }
    // Ends the lap and keeps its microseconds in the ring.
    void Stop();
    void Lap() {
        Stop();
        Start();
    }
    void AddSample(std::uint32_t microseconds);

    // Read by the main thread while the stepping thread may be adding a sample: the
    // two figures can be one sample apart, which the load monitor's average absorbs.
    FrameTimeSamples Samples() const { return FrameTimeSamples{GetSampleSum(), GetSampleCount()}; }
    std::uint32_t GetSampleCount() const { return m_valid.load(std::memory_order_relaxed); }
    std::uint64_t GetSampleSum() const { return m_sum.load(std::memory_order_relaxed); }

private:
    std::uint32_t m_ring[kSamples];
    std::uint32_t m_index;
    std::atomic<std::uint32_t> m_valid;
    std::atomic<std::uint64_t> m_sum;
};
