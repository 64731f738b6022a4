// The scene: pools that hold exactly their capacities, creation that unwinds every
// step, reset, removal of its world callbacks, two scenes side by side, and the
// admission checks of body registration.
#include <dirent.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/physics/PhysStepThread.h"
#include "tests/engine/physics/PhysicsSceneTestSupport.h"

namespace physicstest {
namespace {

// Linux lists one directory per thread under /proc/self/task, so counting the entries counts the
// threads. Skipping names that start with a dot drops "." and "..". If the directory can't be
// opened the result is 0.
int CountProcessThreads() {
    int n = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.') ++n;
        closedir(dir);
    }
    return n;
}

// Scans one of the world's callback lists for an id. The tests below look for id 1, which creating
// a scene adds to lists 0 and 1.
bool HasCallbackId(CCollisionWorld* world, int32_t list, uint16_t id) {
    const S_COLLISION_CALLBACK_LIST& entries = world->GetCallbacks(list);
    for (uint64_t i = 0; i < entries.count; ++i)
        if (entries.items[i].id == id) return true;
    return false;
}

using PhysicsSceneTest = SceneTest;

// Fills each pool to its last block, checks that one more request returns null, then checks that
// Reset empties the pools and release empties the heap. No step is run, so it does not matter that
// the unit spheres, placed 1 apart, overlap.
TEST_F(PhysicsSceneTest, EveryPoolHoldsExactlyItsCapacity) {
    struct Case {
        uint32_t d, s, j;
    };
    // The figures are dynamic bodies, static bodies and joints. 4/0/2 has no static body, so its
    // contacts and edges must join two dynamic ones; 80/220/1 is the battle's own size.
    for (const Case c : {Case{1, 1, 0}, Case{2, 3, 1}, Case{4, 0, 2}, Case{80, 220, 1}}) {
        SCOPED_TRACE(testing::Message() << c.d << "/" << c.s << "/" << c.j);
        scene = MakeScene(c.d, c.s, c.j);
        ASSERT_NE(scene, nullptr);
        std::vector<CPhysEntity*> dynamics, statics;
        for (uint32_t i = 0; i < c.d; ++i) dynamics.push_back(AddSphere(scene, 0, float(i)));
        for (uint32_t i = 0; i < c.s; ++i) statics.push_back(AddSphere(scene, 1, float(i)));
        for (CPhysEntity* b : dynamics) ASSERT_NE(b, nullptr);
        for (CPhysEntity* b : statics) ASSERT_NE(b, nullptr);
        EXPECT_EQ(AddSphere(scene, 0, 0.0f), nullptr);
        EXPECT_EQ(AddSphere(scene, 1, 0.0f), nullptr);
        // The two refused bodies must not have reached the world: 2/3/1 leaves 5 objects, not 7.
        EXPECT_EQ(world->GetObjectCount(), uint64_t(c.d + c.s));

        // Joints: chained between dynamic bodies and the first static one.
        std::vector<CPhysEntity*> ends = dynamics;
        // Without a static body the chain ends in a null, which stops the loop below before it can
        // make a joint with a missing end.
        ends.push_back(statics.empty() ? nullptr : statics[0]);
        uint32_t made = 0;
        // Each joint takes the next pair along, so no pair is joined twice: 4/0/2 joins 0-1 and
        // 1-2, while 1/1/0 makes none. The count check after the loop catches a case with too few
        // bodies for its joints.
        for (uint32_t i = 0; i + 1 < ends.size() && ends[i + 1] != nullptr && made < c.j; ++i, ++made)
            ASSERT_NE(scene->AddFreeJoint(JointDesc(ends[i], ends[i + 1])), nullptr);
        ASSERT_EQ(made, c.j);
        if (c.d >= 2 && c.j == 0) {
            EXPECT_EQ(scene->AddFreeJoint(JointDesc(dynamics[0], dynamics[1])), nullptr);
        }
        if (c.d >= 1 && c.s >= 2) {
            EXPECT_EQ(scene->AddFreeJoint(JointDesc(dynamics.back(), statics[1])), nullptr);  // pool full
        }
        // A refused joint must not raise the count.
        EXPECT_EQ(scene->m_jointCount, int32_t(c.j));

        // Contacts: 16 per dynamic body.
        const S_PHYS_CONTACT_DESC contact = ContactDesc(0.0f);
        CPhysEntity* other = c.s > 0 ? statics[0] : dynamics[1];
        // All contacts go on one pair of bodies, which shows that the limit belongs to the scene
        // and not to a pair: 80 dynamic bodies allow 1280 contacts between these two.
        for (uint32_t i = 0; i < 16 * c.d; ++i)
            ASSERT_NE(scene->AddContactConstraints(dynamics[0], other, &contact, 1), nullptr) << i;
        EXPECT_EQ(scene->AddContactConstraints(dynamics[0], other, &contact, 1), nullptr);

        // Edges: J joints already hold theirs; 6 contact edges per dynamic body more.
        CPhysContactGraph* graph = scene->GetContactGraph();
        S_PHYS_GRAPH_EDGE* carrier = graph->AddContactEdge(dynamics[0], other);
        ASSERT_NE(carrier, nullptr);
        // The contacts made above lie together at the front; the edge carries them.
        CPhysContactGraph::SetEdgeConstraints(
            carrier, static_cast<CPhysConstraint*>(scene->GetConstraintList().First()->payload), 16 * c.d);
        // Each contact brings three rows, so 2 dynamic bodies give 32 contacts and 96 rows.
        EXPECT_EQ(carrier->rowCount, 3 * 16 * c.d);
        // The loop starts at 1 because the carrier is already the first contact edge. With 2
        // dynamic bodies it adds 11 more, which makes 12. Repeated calls for the same pair each
        // take a new edge.
        for (uint32_t i = 1; i < 6 * c.d; ++i) ASSERT_NE(graph->AddContactEdge(dynamics[0], other), nullptr) << i;
        EXPECT_EQ(graph->AddContactEdge(dynamics[0], other), nullptr);

        // Islands: one per dynamic body.
        const S_ALLOC_INFO info{kPhysAllocTag, 0, 0};
        // The blocks are taken raw, with no island built in them, and handed back straight after
        // the check, before the scene is reset.
        for (uint32_t i = 0; i < c.d; ++i)
            ASSERT_NE(scene->GetIslandAllocator().Alloc(GetPhysObjectSize(EPhysObject::Island), info), nullptr);
        EXPECT_EQ(scene->GetIslandAllocator().Alloc(GetPhysObjectSize(EPhysObject::Island), info), nullptr);
        scene->GetIslandAllocator().Reset();

        scene->Reset();
        for (CMemoryAllocator* pool : {&scene->GetEntityPool(), &scene->GetJointPool(),
                                       &scene->GetContactConstraintAllocator(), &scene->GetGraphNodeAllocator(),
                                       &scene->GetGraphEdgePool()})
            EXPECT_EQ(pool->CountUsedBlocks(), 0u);
        EXPECT_EQ(world->GetObjectCount(), 0u);
        EXPECT_EQ(scene->m_jointCount, 0);
        // An empty joint range is marked by the list's end cell, not by null.
        EXPECT_EQ(scene->m_firstJoint, scene->GetConstraintList().End());
        EXPECT_TRUE(scene->GetConstraintList().Empty());
        EXPECT_EQ(scene->GetContactGraph()->GetJointExclusionSet().Count(), 0u);
        ReleaseRefLocked(scene);
        // TearDown releases whatever this pointer still holds, so it must be cleared after a
        // release by hand.
        scene = nullptr;
        EXPECT_EQ(sceneHeap.CountUsedBlocks(), 0u);
    }
}

TEST_F(PhysicsSceneTest, BattleScenePoolsFitTheBattlePhysicsHeap) {
    // The figures the battle's 1 MB physics heap must hold.
    const S_PHYS_POOL_SIZES sizes = ComputePhysPoolSizes(80, 220, 1);
    // The limit is 1,048,464 bytes, 112 short of a full 1 MiB.
    EXPECT_LT(sizes.Total(), 0xFFF90u);
}

// Repeats creation with the heap's refusal set one allocation later each round, until a creation
// goes through. Every round, the successful one included, must return to the same bytes, threads
// and callbacks, so this covers both the unwinding of a partial scene and the destruction of a
// whole one.
TEST_F(PhysicsSceneTest, CreateUnwindsAfterEveryFailingAllocation) {
    const uint64_t usedBefore = sceneHeap.GetUsedBytes();
    // Baselines are compared rather than fixed numbers, since the fixture's context and world
    // exist already and the world has a callback of its own.
    const int threadsBefore = CountProcessThreads();
    const uint64_t callbacksBefore = world->GetCallbacks(0).count;
    bool created = false;
    for (int64_t k = 0; k < 64 && !created; ++k) {
        SCOPED_TRACE(k);
        sceneHeap.RefuseAfter(k);
        CPhysScene* made = MakeScene(2, 2, 1);
        // The refusal is lifted before anything else happens, so that it affects creation alone.
        sceneHeap.RefuseAfter(-1);
        if (made != nullptr) {
            created = true;
            EXPECT_TRUE(HasCallbackId(world, 0, 1));
            EXPECT_TRUE(HasCallbackId(world, 1, 1));
            ReleaseRefLocked(made);
        }
        EXPECT_EQ(sceneHeap.GetUsedBytes(), usedBefore);
        // A step thread left running by a half-made scene would show here.
        EXPECT_EQ(CountProcessThreads(), threadsBefore);
        EXPECT_EQ(world->GetCallbacks(0).count, callbacksBefore);
        EXPECT_FALSE(HasCallbackId(world, 1, 1));
    }
    // Fails if 64 rounds were not enough to reach a complete creation; without it the loop could
    // end having tested failures only.
    EXPECT_TRUE(created);
}

TEST_F(PhysicsSceneTest, ResetEmptiesEveryListAndRestartsIds) {
    scene = MakeScene(4, 4, 2);
    ASSERT_NE(scene, nullptr);
    CPhysEntity* a = AddSphere(scene, 0, 0);
    CPhysEntity* b = AddSphere(scene, 0, 3);
    CPhysEntity* detached = AddSphere(scene, 1, 6, 0);
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(detached->m_graphNode, nullptr);
    EXPECT_EQ(world->GetObjectCount(), 2u);  // the detached body never reached the world
    EXPECT_EQ(scene->GetDetachedEntityList().Count(), 1u);
    ASSERT_NE(scene->AddBallJointShort(S_PHYS_BALL_JOINT_SHORT_DESC{JointDesc(a, b), 0, 0, {}, {}, 0}), nullptr);
    const S_PHYS_CONTACT_DESC contact = ContactDesc(1);
    ASSERT_NE(scene->AddContactConstraints(a, b, &contact, 1), nullptr);
    // Gives Reset an active body to forget; otherwise the zero active count checked below would
    // prove nothing.
    scene->MarkActive(a);
    scene->Reset();
    EXPECT_EQ(scene->GetEntityList().Count(), 0u);
    EXPECT_EQ(scene->GetDetachedEntityList().Count(), 0u);
    EXPECT_EQ(scene->GetContactGraph()->GetNodeList().Count(), 0u);
    EXPECT_EQ(scene->GetContactGraph()->GetEdgeList().Count(), 0u);
    EXPECT_EQ(scene->m_activeEntityCount.load(), 0);
    EXPECT_EQ(scene->GetActiveEntities().Count(), 0u);
    EXPECT_EQ(world->GetObjectCount(), 0u);
    CPhysEntity* again = AddSphere(scene, 0, 0);
    ASSERT_NE(again, nullptr);
    // Ids start again from 0 after a reset, even though three bodies were made before it.
    EXPECT_EQ(again->m_id, 0u);
}

TEST_F(PhysicsSceneTest, RegistrationRefusesBadDescriptionsAndLeavesNoTrace) {
    scene = MakeScene(2, 2, 0);
    ASSERT_NE(scene, nullptr);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        // The lambdas capture nothing, so that they convert to plain function pointers; infinity
        // and NaN are therefore passed in as arguments.
        void (*edit)(S_PHYS_ENTITY_DESC&, float, float);
        int32_t kind;
    };
    // Each entry spoils one field of a valid description. The two rotations get lengths of 1.01
    // and 0.9 in place of 1. The infinite and NaN entries use a static body, to show that pose
    // checks are not limited to dynamic ones.
    const Case cases[] = {
        {"zero mass", [](S_PHYS_ENTITY_DESC& d, float, float) { d.mass = 0; }, 0},
        {"zero moment", [](S_PHYS_ENTITY_DESC& d, float, float) { d.inertia.y = 0; }, 0},
        {"long rotation", [](S_PHYS_ENTITY_DESC& d, float, float) { d.rotation.w = 1.01f; }, 0},
        {"long principal rotation", [](S_PHYS_ENTITY_DESC& d, float, float) { d.principalRotation.w = 0.9f; }, 0},
        {"negative friction", [](S_PHYS_ENTITY_DESC& d, float, float) { d.friction = -0.1f; }, 0},
        {"negative restitution", [](S_PHYS_ENTITY_DESC& d, float, float) { d.restitution = -0.1f; }, 0},
        {"infinite position", [](S_PHYS_ENTITY_DESC& d, float i, float) { d.position.x = i; }, 1},
        {"NaN rotation", [](S_PHYS_ENTITY_DESC& d, float, float n) { d.rotation.y = n; }, 1},
        {"no shape", [](S_PHYS_ENTITY_DESC& d, float, float) { d.shape = nullptr; }, 0},
    };
    S_SPHERE sphere{};
    sphere.radius = 1.0f;
    CCollisionShape* shape = CCollisionShape::CreateSphere(context, sphere);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S_PHYS_ENTITY_DESC desc = SceneBodyDesc(shape, c.kind, 0);
        c.edit(desc, inf, nan);
        EXPECT_EQ(scene->AddEntity(desc, 1), nullptr);
        EXPECT_EQ(scene->GetEntityPool().CountUsedBlocks(), 0u);
        EXPECT_EQ(world->GetObjectCount(), 0u);
        // The one reference is the test's own, so a refused body must not keep another.
        EXPECT_EQ(shape->m_refCount, 1u);
    }
    // A full pool: the shape keeps its mask, pose and owner.
    CPhysEntity* filler[4] = {AddSphere(scene, 0, 0), AddSphere(scene, 0, 1), AddSphere(scene, 1, 2), AddSphere(scene, 1, 3)};
    // Two dynamic and two static bodies use up the whole scene, so the next refusal comes from the
    // pool and not from the description.
    for (CPhysEntity* f : filler) ASSERT_NE(f, nullptr);
    // A mask of 1 and a target position of 42 make an early write visible: had registration
    // touched the shape before finding the pool full, the mask or the centre would have changed.
    shape->m_listenerMask = 1;
    S_PHYS_ENTITY_DESC moved = SceneBodyDesc(shape, 0, 42);
    EXPECT_EQ(scene->AddEntity(moved, 1), nullptr);
    EXPECT_EQ(shape->m_listenerMask, 1);
    EXPECT_EQ(shape->GetCentre().x, 0.0f);
    EXPECT_EQ(shape->m_physicsOwner, nullptr);
    EXPECT_EQ(shape->m_refCount, 1u);
    // Frees the four filler bodies, so that the static body below finds room.
    scene->Reset();

    // A static description need not carry mass properties.
    S_PHYS_ENTITY_DESC still = SceneBodyDesc(shape, 1, 0);
    still.mass = 0;
    CPhysEntity* body = scene->AddEntity(still, 1);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->m_size, 2.0f);  // mean edge of the unit sphere's box
    EXPECT_EQ(shape->m_physicsOwner, body);
    EXPECT_EQ(shape->m_listenerMask, 3);  // a static body adds the physics bit
    scene->RemoveEntity(nullptr, body);
    // Removal must clear the shape's link to its body, because the shape lives on through the
    // test's reference.
    EXPECT_EQ(shape->m_physicsOwner, nullptr);
    ReleaseRefLocked(shape);
}

