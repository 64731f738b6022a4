/*
 * Runs the alchemist's list in its four modes: products of known recipes, stored copies of an
 * accessory, pieces that have twins, and the twins of one piece. SetModeAndFilter chooses what
 * BuildItems collects and BindLines which plates show it, so both have to follow a mode change.
 * UpdateMain switches between the list and a detail view through detailRequest, and DrawMain draws
 * whichever detailState names. Cursor and sort order are kept per mode.
 */
#include "game/ui/menu/AlchemyProductMenu.h"

#include "game/data/GameTextSet.h"
#include "game/ui/menu/AlchemyRows.h"
#include "game/data/BonusValues.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"
#include "game/data/TextLanguage.h"
#include "game/ui/item/ItemRefTables.h"
#include "game/ui/list/SortOrders.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/FrameStep.h"
#include "source/system/Formatter.h"
#include "source/system/PadManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr std::int32_t kProductRecipeIds = 200;
constexpr std::int32_t kProductAccessoryIds = 100;
constexpr std::int32_t kProductMaxHolding = 99;

// BuildItems hands the list whole ItemRef values as records, so the two sizes must agree.
static_assert(sizeof(ItemRef) == sizeof(MenuValueRecord), "list records hold one reference");

// Without a pad manager no button counts as pressed, so the callers need no null test of their
// own.
std::uint32_t ProductPressed() {
    const CPadManager* pads = CPadManager::Instance();
    return pads != nullptr ? pads->GetPressed(0) : 0;
}
std::uint32_t ProductRepeating() {
    const CPadManager* pads = CPadManager::Instance();
    // Fresh presses are added to the repeats, so the first press moves the cursor at once.
    return pads != nullptr ? pads->GetRepeat(0) | pads->GetPressed(0) : 0;
}
std::uint32_t ProductCancelMask() {
    const CPadManager* pads = CPadManager::Instance();
    return pads != nullptr ? pads->GetCancelMask() : 0;
}

// An ingredient as the holding query takes it: items and accessories by their own
// kinds; anything else holds nothing.
std::int32_t ProductHolding(const CBagItem& ingredient) {
    ItemRef ref{kItemRefNone, -1};
    ItemRefFromBagItem(&ref, &ingredient);
    // Capped at 99, so a recipe that asks for more of an ingredient than that never counts as
    // makeable.
    return std::clamp(GetItemRefHeldCount(&ref), 0, kProductMaxHolding);
}

// The information column's bonus line: the accessory record's bonus type and value.
void FormatProductBonus(char* out, std::uint32_t size, std::int32_t accessoryId) {
    // Emptied first, so every early return below leaves a blank line.
    out[0] = '\0';
    const CAccessoryFixData* record = FindAccessoryRecord(accessoryId);
    if (record == nullptr || record->bonusType < 0) return;
    const std::int32_t v = record->bonusAmount;
    const bool korean = CurrentDetailScript() == DetailScript::kKorean;
    // The wide number format takes an unsigned value, so a negative amount is raised to 0 for it.
    const std::uint32_t uv = static_cast<std::uint32_t>(std::max(v, 0));
    if (IsBonusTypeWhole(static_cast<std::uint32_t>(record->bonusType))) {
        // Whole-number bonuses below 2 or of exactly 100 print nothing; 5 prints the text of row
        // 2872 followed by 5.
        if (v < 2 || v == 100) return;
        if (korean) FormatString(out, size, "%s%d", GetGameText(2872), v);
        else FormatString(out, size, "%s%w", GetGameText(2872), uv);
        return;
    }
    // Other bonuses print up to 99 with a fixed 0 after the separator text: 7 becomes 7, the text
    // of row 2898, 0 and the text of row 2830.
    if (v > 99) return;
    if (korean) FormatString(out, size, "%s%d%s%d%s", GetGameText(2872), v, GetGameText(2898), 0, GetGameText(2830));
    else FormatString(out, size, "%s%w%s%w%s", GetGameText(2872), uv, GetGameText(2898), 0u, GetGameText(2830));
}

} // namespace

CMenuAlchemistProduct::CMenuAlchemistProduct() : CMenuWindow(kCapacity, kLines) {}

