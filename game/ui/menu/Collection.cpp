/*
 * Runs a grid of six tiles whose availability, rates and figures are read afresh from the play
 * record on each draw. cursorCategory is the state the steps share: UpdateMain moves it and copies
 * it into the base class's list, so that a decide there reaches OpenCategory through a callback.
 * OpenCategory picks one of three member windows, records it in openList and hands it the input;
 * CloseSubWindow gives the input back to the grid. Setup has to prepare the member windows before
 * any can be opened, and Clear ends them before the menu itself.
 */
#include "game/ui/menu/Collection.h"

#include "game/data/GameTextSet.h"
#include "game/data/IconNames.h"
#include "game/data/PlayRecord.h"
#include "game/data/TextLanguage.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/menu/CollectionText.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/TextSteps.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kCollectionTitle = 3037;
// The tile labels are consecutive text rows in category order, so tile 5 uses row 3122.
constexpr std::uint32_t kFirstTileLabel = 3117;
// Indexed by category, so the order has to match the cases in IsCategoryAvailable and
// CategoryFigures.
constexpr std::uint32_t kDescriptions[CMenuCollection::kCategories] = {3025, 3033, 3029, 3014, 3036, 3017};
constexpr std::uint32_t kCountUnit = 2810, kEntryUnit = 2882, kPercentUnit = 2830, kQuestUnit = 2809;
constexpr std::int32_t kBackgroundSprite = 242;
// The figures' value glyphs hold eight digits.
constexpr std::uint32_t kLargestFigure = 99999999;
constexpr std::uint32_t kPadUp = 1u << 4, kPadRight = 1u << 5, kPadDown = 1u << 6, kPadLeft = 1u << 7;

// Clamping comes before the cast because converting a negative float to unsigned is undefined. The
// fraction is cut, not rounded: 99.9 gives 99, so 100 appears only at a full rate.
std::uint32_t Whole(float rate) { return static_cast<std::uint32_t>(std::clamp(rate, 0.0f, 100.0f)); }

bool IsKoreanOrChinese() {
    const std::uint32_t language = GetLoadTextLanguage();
    return language == 4 || language == 6;
}

// Tiles run left to right, then down. Tile 4 is column 1 of row 1, so it lands at x + 404, y +
// 320.
void TileAt(std::uint32_t i, float x, float y, float out[2]) {
    out[0] = x + 200.0f + 204.0f * static_cast<float>(i % CMenuCollection::kColumns);
    out[1] = y + 160.0f + 160.0f * static_cast<float>(i / CMenuCollection::kColumns);
}

} // namespace

// A zero total, an unknown category and an absent record all count as unavailable. The one answer
// serves both DrawMain, which greys the tile, and OpenCategory, which refuses to open it.
bool CMenuCollection::IsCategoryAvailable(std::uint32_t category) {
    const CPlayRecord* r = GetPlayRecordBlock();
    if (r == nullptr) return false;
    switch (category) {
    case 0: return r->GetTotalDefeats() != 0;
    case 1: return r->GetTotalAllies() != 0;
    case 2: return r->CountWeaponsObtained() != 0;
    case 3: return r->CountAccessoriesObtained() != 0;
    case 4: return r->CountItemsObtained() != 0;
    case 5: return r->CountQuestsCompleted() != 0;
    default: return false;
    }
}

// Each rate passes through Whole, so the result stays within 0 to 100 whatever the record returns.
std::int32_t CMenuCollection::CategoryRate(std::uint32_t category) {
    const CPlayRecord* r = GetPlayRecordBlock();
    if (r == nullptr) return 0;
    switch (category) {
    case 0: return static_cast<std::int32_t>(Whole(r->GetMonsterDefeatRate()));
    case 1: return static_cast<std::int32_t>(Whole(r->GetMonsterAllyRate()));
    case 2: return static_cast<std::int32_t>(Whole(r->GetEquipmentRate()));
    case 3: return static_cast<std::int32_t>(Whole(r->GetAccessoryRate()));
    case 4: return static_cast<std::int32_t>(Whole(r->GetItemRate()));
    case 5: return static_cast<std::int32_t>(Whole(r->GetQuestCompletionPercent()));
    default: return 0;
    }
}

