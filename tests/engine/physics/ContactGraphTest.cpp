// The contact graph: pair keys, edge rings at both ends, removal of a body with all
// its edges, the outer-edge walk over a rigid cluster, waking a sleeping group, and
// random churn checked against the invariants after every change.
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "tests/engine/physics/PhysicsSceneTestSupport.h"

namespace physicstest {
namespace {

class ContactGraphTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        scene = MakeScene(12, 4, 8);
        ASSERT_NE(scene, nullptr);
        // The graph belongs to the scene, so the fixture keeps a borrowed pointer and releases
        // nothing.
        graph = scene->GetContactGraph();
    }
    // Every node's ring holds its edge count of edges, each touching the node, and the
    // per-kind counters agree.
    void ExpectRingsMatchCounts() {
        CPhysRefList& nodes = graph->GetNodeList();
        for (PhysCell* c = nodes.First(); c != nodes.End(); c = c->next) {
            auto* node = static_cast<S_PHYS_GRAPH_NODE*>(c->payload);
            int32_t n = 0, contacts = 0, rigid = 0;
            // An edge lies in two rings at once, one for each of its bodies, so the step to the
            // next edge has to say which node's ring is meant. A node without edges has a null
            // firstEdge and must have all counts at 0.
            S_PHYS_GRAPH_EDGE* e = node->firstEdge;
            if (e != nullptr) {
                do {
                    ASSERT_TRUE(e->nodeA == node || e->nodeB == node);
                    // Going forward and then back has to return to the same edge, which catches an
                    // unlink that repaired only one direction.
                    ASSERT_EQ(e->NextAround(node)->PrevAround(node), e);
                    // Each comparison adds 1 or 0, so kinds other than contact and rigid count
                    // only towards the total.
                    contacts += e->kind == kPhysEdgeContact;
                    rigid += e->kind == kPhysEdgeRigid;
                    e = e->NextAround(node);
                    // The bound ends the walk when a damaged ring never comes back to firstEdge,
                    // so the test fails instead of hanging.
                    ASSERT_LE(++n, 1000);
                } while (e != node->firstEdge);
            }
            EXPECT_EQ(n, node->edgeCount);
            EXPECT_EQ(contacts, node->contactEdgeCount);
            EXPECT_EQ(rigid, node->rigidEdgeCount);
        }
    }
    CPhysContactGraph* graph = nullptr;
};

TEST(ContactGraphKeys, PairKeysNeverAlias) {
    struct Case {
        uint32_t a, b;
        uint64_t key;
    };
    // The smaller id goes into the upper 32 bits and the larger into the lower 32, so the order of
    // the arguments does not matter: 0xFFFFFFFF and 1 give 0x00000001FFFFFFFF.
    const Case cases[] = {
        {3, 0x12345, 0x0000000300012345ull},
        {0x12345, 3, 0x0000000300012345ull},
        {0x10003, 0x12345, 0x0001000300012345ull},
        {0, 0, 0},
        {0xFFFFFFFF, 1, 0x00000001FFFFFFFFull},
    };
    for (const Case& c : cases) EXPECT_EQ(CPhysContactGraph::MakePairKey(c.a, c.b), c.key);
    // 3 and 0x10003 differ only above bit 15. A key keeping 16 bits of the smaller id would treat
    // the two pairs as one.
    EXPECT_NE(CPhysContactGraph::MakePairKey(3, 0x12345), CPhysContactGraph::MakePairKey(0x10003, 0x12345));
}

