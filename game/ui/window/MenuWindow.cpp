/*
 * Carries a list menu from setup to result. Setup takes the value records and ties the list and
 * its lines to the window through plain functions that forward to the virtual slots. Opening
 * builds the items afresh and starts a fade or a slide; after that UpdateMain refreshes the list,
 * while UpdateInput lets presses end in OnDecide or OnCancel, which set the result flags and call
 * the owner's callbacks. Setup must come before Open, because it gives the list the pool its items
 * are stored in.
 */
#include "game/ui/UiArithmetic.h"
#include "game/ui/window/MenuWindow.h"

#include "game/sound/SoundPlay.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/MenuValuePool.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"
#include "source/system/PadManager.h"

#include <algorithm>

namespace {

// The slide kinds of a transition; the fades are passed as plain 0 for opening and 1 for closing.
constexpr std::int32_t kEnterFromLeft = 2;
constexpr std::int32_t kLeaveToLeft = 3;

CMenuWindow* MenuOf(void* context) { return static_cast<CMenuWindow*>(context); }
const MenuValueRecord* RecordOf(const void* data) { return static_cast<const MenuValueRecord*>(data); }

const char* LineText(void* context, const void* data) {
    return context != nullptr ? MenuOf(context)->GetItemText(RecordOf(data)) : "";
}
bool LineSelectable(void* context, const void* data, std::int32_t) {
    return context == nullptr || MenuOf(context)->IsItemSelectable(RecordOf(data));
}
std::int32_t LineColour(void* context, const void* data) {
    return context != nullptr ? MenuOf(context)->GetItemColor(RecordOf(data)) : -1;
}
const char* ListTitle(void* context) { return MenuOf(context)->GetTitleText(); }
void ListDecide(void* context) { MenuOf(context)->OnDecide(); }

// A mask of 0 never counts as pressed, so an extraCancelMask left at 0 adds no button.
bool NewlyPressed(std::uint32_t mask) {
    const CPadManager* pads = CPadManager::Instance();
    return pads != nullptr && mask != 0 && (pads->GetPressed(0) & mask) != 0;
}

} // namespace

CMenuWindow::CMenuWindow(std::uint32_t capacity, std::uint32_t lines_) : itemCapacity(capacity), lineObjectCount(lines_) {}

// The list and its lines receive this window's address as callback context, so the window must not
// move or be copied over once this has run.
void CMenuWindow::Setup() {
    valueRecords = TakeMenuValueRecords(itemCapacity);
    if (valueRecords == nullptr && itemCapacity != 0) {
        LogPrintf(GetLog(), "Menu : no value records for %u items, the menu stays empty\n",
                  static_cast<unsigned>(itemCapacity));
    }
    defaultValue = -1;
    list.Prepare(itemCapacity);
    // Without records the list has no record pool, and nothing can be added to it.
    list.SetRecordPool(valueRecords, sizeof(MenuValueRecord), valueRecords != nullptr ? itemCapacity : 0);
    for (std::uint32_t i = 0; i < LineObjects(); ++i) {
        CListLineCtrlWithFont& line = lines[i];
        list.AddLine(&line);
        line.textContext = this;
        line.textCallback = LineText;
        line.enableContext = this;
        line.enableCallback = LineSelectable;
        line.colourContext = this;
        line.colourCallback = LineColour;
    }
    list.SetDecideCallback(this, ListDecide);
    // Read before the loop below overwrites every width: the centring uses the width the first
    // line had on entry.
    const float lineWidth = LineObjects() > 0 ? lines[0].width : 0.0f;
    list.frameX = Ui::CentreX(lineWidth);
    list.frameY = 240.0f;
    list.frameWidth = 384.0f;
    list.frameHeight = 72.0f;
    list.rectLeft = static_cast<std::int32_t>(list.frameX);
    list.rectTop = 240;
    list.rectRight = static_cast<std::int32_t>(list.frameX + 384.0f);
    list.rectBottom = 312;
    list.layoutPending = true;
    for (CListLineCtrlWithFont& line : lines) {
        line.width = static_cast<float>(list.rectRight - list.rectLeft);
        line.height = 72.0f;
        line.pitch = 72.0f;
    }
    resultReady = false;
    valueChanged = false;
    closeOnCancel = true;
    extraCancelMask = 0;
    frameCounter = 0;
    slideTransition = false;
    stopInputWhenDone = false;
}

