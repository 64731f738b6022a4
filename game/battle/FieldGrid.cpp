/*
 * Turns world positions into coarse and fine cells, reads bit layers and obstacle heights by cell,
 * and decides which of a cell's two areas a position belongs to. Float coordinates are first
 * truncated through TruncateFieldCoordinate, which refuses what cannot be converted. Cell
 * conversions then answer kOutsideCell, while record lookups fall back to the first record. The
 * area questions build on both: find the cell, take the offsets inside it, then choose by its
 * split kind.
 */
#include "game/battle/FieldGrid.h"

#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"

#include <cmath>

namespace {

// Far beyond any field, and small enough that every product below stays in 64 bits.
constexpr float kCoordinateLimit = 1.0e12f;

std::uint32_t CellOfCoordinate(std::int64_t value, std::int64_t size) {
    // Negative values must leave before the division, which rounds towards zero and would put a
    // small negative in cell 0. A float of -0.5 is already truncated to 0 by then and does count
    // as cell 0.
    if (value < 0) return field::kOutsideCell;
    const std::int64_t cell = value / size;
    return cell >= field::kOutsideCell ? field::kOutsideCell : static_cast<std::uint32_t>(cell);
}

SFieldCellPos CellOfPosition(float x, float z, std::int64_t size) {
    std::int64_t tx = 0;
    std::int64_t tz = 0;
    const bool okX = TruncateFieldCoordinate(x, &tx);
    const bool okZ = TruncateFieldCoordinate(z, &tz);
    return {okX ? CellOfCoordinate(tx, size) : field::kOutsideCell, okZ ? CellOfCoordinate(tz, size) : field::kOutsideCell};
}

// Bits run from the lowest up in each byte: column 2 of row 1 in a coarse layer is index 130,
// which is bit 2 of byte 16.
bool TestMaskBit(const std::uint8_t* mask, std::uint32_t index) { return (mask[index >> 3] >> (index & 7)) & 1u; }

} // namespace

bool TruncateFieldCoordinate(float value, std::int64_t* out) {
    // Converting a NaN or an oversized float to an integer is undefined, so both are refused
    // first. On failure *out keeps its old value.
    if (!std::isfinite(value) || std::fabs(value) > kCoordinateLimit) return false;
    *out = static_cast<std::int64_t>(value);
    return true;
}

SFieldCellPos PositionToFieldCell(float x, float z) { return CellOfPosition(x, z, field::kCellSize); }

SFieldCellPos PositionToFieldCell(std::int32_t x, std::int32_t z) {
    return {CellOfCoordinate(x, field::kCellSize), CellOfCoordinate(z, field::kCellSize)};
}

SFieldCellPos PositionToFineCell(float x, float z) { return CellOfPosition(x, z, field::kFineCellSize); }

Vector4 SnapPositionToIntegers(const Vector4& position) {
    return {std::trunc(position.x), std::trunc(position.y), std::trunc(position.z), 1.0f};
}

bool TestCoarseLayerBit(const std::uint8_t* layer, std::uint32_t column, std::uint32_t row) {
    return layer != nullptr && IsValidFieldCell(column, row) && TestMaskBit(layer, column + row * field::kCells);
}

bool TestFineLayerBit(const std::uint8_t* layer, std::uint32_t x, std::uint32_t z) {
    return layer != nullptr && x < field::kFineCells && z < field::kFineCells && TestMaskBit(layer, x + z * field::kFineCells);
}

bool IsObstacleHigherThan(const std::uint16_t* heights, std::uint32_t column, std::uint32_t row, std::uint16_t limit) {
    return heights != nullptr && IsValidFieldCell(column, row) && heights[CellIndex(column, row)] > limit;
}

const SFieldCell* GetFieldCell(const SFieldCell* cells, std::uint32_t column, std::uint32_t row) {
    if (cells == nullptr) return nullptr;
    // With a table present the result is never null, so callers that have checked the table may
    // dereference it; a position off the field quietly reads the first record.
    return IsValidFieldCell(column, row) ? &cells[FieldRecordIndex(column, row)] : &cells[0];
}

const SFieldCell* GetFieldCellAt(const SFieldCell* cells, const Vector4& position) {
    const SFieldCellPos cell = PositionToFieldCell(position.x, position.z);
    return GetFieldCell(cells, cell.x, cell.z);
}

namespace {

// Whether the position's offsets inside its cell lie in the cell's first area; an
// unrepresentable coordinate has no offset and reads 0.
bool IsPositionInCellFirstArea(const SFieldCell& cell, const Vector4& position) {
    std::int64_t tx = 0;
    std::int64_t tz = 0;
    if (!TruncateFieldCoordinate(position.x, &tx)) tx = 0;
    if (!TruncateFieldCoordinate(position.z, &tz)) tz = 0;
    return IsInCellFirstArea(cell, static_cast<std::int32_t>(tx % field::kCellSize),
                             static_cast<std::int32_t>(tz % field::kCellSize));
}

} // namespace

