#include "game/ui/menu/BonusDiscardMenu.h"

#include "game/ui/menu/AlchemyRows.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/item/ItemRef.h"
#include "source/system/PadManager.h"

#include <cstring>


CMenuMaterialDelete::CMenuMaterialDelete() : CMenuWindow(kCapacity, kLines) {}

void CMenuMaterialDelete::Setup() {
    CMenuWindow::Setup();
    windowPos[0] = 608.0f;
    windowPos[1] = 170.0f;
    list.frameStyle = 3;
    list.frameX = windowPos[0] + 36.0f;
    list.frameY = windowPos[1] + 172.0f;
    list.frameWidth = 648.0f;
    list.frameHeight = 216.0f;
    list.rectLeft = static_cast<std::int32_t>(windowPos[0]) + 44;
    list.rectTop = static_cast<std::int32_t>(windowPos[1]) + 184;
    list.rectRight = static_cast<std::int32_t>(windowPos[0]) + 676;
    list.rectBottom = static_cast<std::int32_t>(windowPos[1]) + 376;
    list.layoutPending = true;
    for (CListLineCtrlWithFont& line : lines) {
        line.width = 632.0f;
        line.height = 48.0f;
        line.pitch = 48.0f;
    }
    SetDecideCallback(this, [](void* context, std::int32_t row) {
        CMenuMaterialDelete* menu = static_cast<CMenuMaterialDelete*>(context);
        if (row >= kNewBonusRow || row < 0) {
            // The new bonus's own row cannot go: refused, the menu stays open.
            PlayCancelSENow();
            return;
        }
        menu->decidedRow = row;
        menu->done = true;
        menu->inputDone = true;
    });
}

void CMenuMaterialDelete::SetData(const CBagItem* item, const CBagBonusSlot* bonus) {
    if (item != nullptr) accessory = *item;
    if (bonus != nullptr) newBonus = *bonus;
}

void CMenuMaterialDelete::UpdateInput() {
    const CPadManager* pads = CPadManager::Instance();
    if (pads == nullptr) return;
    // A page button pressed or repeating takes the whole frame, so this list never pages.
    if (((pads->GetPressed(0) | pads->GetRepeat(0)) & kPageButtons) != 0) return;
    if (list.Input()) return;
    const std::uint32_t pressed = pads->GetPressed(0);
    if ((pressed & (pads->GetCancelMask() | extraCancelMask)) != 0) OnCancel();
}

void CMenuMaterialDelete::BuildItems() {
    for (std::int32_t r = 0; r <= kNewBonusRow; ++r) {
        const ItemRef row{kItemRefNone, r};
        if (!list.AddRecordItem(&row, sizeof row)) break;
    }
}

void CMenuMaterialDelete::BindLines() {
    for (std::uint32_t i = 0; i < kLines; ++i) {
        plates[i] = CAlchemistAccessoryBonusPlate{};
        plates[i].Init(ItemPlateParams{0.0f, 0.0f, 0}, accessory, newBonus);
        lines[i].SetPlate(&plates[i]);
    }
}

void CMenuMaterialDelete::OnOpen() {
    decidedRow = -1;
    done = false;
    FormatBagItemName(title, sizeof title, &accessory);
}

std::int32_t CMenuMaterialDelete::GetDiscardRow() const {
    if (!done) return -1;
    return decidedRow;
}

void CMenuMaterialDelete::DrawMain() { list.Draw(); }