// The records, like the list's storage, belong to the screen's pools, which may end
// before the menu is set up again: nothing is added into them after a clear.
void CMenuWindow::Clear() {
    list.Clear();
    valueRecords = nullptr;
    list.SetRecordPool(nullptr, sizeof(MenuValueRecord), 0);
}

void CMenuWindow::Terminate() {
    list.Clear();
    CPartWindow::Terminate();
}

// Shared start of Refresh and Rebuild. The default value returns to -1 here, so a menu that wants
// another one has to set it in BuildItems or later.
void CMenuWindow::ResetForItems() {
    list.ClearItems();
    list.ResetScroll();
    list.cursorLocked = false;
    ResetLineBlink();
    defaultValue = -1;
}

// Decides anew whether the menu has a title and a help board, so both are unhooked first.
// GetHelpText is asked with a null record here: an override must accept null, and must answer it
// with some text if the board is to be attached. Lines are bound after the update, once the new
// items are in the list.
void CMenuWindow::Refresh() {
    list.DetachHelpBoard();
    list.ClearTitleCallback();
    ResetForItems();
    BuildItems();
    if (GetTitleText() != nullptr) list.SetTitleCallback(this, ListTitle);
    if (GetHelpText(nullptr) != nullptr) list.AttachHelpBoard(&helpBoard);
    list.Update();
    BindLines();
}

// Builds the items again while the menu stays up: unlike Refresh it keeps the cursor row, pulled
// back to the last item if the list got shorter, and leaves the title and help board hooked as
// they are.
void CMenuWindow::Rebuild() {
    const std::uint32_t remembered = list.cursor;
    ResetForItems();
    BuildItems();
    list.Update();
    BindLines();
    if (list.count > 0) list.cursor = std::min(remembered, list.count - 1);
    if (list.lineCount != 1) {
        const std::int64_t page = static_cast<std::int64_t>(list.lineCount) - 1;
        const std::int64_t c = list.cursor;
        // With 5 lines the page is 4. For 20 items, cursor 3 gives top row 0, cursor 10 gives 10,
        // and cursor 18 gives 16, the last top row allowed. Signed 64-bit values keep the
        // subtractions from wrapping.
        std::int64_t topRow = c < page ? 0 : std::min<std::int64_t>(static_cast<std::int64_t>(list.count) - page, c);
        list.top = static_cast<std::uint32_t>(std::max<std::int64_t>(topRow, 0));
    }
    list.LayoutLines(list.top);
}

// Moves the window to its settled state at once, or to the busy state with the counter at 0. The
// immediate form sets the counter equal to the length, so the transition reads as finished. Asking
// again for the busy state already running does not restart it.
void CMenuWindow::StartTransition(bool immediate, std::uint32_t busy, std::uint32_t settled, std::int32_t fadeKind,
                                  std::int32_t slideKind, std::int32_t fadeFrames) {
    const std::int32_t frames = slideTransition ? kSlideFrames : fadeFrames;
    if (immediate) {
        state = settled;
        transitionKind = -1;
        transitionCounter = frames;
    } else if (state != busy) {
        state = busy;
        transitionKind = slideTransition ? slideKind : fadeKind;
        transitionCounter = 0;
    }
    // A transition already running goes on, only its length follows the mode.
    transitionLength = frames;
}

