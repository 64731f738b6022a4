#pragma once
// Arithmetic of the battle field: 128 x 128 cells of 500 units, each naming one or two
// areas; a finer 250-unit grid; bit masks over cells; a 500-unit sub-grid with its own
// origin; and the 2000-unit buckets of the unit grid.
//
// Two index layouts on purpose: the cell records are stored x-major (x * 128 + z)
// while masks and per-cell arrays are row-major (z * 128 + x), as the stage data and
// the navigation layers lay them out.
//
// A coordinate becomes a cell through signed 64 bits: a negative, huge or non-finite
// coordinate gives kOutsideCell, which fails every bound (a float beyond the 32-bit
// range has no defined integer conversion).
#include "engine/math/MathTypes.h"

#include <cstdint>
#include <initializer_list>

namespace field {

inline constexpr std::uint32_t kCells = 128;
inline constexpr std::int32_t kCellSize = 500;
inline constexpr std::uint32_t kFineCells = 256;
inline constexpr std::int32_t kFineCellSize = 250;
inline constexpr std::int32_t kBucketSize = 2000;
inline constexpr std::uint8_t kNoArea = 160;
inline constexpr std::uint32_t kOutsideCell = 0xFFFFFFFFu;
inline constexpr std::uint32_t kAreaGroups = 32;
inline constexpr std::uint32_t kAreaGroupLength = 50;

} // namespace field

// One cell record of the field: byte 0 area A, byte 1 area B, byte 10 the split kind;
// the other bytes belong to the battle world's cell logic.
struct SFieldCell {
    std::uint8_t bytes[18];

    std::uint8_t AreaA() const { return bytes[0]; }
    std::uint8_t AreaB() const { return bytes[1]; }
    std::uint8_t SplitKind() const { return bytes[10]; }
};

struct SFieldCellPos {
    std::uint32_t x;
    std::uint32_t z;
};

// A coordinate truncated toward zero, in 64 bits; false when it is not finite or far
// beyond any field.
bool TruncateFieldCoordinate(float value, std::int64_t* out);

// Position to cell: {x / size, z / size} truncated, kOutsideCell for negative or
// unrepresentable coordinates.
SFieldCellPos PositionToFieldCell(float x, float z);
SFieldCellPos PositionToFieldCell(std::int32_t x, std::int32_t z);
SFieldCellPos PositionToFineCell(float x, float z);

inline SFieldCellPos FieldCellCenter(std::uint32_t column, std::uint32_t row) {
    return {column * field::kCellSize + field::kCellSize / 2, row * field::kCellSize + field::kCellSize / 2};
}
inline SFieldCellPos FineCellCenter(std::uint32_t column, std::uint32_t row) {
    return {column * field::kFineCellSize + field::kFineCellSize / 2, row * field::kFineCellSize + field::kFineCellSize / 2};
}
inline Vector4 GridPointToVector(std::int32_t x, std::int32_t z) {
    return {static_cast<float>(x), 0.0f, static_cast<float>(z), 1.0f};
}
inline Vector4 FieldCellCenterVector(std::uint32_t column, std::uint32_t row) {
    const SFieldCellPos c = FieldCellCenter(column, row);
    return {static_cast<float>(c.x), 0.0f, static_cast<float>(c.z), 1.0f};
}
inline Vector4 FineCellCenterVector(std::uint32_t column, std::uint32_t row) {
    const SFieldCellPos c = FineCellCenter(column, row);
    return {static_cast<float>(c.x), 0.0f, static_cast<float>(c.z), 1.0f};
}
// x, y and z truncated toward zero; w 1.0.
Vector4 SnapPositionToIntegers(const Vector4& position);

// Row-major index of a cell (masks, per-cell arrays) and back.
inline std::uint32_t CellIndex(std::uint32_t column, std::uint32_t row) { return column + row * field::kCells; }
inline std::uint32_t CellIndexColumn(std::uint32_t index) { return index & (field::kCells - 1); }
inline std::uint32_t CellIndexRow(std::uint32_t index) { return index >> 7; }
// x-major index of a cell record.
inline std::uint32_t FieldRecordIndex(std::uint32_t column, std::uint32_t row) { return column * field::kCells + row; }

