// The bag pocket's pictures: the list of what the pocket holds with its title, counts,
// labels and the cursor row's description; the equipment or material detail view of
// what the cursor rests on, and the bobbing arrows that say rows lie above or below.
#include "game/ui/menu/BagMenu.h"

#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/IconNames.h"
#include "game/data/ItemFixData.h"
#include "game/data/TextLanguage.h"
#include "game/ui/UiArithmetic.h"
#include "game/ui/item/ItemRefTables.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/CheckedFormat.h"

#include <algorithm>
#include <cmath>

namespace {

// Pi / 2 in radians, a quarter turn. The detail arrows take it negative for the upper one and
// positive for the lower one.
constexpr float kBagHalfTurn = 3.14159265f / 2.0f;
// The frame covers x 630 to 1290 and y 124 to 936. The cure-stone pocket shares this origin and
// the list origin below, but brings its own shorter sizes.
constexpr float kFrameAt[2] = {630.0f, 124.0f}, kFrameSize[2] = {660.0f, 812.0f};
constexpr float kListAt[2] = {666.0f, 200.0f}, kListSize[2] = {588.0f, 504.0f};
// Ten rows of 48 run from 212 to 692 inside a list frame spanning 200 to 704, which leaves 12
// above and below. A change to the row height or row count has to change the list frame's height
// with it.
constexpr float kRowTop = 212.0f, kRowHeight = 48.0f;
constexpr float kTitleBarWidth = 480.0f;
constexpr std::int32_t kOverLimitColour = 20, kTextColour = 14;

// Any kind other than materials and equipment takes the important pocket's title, matching the
// default in PocketBag.
std::uint32_t PocketTitleRow(std::uint32_t kind) {
    switch (kind) {
    case CMenuBag::kMaterials: return 2995;
    case CMenuBag::kEquipment: return 2961;
    default: return 2999;
    }
}

// Returns a pointer into the current game data, not a copy, so the counts taken through it are
// those of this draw. It is null while there is no game data, and the caller must test for that.
const CBagSaveData* PocketBag(std::uint32_t kind) {
    const CGameSaveData* data = GetCurrentGameData();
    if (data == nullptr) return nullptr;
    switch (kind) {
    case CMenuBag::kMaterials: return &data->materialBag;
    case CMenuBag::kEquipment: return &data->equipmentBag;
    default: return &data->importantBag;
    }
}

// A pocket's title plate: for the Latin-script languages a fixed width centred on the
// frame, else 432 wide at frame x + 114; 20 above the frame's top.
void LayoutTitle(CPrimStretch3& bar, CPrimSprt* glyphs, std::uint32_t row, float frameX, float frameY, float frameWidth) {
    const bool latin = IsLatinScriptLanguage();
    // On the 660-wide frame at 630 the Latin bar starts at 630 + (660 - 480) / 2 = 720. The
    // 432-wide bar starts at 744, and 114 is likewise (660 - 432) / 2, so that offset is tied to a
    // 660-wide frame.
    const float at[2] = {latin ? frameX + (frameWidth - kTitleBarWidth) / 2.0f : frameX + 114.0f, frameY - 20.0f};
    bar.SetFrame(at, latin ? kTitleBarWidth : 432.0f, 57, 5, 1.0f);
    // The text is placed from the frame's middle, not from the bar's left edge, so one x serves
    // both bar widths. The width given to FitLatin is 432, which is 24 less than the bar on either
    // side.
    LayoutPaddedText(glyphs, 72, GetGameText(row), frameX + frameWidth / 2.0f, frameY - 20.0f + 8.0f,
                     PlateStyle(28.0f, 28.0f, kTextColour, 1), FitLatin(kTitleBarWidth - 48.0f));
}

// The cursor item's description over its three bars, the first bar's top at barsTop and
// the text 32 above it; the Latin-script languages wrap the text at latinWrap.
void LayoutDescription(CPrimStretch3 (&bars)[3], CPrimSprt (&description)[270], const ItemRef* selected, float frameX,
                       float barsTop, float latinWrap) {
    const bool latin = IsLatinScriptLanguage();
    // The bar pitch follows the script. With barsTop at 792 the bars stand at 792, 836 and 880 for
    // Latin text, and at 792, 840 and 888 otherwise.
    const float pitch = latin ? 44.0f : 48.0f;
    for (std::uint32_t i = 0; i < 3; ++i) {
        const float at[2] = {frameX + 118.0f, barsTop + pitch * static_cast<float>(i)};
        bars[i].SetFrame(at, 424.0f, 28, 9, 1.0f);
    }
    STextStyle style = PlateStyle(28.0f, 28.0f, kTextColour);
    if (latin) style.wrapWidth = latinWrap;
    // Without a selected item an empty text is laid out instead of skipping the call. The glyphs
    // are kept between draws, so skipping would leave the previous item's description in them.
    LayoutPaddedText(description, 270, selected != nullptr ? GetItemRefDescriptionResolved(selected) : "",
                     frameX + 170.0f, barsTop - 32.0f, style);
}

// The visible rows through the pocket's row plates, each on a line object of the
// pocket's own at (x, y + 48 r); lines past the last item carry no data and draw nothing.
template <class Plate>
void DrawPlateRows(CListLineCtrlWithFont* lines, Plate* plates, std::uint32_t rows, const ItemRef* items,
                   std::int32_t count, std::int32_t top, std::int32_t cursor, float x, float y, float width,
                   bool (*selectable)(const ItemRef&)) {
    // Both arrays must hold at least `rows` elements, and plate r belongs to line r. The recipe
    // pocket draws 10 of its 11, the cure-stone pocket 9 of its 10.
    for (std::uint32_t r = 0; r < rows; ++r) {
        CListLineCtrlWithFont& line = lines[r];
        line.SetPlate(&plates[r]);
        line.x = x;
        line.y = y + kRowHeight * static_cast<float>(r);
        line.width = width;
        line.height = kRowHeight;
        const std::int32_t index = top + static_cast<std::int32_t>(r);
        if (index < 0 || index >= count) {
            // The line object outlives the draw, so its pointer is cleared here; otherwise a list
            // that became shorter would leave the line pointing at a former item.
            line.data = nullptr;
            continue;
        }
        // The line keeps a pointer into the caller's array, so that array has to stay in place for
        // as long as the line may read it.
        line.data = &items[index];
        // A null predicate means that every row is enabled, as in the recipe pocket.
        const bool enabled = selectable == nullptr || selectable(items[index]);
        plates[r].isCursor = index == cursor;
        plates[r].enabled = enabled;
        plates[r].Update(&items[index], enabled);
        plates[r].Draw();
    }
}

// A pocket list's scroll arrows at frame x + 310, frame y + 72 and + 556.
void LayoutListArrows(CPrimSprt (&arrows)[2], float frameX, float frameY, std::uint32_t counter, std::int32_t top,
                      std::int32_t rows, std::int32_t count) {
    const float up[2] = {frameX + 310.0f, frameY + 72.0f}, down[2] = {frameX + 310.0f, frameY + 556.0f};
    SetupScrollArrows(arrows[0], arrows[1], up, down, counter, top, rows, count);
}

// The top row keeping the cursor among `rows` visible rows.
std::int32_t KeepCursorShown(std::int32_t top, std::int32_t cursor, std::int32_t count, std::int32_t rows) {
    // The lower bound puts the cursor on the last visible row, the upper bound on the first one
    // without running past the list's end. With 15 items, 10 rows and the cursor at 12 the range
    // is 3 to 5, so a top of 0 becomes 3. A list shorter than the window always gives 0. The
    // cursor must be below the count, or 0 in an empty list, because std::clamp needs its lower
    // bound not to exceed the upper.
    return std::clamp(top, std::max(0, cursor - rows + 1), std::max(0, std::min(cursor, count - rows)));
}

} // namespace

