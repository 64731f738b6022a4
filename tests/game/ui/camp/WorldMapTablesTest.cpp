#include "game/ui/camp/WorldMapTables.h"

#include <gtest/gtest.h>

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
