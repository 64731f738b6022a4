/*
 * Holds the installed stage record and zone table and answers terrain, kind, link and zone queries
 * from them. A record is reset, filled from its package and given its terrain before
 * SetStageAreaGrids publishes it through an atomic pointer; the zone table is installed separately
 * through a plain one. Neither is owned here, so both must outlive their installation. Position
 * queries test the field's bounds before they form a cell index, and the zone queries build on one
 * helper that finds which end of a zone a position stands on.
 */
#include "game/battle/ai/navigation/StageAreaGrids.h"

#include "engine/collision/HeightField.h"
#include "game/main/PackedContainer.h"

#include <cmath>
#include <cstring>

namespace {

const IStageZones* g_stageZones = nullptr;
constexpr Vector4 kStageAreaUp = {0.0f, 1.0f, 0.0f, 0.0f};
constexpr std::uint32_t kGridItems = 6;
constexpr std::uint32_t kHeightGridBytes = 0x20000;
constexpr std::uint32_t kLinkGridBytes = 0x10000;
constexpr std::uint8_t kStageKindVoid = 14;

// The upper bound is exclusive because 64000 / 250 = 256 would be one column past the grid. NaN
// fails the comparisons and so counts as outside.
bool StageInsideField(float x, float z) { return x >= 0.0f && x < 64000.0f && z >= 0.0f && z < 64000.0f; }

// Row-major index of the 250-unit cell: x 1300 and z 600 give column 5 and row 2, so 2 * 256 + 5 =
// 517. Call it only after StageInsideField, since converting an out-of-range float to unsigned is
// undefined.
std::uint32_t StageCellOf(const Vector4& position) {
    const auto x = static_cast<std::uint32_t>(position.x / 250.0f);
    const auto z = static_cast<std::uint32_t>(position.z / 250.0f);
    return z * StageAreaGrids::kCells + x;
}

} // namespace

void ResetStageAreaGrids(StageAreaGrids* data) {
    std::memset(data->heights, 0, sizeof data->heights);
    std::memset(data->kinds, 0, sizeof data->kinds);
    // Links are the one grid whose open state is all bits set; zeros here would close each cell to
    // its neighbours.
    std::memset(data->links, StageAreaGrids::kAllLinks, sizeof data->links);
    std::memset(data->groundBits, 0, sizeof data->groundBits);
    std::memset(data->obstacleBits, 0, sizeof data->obstacleBits);
    std::memset(data->blockBits, 0, sizeof data->blockBits);
    std::memset(data->secondGrid, 0, sizeof data->secondGrid);
    data->planeHeight = 0.0f;
    data->terrain = nullptr;
    data->heightField = nullptr;
    data->terrainX = data->terrainZ = 0;
    data->terrainCell = 0.0f;
}

std::atomic<const StageAreaGrids*> g_installedStageAreaGrids{nullptr};

void SetStageAreaGrids(const StageAreaGrids* data) { g_installedStageAreaGrids.store(data, std::memory_order_release); }
// A plain pointer, unlike the record's atomic one: installing zones must not overlap with queries
// on another thread.
void SetStageZones(const IStageZones* zones) { g_stageZones = zones; }
const IStageZones* GetStageZones() { return g_stageZones; }

bool LoadStageAreaPackage(StageAreaGrids* data, const std::uint8_t* bytes, std::uint64_t size) {
    CPackedContainer package;
    (void)package.Attach(0, const_cast<std::uint8_t*>(bytes), size);
    if (bytes == nullptr || package.GetCountHeld() < 3) return false;
    CPackedContainer grids;
    (void)grids.Attach(0, package.GetItem(2), package.GetItemSize(2));
    if (package.GetItem(2) == nullptr || grids.GetCountHeld() < kGridItems) return false;
    // Least sizes, in item order. All six are checked before the first write, so a short late item
    // cannot leave the record half filled; a longer item passes and its tail is ignored.
    const std::uint32_t sizes[kGridItems] = {kHeightGridBytes, StageAreaGrids::kBitBytes, StageAreaGrids::kBitBytes,
                                             StageAreaGrids::kBitBytes, kLinkGridBytes, kHeightGridBytes};
    for (std::uint32_t i = 0; i < kGridItems; ++i)
        if (grids.GetItem(i) == nullptr || grids.GetItemSize(i) < sizes[i]) return false;
    const std::uint8_t* h = grids.GetItem(0);
    // Heights are stored low byte first and joined byte by byte, which needs neither alignment nor
    // a particular host byte order: 0x10, 0x27 becomes 0x2710 = 10000.
    for (std::uint32_t i = 0; i < StageAreaGrids::kCellCount; ++i)
        data->heights[i] = static_cast<std::uint16_t>(h[2 * i] | h[2 * i + 1] << 8);
    std::memcpy(data->groundBits, grids.GetItem(1), StageAreaGrids::kBitBytes);
    std::memcpy(data->obstacleBits, grids.GetItem(2), StageAreaGrids::kBitBytes);
    std::memcpy(data->blockBits, grids.GetItem(3), StageAreaGrids::kBitBytes);
    std::memcpy(data->links, grids.GetItem(4), kLinkGridBytes);
    return true;
}