void CMenuWindow::BeginOpening(bool immediate) {
    const std::uint32_t before = state;
    StartTransition(immediate, kOpening, kOpen, 0, kEnterFromLeft, kOpenFrames);
    // Only a change of state withdraws an earlier close request and the dimming; a repeated call
    // during the opening leaves both alone.
    if (state != before) {
        inputDone = false;
        dimState = kNormal;
    }
    list.ClearDecided();
    resultReady = false;
    valueChanged = false;
    closing = false;
    OnOpen();
}

// OnClose runs before the state changes, so an override still sees the state the window had while
// shown.
void CMenuWindow::BeginClosing(bool immediate) {
    OnClose();
    closing = true;
    StartTransition(immediate, kClosing, kClosed, 1, kLeaveToLeft, kCloseFrames);
}

void CMenuWindow::Open(bool open, bool immediate) {
    CFrame* frame = RunningFrame();
    const UIWindowFrameOps* ops = FrameOps();
    if (open) {
        // The check keeps a menu that is opened again from entering the frame twice. The items are
        // refreshed even then, so each opening starts from a fresh list.
        if (frame != nullptr && !ops->hasWindow(frame, this)) ops->addWindow(frame, this);
        Refresh();
        BeginOpening(immediate);
        return;
    }
    BeginClosing(immediate);
    // A sliding menu stays in the screen's slots while it slides out.
    if (!immediate && slideTransition) return;
    if (frame != nullptr && ops->hasWindow(frame, this)) ops->removeWindow(frame, this);
}

void CMenuWindow::UpdateInput() {
    if (IsBusy()) return;
    if (stopInputWhenDone && inputDone) return;
    // Input the list reports as used ends the step, so one press cannot both act on the list and
    // cancel the menu.
    if (list.Input()) return;
    const CPadManager* pads = CPadManager::Instance();
    const std::uint32_t cancelMask = pads != nullptr ? pads->GetCancelMask() : 0;
    if (NewlyPressed(cancelMask) || NewlyPressed(extraCancelMask)) OnCancel();
}

void CMenuWindow::UpdateMain() {
    // A shown message panel takes the input from every menu under it.
    list.inactive = !HasInputFocus() || IsPanelShown();
    list.Update();
    // An empty list has no cursor record, so GetHelpText gets null then, as it also does in
    // Refresh.
    const void* cursorData = list.count > 0 ? list.GetCursorData() : nullptr;
    helpBoard.text = GetHelpText(RecordOf(cursorData));
    frameCounter += GetFrameStep();
}

void CMenuWindow::OnDecide() {
    if (IsBusy()) return;
    // An item that may not be chosen only makes a sound: no result is set, no callback runs and
    // the decision is not cleared here.
    if (!list.decisionValid) {
        if (decideSound) PlayCancelSE();
        return;
    }
    if (decideSound) PlayDecideSE();
    const MenuValueRecord* decided = RecordOf(list.GetDecidedData());
    const std::int32_t value = decided != nullptr ? decided->value : defaultValue;
    resultReady = true;
    // Changed means different from the default: with the default at -1, deciding a record of value
    // 3 sets this, while a record whose value is -1 does not.
    valueChanged = value != defaultValue;
    // The flags are set and the decision is still held while the callbacks run, so an owner can
    // read GetDecidedValue inside them. Clearing first would take the choice away from it.
    if (onDecideCallback != nullptr) onDecideCallback(onDecideContext, value);
    if (notifyCallback != nullptr) notifyCallback(notifyContext);
    list.ClearDecided();
}

void CMenuWindow::OnCancel() {
    if (IsBusy()) return;
    if (cancelSound) PlayCursorSE();
    resultReady = true;
    valueChanged = false;
    // Without closeOnCancel the owner is still told of the cancel, but has to request the close
    // itself.
    if (closeOnCancel) inputDone = true;
    if (onCancelCallback != nullptr) onCancelCallback(onCancelContext, defaultValue);
    if (notifyCallback != nullptr) notifyCallback(notifyContext);
    list.ClearDecided();
}

