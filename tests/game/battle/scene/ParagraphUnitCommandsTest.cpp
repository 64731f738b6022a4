#include "game/action/core/ActionScriptRequests.h"
#include "game/battle/AreaRouteTable.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleDropRecord.h"
#include "game/battle/UnitCodes.h"
#include "game/battle/UnitTypes.h"
#include "game/battle/scene/EventManagers.h"
#include "game/data/GameSaveData.h"
#include "game/data/MonsterFixData.h"
#include "game/data/UnitType.h"
#include "tools/fixtures/ShakePresetTableWriter.h"
#include "tools/fixtures/BattleSetupWriter.h"
#include "tools/fixtures/StoredRecords.h"
#include "game/battle/BattleServices.h"
#include "game/battle/FieldAreas.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/SpawnWaves.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/scene/ParagraphCommands.h"
#include "game/battle/scene/ParagraphConditions.h"
#include "game/battle/scene/ParagraphRecords.h"
#include "game/action/core/ActionRenderManager.h"
#include "game/data/CameraPathFixData.h"
#include "game/render/CameraManager.h"
#include "game/render/ViewSceneDirector.h"
#include "game/stage/GimmickManager.h"
#include "tests/game/stage/GimmickStandIns.h"
#include "game/stage/StageEnvSystem.h"
#include "game/data/RewardFixData.h"
#include "game/render/ViewManager.h"
#include "source/system/RealTimeUpdater.h"
#include "game/sound/SituVoiceManager.h"
#include "tests/game/battle/CommonWords.h"
#include "tests/game/battle/UnitLifeFixture.h"
#include "tests/game/battle/scene/ParagraphTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <memory>
#include <vector>

namespace {

// The ground and the area cells under a point, as the stage would answer them.
class GroundServices final : public IBattleServices {
public:
    float GetTerrainHeight(float x, float) const override { return x < 10000.0f ? 300.0f : 100.0f; }
    float GetAreaCellValue(float x, float) const override { return x < 10000.0f ? 50.0f : 700.0f; }
};

// Commands on units, groups and AI records: the battle world, its AI manager and the
// services every command of these reaches.
class ParagraphWorldCommands : public ParagraphTestWorld {
protected:
    void SetUp() override {
        ParagraphTestWorld::SetUp();
        CBattle::Create();
        ASSERT_NE(CBattle::GetInstance(), nullptr);
        CBattle::GetInstance()->Init();
        CAlgManager::SetInstance(ai_.get());
        SetBattleServices(&ground_);
    }
    void TearDown() override {
        SetBattleServices(nullptr);
        CAlgManager::SetInstance(nullptr);
        CBattle::Destroy();
        ParagraphTestWorld::TearDown();
    }
    static CBattle& World() { return *CBattle::GetInstance(); }
    // An active unit of the side, in its side's list, at a point of the field.
    static CArmy& Unit(std::uint32_t slot, std::int32_t side, float x = 1000.0f, float z = 1000.0f) {
        CArmy& army = World().GetArmy(slot);
        army.SetFlags(1);
        army.SetSide(side);
        army.SetPosition(Vector4{x, 0.0f, z, 1.0f});
        EXPECT_TRUE(S_BATTLE_SIDE::AddUniqueUnit(World().GetSide(static_cast<std::uint32_t>(side))->units, slot));
        (void)World().GetAllUnits().AddUnique(slot);
        return army;
    }
    CAlgArmy& Record(std::uint32_t slot) { return *ai_->GetArmy(slot); }
    void Run(std::initializer_list<std::int32_t> words) {
        std::vector<std::int32_t> cmd(words);
        ASSERT_EQ(cmd.size() * 4, GetEventCommandBytes(cmd[0])) << "command " << cmd[0] << " written whole";
        std::uint32_t scratch = 0;
        EXPECT_EQ(ExecuteEventCommand(&scratch, cmd.data(), 0), cmd.data() + cmd.size()) << cmd[0];
    }
    static bool InSide(std::uint32_t side, std::uint32_t slot) {
        const FixedArray<std::uint32_t>& units = World().GetSide(side)->units;
        for (std::int32_t i = 0; i < units.GetCount(); ++i) {
            if (units.Get(i) == slot) return true;
        }
        return false;
    }

