/*
 * Builds stored recipe and medal-exchange records byte by byte, reads them into the singleton
 * tables and checks what the query functions answer. The fixture creates and destroys both tables
 * around its tests, so no records carry over from one to the next. Shop conversion and the bag
 * item's stream form are checked on single values without loading a table.
 */
#include "game/data/ItemFixData.h"

#include "TableTestSupport.h"
#include "tools/fixtures/ByteWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace tabletest;

// The product id is fixed at 40, which GetRecipeProductId is expected to answer. The kind and
// count pairs follow both material ids instead of sitting beside them.
Bytes StoredRecipe(std::uint16_t id, std::int16_t cost, std::int16_t chance, std::uint16_t a, std::uint16_t b, std::uint8_t kindA,
             std::uint8_t countA, std::uint8_t kindB, std::uint8_t countB) {
    fixtures::ByteWriter w;
    w.U16(id).I16(cost).I16(chance).U16(a).U16(b).I16(40).U8(kindA).U8(countA).U8(kindB).U8(countB);
    return w.Take();
}

Bytes Goods(std::uint16_t id, std::int16_t price, std::int16_t goods, std::int8_t kind) {
    fixtures::ByteWriter w;
    w.U16(id).U16(0).I16(price).I16(goods).I8(kind).U8(0);
    return w.Take();
}

// Starting from Empty leaves the slots in their empty form, which the stream test expects to find
// in the bytes.
CBagItem Item(std::uint8_t kind, std::int16_t id) {
    CBagItem item = CBagItem::Empty();
    item.kind = kind;
    item.id = id;
    item.count = 1;
    return item;
}

class ItemTables : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureSystemHeap();
        CAllHermeticRecipeFixData::Create();
        CAllMedalChangeFixData::Create();
    }
    void TearDown() override {
        CAllHermeticRecipeFixData::Destroy();
        CAllMedalChangeFixData::Destroy();
    }
};

TEST_F(ItemTables, RecipesNeedTwoMaterialsAndAnswerTheirQueries) {
    Bytes stored;
    Append(stored, StoredRecipe(1, 50, 2500, 7, 30, 0, 120, 1, 9));
    Append(stored, StoredRecipe(2, 1, 1, 7, 0xFFFF, 0, 1, 0, 1)); // one material only: refused
    Append(stored, StoredRecipe(3, -4, 10000, 8, 9, 2, 1, 0, 3));
    // A refused record does not fail the read: recipe 2 is dropped, yet ReadInto answers true and
    // recipe 3 behind it is still loaded.
    ASSERT_TRUE(ReadInto(*CAllHermeticRecipeFixData::GetInstance(), stored));
    EXPECT_FALSE(CAllHermeticRecipeFixData::GetInstance()->Exists(2));

    CBagItem a, b;
    ASSERT_TRUE(GetRecipeMaterials(1, &a, &b));
    EXPECT_EQ(a.kind, CBagItem::kItem);
    EXPECT_EQ(a.id, 7);
    EXPECT_EQ(a.count, 99); // kept within 0..99
    EXPECT_EQ(b.kind, CBagItem::kAccessory);
    EXPECT_EQ(b.id, 30);
    // The stored count was 9, but the accessory comes out as a single piece.
    EXPECT_EQ(b.count, 1);

    ASSERT_TRUE(GetRecipeMaterials(3, &a, &b));
    EXPECT_FALSE(a.IsValid()); // kind 2 is no material kind
    EXPECT_EQ(b.count, 3);
    EXPECT_FALSE(GetRecipeMaterials(2, &a, &b));
    EXPECT_FALSE(a.IsValid());
    EXPECT_FALSE(GetRecipeMaterials(-1, &a, &b));

    // Chances are stored in ten-thousandths: 2500 / 10000 = 0.25. The refused recipe 2 answers 0.
    EXPECT_FLOAT_EQ(GetRecipeBonusChance(1), 0.25f);
    EXPECT_FLOAT_EQ(GetRecipeBonusChance(3), 1.0f);
    EXPECT_EQ(GetRecipeBonusChance(2), 0.0f);
    EXPECT_EQ(GetRecipeProductId(1), 40);
    EXPECT_EQ(GetRecipeProductId(200), -1);
    EXPECT_EQ(GetPriceTimesTen(*CAllHermeticRecipeFixData::GetInstance()->GetById(1)), 500u);
    // A cost of -4 gives 0; as a plain product it would be -40, which wraps to a huge unsigned
    // number.
    EXPECT_EQ(GetPriceTimesTen(*CAllHermeticRecipeFixData::GetInstance()->GetById(3)), 0u);
}

