// Which pairs get a record and a narrow test, how long a record outlives its last
// report, and the serial island solve that the pairs feed.
#include <vector>

#include "engine/physics/CollisionPairRecords.h"
#include "engine/physics/Manifold.h"
#include "engine/physics/SolverLinks.h"
#include "tests/engine/physics/SolverSceneSupport.h"

namespace physicstest {
namespace {

class PairUpdateTest : public SolverSceneTest {
protected:
    // A ball resting just off a static ball: the pair the broad phase reports every step.
    void MakeBallOverGround() {
        scene = MakeScene(16, 8, 2);
        ASSERT_NE(scene, nullptr);
        graph = scene->GetContactGraph();
        ground = AddBall(1, Vector4{0, 0, 0, 1}, 1.0f);
        ball = AddBall(kPhysBodyDynamic, Vector4{0, 1.9f, 0, 1}, 1.0f);
        ASSERT_TRUE(ground && ball);
    }
    CPhysContactGraph* graph = nullptr;
    CPhysEntity* ground = nullptr;
    CPhysEntity* ball = nullptr;
};

S_PHYS_CONTACT_RECORD* PairOf(CPhysEntity* a, CPhysEntity* b) {
    S_PHYS_CONTACT_RECORD* record = nullptr;
    CPhysContactGraph::FindPairRecord(a, b, &record);
    return record;
}

// The newest record: a new one goes first in the active list.
S_PHYS_CONTACT_RECORD* NewestRecord(CPhysContactGraph* graph) {
    CPhysContactRecordPool& pool = graph->GetContactRecordPool();
    for (CPhysContactRecordPool::Element* e = pool.First(); e != pool.End(); e = e->next)
        if (e->payload.m_state != kPhysPairMarker) return &e->payload;
    return nullptr;
}

TEST_F(PairUpdateTest, OnlyPairsWithAMovingBodyAreTested) {
    scene = MakeScene(16, 8, 2);
    ASSERT_NE(scene, nullptr);
    CPhysContactGraph* graph = scene->GetContactGraph();
    // Two overlapping statics, a static under a kinematic: never a record.
    ASSERT_TRUE(AddBall(1, Vector4{0, 0, 0, 1}, 1.0f) && AddBall(1, Vector4{0.5f, 0, 0, 1}, 1.0f));
    CPhysEntity* kinematic = AddBall(kPhysBodyDynamic, Vector4{0, 20, 0, 1}, 1.0f);
    CPhysEntity* kinematicBase = AddBall(1, Vector4{0, 21, 0, 1}, 1.0f);
    ASSERT_TRUE(kinematic && kinematicBase);
    kinematic->SetKinematic(1);
    UpdatePairs();
    EXPECT_EQ(graph->GetPairCount(), 0u);

    // A dynamic ball sunk into a static one gets its record and a contact link.
    CPhysEntity* ground = AddBall(1, Vector4{10, 0, 0, 1}, 1.0f);
    CPhysEntity* ball = AddBall(kPhysBodyDynamic, Vector4{10, 1.9f, 0, 1}, 1.0f);
    ASSERT_TRUE(ground && ball);
    UpdatePairs();
    EXPECT_EQ(graph->GetPairCount(), 1u);
    EXPECT_EQ(ContactsBetween(ground, ball), 1u);
}

// Three boxes stacked on a slab, each sunk 0.01 into what is below: three touching
// pairs, and the world's update queues exactly one contact job for each and no pair
// test at all; the contacts made from the jobs carry the boxes' feature ids.
TEST_F(PairUpdateTest, EachTouchingPairIsTestedOnceThroughTheContactQueue) {
    scene = MakeScene(16, 8, 2);
    ASSERT_NE(scene, nullptr);
    CPhysEntity* slab = AddBox(1, Vector4{0, -0.5f, 0, 1}, 5, 0.5f, 5);
    ASSERT_NE(slab, nullptr);
    std::vector<CPhysEntity*> boxes;
    for (int i = 0; i < 3; ++i) {
        boxes.push_back(AddBox(0, Vector4{0, 0.49f + 0.99f * float(i), 0, 1}, 0.5f, 0.5f, 0.5f));
        ASSERT_NE(boxes.back(), nullptr);
    }
    world->Update(false, false, false, true, nullptr);
    EXPECT_EQ(world->GetQueueCount(0), 0u);
    EXPECT_EQ(world->GetQueueCount(1), 3u);
    world->ProcessPairs();
    scene->GetContactGraph()->UpdatePairs();
    CPhysEntity* below = slab;
    for (CPhysEntity* box : boxes) {
        S_PHYS_CONTACT_RECORD* record = PairOf(below, box);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->link, nullptr);
        EXPECT_EQ(ContactsBetween(below, box), 4u);  // face on face: the four corners
        ForEachLinkConstraint(record->link, [](CPhysConstraint* c) {
            const auto* contact = static_cast<CPhysContactConstraint*>(c);
            EXPECT_NE(contact->m_featureKey1, uint64_t(FEATURE_NONE));
            EXPECT_NE(contact->m_featureKey2, uint64_t(FEATURE_NONE));
        });
        below = box;
    }
}

TEST_F(PairUpdateTest, AnUntestedRecordGoesAtItsFirstUpdateWithoutAReport) {
    ASSERT_NO_FATAL_FAILURE(MakeBallOverGround());
    UpdatePairs();
    S_PHYS_CONTACT_RECORD* record = PairOf(ground, ball);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_state, kPhysPairStale);  // handed to the narrow phase
    // Unmoved but reported again (its shape refreshed): no new narrow test, the
    // contacts keep their frames and the record stays.
    ball->SetPosition(Vector4{0, 1.9f, 0, 1});
    UpdatePairs();
    ASSERT_EQ(PairOf(ground, ball), record);
    ball->SetPosition(Vector4{0, 1.9f, 0, 1});
    UpdatePairs();
    ASSERT_EQ(PairOf(ground, ball), record);
    EXPECT_EQ(record->m_narrowRequested, 0);
    EXPECT_EQ(ContactsBetween(ground, ball), 1u);
    EXPECT_EQ(static_cast<CPhysContactConstraint*>(record->link->constraint)->m_frameCacheable, 1);
    EXPECT_EQ(record->m_state, kPhysPairStale);
    // Far apart: no report, so the record that was not tested this time goes.
    ball->SetPosition(Vector4{0, 50, 0, 1});
    UpdatePairs();
    EXPECT_EQ(graph->GetPairCount(), 0u);
    EXPECT_EQ(ContactsBetween(ground, ball), 0u);
    // A record the scene keeps without reports stays, untested.
    ball->SetPosition(Vector4{0, 1.9f, 0, 1});
    UpdatePairs();
    record = PairOf(ground, ball);
    ASSERT_NE(record, nullptr);
    record->m_state = kPhysPairPersistent;
    for (int i = 0; i < 3; ++i) UpdatePairs();
    EXPECT_EQ(PairOf(ground, ball), record);
    EXPECT_EQ(record->m_state, kPhysPairPersistent);
}

