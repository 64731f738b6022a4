// The goods list's picture beside its lines: everything is set from the list's current
// mode, tab, order and selection each frame, relative to the list's origin.
#include "game/data/BonusValues.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/IconNames.h"
#include "game/data/ItemFixData.h"
#include "game/data/TextLanguage.h"
#include "game/ui/item/ItemRefTables.h"
#include "game/ui/menu/GoodsList.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/text/TextHelpers.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/CheckedFormat.h"

#include <cmath>

namespace {

constexpr std::int32_t kGoodsFrameSprite = 41, kGoodsBarSprite = 28;
constexpr std::uint32_t kGoodsFrameBorder = 1, kGoodsBarBorder = 9;

const char* GoodsText(std::uint32_t row) {
    // Row 0 stands for no text; the row functions below return it for values they have no name
    // for.
    return row != 0 ? GetGameText(row) : "";
}

// The name of an order in the title.
std::uint32_t SortNameRow(std::int32_t order, std::int32_t mode) {
    switch (order) {
    case CMenuShopWeapon::kByName:
    case CMenuShopWeapon::kByExchangeName: return 2839;
    case CMenuShopWeapon::kByPriceUp: return 2838;
    case CMenuShopWeapon::kByPriceDown: return 2853;
    // Guards in table order share row 2838 with kByPriceUp, while other modes show 2840.
    case CMenuShopWeapon::kByTable: return mode == CMenuShopWeapon::kGuardsForSale ? 2838 : 2840;
    case CMenuShopWeapon::kByMedalCost: return 2841;
    default: return 0;
    }
}

// What the sort button would change to.
std::uint32_t SortHintRow(std::int32_t order) {
    // Takes the order to come, not the one in force. Both name orders share one row, so the
    // exchange needs no text of its own.
    switch (order) {
    case CMenuShopWeapon::kByName:
    case CMenuShopWeapon::kByExchangeName: return 4321;
    case CMenuShopWeapon::kByPriceUp: return 4320;
    case CMenuShopWeapon::kByPriceDown: return 4335;
    case CMenuShopWeapon::kByTable: return 4322;
    case CMenuShopWeapon::kByMedalCost: return 4323;
    default: return 0;
    }
}

// The tab's part of the title; a weapon category's name is the row after 4130 by its
// number (0..13).
std::uint32_t TabNameRow(const CMenuShopWeapon& menu) {
    // Indexed by GoodsKind, so the entries must keep that enum's order; entry 0 gives no tab name.
    static constexpr std::uint32_t kGoodsRows[7] = {0, 3778, 3783, 3781, 3780, 3782, 2963};
    static constexpr std::uint32_t kCategoryRows = 4130;
    static constexpr std::int32_t kCategories = 14;
    switch (menu.mode) {
    case CMenuShopWeapon::kWeaponsForSale:
        // The tab for all weapons shows 3778, the same row as kAllGoods in the table above.
        if (menu.categoryFilter < 0) return 3778;
        // Category 5 gives row 4135; a number past 13 would run into unrelated rows and gives
        // none.
        return menu.categoryFilter < kCategories ? kCategoryRows + static_cast<std::uint32_t>(menu.categoryFilter) : 0;
    case CMenuShopWeapon::kGuardsForSale: return 2981;
    case CMenuShopWeapon::kExchange:
    case CMenuShopWeapon::kEquipmentToSell: return menu.goodsFilter <= 6 ? kGoodsRows[menu.goodsFilter] : 0;
    // Items to sell end here, so their title consists of the order's name alone.
    default: return 0;
    }
}

// A recipe's result: the accessory it makes, when the recipe is well formed.
const CAccessoryFixData* RecipeResult(std::int32_t recipeId, std::int32_t* accessoryId) {
    const CHermeticRecipeFixData* r = FindHermeticRecipe(recipeId);
    // The id is written only once the recipe is known to have a product, and it is written even if
    // the accessory record is then not found. The caller has to test the returned pointer, not the
    // id.
    if (r == nullptr || r->productAccessoryId < 0) return nullptr;
    const CAllAccessoryFixData* table = CAllAccessoryFixData::GetInstance();
    *accessoryId = r->productAccessoryId;
    return table != nullptr ? table->GetById(r->productAccessoryId) : nullptr;
}

void RecipeBonusText(char* out, std::uint32_t size, const CAccessoryFixData& result) {
    out[0] = '\0';
    // Types outside 0-99 leave the empty string set above, so the bonus line stays blank.
    if (result.bonusType < 0 || result.bonusType > 99) return;
    const bool korean = IsKoreanLanguage();
    const std::int32_t value = result.bonusAmount;
    const FormatArg sign = FormatArg::Text(GoodsText(2872));
    const std::uint32_t magnitude = static_cast<std::uint32_t>(value < 0 ? -value : value);
    // Whole bonuses print their amount as it is; the others are stored in tenths and are split
    // below.
    if (IsBonusTypeWhole(static_cast<std::uint32_t>(result.bonusType))) {
        // The format and the argument type are both picked by the same flag: %d goes with Int and
        // %w with Unsigned. Change them as a pair.
        FormatGameText(out, size, korean ? "%s%d" : "%s%w",
                       {sign, korean ? FormatArg::Int(value) : FormatArg::Unsigned(magnitude)});
        return;
    }
    // An amount of 125 splits into 12 and 5, with text row 2898 between the digits and row 2830
    // after them.
    const FormatArg whole = korean ? FormatArg::Int(value / 10) : FormatArg::Unsigned(magnitude / 10);
    const FormatArg tenth = korean ? FormatArg::Int(static_cast<std::int32_t>(magnitude % 10))
                                   : FormatArg::Unsigned(magnitude % 10);
    FormatGameText(out, size, korean ? "%s%d%s%d%s" : "%s%w%s%w%s",
                   {sign, whole, FormatArg::Text(GoodsText(2898)), tenth, FormatArg::Text(GoodsText(2830))});
}

} // namespace

