#pragma once
// The stage's area data as the battle and its AI read it: the 256 x 256 grid of
// 250-unit cells (walkable height, 30000 or more none; the stage's area kind; the
// eight neighbour links), the three 640 x 640 bit layers of 100-unit squares and the
// terrain; beside it the stage's zones between areas. A plain record: the stage
// (above this layer) fills it at load and installs it; the AI's walks read it
// directly, cell after cell, without a call through an interface.
#include "engine/math/MathTypes.h"

#include <atomic>
#include <bit>
#include <cstdint>

namespace fzgl {
class CHeightField;
} // namespace fzgl

// The stage's zone table as the AI asks it: the stage (above this layer) installs its
// own zone queries while a stage is loaded, so that the AI's routes and the stage answer
// from one table. A zone joins area A to area B (both ways unless it is one way); its
// parts are 0 its side-A cells (500-unit cells in area A), 1 its markers between them and
// 2 its side-B cells.
class IStageZones {
public:
    static constexpr std::int32_t kSideA = 0;
    static constexpr std::int32_t kMarker = 1;
    static constexpr std::int32_t kSideB = 2;
    // The mode and kind the AI's routes ask the zones with: every zone.
    static constexpr std::int32_t kRouteMode = 1;

    // The first zone whose side cells or markers hold the position; -1 for none.
    virtual std::int32_t FindZoneAt(const Vector4& position) const = 0;
    // Entry i of a part of the zone: its point, its box's width (x) and depth (z) and its
    // order; false when the zone or the entry does not exist.
    virtual bool GetZonePoint(std::int32_t zone, std::uint32_t i, std::int32_t part, Vector4* posOut, float* widthOut,
                              float* depthOut, std::int32_t* orderOut) const = 0;
    // The entry of the zone that holds the point, with its part and point as
    // `GetZonePoint` gives them; -1 when none.
    virtual std::int32_t LocateZonePoint(std::int32_t zone, const Vector4& point, std::int32_t* partOut, Vector4* posOut,
                                         float* widthOut, float* depthOut, std::int32_t* orderOut) const = 0;
    // Some zone leads from the one area to the other.
    virtual bool HasZoneBetween(std::int32_t areaFrom, std::int32_t areaTo, std::int32_t mode, bool includeKind2) const = 0;
    // The zone's two areas and whether it runs both ways; false when there is no such zone.
    virtual bool GetZoneAreas(std::int32_t zone, std::uint32_t* areaA, std::uint32_t* areaB, bool* twoWay) const = 0;

protected:
    ~IStageZones() = default;
};

// Null uninstalls: the AI then knows no zone.
void SetStageZones(const IStageZones* zones);
const IStageZones* GetStageZones();

struct StageAreaGrids {
    static constexpr std::uint32_t kCells = 256;
    static constexpr std::uint32_t kCellCount = kCells * kCells;
    static constexpr std::uint32_t kSquares = 640;
    static constexpr std::uint32_t kBitCount = kSquares * kSquares;
    static constexpr std::uint32_t kBitBytes = kBitCount / 8;
    static constexpr std::uint32_t kZones = 32;
    static constexpr std::uint16_t kNoGround = 30000;
    static constexpr std::uint8_t kAllLinks = 0xFF;

    // Index row * 256 + column.
    std::uint16_t heights[kCellCount];
    // Not a grid of the package: the stage's published cache of its area kinds for the
    // battle's kind queries below the stage, each the kind at the 250-unit cell's centre
    // (filled by the stage's area data at load).
    std::uint8_t kinds[kCellCount];
    // Bit 0 (column, row - 1), 1 (column, row + 1), 2 (column + 1, row), 3 (column - 1,
    // row), 4 (+1, -1), 5 (-1, -1), 6 (+1, +1), 7 (-1, +1).
    std::uint8_t links[kCellCount];
    // Bit index row * 640 + column: squares where stage objects give ground, stand in
    // the way, and where units may not stand (the area bits).
    std::uint8_t groundBits[kBitBytes];
    std::uint8_t obstacleBits[kBitBytes];
    std::uint8_t blockBits[kBitBytes];
    // The second 256 x 256 grid of the package: loaded with the others, read by none.
    std::uint16_t secondGrid[kCellCount];
    // The terrain: a plane, or countX x countZ heights cellSize apart (the stage keeps
    // the storage).
    float planeHeight;
    const float* terrain;
    std::uint32_t terrainX;
    std::uint32_t terrainZ;
    float terrainCell;
    // The loaded terrain's heightfield (the stage keeps it); while set, it is the ground
    // and the plane and grid above are not read.
    const fzgl::CHeightField* heightField;
};

