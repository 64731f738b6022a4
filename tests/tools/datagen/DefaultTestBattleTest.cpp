// The generated test battle loads into the battle world: its placements, its linked
// areas with their cell lists and its area groups.
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/scene/GimmickPack.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/battle/scene/TalkQueue.h"
#include "tests/game/battle/scene/ParagraphTestWorld.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/TestBattleWriter.h"
#include "tools/fixtures/ParagraphFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    // Area 4, the harbour's water round the moving ship's track: 7 columns by 10 rows,
    // the ship's first key in it, linked to no area.
    EXPECT_EQ(world->GetAreaCellCount(4), 70u);
    EXPECT_EQ(world->GetAreaIndexAt({32500.0f, 0.0f, 41700.0f, 1.0f}, false), 4u);
    EXPECT_EQ(world->GetAreaIndexAt({32500.0f, 0.0f, 36000.0f, 1.0f}, false), 160u) << "the land between stays off the field";
    for (std::uint32_t neighbour : {1u, 2u, 3u}) EXPECT_EQ(GetAreaLinkIndex(*world->GetArea(4), neighbour), S_BATTLE_AREA::kNoLink);
    const S_BATTLE_AREA& middle = *world->GetArea(2);
    EXPECT_EQ(FindOpenAreaLink(middle, 1, 0), 0u);
    EXPECT_EQ(FindOpenAreaLink(middle, 3, 0), 1u); // switchable, open at the start
    EXPECT_EQ(middle.links[1].baseA[0], 1);
    const std::uint8_t* groups = world->GetAreaGroupTable();
    EXPECT_EQ(groups[0], 1);
    EXPECT_EQ(groups[2], 3);
    EXPECT_EQ(groups[3], 4);
    EXPECT_EQ(groups[4], 160);
    EXPECT_EQ(groups[50], 2);
}

namespace {

// The test battle's rules over a battle world holding two enemies on side 1, the
// second in the leader's slot as in every battle on the field.
class DefaultTestBattleRules : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        CBattleEnv::SetInstance(&env_);
        CBattle::Create();
        ASSERT_NE(CBattle::GetInstance(), nullptr);
        CBattle& world = *CBattle::GetInstance();
        world.Init();
        CPlayerManager::GetInstance()->SetSideIndex(0, 0);
        CArmy& enemy = world.GetArmy(10);
        enemy.SetFlags(1);
        enemy.SetSide(1);
        ASSERT_TRUE(world.GetSide(1)->units.Add(10));
        CArmy& leader = world.GetArmy(datagen::kTestBattleLeaderSlot);
        leader.SetFlags(1);
        leader.SetSide(1);
        ASSERT_TRUE(world.GetSide(1)->units.Add(datagen::kTestBattleLeaderSlot));
        CParagraphManager::Create();
        const std::vector<std::uint8_t> bytes = datagen::BuildTestBattleParagraphs();
        words_ = fixtures::ParagraphFileWriter::ToWords(bytes);
        EXPECT_EQ(Rules().LoadParagraphs(words_.data(), bytes.size()), 19u + datagen::kStageGimmickPacks);
        Rules().RunStartupParagraphs();
        Rules().RunOpeningParagraphs();
    }
    void TearDown() override {
        CParagraphManager::Destroy();
        CBattle::Destroy();
        CBattleEnv::SetInstance(nullptr);
        SystemHeapTest::TearDown();
    }
    static CParagraphManager& Rules() { return *CParagraphManager::GetInstance(); }
    CBattleEnv env_;
    std::vector<std::int32_t> words_;
    // Installed by the tests that play a talk; the manager is gone before it.
    RecordingPresenter presenter_;
};

} // namespace

TEST_F(DefaultTestBattleRules, TheBattleIsWonByItsRulesOnceNoEnemyStands) {
    CParagraphManager& rules = Rules();
    EXPECT_EQ(rules.GetState().timerRunning[0], 1);
    EXPECT_EQ(rules.GetState().infoTextId, 1);
    for (int step = 0; step < 12; ++step) rules.Update();
    EXPECT_EQ(env_.GetResult(), -1);
    // The first step starts play (nothing holds the screen), the counter counts from the next.
    EXPECT_EQ(rules.GetState().counters[0].value, 11u);
    EXPECT_TRUE(rules.GetState().IsRan(3)) << "the message after ten steps";
    CBattle::GetInstance()->GetArmy(10).SetFlags(1ull << 6); // defeated and processed: no longer countable
    rules.Update();
    EXPECT_EQ(env_.GetResult(), -1) << "the leader stands";
    CBattle::GetInstance()->GetArmy(datagen::kTestBattleLeaderSlot).SetFlags(1ull << 6);
    rules.Update();
    EXPECT_EQ(env_.GetResult(), 0);
    env_.ApplyFlagMasks();
    EXPECT_TRUE(env_.IsBattleFlagSet(8)) << "play ended before the result";
    EXPECT_EQ(rules.GetObjectiveKind(), 0);
}

