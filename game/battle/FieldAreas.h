#pragma once
// The field's areas, the nodes of its route graph: each knows its centre, up to eight
// linked neighbours with a link state per direction and passage class, and route-cost
// tables per passage class. Loaded from a stage's area table and link table, together
// with the 128 x 128 cell records that name each cell's one or two areas.
#include "engine/math/MathTypes.h"
#include "game/battle/FieldGrid.h"

#include <atomic>
#include <cstdint>

struct S_AREA_LINK {
    static constexpr std::uint32_t kClasses = 4;
    std::uint8_t neighbour = field::kNoArea;
    std::uint8_t weight = 0;
    std::uint8_t stateA[kClasses] = {};
    std::uint8_t stateB[kClasses] = {};
    std::uint8_t baseA[kClasses] = {};
    std::uint8_t baseB[kClasses] = {};
};

struct S_BATTLE_AREA {
    static constexpr std::uint32_t kLinks = 8;
    static constexpr std::uint32_t kNoLink = 8;
    static constexpr std::uint32_t kClasses = 4;
    static constexpr std::uint32_t kAreas = 160;
    static constexpr std::uint16_t kNoCost = 65535;

    // The bytes every lookup reads come first: with 160 records of some 4 KB each, the
    // state test then touches one line per area.
    std::int8_t state = 6;
    std::uint8_t kind = 0;
    std::uint8_t mark = 4;
    std::uint8_t override = 2;
    std::uint8_t counter = 0;
    std::uint8_t stageByte = 255;
    std::uint8_t smallValues[4] = {2, 0, 60, 0};
    // Whether a side holds the area, and which (0 or 1).
    std::uint8_t held = 0;
    std::uint8_t holdingSide = 0;
    // A value the battle's rules leave on the area for its readers.
    std::uint16_t scriptValue = 0;
    Vector4 centre = {0.0f, 0.0f, 0.0f, 1.0f};
    S_AREA_LINK links[kLinks];
    // The area's cells (row * 128 + column), a run of the battle's shared cell pool.
    const std::uint16_t* entries = nullptr;
    std::uint32_t entryCount = 0;
    std::uint16_t defaultEntry = 0;
    std::uint16_t liveCosts[kClasses][kAreas];
    std::uint16_t snapshotCosts[kClasses][kAreas];
    std::uint16_t hopCounts[kClasses][kAreas];

    S_BATTLE_AREA();
    void Reset();
    bool IsValid() const { return state < 6; }
    void AddCounter(std::int32_t amount);
    // Writes only while the counter is not 0; reads 2 while it is.
    void SetOverride(std::uint8_t value) {
        if (counter != 0) override = value;
    }
    std::uint8_t GetOverride() const { return counter == 0 ? 2 : override; }
    std::uint16_t GetHopCount(std::uint32_t passageClass, std::uint32_t destination) const;
    void SetHopCount(std::uint32_t passageClass, std::uint32_t destination, std::uint16_t value);
    std::uint16_t GetLiveRouteCost(std::uint32_t passageClass, std::uint32_t destination) const;
    void SetLiveRouteCost(std::uint32_t passageClass, std::uint32_t destination, std::uint16_t value);
    void SnapshotRouteCosts();
    // The first listed cell, else the default, as (column, row).
    void GetFirstEntry(std::uint32_t* column, std::uint32_t* row) const;
};

// A route cost read or written where another thread may write or read it (the AI
// worker fills the tables while other threads read them): whole 16-bit values, no
// order beyond the route table's own flags.
inline std::uint16_t LoadRouteCost(const std::uint16_t& cost) {
    return std::atomic_ref<std::uint16_t>(const_cast<std::uint16_t&>(cost)).load(std::memory_order_relaxed);
}
inline void StoreRouteCost(std::uint16_t& cost, std::uint16_t value) {
    std::atomic_ref<std::uint16_t>(cost).store(value, std::memory_order_relaxed);
}

// The field's cell records and areas, as the battle world holds them.
struct SFieldTables {
    SFieldCell* cells;           // 128 x 128, x-major
    S_BATTLE_AREA* areas;        // 160
};

void ResetFieldCell(SFieldCell* cell);
// The stage's 128 x 128 records of 11 bytes, outer loop first, transposed into the
// x-major table; bytes 12..17 become 60. False (cells untouched) for a short item.
bool LoadCells(SFieldCell* cells, const std::uint8_t* data, std::uint32_t size);
// 160 records of 5 bytes; false (areas untouched) for a short item.
bool LoadAreas(S_BATTLE_AREA* areas, const std::uint8_t* data, std::uint32_t size);
// 160 x 8 records of 9 bytes; false (links untouched) for a short item.
bool LoadAreaLinks(S_BATTLE_AREA* areas, const std::uint8_t* data, std::uint32_t size);
// Current states from the base states, switchable (1) becoming open (2).
void ResetAreaLinkStates(S_BATTLE_AREA* areas);

// The area under a position inside the field (y unbounded above), of a valid state;
// 160 otherwise.
std::uint32_t GetAreaIndexAt(const SFieldTables& field, const Vector4& position, bool allowLayerTest);
// The area of the cell column at (x, z), looked at from high above, without bounds or
// state checks; a position off the field reads cell (0, 0).
std::uint32_t GetAreaIndexAtXZ(const SFieldTables& field, const Vector4& position, bool allowLayerTest);
std::uint32_t GetAreaLinkIndex(const S_BATTLE_AREA& area, std::uint32_t neighbour);
std::uint32_t FindOpenAreaLink(const S_BATTLE_AREA& area, std::uint32_t neighbour, std::uint32_t passageClass);
std::uint8_t GetAreaLinkWeight(const S_BATTLE_AREA& area, std::uint32_t neighbour);
bool IsAreaLinkPassable(const S_AREA_LINK& link, std::uint32_t passageClass);
// Both directions of a link pair; only switchable states change. True when a passage
// opened or closed.
bool SetAreaLinkGates(S_BATTLE_AREA* areas, std::uint32_t from, std::uint32_t to, const std::uint32_t a[4],
                      const std::uint32_t b[4]);
bool IsAreaRoutable(const S_BATTLE_AREA* areas, std::uint32_t area);
// The route cost from the area towards the destination for the class: the snapshot,
// or with the compute flag the live table (the route solver fills both).
std::uint16_t GetAreaRouteCost(const S_BATTLE_AREA& area, std::uint32_t passageClass, std::uint32_t destination,
                               bool compute);
