// Behaviour of the table template that the typed test cannot state generically,
// shown on the quest table (a 14-byte record with an acceptance test of its own)
// and the id-less monster catalogue.
#include "game/data/QuestFixData.h"

#include "TableTestSupport.h"
#include "tools/fixtures/ByteWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace tabletest;

// A stored quest: id, sort order, reward table, mail, scenario, bytes 10..13.
Bytes Quest(std::uint16_t id, std::uint8_t requirement = 0, std::int16_t reward = 7) {
    fixtures::ByteWriter w;
    // The widths add up to 14 bytes: five 16-bit values fill offsets 0 to 9, then 1, the
    // requirement, 200 and 9 take offsets 10 to 13. The call order is the stored layout, so moving
    // one call shifts the fields behind it.
    w.U16(id).U16(100 + id).I16(reward).I16(-1).I16(3).U8(1).U8(requirement).U8(200).U8(9);
    return w.Take();
}

Bytes Quests(std::initializer_list<Bytes> records) {
    Bytes all;
    for (const Bytes& r : records) Append(all, r);
    return all;
}

class QuestTable : public ::testing::Test {
protected:
    void SetUp() override {
        // The heap has to exist before the table is created. A fatal failure in SetUp keeps the
        // test body from running, so t() can dereference the instance without checking it.
        EnsureSystemHeap();
        CAllQuestFixData::Create();
        ASSERT_NE(CAllQuestFixData::GetInstance(), nullptr);
    }
    void TearDown() override { CAllQuestFixData::Destroy(); }
    static CAllQuestFixData& t() { return *CAllQuestFixData::GetInstance(); }
};

TEST_F(QuestTable, RecordFieldsComeFromTheirStoredOffsets) {
    ASSERT_TRUE(ReadInto(t(), Quest(5, 12, -2)));
    const CQuestFixData* q = t().GetById(5);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->sortOrder, 105);
    EXPECT_EQ(q->rewardTableId, -2);
    EXPECT_EQ(q->rewardMailId, -1);
    EXPECT_EQ(q->battleScenarioId, 3);
    EXPECT_EQ(q->requirementIds[0], 12);
    EXPECT_EQ(q->requirementIds[1], 200);
    EXPECT_EQ(q->byte13, 9);
}

// Requirement 127 is accepted and 128 is refused. Quest 150 has an acceptable requirement of 0,
// but its id lies just past the last usable one, 149. Refused records are skipped and the read
// still reports success, so callers learn of them from the count.
TEST_F(QuestTable, OwnAcceptanceTestSkipsQuestsWithoutARequirement) {
    ASSERT_TRUE(ReadInto(t(), Quests({Quest(1, 128), Quest(2, 127), Quest(149), Quest(150)})));
    EXPECT_EQ(t().GetCount(), 2);
    EXPECT_FALSE(t().Exists(1));
    EXPECT_TRUE(t().Exists(2));
    EXPECT_TRUE(t().Exists(149));
}

// Both records take a slot, but the id leads to the one read last: GetById(4) gives reward 2 while
// slot 0 keeps reward 1.
TEST_F(QuestTable, LaterDuplicateWinsTheIdButBothStay) {
    ASSERT_TRUE(ReadInto(t(), Quests({Quest(4, 0, 1), Quest(4, 0, 2)})));
    EXPECT_EQ(t().GetCount(), 2);
    EXPECT_EQ(t().GetById(4)->rewardTableId, 2);
    EXPECT_EQ(t().GetByIndex(0)->rewardTableId, 1);
}

// The capacity is 150. With one record loaded, index 1 answers a default record with id 0xFFFF
// instead of null, so a loop over indexes must stop at GetCount() and not wait for null.
TEST_F(QuestTable, IndexesBelowCapacityAnswerDefaultsAboveCountAndNullBeyond) {
    ASSERT_TRUE(ReadInto(t(), Quest(1)));
    const CQuestFixData* spare = t().GetByIndex(1);
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(spare->id, 0xFFFF);
    EXPECT_EQ(spare->recommendedLevel, 1);
    EXPECT_EQ(t().GetByIndex(150), nullptr);
    EXPECT_EQ(t().GetByIndex(-1), nullptr);
}

