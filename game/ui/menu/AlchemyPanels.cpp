#include "game/ui/menu/AlchemyPanels.h"

#include "game/data/IconNames.h"
#include "game/data/ItemFixData.h"
#include "game/data/NameText.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/item/ItemRefTables.h"
#include "game/ui/menu/ItemDetail.h"
#include "game/ui/plate/AlchemyPlates.h"
#include "game/ui/plate/PlateCommon.h"
#include "source/system/Formatter.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kNeededRow = 2891, kHeldRow = 2859, kHeldUnitRow = 2860;
constexpr std::uint32_t kPercentRow = 2830, kGoldRow = 2807, kEmptySlotRow = 3717;
constexpr std::int32_t kMaxShownCount = 99;
constexpr std::uint32_t kMaxFee = 999999;
// An alchemy's fee, whatever the recipe.
constexpr std::uint32_t kResultFee = 500;
constexpr std::uint32_t kPictures = 52;

std::int32_t HeldOf(const CBagItem& item) {
    if (!item.IsValid()) return 0;
    ItemRef ref{kItemRefNone, -1};
    ItemRefFromBagItem(&ref, &item);
    return GetItemRefHeldCount(&ref);
}

void LayoutIngredientRow(SIngredientRowText& row, const CBagItem& item, std::uint32_t needed, std::int32_t held) {
    row.name[0] = '\0';
    if (item.IsValid()) FormatBagItemName(row.name, sizeof row.name, &item);
    FormatString(row.needed, sizeof row.needed, "%s%w", PlateText(kNeededRow), needed);
    FormatString(row.held, sizeof row.held, "%s%w%s", PlateText(kHeldRow), static_cast<std::uint32_t>(std::max(held, 0)),
                 PlateText(kHeldUnitRow));
}

void NumberWithUnit(char* out, std::uint32_t size, std::uint32_t value, std::int32_t width, std::uint32_t unitRow) {
    char number[32];
    FormatPaddedWideNumber(number, sizeof number, value, width, false);
    FormatString(out, size, "%s%s", number, PlateText(unitRow));
}

// An ingredient as the record names it: kind 1 an accessory, 0 an item, any other an
// item that names nothing.
CBagItem IngredientOf(const CHermeticRecipeFixData& recipe, std::uint32_t i) {
    const std::uint8_t count = static_cast<std::uint8_t>(std::min<std::uint32_t>(recipe.materialCounts[i], kMaxShownCount));
    switch (recipe.materialKinds[i]) {
    case 1: return CBagItem::Make(CBagItem::kAccessory, static_cast<std::int16_t>(recipe.materialIds[i]), count);
    case 0: return CBagItem::Make(CBagItem::kItem, static_cast<std::int16_t>(recipe.materialIds[i]), count);
    default: return CBagItem::Make(CBagItem::kItem, static_cast<std::int16_t>(0xFFFF), count);
    }
}

} // namespace

void CAlchemyRecipeInfoPanel::SetRecipe(const CBagItem* item, std::int32_t recipeId) {
    product = item != nullptr ? *item : CBagItem::Empty();
    ingredients[0] = ingredients[1] = CBagItem::Empty();
    GetRecipeMaterials(recipeId, &ingredients[0], &ingredients[1]);
    // Uncapped here: the summary shows the whole holding.
    for (std::uint32_t i = 0; i < 2; ++i) held[i] = HeldOf(ingredients[i]);
}

void CAlchemyRecipeInfoPanel::Draw() {
    productName[0] = '\0';
    if (product.IsValid()) FormatBagItemName(productName, sizeof productName, &product);
    for (std::uint32_t i = 0; i < 2; ++i) LayoutIngredientRow(rows[i], ingredients[i], ingredients[i].count, held[i]);
}

void CAlchemyRecipeDetailPanel::Reset() {
    pos[0] = pos[1] = 0.0f;
    product = CBagItem::Empty();
    ingredients[0] = ingredients[1] = CBagItem::Empty();
}

void CAlchemyRecipeDetailPanel::SetContents(std::uint32_t recipe, const CBagItem* item, const CBagItem* first,
                                            const CBagItem* second) {
    recipeId = recipe;
    product = item != nullptr ? *item : CBagItem::Empty();
    ingredients[0] = first != nullptr ? *first : CBagItem::Empty();
    ingredients[1] = second != nullptr ? *second : CBagItem::Empty();
    needed[0] = ingredients[0].count;
    needed[1] = ingredients[1].count;
}

