// Record queries of the condition tables: the spread of values, indirect conditions and
// the resistance look-ups through a unit's damage facet.
#include "game/data/ConditionFixData.h"
#include "game/data/UnitType.h"

#include "TableTestSupport.h"
#include "tools/fixtures/ByteWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace {

using namespace tabletest;

CConditionData Condition(std::int16_t id, std::uint16_t type, std::uint16_t p0, std::uint16_t p1) {
    CConditionData c;
    c.Reset();
    c.id = id;
    c.typeId = type;
    c.params[0] = p0;
    c.params[1] = p1;
    return c;
}

TEST(Condition, RandomizeSpreadsByParam1Percent) {
    std::set<std::int32_t> seen;
    // With 10 percent, 100 may move by 10 either way, which allows 21 different results. More than
    // 10 of them in 400 draws shows a real spread and not just the end values.
    for (int i = 0; i < 400; ++i) {
        const std::int32_t r = Condition(0, 0, 0, 10).Randomize(100);
        ASSERT_GE(r, 90);
        ASSERT_LE(r, 110);
        seen.insert(r);
    }
    EXPECT_GT(seen.size(), 10u);
    for (int i = 0; i < 50; ++i) {
        const std::int32_t r = Condition(0, 0, 0, 100).Randomize(1); // 0..2, 0 raised to 1
        EXPECT_TRUE(r == 1 || r == 2) << r;
    }
    // Zero stays zero: the raise to at least 1 applies to values that were not zero to begin with.
    // With 0 percent the value comes back unchanged.
    EXPECT_EQ(Condition(0, 0, 0, 100).Randomize(0), 0);
    EXPECT_EQ(Condition(0, 0, 0, 0).Randomize(12345), 12345);
}

TEST(Condition, RandomizeWithTheDefaultParameterDoesNotWrap) {
    // 0xFFFF x 100,000 does not fit 32 bits: the spread must still be centred on v.
    const CConditionData c = Condition(0, 0, 0, 0xFFFF);
    for (int i = 0; i < 50; ++i) {
        // 65535 * 100,000 is 6,553,500,000, past the 4,294,967,296 of 32 bits. At that percentage
        // the spread is far wider than the value itself, so low draws fall below zero and must be
        // raised to 1.
        const std::int32_t r = c.Randomize(100000);
        EXPECT_GE(r, 1);
    }
    const std::int32_t big = c.Randomize(0x7FFFFFFF);
    // The upper end matters here: a sum above the largest 32-bit value that wrapped would come out
    // negative and fail this check.
    EXPECT_GE(big, 1);
}

class ConditionTables : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureSystemHeap();
        // Both tables are needed together: a condition finds its resistance through its type
        // record, and an indirect condition looks up another condition in the same table.
        CAllConditionData::Create();
        CAllConditionTypeData::Create();
        ASSERT_NE(CAllConditionData::GetInstance(), nullptr);
        ASSERT_NE(CAllConditionTypeData::GetInstance(), nullptr);
    }
    void TearDown() override {
        CAllConditionData::Destroy();
        CAllConditionTypeData::Destroy();
    }

    static void LoadConditions(std::initializer_list<CConditionData> records) {
        Bytes all;
        for (const CConditionData& r : records) Append(all, WriteRecord(r));
        ASSERT_TRUE(ReadInto(*CAllConditionData::GetInstance(), all));
    }
    // Type records: id, resistance index, mode.
    static void LoadTypes(std::initializer_list<std::array<int, 3>> types) {
        fixtures::ByteWriter w;
        // A record is 12 bytes. Its first word is 5 for each type, so a look-up by 5 would succeed
        // if the table filed by that word instead of the id byte after it.
        for (const auto& t : types)
            w.U16(5).I8(static_cast<std::int8_t>(t[0])).U8(0).U8(0).I8(-1).I8(-1).U8(0).U8(0).U8(t[1]).U8(t[2]).U8(0);
        ASSERT_TRUE(ReadInto(*CAllConditionTypeData::GetInstance(), w.Take()));
    }
};

TEST_F(ConditionTables, TypeIsFiledByItsByteNotItsFirstWord) {
    LoadTypes({{7, 3, 1}, {-1, 3, 1}});
    const auto& types = *CAllConditionTypeData::GetInstance();
    // The record with id -1 is left out, and the load still succeeds.
    EXPECT_EQ(types.GetCount(), 1);
    ASSERT_NE(types.GetById(7), nullptr);
    EXPECT_EQ(types.GetById(5), nullptr);
}

