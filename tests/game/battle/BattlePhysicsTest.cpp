// The battle physics bodies: one per collision object id, at most 79 dynamic ones,
// mass and inertia from the shape, and a scene that steps only with a body.
#include "engine/physics/CollisionShape.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsScene.h"
#include "tests/game/battle/BattleCollisionScope.h"

#include <gtest/gtest.h>

namespace {

class BattlePhysicsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_scope.IsReady()); }
    static std::uint32_t Debris(float x, std::uint32_t mode = kBattleCollisionDynamic) {
        return RegisterSphereAt({x, 100.0f, 0.0f, 1.0f}, 5.0f, 6, mode);
    }
    BattleCollisionScope m_scope;
};

TEST_F(BattlePhysicsTest, TheEightiethDynamicBodyIsRefused) {
    for (int i = 0; i < 79; ++i) ASSERT_NE(Debris(float(i) * 20.0f), kBattleCollisionNone) << i;
    EXPECT_EQ(GetBattlePhysicsDynamicCount(), 79u);
    const std::uint32_t objectsBefore = GetBattleCollisionWorld()->GetObjectCount();
    EXPECT_EQ(Debris(5000.0f), kBattleCollisionNone);
    EXPECT_EQ(GetBattleCollisionWorld()->GetObjectCount(), objectsBefore);
    EXPECT_EQ(GetBattlePhysicsDynamicCount(), 79u);
    // Fixed bodies do not count against it.
    EXPECT_NE(Debris(6000.0f, kBattleCollisionFixed), kBattleCollisionNone);
    // A frozen body gives its place back when it goes.
    SetBodyFrozen(0, true);
    EXPECT_TRUE(IsBodyFixedOrFrozen(0));
    GetBattleCollisionWorld()->QueueObject(0);
    UpdateBattleCollisionWorld();
    EXPECT_FALSE(HasPhysicsBody(0));
    EXPECT_EQ(GetBattlePhysicsDynamicCount(), 78u);
    EXPECT_NE(Debris(7000.0f), kBattleCollisionNone);
}

TEST_F(BattlePhysicsTest, ARefusedCreationCostsNoPlace) {
    fzgl::S_SPHERE sphere{};
    sphere.centre = {0.0f, 100.0f, 0.0f, 0.0f};
    sphere.radius = 5.0f;
    fzgl::CCollisionShape* object = fzgl::CCollisionShape::CreateSphere(GetBattleCollisionSystem(), sphere);
    object->SetTag(3, 0xFFFF);
    // Density 0 gives mass 0, which the scene refuses for a dynamic body.
    EXPECT_FALSE(AddBattlePhysicsBody(object, 0.0f, true));
    EXPECT_EQ(GetBattlePhysicsDynamicCount(), 0u);
    EXPECT_FALSE(HasPhysicsBody(3));
    ASSERT_TRUE(AddBattlePhysicsBody(object, 0.001f, true));
    EXPECT_EQ(GetBattlePhysicsDynamicCount(), 1u);
    // The slot is taken now.
    EXPECT_FALSE(AddBattlePhysicsBody(object, 0.001f, true));
    EXPECT_FALSE(AddBattlePhysicsBody(nullptr, 0.001f, true));
    RemoveBattlePhysicsBody(3);
    EXPECT_EQ(GetBattlePhysicsDynamicCount(), 0u);
    RemoveBattlePhysicsBody(kBattlePhysicsBodyIds);  // no such id: nothing
    fzgl::ReleaseRefLocked(object);
}

TEST_F(BattlePhysicsTest, BodiesTakeMassFromTheirShapeAndAnswerByKind) {
    const std::uint32_t debris = Debris(0.0f);
    const std::uint32_t fixed = Debris(100.0f, kBattleCollisionFixed);
    // r 5, density 0.001: 4.1887903 x 125 x 0.001.
    EXPECT_NEAR(GetBodyMass(debris), 0.52359879f, 1e-6f);
    EXPECT_EQ(GetBodyMass(fixed), 1.0e20f);
    EXPECT_EQ(GetBodyMass(kBattleCollisionObjects), 0.0f);
    EXPECT_TRUE(IsBodyFixedOrFrozen(fixed));
    EXPECT_FALSE(IsBodyFixedOrFrozen(debris));
    EXPECT_FALSE(IsBodyFixedOrFrozen(fixed + 7));
    EXPECT_EQ(GetBodyCoefficientA(debris), 1.0f);
    EXPECT_EQ(GetBodyCoefficientB(debris), 0.01f);
    // Material: 523.59879 (r 5) x density 0.008.
    SetBodyMaterial(debris, 0.008f, 0.9f, 0.05f);
    EXPECT_NEAR(GetBodyMass(debris), 4.1887903f, 1e-5f);
    EXPECT_EQ(GetBodyCoefficientA(debris), 0.9f);
    EXPECT_EQ(GetBodyCoefficientB(debris), 0.05f);
    // A fixed or frozen body keeps its mass.
    SetBodyMass(fixed, 3.0f);
    EXPECT_EQ(GetBodyMass(fixed), 1.0e20f);
    SetBodyFrozen(debris, true);
    SetBodyMass(debris, 3.0f);
    SetBodyFrozen(debris, false);
    EXPECT_NEAR(GetBodyMass(debris), 4.1887903f, 1e-5f);
    EXPECT_NE(GetBattleCollisionObject(debris)->m_listenerMask & 1u, 0u);
    // A velocity at a point one unit in front of the centre: (1, 0, 0) there turns the
    // body about y by (0, 0, 1) x (1, 0, 0) = (0, 1, 0).
    fzgl::CPhysEntity* body = GetPhysicsBody(debris);
    const Vector4 centre = body->GetMotion()->m_centreOfMass;
    AddBodyVelocityAtPoint(debris, {1.0f, 0.0f, 0.0f, 0.0f}, {centre.x, centre.y, centre.z + 1.0f, 1.0f});
    EXPECT_NEAR(body->m_linearVelocity.x, 1.0f, 1e-6f);
    EXPECT_NEAR(body->GetAngularVelocity().y, 1.0f, 1e-5f);
    AddBodyVelocity(debris, {0.0f, 2.0f, 0.0f, 0.0f});
    EXPECT_NEAR(body->m_linearVelocity.y, 2.0f, 1e-6f);
}

