/*
 * Drives a fixed-capacity array, a ring queue and a pooled list to their edges: empty, full, not
 * yet set up, and indexed out of range. Small cases pin one rule each, while two seeded random
 * runs apply the same edits to a standard container and compare the contents after each step. A
 * container holds nothing until Init succeeds, and Init may be called again on one in use.
 * UsedBytes, read before and after a scope, shows whether the heap blocks were given back.
 */
#include "game/main/FixedArray.h"
#include "game/main/PoolList.h"
#include "tests/game/main/SystemHeapScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <list>
#include <random>
#include <vector>

namespace {

class FixedArrayTest : public SystemHeapTest {};

// Reads only up to the count, so values left in the block behind it do not take part in a
// comparison.
std::vector<int> ArrayValues(const FixedArray<int>& array) {
    std::vector<int> out;
    for (int i = 0; i < array.GetCount(); ++i) out.push_back(array.Get(i));
    return out;
}

// Get is bounded by the count, here 2, and indexing by the capacity, here 4. Index 3 therefore
// addresses its own slot although nothing was added there, while 4 and -1 fall back to element 0.
TEST_F(FixedArrayTest, ReadsOutsideTheCountGiveTheNoneElementAndIndexingStaysInTheBlock) {
    FixedArray<int> array(536);
    ASSERT_TRUE(array.Init(4, 536));
    array.Add(7);
    array.Add(8);
    EXPECT_EQ(array.Get(2), 536);
    EXPECT_EQ(array.Get(-1), 536);
    EXPECT_EQ(&array[4], &array[0]);
    EXPECT_EQ(&array[-1], &array[0]);
    EXPECT_EQ(&array[3], &array[0] + 3);
    // No block: element 0 is the none element, not a null address.
    FixedArray<int> none(-1);
    EXPECT_EQ(none[0], -1);
    EXPECT_FALSE(none.Init(0, -1));
}

TEST_F(FixedArrayTest, InsertShiftsInsideTheCountAndLandsPastIt) {
    FixedArray<int> array(-1);
    ASSERT_TRUE(array.Init(10, -1));
    for (int v : {0, 1, 2, 3, 4}) array.Add(v);
    // Insert answers the count after the call: five values and the new one give 6.
    EXPECT_EQ(array.Insert(2, 9), 6);
    EXPECT_EQ(ArrayValues(array), (std::vector<int>{0, 1, 9, 2, 3, 4}));

    FixedArray<int> sparse(-1);
    ASSERT_TRUE(sparse.Init(10, -1));
    for (int v : {5, 6, 7}) sparse.Add(v);
    // Inserting past the count stretches it to index + 1, so 3 becomes 8. Slots 3 to 6 are now
    // counted although nothing was written to them, and they read as 0, not as the none element
    // -1.
    EXPECT_EQ(sparse.Insert(7, 1), 8);
    EXPECT_EQ(sparse.GetCount(), 8);
    EXPECT_EQ(sparse.Get(7), 1);
    EXPECT_EQ(sparse.Get(4), 0);  // the zeroed block between

    // Negative indexes write nothing before the block (ASan would see it).
    EXPECT_EQ(sparse.Insert(-1, 3), 8);
    sparse.Set(-1, 3);
    EXPECT_FALSE(sparse.RemoveAt(-1));
    // Index 10 equals the capacity, so it is the first one refused above the block. A refused
    // Insert answers the unchanged count.
    EXPECT_EQ(sparse.Insert(10, 3), 8);
    sparse.Set(10, 3);
    EXPECT_EQ(sparse.GetCount(), 8);
}

TEST_F(FixedArrayTest, RemovalUniqueAddsAndClear) {
    FixedArray<int> array(-1);
    ASSERT_TRUE(array.Init(3, -1));
    // An empty array has no front to take, so PopFront answers the none element and not an error.
    EXPECT_EQ(array.PopFront(), -1);
    EXPECT_TRUE(array.AddUnique(4));
    EXPECT_FALSE(array.AddUnique(4));
    array.Add(5);
    array.Add(6);
    // Full: answers true, stores nothing.
    EXPECT_TRUE(array.AddUnique(7));
    EXPECT_FALSE(array.Contains(7));
    EXPECT_FALSE(array.RemoveAt(3));
    EXPECT_TRUE(array.RemoveAt(2));
    EXPECT_EQ(ArrayValues(array), (std::vector<int>{4, 5}));
    EXPECT_EQ(array[2], 6);  // removing the last only lowers the count
    EXPECT_EQ(array.PopFront(), 4);
    EXPECT_FALSE(array.Remove(4));
    array.Clear();
    EXPECT_EQ(array.GetCount(), 0);
    // Clear does more than reset the count: the slots themselves go back to the none element,
    // which shows because indexing still reaches them.
    EXPECT_EQ(array[0], -1);
    EXPECT_EQ(array[2], -1);
}

TEST_F(FixedArrayTest, InitReleasesTheOwnedBlockAndAssignCopiesWhatFits) {
    const std::uint64_t before = UsedBytes();
    {
        FixedArray<int> array(-1);
        ASSERT_TRUE(array.Init(64, -1));
        EXPECT_TRUE(array.OwnsBlock());
        ASSERT_TRUE(array.Init(64, -1));
        int buffer[8];
        // With a block passed in, the array borrows it and does not own it. The heap use must be
        // back at its starting value here, which also proves that the second Init did not leak the
        // first block.
        ASSERT_TRUE(array.Init(8, -1, buffer));
        EXPECT_FALSE(array.OwnsBlock());
        EXPECT_EQ(UsedBytes(), before);

        // A refused set-up (no capacity, or more than the heap holds) keeps what was.
        ASSERT_TRUE(array.Init(4, -1));
        array.Add(5);
        EXPECT_FALSE(array.Init(0, -1));
        EXPECT_FALSE(array.Init(0x7FFFFFFF, -1));
        EXPECT_TRUE(array.OwnsBlock());
        EXPECT_EQ(ArrayValues(array), (std::vector<int>{5}));
        EXPECT_EQ(array.GetCapacity(), 4);
        ASSERT_TRUE(array.Init(8, -1, buffer));

        // The last Init started the count over, so the 5 is gone and array holds 1, 2, 3. A
        // destination with room for two takes the first two and drops the rest.
        FixedArray<int> small(-1);
        ASSERT_TRUE(small.Init(2, -1));
        for (int v : {1, 2, 3}) array.Add(v);
        small.Assign(array);
        EXPECT_EQ(ArrayValues(small), (std::vector<int>{1, 2}));
    }
    EXPECT_EQ(UsedBytes(), before);
}

TEST_F(FixedArrayTest, RandomOperationsMatchAVectorModel) {
    // 4000 steps over capacity 12 reach full, empty and every index edge many times.
    std::mt19937 random(6012);
    FixedArray<int> array(-1);
    ASSERT_TRUE(array.Init(12, -1));
    std::vector<int> model;
    for (int step = 0; step < 4000; ++step) {
        const int value = static_cast<int>(random() % 20);
        // The index runs from -2 to 13, so it falls on both sides of the valid range 0 to 11.
        // Twenty possible values over twelve slots make both hits and misses common.
        const int index = static_cast<int>(random() % 16) - 2;
        switch (random() % 5) {
        case 0:
            EXPECT_EQ(array.Add(value), model.size() < 12);
            if (model.size() < 12) model.push_back(value);
            break;
        case 1:
            // Positions past the count are left out because Insert would leave a gap there, which
            // the vector cannot follow.
            if (model.size() < 12 && index >= 0 && index <= static_cast<int>(model.size())) {
                model.insert(model.begin() + index, value);
                array.Insert(index, value);
            }
            break;
        case 2: {
            const bool inside = index >= 0 && index < static_cast<int>(model.size());
            EXPECT_EQ(array.RemoveAt(index), inside);
            if (inside) model.erase(model.begin() + index);
            break;
        }
        case 3: {
            auto found = std::find(model.begin(), model.end(), value);
            EXPECT_EQ(array.Remove(value), found != model.end());
            if (found != model.end()) model.erase(found);
            break;
        }
        default: {
            const bool present = std::find(model.begin(), model.end(), value) != model.end();
            // Add answers whether the value was stored, but AddUnique answers whether it was
            // missing. On a full array it says true and the model stays as it is.
            EXPECT_EQ(array.AddUnique(value), !present);
            if (!present && model.size() < 12) model.push_back(value);
        }
        }
        // Stops at the first difference, since the later steps would start from contents that no
        // longer agree.
        ASSERT_EQ(ArrayValues(array), model) << "step " << step;
    }
}

TEST_F(FixedArrayTest, RingQueueRefusesWhenFullAndStaysPutWhenEmpty) {
    CRingQueue<int> ring;
    EXPECT_EQ(ring.Dequeue(), 0);  // no block
    ASSERT_TRUE(ring.Init(2));
    ring.Enqueue(1);
    ring.Enqueue(2);
    // A full ring drops the new value and keeps the oldest, so 3 never shows up below.
    ring.Enqueue(3);
    EXPECT_EQ(ring.GetCount(), 2);
    EXPECT_EQ(ring.Dequeue(), 1);
    // The 1 has left slot 0, so 4 wraps round into it. After 2 and 4 are read, the read position
    // is at slot 1 again, where the old 2 still lies.
    ring.Enqueue(4);
    EXPECT_EQ(ring.Dequeue(), 2);
    EXPECT_EQ(ring.Dequeue(), 4);
    // Empty: the element at the read position, which does not move.
    EXPECT_EQ(ring.Dequeue(), 2);
    EXPECT_EQ(ring.Dequeue(), 2);
    EXPECT_EQ(ring.GetCount(), 0);
}

// Walks with Head and Next because Step goes round at the end and would not stop on a list that
// holds anything.
std::vector<int> ListValues(CPoolList<int>& list) {
    std::vector<int> out;
    for (auto* n = list.Head(); n != nullptr; n = list.Next(n)) out.push_back(n->value);
    return out;
}

TEST_F(FixedArrayTest, PoolListCursorStepsOffRemovedNodes) {
    CPoolList<int> list;
    ASSERT_TRUE(list.Init(4));
    for (int v : {10, 20, 30}) ASSERT_NE(list.AddTail(v), nullptr);
    // Step answers the node under the cursor and then moves on. The cursor starts at the first
    // node added, so this gives 10 and leaves it on 20.
    EXPECT_EQ(list.Step()->value, 10);
    // The cursor stands on 20; removing it continues with 30.
    EXPECT_EQ(list.Remove(list.Find(20)), 20);
    EXPECT_EQ(list.Step()->value, 30);
    EXPECT_EQ(list.Step()->value, 10);
    // The cursor stands on the last node, 30: removing it goes round to the head.
    EXPECT_EQ(list.Remove(list.Find(30)), 30);
    EXPECT_EQ(list.Step()->value, 10);
    EXPECT_EQ(list.Remove(list.Find(10)), 10);
    EXPECT_EQ(list.GetCursor(), nullptr);
    EXPECT_EQ(list.Step(), nullptr);
    EXPECT_EQ(list.Head(), nullptr);
}

TEST_F(FixedArrayTest, PoolListOfOneAndTheSentinel) {
    CPoolList<int> list;
    ASSERT_TRUE(list.Init(1));
    // The answer of AddTail is not the node that holds the new value: on an empty list it is the
    // sentinel. Callers can test it for null, but must not read the value just added through it.
    auto* sentinel = list.AddTail(5);
    ASSERT_NE(sentinel, nullptr);  // the empty list's tail is its sentinel
    EXPECT_EQ(list.AddTail(6), nullptr);
    EXPECT_EQ(list.InsertBefore(list.Head(), 6), nullptr);
    // Removing the sentinel changes nothing and frees no node.
    list.Remove(sentinel);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(ListValues(list), (std::vector<int>{5}));
    // Removing the real node returns it to the pool, so a list of capacity 1 accepts a value
    // again.
    list.Remove(list.Head());
    EXPECT_NE(list.AddTail(6), nullptr);
    EXPECT_EQ(ListValues(list), (std::vector<int>{6}));
}

TEST_F(FixedArrayTest, PoolListRandomOperationsMatchAListModel) {
    // 3000 steps over capacity 6 keep the free-index ring cycling through every node.
    const std::uint64_t before = UsedBytes();
    {
        std::mt19937 random(2110);
        CPoolList<int> list;
        ASSERT_TRUE(list.Init(6));
        std::list<int> model;
        for (int step = 0; step < 3000; ++step) {
            const int value = static_cast<int>(random() % 10);
            switch (random() % 3) {
            case 0:
                EXPECT_EQ(list.AddTail(value) != nullptr, model.size() < 6);
                if (model.size() < 6) model.push_back(value);
                break;
            case 1: {
                // Both searches stop at the first match from the head, so duplicates lead to the
                // same position on both sides.
                auto* at = list.Find(value);
                auto found = std::find(model.begin(), model.end(), value);
                // InsertBefore answers null for two reasons: no position, because the value was
                // not found, or no free node.
                EXPECT_EQ(list.InsertBefore(at, value + 100) != nullptr, at != nullptr && model.size() < 6);
                if (at != nullptr && model.size() < 6) model.insert(found, value + 100);
                break;
            }
            default: {
                auto found = std::find(model.begin(), model.end(), value);
                // Find gives null for a missing value, and Remove must then leave the list as it
                // is.
                list.Remove(list.Find(value));
                if (found != model.end()) model.erase(found);
            }
            }
            ASSERT_EQ(ListValues(list), std::vector<int>(model.begin(), model.end())) << "step " << step;
            ASSERT_EQ(list.GetCount(), static_cast<int>(model.size()));
            // While the list holds a node the cursor must stand on one, whatever was removed
            // before.
            if (list.GetCount() > 0) {
                ASSERT_NE(list.GetCursor(), nullptr);
            }
        }
        ASSERT_TRUE(list.Init(6));  // again: the first block is given back
    }
    EXPECT_EQ(UsedBytes(), before);
}

} // namespace
