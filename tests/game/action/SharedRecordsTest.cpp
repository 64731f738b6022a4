#include <gtest/gtest.h>

#include "engine/core/CriticalSection.h"
#include "game/action/AttackShapeRules.h"
#include "game/action/ResourceHandles.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tests/source/system/EngineSystemFixture.h"

namespace {

TEST(SharedRecordsTest, AttackShapesNeedTheirSizes) {
    struct Case {
        std::uint8_t kind;
        std::uint16_t radius, height, depth;
        bool valid;
    };
    const Case cases[] = {
        {0, 5, 0, 0, true},  {0, 0, 9, 9, false}, {6, 1, 0, 0, true},  {7, 0, 0, 0, false},
        {1, 5, 5, 0, true},  {1, 5, 0, 0, false}, {4, 0, 5, 0, false}, {2, 5, 5, 5, true},
        {2, 5, 5, 0, false}, {3, 0, 0, 0, true},  {5, 0, 0, 0, true},  {8, 5, 5, 5, false},
        {255, 5, 5, 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAttackShapeValid(c.kind, c.radius, c.height, c.depth), c.valid) << int{c.kind};

    const std::int32_t shapeOfKind[] = {1, 3, 4, 3, 3, 0, 0};
    for (std::int32_t kind = 0; kind < 7; ++kind) EXPECT_EQ(GetPartShapeType(kind), shapeOfKind[kind]) << kind;
    EXPECT_EQ(GetPartShapeType(-1), 0);

    int groupA = 0;
    for (int type = 0; type < 256; ++type) groupA += IsNodeTypeGroupA(static_cast<std::uint8_t>(type));
    EXPECT_EQ(groupA, 10);
    EXPECT_TRUE(IsNodeTypeGroupA(45));
    EXPECT_FALSE(IsNodeTypeGroupA(5));
}

TEST(SharedRecordsTest, ResourceCountStartsAtZero) {
    CVeskRscRefCnt record;
    EXPECT_EQ(record.GetRefCount(), 0);
    EXPECT_EQ(record.AddRef(), 1);
    EXPECT_EQ(record.ReleaseRef(), 0);
}

using SharedRecordsEngineTest = EngineSystemTest;

TEST_F(SharedRecordsEngineTest, CriticalSectionRefHoldsOneReference) {
    CriticalSectionRef lock;
    lock.Lock(); // nothing to enter yet
    lock.Unlock();
    lock.Create();
    ASSERT_TRUE(lock.IsCreated());
    lock.Lock();
    lock.Lock(); // re-entrant
    lock.Unlock();
    lock.Unlock();
    lock.Create(); // the first object is released, not leaked
    lock.Release();
    EXPECT_FALSE(lock.IsCreated());
    lock.Release();
}

using SharedRecordsHeapTest = ProcessSystemHeapTest;

TEST_F(SharedRecordsHeapTest, ResourceBlockRemembersItsAllocator) {
    ResourceBlock block;
    EXPECT_EQ(block.Allocate(0), nullptr);
    EXPECT_EQ(block.source, ResourceBlock::kNone);
    block.source = 5;
    EXPECT_EQ(block.Allocate(0), nullptr);
    EXPECT_EQ(block.source, 5); // unchanged
    block.Free();
    EXPECT_EQ(block.source, ResourceBlock::kNone);

    // Without the engine allocator the system heap serves.
    ASSERT_NE(block.Allocate(100), nullptr);
    EXPECT_EQ(block.source, ResourceBlock::kSystemHeap);
    block.Free();
    EXPECT_EQ(block.memory, nullptr);

    ASSERT_TRUE(SystemHeap::InitSubHeap(GetSystemMemoryBlocks().block2));
    void* memory = block.Allocate(100);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(block.memory, memory);
    EXPECT_EQ(block.source, ResourceBlock::kEngineAllocator);
    EXPECT_EQ(SystemHeap::GetSubHeapAllocator()->GetUsedBytesByTag(44), SystemHeap::GetSubHeapAllocator()->GetBlockSize(memory));
    block.Free();
    EXPECT_EQ(block.source, ResourceBlock::kNone);
    EXPECT_EQ(SystemHeap::GetSubHeapAllocator()->GetUsedBytesByTag(44), 0u);
}

}  // namespace
