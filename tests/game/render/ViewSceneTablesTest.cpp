// The director's data tables over hand-made XL tables: group lookups, hit-set references,
// the environment's effect band and damaged tables.
#include "game/render/ViewSceneDirector.h"
#include "game/render/ViewSceneTables.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/XlTableBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using fixtures::XlTableBuilder;

// Gives every test its own system heap and an empty set of tables. The tables are a member and so
// outlive TearDown, which is why they are unloaded by hand before the heap is reset and its memory
// freed.
class ViewSceneTablesTest : public ::testing::Test {
protected:
    static constexpr std::size_t kHeapSize = 4u << 20;
    void SetUp() override {
        m_heap = std::aligned_alloc(64, kHeapSize);
        ASSERT_TRUE(SystemHeap::Instance().Initialize(m_heap, kHeapSize));
    }
    void TearDown() override {
        m_tables.UnloadAll();
        SystemHeap::Reset();
        std::free(m_heap);
    }
    void* m_heap = nullptr;
    CViewSceneTables m_tables;
};

// Two groups of fifteen: base effect 100 (variants 101..115) and 200 (201..215); the
// row after each group's first names another base, which is never a key.
fixtures::Bytes TwoVariantGroups() {
    XlTableBuilder t(std::vector<std::uint8_t>(4, fixtures::kXlUInt16));
    for (int base : {100, 200})
        for (int v = 1; v <= 15; ++v) t.AddRow({0, v == 2 ? 999 : base, 0, base + v});
    return t.Build();
}

TEST_F(ViewSceneTablesTest, AnEffectVariantIsTheGroupsRowAndAVariantOutsideOneToFifteenChangesNothing) {
    const fixtures::Bytes bytes = TwoVariantGroups();
    ASSERT_TRUE(m_tables.LoadEffectVariantsFrom(bytes.data(), bytes.size()));
    struct Case {
        std::uint32_t id, variant, expected;
    };
    // Effect 200 starts at row 15, so its variant 15 is read from row 15 + 14 = 29, which holds
    // 215. 999 does stand in the table, but not in a group's first row, so it comes back unchanged
    // just like 300, which stands nowhere.
    for (const Case c : {Case{100, 4, 104}, Case{200, 1, 201}, Case{200, 15, 215}, Case{100, 0, 100},
                         Case{100, 16, 100}, Case{999, 1, 999}, Case{300, 1, 300}})
        EXPECT_EQ(m_tables.GetEffectVariant(c.id, c.variant), c.expected) << c.id << " v " << c.variant;
}

TEST_F(ViewSceneTablesTest, TheEnvironmentsBandTakesItsVariantOnlyWhenAskedUnconditionally) {
    CViewSceneDirector::Create();
    const CViewSceneDirector& director = *CViewSceneDirector::GetInstance();
    // 1947 lies 7 past 1940, in the group that begins at 1946. The argument 4 selects variant 2
    // there, and 1946 + 2 = 1948. For 2419 the group begins at 2414 and the argument 8 selects
    // variant 3, giving 2417.
    std::uint32_t id = 1947;
    director.SelectEffectVariant(4, &id, true);
    EXPECT_EQ(id, 1948u) << "1940 + 6 + 2";
    id = 1947;
    director.SelectEffectVariant(4, &id, false);
    EXPECT_EQ(id, 1947u) << "no effect resource is held loaded";
    id = 2419;
    director.SelectEffectVariant(8, &id, true);
    EXPECT_EQ(id, 2417u) << "the last group, variant 3";
    CViewSceneDirector::Destroy();
}

