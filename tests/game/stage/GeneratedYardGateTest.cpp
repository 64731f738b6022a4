// Stage 0's generated yard gate with its leaves' bodies in the battle collision world:
// while the gate closes, the bodies stand where the shut gate's stand, not where the
// swinging leaves are, so nothing slips through the closing gap or is swept by a leaf.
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

class GeneratedYardGate : public SystemHeapTest {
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

TEST_F(GeneratedYardGate, AClosingGatesBodiesStandAtTheShutPoseWhileItsLeavesSwing) {
    auto* gate = static_cast<CGimmickGate*>(GeneratedStage0World::OfType(0));
    ASSERT_NE(gate, nullptr);
    ASSERT_EQ(gate->state, CGimmickGateBasic::kClosed);
    // An eye beside the gate streams its leaves' bodies in.
    CStageObjectManager& objects = *CStageObjectManager::Get();
    const Vector4 eye{gate->leaves[0]->position.x, gate->leaves[0]->position.y + 300.0f, gate->leaves[0]->position.z, 1.0f};
    objects.Update(1.0f);
    objects.StreamPass(&eye, 1);
    Quaternion shutRotation[2];
    Vector4 shutPosition[2];
    for (std::uint32_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(gate->leaves[i]->HasBodies()) << "leaf " << i;
        GetObjectRotation(gate->leaves[i]->bodyHandles[0], &shutRotation[i]);
        shutPosition[i] = BodyCentre(gate->leaves[i]->bodyHandles[0]);
    }
    ASSERT_TRUE(gate->RequestState(1));
    EXPECT_FALSE(gate->leaves[0]->HasBodies()) << "the open gate lets units through";
    ASSERT_TRUE(gate->RequestState(2));
    for (int step = 1; step < 89; ++step) {
        gate->Update(kGateStep);
        ASSERT_EQ(gate->state, CGimmickGateBasic::kClosing);
        for (std::uint32_t i = 0; i < 2; ++i) {
            const SStageObject& leaf = *gate->leaves[i];
            ASSERT_TRUE(leaf.HasBodies()) << "step " << step;
            Quaternion rotation;
            GetObjectRotation(leaf.bodyHandles[0], &rotation);
            const Vector4 position = BodyCentre(leaf.bodyHandles[0]);
            ASSERT_LT(AngleBetween(rotation, shutRotation[i]), 1e-3f) << "step " << step << ", leaf " << i;
            ASSERT_NEAR(position.x, shutPosition[i].x, 0.05f) << "step " << step << ", leaf " << i;
            ASSERT_NEAR(position.z, shutPosition[i].z, 0.05f) << "step " << step << ", leaf " << i;
        }
    }
    EXPECT_GT(AngleBetween(gate->leaves[0]->rotation, gate->placedRotations[0]), 0.01f) << "the leaves still swing";
}

} // namespace
