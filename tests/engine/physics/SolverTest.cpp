// Solver rows and the projected Gauss-Seidel solve: hand-worked contact rows, random
// bounded problems, warm starting and a body resting on the ground over many steps.
#include "engine/physics/Solver.h"

#include <cmath>
#include <initializer_list>
#include <random>

#include "engine/physics/SolverIntegration.h"
#include "engine/physics/SolverRows.h"
#include "tests/engine/physics/PhysicsSceneTestSupport.h"

namespace physicstest {
namespace {

class SolverTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        scene = MakeScene(16, 4, 2);
        ASSERT_NE(scene, nullptr);
    }
    CPhysEntity* Add(int32_t kind, float y, float mass, float friction, float restitution) {
        S_SPHERE sphere{};
        sphere.radius = 0.5f;
        CCollisionShape* shape = CCollisionShape::CreateSphere(context, sphere);
        S_PHYS_ENTITY_DESC desc = SceneBodyDesc(shape, kind, 0.0f);
        desc.position = Vector4{0, y, 0, 1};
        desc.mass = mass;
        desc.friction = friction;
        desc.restitution = restitution;
        CPhysEntity* body = scene->AddEntity(desc, 0);
        ReleaseRefLocked(shape);
        return body;
    }
    // The pair as an island of two bodies (ground 0, ball 1) with its one contact built.
    bool LoadPair(CPhysLcp* lcp, CPhysEntity* ground, CPhysEntity* ball, CPhysContactConstraint* contact) {
        contact->m_bodyIndexA = 0;
        contact->m_bodyIndexB = 1;
        if (!lcp->Setup(2, 3, 1)) return false;
        lcp->SetStepParameters(*scene);
        CPhysEntity* bodies[2] = {ground, ball};
        CPhysConstraint* constraints[1] = {contact};
        return lcp->LoadBodiesAndRows(bodies, constraints);
    }
};

// Ground (A, static) under a ball (B, mass 2, unit inertia) whose centre is 0.49 up:
// a 0.01 overlap, B falling at 1.
TEST_F(SolverTest, ContactRowsMatchTheHandWorkedValues) {
    CPhysEntity* ground = Add(1, 0.0f, 1.0f, 0.1f, 0.5f);
    CPhysEntity* ball = Add(kPhysBodyDynamic, 0.49f, 2.0f, 0.5f, 0.5f);
    ASSERT_TRUE(ground && ball);
    ball->SetLinearVelocityQuiet(Vector4{0, -1, 0, 0});
    S_PHYS_CONTACT_DESC desc{};
    desc.pointA = Vector4{0, 0, 0, 1};
    desc.pointB = Vector4{0, -0.01f, 0, 1};
    desc.normal = Vector4{0, -1, 0, 0};  // flipped to point from A's point away from B's
    CPhysContactConstraint contact(ground, ball, desc);
    EXPECT_EQ(contact.m_normal.y, 1.0f);

    CPhysLcp lcp(&sceneHeap);
    ASSERT_TRUE(LoadPair(&lcp, ground, ball, &contact));
    CPhysConstraint* constraints[1] = {&contact};

    // Bounce threshold 9.8 / 60; approach 1 bounces 0.5; correction (0.01 - 0.005) x 0.8 x 60
    // = 0.24 loses to the bounce. Normal row: diag = 1/2, so invDiag 2 and rhs x 2.
    const S_PHYS_LCP_ROW& normal = *lcp.Row(0);
    EXPECT_NEAR(contact.m_separation, -0.01f, 1e-6f);
    EXPECT_NEAR(contact.m_normalVelocity, -1.0f, 1e-6f);
    EXPECT_NEAR(normal.diag, 0.5f, 1e-6f);
    EXPECT_NEAR(normal.invDiag, 2.0f, 1e-6f);
    EXPECT_NEAR(normal.rhsVel, -3.0f, 1e-5f);
    EXPECT_NEAR(normal.rhsPos, -3.0f, 1e-5f);
    EXPECT_NEAR(normal.jLinB[1], 2.0f, 1e-6f);
    EXPECT_EQ(normal.lo, 0.0f);
    EXPECT_EQ(normal.hi, 1e20f);
    // No tangential motion: the tangent is the normal's perpendicular (1, 0, 0), the
    // second n x t = (0, 0, -1). Friction is the larger of 0.5 and 0.1; the lever of
    // 0.5 adds 0.25 to the diagonal.
    EXPECT_EQ(contact.m_tangent1.x, 1.0f);
    EXPECT_EQ(contact.m_tangent2.z, -1.0f);
    const S_PHYS_LCP_ROW& friction = *lcp.Row(1);
    EXPECT_EQ(friction.frictionRow, 0);
    EXPECT_EQ(friction.friction, 0.5f);
    EXPECT_NEAR(friction.diag, 0.75f, 1e-6f);

    lcp.RunPasses(constraints, 10, true);
    // One row alone converges in one sweep: impulse 3 gives B +1.5, ending at the bounce.
    EXPECT_NEAR(contact.m_storedImpulse[0], 3.0f, 1e-5f);
    EXPECT_NEAR(lcp.VelocityDelta(1)[1], 1.5f, 1e-5f);
    EXPECT_EQ(lcp.VelocityDelta(0)[1], 0.0f);
    EXPECT_EQ(contact.m_storedImpulse[3], 0.0f);
}