// Works from x and z alone, so two heights over one spot get the same area. The first area needs
// the offset test to pass and a split kind of 1 to 5; everything else ends at the second area.
std::uint8_t GetCellAreaIndex(const SFieldCell& cell, const Vector4& position, bool allowLayerTest) {
    if (!IsPositionInCellFirstArea(cell, position)) return cell.AreaB();
    const std::uint8_t kind = cell.SplitKind();
    if (kind >= 1 && kind <= 4) return cell.AreaA();
    if (kind == 5 && allowLayerTest) {
        const CBattleEnv* env = CBattleEnv::GetInstance();
        const bool layered = env != nullptr && (env->GetFlags() & (1ull << 2)) != 0;
        // Kind 5 yields the first area only when the caller allows the test, flag bit 2 of the
        // environment is set and ground is found. The ground query runs last, after the cheaper
        // tests.
        if (layered && GetBattleServices().FindGroundBelow(position.x, position.z)) return cell.AreaA();
    }
    return cell.AreaB();
}

std::uint8_t GetCellAreaIndexXZ(const SFieldCell& cell, const Vector4& position, bool allowLayerTest) {
    return GetCellAreaIndex(cell, {position.x, 30000.0f, position.z, 1.0f}, allowLayerTest);
}

std::uint8_t GetCellAreaIndexInt(const SFieldCell& cell, std::int32_t x, std::int32_t z, bool allowLayerTest) {
    return GetCellAreaIndex(cell, {static_cast<float>(x), 0.0f, static_cast<float>(z), 1.0f}, allowLayerTest);
}

void GetCellAreaPart(const SFieldCell& cell, bool* inFirstPart, bool* isSecond, std::uint8_t area,
                     const Vector4& position) {
    *inFirstPart = false;
    *isSecond = area == cell.AreaB();
    // *isSecond compares area numbers only, while *inFirstPart also needs the position. Both can
    // be true when the cell names the same area twice.
    if (cell.SplitKind() == 0 || area != cell.AreaA()) return;
    *inFirstPart = IsPositionInCellFirstArea(cell, position);
}

std::uint8_t GetAreaOfPosition(const SFieldCell* cells, const Vector4& position) {
    const SFieldCell* cell = GetFieldCellAt(cells, position);
    return cell != nullptr ? GetCellAreaIndex(*cell, position, true) : field::kNoArea;
}

bool SSubGrid::Contains(std::int64_t column, std::int64_t row) const {
    // The far edge is exclusive: origin 10 and width 4 cover columns 10 to 13. The sums are made
    // in 64 bits so that a large origin cannot overflow.
    return column >= originColumn && column < static_cast<std::int64_t>(originColumn) + width && row >= originRow &&
           row < static_cast<std::int64_t>(originRow) + height;
}

std::uint32_t SSubGrid::IndexOf(float x, float z) const {
    std::int64_t tx = 0;
    std::int64_t tz = 0;
    if (!TruncateFieldCoordinate(x, &tx) || !TruncateFieldCoordinate(z, &tz)) return field::kOutsideCell;
    const std::int64_t column = tx / field::kCellSize;
    const std::int64_t row = tz / field::kCellSize;
    if (!Contains(column, row)) return field::kOutsideCell;
    // Rows follow one another inside the sub-grid: with origin (10, 5) and width 4, cell (12, 6)
    // is index 2 + 1 * 4 = 6. Contains has already ruled out negative differences, which the cast
    // would turn into huge indices.
    return static_cast<std::uint32_t>((column - originColumn) + (row - originRow) * width);
}

const std::uint8_t* GetAreaGroup(const std::uint8_t (*groups)[field::kAreaGroupLength], std::int32_t group) {
    if (groups == nullptr || group < 0 || group >= static_cast<std::int32_t>(field::kAreaGroups)) return nullptr;
    return groups[group];
}

bool IsWithinHorizontalReach(const Vector4& a, const Vector4& b, float radius) {
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    // Comparing squares spares the root. Height is ignored, and a distance equal to the radius is
    // within reach.
    return dx * dx + dz * dz <= radius * radius;
}

float AngleStepToRadians(std::int8_t steps) {
    // A byte step count reaches 127 x 45 degrees: wrap as often as it takes.
    std::int32_t degrees = steps * 45;
    while (degrees > 180) degrees -= 360;
    while (degrees <= -180) degrees += 360;
    return static_cast<float>(degrees) * 0.017453292f;
}