TEST_F(ContactGraphTest, NewEdgesKeepEachEndsFirstEdgeFirst) {
    CPhysEntity* a = AddSphere(scene, 0, 0);
    CPhysEntity* b = AddSphere(scene, 0, 3);
    CPhysEntity* c = AddSphere(scene, 0, 6);
    S_PHYS_GRAPH_EDGE* ab = graph->AddContactEdge(a, b);
    S_PHYS_GRAPH_EDGE* ac = graph->AddContactEdge(a, c);
    // Body a is the second body of the joint here but the first of both contacts, so the ring
    // checks cover both ends of an edge.
    CPhysJointConstraint* joint = scene->AddRigidJoint(JointDesc(c, a));
    ASSERT_TRUE(ab && ac && joint);
    S_PHYS_GRAPH_NODE* na = a->m_graphNode;
    EXPECT_EQ(na->firstEdge, ab);
    // A new edge is linked in at the end of the ring, just before firstEdge: ab, ac, joint, then
    // ab again.
    EXPECT_EQ(ab->NextAround(na), ac);
    EXPECT_EQ(ac->NextAround(na), joint->m_graphLink);
    EXPECT_EQ(joint->m_graphLink->NextAround(na), ab);
    EXPECT_EQ(na->edgeCount, 3);
    EXPECT_EQ(na->contactEdgeCount, 2);
    EXPECT_EQ(na->rigidEdgeCount, 1);
    // Contacts do not count as joints, so three edges give a joint count of 1.
    EXPECT_EQ(a->GetJointCount(), 1);
    EXPECT_TRUE(a->HasRigidJoints());
    EXPECT_FALSE(a->HasOtherJoints());
    EXPECT_EQ(graph->FindContactEdge(c, a), ac);
    // New edges go to the front of the edge list.
    EXPECT_EQ(graph->GetEdgeList().First()->payload, joint->m_graphLink);
    // A rigid joint's edge is listed a second time, in the scene's own list for clusters, and has
    // to be taken out of both when it goes.
    EXPECT_EQ(scene->m_rigidClusterEdgeList.Count(), 1u);
    ExpectRingsMatchCounts();
}

TEST_F(ContactGraphTest, RemovingABodyTakesEveryEdgeAndKeySoThePairCanBeJointedAgain) {
    CPhysEntity* a = AddSphere(scene, 0, 0);
    CPhysEntity* b = AddSphere(scene, 0, 3);
    CPhysEntity* c = AddSphere(scene, 0, 6);
    ASSERT_NE(scene->AddBallJointShort(S_PHYS_BALL_JOINT_SHORT_DESC{JointDesc(a, b), 0, 0, {}, {}, 0}), nullptr);
    ASSERT_NE(scene->AddRigidJoint(JointDesc(b, c)), nullptr);
    // A contact edge may exist beside a joint for the same pair, so b now has three edges: two
    // joints and one contact.
    ASSERT_NE(graph->AddContactEdge(b, c), nullptr);
    const uint64_t bc = CPhysContactGraph::MakePairKey(b->m_id, c->m_id);
    EXPECT_TRUE(graph->GetJointExclusionSet().Contains(bc));
    PhysCell* next = nullptr;
    // One call has to undo everything that hangs on b: its edges in the rings of a and c, the keys
    // of its joints, the joint count and the cluster edge entry. The checks below take these one
    // by one.
    scene->RemoveEntity(&next, b);
    EXPECT_EQ(graph->GetEdgeList().Count(), 0u);
    EXPECT_EQ(graph->GetJointExclusionSet().Count(), 0u);
    EXPECT_EQ(scene->m_jointCount, 0);
    EXPECT_EQ(scene->m_rigidClusterEdgeList.Count(), 0u);
    EXPECT_EQ(a->m_graphNode->edgeCount, 0);
    EXPECT_EQ(c->m_graphNode->edgeCount, 0);
    // The edge list being empty is not enough; the blocks must also be back in the pool.
    EXPECT_EQ(scene->GetGraphEdgePool().CountUsedBlocks(), 0u);
    EXPECT_NE(scene->AddFreeJoint(JointDesc(a, c)), nullptr);
    ExpectRingsMatchCounts();
}

