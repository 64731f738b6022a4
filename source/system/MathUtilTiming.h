#pragma once
// Timing helpers: a stopwatch on the engine timer with microsecond readings, lap
// statistics for the frame-time meters, and the frame-load monitor that steps the
// load levels once every 121 frame-loop rounds.
#include <cstdint>

class Stopwatch {
public:
    static constexpr std::uint64_t kUnset = 0xFFFFFFFFFFFFFFFFull;

    Stopwatch() { Reset(); }
    void Reset() { m_start = m_end = kUnset; }
    void Start();
    void Stop();

    // (end - start) x 1,000,000 / timer frequency; 0 while either count is unset.
    float GetMicroseconds() const;
    std::uint64_t GetMicrosecondsInt() const;
    std::uint64_t GetMillisecondsInt() const;
    std::uint64_t GetSecondsInt() const;
    // The share of a 60-per-second frame, in percent.
    float GetFramePercent() const;

    std::uint64_t m_start;
    std::uint64_t m_end;
};

float MicrosecondsToFramePercent(float microseconds);

class StopwatchStats {
public:
    StopwatchStats() { Reset(); }
    void Reset();
    Stopwatch& Watch() { return m_watch; }
    // Ends a lap now. The start stays, so laps measure from the last Start.
    void Lap();

    float GetLast() const { return static_cast<float>(m_last); }
    float GetMax() const { return static_cast<float>(m_max); }
    float GetAverage() const; // 0 with no laps
    float GetLastMilliseconds() const { return static_cast<float>(m_last / 1000.0); }
    float GetMaxMilliseconds() const { return static_cast<float>(m_max / 1000.0); }
    float GetAverageMilliseconds() const { return static_cast<float>(GetAverage() / 1000.0); }
    float GetLastSeconds() const { return static_cast<float>(m_last / 1000000.0); }
    float GetMaxSeconds() const { return static_cast<float>(m_max / 1000000.0); }
    float GetAverageSeconds() const { return static_cast<float>(GetAverage() / 1000000.0); }
    float GetLastFramePercent() const { return MicrosecondsToFramePercent(static_cast<float>(m_last)); }
    float GetMaxFramePercent() const { return MicrosecondsToFramePercent(static_cast<float>(m_max)); }
    float GetAverageFramePercent() const;

    Stopwatch m_watch;
    std::uint64_t m_last;
    std::uint64_t m_max;
    std::uint64_t m_total;
    std::uint64_t m_count;
};

// What the load levels read of a frame-time meter: the sum and number of its samples
// (microseconds).
struct FrameTimeSamples {
    std::uint64_t sum;
    std::uint64_t count;
};

// Moves the level one allowed step down while the meter's frame rate reaches 55 per
// second, else one allowed step up; answers whether the stored level changed.
bool StepLoadLevel(std::uint32_t* level, std::uint32_t levelCount, const FrameTimeSamples* meter,
                   std::uint32_t allowedMask);

struct FrameLoadMonitor {
    static FrameLoadMonitor& Instance();
    void Reset();
    // Once per frame-loop round with the application's two frame-time meters; null
    // meters (no application object) leave the monitor waiting for them.
    void Step(const FrameTimeSamples* first, const FrameTimeSamples* second);

    std::uint32_t levelMask;
    std::uint32_t countdown;
    std::uint32_t levelA; // 0..3
    std::uint32_t levelB; // 0..12
};
