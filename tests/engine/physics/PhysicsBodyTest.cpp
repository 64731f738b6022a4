// Bodies: the centre-of-mass frame, pose changes, accessors of static and kinematic
// bodies, damping and clamping, integration, energy counters, waking and pushes.
#include <cmath>
#include <new>
#include <thread>
#include <vector>

#include "tests/engine/physics/PhysicsSceneTestSupport.h"

namespace physicstest {
namespace {

// These tests call single body methods on a fresh scene and compare the fields with results worked
// out by hand. A body's position is its centre of mass, and the shape hangs from it by
// m_localPosition, so the two differ whenever the centre of mass is off the shape's origin.
// Velocities, impulses and energy counters are often written or read directly, which keeps each
// check to the one method under test. The last two tests cover the scene's active list, where a
// body's active index and its slot must name each other.
class PhysicsBodyTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        scene = MakeScene(1000, 4, 2);
        ASSERT_NE(scene, nullptr);
    }
    // The description is taken by value, so a caller may set anything but the shape, which is
    // replaced by a unit sphere.
    CPhysEntity* AddWithDesc(S_PHYS_ENTITY_DESC desc) {
        S_SPHERE sphere{};
        sphere.radius = 1.0f;
        CCollisionShape* shape = CCollisionShape::CreateSphere(context, sphere);
        desc.shape = shape;
        CPhysEntity* body = scene->AddEntity(desc, 1);
        // The test's own reference is dropped as soon as AddEntity has returned, so the shape's
        // life no longer depends on the test.
        ReleaseRefLocked(shape);
        return body;
    }
};

