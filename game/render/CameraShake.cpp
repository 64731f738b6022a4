#include "game/render/CameraShake.h"

#include "source/system/Random.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kIdleAmplitude = 1.1920929e-5f;

void StartOscillator(SShakeOscillator& o, std::int16_t amplitude, std::int16_t decay, float duration, float k) {
    const float a = static_cast<float>(amplitude) * k;
    if (o.amplitude > a) return;
    o.amplitude = a;
    o.decay = duration < 1.0f ? static_cast<float>(decay) / 100.0f : 1.0f;
    o.remaining = duration;
    o.phase = RandomChance(50) ? 1 : 0;
}

} // namespace

float SShakeOscillator::Step(float dt) {
    float delta = phase != 0 ? -amplitude : amplitude;
    if (std::fabs(offset) > amplitude) delta = -offset;
    if (decay >= 1.0f) remaining -= dt;
    phase = phase != 0 ? 0 : 1;
    amplitude *= std::pow(decay, dt);
    if (std::fabs(amplitude) <= kIdleAmplitude || remaining < 0.0f) {
        delta = -offset;
        *this = SShakeOscillator{};
        return delta;
    }
    offset += delta;
    return delta;
}

void CCameraShake::Start(const SShakePreset* preset, float duration, float factor) {
    if (preset == nullptr) return;
    const float k = factor * (kPi / 180.0f) / 100.0f;
    StartOscillator(m_pitch, preset->pitchAmplitude, preset->pitchDecay, duration, k);
    StartOscillator(m_yaw, preset->yawAmplitude, preset->yawDecay, duration, k);
    const float roll = static_cast<float>(preset->rollAmplitude) * k;
    if (m_rollAmplitude <= roll) {
        m_rollAmplitude = roll;
        m_rollTotal = m_rollRemaining = static_cast<float>(preset->rollFrames);
    }
    if (m_zoomTotal <= 0.0f) {
        m_zoomTotal = m_zoomRemaining = duration;
        m_zoomAmplitude = static_cast<float>(preset->zoomAmplitude) * k;
    }
}

bool CCameraShake::IsShaking() const {
    return m_pitch.amplitude > 0.0f || m_yaw.amplitude > 0.0f || m_rollRemaining > 0.0f || m_zoomTotal > 0.0f;
}

bool CCameraShake::Update(float dt, SShakeStep* out) {
    SShakeStep step;
    bool ran = false;
    if (m_pitch.amplitude > 0.0f) {
        step.pitch = m_pitch.Step(dt);
        ran = true;
    }
    if (m_yaw.amplitude > 0.0f) {
        step.yaw = m_yaw.Step(dt);
        ran = true;
    }
    if (m_rollRemaining > 0.0f) {
        const float t = m_rollTotal > 0.0f ? (m_rollTotal - m_rollRemaining) / m_rollTotal : 0.0f;
        m_rollRemaining -= dt;
        step.roll = std::sin(2.0f * kPi * t) * m_rollAmplitude;
    } else {
        m_rollAmplitude = m_rollTotal = m_rollRemaining = 0.0f;
    }
    if (m_zoomTotal > 0.0f) {
        const float progress = 1.0f - m_zoomRemaining / m_zoomTotal;
        step.zoom = (progress <= 0.5f ? 2.0f * progress : 2.0f - 2.0f * progress) * m_zoomAmplitude;
        m_zoomRemaining -= dt;
        if (m_zoomRemaining <= 0.0f) m_zoomTotal = m_zoomRemaining = m_zoomAmplitude = 0.0f;
        ran = true;
    }
    if (out != nullptr) *out = step;
    return ran;
}
