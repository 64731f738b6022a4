// The collision context: the allocators it accepts, one context at a time, the shape
// pool's blocks and slot reuse, group ids, and worlds destroyed with it.

#include <vector>

#include "engine/core/MemoryHeap.h"
#include "engine/core/System.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace physicstest {
namespace {

S_SPHERE UnitSphere() {
    S_SPHERE s{};
    s.centre = Vector4{0, 0, 0, 0};
    s.radius = 1.0f;
    return s;
}

TEST(CollisionContext, RefusesAnUnlockedHeapAndLeavesNoContextOrSystemBehind) {
    std::vector<uint8_t> memory(1 << 20);
    CMemoryAllocator plain;
    plain.Initialize(memory.data(), memory.size(), 4, 4, 16);
    RefusingAllocator locked;
    // The system object comes from the locked heap; the context may not use the plain one.
    S_COLLISION_CONTEXT_DESC desc{&locked, nullptr, nullptr};
    EXPECT_EQ(CCollisionContext::Create(&plain, 1, &desc, 512, true), nullptr);
    EXPECT_EQ(CCollisionContext::Get(), nullptr);
    EXPECT_EQ(GetSystem(), nullptr);
    EXPECT_EQ(locked.CountUsedBlocks(), 0u);
    EXPECT_EQ(plain.CountUsedBlocks(), 0u);
}

TEST(CollisionContext, AFailedFirstBlockLeavesNothingBehind) {
    RefusingAllocator heap;
    heap.RefuseAfter(2);  // the system object and the context, not the pool block
    EXPECT_EQ(CCollisionContext::Create(&heap, 1, nullptr, 512, true), nullptr);
    EXPECT_EQ(CCollisionContext::Get(), nullptr);
    EXPECT_EQ(GetSystem(), nullptr);
    EXPECT_EQ(heap.CountUsedBlocks(), 0u);
}

TEST_F(ContextTest, ASecondContextIsRefusedUnlessTheFirstIsAdopted) {
    EXPECT_EQ(CCollisionContext::Get(), context);
    EXPECT_TRUE(context->IsParallel());
    EXPECT_EQ(CCollisionContext::Create(&heap, 1, nullptr, 512, false), nullptr);
    S_COLLISION_CONTEXT_DESC adopt{nullptr, nullptr, context};
    EXPECT_EQ(CCollisionContext::Create(&heap, 1, &adopt, 512, false), context);
    EXPECT_EQ(context->m_refCount, 2u);
    ReleaseRefLocked(context);
    EXPECT_EQ(CCollisionContext::Get(), context);
}

TEST_F(ContextTest, The513thShapeOpensASecondBlockAndAFreedSlotIsHandedOutNext) {
    std::vector<CCollisionShape*> shapes;
    for (int i = 0; i < 512; ++i) shapes.push_back(CCollisionShape::CreateSphere(context, UnitSphere()));
    EXPECT_EQ(context->GetShapeBlockCount(), 1u);
    shapes.push_back(CCollisionShape::CreateSphere(context, UnitSphere()));
    ASSERT_NE(shapes.back(), nullptr);
    EXPECT_EQ(context->GetShapeBlockCount(), 2u);
    // The block that served last is tried first: its freed slot is the next one out.
    CCollisionShape* freed = shapes.back();
    ReleaseRefLocked(freed);
    shapes.back() = CCollisionShape::CreateSphere(context, UnitSphere());
    EXPECT_EQ(shapes.back(), freed);
    for (CCollisionShape* s : shapes) ReleaseRefLocked(s);
    EXPECT_EQ(Leaked(), 1);  // the second block stays with the context
}

TEST_F(ContextTest, GroupIdsRunFrom3To255ThenStayAt65535) {
    for (uint64_t expected = 3; expected <= 255; ++expected) ASSERT_EQ(context->NextGroupId(), expected);
    EXPECT_EQ(context->NextGroupId(), 65535u);
    EXPECT_EQ(context->NextGroupId(), 65535u);
}

TEST_F(ContextTest, ReleasingTheContextDestroysItsWorldsAndTheirShapes) {
    CCollisionWorld* first = context->CreateWorld(8);
    CCollisionWorld* second = context->CreateWorld(8);  // the list grows past its capacity of 1
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(context->GetWorldCount(), 2u);
    EXPECT_EQ(first->m_refCount, 2u);  // the caller's and the list's
    ReleaseRefLocked(second);          // the list keeps it
    CCollisionShape* shape = CCollisionShape::CreateSphere(context, UnitSphere());
    ASSERT_TRUE(first->AddObject(shape));
    ReleaseRefLocked(shape);  // the world keeps it alive
    EXPECT_EQ(first->GetObjectCount(), 1u);
    ReleaseRefLocked(context);
    context = nullptr;
    EXPECT_EQ(heap.CountUsedBlocks(), 0u);
}

}  // namespace
}  // namespace physicstest
