// The world's object set, callback lists, pair requests and frame delivery.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/LazyFunctionoid.h"
#include "engine/physics/CollisionBroadPhase.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace physicstest {
namespace {

// Every sphere in these tests sits on the x axis, so two of them touch when their x values differ
// by no more than the sum of their radii.
S_SPHERE WorldSphere(float x, float r) {
    S_SPHERE s{};
    s.centre = Vector4{x, 0, 0, 0};
    s.radius = r;
    return s;
}

// Filters and handlers record what they saw through these.
struct WorldProbe {
    CCollisionWorld* world = nullptr;
    std::vector<int64_t> requests;  // kinds to request, in order, then return answer
    uint64_t answer = 1;
    int filterCalls = 0;
    std::vector<S_CE_BNP_INPUT> inputs;
    std::vector<uint8_t> hits;
};
// The functionoids wrap plain functions that take no user pointer, so the probe of the running
// test is reached through this global. SetUp points it at the fixture's probe and TearDown clears
// it.
WorldProbe* g_worldProbe = nullptr;

// Plays the requests in order, so one call can ask for several kinds on the same pair. The 7 is a
// marker the tests look for in the delivered userWord to tell an explicit request from a default
// one.
uint64_t ProbeFilter(CCollisionBpPair* pair) {
    ++g_worldProbe->filterCalls;
    for (int64_t kind : g_worldProbe->requests) {
        const S_CE_BNP_INPUT request{pair->objectA, pair->objectB, 7, kind};
        g_worldProbe->world->RequestPairTest(&request);
    }
    return g_worldProbe->answer;
}

// Copies the input and the hit flag, because the tests read them after ProcessPairs has returned.
uint64_t ProbeHandler(S_CE_BNP_INPUT* input, S_CE_BNP_OUTPUT* output) {
    g_worldProbe->inputs.push_back(*input);
    g_worldProbe->hits.push_back(output->hit);
    return 0;
}

class CollisionWorldTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        world = context->CreateWorld(4);
        ASSERT_NE(world, nullptr);
        probe.world = world;
        g_worldProbe = &probe;
        // Handlers go into list 1 and filters into list 0. The leading 0 is the listener bit; new
        // shapes have that bit set, so with kCallbackBoth the handler hears every pair of ordinary
        // spheres.
        ASSERT_TRUE(world->RegisterCallback(0, 1, kCallbackBoth, &handler));
    }
    void TearDown() override {
        // The world goes first, while the context and the functionoids registered with it still
        // exist; those are members of the fixture and die after this method.
        ReleaseRefLocked(world);
        g_worldProbe = nullptr;
        ContextTest::TearDown();
    }
    // The creation reference is dropped once the world holds its own, so the pointer returned is
    // borrowed and dies when the world removes the shape.
    CCollisionShape* Sphere(float x, float r = 1.0f) {
        CCollisionShape* shape = CCollisionShape::CreateSphere(context, WorldSphere(x, r));
        EXPECT_TRUE(world->AddObject(shape));
        ReleaseRefLocked(shape);
        return shape;
    }
    // Update finds the pairs and queues them, ProcessPairs runs the queue and calls the handlers.
    // In the other order, the pairs of a frame would not be delivered within it.
    void Frame() {
        world->Update(false, false, false, true, nullptr);
        world->ProcessPairs();
    }
    CCollisionWorld* world = nullptr;
    WorldProbe probe;
    gp::LazyConcreteFunctionoid<CCollisionBpPair*> filter{&ProbeFilter};
    gp::LazyConcreteFunctionoid<S_CE_BNP_INPUT*, S_CE_BNP_OUTPUT*> handler{&ProbeHandler};
};

