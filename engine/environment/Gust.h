#pragma once
// The wind source of one view: a gust generator that lies calm, at random moments raises
// a gust of random strength along a half sine, holds it and lets it die at half the speed,
// while its direction follows a target. Beside it a timed gust record with explicit rise,
// hold and fall times, which the game does not use but both wind classes can follow.
//
// Every gust and timed record draws from one process-wide generator (seeded 12345 when
// the first of them is made or reset): they are all stepped from one thread.
#include "engine/core/Resource.h"
#include "engine/math/MathTypes.h"

#include <cmath>
#include <cstdint>

namespace fzgl {

class IMemoryAllocator;

constexpr float kWindPi = 3.14159265f;
constexpr float kWindTwoPi = 6.28318531f;

// x <- 69069 x + 1 (mod 2^32); a draw is (x >> 16) / 65535.
struct S_WIND_RANDOM {
    std::uint32_t state = 12345;
    bool seeded = false;
};
S_WIND_RANDOM& WindRandom();
// Seeds the generator with 12345 the first time only.
void SeedWindRandomOnce();
float DrawWindRandom();

// The direction's x, y, z scaled to length 1 when it has any.
void NormalizeWindDirection(Vector4* direction);
// (1 - f) a + f b on all four components, then the direction normalised.
void BlendWindDirection(Vector4* current, const Vector4& target, float f);

struct S_GUST_PARAM {
    float probability;
    float minPeak;
    float maxPeak;
    float holdLength;
    float followRate;
    float phaseSpeed;
};

class CGust : public CResource {
public:
    static CGust* Create(IMemoryAllocator* allocator);
    void Destroy() override;
    // Drops a reference; the last one destroys the object.
    void Release() {
        if (m_refCount && --m_refCount == 0) Destroy();
    }

    void SetParameters(const S_GUST_PARAM& parameters);
    void SetTargetDirection(const Vector4& direction) { m_targetDirection = direction; }
    void SetProbability(float p);
    // countdown = draw / p x 100 when p > 0, else 1.
    void RestartCountdown(float p);
    // Calm, countdown 100, the generator seeded when it never was.
    void Reset();
    void Update(float dt);

    IMemoryAllocator* m_allocator = nullptr;
    float m_probability = 0.0f;
    float m_minPeak = 0.0f;
    float m_maxPeak = 0.0f;
    float m_holdLength = 0.0f;
    float m_followRate = 0.0f;
    float m_phaseSpeed = 0.0f;
    Vector4 m_direction{0, 0, 0, 0};
    Vector4 m_targetDirection{0, 0, 0, 0};
    float m_strength = 0.0f;
    float m_peak = 0.0f;
    std::uint8_t m_active = 0;
    float m_countdown = 100.0f;
    float m_phase = 0.0f;
    float m_holdTimer = 0.0f;
    float m_lastStep = 0.0f;

private:
    void Step(float dt);
};

// The timed gust record: 0 calm, 1 rising, 2 holding, 3 falling.
struct S_GUST_CYCLE {
    float peakBase;
    float peakRange;
    float riseTime;
    float fallTime;
    float holdTime;
    float calmValue;
    float intervalBase;
    float intervalRange;
    float phase;
    float timer;
    float interval;
    float peak;
    float current;
    float lastStep;
    float blendTime;
    float blendTimer;
    float accumulated;
    Vector4 direction;
    Vector4 targetDirection;
    std::uint32_t state;
};

// The calm value is clamped into [0, peak base - range / 2].
void SetGustCycleParameters(S_GUST_CYCLE* cycle, float peakBase, float peakRange, float rise, float fall, float hold,
                            float calm, float intervalBase, float intervalRange);
void SetGustCycleDirection(S_GUST_CYCLE* cycle, const Vector4& direction, float blendTime);
// Everything zero, the generator seeded when it never was.
void ResetGustCycle(S_GUST_CYCLE* cycle);
void UpdateGustCycle(S_GUST_CYCLE* cycle, float dt, bool* started);
inline float GetGustCyclePeakMax(const S_GUST_CYCLE& c) { return c.peakBase + c.peakRange * 0.5f; }
inline float GetGustCyclePeakMin(const S_GUST_CYCLE& c) { return c.peakBase - c.peakRange * 0.5f; }

// Subtracts 2 pi while the phase is above `limit` (2 pi unless an offset lowers it). A
// phase no subtraction can bring down (infinite, or too large for a step to change it)
// starts again from 0 rather than looping for ever.
inline float WrapWindPhase(float phase, float limit = kWindTwoPi) {
    if (!std::isfinite(phase) || phase > 1.0e6f) return 0.0f;
    while (phase > limit) phase -= kWindTwoPi;
    return phase;
}

} // namespace fzgl