// State -1, set until the first state is applied, matches neither branch and draws nothing.
void CMenuBag::Draw() {
    if (m_state == 0) DrawList();
    else if (m_state >= 1 && m_state <= 3) DrawDetail();
}

void CMenuBag::DrawList() {
    SBagListPrims& p = m_listPrims;
    const bool latin = IsLatinScriptLanguage();
    const float x = kFrameAt[0], y = kFrameAt[1];
    p.frame.SetFrame(kFrameAt, kFrameSize, 41, 1, 1.0f);
    LayoutTitle(p.titleBar, p.title, PocketTitleRow(m_bagKind), x, y, kFrameSize[0]);
    LayoutDescription(p.bars, p.description, CursorRef(), x, y + 668.0f, 321.0f);
    // The important pocket shows neither the caption nor the used and limit pair. Both are still
    // laid out, with empty text, because the same glyphs serve all three pockets.
    const bool counted = m_bagKind == kMaterials || m_bagKind == kEquipment;
    LayoutPaddedText(p.caption, 72, counted ? GetGameText(4301) : "", x + 600.0f, y + 588.0f, PlateStyle(24.0f, 24.0f, kTextColour));
    // The sort mode array has three entries, so a kind outside it reads as mode 0 instead of
    // indexing past the end.
    const std::uint32_t mode = m_bagKind < 3 ? m_sortMode[m_bagKind] : 0;
    LayoutPaddedText(p.sortLabels[0], 72, GetGameText(mode != 0 ? 2840 : 2839), x + 48.0f, y + 48.0f,
                     PlateStyle(24.0f, 24.0f, kTextColour));
    LayoutPaddedText(p.sortLabels[1], 72, GetGameText(mode != 0 ? 4321 : 4322), x + 48.0f, y + 772.0f,
                     PlateStyle(24.0f, 24.0f, kTextColour));
    char pair[64] = "";
    std::int32_t pairColour = kTextColour;
    if (const CBagSaveData* bag = PocketBag(m_bagKind); counted && bag != nullptr) {
        const std::int32_t used = bag->CountItems(), limit = bag->GetUsableCapacity();
        // The comparison uses the unclamped numbers. A bag at exactly its limit keeps the normal
        // colour, and 1005 against a limit of 1000 still turns colour 20 although both print as
        // 999.
        if (used > limit) pairColour = kOverLimitColour;
        FormatGameText(pair, sizeof pair, latin ? "%w%s%w" : "%4w%s%4w",
                       {FormatArg::Unsigned(static_cast<std::uint32_t>(std::clamp(used, 0, 999))),
                        FormatArg::Text(GetGameText(2832)),
                        FormatArg::Unsigned(static_cast<std::uint32_t>(std::clamp(limit, 0, 999)))});
    }
    // The anchor and the alignment argument change together: x + 606 goes with 2 and x + 490 with
    // 0. Changing only one of them would shift the pair.
    LayoutPaddedText(p.countPair, 16, pair, latin ? x + 606.0f : x + 490.0f, y + 48.0f,
                     PlateStyle(24.0f, 28.0f, pairColour, latin ? 2u : 0u));

    p.listFrame.SetFrame(kListAt, kListSize, 41, 3, 1.0f);
    const std::int32_t rows = static_cast<std::int32_t>(SBagListPrims::kRows);
    // The same rule as KeepCursorShown, settled before the loop because the row indices, the
    // cursor bar and the scroll arrows are all derived from the top row.
    m_topRow = std::clamp(m_topRow, std::max(0, m_cursor - rows + 1), std::max(0, std::min(m_cursor, m_itemCount - rows)));
    for (std::int32_t r = 0; r < rows; ++r) {
        const std::int32_t index = m_topRow + r;
        const float rowY = kRowTop + kRowHeight * static_cast<float>(r) + 10.0f;
        // Both strings start empty on each pass, so a row past the last item is laid out blank and
        // replaces what an earlier draw left there.
        char name[128] = "", count[16] = "";
        if (index < m_itemCount) {
            FormatItemRefName(name, sizeof name, &m_items[index]);
            if (m_countFlag != 0) {
                // A negative count is raised to 0 before the cast, since -1 as an unsigned number
                // would print as 4294967295.
                const std::int32_t held = GetItemRefHeldCountResolved(&m_items[index]);
                FormatGameText(count, sizeof count, "%w%s",
                               {FormatArg::Unsigned(static_cast<std::uint32_t>(std::max(held, 0))), FormatArg::Text(GetGameText(2809))});
            }
        }
        LayoutPaddedText(p.rows[r], SBagListPrims::kRowGlyphs, name, kListAt[0] + 32.0f, rowY, PlateStyle(28.0f, 28.0f, kTextColour),
                         FitLatin(400.0f));
        LayoutPaddedText(p.rowCounts[r], SBagListPrims::kCountGlyphs, count, kListAt[0] + kListSize[0] - 32.0f, rowY,
                         PlateStyle(24.0f, 28.0f, kTextColour, 2));
    }
    // The bar's position is relative to the top row. Cursor 12 with top row 3 is visible row 9, so
    // the bar stands at 212 + 9 * 48 = 644.
    const float cursorAt[2] = {kListAt[0] + 8.0f, kRowTop + kRowHeight * static_cast<float>(m_cursor - m_topRow)};
    p.cursorBar.SetFrame(cursorAt, kListSize[0] - 16.0f, 28, 9, 1.0f);
    // An empty list has its cursor at 0, which would otherwise highlight a blank first row.
    p.cursorBar.SetHidden(m_itemCount == 0);
    LayoutListArrows(p.scrollArrows, x, y, m_animTimer, m_topRow, rows, m_itemCount);
    QueueBlock(p);
}