// Open flat ground: heights, kinds and bits 0, every link open, a plane at 0.
void ResetStageAreaGrids(StageAreaGrids* data);
// The installed record. `SetStageAreaGrids` stores it with release and every query
// loads it with acquire, so a reader that finds the record sees what the stage wrote
// before installing it. The cell queries below read it inline: the actors and the AI ask
// them many times a frame, and a call for each read costs more than the read.
extern std::atomic<const StageAreaGrids*> g_installedStageAreaGrids;

// Null uninstalls: every query then answers as without a stage.
void SetStageAreaGrids(const StageAreaGrids* data);
inline const StageAreaGrids* GetStageAreaGrids() { return g_installedStageAreaGrids.load(std::memory_order_acquire); }

// The area package of a stage: a packed container (kind 0) whose item 2 is an item
// list of six grids (the height grid of 0x20000 bytes, the ground, obstacle and block
// bits of 51200 bytes each, the link grid of 0x10000 bytes, a second grid of 0x20000
// bytes that nothing reads). False, data untouched, for a container or grid item that is
// short or damaged.
bool LoadStageAreaPackage(StageAreaGrids* data, const std::uint8_t* bytes, std::uint64_t size);
inline constexpr std::uint32_t kStageAreaPackageBase = 206;
inline constexpr std::uint32_t kStageAreaPackageLast = 149;

// A coordinate truncated and taken as unsigned 32-bit, as the grid lookups index (a
// negative one gives a huge index), saturating where the conversion is undefined; NaN
// gives the largest word, so it reads a grid's last entry.
inline std::uint32_t StageCoordinateWord(float v) {
    // One test for the coordinates of the field and far beyond it.
    if (v >= 0.0f && v < 4294967296.0f) return static_cast<std::uint32_t>(static_cast<std::int64_t>(v));
    if (!(v == v) || v >= 4294967296.0f) return 0xFFFFFFFFu;
    if (v <= -2147483648.0f) return 0x80000000u;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(v));
}

// A grid index of a column and a row: the linear index limited to the grid's last
// entry (a column past the width reads the next row, as the stage's data expects).
inline std::uint32_t StageGridIndex(std::uint32_t column, std::uint32_t row, std::uint32_t width, std::uint32_t count) {
    const std::uint64_t i = static_cast<std::uint64_t>(row) * width + column;
    return i < count ? static_cast<std::uint32_t>(i) : count - 1;
}

inline bool TestStageBit(const std::uint8_t* layer, std::uint32_t x, std::uint32_t z) {
    const std::uint32_t i = StageGridIndex(x, z, StageAreaGrids::kSquares, StageAreaGrids::kBitCount);
    return (layer[i >> 3] & (1u << (i & 7))) != 0;
}