    std::unique_ptr<CAlgManager> ai_ = std::make_unique<CAlgManager>();
    GroundServices ground_;
};

TEST_F(ParagraphWorldCommands, UnitsAreActivatedRemovedPlacedAndStopped) {
    // 390 wakes only a held-back unit, starts its AI and puts it in the unit grid
    // (a held unit stands outside it), where nearby searches find it.
    CArmy& held = Unit(12, 1);
    held.SetFlags(1ull << 1);
    CUnitGrid& grid = World().GetUnitGrid();
    (void)grid.Remove(1, 12, grid.GetCellIndex(held.GetPosition()));
    CArmy& awake = Unit(13, 1);
    const std::uint32_t before = grid.GetCount(1);
    Run({390, 12});
    Run({390, 13});
    EXPECT_EQ(held.GetFlags() & 2u, 0u);
    EXPECT_TRUE(Record(12).IsRunning());
    EXPECT_FALSE(Record(13).IsRunning()) << "a unit not held back is left alone";
    EXPECT_EQ(grid.GetCount(1), before + 1) << "only the held unit joins the grid";
    std::uint32_t found[CUnitGrid::kSlots];
    const std::uint32_t n = grid.CollectUnits(1, held.GetPosition(), 100.0f, found, CUnitGrid::kSlots);
    EXPECT_NE(std::find(found, found + n, 12u), found + n);
    (void)awake;

    // 420 takes an alive unit out of play; slot 5 is no unit operand.
    Unit(14, 1);
    CArmy& hidden = Unit(5, 1);
    Run({420, 14});
    Run({420, 5});
    EXPECT_FALSE(InSide(1, 14));
    EXPECT_TRUE(hidden.IsActive());

    // 440: side 1's free units in cells 2..3 x 2..3; the last cell column and row count.
    Unit(20, 1, 1000.0f, 1000.0f);   // cell (2, 2)
    Unit(21, 1, 1999.0f, 1999.0f);   // cell (3, 3)
    Unit(22, 1, 2000.0f, 1000.0f);   // cell (4, 2): outside
    Unit(23, 0, 1000.0f, 1000.0f);   // side 0
    CArmy& busy = Unit(24, 1, 1000.0f, 1000.0f);
    busy.SetFlags(1ull << 5); // not free
    Unit(25, 1, 63999.0f, 63999.0f); // cell (127, 127)
    Run({440, 2, 2, 3, 3, 1});
    EXPECT_FALSE(InSide(1, 20));
    EXPECT_FALSE(InSide(1, 21));
    EXPECT_TRUE(InSide(1, 22));
    EXPECT_TRUE(InSide(0, 23));
    EXPECT_TRUE(InSide(1, 24));
    Run({440, 0, 0, 128, 127, 1});
    EXPECT_TRUE(InSide(1, 25)) << "a cell of 128 is off the field";
    Run({440, 126, 126, 127, 127, 2});
    EXPECT_TRUE(InSide(1, 25)) << "side 2";
    Run({440, 126, 126, 127, 127, 1});
    EXPECT_FALSE(InSide(1, 25));

    // 470: the highest of 0, terrain + offset and area cell + offset; 3 eighths of a
    // turn; 5 eighths (225 degrees) come out as -135.
    CArmy& walker = Unit(30, 1);
    Run({470, 30, 50, 60, 3});
    EXPECT_FLOAT_EQ(walker.GetPosition().x, 5000.0f);
    EXPECT_FLOAT_EQ(walker.GetPosition().y, 300.0f) << "the terrain is higher";
    EXPECT_FLOAT_EQ(walker.GetPosition().z, 6000.0f);
    EXPECT_NEAR(walker.GetDirection(), 2.35619449f, 1e-5f);
    Run({470, 30, 150, 60, 5});
    EXPECT_FLOAT_EQ(walker.GetPosition().y, 700.0f) << "the area value is higher";
    EXPECT_NEAR(walker.GetDirection(), -2.35619449f, 1e-5f);
    Run({470, 30, 150, 60, 9});
    EXPECT_FLOAT_EQ(walker.GetDirection(), 0.0f) << "above 360 degrees faces 0";

    // 960 stops the unit and its AI, and starts an AI that is off again.
    CArmy& statue = Unit(31, 1);
    Record(31).Start(31);
    Run({960, 31, 1});
    EXPECT_EQ(statue.GetFlags() & 0x28000u, 0x28000u);
    EXPECT_FALSE(Record(31).IsRunning());
    Run({960, 31, 0});
    EXPECT_EQ(statue.GetFlags() & 0x28000u, 0u);
    EXPECT_TRUE(Record(31).IsRunning());
    Record(31).Stop();
    Run({960, 31, 1});
    EXPECT_EQ(statue.GetFlags() & 0x28000u, 0x28000u) << "an AI already off: only the flags";
}

TEST_F(ParagraphWorldCommands, UnitFlagsGaugesArmsAndScenarioValues) {
    CArmy& unit = Unit(12, 1);
    Run({720, 12, 1});
    EXPECT_NE(unit.GetFlags2() & (1u << 14), 0u);
    Run({720, 12, 0});
    EXPECT_EQ(unit.GetFlags2() & (1u << 14), 0u);
    Run({730, 12, 1});
    EXPECT_EQ(unit.GetFlags2() & (1u << 15), 0u) << "a monster is no party member";

    // 940 on a party member: level 1 needs the gauge size, levels 2..4 one more; a
    // fuller gauge stays. The gauge's own rates are whole here and scenario 67 lets
    // it reach level 4.
    CArmy& member = Unit(1, 0);
    member.SetKey(CUnitKey::Make(3, CUnitKey::kFamilyMember, 1));
    Run({730, 1, 1});
    EXPECT_NE(member.GetFlags2() & (1u << 15), 0u);
    LoadCommonWordsForTest({{112, 300}, {123, 100}, {124, 0}, {135, 100}});
    S_BATTLE_SCENARIO_SETUP gaugeSetup = env_.GetSetup();
    gaugeSetup.scenarioId = 67;
    env_.SetScenarioSetupUnchecked(gaugeSetup);
    const std::int32_t g = 300;
    ASSERT_EQ(CArmy::GetGaugeSize(), g);
    Run({940, 1, 0});
    EXPECT_EQ(member.GetGauge(), 0);
    Run({940, 1, 1});
    EXPECT_EQ(member.GetGauge(), g);
    Run({940, 1, 3});
    EXPECT_EQ(member.GetGauge(), g + 1);
    Run({940, 1, 1});
    EXPECT_EQ(member.GetGauge(), g + 1);
    Run({940, 1, 5});
    EXPECT_EQ(member.GetGauge(), g + 1);
    GameParameterBlocks::Destroy();

    // 950 only in scenarios 4 and 490.
    Run({950, 12, 77});
    EXPECT_EQ(unit.GetScenarioValue(), 0);
    S_BATTLE_SCENARIO_SETUP setup = env_.GetSetup();
    setup.scenarioId = 490;
    env_.SetScenarioSetupUnchecked(setup);
    Run({950, 12, 77});
    EXPECT_EQ(unit.GetScenarioValue(), 77);

    // 700 disables arms unit 488 + w1 and enables it again.
    CArmy& arms = World().GetArmy(490);
    Run({700, 2, 0});
    EXPECT_NE(arms.GetFlags() & (1ull << 32), 0u);
    Run({700, 2, 1});
    EXPECT_EQ(arms.GetFlags() & (1ull << 32), 0u);
    Run({700, 16, 0});
    EXPECT_EQ(World().GetArmy(504).GetFlags() & (1ull << 32), 0u) << "only sixteen arms units";

    // 740: bit 7 of each seated player's record by the operand's low byte.
    CPlayerManager& players = *CPlayerManager::GetInstance();
    players.SetSideIndex(0, 0);
    players.SetPlayer(0, 0, 0);
    Run({740, 1});
    EXPECT_TRUE(players.GetPlayer(0)->TestStateBit(7));
    Run({740, 0x100});
    EXPECT_FALSE(players.GetPlayer(0)->TestStateBit(7));

    // 355 names side 0's leader; 100 is out of range.
    Run({355, 11});
    EXPECT_EQ(World().GetSide(0)->leadFamilyOverride, 11);
    Run({355, 100});
    EXPECT_EQ(World().GetSide(0)->leadFamilyOverride, 11);

    // 320, 330 and 340 give every area of an area set kind 1, 3 or 2; set 32 is none.
    fixtures::AreaGroupWriter groups;
    groups.Group(2, {5, 6});
    const fixtures::Bytes table = groups.Build();
    ASSERT_TRUE(World().LoadAreaGroupBytes(table.data(), table.size()));
    World().GetArea(5)->state = 1;
    World().GetArea(6)->state = 1;
    Run({330, 2});
    EXPECT_EQ(World().GetArea(5)->kind, 3);
    EXPECT_EQ(World().GetArea(6)->kind, 3);
    Run({340, 2});
    EXPECT_EQ(World().GetArea(6)->kind, 2);
    Run({320, 2});
    EXPECT_EQ(World().GetArea(5)->kind, 1);
    Run({340, 32});
    EXPECT_EQ(World().GetArea(5)->kind, 1);

    // 1800 on a valid area only.
    S_BATTLE_AREA& area = *World().GetArea(7);
    Run({1800, 7, 0x12345});
    EXPECT_EQ(area.scriptValue, 0u) << "an area not in use";
    area.state = 1;
    Run({1800, 7, 0x12345});
    EXPECT_EQ(area.scriptValue, 0x2345u);
    Run({1800, 160, 5});
}

// The end of play stops every group, so none spawns into a battle that is over; the
// groups that never started stay as they were.
TEST_F(ParagraphWorldCommands, EndingPlayStopsEveryGroup) {
    S_SPAWN_POINT& point = *World().GetSpawnPointRecord(3);
    point.kind = 0;
    point.SetState(1);
    for (std::uint32_t group : {6u, 7u, 8u}) {
        World().GetScenarioObjects().waves[group].spawnPoint = 3;
        World().GetWave(group)->ResetWave(static_cast<std::int32_t>(group));
    }
    Run({500, 6, 7, -1, -1, -1, 30, 0, 0, 0});
    ASSERT_TRUE(World().GetWave(6)->IsRunning());
    ASSERT_TRUE(World().GetWave(7)->IsRunning());
    Run({300, 0});
    for (std::uint32_t group : {6u, 7u}) {
        EXPECT_FALSE(World().GetWave(group)->IsRunning()) << group;
        EXPECT_NE(World().GetWave(group)->flags & S_SPAWN_WAVE::kStopped, 0) << group;
    }
    EXPECT_EQ(World().GetWave(8)->flags & S_SPAWN_WAVE::kStopped, 0) << "a group that never ran";
}

TEST_F(ParagraphWorldCommands, SpawnPointsAndGroups) {
    S_SPAWN_POINT& point = *World().GetSpawnPointRecord(3);
    point.kind = 0;
    point.position = Vector4{2000.0f, 0.0f, 3000.0f, 1.0f};

    // 1160 sets the state of a point in use; 3 is no state.
    Run({1160, 3, 1});
    EXPECT_EQ(point.state, 1);
    Run({1160, 3, 3});
    EXPECT_EQ(point.state, 1);
    Run({1160, 4, 1});
    EXPECT_EQ(World().GetSpawnPointRecord(4)->state, 0) << "a point the stage never placed";

    // 500 at a closed point marks the group stopped and wiped out without spawning; 520
    // stops a group that waits.
    World().GetScenarioObjects().waves[6].spawnPoint = 3;
    World().GetWave(6)->ResetWave(6);
    Run({1160, 3, 2});
    ASSERT_NE(GetAreaRouteTable(), nullptr);
    const std::uint32_t recomputations = GetAreaRouteTable()->GetPendingCount();
    Run({500, 6, 64, -1, -1, -1, 0, 0, 0, 0});
    EXPECT_EQ(GetAreaRouteTable()->GetPendingCount(), recomputations);
    Run({500, 6, 64, -1, -1, -1, 0, 0, 0, 1});
    EXPECT_EQ(GetAreaRouteTable()->GetPendingCount(), recomputations + 1) << "w9 at a closed point: the AI's areas again";
    EXPECT_EQ(World().GetWave(6)->flags & (S_SPAWN_WAVE::kStopped | S_SPAWN_WAVE::kFinished),
              S_SPAWN_WAVE::kStopped | S_SPAWN_WAVE::kFinished);
    EXPECT_EQ(World().GetWave(6)->placed, 0);
    World().GetWave(6)->ResetWave(6);
    point.SetState(1);
    Run({500, 6, -1, -1, -1, -1, 30, 0, 0, 1});
    EXPECT_TRUE(World().GetWave(6)->IsRunning());
    EXPECT_EQ(GetAreaRouteTable()->GetPendingCount(), recomputations + 1) << "an open point";
    Run({520, 6});
    EXPECT_FALSE(World().GetWave(6)->IsRunning());
    EXPECT_NE(World().GetWave(6)->flags & S_SPAWN_WAVE::kFinished, 0) << "nothing placed, nothing left to lose";

    // 1180 sends the point's guardian at player 0's side leader and closes the point.
    CPlayerManager::GetInstance()->SetSideIndex(0, 0);
    CArmy& lead = Unit(0, 0);
    Record(0).Start(0);
    Record(0).m_areaIndex = 3;
    World().GetSide(0)->lead = 0;
    CArmy& guardian = Unit(505, 1);
    guardian.SetFlags2(1u << 8);
    Record(505).Start(505);
    point.guardianSlot = 505;
    Run({1180, 3, 2});
    EXPECT_EQ(point.state, 1);
    Run({1180, 3, 0});
    EXPECT_EQ(point.state, 2);
    EXPECT_EQ(Record(505).m_orderKind, 1u);
    EXPECT_EQ(Record(505).m_orderTarget, 0u);
    EXPECT_EQ(guardian.GetFlags2() & (1u << 8), 0u);
    point.SetState(1);
    point.guardianSlot = 505;
    Run({1180, 3, 1});
    EXPECT_NE(guardian.GetFlags() & (1ull << 12), 0u);
    EXPECT_EQ(point.state, 2);
    (void)lead;
}

TEST_F(ParagraphWorldCommands, AiScriptValuesAndAreaLists) {
    Unit(12, 1);
    Record(12).Start(12);
    Unit(13, 1); // its AI is off
    Run({510, 12, 40});
    Run({510, 12, 90});
    EXPECT_EQ(Record(12).m_capValue, 40) << "only ever lowered";
    Run({510, 13, 40});
    EXPECT_EQ(Record(13).m_capValue, 2147483647);
    Run({1810, 12, -7});
    EXPECT_EQ(Record(12).m_scriptParam, -7);
    Run({1820, 5, 0x1FF});
    Run({1820, 2, -3});
    Run({1820, 6, 1});
    EXPECT_EQ(ai_->GetScriptParam(5), 0xFF) << "parameter 5 is a byte";
    EXPECT_EQ(ai_->GetScriptParam(2), -3);

    // 1840: the script list holds 8 units; flags 23 and 39..41 follow w3.
    for (int i = 0; i < 9; ++i) Run({1840, 12, 0, 0});
    EXPECT_EQ(ai_->GetScriptUnitCount(), 8u);
    Run({1840, 12, 1, 1});
    Run({1840, 12, 5, 1});
    EXPECT_TRUE(Record(12).HasFlag(23));
    EXPECT_TRUE(Record(12).HasFlag(41));
    Run({1840, 12, 5, 0});
    EXPECT_FALSE(Record(12).HasFlag(41));
    Run({1840, 12, 6, 1});
    Run({1840, 13, 3, 1});
    EXPECT_FALSE(Record(13).HasFlag(39)) << "its AI is off";

    // 1880 fills the first empty entry of the primary list, 1890 both; 1910 empties
    // both; a full list takes nothing more.
    Run({1880, 12, 4});
    Run({1890, 12, 9});
    EXPECT_EQ(Record(12).m_routeAreas[0], 4u);
    EXPECT_EQ(Record(12).m_routeAreas[1], 9u);
    EXPECT_EQ(Record(12).m_spareRoute[0], 9u);
    Run({1880, 12, 160});
    EXPECT_EQ(Record(12).m_routeAreas[2], 160u);
    for (int i = 0; i < 8; ++i) Run({1880, 12, 20});
    EXPECT_EQ(Record(12).m_routeAreas[7], 20u);
    Run({1910, 12});
    for (std::uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(Record(12).m_routeAreas[i], 160u);
        EXPECT_EQ(Record(12).m_spareRoute[i], 160u);
    }

    // 1860 and 1870 give a group's free units the area and keep it on the group.
    CArmy& member = Unit(70, 1);
    member.SetSpawnFields(9, -1, -1, -1);
    Run({1870, 9, 33});
    Run({1860, 9, 34});
    EXPECT_EQ(Record(70).m_routeAreas[0], 33u);
    EXPECT_EQ(Record(70).m_routeAreas[1], 34u);
    EXPECT_EQ(Record(70).m_spareRoute[0], 33u);
    EXPECT_EQ(World().GetWave(9)->areaLists[0][1], 34u);
    EXPECT_EQ(World().GetWave(9)->areaLists[1][0], 33u);
    EXPECT_EQ(World().GetWave(9)->areaLists[1][1], 160u);
    Run({1860, 64, 34});
    Run({1860, 9, 160});
    EXPECT_EQ(World().GetWave(9)->areaLists[0][2], 160u);
}

TEST_F(ParagraphWorldCommands, MarkersTheWorldMapCameraAndSituationVoices) {
    S_SPAWN_POINT& point = *World().GetSpawnPointRecord(2);
    point.kind = 1;
    point.position = Vector4{2000.0f, 0.0f, 3000.0f, 1.0f};
    struct MarkerPresenter final : RecordingPresenter {
        void AddPing(float x, float z, std::uint32_t) override { pings.push_back(x + z); }
        void SetFixedMarker(std::uint32_t slot, float x, float z, std::uint32_t) override { fixed.push_back(static_cast<float>(slot) + x + z); }
        std::vector<float> pings, fixed;
    } marks;
    manager().SetPresenter(&marks);
    Run({120, 2});
    Run({1020, 2, 4});
    EXPECT_TRUE(marks.pings.empty()) << "the point is not open";
    point.SetState(1);
    Run({120, 2});
    Run({1020, 2, 4});
    Run({1020, 2, 16});
    EXPECT_EQ(marks.pings, std::vector<float>{5000.0f});
    EXPECT_EQ(marks.fixed, std::vector<float>{5004.0f});
    manager().SetPresenter(&presenter_);

    CCameraManager::Create();
    CCameraManager::Get()->Begin();
    Run({820, 1});
    EXPECT_EQ(CCameraManager::Get()->GetRequestedType(0), CCameraManager::kNone);
    Run({820, 0});
    EXPECT_EQ(CCameraManager::Get()->GetRequestedType(0), CCameraManager::kWorldMap);
    // Player 0's own unit placed by 470 takes view 0 back to the normal camera.
    CViewManager::Create();
    UpdateCameraManager();
    ASSERT_EQ(CCameraManager::Get()->GetCurrentType(0), CCameraManager::kWorldMap);
    Unit(40, 1);
    Run({470, 40, 10, 10, 0});
    EXPECT_EQ(CCameraManager::Get()->GetCurrentType(0), CCameraManager::kWorldMap) << "not player 0's unit";
    CPlayerManager::GetInstance()->SetSideIndex(0, 0);
    Unit(0, 0);
    ASSERT_EQ(ResolveUnitOperand(9999), 0u);
    Run({470, 0, 10, 10, 0});
    EXPECT_EQ(CCameraManager::Get()->GetRequestedType(0), CCameraManager::kNormal);
    UpdateCameraManager();
    EXPECT_EQ(CCameraManager::Get()->GetCurrentType(0), CCameraManager::kNormal);
    CCameraManager::Get()->End();
    CViewManager::Destroy();
    CCameraManager::Destroy();

    CSituVoiceManager::Create();
    CSituVoiceManager& voices = *CSituVoiceManager::GetInstance();
    voices.EnableAllSituations();
    Run({880, 25, 1});
    EXPECT_FALSE(voices.IsSituationEnabled(25));
    Run({880, 25, 0});
    EXPECT_TRUE(voices.IsSituationEnabled(25));
    Run({880, 26, 1});
    CSituVoiceManager::Destroy();
}

// 830 queues up to three flights; the first starts at once and each next one when
// view 0's fly-through has run its path, one that cannot start being dropped. 850
// shakes view 0 with the preset of its type at the view's own eye.
TEST_F(ParagraphWorldCommands, CameraFlightsQueueBehindTheRunningOneAndShakesStartAtTheEye) {
    CCameraManager::Create();
    CCameraManager& camera = *CCameraManager::Get();
    camera.Begin();
    CViewManager::Create();
    ASSERT_TRUE(CreateRealTimeUpdater());
    // The flights run by elapsed time: a sixtieth a step.
    const auto step = [](int steps) {
        for (int i = 0; i < steps; ++i) {
            CRealTimeUpdater::GetInstance()->Update(1.0f / 60.0f, static_cast<std::uint64_t>(i + 1));
            UpdateCameraManager();
        }
    };
    CAllCameraCtlFixData::Create();
    CCameraCtlFixData record{};
    record.Reset();
    record.id = 5;
    record.time = 20;
    for (std::int16_t& d : record.distances) d = 100;
    for (auto& angle : record.angles) angle[0] = angle[1] = 0;
    ASSERT_TRUE(fixtures::ReadInto(*CAllCameraCtlFixData::GetInstance(), fixtures::WriteRecord(record)));
    CParagraphState& state = manager().GetState();

    Run({830, 5, 2000, 0, 2000, 1000, 0, 1000, 12, 18});
    EXPECT_EQ(camera.GetRequestedType(0), CCameraManager::kFlyThrough);
    EXPECT_EQ(camera.GetPath(0)->eyePoints[0].x, 1000.0f) << "w5..w7 are the eyes' base";
    EXPECT_EQ(camera.GetPath(0)->lookAtPoints[0].x, 2000.0f);
    EXPECT_EQ(camera.GetPath(0)->fadeInFrames, 12.0f);
    EXPECT_EQ(camera.GetPath(0)->fadeColor, 10u);
    EXPECT_FALSE(camera.GetKeepView(0));
    Run({830, 7, 2000, 0, 2000, 1000, 0, 1000, 0, 0}); // no record 7
    Run({830, 5, 3000, 0, 3000, 1000, 0, 1000, 0, 0});
    Run({830, 5, 4000, 0, 4000, 1000, 0, 1000, 0, 0}); // the queue is full
    Run({830, 100, 4000, 0, 4000, 1000, 0, 1000, 0, 0});
    EXPECT_EQ(state.cameraPathCount, 3u);
    EXPECT_EQ(camera.GetPath(0)->lookAtPoints[0].x, 2000.0f) << "the later ones wait";
    step(1);
    manager().Update();
    EXPECT_EQ(state.cameraPathCount, 3u) << "the first still flies";
    step(24);
    ASSERT_TRUE(camera.IsFlyThroughFinished(0));
    manager().Update();
    EXPECT_EQ(state.cameraPathCount, 1u) << "the first done, the one without a record dropped";
    EXPECT_EQ(camera.GetPath(0)->lookAtPoints[0].x, 3000.0f);
    step(25);
    manager().Update();
    EXPECT_EQ(state.cameraPathCount, 0u);
    EXPECT_TRUE(camera.IsNormalViewRequested(0)) << "after the last flight view 0 goes back to its placement";
    step(1);
    Run({830, 7, 2000, 0, 2000, 1000, 0, 1000, 0, 0});
    EXPECT_EQ(state.cameraPathCount, 0u) << "a first flight that cannot start is removed";

    // Shaken at the render side's eye of view 0, attenuated from view 0's eye.
    struct EyeSide final : IActionRenderManager {
        std::uint32_t GetUpdateIndex() const override { return 0; }
        std::uint32_t GetDrawIndex() const override { return 0; }
        void SetViewList(std::uint32_t, std::uint32_t, CSceneCoordinatorCloth*) override {}
        void SetListTechniques(std::uint32_t, std::uint32_t, const char* const*, std::uint32_t) override {}
        bool DrawViewLists(std::uint32_t, EListOperation, std::uint32_t, std::uint32_t) override { return false; }
        std::uint32_t RegisterShader(std::uint32_t, fzgl::CShader*) override { return 256; }
        void UnregisterShader(std::uint32_t) override {}
        fzgl::CDX11SynergisticGraphicsContext* GetDrawContext() const override { return nullptr; }
        bool GetViewCameraPosition(std::uint32_t view, float* p) const override {
            const Vector4& e = CViewManager::Get()->GetView(0)->eye;
            p[0] = e.x, p[1] = e.y, p[2] = e.z, p[3] = 1.0f;
            return view == 0;
        }
    } eye;
    CViewSceneDirector::Create();
    // Shake type 1 pitches the eye.
    const fixtures::Bytes presets = fixtures::WriteShakePresetTable({{}, {100, 50, 0, 0, 0, 0, 0}});
    ASSERT_TRUE(CViewSceneDirector::GetInstance()->GetTables().LoadCameraRecords14From(presets.data(), presets.size()));
    Run({850, 1});
    EXPECT_FALSE(camera.IsShaking(0)) << "no eye without the render side";
    SetActionRenderManager(&eye);
    Run({850, 32});
    Run({850, -1});
    EXPECT_FALSE(camera.IsShaking(0));
    Run({850, 1});
    EXPECT_TRUE(camera.IsShaking(0));
    EXPECT_FLOAT_EQ(camera.GetModule(0)->shakePitch.amplitude, 3.14159265f / 180.0f) << "at the eye: full strength";
    SetActionRenderManager(nullptr);
    camera.End();
    DestroyRealTimeUpdater();
    CViewManager::Destroy();
    CViewSceneDirector::Destroy();
    CAllCameraCtlFixData::Destroy();
    CCameraManager::Destroy();
}

// The stage's gimmicks the rules drive: event gimmick 3 (a three-state breakable),
// two towers, appearing gimmicks of placement ids 1 and 2, and a battle object on
// gimmick slot 0; then the time of day.
TEST_F(ParagraphWorldCommands, GimmicksTowersTreasuresObjectsAndTheTimeOfDay) {
    SStandInGimmicks standIns({13, 45, 58, 59});
    CGimmickManager& gimmicks = MakeGimmickManager();
    CStandInGimmick& appearA = StandIn(gimmicks.AddGimmick(13, 1));
    CStandInGimmick& event = StandIn(gimmicks.AddGimmick(45, 3, 3));
    CStandInGimmick& appearB = StandIn(gimmicks.AddGimmick(13, 2));
    CStandInGimmick& towerA = StandIn(gimmicks.AddGimmick(58, -1));
    CStandInGimmick& towerB = StandIn(gimmicks.AddGimmick(59, -1));
    CStandInGimmick& appearC = StandIn(gimmicks.AddGimmick(13, 1));

    // 600 asks an inactive event gimmick for state 1; active (1 or 3) it is left.
    Run({600, 32});
    Run({600, 5});
    Run({600, 3});
    EXPECT_EQ(event.requestedState, 1);
    gimmicks.Update(1.0f / 60.0f);
    EXPECT_TRUE(IsThreePartGimmickActive(3));
    Run({600, 3});
    EXPECT_EQ(event.requestedState, -1);

    // 610 needs the battle's record: it restores the record's part, emptied.
    Run({610, 3});
    EXPECT_EQ(event.state, 1) << "no valid record";
    S_EVENT_GIMMICK_RECORD& record = *World().GetEventGimmickRecord(3);
    record.partState = 2;
    record.position = Vector4{700.0f, 0.0f, 800.0f, 1.0f};
    event.dropRecord[0] = 9;
    Run({610, 3});
    EXPECT_EQ(event.state, 0);
    EXPECT_EQ(event.activePart, 2);
    EXPECT_EQ(event.shownParts, 1u << 2);
    EXPECT_EQ(UnpackDropRecord(event.dropRecord).kind, 0xFF) << "emptied: no reward";
    Run({610, 3});
    EXPECT_EQ(event.activePart, 2) << "inactive now: left";

    // 790 opens the treasure on its part with the table's roll: its first item (kind 1,
    // id 7, one of them, look 3) is the drop record; no contents for a table past 499.
    CAllRewardContentsData::Create();
    CAllRewardTableData::Create();
    CRewardContentsData contents{};
    contents.Reset();
    contents.id = 2;
    contents.valueA = 7;
    contents.valueB = 1;
    contents.valueC = 3;
    contents.kind = 1;
    ASSERT_TRUE(fixtures::ReadInto(*CAllRewardContentsData::GetInstance(), fixtures::WriteRecord(contents)));
    CRewardTableData table{};
    table.Reset();
    table.id = 9;
    table.contentIds[0] = 2;
    table.weights[0] = 10000;
    table.mode = 0;
    ASSERT_TRUE(fixtures::ReadInto(*CAllRewardTableData::GetInstance(), fixtures::WriteRecord(table)));
    Run({790, 3, 1, 9});
    EXPECT_EQ(event.activePart, 1);
    EXPECT_EQ(event.state, 0);
    const CRewardItem rolled = UnpackDropRecord(event.dropRecord);
    EXPECT_EQ(rolled.kind, 1);
    EXPECT_EQ(rolled.id, 7);
    EXPECT_EQ(rolled.amount, 1);
    EXPECT_EQ(rolled.dropLook, 3);
    Run({790, 3, 0, 600});
    EXPECT_EQ(event.activePart, 0);
    EXPECT_EQ(UnpackDropRecord(event.dropRecord).kind, 0xFF);
    Run({790, 3, 3, 9});
    Run({790, 4, 1, 9}); // no record
    Run({790, 32, 1, 9});
    EXPECT_EQ(event.activePart, 0);
    CAllRewardTableData::Destroy();
    CAllRewardContentsData::Destroy();

    // 780: unless every tower stands at level 10, each takes the time and the request.
    Run({780, 90});
    EXPECT_EQ(towerA.towerRequest, 10);
    EXPECT_EQ(towerB.towerMoveDuration, 90.0f);
    gimmicks.Update(1.0f / 60.0f);
    EXPECT_TRUE(AreAllTowersAtLevel(10));
    Run({780, 50});
    EXPECT_EQ(towerA.towerMoveDuration, 90.0f) << "all at level 10 already";

    // 785: state 1 for a zero w2, else 0, on the appearing gimmicks of the id.
    Run({785, 1, 0});
    EXPECT_EQ(appearA.state, 1);
    EXPECT_EQ(appearC.state, 1);
    EXPECT_EQ(appearB.state, -1) << "another id: untouched";
    Run({785, 2, 0});
    EXPECT_EQ(appearB.state, 1);
    Run({785, 1, 4});
    EXPECT_EQ(appearA.state, 0);
    Run({785, 3, 0});
    Run({785, -1, 0});
    EXPECT_EQ(appearA.state, 0);

    // 710: object 4 on gimmick slot 0 (appearA): 2 switches it on once, 1 announces,
    // 0 switches it off.
    CBattleObject& object = *World().GetBattleObject(4);
    object.Place(0, Vector4{100.0f, 0.0f, 100.0f, 1.0f});
    Run({710, 4, 2});
    EXPECT_EQ(object.GetState(), 2);
    EXPECT_EQ(appearA.requestedState, 1);
    EXPECT_EQ(World().GetActiveObjectCount(), 1u);
    Run({710, 4, 2});
    EXPECT_EQ(World().GetActiveObjectCount(), 1u) << "already on";
    Run({710, 4, 1});
    EXPECT_TRUE(object.WasAnnounced());
    Run({710, 4, 0});
    EXPECT_EQ(appearA.requestedState, 0);
    Run({710, 4, 3});
    Run({710, 32, 2});
    EXPECT_EQ(object.GetState(), 0);
    CGimmickManager::Destroy();
    Run({600, 3}); // no manager: nothing

    // 890: the time of day at once, 1 for any non-zero w1, and the lighting refreshed.
    Run({890, 1});
    ASSERT_TRUE(CreateStageEnvSystem());
    CStageEnvSystem& env = *GetStageEnvSystem();
    Run({890, 5});
    EXPECT_EQ(env.GetTimeCtrl().currentId, 1);
    EXPECT_EQ(env.GetTimeCtrl().state, 0);
    EXPECT_EQ(env.GetLightingSet(), 1);
    EXPECT_EQ(env.GetRefreshCount(), 1u);
    EXPECT_FALSE(env.GetTimeCtrl().IsTransitionActive()) << "settled at once";
    Run({890, 0});
    EXPECT_EQ(env.GetTimeCtrl().currentId, 0);
    EXPECT_EQ(env.GetLightingSet(), 0);
    DestroyStageEnvSystem();
}

TEST_F(ParagraphWorldCommands, UnitTypesMarkedUnitsSpawnsAndRedeploys) {
    CAllMonsterData::Create();
    CMonsterData monster{};
    monster.Reset();
    monster.id = 7;
    monster.maxHp = 2000;
    ASSERT_TRUE(fixtures::ReadInto(*CAllMonsterData::GetInstance(), fixtures::WriteRecord(monster)));
    CUnitTypeManager& types = *CUnitTypeManager::GetInstance();
    ASSERT_TRUE(types.AddUnitType(CUnitKey::Make(7, CUnitKey::kEnemyMonster)));
    auto* type = dynamic_cast<CBattleUnitType*>(types.FindUnitType(CUnitKey::Make(7, CUnitKey::kEnemyMonster)));
    ASSERT_NE(type, nullptr);

    // 480 and 485: bits 0 and 1 of the type's flags; a code without a type does nothing.
    Run({480, 20007, 1});
    Run({485, 20007, 5});
    EXPECT_EQ(type->GetTypeFlags() & 3u, 3u);
    Run({480, 20007, 0});
    EXPECT_EQ(type->GetTypeFlags() & 3u, 2u);
    Run({480, 20008, 1});
    Run({480, 50000, 1});
    struct {
        std::int32_t code;
        bool found;
    } const codes[] = {{20007, true}, {20008, false}, {50000, false}, {-1, false}, {10007, false}};
    for (const auto& c : codes) EXPECT_EQ(FindUnitTypeByCode(c.code) == type, c.found) << c.code;

    // 265 clears a monster's mark at 100 + id; mark 9 is out of range.
    CParagraphState& marks = manager().GetState();
    marks.unitTypeMarks[107][3] = 1;
    marks.unitTypeMarks[107][8] = 1;
    Run({265, 20007, 3});
    Run({265, 20007, 9});
    Run({265, 20008, 8});
    EXPECT_EQ(marks.unitTypeMarks[107][3], 0);
    EXPECT_EQ(marks.unitTypeMarks[107][8], 1);

    // 350: the old marks go, the standing named units take them with full hit points,
    // the first leads; slots 4..9 and past 63 are refused.
    CArmy& old = Unit(14, 0);
    old.SetFlags2(1u);
    ASSERT_TRUE(World().GetSide(0)->AddKeyUnit(14));
    CArmy& first = Unit(12, 0);
    first.SetMaxHp(1000);
    (void)first.SetHp(10);
    first.SetFlags(1ull << 18);
    CArmy& second = Unit(13, 0);
    Unit(7, 0);
    Run({350, 12, 13, 7, 70, 536});
    EXPECT_EQ(old.GetFlags2() & 1u, 0u);
    EXPECT_EQ(first.GetFlags2() & 1u, 1u);
    EXPECT_EQ(second.GetFlags2() & 1u, 1u);
    EXPECT_EQ(first.GetFlags() & (1ull << 18), 0u);
    EXPECT_EQ(first.GetHp(), 1000);
    const S_BATTLE_SIDE& side = *World().GetSide(0);
    ASSERT_EQ(side.keyUnits.GetCount(), 2);
    EXPECT_EQ(side.keyUnits.Get(0), 12u);
    EXPECT_EQ(side.keyUnits.Get(1), 13u);
    EXPECT_EQ(side.lead, 12u);
    Run({350, 70, 71, 72, 73, 74});
    EXPECT_EQ(side.keyUnits.GetCount(), 0);
    EXPECT_EQ(side.lead, 536u);

    // 400 spawns one unit of the type at an open point, facing its direction.
    S_SPAWN_POINT& point = *World().GetSpawnPointRecord(2);
    point.kind = 0;
    point.position = Vector4{8000.0f, 0.0f, 9000.0f, 1.0f};
    point.direction = 1.0f;
    Run({400, 20007, 2});
    const auto spawned = [] {
        std::uint32_t n = 0;
        for (std::uint32_t slot = 64; slot < 464; ++slot) n += World().GetArmy(slot).IsActive() ? 1u : 0u;
        return n;
    };
    EXPECT_EQ(spawned(), 0u) << "the point is not open";
    point.SetState(1);
    Run({400, 20007, 2});
    Run({400, 20007, 64});
    Run({400, 50000, 2});
    ASSERT_EQ(spawned(), 1u);
    for (std::uint32_t slot = 64; slot < 464; ++slot) {
        const CArmy& unit = World().GetArmy(slot);
        if (!unit.IsActive()) continue;
        EXPECT_EQ(unit.GetSpawnPointIndex(), 2);
        EXPECT_FLOAT_EQ(unit.GetPosition().x, 8000.0f);
        EXPECT_FLOAT_EQ(unit.GetDirection(), 1.0f);
    }

    // 920 brings a unit back from its start record at the cell's centre.
    S_PLACEMENT_RECORD& start = World().GetScenarioObjects().placements[20];
    start.unitSlot = 20;
    start.key = CUnitKey::Make(7, CUnitKey::kEnemyMonster);
    start.side = 1;
    start.valueA = 4;
    CArmy& back = Unit(20, 1, 1000.0f, 1000.0f);
    Run({920, 20, 10, 20});
    EXPECT_TRUE(back.IsActive());
    EXPECT_FLOAT_EQ(back.GetPosition().x, 5250.0f);
    EXPECT_FLOAT_EQ(back.GetPosition().z, 10250.0f);
    EXPECT_EQ(back.GetSpawnValue(), 4);
    Run({920, 20, 128, 20});
    EXPECT_FLOAT_EQ(back.GetPosition().x, 5250.0f);
    CAllMonsterData::Destroy();
}

TEST_F(ParagraphWorldCommands, ScriptRequestsAndTheProtagonistGauge) {
    // 810 asks the interpreter for the script with the mode's fade preset; a blocked
    // interpreter queues it, and the battle's end empties the queue.
    CGossipEventMgr::Create();
    CGossipEventMgr& events = *CGossipEventMgr::GetInstance();
    env_.SetFlags(1ull << 19);
    Run({810, 5, 0});
    Run({810, 6, 2});
    Run({810, 7, 3});
    Run({810, 512, 0});
    ASSERT_EQ(events.m_requests.GetCount(), 2);
    EXPECT_EQ(events.m_requests.Get(0).fadePreset, 0xFFFFFFFFu);
    EXPECT_EQ(events.m_requests.Get(1).scriptNo, 6u);
    EXPECT_EQ(events.m_requests.Get(1).fadePreset, 11u);
    EXPECT_EQ(events.m_requests.Get(1).held, 0);
    EXPECT_EQ(manager().GetScriptRequestCount(), 2u);
    EXPECT_TRUE(manager().RequestBattleEnd(0));
    EXPECT_EQ(events.m_requests.GetCount(), 0);
    CGossipEventMgr::Destroy();

    // The actors' script list takes eight ids of 0..59; without an action system the
    // commands do nothing.
    CVeskScriptRequestList list;
    EXPECT_FALSE(list.Append(60));
    EXPECT_FALSE(list.Append(-1));
    for (std::int32_t id = 0; id < 8; ++id) EXPECT_TRUE(list.Append(id * 7));
    EXPECT_FALSE(list.Append(1));
    EXPECT_EQ(list.Get(7), 49);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.Get(0), -1);
    ASSERT_EQ(GetActionScriptRequests(), nullptr);
    Run({2080, 3});
    Run({2090});

