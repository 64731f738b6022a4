// Joint and contact-constraint bookkeeping: the refusal rules, the order of the
// constraint list, exact undoing of a failed registration, and destruction.
#include <vector>

#include "tests/engine/physics/PhysicsSceneTestSupport.h"

namespace physicstest {
namespace {

// Contacts and joints share one constraint list, with the contacts in front, and m_firstJoint
// marks the cell where the joints begin, or the list's end when there are none. The tests add
// constraints through the scene, then compare the list's order, that mark, the joint count and the
// use of the pools. For calls that must fail, the same values are noted beforehand and have to be
// unchanged afterwards. ConstraintOrder copies the list from front to back for these checks.
class PhysicsJointTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        scene = MakeScene(4, 4, 3);
        ASSERT_NE(scene, nullptr);
    }
    std::vector<CPhysConstraint*> ConstraintOrder() {
        std::vector<CPhysConstraint*> out;
        CPhysRefList& list = scene->GetConstraintList();
        for (PhysCell* c = list.First(); c != list.End(); c = c->next) out.push_back(static_cast<CPhysConstraint*>(c->payload));
        return out;
    }
};

TEST_F(PhysicsJointTest, RefusalRules) {
    CPhysEntity* dynamic = AddSphere(scene, 0, 0);
    CPhysEntity* other = AddSphere(scene, 0, 3);
    CPhysEntity* kinematic = AddSphere(scene, 0, 6);
    CPhysEntity* still = AddSphere(scene, 1, 9);
    CPhysEntity* noJoints = AddSphere(scene, 2, 12);
    // The last argument of 0 leaves this body unregistered, which one of the refusals below needs.
    CPhysEntity* detached = AddSphere(scene, 0, 15, 0);
    ASSERT_TRUE(dynamic && other && kinematic && still && noJoints && detached);
    // The mode has to be set before the joints are made, because a body with a joint no longer
    // changes it.
    kinematic->SetKinematic(1);
    struct Case {
        const char* name;
        CPhysEntity* a;
        CPhysEntity* b;
        bool accepted;
        bool rigid = false;
    };
    // The cases share one scene and accepted joints stay in it, so their order matters: the second
    // joint is refused only because the row above it has already joined the same pair.
    const Case cases[] = {
        {"static and kinematic", still, kinematic, false},
        {"no-joint static and dynamic", noJoints, dynamic, false},
        {"dynamic and no-joint static", dynamic, noJoints, false},
        {"unregistered body", dynamic, detached, false},
        {"a body with itself", dynamic, dynamic, false},
        {"static and dynamic", still, dynamic, true},
        {"second joint, other kind, reversed", dynamic, still, false, true},
        {"kinematic and dynamic", kinematic, other, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t before = scene->m_jointCount;
        CPhysJointConstraint* joint = c.rigid ? scene->AddRigidJoint(JointDesc(c.a, c.b))
                                              : scene->AddFixedJointShort(JointDesc(c.a, c.b));
        EXPECT_EQ(joint != nullptr, c.accepted);
        // A refused joint must leave the count alone, and an accepted one raises it by exactly
        // one.
        EXPECT_EQ(scene->m_jointCount, before + (c.accepted ? 1 : 0));
    }
    kinematic->SetKinematic(0);
    EXPECT_EQ(kinematic->m_kinematic, 1);  // a jointed body keeps its mode
    // Contacts between two bodies do not keep a joint away.
    const S_PHYS_CONTACT_DESC contact = ContactDesc(0);
    ASSERT_NE(scene->AddContactConstraints(dynamic, other, &contact, 1), nullptr);
    ASSERT_NE(scene->GetContactGraph()->AddContactEdge(dynamic, other), nullptr);
    // Both bodies already have a joint, but not with each other. The rule of one joint goes by the
    // pair, not by the body.
    EXPECT_NE(scene->AddHingeJointShort(S_PHYS_HINGE_JOINT_SHORT_DESC{JointDesc(dynamic, other), -1, 1}), nullptr);
}

TEST_F(PhysicsJointTest, ContactsStayInFrontOfJointsNewestFirst) {
    CPhysEntity* a = AddSphere(scene, 0, 0);
    CPhysEntity* b = AddSphere(scene, 0, 3);
    CPhysEntity* c = AddSphere(scene, 0, 6);
    CPhysJointConstraint* first = scene->AddFreeJoint(JointDesc(a, b));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(scene->m_firstJoint, first->m_listNode);
    const S_PHYS_CONTACT_DESC descs[3] = {ContactDesc(1), ContactDesc(2), ContactDesc(3)};
    // The returned constraint is the newest of the three. Each contact goes to the very front, so
    // descriptions 1, 2, 3 are listed as 3, 2, 1.
    CPhysContactConstraint* last = scene->AddContactConstraints(a, b, descs, 3);
    ASSERT_NE(last, nullptr);
    CPhysJointConstraint* second = scene->AddFreeJoint(JointDesc(b, c));
    ASSERT_NE(second, nullptr);
    std::vector<CPhysConstraint*> order = ConstraintOrder();
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0], last);
    EXPECT_EQ(order[0]->m_localAnchorA.x, 3.0f);
    EXPECT_EQ(order[1]->m_localAnchorA.x, 2.0f);
    EXPECT_EQ(order[2]->m_localAnchorA.x, 1.0f);
    // A new joint goes in at the mark, behind all contacts and ahead of the older joints.
    EXPECT_EQ(order[3], second);
    EXPECT_EQ(order[4], first);
    EXPECT_EQ(scene->m_firstJoint, second->m_listNode);
    // Only contacts are counted here; the joint between a and b adds nothing.
    EXPECT_EQ(a->m_contactCount, 3u);

    // Destroying the first joint (through its edge) moves the mark to the next joint, then to the end.
    scene->RemoveJointEdge(second);
    EXPECT_EQ(scene->m_firstJoint, first->m_listNode);
    scene->RemoveJointEdge(first);
    EXPECT_EQ(scene->m_firstJoint, scene->GetConstraintList().End());
    EXPECT_EQ(scene->m_jointCount, 0);
    // Removing the edge destroys the joint as well and gives its block back to the pool.
    EXPECT_EQ(scene->GetJointPool().CountUsedBlocks(), 0u);
    // The call takes the newest contact and the number to destroy, and the three lie next to each
    // other at the front of the list.
    scene->DestroyConstraints(last, 3);
    EXPECT_TRUE(scene->GetConstraintList().Empty());
    EXPECT_EQ(a->m_contactCount, 0u);
}