TEST_F(QuestTable, RemovingTheMiddleRecordClosesTheGap) {
    ASSERT_TRUE(ReadInto(t(), Quests({Quest(10), Quest(20), Quest(30)})));
    EXPECT_TRUE(t().RemoveById(20));
    EXPECT_FALSE(t().RemoveById(20));
    EXPECT_FALSE(t().RemoveById(-1));
    EXPECT_EQ(t().GetCount(), 2);
    EXPECT_EQ(t().GetByIndex(1)->id, 30);
    // Quest 30 moved from slot 2 to slot 1, so its id must now lead to the new slot; slot 2 reads
    // as a default record again.
    EXPECT_EQ(t().GetById(30), t().GetByIndex(1));
    EXPECT_EQ(t().GetByIndex(2)->id, 0xFFFF);
    EXPECT_EQ(t().GetById(20), nullptr);
}

TEST_F(QuestTable, SingleRecordReplaceAndInsert) {
    ASSERT_TRUE(ReadInto(t(), Quests({Quest(1), Quest(2)})));
    Bytes one = Quest(7, 0, 55);
    CArchive ar;
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(one.size()), one.data());
    EXPECT_EQ(t().ReadOneReplace(ar), -1); // absent: nothing appended
    EXPECT_EQ(t().GetCount(), 2);
    // The refused replace had to read the record to learn its id, so the archive is opened again
    // to present the same bytes from the start.
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(one.size()), one.data());
    EXPECT_EQ(t().ReadOneInsertOrReplace(ar), 7);
    EXPECT_EQ(t().GetCount(), 3);
    EXPECT_EQ(t().GetById(7)->rewardTableId, 55);

    Bytes changed = Quest(1, 0, 66);
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(changed.size()), changed.data());
    EXPECT_EQ(t().ReadOneReplace(ar), 1);
    EXPECT_EQ(t().GetByIndex(0)->rewardTableId, 66); // stays in its slot
    EXPECT_EQ(t().GetCount(), 3);

    Bytes refused = Quest(8, 200);
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(refused.size()), refused.data());
    EXPECT_EQ(t().ReadOneInsertOrReplace(ar), -1);

    // Five of the 14 bytes: a partial record must be refused as a whole, without leaving a
    // half-filled slot in the count.
    Bytes truncated(5, 0);
    ar.Open(ArchiveMode::Read, 5, truncated.data());
    EXPECT_EQ(t().ReadOneInsertOrReplace(ar), -1);
    EXPECT_EQ(t().GetCount(), 3);
}

TEST_F(QuestTable, AppendAddsToWhatIsThere) {
    ASSERT_TRUE(ReadInto(t(), Quest(1)));
    // With true as the third argument the earlier records stay, so quest 1 is still found after
    // quest 2 is read.
    ASSERT_TRUE(ReadInto(t(), Quest(2), true));
    EXPECT_EQ(t().GetCount(), 2);
    EXPECT_TRUE(t().Exists(1));
}

TEST_F(QuestTable, IterationVisitsLoadedRecordsAndNeverYieldsNull) {
    int visited = 0;
    for (const CQuestFixData& q : t()) {
        (void)q;
        ++visited;
    }
    EXPECT_EQ(visited, 0);
    ASSERT_TRUE(ReadInto(t(), Quests({Quest(3), Quest(4)})));
    std::vector<int> ids;
    for (auto it = t().Begin(); it != t().End(); ++it) ids.push_back(it->id);
    EXPECT_EQ(ids, (std::vector<int>{3, 4}));

    auto it = t().Begin();
    // With two records loaded, 150 steps run past both the count and the capacity. The iterator
    // then yields the shared default record, which the address comparison confirms.
    for (int i = 0; i < 150; ++i) ++it;
    EXPECT_EQ(&*it, &CAllQuestFixData::DefaultRecord());
    EXPECT_EQ(it->id, 0xFFFF);
}

TEST(MonsterMemoTable, RecordsWithoutIdsFileUnderIdZeroInOrder) {
    EnsureSystemHeap();
    CAllMonsterMemoFixData::Create();
    auto& t = *CAllMonsterMemoFixData::GetInstance();
    fixtures::ByteWriter w;
    // The 18 bytes hold no id, so the three records share id 0 and the last one, monster 7,
    // answers GetById(0). Monsters 5 and 6 can be reached by index.
    for (std::int16_t m : {5, 6, 7}) w.I16(m).U16(0).U16(1).U16(2).U16(3).I16(-1).I16(8).I16(9).U8(1).U8(0);
    ASSERT_TRUE(ReadInto(t, w.Take()));
    EXPECT_EQ(t.GetCount(), 3);
    EXPECT_EQ(t.GetById(0)->monsterId, 7);
    EXPECT_EQ(t.GetById(1), nullptr);
    EXPECT_EQ(t.GetByIndex(0)->monsterId, 5);
    EXPECT_EQ(t.GetByIndex(1)->moreMonsterIds[2], 9);
    CAllMonsterMemoFixData::Destroy();
}

} // namespace