TEST_F(CollisionWorldTest, DefaultFilterTestsContactAndDeliversOnce) {
    Sphere(0);
    // The centres are 1.5 apart and the radii add up to 2, so the spheres overlap by 0.5.
    Sphere(1.5f);
    EXPECT_TRUE(world->Update(false, false, false, true, nullptr));
    EXPECT_EQ(world->GetQueueCount(0), 1u);
    EXPECT_TRUE(world->ProcessPairs());
    ASSERT_EQ(probe.hits.size(), 1u);
    EXPECT_EQ(probe.inputs[0].kind, kPairContact);
    EXPECT_EQ(probe.inputs[0].objectA->GetSlotIndex(), 1u);  // the larger index first
    // Neither sphere has changed since the first frame, so the pair is not queued again although
    // they still overlap.
    Frame();  // resting: nothing more
    EXPECT_EQ(probe.hits.size(), 1u);
}

TEST_F(CollisionWorldTest, FilterRequestsDecideTheTest) {
    ASSERT_TRUE(world->RegisterCallback(0, 0, kCallbackEither, &filter));
    // Only the first requestCount entries of requests are used. Where delivered is 0 the kind is
    // never compared, so those rows carry -1.
    struct Case {
        int requestCount;
        int64_t requests[2];
        uint64_t answer;
        int delivered;
        int64_t kind;
        bool updateResult;
    };
    // The two rows asking for kinds 0 and 1 in opposite order both give a contact test, so the
    // contact request wins over the overlap request whichever comes first. Kinds 2 and 3 deliver
    // nothing and make Update return false.
    const Case cases[] = {
        {0, {0, 0}, 1, 1, kPairContact, true},  // accepted without a request
        {0, {0, 0}, 0, 0, -1, true},            // refused without a request
        {1, {0, 0}, 0, 1, kPairOverlap, true},  // refused after asking: overlap only
        {2, {1, 0}, 1, 1, kPairContact, true},
        {2, {0, 1}, 1, 1, kPairContact, true},
        {2, {1, 3}, 1, 0, -1, false},  // kind 3 overrides and tests nothing
        {1, {2, 0}, 1, 0, -1, false},
    };
    Sphere(0);
    CCollisionShape* moving = Sphere(1.5f);
    int at = 0;
    for (const Case& c : cases) {
        probe.requests.assign(c.requests, c.requests + c.requestCount);
        probe.answer = c.answer;
        probe.inputs.clear();
        // The sphere does not move between rows. Marking it dirty is what makes the world consider
        // the pair, and so call the filter, again.
        moving->SetDirty(1);
        EXPECT_EQ(world->Update(false, false, false, true, nullptr), c.updateResult) << at;
        world->ProcessPairs();
        ASSERT_EQ(int(probe.inputs.size()), c.delivered) << at;
        if (c.delivered == 1) {
            EXPECT_EQ(probe.inputs[0].kind, c.kind) << at;
            // Of the rows that deliver, only the first made no request, so it carries user word 0
            // and the others carry the 7 that the filter put in.
            EXPECT_EQ(probe.inputs[0].userWord, c.requestCount > 0 || at > 0 ? 7u : 0u) << at;
        }
        ++at;
    }
}

TEST_F(CollisionWorldTest, IgnoreBitsAndListenerModes) {
    CCollisionShape* a = Sphere(0);
    CCollisionShape* b = Sphere(1.5f);
    // The category bit of a meets the same bit in the ignore word of b. One side ignoring the
    // other is enough to drop the pair.
    a->m_categoryBits = 1;
    b->m_ignoreBits = 1;
    Frame();
    EXPECT_TRUE(probe.hits.empty());
    b->m_ignoreBits = 0;
    // A handler of mode 2 on bit 3 hears the pair only when exactly one object has it.
    ASSERT_TRUE(world->RegisterCallback(0, 1, kCallbackExactlyOne, &handler));
    b->SetDirty(1);
    Frame();
    EXPECT_TRUE(probe.hits.empty());  // both have bit 0
    ASSERT_TRUE(world->RegisterCallback(3, 1, kCallbackExactlyOne, &handler));
    // Now a has bits 0 and 3 and b only bit 0, so the handler on bit 3 is the one that fires,
    // giving one hit.
    a->m_listenerMask |= 1u << 3;
    b->SetDirty(1);
    Frame();
    EXPECT_EQ(probe.hits.size(), 1u);
}

