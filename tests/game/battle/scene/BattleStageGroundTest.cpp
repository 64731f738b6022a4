// The battle's units stand on stage 0's generated ground: the scene answers the battle's
// ground questions over the stage, so a unit placed on the raised cells east of the
// field stands on them, one placed on the open field stands on the terrain, and one
// placed over the moving ship's deck (a cell with no ground of its own) on the deck, not
// on the terrain inside the hull. With the stage world stopped the answers are the flat
// field's again.
#include "game/action/actions/ActionTimeState.h"
#include "game/battle/AreaRouteTable.h"
#include "game/battle/ArmySpawn.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/FieldAreas.h"
#include "game/battle/FieldGrid.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/ai/navigation/CoarseCells.h"
#include "game/battle/ai/navigation/RouteCells.h"
#include "game/battle/scene/BattleScene.h"
#include "game/stage/GimmickShip.h"
#include "tests/game/battle/scene/StageBattleTest.h"
#include "game/stage/StageQueries.h"
#include "tests/game/stage/GeneratedStage0World.h"
#include "tools/datagen/TestBattleWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class BattleStageGround : public StageBattleTest {
protected:
    // Where a unit placed at (x, z) stands, and where its follow puts it when it walks
    // there from below.
    static float Placed(float x, float z) {
        Vector4 at{x, 0.0f, z, 1.0f};
        LiftToGround(&at);
        return at.y;
    }
    static float Followed(float x, float z) {
        CArmy& unit = CBattle::GetInstance()->GetArmy(20);
        unit.SetPosition(Vector4{x, 0.0f, z, 1.0f});
        return unit.GetFollowHeight(Vector4{x, 0.0f, z, 1.0f});
    }

};

TEST_F(BattleStageGround, UnitsStandOnTheRaisedCellsTheTerrainAndTheShipsDeck) {
    // The raised fine cells (x 33,500..34,500, z 31,500..32,500 at 300) lie in the
    // valley's floor, below them.
    const IBattleServices& services = GetBattleServices();
    EXPECT_LT(services.GetTerrainHeight(33600.0f, 31600.0f), 300.0f);
    EXPECT_EQ(services.GetAreaCellValue(33600.0f, 31600.0f), 300.0f);
    EXPECT_EQ(Placed(33600.0f, 31600.0f), 300.0f) << "on the raised cells";
    EXPECT_EQ(Followed(33600.0f, 31600.0f), 300.0f);
    // The open field west of them: the terrain (its base 600 with the valley's trough).
    const float field = services.GetTerrainHeight(30000.0f, 30000.0f);
    EXPECT_GT(field, 300.0f);
    EXPECT_EQ(Placed(30000.0f, 30000.0f), field) << "on the terrain";
    EXPECT_EQ(Followed(30000.0f, 30000.0f), field);
    // The moving ship's deck over its first key: the hull's top, 160 above its keel.
    auto* ship = dynamic_cast<CGimmickMoveShip*>(GeneratedStage0World::OfType(26));
    ASSERT_TRUE(ship != nullptr && ship->group != nullptr);
    const float keel = ship->group->world.m[3][1];
    EXPECT_EQ(services.GetAreaCellValue(32500.0f, 41700.0f), 30000.0f) << "no ground of its own";
    EXPECT_GT(keel + 160.0f, services.GetTerrainHeight(32500.0f, 41700.0f));
    EXPECT_NEAR(Placed(32500.0f, 41700.0f), keel + 160.0f, 2.0f) << "on the deck, not inside the hull";
    EXPECT_NEAR(Followed(32500.0f, 41700.0f), keel + 160.0f, 2.0f);

    // Sailing: wherever the ship has gone on its round, a unit there stands on its deck.
    ASSERT_TRUE(ship->RequestState(25));
    for (int i = 0; i < 60 * 8; ++i) GeneratedStage0World::Step();
    ASSERT_EQ(ship->trackPart.state, SShipTrack::kSailing);
    const float sx = ship->group->world.m[3][0], sz = ship->group->world.m[3][2];
    ASSERT_GT(std::hypot(sx - 32400.0f, sz - 41700.0f), 1000.0f) << "it has sailed off its first key";
    EXPECT_NEAR(Placed(sx, sz), ship->group->world.m[3][1] + 160.0f, 2.0f);
    EXPECT_NEAR(Followed(sx, sz), ship->group->world.m[3][1] + 160.0f, 2.0f);
    EXPECT_EQ(Placed(32500.0f, 41700.0f), services.GetTerrainHeight(32500.0f, 41700.0f)) << "the water it left";

    // The stage world stopped: the flat field's answers.
    SetNextStateFlags(actionflags::kStageWorldInactive);
    SwapTimeState();
    ASSERT_FALSE(IsStageWorldActive());
    EXPECT_EQ(Placed(33600.0f, 31600.0f), 0.0f);
    EXPECT_EQ(Placed(sx, sz), 0.0f);
    ResetTimeState();
    EXPECT_TRUE(IsStageWorldActive());
}

