/*
 * Steps the decaying oscillation, the shared-out amount and the sine curve of a camera shake. Each
 * function keeps its progress in the caller's struct and answers one step's value, so a caller
 * must invoke it once a step.
 */
#include "game/render/CameraShake.h"

#include "game/render/CameraMath.h"

#include <cmath>

namespace {

constexpr float kIdleAmplitude = kCameraEpsilon;

} // namespace

float SShakeOscillator::Step(float dt) {
    float delta = phase != 0 ? -amplitude : amplitude;
    // An amplitude of 1 with decay 0.5 and dt 1 gives +1, -1, +0.25, -0.25, since the shrunken
    // amplitude forces a return to zero here.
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

float ConsumeShare(SShakeShare* state, float step, float total) {
    if (state->remaining <= 0.0f) {
        *state = SShakeShare{};
        return 0.0f;
    }
    const float share = (step < state->remaining ? step : state->remaining) / state->remaining * total;
    state->remaining -= step;
    if (state->remaining <= 0.0f) *state = SShakeShare{};
    return share;
}

float StepSineEnvelope(SShakeEnvelope* state, float step) {
    const float progress = state->total > 0.0f ? (state->total - state->remaining) / state->total : 0.0f;
    state->remaining -= step;
    return std::sin(2.0f * kCameraPi * progress) * state->amplitude;
}