TEST_F(ContactGraphTest, OuterEdgeWalkCoversTheWholeRigidCluster) {
    // The bodies stand 3 apart. Rigid joints tie 0, 1 and 2 into a chain, while 3 and 4 stay free
    // to act as outside partners.
    CPhysEntity* body[5];
    for (int i = 0; i < 5; ++i) body[i] = AddSphere(scene, 0, float(3 * i));
    ASSERT_NE(scene->AddRigidJoint(JointDesc(body[0], body[1])), nullptr);
    ASSERT_NE(scene->AddRigidJoint(JointDesc(body[1], body[2])), nullptr);
    // A cluster of bodies 0, 1, 2, laid out as the cluster build would.
    S_PHYS_RIGID_CLUSTER record{};
    CPhysClusterList::Element* cluster = scene->m_rigidClusterRangeArray.PushBack(record);
    for (int i = 0; i < 3; ++i) {
        S_PHYS_GRAPH_NODE* node = body[i]->m_graphNode;
        // The nodes of a cluster form one unbroken run in the node list. The cluster stores only
        // its first cell, last cell and count, so the push order here is also the order of the
        // walk.
        node->clusterNodeCell = scene->m_rigidClusterNodeList.PushBack(node);
        node->rigidCluster = cluster;
        if (i == 0) cluster->payload.firstNodeCell = node->clusterNodeCell;
        cluster->payload.lastNodeCell = node->clusterNodeCell;
    }
    cluster->payload.nodeCount = 3;

    // The cursor goes in and comes out: it names the cluster by one of its nodes and is moved to
    // the node at whose ring the edge was found.
    S_PHYS_GRAPH_NODE* cursor = body[0]->m_graphNode;
    EXPECT_EQ(graph->FirstOuterEdge(&cursor), nullptr);  // only rigid edges so far
    S_PHYS_GRAPH_EDGE* c23 = graph->AddContactEdge(body[2], body[3]);
    cursor = body[0]->m_graphNode;
    // Body 0 has no outer edge, so the search moves along the cluster to body 2 and leaves the
    // cursor there, ready for NextOuterEdge.
    EXPECT_EQ(graph->FirstOuterEdge(&cursor), c23);
    EXPECT_EQ(cursor, body[2]->m_graphNode);
    // With a second outer edge on body 0 the walk visits both and comes back round.
    S_PHYS_GRAPH_EDGE* c04 = graph->AddContactEdge(body[0], body[4]);
    cursor = body[1]->m_graphNode;
    S_PHYS_GRAPH_EDGE* start = graph->FirstOuterEdge(&cursor);
    // The cursor was set to body 1, yet the answer is the edge of body 0 and not c23 of body 2, so
    // the search does not simply run forward from the cursor.
    EXPECT_EQ(start, c04);
    std::vector<S_PHYS_GRAPH_EDGE*> seen{start};
    // The walk is a ring and has no end marker, so the loop stops on meeting the starting edge
    // again. The size limit only guards against a walk that never returns.
    for (S_PHYS_GRAPH_EDGE* e = graph->NextOuterEdge(&cursor, start); e != start && seen.size() < 10;
         e = graph->NextOuterEdge(&cursor, e))
        seen.push_back(e);
    EXPECT_EQ(seen, (std::vector<S_PHYS_GRAPH_EDGE*>{c04, c23}));

    // Removing a rigid edge of the cluster dissolves it.
    scene->RemoveJointEdge(static_cast<CPhysJointConstraint*>(body[0]->m_graphNode->firstEdge->constraint));
    EXPECT_EQ(body[1]->m_graphNode->rigidCluster, cluster);  // kept: the edge carried no cluster
    // With edge 0-1 gone, the first edge of body 1 is the one to body 2. Setting its cluster by
    // hand makes it count as part of the cluster, so removing it dissolves the whole cluster.
    body[1]->m_graphNode->firstEdge->rigidCluster = cluster;
    scene->RemoveJointEdge(static_cast<CPhysJointConstraint*>(body[1]->m_graphNode->firstEdge->constraint));
    EXPECT_EQ(body[1]->m_graphNode->rigidCluster, nullptr);
    EXPECT_EQ(scene->m_rigidClusterRangeArray.Count(), 0u);
    EXPECT_EQ(scene->m_rigidClusterNodeList.Count(), 0u);
}