// The leader (slot 11) felled wins the battle at once, while another enemy still stands.
TEST_F(DefaultTestBattleRules, FellingTheLeaderWinsTheBattleWhileOtherEnemiesStand) {
    CParagraphManager& rules = Rules();
    CBattle& world = *CBattle::GetInstance();
    CArmy& leader = world.GetArmy(datagen::kTestBattleLeaderSlot);
    // Sixty counted steps (play starts on the first): the last timed rule (step 50) has run
    // and none runs on the next one to hold the sequential rules back.
    for (int step = 0; step < 61; ++step) rules.Update();
    EXPECT_EQ(env_.GetResult(), -1) << "both enemies stand";
    leader.SetFlags(1ull << 3); // defeated
    rules.Update();
    EXPECT_EQ(env_.GetResult(), 0);
    env_.ApplyFlagMasks();
    EXPECT_TRUE(env_.IsBattleFlagSet(8)) << "play ended with the win";
    EXPECT_NE(world.GetArmy(10).GetFlags() & 1u, 0u) << "the other enemy still stands";
}

// Nobody defeats the enemy: no rule ends the battle by waiting. A minute of steps (the
// counter running to its top) leaves it undecided and in play, with no time limit set.
TEST_F(DefaultTestBattleRules, TheBattleNobodyDecidesIsNeverWonByWaiting) {
    CParagraphManager& rules = Rules();
    for (std::int32_t step = 0; step < 60 * 60; ++step) rules.Update();
    EXPECT_EQ(env_.GetResult(), -1);
    env_.ApplyFlagMasks();
    EXPECT_FALSE(env_.IsBattleFlagSet(8)) << "play ended without a decision";
    EXPECT_EQ(env_.GetCountdown(), -1);
}

// A talk holds the sequential rules while its text is up, and the step counter with
// them: it starts once the talk is done, so the first message and the packs come as many
// steps after the talk as they would after the start, each once and two steps apart.
// The message's strip stays up through them all: it holds only the sequential rules, and
// the packs are not among them.
TEST_F(DefaultTestBattleRules, TheStepCounterStartsOnceTheOpeningTalkIsDone) {
    CParagraphManager& rules = Rules();
    presenter_.talks[0] = {};
    presenter_.textFinished = false;
    presenter_.messageHoldsPanel = true;
    rules.SetPresenter(&presenter_);
    ASSERT_TRUE(QueueTalkChain(rules.GetTalks(), 0, 0));
    for (int step = 0; step < 40; ++step) rules.Update();
    EXPECT_EQ(presenter_.shown, std::vector<std::int32_t>{0});
    EXPECT_EQ(rules.GetState().counters[0].value, 0u) << "no step of play counts while the talk is up";
    EXPECT_TRUE(presenter_.messages.empty()) << "the talk holds the message";
    EXPECT_FALSE(rules.GetState().IsRan(4)) << "and the first pack";
    presenter_.textFinished = true;
    // The talk ends, play starts, and ten counted steps later the message shows.
    for (int step = 0; step < 11; ++step) rules.Update();
    EXPECT_TRUE(rules.GetTalks().IsEmpty());
    EXPECT_TRUE(presenter_.messages.empty()) << "the message waits its ten steps";
    rules.Update();
    EXPECT_EQ(presenter_.messages, std::vector<std::int32_t>{1});
    // Paragraph 4 + k files pack k at step 20 + 2k; packs 1 and the last also wait for
    // gimmicks that no stage moves here.
    auto stepTo = [&](std::uint32_t count) {
        while (rules.GetState().counters[0].value < count) rules.Update();
    };
    stepTo(19);
    EXPECT_FALSE(rules.GetState().IsRan(4)) << "pack 0 waits for step 20";
    stepTo(21);
    EXPECT_TRUE(rules.GetState().IsRan(4)) << "pack 0";
    for (std::int32_t pack = 2; pack < datagen::kStageGimmickPacks; ++pack) {
        stepTo(static_cast<std::uint32_t>(20 + 2 * pack - 1));
        EXPECT_FALSE(rules.GetState().IsRan(4 + pack)) << "pack " << pack << " comes at its own step, not earlier";
        stepTo(static_cast<std::uint32_t>(20 + 2 * pack + 1));
        EXPECT_TRUE(rules.GetState().IsRan(4 + pack)) << "pack " << pack;
    }
    EXPECT_FALSE(presenter_.panelIdle) << "the message's strip was up all along";
}