TEST_F(CollisionWorldTest, CallbackIdsAboveFifteenNeverMatchAndIdsWrapAt32) {
    Sphere(0);
    CCollisionShape* b = Sphere(1.5f);
    // Overwrites the entry for id 0 from SetUp, which silences the usual delivery.
    ASSERT_TRUE(world->RegisterCallback(0, 1, 99, &handler));  // no mode matches
    ASSERT_TRUE(world->RegisterCallback(17, 1, kCallbackEither, &handler));
    ASSERT_TRUE(world->RegisterCallback(31, 1, kCallbackEither, &handler));
    // Ids 0, 17 and 31 make three entries; the second registration of id 0 replaced the first and
    // added none.
    EXPECT_EQ(world->GetCallbacks(1).count, 3u);
    Frame();
    EXPECT_TRUE(probe.hits.empty());
    // 32 wraps to 0, so this replaces the entry with mode 99 and the pair is heard again.
    ASSERT_TRUE(world->RegisterCallback(32, 1, kCallbackBoth, &handler));
    b->SetDirty(1);
    Frame();
    EXPECT_EQ(probe.hits.size(), 1u);
}

TEST_F(CollisionWorldTest, GrowsByTheStepAndRemovalSwapsTheLast) {
    S_COLLISION_WORLD_DESC desc{};
    desc.objectCapacity = 2;
    desc.objectGrowStep = 3;
    // A capacity argument of 0 means the one in the descriptor is used, here 2. The world made
    // further down passes 1024, which wins over that 2.
    CCollisionWorld* small = CCollisionWorld::Create(context, 0, &desc);
    ASSERT_NE(small, nullptr);
    CCollisionShape* shapes[3];
    for (int i = 0; i < 3; ++i) {
        shapes[i] = CCollisionShape::CreateSphere(context, WorldSphere(float(i) * 10, 1));
        ASSERT_TRUE(small->AddObject(shapes[i]));
    }
    // The third object does not fit in 2 slots, so the world grows by one step: 2 + 3 = 5.
    EXPECT_EQ(small->GetObjectCapacity(), 5u);
    // A shape belongs to at most one world and sits in it once; both refusals leave the counts
    // alone.
    EXPECT_FALSE(small->AddObject(shapes[0]));
    EXPECT_FALSE(world->AddObject(shapes[0]));  // belongs to another world
    // The last shape moves from slot 2 into the gap at slot 1, so indices stay dense but a stored
    // index is only good until the next removal. The removed shape gets the all-ones index, which
    // marks it as being in no world.
    small->RemoveObject(shapes[1]);
    EXPECT_EQ(small->GetObjectCount(), 2u);
    EXPECT_EQ(shapes[2]->GetSlotIndex(), 1u);
    EXPECT_EQ(shapes[1]->GetSlotIndex(), ~uint64_t(0));
    small->RemoveObject(shapes[1]);  // not in the world: nothing
    EXPECT_EQ(small->GetObjectCount(), 2u);
    EXPECT_TRUE(small->Update(false, false, false, true, nullptr));
    for (auto* s : shapes) ReleaseRefLocked(s);
    ReleaseRefLocked(small);
    CCollisionWorld* big = CCollisionWorld::Create(context, 1024, &desc);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->GetObjectCapacity(), 1024u);
    ReleaseRefLocked(big);
}

TEST_F(CollisionWorldTest, RemovalBlanksQueuedRecordsAndOldHitsComeAgainWithoutClearing) {
    Sphere(0);
    CCollisionShape* b = Sphere(1.5f);
    world->Update(false, false, false, true, nullptr);
    world->ProcessPairs();
    // ProcessPairs does not empty the queue, so without an Update in between the same record
    // reaches the handler twice.
    world->ProcessPairs();  // records stay: delivered again
    EXPECT_EQ(probe.hits.size(), 2u);
    world->RemoveObject(b);  // the world's reference was the last
    // The shape behind b is gone, so its queued record has to be blanked; otherwise this call
    // would hand the handler a dead pointer. The test must not use b from here on either.
    world->ProcessPairs();
    EXPECT_EQ(probe.hits.size(), 2u);
}