// Fills out from the front and returns how many rows it wrote. The rows after that are left as the
// caller passed them, which is why DrawFigures hands in freshly initialised ones.
std::uint32_t CMenuCollection::CategoryFigures(std::uint32_t category, SFigure out[kFigureRows]) {
    const CPlayRecord* r = GetPlayRecordBlock();
    if (r == nullptr || category >= kCategories) return 0;
    // Held at 0 before the conversion, because a count of -1 would otherwise become 4294967295.
    auto count = [](std::int32_t n) { return static_cast<std::uint32_t>(std::max(n, 0)); };
    const std::uint32_t rate = static_cast<std::uint32_t>(CategoryRate(category));
    switch (category) {
    case 0:
        out[0] = {3024, r->GetTotalDefeats(), kCountUnit};
        out[1] = {3023, count(r->CountDefeatedMemos()), kEntryUnit};
        out[2] = {3022, rate, kPercentUnit};
        return 3;
    case 1:
        out[0] = {3032, r->GetTotalAllies(), kCountUnit};
        out[1] = {3031, count(r->CountAlliedMemos()), kEntryUnit};
        out[2] = {3030, rate, kPercentUnit};
        return 3;
    case 2:
        out[0] = {3027, count(r->CountWeaponsObtained()), kEntryUnit};
        out[1] = {3028, count(r->CountGuardsObtained()), kEntryUnit};
        out[2] = {3026, rate, kPercentUnit};
        return 3;
    case 3:
        out[0] = {3013, count(r->CountAccessoriesObtained()), kEntryUnit};
        out[1] = {3012, rate, kPercentUnit};
        return 2;
    case 4:
        out[0] = {3035, count(r->CountItemsObtained()), kEntryUnit};
        out[1] = {3034, rate, kPercentUnit};
        return 2;
    // Only category 5 arrives here; larger numbers were turned away at the top.
    default:
        out[0] = {3016, count(r->CountQuestsCompleted()), kQuestUnit};
        out[1] = {3015, rate, kPercentUnit};
        return 2;
    }
}

void CMenuCollection::Setup() {
    CMenuWindow::Setup();
    cursorCategory = 0;
    openList = nullptr;
    SetCommonSpriteAt(background, kBackgroundSprite, position[0], position[1]);
    // The grid is drawn by the menu; the list only carries the decide.
    const float at[2] = {position[0], position[1]}, size[2] = {1.0f, 1.0f};
    SetListLayout(0, at, size, static_cast<std::int32_t>(position[0]), static_cast<std::int32_t>(position[1]),
                  static_cast<std::int32_t>(position[0]) + 1, static_cast<std::int32_t>(position[1]) + 1);
    // BindLines does nothing in this class, so the lines are marked as holding no item here and
    // stay that way.
    for (CListLineCtrlWithFont& line : lines) line.itemIndex = CListLineBase::kNoItem;
    SetDecideCallback(this, OnCategoryDecided);
    CMenuWindow* members[3] = {&monsterList, &goodsList, &questList};
    for (CMenuWindow* member : members) {
        // A member that is already set up is not initialised a second time, but its callback is
        // registered again either way.
        if (member->state == kNotSetUp) member->Initialize();
        member->SetNotify(this, OnSubListNotify);
    }
    // The monster and goods lists reach this menu through parent, while the quest list reports its
    // end through the OnQuestListDone callback. Both ways lead to CloseSubWindow.
    monsterList.parent = this;
    goodsList.parent = this;
    questList.SetMode(CMenuShopQuestAccept::kCleared, false);
    questList.SetOwner(this, OnQuestListDone);
}

// The members are emptied and terminated first, in the opposite order to Setup. openList points at
// one of them, so it is dropped before the base class clears up.
void CMenuCollection::Clear() {
    CMenuWindow* members[3] = {&questList, &goodsList, &monsterList};
    for (CMenuWindow* member : members) {
        member->list.ClearItems();
        member->Terminate();
    }
    openList = nullptr;
    CMenuWindow::Clear();
}

// Each item's value and index both equal its category, so the number given to the decide callback
// can be used as a category directly.
void CMenuCollection::BuildItems() {
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kCategories); ++i)
        if (!list.AddValueItem(i)) break;
    // The list must not steer itself, because its one-column order knows nothing of the grid.
    // UpdateMain does the moving and passes the result on with SetCursor.
    list.cursorLocked = true;
    list.cursorHidden = true;
    // Bounded by the items really added, as the loop above can stop early; with none added the
    // cursor is left alone.
    if (list.count > 0) list.cursor = static_cast<std::uint32_t>(std::min<std::int32_t>(cursorCategory, list.count - 1));
    list.top = 0;
}