// --- the stage queries, 0 / false / none without installed data ---
// The height grid at the position's 250-unit cell (column trunc(x) / 250, row
// trunc(z) / 250, coordinates taken as unsigned 32-bit: a negative one reads the last
// entry).
std::uint16_t GetAreaCellValue(const Vector4& position);
// The same at a cell: the linear index row x 256 + column, limited to the last entry.
inline std::uint16_t GetAreaCellValueAt(std::uint32_t x, std::uint32_t z) {
    const StageAreaGrids* d = GetStageAreaGrids();
    return d != nullptr ? d->heights[StageGridIndex(x, z, StageAreaGrids::kCells, StageAreaGrids::kCellCount)] : 0;
}
inline std::uint16_t GetAreaCellValue(const Vector4& position) {
    // The position is read before the record's pointer: a read after the pointer's
    // acquire could not reuse what the caller has just read of it.
    const float x = position.x, z = position.z;
    // Inside the field the cell lies in the grid: no word to saturate, no index to limit.
    // The test is on the bits, one compare for both: below those of 64000 are exactly
    // +0 up to 64000 (a negative float, -0 and NaN included, has bits above).
    constexpr std::uint32_t kFieldEndBits = 0x477A0000u;
    static_assert(std::bit_cast<float>(kFieldEndBits) == 64000.0f);
    const std::uint32_t bx = std::bit_cast<std::uint32_t>(x), bz = std::bit_cast<std::uint32_t>(z);
    const bool inside = (bx > bz ? bx : bz) < kFieldEndBits;
    const std::uint32_t cell = inside ? static_cast<std::uint32_t>(z) / 250u * StageAreaGrids::kCells +
                                            static_cast<std::uint32_t>(x) / 250u
                                      : StageGridIndex(StageCoordinateWord(x) / 250u, StageCoordinateWord(z) / 250u,
                                                       StageAreaGrids::kCells, StageAreaGrids::kCellCount);
    const StageAreaGrids* d = GetStageAreaGrids();
    return d != nullptr ? d->heights[cell] : 0;
}
std::uint8_t GetAreaCellKind(const Vector4& position);
// The block bit of the 100-unit square (index row x 640 + column, limited to the last).
inline bool IsAreaBitSet(std::uint32_t x, std::uint32_t z) {
    const StageAreaGrids* d = GetStageAreaGrids();
    return d != nullptr && TestStageBit(d->blockBits, x, z);
}
inline bool IsModelGroundCell(std::uint32_t x, std::uint32_t z) {
    const StageAreaGrids* d = GetStageAreaGrids();
    return d != nullptr && TestStageBit(d->groundBits, x, z);
}
inline bool IsModelObstacleCell(std::uint32_t x, std::uint32_t z) {
    const StageAreaGrids* d = GetStageAreaGrids();
    return d != nullptr && TestStageBit(d->obstacleBits, x, z);
}
// Between two 250-unit cells over given data, for walks that ask it cell after cell
// (both cells must lie in the grid): true for the same cell, the first cell's link bit
// for one of its eight neighbours, false for any other pair. Directed.
inline bool AreStageCellsLinked(const StageAreaGrids& data, std::uint32_t x0, std::uint32_t z0, std::uint32_t x1,
                                std::uint32_t z1) {
    // The link bit of each (dx + 1, dz + 1); -1 for a pair that is not neighbours.
    static constexpr std::int8_t kLinkBits[3][3] = {{5, 3, 7}, {0, -1, 1}, {4, 2, 6}};
    // The steps plus one, taken modulo 2^32 so that a caller's constant step (column + 1)
    // folds away; a step that only wraps round the range (0 and 2^32 - 1) is none.
    const std::uint32_t sx = x1 - x0 + 1u, sz = z1 - z0 + 1u;
    if (sx > 2u || sz > 2u) return false;
    if ((sx == 0u && x1 > x0) || (sx == 2u && x1 < x0) || (sz == 0u && z1 > z0) || (sz == 2u && z1 < z0)) return false;
    if (sx == 1u && sz == 1u) return true;
    return (data.links[z0 * StageAreaGrids::kCells + x0] & (1u << kLinkBits[sx][sz])) != 0;
}
// The same over the installed data; false from a first cell outside the grid.
inline bool AreAreaCellsLinkedAt(std::uint32_t x0, std::uint32_t z0, std::uint32_t x1, std::uint32_t z1) {
    const StageAreaGrids* d = GetStageAreaGrids();
    if (d == nullptr || x0 >= StageAreaGrids::kCells || z0 >= StageAreaGrids::kCells) return false;
    return AreStageCellsLinked(*d, x0, z0, x1, z1);
}
bool AreAreaCellsLinked(const Vector4& from, const Vector4& to);
// The terrain at (x, z); 0 outside the field or over area kind 14.
float GetTerrainHeight(const Vector4& position);
// The four edges of a fine cell towards z - 1, z + 1, x + 1 and x - 1: all open with a
// stage, all closed without.
void GetAreaPassFlags(std::uint32_t x, std::uint32_t z, std::uint8_t flags[4]);
// Over the installed zones (none without them): the zone the position stands on leads
// from area `a` to area `b`.
bool ZoneHereLinks(std::int32_t zone, std::uint32_t a, std::uint32_t b);
// The route index of the zone a position stands on that reaches the area: the zone's
// index when the other place stands on it too, or when the end the position stands on
// leads to the area; -1 for none.
std::int32_t GetConnectionRouteIndex(const Vector4& from, const Vector4& to, std::uint32_t toArea);
// The far area of a zone at a position on its end in the area; 160 for none.
std::uint8_t GetConnectionFarArea(std::int32_t connection, const Vector4& position, std::uint32_t area);
// The terrain of the record at (x, z): its heightfield's surface when it has one, else
// the plane or bilinear over its grid (the border cells carry on flat beyond it); the
// normal when asked.
float SampleStageTerrain(const StageAreaGrids& data, float x, float z, Vector4* normal);
float SampleStageHeightField(const fzgl::CHeightField& field, float x, float z, Vector4* normal);