// The record's state as the pair callbacks leave it (before the pair update) and as the
// update leaves it, frame by frame.
TEST_F(PairUpdateTest, PairRecordStatesAcrossSteps) {
    ASSERT_NO_FATAL_FAILURE(MakeBallOverGround());
    const auto callbacks = [&] {
        world->Update(false, false, false, true, nullptr);
        world->ProcessPairs();
    };

    // First report: a new record, a narrow test asked for and a contact found.
    callbacks();
    ASSERT_EQ(graph->GetPairCount(), 1u);
    S_PHYS_CONTACT_RECORD* record = NewestRecord(graph);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->link, nullptr);  // the narrow phase makes it
    EXPECT_EQ(record->m_state, kPhysPairNew);
    EXPECT_EQ(record->m_narrowRequested, 1);
    EXPECT_EQ(record->m_contactReported, 1);
    graph->UpdatePairs();
    EXPECT_EQ(record->m_state, kPhysPairStale);
    EXPECT_EQ(record->m_narrowRequested, 0);
    ASSERT_NE(record->link, nullptr);
    EXPECT_EQ(ContactsBetween(ground, ball), 1u);

    // Reported again: seen. A new pair's pose is first measured now, so it is tested
    // once more; the next report with the same pose is not tested, and the record kept.
    ball->SetPosition(Vector4{0, 1.9f, 0, 1});
    callbacks();
    ASSERT_EQ(PairOf(ground, ball), record);
    EXPECT_EQ(record->m_state, kPhysPairSeen);
    EXPECT_EQ(record->m_narrowRequested, 1);
    graph->UpdatePairs();
    EXPECT_EQ(record->m_state, kPhysPairStale);
    ball->SetPosition(Vector4{0, 1.9f, 0, 1});
    callbacks();
    ASSERT_EQ(PairOf(ground, ball), record);
    EXPECT_EQ(record->m_state, kPhysPairSeen);
    EXPECT_EQ(record->m_narrowRequested, 0);
    EXPECT_EQ(record->m_contactReported, 0);
    graph->UpdatePairs();
    ASSERT_EQ(PairOf(ground, ball), record);
    EXPECT_EQ(record->m_state, kPhysPairStale);

    // Not reported: the stale record is retired with its contacts.
    graph->UpdatePairs();
    EXPECT_EQ(PairOf(ground, ball), nullptr);
    EXPECT_EQ(graph->GetPairCount(), 0u);
    EXPECT_EQ(ContactsBetween(ground, ball), 0u);

    // Persistent: kept through updates without reports or tests.
    ball->SetPosition(Vector4{0, 1.9f, 0, 1});
    callbacks();
    graph->UpdatePairs();
    record = PairOf(ground, ball);
    ASSERT_NE(record, nullptr);
    record->m_state = kPhysPairPersistent;
    for (int i = 0; i < 3; ++i) graph->UpdatePairs();
    EXPECT_EQ(PairOf(ground, ball), record);
    EXPECT_EQ(record->m_state, kPhysPairPersistent);
    EXPECT_EQ(ContactsBetween(ground, ball), 1u);
}

