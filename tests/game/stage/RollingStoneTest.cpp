// The rolling stone on the battle's real physics: a ball on a fixed floor, launched along
// its forward axis, follows its body as it rolls, and breaks once its time is up; and
// the generated yard's stone, whose body comes from its model's collision shape.
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/BattlePhysics.h"
#include "game/stage/GimmickCreators.h"
#include "game/stage/GimmickKinds.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/GimmickRollingStone.h"
#include "game/stage/StageAccessors.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageResourceManager.h"
#include "tests/game/battle/BattleCollisionScope.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tools/datagen/StageModels.h"
#include "tools/datagen/StageObjects.h"
#include "tools/datagen/StageTerrains.h"
#include "tools/fixtures/StageObjectWriter.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/HeightfieldBuilder.h"
#include "engine/collision/HeightField.h"
#include "engine/core/Resource.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The fixture fills in one object and one group by hand and calls the stone directly, with no
// object or gimmick manager, so a test decides how physics and stone take turns.
class RollingStone : public SystemHeapTest {
protected:
    // Order matters: the definition, the object and its ball are ready before InitFromData gets
    // the group, and the ball is frozen last, so a test starts with a waiting stone.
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
        // The ball's centre at 30 less its radius of 30 is 0, and the slab's top is at -50 + 50 =
        // 0, so the ball starts in contact and has no drop to make first.
        ball = RegisterSphereAt(stoneObject.position, 30.0f, 8, kBattleCollisionDynamic);
        ASSERT_NE(ball, kBattleCollisionNone);
        // The handle array is the fixture's own member, one entry long to match instanceCount; it
        // has to stay in place while the object points to it.
        stoneObject.bodyHandles = &ball;
        stoneObject.instanceCount = 1;
        stone.type = 23;
        stone.InitFromData(&group);
        SetBodyFrozen(ball, true);
    }
    // The stone is updated after the physics, so it follows the pose of the same step. Thirty
    // steps make one second.
    void Step(std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) {
            GetBattleCollisionWorld()->Update();
            StepBattlePhysics(1.0f / 30.0f);
            stone.Update(1.0f / 30.0f);
        }
    }

    // Declared first so that it is destroyed last: members go in reverse order, and the stone and
    // its object disappear while the scope still stands.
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
    // With the 30 steps above this makes 30 + 275 = 305 steps since the launch, about 10.17 s,
    // just past the limit; the five waiting steps do not count.
    Step(9 * 30 + 5);
    EXPECT_EQ(stone.state, 2) << "ten seconds: it breaks";
    EXPECT_NE(stoneObject.flags & SStageObject::kHidden, 0u);
    EXPECT_TRUE(IsBodyFixedOrFrozen(ball)) << "its body asleep again";
}

TEST_F(RollingStone, ABodyWhosePoseIsLostIsNotFollowedAndTheStoneFinishesWhereItWas) {
    ASSERT_TRUE(stone.RequestState(1));
    // A third of a second moves the stone off z = 0, so the check below can tell its last pose
    // from its starting place.
    Step(10);
    const Vector4 before = stoneObject.position;
    ASSERT_GT(before.z, 0.0f) << "rolling";
    const float lost = std::nanf("");
    // NaN spreads through arithmetic: a stone that copied this pose would carry it into its world
    // box too, so both are checked for being finite.
    SetObjectPosition(ball, Vector4{lost, lost, lost, 1.0f});
    // The stone is updated alone, not through Step, so the physics does not run on the lost pose
    // in between.
    stone.Update(1.0f / 30.0f);
    EXPECT_TRUE(IsVector4Finite(&stoneObject.position));
    EXPECT_TRUE(IsVector4Finite(&stoneObject.worldBoxMin));
    EXPECT_FLOAT_EQ(stoneObject.position.z, before.z) << "held at its last pose";
    EXPECT_EQ(stone.state, 1);
    // The loss takes two updates: the one above holds the pose and stays in state 1, and this one
    // moves on to state 2.
    stone.Update(1.0f / 30.0f);
    EXPECT_EQ(stone.state, 2) << "a blocked stone breaks at the next step";
}

} // namespace

