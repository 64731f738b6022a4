/*
 * Serves the map's fixed data through bounds-checked lookups. Location points come from a constant
 * table indexed by location id, map effects from a table that a constructor fills once, and
 * preview file ids are computed on each call. Nothing changes after start-up, so callers may keep
 * the returned references.
 */
#include "game/ui/camp/WorldMapTables.h"

namespace {

constexpr SWorldMapLocationPoint kNoPoint = {-1.0f, -1.0f, -1.0f, -1.0f, -1, -1};

// For the usual location whose name plate shares the icon's point; rows 2 and 7 are written out
// because their two points differ.
#define OVT_WMAP_AT(x, y, icon, plate) {x, y, x, y, icon, plate}
// The row's position is the location id, so a row may not be inserted or reordered.
const SWorldMapLocationPoint kWorldMapPoints[worldmap::kPointLocations] = {
    kNoPoint,
    kNoPoint,
    {1624, 456, 1584, 416, 5, 28},
    OVT_WMAP_AT(977, 597, 7, 29),
    OVT_WMAP_AT(1267, 1437, 9, 30),
    OVT_WMAP_AT(2935, 1253, 11, 31),
    OVT_WMAP_AT(2929, 388, 13, 34),
    {1564, 416, 1584, 416, 15, -1},
    OVT_WMAP_AT(1809, 818, 17, 36),
    OVT_WMAP_AT(2425, 310, 21, 37),
    OVT_WMAP_AT(3017, 1702, 19, 35),
    OVT_WMAP_AT(1398, 707, 23, 32),
    OVT_WMAP_AT(822, 950, 25, 38),
    OVT_WMAP_AT(430, 412, 46, 33),
    OVT_WMAP_AT(1228, 398, 48, 33),
    OVT_WMAP_AT(780, 760, 50, 33),
    OVT_WMAP_AT(1396, 1102, 52, 33),
    OVT_WMAP_AT(702, 1404, 54, 33),
    OVT_WMAP_AT(868, 1618, 56, 33),
    OVT_WMAP_AT(2430, 1527, 58, 33),
    OVT_WMAP_AT(1711, 1887, 60, 33),
    OVT_WMAP_AT(3315, 1663, 62, 33),
    OVT_WMAP_AT(2580, 1758, 64, 33),
    OVT_WMAP_AT(3437, 958, 66, 33),
    OVT_WMAP_AT(2955, 866, 68, 33),
    OVT_WMAP_AT(3508, 267, 70, 33),
    OVT_WMAP_AT(3244, 688, 72, 33),
    OVT_WMAP_AT(2562, 840, 74, 33),
    OVT_WMAP_AT(2200, 634, 76, 33),
    OVT_WMAP_AT(1696, 1440, 78, 33),
    OVT_WMAP_AT(2168, 1846, 80, 33),
    OVT_WMAP_AT(1964, 326, 82, 33),
    OVT_WMAP_AT(2590, 1156, 84, 33),
    OVT_WMAP_AT(2048, 1473, 86, 33),
};
#undef OVT_WMAP_AT

// Records 1..34 are the small lights spread over the land: a 7 x 5 lattice less one
// corner, jittered so that no two lie on one line.
SWorldMapEffectRecord MakeWorldMapLight(std::uint32_t i) {
    // Record 9 gives n = 8, column 1 and row 1: x = 300 + 540 + 26 = 866, y = 220 + 420 + 4 = 644.
    // The remainders keep the jitter below 90 and 70 pixels, so the largest x stays under 3630 and
    // every light lies on the picture.
    const std::uint32_t n = i - 1;
    const float x = 300.0f + static_cast<float>(n % 7) * 540.0f + static_cast<float>((n * 37) % 90);
    const float y = 220.0f + static_cast<float>(n / 7) * 420.0f + static_cast<float>((n * 53) % 70);
    return {2586, x, y, 0.0f, 0.0f};
}

struct WorldMapEffectTable {
    SWorldMapEffectRecord records[worldmap::kMapEffects];
    WorldMapEffectTable() {
        records[0] = {2585, 1398.0f, 680.0f, 0.0f, 0.0f};
        for (std::uint32_t i = 1; i < worldmap::kMapEffects - 1; ++i) records[i] = MakeWorldMapLight(i);
        records[worldmap::kMapEffects - 1] = {2580, 1329.0f, 706.0f, 400.0f, 25.0f};
    }
};
const WorldMapEffectTable g_worldMapEffects;

} // namespace

namespace worldmap {

const SWorldMapLocationPoint& GetLocationPoint(std::int32_t location) {
    // Unsigned: -1 is no location.
    if (static_cast<std::uint32_t>(location) >= static_cast<std::uint32_t>(kPointLocations)) return kNoPoint;
    return kWorldMapPoints[location];
}

bool HasIconPoint(std::int32_t location) { return GetLocationPoint(location).iconX >= 0.0f; }

// An index past the end answers record 0, not an empty record.
const SWorldMapEffectRecord& GetMapEffect(std::uint32_t index) {
    return g_worldMapEffects.records[index < kMapEffects ? index : 0];
}

std::uint32_t GetLocationPreviewFileId(std::int32_t location, bool moviesOn, bool variantA, bool variantB) {
    // The unsigned cast sends -1 to the generic still too.
    if (static_cast<std::uint32_t>(location) > 12u) return kGenericPreview;
    const std::uint32_t base = moviesOn ? 5677u : 5700u;
    if (location == 2 && variantA) return moviesOn ? 5698u : 5721u;
    if (location == 3 && variantB) return moviesOn ? 5697u : 5720u;
    if (location == 7 && variantA) return moviesOn ? 5699u : 5722u;
    // Location 5 gives 5682 with movies and 5705 without. Every movie id returned here stays
    // within 5677..5699, the range IsPreviewMovie tests, and the stills start just above it.
    return base + static_cast<std::uint32_t>(location);
}

} // namespace worldmap