    // 2050: the protagonists (family 0 and 11) of player 0's side take bit 37.
    CPlayerManager::GetInstance()->SetSideIndex(0, 0);
    CArmy& hero = Unit(1, 0);
    hero.SetKey(CUnitKey::Make(11, CUnitKey::kFamilyMember, 1));
    CArmy& friendUnit = Unit(2, 0);
    friendUnit.SetKey(CUnitKey::Make(3, CUnitKey::kFamilyMember, 2));
    CArmy& foe = Unit(12, 1);
    foe.SetKey(CUnitKey::Make(0, CUnitKey::kFamilyMember));
    Run({2050});
    EXPECT_NE(hero.GetFlags() & (1ull << 37), 0u);
    EXPECT_EQ(friendUnit.GetFlags() & (1ull << 37), 0u);
    EXPECT_EQ(foe.GetFlags() & (1ull << 37), 0u) << "not on player 0's side";
}

TEST_F(ParagraphWorldCommands, AMonsterJoinsPlayerZerosAlliesWithinTheirBudget) {
    CGameSaveData save{};
    save.upgradeValue = 3;
    SetCurrentGameData(&save);
    CAllMonsterData::Create();
    CAllAllyMonsterData::Create();
    for (const auto& [id, cost] : {std::pair{7, 1}, std::pair{8, 2}}) {
        CMonsterData monster{};
        monster.Reset();
        monster.id = static_cast<std::int16_t>(id);
        ASSERT_TRUE(fixtures::ReadInto(*CAllMonsterData::GetInstance(), fixtures::WriteRecord(monster), true));
        CAllyMonsterData ally{};
        ally.Reset();
        ally.id = static_cast<std::int16_t>(id);
        ally.byte27 = static_cast<std::uint8_t>(cost);
        ASSERT_TRUE(fixtures::ReadInto(*CAllAllyMonsterData::GetInstance(), fixtures::WriteRecord(ally), true));
        ASSERT_TRUE(CUnitTypeManager::GetInstance()->AddUnitType(CUnitKey::Make(static_cast<std::uint16_t>(id), CUnitKey::kEnemyMonster)));
    }
    CBattlePlayer& player = *CPlayerManager::GetInstance()->GetPlayer(0);
    player.Prepare(0);
    const std::uint32_t countBefore = save.playRecord.GetAllyCount(7);

    Run({2010, 20007});
    EXPECT_EQ(player.GetAllyRoster().GetCount(), 1u);
    EXPECT_EQ(manager().GetState().doneBits & (1u << 4), 0u) << "one monster";
    Run({2010, 20007});
    EXPECT_EQ(player.GetAllyRoster().GetCount(), 2u);
    EXPECT_NE(manager().GetState().doneBits & (1u << 4), 0u);
    Run({2010, 20008});
    EXPECT_EQ(player.GetAllyRoster().GetCount(), 2u) << "1 + 1 + 2 is past the budget of 3";
    EXPECT_EQ(save.playRecord.GetAllyCount(7), countBefore + 2);
    EXPECT_EQ(save.playRecord.GetAllyCount(8), 1u) << "counted though the roster refused it";
    Run({2010, 20009});
    Run({2010, 10003});
    EXPECT_EQ(player.GetAllyRoster().GetCount(), 2u) << "no such type; a family member";

    CAllAllyMonsterData::Destroy();
    CAllMonsterData::Destroy();
    SetCurrentGameData(nullptr);
}

