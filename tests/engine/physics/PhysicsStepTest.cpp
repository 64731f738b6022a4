// The step driver: its phases' failures, sub-steps, breaking joints, deferred events
// and rigid clusters moving as one body through whole steps.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/math/MathQuaternion.h"
#include "tests/engine/physics/PhysicsSceneTestSupport.h"

namespace physicstest {
namespace {

// Drives whole steps of a physics scene and checks the state each one leaves behind. Events travel
// from Report to the scene's event agent, which queues them, and Step then hands them to the
// recording handler whose address sits in the slot's desc.word0, ahead of the step or after it as
// m_deliverAfterStep says. The fixture wires scene, slots and handlers together before each test.
// A test then adds bodies, sets counters, loads or velocities by hand, steps or calls one phase
// directly, and reads the scene back.
struct HeardEvent {
    void* a;
    void* b;
    uint64_t frameCount;
    S_CE_BNP_OUTPUT result;
    int32_t stepCount;
};

// Copies the whole result record during the call, so a test can still inspect it after Step has
// given the queue's storage back. The result pointer must be readable on each call, even for a
// pair that was reported without a result.
class RecordingHandler final : public CPhysDeferredHandler {
public:
    void OnPair(const S_LISTENER_SLOT*, CCollisionShape* a, CCollisionShape* b, uint64_t frameCount,
                void* result) override {
        // The step count is read at the moment of delivery, which dates the event: one heard
        // before the first step's count grows records 0. A handler without a scene records -1.
        HeardEvent e{a, b, frameCount, {}, scene != nullptr ? scene->m_stepCount : -1};
        std::memcpy(&e.result, result, sizeof e.result);
        heard.push_back(e);
    }
    CPhysScene* scene = nullptr;
    std::vector<HeardEvent> heard;
};

// The removal callback takes only the joint, so its tally has to live in a global, and a test must
// zero it before counting.
int g_jointsRemoved = 0;
void StepCountRemovedJoint(CPhysJointConstraint*) { ++g_jointsRemoved; }

class PhysicsStepTest : public SceneTest {
protected:
    // The serial path: a scene without workers solves its islands on the stepping thread.
    void RemakeSceneWithoutWorkers() {
        // The slots and handlers wired in SetUp keep pointing at the scene released here. A test
        // that calls this must not report events unless it wires them to the new scene first.
        ReleaseRefLocked(scene);
        const S_PHYS_THREAD_DESC threads{0, -2, 0};
        scene = CPhysScene::Create(&sceneHeap, &sceneHeap, &sceneHeap, world, 4, 1, 1, &threads);
        ASSERT_NE(scene, nullptr);
    }
    void SetUp() override {
        SceneTest::SetUp();
        scene = MakeScene(16, 4, 8);
        ASSERT_NE(scene, nullptr);
        before.handler = scene->GetEventAgent();
        before.desc.word0 = reinterpret_cast<uint64_t>(&early);
        after.handler = scene->GetEventAgent();
        after.desc.word0 = reinterpret_cast<uint64_t>(&late);
        late.m_deliverAfterStep = 1;
        early.scene = late.scene = scene;
    }
    // Calls the agent directly with the bodies' shapes, so no real contact is needed and the test
    // picks frame and result freely. A null result is allowed and is how an ended pair is
    // reported.
    void Report(S_LISTENER_SLOT* slot, CPhysEntity* a, CPhysEntity* b, uint64_t frame, S_CE_BNP_OUTPUT* result) {
        scene->GetEventAgent()->OnPair(slot, a->GetShape(), b->GetShape(), frame, result);
    }
    RecordingHandler early, late;
    S_LISTENER_SLOT before{}, after{};
};

TEST_F(PhysicsStepTest, EventsAreHeardBeforeOrAfterTheStep) {
    CPhysEntity* a = AddSphere(scene, 1, 0);
    CPhysEntity* b = AddSphere(scene, 1, 5);
    S_CE_BNP_OUTPUT result{};
    result.hit = 1;
    result.normal[1] = 1.0f;
    Report(&before, a, b, 7, &result);
    Report(&after, a, b, 8, &result);
    Report(&after, b, a, ~uint64_t(0), nullptr);  // the pair ended
    EXPECT_TRUE(early.heard.empty());
    // Raised by hand, so the zero checked after the step shows that the step itself cleared it.
    scene->m_topologyChanged = 1;
    ASSERT_TRUE(scene->Step());
    ASSERT_EQ(early.heard.size(), 1u);
    EXPECT_EQ(early.heard[0].stepCount, 0);  // before the count grew
    EXPECT_EQ(early.heard[0].a, a);          // bodies where the world passes shapes
    EXPECT_EQ(early.heard[0].frameCount, 7u);
    EXPECT_EQ(early.heard[0].result.hit, 1);
    ASSERT_EQ(late.heard.size(), 2u);
    // This pair was reported as (b, a), and the order must survive the queue. Its null result
    // reaches the handler as a record of zero bytes, not as a null pointer.
    EXPECT_EQ(late.heard[1].a, b);
    EXPECT_EQ(late.heard[1].frameCount, ~uint64_t(0));
    const S_CE_BNP_OUTPUT zero{};
    EXPECT_EQ(std::memcmp(&late.heard[1].result, &zero, sizeof zero), 0);
    EXPECT_EQ(scene->m_stepCount, 1);
    EXPECT_EQ(scene->m_topologyChanged, 0);
    // Delivery leaves the queues without storage, not merely without entries, which is why the
    // growth checked next starts from nothing.
    EXPECT_EQ(scene->m_preStepEvents.Capacity(), 0u);
    EXPECT_EQ(scene->m_postStepEvents.Capacity(), 0u);

    // From empty the queue takes 64 records, then 128 at the 65th.
    for (int i = 0; i < 65; ++i) {
        Report(&before, a, b, uint64_t(i), nullptr);
        EXPECT_EQ(scene->m_preStepEvents.Capacity(), i < 64 ? 64u : 128u);
    }
    // A removed body's events are forgotten; a shape without a body queues nothing.
    scene->RemoveEntity(nullptr, b);
    // All 65 queued events name b, so none may stay behind, although a is still in the scene.
    EXPECT_EQ(scene->m_preStepEvents.Count(), 0u);
    S_SPHERE sphere{};
    sphere.radius = 1.0f;
    CCollisionShape* loose = CCollisionShape::CreateSphere(context, sphere);
    scene->GetEventAgent()->OnPair(&before, loose, a->GetShape(), 1, nullptr);
    EXPECT_EQ(scene->m_preStepEvents.Count(), 0u);
    ReleaseRefLocked(loose);
}

TEST_F(PhysicsStepTest, AFailingPhaseKeepsThePostStepQueueForTheNextStep) {
    CPhysEntity* a = AddSphere(scene, 0, 0);
    CPhysEntity* b = AddSphere(scene, 0, 5);
    ASSERT_NE(scene->AddRigidJoint(JointDesc(a, b)), nullptr);
    // An empty queue must grow on its first report, so both events are queued while the heap still
    // answers.
    Report(&after, a, b, 1, nullptr);
    Report(&before, a, b, 2, nullptr);
    // The cluster rebuild cannot get its lists.
    sceneHeap.RefuseAfter(0);
    EXPECT_FALSE(scene->Step());
    sceneHeap.RefuseAfter(-1);
    // The early event was already delivered when the rebuild failed, and the step count grew all
    // the same. The late event stays queued, and both rebuild flags stay set so that the next step
    // tries again.
    EXPECT_EQ(early.heard.size(), 1u);
    EXPECT_TRUE(late.heard.empty());
    EXPECT_EQ(scene->m_stepCount, 1);
    EXPECT_EQ(scene->m_topologyChanged, 1);
    EXPECT_EQ(scene->IsClusterRebuildPending(), 1);
    ASSERT_TRUE(scene->Step());
    EXPECT_EQ(late.heard.size(), 1u);
    EXPECT_EQ(scene->m_stepCount, 2);
    EXPECT_EQ(scene->IsClusterRebuildPending(), 0);
    // The retried rebuild puts the two jointed bodies into one cluster.
    EXPECT_EQ(scene->m_rigidClusterRangeArray.Count(), 1u);
}

TEST_F(PhysicsStepTest, EachIslandIsSolvedOncePerSubstep) {
    // Without workers the islands are solved on the stepping thread.
    ASSERT_NO_FATAL_FAILURE(RemakeSceneWithoutWorkers());
    CPhysEntity* body = AddSphere(scene, 0, 0);
    const float g = scene->m_gravity.y;
    struct Case {
        int32_t substeps;
        int32_t index;
        float speed;
    };
    // Three sub-steps add g/180 each, which comes to the same g/60 as one whole step. A count of
    // zero or below solves nothing, yet the step still succeeds. The zero case follows a case that
    // ended at index 1, so it also shows that the index starts again at 0 on each step.
    for (const Case& c : {Case{3, 3, g / 60.0f}, Case{1, 1, g / 60.0f}, Case{0, 0, 0.0f}, Case{-2, 0, 0.0f}}) {
        // Velocity carries over between steps, so without this each case would start with the
        // speed of the one before.
        body->SetLinearVelocityQuiet(Vector4{});
        scene->m_substepCount = c.substeps;
        ASSERT_TRUE(scene->Step());
        EXPECT_EQ(scene->m_substepIndex, c.index) << c.substeps;
        // Each sub-step adds gravity over its share of the step.
        EXPECT_NEAR(body->m_linearVelocity.y, c.speed, 1e-5f) << c.substeps;
    }
}

// An island whose bodies all rest is not solved while the sleep setting is on: the body
// in the air gets no gravity that step.
TEST_F(PhysicsStepTest, AnIslandAtRestIsSkippedWhileSleepIsOn) {
    ASSERT_NO_FATAL_FAILURE(RemakeSceneWithoutWorkers());
    CPhysEntity* body = AddSphere(scene, 0, 0);
    ASSERT_NE(body, nullptr);
    const float g = scene->m_gravity.y / 60.0f;
    struct Case {
        uint8_t sleep;
        uint8_t lowEnergySteps;
        uint8_t risingEnergySteps;
        float speed;
    };
    // Six low-energy steps put the island at rest and five do not. Six rising-energy steps cancel
    // the rest even when the low count is reached, and with sleep off the counters do not matter.
    // Only the first case skips the solve and keeps speed 0; the others gain one step's gravity.
    for (const Case& c : {Case{1, 6, 0, 0.0f}, Case{1, 5, 0, g}, Case{1, 6, 6, g}, Case{0, 6, 0, g}}) {
        scene->SetSleepingEnabled(c.sleep);
        body->SetLinearVelocityQuiet(Vector4{});
        // The counters are planted before each step, which saves running real quiet steps and
        // removes whatever the previous case left in them.
        body->GetMotion()->m_lowEnergySteps = c.lowEnergySteps;
        body->GetMotion()->m_risingEnergySteps = c.risingEnergySteps;
        ASSERT_TRUE(scene->Step());
        EXPECT_NEAR(body->m_linearVelocity.y, c.speed, 1e-5f)
            << int(c.sleep) << " " << int(c.lowEnergySteps) << " " << int(c.risingEnergySteps);
    }
}

TEST_F(PhysicsStepTest, OnlyBreakableFixedJointsOverTheirLimitBreak) {
    CPhysEntity* body[4];
    for (int i = 0; i < 4; ++i) body[i] = AddSphere(scene, 0, float(3 * i));
    S_PHYS_JOINT_DESC desc = JointDesc(body[0], body[1]);
    desc.breakable = 1;
    CPhysJointConstraint* breaking = scene->AddFixedJointShort(desc);
    // The record is built afresh, so the breakable flag set for the first joint does not carry
    // over to this one.
    desc = JointDesc(body[1], body[2]);
    CPhysJointConstraint* unbreakable = scene->AddFixedJointShort(desc);
    S_PHYS_HINGE_JOINT_SHORT_DESC hinge{};
    hinge.head = JointDesc(body[2], body[3]);
    hinge.head.breakable = 1;
    CPhysJointConstraint* hingeJoint = scene->AddHingeJointShort(hinge);
    ASSERT_TRUE(breaking && unbreakable && hingeJoint);
    for (CPhysJointConstraint* j : {breaking, unbreakable, hingeJoint}) {
        // All three joints carry the same load, so only the flag and the joint type can tell them
        // apart. Neither 3 nor 4 exceeds 4.9 alone; it takes the length, 5, to pass the limit.
        j->m_appliedForce[0] = 3.0f;
        j->m_appliedForce[1] = 4.0f;  // length 5
        j->m_forceLimit = 4.9f;
    }
    g_jointsRemoved = 0;
    scene->m_onJointRemoved = &StepCountRemovedJoint;
    scene->m_topologyChanged = 0;
    scene->BreakJoints();
    EXPECT_EQ(g_jointsRemoved, 2);  // when it breaks and when it is destroyed
    // The hinge stays although it is breakable and overloaded, because BreakJoints considers fixed
    // joints only.
    EXPECT_EQ(scene->m_jointCount, 2);
    EXPECT_EQ(body[0]->GetJointCount(), 0);
    EXPECT_EQ(scene->m_topologyChanged, 1);
    // The torque decides as well.
    unbreakable->m_breakable = 1;
    // With the force at zero, only the torque, 2 against a limit of 1, can break this joint.
    unbreakable->m_appliedForce[0] = unbreakable->m_appliedForce[1] = 0.0f;
    unbreakable->m_appliedTorque[2] = 2.0f;
    unbreakable->m_torqueLimit = 1.0f;
    scene->BreakJoints();
    EXPECT_EQ(scene->m_jointCount, 1);
    // Unhooked, so joints removed later no longer reach the counter.
    scene->m_onJointRemoved = nullptr;
}

TEST_F(PhysicsStepTest, SettingsAndTheirDefaults) {
    const float old = g_defaultWakeThreshold;
    // Zero and negative thresholds are refused, and a refusal must leave the stored default as it
    // was.
    EXPECT_FALSE(CPhysScene::SetDefaultWakeThreshold(0.0f));
    EXPECT_FALSE(CPhysScene::SetDefaultWakeThreshold(-1.0f));
    EXPECT_FLOAT_EQ(g_defaultWakeThreshold, old);
    S_PHYS_SCENE_SETTINGS settings{-980.0f, 100.0f, 0.02f, 1.0f, 10.0f, 12, 0, 0, 3.0f, 0.0f};
    scene->ApplySettings(settings);
    EXPECT_FLOAT_EQ(scene->m_gravity.y, -980.0f);
    // The record holds neither 0.05 nor 50, so these two are not plain copies of its fields.
    EXPECT_FLOAT_EQ(scene->m_contactTolerance, 0.05f);
    EXPECT_FLOAT_EQ(g_defaultSleepEnergy, 50.0f);
    EXPECT_FLOAT_EQ(g_stackWakeFactor, 3.0f);
    EXPECT_FLOAT_EQ(g_defaultWakeThreshold, old);
    EXPECT_EQ(scene->m_iterationCount, 12);
    EXPECT_EQ(scene->m_solverOptions[1], 0);
    // The stack wake factor is a global and not part of the scene, so the value left here outlives
    // this test.
    CPhysScene::SetStackWakeFactor(4.0f);
    scene->SetUnitScale(1.0f);
    uint64_t sizes[3];
    ASSERT_TRUE(scene->Step());
    const uint64_t last = scene->GetRecommendedAllocatorSizes(&sizes[0], &sizes[1], &sizes[2]);
    // The return value repeats the third size, and no recommendation falls below 16384 bytes.
    EXPECT_EQ(last, sizes[2]);
    for (uint64_t s : sizes) EXPECT_GE(s, 16384u);
}

TEST_F(PhysicsStepTest, ClusterMembersKeepTheirRelativePose) {
    // Without gravity the pair's momentum stays constant, so its path can be worked out by hand.
    scene->m_gravity = Vector4{};
    CPhysEntity* a = AddSphere(scene, 0, 0);
    CPhysEntity* b = AddSphere(scene, 0, 2);
    ASSERT_NE(scene->AddRigidJoint(JointDesc(a, b)), nullptr);
    // Only a is set moving. Its velocity points along the line between the centres and gives the
    // pair no turn, so all the turning comes from a's spin shared with b.
    a->SetAngularVelocity(Vector4{0.0f, 0.0f, 3.0f, 0.0f});
    a->SetLinearVelocityQuiet(Vector4{1.0f, 0.0f, 0.0f, 0.0f});
    // Sixty steps of 1/60 s make one second. The midpoint starts at x = 1 and moves at 0.5, so it
    // should end at 1.5.
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(scene->Step());
    const Vector4 pa = a->GetShape()->GetCentre(), pb = b->GetShape()->GetCentre();
    const float dx = pb.x - pa.x, dy = pb.y - pa.y, dz = pb.z - pa.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 2.0f, 1e-3f);
    // Both turned alike: the relative rotation stays the identity.
    const Quaternion qa = *a->GetShape()->GetOrientation(), qb = *b->GetShape()->GetOrientation();
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::fabs(qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w), 1.0f, 1e-4f);
    // z is the sine of half the angle, so 0.1 means a turn of at least about 0.2 radians.
    EXPECT_GT(std::fabs(qa.z), 0.1f);  // and they did turn
    // The composite moved at half the member's speed (momentum 1 over mass 2).
    EXPECT_NEAR((pa.x + pb.x) * 0.5f, 1.0f + 0.5f, 2e-2f);
}

