#pragma once
// A view's camera shake: two decaying oscillators (pitch and yaw), a roll along a sine
// and a widening of the field of view along a triangle, started from a shake preset
// the scene director keeps. A weaker shake never replaces a stronger running one; each
// channel falls idle by itself.
#include <cstdint>

// Seven words: amplitudes in hundredths of a degree, decays in hundredths (a factor a
// frame), roll frames in frames.
struct SShakePreset {
    std::int16_t pitchAmplitude = 0;
    std::int16_t pitchDecay = 0;
    std::int16_t yawAmplitude = 0;
    std::int16_t yawDecay = 0;
    std::int16_t rollAmplitude = 0;
    std::int16_t rollFrames = 0;
    std::int16_t zoomAmplitude = 0;
};

struct SShakeOscillator {
    float decay = 0.0f;
    float amplitude = 0.0f; // radians
    float remaining = 0.0f;
    float offset = 0.0f; // the deltas handed out so far
    std::uint8_t phase = 0;

    // The delta of one step of dt frames; the closing delta returns the offset.
    float Step(float dt);
};

// What one step of the shake hands to the view: eye turns, roll and field of view.
struct SShakeStep {
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    float zoom = 0.0f; // degrees added to the field of view
};

class CCameraShake {
public:
    // Duration below 1: a decaying shake; 1 or more: that many frames at a constant
    // amplitude. Nothing without a preset.
    void Start(const SShakePreset* preset, float duration, float factor);
    bool IsShaking() const;
    // True while the pitch or yaw oscillator or the zoom ran (the roll does not count).
    bool Update(float dt, SShakeStep* out);
    void Clear() { *this = CCameraShake{}; }

    const SShakeOscillator& GetPitch() const { return m_pitch; }
    const SShakeOscillator& GetYaw() const { return m_yaw; }
    float GetZoomTotal() const { return m_zoomTotal; }
    float GetRollRemaining() const { return m_rollRemaining; }

private:
    SShakeOscillator m_pitch;
    SShakeOscillator m_yaw;
    float m_rollAmplitude = 0.0f;
    float m_rollTotal = 0.0f;
    float m_rollRemaining = 0.0f;
    float m_zoomTotal = 0.0f;
    float m_zoomRemaining = 0.0f;
    float m_zoomAmplitude = 0.0f;
};