// True when at least one known recipe for the accessory can be paid for and supplied. A recipe
// that fails a test is skipped and does not end the search, since a later one may make the same
// accessory from other ingredients.
bool CMenuAlchemistProduct::CanMakeAccessoryNow(std::int32_t accessoryId) {
    const CGameSaveData* data = GetCurrentGameData();
    if (data == nullptr || accessoryId < 0) return false;
    for (std::int32_t r = 0; r < kProductRecipeIds; ++r) {
        if (!data->IsRecipeKnown(r)) continue;
        const CHermeticRecipeFixData* recipe = FindHermeticRecipe(r);
        if (recipe == nullptr || recipe->productAccessoryId != accessoryId) continue;
        if (data->GetGold() < GetPriceTimesTen(*recipe)) continue;
        CBagItem first = CBagItem::Empty(), second = CBagItem::Empty();
        GetRecipeMaterials(r, &first, &second);
        // Holding exactly the needed count is enough.
        if (ProductHolding(first) < first.count) continue;
        // A recipe without a second ingredient passes that test.
        if (second.IsValid() && ProductHolding(second) < second.count) continue;
        return true;
    }
    return false;
}

void CMenuAlchemistProduct::LayoutInfo(SAlchemyProductInfo* out, const ItemRef* ref) {
    *out = SAlchemyProductInfo{};
    // The record has just been reset, so leaving here keeps shown false and the texts empty, which
    // DrawMain shows as a blank column.
    if (ref == nullptr || ref->id < 0) return;
    // Resolved first, so the name, the holding and the bonus all come from the same reference.
    const ItemRef base = ResolveItemRef(ref);
    out->shown = true;
    out->held = GetItemRefHeldCount(&base);
    FormatItemRefName(out->name, sizeof out->name, &base);
    if (base.kind != kItemRefAccessory) return;
    FormatProductBonus(out->bonus, sizeof out->bonus, base.id);
    const CAccessoryFixData* record = FindAccessoryRecord(base.id);
    // DrawMain reads this only to move the bonus text in the Latin-script languages.
    out->bonusPercent = record != nullptr && record->bonusType >= 0 && !IsBonusTypeWhole(static_cast<std::uint32_t>(record->bonusType));
}

void CMenuAlchemistProduct::Setup() {
    CMenuWindow::Setup();
    // SetMode places the window but does not store the mode, so it is stored here. The filter is
    // emptied with it, while the sort orders are left alone.
    mode = kMakeable;
    filter = {kItemRefNone, -1};
    SetMode(kMakeable);
    for (CAlchemistAccessoryPlate& plate : accessoryPlates) plate = CAlchemistAccessoryPlate{};
    for (CAlchemistAccessoryEquipPlate& plate : equipPlates) plate = CAlchemistAccessoryEquipPlate{};
    SetCloseOnDecide();
    // Copied from a constant: a temporary this size overflows the loading thread's
    // stack, on which the camp's HUD sets its menus up.
    static const SItemDetailRecord kNoDetail{};
    detail = kNoDetail;
    // Set after the copy, which would otherwise overwrite the position.
    detail.pos[0] = 372.0f;
    detail.pos[1] = 132.0f;
    animationCounter = 0;
}

// Drops the rows only; mode, filter, sort orders and remembered cursors survive for the next
// build.
void CMenuAlchemistProduct::Clear() { list.Clear(); }

void CMenuAlchemistProduct::SetMode(std::uint32_t m) {
    // Only the window's x depends on the mode. At 604 the list starts at (640, 280), and its 480
    // pixels hold ten rows of 48.
    windowPos[0] = m == kCopiesOfAccessory ? 772.0f : m == kWithTwins || m == kTwinsOfPiece ? 800.0f : 604.0f;
    windowPos[1] = 212.0f;
    const float x = windowPos[0], y = windowPos[1];
    const float frame[4] = {x + 36.0f, y + 68.0f, 472.0f, 480.0f};
    // The clip is the list's own rectangle, so a row that is scrolled halfway out is cut at the
    // frame's edge.
    const std::int32_t clip[4] = {static_cast<std::int32_t>(frame[0]), static_cast<std::int32_t>(frame[1]),
                                  static_cast<std::int32_t>(frame[0]) + 472, static_cast<std::int32_t>(frame[1]) + 480};
    PlaceAlchemyList(*this, frame, clip, 472.0f, 48.0f);
}