// Equipment is shown from m_detailRef and materials from m_materialPanelItemId, so whatever moves
// the cursor in a detail state has to keep the matching one up to date. The important pocket has
// no panel here and gets only the arrows.
void CMenuBag::DrawDetail() {
    if (m_bagKind == kEquipment) {
        m_detailRecord.pos[0] = 372.0f;
        m_detailRecord.pos[1] = 172.0f;
        // The panel draws from the record that contains it, so position and item are set before
        // the panel's Draw.
        m_detailRecord.SetItem(&m_detailRef);
        m_detailRecord.panel.Draw(m_detailRecord);
    } else if (m_bagKind == kMaterials) {
        m_materialRecord.pos[0] = 624.0f;
        m_materialRecord.pos[1] = 172.0f;
        m_materialRecord.itemId = m_materialPanelItemId;
        m_materialRecord.panel.Draw(m_materialRecord);
    }
    DrawArrows();
}

void CMenuBag::DrawArrows() {
    // The remainder keeps the angle within the first half of the sine wave, so the offset runs 0,
    // 12 and back towards 0 over 60 timer units and is never negative. At 30 the arrows stand at
    // 148 and 824, both moved inwards.
    const float bob = 12.0f * std::sin(3.14159265f * static_cast<float>(m_animTimer % 60u) / 60.0f);
    SetupSideArrow(m_detailArrows[0], 920.0f, 136.0f + bob, -kBagHalfTurn, m_cursor > 0);
    // The count is signed, so an empty list compares 0 < -1 and neither arrow is shown.
    SetupSideArrow(m_detailArrows[1], 920.0f, 836.0f - bob, kBagHalfTurn, m_cursor < m_itemCount - 1);
    QueueBlock(m_detailArrows);
}

