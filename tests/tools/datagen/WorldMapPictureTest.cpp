// The world map's painted picture: the places of the map's location table stand on its
// villages, well inland, and its roads join them all over land; the sea rings the land
// but for the north, and the part the camp shows unscrolled holds each kind of country;
// the sheet's four tiles are the picture cut in four, meeting without a seam.
#include "game/ui/camp/WorldMapTables.h"
#include "tools/datagen/CommonSheetWriter.h"
#include "tools/datagen/MenuSheetWriter.h"
#include "tools/datagen/WorldMapPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

using datagen::WorldMapGround;

const datagen::WorldMapPicture& Picture() { return datagen::SheetWorldMapPicture(); }

WorldMapGround GroundAt(std::int32_t u, std::int32_t v) {
    return Picture().ground[static_cast<std::size_t>(v) * Picture().width + static_cast<std::size_t>(u)];
}

// A location's icon point as a texel of the picture.
void TexelOf(std::int32_t location, std::int32_t* u, std::int32_t* v) {
    const SWorldMapLocationPoint& p = worldmap::GetLocationPoint(location);
    *u = static_cast<std::int32_t>(p.iconX / worldmap::kMapWidth * static_cast<float>(Picture().width));
    *v = static_cast<std::int32_t>(p.iconY / worldmap::kMapHeight * static_cast<float>(Picture().height));
}

bool IsWater(WorldMapGround g) { return g == WorldMapGround::Sea || g == WorldMapGround::Lake; }

TEST(WorldMapPicture, EveryPlaceIsAVillageInlandAndTheRoadsJoinThemAllOverLand) {
    const std::int32_t w = static_cast<std::int32_t>(Picture().width), h = static_cast<std::int32_t>(Picture().height);
    ASSERT_EQ(w, 960);
    ASSERT_EQ(h, 540);
    // Walk the road and village texels (side by side, not corner to corner) from the first
    // place: every other place is reached.
    std::vector<std::uint8_t> reached(Picture().ground.size(), 0);
    std::vector<std::int32_t> open;
    std::int32_t u0 = 0, v0 = 0;
    TexelOf(2, &u0, &v0);
    open.push_back(v0 * w + u0);
    reached[static_cast<std::size_t>(open.back())] = 1;
    while (!open.empty()) {
        const std::int32_t at = open.back();
        open.pop_back();
        const std::int32_t u = at % w, v = at / w;
        const std::int32_t next[4][2] = {{u - 1, v}, {u + 1, v}, {u, v - 1}, {u, v + 1}};
        for (const auto& n : next) {
            if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h) continue;
            const std::size_t i = static_cast<std::size_t>(n[1] * w + n[0]);
            const WorldMapGround g = Picture().ground[i];
            if (reached[i] != 0 || (g != WorldMapGround::Road && g != WorldMapGround::Village)) continue;
            reached[i] = 1;
            open.push_back(n[1] * w + n[0]);
        }
    }
    std::uint32_t places = 0;
    for (std::int32_t l = 0; l < worldmap::kPointLocations; ++l) {
        if (!worldmap::HasIconPoint(l)) continue;
        ++places;
        std::int32_t u = 0, v = 0;
        TexelOf(l, &u, &v);
        EXPECT_EQ(GroundAt(u, v), WorldMapGround::Village) << "location " << l;
        EXPECT_TRUE(reached[static_cast<std::size_t>(v * w + u)]) << "no road leads to location " << l;
        // No water within 28 texels (112 map pixels) of a place.
        std::uint32_t wet = 0;
        for (std::int32_t y = std::max(v - 28, 0); y <= std::min(v + 28, h - 1); ++y)
            for (std::int32_t x = std::max(u - 28, 0); x <= std::min(u + 28, w - 1); ++x)
                if ((x - u) * (x - u) + (y - v) * (y - v) <= 28 * 28 && IsWater(GroundAt(x, y))) ++wet;
        EXPECT_EQ(wet, 0u) << "water beside location " << l;
    }
    EXPECT_EQ(places, 32u);
    // A road never runs into the sea or a lake (it crosses the rivers on its bridges).
    std::uint32_t wetRoads = 0;
    for (std::int32_t v = 1; v + 1 < h; ++v)
        for (std::int32_t u = 1; u + 1 < w; ++u)
            if (GroundAt(u, v) == WorldMapGround::Road &&
                (IsWater(GroundAt(u - 1, v)) || IsWater(GroundAt(u + 1, v)) || IsWater(GroundAt(u, v - 1)) || IsWater(GroundAt(u, v + 1))))
                ++wetRoads;
    EXPECT_EQ(wetRoads, 0u);
}

