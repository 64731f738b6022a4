// The passes of phase 1 on hand-built graphs: islands, rigid clusters and their
// composite bodies, stack levels, joint groups, rigid groups, loads and sleeping.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/physics/SolverIsland.h"
#include "platform/DebugOutput.h"
#include "tests/engine/physics/PhysicsSceneTestSupport.h"

namespace physicstest {
namespace {

class StepGraphTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        scene = MakeScene(170, 8, 16);
        ASSERT_NE(scene, nullptr);
        graph = scene->GetContactGraph();
        ground = AddSphere(scene, 1, -100);
        ASSERT_NE(ground, nullptr);
    }
    CPhysEntity* Dynamic(float x = 0) {
        CPhysEntity* body = AddSphere(scene, 0, x);
        EXPECT_NE(body, nullptr);
        return body;
    }
    void Touch(CPhysEntity* a, CPhysEntity* b) { ASSERT_NE(graph->AddContactEdge(a, b), nullptr); }
    CPhysJointConstraint* Rigid(CPhysEntity* a, CPhysEntity* b, uint8_t breakable = 0) {
        S_PHYS_JOINT_DESC desc = JointDesc(a, b);
        desc.breakable = breakable;
        CPhysJointConstraint* joint = scene->AddRigidJoint(desc);
        EXPECT_NE(joint, nullptr);
        return joint;
    }
    static void Rest(CPhysEntity* body, uint8_t low = 6, uint8_t rising = 0) {
        body->GetMotion()->m_lowEnergySteps = low;
        body->GetMotion()->m_risingEnergySteps = rising;
    }
    std::vector<CPhysEntity*> ClusterMembers(const S_PHYS_RIGID_CLUSTER& cluster) {
        std::vector<CPhysEntity*> out;
        for (PhysCell* c = cluster.firstNodeCell; c != nullptr; c = c->next) {
            out.push_back(static_cast<S_PHYS_GRAPH_NODE*>(c->payload)->body);
            if (c == cluster.lastNodeCell) break;
        }
        return out;
    }
    // Three bodies joined in a row by two rigid joints, clusters built.
    void BuiltChain(CPhysEntity** a, CPhysEntity** b, CPhysEntity** c) {
        *a = Dynamic(0);
        *b = Dynamic(2);
        *c = Dynamic(4);
        Rigid(*a, *b);
        Rigid(*b, *c);
        ASSERT_TRUE(Build());
    }
    bool Build() {
        if (!graph->BuildRigidClusters()) return false;
        scene->UpdateRigidClusterBodies();
        return true;
    }
    CPhysContactGraph* graph = nullptr;
    CPhysEntity* ground = nullptr;
};

TEST_F(StepGraphTest, IslandsPackComponentsUpToAHundredNodes) {
    // Four stacks of 40 on one ground: the first three share an island (81 nodes when
    // the third starts), the fourth starts another; the ground is in both.
    for (int s = 0; s < 4; ++s) {
        CPhysEntity* below = ground;
        for (int i = 0; i < 40; ++i) {
            CPhysEntity* box = Dynamic();
            Touch(below, box);
            below = box;
        }
    }
    ASSERT_TRUE(graph->BuildIslands());
    ASSERT_EQ(graph->GetIslandCount(), 2);
    EXPECT_EQ(graph->GetIsland(0)->m_nodes.Count(), 121u);
    EXPECT_EQ(graph->GetIsland(1)->m_nodes.Count(), 41u);
    EXPECT_EQ(graph->GetIsland(0)->m_links.Count(), 120u);
    for (int i = 0; i < 2; ++i) {
        int grounds = 0;
        for (uint64_t n = 0; n < graph->GetIsland(i)->m_nodes.Count(); ++n)
            grounds += graph->GetIsland(i)->m_nodes[n]->body == ground;
        EXPECT_EQ(grounds, 1) << i;
    }
    // A rebuild starts over rather than stacking on the last one.
    ASSERT_TRUE(graph->BuildIslands());
    EXPECT_EQ(graph->GetIslandCount(), 2);
}

