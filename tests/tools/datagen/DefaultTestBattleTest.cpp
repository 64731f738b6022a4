// The generated test battle loads into the battle world: its placements, its linked
// areas with their cell lists and its area groups.
#include "game/battle/Battle.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/TestBattleWriter.h"

#include <gtest/gtest.h>

#include <memory>

TEST(DefaultTestBattle, ScenarioStageAndAreaGroupsLoadWhole) {
    datagen::STestBattleFiles files;
    std::string error;
    ASSERT_TRUE(datagen::BuildTestBattle(OVT_DATAGEN_SOURCES, &files, error)) << error;
    auto world = std::make_unique<CBattle>();
    // The scenario buffer is the world's own; a plain copy of the container stands in.
    ASSERT_TRUE(world->LoadStageBytes(files.stage.data(), files.stage.size()));
    ASSERT_TRUE(world->LoadAreaGroupBytes(files.areaGroups.data(), files.areaGroups.size()));

    // Areas 1, 2 and 3 side by side over rows 60..68: 5, 3 and 5 columns of cells.
    EXPECT_EQ(world->GetAreaCellCount(1), 45u);
    EXPECT_EQ(world->GetAreaCellCount(2), 27u);
    EXPECT_EQ(world->GetAreaCellCount(3), 45u);
    EXPECT_EQ(world->GetAreaIndexAt({32000.0f, 0.0f, 32000.0f, 1.0f}, false), 2u);
    EXPECT_EQ(world->GetAreaIndexAt({30000.0f, 0.0f, 32000.0f, 1.0f}, false), 1u);
    EXPECT_EQ(world->GetAreaIndexAt({1000.0f, 0.0f, 1000.0f, 1.0f}, false), 160u);
    const S_BATTLE_AREA& middle = *world->GetArea(2);
    EXPECT_EQ(FindOpenAreaLink(middle, 1, 0), 0u);
    EXPECT_EQ(FindOpenAreaLink(middle, 3, 0), 1u); // switchable, open at the start
    EXPECT_EQ(middle.links[1].baseA[0], 1);
    const std::uint8_t* groups = world->GetAreaGroupTable();
    EXPECT_EQ(groups[0], 1);
    EXPECT_EQ(groups[2], 3);
    EXPECT_EQ(groups[3], 160);
    EXPECT_EQ(groups[50], 2);
}