// The broad-phase filter, case by case: each case gets two fresh overlapping balls far
// from the others and hands their pair to the filter directly.
TEST_F(PairUpdateTest, PairFilterCases) {
    struct Case {
        const char* name;
        int32_t kindA;
        uint8_t kinematicA;
        int32_t kindB;
        uint8_t kinematicB;
        int32_t groupA, groupB;
        uint32_t maskA, maskB;
        bool excluded;
        bool paired;
    };
    const Case cases[] = {
        {"static and static", 1, 0, 1, 0, -1, -1, 1, 1, false, false},
        {"static and kinematic", 1, 0, 0, 1, -1, -1, 1, 1, false, false},
        {"kinematic and kinematic", 0, 1, 0, 1, -1, -1, 1, 1, false, false},
        {"dynamic and static", 0, 0, 1, 0, -1, -1, 1, 1, false, true},
        {"dynamic and kinematic", 0, 0, 0, 1, -1, -1, 1, 1, false, true},
        {"no-contact static state and dynamic", 2, 0, 0, 0, -1, -1, 1, 1, false, true},
        {"one group, common mask bit", 0, 0, 0, 0, 5, 5, 3, 2, false, false},
        {"one group, disjoint masks", 0, 0, 0, 0, 5, 5, 1, 2, false, true},
        {"two groups, common mask bit", 0, 0, 0, 0, 5, 6, 1, 1, false, true},
        {"no group, common mask bit", 0, 0, 0, 0, -1, -1, 1, 1, false, true},
        {"key in the exclusion table", 0, 0, 0, 0, -1, -1, 1, 1, true, false},
    };
    scene = MakeScene(32, 32, 2);
    ASSERT_NE(scene, nullptr);
    CPhysContactGraph* graph = scene->GetContactGraph();
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 10.0f;
        CPhysEntity* a = AddBall(c.kindA, Vector4{x, 0, 0, 1}, 1.0f);
        CPhysEntity* b = AddBall(c.kindB, Vector4{x + 1.5f, 0, 0, 1}, 1.0f);
        ASSERT_TRUE(a && b);
        a->m_kinematic = c.kinematicA;
        b->m_kinematic = c.kinematicB;
        a->m_graphNode->jointGroup = c.groupA;
        b->m_graphNode->jointGroup = c.groupB;
        a->m_collisionMask = c.maskA;
        b->m_collisionMask = c.maskB;
        const uint64_t key = CPhysContactGraph::MakePairKey(a->m_id, b->m_id);
        if (c.excluded) {
            ASSERT_TRUE(graph->GetJointExclusionSet().Insert(key));
        }
        const uint64_t before = graph->GetPairCount();
        CCollisionBpPair pair{a->GetShape(), b->GetShape(), 0};
        EXPECT_EQ(graph->OnPairFound(&pair), 0u);
        if (c.paired) {
            // First in the active list, fresh from its template.
            EXPECT_EQ(graph->GetPairCount(), before + 1);
            ASSERT_NE(NewestRecord(graph), nullptr);
            const S_PHYS_CONTACT_RECORD& made = *NewestRecord(graph);
            EXPECT_EQ(made.m_state, kPhysPairNew);
            EXPECT_EQ(made.graph, graph);
            EXPECT_EQ(made.link, nullptr);
            EXPECT_TRUE((made.bodyA == a && made.bodyB == b) || (made.bodyA == b && made.bodyB == a));
            EXPECT_EQ(made.m_contactReported, 0);
        } else {
            EXPECT_EQ(graph->GetPairCount(), before);
        }
        if (c.excluded) graph->GetJointExclusionSet().Remove(key);
        // Leave nothing for the next case: the update retires the untested records.
        graph->UpdatePairs();
        graph->UpdatePairs();
    }
}

