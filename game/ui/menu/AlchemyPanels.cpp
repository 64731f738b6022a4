/*
 * Fills and draws a recipe's summary, its large card and the preview of an alchemy's result. The
 * setters only store items, ids and counts; Draw formats the texts, lays out frames and glyphs
 * relative to pos, and queues framePart before contentsPart so the contents lie over the frame.
 * The summary and the large card share the ingredient row helpers, which work in two steps: texts
 * first, then glyphs from those texts. A change to pos or to the stored data therefore shows from
 * the next Draw.
 */
#include "game/ui/menu/AlchemyPanels.h"

#include "game/data/GameTextSet.h"
#include "game/data/IconNames.h"
#include "game/data/ItemFixData.h"
#include "game/data/NameText.h"
#include "game/data/TextLanguage.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/item/ItemRefTables.h"
#include "game/ui/menu/ItemDetail.h"
#include "game/ui/plate/AlchemyPlates.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/Formatter.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kPanelNeededRow = 2891, kPanelHeldRow = 2859, kPanelHeldUnitRow = 2860;
constexpr std::uint32_t kPanelPercentRow = 2830, kPanelGoldRow = 2807, kPanelEmptySlotRow = 3717;
constexpr std::int32_t kPanelMaxCount = 99;
constexpr std::uint32_t kPanelMaxFee = 999999;
// An alchemy's fee, whatever the recipe.
constexpr std::uint32_t kResultFee = 500;
constexpr std::uint32_t kPanelPictures = 52;

// An invalid item counts as zero held without a query. The result is not capped here, so each
// caller applies the limit its own panel needs.
std::int32_t PanelHeldOf(const CBagItem& item) {
    if (!item.IsValid()) return 0;
    ItemRef ref{kItemRefNone, -1};
    ItemRefFromBagItem(&ref, &item);
    return GetItemRefHeldCount(&ref);
}

// Writes the texts only; LayoutIngredientPrims turns them into glyphs later. An invalid item
// leaves the name empty, but the two count texts are still written.
void LayoutIngredientRow(SIngredientRowText& row, const CBagItem& item, std::uint32_t needed, std::int32_t held) {
    row.name[0] = '\0';
    if (item.IsValid()) FormatBagItemName(row.name, sizeof row.name, &item);
    // The held count is raised to at least 0 before its cast, as a negative number would turn into
    // a huge unsigned one.
    FormatString(row.needed, sizeof row.needed, "%s%w", GetGameText(kPanelNeededRow), needed);
    FormatString(row.held, sizeof row.held, "%s%w%s", GetGameText(kPanelHeldRow), static_cast<std::uint32_t>(std::max(held, 0)),
                 GetGameText(kPanelHeldUnitRow));
}

void NumberWithUnit(char* out, std::uint32_t size, std::uint32_t value, std::int32_t width, std::uint32_t unitRow) {
    char number[32];
    // The number is padded to the given width before the unit is added, so the percentages 5 and
    // 100 take up the same number of places.
    FormatPaddedWideNumber(number, sizeof number, value, width, false);
    FormatString(out, size, "%s%s", number, GetGameText(unitRow));
}

// An ingredient as the record names it: kind 1 an accessory, 0 an item, any other an
// item that names nothing.
CBagItem IngredientOf(const CHermeticRecipeFixData& recipe, std::uint32_t i) {
    // Capped before the cast to a byte, so a large count in the record cannot wrap: 300 becomes 99
    // and not 44.
    const std::uint8_t count = static_cast<std::uint8_t>(std::min<std::uint32_t>(recipe.materialCounts[i], kPanelMaxCount));
    switch (recipe.materialKinds[i]) {
    case 1: return CBagItem::Make(CBagItem::kAccessory, static_cast<std::int16_t>(recipe.materialIds[i]), count);
    case 0: return CBagItem::Make(CBagItem::kItem, static_cast<std::int16_t>(recipe.materialIds[i]), count);
    // 0xFFFF turns into -1 as a signed 16-bit id, which names no item.
    default: return CBagItem::Make(CBagItem::kItem, static_cast<std::int16_t>(0xFFFF), count);
    }
}

void LayoutIngredientPrims(SIngredientRowPrims& prims, const SIngredientRowText& row, float x, float y, float neededX,
                           float heldX) {
    // The glyph counts 49, 27 and 36 are the array sizes in SIngredientRowPrims and must change
    // with them. Only the name is fitted to a width.
    LayoutText(prims.name, 49, row.name, x, y, PlateStyle(32, 32, 14), false, FitLatin(320.0f));
    LayoutText(prims.needed, 27, row.needed, neededX, y, PlateStyle(20, 32, 14), false, 0.0f);
    LayoutText(prims.held, 36, row.held, heldX, y, PlateStyle(20, 32, 14), false, 0.0f);
}