// A two-level field cell (split kind 5) gives its first area where the stage's ground
// ray from the sky meets a stage object, its second area elsewhere in the cell: on the
// bridge east of the field against the valley beside and under it, on the ship's deck
// against the open field, and nowhere off the stage or with the stage world stopped.
TEST_F(BattleStageGround, TheLayerTestOfATwoLevelCellFindsTheStageObjectsBelow) {
    std::vector<SFieldCell> cells(128 * 128, SFieldCell{});
    CBattleEnv env;
    CBattleEnv::SetInstance(&env);
    env.SetFlags(1ull << 2);
    // The bridge's collision streams in with an eye near it (the hulls stay regardless).
    const Vector4 eye{33800.0f, 500.0f, 30700.0f, 1.0f};
    CStageObjectManager::Get()->Update(CStageObjectManager::kStreamPeriod);
    CStageObjectManager::Get()->StreamPass(&eye, 1);
    GeneratedStage0World::Step();
    struct {
        float x, z;
        bool ground;
        const char* what;
    } cases[] = {
        {33800.0f, 30700.0f, true, "the bridge's deck"},
        {33725.0f, 31090.0f, true, "the deck's corner"},
        {33600.0f, 30700.0f, false, "the valley beside the bridge"},
        {33800.0f, 31300.0f, false, "past the deck's end"},
        {32500.0f, 41700.0f, true, "the moving ship's deck"},
        {30000.0f, 30000.0f, false, "the open field"},
        {33600.0f, 31600.0f, false, "the raised cells, ground of the grid and no object"},
        {-100.0f, 30700.0f, false, "off the stage"},
    };
    const IBattleServices& services = GetBattleServices();
    for (const auto& c : cases) {
        EXPECT_EQ(services.FindGroundBelow(c.x, c.z), c.ground) << c.what;
        if (c.x < 0.0f) continue;
        SFieldCell& cell = cells[FieldRecordIndex(static_cast<std::uint32_t>(c.x) / 500, static_cast<std::uint32_t>(c.z) / 500)];
        cell.bytes[0] = 11;
        cell.bytes[1] = 22;
        cell.bytes[10] = 5;
        EXPECT_EQ(GetAreaOfPosition(cells.data(), {c.x, 0.0f, c.z, 1.0f}), c.ground ? 11 : 22) << c.what;
    }
    env.SetFlags(0);
    EXPECT_EQ(GetAreaOfPosition(cells.data(), {33800.0f, 0.0f, 30700.0f, 1.0f}), 22) << "without the layer flag";

    SetNextStateFlags(actionflags::kStageWorldInactive);
    SwapTimeState();
    EXPECT_FALSE(services.FindGroundBelow(33800.0f, 30700.0f)) << "the stage world stopped";
    ResetTimeState();
    CBattleEnv::SetInstance(nullptr);
}

