/*
 * Lets the player pick one bonus of itemB, or the extra row after them, while itemA and its own
 * bonuses are shown above the list. SetItems must run before BuildItems and BindLines, because
 * both count itemB's bonuses and have to agree on the number of rows. Deciding stores the row in
 * result; GetSelectedBonus instead reads the row under the cursor, decided or not.
 */
#include "game/ui/menu/BonusInheritMenu.h"

#include "game/data/GameTextSet.h"
#include "game/ui/menu/AlchemyRows.h"
#include "game/data/BonusValues.h"
#include "game/data/NameText.h"
#include "game/data/TextLanguage.h"
#include "game/ui/window/TextSteps.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/menu/ItemDetail.h"
#include "game/ui/plate/PlateCommon.h"
#include "source/system/Formatter.h"

#include <cstring>

namespace {
// Type 0xFF marks the absence of a bonus; GetSelectedBonus tests for it.
constexpr CBagBonusSlot kNoBonus{0, 0xFF, 0};
constexpr std::int32_t kNameColour = 14, kPlaceholderColour = 24;

} // namespace

CMenuRecipeBefore::CMenuRecipeBefore() : CMenuWindow(kCapacity, kLines) {}

void CMenuRecipeBefore::Setup() {
    CMenuWindow::Setup();
    // Setup resets both items, so SetItems has to come after it.
    itemA.Init();
    itemB.Init();
    result = -1;
    windowPos[0] = 608.0f;
    windowPos[1] = 170.0f;
    const float x = windowPos[0], y = windowPos[1];
    const std::int32_t ix = static_cast<std::int32_t>(x), iy = static_cast<std::int32_t>(y);
    const float frame[4] = {x + 36.0f, y + 380.0f, 648.0f, 216.0f};
    const std::int32_t clip[4] = {ix + 44, iy + 392, ix + 676, iy + 584};
    PlaceAlchemyList(*this, frame, clip, 632.0f, 48.0f);
    // No row is refused here, the extra last one included.
    SetDecideCallback(this, [](void* context, std::int32_t row) {
        CMenuRecipeBefore* menu = static_cast<CMenuRecipeBefore*>(context);
        menu->result = row;
        menu->inputDone = true;
    });
}

// A null pointer empties that side and does not keep the item set before.
void CMenuRecipeBefore::SetItems(const CBagItem* a, const CBagItem* b) {
    itemA = a != nullptr ? *a : CBagItem::Empty();
    itemB = b != nullptr ? *b : CBagItem::Empty();
}

void CMenuRecipeBefore::BuildItems() {
    for (CBagBonusSlot& bonus : rowBonuses) bonus = kNoBonus;
    const std::uint32_t n = itemB.CountBonuses();
    // The bound is inclusive to add the extra row: two bonuses give rows 0, 1 and 2. A row past
    // the last slot keeps kNoBonus, as there is no slot to copy.
    for (std::uint32_t r = 0; r <= n; ++r) {
        if (r < CBagItem::kSlots) rowBonuses[r] = itemB.slots[r];
        const ItemRef row{kItemRefNone, static_cast<std::int32_t>(r)};
        if (!list.AddRecordItem(&row, sizeof row)) break;
    }
}

void CMenuRecipeBefore::BindLines() {
    const std::uint32_t n = itemB.CountBonuses();
    for (std::uint32_t r = 0; r < kLines; ++r) {
        // Lines past the last row lose their plate, so none stays bound from an item with more
        // bonuses.
        if (r > n) {
            lines[r].SetPlate(nullptr);
            continue;
        }
        plates[r] = CAlchemistSelectMaterialPlate{};
        plates[r].Init(ItemPlateParams{0.0f, 0.0f, 0}, itemB);
        lines[r].SetPlate(&plates[r]);
    }
}

void CMenuRecipeBefore::OnOpen() { result = -1; }

void CMenuRecipeBefore::GetSelectedBonus(CBagBonusSlot* bonus, std::int32_t* slotIndex) const {
    *bonus = kNoBonus;
    *slotIndex = -1;
    // An empty list or a cursor past its end leaves the outputs at no bonus and -1.
    if (list.count == 0 || list.cursor >= list.count) return;
    const ItemRef row = AlchemyRowRef(list.GetCursorData());
    // The id indexes rowBonuses, so it is range-checked first. A row holding type 0xFF still
    // returns its bonus, but with slot index -1, which is how a caller tells that no real slot was
    // picked.
    if (row.id < 0 || row.id >= static_cast<std::int32_t>(kRowBonuses)) return;
    *bonus = rowBonuses[row.id];
    *slotIndex = bonus->type < 0xFF ? row.id : -1;
}