void CMenuCollection::UpdateMain() {
    CMenuWindow::UpdateMain();
    // Once the base update has finished the input, the cursor may no longer move in the same
    // update.
    if (inputDone) return;
    const std::int32_t old = cursorCategory;
    const std::int32_t c = cursorCategory;
    const std::int32_t columns = static_cast<std::int32_t>(kColumns);
    // Directions are tried in the order up, down, left, right, and just the first one that matches
    // counts, so diagonals do not move two ways. Movement stops at the edges instead of wrapping:
    // down from tile 1 gives 4, while right from tile 2 stays on 2.
    if (IsPadPressedOrRepeated(kPadUp, false, true)) {
        if (c >= columns) cursorCategory = c - columns;
    } else if (IsPadPressedOrRepeated(kPadDown, false, true)) {
        if (c < columns) cursorCategory = std::min(c + columns, static_cast<std::int32_t>(kCategories) - 1);
    } else if (IsPadPressedOrRepeated(kPadLeft, false, true)) {
        if (c % columns != 0) cursorCategory = c - 1;
    } else if (IsPadPressedOrRepeated(kPadRight, false, true)) {
        if (c % columns != columns - 1) cursorCategory = c + 1;
    }
    // Pushing against an edge leaves the category as it was, so it neither touches the list nor
    // plays the sound.
    if (cursorCategory != old) {
        list.SetCursor(static_cast<std::uint32_t>(cursorCategory));
        PlaySystemSE0();
    }
}

void CMenuCollection::OnCategoryDecided(void* context, std::int32_t category) {
    static_cast<CMenuCollection*>(context)->OpenCategory(category);
}

// Categories 0 and 1 are modes of the monster list, 2 to 4 are groups of the goods list, and 5 is
// the quest list. The sign is tested first because the availability check takes an unsigned
// number.
void CMenuCollection::OpenCategory(std::int32_t category) {
    if (category < 0 || !IsCategoryAvailable(static_cast<std::uint32_t>(category))) return;
    if (category <= 1) {
        monsterList.SetListMode(static_cast<std::uint32_t>(category));
        openList = &monsterList;
    } else if (category <= 4) {
        // Category 3, for example, becomes group 1 with sort mode 3. Both are set before
        // ApplySortOrder, which has to work on the new group.
        goodsList.group = static_cast<std::uint32_t>(category - 2);
        goodsList.sortMode = static_cast<std::uint32_t>(2 * (category - 2) + 1);
        goodsList.ApplySortOrder();
        openList = &goodsList;
    } else {
        openList = &questList;
    }
    // The chosen window is woken and focused before the grid gives up its own input. The grid's
    // state is then written directly instead of going through Open, and CloseSubWindow writes it
    // back the same way.
    openList->list.inactive = false;
    openList->SetInputFocus(true);
    openList->Open(true, false);
    list.inactive = true;
    SetInputFocus(false);
    state = kClosed;
}

// With no list open this still makes the grid active, focused and open, so a repeated call does no
// more than that.
void CMenuCollection::CloseSubWindow() {
    if (openList != nullptr) {
        openList->list.inactive = true;
        if (openList->HasInputFocus()) openList->SetInputFocus(false);
        openList->Open(false, true);
        openList = nullptr;
    }
    list.inactive = false;
    SetInputFocus(true);
    state = kOpen;
}

// Notifications that merely report a changed value are ignored. On others the list stops taking
// input but stays in openList; the grid returns only when CloseSubWindow runs.
void CMenuCollection::OnSubListNotify(void* context) {
    CMenuCollection* menu = static_cast<CMenuCollection*>(context);
    CMenuWindow* open = menu->openList;
    if (open == nullptr || open->valueChanged) return;
    open->list.inactive = true;
    if (open->HasInputFocus()) open->SetInputFocus(false);
}

void CMenuCollection::OnQuestListDone(void* context) { static_cast<CMenuCollection*>(context)->CloseSubWindow(); }

