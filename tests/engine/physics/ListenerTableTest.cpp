// Listener slots: who is reported, in which frames, and what ends look like.
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/CollisionListenerTable.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace physicstest {
namespace {

struct ListenerCall {
    uint64_t frameCount;
    bool hasResult;
};

class RecordingHandler final : public ICollisionEventHandler {
public:
    void OnPair(const S_LISTENER_SLOT*, CCollisionShape* a, CCollisionShape* b, uint64_t frameCount,
                void* result) override {
        calls.push_back({frameCount, result != nullptr});
        EXPECT_GT(a->m_refCount, 0u);  // ends reach live shapes
        EXPECT_GT(b->m_refCount, 0u);
    }
    std::vector<ListenerCall> calls;
};

S_SPHERE ListenerSphere(float x) {
    S_SPHERE s{};
    s.centre = Vector4{x, 0, 0, 0};
    s.radius = 1;
    return s;
}

class ListenerTableTest : public ContextTest {
protected:
    CCollisionShape* Shape(uint64_t category) {
        // The caller owns the creation reference and has to release it once a table or world holds
        // the shape. All these spheres share one centre, so any two of them overlap.
        CCollisionShape* s = CCollisionShape::CreateSphere(context, ListenerSphere(0));
        s->m_categoryBits = category;
        return s;
    }
};

TEST_F(ListenerTableTest, ThresholdsAndFlagsChooseTheFrames) {
    struct Case {
        uint64_t threshold, flags;
        int touchingFrames;
        std::vector<uint64_t> expected;  // counts reported, then the end if any
    };
    // The same constant serves twice: as the frame count that marks an end call, and as a
    // threshold in the last case.
    const uint64_t end = kListenerEveryEnd;
    // Counts start at 0 in the first touching frame. With threshold 3 over six frames, flags 1
    // reports 0 up to 3 and flags 3 reports 3 up to 5; with flags 0 only the threshold's own count
    // is heard.
    const Case cases[] = {
        {0, 0, 3, {0}},
        {3, 1, 6, {0, 1, 2, 3}},
        {3, 3, 6, {3, 4, 5}},
        {2, kListenerReportEnd, 4, {2, end}},
        {kListenerEveryEnd, 0, 2, {end}},
    };
    for (const Case& c : cases) {
        CCollisionListenerTable table(context);
        RecordingHandler handler;
        const int32_t slot = table.AddSlot({0, 1, c.threshold, c.flags, 0, 0, 0}, &handler);
        ASSERT_EQ(slot, 0);
        CCollisionShape* a = Shape(1);
        CCollisionShape* b = Shape(1);
        ASSERT_TRUE(table.Join(0, a, 0, true, false));
        ASSERT_TRUE(table.Join(0, b, 0, true, false));
        ReleaseRefLocked(a);  // the table's and the cache's references keep them
        ReleaseRefLocked(b);
        // Two frames without contact follow the touching ones: the first lets the pair end, the
        // second would expose an end reported twice.
        for (int f = 0; f < c.touchingFrames + 2; ++f) {
            table.OpenFrame();
            if (f < c.touchingFrames) {
                // The table's address is only a handy non-null result; the handler tests it
                // against null and never reads it.
                table.DispatchPair(a, b, &table);
                table.DispatchPair(b, a, &table);  // twice in a frame: heard once
            }
            EXPECT_TRUE(table.CloseFrame());
        }
        std::vector<uint64_t> counts;
        for (const ListenerCall& call : handler.calls) {
            counts.push_back(call.frameCount);
            EXPECT_EQ(call.hasResult, call.frameCount != end);
        }
        EXPECT_EQ(counts, c.expected) << "threshold " << c.threshold << " flags " << c.flags;
    }
    // Checked outside the loop, where each case's table has been destroyed and must have given up
    // its shape references.
    EXPECT_EQ(Leaked(), 0);
}

TEST_F(ListenerTableTest, SidesExclusivityAndPassOn) {
    CCollisionListenerTable table(context);
    RecordingHandler handler;
    ASSERT_EQ(table.AddSlot({0, 0, 0, 0, 0, 0, 0}, &handler), 0);
    ASSERT_EQ(table.AddSlot({1, 2, 0, kListenerPassOn, 0, 0, 0}, &handler), 1);
    ASSERT_EQ(table.AddSlot({2, 1, 0, kListenerPassOn, 0, 0, 0}, &handler), 2);
    EXPECT_TRUE(table.RemoveSlot(1));
    // The freed index is handed out again, so this returns 1 and not 3.
    EXPECT_EQ(table.AddSlot({1, 2, 0, kListenerPassOn, 0, 0, 0}, &handler), 1);
    ASSERT_TRUE(table.AddMaskBit(0, 0, 0));
    // Bit 0 goes to side A and bit 1 to side B, so category 1 joins A and category 2 joins B. One
    // and two can then report to each other, while one and oneMore, both on A, cannot.
    ASSERT_TRUE(table.AddMaskBit(0, 1, 1));
    EXPECT_FALSE(table.AddMaskBit(0, 1, 0));  // already on side B
    CCollisionShape* one = Shape(1);
    CCollisionShape* two = Shape(2);
    CCollisionShape* oneMore = Shape(1);
    ASSERT_TRUE(table.JoinMatching(one));
    ASSERT_TRUE(table.JoinMatching(two));
    ASSERT_TRUE(table.JoinMatching(oneMore));
    EXPECT_TRUE(CCollisionListenerTable::CanReport(one->m_listenerSlots, two->m_listenerSlots));
    EXPECT_FALSE(CCollisionListenerTable::CanReport(one->m_listenerSlots, oneMore->m_listenerSlots));
    table.OpenFrame();
    EXPECT_EQ(table.DispatchPair(one, two, &table), 1u);  // slot 0 keeps the result
    table.CloseFrame();
    // An exclusive slot takes no member of another slot; its member joins nothing else.
    EXPECT_FALSE(table.Join(1, one, 0, false, true));
    // With no category bits it matches no mask, so it enters slots only through explicit Join
    // calls.
    CCollisionShape* loner = Shape(0);
    ASSERT_TRUE(table.Join(1, loner, 0, false, true));
    EXPECT_FALSE(table.Join(2, loner, 0, true, false));
    EXPECT_TRUE(table.Leave(1, loner));
    // The same call was refused two lines earlier; leaving the exclusive slot is what frees the
    // shape to join.
    EXPECT_TRUE(table.Join(2, loner, 0, true, false));
    for (CCollisionShape* s : {one, two, oneMore, loner}) ReleaseRefLocked(s);
    table.Clear();
    EXPECT_EQ(table.GetSlotCount(), 0u);
}

TEST_F(ListenerTableTest, WorldRoutesHitsThroughSlotsAndReleasesRemovedShapesAfterTheEnd) {
    CCollisionWorld* world = context->CreateWorld(4);
    RecordingHandler handler;
    CCollisionListenerTable* table = world->GetListenerTable();
    ASSERT_EQ(table->AddSlot({0, 1, 0, 1 | kListenerReportEnd, 0, 0, 0}, &handler), 0);
    CCollisionShape* a = Shape(1);
    CCollisionShape* b = Shape(1);
    ASSERT_TRUE(world->AddObject(a));
    ASSERT_TRUE(world->AddObject(b));
    // From here the world's references keep both shapes alive, so the raw pointers stay usable
    // only while it holds them.
    ReleaseRefLocked(a);
    ReleaseRefLocked(b);
    EXPECT_FALSE(world->BindGroupToSlotMode0(0, 0, 0));  // the slot has mode 1
    ASSERT_TRUE(world->BindGroupToSlotMode1(0, 0));
    // Update comes before ProcessPairs in each frame. The spheres coincide, so this first frame
    // yields the one call with count 0.
    world->Update(false, false, false, true, nullptr);
    world->ProcessPairs();
    ASSERT_EQ(handler.calls.size(), 1u);
    world->RemoveObject(b);  // the pair's entry still holds it until the frame closes
    // With b gone the pair is not found again, and this frame delivers its end. The handler still
    // expects a reference count above zero on both shapes, so b may be let go only after that
    // call.
    world->Update(false, false, false, true, nullptr);
    world->ProcessPairs();
    ASSERT_EQ(handler.calls.size(), 2u);
    EXPECT_EQ(handler.calls[1].frameCount, kListenerEveryEnd);
    ReleaseRefLocked(world);  // the context's list holds the world until teardown
}

}  // namespace
}  // namespace physicstest
