#pragma once
// Seconds between calls from the high-resolution counter, for the key repeat of the
// keyboard and mouse devices.
#include <cstdint>

class PCTimer {
public:
    PCTimer() = default;
    // 0 on success; 0x80004005 when the system has no high-resolution counter.
    std::uint32_t Initialize();
    // Seconds since the previous call (or Initialize); 0.0 while paused, though the
    // measurement still advances, and 0.0 before Initialize.
    double GetElapsed();
    bool TogglePause();
    bool IsPaused() const { return m_paused != 0; }

private:
    std::int64_t m_frequency = 0;
    std::int64_t m_lastCount = 0;
    std::int64_t m_currentCount = 0;
    std::int64_t m_elapsedCounts = 0;
    float m_inverseFrequency = 0.0f;
    double m_elapsedSeconds = 0.0;
    std::uint8_t m_paused = 0;
    std::uint8_t m_initialised = 0;
};

// The repeat rule both devices share, in seconds: a held key repeats on its first
// update, once kRepeatDelay has passed, then every kRepeatRate.
constexpr double kRepeatDelay = 0.26666;
constexpr double kRepeatAgain = 0.33332;
// Answers the repeat flag and advances the hold time.
std::uint8_t StepKeyRepeat(bool down, double* hold, double dt);