// --- the recipe pocket ---------------------------------------------------------------

namespace {
// The recipe list spans y 194 to 698, and its ten rows of 48 start at 206 and end at 686, again
// with 12 above and below.
constexpr float kRecipeFrameAt[2] = {624.0f, 124.0f}, kRecipeFrameSize[2] = {672.0f, 880.0f};
constexpr float kRecipeListAt[2] = {660.0f, 194.0f}, kRecipeListSize[2] = {600.0f, 504.0f};
constexpr float kRecipeRowsAt[2] = {668.0f, 206.0f};
constexpr float kRecipeRowWidth = 568.0f;
// The four value bars under the list, 64 apart, their texts above them.
constexpr float kRecipeBarsTop = 600.0f, kRecipeBarPitch = 64.0f;

// The terminator is written first, so a kind other than 0 or 1 leaves a valid empty string and
// returns 0. The buffer must therefore have room for at least one character.
std::uint32_t IngredientName(char* out, std::uint32_t size, std::uint8_t kind, std::uint16_t id) {
    out[0] = '\0';
    if (kind == 0) return FormatItemName(out, size, id);
    if (kind == 1) return FormatAccessoryName(out, size, id);
    return 0;
}
} // namespace

void CMenuRecipeBag::Draw() {
    if (state == 0) DrawList();
    else if (state == 1) DrawDetail();
}