TEST_F(PhysicsSceneTest, RegistrationSizesTheActiveArrayForEveryBody) {
    scene = MakeScene(40, 0, 0);
    ASSERT_NE(scene, nullptr);
    for (int i = 0; i < 40; ++i) {
        CPhysEntity* body = AddSphere(scene, 0, float(i), i % 2);
        ASSERT_NE(body, nullptr);
        // Odd bodies are registered as they are added; even ones start detached and are registered
        // here, so both routes must grow the array.
        if (i % 2 == 0) {
            ASSERT_TRUE(scene->RegisterEntity(body));
        }
        // The array must have at least one slot per listed body. The list is never empty at this
        // point, so subtracting 1 cannot go below zero.
        EXPECT_GT(scene->GetActiveEntities().Count(), scene->GetEntityList().Count() - 1);
        EXPECT_GE(scene->GetActiveEntities().Count(), 16u);
    }
    EXPECT_EQ(scene->GetDetachedEntityList().Count(), 0u);
    for (PhysCell* c = scene->GetEntityList().First(); c != scene->GetEntityList().End(); c = c->next)
        scene->MarkActive(static_cast<CPhysEntity*>(c->payload));
    // Forty active bodies exceed the 16 slots checked as the minimum, so the array must really
    // have grown.
    EXPECT_EQ(scene->m_activeEntityCount.load(), 40);
    scene->Step();
    EXPECT_EQ(scene->m_activeEntityCount.load(), 0);
    // A step also takes bodies off the active array, and -1 marks a body that has no place in it.
    EXPECT_EQ(static_cast<CPhysEntity*>(scene->GetEntityList().First()->payload)->GetActiveIndex(), -1);
}