TEST_F(ConditionTables, IndirectConditionsTakeTheTypeOfTheOneTheyName) {
    // Type 1 is the indirect one, and its second parameter names another condition. Condition 1
    // leads to condition 2 of type 5, condition 3 to 99, which does not exist, and condition 4
    // stands for itself.
    LoadConditions({Condition(1, 1, 0, 2), Condition(2, 5, 0, 0), Condition(3, 1, 0, 99), Condition(4, 4, 0, 0)});
    const auto& t = *CAllConditionData::GetInstance();
    EXPECT_TRUE(t.GetById(1)->HasType(5));
    // An indirect condition answers to its own type as well as to the one it leads to, so both
    // checks hold for the same record.
    EXPECT_TRUE(t.GetById(1)->HasType(1));
    EXPECT_FALSE(t.GetById(3)->HasType(5)); // names no condition

    std::int32_t first = 0, second = 0;
    EXPECT_EQ(t.GetById(1)->Resolve(&first, &second), t.GetById(2));
    // Outputs without a value are set to -1, replacing the 0 they started with. Either pointer may
    // be null when the caller does not need it.
    EXPECT_EQ(first, -1);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(t.GetById(4)->Resolve(&first, nullptr), t.GetById(4));
    EXPECT_EQ(first, 25);
    EXPECT_EQ(t.GetById(3)->Resolve(nullptr, nullptr), nullptr);
}

class ResistingUnit final : public IDamageCalcObject {
public:
    explicit ResistingUnit(std::int32_t resistance) : m_resistance(resistance) {}
    const CUnitType* GetUnitType() const override { return nullptr; }
    // Only index 3 carries the resistance. A look-up with any other index reads 0 and so shows up
    // in the test.
    std::int32_t GetResistance(std::uint32_t index) const override { return index == 3 ? m_resistance : 0; }

private:
    std::int32_t m_resistance;
};

TEST_F(ConditionTables, ResistanceLookUpsFollowTheTypesModeAndIndex) {
    // Types: 10 full immunity at index 3, 11 chance at index 3, 12 an index past 11.
    LoadTypes({{10, 3, 1}, {11, 3, 2}, {12, 12, 1}});
    // Condition 4 names type 50, which has no record. Its look-up must end in -1 and not follow a
    // null type.
    LoadConditions({Condition(1, 10, 0, 0), Condition(2, 11, 0, 0), Condition(3, 12, 0, 0), Condition(4, 50, 0, 0)});
    const auto& t = *CAllConditionData::GetInstance();
    const ResistingUnit hundred(100), over(101);
    EXPECT_EQ(t.GetById(1)->GetFullResistance(&hundred), 100);
    EXPECT_EQ(t.GetById(1)->GetChanceResistance(&hundred), 0); // other mode
    // A resistance above 100 is not cut down to 100 but dropped: 101 gives 0, where 100 gives full
    // immunity.
    EXPECT_EQ(t.GetById(1)->GetFullResistance(&over), 0);      // above 100 reads as none
    EXPECT_EQ(t.GetById(2)->GetChanceResistance(&hundred), 100);
    EXPECT_EQ(t.GetById(3)->GetFullResistance(&hundred), 0);
    EXPECT_EQ(t.GetById(1)->GetFullResistance(nullptr), 0);
    EXPECT_EQ(t.GetById(1)->GetResistIndex(), 3);
    EXPECT_EQ(t.GetById(2)->GetResistMode(), 2);
    EXPECT_EQ(t.GetById(4)->GetResistIndex(), -1); // type without record
}

TEST(ConditionType, AttachIndexesAreBoundedAndMissingUnitsGiveNull) {
    CConditionTypeData t;
    t.Reset();
    t.attachIndexes[0] = 4;
    t.attachIndexes[1] = 64;
    EXPECT_EQ(t.GetAttachIndex(0), 4);
    // Entry 2 was left as Reset set it and means no attachment. Both a null unit and an index past
    // the table give null, so callers have to check the result.
    EXPECT_EQ(t.GetAttachIndex(2), -1);
    EXPECT_EQ(t.GetAttachData(nullptr, 0), nullptr);
    const ResistingUnit unit(0);
    EXPECT_EQ(t.GetAttachData(&unit, 1), nullptr); // index 64 is past the attach table
}

TEST(RecoverStone, PriceAndAvailability) {
    CRecoverStoneFixData s;
    s.Reset();
    s.priceUnit = 120;
    s.requiredProgress = 3;
    // The price is stored in tens: 120 * 10 = 1200.
    EXPECT_EQ(s.GetPrice(), 1200);
    EXPECT_FALSE(s.IsAvailable(2));
    EXPECT_TRUE(s.IsAvailable(3));
    s.requiredProgress = -1;
    // A plain comparison would let 100 pass against -1. A negative requirement instead means the
    // stone is not on offer, however far the progress.
    EXPECT_FALSE(s.IsAvailable(100));
}

} // namespace