// The hit-set container: ground variants of sound 10 (kinds 1..15 give 31..45), sound ids
// 0..39 with modes, twenty groups, and hit sets of kind 0 and of kinds 1/2 that differ.
fixtures::Bytes HitSetContainer() {
    XlTableBuilder ground(std::vector<std::uint8_t>(4, fixtures::kXlUInt16));
    for (int k = 1; k <= 15; ++k) ground.AddRow({0, 10, 0, 30 + k});
    XlTableBuilder sounds({fixtures::kXlUInt16, fixtures::kXlUInt16, fixtures::kXlUInt32});
    // Row n describes sound n with mode n % 5, except row 33, whose id cell says 34 and so doesn't
    // match its own index.
    for (int n = 0; n < 40; ++n) sounds.AddRow({0, n == 33 ? 34 : n, n % 5});
    XlTableBuilder groups(std::vector<std::uint8_t>(2, fixtures::kXlUInt16));
    for (int g = 0; g < 20; ++g) groups.AddRow({0, 60 + g});
    const auto sets = [](int base) {
        XlTableBuilder t(std::vector<std::uint8_t>(16, fixtures::kXlUInt32));
        // A row holds eight pairs whose second cell is the id. Pairs 0 to 3 are sounds, base + 10
        // * pair + r, and pairs 4 to 7 are effects, 500 + (pair - 4) + r. The base of 0 or 40
        // shows which of the two tables was read; the effects are the same in both.
        for (int r = 0; r < 6; ++r)
            t.AddRow({0, base + r, 0, base + 10 + r, 0, base + 20 + r, 0, base + 30 + r, 0, 500 + r, 0, 501 + r, 0,
                      502 + r, 0, 503 + r});
        return t.Build();
    };
    fixtures::PackedContainerWriter c(0);
    c.Add(ground.Build()).Add(sounds.Build()).Add(groups.Build()).Add(sets(0)).Add(sets(40));
    return c.Build();
}

TEST_F(ViewSceneTablesTest, HitSetsAnswerByReferenceKindModeAndGround) {
    const fixtures::Bytes bytes = HitSetContainer();
    ASSERT_TRUE(m_tables.LoadHitSetsFrom(bytes.data(), bytes.size()));
    // A reference is a row and a kind. Row 5, pair 3 gives 0 + 30 + 5 = 35 in the first table and
    // 40 + 30 + 5 = 75 in the second. An unknown kind, a row past the end and a negative row all
    // answer kNone.
    EXPECT_EQ(m_tables.GetHitSetSoundId({5, 0}), 35u) << "pair 3 of row 5 of the first kind";
    EXPECT_EQ(m_tables.GetHitSetSoundId({5, 2}), 75u) << "kind 2 reads the second table";
    EXPECT_EQ(m_tables.GetHitSetSoundId({5, 3}), CViewSceneTables::kNone);
    EXPECT_EQ(m_tables.GetHitSetSoundId({6, 0}), CViewSceneTables::kNone) << "past the rows";
    EXPECT_EQ(m_tables.GetHitSetSoundId({-1, 0}), CViewSceneTables::kNone);
    // Pair 5 of row 2 holds 501 + 2 = 503.
    EXPECT_EQ(m_tables.GetHitSetEffectId({2, 1}, 5), 503u);
    EXPECT_EQ(m_tables.GetHitSetEffectId({2, 1}, 3), CViewSceneTables::kNone) << "pairs 4..7 only";

    // Sounds 1 and 6 have mode 1: without a group P is the set's pair 0, with group 4 it is 60 + 4
    // = 64, and Q is the set's pair 1. Mode 2 gives the group's sound alone. Mode 3 takes pairs 0
    // and 1 of the set (3 and 13), mode 4 takes pairs 0 and 2 (4 and 24), and mode 0 sets neither.
    struct Case {
        std::uint32_t sound;
        std::int32_t group;
        std::uint32_t p, q;
    };
    // Row n's mode is n % 5; row 33 names another id and so describes nothing; set 6 does
    // not exist, so only the group sets P.
    for (const Case c : {Case{1, -1, 1, 11}, Case{6, 4, 64, CViewSceneTables::kNone}, Case{2, 3, 63, CViewSceneTables::kNone},
                         Case{3, 3, 3, 13}, Case{4, 3, 4, 24}, Case{5, 3, CViewSceneTables::kNone, CViewSceneTables::kNone},
                         Case{33, 3, CViewSceneTables::kNone, CViewSceneTables::kNone}}) {
        std::uint32_t p = CViewSceneTables::kNone, q = CViewSceneTables::kNone;
        // The sound's number doubles as the hit set's row, so sound 6 asks for a row past the six
        // that exist.
        m_tables.GetHitSetSounds(c.sound, c.group, {static_cast<std::int16_t>(c.sound), 0}, &p, &q);
        EXPECT_EQ(p, c.p) << "sound " << c.sound;
        EXPECT_EQ(q, c.q) << "sound " << c.sound;
    }
    // Kind k is read from row k - 1 of the sound's group, which holds 30 + k. A kind outside 1 to
    // 15, or a sound without a group, gives the sound itself back.
    EXPECT_EQ(m_tables.GetGroundVariant(10, 1), 31u);
    EXPECT_EQ(m_tables.GetGroundVariant(10, 15), 45u);
    EXPECT_EQ(m_tables.GetGroundVariant(10, 0), 10u);
    EXPECT_EQ(m_tables.GetGroundVariant(10, 16), 10u);
    EXPECT_EQ(m_tables.GetGroundVariant(11, 1), 11u);
}