TEST_F(ContactGraphTest, WakingAGroupMovesItsBlocksToTheFrontAndAJointWakesIt) {
    CPhysEntity* a = AddSphere(scene, 0, 0);
    CPhysEntity* b = AddSphere(scene, 0, 3);
    CPhysEntity* awake = AddSphere(scene, 0, 6);
    S_PHYS_GRAPH_EDGE* edge = graph->AddContactEdge(a, b);
    ASSERT_NE(edge, nullptr);
    // This edge joins the awake body to one that is about to be frozen. It is left out of the
    // group below, so it stays enabled in front of the disabled one.
    ASSERT_NE(graph->AddContactEdge(awake, b), nullptr);
    // Put a and b to sleep by hand: their cells behind the active ones.
    CPhysRefList& nodes = graph->GetNodeList();
    CPhysRefList& edges = graph->GetEdgeList();
    // Moving a and then b to the end puts them side by side in that order. The group relies on
    // this, since it records only a first cell and a count.
    nodes.MoveBefore(nodes.End(), a->m_graphNode->nodeCell);
    nodes.MoveBefore(nodes.End(), b->m_graphNode->nodeCell);
    edges.MoveBefore(edges.End(), edge->edgeCell);
    S_PHYS_SLEEPING_GROUP group{};
    group.asleep = 1;
    group.graph = graph;
    group.firstNodeCell = a->m_graphNode->nodeCell;
    group.nodeCount = 2;
    group.firstEdgeCell = edge->edgeCell;
    group.edgeCount = 1;
    auto* element = graph->GetSleepingGroupPool().PushBack(group);
    // The links must point at the copy held by the pool, because the wake-up works on that one and
    // removes it. The local record is only a template.
    S_PHYS_SLEEPING_GROUP* g = &element->payload;
    for (S_PHYS_GRAPH_NODE* n : {a->m_graphNode, b->m_graphNode}) {
        n->frozen = 1;
        n->sleepingGroup = g;
    }
    // Disabling the edge and naming its group mirrors what was done to the nodes, so that waking
    // has both to undo.
    edge->disabled = 1;
    edge->sleepingGroup = g;
    a->GetMotion()->m_lowEnergySteps = 6;
    EXPECT_TRUE(a->IsSleeping());
    // Cleared so that the 1 checked below can only have been set by the joint call.
    scene->m_topologyChanged = 0;

    // A joint into a frozen node wakes its group first.
    ASSERT_NE(scene->AddFreeJoint(JointDesc(awake, a)), nullptr);
    EXPECT_FALSE(a->IsSleeping());
    EXPECT_EQ(b->m_graphNode->sleepingGroup, nullptr);
    EXPECT_EQ(edge->disabled, 0);
    EXPECT_EQ(a->GetMotion()->m_lowEnergySteps, 0);
    EXPECT_EQ(scene->m_topologyChanged, 1);
    // The woken nodes move in front of the awake body and keep their order, a then b, so active
    // nodes again come before any frozen ones.
    EXPECT_EQ(nodes.First(), a->m_graphNode->nodeCell);
    EXPECT_EQ(nodes.First()->next, b->m_graphNode->nodeCell);
    // The group's record is gone from the pool, so g must not be used from here on.
    EXPECT_EQ(graph->GetSleepingGroupPool().Count(), 0u);
    // Every enabled edge lies in front of every disabled one (none left).
    for (PhysCell* c = edges.First(); c != edges.End(); c = c->next)
        EXPECT_EQ(static_cast<S_PHYS_GRAPH_EDGE*>(c->payload)->disabled, 0);
}

