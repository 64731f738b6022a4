/*
 * Turns a gust, a gust cycle or a plain speed into the bend, sway, leaf amplitudes and phases that
 * the tree shaders read. CWind's two update methods reduce their source to an intensity, an
 * amplitude factor and a time step, then share Step; the plain record has its own, simpler update.
 * In both, sway is taken from the output phases of the previous step, after which the running
 * phases advance and are wrapped into new output phases. The running phases carry over between
 * steps, so each update must run once per step.
 */
#include "engine/environment/TreeWind.h"

#include "engine/environment/Gust.h"
#include "engine/environment/VegetationObject.h"
#include "engine/math/MathScalar.h"
#include "engine/shader/SceneInputs.h"

#include <cmath>

namespace fzgl {

namespace {

float TreeLerp(float a, float b, float t) { return a + (b - a) * t; }

// Target - eye, x, y, z to length 1; false when the camera looks at its own position.
bool LeafCardDirection(const S_CAMERA& camera, Vector4* out) {
    // Only x, y and z are normalized; w stays the plain difference.
    Vector4 d{camera.target.x - camera.eye.x, camera.target.y - camera.eye.y, camera.target.z - camera.eye.z,
              camera.target.w - camera.eye.w};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Written negated so that a NaN length fails too. The output is untouched on failure, which
    // leaves the caller's earlier direction in force.
    if (!(length > 0.0f)) return false;
    d.x /= length;
    d.y /= length;
    d.z /= length;
    *out = d;
    return true;
}

} // namespace

float TreeGustIntensity(const CGust& gust) {
    const float span = gust.m_maxPeak - gust.m_minPeak;
    // With peaks from 2 to 6, a peak of 5 gives 0.75; a strength of 2.5, half that peak, then
    // gives 0.375. The span test avoids dividing by a tiny range.
    const float r = span > 0.0999f ? (gust.m_peak - gust.m_minPeak) / span : 0.0f;
    return gust.m_peak > 0.0f ? r * (gust.m_strength / gust.m_peak) : 0.0f;
}

void WrapTreePhases(float phases[4], float outputPhases[4], float offset) {
    // An offset is a fraction of one turn.
    offset = offset < 0.0f ? 0.0f : (offset > 1.0f ? 1.0f : offset);
    for (int i = 0; i < 4; ++i) {
        // With offset 0.25 the limit is 0.75 turn, about 4.71: a phase of 5.0 wraps to -1.28 and
        // is output as 0.29. Lowering the limit by the offset keeps the shifted output from
        // passing 2 pi.
        phases[i] = WrapWindPhase(phases[i], (1.0f - offset) * kWindTwoPi);
        outputPhases[i] = phases[i] + offset * kWindTwoPi;
    }
}

namespace tree {

CWind* CWind::Create(IMemoryAllocator* allocator) { return NewVegetationObject<CWind>(allocator); }

void CWind::Destroy() { DeleteVegetationObject(this); }

void CWind::Step(const Vector4& direction, float strength, float t, float k, float dt, const S_CAMERA* camera) {
    const S_TREE_WIND_PARAM& p = m_parameters;
    const float s1 = p.scale * 0.01f * p.bendFactor, s10 = p.scale * 0.1f;
    m_direction = direction;
    m_strength = strength;
    const float bend = TreeLerp(p.bendCalm, p.bendGust, t) * s1 * k;
    const float sway = SinApprox(m_outputPhases[0]) * s1 * TreeLerp(p.swayCalm, p.swayGust, t) * k;
    // The frequency is multiplied by dt alone, so it counts radians; the plain record's
    // frequencies count turns.
    m_phases[0] += TreeLerp(p.swayFrequencyCalm, p.swayFrequencyGust, t) * dt;
    float amplitude[3];
    for (int i = 0; i < 3; ++i) {
        const S_TREE_WIND_PARAM::Layer& layer = p.layers[i];
        amplitude[i] = TreeLerp(layer.amplitudeCalm, layer.amplitudeGust, t) * s10 * layer.factor * k;
        m_phases[i + 1] += TreeLerp(layer.frequencyCalm, layer.frequencyGust, t) * dt;
    }
    if (camera) LeafCardDirection(*camera, &m_leafCardDirection);
    WrapPhases();
    m_attribute1 = Vector4{bend, sway, amplitude[0], 0.0f};
    m_attribute2 = Vector4{amplitude[1], amplitude[2], 0.0f, 0.0f};
}

void CWind::UpdateFromGust(const CGust& gust, const S_CAMERA* camera) {
    // The amplitude factor is 1 here, so the gust acts through the intensity alone.
    Step(gust.m_direction, gust.m_strength, TreeGustIntensity(gust), 1.0f, gust.m_lastStep / 30.0f, camera);
}

void CWind::UpdateFromGustCycle(const S_GUST_CYCLE& cycle, const S_CAMERA* camera) {
    const float m = GetGustCyclePeakMax(cycle), c = cycle.current;
    float t = 0.0f, k = 0.0f;
    if (m > 0.0001f && c > 0.0001f) {
        t = c / m > 1.0f ? 1.0f : c / m;
        // A maximum of 8 and a current value of 6 give t = 0.75 and k = 3; below 2, k stays at 1.
        // In a calm both remain 0, so the amplitudes vanish and the phases stand still, since k
        // also scales the time step.
        k = c * 0.5f > 1.0f ? c * 0.5f : 1.0f;
    }
    Step(cycle.direction, c, t, k, k * cycle.lastStep, camera);
}

void CWind::WrapPhases() { WrapTreePhases(m_phases, m_outputPhases, m_phaseOffset); }

void CWind::Reset() {
    IMemoryAllocator* allocator = m_allocator;
    const std::uint32_t references = m_refCount;
    const S_TREE_WIND_PARAM parameters = m_parameters;
    // Rebuilding in place keeps holders' pointers valid. The allocator and reference count must
    // survive for the final Release, and the parameters are kept as well; the phase offset returns
    // to 0.
    this->~CWind();
    new (this) CWind();
    m_allocator = allocator;
    m_refCount = references;
    m_parameters = parameters;
}

} // namespace tree

void SetTreeWindParameters(S_TREE_WIND* wind, const float v[11]) {
    wind->scale = v[0];
    wind->boxOffset = v[1];
    wind->heightOffset = v[2];
    for (int i = 0; i < 4; ++i) wind->layers[i] = S_TREE_WIND::Layer{v[3 + 2 * i], v[4 + 2 * i]};
}

void UpdateTreeWindFromSpeed(S_TREE_WIND* wind, float squaredSpeed, const Vector4& direction, float dt,
                             const S_CAMERA* camera) {
    const float v = std::sqrt(squaredSpeed > 0.0f ? squaredSpeed : 0.0f);
    wind->direction = direction;
    wind->power = squaredSpeed;
    // A squared speed of 9 gives v = 3; with scale 2 and factor 0.5 the amplitude is 3. Phases
    // advance with v too, so faster wind also shakes quicker.
    const float a = v * wind->scale;
    float amplitude[4];
    for (int i = 0; i < 4; ++i) {
        amplitude[i] = a * wind->layers[i].factor;
        wind->phases[i] += dt * kWindTwoPi * v * wind->layers[i].frequency;
    }
    // Layer 0 plays the trunk: its amplitude bends, and sways by its phase.
    const float sway = SinApprox(wind->outputPhases[0]) * amplitude[0];
    // The fallback without a usable camera is the wind's direction, whereas CWind keeps its last
    // leaf-card direction.
    Vector4 leaf = direction;
    NormalizeWindDirection(&leaf);
    if (camera) LeafCardDirection(*camera, &leaf);
    wind->leafCardDirection = leaf;
    WrapTreeWindPhases(wind);
    wind->attribute1 = Vector4{amplitude[0], sway, amplitude[1], 0.0f};
    wind->attribute2 = Vector4{amplitude[2], amplitude[3], 0.0f, 0.0f};
}

void WrapTreeWindPhases(S_TREE_WIND* wind) { WrapTreePhases(wind->phases, wind->outputPhases, wind->phaseOffset); }

// Clears scale and layers too, unlike CWind::Reset, so SetTreeWindParameters must be called again
// before the trees move.
void ResetTreeWind(S_TREE_WIND* wind) { *wind = S_TREE_WIND{}; }

} // namespace fzgl