TEST_F(SolverTest, ContactMaterialTable) {
    struct Case {
        float frictionA, frictionB, restitutionA, restitutionB, friction, rhsVel;
    };
    // Approach 1 (above the bounce threshold), no overlap: rhsVel = (-1 - bounce) x 2.
    const Case cases[] = {{0.5f, 0.1f, 0.8f, 0.2f, 0.5f, -2.4f}, {-1.0f, 0.5f, 0.0f, 0.9f, 0.0f, -2.0f}};
    for (const Case& c : cases) {
        CPhysEntity* ground = Add(1, 0.0f, 1.0f, c.frictionA, c.restitutionA);
        CPhysEntity* ball = Add(kPhysBodyDynamic, 0.5f, 2.0f, c.frictionB, c.restitutionB);
        ASSERT_TRUE(ground && ball);
        ball->SetLinearVelocityQuiet(Vector4{0, -1, 0, 0});
        S_PHYS_CONTACT_DESC desc{Vector4{0, 0, 0, 1}, Vector4{0, 0, 0, 1}, Vector4{0, 1, 0, 0}, 0, 0};
        CPhysContactConstraint contact(ground, ball, desc);
        contact.m_normal = Vector4{0, 1, 0, 0};
        CPhysLcp lcp(&sceneHeap);
        ASSERT_TRUE(LoadPair(&lcp, ground, ball, &contact));
        EXPECT_EQ(lcp.Row(1)->friction, c.friction);
        EXPECT_NEAR(lcp.Row(0)->rhsVel, c.rhsVel, 1e-5f);
    }
}