void CMenuAlchemistProduct::SetModeAndFilter(std::uint32_t m, const ItemRef* next) {
    mode = m;
    const ItemRef wanted = next != nullptr ? *next : ItemRef{kItemRefNone, -1};
    // Going from one accessory to another puts the new mode back to the first row and the default
    // order; the same accessory again keeps both. The test on m guards the array index.
    if (next != nullptr && m < kModes && filter.kind == kItemRefAccessory && wanted.kind == kItemRefAccessory &&
        filter.id != wanted.id) {
        rememberedCursor[m] = 0;
        sortKind[m] = kBySortNumber;
    }
    // Replaced only after the comparison above, which needs the old filter. The rows themselves do
    // not change until BuildItems runs.
    filter = wanted;
    SetMode(m);
}

void CMenuAlchemistProduct::ResetCursors() {
    for (std::uint32_t& cursor : rememberedCursor) cursor = 0;
}

void CMenuAlchemistProduct::InstallSort() {
    // A mode outside the table falls back to sorting by number, the same fallback DrawMain uses
    // for its captions.
    const std::uint32_t kind = mode < kModes ? sortKind[mode] : kBySortNumber;
    list.SetSortCallback(kind == kByName ? CompareItemsByName : CompareAccessoriesBySortNumber);
    list.sortPending = true;
}

void CMenuAlchemistProduct::BuildItems() {
    ItemRef found[kCapacity];
    std::int32_t n = 0;
    switch (mode) {
    case kMakeable: {
        const CGameSaveData* data = GetCurrentGameData();
        if (data == nullptr) break;
        // Several recipes can make one accessory, so each product is listed once: two recipes for
        // accessory 12 give a single row. This also limits the mode to 100 rows.
        bool listed[kProductAccessoryIds] = {};
        for (std::int32_t r = 0; r < kProductRecipeIds; ++r) {
            // A known recipe is enough to be listed; GetItemColor shows whether the accessory can
            // be made now.
            if (!data->IsRecipeKnown(r)) continue;
            const std::int32_t accessory = GetRecipeProductId(r);
            if (accessory < 0 || accessory >= kProductAccessoryIds || listed[accessory]) continue;
            listed[accessory] = true;
            found[n++] = {kItemRefAccessory, accessory};
        }
        break;
    }
    case kCopiesOfAccessory:
        // Another kind of filter lists nothing.
        if (filter.kind == kItemRefAccessory) n = ListStoredPiecesOfAccessory(found, kCapacity, &filter);
        break;
    case kWithTwins: n = ListStoredAccessoriesWithTwins(found, kCapacity); break;
    case kTwinsOfPiece:
        // The filter must be a stored piece here, where the copies mode needs an accessory. A
        // filter of the wrong kind lists nothing.
        if (filter.kind == kItemRefStoredPiece) n = ListTwinPieces(found, kCapacity, &filter);
        break;
    default: break;
    }
    // Rows are added to whatever the list already holds, and the first one it refuses ends the
    // loop.
    for (std::int32_t i = 0; i < n; ++i)
        if (!list.AddRecordItem(&found[i], sizeof(ItemRef))) break;
    InstallSort();
}

void CMenuAlchemistProduct::BindLines() {
    for (std::uint32_t i = 0; i < kLines; ++i) {
        // The plate type follows the same test of mode as GetItemText, so the two conditions must
        // change together.
        if (mode == kMakeable) lines[i].SetPlate(&accessoryPlates[i]);
        else lines[i].SetPlate(&equipPlates[i]);
    }
}

void CMenuAlchemistProduct::OnOpen() {
    // Starting from no view makes the first UpdateMain see a change, which gives the list the
    // focus.
    detailState = kNoView;
    detailRequest = kListView;
    RestoreAlchemyCursor(*this, mode < kModes ? rememberedCursor[mode] : 0);
}

// The reference is reset before any test, so a caller that ignores the result still gets an id of
// -1.
bool CMenuAlchemistProduct::GetCursorRef(ItemRef* out) const {
    *out = {kItemRefNone, -1};
    if (list.count == 0) return false;
    const void* data = list.GetCursorData();
    if (data == nullptr) return false;
    *out = AlchemyRowRef(data);
    return true;
}

bool CMenuAlchemistProduct::GetDecidedRef(ItemRef* out) const {
    *out = {kItemRefNone, -1};
    const MenuValueRecord* decided = GetDecidedData();
    if (decided == nullptr) return false;
    *out = AlchemyRowRef(decided);
    return true;
}

