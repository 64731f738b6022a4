#pragma once
// What the AI's navigation reads of the battle world: the coarse field cells and the
// area records, with the rules every query shares. An area byte of 160 or more names
// no area, wherever it comes from (stage and setup files hold any byte value).
#include "engine/math/MathTypes.h"
#include "game/battle/FieldAreas.h"

#include <cstdint>

namespace nav {

inline constexpr std::uint32_t kCoarse = 128;
inline constexpr std::uint32_t kFine = 256;
inline constexpr std::uint8_t kNoArea = 160;
inline constexpr std::uint16_t kNoGround = 30000;

// The field cell (cell 0 for one outside the field; an empty cell without a battle).
const SFieldCell& Cell(std::uint32_t cx, std::uint32_t cz);
// The area record, null for 160 and above or without a battle.
const S_BATTLE_AREA* Area(std::uint32_t area);
inline bool IsArea(std::uint32_t area) { return area < kNoArea; }
// The battle-setting flag word's bit (false without an environment).
bool IsBattleFlag(std::uint32_t bit);
// The coarse cell of a position, kOutsideCell components off the field.
SFieldCellPos CoarseCellOf(const Vector4& position);
SFieldCellPos FineCellOf(const Vector4& position);
inline bool InCoarse(std::int64_t x, std::int64_t z) { return x >= 0 && z >= 0 && x < kCoarse && z < kCoarse; }
inline bool InFine(std::int64_t x, std::int64_t z) { return x >= 0 && z >= 0 && x < kFine && z < kFine; }
// The area's kind (the record's state byte), closed mark and level (its kind byte).
inline std::int32_t AreaKind(const S_BATTLE_AREA& a) { return a.state; }

} // namespace nav

// The offsets of every nearest-usable-cell search, by ring.
inline constexpr std::int8_t NEAR_CELL_OFFSETS[37][2] = {
    {0, 0},   {0, 1},   {-1, 0},  {0, -1}, {1, 0},  {-1, 1},  {-1, -1}, {1, -1}, {1, 1},  {0, 2},
    {-2, 0},  {0, -2},  {2, 0},   {-1, 2}, {-2, 1}, {-2, -1}, {-1, -2}, {1, -2}, {2, -1}, {2, 1},
    {1, 2},   {-2, 2},  {-2, -2}, {2, -2}, {2, 2},  {0, 3},   {-3, 0},  {0, -3}, {3, 0},  {-1, 3},
    {-3, 1},  {-3, -1}, {-1, -3}, {1, -3}, {3, -1}, {3, 1},   {1, 3}};

// The rule record of every grid test and walk; the outputs are optional.
struct S_ALG_CELL_RULES {
    std::uint8_t checkObstacles = 0;
    std::uint8_t checkSummary = 0;
    std::uint32_t heightLimit = 0;
    std::uint32_t moveClass = 0;
    std::uint32_t* maxHeightOut = nullptr;
    std::uint8_t* noRouteOut = nullptr;
    void* connectionArg = nullptr;
    std::uint32_t* connectionOut = nullptr;
    std::uint8_t* connectionUsedOut = nullptr;
};

// A cell (coarse or fine by use) with the area it is taken for.
struct SAlgCell {
    std::uint32_t x = 0;
    std::uint32_t z = 0;
    std::uint32_t area = 160;
    bool operator==(const SAlgCell& o) const { return x == o.x && z == o.z; }
};

// A position with the area it stands for.
struct SAlgPlace {
    Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t area = 160;
};
