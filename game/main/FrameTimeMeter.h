#pragma once
// Frame-time statistics of the application: the lap statistics of a stopwatch plus
// a ring of the last 120 laps, whose average the frame-load monitor reads.
#include "source/system/MathUtilTiming.h"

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

    FrameTimeSamples Samples() const { return FrameTimeSamples{m_sum, m_valid}; }
    std::uint32_t GetSampleCount() const { return m_valid; }
    std::uint64_t GetSampleSum() const { return m_sum; }

private:
    std::uint32_t m_ring[kSamples];
    std::uint32_t m_index;
    std::uint32_t m_valid;
    std::uint64_t m_sum;
};
