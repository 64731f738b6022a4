/*
 * Builds stored skill records field by field, reads them back through the record and table
 * classes, and checks the lookups on them. The byte order used by the builders is the stored
 * layout, so ReadRecord and ReadInto depend on it. The table test works on three singletons: they
 * need the system heap before Create, are filled by ReadInto, and are destroyed at its end. The
 * other two tests check accessors on bare records without a table.
 */
#include "game/data/SkillFixData.h"

#include "TableTestSupport.h"
#include "tools/fixtures/ByteWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace tabletest;

// Entry i names skill 100 + i with value i, cost i % 3 and kind 1; rows bytes 0..3.
Bytes SystemRecord(std::int8_t row, std::int8_t column, std::int16_t firstSkill = 100) {
    // The write order is the layout: 48 bytes of skill and value pairs, row and column, 24 bytes
    // of cost and kind pairs, 4 row bytes and 8 pair bytes, 86 in all.
    fixtures::ByteWriter w;
    for (std::int16_t i = 0; i < 12; ++i) w.I16(static_cast<std::int16_t>(firstSkill + i)).I16(i);
    w.I8(row).I8(column);
    for (std::int8_t i = 0; i < 12; ++i) w.I8(static_cast<std::int8_t>(i % 3)).I8(1);
    for (std::int8_t i = 0; i < 4; ++i) w.I8(i);
    for (std::int8_t i = 0; i < 8; ++i) w.I8(static_cast<std::int8_t>(10 + i));
    return w.Take();
}

// All sixteen entries carry the tag as their skill id, so reading one entry tells which record a
// lookup returned.
Bytes LearnRecord(std::int8_t row, std::int8_t column, std::int16_t tag) {
    fixtures::ByteWriter w;
    for (std::int16_t i = 0; i < 16; ++i) w.I16(tag).I16(i);
    w.I8(row).I8(column);
    for (int i = 0; i < 16; ++i) w.I8(1).I8(0);
    return w.Take();
}

TEST(SkillTables, PanelEntriesByIndexAndByRowAndColumn) {
    CSkillSystemFixData r = ReadRecord<CSkillSystemFixData>(SystemRecord(3, 4));
    // Three columns to a row: row 3, column 2 is entry 3 * 3 + 2 = 11, which names skill 100 + 11.
    EXPECT_EQ(r.GetSkillId(3, 2), 111);
    EXPECT_EQ(r.GetSkillId(11), 111);
    EXPECT_EQ(r.GetSkillId(4, 0), -1); // index 12
    EXPECT_EQ(r.GetSkillId(-1), -1);
    EXPECT_EQ(r.GetSkillId(0, -1), -1);
    EXPECT_EQ(r.GetRequirementValue(1, 1), 4);
    EXPECT_EQ(r.GetRequirementValue(12), 0);
    EXPECT_EQ(r.GetCost(2), 2);
    EXPECT_EQ(r.GetRequirementKind(5), 1);
    EXPECT_EQ(r.GetRequirementKind(-3), -1);
    EXPECT_EQ(r.GetRowByte(3), 3);
    EXPECT_EQ(r.GetRowByte(4), -1);
    // Two bytes to a row: 3 * 2 + 1 = 7, and byte 7 was written as 10 + 7.
    EXPECT_EQ(r.GetPairByte(3, 1), 17);
    // Row 1, column 2 would flatten to 4, inside the eight bytes, so the column has to be checked
    // by itself.
    EXPECT_EQ(r.GetPairByte(1, 2), -1);
    r.entries[2].skillId = 250;
    EXPECT_EQ(r.GetCost(2), -1); // no skill, no cost
}