// The scene's switches reach the contact rows. A ball (mass 2, invDiag 2) at rest, 0.105
// into the static ground; k = 0.8 x 60 = 48, bounce threshold 9.8 / 60 = 0.16333.
TEST_F(SolverTest, SceneSwitchesChangeTheContactRows) {
    struct Case {
        const char* name;
        uint8_t slop, singlePass, frameCache;
        float rhsPos;     // (0 - correction) x invDiag
        float tangentX;   // the friction frame after the ball turned from x to z
    };
    const Case cases[] = {
        {"defaults", 1, 0, 1, -(0.105f - 0.005f) * 48.0f * 2.0f, 1.0f},
        {"slop off", 0, 0, 1, -0.105f * 48.0f * 2.0f, 1.0f},
        {"correction capped", 1, 1, 1, -10.0f * (9.8f / 60.0f) * 2.0f, 1.0f},
        {"frame recomputed", 1, 0, 0, -(0.105f - 0.005f) * 48.0f * 2.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->m_solverOptions[kPhysOptionSlop] = c.slop;
        scene->m_solverMode = c.singlePass;
        scene->m_solverOptions[kPhysOptionFrameCache] = c.frameCache;
        CPhysEntity* ground = Add(1, 0.0f, 1.0f, 0.5f, 0.0f);
        CPhysEntity* ball = Add(kPhysBodyDynamic, 0.395f, 2.0f, 0.5f, 0.0f);
        ASSERT_TRUE(ground && ball);
        S_PHYS_CONTACT_DESC desc{Vector4{0, 0, 0, 1}, Vector4{0, -0.105f, 0, 1}, Vector4{0, 1, 0, 0}, 0, 0};
        CPhysContactConstraint contact(ground, ball, desc);
        contact.m_normal = Vector4{0, 1, 0, 0};
        contact.m_frameCacheable = 1;
        // Sliding along x, the frame's first tangent is x; then along z.
        ball->SetLinearVelocityQuiet(Vector4{0.01f, 0, 0, 0});
        CPhysLcp first(&sceneHeap);
        ASSERT_TRUE(LoadPair(&first, ground, ball, &contact));
        EXPECT_EQ(contact.m_tangent1.x, 1.0f);
        ball->SetLinearVelocityQuiet(Vector4{0, 0, 0.01f, 0});
        CPhysLcp lcp(&sceneHeap);
        ASSERT_TRUE(LoadPair(&lcp, ground, ball, &contact));
        EXPECT_NEAR(lcp.Row(0)->rhsPos, c.rhsPos, 1e-4f);
        EXPECT_EQ(contact.m_tangent1.x, c.tangentX);
    }
    scene->m_solverOptions[kPhysOptionSlop] = scene->m_solverOptions[kPhysOptionFrameCache] = 1;
    scene->m_solverMode = 0;
}

// Contacts weigh the lower of two stacked bodies heavier (joints: JointRowsTest).
TEST_F(SolverTest, OnlyContactRowsAreWeightedByStackLevel) {
    CPhysEntity* lower = Add(kPhysBodyDynamic, 0.0f, 1.0f, 0.5f, 0.0f);
    CPhysEntity* upper = Add(kPhysBodyDynamic, 1.0f, 1.0f, 0.5f, 0.0f);
    ASSERT_TRUE(lower && upper);
    lower->m_stackLevel = 3;
    upper->m_stackLevel = 5;
    S_PHYS_CONTACT_DESC desc{Vector4{0, 0.5f, 0, 1}, Vector4{0, 0.5f, 0, 1}, Vector4{0, 1, 0, 0}, 0, 0};
    CPhysContactConstraint contact(lower, upper, desc);
    CPhysLcp lcp(&sceneHeap);
    ASSERT_TRUE(LoadPair(&lcp, lower, upper, &contact));
    EXPECT_EQ(lcp.Row(0)->massScaleA, 0.71428573f);
    EXPECT_EQ(lcp.Row(0)->massScaleB, 1.0f);

}

// Rows filled by hand over three free bodies; the solve must end bounded and
// complementary: a pushing row is either slack (impulse 0, gap >= 0) or tight.
TEST_F(SolverTest, RandomBoundedProblemsEndComplementary) {
    std::mt19937 generator(1234);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int trial = 0; trial < 20; ++trial) {
        CPhysLcp lcp(&sceneHeap);
        const int32_t rows = 6;
        ASSERT_TRUE(lcp.Setup(3, rows, 0));
        for (int32_t b = 0; b < 3; ++b) {
            lcp.m_invMass[b] = 1.0f;
            for (int k = 0; k < 9; ++k) lcp.m_invInertia[9 * b + k] = k % 4 == 0 ? 1.0f : 0.0f;
        }
        float rhs[rows];
        for (int32_t i = 0; i < rows; ++i) {
            S_PHYS_LCP_ROW& row = *lcp.Row(i);
            row = S_PHYS_LCP_ROW{};
            for (float* part : {row.jLinA, row.jAngA, row.jLinB, row.jAngB})
                for (int c = 0; c < 3; ++c) part[c] = value(generator);
            row.bodyA = i % 3;
            row.bodyB = (i + 1) % 3;
            row.massScaleA = row.massScaleB = 1.0f;
            row.lo = 0.0f;
            row.hi = i == 5 ? 0.3f : kPhysUnbounded;
            row.frictionRow = -1;
            rhs[i] = row.rhsPos = value(generator);
            lcp.Impulses()[i] = 0.0f;
        }
        lcp.m_rowBase = 0;
        FinishRows(&lcp, rows);
        lcp.m_warmStart = 0;
        lcp.m_positionPass = 1;
        lcp.m_iterations = 400;
        lcp.Solve();
        for (int32_t i = 0; i < rows; ++i) {
            const S_PHYS_LCP_ROW& row = *lcp.Row(i);
            const float lambda = lcp.Impulses()[i];
            // Unscaled gap: J.d + rhs.
            const float* da = lcp.PositionDelta(row.bodyA);
            const float* db = lcp.PositionDelta(row.bodyB);
            float jd = 0.0f;
            for (int c = 0; c < 3; ++c)
                jd += row.jLinA[c] * da[c] + row.jAngA[c] * da[3 + c] + row.jLinB[c] * db[c] + row.jAngB[c] * db[3 + c];
            const float gap = jd / row.invDiag + rhs[i];
            EXPECT_GE(lambda, 0.0f);
            EXPECT_LE(lambda, row.hi);
            if (lambda <= 1e-6f) {
                EXPECT_GE(gap, -1e-3f) << trial << " " << i;
            } else if (lambda < row.hi - 1e-6f) {
                EXPECT_NEAR(gap, 0.0f, 1e-3f) << trial << " " << i;
            } else {
                EXPECT_LE(gap, 1e-3f) << trial << " " << i;
            }
        }
    }
}

