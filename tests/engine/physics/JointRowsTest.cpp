// Joint rows under the LCP: pendulums swing with the period worked out by hand, each
// joint kind pulls two bodies back together, limits and drives act, and the row values
// at the edges of limits and warm starting.
#include <cmath>
#include <vector>

#include "engine/physics/SolverRows.h"
#include "tests/engine/physics/JointIslandSupport.h"

namespace physicstest {
namespace {

constexpr float kRowsTestDt = 1.0f / 60.0f;
const Vector4 kNoGravity{0, 0, 0, 0};
const Quaternion kIdentity{0, 0, 0, 1};

class JointRowsTest : public JointIslandTest {
protected:
    // Builds one joint's rows alone (A at index 0, B at 1) and answers row k.
    const S_PHYS_LCP_ROW& Rows(CPhysLcp* lcp, CPhysConstraint* joint, int k) {
        joint->m_bodyIndexA = 0;
        joint->m_bodyIndexB = 1;
        EXPECT_TRUE(lcp->Setup(2, 6, 1));
        lcp->SetStepParameters(*scene);
        CPhysEntity* bodies[2] = {joint->m_bodyA, joint->m_bodyB};
        CPhysConstraint* list[1] = {joint};
        EXPECT_TRUE(lcp->LoadBodiesAndRows(bodies, list));
        return *lcp->Row(k);
    }
};

// Physical pendulum: mass 1 at length 1, inertia 0.02 about its centre, g 9.8.
// T = 2 pi sqrt((0.02 + 1) / 9.8) = 2.02706 s; an amplitude of 0.1 rad lengthens it by
// 0.1^2 / 16, to 2.0283 s.
TEST_F(JointRowsTest, PendulumsKeepTheirLengthAndSwingWithTheWorkedPeriod) {
    for (int kind : {0, 1}) {
        CPhysEntity* pivot = AddBody(1, Vector4{0, 0, 0, 1}, kIdentity);
        const float start = 0.1f;
        CPhysEntity* bob = AddBody(kPhysBodyDynamic, Vector4{std::sin(start), -std::cos(start), 0, 1}, AboutZ(start));
        ASSERT_TRUE(pivot && bob);
        const S_PHYS_JOINT_DESC head = Head(pivot, bob, Vector4{0, 0, 0, 1});
        S_PHYS_HINGE_JOINT_SHORT_DESC hinge{head, -3.0f, 3.0f};
        S_PHYS_BALL_JOINT_SHORT_DESC ball{head, 3.0f, 3.0f, {-3, -3, -3, -3, -3}, {3, 3, 3, 3, 3}, 0};
        CPhysHingeJoint hingeJoint(hinge);
        CPhysBallJoint ballJoint(ball);
        CPhysConstraint* joint = kind == 0 ? static_cast<CPhysConstraint*>(&hingeJoint) : &ballJoint;
        float previousX = bob->GetPosition().x, worstLength = 0.0f;
        std::vector<float> crossings;
        for (int step = 1; step <= 360; ++step) {
            ASSERT_TRUE(StepIsland({pivot, bob}, {joint}, kRowsTestDt, scene->m_gravity));
            const Vector4& p = bob->GetPosition();
            worstLength = std::fmax(worstLength, std::fabs(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) - 1.0f));
            if (previousX > 0.0f && p.x <= 0.0f)
                crossings.push_back((step - 1 + previousX / (previousX - p.x)) * kRowsTestDt);
            previousX = p.x;
        }
        EXPECT_LT(worstLength, 0.005f) << kind;
        ASSERT_GE(crossings.size(), 3u) << kind;
        const float period = (crossings.back() - crossings.front()) / float(crossings.size() - 1);
        EXPECT_NEAR(period, 2.0283f, 0.03f) << kind;
        EXPECT_NEAR(bob->GetPosition().z, 0.0f, 1e-3f) << kind;
        scene->RemoveEntity(nullptr, bob);
        scene->RemoveEntity(nullptr, pivot);
    }
}

// Gravity off; B starts 0.2 away from the anchor and turned 0.3 about an oblique axis.
TEST_F(JointRowsTest, EachKindPullsItsBodiesBackTogether) {
    for (uint32_t kind : {kPhysFixedJoint, kPhysHingeJoint, kPhysUniversalJoint, kPhysBallJoint}) {
        CPhysEntity* a = AddBody(1, Vector4{0, 0, 0, 1}, kIdentity);
        CPhysEntity* b = AddBody(kPhysBodyDynamic, Vector4{1, 0, 0, 1}, kIdentity);
        ASSERT_TRUE(a && b);
        const S_PHYS_JOINT_DESC head = Head(a, b, Vector4{0.5f, 0, 0, 1});
        CPhysFixedJoint fixed(head);
        CPhysHingeJoint hinge(S_PHYS_HINGE_JOINT_SHORT_DESC{head, -3, 3});
        S_PHYS_UNIVERSAL_JOINT_DESC udesc{head, -3, 3, -1.5f, 1.5f, -1, -1, {0, 0}};
        CPhysUniversalJoint universal(udesc);
        CPhysBallJoint ball(S_PHYS_BALL_JOINT_SHORT_DESC{head, 3, 3, {-3, 0, 0, 0, 0}, {3, 0, 0, 0, 0}, 0});
        CPhysConstraint* joint = kind == kPhysFixedJoint   ? static_cast<CPhysConstraint*>(&fixed)
                                 : kind == kPhysHingeJoint ? static_cast<CPhysConstraint*>(&hinge)
                                 : kind == kPhysUniversalJoint ? static_cast<CPhysConstraint*>(&universal)
                                                               : &ball;
        const float h = std::sin(0.15f) / std::sqrt(3.0f);
        b->SetPose(Vector4{1.1f, 0.15f, -0.1f, 1}, Quaternion{h, h, h, std::cos(0.15f)});
        for (int step = 0; step < 180; ++step) ASSERT_TRUE(StepIsland({a, b}, {joint}, kRowsTestDt, kNoGravity));
        EXPECT_LT(JointAnchorGap(*joint), 1e-3f) << kind;
        const Quaternion& q = b->GetRotation();
        Matrix44 m;
        Matrix44FromQuaternion(&m, &q);
        if (kind == kPhysFixedJoint) {
            EXPECT_GT(std::fabs(q.w), std::cos(0.01f)) << "turned back";
        } else if (kind == kPhysHingeJoint) {
            EXPECT_GT(m.m[2][2], std::cos(0.0315f + 0.005f)) << "Z axes aligned";
        } else if (kind == kPhysUniversalJoint) {
            EXPECT_LT(std::fabs(m.m[0][2]), 0.0315f + 0.005f) << "axes perpendicular";
        }
        scene->RemoveEntity(nullptr, b);
        scene->RemoveEntity(nullptr, a);
    }
}

TEST_F(JointRowsTest, LimitsBringTheJointBackAndDrivesReachTheirSpeed) {
    CPhysEntity* a = AddBody(1, Vector4{0, 0, 0, 1}, kIdentity);
    CPhysEntity* b = AddBody(kPhysBodyDynamic, Vector4{1, 0, 0, 1}, kIdentity);
    ASSERT_TRUE(a && b);
    const S_PHYS_JOINT_DESC head = Head(a, b, Vector4{0, 0, 0, 1});
    // Hinge limited to +-0.5, started at 1.0 about its axis: it comes back to within the margin.
    // Joints take the poses at creation as their rest; the turn comes after.
    CPhysHingeJoint hinge(S_PHYS_HINGE_JOINT_SHORT_DESC{head, -0.5f, 0.5f});
    CPhysBallJoint ball(S_PHYS_BALL_JOINT_SHORT_DESC{head, 0.5f, 0.5f, {-1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, 0});
    CPhysHingeJoint driven(S_PHYS_HINGE_JOINT_SHORT_DESC{head, -3, 3});
    CPhysFreeJoint free(head);
    b->SetPose(Vector4{std::cos(1.0f), std::sin(1.0f), 0, 1}, AboutZ(1.0f));
    for (int step = 0; step < 120; ++step) ASSERT_TRUE(StepIsland({a, b}, {&hinge}, kRowsTestDt, kNoGravity));
    float angle = 2.0f * std::atan2(b->GetRotation().z, b->GetRotation().w);
    EXPECT_LT(std::fabs(angle), 0.5f + 0.06283186f + 0.005f);

    // Ball with a 0.5 cone, swung 1.0 towards +y: back inside cone plus margin.
    b->SetPose(Vector4{std::cos(1.0f), std::sin(1.0f), 0, 1}, AboutZ(1.0f));
    b->SetAngularVelocity(Vector4{0, 0, 0, 0});
    b->SetLinearVelocity(Vector4{0, 0, 0, 0});
    for (int step = 0; step < 120; ++step) ASSERT_TRUE(StepIsland({a, b}, {&ball}, kRowsTestDt, kNoGravity));
    angle = 2.0f * std::atan2(b->GetRotation().z, b->GetRotation().w);
    EXPECT_LT(std::fabs(angle), 0.5f + 0.06283186f + 0.005f);

    // Hinge drive at 1 rad/s about Z.
    b->SetPose(Vector4{1, 0, 0, 1}, kIdentity);
    b->SetAngularVelocity(Vector4{0, 0, 0, 0});
    b->SetLinearVelocity(Vector4{0, 0, 0, 0});
    driven.m_driveEnabled = 1;
    driven.m_driveMaxTorque = 100.0f;
    driven.m_driveVelocity[2] = 1.0f;
    for (int step = 0; step < 30; ++step) ASSERT_TRUE(StepIsland({a, b}, {&driven}, kRowsTestDt, kNoGravity));
    EXPECT_NEAR(b->m_angularVelocity.z, 1.0f, 0.01f);

    // A free joint with its drive off leaves a moving, spinning body alone.
    b->SetAngularVelocity(Vector4{0.5f, 0, 0.25f, 0});
    b->SetLinearVelocity(Vector4{1, 2, 0, 0});
    for (int step = 0; step < 10; ++step) ASSERT_TRUE(StepIsland({a, b}, {&free}, kRowsTestDt, kNoGravity));
    EXPECT_NEAR(b->m_linearVelocity.x, 1.0f, 1e-5f);
    EXPECT_NEAR(b->m_linearVelocity.y, 2.0f, 1e-5f);
    EXPECT_NEAR(b->m_angularVelocity.x * b->m_angularVelocity.x + b->m_angularVelocity.z * b->m_angularVelocity.z,
                0.3125f, 1e-4f);
}

// Rows read before the invDiag scaling (value / invDiag).
// A joint's rows weigh its lower body heavier only while that body rests on
// something by contact; hanging free, both keep their masses, or a hanging chain
// pumps itself apart.
TEST_F(JointRowsTest, JointRowsFollowStackLevelsOnlyWhileTheLowerBodyTouches) {
    CPhysEntity* a = AddBody(kPhysBodyDynamic, Vector4{0, 0, 0, 1}, kIdentity);
    CPhysEntity* b = AddBody(kPhysBodyDynamic, Vector4{1, 0, 0, 1}, kIdentity);
    ASSERT_TRUE(a && b);
    a->m_stackLevel = 3;
    b->m_stackLevel = 5;
    ASSERT_EQ(scene->m_levelScaling, 1);
    const S_PHYS_JOINT_DESC head = Head(a, b, Vector4{0.5f, 0, 0, 1});
    CPhysHingeJoint hinge(S_PHYS_HINGE_JOINT_SHORT_DESC{head, -0.5f, 0.5f});
    S_PHYS_BALL_JOINT_SHORT_DESC ballDesc{};
    ballDesc.head = head;
    ballDesc.swingZ = ballDesc.swingY = 1.0f;
    CPhysBallJoint ball(ballDesc);
    struct Case {
        uint32_t contactsA, contactsB;
        float scaleA;
    };
    // Only the lower body's (A's) contacts count.
    for (const Case& c : {Case{0, 0, 1.0f}, Case{0, 2, 1.0f}, Case{1, 0, 0.71428573f}}) {
        a->m_contactCount = c.contactsA;
        b->m_contactCount = c.contactsB;
        for (CPhysConstraint* joint : {static_cast<CPhysConstraint*>(&hinge), static_cast<CPhysConstraint*>(&ball)}) {
            CPhysLcp lcp(&sceneHeap);
            for (int k = 0; k < 6; ++k) {
                const S_PHYS_LCP_ROW& r = Rows(&lcp, joint, k);
                EXPECT_EQ(r.massScaleA, c.scaleA) << joint->GetKind() << " " << k << " " << c.contactsA;
                EXPECT_EQ(r.massScaleB, 1.0f) << joint->GetKind() << " " << k << " " << c.contactsA;
            }
        }
    }
    a->m_contactCount = b->m_contactCount = 0;
}

TEST_F(JointRowsTest, RowValuesAtTheEdges) {
    CPhysEntity* a = AddBody(1, Vector4{0, 0, 0, 1}, kIdentity);
    CPhysEntity* b = AddBody(kPhysBodyDynamic, Vector4{1, 0, 0, 1}, kIdentity);
    ASSERT_TRUE(a && b);
    const S_PHYS_JOINT_DESC head = Head(a, b, Vector4{0, 0, 0, 1});
    const float h = scene->m_timeStep;
    CPhysLcp lcp(&sceneHeap);
    CPhysHingeJoint hinge(S_PHYS_HINGE_JOINT_SHORT_DESC{head, -0.5f, 0.5f});
    CPhysHingeJoint wrapped(S_PHYS_HINGE_JOINT_SHORT_DESC{head, 2.5f, -2.5f});
    CPhysHingeJoint driven(S_PHYS_HINGE_JOINT_SHORT_DESC{head, -0.5f, 0.5f});
    struct Case {
        float angle;
        bool limit;
        bool rhsEqual;  // overshoot inside the margin: rhsPos == rhsVel
    };
    // Inside but within the margin of the limit: a free row; just over: a one-sided row
    // that corrects nothing until the overshoot passes 2 pi / 100; well over: corrects.
    for (const Case& c : {Case{0.47f, false, true}, Case{0.53f, true, true}, Case{0.7f, true, false}}) {
        b->SetPose(Vector4{1, 0, 0, 1}, AboutZ(c.angle));
        hinge.m_storedImpulse[5] = 7.0f;
        const uint8_t before = hinge.m_limitActive;
        const S_PHYS_LCP_ROW& r = Rows(&lcp, &hinge, 5);
        EXPECT_EQ(hinge.m_limitActive, c.limit ? 1 : 0) << c.angle;
        EXPECT_EQ(r.lo, 0.0f) << c.angle;
        EXPECT_NEAR(r.hi, c.limit ? 400.0f * h : 0.0f, 1e-4f) << c.angle;
        EXPECT_EQ(r.rhsPos == r.rhsVel, c.rhsEqual) << c.angle;
        // Only a change of the flag drops the row's warm start.
        EXPECT_EQ(hinge.m_storedImpulse[5], before != hinge.m_limitActive ? 0.0f : 7.0f) << c.angle;
    }
    // The wrapped range [2.5, -2.5] holds 3.0 (inside) and refuses 2.0 (limit row).
    b->SetPose(Vector4{1, 0, 0, 1}, AboutZ(3.0f));
    Rows(&lcp, &wrapped, 5);
    EXPECT_EQ(wrapped.m_limitActive, 0);
    b->SetPose(Vector4{1, 0, 0, 1}, AboutZ(2.0f));
    Rows(&lcp, &wrapped, 5);
    EXPECT_EQ(wrapped.m_limitActive, 1);

    // A driven hinge: rhsVel = rhsPos = Jv - 1 (Jv 0 at rest), bounds -+ torque x h, at any angle.
    b->SetPose(Vector4{1, 0, 0, 1}, AboutZ(2.0f));
    driven.m_driveEnabled = 1;
    driven.m_driveMaxTorque = 30.0f;
    driven.m_driveVelocity[2] = 1.0f;
    const S_PHYS_LCP_ROW& d = Rows(&lcp, &driven, 5);
    EXPECT_NEAR(d.rhsVel / d.invDiag, -1.0f, 1e-5f);
    EXPECT_NEAR(d.rhsPos / d.invDiag, -1.0f, 1e-5f);
    EXPECT_NEAR(d.hi, 30.0f * h, 1e-5f);
    EXPECT_NEAR(d.lo, -30.0f * h, 1e-5f);

    // Free joint with its drive off, and a fixed joint: no warm start, no push from the free one.
    CPhysFreeJoint free(head);
    CPhysFixedJoint fixed(head);
    for (CPhysConstraint* j : {static_cast<CPhysConstraint*>(&free), static_cast<CPhysConstraint*>(&fixed)}) {
        for (float& s : j->m_storedImpulse) s = 3.0f;
        Rows(&lcp, j, 0);
        for (float s : j->m_storedImpulse) EXPECT_EQ(s, 0.0f) << j->m_kind;
    }
    Rows(&lcp, &free, 0);
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(lcp.Row(k)->lo == 0.0f && lcp.Row(k)->hi == 0.0f) << k;
    CPhysRigidJoint rigid(head);
    EXPECT_EQ(rigid.BuildRows(&lcp), 0);
}

// Degenerate geometry that used to make NaN rows: universal axes made parallel, a ball
// with closed cone limits, with and without swing.
TEST_F(JointRowsTest, DegenerateJointsWriteFiniteRows) {
    CPhysEntity* a = AddBody(1, Vector4{0, 0, 0, 1}, kIdentity);
    CPhysEntity* b = AddBody(kPhysBodyDynamic, Vector4{1, 0, 0, 1}, kIdentity);
    ASSERT_TRUE(a && b);
    const S_PHYS_JOINT_DESC head = Head(a, b, Vector4{0, 0, 0, 1});
    CPhysLcp lcp(&sceneHeap);
    S_PHYS_UNIVERSAL_JOINT_DESC udesc{head, -1, 1, -1, 1, -1, -1, {0, 0}};
    CPhysUniversalJoint universal(udesc);
    // B's X axis turned onto A's Z axis: a quarter turn about -y.
    b->SetPose(Vector4{1, 0, 0, 1}, AboutY(-1.5707964f));
    S_PHYS_LCP_ROW r = Rows(&lcp, &universal, 4);
    const float axis = r.jAngB[0] * r.jAngB[0] + r.jAngB[1] * r.jAngB[1] + r.jAngB[2] * r.jAngB[2];
    EXPECT_GT(axis, 0.0f);
    EXPECT_TRUE(std::isfinite(r.rhsPos) && std::isfinite(axis));
    EXPECT_NEAR(r.rhsPos, r.rhsVel, 1e-6f) << "no error when parallel";
    // Exactly perpendicular: no correction either.
    b->SetPose(Vector4{1, 0, 0, 1}, kIdentity);
    r = Rows(&lcp, &universal, 4);
    EXPECT_EQ(r.rhsPos, r.rhsVel);

    S_PHYS_BALL_JOINT_DESC bdesc{head, 0, 0, {-1, -1, -1, -1, -1}, {1, 1, 1, 1, 1}, 1, 0, 0, -1, -1, -1, {0, 0}};
    CPhysBallJoint closed(bdesc);
    for (float swing : {0.0f, 0.3f}) {
        b->SetPose(Vector4{1, 0, 0, 1}, AboutZ(swing));
        Rows(&lcp, &closed, 0);
        for (int k = 0; k < 6; ++k) {
            const S_PHYS_LCP_ROW& row = *lcp.Row(k);
            EXPECT_TRUE(std::isfinite(row.rhsPos) && std::isfinite(row.rhsVel) && std::isfinite(row.jAngB[0]))
                << swing << " row " << k;
        }
        EXPECT_EQ(closed.m_swingLimitActive, swing > 0.0f ? 1 : 0);
    }
}

}  // namespace
}  // namespace physicstest