// The exclusion probe runs from key mod capacity and wraps past the last slot; key 0
// lives beside the slots and excludes only itself.
TEST_F(PairUpdateTest, ExclusionProbeWrapsAndKeyZeroStandsApart) {
    scene = MakeScene(16, 8, 2);
    ASSERT_NE(scene, nullptr);
    CPhysContactGraph* graph = scene->GetContactGraph();
    // Not the scene's first body, so the pair key has both halves.
    ASSERT_NE(AddBall(1, Vector4{0, -50, 0, 1}, 1.0f), nullptr);
    CPhysEntity* a = AddBall(kPhysBodyDynamic, Vector4{0, 0, 0, 1}, 1.0f);
    CPhysEntity* b = AddBall(kPhysBodyDynamic, Vector4{1.5f, 0, 0, 1}, 1.0f);
    CPhysEntity* d = AddBall(kPhysBodyDynamic, Vector4{0, 1.5f, 0, 1}, 1.0f);
    ASSERT_TRUE(a && b && d);
    CPhysKeySet& table = graph->GetJointExclusionSet();
    ASSERT_EQ(table.Count(), 0u);
    const uint64_t key = CPhysContactGraph::MakePairKey(a->m_id, b->m_id);
    ASSERT_GT(key >> 32, 0u);
    // A capacity that puts the key's home slot among the last three.
    uint64_t capacity = 76;
    while (capacity < 4000 && key % capacity < capacity - 3) ++capacity;
    ASSERT_LT(capacity, 4000u);
    ASSERT_TRUE(table.Rehash(capacity - 11));
    ASSERT_EQ(table.Capacity(), capacity);
    for (uint64_t slot = key % capacity; slot < capacity; ++slot) {
        const uint64_t filler = slot + capacity * 1000;
        ASSERT_NE(filler, key);
        ASSERT_TRUE(table.Insert(filler));
        ASSERT_EQ(table.Find(filler).slot, slot);
    }
    ASSERT_TRUE(table.Insert(key));
    ASSERT_EQ(table.Capacity(), capacity);
    const CPhysKeySet::S_FIND at = table.Find(key);
    ASSERT_TRUE(at.found);
    EXPECT_EQ(at.slot, 0u);  // wrapped
    ASSERT_TRUE(table.Insert(0));
    EXPECT_TRUE(table.Contains(0));

    CCollisionBpPair excluded{a->GetShape(), b->GetShape(), 0};
    CCollisionBpPair tested{a->GetShape(), d->GetShape(), 0};
    graph->OnPairFound(&excluded);
    EXPECT_EQ(graph->GetPairCount(), 0u);
    graph->OnPairFound(&tested);
    EXPECT_EQ(graph->GetPairCount(), 1u);
    // Without its key the pair is tested.
    ASSERT_TRUE(table.Remove(key));
    graph->OnPairFound(&excluded);
    ASSERT_EQ(graph->GetPairCount(), 2u);
    EXPECT_EQ(NewestRecord(graph)->bodyA == b ? NewestRecord(graph)->bodyB : NewestRecord(graph)->bodyA, a);
}