// A record is full at 101 bodies: a component found while it holds 100 still joins it,
// one found while it holds 101 starts the next record.
TEST_F(StepGraphTest, AnIslandRecordIsFullAtAHundredAndOneBodies) {
    struct Case {
        int chain;
        int islands;
    };
    for (const Case& c : {Case{100, 1}, Case{101, 2}}) {
        SCOPED_TRACE(c.chain);
        // The walk seeds from the newest node: the chain is made last so it is found first.
        CPhysEntity* x = Dynamic();
        CPhysEntity* y = Dynamic();
        Touch(x, y);
        std::vector<CPhysEntity*> chain;
        for (int i = 0; i < c.chain; ++i) {
            chain.push_back(Dynamic());
            if (i > 0) Touch(chain[uint64_t(i) - 1], chain.back());
        }
        ASSERT_TRUE(graph->BuildIslands());
        ASSERT_EQ(graph->GetIslandCount(), c.islands);
        EXPECT_EQ(graph->GetIsland(0)->m_nodes.Count(), uint64_t(c.chain + (c.islands == 1 ? 2 : 0)));
        // The pair lies in the last record either way.
        const CPhysIsland* last = graph->GetIsland(c.islands - 1);
        int pairMembers = 0;
        for (uint64_t n = 0; n < last->m_nodes.Count(); ++n)
            pairMembers += last->m_nodes[n]->body == x || last->m_nodes[n]->body == y;
        EXPECT_EQ(pairMembers, 2);
        for (CPhysEntity* body : chain) scene->RemoveEntity(nullptr, body);
        scene->RemoveEntity(nullptr, x);
        scene->RemoveEntity(nullptr, y);
    }
}

std::string DumpOf(CPhysContactGraph* graph) {
    std::string text;
    plat::SetDebugSink([](const char* line, void* out) { static_cast<std::string*>(out)->append(line); }, &text);
    graph->DumpOpenEdges();
    plat::SetDebugSink(nullptr, nullptr);
    return text;
}

std::string EdgeLine(const CPhysEntity* ra, char ka, const CPhysEntity* a, char la, const CPhysEntity* rb, char kb,
                     const CPhysEntity* b, char lb) {
    char line[96];
    std::snprintf(line, sizeof line, "EDGE = (%u%c[%u%c], %u%c[%u%c])\n", ra->m_id, ka, a->m_id, la, rb->m_id, kb,
                  b->m_id, lb);
    return line;
}

// The dump lists the links still open for the block solver (newest first, as the link
// list holds them): not rigid, not taken, first end dynamic; each end as its
// representative and itself, the end with the smaller representative index first.
TEST_F(StepGraphTest, OpenEdgeDump) {
    EXPECT_EQ(DumpOf(graph), "Rest DOC = 0\n\n");

    CPhysEntity* low = Dynamic();
    CPhysEntity* rep = Dynamic();
    CPhysEntity* member = Dynamic();
    CPhysEntity* a = Dynamic();
    CPhysEntity* b = Dynamic();
    CPhysEntity* kinematic = Dynamic();
    kinematic->m_kinematic = 1;
    Touch(a, ground);                 // printed, the ground first
    Touch(ground, b);                 // first end static: left out
    Touch(a, b);                      // taken: left out
    static_cast<S_PHYS_GRAPH_EDGE*>(graph->GetEdgeList().First()->payload)->taken = 1;
    Rigid(a, low);                    // rigid: left out
    Touch(b, kinematic);              // printed with a "k"
    member->m_graphNode->clusterRepresentative = rep->m_graphNode;
    Touch(member, low);               // printed: low's index is below rep's
    ASSERT_LT(low->m_id, rep->m_id);
    ASSERT_LT(ground->m_id, a->m_id);

    const std::string expected = EdgeLine(low, 'd', low, 'd', rep, 'd', member, 'd') +
                                 EdgeLine(b, 'd', b, 'd', kinematic, 'k', kinematic, 'k') +
                                 EdgeLine(ground, 'k', ground, 'k', a, 'd', a, 'd') + "Rest DOC = 0\n\n";
    EXPECT_EQ(DumpOf(graph), expected);
    member->m_graphNode->clusterRepresentative = nullptr;
}

