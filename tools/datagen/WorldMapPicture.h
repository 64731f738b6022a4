#pragma once
// The world map's own picture, the one the world-map sheets cut into four tiles: a
// painted land in a sea, with a shoreline and its ripples, plains, forests of little
// trees, hills and snow-capped mountains lit from the upper left, two rivers that run
// from the northern mountains through a lake each into the sea, and roads between the
// places where the map's locations stand. The places are the game's own table of
// location points, so the icons drawn over the picture stand on its villages and the
// roads lead from icon to icon. Everything follows from fixed seeds: two runs paint
// the same texels.
#include <cstdint>
#include <vector>

namespace datagen {

// What a texel shows, for the tests that look for the picture's parts.
enum class WorldMapGround : std::uint8_t { Sea, Lake, Shore, Plain, Forest, Hill, Mountain, River, Road, Village };

struct WorldMapPicture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;     // width x height opaque texels, rows from the top
    std::vector<WorldMapGround> ground; // the same texels' kinds
};

// A road between two locations (ids of the location table, from < to).
struct WorldMapRoad {
    std::int32_t from, to;
};
// Every pair of located places with no third place nearer to both of them: the roads
// never cross one another and reach every place.
std::vector<WorldMapRoad> WorldMapRoads();

// The picture over the whole 3840 x 2160 map at width x height texels (the sheets hold
// it at 960 x 540); both at least 16.
WorldMapPicture PaintWorldMap(std::uint32_t width, std::uint32_t height);
// The same, painted once for the sheets' size and kept: every language's sheet and
// every run of the generator in one process share it.
const WorldMapPicture& SheetWorldMapPicture();
constexpr std::uint32_t kWorldMapPictureWidth = 960, kWorldMapPictureHeight = 540;

} // namespace datagen
