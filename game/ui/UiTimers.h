#pragma once
// The frame-step timers of the screens: a step counter, the open/close walk of a box
// or panel with its counter, and a value that remembers it was changed.
#include <cstdint>

namespace Ui {

// Adds the frame step.
constexpr void AdvanceStepCounter(std::uint32_t& counter, std::uint32_t step) { counter += step; }

// Phases of a box that opens and closes: closed -> opening -> open -> closing -> closed.
enum EOpenPhase : std::uint32_t { kPhaseClosed = 0, kPhaseOpening = 1, kPhaseClosing = 2, kPhaseOpen = 3 };

class COpenCloseTimer {
public:
    void Set(std::uint32_t phase) {
        m_phase = phase;
        m_counter = 0;
    }
    // An open request while it opens or stands open, or a close request while it is
    // closed or closing, changes nothing (the counter keeps running); any other phase
    // is taken as set.
    void Request(std::uint32_t phase) {
        if (phase == kPhaseOpening && (m_phase == kPhaseOpening || m_phase == kPhaseOpen)) return;
        if (phase == kPhaseClosing && (m_phase == kPhaseClosed || m_phase == kPhaseClosing)) return;
        Set(phase);
    }
    // Opening ends once the counter has reached openFrames, closing once it has reached
    // closeFrames; while it opens or closes the counter advances by the step. Open and
    // closed stand still.
    void Update(std::uint32_t step, std::uint32_t openFrames, std::uint32_t closeFrames) {
        if (m_phase == kPhaseOpening) {
            if (m_counter >= openFrames) {
                Set(kPhaseOpen);
                return;
            }
        } else if (m_phase == kPhaseClosing) {
            if (m_counter >= closeFrames) {
                Set(kPhaseClosed);
                return;
            }
        } else {
            return;
        }
        m_counter += step;
    }
    std::uint32_t GetPhase() const { return m_phase; }
    std::uint32_t GetCounter() const { return m_counter; }

private:
    std::uint32_t m_phase = kPhaseClosed;
    std::uint32_t m_counter = 0;
};

// A float a screen redraws from only when it changed.
struct SChangedFloat {
    float value = 0.0f;
    bool changed = false;
    void Set(float v) {
        value = v;
        changed = true;
    }
};

} // namespace Ui
