#pragma once
// Stackable items, alchemy recipes and the goods of the medal exchange.
#include "game/data/BagItem.h"
#include "game/data/FixTable.h"

#include <cstdint>

struct CItemFixData {
    static constexpr std::uint32_t kStoredSize = 14;
    std::uint16_t id;
    std::uint16_t sortOrder;
    std::int16_t purchasePrice; // whole gold
    std::int16_t salePrice;
    std::int16_t battleScenarioId; // -1 none
    std::uint8_t bag;              // 0 material, nonzero important
    std::uint8_t byte11;
    std::uint8_t rank;             // 3 or more: rare
    std::uint8_t byte13;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    std::int32_t GetBuyPrice() const;
    std::int32_t GetSellPrice() const;
};

struct CHermeticRecipeFixData {
    static constexpr std::uint32_t kStoredSize = 16;
    std::uint16_t id;
    std::int16_t cost;        // / 10
    std::int16_t bonusChance; // hundredths of a percent
    std::uint16_t materialIds[2];
    std::int16_t productAccessoryId;
    // Stored interleaved: kind A, count A, kind B, count B.
    std::uint8_t materialKinds[2]; // 0 stackable item, 1 accessory
    std::uint8_t materialCounts[2];

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    // Two materials are required.
    bool IsAccepted() const { return materialIds[0] != 0xFFFF && materialIds[1] != 0xFFFF; }
};

struct CMedalChangeFixData {
    static constexpr std::uint32_t kStoredSize = 10;
    enum GoodsKind : std::int8_t { kWeaponGoods = 0, kGuardGoods = 1, kItemGoods = 2, kRecipeGoods = 3 };
    std::uint16_t id;
    std::uint16_t word1;
    std::int16_t price; // medals
    std::int16_t goodsId;
    std::int8_t goodsKind;
    std::uint8_t onceOnly;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
};

OVT_FIX_TABLE(CAllItemFixData, CItemFixData, 150, 150);
OVT_FIX_TABLE(CAllHermeticRecipeFixData, CHermeticRecipeFixData, 200, 200);

extern template class IAllDataBase<CMedalChangeFixData, std::int32_t, 150, 150>;
class CAllMedalChangeFixData final : public IAllDataBase<CMedalChangeFixData, std::int32_t, 150, 150>,
                                     public ISingleton<CAllMedalChangeFixData> {
public:
    // The table's own Exists(id), not the singleton's Exists().
    using IAllDataBase<CMedalChangeFixData, std::int32_t, 150, 150>::Exists;
public:
    const char* GetName() const override { return "CAllMedalChangeFixData"; }
    // The medal price of the first record offering the same thing; 0 when none does.
    std::int32_t GetMedalValue(const CBagItem& item) const;
};

// The recipe record of the id, null when the table is not loaded or holds no such recipe.
const CHermeticRecipeFixData* FindHermeticRecipe(std::int32_t recipeId);
// The recipe's cost in gold, within 0..999,999.
std::uint32_t GetPriceTimesTen(const CHermeticRecipeFixData& recipe);
// -1 when the table or the recipe is missing.
std::int32_t GetRecipeProductId(std::int32_t recipeId);
// Both outputs start empty; false when the recipe is missing. A material of another
// kind than item or accessory stays empty.
bool GetRecipeMaterials(std::int32_t recipeId, CBagItem* materialA, CBagItem* materialB);
// The bonus chance as a fraction; 0 for a missing or incomplete recipe.
float GetRecipeBonusChance(std::int32_t recipeId);
// One piece of a weapon, guard or item on offer; empty for a recipe or an id out of range.
CBagItem MakeBagItemFromShopEntry(const CMedalChangeFixData& entry);