// Kind 0 is also the answer without a stage or outside the field, so a caller cannot tell these
// cases from a cell of kind 0.
std::uint8_t GetAreaCellKind(const Vector4& position) {
    const StageAreaGrids* d = GetStageAreaGrids();
    if (d == nullptr || !StageInsideField(position.x, position.z)) return 0;
    return d->kinds[StageCellOf(position)];
}

bool AreAreaCellsLinked(const Vector4& from, const Vector4& to) {
    if (!StageInsideField(from.x, from.z) || !StageInsideField(to.x, to.z)) return false;
    return AreAreaCellsLinkedAt(static_cast<std::uint32_t>(from.x / 250.0f), static_cast<std::uint32_t>(from.z / 250.0f),
                                static_cast<std::uint32_t>(to.x / 250.0f), static_cast<std::uint32_t>(to.z / 250.0f));
}

// The ground is taken from the heightfield if set, then from the height grid, then from the plane.
// The normal starts as straight up, which is what the plane case returns.
float SampleStageTerrain(const StageAreaGrids& d, float x, float z, Vector4* normal) {
    if (normal != nullptr) *normal = kStageAreaUp;
    if (d.heightField != nullptr) return SampleStageHeightField(*d.heightField, x, z, normal);
    // A grid needs two samples each way to form one cell. The negated comparison also turns away a
    // NaN cell size before it is divided by.
    if (d.terrain == nullptr || d.terrainX < 2 || d.terrainZ < 2 || !(d.terrainCell > 0.0f)) return d.planeHeight;
    const float gx = x / d.terrainCell;
    const float gz = z / d.terrainCell;
    const float maxX = static_cast<float>(d.terrainX - 1);
    const float maxZ = static_cast<float>(d.terrainZ - 1);
    const float cx = gx < maxX ? gx : maxX;
    const float cz = gz < maxZ ? gz : maxZ;
    std::uint32_t ix = static_cast<std::uint32_t>(cx);
    std::uint32_t iz = static_cast<std::uint32_t>(cz);
    // On the last sample the cell index steps back one and the fraction becomes 1. With 5 samples
    // 100 apart, x = 450 is limited to 4, giving index 3 and fraction 1: the last sample is read
    // as the right-hand corner, and no read goes past the row.
    if (ix >= d.terrainX - 1) ix = d.terrainX - 2;
    if (iz >= d.terrainZ - 1) iz = d.terrainZ - 2;
    const float fx = cx - static_cast<float>(ix);
    const float fz = cz - static_cast<float>(iz);
    const float h00 = d.terrain[iz * d.terrainX + ix];
    const float h10 = d.terrain[iz * d.terrainX + ix + 1];
    const float h01 = d.terrain[(iz + 1) * d.terrainX + ix];
    const float h11 = d.terrain[(iz + 1) * d.terrainX + ix + 1];
    const float h0 = h00 + (h10 - h00) * fx;
    const float h1 = h01 + (h11 - h01) * fx;
    if (normal != nullptr) {
        // Each slope is blended across the other axis, then (-sx, 1, -sz) is scaled to length 1. A
        // rise of 50 over a 100-unit cell along x gives sx = 0.5, a length of about 1.118 and a
        // normal of about (-0.447, 0.894, 0).
        const float sx = ((h10 - h00) * (1.0f - fz) + (h11 - h01) * fz) / d.terrainCell;
        const float sz = ((h01 - h00) * (1.0f - fx) + (h11 - h10) * fx) / d.terrainCell;
        const float length = std::sqrt(sx * sx + 1.0f + sz * sz);
        *normal = {-sx / length, 1.0f / length, -sz / length, 0.0f};
    }
    return h0 + (h1 - h0) * fz;
}