TEST_F(PairUpdateTest, ANarrowTestWithoutContactRetiresThePairAtOnce) {
    scene = MakeScene(16, 8, 2);
    ASSERT_NE(scene, nullptr);
    // Bounds overlap at the corner, the balls do not touch.
    ASSERT_TRUE(AddBall(1, Vector4{0, 0, 0, 1}, 1.0f) && AddBall(kPhysBodyDynamic, Vector4{1.5f, 1.5f, 0, 1}, 1.0f));
    world->Update(false, false, false, true, nullptr);
    world->ProcessPairs();
    EXPECT_EQ(scene->GetContactGraph()->GetPairCount(), 1u);
    scene->GetContactGraph()->UpdatePairs();
    EXPECT_EQ(scene->GetContactGraph()->GetPairCount(), 0u);
}

TEST_F(PairUpdateTest, GroupsAndJointsKeepPairsApart) {
    scene = MakeScene(16, 8, 2);
    ASSERT_NE(scene, nullptr);
    CPhysEntity* a = AddBall(kPhysBodyDynamic, Vector4{0, 0, 0, 1}, 1.0f);
    CPhysEntity* b = AddBall(kPhysBodyDynamic, Vector4{1.5f, 0, 0, 1}, 1.0f);
    CPhysEntity* c = AddBall(kPhysBodyDynamic, Vector4{0, 10, 0, 1}, 1.0f);
    CPhysEntity* d = AddBall(kPhysBodyDynamic, Vector4{1.5f, 10, 0, 1}, 1.0f);
    CPhysEntity* e = AddBall(kPhysBodyDynamic, Vector4{0, 20, 0, 1}, 1.0f);
    CPhysEntity* f = AddBall(kPhysBodyDynamic, Vector4{1.5f, 20, 0, 1}, 1.0f);
    ASSERT_TRUE(a && b && c && d && e && f);
    // One group: a shared mask bit keeps them apart, disjoint masks let them touch.
    a->m_graphNode->jointGroup = b->m_graphNode->jointGroup = 3;
    a->m_collisionMask = b->m_collisionMask = 1;
    c->m_graphNode->jointGroup = d->m_graphNode->jointGroup = 4;
    c->m_collisionMask = 1;
    d->m_collisionMask = 2;
    ASSERT_NE(scene->AddBallJointShort(S_PHYS_BALL_JOINT_SHORT_DESC{JointDesc(e, f), 1, 1, {}, {}, 0}), nullptr);
    UpdatePairs();
    EXPECT_EQ(PairOf(a, b), nullptr);
    EXPECT_NE(PairOf(c, d), nullptr);
    EXPECT_EQ(ContactsBetween(e, f), 0u);
    EXPECT_EQ(scene->GetContactGraph()->GetPairCount(), 1u);
}

TEST_F(PairUpdateTest, ARelativePoseThatFlipsTheQuaternionCountsAsMoved) {
    scene = MakeScene(16, 8, 2);
    ASSERT_NE(scene, nullptr);
    CPhysContactGraph* graph = scene->GetContactGraph();
    CPhysEntity* a = AddBall(kPhysBodyDynamic, Vector4{0, 0, 0, 1}, 1.0f);
    CPhysEntity* b = AddBall(kPhysBodyDynamic, Vector4{1.5f, 0, 0, 1}, 1.0f);
    ASSERT_TRUE(a && b);
    S_PHYS_CONTACT_RECORD record{};
    record.m_state = kPhysPairSeen;
    record.graph = graph;
    record.bodyA = a;
    record.bodyB = b;
    EXPECT_TRUE(graph->NeedsNarrowPhase(&record));  // nothing cached yet
    EXPECT_FLOAT_EQ(record.cachedPosition[0], 1.5f);
    EXPECT_FALSE(graph->NeedsNarrowPhase(&record));
    // Moved by less than the re-test distance: still unchanged.
    b->GetMotion()->m_centreOfMass.x += 1e-4f;
    EXPECT_FALSE(graph->NeedsNarrowPhase(&record));
    // The same orientation written as -q.
    b->GetMotion()->m_rotation = Quaternion{0, 0, 0, -1};
    EXPECT_TRUE(graph->NeedsNarrowPhase(&record));
    EXPECT_FALSE(graph->NeedsNarrowPhase(&record));
    record.m_state = kPhysPairStale;
    EXPECT_FALSE(graph->NeedsNarrowPhase(&record));
    for (uint32_t state : {kPhysPairNew, kPhysPairPersistent}) {
        record.m_state = state;
        EXPECT_TRUE(graph->NeedsNarrowPhase(&record)) << state;
    }
}