TEST_F(CollisionWorldTest, ContactQueueDeliversManifolds) {
    CCollisionShape* a = Sphere(0);
    CCollisionShape* b = Sphere(1.5f);
    // The words follow the order of the request record: the two objects first, then the user word,
    // 5. No Update runs, so the pair reaches the handler without passing a filter.
    const uint64_t pair[4] = {reinterpret_cast<uint64_t>(a), reinterpret_cast<uint64_t>(b), 5, 0};
    ASSERT_TRUE(world->QueueContactPair(pair));
    world->ProcessPairs();  // queued after the last run: run here, not waited for
    ASSERT_EQ(probe.hits.size(), 1u);
    EXPECT_EQ(probe.inputs[0].userWord, 5u);
}

// 200 columns of five 0.5 cubes on one slab, each box sunk 0.01 into what is below it:
// 1,000 touching pairs (800 box on box, 200 on the slab), none sideways (columns 0.8
// apart). The whole pile slides a little every update, so every pair is new work.
TEST_F(CollisionWorldTest, PileOfAThousandBoxesReportsEveryPairOnEveryUpdate) {
    CCollisionWorld* pile = context->CreateWorld(4096);
    ASSERT_NE(pile, nullptr);
    probe.world = pile;
    // Callbacks belong to a world, so the registration made in SetUp does not cover this one.
    ASSERT_TRUE(pile->RegisterCallback(0, 1, kCallbackBoth, &handler));
    std::vector<CCollisionShape*> boxes;
    const auto add = [&](const S_ORIENTED_BOX& box) {
        CCollisionShape* shape = CCollisionShape::CreateBox(context, box);
        ASSERT_NE(shape, nullptr);
        ASSERT_TRUE(pile->AddObject(shape));
        boxes.push_back(shape);
        ReleaseRefLocked(shape);
    };
    // The slab's top is at y = 0. It reaches from -1.4 to 12.6 in x and z, which holds the 15 by
    // 14 layout of columns whose outermost box faces end at 11.45.
    add(AxisBox(5.6f, -0.25f, 5.6f, 7.0f, 0.25f, 7.0f));
    for (int i = 0; i < 1000; ++i) {
        const int c = i / 5, h = i % 5;
        // The bottom box is centred at 0.24 with half size 0.25, so its underside is at -0.01. The
        // next centre is 0.49 higher, again 0.01 less than a full box.
        add(AxisBox(float(c % 15) * 0.8f, 0.24f + 0.49f * float(h), float(c / 15) * 0.8f, 0.25f, 0.25f, 0.25f));
    }
    for (int update = 0; update < 6; ++update) {
        probe.hits.clear();
        const float dx = (update & 1) != 0 ? 0.001f : -0.001f;
        // Index 0 is the slab, which stays put. The step changes sign on every update, so the
        // boxes move to and fro by 0.001 and keep their contacts.
        for (size_t i = 1; i < boxes.size(); ++i) {
            Vector4 centre = boxes[i]->GetCentre();
            centre.x += dx;
            boxes[i]->SetCentre(centre);
        }
        ASSERT_TRUE(pile->Update(false, false, false, true, nullptr)) << "update " << update;
        ASSERT_TRUE(pile->ProcessPairs());
        // The count stays at 1,000 instead of growing to 2,000 and beyond, so each Update starts
        // the queue afresh.
        EXPECT_EQ(pile->GetQueueCount(0), 1000u) << "update " << update;
        EXPECT_EQ(probe.hits.size(), 1000u) << "update " << update;
    }
    ReleaseRefLocked(pile);
}

}  // namespace
}  // namespace physicstest