TEST_F(StepGraphTest, IslandRestFlagAndFrozenNodes) {
    CPhysEntity* a = Dynamic();
    CPhysEntity* b = Dynamic();
    Touch(ground, a);
    Touch(ground, b);
    Rest(a);
    Rest(b);
    ASSERT_TRUE(graph->BuildIslands());
    ASSERT_EQ(graph->GetIslandCount(), 1);
    EXPECT_EQ(graph->GetIsland(0)->m_nodes.Count(), 3u);  // two components, the ground once
    EXPECT_EQ(graph->GetIsland(0)->m_atRest, 1);

    Rest(b, 5);
    ASSERT_TRUE(graph->BuildIslands());
    EXPECT_EQ(graph->GetIsland(0)->m_atRest, 0);
    Rest(b, 6, 6);
    ASSERT_TRUE(graph->BuildIslands());
    EXPECT_EQ(graph->GetIsland(0)->m_atRest, 0);

    // A frozen body behind a disabled edge stays out of the awake body's island.
    CPhysEntity* sleeper = Dynamic();
    S_PHYS_GRAPH_EDGE* edge = graph->AddContactEdge(a, sleeper);
    ASSERT_NE(edge, nullptr);
    edge->disabled = 1;
    sleeper->m_graphNode->frozen = 1;
    ASSERT_TRUE(graph->BuildIslands());
    for (int i = 0; i < graph->GetIslandCount(); ++i)
        for (uint64_t n = 0; n < graph->GetIsland(i)->m_nodes.Count(); ++n)
            EXPECT_NE(graph->GetIsland(i)->m_nodes[n]->body, sleeper);
    EXPECT_EQ(sleeper->m_graphNode->islandIndex, -1);
}

TEST_F(StepGraphTest, IslandBuildFailureKeepsWhatWasMade) {
    for (int i = 0; i < 3; ++i) Touch(ground, Dynamic());
    sceneHeap.RefuseAfter(0);
    EXPECT_FALSE(graph->BuildIslands());
    sceneHeap.RefuseAfter(-1);
    EXPECT_TRUE(graph->BuildIslands());
}

TEST_F(StepGraphTest, RigidChainFormsOneClusterAndAStaticJointAnchorsIt) {
    CPhysEntity *a, *b, *c;
    BuiltChain(&a, &b, &c);
    ASSERT_EQ(scene->m_rigidClusterRangeArray.Count(), 1u);
    const S_PHYS_RIGID_CLUSTER& cluster = scene->m_rigidClusterRangeArray.First()->payload;
    const std::vector<CPhysEntity*> members = ClusterMembers(cluster);
    ASSERT_EQ(members.size(), 3u);
    // The newest rigid edge waits first; its end A starts the walk.
    EXPECT_EQ(members[0], b);
    EXPECT_EQ(cluster.anchored, 0);
    EXPECT_EQ(b->m_clusterMember, 0);
    EXPECT_EQ(a->m_clusterMember, 1);
    EXPECT_EQ(a->m_graphNode->clusterRepresentative, b->m_graphNode);
    for (CPhysEntity* m : members) EXPECT_EQ(m->m_poseDirty, 1);
    EXPECT_FLOAT_EQ(a->GetMotion()->m_mass, 3.0f);

    // A force on one member is seen, summed, by all.
    a->GetMotion()->m_linearImpulse = Vector4{1, 0, 0, 0};
    c->GetMotion()->m_linearImpulse = Vector4{0, 2, 0, 0};
    scene->ShareRigidClusterForces();
    for (CPhysEntity* m : members) {
        EXPECT_FLOAT_EQ(m->GetMotion()->m_linearImpulse.x, 1.0f);
        EXPECT_FLOAT_EQ(m->GetMotion()->m_linearImpulse.y, 2.0f);
    }

    // Joining a static body anchors the whole cluster; members get their own values
    // back and their forces are cleared.
    scene->m_contactGraph->DissolveRigidCluster(scene->m_rigidClusterRangeArray.First());
    Rigid(c, ground);
    ASSERT_TRUE(Build());
    ASSERT_EQ(scene->m_rigidClusterRangeArray.Count(), 1u);
    EXPECT_EQ(scene->m_rigidClusterRangeArray.First()->payload.anchored, 1);
    for (CPhysEntity* m : {a, b, c}) {
        EXPECT_EQ(m->m_clusterAnchored, 1);
        EXPECT_EQ(m->m_poseDirty, 0);
        EXPECT_FLOAT_EQ(m->GetMotion()->m_mass, 1.0f);
    }
    a->GetMotion()->m_linearImpulse = Vector4{5, 0, 0, 0};
    scene->ShareRigidClusterForces();
    EXPECT_FLOAT_EQ(a->GetMotion()->m_linearImpulse.x, 0.0f);
}