void CMenuRecipeBag::DrawList() {
    SPrims& p = prims;
    const float x = kRecipeFrameAt[0], y = kRecipeFrameAt[1];
    p.frame.SetFrame(kRecipeFrameAt, kRecipeFrameSize, 41, 1, 1.0f);
    LayoutTitle(p.titleBar, p.title, 2963, x, y, kRecipeFrameSize[0]);
    const STextStyle label = PlateStyle(28.0f, 28.0f, kTextColour);
    const STextStyle value = PlateStyle(28.0f, 28.0f, kTextColour, 2);
    const float left = x + 64.0f, right = x + kRecipeFrameSize[0] - 48.0f;
    float textY[4];
    for (std::uint32_t i = 0; i < 4; ++i) {
        const float at[2] = {x + 48.0f, y + kRecipeBarsTop + kRecipeBarPitch * static_cast<float>(i)};
        p.bars[i].SetFrame(at, kRecipeFrameSize[0] - 96.0f, 28, 9, 1.0f);
        textY[i] = at[1] - 32.0f;
    }
    LayoutPaddedText(p.labels[0], 24, GetGameText(2866), left, textY[0], label, FitLatin(240.0f));
    LayoutPaddedText(p.labels[1], 24, GetGameText(2868), left, textY[1], label, FitLatin(240.0f));
    LayoutPaddedText(p.labels[2], 24, GetGameText(2883), left, textY[2], label, FitLatin(160.0f));

    const ItemRef* row = CursorRef();
    // With no cursor row, or an id without a recipe, the pointer is null. The strings below then
    // stay empty and still overwrite the previous recipe's texts.
    const CHermeticRecipeFixData* recipe = row != nullptr ? FindHermeticRecipe(row->id) : nullptr;
    char rate[32] = "", price[32] = "", names[2][96] = {"", ""}, counts[2][16] = {"", ""};
    if (recipe != nullptr) {
        char whole[24];
        // The chance is in hundredths of a percent: 1250 gives 12.5 and 1255 gives 12.55, to which
        // the text of row 2830 is appended.
        FormatRecipeRate(whole, sizeof whole, recipe->bonusChance);
        FormatGameText(rate, sizeof rate, "%s%s", {FormatArg::Text(whole), FormatArg::Text(GetGameText(2830))});
        const std::int32_t tens = Ui::DisplayPrice(recipe->cost);
        FormatGameText(price, sizeof price, "%w%s",
                       {FormatArg::Unsigned(static_cast<std::uint32_t>(tens)), FormatArg::Text(GetGameText(2807))});
        for (std::uint32_t i = 0; i < 2; ++i) {
            IngredientName(names[i], sizeof names[i], recipe->materialKinds[i], recipe->materialIds[i]);
            // The text of row 2809 comes before the number here, whereas the bag's rows put it
            // after the number.
            FormatGameText(counts[i], sizeof counts[i], "%s%w",
                           {FormatArg::Text(GetGameText(2809)), FormatArg::Unsigned(recipe->materialCounts[i])});
        }
    }
    LayoutPaddedText(p.rate, 12, rate, right, textY[0], value);
    LayoutPaddedText(p.price, 12, price, right, textY[1], value);
    for (std::uint32_t i = 0; i < 2; ++i) {
        LayoutPaddedText(p.ingredients[i], 48, names[i], x + 240.0f, textY[2 + i], label, FitLatin(280.0f));
        LayoutPaddedText(p.counts[i], 6, counts[i], right, textY[2 + i], value);
    }

    p.listFrame.SetFrame(kRecipeListAt, kRecipeListSize, 41, 3, 1.0f);
    // This has to precede the cursor bar, the arrows and the plate rows, which all use the new top
    // row.
    topRow = KeepCursorShown(topRow, cursor, itemCount, kVisibleRows);
    const float cursorAt[2] = {kRecipeRowsAt[0], kRecipeRowsAt[1] + kRowHeight * static_cast<float>(cursor - topRow)};
    p.cursorBar.SetFrame(cursorAt, kRecipeRowWidth, 28, 9, 1.0f);
    p.cursorBar.SetHidden(itemCount == 0);
    LayoutListArrows(p.scrollArrows, x, y, animTimer, topRow, kVisibleRows, itemCount);
    QueueBlock(p);
    // The rows are not part of the block queued above; each plate draws itself after it.
    DrawPlateRows(lines, plates, static_cast<std::uint32_t>(kVisibleRows), items, itemCount, topRow, cursor,
                  kRecipeRowsAt[0], kRecipeRowsAt[1], kRecipeRowWidth, nullptr);
}

