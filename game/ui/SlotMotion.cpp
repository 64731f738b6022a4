/*
 * Computes a slot's colour, offset, tilt and alpha from timers the caller passes in, keeping
 * nothing between calls. A negative leaveProgress or arrivalTimer selects the branch without that
 * motion. The negated comparisons also send a NaN timer to the resting value.
 */
#include "game/ui/SlotMotion.h"

#include "game/ui/prim/UIColor.h"
#include "source/system/Easing.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kSlotDegree = 3.14159265358979f / 180.0f;
}

Rgba8 SlotPulseColour(float healthRatio, std::int32_t health, std::uint32_t frame) {
    const std::int32_t preset = GetSlotAlertColor(healthRatio, health);
    if (preset < 0) return {255, 255, 255, 255};
    std::uint32_t phase = frame % 60;
    // Folds the second half back, so frame 45 gives phase 15, the same as frame 15.
    if (phase >= 30) phase = 60 - phase;
    const float f = EaseInOutCosine(0.0f, 0.99f, static_cast<float>(phase) / 30.0f);
    const Rgba8 c = GetUIColor(static_cast<std::uint32_t>(preset));
    const auto mix = [f](std::uint8_t v) {
        // Both parts are truncated before adding: channel 100 at f = 0.99 gives 99 + 2 = 101.
        return static_cast<std::uint8_t>(std::min(255.0f, std::trunc(v * f) + std::trunc((1.0f - f) * 255.0f)));
    };
    return {mix(c.r), mix(c.g), mix(c.b), 255};
}

float SlotLiftOffset(bool raised, bool arriving, float leaveProgress, bool bounce, float arrivalTimer) {
    if (!arriving) {
        if (leaveProgress >= 0.0f) return 24.0f + 100.0f * leaveProgress;
        return raised ? -24.0f : 0.0f;
    }
    if (!bounce || !(arrivalTimer >= 0.0f)) return 24.0f;
    // Moves in sevenths, not smoothly: timer 0.035 gives step 3 and an offset of 15.
    if (arrivalTimer < 0.07f) return 35.0f * std::trunc(arrivalTimer * 7.0f / 0.07f) / 7.0f;
    if (arrivalTimer < 0.11f) {
        // Four steps lead from 35 back to 24: timer 0.095 gives j = 2 and 29.5.
        const float j = std::trunc((arrivalTimer - 0.07f) * 4.0f / 0.04f);
        return ((4.0f - j) * 35.0f + j * 24.0f) / 4.0f;
    }
    return 24.0f;
}

float SlotTiltAngle(bool arriving, float leaveProgress, float arrivalTimer) {
    if (!arriving && leaveProgress < 0.0f) return -1.0f;
    // leaveProgress is taken directly as radians here: 0.5 stays, while 0.1 rises to 10 degrees,
    // about 0.175.
    if (arrivalTimer < 0.0f) return std::clamp(leaveProgress, 10.0f * kSlotDegree, 40.0f * kSlotDegree);
    // The swing runs from timer 0.7 to 0.95. At u = 0.5, w is 1 and the tilt 25 degrees.
    const float u = (arrivalTimer - 0.7f) * 4.0f;
    if (!(u >= 0.0f && u <= 1.0f)) return 10.0f * kSlotDegree;
    // Three swings over the six sixths.
    float w;
    if (u <= 1.0f / 6.0f) w = 4.0f * u;
    else if (u <= 2.0f / 6.0f) w = 6.0f * (1.0f / 3.0f - u);
    else if (u <= 3.0f / 6.0f) w = 6.0f * (u - 1.0f / 3.0f);
    else if (u <= 4.0f / 6.0f) w = 6.0f * (2.0f / 3.0f - u);
    else if (u <= 5.0f / 6.0f) w = 6.0f * (u - 2.0f / 3.0f);
    else w = 6.0f * (1.0f - u);
    return (10.0f + 15.0f * w) * kSlotDegree;
}

std::uint8_t SlotVanishAlpha(float t) {
    if (!(t > 0.8f)) return 255;
    return static_cast<std::uint8_t>((1.0f - std::clamp((t - 0.8f) / 0.2f, 0.0f, 1.0f)) * 255.0f);
}

float SlotHopOffset(float t) {
    if (!(t >= 0.0f)) return 0.0f;
    // Goes to -45 by t = 0.2, where the second curve takes over at the same value and returns to 0
    // at t = 1.
    if (t <= 0.2f) return -EaseOutSine(0.0f, 45.0f, t / 0.2f);
    return EaseInSine(0.0f, 45.0f, (t - 0.2f) / 0.8f) - 45.0f;
}
