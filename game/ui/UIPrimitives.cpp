/*
 * Runs a framed command list and reports its outcome through the notify callback. Setup binds the
 * records and lines to the list, and each frame UpdateMain carries the window's position into the
 * list before updating it. UpdateInput offers input to the list first; a decision made there comes
 * back through OnDecide, which stores the chosen value, while cancel stores -1. Size changes are
 * not picked up per frame and need ApplySize.
 */
#include "game/ui/UIPrimitives.h"

#include "game/sound/SoundPlay.h"
#include "game/ui/prim/UIServices.h"

namespace {

CUIOperateWnd* OperateOf(void* context) { return static_cast<CUIOperateWnd*>(context); }

} // namespace

void CUIOperateWnd::ResetDefaults() {
    width = 192.0f;
    height = 128.0f;
    marginX = 8.0f;
    marginY = 16.0f;
    position[0] = position[1] = 0.0f;
    resultReady = false;
    silentDecide = false;
    silentCancel = false;
}

void CUIOperateWnd::Setup() {
    ResetDefaults();
    for (MenuValueRecord& r : records) r = MenuValueRecord{0, -1};
    // The storage of five elements is taken once and kept by later set-ups.
    list.Prepare(kItems);
    list.SetRecordPool(records, sizeof(MenuValueRecord), kItems);
    for (CListLineCtrlWithFont& line : lines) {
        list.AddLine(&line);
        // Each line keeps this window's address, and the virtual call behind it lets a derived
        // window supply its own texts.
        line.textContext = this;
        line.textCallback = [](void* c, const void* data) {
            return OperateOf(c)->GetItemText(static_cast<const MenuValueRecord*>(data));
        };
    }
    list.SetDecideCallback(this, [](void* c) { OperateOf(c)->OnDecide(); });
    // Position goes first because ApplySize computes the right and bottom edges from the left and
    // top set here.
    ApplyPosition();
    ApplySize();
}

void CUIOperateWnd::ApplyPosition() {
    list.frameX = position[0];
    list.frameY = position[1];
    // The size is read before the left and top edges move, so the rectangle is shifted without
    // being resized.
    const std::int32_t w = list.rectRight - list.rectLeft;
    const std::int32_t h = list.rectBottom - list.rectTop;
    list.rectLeft = static_cast<std::int32_t>(position[0] + marginX);
    list.rectTop = static_cast<std::int32_t>(position[1] + marginY);
    list.rectRight = list.rectLeft + w;
    list.rectBottom = list.rectTop + h;
    list.layoutPending = true;
}

void CUIOperateWnd::ApplySize() {
    list.frameWidth = width;
    list.frameHeight = height;
    // Margins count on both sides: the default 192 x 128 window leaves 176 x 96 inside, which is
    // two rows of the 48 pitch below.
    list.rectRight = list.rectLeft + static_cast<std::int32_t>(width - 2.0f * marginX);
    list.rectBottom = list.rectTop + static_cast<std::int32_t>(height - 2.0f * marginY);
    for (CListLineCtrlWithFont& line : lines) {
        line.width = width - 2.0f * marginX;
        line.height = 48.0f;
        line.pitch = 48.0f;
        line.textOffsetX = 24.0f;
        line.textOffsetY = 8.0f;
        line.textWidth = 32.0f;
        line.textHeight = 32.0f;
    }
    list.layoutPending = true;
}

void CUIOperateWnd::Open(bool open, bool immediate) {
    // The closing hook runs before the base class closes the window, the opening hook after the
    // base class has opened it.
    if (!open) OnClose();
    CPartWindow::Open(open, immediate);
    if (open) OnOpen();
}

void CUIOperateWnd::UpdateMain() {
    ApplyPosition();
    list.Update();
}

void CUIOperateWnd::UpdateInput() {
    if (!HasInputFocus()) return;
    // Input the list reports as handled ends here, so the same call cannot also cancel.
    if (list.Input()) return;
    if (!IsCancelTriggered()) return;
    result = -1;
    if (!silentCancel) PlayCursorSE();
    if (notifyCallback != nullptr) notifyCallback(notifyContext);
}

void CUIOperateWnd::OnDecide() {
    if (!list.decisionValid) return;
    if (!silentDecide) PlayDecideSE();
    const MenuValueRecord* decided = static_cast<const MenuValueRecord*>(list.GetDecidedData());
    // The result is stored before the owner is notified so the callback can read it; the decision
    // is cleared only afterwards. A decision without a record answers -1, like cancel.
    result = decided != nullptr ? decided->value : -1;
    resultReady = true;
    if (notifyCallback != nullptr) notifyCallback(notifyContext);
    list.ClearDecided();
}
