// Integration around a solve: forces, gravity and speed damping before it; the two
// solver results applied after it.
#include "engine/physics/SolverIntegration.h"

#include <cmath>
#include <initializer_list>

#include "engine/math/MathQuaternion.h"
#include "tests/engine/physics/PhysicsSceneTestSupport.h"

namespace physicstest {
namespace {

// Calls the integration functions one at a time on bodies of a small scene, without running a
// solve. Each test writes the inputs a step would leave in S_PHYS_MOTION (accumulated impulses,
// damping settings or solver results), makes the call, then reads back velocity, momentum inputs
// or centre of mass. IntegrateForces and UpdateAngularVelocity consume the accumulated impulses,
// while IntegrateSplit and IntegrateSinglePass apply the solver's deltas. The inputs are set by
// hand, so each expected number can be worked out from the lines just above it.
class SolverIntegrationTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        scene = MakeScene(16, 4, 2);
        ASSERT_NE(scene, nullptr);
    }
    // Mass and inertia are given explicitly, so no expected value depends on the sphere's radius.
    // The result can be null, which callers assert against before use.
    CPhysEntity* Add(int32_t kind, float mass, const Vector4& inertia) {
        S_SPHERE sphere{};
        sphere.radius = 1.0f;
        CCollisionShape* shape = CCollisionShape::CreateSphere(context, sphere);
        S_PHYS_ENTITY_DESC desc = SceneBodyDesc(shape, kind, 0.0f);
        desc.mass = mass;
        desc.inertia = inertia;
        CPhysEntity* body = scene->AddEntity(desc, 0);
        // Drops the reference taken by CreateSphere, but only after AddEntity has used the shape.
        ReleaseRefLocked(shape);
        return body;
    }
};