// Every command with every operand at an edge of its range, over a battle with units,
// an open spawn point and a running AI: nothing reads past its command or its tables,
// and each stream moves on by the command's length.
// 1830 routs by rank: a family member counts -1, monster 54 ranks 0, monster 24 and a
// spawn-point guardian 1. A routed unit gets flag 7; its running AI goes home without
// a target and takes the retreat value of block 1 word 6; in a scenario of kind 4 the
// point the guardian kept closes.
TEST_F(ParagraphWorldCommands, ARoutTakesTheUnitsUpToItsRank) {
    LoadParameterWordsForTest({{{1, 6}, 900}});
    S_BATTLE_SCENARIO_SETUP setup;
    setup.Reset();
    setup.sceneType = 4;
    env_.SetScenarioSetupUnchecked(setup);
    S_SPAWN_POINT& point = *World().GetSpawnPointRecord(5);
    point.kind = 0;
    point.state = 1;
    struct Case {
        std::uint32_t slot;
        CUnitKey key;
        bool guardian;
        bool routedAt0;
    };
    const Case cases[] = {
        {12, CUnitKey::Make(3, CUnitKey::kFamilyMember), false, true},
        {13, CUnitKey::Make(54, CUnitKey::kEnemyMonster), false, true},
        {14, CUnitKey::Make(24, CUnitKey::kEnemyMonster), false, false},
        {15, CUnitKey::Make(7, CUnitKey::kEnemyMonster), true, false},
    };
    for (const Case& c : cases) {
        CArmy& army = Unit(c.slot, 1);
        army.SetKey(c.key);
        if (c.guardian) {
            army.SetFlags2(1u << 8);
            army.SetSpawnFields(-1, 5, -1, 0);
        }
        Record(c.slot).Start(c.slot);
    }
    CArmy& held = Unit(16, 1);
    held.SetFlags(1ull << 1); // held back: never routed
    Run({1830, 3});
    Run({1830, -1});
    for (const Case& c : cases) EXPECT_EQ(World().GetArmy(c.slot).GetFlags() & (1ull << 7), 0u) << "w1 past 2 or negative";

    Run({1830, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ((World().GetArmy(c.slot).GetFlags() & (1ull << 7)) != 0, c.routedAt0);
        EXPECT_EQ(Record(c.slot).GetRetreatValue(), c.routedAt0 ? 900.0f : 0.0f);
    }
    EXPECT_EQ(point.state, 1);
    Run({1830, 2});
    for (const Case& c : cases) EXPECT_NE(World().GetArmy(c.slot).GetFlags() & (1ull << 7), 0u) << c.slot;
    EXPECT_EQ(Record(15).GetRetreatValue(), 900.0f);
    EXPECT_EQ(point.state, 2) << "the guardian's point closes in a scenario of kind 4";
    EXPECT_EQ(held.GetFlags() & (1ull << 7), 0u);
    GameParameterBlocks::Destroy();
}

TEST_F(ParagraphWorldCommands, EveryCommandTakesEdgeOperandsSafely) {
    CPlayerManager::GetInstance()->SetSideIndex(0, 0);
    for (std::uint32_t slot : {0u, 1u, 12u, 63u}) {
        Unit(slot, slot == 12 ? 1 : 0);
        Record(slot).Start(slot);
    }
    World().GetSpawnPointRecord(63)->kind = 0;
    World().GetSpawnPointRecord(63)->SetState(1);
    CCameraManager::Create();
    CSituVoiceManager::Create();
    const std::int32_t edges[] = {INT_MIN, -1, 0, 1, 2, 5, 15, 31, 63, 64, 127, 128, 159, 160, 199, 255, 535, 536, 9999, INT_MAX};
    std::uint32_t commands = 0;
    for (std::int32_t opcode = 0; opcode <= 10000; ++opcode) {
        const std::uint32_t bytes = GetEventCommandBytes(opcode);
        if (bytes == 0) continue;
        ++commands;
        for (const std::int32_t edge : edges) {
            std::vector<std::int32_t> cmd(bytes / 4, edge);
            cmd[0] = opcode;
            std::uint32_t scratch = 0;
            ASSERT_EQ(ExecuteEventCommand(&scratch, cmd.data(), 0), cmd.data() + cmd.size()) << opcode << " with " << edge;
        }
    }
    EXPECT_EQ(commands, 138u);
    CSituVoiceManager::Destroy();
    CCameraManager::Destroy();
}

} // namespace