TEST_F(ContactGraphTest, RandomChurnKeepsRingsKeysAndPools) {
    // A fixed seed gives the same stream of random numbers on every run.
    std::mt19937 rng(5);
    std::vector<CPhysEntity*> bodies;
    // This map is the model the scene is compared with: every live joint together with the key its
    // pair should have in the exclusion set.
    std::map<CPhysJointConstraint*, uint64_t> joints;
    for (int step = 0; step < 600; ++step) {
        const int op = int(rng() % 6);
        // Fewer than three bodies forces an add, so the other branches can always pick one.
        // AddSphere may return null, and then the model stays as it is.
        if (op == 0 || bodies.size() < 3) {
            if (CPhysEntity* b = AddSphere(scene, rng() % 4 == 0 ? 1 : 0, float(step))) bodies.push_back(b);
        } else if (op == 1) {
            // The model has to forget the joints before the body is removed, because the loop
            // reads both bodies through joint pointers that the removal makes invalid.
            const size_t i = rng() % bodies.size();
            // The joints of the body go with it.
            for (auto it = joints.begin(); it != joints.end();)
                it = (it->first->m_bodyA == bodies[i] || it->first->m_bodyB == bodies[i]) ? joints.erase(it) : ++it;
            scene->RemoveEntity(nullptr, bodies[i]);
            bodies.erase(bodies.begin() + long(i));
        } else if (op == 2) {
            CPhysEntity* a = bodies[rng() % bodies.size()];
            CPhysEntity* b = bodies[rng() % bodies.size()];
            S_PHYS_JOINT_DESC desc = JointDesc(a, b);
            // The two picks may be the same body or a pair that already has a joint. The model
            // records only a joint that was really made, so a refused request must leave the scene
            // unchanged.
            CPhysJointConstraint* j = rng() % 2 ? scene->AddRigidJoint(desc) : scene->AddFreeJoint(desc);
            if (j != nullptr) joints[j] = CPhysContactGraph::MakePairKey(a->m_id, b->m_id);
        } else if (op == 3 && !joints.empty()) {
            auto it = joints.begin();
            std::advance(it, long(rng() % joints.size()));
            scene->RemoveJointEdge(it->first);
            joints.erase(it);
        } else if (op == 4) {
            // The result is not kept, since contacts are not part of the model; the ring and pool
            // checks cover them.
            graph->AddContactEdge(bodies[rng() % bodies.size()], bodies[rng() % bodies.size()]);
        } else if (graph->GetEdgeList().Count() > 0) {
            // Op 5 comes here, and so does op 3 when no joint is left.
            PhysCell* cell = graph->GetEdgeList().First();
            // k is below the number of edges, so the steps from the first cell never reach the end
            // marker. A joint edge picked this way is left alone, because the model would not
            // learn of its removal.
            for (uint32_t k = rng() % uint32_t(graph->GetEdgeList().Count()); k > 0; --k) cell = cell->next;
            if (static_cast<S_PHYS_GRAPH_EDGE*>(cell->payload)->kind == kPhysEdgeContact)
                graph->RemoveEdge(nullptr, cell, true, true);
        }
        ExpectRingsMatchCounts();
        ASSERT_EQ(uint64_t(scene->m_jointCount), joints.size());
        CPhysKeySet& keys = graph->GetJointExclusionSet();
        // Two joints on the same pair would share one key and make the set smaller than the model,
        // so this also shows that a second joint on a pair is refused.
        ASSERT_EQ(keys.Count(), joints.size());
        for (const auto& [joint, key] : joints) ASSERT_TRUE(keys.Contains(key));
        ASSERT_EQ(scene->GetJointPool().CountUsedBlocks(), joints.size());
        // Comparing used blocks with list entries after each step catches an edge unlinked but not
        // freed, or freed but still listed, at the step where it happens.
        ASSERT_EQ(scene->GetGraphEdgePool().CountUsedBlocks(), graph->GetEdgeList().Count());
        ASSERT_EQ(scene->GetGraphNodeAllocator().CountUsedBlocks(), graph->GetNodeList().Count());
        ASSERT_EQ(scene->GetEntityPool().CountUsedBlocks(), bodies.size());
    }
    // Reset runs with whatever the churn left behind and has to give back every block without the
    // bodies being removed one by one.
    scene->Reset();
    EXPECT_EQ(scene->GetGraphEdgePool().CountUsedBlocks(), 0u);
    EXPECT_EQ(scene->GetGraphNodeAllocator().CountUsedBlocks(), 0u);
    EXPECT_EQ(scene->GetJointPool().CountUsedBlocks(), 0u);
}

}  // namespace
}  // namespace physicstest