TEST_F(SolverTest, WarmStartAndDegenerateRows) {
    CPhysLcp lcp(&sceneHeap);
    ASSERT_TRUE(lcp.Setup(2, 2, 0));
    lcp.m_invMass[0] = 0.0f;
    lcp.m_invMass[1] = 1.0f;
    for (int k = 0; k < 18; ++k) lcp.m_invInertia[k] = 0.0f;
    for (int32_t i = 0; i < 2; ++i) {
        S_PHYS_LCP_ROW& row = *lcp.Row(i);
        row = S_PHYS_LCP_ROW{};
        row.bodyA = 0;
        row.bodyB = 1;
        row.massScaleA = row.massScaleB = 1.0f;
        row.lo = -kPhysUnbounded;
        row.hi = kPhysUnbounded;
        row.frictionRow = -1;
    }
    lcp.Row(0)->jLinB[1] = 1.0f;  // row 1 touches nothing that can move
    lcp.m_rowBase = 0;
    FinishRows(&lcp, 2);
    EXPECT_EQ(lcp.Row(1)->invDiag, 0.0f);
    EXPECT_EQ(lcp.Row(1)->diagRatio, 0.0f);

    // Iterations 0: only the warm start; 0.85 of 2 lands, 1e-11 counts as nothing.
    lcp.m_iterations = 0;
    lcp.m_positionPass = 1;
    lcp.Impulses()[0] = 2.0f;
    lcp.Impulses()[1] = 1e-11f;
    lcp.Solve();
    EXPECT_NEAR(lcp.PositionDelta(1)[1], 1.7f, 1e-6f);
    EXPECT_EQ(lcp.Impulses()[0], 2.0f);
    EXPECT_EQ(lcp.Impulses()[1], 1e-11f);
    lcp.m_iterations = 5;
    lcp.Solve();
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(std::isfinite(lcp.PositionDelta(1)[k]));

    // Constraints keep the impulses of their own rows only.
    CPhysEntity* ground = Add(1, 0.0f, 1.0f, 0.5f, 0.0f);
    CPhysEntity* ball = Add(kPhysBodyDynamic, 0.5f, 1.0f, 0.5f, 0.0f);
    ASSERT_TRUE(ground && ball);
    CPhysContactConstraint contact(ground, ball, S_PHYS_CONTACT_DESC{});
    const float block[6] = {1, 2, 3, 4, 5, 6};
    contact.SetImpulses(block, 3);
    EXPECT_EQ(contact.m_storedImpulse[2], 3.0f);
    EXPECT_EQ(contact.m_storedImpulse[3], 0.0f);
    EXPECT_EQ(contact.m_storedImpulse[5], 0.0f);
}

