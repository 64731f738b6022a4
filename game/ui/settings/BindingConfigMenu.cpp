/*
 * Runs a binding menu as a small state machine on a working copy of the key map. BeginCapture arms
 * a row, UpdateMain colours its line and then polls the device through StepCapture, which binds a
 * free input at once or prepares a swap. A swap passes through kAnswerReady, with or without the
 * yes/no window, and is carried out there. The edits reach the pad manager and the file through
 * StoreMap.
 */
#include "game/ui/settings/BindingConfigMenu.h"

#include "game/data/GameTextSet.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/window/DrawHelpers.h"
#include "source/system/CheckedFormat.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"
#include "source/system/SaveDataIo.h"
#include "source/system/SaveFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr float kBindingWindowWidth = 1160.0f, kBindingWindowHeight = 724.0f;
constexpr std::int32_t kCaptureColour = 21;
constexpr std::int32_t kBindingVisibleRows = 12;
constexpr std::uint32_t kSwapQuestionText = 3268;

// Null becomes empty text, and longer text is cut to 255 characters plus the terminator.
void CopyBindingText(char* out, const char* text) {
    std::snprintf(out, CBindingConfigMenu::kTextBytes, "%s", text != nullptr ? text : "");
}

} // namespace

// layout.rows must not exceed kMaxRows (27), since labels and names are indexed by row. rowActions
// and plates are kept as pointers, need boundRows entries each and must outlive the menu.
CBindingConfigMenu::CBindingConfigMenu(const Layout& layout, const std::uint8_t* rowActions, CKeyConfigPlate* plates)
    : CSettingsMenu(layout.rows, 13, layout.playLogField, 380.0f, 124.0f), m_layout(layout), m_rowActions(rowActions),
      m_plates(plates) {
    // The map member has no initializer of its own; the defaults give it valid contents until
    // CopyLiveMap replaces them, which it does not do without a pad manager.
    DefaultKeyMap(map);
}

void CBindingConfigMenu::Setup() {
    CMenuWindow::Setup();
    windowX = placeRight ? 490.0f : 380.0f;
    windowY = 124.0f;
    SetupWindow(kBindingWindowWidth, kBindingWindowHeight, 196.0f, 576.0f, 40.0f, 48.0f, 20.0f, 8.0f);
    for (std::uint32_t i = 0; i < m_layout.boundRows; ++i) {
        m_plates[i].SetData(440.0f, 6.0f);
        m_plates[i].capture = false;
    }
    heading.Layout(m_layout.headingRow, windowX, windowY, kBindingWindowWidth);
    for (CListLineCtrlWithFont& line : lines) line.SetColour(-1);
    yesNo.SetFrameSkip(true);
    yesNo.SetNotify(this, [](void* c) { static_cast<CBindingConfigMenu*>(c)->OnQuestionClosed(); });
    ResetCapture();
}

void CBindingConfigMenu::BuildItems() {
    for (std::int32_t row = 0; row < static_cast<std::int32_t>(m_layout.rows); ++row) list.AddValueItem(row);
}

// Returns the first bound row with the action, or -1 when none shows it; StepCapture then uses an
// empty label in the question.
std::int32_t CBindingConfigMenu::RowOfAction(std::uint8_t action) const {
    for (std::uint32_t row = 0; row < m_layout.boundRows; ++row)
        if (m_rowActions[row] == action) return static_cast<std::int32_t>(row);
    return -1;
}

void CBindingConfigMenu::CopyLiveMap() {
    if (CPadManager* pads = CPadManager::Instance()) pads->GetKeyMap(map);
}

// Copying the live map discards edits in the working copy that StoreMap has not passed on.
void CBindingConfigMenu::Open() {
    ResetCapture();
    Open(true, false);
    SetInputFocus(true);
    CopyLiveMap();
}

// Closes without storing: edits not yet given to StoreMap stay in the working copy.
void CBindingConfigMenu::Close() {
    CloseQuestion();
    SetInputFocus(false);
    Open(false, false);
}

void CBindingConfigMenu::ResetCapture() {
    captureState = kBrowsing;
    messageWindow.textBox.Clear();
    pendingAction = pendingCode = kNoAction;
    answerYes = false;
    // This runs from Setup, from Open and from the hub, so the yes/no window is set up just while
    // its state says it has not been; marking it closed keeps later calls from repeating that.
    if (yesNo.state == CPartWindow::kNotSetUp) {
        yesNo.Setup();
        yesNo.state = CPartWindow::kClosed;
    }
}

void CBindingConfigMenu::CloseQuestion() {
    yesNo.CUIWindow::SetInputFocus(false);
    yesNo.Open(false, true);
}

