/*
 * Tests a list and a string whose capacity is a template argument, above all what they do when
 * full: the list refuses a value, the string cuts its text and prints a warning. The list takes
 * nodes from the front of a free chain and puts erased ones at its back. Random edits are checked
 * against std::list and sorting against std::sort. The warnings are read from captured standard
 * output.
 */
#include "game/main/FixedBaseString.h"
#include "game/main/FixedList.h"

#include <gtest/gtest.h>

#include <list>
#include <random>
#include <string>
#include <vector>

namespace {

// Follows the links from Begin to End, so it shows the list's order and not the order of the nodes
// in memory.
template <typename T, std::size_t N>
std::vector<T> Values(const FixedList<T, N>& list) {
    std::vector<T> out;
    for (auto it = list.Begin(); it != list.End(); ++it) out.push_back(*it);
    return out;
}

TEST(FixedListTest, FullListRefusesAndKeepsTheFirstValues) {
    FixedList<int, 2> list;
    list.PushBack(1);
    list.PushBack(2);
    // A refused PushBack answers the end position, which is how a caller can tell it from a stored
    // value.
    EXPECT_EQ(list.PushBack(3), list.End());
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2}));
}

TEST(FixedListTest, ErasedNodeGoesToTheEndOfTheFreeChain) {
    FixedList<int, 3> list;
    list.PushBack(5);
    // Only the address is kept, to recognise the node when it is handed out again.
    auto* erasedNode = list.Last();
    EXPECT_EQ(list.Erase(FixedList<int, 3>::Iterator(erasedNode)), list.End());
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.Begin(), list.End());
    // The free chain is now node 1, node 2, then the erased node 0.
    list.PushBack(6);
    EXPECT_NE(list.Last(), erasedNode);
    list.PushBack(7);
    list.PushBack(8);
    // 6 took node 1 and 7 took node 2, so 8 is the first value to land in node 0 again.
    EXPECT_EQ(list.Last(), erasedNode);
}

TEST(FixedListTest, InsertAnswersThePositionAfterTheNewNode) {
    FixedList<int, 4> list;
    list.PushBack(1);
    list.PushBack(3);
    auto three = list.Begin();
    ++three;
    // Unlike std::list, which answers the new node, Insert answers the position it was given, here
    // the one of 3.
    auto after = list.Insert(three, 2);
    EXPECT_EQ(*after, 3);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3}));
}

TEST(FixedListTest, InsertAtBeginBecomesHeadAndEraseAtEndTakesTheLast) {
    FixedList<int, 4> list;
    list.PushBack(2);
    list.PushBack(3);
    list.Insert(list.Begin(), 1);
    EXPECT_EQ(*list.Begin(), 1);
    // Erasing at the end position is allowed and removes the last value, 3.
    list.Erase(list.End());
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2}));
    // Reading through the end position gives the shared zero value.
    EXPECT_EQ(*list.End(), 0);
    // Backward from the end reaches the last node.
    auto it = list.End();
    --it;
    EXPECT_EQ(*it, 2);
    // One step back from the last of two nodes reaches the head and the next one leaves the list.
    // Advance stops there with a null node, although the count asks for more steps.
    list.Advance(it, -5);
    EXPECT_EQ(it.GetNode(), nullptr);
    EXPECT_EQ(list.Distance(list.Begin(), list.End()), 2u);
}

TEST(FixedListTest, BehavesLikeStdListUnderRandomEdits) {
    constexpr std::size_t kCapacity = 17;
    FixedList<int, kCapacity> list;
    std::list<int> model;
    std::mt19937 rng(7);
    for (int step = 0; step < 4000; ++step) {
        // The position may equal the size, so edits at the end position are tried as well.
        const std::size_t at = model.empty() ? 0 : rng() % (model.size() + 1);
        auto it = list.Begin();
        list.Advance(it, static_cast<std::ptrdiff_t>(at));
        auto mit = std::next(model.begin(), static_cast<std::ptrdiff_t>(at));
        switch (rng() % 4) {
        case 0:
        case 1:
            // Only the model needs the capacity check. The list gets the Insert even when full and
            // must refuse it by itself.
            if (model.size() < kCapacity) model.insert(mit, step);
            list.Insert(it, step);
            break;
        case 2:
            // The two lists differ at the end position: FixedList would drop its last value, while
            // std::list::erase must not be called there.
            if (mit != model.end()) {
                model.erase(mit);
                list.Erase(it);
            }
            break;
        default:
            // Clears about once in 388 steps, rarely enough for the list to fill up in between.
            if (step % 97 == 0) {
                model.clear();
                list.Clear();
            }
            break;
        }
        ASSERT_EQ(Values(list), std::vector<int>(model.begin(), model.end())) << "step " << step;
        ASSERT_EQ(list.GetCount(), model.size());
    }
}

