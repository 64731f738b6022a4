#pragma once
// Value types that spread a movement or a turn over a number of frames and count
// frames down. Their owners embed them and advance them once per update with the
// owner's frame step; nothing here allocates or locks. Times are frames.
#include <cstdint>

struct Vector4;

// Each advance moves a fraction of what is left, so the owner arrives exactly when
// the time runs out even when something else moved it meanwhile.
struct MoveInterpolator {
    float target[3];
    float remaining; // -1 when idle

    void Reset();
    void Start(float frames, const Vector4* destination);
    // The displacement for this update (w carries the same fraction of 1 - current.w).
    void Advance(Vector4* delta, const Vector4* current, float step);
};

// Constant velocity with a braking amount taken off each component's magnitude once
// per advance, whatever the step.
struct VelocityMover {
    float velocity[3];
    float remaining; // -1 when idle
    float braking[4];

    void Reset();
    // Null braking gives (0, 0, 0, 1): no braking.
    void Start(float frames, const Vector4* perFrame, const Vector4* brakingPerAdvance);
    void Advance(Vector4* delta, float step);
};

struct TurnInterpolator {
    float remaining; // -1 when idle
    float target;    // 2 pi: no target

    void Reset();
    void Start(float frames, float angle);
    // The angle to add this update; the turn goes the short way round.
    float Advance(float current, float step);
};

struct CountdownTimer {
    float frames; // 0: expired

    void Reset();
    bool Advance(float step);
};

// Remembers units for a number of frames: bit n of the mask for unit slot n.
struct UnitCountdownSet {
    static constexpr std::int32_t kSlots = 316;
    static constexpr std::uint8_t kForever = 255;

    std::uint32_t mask[10];
    std::uint8_t frames[kSlots];

    void Clear();
    // Slots outside 0..315 are ignored.
    void Set(std::int32_t slot, std::uint8_t frameCount);
    bool Has(std::int32_t slot) const;
    // Counts whole frames: the step rounded to the nearest.
    void Advance(float step, bool clearAll);
};
static_assert(sizeof(UnitCountdownSet) == 356, "the hit record attack objects share is copied whole");

// The bits and their counters go together: copied bits with fresh counters would free
// the source's victims at the copy's first closing step.
inline void CopyHitInfo(UnitCountdownSet* destination, const UnitCountdownSet* source) { *destination = *source; }