float SampleStageHeightField(const fzgl::CHeightField& field, float x, float z, Vector4* normal) {
    const float h = field.GetHeight(x, z);
    if (normal != nullptr) {
        // The slope over one cell each way, so that a normal never falls between the
        // two triangles of a cell.
        const float s = field.GetCellSize() > 0.0f ? field.GetCellSize() : 1.0f;
        // Rise between the samples on either side over their distance: heights of 120 and 80 with
        // a cell size of 100 give 40 / 200 = 0.2. The fallback size of 1 above keeps the divisor
        // from being 0.
        const float sx = (field.GetHeight(x + s, z) - field.GetHeight(x - s, z)) / (2.0f * s);
        const float sz = (field.GetHeight(x, z + s) - field.GetHeight(x, z - s)) / (2.0f * s);
        const float length = std::sqrt(sx * sx + 1.0f + sz * sz);
        *normal = {-sx / length, 1.0f / length, -sz / length, 0.0f};
    }
    return h;
}

float GetTerrainHeight(const Vector4& position) {
    const StageAreaGrids* d = GetStageAreaGrids();
    if (d == nullptr || !StageInsideField(position.x, position.z)) return 0.0f;
    if (d->kinds[StageCellOf(position)] == kStageKindVoid) return 0.0f;
    const float h = SampleStageTerrain(*d, position.x, position.z, nullptr);
    // Written as a negation so that NaN becomes 0 along with negative heights; the result stays
    // within 0 to 30000.
    if (!(h > 0.0f)) return 0.0f;
    return h < 30000.0f ? h : 30000.0f;
}

// The cell plays no part in the answer. The caller's array must hold four entries, as all are
// written.
void GetAreaPassFlags(std::uint32_t /*x*/, std::uint32_t /*z*/, std::uint8_t flags[4]) {
    const std::uint8_t open = GetStageAreaGrids() != nullptr ? 1 : 0;
    for (std::uint32_t i = 0; i < 4; ++i) flags[i] = open;
}

// A one-way zone from area 3 to 7 links (3, 7) but not (7, 3); a two-way one links both. A zone
// index of -1 relies on GetZoneAreas answering false.
bool ZoneHereLinks(std::int32_t zone, std::uint32_t a, std::uint32_t b) {
    std::uint32_t areaA = 0, areaB = 0;
    bool twoWay = false;
    if (g_stageZones == nullptr || !g_stageZones->GetZoneAreas(zone, &areaA, &areaB, &twoWay)) return false;
    return (areaA == a && areaB == b) || (twoWay && areaA == b && areaB == a);
}

namespace {

// The area the end of the zone a position stands on leads to: its other side's, for a
// position on one of its side cells; 160 on a marker or off the zone.
std::uint32_t ZoneFarAreaAt(std::int32_t zone, const Vector4& position, std::uint32_t* nearArea) {
    // nearArea is written only when the position is on a side cell, so callers set it to 160
    // beforehand.
    std::uint32_t areaA = 0, areaB = 0;
    bool twoWay = false;
    std::int32_t part = -1;
    if (g_stageZones == nullptr || !g_stageZones->GetZoneAreas(zone, &areaA, &areaB, &twoWay) ||
        g_stageZones->LocateZonePoint(zone, position, &part, nullptr, nullptr, nullptr, nullptr) < 0)
        return 160;
    if (part == IStageZones::kSideA) {
        *nearArea = areaA;
        return areaB;
    }
    if (part == IStageZones::kSideB) {
        *nearArea = areaB;
        return areaA;
    }
    return 160;
}

} // namespace

// A goal on the same zone gives the index whatever toArea is. Otherwise the end stood on decides:
// on side A of a zone joining areas 3 and 7, toArea 7 gives the zone and toArea 3 gives -1.
std::int32_t GetConnectionRouteIndex(const Vector4& from, const Vector4& to, std::uint32_t toArea) {
    if (g_stageZones == nullptr) return -1;
    const std::int32_t at = g_stageZones->FindZoneAt(from);
    if (at < 0) return -1;
    if (g_stageZones->FindZoneAt(to) == at) return at;
    // The zone leads to the area at its other end from where the position stands: a goal
    // in the area of the end one stands on is not across it.
    std::uint32_t nearArea = 160;
    return ZoneFarAreaAt(at, from, &nearArea) == toArea ? at : -1;
}

std::uint8_t GetConnectionFarArea(std::int32_t connection, const Vector4& position, std::uint32_t area) {
    std::uint32_t nearArea = 160;
    const std::uint32_t far = ZoneFarAreaAt(connection, position, &nearArea);
    // The position must be on the end that lies in the given area. The bound on the far area comes
    // before the cast, so a larger number is answered as 160 instead of being cut to 8 bits.
    return nearArea == area && far < 160 ? static_cast<std::uint8_t>(far) : 160;
}