// The count captions: one row in the Latin-script languages, two otherwise.
void LayoutCountCaptions(SAlchemyCaption* captions, float x, float y) {
    // Captions must point at two blocks in a row, since both are written in either branch.
    if (IsLatinScriptLanguage()) {
        LayoutAlchemyCaption(captions[0], 2864, x, y, 28.0f, 196.0f);
        // The second block is queued with the rest of the contents whether used or not, so it is
        // hidden to keep glyphs of an earlier layout off the screen.
        HideSprites(captions[1].glyphs, 72);
    } else {
        LayoutAlchemyCaption(captions[0], 2867, x, y, 28.0f);
        LayoutAlchemyCaption(captions[1], 2892, x + 108.0f, y, 28.0f);
    }
}

} // namespace

void CAlchemyRecipeInfoPanel::SetRecipe(const CBagItem* item, std::int32_t recipeId) {
    product = item != nullptr ? *item : CBagItem::Empty();
    // Emptied before the lookup, so an ingredient that the recipe does not fill in stays empty and
    // not left over from the previous recipe.
    ingredients[0] = ingredients[1] = CBagItem::Empty();
    GetRecipeMaterials(recipeId, &ingredients[0], &ingredients[1]);
    // Uncapped here: the summary shows the whole holding.
    for (std::uint32_t i = 0; i < 2; ++i) held[i] = PanelHeldOf(ingredients[i]);
}

void CAlchemyRecipeInfoPanel::Draw() {
    productName[0] = '\0';
    if (product.IsValid()) FormatBagItemName(productName, sizeof productName, &product);
    for (std::uint32_t i = 0; i < 2; ++i) LayoutIngredientRow(rows[i], ingredients[i], ingredients[i].count, held[i]);
    const float x = pos[0], y = pos[1];
    // The frame's right and bottom edges stay at 756 and 500 wherever pos is: a pos of (40, 100)
    // gives a frame of 716 x 400. The bars and texts below keep fixed offsets from pos.
    LayoutAlchemyFrame(framePart.frame, x, y, 756.0f - x, 500.0f - y);
    LayoutAlchemyBar(framePart.bars[0], x + 24.0f, y + 128.0f, 636.0f, 29, 10);
    LayoutAlchemyBar(framePart.bars[1], x + 32.0f, y + 226.0f, 592.0f);
    ContentsPart& c = contentsPart;
    LayoutAlchemyPicture(c.picture, product.GetAccessoryId(), x, y);
    LayoutText(c.productName, 72, productName, x + 136.0f, y + 44.0f, PlateStyle(32, 32, 14), false, FitLatin(500.0f));
    LayoutAlchemyCaption(c.captions[0], 2863, x + 40.0f, y + 142.0f, 28.0f);
    LayoutCountCaptions(&c.captions[1], x + 392.0f, y + 142.0f);
    for (std::uint32_t i = 0; i < 2; ++i)
        LayoutIngredientPrims(c.rows[i], rows[i], x + 40.0f, y + 184.0f + 48.0f * static_cast<float>(i), x + 392.0f,
                              x + 500.0f);
    QueueBlock(framePart);
    QueueBlock(contentsPart);
}

void CAlchemyRecipeDetailPanel::Reset() {
    pos[0] = pos[1] = 0.0f;
    product = CBagItem::Empty();
    ingredients[0] = ingredients[1] = CBagItem::Empty();
}

void CAlchemyRecipeDetailPanel::SetContents(std::uint32_t recipe, const CBagItem* item, const CBagItem* first,
                                            const CBagItem* second) {
    // The id is stored as given and not checked against the items; Draw takes the success rate and
    // the fee from its record, while the names come from the items.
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
    // Emptied before the lookup, so an id without a record leaves a blank card and not the
    // previous recipe's pieces. The id and the needed counts are kept even then.
    product = CBagItem::Empty();
    ingredients[0] = ingredients[1] = CBagItem::Empty();
    // The range test comes before the cast to signed, so the default id 0xFFFFFFFF is never looked
    // up.
    const CHermeticRecipeFixData* record = recipe < 200 ? FindHermeticRecipe(static_cast<std::int32_t>(recipe)) : nullptr;
    if (record == nullptr) return;
    product = CBagItem::Make(CBagItem::kAccessory, record->productAccessoryId, 1);
    // The record's counts end up in the ingredients, but the card shows the needed counts passed
    // in.
    for (std::uint32_t i = 0; i < 2; ++i) ingredients[i] = IngredientOf(*record, i);
}