void CMenuAlchemistProduct::UpdateMain() {
    CMenuWindow::UpdateMain();
    // Stored after the base class has updated, so OnOpen can return to the row the cursor reached
    // this frame.
    if (mode < kModes) rememberedCursor[mode] = list.cursor;

    // Requests made further down are taken up here at the next update, so view and focus change
    // together at one point.
    if (static_cast<std::int32_t>(detailRequest) != detailState) {
        detailState = static_cast<std::int32_t>(detailRequest);
        // The detail view browses without the focus; the list takes it back.
        if (detailState == kDetailView) {
            if (HasInputFocus()) SetInputFocus(false);
        } else {
            SetInputFocus(true);
        }
    }

    ItemRef cursorRef{kItemRefNone, -1};
    const bool hasItem = GetCursorRef(&cursorRef);
    if (detailState == kDetailView) {
        if (hasItem) {
            detail.ref = cursorRef;
            const std::uint32_t pressed = ProductPressed();
            const bool leave = (pressed & (ProductCancelMask() | kBackButton)) != 0;
            // Leaving wins over moving, so cancel pressed together with a direction does not move
            // the cursor.
            if (!leave && (ProductRepeating() & (kUpButton | kDownButton)) != 0) {
                // The list moves as if it had the focus, so the panel follows the cursor.
                const bool wasInactive = list.inactive;
                list.inactive = false;
                list.Input();
                list.inactive = wasInactive;
                // Read again because Input may have moved the cursor; the panel would otherwise
                // lag one row behind.
                GetCursorRef(&cursorRef);
                detail.ref = cursorRef;
            }
            if (leave) detailRequest = kListView;
        }
    } else if (HasInputFocus()) {
        const std::uint32_t pressed = ProductPressed();
        if ((pressed & kSortButton) != 0) {
            // The button flips between the two orders, and the choice is kept for this mode only.
            // Sorting wins if both buttons are pressed at once.
            if (mode < kModes) sortKind[mode] = sortKind[mode] == kByName ? kBySortNumber : kByName;
            InstallSort();
        } else if ((pressed & kBackButton) != 0) {
            detailRequest = kDetailView;
        }
    }

    if (hasItem) {
        // The cursor may have moved in the detail view above, so the mark goes to the row it
        // stands on now. Stored pieces are not marked, only accessories with ids below 100.
        GetCursorRef(&cursorRef);
        if (cursorRef.kind == kItemRefAccessory && cursorRef.id >= 0 && cursorRef.id < kProductAccessoryIds)
            SetItemRefSeenMark(&cursorRef, true);
    }
    // Advances by the frame step and not by one, so the arrows keep their speed when the frame
    // rate changes.
    animationCounter += GetFrameStep();
}

const char* CMenuAlchemistProduct::GetItemText(const MenuValueRecord* record) {
    if (record == nullptr) return "";
    // The equipment plate writes its own text in the Latin-script languages.
    if (mode != kMakeable && IsLatinScriptLanguage()) return nullptr;
    const ItemRef ref = AlchemyRowRef(record);
    // The name is written into a member buffer, so the returned pointer holds only until the next
    // call.
    FormatItemRefName(itemText, sizeof itemText, &ref);
    return itemText;
}

std::int32_t CMenuAlchemistProduct::GetItemColor(const MenuValueRecord* record) {
    const ItemRef ref = AlchemyRowRef(record);
    // Worked out afresh at each call, so the colour follows gold and ingredients as they change.
    // Stored pieces get kCannotMakeColour, because only the accessory kind is tested.
    if (record != nullptr && ref.kind == kItemRefAccessory && CanMakeAccessoryNow(ref.id)) return kCanMakeColour;
    return kCannotMakeColour;
}

