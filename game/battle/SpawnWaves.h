#pragma once
// Spawn waves and their spawn points: a wave releases the monsters of its scenario wave
// record at its spawn point over the record's duration and repeats as the record asks;
// the units carry the wave index so that their defeats count back to it. A spawn point
// is a place on the field the waves come from; destroying it stops its waves.
#include "engine/math/MathTypes.h"
#include "game/battle/UnitTimer.h"
#include "game/data/UnitKey.h"

#include <cstdint>

namespace Effect {
struct EffectHandle;
}

struct S_GROUP_ENTRY;

struct S_SPAWN_POINT {
    static constexpr std::uint32_t kLinks = 10;

    // Stops the effects at once and the looping sound before clearing the record.
    void Reset();
    // The point at the anchor (x, y, z) facing its angle in whole degrees (clamped to
    // 0..360, then into (-180, 180]); false for an index above 63.
    bool Setup(std::int32_t anchorIndex, std::int32_t kindValue, const Vector4& anchor, std::int32_t angleDegrees,
               std::int32_t valueWord);
    // 2 stops each linked wave that waits or spawns and may mark it finished.
    void SetState(std::int32_t newState);
    bool AddLinkedWave(std::int32_t wave);
    bool RemoveLinkedWave(std::int32_t wave);
    // 400 in front of the point along its direction.
    Vector4 GetFrontPoint() const;
    // The least time left over the waiting linked waves; 0 while one spawns; -1 none.
    float GetNextWaveTime() const;
    void StopEffects();
    // Once per battle step: the level by the next wave's time, the looping effects and
    // sound of kinds 0 and 1, and the guardian kept near.
    void Update(float seconds);

    std::int32_t index = -1;
    std::int32_t kind = -1;
    Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    float direction = 0.0f;
    std::uint32_t area = 160;
    std::uint32_t guardianSlot = 536;
    std::int32_t linkedWaves[kLinks] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::int32_t state = 0;
    std::int32_t value = 1;
    Effect::EffectHandle* effects[2] = {nullptr, nullptr};
    std::int32_t level = -1;
    std::int32_t previousLevel = -1;
    SUnitTimer levelTimer;
    std::uint32_t soundHandle = 0;

private:
    bool ShowsCues() const { return kind == 0 || kind == 1; }
    // Whether the level changed.
    bool UpdateLevel();
    void UpdateEffects(bool levelChanged);
    void UpdateSound();
    void CheckGuardian();
};

// One released item of a wave's spawn list.
struct SSpawnItem {
    CUnitKey key;
    std::int16_t value = 0;
    std::uint8_t groupMarker = 0;
    // Bit 0 marked, bit 1 from the scenario entry's flag.
    std::uint8_t flags = 0;
};

// What a wave hands its formation placement.
struct S_WAVE_PLACEMENT {
    static constexpr std::uint32_t kItems = 500;
    const SSpawnItem* items = nullptr;
    std::uint32_t count = 0;
    std::int32_t side = 1;
    std::int32_t waveIndex = -1;
};

struct S_SPAWN_WAVE {
    static constexpr std::uint32_t kItems = 500;
    static constexpr std::uint32_t kMonsterIds = 200;
    static constexpr std::int16_t kWaiting = 1 << 1;
    static constexpr std::int16_t kSpawning = 1 << 2;
    static constexpr std::int16_t kStopped = 1 << 3;
    static constexpr std::int16_t kFinished = 1 << 4;

    struct SStartRequest {
        std::int32_t delay = 0;
        std::int32_t word1 = -1;
        std::int32_t word2 = 1;
    };

    void ResetWave(std::int32_t waveIndex);
    bool StartWave(const SStartRequest& request);
    void RestartWave();
    void StopWave();
    void AddWaveDefeat();
    // Finished once stopped with every placed unit defeated.
    void UpdateWaveFinished();
    void UpdateWave(float seconds);
    bool IsRunning() const { return (flags & (kWaiting | kSpawning)) != 0; }
    bool IsWaveComplete() const { return released == listCount; }
    // While waiting, the delay left; 0 while spawning; -1 otherwise.
    float GetWaveTimeLeft() const;
    // (total - defeated) / total within 0..1; 0 for a total of 0.
    float GetWaveProgress() const;
    S_SPAWN_POINT* GetWaveSpawnPoint() const;
    // The items of one group entry: count items of its key, exactly the marked count of
    // them marked.
    void BuildGroupSpawnList(const S_GROUP_ENTRY& entry);

    std::int32_t index = -1;
    std::int16_t flags = 0;
    std::int32_t delay = 0;
    std::int32_t startWord1 = -1;
    std::int32_t startWord2 = 1;
    std::int32_t placed = 0;
    std::int32_t defeated = 0;
    SUnitTimer delayTimer;
    std::int32_t runs = 0;
    SUnitTimer pauseTimer;
    std::uint32_t released = 0;
    std::int32_t repeatMarked = 0;
    std::int32_t formationWords[2] = {0, 0};
    // The orders given to the wave, for the units it places later: a unit type to attack
    // (a key with a kind), a move position (x and z above 0), a hold, and whether they
    // persist.
    CUnitKey orderKey;
    Vector4 orderPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    std::uint8_t holdOrder = 0;
    std::uint8_t persistentOrder = 0;
    // Areas the battle events give the wave's units, for their AI records' two lists
    // (160 a free entry).
    std::uint32_t areaLists[2][8] = {{160, 160, 160, 160, 160, 160, 160, 160}, {160, 160, 160, 160, 160, 160, 160, 160}};
    SSpawnItem list[kItems];
    std::uint32_t listCount = 0;
    std::int32_t monsterTotals[kMonsterIds] = {};

private:
    void BuildLists();
    void SpawnStep();
};

// A unit of the wave was defeated: its wave's defeat count.
void OnWaveUnitDefeated(std::uint32_t wave);
// A spawner's two counters (the formation words of a wave, the squad's pair for a unit
// of a squad): counter B goes down by one for a unit of wave 0..63, else of squad 0..31.
void ReleaseSpawnerCounterB(std::int32_t wave, std::int32_t squad);
// Counter A (0) or B (1) by the same rule.
void ReleaseSpawnerCounter(std::int32_t wave, std::int32_t squad, std::uint32_t which);
// The actor of kind 75 the action layer creates for a unit coming out of the point,
// raised by block 1 word 11 and turned to the point's direction; nothing without the
// action system or a free actor id.
void QueueSpawnPointArrival(const S_SPAWN_POINT& point, const CUnitKey& key);
// The items spread in a ring round the wave's spawn point; the units spawned.
std::int32_t PlaceWaveUnits(const S_WAVE_PLACEMENT& block);
// The battle world's wave and spawn point of an index (null above 63 or without one).
S_SPAWN_WAVE* GetSpawnWave(std::uint32_t index);
S_SPAWN_POINT* GetSpawnPoint(std::uint32_t index);
void UpdateAllWaves(float seconds);
void UpdateAllSpawnPoints(float seconds);
bool IsAnyWaveRunning();

// A squad of the scenario (link record 0..31 and its monster group) placed at random
// points of its cell rectangle, the leader on the rectangle's edge its angle faces; a
// crowd group becomes crowds instead. The units spawned (crowds not counted).
std::int32_t PlaceSquad(std::int32_t squad);
