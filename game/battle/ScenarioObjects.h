#pragma once
// The fixed-size object tables of a battle scenario file: where units stand, which
// arms and monster groups it uses, its cell links, spawn points, waves and a few
// tables of plain values. A scenario file is a packed container of 14 items; twelve of
// them fill these tables record by record, each record stored at the position its own
// first word names.
#include "engine/math/MathTypes.h"
#include "game/data/UnitKey.h"

#include <cstdint>

class CPackedContainer;

struct S_GROUP_ENTRY {
    CUnitKey key;
    std::int32_t count = 0;
    std::int32_t markedCount = 0;
    std::int16_t value = 0;
    std::int32_t flag = 1;
};

struct S_ARMS_ENTRY {
    std::int32_t index = -1;
    std::int32_t state = -1;
    std::int32_t armsId = -1;
};

struct S_PLACEMENT_RECORD {
    std::uint32_t unitSlot = 536;
    CUnitKey key;
    std::int32_t side = -1;
    Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    float direction = 0.0f;
    std::int32_t flag = 0;
    std::int32_t valueA = 0;
    std::int32_t valueB = 0;

    bool IsValidPlacement() const;
    void ResetPlacement() { *this = S_PLACEMENT_RECORD{}; }
};

struct S_MONSTER_GROUP {
    static constexpr std::uint32_t kEntries = 9;
    std::int32_t index = -1;
    std::int32_t value = -1;
    CUnitKey key;
    S_GROUP_ENTRY entries[kEntries];
};

struct S_LINK_RECORD {
    std::int32_t index = -1;
    std::int32_t target = -1;
    std::int32_t side = -1;
    std::uint8_t flag = 0;
    std::int32_t cellX0 = 0;
    std::int32_t cellZ0 = 0;
    std::int32_t cellX1 = 0;
    std::int32_t cellZ1 = 0;
    float angle = 0.0f;

    bool IsValidLink() const { return static_cast<std::uint32_t>(target) < 32 && static_cast<std::uint32_t>(side) < 2; }
};

struct S_SPAWN_POINT_RECORD {
    std::int32_t index = -1;
    std::int32_t state = -1;
    std::int32_t enabled = -1;
    std::int32_t value = 1;
    std::int32_t monsterId = -1;
    std::int32_t hpPercent = 100;
};

struct S_WAVE_RECORD {
    static constexpr std::uint32_t kEntries = 8;
    std::int32_t index = -1;
    std::int32_t spawnPoint = -1;
    std::int32_t value = -1;
    std::int32_t duration = 0;
    std::int32_t value4 = 200;
    // 0 in the file is one run; negative runs for ever.
    std::int32_t repeatCount = 1;
    std::int32_t pause = 0;
    S_GROUP_ENTRY entries[kEntries];
};

template <std::uint32_t N>
struct SScenarioWords {
    std::int32_t words[N];
    SScenarioWords() {
        for (std::int32_t& w : words) w = -1;
    }
};

struct S_SCENARIO_ROW11 {
    std::int32_t index = -1;
    std::int32_t a = -1;
    std::int32_t b = -1;
    std::uint64_t c = 0;
};

struct S_SCENARIO_OBJECTS {
    static constexpr std::uint32_t kItems = 14;

    S_ARMS_ENTRY arms[32];
    S_PLACEMENT_RECORD placements[64];
    S_MONSTER_GROUP groups[32];
    S_LINK_RECORD links[32];
    S_SPAWN_POINT_RECORD spawnPoints[64];
    SScenarioWords<4> table7[32];
    SScenarioWords<2> table9[32];
    SScenarioWords<3> table10[32];
    S_SCENARIO_ROW11 table11[32];
    SScenarioWords<4> table6[32];
    SScenarioWords<3> table12[32];
    S_WAVE_RECORD waves[64];
    std::uint8_t loaded = 0;

    // Table by table: a whole default record set would be a large temporary on the
    // loading thread's stack.
    void Reset();
};

// Fills the tables from a container of exactly 14 items; false (tables untouched)
// otherwise. A record counts only when it was read whole.
bool ReadScenarioObjects(S_SCENARIO_OBJECTS* objects, const CPackedContainer& container);
// The same over one item's bytes, for the readers taken one at a time.
void ReadScenarioItem(S_SCENARIO_OBJECTS* objects, std::uint32_t item, const std::uint8_t* bytes, std::uint32_t size);

// A file word times a unit, clamped, as the placement and link records convert them.
float ScenarioWordToCoordinate(std::int32_t word);
float ScenarioWordToDirection(std::int32_t word);
// 1 for the group's own valid key plus the count of each entry with a valid key.
std::uint32_t CountGroupUnits(const S_MONSTER_GROUP& group);
