// The rolling stone on the battle's real physics: a ball on a fixed floor, launched along
// its forward axis, follows its body as it rolls, and breaks once its time is up; and
// the generated yard's stone, whose body comes from its model's collision shape.
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/BattlePhysics.h"
#include "game/stage/GimmickCreators.h"
#include "game/stage/GimmickKinds.h"
#include "game/stage/GimmickRollingStone.h"
#include "game/stage/StageAccessors.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageResourceManager.h"
#include "tests/game/battle/BattleCollisionScope.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tests/game/stage/GeneratedStageObjects.h"
#include "tools/datagen/StageModels.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class RollingStone : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        ASSERT_TRUE(m_scope.IsReady());
        group.Clear();
        group.definition = definition;
        definition[59] = 2;
        stoneObject.Clear();
        stoneObject.scale = Vector4{1.0f, 1.0f, 1.0f, 0.0f};
        stoneObject.rotation = Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
        stoneObject.position = Vector4{0.0f, 30.0f, 0.0f, 1.0f};
        stoneObject.centre = stoneObject.position;
        stoneObject.extent = 60.0f;
        stoneObject.diagonal = 60.0f;
        group.firstObject = &stoneObject;
        group.objectCount = 1;
        // The floor: a fixed slab whose top is at height 0; the ball of radius 30 on it.
        floor = RegisterOrientedBoxFromRotation({0.0f, -50.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f},
                                                {5000.0f, 50.0f, 5000.0f, 0.0f}, 2, kBattleCollisionFixed);
        ball = RegisterSphereAt(stoneObject.position, 30.0f, 8, kBattleCollisionDynamic);
        ASSERT_NE(ball, kBattleCollisionNone);
        stoneObject.bodyHandles = &ball;
        stoneObject.instanceCount = 1;
        stone.type = 23;
        stone.InitFromData(&group);
        SetBodyFrozen(ball, true);
    }
    void Step(std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) {
            GetBattleCollisionWorld()->Update();
            StepBattlePhysics(1.0f / 30.0f);
            stone.Update(1.0f / 30.0f);
        }
    }

    BattleCollisionScope m_scope;
    std::uint8_t definition[512] = {};
    SStageObject stoneObject;
    SStageObjectGroup group{};
    std::uint32_t floor = kBattleCollisionNone;
    std::uint32_t ball = kBattleCollisionNone;
    CGimmickRollingStone stone;
};

TEST_F(RollingStone, ALaunchedStoneRollsForwardOnItsBodyUntilItsTimeIsUp) {
    Step(5);
    EXPECT_FLOAT_EQ(stoneObject.position.z, 0.0f) << "waiting, its body asleep";
    ASSERT_TRUE(stone.RequestState(1));
    EXPECT_FALSE(IsBodyFixedOrFrozen(ball)) << "woken";
    EXPECT_EQ(GetObjectMask(ball) & 0x40u, 0u);
    Step(30);
    EXPECT_EQ(stone.state, 1);
    EXPECT_GT(stoneObject.position.z, 10.0f) << "it rolls along its forward axis";
    EXPECT_NEAR(stoneObject.position.x, 0.0f, 1.0f);
    EXPECT_GT(stone.hitVector.z, 0.0f) << "its pieces would fly the way it rolls";
    Step(9 * 30 + 5);
    EXPECT_EQ(stone.state, 2) << "ten seconds: it breaks";
    EXPECT_NE(stoneObject.flags & SStageObject::kHidden, 0u);
    EXPECT_TRUE(IsBodyFixedOrFrozen(ball)) << "its body asleep again";
}

} // namespace

namespace {

// The generated yard's stone (id 93) on stage 0's own models and collision shapes, over
// a flat floor: its launch makes its rigid body from its model's shape, and it rolls off.
class GeneratedRollingStone : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        ASSERT_TRUE(m_scope.IsReady());
        CStageResourceManager::Create();
        ASSERT_TRUE(GetStageResourceManager()->Initialize());
        m_package = datagen::BuildStageModelPackage(0);
        ASSERT_TRUE(GetStageResourceManager()->LoadModelPackageBytes(m_package.data(), m_package.size()));
        m_collision = datagen::BuildStageCollisionFile(0);
        ASSERT_TRUE(GetStageResourceManager()->ParseCollisionFile(m_collision.data(), static_cast<std::uint32_t>(m_collision.size())));
        RegisterStageGimmickKinds();
        ASSERT_TRUE(LoadGeneratedStage0Objects());
        (void)RegisterOrientedBoxFromRotation({30000.0f, -50.0f, 40000.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f},
                                              {5000.0f, 50.0f, 5000.0f, 0.0f}, 2, kBattleCollisionFixed);
    }
    void TearDown() override {
        CStageObjectManager::Get()->Unload();
        CGimmickManager::Destroy();
        CStageObjectManager::Destroy();
        CStageResourceManager::Destroy();
        ClearGimmickCreators();
        SystemHeapTest::TearDown();
    }

    fixtures::NullGraphics m_device{64ull << 20};
    BattleCollisionScope m_scope;
    fixtures::Bytes m_package, m_collision;
};

TEST_F(GeneratedRollingStone, TheYardsStoneTakesABodyFromItsShapeAndBreaksOnceItRests) {
    CGimmickBasic* found = CGimmickManager::Instance()->FindById(93);
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->type, 23);
    auto& stone = *static_cast<CGimmickRollingStone*>(found);
    ASSERT_NE(stone.stone, nullptr);
    EXPECT_NE(stone.stone->flags & SStageObject::kHidden, 0u);
    const Vector4 start = stone.stone->position;
    ASSERT_TRUE(stone.RequestState(1));
    ASSERT_TRUE(stone.stone->HasBodies()) << "its shape made a rigid body";
    float farthest = 0.0f;
    for (std::uint32_t i = 0; i < 12 * 30 && stone.state == 1; ++i) {
        // As in the battle step: the gimmicks, then the collision world and the physics.
        CGimmickManager::Instance()->Update(1.0f / 30.0f);
        GetBattleCollisionWorld()->Update();
        StepBattlePhysics(1.0f / 30.0f);
        farthest = std::fmax(farthest, stone.stone->position.z - start.z);
    }
    EXPECT_GT(farthest, 1.0f) << "launched along +z";
    EXPECT_EQ(stone.state, 2) << "broken once it rests or its time is up";
}

} // namespace