TEST_F(ViewSceneTablesTest, DamagedOrWrongTablesStayEmptyAndTheirLookupsAnswerNone) {
    XlTableBuilder shakes(std::vector<std::uint8_t>(7, fixtures::kXlUInt16));
    shakes.AddRow({100, 50, 0, 0, 0, 0, 0}).AddRow({1, 2, 3, 4, 5, 6, 7});
    fixtures::Bytes good = shakes.Build();
    ASSERT_TRUE(m_tables.LoadCameraRecords14From(good.data(), good.size()));
    ASSERT_NE(m_tables.GetCameraRecord14(1), nullptr);
    // Records are found by row index, and the seventh cell of row 1 lands in this field.
    EXPECT_EQ(m_tables.GetCameraRecord14(1)->zoomAmplitude, 7);
    EXPECT_EQ(m_tables.GetCameraRecord14(2), nullptr);
    EXPECT_EQ(m_tables.GetCameraRecord14(-1), nullptr);

    // Cut short: the rows no longer fit the bytes.
    EXPECT_FALSE(m_tables.LoadCameraRecords14From(good.data(), good.size() - 3));
    // Row 0 was readable after the first load, so a failed load also drops the table that was held
    // before it.
    EXPECT_EQ(m_tables.GetCameraRecord14(0), nullptr);
    // Too few cells, or a text cell where a number belongs.
    XlTableBuilder narrow(std::vector<std::uint8_t>(6, fixtures::kXlUInt16));
    // One cell short of the seven a camera record needs.
    narrow.AddRow({1, 2, 3, 4, 5, 6});
    const fixtures::Bytes n = narrow.Build();
    EXPECT_FALSE(m_tables.LoadCameraRecords14From(n.data(), n.size()));
    // The cell count is right for effect variants, so the text type of the first cell is what
    // makes this load fail.
    XlTableBuilder text({fixtures::kXlString, fixtures::kXlUInt16, fixtures::kXlUInt16, fixtures::kXlUInt16});
    text.AddRow({"a", 1, 2, 3});
    const fixtures::Bytes t = text.Build();
    EXPECT_FALSE(m_tables.LoadEffectVariantsFrom(t.data(), t.size()));
    // With no table held, the variant lookup returns the id it was given, not kNone.
    EXPECT_EQ(m_tables.GetEffectVariant(1, 1), 1u);

    // A container whose only item is no XL table.
    fixtures::Bytes container = HitSetContainer();
    fixtures::PackedContainerWriter broken(0);
    broken.Add(fixtures::Bytes(container.begin(), container.begin() + 8));
    const fixtures::Bytes b = broken.Build();
    EXPECT_FALSE(m_tables.LoadHitSetsFrom(b.data(), b.size()));
    EXPECT_EQ(m_tables.GetHitSetSoundId({0, 0}), CViewSceneTables::kNone);
}

} // namespace