TEST(SkillTables, TreesAreFoundByPlaceAndTheEarlierRecordWins) {
    EnsureSystemHeap();
    CAllSkillSystemFixData::Create();
    CAllSkillLearnFixData::Create();
    CAllSkillCommonFixData::Create();
    auto& system = *CAllSkillSystemFixData::GetInstance();
    Bytes stored;
    Append(stored, SystemRecord(-1, 0)); // dropped
    Append(stored, SystemRecord(29, 25)); // loads, never found
    Append(stored, SystemRecord(3, 4));
    ASSERT_TRUE(ReadInto(system, stored));
    EXPECT_EQ(system.GetCount(), 2);
    // The dropped record takes no index: (29, 25) is 0 and (3, 4) is 1.
    EXPECT_EQ(FindSkillSystemRecord(system, 3, 4), system.GetByIndex(1));
    EXPECT_EQ(FindSkillSystemRecord(system, 29, 25), nullptr);
    EXPECT_EQ(FindSkillSystemRecord(system, 30, 0), nullptr);
    EXPECT_EQ(FindSkillSystemRecord(system, 0, 20), nullptr);
    EXPECT_EQ(FindSkillSystemRecord(system, -1, 0), nullptr);

    auto& learn = *CAllSkillLearnFixData::GetInstance();
    stored.clear();
    Append(stored, LearnRecord(3, 4, 7));
    Append(stored, LearnRecord(3, 4, 8));
    ASSERT_TRUE(ReadInto(learn, stored));
    EXPECT_EQ(FindSkillLearnRecord(learn, 3, 4)->GetSkillId(15), 7);
    // Both records share one place. The search by place stops at the first, tag 7, while id 0
    // leads to the later one, tag 8.
    EXPECT_EQ(learn.GetById(0)->GetSkillId(0), 8);
    EXPECT_EQ(learn.GetById(0)->GetSkillId(16), -1);

    auto& common = *CAllSkillCommonFixData::GetInstance();
    stored.clear();
    // Skill 250 is refused on reading, so place (0, 0) answers with skill 5 although 250 came
    // first in the data.
    for (auto [skill, column, row] : {std::tuple<std::int16_t, std::int8_t, std::int8_t>{250, 0, 0}, {5, 0, 0}, {6, 4, 6}}) {
        fixtures::ByteWriter w;
        w.I16(skill).I16(0).I8(column).I8(row).I8(1).I8(0);
        Append(stored, w.Take());
    }
    ASSERT_TRUE(ReadInto(common, stored));
    EXPECT_EQ(common.GetCount(), 2);
    EXPECT_EQ(FindSkillCommonRecord(common, 0, 0)->skillId, 5);
    // The arguments here are column, then row; the two finders above take the row first.
    EXPECT_EQ(FindSkillCommonRecord(common, 4, 6)->skillId, 6);
    EXPECT_EQ(FindSkillCommonRecord(common, 5, 0), nullptr);
    EXPECT_EQ(FindSkillCommonRecord(common, 0, 7), nullptr);
    CAllSkillCommonFixData::Destroy();
    CAllSkillLearnFixData::Destroy();
    CAllSkillSystemFixData::Destroy();
}

TEST(SkillTables, SkillCostsBonusRatesAndActionEntries) {
    CSkillFixData s;
    s.Reset();
    s.kind = 0;
    s.mpCostOrAmount = 30;
    EXPECT_EQ(s.GetMpCost(), 30);
    // The amount is still 30, but it counts as an MP cost for kind 0 and not for kind 1.
    s.kind = 1;
    EXPECT_EQ(s.GetMpCost(), 0);

    fixtures::ByteWriter b;
    b.I16(1).U16(40).U16(7).I16(150).U16(9).I16(-1);
    const CActionSkillBonusFixData bonus = ReadRecord<CActionSkillBonusFixData>(b.View());
    // Rates are stored in percent, so 150 becomes 1.5.
    EXPECT_FLOAT_EQ(bonus.GetRate(7), 1.5f);
    EXPECT_FLOAT_EQ(bonus.GetRate(9), 1.0f); // -1: no override
    EXPECT_FLOAT_EQ(bonus.GetRate(8), 1.0f);
    EXPECT_TRUE(bonus.MatchesKey(9));
    // Key 255 matches although neither stored pair names it.
    EXPECT_TRUE(bonus.MatchesKey(255));
    EXPECT_FALSE(bonus.MatchesKey(8));

    CActionOperateFixData op;
    op.Reset();
    // Stored families 120 and -1 both accept family 3, while 7 accepts 7 and refuses 3.
    op.familyId = 120;
    EXPECT_TRUE(op.IsForFamily(3));
    op.familyId = 7;
    EXPECT_TRUE(op.IsForFamily(7));
    EXPECT_FALSE(op.IsForFamily(3));
    op.familyId = -1;
    EXPECT_TRUE(op.IsForFamily(3));
    op.optionFlag = 1;
    EXPECT_TRUE(op.IsHiddenByOption(1));
    EXPECT_FALSE(op.IsHiddenByOption(0));
    op.optionFlag = 0;
    EXPECT_TRUE(op.IsHiddenByOption(0));
    // Flags 0 and 1 hide the entry when the option has the same value; flag 2 hides it for
    // neither.
    op.optionFlag = 2;
    EXPECT_FALSE(op.IsHiddenByOption(0));
    EXPECT_FALSE(op.IsHiddenByOption(1));
}

} // namespace
