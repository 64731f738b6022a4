/*
 * Turns gust state or a plain speed into the direction, strength, amplitude and phase that the
 * grass shader takes. Phase accumulates from its previous value using the step length the gust
 * last recorded, so step the gust first and update the wind once per step.
 */
#include "engine/environment/GrassWind.h"

#include "engine/environment/Gust.h"
#include "engine/environment/VegetationObject.h"

#include <cmath>

namespace fzgl {

// Multiplies how far the gust has risen by where its peak lies in the range. With peaks from 2 to
// 10, a peak of 6 and strength 3 give 0.5 * 0.5 = 0.25. The early returns avoid dividing by a
// vanishing peak or range.
float GrassGustIntensity(const CGust& gust) {
    if (gust.m_peak < 0.00001f) return 0.0f;
    const float span = gust.m_maxPeak - gust.m_minPeak;
    if (span < 0.00001f) return gust.m_strength / gust.m_peak;
    return (gust.m_peak - gust.m_minPeak) * (gust.m_strength / gust.m_peak) / span;
}

namespace grass {

CWind* CWind::Create(IMemoryAllocator* allocator) { return NewVegetationObject<CWind>(allocator); }

void CWind::Destroy() { DeleteVegetationObject(this); }

void CWind::UpdateFromGust(const CGust& gust) {
    const float t = GrassGustIntensity(gust);
    m_direction = gust.m_direction;
    m_strength = gust.m_strength;
    m_attribute.z = m_calmAmplitude + (m_gustAmplitude - m_calmAmplitude) * t;
    m_phase = WrapWindPhase(m_phase + (m_calmFrequency + (m_gustFrequency - m_calmFrequency) * t) * gust.m_lastStep / 30.0f);
}

void CWind::UpdateFromGustCycle(const S_GUST_CYCLE& cycle) {
    const float m = GetGustCyclePeakMax(cycle), c = cycle.current;
    float t = 0.0f, k = 0.0f;
    // Strong cycles also scale amplitude and frequency by k, at least 1: a current of 6 with a
    // maximum of 8 gives t = 0.75 and k = 3. A near-zero current leaves k at 0, so amplitude drops
    // to zero and the phase stands still.
    if (m > 0.0001f && c > 0.0001f) {
        t = c / m;
        k = c * 0.5f > 1.0f ? c * 0.5f : 1.0f;
    }
    m_direction = cycle.direction;
    m_strength = c;
    m_attribute.z = (m_calmAmplitude + (m_gustAmplitude - m_calmAmplitude) * t) * k;
    m_phase = WrapWindPhase(m_phase + (m_calmFrequency + (m_gustFrequency - m_calmFrequency) * t) * k * cycle.lastStep);
}

// Rebuilds the object in place; the allocator and reference count are carried over because
// existing holders still refer to it.
void CWind::Reset() {
    IMemoryAllocator* allocator = m_allocator;
    const std::uint32_t references = m_refCount;
    this->~CWind();
    new (this) CWind();
    m_allocator = allocator;
    m_refCount = references;
}

} // namespace grass

void UpdateGrassWindFromSpeed(S_GRASS_WIND* wind, float squaredSpeed, const Vector4& direction, float dt) {
    // A negative or NaN input counts as zero speed, keeping NaN out of the accumulated phases.
    const float v = std::sqrt(squaredSpeed > 0.0f ? squaredSpeed : 0.0f);
    wind->direction = direction;
    wind->power = v;
    wind->attribute.y = wind->attributeYSource;
    wind->attribute.z = v * wind->amplitudeRate;
    wind->phase = WrapWindPhase(wind->phase + v * wind->phaseRate * dt);
    wind->oscillationPhase = WrapWindPhase(wind->oscillationPhase + v * wind->oscillationRate * dt);
}

void ResetGrassWind(S_GRASS_WIND* wind) { *wind = S_GRASS_WIND{}; }

} // namespace fzgl
