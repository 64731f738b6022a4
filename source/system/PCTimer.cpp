/*
 * Measures seconds between calls from the platform counter and turns a hold time into repeat
 * flags; Initialize must succeed before GetElapsed reports anything but 0.
 */
#include "source/system/PCTimer.h"

#include "platform/Clock.h"
#include "platform/DebugOutput.h"

std::uint32_t PCTimer::Initialize() {
    m_frequency = plat::HasHighResolutionCounter() ? plat::QueryCounterFrequency() : 0;
    if (m_frequency == 0) {
        plat::DebugOutput("System does not support high resolution timers\n");
        return 0x80004005u;
    }
    m_inverseFrequency = 1.0f / static_cast<float>(m_frequency);
    m_lastCount = plat::QueryCounter();
    m_initialised = 1;
    return 0;
}

double PCTimer::GetElapsed() {
    if (!m_initialised) {
        plat::DebugOutput("PCTimer class not initialised.\n");
        return 0.0;
    }
    m_currentCount = plat::QueryCounter();
    m_elapsedCounts = m_currentCount - m_lastCount;
    m_lastCount = m_currentCount;
    m_elapsedSeconds = static_cast<double>(m_inverseFrequency) * static_cast<double>(m_elapsedCounts);
    return m_paused ? 0.0 : m_elapsedSeconds;
}

bool PCTimer::TogglePause() {
    m_paused = m_paused ? 0 : 1;
    return m_paused != 0;
}

std::uint8_t StepKeyRepeat(bool down, double* hold, double dt) {
    if (!down) {
        *hold = 0.0;
        return 0;
    }
    const double old = *hold;
    *hold = old + dt;
    // A hold time of exactly 0 marks the first update of a press.
    if (old == 0.0) return 1;
    if (old < kRepeatDelay) return old + dt >= kRepeatDelay ? 1 : 0;
    // Falling back to kRepeatDelay leaves 0.06666 seconds to the next repeat. With updates of 1/60
    // second the flag is set on updates 1, 16, 20 and 24.
    if (old + dt >= kRepeatAgain) {
        *hold = kRepeatDelay;
        return 1;
    }
    return 0;
}
