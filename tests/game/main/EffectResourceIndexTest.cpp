/*
 * Checks with fixed tables that a category and number pair maps to one flat index and that an
 * index maps back to its category, with 0xFFFFFFFF as the answer past the last index, 2859.
 */
#include "game/main/EffectResourceIndex.h"

#include <gtest/gtest.h>

namespace {

TEST(EffectResourceIndexTest, PairToIndex) {
    struct Case {
        std::uint32_t category, number, index;
    };
    const Case cases[] = {
        {0, 779, 779},  {1, 0, 780},       {0, 780, 780}, // a number runs on into the next category
        {5, 249, 2859}, {5, 250, 0xFFFFFFFF}, {6, 0, 0xFFFFFFFF},
        {0xFFFFFFFF, 0, 0xFFFFFFFF},
        {1, 0xFFFFFFFF - 779, 0xFFFFFFFF},     // would wrap to 0 in 32 bits
        {5, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToEffectResourceIndex(c.category, c.number), c.index) << c.category << "," << c.number;
    }
}

TEST(EffectResourceIndexTest, IndexToCategory) {
    // The indexes sit on both sides of a category's edge where they can: 779 ends category 0 and
    // 780 starts category 1.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0, 0}, {779, 0}, {780, 1}, {1659, 1}, {1660, 2}, {2419, 3}, {2420, 4}, {2609, 4}, {2610, 5},
        {2859, 5}, {2860, 0xFFFFFFFF}, {0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const auto& [index, category] : cases) EXPECT_EQ(EffectResourceCategory(index), category) << index;
}

} // namespace