TEST_F(BattlePhysicsTest, AStepWithoutBodiesOnlyStoresTheTime) {
    fzgl::CPhysScene* scene = GetBattlePhysicsScene();
    const std::int32_t steps = scene->m_stepCount;
    StepBattlePhysics(0.25f);
    EXPECT_EQ(scene->m_timeStep, 0.25f);
    EXPECT_EQ(scene->m_stepCount, steps);
    Debris(0.0f);
    StepBattlePhysics(1.0f / 60.0f);
    EXPECT_GT(scene->m_stepCount, steps);
}

TEST(BattlePhysicsShapes, MassAndInertiaFollowTheShapeKind) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        Vector4 extents;
        float mass, volume;
        Vector4 inertia;
    };
    // Worked by hand from the volume and inertia formulas of each kind.
    const Case cases[] = {
        // 4.1887903 x 8; (2/5) x 5 x 4 = 8.
        {"sphere r 2", 1, {2.0f, 2.0f, 2.0f, 0.0f}, 5.0f, 33.510322f, {8.0f, 8.0f, 8.0f, 0.0f}},
        // 8 x 1 x 2 x 3; ((4 + 9), (1 + 9), (1 + 4)) x 3/3.
        {"box 1 2 3", 0, {1.0f, 2.0f, 3.0f, 0.0f}, 3.0f, 48.0f, {13.0f, 10.0f, 5.0f, 0.0f}},
        {"hull as a box", 5, {1.0f, 2.0f, 3.0f, 0.0f}, 3.0f, 48.0f, {13.0f, 10.0f, 5.0f, 0.0f}},
        // r 1, h 4: pi x 4; (16/12 + 1/4) x 12 = 19, 12/2 = 6.
        {"cylinder r 1 h 4", 2, {1.0f, 2.0f, 1.0f, 0.0f}, 12.0f, 12.566371f, {19.0f, 6.0f, 19.0f, 0.0f}},
        // r 1, h 6, L 4: 4 pi + 4.1887903; mc 12, ms 4; (16/12 + 1) x 12 + (4 + 0.4) x 4
        // = 45.6; 0.4 x 4 + 12/24 = 2.1.
        {"capsule r 1 h 6", 3, {1.0f, 3.0f, 1.0f, 0.0f}, 16.0f, 16.755161f, {45.6f, 2.1f, 45.6f, 0.0f}},
        {"triangle", 4, {5.0f, 5.0f, 5.0f, 0.0f}, 16.0f, 1.0f, {1.0f, 1.0f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ShapeVolume(c.kind, c.extents), c.volume, c.volume * 1e-6f) << c.name;
        const Vector4 inertia = ShapeInertia(c.kind, c.extents, c.mass);
        EXPECT_NEAR(inertia.x, c.inertia.x, c.inertia.x * 1e-5f) << c.name;
        EXPECT_NEAR(inertia.y, c.inertia.y, c.inertia.y * 1e-5f) << c.name;
        EXPECT_NEAR(inertia.z, c.inertia.z, c.inertia.z * 1e-5f) << c.name;
    }
    Vector4 v = {};
    VelocityBetweenPoints(&v, {1.0f, 2.0f, 3.0f, 1.0f}, {3.0f, 6.0f, 11.0f, 1.0f}, 3.0f, 2.0f);
    EXPECT_EQ(v.x, 3.0f);
    EXPECT_EQ(v.y, 6.0f);
    EXPECT_EQ(v.z, 12.0f);
    EXPECT_EQ(v.w, 0.0f);
}

TEST(BattlePhysicsAbsent, EveryCallToleratesAMissingScene) {
    EXPECT_EQ(GetBattlePhysicsScene(), nullptr);
    StepBattlePhysics(0.5f);
    EXPECT_FALSE(HasPhysicsBody(0));
    EXPECT_EQ(GetBodyMass(0), 0.0f);
    SetBodyFrozen(0, true);
    AddBodyVelocity(0, {1.0f, 0.0f, 0.0f, 0.0f});
    RemoveAllBattlePhysicsBodies();
    EXPECT_EQ(GetBattlePhysicsDynamicCount(), 0u);
}

}  // namespace
