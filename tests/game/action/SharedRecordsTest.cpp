/*
 * Checks helpers shared by the action code: the rules for attack shapes and sounds, attack
 * offsets, a reference count, a lock handle and a memory block that remembers its allocator. The
 * rule tests are tables of inputs and expected answers and need no setup. The lock and memory
 * tests run on engine fixtures, since they need system state prepared first. In the memory test
 * the order matters: the system-heap part must run before the sub-heap is set up, because the same
 * call then takes its memory elsewhere.
 */
#include <gtest/gtest.h>

#include "engine/core/CriticalSection.h"
#include "engine/math/Math.h"
#include "game/action/AttackRecordRules.h"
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
    // Kinds 0 and 6 need a radius, 1 and 4 a radius and a height, 2 all three sizes, and 3 and 5
    // none. Kinds from 7 up are refused whatever their sizes.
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

    // Counting over all 256 byte values pins the size of the group, so a type added by mistake
    // fails here even if no line names it.
    int groupA = 0;
    for (int type = 0; type < 256; ++type) groupA += IsNodeTypeGroupA(static_cast<std::uint8_t>(type));
    EXPECT_EQ(groupA, 10);
    EXPECT_TRUE(IsNodeTypeGroupA(45));
    EXPECT_FALSE(IsNodeTypeGroupA(5));
}

TEST(SharedRecordsTest, SoundReferencesNameAnExistingSound) {
    struct Case {
        std::uint16_t category, index;
        bool valid;
    };
    // Index 0x0105 (261) passes while 0x80 (128) fails, so the limit is not a plain upper bound on
    // the whole 16-bit index.
    const Case cases[] = {{0, 0, true},       {15, 127, true},  {3, 0x0105, true}, {65535, 0, false},
                          {0, 65535, false},  {16, 0, false},   {0, 0x80, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsAttackSoundValid(c.category, c.index), c.valid) << c.category << "/" << c.index;
}

TEST(SharedRecordsTest, AttackOffsetsMoveByYawOrAlongTheMatrixAxes) {
    const std::int16_t offset[3] = {10, 20, 30};
    const float quarter = 1.5707964f;
    Vector4 position{1, 2, 3, 1};
    ApplyAttackOffsetToPosition(offset, &position, quarter); // x' = z, z' = -x
    EXPECT_NEAR(position.x, 31.0f, 1e-4f);
    EXPECT_NEAR(position.y, 22.0f, 1e-4f);
    EXPECT_NEAR(position.z, -7.0f, 1e-4f);
    EXPECT_EQ(position.w, 1.0f);

    // With bit 28 the offset runs along the matrix rows: 10*(0,1,0) + 20*(-1,0,0) + 30*(0,0,2) =
    // (-20,10,60), added to (5,5,5). Without it the yaw rule gives (30,20,-10). Bit 33 wins over
    // bit 28 and stops the move, as does shape kind 7.
    const Matrix44 base = {{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 2, 0}, {5, 5, 5, 1}}};
    struct Case {
        std::uint64_t flags;
        std::uint8_t shapeKind;
        Vector4 translation;
    };
    const Case cases[] = {
        {0, 0, {35, 25, -5, 1}},
        {std::uint64_t{1} << 28, 0, {-15, 15, 65, 1}},
        {(std::uint64_t{1} << 33) | (std::uint64_t{1} << 28), 0, {5, 5, 5, 1}},
        {0, 7, {5, 5, 5, 1}},
    };
    for (const Case& c : cases) {
        Matrix44 m = base;
        ApplyAttackOffsetToMatrix(c.flags, c.shapeKind, offset, &m, quarter);
        EXPECT_NEAR(m.m[3][0], c.translation.x, 1e-4f) << c.flags;
        EXPECT_NEAR(m.m[3][1], c.translation.y, 1e-4f) << c.flags;
        EXPECT_NEAR(m.m[3][2], c.translation.z, 1e-4f) << c.flags;
        EXPECT_EQ(m.m[3][3], 1.0f);
        // The rotation rows must come through unchanged; the offset touches the translation row
        // alone.
        EXPECT_EQ(m.m[0][1], 1.0f);
    }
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
    // Creating again replaces an object that is still held.
    lock.Create(); // the first object is released, not leaked
    lock.Release();
    EXPECT_FALSE(lock.IsCreated());
    // A second release finds nothing held and must do nothing.
    lock.Release();
}

using SharedRecordsHeapTest = ProcessSystemHeapTest;

TEST_F(SharedRecordsHeapTest, ResourceBlockRemembersItsAllocator) {
    ResourceBlock block;
    EXPECT_EQ(block.Allocate(0), nullptr);
    EXPECT_EQ(block.source, ResourceBlock::kNone);
    // An arbitrary marker shows that a zero-size request returns before it writes the source,
    // while Free resets the source even with no memory held.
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

    // From here on the sub-heap exists, so the same Allocate call takes its memory from the engine
    // allocator.
    ASSERT_TRUE(SystemHeap::InitSubHeap(GetSystemMemoryBlocks().block2));
    void* memory = block.Allocate(100);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(block.memory, memory);
    EXPECT_EQ(block.source, ResourceBlock::kEngineAllocator);
    fzgl::IMemoryAllocator* allocator = SystemHeap::GetSubHeapAllocator();
    EXPECT_EQ(allocator->GetUsedBytesByTag(44), allocator->GetBlockSize(memory));
    block.Free();
    EXPECT_EQ(block.source, ResourceBlock::kNone);
    EXPECT_EQ(allocator->GetUsedBytesByTag(44), 0u);
}

}  // namespace