TEST_F(PhysicsStepTest, ResetEmptiesTheQueues) {
    CPhysEntity* a = AddSphere(scene, 0, 0);
    CPhysEntity* b = AddSphere(scene, 0, 5);
    Report(&before, a, b, 1, nullptr);
    Report(&after, a, b, 1, nullptr);
    scene->Reset();
    EXPECT_EQ(scene->m_preStepEvents.Count(), 0u);
    EXPECT_EQ(scene->m_postStepEvents.Count(), 0u);
    // Stepping after the reset shows that the events are gone for good and not merely uncounted.
    ASSERT_TRUE(scene->Step());
    EXPECT_TRUE(early.heard.empty());
    EXPECT_TRUE(late.heard.empty());
}

}  // namespace
}  // namespace physicstest

namespace physicstest {
namespace {

TEST_F(PhysicsStepTest, CapsuleSplitsIntoTwoAtThePlane) {
    CPhysEntity* rod = scene->AddCapsuleEntity(4.0f, 1.0f, 2.0f, 0.3f, 0.2f, Vector4{0, 0, 0, 1}, Quaternion{0, 0, 0, 1});
    ASSERT_NE(rod, nullptr);
    CPhysEntity* holder = AddSphere(scene, 0, 10);
    S_PHYS_JOINT_DESC joint = JointDesc(rod, holder);
    // The anchor lies on the rod's axis at y = 3, above the coming cut at y = 0, which decides the
    // piece that inherits the joint.
    joint.anchor = Vector4{0, 3, 0, 1};
    ASSERT_NE(scene->AddRigidJoint(joint), nullptr);
    rod->SetLinearVelocityQuiet(Vector4{1, 0, 0, 0});
    rod->SetAngularVelocity(Vector4{0, 0, 0.5f, 0});
    // Read before the split, because a successful split takes the rod out of the scene.
    const float mass = rod->GetMotion()->m_mass;
    CPhysEntity *low = nullptr, *high = nullptr;

    // Refused, nothing changed: too near an end, along the axis, not a capsule.
    EXPECT_FALSE(scene->SplitCapsuleEntity(rod, Vector4{0, 3.5f, 0, 1}, Vector4{0, 1, 0, 0}, &low, &high));
    EXPECT_FALSE(scene->SplitCapsuleEntity(rod, Vector4{0, 0, 0, 1}, Vector4{1, 0, 0, 0}, &low, &high));
    EXPECT_FALSE(scene->SplitCapsuleEntity(holder, Vector4{10, 0, 0, 1}, Vector4{0, 1, 0, 0}, &low, &high));
    EXPECT_EQ(scene->GetRegisteredCount(), 2u);

    ASSERT_TRUE(scene->SplitCapsuleEntity(rod, Vector4{0, 0, 0, 1}, Vector4{0, 1, 0, 0}, &low, &high));
    ASSERT_TRUE(low && high);
    // The rod is gone and two pieces took its place beside the holder: 2 - 1 + 2 = 3.
    EXPECT_EQ(scene->GetRegisteredCount(), 3u);
    for (CPhysEntity* piece : {low, high}) {
        const S_SHAPE_CAPSULE& c = piece->GetShape()->GetRecord<S_SHAPE_CAPSULE>();
        // The rod reaches 4 either way from its centre, so a cut at y = 0 leaves two halves of
        // half length 2, centred at y = 2 and y = -2. high is the piece on the side the plane
        // normal points to.
        EXPECT_FLOAT_EQ(c.halfLength, 2.0f);
        EXPECT_FLOAT_EQ(c.radius, 1.0f);
        EXPECT_FLOAT_EQ(piece->m_friction, 0.3f);
    }
    EXPECT_NEAR(high->GetShape()->GetCentre().y, 2.0f, 1e-5f);
    EXPECT_NEAR(low->GetShape()->GetCentre().y, -2.0f, 1e-5f);
    // Each piece has two round ends of its own, so their volumes do not add up to the rod's. The
    // sum holds only because the rod's mass is shared out.
    EXPECT_NEAR(low->GetMotion()->m_mass + high->GetMotion()->m_mass, mass, mass * 1e-5f);
    // Each piece moves as its part did: v + w x (piece centre - centre).
    EXPECT_NEAR(high->m_linearVelocity.x, 1.0f - 0.5f * 2.0f, 1e-5f);
    // With w = 0.5 about z and an offset of 2 along y, w x r is -1 in x for the upper piece and +1
    // for the lower, giving speeds 0 and 2.
    EXPECT_NEAR(low->m_linearVelocity.x, 1.0f + 0.5f * 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(high->m_angularVelocity.z, 0.5f);
    // The joint anchored above the cut holds the upper piece.
    EXPECT_EQ(high->GetJointCount(), 1);
    EXPECT_EQ(low->GetJointCount(), 0);
    EXPECT_EQ(holder->GetJointCount(), 1);
}

}  // namespace
}  // namespace physicstest
