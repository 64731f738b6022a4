/*
 * Moves a value to a target over time, either in a straight line or along a selectable curve.
 * Begin only records the fade; the next Step normally takes the start time, and each Step
 * recomputes the value from the endpoints instead of adding to it. A duration of zero means that
 * no fade runs, so ending or jumping clears it. Elapsed times are unsigned differences and stay
 * right when the clock wraps.
 */
#include "sound/fzsl/stream/FzslStreamFaders.h"

#include <cmath>
#include <numbers>

namespace fzsl {

void SLinearFade::Reset(float value) {
    *this = SLinearFade{};
    from = to = current = value;
}

void SLinearFade::Begin(std::uint32_t durationMs, float target) {
    // A fade to the value already held also cancels a running fade, because the duration is
    // cleared.
    if (current == target || durationMs == 0) {
        current = from = to = target;
        duration = 0;
        pending = false;
        return;
    }
    from = current;
    to = target;
    duration = durationMs;
    pending = true;
}

bool SLinearFade::Step(std::uint32_t now) {
    if (!Running()) return false;
    if (pending) {
        start = now;
        pending = false;
    }
    const float before = current;
    const std::uint32_t t = now - start;
    if (t < duration) {
        current = from + (to - from) * static_cast<float>(t) / static_cast<float>(duration);
    } else {
        current = to;
        duration = 0;
    }
    // The last step answers true even if the value did not move, so the caller notices the end.
    return current != before || !Running();
}

void SLinearFade::JumpToTarget() {
    if (!Running()) return;
    current = to;
    duration = 0;
    pending = false;
}

void SLinearFade::Freeze(std::uint32_t now) {
    if (!Running() || pending) return;
    const std::uint32_t t = now - start;
    if (t >= duration) {
        JumpToTarget();
        return;
    }
    // The rest becomes a fade of its own: 1 to 0 over 1000 ms, stepped and frozen at 400, goes on
    // from 0.6 over 600 ms.
    from = current;
    duration -= t;
    pending = true;
}

float FzslFadeCurve(std::uint32_t kind, float x) {
    constexpr float pi = std::numbers::pi_v<float>;
    switch (kind) {
    case 2: return std::sin(x * pi / 2.0f);
    case 3: return x * x;
    case 4: return (std::sin((x - 0.5f) * pi) + 1.0f) / 2.0f;
    default: return x;
    }
}

void SCurvedFade::Reset(float value) {
    *this = SCurvedFade{};
    from = to = current = value;
}

void SCurvedFade::Begin(std::uint32_t durationMs, float fromValue, float target, std::uint32_t curveKind) {
    curve = curveKind >= 1 && curveKind <= 4 ? curveKind : 1;
    from = fromValue;
    to = target;
    duration = static_cast<float>(durationMs);
    current = durationMs != 0 ? fromValue : target;
    elapsed = 0;
    pending = durationMs != 0;
}

bool SCurvedFade::Step(std::uint32_t now, bool* finished) {
    *finished = false;
    if (!Running()) return false;
    if (pending) {
        // Backdating the start by the time already reached keeps the position on the curve; a
        // fresh fade has 0 here.
        start = now - elapsed;
        pending = false;
    }
    const float before = current;
    elapsed = now - start;
    const float t = static_cast<float>(elapsed);
    if (t >= duration) {
        current = to;
        duration = 0.0f;
        *finished = true;
        return true;
    }
    const float x = t / duration;
    // A falling fade reads the curve backwards from its target, mirroring the rise: kind 3 from 1
    // to 0 at x = 0.25 gives 0.75 * 0.75 = 0.5625.
    current = to >= from ? from + (to - from) * FzslFadeCurve(curve, x)
                         : to + (from - to) * FzslFadeCurve(curve, 1.0f - x);
    return current != before;
}

void SCurvedFade::JumpToTarget() {
    if (!Running()) return;
    current = to;
    duration = 0.0f;
    pending = false;
}

std::uint32_t SCurvedFade::Remaining(std::uint32_t now) const {
    if (!Running()) return 0;
    const float r = duration - static_cast<float>(pending ? elapsed : now - start);
    return r > 0.0f ? static_cast<std::uint32_t>(r) : 0u;
}

void SCurvedFade::Continue(std::uint32_t now) {
    if (!Running()) return;
    start = now - elapsed;
    pending = false;
}

} // namespace fzsl