// The stage's side of the packs: which script indices were asked, and which of them
// stand in their listed state.
class PackStage final : public IGimmickPackStage {
public:
    void Activate(std::uint32_t gimmick) override { asked.push_back(gimmick); }
    bool IsTriggered(std::uint32_t gimmick) const override { return gimmick < 16 && reached[gimmick]; }
    bool Asked(std::uint32_t gimmick) const { return std::find(asked.begin(), asked.end(), gimmick) != asked.end(); }
    std::vector<std::uint32_t> asked;
    bool reached[16] = {};
};

// The yard's lever is pulled at step 20; the yard gate (script index 2) opens only once
// the lever (script index 10) stands pulled, however long that takes.
TEST_F(DefaultTestBattleRules, TheYardGateWaitsForTheLeverToStandPulled) {
    datagen::STestBattleFiles files;
    std::string error;
    ASSERT_TRUE(datagen::BuildTestBattle(OVT_DATAGEN_SOURCES, &files, error)) << error;
    CGimmickPack::Create();
    CGimmickPack& packs = *CGimmickPack::GetInstance();
    ASSERT_TRUE(packs.LoadBytes(files.gimmickPacks.data(), files.gimmickPacks.size()));
    PackStage stage;
    packs.SetStage(&stage);
    CParagraphManager& rules = Rules();
    // Play starts on the first step; the counter counts from the next.
    for (int step = 0; step < 20; ++step) rules.Update();
    EXPECT_FALSE(stage.Asked(10));
    for (int step = 0; step < 11; ++step) rules.Update();
    EXPECT_TRUE(stage.Asked(10)) << "the lever pulled";
    EXPECT_TRUE(stage.Asked(4)) << "the packs after the gate's go on";
    EXPECT_FALSE(stage.Asked(2)) << "the lever is still moving";
    stage.reached[10] = true;
    rules.Update();
    EXPECT_TRUE(stage.Asked(2)) << "the lever stands pulled: the gate opens";
    packs.SetStage(nullptr);
    CGimmickPack::Destroy();
}

// Each scenario the story reaches fights a battle of its own: its file holds its own
// monsters and sides (the leader's placement, unit code 0, is the saved party's and
// reads as no unit without a save), the field's respawn point and the rules.
namespace {

class DefaultScenarioBattles : public SystemHeapTest {};

} // namespace

TEST_F(DefaultScenarioBattles, EachStoryScenarioHasItsOwnUnitsAndSides) {
    CBattle::Create();
    ASSERT_NE(CBattle::GetInstance(), nullptr);
    CBattle& world = *CBattle::GetInstance();
    const struct {
        std::uint32_t file;
        std::uint32_t monsters;
        std::uint32_t monstersOfSideZero;
    } cases[] = {{1, 2, 0}, {2, 6, 2}, {3, 4, 0}, {53, 5, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Each battle on a world of its own, as the game fights it: a scenario's file
        // fills the placement slots it names.
        world.Init();
        std::vector<std::uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(datagen::BuildScenarioBattle(OVT_DATAGEN_SOURCES, c.file, &bytes, error)) << error;
        ASSERT_TRUE(world.LoadScenarioBytes(bytes.data(), bytes.size()));
        std::uint32_t monsters = 0, sideZero = 0;
        for (const S_PLACEMENT_RECORD& record : world.GetScenarioObjects().placements) {
            // The gate-link column: a unit the scenario binds to no gate carries -1, not
            // gimmick id 0; the story fight's gate guard (scenario 2, slot 16) its gate, 95.
            if (record.IsValidPlacement()) {
                EXPECT_EQ(record.valueB, c.file == 2 && record.unitSlot == 16 ? 95 : -1) << "slot " << record.unitSlot;
            }
            if (record.key.kind != CUnitKey::kEnemyMonster) continue;
            ++monsters;
            sideZero += record.side == 0 ? 1u : 0u;
        }
        EXPECT_EQ(monsters, c.monsters);
        EXPECT_EQ(sideZero, c.monstersOfSideZero);
        // The yard's three walls are the field's treasure containers, holding table 3's coins.
        const S_SCENARIO_OBJECTS& objects = world.GetScenarioObjects();
        for (const SScenarioWords<4>* record : {&objects.table6[0], &objects.table7[0], &objects.table7[1]}) {
            EXPECT_EQ(record->words[1], 0) << "placed";
            EXPECT_EQ(record->words[2], 0) << "its first part shown";
            EXPECT_EQ(record->words[3], 3);
        }
        EXPECT_EQ(objects.table7[1].words[0], 1);
        EXPECT_LT(objects.table6[1].words[0], 0) << "no second family-A container";
        world.Term();
    }
    std::vector<std::uint8_t> none;
    std::string error;
    EXPECT_FALSE(datagen::BuildScenarioBattle(OVT_DATAGEN_SOURCES, 7, &none, error)) << "no battle for file 7";
    EXPECT_NE(error.find("places no unit"), std::string::npos) << error;
    CBattle::Destroy();
}