namespace physicstest {
namespace {

TEST_F(ContactGraphTest, ClusterContactsThatCanNoLongerActAreRemoved) {
    CPhysEntity* anchored = AddSphere(scene, 0, 0);
    CPhysEntity* mate = AddSphere(scene, 0, 3);
    CPhysEntity* kinematic = AddSphere(scene, 0, 6);
    CPhysEntity* loose = AddSphere(scene, 0, 9);
    CPhysEntity* still = AddSphere(scene, 1, 12);
    // The partners differ in how they can respond: one is kinematic, one is loose, and still is
    // made with the other sphere type. The anchored flag is set on one body of the cluster only.
    kinematic->SetKinematic(1);
    anchored->SetClusterAnchored(1);
    S_PHYS_RIGID_CLUSTER record{};
    CPhysClusterList::Element* cluster = scene->m_rigidClusterRangeArray.PushBack(record);
    for (CPhysEntity* b : {anchored, mate}) {
        b->m_graphNode->clusterNodeCell = scene->m_rigidClusterNodeList.PushBack(b->m_graphNode);
        b->m_graphNode->rigidCluster = cluster;
    }
    cluster->payload.firstNodeCell = anchored->m_graphNode->clusterNodeCell;
    // The mate was pushed last, so the list's last cell is the end of this two-node cluster.
    cluster->payload.lastNodeCell = scene->m_rigidClusterNodeList.Last();
    cluster->payload.nodeCount = 2;
    S_PHYS_GRAPH_EDGE* inside = graph->AddContactEdge(anchored, mate);
    // Here the cluster body is the second argument and below it is the first, so the clean-up has
    // to recognise it at either end.
    S_PHYS_GRAPH_EDGE* toKinematic = graph->AddContactEdge(kinematic, anchored);
    S_PHYS_GRAPH_EDGE* toStatic = graph->AddContactEdge(anchored, still);
    S_PHYS_GRAPH_EDGE* toLoose = graph->AddContactEdge(anchored, loose);
    S_PHYS_GRAPH_EDGE* mateLoose = graph->AddContactEdge(mate, loose);
    ASSERT_TRUE(inside && toKinematic && toStatic && toLoose && mateLoose);
    // Three contacts go: the one inside the cluster, and those from the anchored body to the
    // kinematic and the static one, where neither side can give way. The two with the loose body
    // stay, because it can still be pushed.
    scene->RemoveClusterContacts();
    EXPECT_EQ(graph->FindContactEdge(anchored, mate), nullptr);
    EXPECT_EQ(graph->FindContactEdge(anchored, kinematic), nullptr);
    EXPECT_EQ(graph->FindContactEdge(anchored, still), nullptr);
    // Comparing with the pointers from before shows that the surviving edges were left in place
    // and not removed and made again.
    EXPECT_EQ(graph->FindContactEdge(anchored, loose), toLoose);
    EXPECT_EQ(graph->FindContactEdge(loose, mate), mateLoose);
    // The anchored body had four contacts and keeps only the one to the loose body.
    EXPECT_EQ(anchored->m_graphNode->edgeCount, 1);
    ExpectRingsMatchCounts();
}

}  // namespace
}  // namespace physicstest