TEST(WorldMapPicture, TheSeaRingsTheLandAndTheCampsViewHoldsEveryKindOfCountry) {
    const std::uint32_t w = Picture().width, h = Picture().height;
    for (std::uint32_t v = 0; v < h; ++v) {
        EXPECT_EQ(GroundAt(0, static_cast<std::int32_t>(v)), WorldMapGround::Sea) << "west edge, row " << v;
        EXPECT_EQ(GroundAt(static_cast<std::int32_t>(w - 1), static_cast<std::int32_t>(v)), WorldMapGround::Sea) << "east edge, row " << v;
    }
    std::uint32_t northLand = 0;
    for (std::uint32_t u = 0; u < w; ++u) {
        EXPECT_EQ(GroundAt(static_cast<std::int32_t>(u), static_cast<std::int32_t>(h - 1)), WorldMapGround::Sea) << "south edge, column " << u;
        northLand += IsWater(GroundAt(static_cast<std::int32_t>(u), 0)) ? 0u : 1u;
    }
    EXPECT_GT(northLand, w / 2) << "the land runs on past the top edge";
    EXPECT_EQ(GroundAt(0, 0), WorldMapGround::Sea) << "but for the north-west";

    // Shares (in thousandths) of each kind over the whole picture and over its upper left
    // quarter, which the camp shows at zoom 1 while the map is neither wide nor tall.
    struct Region {
        const char* name;
        std::uint32_t right, bottom;
    };
    for (const Region& region : {Region{"whole map", w, h}, Region{"camp's view", w / 2, h / 2}}) {
        std::uint32_t count[10] = {};
        for (std::uint32_t v = 0; v < region.bottom; ++v)
            for (std::uint32_t u = 0; u < region.right; ++u) ++count[static_cast<std::uint32_t>(GroundAt(static_cast<std::int32_t>(u), static_cast<std::int32_t>(v)))];
        const auto share = [&](WorldMapGround g) { return count[static_cast<std::uint32_t>(g)] * 1000u / (region.right * region.bottom); };
        EXPECT_GE(share(WorldMapGround::Sea), 100u) << region.name;
        EXPECT_LE(share(WorldMapGround::Sea), 450u) << region.name;
        EXPECT_GE(share(WorldMapGround::Plain), 200u) << region.name;
        EXPECT_GE(share(WorldMapGround::Forest), 40u) << region.name;
        EXPECT_GE(share(WorldMapGround::Hill) + share(WorldMapGround::Mountain), 20u) << region.name;
        EXPECT_GE(share(WorldMapGround::Mountain), 5u) << region.name;
        for (const WorldMapGround g : {WorldMapGround::Lake, WorldMapGround::Shore, WorldMapGround::River, WorldMapGround::Road})
            EXPECT_GE(share(g), 2u) << region.name << ", kind " << static_cast<int>(g);
    }
}

TEST(WorldMapPicture, TheSheetsFourTilesAreThePictureCutInFour) {
    datagen::SheetLayout layout;
    std::string error;
    ASSERT_TRUE(datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/worldmap.txt", false, &layout, error)) << error;
    std::uint32_t sheet = 0;
    while (sheet < std::size(datagen::kMenuSheetFiles) && std::string(datagen::kMenuSheetFiles[sheet].layout) != "worldmap.txt") ++sheet;
    ASSERT_LT(sheet, std::size(datagen::kMenuSheetFiles));
    const std::vector<std::uint8_t> texture = datagen::MenuSheetPixels(layout, sheet, 0);
    const datagen::WorldMapPicture& picture = Picture();
    const datagen::SheetCell* first = nullptr;
    for (const datagen::SheetCell& cell : layout.cells) {
        if (cell.number > 3) continue;
        if (cell.number == 0) first = &cell;
        ASSERT_EQ(cell.art, "map");
        ASSERT_EQ(cell.w * 2, picture.width);
        ASSERT_EQ(cell.h * 2, picture.height);
    }
    ASSERT_NE(first, nullptr);
    // The tiles lie side by side on the texture as in the picture, so the filter reads
    // across each seam the texels the picture has there.
    std::uint32_t differing = 0;
    for (std::uint32_t v = 0; v < picture.height; ++v) {
        for (std::uint32_t u = 0; u < picture.width; ++u) {
            const std::uint8_t* want = &picture.rgba[(std::size_t{v} * picture.width + u) * 4];
            const std::uint8_t* got = &texture[(std::size_t{first->y + v} * layout.width[0] + first->x + u) * 4];
            differing += std::equal(want, want + 4, got) ? 0u : 1u;
        }
    }
    EXPECT_EQ(differing, 0u);
}

} // namespace
