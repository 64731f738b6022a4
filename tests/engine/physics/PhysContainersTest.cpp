// The physics containers against the standard ones: pooled-list chunks and recycling,
// the key set's probing and backward-shift removal, the ring queue across wrap and
// growth, and failed growths that change nothing.
#include <gtest/gtest.h>

#include <deque>
#include <list>
#include <random>
#include <set>
#include <vector>

#include "engine/physics/PhysArray.h"
#include "engine/physics/PhysKeySet.h"
#include "engine/physics/PhysPooledList.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace physicstest {
namespace {

// Each container runs beside a model, either a standard container given the same edits or a list
// of expected numbers worked out by hand. ListContents walks from First to the End cell and copies
// the payloads, so a whole order is compared as one value. The random tests use fixed seeds, so a
// failure repeats with the same step number. Where growth must fail, RefusingAllocator refuses the
// allocation, and its count of used blocks shows whether anything was left behind.
template <typename T>
std::vector<T> ListContents(CPhysPooledList<T>& list) {
    std::vector<T> out;
    for (auto* e = list.First(); e != list.End(); e = e->next) out.push_back(e->payload);
    return out;
}

// The first chunk holds 200 and the second 400, which is 600 and still short of 700, so a whole
// third chunk of 800 is added. The tiny list goes the same way: 3 cells cannot hold 4, so 6 more
// make 9.
TEST(PhysContainers, PooledListChunksDoubleAndReserveAddsWholeChunks) {
    CPhysPooledList<int> list(200);
    ASSERT_TRUE(list.Reserve(700));
    EXPECT_EQ(list.ChunkCount(), 3);  // 200 + 400 + 800
    EXPECT_EQ(list.FreeCount(), 1400u);
    CPhysPooledList<int> tiny(1);  // raised to 3
    ASSERT_TRUE(tiny.Reserve(4));
    EXPECT_EQ(tiny.ChunkCount(), 2);
    EXPECT_EQ(tiny.Capacity(), 9u);
}

TEST(PhysContainers, PooledListFollowsStdListUnderRandomEdits) {
    RefusingAllocator heap;
    CPhysPooledList<int> list(3, &heap);
    std::list<int> expected;
    // Entry i of cells and entry i of its name the same element in the two lists, so both vectors
    // must be edited at the same index.
    std::vector<CPhysPooledList<int>::Element*> cells;
    std::vector<std::list<int>::iterator> its;
    std::mt19937 rng(7);
    for (int step = 0; step < 4000; ++step) {
        const int op = int(rng() % 5);
        // On an empty list, operations 2 to 4 also land here and push at the back, since there is
        // nothing to erase or move.
        if (op <= 1 || cells.empty()) {
            const int v = int(rng() % 1000);
            auto* e = op == 0 ? list.PushFront(v) : list.PushBack(v);
            ASSERT_NE(e, nullptr);
            cells.push_back(e);
            its.push_back(op == 0 ? expected.insert(expected.begin(), v) : expected.insert(expected.end(), v));
        } else if (op == 2 || op == 3) {
            const size_t i = rng() % cells.size();
            list.Erase(cells[i]);
            expected.erase(its[i]);
            cells.erase(cells.begin() + long(i));
            its.erase(its.begin() + long(i));
        } else {
            // The first argument of MoveBefore is the place and the second the cell that moves.
            // When i equals j the list is still called and must stay as it is, while the model
            // skips the step.
            const size_t i = rng() % cells.size(), j = rng() % cells.size();
            list.MoveBefore(cells[j], cells[i]);
            if (i != j) expected.splice(its[j], expected, its[i]);
        }
        ASSERT_EQ(list.Count(), expected.size());
    }
    EXPECT_EQ(ListContents(list), std::vector<int>(expected.begin(), expected.end()));
    // Erased cells are recycled: the chunks cover the peak, never more.
    EXPECT_LE(list.Capacity(), 2 * 4000u);
    // Clear must hand the chunks back to the allocator, not only empty the list, which is still
    // alive at this point.
    list.Clear();
    EXPECT_EQ(heap.CountUsedBlocks(), 0u);
}

TEST(PhysContainers, PooledListRangesMoveAndEraseAsBlocks) {
    CPhysPooledList<int> list(3);
    std::vector<CPhysPooledList<int>::Element*> e;
    for (int i = 0; i < 6; ++i) e.push_back(list.PushBack(i));
    // Both ends of the range are included, so 3 and 4 move together and keep their order.
    list.MoveRangeBefore(list.First(), e[3], e[4]);
    EXPECT_EQ(ListContents(list), (std::vector<int>{3, 4, 0, 1, 2, 5}));
    list.EraseRange(e[0], e[2]);
    EXPECT_EQ(ListContents(list), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(list.Count(), 3u);
    // The erased block is reused first.
    EXPECT_EQ(list.PushBack(9), e[0]);
}

TEST(PhysContainers, FailedGrowthsChangeNothing) {
    for (int64_t allow : {0, 1}) {  // the chunk array, then the chunk, refused
        SCOPED_TRACE(allow);
        RefusingAllocator heap;
        CPhysPooledList<int> list(3, &heap);
        ASSERT_NE(list.PushBack(1), nullptr);
        // Three elements fill the first chunk, so the next push has to grow.
        for (int i = 0; i < 2; ++i) list.PushBack(2);
        const uint32_t blocks = heap.CountUsedBlocks();
        heap.RefuseAfter(allow);
        EXPECT_EQ(list.PushBack(3), nullptr);
        EXPECT_EQ(list.Count(), 3u);
        EXPECT_EQ(list.ChunkCount(), 1);
        // With one allocation let through, the growth gets half-way, and even then the number of
        // used blocks must be what it was before.
        EXPECT_EQ(heap.CountUsedBlocks(), blocks);
        EXPECT_EQ(ListContents(list), (std::vector<int>{1, 2, 2}));
    }
    RefusingAllocator heap;
    CPhysArray<int> array(&heap);
    // 64 elements fill the array exactly, so the 65th needs the refused growth.
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(array.PushBack(i));
    heap.RefuseAfter(0);
    EXPECT_FALSE(array.PushBack(64));
    EXPECT_EQ(array.Count(), 64u);
    EXPECT_EQ(array.Capacity(), 64u);
    EXPECT_EQ(array[63], 63);
    // The set and the queue start without storage, so their very first insertion already needs the
    // heap, which is still refusing.
    CPhysKeySet set(&heap);
    EXPECT_FALSE(set.Insert(5));
    EXPECT_EQ(set.Capacity(), 0u);
    CPhysRingQueue<int> queue(&heap);
    int x = 0;
    EXPECT_FALSE(queue.PushBack(&x));
    EXPECT_EQ(queue.Count(), 0u);
}

TEST(PhysContainers, KeySetGrowsAtCountPlusOneEqualCapacity) {
    CPhysKeySet set;
    ASSERT_TRUE(set.Insert(1));
    EXPECT_EQ(set.Capacity(), 75u);  // 64 + 11
    for (uint64_t k = 2; k <= 74; ++k) ASSERT_TRUE(set.Insert(k));
    EXPECT_EQ(set.Capacity(), 75u);
    // 74 keys in 75 slots count as full. One slot stays empty so that a probe for an absent key
    // has somewhere to stop.
    EXPECT_TRUE(set.IsFull());
    ASSERT_TRUE(set.Insert(75));
    EXPECT_EQ(set.Capacity(), 159u);  // 2 x 74 + 11
    for (uint64_t k = 1; k <= 75; ++k) EXPECT_TRUE(set.Contains(k)) << k;
}

TEST(PhysContainers, KeySetFollowsStdSetWithCollidingRunsAndKeyZero) {
    CPhysKeySet set;
    ASSERT_TRUE(set.Rehash(64));  // 75 slots: multiples of 75 share a home slot
    std::set<uint64_t> expected;
    std::mt19937_64 rng(11);
    for (int step = 0; step < 20000; ++step) {
        // Small keys, many of them in runs that share a home: 0, 75, 150, ... and
        // their neighbours, so removals must shift wrapped runs back.
        const uint64_t key = (rng() % 4 == 0) ? (rng() % 8) * 75 + (rng() % 2) : rng() % 300;
        if (rng() % 3 == 0) {
            EXPECT_EQ(set.Remove(key), expected.erase(key) == 1) << key;
        } else {
            // Insert also returns true for a key that is already there. The count check below
            // shows that such a repeat adds nothing.
            ASSERT_TRUE(set.Insert(key));
            expected.insert(key);
        }
        ASSERT_EQ(set.Count(), expected.size());
    }
    // The largest key drawn is 7 * 75 + 1 = 526, so the range up to 700 also asks for keys that
    // were never inserted.
    for (uint64_t key = 0; key < 700; ++key) EXPECT_EQ(set.Contains(key), expected.count(key) == 1) << key;
    EXPECT_EQ(set.HasZeroKey(), expected.count(0) == 1);
}

TEST(PhysContainers, KeySetValuesTravelWithTheirKeys) {
    CPhysKeySet set;
    // 15, 30 and 45 are all multiples of the slot count, so they share a home slot and form one
    // run.
    ASSERT_TRUE(set.Rehash(4));  // 15 slots
    uint8_t* value = nullptr;
    EXPECT_EQ(set.InsertWithValue(15, 1, &value), 1);
    EXPECT_EQ(set.InsertWithValue(30, 2, &value), 1);
    EXPECT_EQ(set.InsertWithValue(45, 3, &value), 1);
    // A repeated key returns 0, keeps its old value and points value at it, so the 9 is dropped.
    EXPECT_EQ(set.InsertWithValue(30, 9, &value), 0);
    EXPECT_EQ(*value, 2);
    uint8_t removed = 0;
    // Removing the head of the run shifts the later keys back, and their values must shift with
    // them or 30 and 45 would read each other's.
    ASSERT_TRUE(set.Remove(15, &removed));
    EXPECT_EQ(removed, 1);
    ASSERT_NE(set.FindValue(45), nullptr);
    EXPECT_EQ(*set.FindValue(45), 3);
    EXPECT_EQ(*set.FindValue(30), 2);
    EXPECT_EQ(set.InsertWithValue(0, 7, &value), 1);
    EXPECT_EQ(*set.FindValue(0), 7);
}

TEST(PhysContainers, RingQueueGrownWhileWrappedKeepsOrder) {
    CPhysRingQueue<int> queue;
    // The queue stores pointers, so the vector gets its full size first and its elements never
    // move.
    std::vector<int> values(1000);
    for (int i = 0; i < 1000; ++i) values[size_t(i)] = i;
    std::deque<int*> expected;
    int next = 0;
    // Fill to 64, pop some, push past the wrap, then force growth while wrapped.
    for (; next < 64; ++next) ASSERT_TRUE(queue.PushBack(&values[size_t(next)]));
    EXPECT_EQ(queue.Capacity(), 64u);
    for (int i = 0; i < 40; ++i) queue.PopFront();
    // 24 entries are left after the pops, and 40 more fill all 64 slots with the tail wrapped
    // behind the head. The next push must therefore unroll the ring as it grows.
    for (; next < 64 + 40; ++next) ASSERT_TRUE(queue.PushBack(&values[size_t(next)]));
    EXPECT_EQ(queue.Capacity(), 64u);
    ASSERT_TRUE(queue.PushBack(&values[size_t(next++)]));
    EXPECT_EQ(queue.Capacity(), 128u);
    for (int v = 40; v < next; ++v) expected.push_back(&values[size_t(v)]);
    std::mt19937 rng(3);
    for (int step = 0; step < 5000; ++step) {
        // Once the 1000 values are used up, each step pops instead, so the queue is also checked
        // while it drains.
        if (rng() % 2 == 0 && next < 1000) {
            ASSERT_TRUE(queue.PushBack(&values[size_t(next)]));
            expected.push_back(&values[size_t(next++)]);
        } else if (!expected.empty()) {
            ASSERT_EQ(queue.Front(), expected.front());
            queue.PopFront();
            expected.pop_front();
        }
        ASSERT_EQ(queue.Count(), expected.size());
    }
}

}  // namespace
}  // namespace physicstest
