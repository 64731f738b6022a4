#pragma once
// The pieces a camera shake is made of: the preset record the scene director keeps,
// the decaying oscillator of the pitch and yaw channels, and the two small steps the
// roll and the modules that apply channels themselves share. The shake's state and its
// start and step live in the camera module base (every module can shake).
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

    // The delta of one step of dt frames; the closing delta returns the offset, so the
    // eye ends where it started.
    float Step(float dt);
};

// {amount, remaining, spare}: a quantity handed out over the remaining frames.
struct SShakeShare {
    float amount = 0.0f;
    float remaining = 0.0f;
    float spare = 0.0f;
};

// min(step, remaining) / remaining of the total; the share is used up (all three 0)
// once its frames have run.
float ConsumeShare(SShakeShare* state, float step, float total);
struct SShakeEnvelope {
    float amplitude = 0.0f;
    float total = 0.0f;
    float remaining = 0.0f;
};

// sin(2 pi x progress) x amplitude (no progress while total is not above 0), then
// remaining -= step.
float StepSineEnvelope(SShakeEnvelope* state, float step);
