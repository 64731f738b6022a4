#pragma once
// Which of the 536 units and 316 actors get full treatment: once a battle step the
// kick snapshots the players, views, units and actors into the sorter's own tables and
// wakes the "SortArmyUnit" worker; the worker orders every entry by its 512-unit
// distance bucket to each player (a counting sort of 128 buckets: the order is by
// bucket, then by index), classifies it and hands out the budget; the next step's
// apply hands far actors back to the crowd and asks actors for near units, at most 31
// a step. The worker reads and writes only the sorter's tables.
#include "engine/math/MathTypes.h"
#include "source/system/ThreadObject.h"

#include <cstdint>

class CArmy;

// What full and reduced treatment mean for actors belongs to the crowd manager; until
// it answers, nothing is released and no actor is given.
class IArmyUnitSorterHooks {
public:
    static constexpr std::int32_t kNoActorFree = -2;
    virtual ~IArmyUnitSorterHooks() = default;
    virtual void ReleaseCrowdActor(std::uint32_t /*actorIndex*/) {}
    // The new actor index, -1 when the unit was skipped, kNoActorFree when none is left.
    virtual std::int32_t SpawnCrowdActor(CArmy& /*unit*/, const Vector4& /*position*/, float /*facing*/) { return -1; }
};

class CArmyUnitSorter {
public:
    static constexpr std::uint32_t kUnits = 536;
    static constexpr std::uint32_t kActors = 316;
    static constexpr std::uint32_t kBuckets = 128;
    static constexpr std::uint32_t kNoPart = 127;
    static constexpr std::uint32_t kMaxRequests = 31;
    static constexpr std::uint64_t kIdleBattleFlags = 0x0018017800D80000ull;

    // Result word bits.
    static constexpr std::int32_t kIndexMask = 0xFFF;
    static constexpr std::int32_t kInView = 0x1000;
    static constexpr std::int32_t kFull = 0x2000;
    static constexpr std::int32_t kReduced = 0x10000;
    static constexpr std::int32_t kUnitClasses[4] = {0x4000, 0x8000, 0x10000, 0x20000};
    static constexpr std::int32_t kActorClasses[4] = {0x20000, 0x40000, 0x80000, 0x100000};
    static constexpr std::int32_t kActorVeryNear = 0x200000;

    // Unit entry flags.
    static constexpr std::uint16_t kValid = 0x1;
    static constexpr std::uint16_t kActive = 0x2;
    static constexpr std::uint16_t kUnitFlag40 = 0x4;
    static constexpr std::uint16_t kPresent = 0x8;
    static constexpr std::uint16_t kNotPresent = 0x10;
    static constexpr std::uint16_t kPlayerControlled = 0x20;
    static constexpr std::uint16_t kOnScreen = 0x40;
    // Actor entry flags.
    static constexpr std::uint16_t kNoAttr7Or8 = 0x20;
    static constexpr std::uint16_t kNoAttr1 = 0x40;

    struct SUnitEntry {
        Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
        float facing = 0.0f;
        std::uint16_t slot = kUnits;
        std::uint16_t flags = 0;
        std::uint8_t noActorMode = 0;
    };
    struct SActorEntry {
        Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
        std::uint16_t actor = kActors;
        std::uint16_t unitSlot = kUnits;
        std::uint16_t flags = 0;
    };
    // The settings the budget reads, snapshotted at the kick.
    struct SBudgetSettings {
        bool setting190 = false;
        bool playerAttr14 = false;
        std::int32_t characterSetting = 3; // any other value than 0..2: every unit in view
    };

    CArmyUnitSorter();
    ~CArmyUnitSorter();
    CArmyUnitSorter(const CArmyUnitSorter&) = delete;
    CArmyUnitSorter& operator=(const CArmyUnitSorter&) = delete;

    // Numbers the entries and starts the worker; false when the thread cannot be made
    // (the sort then runs on the caller at the kick).
    bool Start();
    void Stop();
    void Reset();
    void Kick();
    void WaitIdle();
    void ApplyResults(IArmyUnitSorterHooks& hooks);
    void RefreshUnitEntry(CArmy& unit);

    // The worker's pass over the tables; public for the tests and the benchmark.
    void Sort();

    // Coordinates as the tables keep them: whole numbers through an unsigned 32-bit
    // conversion (made through 64 bits, so -5 becomes 2^32 - 5); false for a
    // non-finite value, which then takes no part.
    static bool ToTableCoordinate(float value, float* out);
    // The 512-unit bucket of a ground distance, rounded up, 126 at most.
    static std::uint32_t DistanceBucket(const Vector4& a, const Vector4& b);

    // The tables, for the kick's fill, the tests and the apply.
    SUnitEntry& UnitEntry(std::uint32_t i) { return m_units[i < kUnits ? i : 0]; }
    SActorEntry& ActorEntry(std::uint32_t i) { return m_actors[i < kActors ? i : 0]; }
    void SetPlayers(std::uint32_t count, const Vector4& first, const Vector4& second);
    void SetFrustum(std::uint32_t view, const float (&planes)[3][4]);
    void SetBudgetSettings(const SBudgetSettings& settings) { m_settings = settings; }
    const std::int32_t* GetUnitResults() const { return m_unitResults; }
    const std::int32_t* GetActorResults() const { return m_actorResults; }
    std::uint32_t GetLastRequestCount() const { return m_lastRequests; }
    std::uint32_t GetLastReleaseCount() const { return m_lastReleases; }

private:
    static std::uint32_t WorkerEntry(void* self);
    bool IsInView(std::uint32_t view, const Vector4& p, float margin) const;
    void FillActorEntry(std::uint32_t actor);
    std::uint32_t OrderByBucket(const std::uint8_t* buckets, std::uint32_t count, std::uint16_t* order) const;

    float m_frustums[2][3][4] = {};
    Vector4 m_players[2] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    SUnitEntry m_units[kUnits];
    SActorEntry m_actors[kActors];
    std::int32_t m_unitResults[kUnits + 1];
    std::int32_t m_actorResults[kActors + 1];
    std::uint32_t m_playerCount = 1;
    SBudgetSettings m_settings;
    // The worker's work area.
    std::uint8_t m_buckets[2][kUnits];
    std::uint16_t m_orders[2][kUnits];
    std::int32_t m_words[kUnits];
    std::int32_t m_unitWords[kUnits];
    CThreadObject m_worker;
    bool m_started = false;
    std::uint32_t m_lastRequests = 0;
    std::uint32_t m_lastReleases = 0;
};

// Where segments a0-a1 and b0-b1 cross in the ground plane: x and z of the crossing,
// y of a0, w 1; false when parallel or when the crossing lies outside either.
bool IntersectSegmentsXZ(const Vector4& a0, const Vector4& a1, const Vector4& b0, const Vector4& b1, Vector4* point);