void CMenuShopWeapon::ComposeTitle(char* out, std::uint32_t size) const {
    // Row 0 is tested below rather than the text, so a missing tab name also drops the separating
    // space.
    const std::uint32_t tabRow = TabNameRow(*this);
    const char* tabName = GoodsText(tabRow);
    const char* sortName = GoodsText(SortNameRow(sortOrder, mode));
    if (tabRow == 0)
        FormatGameText(out, size, "%s", {FormatArg::Text(sortName)});
    else
        // The order rows are shared with menus that show them alone, so the space between
        // tab and order is the title's own in every language.
        FormatGameText(out, size, "%s %s", {FormatArg::Text(tabName), FormatArg::Text(sortName)});
}

void CMenuShopWeapon::DrawMain() {
    SGoodsListPrims& p = prims;
    const float x = origin[0], y = origin[1];
    const bool latin = IsLatinScriptLanguage();
    const float frameSize[2] = {1172.0f, 616.0f};
    p.frame.SetFrame(origin, frameSize, kGoodsFrameSprite, kGoodsFrameBorder, 1.0f);
    // Latin scripts set the three bars closer: 164, 208 and 252 below the origin instead of 164,
    // 212 and 260.
    const float pitch = latin ? 44.0f : 48.0f;
    for (std::uint32_t i = 0; i < 3; ++i) {
        const float at[2] = {x + 724.0f, y + 164.0f + pitch * static_cast<float>(i)};
        p.bars[i].SetFrame(at, 416.0f, kGoodsBarSprite, kGoodsBarBorder, 1.0f);
    }

    char title[256];
    ComposeTitle(title, sizeof title);
    static constexpr float kTitleWidths[5] = {348.0f, 520.0f, 520.0f, 396.0f, 232.0f};
    // The mode can be -1 before BuildMode has run, so it is checked before it indexes the widths.
    // The weapon title gets 348 - 54 = 294 to fit in.
    const float titleFit = mode >= 0 && mode <= 4 ? FitLatin(kTitleWidths[mode] - 54.0f) : 0.0f;
    LayoutPaddedText(p.title, 144, title, x + 44.0f, y + 52.0f, PlateStyle(28.0f, 28.0f, 14), titleFit);

    // How full the bag being sold from is.
    char fill[64] = "";
    const CGameSaveData* data = GetCurrentGameData();
    if (data != nullptr && (mode == kEquipmentToSell || mode == kItemsToSell)) {
        // The casts give both branches the same type, so the reference binds to the bag in the
        // save data rather than to a copy.
        const CBagSaveData& bag = mode == kEquipmentToSell ? static_cast<const CBagSaveData&>(data->equipmentBag)
                                                           : static_cast<const CBagSaveData&>(data->materialBag);
        // Negative results are shown as 0, since the cast to unsigned would turn -1 into a huge
        // number.
        const std::int32_t used = bag.CountItems(), capacity = bag.GetUsableCapacity();
        FormatGameText(fill, sizeof fill, latin ? "%w%s%w" : "%4w%s%4w",
                       {FormatArg::Unsigned(static_cast<std::uint32_t>(used < 0 ? 0 : used)),
                        FormatArg::Text(GoodsText(2832)),
                        FormatArg::Unsigned(static_cast<std::uint32_t>(capacity < 0 ? 0 : capacity))});
    }
    LayoutPaddedText(p.bagCount, 9, fill, x + (latin ? 694.0f : 530.0f), y + 52.0f, PlateStyle(18.0f, 28.0f, 14));

    // The order the sort button brings, when it is another.
    const std::int32_t other = OrderOf(const_cast<CMenuShopWeapon*>(this)->ToggleSort(false));
    LayoutPaddedText(p.sortHint, 72, other != sortOrder ? GoodsText(SortHintRow(other)) : "", x + 724.0f, y + 572.0f,
                 PlateStyle(24.0f, 24.0f, 14));
    LayoutPaddedText(p.priceHeading, 72, GoodsText(4301), x + 1092.0f, y + 92.0f, PlateStyle(24.0f, 24.0f, 14));

    ItemRef selected{kItemRefNone, -1};
    const bool any = GetSelectedRef(&selected);
    STextStyle descriptionStyle = latin ? PlateStyle(28.0f, 28.0f, 14) : PlateStyle(32.0f, 32.0f, 14);
    descriptionStyle.wrapWidth = 321.0f;
    // The text is laid out even when there is no selection, because the glyphs are members that
    // persist between frames and the whole block is queued.
    LayoutPaddedText(p.description, 270, any ? GetItemRefDescriptionResolved(&selected) : "", x + 772.0f, y + 132.0f,
                 descriptionStyle);
    const float heldAt[2] = {x + 712.0f, y + 280.0f};
    // heldCount comes from UpdateMain and is -1 for a recipe. The panel is part of the queued
    // block, so its bar and both glyph runs have to be hidden one by one.
    if (heldCount >= 0) {
        SetupHeldCountPanel(p.held, heldAt, heldCount);
    } else {
        p.held.bar.SetHidden(true);
        for (CPrimSprt& g : p.held.label) g.SetHidden(true);
        for (CPrimSprt& g : p.held.count) g.SetHidden(true);
    }

    // A recipe shows what it makes and the bonus that carries.
    std::int32_t resultId = -1;
    // Needs both the -1 from UpdateMain and a recipe under the cursor, so the result never shares
    // the picture with the held count panel.
    const CAccessoryFixData* result =
        any && heldCount < 0 && selected.kind == kItemRefRecipe ? RecipeResult(selected.id, &resultId) : nullptr;
    const float recipeBarAt[2] = {x + 724.0f, y + 452.0f};
    p.recipeBar.SetFrame(recipeBarAt, 416.0f, kGoodsBarSprite, kGoodsBarBorder, 1.0f);
    // The bar is placed every frame and hidden without a result, while the three texts below go
    // blank by receiving empty strings.
    p.recipeBar.SetHidden(result == nullptr);
    char name[128] = "", bonus[48] = "";
    if (result != nullptr) {
        FormatAccessoryName(name, sizeof name, resultId);
        RecipeBonusText(bonus, sizeof bonus, *result);
    }
    LayoutPaddedText(p.recipeHeading, 36, result != nullptr ? GoodsText(2879) : "", x + 724.0f, y + 424.0f,
                 PlateStyle(28.0f, 28.0f, 14));
    LayoutPaddedText(p.recipeName, 64, name, x + 724.0f, y + 460.0f, PlateStyle(28.0f, 28.0f, 14), FitLatin(336.0f));
    LayoutPaddedText(p.recipeBonus, 24, bonus, x + 724.0f, y + 496.0f, PlateStyle(24.0f, 24.0f, 14));
    // Everything in the block must be set by this point; tabs, lines and scroll arrows are drawn
    // separately after it.
    QueueBlock(p);

    tabs.Draw();
    CMenuWindow::DrawMain();
    const float up[2] = {x + 348.0f, y + 68.0f}, down[2] = {x + 348.0f, y + 564.0f};
    // The arrows get the first visible row, the window's ten rows and the total, all read after
    // the list has been updated for this frame.
    DrawScrollArrows(up, down, static_cast<std::int32_t>(list.top), kVisibleRows, static_cast<std::int32_t>(list.count));
}

void CMenuShopWeapon::DrawModelViewArrows() {
    // Half a sine wave over 60 frames: 0 at frame 0, 12 at frame 30 and back towards 0, then it
    // starts again without a jump.
    const float bob = 12.0f * std::sin(3.14159265f * static_cast<float>(frameCounter % 60u) / 60.0f);
    const std::int32_t count = static_cast<std::int32_t>(list.count), at = static_cast<std::int32_t>(list.cursor);
    // The bob is added here and subtracted below, so the arrows move towards each other: at frame
    // 30 they stand at 108 and 784. Each is enabled only if there is a good on its side of the
    // cursor; the signed count keeps count - 1 from wrapping on an empty list.
    SetupSideArrow(modelViewArrows[0], 920.0f, 96.0f + bob, -3.14159265f / 2.0f, count > 0 && at > 0);
    SetupSideArrow(modelViewArrows[1], 920.0f, 796.0f - bob, 3.14159265f / 2.0f, count > 0 && at < count - 1);
    QueueBlock(modelViewArrows);
}
