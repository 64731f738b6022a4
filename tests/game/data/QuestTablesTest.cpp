// Queries of the quest, requirement and monster-catalogue tables.
#include "game/data/IdExclusion.h"
#include "game/data/QuestFixData.h"

#include "TableTestSupport.h"
#include "source/system/Random.h"
#include "tools/fixtures/ByteWriter.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace tabletest;

// Parameters are filled from the front, and those not given keep the value that Reset leaves.
CRequirementFixData Requirement(std::uint8_t kind, std::initializer_list<std::int16_t> p) {
    CRequirementFixData r;
    r.Reset();
    r.kind = kind;
    r.id = 0;
    std::uint32_t i = 0;
    for (std::int16_t v : p) r.parameters[i++] = v;
    return r;
}

// Index 1 reads low 3, high 9 and step 3 from three neighbouring parameters. (9 - 3) / 3 gives two
// possible draws, 3 and 6, and the high value itself is not drawn. With 64 rolls, missing one of
// them is practically impossible.
TEST(Requirement, RollParameterDrawsWholeStepsBelowTheTop) {
    const CRequirementFixData r = Requirement(0, {12, 3, 9, 3});
    std::set<std::int32_t> seen;
    for (int i = 0; i < 64; ++i) seen.insert(r.RollParameter(1));
    EXPECT_EQ(seen, (std::set<std::int32_t>{3, 6}));

    EXPECT_EQ(Requirement(3, {10, 10, 5}).RollParameter(0), 10); // n = 0
    EXPECT_EQ(Requirement(3, {7, 20, 0}).RollParameter(0), 7);   // no step
    // Indexes off the parameters read -1: lo = p7 = 4, hi = step = -1 walks down.
    seen.clear();
    // (-1 - 4) / -1 gives five draws, from 4 down to 0.
    for (int i = 0; i < 64; ++i) seen.insert(Requirement(3, {0, 0, 0, 0, 0, 0, 0, 4}).RollParameter(7));
    EXPECT_EQ(seen, (std::set<std::int32_t>{0, 1, 2, 3, 4}));
    // Here low and high both read -1, so there are no steps and the low value comes back.
    EXPECT_EQ(Requirement(3, {}).RollParameter(8), -1);
}

TEST(Requirement, TargetAndNeededByKind) {
    struct Case {
        std::uint8_t kind;
        std::initializer_list<std::int16_t> p;
        bool ok;
        std::uint32_t target, needed;
    };
    const Case cases[] = {
        {0, {12, 3, 9, 0}, true, 12, 3},   // step 0: needed = p1
        {0, {250, 3, 9, 0}, false, 0, 0},  // monster id beyond 199
        {0, {-1, 3, 9, 0}, false, 0, 0},   // negative reads as huge
        {1, {0, 0, 0}, false, 0, 0},
        {2, {}, true, 0, 1},
        {3, {40, 0, 0}, true, 40, 1},
        {4, {5, 0}, false, 0, 0},
        {4, {4, 0}, true, 4, 1},
        {9, {2, 6, 0, 0}, true, 2, 6},
        {10, {8, 0, 0}, true, 0, 8},
        {11, {149, 3}, true, 149, 3},
        {11, {150, 3}, false, 0, 0},
        {12, {199, 2}, true, 199, 2},
        {13, {50, 2}, false, 0, 0},
        {14, {99, 1}, true, 99, 1},
        {15, {100}, false, 0, 0},
        {16, {499}, true, 499, 1},
        {17, {0}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind));
        // The 77s show that both outputs are written even on failure, where they become 0.
        std::uint32_t target = 77, needed = 77;
        EXPECT_EQ(Requirement(c.kind, c.p).GetTargetAndNeeded(&target, &needed), c.ok);
        EXPECT_EQ(target, c.target);
        EXPECT_EQ(needed, c.needed);
    }
}

// The write order is the stored layout: the first monster id stands apart from the other three,
// with four 16-bit values between them.
Bytes Memo(std::int16_t first, std::int16_t second, std::int16_t third, std::int16_t fourth) {
    fixtures::ByteWriter w;
    w.I16(first).U16(0).U16(0).U16(0).U16(0).I16(second).I16(third).I16(fourth).U8(1).U8(0);
    return w.Take();
}

TEST(MonsterMemo, FindsTheFirstEntryNamingTheMonsterAndCountsCollectables) {
    EnsureSystemHeap();
    CAllMonsterMemoFixData::Create();
    auto& t = *CAllMonsterMemoFixData::GetInstance();
    Bytes stored;
    for (int i = 0; i < 7; ++i) Append(stored, Memo(static_cast<std::int16_t>(i), -1, -1, -1));
    Append(stored, Memo(300, -1, -1, 42)); // entry 7: fourth monster 42
    Append(stored, Memo(-1, -1, -1, -1));
    Append(stored, Memo(42, -1, -1, -1)); // entry 9: first monster 42
    ASSERT_TRUE(ReadInto(t, stored));
    // All four ids of an entry are searched and the lowest entry wins, so entry 7 comes before
    // entry 9, where 42 stands first.
    EXPECT_EQ(t.FindMonsterEntry(42), 7);
    EXPECT_EQ(t.FindMonsterEntry(3), 3);
    EXPECT_EQ(t.FindMonsterEntry(199), -1);

    ClearIdExclusionFlags();
    t.CountCollectableEntries();
    // This count includes entry 8, which names no monster, and entry 7, which starts with 300. It
    // is therefore broader than the divisor of the play record's monster rates.
    EXPECT_EQ(t.GetCollectableCount(), 10);
    g_monsterExclusionFlags[42] = 1; // no loader sets one; the count must still honour it
    // The entries are counted again after the flag changes. Two entries name 42, but the count
    // drops by only one.
    t.CountCollectableEntries();
    EXPECT_EQ(t.GetCollectableCount(), 9);
    ClearIdExclusionFlags();
    CAllMonsterMemoFixData::Destroy();
}

TEST(IdExclusion, NothingIsExcludedAfterClearingWhateverTheId) {
    // A flag is set first so that the clearing has something to undo.
    g_questExclusionFlags[3] = 1;
    ClearIdExclusionFlags();
    // The list goes past both ends of the id ranges; such ids must simply answer false.
    for (std::int32_t id : {-1, 0, 3, 149, 150, 199, 200, 100000}) {
        EXPECT_FALSE(IsMonsterExcluded(id)) << id;
        EXPECT_FALSE(IsQuestExcluded(id)) << id;
    }
}

} // namespace