void CMenuRecipeBag::DrawDetail() {
    const ItemRef* row = CursorRef();
    const CHermeticRecipeFixData* recipe = row != nullptr ? FindHermeticRecipe(row->id) : nullptr;
    // The detail shows the accessory the recipe makes, not the recipe. If no recipe is found the
    // id is -1. The reference is a local that lasts beyond the panel's Draw below.
    const ItemRef made{kItemRefAccessory, recipe != nullptr ? recipe->productAccessoryId : -1};
    detailView.pos[0] = 372.0f;
    detailView.pos[1] = 172.0f;
    detailView.SetItem(&made);
    detailView.panel.Draw(detailView);
    // These arrows follow the list's scroll position, not its cursor.
    const float bob = 12.0f * std::sin(3.14159265f * static_cast<float>(animTimer % 60u) / 60.0f);
    SetupSideArrow(detailArrows[0], 920.0f, 136.0f + bob, -kBagHalfTurn, topRow > 0);
    // The last visible row is topRow + 9. With 15 items the arrow shows at top row 4 (13 < 14) and
    // goes at 5 (14 < 14 is false); with ten items or fewer it stays hidden. The top row is not
    // recomputed in this method.
    SetupSideArrow(detailArrows[1], 920.0f, 836.0f - bob, kBagHalfTurn, topRow + 9 < itemCount - 1);
    QueueBlock(detailArrows);
}

// --- the cure-stone pocket -----------------------------------------------------------

void CMenuCureStoneBag::Draw() {
    SPrims& p = prims;
    constexpr float kStoneFrameSize[2] = {660.0f, 764.0f};
    // 456 is nine rows of 48 plus 12 above and below, so raising the pocket's capacity means
    // raising this height too.
    constexpr float kStoneListSize[2] = {588.0f, 456.0f};
    constexpr float kStoneRowsAt[2] = {674.0f, 212.0f};
    const float x = kFrameAt[0], y = kFrameAt[1];
    p.frame.SetFrame(kFrameAt, kStoneFrameSize, 41, 1, 1.0f);
    LayoutTitle(p.titleBar, p.title, 3834, x, y, kStoneFrameSize[0]);
    // The description and its bars stand 48 higher than the bag's: the frame is 48 shorter.
    LayoutDescription(p.bars, p.description, CursorRef(), x, y + 620.0f, 320.0f);
    p.listFrame.SetFrame(kListAt, kStoneListSize, 41, 3, 1.0f);
    // The cursor is used as the visible row directly, because all nine possible stones fit and the
    // list never scrolls. That is also why the rows below are drawn from top 0.
    const float cursorAt[2] = {kStoneRowsAt[0], kStoneRowsAt[1] + kRowHeight * static_cast<float>(cursor)};
    p.cursorBar.SetFrame(cursorAt, kStoneListSize[0] - 16.0f, 28, 9, 1.0f);
    p.cursorBar.SetHidden(itemCount == 0);
    QueueBlock(p);
    DrawPlateRows(lines, plates, static_cast<std::uint32_t>(kCapacity), items, itemCount, 0, cursor, kStoneRowsAt[0],
                  kStoneRowsAt[1], kStoneListSize[0] - 16.0f, IsCureStoneRowSelectable);
}

// --- the top list's header -------------------------------------------------------------

void CMenuBagTop::DrawHeader() {
    SHeader& h = m_header;
    const float size[2] = {376.0f, 64.0f};
    h.frame.SetFrame(kHeaderAt, size, 144, 6, 1.0f);
    const bool latin = IsLatinScriptLanguage();
    LayoutPaddedText(h.title, 72, GetGameText(latin ? 3209 : 2828), kHeaderAt[0] + 24.0f, kHeaderAt[1] + 16.0f,
                     PlateStyle(32.0f, 32.0f, kTextColour), FitLatin(200.0f));
    const CGameSaveData* data = GetCurrentGameData();
    if (data != nullptr) {
        // The clamp holds the number to three digits, the size of the medal glyph array.
        PlateNumberWithUnit(h.medalText, 3, std::clamp<std::int32_t>(static_cast<std::int32_t>(data->GetMedals()), 0, 999),
                            h.medalIcon, 2808, kHeaderAt[0] + 336.0f, kHeaderAt[1] + 16.0f, 3, false);
    } else {
        // The header is queued with or without game data, so the number and icon are hidden
        // explicitly; left alone they would keep the last count drawn.
        for (CPrimSprt& g : h.medalText) g.SetHidden(true);
        h.medalIcon.SetHidden(true);
    }
    QueueBlock(h);
}

void CMenuBagTop::DrawPocket() {
    switch (m_currentPocket) {
    // These three share one bag object, which draws by its own kind and not by the pocket number.
    // The two numberings differ: important is pocket 4 but bag kind 2.
    case kMaterials:
    case kEquipment:
    case kImportant: bag.Draw(); break;
    case kRecipes: recipes.Draw(); break;
    case kCureStones: cureStones.Draw(); break;
    // The letter pocket and -1, no pocket open, draw nothing here.
    default: break;
    }
}
