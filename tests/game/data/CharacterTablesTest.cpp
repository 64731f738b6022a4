/*
 * Builds growth and actor records as bytes in memory, loads them through the table classes and
 * checks the look-ups. The tables are shared singletons: the system heap has to exist before
 * Create, and Destroy must follow so that no records reach the next test. Growth data goes through
 * a packed container in which the position of a sub-file becomes the family id, while the
 * experience look-up is tested on a single record read directly. The actor map joins two tables,
 * so both are created and the actors loaded before it is built.
 */
#include "game/data/CharacterFixData.h"

#include "TableTestSupport.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace tabletest;

// Growth data of one family: row L needs exp thresholds[L-1], hp = 100 + L.
Bytes Growth(std::uint32_t firstThreshold, std::uint32_t stepPerLevel, std::uint32_t bytes = 1782) {
    fixtures::ByteWriter w;
    // A row takes 4 + 2 * 2 + 4 * 2 + 2 = 18 bytes, and 99 rows make 1782, the default size. Each
    // field must keep its width and order, or all later rows shift.
    for (std::uint32_t level = 1; level <= 99; ++level) {
        w.U32(firstThreshold + (level - 1) * stepPerLevel).I16(static_cast<std::int16_t>(100 + level)).I16(5);
        w.I16(1).I16(2).I16(3).I16(4).I8(static_cast<std::int8_t>(level)).I8(2);
    }
    Bytes out = w.Take();
    // A smaller size cuts the end off and a larger one pads with zeros. This is how a family of
    // the wrong size is made.
    out.resize(bytes, 0);
    return out;
}

class GrowTable : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureSystemHeap();
        CAllGrowFixData::Create();
        ASSERT_NE(CAllGrowFixData::GetInstance(), nullptr);
    }
    void TearDown() override { CAllGrowFixData::Destroy(); }
    static CAllGrowFixData& t() { return *CAllGrowFixData::GetInstance(); }
};

TEST_F(GrowTable, FamiliesComeFromSubFilesOfExactlyTheirSize) {
    fixtures::PackedContainerWriter inner(0);
    // Family 3 is one byte short and is skipped, but family 4 keeps its own number: ids come from
    // the position in the container, not from the count of families loaded.
    for (int family = 0; family < 5; ++family) inner.Add(Growth(0, 100, family == 3 ? 1781 : 1782));
    ASSERT_TRUE(ReadInto(t(), inner.Build()));
    EXPECT_EQ(t().GetCount(), 4);
    EXPECT_FALSE(t().Exists(3));
    ASSERT_TRUE(t().Exists(4));
    const CGrowFixData& g = *t().GetById(4);
    EXPECT_EQ(g.familyId, 4u);
    EXPECT_EQ(g.GetLevelRow(99)->maxHp, 199);
    EXPECT_EQ(g.GetLevelRow(1)->stats[3], 4);
    // Valid levels are 1 to 99. Level 0 gives null and not the first row, so callers must check
    // the result.
    EXPECT_EQ(g.GetLevelRow(0), nullptr);
    EXPECT_EQ(g.GetLevelRow(100), nullptr);

    // Reloading replaces; appending stacks the families again.
    ASSERT_TRUE(ReadInto(t(), inner.Build()));
    EXPECT_EQ(t().GetCount(), 4);
    ASSERT_TRUE(ReadInto(t(), inner.Build(), true));
    // Appending does not look for ids that are already there: 4 + 4 = 8 records, with each family
    // in the table twice.
    EXPECT_EQ(t().GetCount(), 8);
}

TEST_F(GrowTable, BytesThatAreNoContainerAreRefused) {
    EXPECT_FALSE(ReadInto(t(), Bytes{1, 0}));
    EXPECT_FALSE(ReadInto(t(), Bytes{0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(ReadInto(t(), Bytes{0, 0, 0, 0}));
    Bytes one = Growth(0, 1);
    CArchive ar;
    // The archive reads straight from this buffer, so the buffer has to outlive it.
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(one.size()), one.data());
    EXPECT_EQ(t().ReadOneInsertOrReplace(ar), -1); // a single record names no family
}

TEST(GrowRow, ExperienceFindsTheHighestLevelReached) {
    CGrowFixData g = ReadRecord<CGrowFixData>(Growth(0, 100));
    EXPECT_EQ(g.GetRowForExp(0), g.GetLevelRow(1));
    // A threshold counts from its exact value: 99 is still level 1, and 100 is level 2. Amounts
    // outside 0..9999999 give null, while a valid amount past the last threshold stays at row 99.
    EXPECT_EQ(g.GetRowForExp(99), g.GetLevelRow(1));
    EXPECT_EQ(g.GetRowForExp(100), g.GetLevelRow(2));
    EXPECT_EQ(g.GetRowForExp(9999999), g.GetLevelRow(99));
    EXPECT_EQ(g.GetRowForExp(-1), nullptr);
    EXPECT_EQ(g.GetRowForExp(10000000), nullptr);
    CGrowFixData high = ReadRecord<CGrowFixData>(Growth(50, 100));
    EXPECT_EQ(high.GetRowForExp(0), high.GetLevelRow(1)); // below level 1's threshold: still level 1
}

TEST(Family, StartingLevelIsReadWithin1To99) {
    CFamilyData f;
    f.Reset();
    for (auto [stored, level] : {std::pair{0, 1}, std::pair{120, 99}, std::pair{-5, 1}, std::pair{42, 42}}) {
        f.startLevel = static_cast<std::int8_t>(stored);
        EXPECT_EQ(f.GetStartLevel(), level) << stored;
    }
}

Bytes Actor(std::int16_t id, std::int16_t family, std::int16_t icon) {
    fixtures::ByteWriter w;
    w.I16(id).I16(family).I16(icon).U8(0).U8(1);
    return w.Take();
}

TEST(Family, ActorMapKeepsAnIconedActorAgainstADifferentIcon) {
    EnsureSystemHeap();
    CAllFamilyData::Create();
    CAllActorFixData::Create();
    Bytes stored;
    Append(stored, Actor(1, 5, 7));
    Append(stored, Actor(2, 5, 7)); // same icon: replaces 1
    Append(stored, Actor(3, 6, 7));
    Append(stored, Actor(4, 6, 9)); // other icon: 3 stays
    Append(stored, Actor(5, 8, -1));
    Append(stored, Actor(6, 8, 9)); // the held actor has no icon: 6 wins
    Append(stored, Actor(7, 100, 1));
    ASSERT_TRUE(ReadInto(*CAllActorFixData::GetInstance(), stored));
    CAllFamilyData& families = *CAllFamilyData::GetInstance();
    // The map is built from the actors in file order. A later actor replaces the held one if their
    // icons are equal or the held one has none (-1); otherwise the first stays. Changing the order
    // of the records can therefore change the result.
    families.BuildActorMap();
    EXPECT_EQ(families.GetActorId(5), 2u);
    EXPECT_EQ(families.GetActorId(6), 3u);
    EXPECT_EQ(families.GetActorId(8), 6u);
    EXPECT_EQ(families.GetActorId(0), CAllFamilyData::kNoActor);
    EXPECT_EQ(families.GetActorId(-1), CAllFamilyData::kNoActor);
    CAllActorFixData::Destroy();
    CAllFamilyData::Destroy();
}

} // namespace
