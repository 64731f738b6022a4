// The scene's answers to the actors: whether a view runs the motion camera, from the
// camera manager, and whether the unit behind an actor has learned a skill, from the
// character records.
#include "game/battle/Battle.h"
#include "game/battle/scene/BattleSceneActionWorld.h"
#include "game/data/SkillFixData.h"
#include "game/render/CameraManager.h"
#include "tests/game/ui/QueryFixture.h"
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

class BattleSceneActionWorldSkills : public querytest::QueryFixture {
protected:
    static constexpr std::uint32_t kUnit = 3;
    void SetUp() override {
        QueryFixture::SetUp();
        CFamilyData family;
        family.Reset();
        family.id = 0;
        family.jobRow = 2;
        family.weaponIds[0] = 1; // a weapon of category 2: skill tree column 2
        querytest::AddFixtureRecord<CAllFamilyData>(family);
        CSkillSystemFixData panel;
        panel.Reset();
        panel.row = 2;
        panel.column = 2;
        for (std::int32_t i = 0; i < 12; ++i) panel.entries[i].skillId = static_cast<std::int16_t>(20 + i);
        querytest::AddFixtureRecord<CAllSkillSystemFixData>(panel);
        block->characters[0].Reset(0);
        block->characters[0].joined = 1;
        block->characters[0].learned[0] |= 1u << 1; // the panel's second cell: skill 21
        m_battle = std::make_unique<CBattle>();
        CArmy& army = m_battle->GetArmy(kUnit);
        army.SetKey(CUnitKey::Make(0, CUnitKey::kFamilyMember, 0));
        army.SetFlags(1);
        m_battle->SetActorArmySlot(9, kUnit);
        CBattle::SetInstance(m_battle.get());
    }
    void TearDown() override {
        CBattle::SetInstance(nullptr);
        m_battle.reset();
        CAllSkillSystemFixData::Destroy();
        QueryFixture::TearDown();
    }
    std::unique_ptr<CBattle> m_battle;
};

TEST_F(BattleSceneActionWorldSkills, AnActorsLearnedSkillsAreItsUnitsCharacters) {
    CBattleSceneActionWorld world;
    EXPECT_TRUE(world.IsSkillLearnedByActor(21, 9));
    EXPECT_FALSE(world.IsSkillLearnedByActor(20, 9)) << "on the panel, not learned";
    EXPECT_FALSE(world.IsSkillLearnedByActor(21, 10)) << "an actor without a unit";
    EXPECT_FALSE(world.IsSkillLearnedByActor(21, 316));
}

} // namespace