TEST_F(StepGraphTest, RemovingAnEndBodyLeavesAClusterOfTwo) {
    CPhysEntity *a, *b, *c;
    BuiltChain(&a, &b, &c);
    scene->RemoveEntity(nullptr, c);
    EXPECT_EQ(scene->m_rigidClusterRangeArray.Count(), 0u);
    EXPECT_EQ(scene->m_rigidClusterNodeList.Count(), 0u);
    EXPECT_EQ(scene->m_rigidClusterEdgeList.Count(), 1u);
    EXPECT_EQ(scene->m_clustersDirty, 1);
    EXPECT_EQ(a->m_poseDirty, 0);
    ASSERT_TRUE(Build());
    ASSERT_EQ(scene->m_rigidClusterRangeArray.Count(), 1u);
    EXPECT_EQ(ClusterMembers(scene->m_rigidClusterRangeArray.First()->payload).size(), 2u);
    // A second build in the same step leaves the built cluster as it is.
    ASSERT_TRUE(Build());
    EXPECT_EQ(scene->m_rigidClusterRangeArray.Count(), 1u);
    EXPECT_EQ(scene->m_rigidClusterNodeList.Count(), 2u);
}

TEST_F(StepGraphTest, JoiningABuiltClusterRebuildsItWhole) {
    CPhysEntity* a = Dynamic(0);
    CPhysEntity* b = Dynamic(2);
    CPhysEntity* c = Dynamic(4);
    Rigid(a, b);
    ASSERT_TRUE(Build());
    Rigid(b, c);
    ASSERT_TRUE(Build());
    ASSERT_EQ(scene->m_rigidClusterRangeArray.Count(), 1u);
    EXPECT_EQ(scene->m_rigidClusterNodeList.Count(), 3u);
    EXPECT_FLOAT_EQ(c->GetMotion()->m_mass, 3.0f);
}

TEST_F(StepGraphTest, ClusterBuildReportsExhaustedMemory) {
    Rigid(Dynamic(0), Dynamic(2));
    sceneHeap.RefuseAfter(0);
    EXPECT_FALSE(graph->BuildRigidClusters());
    sceneHeap.RefuseAfter(-1);
    EXPECT_TRUE(graph->BuildRigidClusters());
    EXPECT_EQ(scene->m_rigidClusterRangeArray.Count(), 1u);
}

