#pragma once
// The world map's fixed tables: the map points, icons and name plates of locations
// 0..33 (in pixels of the 3840 x 2160 map picture), the 36 map effects and the preview
// file of each location.
#include <cstdint>

struct SWorldMapLocationPoint {
    float iconX, iconY;   // -1 for locations without a point
    float labelX, labelY; // the name plate's point
    std::int32_t icon;    // sprite of the world-map sheet; + 1 highlighted
    std::int32_t plate;   // name-plate sprite, -1 none
};

struct SWorldMapEffectRecord {
    std::uint32_t effectId;
    float x, y; // map pixels
    float height;
    float angleDegrees;
};

namespace worldmap {
constexpr std::int32_t kLocations = 50;
constexpr std::int32_t kPointLocations = 34;
constexpr float kMapWidth = 3840.0f;
constexpr float kMapHeight = 2160.0f;
constexpr std::uint32_t kMapEffects = 36;
constexpr std::uint32_t kGenericPreview = 5595;
constexpr std::uint32_t kFirstMovieFile = 5677;
constexpr std::uint32_t kLastMovieFile = 5699;
constexpr std::uint32_t kMapSheetFile = 5617;

// Ids outside 0..33 answer the none entry (no point, no icon, no plate).
const SWorldMapLocationPoint& GetLocationPoint(std::int32_t location);
bool HasIconPoint(std::int32_t location);
const SWorldMapEffectRecord& GetMapEffect(std::uint32_t index);
// Movies on: 5677 + location for 0..12 (2 with variant A 5698, 3 with variant B 5697,
// 7 with variant A 5699); off: the stills 5700 + location (5721, 5720, 5722); every
// other location the generic still 5595.
std::uint32_t GetLocationPreviewFileId(std::int32_t location, bool moviesOn, bool variantA, bool variantB);
inline bool IsPreviewMovie(std::uint32_t fileId) { return fileId >= kFirstMovieFile && fileId <= kLastMovieFile; }
} // namespace worldmap