void CAlchemyRecipeDetailPanel::SetFromRecipe(std::uint32_t recipe, std::uint32_t needed1, std::uint32_t needed2) {
    recipeId = recipe;
    needed[0] = needed1;
    needed[1] = needed2;
    product = CBagItem::Empty();
    ingredients[0] = ingredients[1] = CBagItem::Empty();
    const CHermeticRecipeFixData* record = recipe < 200 ? FindRecipeRecord(static_cast<std::int32_t>(recipe)) : nullptr;
    if (record == nullptr) return;
    product = CBagItem::Make(CBagItem::kAccessory, record->productAccessoryId, 1);
    for (std::uint32_t i = 0; i < 2; ++i) ingredients[i] = IngredientOf(*record, i);
}

std::uint32_t CAlchemyRecipeDetailPanel::FailurePercent(std::int32_t rate) {
    // Held first, so a rate above 100 % reads 0 and not a wrapped byte.
    return 100u - SuccessPercent(rate);
}

std::uint32_t CAlchemyRecipeDetailPanel::SuccessPercent(std::int32_t rate) {
    return static_cast<std::uint32_t>(std::clamp(rate / 100, 0, 100));
}

void CAlchemyRecipeDetailPanel::Draw() {
    productName[0] = '\0';
    if (product.IsValid()) FormatBagItemName(productName, sizeof productName, &product);
    for (std::uint32_t i = 0; i < 2; ++i) {
        // The card holds its counts to two digits.
        const std::int32_t held = std::clamp(HeldOf(ingredients[i]), 0, kMaxShownCount);
        LayoutIngredientRow(rows[i], ingredients[i], needed[i], held);
    }
    const CHermeticRecipeFixData* record = recipeId < 200 ? FindRecipeRecord(static_cast<std::int32_t>(recipeId)) : nullptr;
    const std::int32_t rate = record != nullptr ? record->bonusChance : 0;
    NumberWithUnit(rateLines[0], sizeof rateLines[0], FailurePercent(rate), 3, kPercentRow);
    NumberWithUnit(rateLines[1], sizeof rateLines[1], SuccessPercent(rate), 3, kPercentRow);
    const std::uint32_t fee = record != nullptr ? std::min(GetPriceTimesTen(*record), kMaxFee) : 0;
    FormatString(feeLine, sizeof feeLine, "%w%s", fee, PlateText(kGoldRow));
}

void CAlchemyResultPanel::SetResult(std::uint32_t accessory, std::uint32_t count, const Bonus* list) {
    accessoryId = accessory;
    bonusCount = count;
    for (Bonus& b : bonuses) b = Bonus{0xFF, 0};
    if (list == nullptr) return;
    for (std::uint32_t i = 0; i < std::min(count, kRows); ++i) bonuses[i] = list[i];
}

void CAlchemyResultPanel::Draw() {
    title[0] = '\0';
    if (accessoryId != 0xFFFFFFFFu)
        FormatAccessoryNameWithBonusCount(title, sizeof title, static_cast<std::int32_t>(accessoryId),
                                          static_cast<std::int32_t>(std::min(bonusCount, kRows)));
    pictureShown = accessoryId < kPictures;
    const bool wide = CurrentDetailScript() != DetailScript::kKorean;
    for (std::uint32_t r = 0; r < kRows; ++r) {
        rowValues[r][0] = '\0';
        if (r >= bonusCount || bonuses[r].type >= 100) {
            FormatString(rowNames[r], sizeof rowNames[r], "%s", PlateText(kEmptySlotRow));
            continue;
        }
        const char* name = GetBonusName(static_cast<std::int32_t>(bonuses[r].type));
        FormatString(rowNames[r], sizeof rowNames[r], "%s", name != nullptr ? name : "");
        const CBagBonusSlot slot{static_cast<std::int16_t>(bonuses[r].value), static_cast<std::uint8_t>(bonuses[r].type), 0};
        FormatBonusSlotValue(rowValues[r], sizeof rowValues[r], slot, wide);
    }
    FormatString(feeLine, sizeof feeLine, "%w%s", kResultFee, PlateText(kGoldRow));
}
