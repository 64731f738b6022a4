/*
 * Resets and loads the records for items, alchemy recipes and medal goods, and turns their raw
 * fields into prices, chances and bag items. The recipe functions go through FindHermeticRecipe,
 * so a missing table and a missing recipe take the same path. The medal lookup converts each shop
 * entry to a bag item first, so that it compares like with like.
 */
#include "game/data/ItemFixData.h"

#include "game/data/EquipmentFixData.h"

namespace {

// Both callers pass 16-bit fields, so only the lower limit can take effect there: -1 becomes 0 and
// 32767 stays.
std::int32_t Gold(std::int32_t gold) { return gold < 0 ? 0 : gold > 999999 ? 999999 : gold; }

// Turns one stored ingredient into a bag item. An item count of 120 is cut to 99, while an
// accessory counts as one whatever the record says. Another kind, such as the 255 set by Reset,
// returns before the id is written and so stays empty.
CBagItem Material(std::uint16_t id, std::uint8_t kind, std::uint8_t count) {
    CBagItem item = CBagItem::Empty();
    if (kind == 0) {
        item.kind = CBagItem::kItem;
        item.count = count > 99 ? 99 : count;
    } else if (kind == 1) {
        item.kind = CBagItem::kAccessory;
        item.count = 1;
    } else {
        return item;
    }
    item.id = static_cast<std::int16_t>(id);
    return item;
}

} // namespace

const CHermeticRecipeFixData* FindHermeticRecipe(std::int32_t recipeId) {
    const CAllHermeticRecipeFixData* table = CAllHermeticRecipeFixData::GetInstance();
    return table != nullptr ? table->GetById(recipeId) : nullptr;
}

void CItemFixData::Reset() {
    id = 0xFFFF;
    sortOrder = 0;
    purchasePrice = salePrice = 0;
    battleScenarioId = -1;
    bag = 255;
    byte11 = 0;
    rank = 255;
    byte13 = 0;
}

void CItemFixData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, sortOrder, purchasePrice, salePrice, battleScenarioId, bag, byte11, rank, byte13);
}

std::int32_t CItemFixData::GetBuyPrice() const { return Gold(purchasePrice); }
std::int32_t CItemFixData::GetSellPrice() const { return Gold(salePrice); }

void CHermeticRecipeFixData::Reset() {
    id = 0xFFFF;
    cost = bonusChance = 0;
    materialIds[0] = materialIds[1] = 0xFFFF;
    productAccessoryId = -1;
    materialKinds[0] = materialKinds[1] = 255;
    materialCounts[0] = materialCounts[1] = 0;
}

// The field order is the stored layout: 12 bytes up to the product id, then two kind and count
// pairs, 16 in all. The loop is needed because memory keeps kinds and counts in separate arrays.
void CHermeticRecipeFixData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, cost, bonusChance, materialIds, productAccessoryId);
    for (int i = 0; i < 2; ++i) SerializeFields(ar, materialKinds[i], materialCounts[i]);
}

void CMedalChangeFixData::Reset() {
    id = 0xFFFF;
    word1 = 0;
    price = goodsId = 0;
    goodsKind = 0;
    onceOnly = 0;
}

void CMedalChangeFixData::Serialize(CArchive& ar) { SerializeFields(ar, id, word1, price, goodsId, goodsKind, onceOnly); }

std::uint32_t GetPriceTimesTen(const CHermeticRecipeFixData& recipe) {
    return static_cast<std::uint32_t>(EquipmentPriceFromField(recipe.cost));
}

std::int32_t GetRecipeProductId(std::int32_t recipeId) {
    const CHermeticRecipeFixData* r = FindHermeticRecipe(recipeId);
    return r != nullptr ? r->productAccessoryId : -1;
}

bool GetRecipeMaterials(std::int32_t recipeId, CBagItem* materialA, CBagItem* materialB) {
    *materialA = CBagItem::Empty();
    *materialB = CBagItem::Empty();
    const CHermeticRecipeFixData* r = FindHermeticRecipe(recipeId);
    if (r == nullptr) return false;
    *materialA = Material(r->materialIds[0], r->materialKinds[0], r->materialCounts[0]);
    *materialB = Material(r->materialIds[1], r->materialKinds[1], r->materialCounts[1]);
    return true;
}

float GetRecipeBonusChance(std::int32_t recipeId) {
    const CHermeticRecipeFixData* r = FindHermeticRecipe(recipeId);
    if (r == nullptr || !r->IsAccepted()) return 0.0f;
    // Hundredths of a percent to a fraction: 2550 becomes 25.5, then 0.255.
    return static_cast<float>(r->bonusChance) / 100.0f / 100.0f;
}

CBagItem MakeBagItemFromShopEntry(const CMedalChangeFixData& entry) {
    CBagItem item = CBagItem::Empty();
    // A negative id becomes a huge unsigned number, so the single upper test of each case rejects
    // it too.
    const auto goods = static_cast<std::uint32_t>(std::int32_t{entry.goodsId});
    switch (entry.goodsKind) {
    case CMedalChangeFixData::kWeaponGoods:
        if (goods >= 200) return item;
        item.kind = CBagItem::kWeapon;
        break;
    case CMedalChangeFixData::kGuardGoods:
        if (goods >= 50) return item;
        item.kind = CBagItem::kGuard;
        break;
    case CMedalChangeFixData::kItemGoods:
        if (goods >= 150) return item;
        item.kind = CBagItem::kItem;
        break;
    default: return item;
    }
    item.id = entry.goodsId;
    item.count = 1;
    return item;
}

// Scans in table order and stops at the first match. The count of the given item plays no part, so
// the answer is the price of one entry even for a stack.
std::int32_t CAllMedalChangeFixData::GetMedalValue(const CBagItem& item) const {
    for (std::int32_t i = 0; i < m_count; ++i) {
        const CMedalChangeFixData& r = m_records[i];
        // Passes over records whose id is outside 0..149, such as one left at 0xFFFF by Reset.
        if (r.id > 149) continue;
        const CBagItem goods = MakeBagItemFromShopEntry(r);
        if (goods.kind <= 3 && goods.kind == item.kind && item.id == r.goodsId) return r.price;
    }
    return 0;
}

// The instances of the tables declared in the header.
template class IAllDataBase<CItemFixData, std::int32_t, 150, 150>;
template class IAllDataBase<CHermeticRecipeFixData, std::int32_t, 200, 200>;
// The header declares this instance extern, so its members are generated here for the users of the
// header.
template class IAllDataBase<CMedalChangeFixData, std::int32_t, 150, 150>;
