/*
 * Checks that work buffers come from the sub-heap when it can serve them and from the system heap
 * otherwise, and that freeing returns a buffer to the tier it came from. The fixture builds the
 * memory blocks and the heap over them, and takes them down in the opposite order.
 */
#include "game/action/WorkBuffer.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"

#include "EngineSystemFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class WorkBufferTest : public EngineSystemTest {
protected:
    void SetUp() override {
        EngineSystemTest::SetUp();
        // The flag is lowered before the blocks are made and raised again only after they are
        // released.
        SetLargeMemoryFlag(false);
        ASSERT_TRUE(SystemMemoryBlocks());
        ASSERT_TRUE(SystemHeap::Initialize());
    }
    void TearDown() override {
        SystemHeap::Terminate();
        SystemHeap::Reset();
        FreeSystemMemoryBlocks();
        SetLargeMemoryFlag(true);
        EngineSystemTest::TearDown();
    }
};

TEST_F(WorkBufferTest, TiersFallBackInOrder) {
    EXPECT_EQ(WorkBufferAlloc(0), nullptr);
    // Before the sub-heap exists, SystemHeap serves.
    void* early = WorkBufferAlloc(100);
    EXPECT_EQ(WorkBufferTierOf(early), EWorkBufferTier::SystemHeap);
    WorkBufferFree(early);

    ASSERT_TRUE(SystemHeap::InitSubHeap(GetSystemMemoryBlocks().block2));
    // Measured after the sub-heap starts, so anything that start takes from the heap does not
    // disturb the comparison at the end.
    const std::uint64_t heapFree = SystemHeap::Instance().GetFreeBytes();
    std::vector<void*> blocks;
    // Large blocks until the 40 MB sub-heap is spent and SystemHeap takes over.
    for (int i = 0; i < 12; ++i) blocks.push_back(WorkBufferAlloc(4 << 20));
    EXPECT_EQ(WorkBufferTierOf(blocks.front()), EWorkBufferTier::SubHeap);
    EXPECT_EQ(WorkBufferTierOf(blocks.back()), EWorkBufferTier::SystemHeap);
    // The caller passes only the pointer; the two checks below show both tiers back at their
    // starting figures.
    for (void* b : blocks) WorkBufferFree(b);
    EXPECT_EQ(SystemHeap::Instance().GetFreeBytes(), heapFree);
    EXPECT_EQ(SystemHeap::GetSubHeapAllocator()->GetUsedBytes(), 0u);
    WorkBufferFree(nullptr);
}

} // namespace
