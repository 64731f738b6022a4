/*
 * Turns a target or a velocity into a displacement for each update, and counts frames down. The
 * move and turn types measure what is left from the current value passed in and return the
 * fraction step / remaining of it, while the velocity type never looks at the position. Owners
 * call Start, then Advance once per update, and apply the result themselves; a finished or Reset
 * object yields zero.
 */
#include "game/action/ActorInterpolators.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/math/Math.h"
#include "game/action/ActorAngles.h"

namespace {

// Lies outside the wrapped range (-pi, pi], which tells it from an ordinary target.
constexpr float kInterpNoAngle = 6.2831855f;

}  // namespace

void MoveInterpolator::Reset() {
    target[0] = target[1] = target[2] = 0.0f;
    remaining = -1.0f;
}

void MoveInterpolator::Start(float frames, const Vector4* destination) {
    target[0] = destination->x;
    target[1] = destination->y;
    target[2] = destination->z;
    remaining = frames;
}

void MoveInterpolator::Advance(Vector4* delta, const Vector4* current, float step) {
    *delta = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    if (remaining <= 0.0f) return;
    const float dt = std::min(step, remaining);
    // With 10 units to go in 4 frames and step 1, the fractions are 1/4, 1/3, 1/2 and 1, each
    // moving 2.5. The cap on dt keeps the last one at 1, so a long step does not overshoot.
    const float f = dt / remaining;
    const Vector4 c = *current;
    *delta = Vector4{(target[0] - c.x) * f, (target[1] - c.y) * f, (target[2] - c.z) * f, (1.0f - c.w) * f};
    remaining -= dt;
    if (remaining <= 0.0f) Reset();
}

void VelocityMover::Reset() {
    velocity[0] = velocity[1] = velocity[2] = 0.0f;
    remaining = -1.0f;
    braking[0] = braking[1] = braking[2] = 0.0f;
    braking[3] = 1.0f;
}

void VelocityMover::Start(float frames, const Vector4* perFrame, const Vector4* brakingPerAdvance) {
    velocity[0] = perFrame->x;
    velocity[1] = perFrame->y;
    velocity[2] = perFrame->z;
    remaining = frames;
    const Vector4 b = brakingPerAdvance != nullptr ? *brakingPerAdvance : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    braking[0] = b.x;
    braking[1] = b.y;
    braking[2] = b.z;
    braking[3] = b.w;
}

void VelocityMover::Advance(Vector4* delta, float step) {
    *delta = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    // Braking down to a standstill ends the movement even with frames left.
    if (remaining <= 0.0f || (velocity[0] == 0.0f && velocity[1] == 0.0f && velocity[2] == 0.0f)) {
        Reset();
        return;
    }
    *delta = Vector4{velocity[0] * step, velocity[1] * step, velocity[2] * step, step};
    remaining -= std::min(step, remaining);
    for (int axis = 0; axis < 3; ++axis) {
        const float v = velocity[axis];
        // Braking comes after the displacement, so the first update moves at full speed. Stopping
        // at 0 keeps it from reversing the motion: velocity -3 with braking 1 goes -3, -2, -1, 0.
        const float magnitude = std::max(std::fabs(v) - braking[axis], 0.0f);
        velocity[axis] = v < 0.0f ? -magnitude : magnitude;
    }
}

void TurnInterpolator::Reset() {
    remaining = -1.0f;
    target = kInterpNoAngle;
}

void TurnInterpolator::Start(float frames, float angle) {
    remaining = frames;
    target = WrapAngle(angle);
}

float TurnInterpolator::Advance(float current, float step) {
    if (remaining <= 0.0f) return 0.0f;
    // Wrapping the difference picks the short way: from 3 to -3 the raw -6 becomes about 0.28.
    const float d = WrapAngle(target - current);
    const float dt = std::min(step, remaining);
    const float result = dt * d / remaining;
    remaining -= dt;
    if (remaining <= 0.0f) Reset();
    return result;
}

void CountdownTimer::Reset() { frames = 0.0f; }

// True means expired, and it stays true on later calls until frames is set again.
bool CountdownTimer::Advance(float step) {
    if (!(frames > 0.0f)) return true;
    frames -= step;
    // The small margin absorbs rounding left by fractional steps, which could otherwise cost one
    // more update.
    if (frames <= 1e-5f) {
        frames = 0.0f;
        return true;
    }
    return false;
}

void UnitCountdownSet::Clear() {
    std::memset(mask, 0, sizeof mask);
    std::memset(frames, 0, sizeof frames);
}

void UnitCountdownSet::Set(std::int32_t slot, std::uint8_t frameCount) {
    // The counter array ends at the last unit slot although the mask has room for more.
    if (slot < 0 || slot >= kSlots) return;
    // Slot 37 is bit 5 of word 1. Setting a slot again replaces its count.
    mask[slot >> 5] |= 1u << (slot & 31);
    frames[slot] = frameCount;
}

bool UnitCountdownSet::Has(std::int32_t slot) const {
    if (slot < 0 || slot >= kSlots) return false;
    return (mask[slot >> 5] >> (slot & 31)) & 1u;
}

void UnitCountdownSet::Advance(float step, bool clearAll) {
    if (clearAll) {
        Clear();
        return;
    }
    const std::int32_t rounded = std::clamp(FloatToInt32Clamped(step + 0.5f), 0, 255);
    const auto d = static_cast<std::uint8_t>(rounded);
    for (std::int32_t slot = 0; slot < kSlots; ++slot) {
        if (frames[slot] == kForever) continue;
        // A counter that reaches 0 keeps its bit until the next counted step: 3 frames at step 1
        // go 2, 1, 0, and the fourth advance frees the slot. A step rounded to 0 frees nothing.
        if (frames[slot] < d) {
            mask[slot >> 5] &= ~(1u << (slot & 31));
            frames[slot] = 0;
        } else {
            frames[slot] = static_cast<std::uint8_t>(frames[slot] - d);
        }
    }
}