namespace {

// The generated yard's stone (id 93) on stage 0's own models, collision shapes and ground:
// the objects stand on the generated terrain, whose heightfield is in the collision world
// as the stage puts it there; the wall across the stone's run is in it with no view near.
// The battle steps by the frame's length: 1/30 s, or 1/60 s at the finer rate.
class GeneratedRollingStone : public SystemHeapTest, public ::testing::WithParamInterface<std::uint32_t> {
protected:
    // Models, shapes, gimmick kinds, ground and both managers are in place before the container is
    // loaded. The file bytes are members, so they last until the stage has been unloaded.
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
        std::string error;
        ASSERT_TRUE(datagen::BuildStageTerrainHeights(OVT_DATAGEN_SOURCES, 0, &m_heights, error)) << error;
        // One more than side, as a row of n cells has n + 1 corner heights.
        const auto side = static_cast<std::int32_t>(m_heights.side + 1);
        fzgl::CHeightField* field = fzgl::CHeightfieldResource::Create(
            fzgl::S_HEIGHT_GRID_DESC{side, side, m_heights.cell, m_heights.heights.data(), 0}, nullptr);
        ASSERT_NE(field, nullptr);
        const std::uint32_t ground = RegisterHeightfield(field, 2, kBattleCollisionOnly);
        // The reference from Create is given up once registration has been tried, and before
        // ground is checked, so a refused registration does not keep it either.
        fzgl::ReleaseRefLocked(field);
        ASSERT_NE(ground, kBattleCollisionNone);
        GetBattleCollisionWorld()->SetObjectMask(ground, GetStageObjectMask(2));
        ASSERT_TRUE(CStageObjectManager::Create());
        CGimmickManager::Create();
        ASSERT_NE(CGimmickManager::Instance(), nullptr);
        (void)CGimmickManager::Instance()->Initialize();
        m_objects = fixtures::WriteStageObjectContainer(datagen::StageObjectLayout(0, m_heights),
                                                        datagen::StageGimmickData(0, &m_heights));
        ASSERT_TRUE(CStageObjectManager::Get()->LoadContainer(m_objects.data(), m_objects.size(), 0));
        // No view: only what stays in the world wherever the view is takes its bodies.
        CStageObjectManager::Get()->StreamPass(nullptr, 0);
    }
    void TearDown() override {
        // TearDown also runs after a fatal failure in SetUp, perhaps before the object manager
        // exists, hence the null test. The managers then go in the reverse order of their
        // creation.
        if (CStageObjectManager::Get() != nullptr) CStageObjectManager::Get()->Unload();
        CGimmickManager::Destroy();
        CStageObjectManager::Destroy();
        CStageResourceManager::Destroy();
        ClearGimmickCreators();
        SystemHeapTest::TearDown();
    }
    // As in the battle step: the gimmicks, then the collision world and the physics.
    void Step() {
        const float step = 1.0f / static_cast<float>(GetParam());
        // With the gimmicks first, the stone's position after this call is the one the physics
        // reached a step earlier, so the test's margins must allow for a step of travel.
        CGimmickManager::Instance()->Update(step);
        GetBattleCollisionWorld()->Update();
        StepBattlePhysics(step);
    }
    float Ground(float x, float z) const { return datagen::SampleTerrainHeight(m_heights, x, z); }

    fixtures::NullGraphics m_device{64ull << 20};
    BattleCollisionScope m_scope;
    datagen::StageTerrainHeights m_heights;
    fixtures::Bytes m_package, m_collision, m_objects;
};