float IntegrationSpeed(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

TEST_F(SolverIntegrationTest, ForcesAndGravityEnterTheVelocityWithoutDamping) {
    CPhysEntity* body = Add(kPhysBodyDynamic, 2.0f, Vector4{1, 1, 1, 0});
    ASSERT_NE(body, nullptr);
    S_PHYS_MOTION& m = *body->GetMotion();
    m.m_dampLinear = 0.5f;  // would slow the body were it not pushed
    body->m_linearVelocity = Vector4{1, 0, 0, 0};
    m.m_linearImpulse = Vector4{4, 0, 0, 0};
    m.m_impact = 3.0f;
    IntegrateForces(body, 0.1f, Vector4{0, -10, 0, 0});
    // The impulse is divided by mass but not multiplied by the step: 1 + 4 / 2 = 3. Gravity does
    // scale with the step and ignores mass: -10 x 0.1 = -1.
    EXPECT_FLOAT_EQ(body->m_linearVelocity.x, 3.0f);
    EXPECT_FLOAT_EQ(body->m_linearVelocity.y, -1.0f);
    // The saved velocity is the one from before the impulse and gravity were added.
    EXPECT_FLOAT_EQ(m.m_savedLinearVelocity.x, 1.0f);
    // Both accumulators must end at zero, or the next step would apply the same push again.
    EXPECT_EQ(m.m_linearImpulse.x, 0.0f);
    EXPECT_EQ(m.m_impact, 0.0f);
}

TEST_F(SolverIntegrationTest, SpeedDampingTakesTheExcessOverEachThreshold) {
    struct Case {
        // c1 and s1 are the quadratic coefficient and its threshold, c2 and s2 the linear pair,
        // speed the expected result. Both terms measure their excess from the starting speed: 5 -
        // 0.4 - 2 = 2.6, where damping in sequence would give 2.8. A negative coefficient leaves
        // the speed alone.
        float c1, s1, c2, s2, speed;
    };
    // From speed 5: quadratic 0.1 x 2^2 = 0.4; a huge coefficient stops at its threshold;
    // linear 0.5 x 4 = 2; both terms add; at the threshold nothing happens.
    const Case cases[] = {{0.1f, 3, 0, 0, 4.6f}, {100, 3, 0, 0, 3.0f}, {0, 0, 0.5f, 1, 3.0f},
                          {0.1f, 3, 0.5f, 1, 2.6f}, {1, 5, 0, 0, 5.0f}, {-1, 0, 0, 0, 5.0f}};
    CPhysEntity* body = Add(kPhysBodyDynamic, 1.0f, Vector4{1, 1, 1, 0});
    ASSERT_NE(body, nullptr);
    S_PHYS_MOTION& m = *body->GetMotion();
    for (const Case& c : cases) {
        m.m_dampQuadratic = c.c1;
        m.m_dampQuadraticSpeed = c.s1;
        m.m_dampLinear = c.c2;
        m.m_dampLinearSpeed = c.s2;
        // Length 5, restored for each case because the body is reused.
        body->m_linearVelocity = Vector4{3, 4, 0, 0};
        IntegrateForces(body, 0.1f, Vector4{});
        EXPECT_NEAR(IntegrationSpeed(body->m_linearVelocity), c.speed, 1e-5f) << c.c1 << " " << c.c2;
        // Damping scales the whole vector, so the 3:4 direction survives.
        EXPECT_NEAR(body->m_linearVelocity.x / body->m_linearVelocity.y, 0.75f, 1e-6f);
    }
}

TEST_F(SolverIntegrationTest, TorqueGoesThroughTheWorldInverseInertia) {
    CPhysEntity* body = Add(kPhysBodyDynamic, 1.0f, Vector4{2, 4, 8, 0});
    ASSERT_NE(body, nullptr);
    S_PHYS_MOTION& m = *body->GetMotion();
    m.m_angularImpulse = Vector4{2, 4, 8, 0};
    UpdateAngularVelocity(body);
    EXPECT_NEAR(body->m_angularVelocity.x, 1.0f, 1e-6f);
    EXPECT_NEAR(body->m_angularVelocity.y, 1.0f, 1e-6f);
    EXPECT_NEAR(body->m_angularVelocity.z, 1.0f, 1e-6f);
    EXPECT_EQ(m.m_angularImpulse.x, 0.0f);
    // Turned a quarter about z: the body's x axis lies along world y, so the world
    // inertia is (4, 2, 8) and the same momentum turns at (0.5, 2, 1).
    const float h = std::sqrt(0.5f);
    m.m_rotation = Quaternion{0, 0, h, h};
    // Momentum persists between calls; left in place, the first impulse would count twice and
    // double the expected result.
    m.m_angularMomentum = Vector4{};
    m.m_angularImpulse = Vector4{2, 4, 8, 0};
    UpdateAngularVelocity(body);
    EXPECT_NEAR(body->m_angularVelocity.x, 0.5f, 1e-5f);
    EXPECT_NEAR(body->m_angularVelocity.y, 2.0f, 1e-5f);
    EXPECT_NEAR(body->m_angularVelocity.z, 1.0f, 1e-5f);
}

TEST_F(SolverIntegrationTest, PositionResultMovesAndVelocityResultStays) {
    CPhysEntity* split = Add(kPhysBodyDynamic, 1.0f, Vector4{1, 1, 1, 0});
    CPhysEntity* single = Add(kPhysBodyDynamic, 1.0f, Vector4{1, 1, 1, 0});
    ASSERT_NE(split, nullptr);
    ASSERT_NE(single, nullptr);
    for (CPhysEntity* body : {split, single}) {
        body->GetMotion()->m_positionDeltaLinear = Vector4{1, 0, 0, 0};
        body->GetMotion()->m_deltaLinearVelocity = Vector4{2, 0, 0, 0};
    }
    // The split form moves the centre by 1 x 0.5 and adds the separate velocity result, 2, to the
    // velocity. Moving by that velocity instead would give 1.0.
    IntegrateSplit(split, 0.5f);
    // The single-pass form uses the position result for both, so the velocity becomes 1 and the 2
    // is not used.
    IntegrateSinglePass(single, 0.5f);
    // Both move by the position result over half a second.
    EXPECT_NEAR(split->GetMotion()->m_centreOfMass.x, 0.5f, 1e-6f);
    EXPECT_NEAR(single->GetMotion()->m_centreOfMass.x, 0.5f, 1e-6f);
    EXPECT_NEAR(split->m_linearVelocity.x, 2.0f, 1e-6f);
    EXPECT_NEAR(single->m_linearVelocity.x, 1.0f, 1e-6f);
    EXPECT_NEAR(split->GetPosition().x, 0.5f, 1e-6f) << "the body pose follows";
}

TEST_F(SolverIntegrationTest, ImmovableBodiesAreLeftAlone) {
    CPhysEntity* fixed = Add(kPhysBodyStaticNoJoints, 1.0f, Vector4{1, 1, 1, 0});
    CPhysEntity* kinematic = Add(kPhysBodyDynamic, 1.0f, Vector4{1, 1, 1, 0});
    CPhysEntity* excluded = Add(kPhysBodyDynamic, 1.0f, Vector4{1, 1, 1, 0});
    ASSERT_TRUE(fixed && kinematic && excluded);
    kinematic->SetKinematic(1);
    excluded->m_excluded = 1;
    // Gives the exclusion check something to catch: without the flag the centre would move by 1 x
    // 0.1.
    excluded->GetMotion()->m_positionDeltaLinear = Vector4{1, 0, 0, 0};
    for (CPhysEntity* body : {fixed, kinematic}) {
        body->SetLinearVelocityQuiet(Vector4{1, 0, 0, 0});
        IntegrateForces(body, 0.1f, Vector4{0, -10, 0, 0});
        UpdateAngularVelocity(body);
        IntegrateSplit(body, 0.1f);
        IntegrateSinglePass(body, 0.1f);
        // The velocity set beforehand is neither cleared nor changed by gravity, which would have
        // made y -1.
        EXPECT_EQ(body->m_linearVelocity.x, 1.0f);
        EXPECT_EQ(body->m_linearVelocity.y, 0.0f);
        EXPECT_EQ(body->GetPosition().x, 0.0f);
    }
    IntegrateSplit(excluded, 0.1f);
    EXPECT_EQ(excluded->GetMotion()->m_centreOfMass.x, 0.0f);
}

}  // namespace
}  // namespace physicstest
