/*
 * Feeds hand-built monster, ally and attachment records to their tables and checks ids, limits and
 * fallback answers. The monster and ally tests create their singleton table, read bytes into it
 * and destroy it again, while the attachment records are read one at a time without a table.
 */
#include "game/data/MonsterFixData.h"

#include "TableTestSupport.h"
#include "tools/fixtures/ByteWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace tabletest;

// Words 5 to 34 hold their own number, and word n lies at byte 2n, so a getter's answer names the
// word it read: personal id 32 comes from word 32. Word 27 is the exception and holds 12.
Bytes Monster(std::int16_t id, std::int16_t base, std::int16_t statWord4) {
    fixtures::ByteWriter w;
    w.U32(5000).I16(id).U16(0).I16(statWord4);
    for (int n = 5; n <= 34; ++n) w.I16(static_cast<std::int16_t>(n == 27 ? 12 : n));
    w.I16(base).Fill(8);
    return w.Take();
}

TEST(MonsterTables, MonsterFieldsBaseIdsAndStatRanges) {
    EnsureSystemHeap();
    CAllMonsterData::Create();
    Bytes stored;
    Append(stored, Monster(200, 3, 0)); // refused; reading goes on
    Append(stored, Monster(4, 9, 12000));
    Append(stored, Monster(5, -1, -7));
    ASSERT_TRUE(ReadInto(*CAllMonsterData::GetInstance(), stored));
    const CMonsterData* m = CAllMonsterData::GetInstance()->GetById(4);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->maxHp, 5000u);
    EXPECT_EQ(m->GetClampedStat(4), 9999);
    EXPECT_EQ(CAllMonsterData::GetInstance()->GetById(5)->GetClampedStat(4), 0);
    EXPECT_EQ(m->GetRewardTableId(0), 23);
    EXPECT_EQ(m->GetRewardTableId(1), 24);
    EXPECT_EQ(m->GetAlgoTypeId(), 12);
    EXPECT_EQ(m->GetPersonalId(), 32);

    // Having no base and having no record are different answers. A stored -1 widens to 0xFFFFFFFF,
    // while a monster without a record counts as its own base.
    EXPECT_EQ(ResolveMonsterBaseId(4), 9u);
    EXPECT_EQ(ResolveMonsterBaseId(5), 0xFFFFFFFFu); // none, not the monster itself
    EXPECT_EQ(ResolveMonsterBaseId(6), 6u);          // no record
    EXPECT_EQ(ResolveMonsterBaseId(200), 200u);
    // Experience is word 21, money word 22 (offsets 42 and 44).
    EXPECT_EQ(GetMonsterExp(4), 21);
    EXPECT_EQ(GetMonsterGold(4), 22);
    EXPECT_EQ(GetMonsterExp(6), 0) << "no record";
    EXPECT_EQ(GetMonsterGold(-1), 0);
    CAllMonsterData::Destroy();
    EXPECT_EQ(ResolveMonsterBaseId(4), 4u); // no table
}

TEST(MonsterTables, NegativeExperienceAndMoneyReadZero) {
    EnsureSystemHeap();
    CAllMonsterData::Create();
    fixtures::ByteWriter w;
    w.U32(100).I16(8).U16(0);
    for (int n = 4; n <= 34; ++n) w.I16(-3);
    w.I16(-1).Fill(8);
    ASSERT_TRUE(ReadInto(*CAllMonsterData::GetInstance(), w.Take()));
    EXPECT_EQ(GetMonsterExp(8), 0);
    EXPECT_EQ(GetMonsterGold(8), 0);
    CAllMonsterData::Destroy();
}

TEST(MonsterTables, AllyEntriesCountLoadedRecords) {
    EnsureSystemHeap();
    CAllAllyMonsterData::Create();
    auto& t = *CAllAllyMonsterData::GetInstance();
    EXPECT_EQ(t.validCount, 0u);
    fixtures::ByteWriter w;
    for (std::int16_t id : {3, 250, 7}) w.U32(1).I16(id).Fill(26);
    ASSERT_TRUE(ReadInto(t, w.Take()));
    // Id 250 was refused, which leaves 2 of the 3 records. The count is taken from what the table
    // holds, so this call has to follow the read.
    t.CountEntries();
    EXPECT_EQ(t.validCount, 2u);
    CAllAllyMonsterData::Destroy();
}

TEST(MonsterTables, AttachmentSetsPairPartsWithKeys) {
    fixtures::ByteWriter w;
    // After the id come four pairs of part and key. Key 255 appears twice to show which of them
    // wins.
    w.U8(9).U8(30).U8(5).U8(31).U8(255).U8(32).U8(255).U8(33).U8(7);
    const CBukataData set = ReadRecord<CBukataData>(w.View());
    EXPECT_EQ(set.id, 9);
    EXPECT_EQ(set.FindPartsByKey(255), 31); // the first entry with the key
    EXPECT_EQ(set.FindPartsByKey(7), 33);
    EXPECT_EQ(set.FindPartsByKey(6), 255);
    // The argument is not narrowed to a byte; -1 would then become 255 and find part 31.
    EXPECT_EQ(set.FindPartsByKey(-1), 255);
    EXPECT_EQ(set.GetPartId(4), 255);
    EXPECT_EQ(set.GetKey(4), 255);

    fixtures::ByteWriter p;
    // The leading bytes hold 1 and not 0, so a field read from there by mistake would stand out.
    p.Fill(12, 1).U8(17).U8(CBukataPartsData::kWearerModel).U8(22).U8(0).U8(4).U8(0);
    const CBukataPartsData part = ReadRecord<CBukataPartsData>(p.View());
    EXPECT_EQ(part.Id(), 17);
    EXPECT_EQ(part.kind, 22);
    EXPECT_EQ(part.modelIndex, 4);
}

} // namespace
