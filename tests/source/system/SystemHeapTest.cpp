/*
 * Exercises the process-wide system heap, which lies over the third memory block, together with
 * the sub-heap placed in the second block and the optional graphics lock. Starting the sub-heap
 * also gives the main heap its lock, so threads may share the heap only after that call. Most
 * tests read the heap statistics before and after their work and expect the used bytes to return
 * to the same value.
 */
#include "source/system/BlockHeap.h"
#include "source/system/GraphicsLock.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"

#include "EngineSystemFixture.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/SafeMemoryAllocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

using SystemHeapTest = ProcessSystemHeapTest;

TEST_F(SystemHeapTest, FreshHeapOverTheThirdBlock) {
    const SSystemMemoryBlocks& blocks = GetSystemMemoryBlocks();
    ASSERT_NE(blocks.block1, nullptr);
    ASSERT_NE(blocks.block2, nullptr);
    EXPECT_EQ(blocks.block3Size, kSmallHeapBlockSize);
    EXPECT_FALSE(blocks.block3Fresh);

    std::uint64_t total, used, free;
    SystemHeap::GetStats(&total, &used, &free);
    EXPECT_EQ(total, 0x40000000u);
    EXPECT_EQ(used, 32u);
    EXPECT_EQ(free, 0x40000000u - 32);
    // The 32 bytes in use on a fresh heap sit at its start, so the first allocation lands directly
    // behind them.
    EXPECT_EQ(SystemHeapAllocAligned(16, 1), static_cast<char*>(blocks.block3) + 32);
    EXPECT_EQ(SystemHeap::Instance().GetLock(), nullptr); // no lock before the sub-heap
}

// The allocation count moves with each answered request alone; the peak keeps the most
// bytes in use at once (100 bytes at alignment 16 span 160, 1000 span 1056: the
// request, its alignment and 46 more, rounded down to 16).
TEST_F(SystemHeapTest, AllocationCountAndPeakFollowAnsweredRequests) {
    std::uint64_t total, used, free;
    SystemHeap::GetStats(&total, &used, &free);
    // The reset lowers the peak to the bytes in use now, not to zero, which gives the later sums a
    // known base.
    SystemHeap::ResetPeakUsed();
    const std::uint64_t count = SystemHeap::GetAllocationCount();
    EXPECT_EQ(SystemHeap::GetPeakUsed(), used);
    void* a = SystemHeapAllocAligned(16, 100);
    void* b = SystemHeapAllocAligned(16, 1000);
    EXPECT_EQ(SystemHeapAllocAligned(16, 0), nullptr);
    // One TiB cannot fit the 1 GiB heap. This request and the zero-sized one return null and are
    // left out of the count, hence count + 2 below.
    EXPECT_EQ(SystemHeapAllocAligned(16, std::uint64_t{1} << 40), nullptr);
    SystemHeapFree(a);
    SystemHeapFree(b);
    EXPECT_EQ(SystemHeap::GetAllocationCount(), count + 2);
    // Both blocks were live together, so the peak is the sum. By the formula above, 100 + 16 + 46
    // = 162 rounds to 160 and 1000 + 16 + 46 = 1062 rounds to 1056.
    EXPECT_EQ(SystemHeap::GetPeakUsed(), used + 160 + 1056) << "frees leave the peak";
    EXPECT_TRUE(SystemHeap::Contains(static_cast<char*>(GetSystemMemoryBlocks().block3) + 64));
    EXPECT_FALSE(SystemHeap::Contains(&total));
    SystemHeap::ResetPeakUsed();
    EXPECT_EQ(SystemHeap::GetPeakUsed(), used);
}

TEST_F(SystemHeapTest, SubHeapAndLockComeAndGo) {
    std::uint64_t total, usedBefore, free;
    SystemHeap::GetStats(&total, &usedBefore, &free);
    // The record is fetched before the sub-heap exists and read again after Terminate, so its
    // address has to stay valid through both changes of state.
    SSubHeapRecord* sub = SystemHeap::GetSubHeapRecord();
    EXPECT_EQ(sub->state, SystemHeap::kSubHeapNotReady);

    ASSERT_TRUE(SystemHeap::InitSubHeap(GetSystemMemoryBlocks().block2));
    EXPECT_EQ(sub->state, SystemHeap::kSubHeapReady);
    EXPECT_NE(SystemHeap::Instance().GetLock(), nullptr);
    ASSERT_NE(SystemHeap::GetSubHeapAllocator(), nullptr);
    // The allocator object is built inside the record's own memory rather than in a separate
    // allocation.
    EXPECT_EQ(static_cast<void*>(sub->allocator), sub->allocatorMemory);
    // The first-chance hook declines even when the sub-heap is ready; a caller has to go to the
    // allocator itself.
    EXPECT_EQ(SystemHeap::SubHeapFirstChanceAlloc(sub, 64), nullptr);

    fzgl::IMemoryAllocator* allocator = SystemHeap::GetSubHeapAllocator();
    void* p = allocator->Alloc(1000, fzgl::S_ALLOC_INFO{44, 0, 0});
    ASSERT_NE(p, nullptr);
    auto* lo = static_cast<char*>(GetSystemMemoryBlocks().block2);
    EXPECT_TRUE(static_cast<char*>(p) >= lo && static_cast<char*>(p) < lo + kSubHeapBlockSize);
    // With one block live under tag 44, the tag's total must equal that block's real size, which
    // need not be the 1000 bytes asked for.
    EXPECT_EQ(allocator->GetUsedBytesByTag(44), allocator->GetBlockSize(p));
    allocator->Free(p);

    SystemHeap::Terminate();
    EXPECT_EQ(SystemHeap::Instance().GetLock(), nullptr);
    EXPECT_EQ(SystemHeap::GetSubHeapAllocator(), nullptr);
    EXPECT_EQ(sub->lock, nullptr);
    std::uint64_t usedAfter;
    SystemHeap::GetStats(&total, &usedAfter, &free);
    // Statistics still work after Terminate, and equal figures show that whatever starting the
    // sub-heap took from the main heap was given back.
    EXPECT_EQ(usedAfter, usedBefore);
}

