// The scene answers the battle's stage questions over stage 0's generated ground, as the
// battle's own field queries ask them: its raised cells and the water the moving ship
// sails on, the ship's deck under a ground ray, the blocked patch east of the field, the
// wall between two fine cells, the squares where units may not stand and the ship
// gimmick's place. With the stage world stopped every answer is the flat field's.
#include "game/action/actions/ActionTimeState.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleServices.h"
#include "game/battle/FieldQueries.h"
#include "game/battle/scene/BattleScene.h"
#include "game/main/Main.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/GimmickShip.h"
#include "tests/game/battle/scene/StageBattleTest.h"
#include "tests/game/stage/GeneratedStage0World.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class SceneStageServices : public StageBattleTest {
protected:
    static void StopStageWorld() {
        SetNextStateFlags(actionflags::kStageWorldInactive);
        SwapTimeState();
        ASSERT_FALSE(IsStageWorldActive());
    }
    static Vector4 At(float x, float z) { return {x, 0.0f, z, 1.0f}; }

};

// Heights: the raised fine cells (x 33,500..34,500, z 31,500..32,500 at 300) are the
// integer top surface there; over the ship's water the cells hold no ground (30000) and
// the ship's deck, 160 above its keel, is the model ground a ray finds; the open field
// has no model under it, and the ray says so with a height below 0.
TEST_F(SceneStageServices, TheStagesCellsAndItsModelsGiveTheFieldsHeights) {
    const IBattleServices& services = GetBattleServices();
    EXPECT_EQ(services.GetStageCellValue(At(33600.0f, 31600.0f)), 300u);
    EXPECT_EQ(GetTopSurfaceHeightInt(At(33600.0f, 31600.0f)), 300u) << "the raised cells top the valley's floor";
    EXPECT_EQ(services.GetStageCellValue(At(32500.0f, 41700.0f)), 30000u) << "the water has no ground of its own";

    auto* ship = dynamic_cast<CGimmickMoveShip*>(GeneratedStage0World::OfType(26));
    ASSERT_TRUE(ship != nullptr && ship->group != nullptr);
    const float deck = ship->group->world.m[3][1] + 160.0f;
    const Vector4 overDeck{32500.0f, 30000.0f, 41700.0f, 1.0f};
    EXPECT_NEAR(services.GetModelGroundHeight(overDeck), deck, 2.0f);
    EXPECT_NEAR(GetFieldModelGroundHeight(overDeck), deck, 2.0f);
    Vector4 normal{};
    std::int32_t slot = -1;
    EXPECT_NEAR(services.CastGroundRay(overDeck, &normal, &slot), deck, 2.0f);
    EXPECT_GE(slot, 0) << "the ray names the deck's object";
    EXPECT_GT(normal.y, 0.9f);

    const Vector4 overField{30000.0f, 30000.0f, 30000.0f, 1.0f};
    EXPECT_EQ(services.GetModelGroundHeight(overField), 0.0f);
    normal = {};
    slot = 7;
    EXPECT_LT(services.CastGroundRay(overField, &normal, &slot), 0.0f) << "nothing hit";
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(normal.y, 1.0f);
    EXPECT_FALSE(services.GetWaterHeight(At(32500.0f, 41700.0f), nullptr)) << "no environment found a water group";

    StopStageWorld();
    EXPECT_EQ(services.GetStageCellValue(At(33600.0f, 31600.0f)), 0u);
    EXPECT_EQ(services.GetModelGroundHeight(overDeck), 0.0f);
    EXPECT_LT(services.CastGroundRay(overDeck, nullptr, nullptr), 0.0f);
    ResetTimeState();
}