void CMenuCollection::DrawMain() {
    const float x = position[0], y = position[1];
    QueueBlock(background);
    STextStyle title;
    title.colour = 25;
    title.outline = 15;
    title.align = 1;
    LayoutPaddedText(titleGlyphs, kTitleGlyphs, GetGameText(kCollectionTitle), x + 466.0f, y + 88.0f, title);
    QueueSprites(titleGlyphs, kTitleGlyphs);
    for (std::uint32_t i = 0; i < kCategories; ++i) {
        float at[2];
        TileAt(i, x, y, at);
        const bool cursor = static_cast<std::int32_t>(i) == cursorCategory;
        const bool available = IsCategoryAvailable(i);
        SCollectionRate& tile = tiles[i];
        SetupCollectionRate(tile, at, static_cast<std::int32_t>(i), CategoryRate(i), cursor);
        // The icon colour is applied after SetupCollectionRate so that the tile's setup cannot
        // overwrite it.
        if (available) {
            tile.icon.color = GammaColor(255, 255, 255, 255);
        } else {
            // Grey at half of full scale, as designed (gamma-encoded).
            tile.icon.color = GammaColor(128, 128, 128, 255);
            tile.glow.SetHidden(true);
        }
        QueueBlock(tile);
        // An unavailable tile keeps the plain label colours even under the cursor, just as it
        // keeps its glow hidden.
        const bool lit = cursor && available;
        QueueCollectionText(GetGameText(kFirstTileLabel + i), at[0] + 60.0f, at[1] - 8.0f, 24.0f, lit ? 54 : 52,
                            lit ? 55 : 53, 1, 120.0f);
    }
    float cursorAt[2];
    // The cursor is clamped while still signed, so a negative value ends on tile 0 instead of
    // becoming a huge index.
    TileAt(static_cast<std::uint32_t>(std::clamp<std::int32_t>(cursorCategory, 0, kCategories - 1)), x, y, cursorAt);
    const float promptAt[2] = {cursorAt[0] + 44.0f, cursorAt[1] + 62.0f};
    SetupPromptCursor(promptCursor, promptAt);
    QueueBlock(promptCursor);
    DrawFigures();
}

// Lays out all five rows for the category under the cursor, including those it does not use. The
// glyph arrays are queued whole at the end, so a skipped row would still show the figures of the
// category visited before.
void CMenuCollection::DrawFigures() {
    const float x = position[0], y = position[1];
    const std::uint32_t category = static_cast<std::uint32_t>(std::clamp<std::int32_t>(cursorCategory, 0, kCategories - 1));
    STextStyle description;
    description.colour = 47;
    description.outline = 15;
    description.align = 1;
    LayoutPaddedText(descriptionGlyphs, kDescriptionGlyphs, GetGameText(kDescriptions[category]), x + 468.0f,
                     y + 498.0f, description);
    SFigure figures[kFigureRows];
    const std::uint32_t rows = CategoryFigures(category, figures);
    const bool eastern = IsKoreanOrChinese();
    STextStyle plain;
    plain.colour = 47;
    plain.outline = 15;
    for (std::uint32_t r = 0; r < kFigureRows; ++r) {
        // Rows are 40 apart: row 0 is at y + 546 and row 2 at y + 626.
        const float rowY = y + 546.0f + 40.0f * static_cast<float>(r);
        const bool shown = r < rows && figures[r].labelRow != 0;
        LayoutPaddedText(labelGlyphs[r], kLabelGlyphs, shown ? GetGameText(figures[r].labelRow) : "", x + 120.0f, rowY,
                         plain);
        char value[64] = "";
        // Capped so that the number cannot outgrow the kValueGlyphs sprites of its row.
        if (shown) FormatPaddedWideNumber(value, sizeof value, std::min(figures[r].value, kLargestFigure), 1, false);
        // The value ends at this edge and the unit starts at it. A value measuring 96 with the
        // edge at x + 792 therefore begins at x + 696.
        const float right = x + (eastern ? 768.0f : 792.0f);
        float extent[2] = {0.0f, 0.0f};
        if (shown) MeasureText(value, 32.0f, extent);
        LayoutPaddedText(valueGlyphs[r], kValueGlyphs, value, right - extent[0], rowY, plain);
        LayoutPaddedText(unitGlyphs[r], kUnitGlyphs, shown ? GetGameText(figures[r].unitRow) : "", right,
                         rowY + (eastern ? 8.0f : 0.0f), plain);
    }
    QueueSprites(descriptionGlyphs, kDescriptionGlyphs);
    // Each two-dimensional array is contiguous, so its rows can be queued as one run, here 5 times
    // 144 sprites.
    QueueSprites(&labelGlyphs[0][0], kFigureRows * kLabelGlyphs);
    QueueSprites(&valueGlyphs[0][0], kFigureRows * kValueGlyphs);
    QueueSprites(&unitGlyphs[0][0], kFigureRows * kUnitGlyphs);
}
