#pragma once
// The faders of a stream channel. Times are library-clock milliseconds; a fade whose
// start is still pending gets the time the channel next steps it (or resumes).
#include <cstdint>

namespace fzsl {

struct SLinearFade {
    std::uint32_t duration = 0;
    std::uint32_t start = 0;
    float from = 1.0f, to = 1.0f, current = 1.0f;
    bool pending = false;

    void Reset(float value);
    // Equal target or no time: the value jumps and no fade runs.
    void Begin(std::uint32_t durationMs, float target);
    bool Running() const { return duration != 0; }
    // A running fade starts now rather than at the next step.
    void StartAt(std::uint32_t now) {
        if (Running()) {
            start = now;
            pending = false;
        }
    }
    // Answers whether the value changed.
    bool Step(std::uint32_t now);
    void JumpToTarget();
    // A paused fade keeps its value and remaining time; its start is taken again.
    void Freeze(std::uint32_t now);
};

// Curve kinds: 1 linear, 2 quarter sine, 3 square, 4 half sine; others count as 1.
float FzslFadeCurve(std::uint32_t kind, float x);

struct SCurvedFade {
    float duration = 0.0f;
    std::uint32_t start = 0;
    std::uint32_t elapsed = 0;
    std::uint32_t curve = 1;
    float from = 1.0f, to = 1.0f, current = 1.0f;
    bool pending = false;

    void Reset(float value);
    void Begin(std::uint32_t durationMs, float fromValue, float target, std::uint32_t curveKind);
    bool Running() const { return duration > 0.0f; }
    // Answers whether the value changed; *finished when the fade ended in this step.
    bool Step(std::uint32_t now, bool* finished);
    void JumpToTarget();
    // Time left at now; a fade still waiting for its start has all its time left.
    std::uint32_t Remaining(std::uint32_t now) const;
    // Takes the start again so the fade continues from the time it had reached.
    void Continue(std::uint32_t now);
};

} // namespace fzsl