// A ball of radius 0.5 dropped from 0.5 onto a static ground: one contact under its
// centre each step, integrated with the solver's two results.
TEST_F(SolverTest, ABodyRestingOnTheGroundStaysPut) {
    CPhysEntity* ground = Add(1, 0.0f, 1.0f, 0.5f, 0.0f);
    CPhysEntity* ball = Add(kPhysBodyDynamic, 0.5f, 1.0f, 0.5f, 0.0f);
    ASSERT_TRUE(ground && ball);
    const float dt = scene->m_timeStep;
    float warm[6] = {};
    float lowest = 1.0f;
    for (int step = 0; step < 240; ++step) {
        IntegrateForces(ball, dt, scene->m_gravity);
        UpdateAngularVelocity(ball);
        const float y = ball->GetMotion()->m_centreOfMass.y;
        S_PHYS_CONTACT_DESC desc{Vector4{0, 0, 0, 1}, Vector4{0, y - 0.5f, 0, 1}, Vector4{0, 1, 0, 0}, 0, 0};
        CPhysContactConstraint contact(ground, ball, desc);
        contact.m_normal = Vector4{0, 1, 0, 0};
        for (int k = 0; k < 6; ++k) contact.m_storedImpulse[k] = warm[k];
        CPhysLcp lcp(&sceneHeap);
        ASSERT_TRUE(LoadPair(&lcp, ground, ball, &contact));
        CPhysConstraint* constraints[1] = {&contact};
        lcp.RunPasses(constraints, scene->m_iterationCount, true);
        for (int k = 0; k < 6; ++k) warm[k] = contact.m_storedImpulse[k];
        S_PHYS_MOTION& m = *ball->GetMotion();
        m.m_deltaLinearVelocity = Vector4{lcp.VelocityDelta(1)[0], lcp.VelocityDelta(1)[1], lcp.VelocityDelta(1)[2], 0};
        m.m_deltaAngularVelocity = Vector4{lcp.VelocityDelta(1)[3], lcp.VelocityDelta(1)[4], lcp.VelocityDelta(1)[5], 0};
        m.m_positionDeltaLinear = Vector4{lcp.PositionDelta(1)[0], lcp.PositionDelta(1)[1], lcp.PositionDelta(1)[2], 0};
        m.m_positionDeltaAngular = Vector4{lcp.PositionDelta(1)[3], lcp.PositionDelta(1)[4], lcp.PositionDelta(1)[5], 0};
        IntegrateSplit(ball, dt);
        lowest = std::fmin(lowest, ball->GetMotion()->m_centreOfMass.y);
    }
    // Sinks by at most the allowed overlap plus what one step of gravity adds.
    EXPECT_GT(lowest, 0.5f - 0.005f - 0.01f);
    EXPECT_NEAR(ball->GetMotion()->m_centreOfMass.y, 0.5f, 0.01f);
    EXPECT_NEAR(ball->m_linearVelocity.y, 0.0f, 0.2f);
    EXPECT_NEAR(ball->GetMotion()->m_centreOfMass.x, 0.0f, 1e-6f);
}

}  // namespace
}  // namespace physicstest
