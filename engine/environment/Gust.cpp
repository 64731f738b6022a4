/*
 * Simulates wind gusts in two forms: CGust, which starts gusts by chance after a countdown, and
 * S_GUST_CYCLE, which steps through calm, rise, hold and fall. Both shape strength with a raised
 * sine over a phase from 0 to 2 pi and ease their direction toward a target. They draw from one
 * shared random state, so the order in which gusts are stepped affects the values each one gets.
 */
#include "engine/environment/Gust.h"

#include "engine/environment/VegetationObject.h"
#include "engine/math/MathScalar.h"
#include "platform/Assert.h"

#include <atomic>
#include <cmath>

namespace fzgl {

namespace {
std::atomic<std::int32_t> g_gustsStepping{0};
} // namespace

S_WIND_RANDOM& WindRandom() {
    static S_WIND_RANDOM random;
    return random;
}

// Later calls leave the state alone, so creating or resetting another gust doesn't restart the
// sequence.
void SeedWindRandomOnce() {
    S_WIND_RANDOM& random = WindRandom();
    if (random.seeded) return;
    random.state = 12345;
    random.seeded = true;
}

// Uses the upper 16 bits of the state, giving 0 to 1 with both ends possible.
float DrawWindRandom() {
    S_WIND_RANDOM& random = WindRandom();
    random.state = random.state * 69069u + 1u;
    return static_cast<float>(random.state >> 16) / 65535.0f;
}

// A zero vector is left as it is, which avoids dividing by zero; w is not touched.
void NormalizeWindDirection(Vector4* d) {
    const float squared = d->x * d->x + d->y * d->y + d->z * d->z;
    if (squared <= 0.0f) return;
    const float inverse = 1.0f / std::sqrt(squared);
    d->x *= inverse;
    d->y *= inverse;
    d->z *= inverse;
}

void BlendWindDirection(Vector4* current, const Vector4& target, float f) {
    current->x = (1.0f - f) * current->x + f * target.x;
    current->y = (1.0f - f) * current->y + f * target.y;
    current->z = (1.0f - f) * current->z + f * target.z;
    current->w = (1.0f - f) * current->w + f * target.w;
    NormalizeWindDirection(current);
}

CGust* CGust::Create(IMemoryAllocator* allocator) {
    CGust* gust = NewVegetationObject<CGust>(allocator);
    if (gust) SeedWindRandomOnce();
    return gust;
}

void CGust::Destroy() { DeleteVegetationObject(this); }

void CGust::SetParameters(const S_GUST_PARAM& p) {
    m_probability = p.probability;
    m_minPeak = p.minPeak;
    m_maxPeak = p.maxPeak;
    m_holdLength = p.holdLength;
    m_followRate = p.followRate;
    m_phaseSpeed = p.phaseSpeed;
    RestartCountdown(m_probability);
}

void CGust::SetProbability(float p) {
    m_probability = p;
    RestartCountdown(p);
}

// A lower probability stretches the wait: a draw of 0.25 with p = 0.5 gives 50. Without a positive
// p the countdown is 1 and no number is drawn.
void CGust::RestartCountdown(float p) { m_countdown = p > 0.0f ? DrawWindRandom() / p * 100.0f : 1.0f; }

void CGust::Reset() {
    SeedWindRandomOnce();
    m_strength = 0.0f;
    m_peak = 0.0f;
    m_active = 0;
    m_countdown = 100.0f;
    m_phase = 0.0f;
    m_holdTimer = 0.0f;
    m_lastStep = 0.0f;
}

void CGust::Update(float dt) {
    // The generator is shared by every gust and unguarded: gusts may be stepped by one
    // thread and then another (a step handed between threads), never by two at once.
    const std::int32_t others = g_gustsStepping.fetch_add(1, std::memory_order_acq_rel);
    OVT_ASSERT(others == 0);
    (void)others;
    Step(dt);
    g_gustsStepping.fetch_sub(1, std::memory_order_acq_rel);
}

void CGust::Step(float dt) {
    m_lastStep = dt;
    if (m_active) {
        // Past pi the phase freezes near the crest until the hold timer reaches m_holdLength. That
        // timer advances by m_phaseSpeed * dt, so the hold length is in phase units, not time.
        if (m_phase > kWindPi && m_holdTimer < m_holdLength) {
            m_holdTimer += m_phaseSpeed * dt;
        } else {
            // The falling half runs at half speed, so it takes about twice as long as the rise.
            m_phase += m_phase > kWindPi ? m_phaseSpeed * dt * 0.5f : m_phaseSpeed * dt;
            if (m_phase > kWindTwoPi) {
                m_phase = 0.0f;
                m_holdTimer = 0.0f;
                m_active = 0;
            }
        }
        // Strength is 0 at phase 0, half the peak at pi / 2 and the full peak at pi.
        m_strength = (SinApprox(m_phase - kWindPi * 0.5f) + 1.0f) * 0.5f * m_peak;
    } else {
        m_countdown -= dt;
        if (m_countdown < 0.0f) {
            const float p = m_probability;
            // A failed draw leaves the countdown below zero, so the next step with positive dt
            // tries again. At p >= 1 the gust starts without using a draw.
            if (p >= 1.0f || (p > 0.0f && p > DrawWindRandom())) {
                m_active = 1;
                m_strength = 0.0f;
                m_phase = 0.0f;
                m_holdTimer = 0.0f;
                m_peak = DrawWindRandom() * (m_maxPeak - m_minPeak) + m_minPeak;
                m_countdown = p > 0.0f ? DrawWindRandom() / p * 100.0f : 1.0f;
            }
        }
    }
    float f = dt * m_followRate;
    // Limiting the factor to 0..1 keeps a long step from overshooting the target direction.
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    BlendWindDirection(&m_direction, m_targetDirection, f);
}

void SetGustCycleParameters(S_GUST_CYCLE* c, float peakBase, float peakRange, float rise, float fall, float hold,
                            float calm, float intervalBase, float intervalRange) {
    c->peakBase = peakBase;
    c->peakRange = peakRange;
    c->riseTime = rise;
    c->fallTime = fall;
    c->holdTime = hold;
    // Reads the peak base and range stored above, so those must be set first. Capping calm at the
    // lowest peak keeps a rise from running downwards.
    const float lowest = GetGustCyclePeakMin(*c);
    if (calm > lowest) calm = lowest;
    c->calmValue = calm < 0.0f ? 0.0f : calm;
    c->intervalBase = intervalBase;
    c->intervalRange = intervalRange;
}

void SetGustCycleDirection(S_GUST_CYCLE* c, const Vector4& direction, float blendTime) {
    c->targetDirection = Vector4{direction.x, direction.y, direction.z, 0.0f};
    NormalizeWindDirection(&c->targetDirection);
    if (blendTime <= 0.0f) {
        c->direction = c->targetDirection;
        c->blendTime = 0.0f;
        c->blendTimer = 0.0f;
    } else {
        c->blendTime = blendTime;
        c->blendTimer = 0.0f;
    }
}

void ResetGustCycle(S_GUST_CYCLE* c) {
    SeedWindRandomOnce();
    *c = S_GUST_CYCLE{};
}

namespace {

// A phase step over a span of time; a span of no length ends the half at once.
float GustCycleStep(float dt, float span) { return span > 0.0f ? dt * kWindPi / span : 2.0f * kWindTwoPi; }

} // namespace

void UpdateGustCycle(S_GUST_CYCLE* c, float dt, bool* started) {
    c->accumulated += dt;
    c->lastStep = dt;
    const float lowest = GetGustCyclePeakMin(*c), highest = GetGustCyclePeakMax(*c);
    // Parameters may have changed since the peak was drawn, so it is brought back into the present
    // range.
    c->peak = c->peak < lowest ? lowest : (c->peak > highest ? highest : c->peak);
    if (started) *started = false;
    switch (c->state) {
    case 0:
        c->current = c->calmValue;
        c->timer += dt;
        if (c->timer > c->interval) {
            const float r = DrawWindRandom();
            c->state = 1;
            c->phase = 0.0f;
            // A base of 10 and a range of 4 give peaks from 8 to 12.
            c->peak = (0.5f - r) * c->peakRange + c->peakBase;
            if (started) *started = true;
        }
        break;
    case 1:
        c->phase += GustCycleStep(dt, c->riseTime);
        if (c->phase > kWindPi) {
            // Pinned to pi so that the fall, which continues from this phase, starts exactly at
            // the crest.
            c->phase = kWindPi;
            c->timer = 0.0f;
            c->state = 2;
        }
        break;
    case 2:
        c->timer += dt;
        c->current = c->peak;
        if (c->timer > c->holdTime) {
            c->timer = 0.0f;
            c->state = 3;
        }
        break;
    default:
        c->phase += GustCycleStep(dt, c->fallTime);
        if (c->phase > kWindTwoPi) {
            const float r = DrawWindRandom();
            c->state = 0;
            c->phase = 0.0f;
            c->timer = 0.0f;
            // The next calm spell's length is drawn here, as the fall ends, and compared with the
            // timer in state 0.
            c->interval = (0.5f - r) * c->intervalRange + c->intervalBase;
        }
        break;
    }
    // With calm 2 and peak 10, phase pi / 2 gives (0 + 1) * 8 * 0.5 + 2 = 6.
    if (c->state == 1 || c->state == 3)
        c->current = (SinApprox(c->phase - kWindPi * 0.5f) + 1.0f) * (c->peak - c->calmValue) * 0.5f + c->calmValue;
    if (c->current < 0.0f) c->current = 0.0f;
    if (c->blendTime > 0.0f && c->blendTime > c->blendTimer) {
        c->blendTimer += dt;
        if (c->blendTimer > c->blendTime) c->blendTimer = c->blendTime;
        // The weight applies to the already blended direction, not to the starting one, so the
        // turn speeds up: a blend time of 4 with steps of 1 uses 0.25, 0.5, 0.75 and 1. The last
        // weight lands on the target.
        BlendWindDirection(&c->direction, c->targetDirection, c->blendTimer / c->blendTime);
    }
}

} // namespace fzgl