// Taken from the success figure, so the two lines add up to 100: a rate of 7550 gives 75 and 25.
std::uint32_t CAlchemyRecipeDetailPanel::FailurePercent(std::int32_t rate) {
    // Held first, so a rate above 100 % reads 0 and not a wrapped byte.
    return 100u - SuccessPercent(rate);
}

std::uint32_t CAlchemyRecipeDetailPanel::SuccessPercent(std::int32_t rate) {
    // The rate is in hundredths of a percent and the division drops the rest, so 99 reads 0 and
    // 199 reads 1. Clamping turns 12000 into 100 and a negative rate into 0.
    return static_cast<std::uint32_t>(std::clamp(rate / 100, 0, 100));
}

void CAlchemyRecipeDetailPanel::Draw() {
    productName[0] = '\0';
    if (product.IsValid()) FormatBagItemName(productName, sizeof productName, &product);
    // The holdings are queried at each Draw, so unlike the summary this card follows the bag
    // without being set again.
    for (std::uint32_t i = 0; i < 2; ++i) {
        // The card holds its counts to two digits.
        const std::int32_t held = std::clamp(PanelHeldOf(ingredients[i]), 0, kPanelMaxCount);
        LayoutIngredientRow(rows[i], ingredients[i], needed[i], held);
    }
    // Without a record the card still draws, with a failure of 100, a success of 0 and a fee of 0.
    const CHermeticRecipeFixData* record = recipeId < 200 ? FindHermeticRecipe(static_cast<std::int32_t>(recipeId)) : nullptr;
    const std::int32_t rate = record != nullptr ? record->bonusChance : 0;
    NumberWithUnit(rateLines[0], sizeof rateLines[0], FailurePercent(rate), 3, kPanelPercentRow);
    NumberWithUnit(rateLines[1], sizeof rateLines[1], SuccessPercent(rate), 3, kPanelPercentRow);
    const std::uint32_t fee = record != nullptr ? std::min(GetPriceTimesTen(*record), kPanelMaxFee) : 0;
    FormatString(feeLine, sizeof feeLine, "%w%s", fee, GetGameText(kPanelGoldRow));

    const float x = pos[0], y = pos[1];
    LayoutAlchemyFrame(framePart.frame, x, y, 1108.0f, 336.0f);
    ContentsPart& c = contentsPart;
    LayoutAlchemyTitle(c.title, x + 72.0f, y + 24.0f, 1020.0f, 58.0f, productName, 972.0f);
    LayoutAlchemyEmblem(c.emblem, x, y);
    LayoutAlchemyPicture(c.picture, product.GetAccessoryId(), x + kAlchemyPictureDx, y + kAlchemyPictureDy);
    LayoutAlchemyCaption(c.captions[0], 2863, x + 40.0f, y + 116.0f, 28.0f);
    LayoutCountCaptions(&c.captions[1], x + 388.0f, y + 116.0f);
    for (std::uint32_t i = 0; i < 2; ++i) {
        // The row boxes are 56 high and 56 apart, so they touch; the texts sit 12 below each box's
        // top.
        const float rowY = y + 152.0f + 56.0f * static_cast<float>(i);
        const float at[2] = {x + 32.0f, rowY}, size[2] = {556.0f, 56.0f};
        framePart.rowBoxes[i].SetFrame(at, size, 64, 12, 1.0f);
        LayoutIngredientPrims(c.rows[i], rows[i], x + 48.0f, rowY + 12.0f, x + 396.0f, x + 480.0f);
    }
    // These fill captions 3 to 5, after the ingredient caption in 0 and the count captions in 1
    // and 2. Their order must match the values beside them: failure, success, fee.
    const std::uint32_t labels[3] = {2893, 2866, 2868};
    for (std::uint32_t i = 0; i < 3; ++i)
        LayoutAlchemyCaption(c.captions[3 + i], labels[i], x + 712.0f, y + 140.0f + 48.0f * static_cast<float>(i), 32.0f,
                             192.0f);
    for (std::uint32_t i = 0; i < 2; ++i) {
        LayoutAlchemyBar(framePart.bars[i], x + 696.0f, y + 180.0f + 48.0f * static_cast<float>(i), 392.0f);
        LayoutText(c.rates[i], 8, rateLines[i], x + 1076.0f, y + 140.0f + 48.0f * static_cast<float>(i),
                   PlateStyle(20, 32, 14, 2), false, 0.0f);
    }
    // The height 236 is that of the third label, 140 + 2 * 48.
    LayoutText(c.fee, 24, feeLine, x + 1076.0f, y + 236.0f, PlateStyle(20, 32, 14, 2), false, 0.0f);
    QueueBlock(framePart);
    QueueBlock(contentsPart);
}