void CMenuWindow::SelectValue(const MenuValueRecord* record) {
    if (record == nullptr) return;
    // Forces the sort before the search, so that the row selected belongs to the final order of
    // the items.
    list.sortPending = true;
    list.Update();
    list.SelectByData(record, sizeof(MenuValueRecord));
}

void CMenuWindow::SetListLayout(std::uint32_t frameStyle, const float frameAt[2], const float frameSize[2],
                                std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    list.frameStyle = frameStyle;
    list.frameX = frameAt[0];
    list.frameY = frameAt[1];
    list.frameWidth = frameSize[0];
    list.frameHeight = frameSize[1];
    list.layoutPending = true;
    list.rectLeft = left;
    list.rectTop = top;
    list.rectRight = right;
    list.rectBottom = bottom;
}

// Takes the line width from the list rectangle, so SetListLayout has to come first. It also sets
// the height equal to the pitch; a different height must be given through SetLineHeight
// afterwards.
void CMenuWindow::SetLinePitch(float pitch) {
    for (CListLineCtrlWithFont& line : lines) {
        line.width = static_cast<float>(list.rectRight - list.rectLeft);
        line.height = pitch;
        line.pitch = pitch;
    }
}
void CMenuWindow::SetLineHeight(float height) {
    for (CListLineCtrlWithFont& line : lines) line.height = height;
}
void CMenuWindow::SetLineTextSize(float w, float h) {
    for (CListLineCtrlWithFont& line : lines) {
        line.textWidth = w;
        line.textHeight = h;
    }
}
void CMenuWindow::SetLineTextOffset(float x, float y) {
    for (CListLineCtrlWithFont& line : lines) {
        line.textOffsetX = x;
        line.textOffsetY = y;
    }
}
void CMenuWindow::SetLineFrameStyle(std::int32_t style) {
    for (CListLineCtrlWithFont& line : lines) line.frameStyle = style;
}
void CMenuWindow::SetLineMarginsX(float left, float right) {
    for (CListLineCtrlWithFont& line : lines) {
        line.marginLeft = left;
        line.marginRight = right;
    }
}
void CMenuWindow::SetLineMarginsY(float top, float bottom) {
    for (CListLineCtrlWithFont& line : lines) {
        line.marginTop = top;
        line.marginBottom = bottom;
    }
}
void CMenuWindow::ResetLineBlink() {
    for (CListLineCtrlWithFont& line : lines) line.ResetBlink();
}

const MenuValueRecord* CMenuWindow::GetDecidedData() const { return RecordOf(list.GetDecidedData()); }

const MenuValueRecord* CMenuWindow::GetCursorData() const { return RecordOf(list.GetCursorData()); }

std::int32_t CMenuWindow::GetDecidedValue() const {
    const MenuValueRecord* r = GetDecidedData();
    return r != nullptr ? r->value : defaultValue;
}

// Checks the cursor before asking for its record, so an empty list or a cursor beyond the capacity
// answers the default value.
std::int32_t CMenuWindow::GetCursorValue() const {
    const MenuValueRecord* r = list.count > 0 && list.cursor < list.capacity ? GetCursorData() : nullptr;
    return r != nullptr ? r->value : defaultValue;
}

// The arrows are timed by frameCounter, which advances in UpdateMain by the frame step; they stand
// still if that is not called. Without a draw list they are set up but not queued.
void CMenuWindow::DrawScrollArrows(const float upPos[2], const float downPos[2], std::int32_t topRow,
                                   std::int32_t visibleRows, std::int32_t itemCount) {
    SetupScrollArrows(scrollArrows[0], scrollArrows[1], upPos, downPos, frameCounter, topRow, visibleRows, itemCount);
    if (CPrimDrawList* list2 = CPrimDrawList::Get()) list2->Add(scrollArrows);
}
