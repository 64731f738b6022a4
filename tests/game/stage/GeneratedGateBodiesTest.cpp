// Stage 0's generated swing gate and folding door with their bodies in the battle
// collision world: while a gate closes, its bodies stand where the shut gate's stand, not
// where the swinging leaves are, so nothing slips through the closing gap.
#include "engine/math/Math.h"
#include "engine/physics/CollisionShape.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/stage/GimmickCreators.h"
#include "game/stage/GimmickGate.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tests/game/stage/GeneratedStage0World.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kGateStep = 1.0f / 60.0f;

// Where a body's shape stands.
Vector4 BodyCentre(std::uint32_t id) {
    const fzgl::CCollisionShape* shape = GetBattleCollisionObject(id);
    return shape != nullptr ? Vector4{shape->GetCentre().x, shape->GetCentre().y, shape->GetCentre().z, 1.0f} : Vector4{};
}

// The angle between two rotations.
float AngleBetween(const Quaternion& p, const Quaternion& q) {
    const float dot = std::fabs(p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w);
    return 2.0f * std::acos(dot > 1.0f ? 1.0f : dot);
}

class GeneratedGateBodies : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        RegisterGateAndDeviceGimmicks();
        m_world.Load();
        ASSERT_TRUE(m_world.IsLoaded());
    }
    void TearDown() override {
        m_world.Unload();
        SystemHeapTest::TearDown();
    }
    GeneratedStage0World m_world;
};

TEST_F(GeneratedGateBodies, AClosingGatesBodiesStandAtTheShutPoseWhileItsLeavesSwing) {
    // The double swing gate's two leaves, and the folding door's four panels (the carried
    // ones moved round their hinges), closing for 1.5 and 3.0 s.
    struct SCase {
        std::int32_t type;
        std::uint32_t moving;
        int closingSteps;
    };
    for (const SCase c : {SCase{0, 2, 89}, SCase{4, 4, 179}}) {
        SCOPED_TRACE(c.type);
        CGimmickBasic* gate = GeneratedStage0World::OfType(c.type);
        ASSERT_NE(gate, nullptr);
        ASSERT_NE(gate->group, nullptr);
        ASSERT_GE(gate->group->objectCount, c.moving);
        ASSERT_EQ(gate->state, CGimmickGateBasic::kClosed);
        SStageObject* parts = gate->group->firstObject;
        // An eye beside the gate streams its bodies in.
        CStageObjectManager& objects = *CStageObjectManager::Get();
        const Vector4 eye{parts[0].position.x, parts[0].position.y + 300.0f, parts[0].position.z, 1.0f};
        objects.Update(1.0f);
        objects.StreamPass(&eye, 1);
        Quaternion shutRotation[4];
        Vector4 shutCentre[4];
        for (std::uint32_t i = 0; i < c.moving; ++i) {
            ASSERT_TRUE(parts[i].HasBodies()) << "part " << i;
            GetObjectRotation(parts[i].bodyHandles[0], &shutRotation[i]);
            shutCentre[i] = BodyCentre(parts[i].bodyHandles[0]);
        }
        const Quaternion shutLook = parts[1].rotation;
        ASSERT_TRUE(gate->RequestState(1));
        EXPECT_FALSE(parts[0].HasBodies()) << "the open gate lets units through";
        ASSERT_TRUE(gate->RequestState(2));
        for (int step = 1; step < c.closingSteps; ++step) {
            gate->Update(kGateStep);
            ASSERT_EQ(gate->state, CGimmickGateBasic::kClosing);
            for (std::uint32_t i = 0; i < c.moving; ++i) {
                ASSERT_TRUE(parts[i].HasBodies()) << "step " << step;
                Quaternion rotation;
                GetObjectRotation(parts[i].bodyHandles[0], &rotation);
                const Vector4 centre = BodyCentre(parts[i].bodyHandles[0]);
                ASSERT_LT(AngleBetween(rotation, shutRotation[i]), 1e-3f) << "step " << step << ", part " << i;
                ASSERT_NEAR(centre.x, shutCentre[i].x, 0.05f) << "step " << step << ", part " << i;
                ASSERT_NEAR(centre.z, shutCentre[i].z, 0.05f) << "step " << step << ", part " << i;
            }
        }
        EXPECT_GT(AngleBetween(parts[1].rotation, shutLook), 0.01f) << "the leaves still swing";
        gate->Update(2.0f * kGateStep);
        EXPECT_EQ(gate->state, CGimmickGateBasic::kClosed);
    }
}

} // namespace
