/*
 * Checks the shared table that maps effect elements to slot numbers, along with its reference
 * count and its busy count. Every test acquires the table from a heap of its own and gives back
 * all its references before that heap goes, because the table pointer is global while its memory
 * belongs to the test's heap. The slots are keyed by address, so plain bytes serve as elements.
 */
#include "engine/effect/element/ParticleManagerTable.h"

#include "engine/core/SafeMemoryAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace fzgl {
namespace {

struct TableHeap {
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(64u << 10);
    CSafeMemoryAllocator heap;
    TableHeap() { heap.Initialize(memory.data(), memory.size(), 4, 4, 20); }
};

TEST(ParticleManagerTable, SlotsFillFromTheLowestAndAnElementKeepsItsSlot) {
    TableHeap h;
    CEffectParticleManagerTable* table = AcquireParticleManagerTable(&h.heap);
    ASSERT_NE(table, nullptr);
    // One byte more than there are slots: the last address has to be refused while the table is
    // full, and later takes slot 3, the only hole.
    std::vector<std::uint8_t> elements(kParticleManagerSlots + 1);
    for (std::uint32_t k = 0; k < kParticleManagerSlots; ++k) EXPECT_EQ(RegisterParticleManager(table, &elements[k]), k);
    EXPECT_EQ(RegisterParticleManager(table, &elements[kParticleManagerSlots]), kNoParticleManager);
    EXPECT_EQ(RegisterParticleManager(table, &elements[7]), 7u) << "registered twice keeps its slot";
    UnregisterParticleManager(table, &elements[3]);
    EXPECT_EQ(FindParticleManager(table, &elements[3]), kNoParticleManager);
    EXPECT_EQ(RegisterParticleManager(table, &elements[kParticleManagerSlots]), 3u);
    EXPECT_EQ(FindParticleManager(table, nullptr), kNoParticleManager);
    UnregisterParticleManager(table, nullptr); // nothing to clear
    // Byte 7 of a proxy handle names the slot.
    EXPECT_EQ(GetParticleManager(table, 0x0900000000001234ull), &elements[9]);
    EXPECT_EQ(GetParticleManagerIndex(0xFF00000000000000ull), 255u);
    // A null element gets the lowest free index, and the slot stays free.
    UnregisterParticleManager(table, &elements[5]);
    EXPECT_EQ(RegisterParticleManager(table, nullptr), 5u);
    EXPECT_EQ(RegisterParticleManager(table, nullptr), 5u);
    ReleaseParticleManagerTable(table);
    EXPECT_EQ(GetParticleManagerTable(), nullptr);
}

TEST(ParticleManagerTable, SharedByReferenceUntilTheLastRelease) {
    TableHeap h;
    CEffectParticleManagerTable* first = AcquireParticleManagerTable(&h.heap);
    CEffectParticleManagerTable* second = AcquireParticleManagerTable(&h.heap);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    const std::uint64_t used = h.heap.GetUsedBytes();
    EXPECT_GT(used, 0u);
    ReleaseParticleManagerTable(first);
    EXPECT_EQ(GetParticleManagerTable(), second) << "one system still holds it";
    ReleaseParticleManagerTable(second);
    EXPECT_EQ(GetParticleManagerTable(), nullptr);
    // The table's own block went back to the heap with the second release, not just the global
    // pointer.
    EXPECT_EQ(h.heap.CountUsedBlocks(), 0u);
}

TEST(ParticleManagerTable, ThreadsWaitUntilNoStepIsBusy) {
    TableHeap h;
    CEffectParticleManagerTable* table = AcquireParticleManagerTable(&h.heap);
    ASSERT_NE(table, nullptr);
    std::atomic<bool> ended{false};
    // Two uses are open, so the worker's first end leaves one and the wait must go on through the
    // 20 ms sleep. The worker sets the flag before its second end; a wait that returned at the
    // first end would most likely still find it false.
    BeginParticleManagerUse(table);
    BeginParticleManagerUse(table);
    std::thread worker([&] {
        EndParticleManagerUse(table);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ended = true;
        EndParticleManagerUse(table);
    });
    WaitParticleManagersIdle(table);
    EXPECT_TRUE(ended.load());
    worker.join();
    ReleaseParticleManagerTable(table);
}

} // namespace
} // namespace fzgl