TEST_F(PhysicsSceneTest, DestructionTakesOnlyItsOwnCallbacksOutOfTheWorld) {
    // Kept in a local and not in the fixture's pointer, so TearDown does not release it a second
    // time.
    CPhysScene* first = MakeScene(2, 2, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(HasCallbackId(world, 0, 1));
    ReleaseRefLocked(first);
    EXPECT_FALSE(HasCallbackId(world, 0, 1));
    EXPECT_FALSE(HasCallbackId(world, 1, 1));
    EXPECT_TRUE(HasCallbackId(world, 0, 0));  // the world's own filter stays
}

// Builds two scenes side by side and destroys them in both orders. State shared between them would
// show as a wrong object count or as blocks left in one of the heaps.
TEST_F(PhysicsSceneTest, TwoScenesOverTwoWorldsAndHeapsInEitherOrder) {
    for (bool firstGoesFirst : {true, false}) {
        RefusingAllocator otherHeap;
        CCollisionWorld* otherWorld = context->CreateWorld(64);
        ASSERT_NE(otherWorld, nullptr);
        scene = MakeScene(4, 4, 1);
        CPhysScene* other = CPhysScene::Create(&otherHeap, &otherHeap, &otherHeap, otherWorld, 4, 4, 1, nullptr);
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(other, nullptr);
        // Interleaved: bodies, joints and growing arrays in both.
        std::vector<CPhysEntity*> mine, theirs;
        for (int i = 0; i < 4; ++i) {
            mine.push_back(AddSphere(scene, 0, float(i)));
            theirs.push_back(AddSphere(other, 0, float(i)));
        }
        ASSERT_NE(scene->AddFreeJoint(JointDesc(mine[0], mine[1])), nullptr);
        ASSERT_NE(other->AddFreeJoint(JointDesc(theirs[2], theirs[3])), nullptr);
        EXPECT_GT(otherHeap.CountUsedBlocks(), 0u);
        // Each world holds its own 4 bodies; a body sent to the wrong world would upset both
        // counts.
        EXPECT_EQ(otherWorld->GetObjectCount(), 4u);
        EXPECT_EQ(world->GetObjectCount(), 4u);
        if (firstGoesFirst) {
            ReleaseRefLocked(scene);
            ReleaseRefLocked(other);
        } else {
            ReleaseRefLocked(other);
            ReleaseRefLocked(scene);
        }
        scene = nullptr;
        EXPECT_EQ(otherHeap.CountUsedBlocks(), 0u);
        EXPECT_EQ(sceneHeap.CountUsedBlocks(), 0u);
        // Released only after both scenes, as a scene takes its callbacks out of its world when
        // destroyed.
        ReleaseRefLocked(otherWorld);
    }
}

TEST_F(PhysicsSceneTest, StepThreadStepsOnAKickAndStopsWithTheScene) {
    scene = MakeScene(2, 2, 0);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->GetStepThread(), nullptr);
    const int before = scene->m_stepCount;
    scene->KickStepThread();
    // The count is read only after this wait, since the step runs on another thread. One kick must
    // give exactly one step.
    scene->WaitStepThreadDone();
    EXPECT_EQ(scene->m_stepCount, before + 1);
}

}  // namespace
}  // namespace physicstest

namespace physicstest {
namespace {

TEST_F(PhysicsSceneTest, CreateWithWorldMakesItsWorldInTheCurrentContext) {
    const uint64_t worlds = context->GetWorldCount();
    // Taken after SetUp, so the reference held through the fixture's own world is already counted.
    const uint32_t contextRefs = context->m_refCount;
    CPhysScene* own = CPhysScene::CreateWithWorld(&sceneHeap, &sceneHeap, &sceneHeap, 3, 2, 1, 1, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(context->GetWorldCount(), worlds + 1);
    EXPECT_EQ(context->m_refCount, contextRefs + 1);
    // The world must have room for every body the scene can hold: 3 dynamic and 2 static make 5.
    EXPECT_GE(own->GetCollisionWorld()->GetObjectCapacity(), 5u);
    EXPECT_TRUE(HasCallbackId(own->GetCollisionWorld(), 0, 1));
    ReleaseRefLocked(own);
    // The extra reference goes with the scene, which shows that the world it made was let go too.
    EXPECT_EQ(context->m_refCount, contextRefs);
}

}  // namespace
}  // namespace physicstest
