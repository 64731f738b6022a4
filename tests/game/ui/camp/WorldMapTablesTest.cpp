/*
 * Checks the world map's fixed tables through their lookup functions: preview file ids, location
 * points, map effects and sprite cells. No map or game data is set up, since the lookups depend on
 * their arguments alone. The sprite table is compared with the layout text that the sheet is
 * generated from, so a change to either one has to be made in the other too.
 */
#include "game/ui/camp/WorldMapSheet.h"
#include "game/ui/camp/WorldMapTables.h"
#include "tools/datagen/CommonSheetWriter.h"

#include <string>

#include <gtest/gtest.h>

// With movies on, locations 0 to 12 count up from 5677, so 3 gives 5680. A variant flag changes
// the file only at certain locations: the first at 2 and 7, the second at 3, which is why the
// first flag leaves location 3 at 5680. Locations outside that range get 5595, whatever the movie
// setting.
TEST(WorldMapTablesTest, PreviewFilesFollowTheMovieSettingAndTheVariants) {
    struct Case {
        std::int32_t location;
        bool movies, a, b;
        std::uint32_t file;
    } const cases[] = {
        {0, true, false, false, 5677},  {12, true, false, false, 5689}, {2, true, true, false, 5698},
        {3, true, false, true, 5697},   {7, true, true, false, 5699},   {3, true, true, false, 5680},
        {2, false, false, false, 5702}, {2, false, true, false, 5721},  {3, false, false, true, 5720},
        {7, false, true, false, 5722},  {20, false, false, false, 5595}, {20, true, false, false, 5595},
        {13, true, false, false, 5595}, {-1, true, false, false, 5595},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(worldmap::GetLocationPreviewFileId(c.location, c.movies, c.a, c.b), c.file) << c.location << " " << c.movies;
    }
    EXPECT_TRUE(worldmap::IsPreviewMovie(5689));
    EXPECT_FALSE(worldmap::IsPreviewMovie(5700));
}

// Locations 2 and 33 are read as the two ends of the valid range. Of the effects, the first and
// the last have ids of their own and those between share one.
TEST(WorldMapTablesTest, OnlyLocationsTwoToThirtyThreeHavePoints) {
    EXPECT_FALSE(worldmap::HasIconPoint(0));
    EXPECT_FALSE(worldmap::HasIconPoint(1));
    EXPECT_FALSE(worldmap::HasIconPoint(34));
    EXPECT_FALSE(worldmap::HasIconPoint(-1));
    EXPECT_FALSE(worldmap::HasIconPoint(50));
    EXPECT_TRUE(worldmap::HasIconPoint(2));
    EXPECT_EQ(worldmap::GetLocationPoint(2).labelX, 1584.0f);
    EXPECT_EQ(worldmap::GetLocationPoint(33).iconY, 1473.0f);
    EXPECT_EQ(worldmap::GetMapEffect(0).effectId, 2585u);
    EXPECT_EQ(worldmap::GetMapEffect(35).effectId, 2580u);
    EXPECT_EQ(worldmap::GetMapEffect(35).height, 400.0f);
    for (std::uint32_t i = 1; i < 35; ++i) EXPECT_EQ(worldmap::GetMapEffect(i).effectId, 2586u);
}

TEST(WorldMapTablesTest, TheSpriteTableIsTheGeneratedSheetsLayout) {
    datagen::SheetLayout layout;
    std::string error;
    ASSERT_TRUE(datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/worldmap.txt", false, &layout, error)) << error;
    std::uint32_t count = 0;
    const SWorldMapSpriteEntry* table = WorldMapSpriteTable(&count);
    // Equal counts, together with the lookup of each cell below, also catch table entries that the
    // layout does not have.
    ASSERT_EQ(count, layout.cells.size());
    for (const datagen::SheetCell& cell : layout.cells) {
        const SpriteDef* def = GetWorldMapSprite(static_cast<std::int32_t>(cell.number));
        ASSERT_NE(def, nullptr) << cell.number;
        EXPECT_EQ(def->textureIndex, cell.texture) << cell.number;
        EXPECT_EQ(def->x, cell.x) << cell.number;
        EXPECT_EQ(def->y, cell.y) << cell.number;
        EXPECT_EQ(def->w, cell.w) << cell.number;
        EXPECT_EQ(def->h, cell.h) << cell.number;
        // A sheet can hold several textures, so the size is that of the cell's own texture.
        EXPECT_EQ(def->sheetWidth, layout.width[cell.texture]) << cell.number;
        EXPECT_EQ(def->sheetHeight, layout.height[cell.texture]) << cell.number;
    }
    (void)table;
    // Every icon a location names, and its highlighted form, is on the sheet.
    for (std::int32_t l = 2; l < worldmap::kPointLocations; ++l) {
        // The highlighted icon is the sprite right after the plain one, so both numbers must
        // exist: location 3 uses 7 and 8. A negative plate means the location has none.
        const SWorldMapLocationPoint& p = worldmap::GetLocationPoint(l);
        EXPECT_NE(GetWorldMapSprite(p.icon), nullptr) << l;
        EXPECT_NE(GetWorldMapSprite(p.icon + 1), nullptr) << l;
        if (p.plate >= 0) {
            EXPECT_NE(GetWorldMapSprite(p.plate), nullptr) << l;
        }
    }
    // A number without a cell gives null, which callers have to expect.
    EXPECT_EQ(GetWorldMapSprite(1000), nullptr);
}

// The sprites the map draws at a fixed size (times the zoom) have cells of that size,
// so none is stretched out of its shape: the new-battle mark and the corner's star icon
// 72 x 72, the star and scroll badges 104 x 40.
TEST(WorldMapTablesTest, TheFixedSizeSpritesHaveCellsOfTheirDrawnSize) {
    // Only the table is read here; the test above ties its sizes to the sheet's layout.
    const struct {
        std::int32_t sprite;
        std::uint16_t w, h;
    } kDrawn[] = {{kWorldMapMarkedBadge, 72, 72}, {kWorldMapKind1Icon, 72, 72}, {kWorldMapKind1Badge, 104, 40}, {kWorldMapKind2Badge, 104, 40}};
    for (const auto& d : kDrawn) {
        const SpriteDef* def = GetWorldMapSprite(d.sprite);
        ASSERT_NE(def, nullptr) << d.sprite;
        EXPECT_EQ(def->w, d.w) << d.sprite;
        EXPECT_EQ(def->h, d.h) << d.sprite;
    }
}