void CMenuAlchemistProduct::DrawMain() {
    ItemRef cursorRef{kItemRefNone, -1};
    GetCursorRef(&cursorRef);
    if (detailState == kDetailView) {
        detail.panel.Layout(detail);
        // The arrows bob a twelfth of their travel each way over a second.
        const float c = static_cast<float>(animationCounter % 60);
        // Half a sine wave: 0 at count 0, 12 at count 30 and close to 0 again at 59. The upper
        // arrow thus moves from 96 to 108 and the lower from 796 to 784, both inwards and back.
        const float bob = 12.0f * std::sin(3.14159265f * c / 60.0f);
        const SpriteDef& arrow = GetCommonSpriteDef(193);
        // The upper arrow goes at the first row and the lower at the last. Comparing cursor + 1
        // with the count avoids a subtraction that would wrap on an empty list.
        const bool shown[2] = {list.count > 0 && list.cursor > 0, list.count > 0 && list.cursor + 1 < list.count};
        const float y[2] = {96.0f + bob, 796.0f - bob};
        for (std::uint32_t i = 0; i < 2; ++i) {
            arrows[i].SetSpriteAt(&arrow, CommonSheet, {920.0f, y[i]});
            // One sprite serves for both arrows, turned a quarter circle one way or the other.
            arrows[i].RotateAboutCentre(i == 0 ? -1.57079633f : 1.57079633f);
            arrows[i].SetHidden(!shown[i]);
            QueueBlock(arrows[i]);
        }
        return;
    }
    LayoutInfo(&info, &cursorRef);
    const float wx = windowPos[0], wy = windowPos[1];
    // The information column is measured from a point 246 above the window: with the window at
    // 212, cy is -34 and the first bar lies at 322.
    const float cx = wx, cy = wy - 246.0f;
    const bool latin = IsLatinScriptLanguage();
    ListViewPrims& v = listView;
    LayoutAlchemyFrame(v.frame, wx, wy, 1040.0f, 604.0f);
    const float pitch = latin ? 44.0f : 48.0f;
    for (std::uint32_t r = 0; r < 4; ++r)
        LayoutAlchemyBar(v.bars[r], cx + 576.0f, cy + 356.0f + pitch * static_cast<float>(r), 416.0f);
    LayoutAlchemyBar(v.bars[4], cx + 576.0f, cy + 646.0f, 416.0f);
    STextStyle description = PlateStyle(24, 24, 14);
    if (latin) description.wrapWidth = 321.0f;
    const char* text = info.shown ? GetItemRefDescriptionResolved(&cursorRef) : nullptr;
    LayoutText(v.description, 360, text != nullptr ? text : "", cx + 622.0f, cy + 324.0f, description, false, 0.0f);
    LayoutText(v.heading, 72, GetGameText(4301), cx + (latin ? 974.0f : 942.0f), cy + 282.0f, PlateStyle(28, 28, 25, 2), false,
               FitLatin(320.0f));
    char number[32];
    FormatString(number, sizeof number, "%w", static_cast<std::uint32_t>(std::max(info.held, 0)));
    // An empty list shows no number here, where the formatted text would read 0.
    LayoutText(v.holding, 8, info.shown ? number : "", cx + 564.0f, cy + 472.0f, PlateStyle(20, 32, 14), false, 0.0f);
    LayoutText(v.nameCaption, 72, GetGameText(2879), cx + 616.0f, cy + 618.0f, PlateStyle(28, 28, 25), false, 0.0f);
    LayoutText(v.name, 72, info.name, cx + 616.0f, cy + 654.0f, PlateStyle(32, 32, 14), false, FitLatin(336.0f));
    const bool percent = latin && info.bonusPercent;
    LayoutText(v.bonus, 48, info.bonus, cx + (percent ? 962.0f : 944.0f), cy + 694.0f, PlateStyle(20, 32, 29, 2), false, 0.0f);
    const std::uint32_t kind = mode < kModes ? sortKind[mode] : kBySortNumber;
    LayoutAlchemyCaption(v.sortCaptions[0], kind == kByName ? 2839 : 2840, wx + 44.0f, wy + 40.0f, 28.0f);
    LayoutAlchemyCaption(v.sortCaptions[1], kind == kByName ? 4322 : 4321, wx + 228.0f, wy + 38.0f, 28.0f);
    // Queued before the list draws, so the window frame lies behind the rows.
    QueueBlock(v);
    list.Draw();
    const float up[2] = {wx + 268.0f, wy + 64.0f}, down[2] = {wx + 268.0f, wy + 548.0f};
    // The 10 is the number of rows the frame shows, 480 / 48, and has to follow the sizes set in
    // SetMode.
    DrawScrollArrows(up, down, static_cast<std::int32_t>(list.top), 10, static_cast<std::int32_t>(list.count));
}