// Where units may go: the blocked patch (area cells 76..77 of rows 56..57, kind 3) closes
// its attribute and refuses a placement, the open field takes one and off the stage
// nothing stands; the wall between fine cells (134, 126) and (135, 126) stops a walk
// across it but not along the cells beside it; the squares (320, 320), (321, 320) and
// (320, 321) are where units may not stand.
TEST_F(SceneStageServices, TheStageSaysWhereUnitsMayStandAndPass) {
    const IBattleServices& services = GetBattleServices();
    struct {
        float x, z;
        bool blocked, placeable;
        const char* what;
    } places[] = {
        {38500.0f, 28500.0f, true, false, "the blocked patch"},
        {30000.0f, 30000.0f, false, true, "the open field"},
        {-100.0f, 30000.0f, false, false, "off the stage"},
    };
    for (const auto& p : places) {
        EXPECT_EQ(services.IsStageAttributeBlocked(At(p.x, p.z)), p.blocked) << p.what;
        EXPECT_EQ(services.CanPlaceUnitAt(At(p.x, p.z)), p.placeable) << p.what;
    }
    // The field's 250-unit cell test, both probes of the cell in the patch.
    EXPECT_TRUE(TestStageCellAttribute(38250 / 250, 28250 / 250, 1));
    EXPECT_FALSE(TestStageCellAttribute(30000 / 250, 30000 / 250, 0));

    EXPECT_FALSE(services.CanPassStageCells(134, 126, 135, 126)) << "through the wall";
    EXPECT_TRUE(services.CanPassStageCells(134, 125, 135, 125)) << "beside it";
    EXPECT_TRUE(services.CanPassStageCells(120, 120, 120, 120)) << "the same cell";
    EXPECT_FALSE(services.CanPassStageCells(120, 120, 122, 120)) << "not neighbours";
    EXPECT_TRUE(IsStageGridLineClear(At(30000.0f, 30000.0f), At(31000.0f, 30400.0f)));

    EXPECT_TRUE(services.IsAreaBitSet(320, 320));
    EXPECT_TRUE(services.IsAreaBitSet(320, 321));
    EXPECT_FALSE(services.IsAreaBitSet(321, 321));

    StopStageWorld();
    EXPECT_FALSE(services.IsStageAttributeBlocked(At(38500.0f, 28500.0f)));
    EXPECT_TRUE(services.CanPlaceUnitAt(At(38500.0f, 28500.0f)));
    EXPECT_TRUE(services.CanPlaceUnitAt(At(-100.0f, 30000.0f)));
    EXPECT_FALSE(services.CanPassStageCells(134, 125, 135, 125));
    EXPECT_FALSE(services.IsAreaBitSet(320, 320));
    ResetTimeState();
}

// The gimmick manager's slot of the moving ship gives the ship's place and turn; an empty
// slot, and any slot with the stage world stopped, none.
TEST_F(SceneStageServices, AGimmickSlotGivesItsGroupsPlace) {
    const CGimmickManager* gimmicks = CGimmickManager::Instance();
    ASSERT_NE(gimmicks, nullptr);
    const CGimmickBasic* ship = GeneratedStage0World::OfType(26);
    ASSERT_TRUE(ship != nullptr && ship->group != nullptr);
    std::uint32_t slot = CGimmickManager::kGimmicks;
    for (std::uint32_t s = 0; s < CGimmickManager::kGimmicks && slot == CGimmickManager::kGimmicks; ++s)
        if (gimmicks->GetGimmick(s) == ship) slot = s;
    ASSERT_LT(slot, CGimmickManager::kGimmicks);

    const IBattleServices& services = GetBattleServices();
    Vector4 at{}, turn{1.0f, 1.0f, 1.0f, 1.0f};
    ASSERT_TRUE(services.GetGimmickTransform(slot, &at, &turn));
    EXPECT_EQ(at.x, ship->group->position.x);
    EXPECT_EQ(at.z, ship->group->position.z);
    // The yaw turns the group's forward axis (its matrix's third row) in the ground plane.
    const float forward = std::atan2(ship->group->world.m[2][0], ship->group->world.m[2][2]);
    EXPECT_NEAR(std::remainder(turn.y - forward, 6.2831853f), 0.0f, 1e-3f);

    std::uint32_t empty = 0;
    while (gimmicks->GetGimmick(empty) != nullptr) ++empty;
    EXPECT_FALSE(services.GetGimmickTransform(empty, &at, &turn));
    StopStageWorld();
    EXPECT_FALSE(services.GetGimmickTransform(slot, &at, &turn));
    ResetTimeState();
}

} // namespace