// Only x, y and z are compared. A test that cares about w has to check it separately.
void ExpectNear4(const Vector4& v, float x, float y, float z, float tol = 1e-5f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

TEST_F(PhysicsBodyTest, CentreOfMassAwayFromTheOriginOffsetsTheShape) {
    S_PHYS_ENTITY_DESC desc = SceneBodyDesc(nullptr, 0, 0);
    desc.position = Vector4{1, 0, 0, 1};
    desc.centreOfMass = Vector4{1, 2, 0, 1};  // world coordinates
    // With localFrame at 0 the centre of mass is given in world coordinates, so the shape's offset
    // is position minus centre of mass: (1,0,0) - (1,2,0) = (0,-2,0).
    desc.localFrame = 0;
    CPhysEntity* body = AddWithDesc(desc);
    ASSERT_NE(body, nullptr);
    ExpectNear4(body->m_localPosition, 0, -2, 0);
    ExpectNear4(body->GetPosition(), 1, 2, 0);
    // SetPosition places the centre of mass, not the shape. The shape's centre follows at (5,5,5)
    // + (0,-2,0) = (5,3,5).
    body->SetPosition(Vector4{5, 5, 5, 1});
    ExpectNear4(body->GetPosition(), 5, 5, 5);
    EXPECT_EQ(body->GetPosition().w, 1.0f);
    ExpectNear4(body->GetShapeCentre(), 5, 3, 5);

    // In the body's frame, turned a quarter about z: the offset turns with it.
    S_PHYS_ENTITY_DESC turned = SceneBodyDesc(nullptr, 0, 0);
    const float h = std::sqrt(0.5f);
    turned.rotation = Quaternion{0, 0, h, h};
    turned.centreOfMass = Vector4{1, 0, 0, 1};
    CPhysEntity* other = AddWithDesc(turned);
    ASSERT_NE(other, nullptr);
    // The quarter turn carries the local offset (1,0,0) to (0,1,0), while the shape's centre stays
    // at the described position.
    ExpectNear4(other->GetPosition(), 0, 1, 0);
    ExpectNear4(other->GetShapeCentre(), 0, 0, 0);
}

TEST_F(PhysicsBodyTest, AccessorsOfStaticKinematicAndDestroyedBodies) {
    CPhysEntity* still = AddSphere(scene, 1, 0);
    CPhysEntity* moving = AddSphere(scene, 0, 3);
    ASSERT_NE(still, nullptr);
    ASSERT_NE(moving, nullptr);
    // -2 marks a static body and -1 a movable one that is not queued at the moment.
    EXPECT_EQ(still->GetActiveIndex(), -2);
    EXPECT_EQ(moving->GetActiveIndex(), -1);
    EXPECT_EQ(still->GetMaxAngularSpeed(), 0.0f);
    EXPECT_EQ(moving->GetMaxAngularSpeed(), 25.132742f);
    EXPECT_EQ(moving->GetAngularDamping(), 0.99f);
    moving->SetKinematic(1);
    const Matrix44 inertia = moving->GetWorldInertia();
    // Every element reads 1e20, the ones off the diagonal included, so this matrix must not be
    // taken for an ordinary diagonal tensor.
    for (auto& row : inertia.m)
        for (float v : row) EXPECT_EQ(v, 1e20f);
    EXPECT_EQ(moving->GetShape()->m_listenerMask & 2, 2);
    EXPECT_EQ(moving->m_graphNode->dynamic, 0);

    // The destructor marks the identifier whether or not it frees the memory.
    alignas(16) unsigned char block[sizeof(CPhysDynamicEntityBlock)];
    auto* blockView = reinterpret_cast<CPhysDynamicEntityBlock*>(block);
    auto* body = new (block) CPhysEntity(scene, SceneBodyDesc(nullptr, 0, 0), &blockView->motion);
    // The identifier gets an ordinary value first, so the mark found afterwards can only come from
    // the destructor.
    body->m_id = 7;
    body->~CPhysEntity();
    EXPECT_EQ(body->m_id, 0xFFFFFFFFu);
}

TEST_F(PhysicsBodyTest, LeavingKinematicModeRebuildsTheAngularMomentum) {
    S_PHYS_ENTITY_DESC desc = SceneBodyDesc(nullptr, 0, 0);
    desc.inertia = Vector4{2, 3, 4, 1};
    CPhysEntity* body = AddWithDesc(desc);
    ASSERT_NE(body, nullptr);
    body->SetKinematic(1);
    body->SetAngularVelocity(Vector4{1, 1, 1, 0});  // stored with the 1e20 stand-in
    // The angular velocity is kept and the momentum worked out again from the real inertia:
    // (1,1,1) times (2,3,4) gives (2,3,4). Without that, the momentum would still be of the order
    // of 1e20.
    body->SetKinematic(0);
    EXPECT_EQ(body->GetShape()->m_listenerMask, 2);
    ExpectNear4(body->GetMotion()->m_angularMomentum, 2, 3, 4);
}

TEST_F(PhysicsBodyTest, DampAndClampEdges) {
    struct Case {
        const char* name;
        float speed;
        float expected;
    };
    const float minSpeed = 0.031415928f;
    // The limit is applied before the damping: 30 is cut to 25.132742 and then damped to about
    // 24.88. In the other order 30 would become 29.7 and end at the limit itself.
    const Case cases[] = {
        {"just below the minimum", std::nextafter(minSpeed, 0.0f), 0.0f},
        {"just above the minimum", 0.0315f, 0.0315f * 0.99f},
        {"over the limit", 30.0f, 25.132742f * 0.99f},
    };
    CPhysEntity* body = AddSphere(scene, 0, 0);
    ASSERT_NE(body, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        body->m_angularVelocity = Vector4{0, 0, c.speed, 0};
        body->DampAndClamp();
        // The tolerance scales with the expected value, so the case below the minimum has none and
        // must give exactly zero.
        EXPECT_NEAR(body->m_angularVelocity.z, c.expected, c.expected * 1e-6f);
        EXPECT_EQ(body->m_angularVelocity.x, 0.0f);
    }
}

TEST_F(PhysicsBodyTest, IntegrationAndEnergy) {
    S_PHYS_ENTITY_DESC desc = SceneBodyDesc(nullptr, 0, 0);
    desc.mass = 2.0f;
    desc.inertia = Vector4{1, 1, 4, 1};
    CPhysEntity* body = AddWithDesc(desc);
    ASSERT_NE(body, nullptr);
    body->m_linearVelocity = Vector4{3, 0, 0, 0};
    body->Integrate(0.5f);
    ExpectNear4(body->GetPosition(), 1.5f, 0, 0);
    const Quaternion& q = body->GetRotation();
    // Without angular velocity the rotation must stay exactly the identity, with no rounding from
    // a normalisation.
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.w, 1.0f);

    // A quarter turn about z in one second: w = pi/2.
    body->m_angularVelocity = Vector4{0, 0, 1.5707964f, 0};
    // Half of the quarter turn is 45 degrees, so z and w are both sqrt(0.5). The linear velocity
    // of 3 is still set and enters the energy below.
    body->Integrate(1.0f);
    EXPECT_NEAR(body->GetRotation().z, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(body->GetRotation().w, std::sqrt(0.5f), 1e-5f);

    // 1/2 * 2 * 9 + 1/2 * 4 * (pi/2)^2
    body->UpdateEnergy();
    EXPECT_NEAR(body->GetMotion()->m_kineticEnergy, 9.0f + 2.0f * 2.4674011f, 1e-4f);
    body->m_linearVelocity = Vector4{};
    body->m_angularVelocity = Vector4{};
    for (int i = 0; i < 20; ++i) body->UpdateEnergy();
    // The counter stops at 6 although twenty quiet updates ran.
    EXPECT_EQ(body->GetMotion()->m_lowEnergySteps, 6);
    EXPECT_EQ(body->GetMotion()->m_risingEnergySteps, 0);
}

TEST_F(PhysicsBodyTest, PushesQueueOnceAndSpareImmovableBodies) {
    CPhysEntity* body = AddSphere(scene, 0, 0);
    CPhysEntity* kinematic = AddSphere(scene, 0, 3);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(kinematic, nullptr);
    body->AddImpulse(Vector4{0, 1, 0, 0});
    body->AddImpulseAtPoint(Vector4{0, 1, 0, 0}, Vector4{1, 0, 0, 1});
    // Two pushes reach the body but it is queued once, in slot 0.
    EXPECT_EQ(scene->m_activeEntityCount.load(), 1);
    EXPECT_EQ(body->GetActiveIndex(), 0);
    ExpectNear4(body->GetMotion()->m_linearImpulse, 0, 2, 0);
    // The arm (1,0,0) crossed with (0,1,0) gives (0,0,1). The first push has no arm and adds no
    // turn.
    ExpectNear4(body->GetMotion()->m_angularImpulse, 0, 0, 1);

    kinematic->SetKinematic(1);
    kinematic->AddForce(Vector4{100, 0, 0, 0});
    kinematic->AddImpulse(Vector4{100, 0, 0, 0});
    ExpectNear4(kinematic->GetMotion()->m_linearImpulse, 0, 0, 0);
    EXPECT_EQ(kinematic->GetActiveIndex(), -1);

    scene->m_timeStep = 0.5f;
    // The impulse of 2 left by the pushes above would otherwise be added to the new one.
    body->ClearAccumulators();
    body->AddForceAtPoint(Vector4{0, 2, 0, 0}, Vector4{1, 0, 0, 1});
    // A force counts for the length of the step: 2 * 0.5 = 1. Its turning part is read from
    // m_angularMomentum, whereas the impulse's was read from m_angularImpulse.
    ExpectNear4(body->GetMotion()->m_linearImpulse, 0, 1, 0);
    ExpectNear4(body->GetMotion()->m_angularMomentum, 0, 0, 1);
}

TEST_F(PhysicsBodyTest, CapsuleBodiesTakeTheirMassFromTheDensity) {
    const float h = std::sqrt(0.5f);
    CPhysEntity* body = scene->AddCapsuleEntity(1.0f, 0.5f, 2.0f, 0.3f, 0.2f, Vector4{1, 2, 3, 1}, Quaternion{h, 0, 0, h});
    ASSERT_NE(body, nullptr);
    // h = 2 * 1 + 0.5 = 2.5, m = 2 * 0.25 * (2.5 + 2/3) = 1.5833334
    const S_PHYS_MOTION* m = body->GetMotion();
    EXPECT_NEAR(m->m_mass, 1.5833334f, 1e-5f);
    // The moments are those of a cylinder along y with length 2.5 and radius 0.5: h^2/12 + r^2/4
    // across the axis and r^2/2 about it. They are in the body's own axes, so the rotation passed
    // in does not change them.
    EXPECT_NEAR(m->m_inertia.x, 1.5833334f * (6.25f / 12.0f + 0.0625f), 1e-5f);
    EXPECT_NEAR(m->m_inertia.y, 1.5833334f * 0.125f, 1e-5f);
    EXPECT_EQ(body->m_friction, 0.3f);
    ExpectNear4(body->GetShapeCentre(), 1, 2, 3);
    EXPECT_EQ(body->GetShape()->m_refCount, 2u);  // the body's and the world's
}

TEST_F(PhysicsBodyTest, ContactPointsAreTakenFromTheAskingBodysSide) {
    CPhysEntity* a = AddSphere(scene, 0, 0);
    CPhysEntity* b = AddSphere(scene, 0, 3);
    S_PHYS_CONTACT_DESC descs[2] = {ContactDesc(1), ContactDesc(2)};
    CPhysContactConstraint* newest = scene->AddContactConstraints(a, b, descs, 2);
    ASSERT_NE(newest, nullptr);
    // The constraints exist already, but the query goes through the graph's edge, so it finds
    // nothing until the edge is made and given them.
    EXPECT_EQ(a->GetContactPointCount(b), 0u);
    S_PHYS_GRAPH_EDGE* edge = scene->GetContactGraph()->AddContactEdge(a, b);
    CPhysContactGraph::SetEdgeConstraints(edge, newest, 2);
    EXPECT_EQ(a->GetContactPointCount(b), 2u);
    Vector4 points[2];
    ASSERT_EQ(b->GetContactPoints(a, points), 2u);
    // Points come newest first: index 0 is the second description and index 1 the first.
    EXPECT_EQ(points[0].x, 2.0f);
    EXPECT_EQ(points[0].y, -0.1f);  // body B's point
    EXPECT_EQ(points[0].w, 0.0f);
    ASSERT_EQ(a->GetContactPoints(b, points), 2u);
    EXPECT_EQ(points[1].x, 1.0f);
    EXPECT_EQ(points[1].y, 0.0f);  // body A's point
}

TEST_F(PhysicsBodyTest, MarkActiveFromEightThreadsQueuesEachBodyOnce) {
    std::vector<CPhysEntity*> bodies;
    for (int i = 0; i < 1000; ++i) {
        bodies.push_back(AddSphere(scene, 0, float(i)));
        ASSERT_NE(bodies.back(), nullptr);
    }
    std::vector<std::thread> threads;
    // Starting offsets run from 0 to 6, so the threads are not all on the same body in step.
    // Threads 0 and 7 start at body 0 and cover them all, and the repeated rounds mark bodies that
    // are already queued.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                for (size_t i = size_t(t) % 7; i < bodies.size(); ++i) scene->MarkActive(bodies[i]);
        });
    for (std::thread& t : threads) t.join();
    const int32_t queued = scene->m_activeEntityCount.load();
    EXPECT_EQ(queued, 1000);
    ASSERT_LE(uint64_t(queued), scene->GetActiveEntities().Count());
    std::vector<int> seen(1000, 0);
    for (int32_t slot = 0; slot < queued; ++slot) {
        CPhysEntity* body = scene->GetActiveEntities()[uint64_t(slot)];
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetActiveIndex(), slot);
        // The identifier serves as an index here, which relies on the 1000 bodies having
        // identifiers below 1000.
        ++seen[body->m_id];
    }
    for (int n : seen) EXPECT_EQ(n, 1);
}

TEST_F(PhysicsBodyTest, MarkActiveNeverWritesPastTheArray) {
    CPhysEntity* body = AddSphere(scene, 0, 0);
    ASSERT_NE(body, nullptr);
    // The count is set to the array's size, so no slot is left. MarkActive must then leave both
    // the count and the body's index as they were.
    scene->m_activeEntityCount.store(int32_t(scene->GetActiveEntities().Count()));
    scene->MarkActive(body);
    EXPECT_EQ(body->GetActiveIndex(), -1);
    EXPECT_EQ(scene->m_activeEntityCount.load(), int32_t(scene->GetActiveEntities().Count()));
}

}  // namespace
}  // namespace physicstest
