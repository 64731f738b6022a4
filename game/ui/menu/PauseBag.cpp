/*
 * Runs the bag's pocket list in the pause screen and passes control to a pocket once one is
 * decided. While a pocket is open the list gets no input, and UpdateMain feeds the pad and the
 * frame step to the pocket instead. The list and the open pocket share one state, the current
 * pocket of top, where a negative value means that none is open.
 */
#include "game/ui/menu/PauseBag.h"

#include "game/data/GameTextSet.h"
#include "game/ui/plate/PlateCommon.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"

namespace {

CMenuPauseBag* BagOf(void* context) { return static_cast<CMenuPauseBag*>(context); }

} // namespace

void CMenuPauseBag::Setup() {
    CMenuWindow::Setup();
    const float rows = static_cast<float>(CountBagPockets());
    // The rows stand under the header (128, 124) 376 x 64.
    list.frameX = 120.0f;
    list.frameY = 72.0f;
    list.frameWidth = 392.0f;
    // The frame ends 24 below the last row whatever the count: six rows give a height of 428 and a
    // bottom of 500, against a list bottom of 476.
    list.frameHeight = rows * 48.0f + 140.0f;
    list.rectLeft = 128;
    list.rectTop = 188;
    list.rectRight = 504;
    list.rectBottom = 188 + static_cast<std::int32_t>(rows * 48.0f);
    list.layoutPending = true;
    SetLinePitch(48.0f);
    SetLineHeight(48.0f);
    SetLineTextOffset(24.0f, 8.0f);
    // The lambda captures nothing and gets the menu back through the context pointer. The result
    // is withdrawn only when the bag accepts the pocket.
    SetDecideCallback(this, [](void* c, std::int32_t pocket) {
        if (BagOf(c)->top.OnItemDecided(pocket)) BagOf(c)->resultReady = false;
    });
}

void CMenuPauseBag::BuildItems() {
    const std::int32_t pockets = CountBagPockets();
    // The item's value is the pocket number itself, which the text and colour lookups rely on.
    for (std::int32_t p = 0; p < pockets; ++p) list.AddValueItem(p);
}

const char* CMenuPauseBag::GetTitleText() { return GetGameText(kTitleRow); }

const char* CMenuPauseBag::GetItemText(const MenuValueRecord* record) {
    // The range test guards the index into the name table; a row of 0 there means no name.
    if (record == nullptr || record->value < 0 || record->value > CMenuBagTop::kCureStones) return "";
    const std::uint32_t row = kPocketNameRows[record->value];
    return row != 0 ? GetGameText(row) : "";
}

std::int32_t CMenuPauseBag::GetItemColor(const MenuValueRecord* record) {
    return record != nullptr ? GetBagPocketColor(record->value) : 14;
}

void CMenuPauseBag::UpdateInput() {
    // An open pocket takes the pad (its update reads it).
    if (top.GetCurrentPocket() >= 0) return;
    CMenuWindow::UpdateInput();
}

void CMenuPauseBag::UpdateMain() {
    CMenuWindow::UpdateMain();
    const std::int32_t pocket = top.GetCurrentPocket();
    if (pocket < 0) return;
    const CPadManager* pads = CPadManager::Instance();
    BagPadInput pad;
    // Without focus the pad stays at its defaults, but the pocket is still updated with the frame
    // step.
    if (pads != nullptr && HasInputFocus()) {
        pad.pressed = pads->GetPressed(0);
        pad.repeat = pads->GetRepeat(0);
        pad.cancel = (pad.pressed & pads->GetCancelMask()) != 0;
    }
    top.UpdatePocket(pad, GetFrameStep());
    // Follows the update in each frame that began with an open pocket, not just when it closes.
    top.OnPocketClosed();
}

void CMenuPauseBag::DrawMain() {
    list.Draw();
    top.DrawHeader();
    top.DrawPocket();
}