struct SBitAddress {
    std::uint32_t byte;
    std::uint32_t bit;
};
inline SBitAddress CellBitAddress(std::uint32_t column, std::uint32_t row) {
    const std::uint32_t i = column + row * field::kCells;
    return {i >> 3, i & 7};
}
inline SBitAddress FineCellBitAddress(std::uint32_t x, std::uint32_t z) {
    const std::uint32_t i = x + z * field::kFineCells;
    return {i >> 3, i & 7};
}
// The layer tests of the navigation grid over those layouts; coordinates outside the
// layer read false.
bool TestCoarseLayerBit(const std::uint8_t* layer, std::uint32_t column, std::uint32_t row);
bool TestFineLayerBit(const std::uint8_t* layer, std::uint32_t x, std::uint32_t z);
bool IsObstacleHigherThan(const std::uint16_t* heights, std::uint32_t column, std::uint32_t row, std::uint16_t limit);

inline bool IsValidFieldCell(std::uint32_t column, std::uint32_t row) { return column < field::kCells && row < field::kCells; }
inline bool IsValidAreaIndex(std::uint32_t area) { return area < field::kNoArea; }
inline bool IsValidAreaPair(const SFieldCell& cell) { return cell.AreaA() < field::kNoArea && cell.AreaB() < field::kNoArea; }
inline bool IsValidUnitTypeMapIndex(std::uint32_t index) { return index < 514; }

// The record of the cell within the x-major table of 128 x 128 records; a cell
// outside the field gives the record of cell (0, 0); null without a table.
const SFieldCell* GetFieldCell(const SFieldCell* cells, std::uint32_t column, std::uint32_t row);
const SFieldCell* GetFieldCellAt(const SFieldCell* cells, const Vector4& position);

// Whether offsets (u, v) inside a cell (0..499) lie in the cell's first area.
inline bool IsInCellFirstArea(const SFieldCell& cell, std::int32_t u, std::int32_t v) {
    // Every rule worked out, one picked by the kind: the kind and the offsets vary from
    // lookup to lookup, and a chain of branches on them is mostly mispredicted.
    const bool rules[8] = {false, u + v >= field::kCellSize, u - v >= 0, u + v < field::kCellSize, u - v < 0, true, false, false};
    const std::uint8_t kind = cell.SplitKind();
    return rules[kind < 8 ? kind : 0];
}
// The area of a position inside the cell: the split decides between A and B; kind 5
// gives A only when the caller allows the layer test and it finds ground.
std::uint8_t GetCellAreaIndex(const SFieldCell& cell, const Vector4& position, bool allowLayerTest);
// The same for the point high above the position (y 30000, w 1).
std::uint8_t GetCellAreaIndexXZ(const SFieldCell& cell, const Vector4& position, bool allowLayerTest);
// The same from whole-unit coordinates.
std::uint8_t GetCellAreaIndexInt(const SFieldCell& cell, std::int32_t x, std::int32_t z, bool allowLayerTest);
// Which part of the cell an area holds at a position: second when the area is the
// cell's second one; in the first part when it is the first one, the cell is split and
// the position's offsets lie in the first area. Both false for any other area.
void GetCellAreaPart(const SFieldCell& cell, bool* inFirstPart, bool* isSecond, std::uint8_t area,
                     const Vector4& position);

// Each of the cell's two areas keeps two values (bytes 14, 15 for the first area,
// 16, 17 for the second); 60 means none.
inline constexpr std::uint8_t kNoCellAreaValue = 60;
// The value byte of area a (1..159) at index i (0..1), or null when a is not one of the
// cell's areas.
inline std::uint8_t* CellAreaValueByte(SFieldCell& cell, std::uint32_t area, std::uint32_t index) {
    if (area < 1 || area >= field::kNoArea || index > 1) return nullptr;
    if (area == cell.AreaB()) return &cell.bytes[16 + index];
    if (area == cell.AreaA()) return &cell.bytes[14 + index];
    return nullptr;
}
inline std::uint8_t GetCellAreaValue(const SFieldCell& cell, std::uint32_t area, std::uint32_t index) {
    const std::uint8_t* b = CellAreaValueByte(const_cast<SFieldCell&>(cell), area, index);
    return b != nullptr ? *b : kNoCellAreaValue;
}
inline void SetCellAreaValue(SFieldCell& cell, std::uint32_t area, std::uint32_t index, std::uint8_t value) {
    if (std::uint8_t* b = CellAreaValueByte(cell, area, index)) *b = value;
}
// Value index i of both areas back to none where it holds the value (values of 60 and
// above are no value to clear).
inline void ClearCellAreaValue(SFieldCell& cell, std::uint32_t index, std::uint8_t value) {
    if (index > 1 || value >= kNoCellAreaValue) return;
    for (const std::uint32_t b : {14 + index, 16 + index})
        if (cell.bytes[b] == value) cell.bytes[b] = kNoCellAreaValue;
}
// Bytes 14..17, the two values of each of the cell's two areas, back to 60.
inline void ResetCellAreaValues(SFieldCell& cell) {
    for (std::uint32_t b = 14; b < 18; ++b) cell.bytes[b] = kNoCellAreaValue;
}
inline void SetCellByte11(SFieldCell& cell, std::uint8_t value) { cell.bytes[11] = value; }
// The area a position stands in: the record's split decides between A and B; kind 5
// gives A only while battle flag bit 2 is set and ground is found below the position.
// kNoArea without a table.
std::uint8_t GetAreaOfPosition(const SFieldCell* cells, const Vector4& position);