// A program that gives its memory blocks back without an orderly heap shutdown still
// exits cleanly: nothing at exit reaches into the released blocks.
TEST_F(SystemHeapTest, ExitAfterTheBlocksAreReleasedTouchesNothingOfThem) {
    // The body runs in a child process, so releasing the blocks there does not disturb this one. A
    // failed start leaves through _Exit with 3, skipping exit handlers and missing the expected 0;
    // the real path uses std::exit so that static destructors and exit handlers do run.
    EXPECT_EXIT(
        {
            if (!SystemHeap::InitSubHeap(GetSystemMemoryBlocks().block2)) std::_Exit(3);
            FreeSystemMemoryBlocks();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SystemHeapTest, SubHeapWithoutEngineSystemFailsCleanly) {
    // A result of 0 means this was the last reference, so the engine system is really gone. The
    // member is cleared because it would otherwise point at a destroyed object.
    ASSERT_EQ(fzgl::ReleaseRefLocked(m_system), 0u);
    m_system = nullptr;
    EXPECT_FALSE(SystemHeap::InitSubHeap(GetSystemMemoryBlocks().block2));
    EXPECT_EQ(SystemHeap::GetSubHeapAllocator(), nullptr);
    EXPECT_EQ(SystemHeap::Instance().GetLock(), nullptr);
    EXPECT_FALSE(CreateGraphicsLock());
    LockGraphics(); // no lock: nothing to do
    UnlockGraphics();
}

TEST_F(SystemHeapTest, LockedHeapServesSeveralThreads) {
    // This must come before the threads start, since it installs the heap's lock; without it they
    // would change the heap's lists unguarded.
    ASSERT_TRUE(SystemHeap::InitSubHeap(GetSystemMemoryBlocks().block2));
    std::uint64_t total, usedBefore, free;
    SystemHeap::GetStats(&total, &usedBefore, &free);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            // Seeding with the thread number repeats the same sequence of requests on each run,
            // though not the same interleaving.
            std::mt19937 rng(t);
            std::vector<unsigned char*> mine;
            for (int i = 0; i < 5000; ++i) {
                // About two turns in three allocate, so the set of live blocks grows and frees hit
                // blocks of mixed age and size.
                if (mine.empty() || rng() % 3 != 0) {
                    auto* p = static_cast<unsigned char*>(SystemHeapAllocAligned(16, 1 + rng() % 2000));
                    if (p) {
                        // The owner's number in the first byte is checked before the block is
                        // freed: if two threads were handed overlapping memory, one of them would
                        // likely read the other's number.
                        p[0] = static_cast<unsigned char>(t);
                        mine.push_back(p);
                    }
                } else {
                    const std::size_t k = rng() % mine.size();
                    EXPECT_EQ(mine[k][0], t);
                    SystemHeapFreeChecked(mine[k]);
                    mine.erase(mine.begin() + static_cast<long>(k));
                }
            }
            for (unsigned char* p : mine) SystemHeapFree(p);
        });
    }
    for (std::thread& t : threads) t.join();
    std::uint64_t usedAfter;
    SystemHeap::GetStats(&total, &usedAfter, &free);
    EXPECT_EQ(usedAfter, usedBefore);
    EXPECT_TRUE(SystemHeap::Instance().CheckHeap());
}

TEST_F(SystemHeapTest, GraphicsLockIsReentrantAndOptional) {
    LockGraphics(); // before it exists: nothing happens
    UnlockGraphics();
    ASSERT_TRUE(CreateGraphicsLock());
    LockGraphics();
    // The same thread takes the lock a second time; a lock that is not reentrant would hang here.
    // Two unlocks then balance it before it is destroyed.
    LockGraphics();
    UnlockGraphics();
    UnlockGraphics();
    DestroyGraphicsLock();
    DestroyGraphicsLock(); // already gone: nothing happens
}

} // namespace