void CBindingConfigMenu::JumpToRow(std::int32_t row, bool towardsTop) {
    // A jump is refused during a capture, which relies on the cursor and top row staying where
    // BeginCapture recorded them. The empty-list test also keeps count - 1 from going below zero.
    if (captureState != kBrowsing || list.count == 0) return;
    const std::int32_t last = static_cast<std::int32_t>(list.count) - 1;
    row = std::clamp(row, 0, last);
    list.cursor = static_cast<std::uint32_t>(row);
    // Going up, the target becomes the top line; going down, it becomes the twelfth and last
    // visible one. A jump down to row 16 gives top 5, so rows 5 to 16 show.
    list.top = static_cast<std::uint32_t>(std::max(towardsTop ? row : row - kPage, 0));
    list.LayoutLines(list.top);
    BindPlates();
}

// Moves by 11 rows, one less than the 12 visible, so the old row stays in view at the other edge.
// From row 5, right leads to row 16 with row 5 on top; left from there returns to row 5.
void CBindingConfigMenu::StepValue(std::int32_t row, bool left) {
    if (left) {
        JumpToRow(std::max(row - kPage, 0), true);
    } else {
        JumpToRow(std::min(row + kPage, ConfirmRow()), false);
    }
}

void CBindingConfigMenu::BeginCapture(std::int32_t row) {
    // The confirm row and other rows past boundRows have no action, so they cannot start a
    // capture, and m_plates[row] below stays in range.
    if (captureState != kBrowsing || RowAction(row) == kNoAction) return;
    captureState = kCaptureBeginning;
    captureRow = row;
    m_plates[row].capture = true;
    heldCursor = list.cursor;
    heldTop = list.top;
}

void CBindingConfigMenu::ResetLayoutToConfirm() {
    list.SelectValue(ConfirmRow());
    BindPlates();
}

// Ends the capture for every outcome: bound, swapped or refused. The range test covers
// captureRow's initial -1, which has no plate.
void CBindingConfigMenu::EndCapture() {
    for (CListLineCtrlWithFont& line : lines) line.SetColour(-1);
    captureState = kBrowsing;
    if (captureRow >= 0 && captureRow < static_cast<std::int32_t>(m_layout.boundRows)) m_plates[captureRow].capture = false;
}

void CBindingConfigMenu::AskSwap(const char* rowLabel, const char* newName, const char* otherLabel,
                                 const char* currentName) {
    char question[kTextBytes];
    FormatGameText(question, sizeof question, GameTextSet().GetGameText(kSwapQuestionText),
                   {FormatArg::Text(rowLabel), FormatArg::Text(newName), FormatArg::Text(otherLabel),
                    FormatArg::Text(currentName)});
    messageWindow.ShowMessage(-1, question, 0, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 1.0f, 0, 31.0f, 0,
                              m_layout.questionLines);
    StopAllSENow(0);
    yesNo.Open(true, false);
    yesNo.list.SelectValue(1); // the default answer is no
    yesNo.CUIWindow::SetInputFocus(true);
    // From here UpdateMain no longer polls the device; it feeds the yes/no window until
    // OnQuestionClosed moves the state on.
    captureState = kQuestionOpen;
}

// Records the answer (result 0 is yes) and leaves the key map alone; UpdateMain applies or drops
// the swap when it handles kAnswerReady.
void CBindingConfigMenu::OnQuestionClosed() {
    answerYes = yesNo.result == 0;
    yesNo.CUIWindow::SetInputFocus(false);
    yesNo.Open(false, false);
    SetInputFocus(true);
    captureState = kAnswerReady;
}

void CBindingConfigMenu::StoreMap() {
    CPadManager* pads = CPadManager::Instance();
    if (pads == nullptr) return;
    // The live map changes before the file is written, so the new bindings apply even when no save
    // folder is found and the write is skipped.
    pads->SetKeyMap(map);
    // The save-data job writes the same file after a save: the menu writes after it.
    const SaveDataIoState* job = GetSaveDataIoState();
    WaitSaveDataRequestFinished(job);
    char folder[kSavePathChars] = {};
    if (GetSaveFolderPath(nullptr, folder, sizeof folder) != nullptr) pads->WriteKeyMapFile(folder);
}

CBindingConfigMenu::CaptureOutputs CBindingConfigMenu::PollCaptureOutputs() {
    // Starting from 255 makes an output that the capture leaves unwritten read as no input.
    CaptureOutputs out{kNoAction, kNoAction, kNoAction};
    CaptureKeyForConfig(0, &out.pad, &out.key, &out.mouse);
    return out;
}

void CBindingConfigMenu::StoreAndClose() {
    StoreMap();
    RequestClose();
    PlayDecideSE();
}