// The generated field's cells under the bridge hold two levels of one area: a unit under
// the deck meets its underside as its ceiling, one on the deck or beside it the open sky,
// and one in a plain cell of the valley is never asked about objects above it.
TEST_F(BattleStageGround, UnderTheBridgeTheGeneratedFieldsTwoLevelCellsGiveTheDecksUndersideAsTheCeiling) {
    datagen::STestBattleFiles files;
    std::string error;
    ASSERT_TRUE(datagen::BuildTestBattle(OVT_DATAGEN_SOURCES, &files, error)) << error;
    CBattle& battle = *CBattle::GetInstance();
    ASSERT_TRUE(battle.LoadStageBytes(files.stage.data(), files.stage.size()));
    const Vector4 eye{33800.0f, 500.0f, 30700.0f, 1.0f};
    CStageObjectManager::Get()->Update(CStageObjectManager::kStreamPeriod);
    CStageObjectManager::Get()->StreamPass(&eye, 1);
    GeneratedStage0World::Step();
    const IBattleServices& services = GetBattleServices();
    // The deck stands 120 above the ground at the bridge's centre and is 20 thick.
    const float ground = services.GetTerrainHeight(33800.0f, 30700.0f);
    constexpr float open = 30000.0f;
    struct {
        Vector4 at;
        bool twoLevels;
        float ceiling;
        const char* what;
    } cases[] = {
        {{33800.0f, ground + 10.0f, 30700.0f, 1.0f}, true, ground + 120.0f, "under the deck"},
        {{33800.0f, ground + 150.0f, 30700.0f, 1.0f}, true, open, "on the deck"},
        {{33600.0f, ground + 10.0f, 30700.0f, 1.0f}, true, open, "beside the deck in the same cell"},
        {{33300.0f, ground + 10.0f, 30700.0f, 1.0f}, false, open, "a plain cell of the valley"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsOwnZonePoint(c.at), c.twoLevels) << c.what;
        EXPECT_NEAR(GetCeilingHeight(c.at), c.ceiling, 1.0f) << c.what;
        EXPECT_EQ(battle.GetAreaIndexAt(c.at, true), 3u) << c.what << ": one area on both levels";
    }
}

} // namespace

namespace {

// A unit walked into one of the generated field's area walls stops at it: step by step, as
// the actor's collision sweeps each frame's move through the stage's walls, straight at the
// blocked patch east of the field (stage_0.txt's kind-3 cells 76..77 of rows 56..57, x
// 38,000..39,000, z 28,000..29,000, closed to the second wall code) and on, pressing
// against it. It comes to rest its radius short of the patch's face and stays there; the
// same walk beside the patch goes on past the face's line.
TEST_F(BattleStageGround, AUnitWalkedIntoAnAreaWallOfTheGeneratedFieldStopsAtIt) {
    constexpr float kRadius = 40.0f, kStep = 8.0f;
    struct Walk {
        float x, z, dx, dz;
        bool stops;
        float face; // the coordinate along the walk where the patch's face lies
        const char* what;
    };
    const Walk walks[] = {
        {37000.0f, 28500.0f, 1.0f, 0.0f, true, 38000.0f, "east into the patch's west face"},
        {38500.0f, 27000.0f, 0.0f, 1.0f, true, 28000.0f, "north into its south face"},
        {37000.0f, 27500.0f, 1.0f, 0.0f, false, 38000.0f, "east beside it, south of the patch"},
    };
    for (const Walk& w : walks) {
        Vector4 at{w.x, 600.0f, w.z, 1.0f};
        std::uint32_t stopped = 0;
        for (int i = 0; i < 400; ++i) {
            const Vector4 to{at.x + w.dx * kStep, at.y, at.z + w.dz * kStep, 1.0f};
            Vector4 hit{}, normal{};
            const bool met = StageCollisionSweep(at, to, kRadius, &hit, &normal, nullptr);
            stopped += met ? 1u : 0u;
            at = met ? hit : to;
        }
        const float reached = w.dx != 0.0f ? at.x : at.z;
        if (w.stops) {
            EXPECT_NEAR(reached, w.face - kRadius, 2.0f) << w.what;
            EXPECT_GT(stopped, 200u) << w.what << ": it keeps pressing against the wall";
        } else {
            EXPECT_GT(reached, w.face + 1000.0f) << w.what;
            EXPECT_EQ(stopped, 0u) << w.what;
        }
        // Nothing slides it along the face: it stays on the line it walked.
        EXPECT_NEAR(w.dx != 0.0f ? at.z : at.x, w.dx != 0.0f ? w.z : w.x, 1.0f) << w.what;
    }
}

} // namespace