void CAlchemyResultPanel::SetResult(std::uint32_t accessory, std::uint32_t count, const Bonus* list) {
    accessoryId = accessory;
    // The full count is kept although at most kRows pairs are stored, so Draw has to cap it again:
    // a count of 5 stores three pairs and puts 3 in the title.
    bonusCount = count;
    // Type 0xFF fails Draw's test for types below 100, so a row that gets no pair, as with a null
    // list, shows the empty slot text.
    for (Bonus& b : bonuses) b = Bonus{0xFF, 0};
    if (list == nullptr) return;
    for (std::uint32_t i = 0; i < std::min(count, kRows); ++i) bonuses[i] = list[i];
}

void CAlchemyResultPanel::Draw() {
    title[0] = '\0';
    if (accessoryId != 0xFFFFFFFFu)
        FormatAccessoryNameWithBonusCount(title, sizeof title, static_cast<std::int32_t>(accessoryId),
                                          static_cast<std::int32_t>(std::min(bonusCount, kRows)));
    // The unset id 0xFFFFFFFF is far above the limit, so this one test also covers having no
    // accessory.
    pictureShown = accessoryId < kPanelPictures;
    const bool wide = CurrentDetailScript() != DetailScript::kKorean;
    for (std::uint32_t r = 0; r < kRows; ++r) {
        // Cleared before the early continue, so an empty row does not keep the value of an earlier
        // result.
        rowValues[r][0] = '\0';
        if (r >= bonusCount || bonuses[r].type >= 100) {
            FormatString(rowNames[r], sizeof rowNames[r], "%s", GetGameText(kPanelEmptySlotRow));
            continue;
        }
        const char* name = GetBonusName(static_cast<std::int32_t>(bonuses[r].type));
        FormatString(rowNames[r], sizeof rowNames[r], "%s", name != nullptr ? name : "");
        // The value stays in tenths, as in a bag item's slot, so the common slot formatter can
        // print it.
        const CBagBonusSlot slot{static_cast<std::int16_t>(bonuses[r].value), static_cast<std::uint8_t>(bonuses[r].type), 0};
        FormatBonusSlotValue(rowValues[r], sizeof rowValues[r], slot, wide);
    }
    FormatString(feeLine, sizeof feeLine, "%w%s", kResultFee, GetGameText(kPanelGoldRow));

    const float x = pos[0], y = pos[1];
    LayoutAlchemyFrame(framePart.frame, x, y, 720.0f, 432.0f);
    LayoutAlchemyBar(framePart.bars[0], x + 40.0f, y + 166.0f, 640.0f);
    LayoutAlchemyBar(framePart.bars[1], x + 40.0f, y + 350.0f, 396.0f);
    ContentsPart& c = contentsPart;
    LayoutAlchemyTitle(c.title, x + 16.0f, y + 32.0f, 688.0f, 114.0f, title, 640.0f);
    LayoutAlchemyEmblem(c.emblem, x, y);
    // The id -1 has no cell in the accessory sheet, which hides the picture.
    LayoutAlchemyPicture(c.picture, pictureShown ? static_cast<std::int32_t>(accessoryId) : -1, x + kAlchemyPictureDx,
                         y + kAlchemyPictureDy);
    LayoutAlchemyCaption(c.captions[0], 2880, x + 60.0f, y + 134.0f, 32.0f);
    LayoutAlchemyCaption(c.captions[1], 2868, x + 60.0f, y + 318.0f, 32.0f);
    for (std::uint32_t r = 0; r < kRows; ++r) {
        const float rowY = y + 178.0f + 40.0f * static_cast<float>(r);
        LayoutText(c.names[r], 49, rowNames[r], x + 84.0f, rowY, PlateStyle(32, 32, 14), false, FitLatin(384.0f));
        LayoutText(c.values[r], 24, rowValues[r], x + 638.0f, rowY, PlateStyle(20, 28, 14, 2), false, 0.0f);
    }
    LayoutText(c.fee, 24, feeLine, x + 600.0f, y + 318.0f, PlateStyle(20, 32, 14, 2), false, 0.0f);
    QueueBlock(framePart);
    QueueBlock(contentsPart);
}
