// The generated test battle loads into the battle world: its placements, its linked
// areas with their cell lists and its area groups.
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/scene/ParagraphManager.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/TestBattleWriter.h"
#include "tools/fixtures/ParagraphFileWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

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

namespace {

class DefaultTestBattleRules : public SystemHeapTest {};

} // namespace

TEST_F(DefaultTestBattleRules, TheBattleIsWonByItsRulesOnceNoEnemyStands) {
    const std::vector<std::uint8_t> bytes = datagen::BuildTestBattleParagraphs();
    std::vector<std::int32_t> words = fixtures::ParagraphFileWriter::ToWords(bytes);
    CBattleEnv env;
    CBattleEnv::SetInstance(&env);
    CBattle::Create();
    ASSERT_NE(CBattle::GetInstance(), nullptr);
    CBattle& world = *CBattle::GetInstance();
    world.Init();
    CPlayerManager::GetInstance()->SetSideIndex(0, 0);
    CArmy& enemy = world.GetArmy(10);
    enemy.SetFlags(1);
    enemy.SetSide(1);
    ASSERT_TRUE(world.GetSide(1)->units.Add(10));
    CParagraphManager::Create();
    CParagraphManager& rules = *CParagraphManager::GetInstance();
    EXPECT_EQ(rules.LoadParagraphs(words.data(), bytes.size()), 7u);
    rules.RunStartupParagraphs();
    rules.RunOpeningParagraphs();
    EXPECT_EQ(rules.GetState().timerRunning[0], 1);
    EXPECT_EQ(rules.GetState().infoTextId, 1);
    for (int step = 0; step < 12; ++step) rules.Update();
    EXPECT_EQ(env.GetResult(), -1);
    EXPECT_EQ(rules.GetState().counters[0].value, 12u);
    EXPECT_TRUE(rules.GetState().IsRan(3)) << "the message after ten steps";
    enemy.SetFlags(1ull << 6); // defeated and processed: no longer countable
    rules.Update();
    EXPECT_EQ(env.GetResult(), 0);
    env.ApplyFlagMasks();
    EXPECT_TRUE(env.IsBattleFlagSet(8)) << "play ended before the result";
    EXPECT_EQ(rules.GetObjectiveKind(), 0);
    CParagraphManager::Destroy();
    CBattle::Destroy();
    CBattleEnv::SetInstance(nullptr);
}
