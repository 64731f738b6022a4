/*
 * Exercises an engine heap's whole life: it takes one block from the engine allocator, serves
 * requests from that block alone, and gives block, allocator object and lock back on release. Both
 * tests compare the engine allocator's used bytes before and after, so a block that was not
 * returned shows up as a difference. What came from SystemHeap is checked by the fixture's
 * tear-down instead.
 */
#include "source/system/DeviceSetupGraphics.h"

#include "EngineSystemFixture.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/SafeMemoryAllocator.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using EngineHeapTest = SmallSystemHeapTest;

TEST_F(EngineHeapTest, AHeapServesFromItsOwnBlockAndGivesEverythingBack) {
    fzgl::IMemoryAllocator* engine = m_system->m_allocator;
    const std::uint64_t engineUsed = engine->GetUsedBytes();
    S_ENGINE_HEAP heap{};
    ASSERT_TRUE(CreateEngineHeap(heap, 1 << 20));
    ASSERT_NE(heap.allocator, nullptr);
    ASSERT_NE(heap.lock, nullptr);
    // A lower bound, since an allocator may count its own overhead on top of the 1,048,576 bytes
    // asked for.
    EXPECT_GE(engine->GetUsedBytes(), engineUsed + (1 << 20)) << "the block comes from the engine allocator";
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(heap.block) % 16, 0u);

    void* p = heap.allocator->Alloc(4096, fzgl::S_ALLOC_INFO{5, 0, 0});
    ASSERT_NE(p, nullptr);
    const auto* first = static_cast<const std::uint8_t*>(heap.block);
    const auto* at = static_cast<const std::uint8_t*>(p);
    EXPECT_TRUE(at >= first && at + 4096 <= first + (1 << 20)) << "served from the heap's block";
    std::memset(p, 0xAB, 4096);
    EXPECT_EQ(heap.allocator->Alloc(2 << 20, fzgl::S_ALLOC_INFO{5, 0, 0}), nullptr) << "never beyond its block";
    heap.allocator->Free(p);

    ReleaseEngineHeap(heap);
    EXPECT_EQ(heap.block, nullptr);
    EXPECT_EQ(heap.allocator, nullptr);
    EXPECT_EQ(heap.lock, nullptr);
    EXPECT_EQ(engine->GetUsedBytes(), engineUsed);
    // The fixture checks that the allocator object went back to SystemHeap.
}

TEST_F(EngineHeapTest, AHeapTooBigForTheEngineAllocatorKeepsNothing) {
    fzgl::IMemoryAllocator* engine = m_system->m_allocator;
    const std::uint64_t engineUsed = engine->GetUsedBytes();
    S_ENGINE_HEAP heap{};
    // 0xC800000 is 200 MiB, while the fixture's engine system lives in a block of 8 MiB, so the
    // request must fail.
    EXPECT_FALSE(CreateEngineHeap(heap, 0xC800000));
    EXPECT_EQ(heap.block, nullptr);
    EXPECT_EQ(heap.allocator, nullptr);
    EXPECT_EQ(heap.lock, nullptr);
    EXPECT_EQ(engine->GetUsedBytes(), engineUsed);
    ReleaseEngineHeap(heap); // an empty record releases nothing
}

} // namespace
