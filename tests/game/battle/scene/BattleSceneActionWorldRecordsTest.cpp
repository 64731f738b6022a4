// The scene's answers to the actors: whether a view runs the motion camera, from the
// camera manager, and whether the unit behind an actor has learned a skill, from the
// character records.
#include "game/battle/Battle.h"
#include "game/battle/scene/BattleSceneActionWorld.h"
#include "game/data/SkillFixData.h"
#include "game/render/CameraManager.h"
#include "tests/game/ui/SkillPanelFixture.h"
#include "tests/source/system/EngineSystemFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using BattleSceneActionWorldCameras = SmallSystemHeapTest;

TEST_F(BattleSceneActionWorldCameras, TheMotionViewIsTheCameraManagersCurrentModule) {
    CBattleSceneActionWorld world;
    EXPECT_FALSE(world.IsMotionView(0)) << "no camera manager";
    CCameraManager::Create();
    CCameraManager& cameras = *CCameraManager::Get();
    cameras.Begin();
    EXPECT_FALSE(world.IsMotionView(0));
    cameras.RequestMotionView(1);
    UpdateCameraManager();
    ASSERT_TRUE(cameras.IsMotionView(1));
    EXPECT_FALSE(world.IsMotionView(0));
    EXPECT_TRUE(world.IsMotionView(1));
    EXPECT_FALSE(world.IsMotionView(2));
    cameras.End();
    CCameraManager::Destroy();
}

// The skill panel's unit played by actor 9, with the panel's second cell (skill 21) learned.
class BattleSceneActionWorldSkills : public querytest::SkillPanelFixture {
protected:
    void SetUp() override {
        SkillPanelFixture::SetUp();
        Learn({1});
        battle->SetActorArmySlot(9, kUnit);
    }
};

TEST_F(BattleSceneActionWorldSkills, AnActorsLearnedSkillsAreItsUnitsCharacters) {
    CBattleSceneActionWorld world;
    EXPECT_TRUE(world.IsSkillLearnedByActor(21, 9));
    EXPECT_FALSE(world.IsSkillLearnedByActor(20, 9)) << "on the panel, not learned";
    EXPECT_FALSE(world.IsSkillLearnedByActor(21, 10)) << "an actor without a unit";
    EXPECT_FALSE(world.IsSkillLearnedByActor(21, 316));
}

} // namespace