TEST_F(StepGraphTest, CompositeOfTwoEqualBodies) {
    // Two unit bodies 2 apart along x: mass 2, centre in the middle, inertia about it
    // (1 + 1, 1 + 1 + 2 x 1, 1 + 1 + 2 x 1) = (2, 4, 4), which conditioning keeps.
    CPhysEntity* a = Dynamic(0);
    CPhysEntity* b = Dynamic(2);
    a->m_angularVelocity = Vector4{0, 0, 1, 0};
    a->UpdateAngularMomentum();
    b->m_angularVelocity = Vector4{0, 0, 1, 0};
    b->UpdateAngularMomentum();
    a->m_linearVelocity = Vector4{0, -1, 0, 0};
    b->m_linearVelocity = Vector4{0, 1, 0, 0};
    CPhysEntity* members[2] = {a, b};
    scene->ComputeCompositeMotion(members, 2);
    for (CPhysEntity* m : members) {
        const S_PHYS_MOTION& s = *m->GetMotion();
        EXPECT_FLOAT_EQ(s.m_mass, 2.0f);
        EXPECT_NEAR(s.m_centreOfMass.x, 1.0f, 1e-6f);
        EXPECT_NEAR(s.m_inertia.x, 2.0f, 1e-4f);
        EXPECT_NEAR(s.m_inertia.y, 4.0f, 1e-4f);
        EXPECT_NEAR(s.m_inertia.z, 4.0f, 1e-4f);
        EXPECT_NEAR(m->m_linearVelocity.y, 0.0f, 1e-6f);
        // L = 1 + 1 (own spins) + d x p twice: (-1, 0, 0) x (0, -1, 0) + (1, 0, 0) x (0, 1, 0) = 2 z.
        EXPECT_NEAR(s.m_angularMomentum.z, 4.0f, 1e-4f);
        EXPECT_EQ(m->m_poseDirty, 1);
    }
    EXPECT_NEAR(a->m_localPosition.x, -1.0f, 1e-5f);
    EXPECT_NEAR(b->m_localPosition.x, 1.0f, 1e-5f);

    // Leaving without motion restores the member; while the composite spins at 1 about
    // z, a member leaving gets the velocity of its own centre: V + w x (c1 - c0).
    a->m_angularVelocity = Vector4{0, 0, 1, 0};
    a->m_linearVelocity = Vector4{0, 0, 0, 0};
    a->LeaveComposite();
    EXPECT_EQ(a->m_poseDirty, 0);
    EXPECT_NEAR(a->GetMotion()->m_centreOfMass.x, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(a->GetMotion()->m_mass, 1.0f);
    EXPECT_FLOAT_EQ(a->GetMotion()->m_inertia.z, 1.0f);
    EXPECT_NEAR(a->m_localPosition.x, 0.0f, 1e-6f);
    EXPECT_NEAR(a->m_linearVelocity.y, -1.0f, 1e-5f);  // (0,0,1) x (-1,0,0) = (0,-1,0)
    EXPECT_NEAR(a->GetMotion()->m_rotation.w, 1.0f, 1e-6f);
}

TEST_F(StepGraphTest, StackLevelsCountUpFromTheGround) {
    CPhysEntity* low = Dynamic();
    CPhysEntity* high = Dynamic();
    CPhysEntity* floating = Dynamic();
    Touch(ground, low);
    Touch(low, high);
    // A free cluster stands at one level, that of its first member reached.
    CPhysEntity* c1 = Dynamic(10);
    CPhysEntity* c2 = Dynamic(12);
    CPhysEntity* c3 = Dynamic(14);
    Rigid(c1, c2);
    Rigid(c2, c3);
    Touch(ground, c1);
    Touch(high, c3);
    ASSERT_TRUE(Build());
    graph->PrepareStackLevels();
    EXPECT_EQ(graph->GetStackSeedCount(), 1);
    uint32_t highest = 0;
    ASSERT_TRUE(graph->ComputeStackLevels(&highest));
    EXPECT_EQ(ground->m_stackLevel, 0);
    EXPECT_EQ(low->m_stackLevel, 1);
    EXPECT_EQ(high->m_stackLevel, 2);
    EXPECT_EQ(floating->m_stackLevel, 0x7FFF);
    for (CPhysEntity* m : {c1, c2, c3}) EXPECT_EQ(m->m_stackLevel, 1);
    EXPECT_EQ(highest, 2u);
}

TEST_F(StepGraphTest, JointGroupsGrowFromFreeJointsOnly) {
    CPhysEntity* a = Dynamic();
    CPhysEntity* b = Dynamic();
    CPhysEntity* c = Dynamic();
    CPhysEntity* d = Dynamic();
    CPhysEntity* e = Dynamic();
    S_PHYS_HINGE_JOINT_SHORT_DESC hinge{};
    hinge.head = JointDesc(a, b);
    ASSERT_NE(scene->AddHingeJointShort(hinge), nullptr);
    ASSERT_NE(scene->AddFreeJoint(JointDesc(c, d)), nullptr);
    hinge.head = JointDesc(d, e);
    ASSERT_NE(scene->AddHingeJointShort(hinge), nullptr);
    Touch(b, c);  // contacts never join groups
    ASSERT_TRUE(graph->AssignJointGroups());
    EXPECT_NE(a->m_graphNode->jointGroup, b->m_graphNode->jointGroup);
    EXPECT_GE(a->m_graphNode->jointGroup, 0);
    EXPECT_EQ(c->m_graphNode->jointGroup, d->m_graphNode->jointGroup);
    EXPECT_EQ(d->m_graphNode->jointGroup, e->m_graphNode->jointGroup);
    EXPECT_NE(b->m_graphNode->jointGroup, c->m_graphNode->jointGroup);
    EXPECT_EQ(ground->m_graphNode->jointGroup, -1);
}

TEST_F(StepGraphTest, RigidGroupSpendsDepthOnBreakableJoints) {
    CPhysEntity* a = Dynamic();
    CPhysEntity* b = Dynamic();
    CPhysEntity* c = Dynamic();
    CPhysEntity* d = Dynamic();
    Rigid(a, b);     // fixed for good
    Rigid(b, c, 1);  // breakable: one level
    Rigid(c, d, 1);  // and one more
    struct Case {
        int32_t depth;
        size_t count;
    };
    for (const Case& k : {Case{-1, 1}, Case{0, 2}, Case{1, 3}, Case{2, 4}, Case{9, 4}}) {
        CPhysArray<S_PHYS_GRAPH_NODE*> out(scene->GetPhysicsAllocator());
        ASSERT_TRUE(graph->CollectRigidGroup(a->m_graphNode, k.depth, &out));
        EXPECT_EQ(out.Count(), k.count) << k.depth;
        EXPECT_EQ(out[0], a->m_graphNode);
        for (uint64_t i = 0; i < out.Count(); ++i) EXPECT_EQ(out[i]->visitMarks & 8, 0);
    }
}

TEST_F(StepGraphTest, ActivatingABodyLetsItsBreakableRigidJointsGo) {
    CPhysEntity* a = Dynamic();
    CPhysEntity* b = Dynamic();
    CPhysEntity* c = Dynamic();
    Rigid(a, b);
    Rigid(b, c, 1);
    EXPECT_EQ(scene->ActivateEntity(a, 0), 1);
    EXPECT_EQ(a->GetJointCount(), 1);
    EXPECT_EQ(c->GetJointCount(), 0);
    EXPECT_EQ(scene->m_jointCount, 1);
}

TEST_F(StepGraphTest, LoadsOfAGroupAreSharedByItsSupports) {
    // Three bodies at load level 2 rigidly joined to each other and to two supports on
    // the ground: each support carries 3 / 2.
    std::vector<CPhysEntity*> top = {Dynamic(), Dynamic(), Dynamic()};
    CPhysEntity* s1 = Dynamic();
    CPhysEntity* s2 = Dynamic();
    Rigid(top[0], top[1]);
    Rigid(top[1], top[2]);
    Rigid(top[0], s1);
    Rigid(top[2], s2);
    Rigid(s1, ground);
    Rigid(s2, ground);
    ASSERT_TRUE(Build());
    graph->PrepareStackLevels();
    ASSERT_TRUE(graph->ComputeStackLevels(nullptr));
    for (CPhysEntity* body : {s1, s2, top[0], top[1], top[2]}) {
        body->m_previousStackLevel = body->m_stackLevel;
        body->m_loadCapacity = 1.2f;
    }
    EXPECT_EQ(s1->m_stackLevel, 1);
    EXPECT_EQ(top[1]->m_stackLevel, 3);
    // Standing no higher than level 2 before, it is pulled into that level's group.
    top[1]->m_previousStackLevel = 2;
    const S_PHYS_RIGID_CLUSTER& cluster = scene->m_rigidClusterRangeArray.First()->payload;
    ASSERT_EQ(cluster.anchored, 1);
    uint32_t highest = 0;
    ASSERT_TRUE(graph->PropagateRigidLoads(cluster.firstNodeCell, cluster.lastNodeCell, &highest));
    EXPECT_EQ(highest, 2u);
    EXPECT_EQ(top[1]->m_loadLevel, 2);
    EXPECT_FLOAT_EQ(s1->m_load, 1.5f);
    EXPECT_FLOAT_EQ(s2->m_load, 1.5f);
    EXPECT_EQ(s1->m_overloaded, 1);
    EXPECT_EQ(s2->m_overloaded, 1);
    EXPECT_EQ(top[0]->m_overloaded, 0);
    EXPECT_GE(s1->GetActiveIndex(), 0);
    EXPECT_GE(s2->GetActiveIndex(), 0);
}

TEST_F(StepGraphTest, LoadCapacitiesFollowTheLevelsAbove) {
    // One body per level, each inner one carrying: level l gets 4 (T - l).
    std::vector<CPhysEntity*> tower;
    CPhysEntity* below = ground;
    for (int i = 0; i < 4; ++i) {
        CPhysEntity* body = Dynamic();
        Rigid(below, body);
        tower.push_back(body);
        below = body;
    }
    ASSERT_TRUE(Build());
    graph->PrepareStackLevels();
    ASSERT_TRUE(graph->ComputeStackLevels(nullptr));
    scene->ComputeLoadCapacities();
    const float expected[4] = {12.0f, 8.0f, 4.0f, 4.0f};  // top level: ratio 1
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tower[size_t(i)]->m_stackLevel, i + 1);
        EXPECT_EQ(tower[size_t(i)]->m_previousStackLevel, i + 1);
        EXPECT_FLOAT_EQ(tower[size_t(i)]->m_loadCapacity, expected[i]) << i;
    }
    // Level 1 carries nothing rigid below itself but the ground; the ground is not a
    // member, and a level without carriers stays finite.
    EXPECT_TRUE(std::isfinite(tower[0]->m_loadCapacity));
}

