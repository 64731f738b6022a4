#pragma once
// The battle's attack points: eight entries the stage's acting points publish while they
// are shown (a marked spot with its value, place and heading) and free again when they are
// hidden. An entry is free while its state word is 0. A point of value 0 marks itself with
// an effect; one of value 1 carries a timer of a random length, drawn from the table's own
// sequence so that publishing a point never moves the battle's shared random sequence.
#include "engine/math/MathTypes.h"
#include "game/battle/UnitTimer.h"

#include <cstdint>

struct SBattlePoint {
    std::uint32_t state = 0; // 0 free, 1 registered
    std::int32_t value = -1;
    Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    float heading = 0.0f;
    // Value 1's timer; stopped for any other value.
    SUnitTimer timer;
};

class CBattlePointTable {
public:
    static constexpr std::uint32_t kCount = 8;
    static constexpr std::int32_t kMarkedValue = 0, kTimedValue = 1;
    // Value 1's timer runs for a length drawn from [kTimerShortest, kTimerLongest).
    static constexpr float kTimerShortest = 5.0f, kTimerLongest = 15.0f;

    // Every entry free and the sequence back to its seed.
    void Reset();
    // The first free entry; -1 when all eight are taken.
    std::int32_t FindFree() const;
    // Fills the entry (taken or not) with the point; false past the eight.
    bool Register(std::int32_t entry, std::int32_t value, const Vector4& position, float heading);
    // Frees the entry; nothing for one past the eight or already free.
    void Release(std::int32_t entry);
    // One battle step: the timers the real-time updater does not hold.
    void Update(float seconds);
    // Null past the eight.
    const SBattlePoint* Get(std::uint32_t entry) const { return entry < kCount ? &m_points[entry] : nullptr; }
    std::uint32_t CountTaken() const;

private:
    SBattlePoint m_points[kCount];
    std::uint32_t m_random = kSeed;
    static constexpr std::uint32_t kSeed = 0x1E7u;
};

// The running battle's table: each call reads the battle's
// pointer again, so without a battle nothing is found, registered or released.
std::int32_t FindFreeBattlePoint();
bool RegisterBattlePoint(std::int32_t entry, std::int32_t value, const Vector4& position, float heading);
void ReleaseBattlePoint(std::int32_t entry);
