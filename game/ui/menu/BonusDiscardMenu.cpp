/*
 * Asks which of an accessory's bonuses gives way to a new one. SetData supplies both, the rows
 * carry their own index as id, and the decide callback stores the chosen row and sets done, after
 * which GetDiscardRow reports it. OnOpen clears that decision, so the result has to be read before
 * the menu is opened again.
 */
#include "game/ui/menu/BonusDiscardMenu.h"

#include "game/ui/menu/AlchemyRows.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/PadManager.h"

#include <cstring>


CMenuMaterialDelete::CMenuMaterialDelete() : CMenuWindow(kCapacity, kLines) {}

void CMenuMaterialDelete::Setup() {
    CMenuWindow::Setup();
    windowPos[0] = 608.0f;
    windowPos[1] = 170.0f;
    const float x = windowPos[0], y = windowPos[1];
    const std::int32_t ix = static_cast<std::int32_t>(x), iy = static_cast<std::int32_t>(y);
    const float frame[4] = {x + 36.0f, y + 172.0f, 648.0f, 216.0f};
    const std::int32_t clip[4] = {ix + 44, iy + 184, ix + 676, iy + 376};
    PlaceAlchemyList(*this, frame, clip, 632.0f, 48.0f);
    // Laid out once: the caption never changes.
    LayoutAlchemyCaption(caption, 3710, windowPos[0] + 60.0f, windowPos[1] + 140.0f, 32.0f);
    // The lambda captures nothing and reaches the menu through context. Rows 0 to 2 are stored and
    // end the input; row 3 or a negative row changes no state.
    SetDecideCallback(this, [](void* context, std::int32_t row) {
        CMenuMaterialDelete* menu = static_cast<CMenuMaterialDelete*>(context);
        if (row >= kNewBonusRow || row < 0) {
            // The new bonus's own row cannot go: refused, the menu stays open.
            PlayCancelSE();
            return;
        }
        menu->decidedRow = row;
        menu->done = true;
        menu->inputDone = true;
    });
}

// Call this before OnOpen, which formats the title from accessory once and not on each draw.
void CMenuMaterialDelete::SetData(const CBagItem* item, const CBagBonusSlot* bonus) {
    if (item != nullptr) accessory = *item;
    if (bonus != nullptr) newBonus = *bonus;
}

void CMenuMaterialDelete::UpdateInput() {
    const CPadManager* pads = CPadManager::Instance();
    if (pads == nullptr) return;
    // A page button pressed or repeating takes the whole frame, so this list never pages.
    if (((pads->GetPressed(0) | pads->GetRepeat(0)) & kPageButtons) != 0) return;
    // When the list reports that it used the input, cancel is not looked at in that frame.
    if (list.Input()) return;
    const std::uint32_t pressed = pads->GetPressed(0);
    if ((pressed & (pads->GetCancelMask() | extraCancelMask)) != 0) OnCancel();
}

void CMenuMaterialDelete::BuildItems() {
    // Four rows, ids 0 to 3, fill kCapacity exactly; a bonus added here needs a larger capacity
    // too.
    for (std::int32_t r = 0; r <= kNewBonusRow; ++r) {
        const ItemRef row{kItemRefNone, r};
        if (!list.AddRecordItem(&row, sizeof row)) break;
    }
}

void CMenuMaterialDelete::BindLines() {
    for (std::uint32_t i = 0; i < kLines; ++i) {
        // Each plate is reset before Init, so nothing from an earlier accessory stays in it.
        plates[i] = CAlchemistAccessoryBonusPlate{};
        plates[i].Init(ItemPlateParams{0.0f, 0.0f, 0}, accessory, newBonus);
        lines[i].SetPlate(&plates[i]);
    }
}

void CMenuMaterialDelete::OnOpen() {
    // Clears an earlier decision, so GetDiscardRow returns -1 until a new row is accepted.
    decidedRow = -1;
    done = false;
    FormatBagItemName(title, sizeof title, &accessory);
    LayoutAlchemyTitle(titleBox, windowPos[0] + 16.0f, windowPos[1] + 32.0f, 688.0f, 114.0f, title, 640.0f);
}

std::int32_t CMenuMaterialDelete::GetDiscardRow() const {
    if (!done) return -1;
    return decidedRow;
}

void CMenuMaterialDelete::DrawMain() {
    LayoutAlchemyFrame(frame, windowPos[0], windowPos[1], 720.0f, 432.0f);
    QueueBlock(frame);
    list.Draw();
    QueueBlock(titleBox);
    LayoutAlchemyEmblem(emblem, windowPos[0], windowPos[1]);
    QueueBlock(emblem);
    // Laid out each frame, so a sheet released meanwhile is never drawn from.
    LayoutAlchemyPicture(picture, accessory.GetAccessoryId(), windowPos[0] + kAlchemyPictureDx,
                         windowPos[1] + kAlchemyPictureDy);
    QueueBlock(picture);
    QueueBlock(caption);
}
