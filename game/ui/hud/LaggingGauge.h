#pragma once
// The lagging gauges of the party panels and featured units: a loss shows at once in the
// front bar while the trail holds for 80 updates and then drains; a gain grows the front
// in at five times the drain speed. The divisor sets the drain speed.
#include <cstdint>

struct SLaggingGauge {
    std::int32_t previous = 0;
    std::int32_t last = 0;
    float lag = 0.0f;
    std::int32_t hold = 0;
    std::uint32_t draining = 0;
    float fill = -1.0f; // negative: not yet set
};
// The value and its maximum as a ratio, 0 when the maximum is below 1.
float GaugeRatio(std::int32_t value, std::int32_t maximum);
// The gauge starts over at the value (a new unit).
void RestartLaggingGauge(SLaggingGauge& gauge, std::int32_t value, float ratio);
// One update with the value and its maximum; answers the ratio. Without a fill (the
// enemy's gauge) the front bar is the ratio itself.
float StepLaggingGauge(SLaggingGauge& gauge, std::int32_t value, std::int32_t maximum, float divisor, bool hasFill);
// The trail to draw: the fill while a gain grows in under it.
float ShownGaugeLag(const SLaggingGauge& gauge, float ratio, bool hasFill);

