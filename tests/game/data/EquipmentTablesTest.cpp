/*
 * Checks the price and stat conversions, weapon and accessory records, the mapping between
 * character indexes and family ids, and the table that names a default costume per character.
 * Conversions are called directly, while stored records are assembled byte by byte and then read
 * back. The costume test works on a singleton that its fixture creates beforehand and destroys
 * afterwards.
 */
#include "game/data/CharacterIndex.h"
#include "game/data/EquipmentFixData.h"

#include "TableTestSupport.h"
#include "tools/fixtures/ByteWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace tabletest;

TEST(Equipment, PricesAndStatsStayInTheirRanges) {
    struct Case {
        std::int16_t field;
        std::int32_t price, stat;
    };
    // A price is ten times the field and a stat is the field capped at 9999; negative fields give
    // 0 for both. 32767 becomes 327670, which is why the price needs 32 bits although the field
    // has 16.
    for (const Case& c : {Case{20000, 200000, 9999}, Case{32767, 327670, 9999}, Case{-5, 0, 0}, Case{-3, 0, 0},
                          Case{12000, 120000, 9999}, Case{0, 0, 0}, Case{9999, 99990, 9999}}) {
        EXPECT_EQ(EquipmentPriceFromField(c.field), c.price) << c.field;
        EXPECT_EQ(StatFromField(c.field), c.stat) << c.field;
    }
}

TEST(Equipment, WeaponCountsModelsBelow400) {
    CWeaponFixData w;
    w.Reset();
    EXPECT_EQ(w.CountModels(), 0);
    // 3 and 399 count, while 400 and the 0xFFFF filler do not, so the limit itself is excluded.
    w.modelIds[0] = 3;
    w.modelIds[1] = 0xFFFF;
    w.modelIds[2] = 399;
    w.modelIds[3] = 400;
    EXPECT_EQ(w.CountModels(), 2);
}

// The accessory's ladder ids and chances sit interleaved in the file.
TEST(Equipment, AccessoryCandidatesInterleaveLadderAndChance) {
    fixtures::ByteWriter b;
    b.U16(7).U16(1).I16(50).I16(25).I16(3).I16(4);
    for (std::uint16_t t : {10, 11, 12, 13, 14}) b.U16(t);
    b.U8(4);
    // Each pass writes one ladder id and its chance, 20, 60, 21, 61 and so on, so index 2 must
    // read back as 22 and 62.
    for (std::uint8_t i = 0; i < 5; ++i) b.U8(static_cast<std::uint8_t>(20 + i)).U8(static_cast<std::uint8_t>(60 + i));
    b.U8(99);
    const CAccessoryFixData a = ReadRecord<CAccessoryFixData>(b.View());
    EXPECT_EQ(a.candidateBonusTypes[4], 14);
    EXPECT_EQ(a.rank, 4);
    EXPECT_EQ(a.candidateLadderIds[2], 22);
    EXPECT_EQ(a.candidateChances[2], 62);
    EXPECT_EQ(a.candidateChances[4], 64);
    EXPECT_EQ(a.byte33, 99);
    EXPECT_EQ(a.GetBuyPrice(), 500);
}

TEST(CharacterIndex, FamilyIdsAndIndexesMapBothWays) {
    const std::int32_t families[13] = {0, 11, 12, 13, 2, 3, 7, 8, 9, 5, 6, 4, 43};
    for (std::int32_t i = 0; i < 13; ++i) {
        EXPECT_EQ(CharacterIndexToFamilyId(static_cast<std::uint32_t>(i)), families[i]);
        EXPECT_EQ(FamilyIdToCharacterIndex(static_cast<std::uint32_t>(families[i])), i);
    }
    // These ids lie next to or between the mapped ones; 0xFFFFFFFF is -1 seen as unsigned.
    for (std::uint32_t other : {1u, 10u, 14u, 42u, 44u, 0xFFFFFFFFu}) EXPECT_EQ(FamilyIdToCharacterIndex(other), -1);
    EXPECT_EQ(CharacterIndexToFamilyId(13), -1);
}

Bytes Costume(std::uint16_t id, std::int16_t family, std::uint8_t defaultFlag) {
    fixtures::ByteWriter w;
    w.U16(id).U16(0).I16(family).U16(5).U8(defaultFlag).U8(0);
    return w.Take();
}

class CostumeTable : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureSystemHeap();
        CAllCostumeFixData::Create();
        ASSERT_NE(CAllCostumeFixData::GetInstance(), nullptr);
    }
    void TearDown() override { CAllCostumeFixData::Destroy(); }
    static CAllCostumeFixData& t() { return *CAllCostumeFixData::GetInstance(); }
};

TEST_F(CostumeTable, LaterDefaultOfACharacterWinsAndRefusedRecordsDoNotCount) {
    EXPECT_EQ(t().GetDefaultCostume(11), -1);
    Bytes stored;
    Append(stored, Costume(3, 11, 0));
    Append(stored, Costume(4, 11, 1));  // not a default
    Append(stored, Costume(5, 11, 0));  // replaces 3
    Append(stored, Costume(60, 43, 0)); // refused by the table: must not name a default
    Append(stored, Costume(6, 1, 0));   // family without a character
    ASSERT_TRUE(ReadInto(t(), stored));
    // Ids 3, 4, 5 and 6 are stored. The record of family 1 counts too, though it can name no
    // default.
    EXPECT_EQ(t().GetCount(), 4);
    EXPECT_EQ(t().GetDefaultCostume(11), 5);
    EXPECT_EQ(t().GetDefaultCostumeByIndex(1), 5);
    EXPECT_EQ(t().GetDefaultCostume(43), -1);
    EXPECT_EQ(t().GetDefaultCostume(100), -1);
    EXPECT_EQ(t().GetDefaultCostume(-1), -1);
    EXPECT_EQ(t().GetDefaultCostumeByIndex(16), -1);
    EXPECT_EQ(t().GetDefaultCostumeByIndex(-1), -1);
    // The result is the character index, or -1 for a family without one: family 1 has none, family
    // 0 is index 0.
    EXPECT_EQ(t().SetDefaultCostume(1, 9), -1);
    EXPECT_EQ(t().SetDefaultCostume(0, 9), 0);
    EXPECT_EQ(t().GetDefaultCostume(0), 9);
    t().Clear(); // the map outlives a clear
    EXPECT_EQ(t().GetDefaultCostume(11), 5);
}

} // namespace