// A unit box dropped a little into a wide static slab rests on four contacts.
TEST_F(PairUpdateTest, ABoxRestsOnTheGround) {
    scene = MakeScene(16, 8, 2);
    ASSERT_NE(scene, nullptr);
    CPhysEntity* ground = AddBox(1, Vector4{0, -0.5f, 0, 1}, 5, 0.5f, 5);
    CPhysEntity* box = AddBox(kPhysBodyDynamic, Vector4{0.3f, 0.49f, -0.2f, 1}, 0.5f, 0.5f, 0.5f);
    ASSERT_TRUE(ground && box);
    float lowest = 1.0f;
    for (int step = 0; step < 180; ++step) {
        ASSERT_TRUE(Step()) << step;
        if (step == 0) {
            EXPECT_EQ(ContactsBetween(ground, box), 4u);
        }
        lowest = std::fmin(lowest, Height(box));
    }
    EXPECT_EQ(ContactsBetween(ground, box), 4u);
    EXPECT_GT(lowest, 0.5f - 0.005f - 0.02f);
    EXPECT_NEAR(Height(box), 0.5f, 0.01f);
    EXPECT_NEAR(box->m_linearVelocity.y, 0.0f, 0.1f);
    EXPECT_NEAR(box->GetMotion()->m_centreOfMass.x, 0.3f, 0.01f);
}

TEST_F(PairUpdateTest, FiveBoxesStackAndSettle) {
    scene = MakeScene(16, 8, 2);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(AddBox(1, Vector4{0, -0.5f, 0, 1}, 5, 0.5f, 5), nullptr);
    CPhysEntity* boxes[5];
    for (int i = 0; i < 5; ++i) {
        boxes[i] = AddBox(kPhysBodyDynamic, Vector4{0, 0.5f + float(i) * 1.0f, 0, 1}, 0.5f, 0.5f, 0.5f);
        ASSERT_NE(boxes[i], nullptr);
    }
    for (int step = 0; step < 240; ++step) ASSERT_TRUE(Step()) << step;
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(Height(boxes[i]), 0.5f + float(i), 0.05f) << i;
        EXPECT_NEAR(boxes[i]->GetMotion()->m_centreOfMass.x, 0.0f, 0.1f) << i;
        EXPECT_NEAR(boxes[i]->m_linearVelocity.y, 0.0f, 0.1f) << i;
    }
}

TEST_F(PairUpdateTest, IslandEntriesNameTheirBodySlots) {
    scene = MakeScene(16, 8, 2);
    ASSERT_NE(scene, nullptr);
    CPhysEntity* ground = AddBox(1, Vector4{0, -0.5f, 0, 1}, 5, 0.5f, 5);
    CPhysEntity* box = AddBox(kPhysBodyDynamic, Vector4{0, 0.49f, 0, 1}, 0.5f, 0.5f, 0.5f);
    ASSERT_TRUE(ground && box);
    ASSERT_TRUE(Step());
    // The dynamic node first, the ground joins the body list as the link's other end.
    ASSERT_EQ(island->m_bodies.Count(), 2u);
    EXPECT_EQ(island->m_bodies[0], box);
    EXPECT_EQ(island->m_bodies[1], ground);
    EXPECT_EQ(box->m_globalIndex, 0);
    ASSERT_EQ(island->m_entries.Count(), 4u);
    EXPECT_EQ(CountRows(*island), 12);
    for (uint64_t i = 0; i < 4; ++i) {
        const CPhysConstraint* c = island->m_entries[i];
        EXPECT_EQ(c->m_bodyIndexA, c->m_bodyA == box ? 0 : 1);
        EXPECT_EQ(c->m_bodyIndexB, c->m_bodyB == box ? 0 : 1);
    }
    // Random order with two entries always swaps them.
    CPhysConstraint* two[2] = {island->m_entries[0], island->m_entries[1]};
    uint32_t state = 12345;
    ShuffleConstraintEntries(two, 2, &state);
    EXPECT_EQ(two[0], island->m_entries[1]);
    EXPECT_EQ(two[1], island->m_entries[0]);
}

}  // namespace
}  // namespace physicstest
