// What the command assist, the ride pair and the talk motion hear from the scene's own
// systems: view 0's camera bearing and the riding and normal views from the camera
// manager, the camp's keeper table, the stage's ground kind.
#include "game/action/actions/ActionTimeState.h"
#include "game/battle/Battle.h"
#include "tests/game/battle/scene/SceneCamerasTest.h"
#include "game/render/CameraManager.h"
#include "game/render/ViewManager.h"
#include "game/render/ViewSceneDirector.h"
#include "game/ui/query/CampScreens.h"
#include "source/system/FrameStep.h"
#include "source/system/SystemHeap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

using BattleSceneActionWorldInputTest = SceneCamerasTest;

TEST_F(BattleSceneActionWorldInputTest, TheAssistReadsViewZerosBearingFromEyeToPointOfInterest) {
    float bearing = 9.0f;
    EXPECT_FALSE(m_world.GetViewBearing(0, &bearing)) << "no camera module yet";
    EXPECT_EQ(bearing, 9.0f);
    Camera().RequestNormalView(0, 0);
    UpdateCameraManager();
    ASSERT_NE(Camera().GetModule(0), nullptr);
    const Vector4& eye = *Camera().GetViewEye(0);
    const Vector4& interest = *Camera().GetViewLookAt(0);
    ASSERT_TRUE(eye.x != interest.x || eye.z != interest.z) << "the camera looks along some bearing";
    ASSERT_TRUE(m_world.GetViewBearing(0, &bearing));
    // The assist's bearing convention: forward (+z) is 0, +x a quarter turn.
    const float dx = interest.x - eye.x;
    const float dz = interest.z - eye.z;
    EXPECT_NEAR(std::sin(bearing) * std::hypot(dx, dz), dx, 1e-2f);
    EXPECT_NEAR(std::cos(bearing) * std::hypot(dx, dz), dz, 1e-2f);
    EXPECT_FALSE(m_world.GetViewBearing(1, &bearing)) << "view 1 has no module";
    Camera().End();
    CCameraManager::Destroy();
    EXPECT_FALSE(m_world.GetViewBearing(0, &bearing)) << "no camera manager";
}

TEST_F(BattleSceneActionWorldInputTest, MountingSwitchesThePlayersViewToRidingAndDismountingBack) {
    m_world.RequestRidingView(1);
    EXPECT_EQ(Camera().GetRequestedType(1), CCameraManager::kArmsOperate);
    EXPECT_EQ(Camera().GetRequestedType(0), CCameraManager::kNone) << "only the rider's view";
    m_world.RequestNormalView(1, 1);
    EXPECT_TRUE(Camera().IsNormalViewRequested(1));
    EXPECT_TRUE(Camera().GetKeepView(1)) << "the dismount's init flag reaches the module";
    m_world.RequestNormalView(0, 0);
    EXPECT_TRUE(Camera().IsNormalViewRequested(0));
    EXPECT_FALSE(Camera().GetKeepView(0));
    Camera().End();
    CCameraManager::Destroy();
    m_world.RequestRidingView(0); // without cameras: nothing to ask, and no crash
}

// The talk motion's party-slot table is the camp's keeper table: a keeper's unit is
// found by its family's unit slot in the battle.
TEST_F(BattleSceneActionWorldInputTest, AKeepersUnitIsFoundInTheCampsKeeperTable) {
    EXPECT_EQ(m_world.FindPartySlotOfUnit(40), -1) << "no camp screen";
    auto battle = std::make_unique<CBattle>();
    CBattle::SetInstance(battle.get());
    battle->Init();
    battle->SetFamilyUnitSlot(42, 40);
    battle->SetFamilyUnitSlot(39, 7);
    static CampMainRecord camp{};
    for (std::int32_t& id : camp.keepers.keeperFamilyId) id = -1;
    camp.keepers.keeperFamilyId[0] = 39;
    camp.keepers.keeperFamilyId[5] = 42;
    SetCampMain(&camp);
    EXPECT_EQ(m_world.FindPartySlotOfUnit(40), 5);
    EXPECT_EQ(m_world.FindPartySlotOfUnit(7), 0);
    EXPECT_EQ(m_world.FindPartySlotOfUnit(8), -1) << "no keeper's unit";
    EXPECT_EQ(m_world.FindPartySlotOfUnit(536), -1) << "no unit";
    SetCampMain(nullptr);
    battle->Term();
    CBattle::SetInstance(nullptr);
}

// The talkers the camp has chosen: its unit while its menu (mode 1) or its selection
// (mode 6) is open, none in any other mode, with an empty slot or outside the camp.
TEST_F(BattleSceneActionWorldInputTest, TheCampsMenuAndSelectedUnitsAreItsUnitInThoseModesOnly) {
    EXPECT_EQ(m_world.GetCampMenuUnit(), 536u) << "no camp screen";
    EXPECT_EQ(m_world.GetCampSelectedUnit(), 536u) << "no camp screen";
    static CampMainRecord camp{};
    camp.unitSlot = 12;
    SetCampMain(&camp);
    struct Case {
        std::uint32_t mode, menu, selected;
    };
    for (const Case& c : {Case{1, 12, 536}, Case{6, 536, 12}, Case{0, 536, 536}, Case{2, 536, 536}}) {
        camp.mode = c.mode;
        EXPECT_EQ(m_world.GetCampMenuUnit(), c.menu) << "mode " << c.mode;
        EXPECT_EQ(m_world.GetCampSelectedUnit(), c.selected) << "mode " << c.mode;
    }
    camp.mode = 1;
    camp.unitSlot = 536;
    EXPECT_EQ(m_world.GetCampMenuUnit(), 536u) << "the menu holds no unit";
    SetCampMain(nullptr);
}

// The stage answers kind 1 while its world is inactive (the actor layer's own default
// is 0, no ground), and no kind over a world without a loaded area.
TEST_F(BattleSceneActionWorldInputTest, TheGroundKindComesFromTheStage) {
    const Vector4 at{100.0f, 0.0f, 100.0f, 1.0f};
    EXPECT_EQ(m_world.GetGroundKind(at), 0) << "no area loaded";
    SetNextStateFlags(actionflags::kStageWorldInactive);
    SwapTimeState();
    EXPECT_EQ(m_world.GetGroundKind(at), 1);
    ClearNextStateFlags(actionflags::kStageWorldInactive);
    SwapTimeState();
}

} // namespace
