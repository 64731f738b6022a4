#include "game/ui/menu/BonusInheritMenu.h"

#include "game/ui/menu/AlchemyRows.h"
#include "game/data/NameText.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/menu/ItemDetail.h"
#include "game/ui/plate/PlateCommon.h"
#include "source/system/Formatter.h"

#include <cstring>

namespace {
constexpr CBagBonusSlot kNoBonus{0, 0xFF, 0};
constexpr std::int32_t kNameColour = 14, kPlaceholderColour = 24;

} // namespace

CMenuRecipeBefore::CMenuRecipeBefore() : CMenuWindow(kCapacity, kLines) {}

void CMenuRecipeBefore::Setup() {
    CMenuWindow::Setup();
    itemA.Init();
    itemB.Init();
    result = -1;
    windowPos[0] = 608.0f;
    windowPos[1] = 170.0f;
    list.frameStyle = 3;
    list.frameX = windowPos[0] + 36.0f;
    list.frameY = windowPos[1] + 380.0f;
    list.frameWidth = 648.0f;
    list.frameHeight = 216.0f;
    list.rectLeft = static_cast<std::int32_t>(windowPos[0]) + 44;
    list.rectTop = static_cast<std::int32_t>(windowPos[1]) + 392;
    list.rectRight = static_cast<std::int32_t>(windowPos[0]) + 676;
    list.rectBottom = static_cast<std::int32_t>(windowPos[1]) + 584;
    list.layoutPending = true;
    for (CListLineCtrlWithFont& line : lines) {
        line.width = 632.0f;
        line.height = 48.0f;
        line.pitch = 48.0f;
    }
    SetDecideCallback(this, [](void* context, std::int32_t row) {
        CMenuRecipeBefore* menu = static_cast<CMenuRecipeBefore*>(context);
        menu->result = row;
        menu->inputDone = true;
    });
}

void CMenuRecipeBefore::SetItems(const CBagItem* a, const CBagItem* b) {
    itemA = a != nullptr ? *a : CBagItem::Empty();
    itemB = b != nullptr ? *b : CBagItem::Empty();
}

void CMenuRecipeBefore::BuildItems() {
    for (CBagBonusSlot& bonus : rowBonuses) bonus = kNoBonus;
    const std::uint32_t n = itemB.CountBonuses();
    for (std::uint32_t r = 0; r <= n; ++r) {
        if (r < CBagItem::kSlots) rowBonuses[r] = itemB.slots[r];
        const ItemRef row{kItemRefNone, static_cast<std::int32_t>(r)};
        if (!list.AddRecordItem(&row, sizeof row)) break;
    }
}

void CMenuRecipeBefore::BindLines() {
    const std::uint32_t n = itemB.CountBonuses();
    for (std::uint32_t r = 0; r < kLines; ++r) {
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
    if (list.count == 0 || list.cursor >= list.count) return;
    const ItemRef row = AlchemyRowRef(list.GetCursorData());
    if (row.id < 0 || row.id >= static_cast<std::int32_t>(kRowBonuses)) return;
    *bonus = rowBonuses[row.id];
    *slotIndex = bonus->type < 0xFF ? row.id : -1;
}

void CMenuRecipeBefore::LayoutItemARow(SBonusRowText* out, std::uint32_t i) const {
    out->name[0] = out->value[0] = '\0';
    const std::uint32_t n = itemA.CountBonuses();
    if (i >= n) {
        FormatString(out->name, sizeof out->name, "%s", PlateText(3719));
        FormatString(out->value, sizeof out->value, "%s", PlateText(2861));
        out->colour = kPlaceholderColour;
        return;
    }
    out->colour = kNameColour;
    const CBagBonusSlot& slot = itemA.slots[i < CBagItem::kSlots ? i : 0];
    if (!slot.IsUsed()) {
        FormatString(out->name, sizeof out->name, "%s", PlateText(3717));
        return;
    }
    const char* name = GetBonusName(slot.type);
    FormatString(out->name, sizeof out->name, "%s", name != nullptr ? name : "");
    FormatBonusSlotValue(out->value, sizeof out->value, slot, CurrentDetailScript() != DetailScript::kKorean);
}

void CMenuRecipeBefore::DrawMain() {
    FormatBagItemName(title, sizeof title, &itemA);
    for (std::uint32_t i = 0; i < CBagItem::kSlots; ++i) LayoutItemARow(&itemARows[i], i);
    list.Draw();
}