TEST_F(StepGraphTest, RestingStackSleepsAsOneGroupAndWakesWhole) {
    std::vector<CPhysEntity*> stack;
    CPhysEntity* below = ground;
    for (int i = 0; i < 3; ++i) {
        CPhysEntity* box = Dynamic();
        Touch(below, box);
        Rest(box);
        stack.push_back(box);
        below = box;
    }
    CPhysEntity* lonely = Dynamic();  // at rest but touching nothing: no group
    Rest(lonely);
    CPhysEntity* moving = Dynamic();
    Touch(ground, moving);
    graph->PrepareStackLevels();
    ASSERT_TRUE(graph->SleepRestingGroups());
    EXPECT_EQ(graph->GetSleepingGroupPool().Count(), 1u);
    for (CPhysEntity* box : stack) EXPECT_TRUE(box->IsSleeping());
    EXPECT_FALSE(lonely->IsSleeping());
    EXPECT_FALSE(moving->IsSleeping());
    EXPECT_FALSE(ground->IsSleeping());
    EXPECT_TRUE(graph->CheckListOrder());
    const S_PHYS_SLEEPING_GROUP& group = graph->GetSleepingGroupPool().First()->payload;
    EXPECT_EQ(group.nodeCount, 3u);
    EXPECT_EQ(group.edgeCount, 3u);
    EXPECT_EQ(stack[0]->GetMotion()->m_lowEnergySteps, 0);

    // Pushing one wakes all of them.
    stack[2]->AddImpulse(Vector4{0, 10, 0, 0});
    for (CPhysEntity* box : stack) EXPECT_FALSE(box->IsSleeping());
    EXPECT_EQ(graph->GetSleepingGroupPool().Count(), 0u);
    EXPECT_TRUE(graph->CheckListOrder());

    // Sleeping off wakes every group.
    for (CPhysEntity* box : stack) Rest(box);
    graph->PrepareStackLevels();
    ASSERT_TRUE(graph->SleepRestingGroups());
    EXPECT_EQ(graph->GetSleepingGroupPool().Count(), 1u);
    scene->SetSleepingEnabled(0);
    EXPECT_EQ(graph->GetSleepingGroupPool().Count(), 0u);
    for (CPhysEntity* box : stack) EXPECT_FALSE(box->IsSleeping());
    EXPECT_TRUE(graph->CheckListOrder());
}