// A 500-unit sub-grid with its own origin and size.
struct SSubGrid {
    std::uint32_t originColumn;
    std::uint32_t originRow;
    std::uint32_t width;
    std::uint32_t height;

    bool Contains(std::int64_t column, std::int64_t row) const;
    // (column - origin column) + (row - origin row) * width, or kOutsideCell.
    std::uint32_t IndexOf(float x, float z) const;
};

// Group i (0..31) of the area-group table: up to 50 area bytes, ending at the first
// byte of 160 or more. Null outside 0..31.
const std::uint8_t* GetAreaGroup(const std::uint8_t (*groups)[field::kAreaGroupLength], std::int32_t group);

// Whether the bucket (dx, dz) buckets away from the one holding the position lies
// farther than the radius; (px, pz) is the position's offset inside its bucket.
inline bool IsBucketOutOfReach(std::int32_t dx, std::int32_t dz, float px, float pz, float radius) {
    const float size = static_cast<float>(field::kBucketSize);
    if (dx < 0 && static_cast<float>(-dx - 1) * size + px > radius) return true;
    if (dx > 0 && static_cast<float>(dx - 1) * size + (size - px) > radius) return true;
    if (dz < 0 && static_cast<float>(-dz - 1) * size + pz > radius) return true;
    if (dz > 0 && static_cast<float>(dz - 1) * size + (size - pz) > radius) return true;
    if (dx == 0 || dz == 0) return false;
    const float cx = static_cast<float>(dx) * size + (dx < 0 ? size : 0.0f) - px;
    const float cz = static_cast<float>(dz) * size + (dz < 0 ? size : 0.0f) - pz;
    return cx * cx + cz * cz > radius * radius;
}
// (x1 - x0)^2 + (z1 - z0)^2 <= r^2; y ignored.
bool IsWithinHorizontalReach(const Vector4& a, const Vector4& b, float radius);
// s x 45 degrees brought into (-180, 180], in radians.
float AngleStepToRadians(std::int8_t steps);

template <typename V>
struct SRect {
    V x0, y0, x1, y1;
    bool Contains(V x, V y) const { return x0 <= x && x < x1 && y0 <= y && y < y1; }
    static SRect FromCenter(V x, V z, V halfX, V halfZ) { return {x - halfX, z - halfZ, x + halfX, z + halfZ}; }
    static SRect FromOrigin(V x, V y, V w, V h) { return {x, y, x + w, y + h}; }
};

// Sides 1 and 2 swap; the lowest of side bits 0 and 1 (0 when neither).
inline std::uint32_t FlipSide(std::uint32_t side) { return side ^ 3u; }
inline std::uint32_t LowestSideBit(std::uint32_t bits) { return (bits & 1u) != 0 ? 0u : ((bits & 2u) != 0 ? 1u : 0u); }
inline std::uint32_t BitOf(std::uint32_t i) { return i <= 31 ? 1u << i : 0u; }
inline void SetWordBit(std::uint32_t& word, std::uint32_t i) { word |= BitOf(i); }
inline void ClearWordBit(std::uint32_t& word, std::uint32_t i) { word &= ~BitOf(i); }
inline bool TestWordBit(std::uint32_t word, std::uint32_t i) { return (word & BitOf(i)) != 0; }

// The battle code's value tests are a closed range or a short list of values; both
// compare in 64 bits so an unsigned value past the signed range never matches a
// negative bound.
constexpr bool IsWithin(std::int64_t value, std::int64_t lowest, std::int64_t highest) {
    return value >= lowest && value <= highest;
}
constexpr bool IsAnyOf(std::int64_t value, std::initializer_list<std::int64_t> values) {
    for (const std::int64_t v : values)
        if (v == value) return true;
    return false;
}