TEST_F(ItemTables, ShopEntriesBecomeOnePieceWithinTheirIdRanges) {
    struct Case {
        std::int8_t kind;
        std::int16_t goods;
        std::uint8_t itemKind;
    };
    // Weapon goods pass at 199 and fail at 200, guards pass at 49 and fail at 50. Kinds 3 and -1
    // give an empty item even for the small number 5.
    for (const Case& c : {Case{0, 199, CBagItem::kWeapon}, Case{0, 200, CBagItem::kEmpty}, Case{1, 49, CBagItem::kGuard},
                          Case{1, 50, CBagItem::kEmpty}, Case{2, 149, CBagItem::kItem}, Case{2, -1, CBagItem::kEmpty},
                          Case{3, 5, CBagItem::kEmpty}, Case{-1, 5, CBagItem::kEmpty}}) {
        CMedalChangeFixData entry = ReadRecord<CMedalChangeFixData>(Goods(0, 10, c.goods, c.kind));
        const CBagItem item = MakeBagItemFromShopEntry(entry);
        EXPECT_EQ(item.kind, c.itemKind) << int(c.kind) << "/" << c.goods;
        if (item.IsValid()) {
            EXPECT_EQ(item.id, c.goods);
            EXPECT_EQ(item.count, 1);
        }
    }
}

TEST_F(ItemTables, MedalValueComesFromTheFirstMatchingRecord) {
    Bytes stored;
    Append(stored, Goods(0, 30, 5, 3));  // recipe 5: never matches
    Append(stored, Goods(1, 40, 5, 1));  // guard 5
    Append(stored, Goods(2, 50, 5, 1));  // guard 5 again: later, ignored
    Append(stored, Goods(3, 60, 5, 0));  // weapon 5
    ASSERT_TRUE(ReadInto(*CAllMedalChangeFixData::GetInstance(), stored));
    const auto& t = *CAllMedalChangeFixData::GetInstance();
    // Kind and id both have to match, so the guard, weapon and plain item numbered 5 get three
    // different answers.
    EXPECT_EQ(t.GetMedalValue(Item(CBagItem::kGuard, 5)), 40);
    EXPECT_EQ(t.GetMedalValue(Item(CBagItem::kWeapon, 5)), 60);
    EXPECT_EQ(t.GetMedalValue(Item(CBagItem::kItem, 5)), 0);
    EXPECT_EQ(t.GetMedalValue(CBagItem::Empty()), 0);
}

TEST(BagItem, StreamFormPutsIdKindAndCountFirst) {
    CBagItem item = Item(CBagItem::kAccessory, 0x0102);
    item.count = 3;
    item.slots[2] = {0x0A0B, 7, 1};
    // Four bytes for id, kind and count plus three slots of four make 16. The two bytes of 0x0102
    // and of 0x0A0B differ, so the low-byte-first order shows.
    Bytes out(16);
    CArchive ar;
    ar.Open(ArchiveMode::Write, 16, out.data());
    item.Serialize(ar);
    EXPECT_TRUE(ar.IsAtEnd());
    EXPECT_EQ(out, (Bytes{0x02, 0x01, 2, 3, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0x0B, 0x0A, 7, 1}));
}

} // namespace