TEST_F(StepGraphTest, ParkedContactRecordsLieBehindTheMarker) {
    CPhysEntity* a = Dynamic();
    CPhysEntity* b = Dynamic();
    Rest(a);
    Rest(b);
    CPhysContactRecordPool& records = graph->GetContactRecordPool();
    std::vector<S_PHYS_CONTACT_RECORD*> made;
    for (auto pair : {std::pair{ground, a}, std::pair{a, b}}) {
        S_PHYS_GRAPH_EDGE* edge = graph->AddContactEdge(pair.first, pair.second);
        ASSERT_NE(edge, nullptr);
        S_PHYS_CONTACT_RECORD record{};
        record.m_state = kPhysPairSeen;
        record.m_contactReported = 1;
        auto* entry = records.PushFront(record);
        entry->payload.entry = entry;
        edge->contactRecord = &entry->payload;
        made.push_back(&entry->payload);
    }
    graph->PrepareStackLevels();
    ASSERT_TRUE(graph->SleepRestingGroups());
    ASSERT_TRUE(graph->CheckListOrder());
    auto* marker = graph->GetContactMarker();
    for (S_PHYS_CONTACT_RECORD* r : made) {
        EXPECT_EQ(r->m_state, kPhysPairPersistent);
        EXPECT_EQ(r->m_contactReported, 0);
    }
    const S_PHYS_SLEEPING_GROUP& group = graph->GetSleepingGroupPool().First()->payload;
    EXPECT_EQ(group.firstParked, marker->next);
    EXPECT_EQ(group.lastParked, marker->next->next);
    EXPECT_EQ(records.First(), marker);
    scene->SetSleepingEnabled(0);
    for (S_PHYS_CONTACT_RECORD* r : made) EXPECT_EQ(r->m_state, kPhysPairSeen);
    EXPECT_EQ(records.Last(), marker);
}

}  // namespace
}  // namespace physicstest