TEST_P(GeneratedRollingStone, TheYardsBallRollsDownItsSlopeIntoTheWallAndBreaksWhenItsTimeIsUp) {
    CGimmickBasic* found = CGimmickManager::Instance()->FindById(93);
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->type, 23);
    // static_cast checks nothing at run time; the cast rests on the type compared just above.
    auto& stone = *static_cast<CGimmickRollingStone*>(found);
    ASSERT_NE(stone.stone, nullptr);
    EXPECT_NE(stone.stone->flags & SStageObject::kHidden, 0u);
    const Vector4 start = stone.stone->position;
    // The two samples lie 200 apart along z, so a drop of more than 20 means a slope steeper than
    // 1 in 10.
    EXPECT_GT(Ground(start.x, start.z - 100.0f), Ground(start.x, start.z + 100.0f) + 20.0f) << "on a slope down along +z";
    // The wall across its run, in the world with no view near.
    const SStageObject* wall = nullptr;
    CStageObjectManager& objects = *CStageObjectManager::Get();
    for (std::uint32_t o = 0; o < objects.GetObjectCount(); ++o) {
        const SStageObject& w = *objects.GetObject(o);
        // The box must span the stone's x and begin beyond it in z. The loop does not stop at a
        // match, so the last one found is kept.
        if (w.worldBoxMin.x <= start.x && start.x <= w.worldBoxMax.x && w.worldBoxMin.z > start.z &&
            w.worldBoxMin.z < start.z + 1500.0f && w.HasBodies())
            wall = &w;
    }
    ASSERT_NE(wall, nullptr);
    ASSERT_TRUE(stone.RequestState(1));
    ASSERT_TRUE(stone.stone->HasBodies()) << "its ball made a rigid body";
    const fzgl::CCollisionShape* ball = GetBattleCollisionObject(stone.stone->bodyHandles[0]);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->GetKind(), fzgl::SHAPE_SPHERE) << "a round stone";
    const std::uint32_t debrisBefore = objects.GetDebrisPool().CountInUse();
    float farthest = start.z, backAfterFarthest = 0.0f, highest = 0.0f, struckAt = -1.0f;
    // Its front wherever it is across the wall's width: once turned back, it may roll on past
    // the wall's end, but never through it.
    const float r = datagen::kStageBoulderRadius;
    float frontAcrossWall = start.z + r;
    const std::uint32_t rate = GetParam();
    std::uint32_t steps = 0;
    // Twelve seconds, 360 steps at 30 and 720 at 60, bound the loop; a stone that has not broken
    // by then fails the state check below.
    for (; steps < 12 * rate && stone.state == 1; ++steps) {
        Step();
        const Vector4& at = stone.stone->position;
        farthest = std::fmax(farthest, at.z);
        // Widened by the radius on both sides, since a ball whose centre is just past the wall's
        // end can still touch it.
        if (at.x > wall->worldBoxMin.x - r && at.x < wall->worldBoxMax.x + r)
            frontAcrossWall = std::fmax(frontAcrossWall, at.z + r);
        // farthest is brought up to date first, so this is 0 while the stone advances; rolling
        // back from 700 to 685 gives 15.
        backAfterFarthest = std::fmax(backAfterFarthest, farthest - at.z);
        // Gap between the ball's lowest point and the ground straight below. It is not 0 on a
        // slope even in contact: at 20 degrees it is r * (1 / cos 20 - 1), about 0.06 r.
        const float above = at.y - r - Ground(at.x, at.z);
        // -1 means not struck yet, so the z of the first strike is kept and later steps leave it
        // alone.
        if (stone.struckWall && struckAt < 0.0f) struckAt = at.z;
        highest = std::fmax(highest, above);
        ASSERT_GT(above, -r) << "it never sinks into the ground, step " << steps;
    }
    EXPECT_LT(highest, r * 0.25f) << "it keeps to the ground down the slope's facets, within a quarter of its radius";
    EXPECT_GT(farthest - start.z, 600.0f) << "it rolled down the slope and on along the flat";
    EXPECT_LT(frontAcrossWall, wall->worldBoxMin.z + 10.0f) << "the wall stops it within a step";
    EXPECT_GT(backAfterFarthest, 10.0f) << "it bounced back off the wall";
    EXPECT_GT(struckAt + r, wall->worldBoxMin.z - 30.0f) << "told as a wall there, not the ground";
    EXPECT_EQ(stone.state, 2) << "it breaks once its time is up or it rests";
    EXPECT_GE(steps, 2u * rate) << "not at once: it rolled first";
    EXPECT_GT(objects.GetDebrisPool().CountInUse(), debrisBefore) << "into pieces";
}

// Step counts in the test are multiplied by the rate, so its time limits stay the same in seconds
// for both values.
INSTANTIATE_TEST_SUITE_P(StepsPerSecond, GeneratedRollingStone, ::testing::Values(30u, 60u));

} // namespace