namespace {

// The AI's route crosses the generated stage's zones: the story field's areas (the test
// battle's area groups) under stage 0's zone table, which the stage system installs as
// the AI's zones. The monsters' way from area 3 to the party's area 1 runs through area 2: a
// mover of area 2 standing on zone 1's end there (cell 63, 63), bound for area 1, takes
// the zone (its next step is the zone's route, from where it stands), and on zone 2's end
// (65, 63) bound for area 3 it takes that one, the way the one-way zone runs. Against the
// one way, bound for a goal in its own area, or off every zone's end, it walks on by the
// cells.
TEST_F(BattleStageGround, TheAIsRouteFromAreaToAreaCrossesTheGeneratedStagesZones) {
    datagen::STestBattleFiles files;
    std::string error;
    ASSERT_TRUE(datagen::BuildTestBattle(OVT_DATAGEN_SOURCES, &files, error)) << error;
    CBattle* battle = CBattle::GetInstance();
    ASSERT_TRUE(battle->LoadStageBytes(files.stage.data(), files.stage.size()));
    S_BATTLE_AREA* areas = battle->GetArea(0);
    ResetAreaLinkStates(areas);
    for (std::uint32_t a = 0; a < CBattle::kAreaCount; ++a)
        if (areas[a].IsValid()) areas[a].kind = 1;
    auto ai = std::make_unique<CAlgManager>();
    CAlgManager::SetInstance(ai.get());
    CreateAreaRouteTable(areas);
    // Gone with the test, whichever way it ends.
    struct SAiScope {
        ~SAiScope() {
            DestroyAreaRouteTable();
            CAlgManager::SetInstance(nullptr);
        }
    } aiScope;
    ai->m_pathHelper.Build();
    GetAreaRouteTable()->ComputeAll();
    ASSERT_EQ(GetStageZones(), &GetStageZoneQueries()) << "the stage's zones are the AI's";
    struct Case {
        SAlgCell from, to;
        std::uint32_t connection; // the zone taken, or none
        const char* what;
    };
    constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    const Case cases[] = {
        {{63, 63, 2}, {60, 64, 1}, 1, "on zone 1's end in area 2, bound for area 1"},
        {{65, 63, 2}, {67, 64, 3}, 2, "on zone 2's end in area 2, bound for area 3, the way it runs"},
        {{66, 63, 3}, {64, 63, 2}, kNone, "on zone 2's far end, against its one way"},
        {{63, 63, 2}, {64, 66, 2}, kNone, "on zone 1's end, bound for its own area"},
        {{64, 61, 2}, {60, 64, 1}, kNone, "off every zone's end"},
    };
    for (const Case& c : cases) {
        std::uint32_t connection = kNone;
        S_ALG_CELL_RULES rules;
        rules.connectionOut = &connection;
        SAlgCell next;
        (void)NextRouteCell(ai->m_pathSearch, ai->m_pathHelper, c.from, FieldCellCenterVector(c.from.x, c.from.z), c.to,
                            FieldCellCenterVector(c.to.x, c.to.z), kNoCrossingSeed, rules, &next);
        EXPECT_EQ(connection, c.connection) << c.what;
    }
}

} // namespace