// Picks one of three forms: placeholder texts past itemA's bonus count, a name with a blank value
// for an unused slot within it, or the bonus's name and value.
void CMenuRecipeBefore::LayoutItemARow(SBonusRowText* out, std::uint32_t i) const {
    out->name[0] = out->value[0] = '\0';
    const std::uint32_t n = itemA.CountBonuses();
    if (i >= n) {
        FormatString(out->name, sizeof out->name, "%s", GetGameText(3719));
        FormatString(out->value, sizeof out->value, "%s", GetGameText(2861));
        out->colour = kPlaceholderColour;
        return;
    }
    out->colour = kNameColour;
    // The fallback to index 0 keeps the read inside slots if the count ever exceeds kSlots.
    const CBagBonusSlot& slot = itemA.slots[i < CBagItem::kSlots ? i : 0];
    if (!slot.IsUsed()) {
        FormatString(out->name, sizeof out->name, "%s", GetGameText(3717));
        return;
    }
    const char* name = GetBonusName(slot.type);
    // A null name becomes an empty string, since %s must not be given null.
    FormatString(out->name, sizeof out->name, "%s", name != nullptr ? name : "");
    FormatBonusSlotValue(out->value, sizeof out->value, slot, CurrentDetailScript() != DetailScript::kKorean);
}

void CMenuRecipeBefore::DrawMain() {
    // The title is formatted on each draw, so a later SetItems shows without reopening the menu.
    FormatBagItemName(title, sizeof title, &itemA);
    const float wx = windowPos[0], wy = windowPos[1];
    const bool latin = IsLatinScriptLanguage();
    LayoutAlchemyFrame(prims.frame, wx, wy, 720.0f, 640.0f);
    LayoutAlchemyTitle(prims.title, wx + 16.0f, wy + 32.0f, 688.0f, 114.0f, title, 640.0f);
    LayoutAlchemyEmblem(prims.emblem, wx, wy);
    LayoutAlchemyPicture(prims.picture, itemA.GetAccessoryId(), wx + kAlchemyPictureDx, wy + kAlchemyPictureDy);
    LayoutAlchemyCaption(prims.captions[0], 3711, wx + 84.0f, wy + 134.0f, 32.0f);
    LayoutAlchemyCaption(prims.captions[1], 3709, wx + 60.0f, wy + 348.0f, 32.0f);
    LayoutAlchemyBar(prims.separator, wx + 40.0f, wy + 166.0f, 640.0f);
    const std::uint32_t n = itemA.CountBonuses();
    for (std::uint32_t i = 0; i < CBagItem::kSlots; ++i) {
        LayoutItemARow(&itemARows[i], i);
        // Rows are 40 apart: with the window at y 170 they stand at 348, 388 and so on.
        const float y = wy + 178.0f + 40.0f * static_cast<float>(i);
        const SBonusRowText& row = itemARows[i];
        // Only rows within the bonus count are given the 384 width limit; placeholders pass 0.
        LayoutText(prims.rowNames[i], 135, row.name, wx + 84.0f, y, PlateStyle(32, 32, row.colour), false,
                   i < n ? FitLatin(384.0f) : 0.0f);
        // Placeholders and whole values sit left of the tenths form.
        const bool tenths = i < n && itemA.slots[i].IsUsed() && !IsBonusTypeWhole(itemA.slots[i].type);
        // For Latin scripts a placeholder uses 596, a whole value 620 and a value with tenths 638;
        // other scripts use 556 for each row.
        const float x = !latin ? 556.0f : i >= n ? 596.0f : tenths ? 638.0f : 620.0f;
        LayoutText(prims.rowValues[i], 72, row.value, wx + x, y, latin ? PlateStyle(20, 28, row.colour) : PlateStyle(32, 32, row.colour),
                   false, 0.0f);
    }
    QueueBlock(prims);
    list.Draw();
}