void CBindingConfigMenu::StepCapture() {
    const std::uint8_t code = PollCapture();
    if (code == kNoAction) return;
    const std::uint8_t a = RowAction(captureRow);
    const std::uint8_t b = ActionWith(code);
    // A free input is bound at once. The row's own input changes nothing but still ends the
    // capture with the decide sound.
    if (b == kNoAction || b == a) {
        if (b == kNoAction) Bind(a, code);
        if (StopsSoundOnBinding(b == a)) StopAllSENow(0);
        PlayDecideSE();
        EndCapture();
        return;
    }
    pendingAction = a;
    pendingCode = code;
    char newName[kTextBytes], currentName[kTextBytes];
    FormatName(code, newName, sizeof newName);
    FormatName(BindingOf(a), currentName, sizeof currentName);
    // With no binding to give back, some devices skip the question: the answer is preset to yes
    // and the next UpdateMain makes the swap.
    if (!AsksWithoutBinding() && BindingOf(a) == kNoAction) {
        answerYes = true;
        captureState = kAnswerReady;
        return;
    }
    const std::int32_t otherRow = RowOfAction(b);
    char rowLabel[kTextBytes], otherLabel[kTextBytes];
    CopyBindingText(rowLabel, SettingsLabelText(LabelRow(captureRow)));
    CopyBindingText(otherLabel, otherRow >= 0 ? SettingsLabelText(LabelRow(otherRow)) : "");
    AskSwap(rowLabel, newName, otherLabel, currentName);
}

void CBindingConfigMenu::UpdateMain() {
    switch (captureState) {
    case kCaptureBeginning:
        // The colour belongs to a line object, not to a row, so the object now showing the
        // captured row has to be looked up. Polling starts one step later, in kWaiting.
        for (std::uint32_t i = 0; i < LineObjects(); ++i)
            if (lines[i].hasData && static_cast<std::int32_t>(lines[i].itemIndex) == captureRow)
                lines[i].SetColour(kCaptureColour);
        captureState = kWaiting;
        break;
    case kWaiting:
        // The list holds still while it waits.
        list.cursor = heldCursor;
        if (list.top != heldTop) {
            list.top = heldTop;
            list.LayoutLines(list.top);
        }
        StepCapture();
        break;
    case kAnswerReady:
        if (answerYes && pendingAction != kNoAction) {
            // Both the other action and the old code are read before the first Bind, which changes
            // what these lookups find. If action 3 has code 10 and takes code 20 from action 7,
            // action 7 receives 10.
            const std::uint8_t b = ActionWith(pendingCode);
            const std::uint8_t old = BindingOf(pendingAction);
            Bind(pendingAction, pendingCode);
            if (b != kNoAction) Bind(b, old);
        }
        messageWindow.textBox.Clear();
        messageWindow.Close();
        pendingAction = pendingCode = kNoAction;
        EndCapture();
        break;
    default: break;
    }
    // Sampled before the base class's update; OnCancel reads it and ignores a cancel while the
    // list scrolls.
    scrolling = list.IsScrolling();
    CSettingsMenu::UpdateMain();
    PassSeparatorRow(m_layout.separatorRow, m_layout.separatorRow);
    // Runs after the switch above, so a new or swapped binding shows its name in the same step.
    RefreshNames();
    messageWindow.Update();
    if (captureState == kQuestionOpen && yesNo.CUIWindow::HasInputFocus() && !yesNo.IsBusy()) yesNo.UpdateInput();
    yesNo.Update();
}

void CBindingConfigMenu::RefreshNames() {
    for (std::uint32_t row = 0; row < m_layout.boundRows; ++row) {
        FormatName(BindingOf(m_rowActions[row]), names[row], kTextBytes);
        // The plate keeps a pointer into names, so the buffer must stay a member and not become a
        // local.
        m_plates[row].text = names[row];
    }
}

void CBindingConfigMenu::DrawMain() {
    // The row highlight stops pulsing while the menu waits for an input.
    SetRowHighlightPulse(captureState != kWaiting);
    messageWindow.Draw();
    list.Draw();
    yesNo.Draw();
    heading.Queue();
    const float arrowX = placeRight ? 1046.0f : 936.0f;
    const float up[2] = {arrowX, 184.0f}, down[2] = {arrowX, 760.0f};
    DrawScrollArrows(up, down, static_cast<std::int32_t>(GetTopRow()), kBindingVisibleRows,
                     static_cast<std::int32_t>(m_layout.rows));
}

void CBindingConfigMenu::OnCancel() {
    if (scrolling) return;
    StoreMap();
    RequestClose();
    CMenuWindow::OnCancel();
}

const char* CBindingConfigMenu::GetItemText(const MenuValueRecord* record) {
    if (record == nullptr || record->value < 0 || record->value >= static_cast<std::int32_t>(m_layout.rows)) return "";
    const std::int32_t row = record->value;
    CopyBindingText(labels[row], SettingsLabelText(LabelRow(row)));
    if (row < static_cast<std::int32_t>(m_layout.boundRows)) FormatName(BindingOf(m_rowActions[row]), names[row], kTextBytes);
    // Each row has its own buffer, so this pointer stays usable while other rows' texts are
    // fetched; the next call for the same row rewrites it.
    return labels[row];
}

const char* CBindingConfigMenu::GetHelpText(const MenuValueRecord* record) {
    (void)record;
    return nullptr;
}

CListLinePlate* CBindingConfigMenu::PlateOfRow(std::int32_t row) {
    return row >= 0 && row < static_cast<std::int32_t>(m_layout.boundRows) ? &m_plates[row] : nullptr;
}
