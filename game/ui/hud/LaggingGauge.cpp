/*
 * Turns a value and its maximum into a front bar and a trailing bar, one update at a time.
 * StepLaggingGauge keeps its state in the caller's SLaggingGauge, and ShownGaugeLag picks the
 * trail to draw afterwards from that state and the ratio the step returned.
 */
#include "game/ui/hud/LaggingGauge.h"

#include "game/ui/Curves2D.h"
#include "source/system/FrameStep.h"

#include <algorithm>

namespace {

constexpr std::int32_t kGaugeLagHold = 80;

} // namespace

float GaugeRatio(std::int32_t value, std::int32_t maximum) {
    return maximum < 1 ? 0.0f : static_cast<float>(value) / static_cast<float>(maximum);
}

void RestartLaggingGauge(SLaggingGauge& g, std::int32_t value, float ratio) {
    g.previous = g.last = value;
    g.lag = g.fill = ratio;
    g.hold = 0;
    g.draining = 0;
}

float StepLaggingGauge(SLaggingGauge& g, std::int32_t value, std::int32_t maximum, float divisor, bool hasFill) {
    const float ratio = GaugeRatio(value, maximum);
    float step = StepFraction(maximum, divisor);
    if (hasFill) {
        if (g.fill < 0.0f) {
            g.fill = ratio;
        } else if (ratio > g.fill) {
            g.fill += 5.0f * step;
        }
        g.fill = std::min(g.fill, ratio);
    }
    if (g.hold > 0) {
        g.hold = std::max(g.hold - static_cast<std::int32_t>(GetFrameStep()), 0);
        if (g.hold > 0) step = 0.0f;
    }
    if (value == g.last || g.draining) {
        g.lag -= step;
        if (g.lag <= ratio) {
            g.lag = hasFill ? std::min(ratio, g.fill) : ratio;
            g.draining = 0;
            g.previous = value;
        }
    } else {
        // A loss from 100 to 80 of 100 puts the trail at 1.0, holds it for 80 and then drains it
        // to 0.8. Further changes during the drain only move its goal, without a new hold.
        g.last = value;
        g.lag = GaugeRatio(g.previous, maximum);
        g.hold = kGaugeLagHold;
        g.draining = 1;
        g.previous = value;
    }
    return ratio;
}

float ShownGaugeLag(const SLaggingGauge& g, float ratio, bool hasFill) {
    if (hasFill && ratio > g.fill && !(g.lag > g.fill)) return g.fill;
    return g.lag;
}

