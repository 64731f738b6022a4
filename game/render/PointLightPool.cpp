#include "game/render/PointLightPool.h"

#include "source/system/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr float kTiny = 0.000011920929f;
constexpr float kFadeOut = 30.0f;

// A clock or cycle as a whole count; values from a damaged preset stay in range.
std::uint32_t WholeCount(float value) {
    if (!(value > 0.0f)) return 0;
    return value >= 4294967040.0f ? 4294967040u : static_cast<std::uint32_t>(value);
}

Vector4 Scaled(const Vector4& v, float s) { return Vector4{v.x * s, v.y * s, v.z * s, v.w * s}; }
} // namespace

CPointLightPool::CPointLightPool() {
    std::memset(m_records, 0, sizeof(m_records));
    std::memset(m_ring, 0, sizeof(m_ring));
}

void CPointLightPool::Init() {
    std::memset(m_records, 0, sizeof(m_records));
    m_free = m_head = 0;
    for (std::uint32_t i = 0; i < kLights; ++i) {
        m_records[i].intensityPreset = -1;
        m_records[i].visibleIndex = -1;
        PushFree(i);
    }
    m_live = 0;
    m_timeStep = 1.0f;
}

void CPointLightPool::PushFree(std::uint32_t index) {
    if (m_free >= kLights) return;
    m_ring[(m_head + m_free) % kLights] = index;
    ++m_free;
}

std::uint32_t CPointLightPool::Add(const Vector4& position, const Vector4& colour, const Vector4& third, float range,
                                   float ratio, float exponent, std::int32_t preset, std::uint32_t shadowFlag) {
    if (m_live >= kLights || m_free == 0) return kLights;
    const std::uint32_t index = m_ring[m_head];
    m_head = (m_head + 1) % kLights;
    --m_free;
    SPointLight& light = m_records[index];
    std::memset(&light, 0, sizeof(light));
    light.position = light.basePosition = light.anchor = position;
    light.colour = light.baseColour = colour;
    light.third = light.baseThird = third;
    const float reach = range * ratio;
    light.attenuation = Vector4{reach * reach, exponent + 1.0f, 1.0f, range * range};
    light.range = range;
    light.shadowFlag = shadowFlag;
    light.intensityPreset = preset;
    light.visibleIndex = -1;
    light.alive = true;
    ++m_live;
    return index;
}

void CPointLightPool::Release(std::uint32_t index, bool fade) {
    if (index >= kLights) return;
    SPointLight& light = m_records[index];
    if (fade) {
        light.clock = 0.0f;
        light.fadeOut = true;
        return;
    }
    // A light given back twice is not counted twice nor put twice into the ring.
    if (m_live == 0 || !light.alive) return;
    --m_live;
    std::memset(&light, 0, sizeof(light));
    light.intensityPreset = -1;
    light.visibleIndex = -1;
    PushFree(index);
}

void CPointLightPool::SetPosition(std::uint32_t index, const Vector4& position) {
    if (index < kLights) m_records[index].position = position;
}

void CPointLightPool::Animate(std::uint32_t index, float rise, float fall, float phaseStep, float minimumScale,
                              float jitter, std::uint32_t period) {
    if (index >= kLights) return;
    SPointLight& light = m_records[index];
    const float dt = m_timeStep;
    // The fade needs no cycle: a light without one still goes once released.
    if (light.fadeOut) {
        if (light.clock < kFadeOut) {
            light.colour = Scaled(light.baseColour, 1.0f - light.clock / kFadeOut);
            light.clock += dt;
        } else {
            light.remove = true;
        }
        return;
    }
    if (std::fabs(rise + fall) <= kTiny) return;
    // The clocks are small positive counts of sixtieths; the cycle is a whole number.
    const std::uint32_t cycle = WholeCount(rise + fall);
    const std::uint32_t at = WholeCount(light.clock + phaseStep);
    const float k = cycle != 0 ? static_cast<float>(at % cycle) : 0.0f;
    float s = rise >= k && rise > 0.0f ? k / rise : fall != 0.0f ? 1.0f - (k - rise) / fall : 1.0f;
    if (std::max(minimumScale, s) > 1.0f) {
        s = 1.0f;
    } else if (minimumScale > s) {
        s = minimumScale;
    }
    if (light.fadeIn > 0.0f) {
        s = s * light.clock2 / light.fadeIn;
        if (light.clock2 >= light.fadeIn) light.fadeIn = 0.0f;
    }
    light.colour = Scaled(light.baseColour, s);
    if (light.oneShot && light.clock >= rise + fall) light.remove = true;
    if (jitter > 0.0f && period != 0) {
        const std::uint32_t j = WholeCount(light.clock2) % period;
        const float f = j != 0 ? static_cast<float>(j) / static_cast<float>(period) : 1.0f;
        const Vector4 a = light.anchor;
        light.position = Vector4{a.x + (light.drift.x * jitter + light.basePosition.x - a.x) * f,
                                 a.y + (light.drift.y * jitter + light.basePosition.y - a.y) * f,
                                 a.z + (light.drift.z * jitter + light.basePosition.z - a.z) * f, a.w};
        if (j == 0) {
            light.drift = Vector4{static_cast<float>(RandomInt(3)) - 1.0f, static_cast<float>(RandomInt(3)) - 1.0f,
                                  static_cast<float>(RandomInt(3)) - 1.0f, 0.0f};
            light.anchor = light.position;
            if (light.clock2 >= static_cast<float>(period) * 100.0f) light.clock2 = 0.0f;
        }
    }
    light.clock2 += dt;
    light.clock += phaseStep + dt;
}

void CPointLightPool::RemoveFinished() {
    for (std::uint32_t i = 0; i < kLights; ++i)
        if (m_records[i].alive && m_records[i].remove) Release(i, false);
}