// Has no comparison operator, so Sort and Find have to go by the key. The tag shows that the rest
// of the value moves along with it.
struct Keyed {
    std::int32_t key;
    int tag;
};

TEST(FixedListTest, SortAndFindByKey) {
    FixedList<Keyed, 8> list;
    for (int k : {7, 3, 9, 3}) list.PushBack({k, k * 10});
    list.Sort();
    std::vector<int> keys;
    for (auto it = list.Begin(); it != list.End(); ++it) keys.push_back(it->key);
    EXPECT_EQ(keys, (std::vector<int>{3, 3, 7, 9}));
    EXPECT_EQ(list.Find(9).GetNode(), list.Last());
    EXPECT_EQ(list.Find(9)->tag, 90);
    EXPECT_EQ(list.Find(4).GetNode(), nullptr);
}

TEST(FixedListTest, SortHandlesEqualKeysAndAllOrders) {
    std::mt19937 rng(3);
    for (int round = 0; round < 300; ++round) {
        FixedList<std::int32_t, 40> list;
        std::vector<std::int32_t> values;
        // Lengths run from 0 to the full 40, and the values from -2 to at most 3. Negative keys
        // check that the order is signed, and a spread of 1 makes all keys equal.
        const int n = static_cast<int>(rng() % 41);
        const int spread = 1 + static_cast<int>(rng() % 6); // many duplicates
        for (int i = 0; i < n; ++i) {
            values.push_back(static_cast<std::int32_t>(rng() % spread) - 2);
            list.PushBack(values.back());
        }
        list.Sort();
        std::sort(values.begin(), values.end());
        ASSERT_EQ(Values(list), values);
        for (std::int32_t v : values) ASSERT_EQ(*list.Find(v), v);
    }
}

TEST(FixedBaseStringTest, CutsAtCapacityWithOneWarning) {
    struct Case {
        std::size_t start;   // characters already held
        std::size_t added;   // characters assigned (start 0) or appended
        std::size_t length;  // resulting length
        bool warns;
    };
    // A capacity of 1024 holds 1023 characters, as the last slot is kept for the terminating zero.
    // Appending nothing to a full string loses nothing and so does not warn.
    const Case cases[] = {
        {0, 1023, 1023, false},
        {0, 1024, 1023, true},
        {1021, 4, 1023, true},  // ".bin" after 1021 keeps ".b"
        {1019, 4, 1023, false}, // fits exactly
        {1023, 0, 1023, false},
    };
    for (const Case& c : cases) {
        FixedBaseString<char, 1024> s;
        s.Assign(std::string(c.start, 'a').c_str());
        // Capturing starts after the first Assign, so only output of the call under test is
        // counted.
        testing::internal::CaptureStdout();
        const std::string text = c.start ? std::string(".bin").substr(0, c.added) : std::string(c.added, 'b');
        if (c.start) {
            s.Append(text.c_str());
        } else {
            s.Assign(text.c_str());
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(s.GetLength(), c.length) << c.start << "+" << c.added;
        EXPECT_EQ(out, c.warns ? "Warning: Capacity Over!!!\n" : "") << c.start << "+" << c.added;
        EXPECT_EQ(s.GetBuffer()[1023], 0);
    }
    FixedBaseString<char, 1024> s("x");
    s.Append(std::string(1020, 'y').c_str());
    s.Append(".bin");
    EXPECT_EQ(std::string(s.GetBuffer()).substr(1021), ".b");
}

TEST(FixedBaseStringTest, NullTextAndWideCharacters) {
    // Three characters fill this string exactly. A null text counts as empty: appending it changes
    // nothing, assigning it clears the string.
    FixedBaseString<char16_t, 4> s(u"abc");
    s.Append(nullptr);
    EXPECT_EQ(s.GetLength(), 3u);
    s.Assign(nullptr);
    EXPECT_EQ(s.GetLength(), 0u);
    testing::internal::CaptureStdout();
    s.Assign(u"wxyz");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: Capacity Over!!!\n");
    EXPECT_EQ(std::u16string(s.GetBuffer()), u"wxy");
}

} // namespace