TEST_F(PhysicsJointTest, FailedRegistrationLeavesEverythingAsBefore) {
    CPhysEntity* a = AddSphere(scene, 0, 0);
    CPhysEntity* b = AddSphere(scene, 0, 3);
    CPhysEntity* c = AddSphere(scene, 0, 6);
    CPhysJointConstraint* existing = scene->AddBallJointShort(S_PHYS_BALL_JOINT_SHORT_DESC{JointDesc(a, b), 0, 0, {}, {}, 0});
    ASSERT_NE(existing, nullptr);
    // Fill the edge pool with contact edges.
    CPhysContactGraph* graph = scene->GetContactGraph();
    // The loop ends when the pool has no edge left. The joint between b and c breaks no refusal
    // rule, so it can fail only for want of an edge.
    while (graph->AddContactEdge(a, c) != nullptr) {
    }
    // These values are noted after the pool is full and just before the failing call, so any
    // difference comes from that call alone.
    const PhysCell* firstJoint = scene->m_firstJoint;
    const uint64_t cells = scene->GetConstraintList().Count();
    const uint32_t jointBlocks = scene->GetJointPool().CountUsedBlocks();
    const uint64_t keys = graph->GetJointExclusionSet().Count();
    EXPECT_EQ(scene->AddRigidJoint(JointDesc(b, c)), nullptr);
    EXPECT_EQ(scene->m_firstJoint, firstJoint);
    EXPECT_EQ(scene->m_jointCount, 1);
    EXPECT_EQ(scene->GetConstraintList().Count(), cells);
    EXPECT_EQ(scene->GetJointPool().CountUsedBlocks(), jointBlocks);
    EXPECT_EQ(graph->GetJointExclusionSet().Count(), keys);
    // A key left behind would mark b and c as a jointed pair although no joint exists. The equal
    // count above does not show which keys are present.
    EXPECT_FALSE(graph->GetJointExclusionSet().Contains(CPhysContactGraph::MakePairKey(b->m_id, c->m_id)));
    EXPECT_EQ(scene->m_rigidClusterEdgeList.Count(), 0u);

    // A contact allocation that fails half-way takes back what the call made.
    const S_PHYS_CONTACT_DESC descs[2] = {ContactDesc(1), ContactDesc(2)};
    const uint64_t contactsBefore = scene->GetContactConstraintAllocator().CountUsedBlocks();
    std::vector<CPhysContactConstraint*> filler;
    while (CPhysContactConstraint* k = scene->AddContactConstraints(a, c, descs, 1)) filler.push_back(k);
    scene->DestroyConstraints(filler.back(), 1);  // room for exactly one more
    // The first of the two contacts fits and the second does not, so the first has to be destroyed
    // again before null is returned.
    EXPECT_EQ(scene->AddContactConstraints(a, c, descs, 2), nullptr);
    EXPECT_EQ(scene->GetContactConstraintAllocator().CountUsedBlocks(), contactsBefore + filler.size() - 1);
    // filler.back() was destroyed above, so the one before it is now in front. A contact left over
    // from the failed call would stand ahead of it.
    EXPECT_EQ(ConstraintOrder()[0], filler[filler.size() - 2]);
}

}  // namespace
}  // namespace physicstest
