/*
 * Drives the diary's main menu link, its help box and its load and delete panels, which are small
 * state machines stepped by Update. A window's notification only records the decision in its
 * panel; the next StepState consumes it, updates the panel or the result record and requests a
 * state, which the following Update enters. Yes/no answers come in through OnYesNo and count only
 * in the state that asked. The message, yes/no and main menu windows are borrowed through
 * SetDiaryFrameParts, and a missing one is skipped or counts as finished. Begin must come before
 * Update, and End detaches the notifications again.
 */
#include "game/ui/UiArithmetic.h"
#include "game/ui/flow/DiaryPanels.h"

#include "game/data/GameTextSet.h"
#include "game/data/SaveDataManager.h"
#include "game/data/TextLanguage.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/flow/DiarySlotSummary.h"
#include "game/ui/window/MenuWindow.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/CheckedFormat.h"
#include "source/system/FrameStep.h"

#include <cstring>

namespace {

// Borrowed pointers shared by all the helpers below; nothing here creates or frees the windows.
SDiaryFrameParts g_diaryParts;
// Set by CDiaryMenuLink::Reset and dropped by Clear, so the record must outlive the link's use of
// it.
DiaryFrameResult* g_diaryLinkResult = nullptr;

constexpr std::uint32_t kDiaryTextBytes = 1024;
constexpr std::uint32_t kDiaryNoPortrait = 0xFFFFFFFFu;
constexpr float kDiaryTalkWidth = 31.0f;
// The yes/no window's value for yes; OpenDiaryYesNo selects 1 to put the cursor on no.
constexpr std::int32_t kDiaryYes = 0;

void ShowDiaryRow(std::uint32_t row, bool wait) { ShowDiaryMessage(GetGameText(row), wait); }

// An already registered window is not opened twice. Without focus its present input focus is left
// as it is.
void OpenDiaryWindow(CPartWindow& window, bool focus) {
    if (!window.IsRegistered()) window.Open(true, false);
    if (focus) window.SetInputFocus(true);
}

// Focus goes first, even for a window no longer registered. A window may stay registered after
// this call, so callers that need it gone test IsRegistered again on later updates.
void CloseDiaryWindow(CPartWindow& window) {
    window.SetInputFocus(false);
    if (window.IsRegistered()) window.Open(false, false);
}

// The slot list opened for a purpose with the focus; the window's own placement of the
// cursor stands unless the result names a slot.
void OpenDiarySlotList(CUIDiarySlotWnd& window, std::int32_t purpose, const DiaryFrameResult* result) {
    window.Show(purpose);
    // The previous decision is wiped before the list gets the focus, or DecidedDiarySlot could
    // report it again.
    window.resultReady = false;
    window.ClearValueChanged();
    window.inputDone = false;
    if (!window.IsRegistered()) window.Open(true, false);
    window.SetInputFocus(true);
    // The unsigned cast lets one comparison refuse both ends: -1 becomes 4294967295 and fails just
    // as 11 does.
    if (result != nullptr && static_cast<std::uint32_t>(result->slot) <= 10u) window.PlaceCursorOnSlot(result->slot);
}

void CloseDiarySlotList(CUIDiarySlotWnd& window) {
    CloseDiaryWindow(window);
    window.Hide();
}

// A slot counts as filled when its hero id is 0 to 99; a negative id turns into a huge unsigned
// value and counts as empty. The slot must already be checked to lie in 0 to 10.
bool DiarySlotHoldsDiary(std::int32_t slot) {
    DiarySlotSummary summary;
    GetDiarySlotSummary(&summary, static_cast<std::uint32_t>(slot));
    return static_cast<std::uint32_t>(summary.heroId) <= 99u;
}

void DiaryCloseCurrentSlot() {
    if (CSaveDataManager* saves = CSaveDataManager::GetInstance()) saves->CloseCurrentSlot();
}

} // namespace

void CloseDiaryMainMenu() {
    if (CMenuWindow* menu = g_diaryParts.mainMenu) CloseDiaryWindow(*menu);
}

void ShowDiaryMainMenu() {
    if (CMenuWindow* menu = g_diaryParts.mainMenu) {
        if (!menu->IsRegistered()) menu->Open(true, false);
        // Focus is taken away even when the menu was already open, because the panel's list in
        // front of it takes the input.
        menu->SetInputFocus(false);
    }
}

void OpenDiaryYesNo(bool cursorOnNo) {
    CUITalkYesNoWnd* yesNo = g_diaryParts.yesNo;
    if (yesNo == nullptr) return;
    if (!yesNo->CUIWindow::IsRegistered()) yesNo->CUIOperateWnd::Open(true, false);
    // The old answer is cleared before the cursor is placed and the focus given, so it cannot pass
    // for a new one.
    yesNo->resultReady = false;
    yesNo->result = -1;
    yesNo->SelectValue(cursorOnNo ? 1 : 0);
    yesNo->CUIWindow::SetInputFocus(true);
}

void CloseDiaryYesNo() {
    CUITalkYesNoWnd* yesNo = g_diaryParts.yesNo;
    if (yesNo == nullptr) return;
    yesNo->CUIWindow::SetInputFocus(false);
    if (yesNo->CUIWindow::IsRegistered()) yesNo->CUIOperateWnd::Open(false, false);
}

// The structure is copied, so the caller's own may go away, but the windows it points to must live
// until other parts or null are set.
void SetDiaryFrameParts(const SDiaryFrameParts* parts) { g_diaryParts = parts != nullptr ? *parts : SDiaryFrameParts{}; }
const SDiaryFrameParts& GetDiaryFrameParts() { return g_diaryParts; }

// Slots count from 0 and are shown from 1, so slot 2 reads as 3. Only the delete question takes
// the name and level; for the other row both are ignored.
void FormatDiarySlotMessage(char* out, std::uint32_t capacity, std::uint32_t row, std::int32_t slot, const char* name,
                            std::int32_t level) {
    if (out == nullptr || capacity == 0) return;
    out[0] = '\0';
    const char* format = GetGameText(row);
    const bool asks = row == kDiaryDeleteAskRow;
    if (name == nullptr) name = "";
    if (!IsLatinScriptLanguage()) {
        // A row whose conversions do not take these values is shown as it stands.
        const std::uint32_t written =
            asks ? FormatGameText(out, capacity, format, {FormatArg::Int(slot + 1), FormatArg::Text(name), FormatArg::Int(level)})
                 : FormatGameText(out, capacity, format, {FormatArg::Int(slot + 1)});
        // Nothing written from a non-empty row means the values did not fit it. Passing the row as
        // the argument of %s keeps its own percent signs from being read as conversions.
        if (written == 0 && format[0] != '\0') FormatGameText(out, capacity, "%s", {FormatArg::Text(format)});
        return;
    }
    // The row is copied unformatted first, because the tags are then expanded in place inside out.
    FormatGameText(out, capacity, "%s", {FormatArg::Text(format)});
    TagParams params;
    params.Clear();
    // The indexes are the tag numbers used in the text: 1 the slot number, 2 the name, 3 the
    // level.
    params.counts[1] = slot + 1;
    if (asks) {
        params.texts[2] = name;
        params.counts[3] = level;
    }
    // Without a drawer out keeps the row with its tags unexpanded.
    if (CTextDrawer* drawer = CTextDrawer::Get()) {
        drawer->ResetTagState();
        drawer->PreprocessTags(out, capacity, &params);
    }
}

void ShowDiaryMessage(const char* text, bool wait) {
    CTalkWindow* window = g_diaryParts.message;
    if (window == nullptr) return;
    window->ShowMessage(-1, text != nullptr ? text : "", wait ? 1 : 0, 1, 0, kDiaryNoPortrait, 0, 0, 1.0f, 0,
                        kDiaryTalkWidth, 0, 0);
}

bool IsDiaryMessageShown() {
    const CTalkWindow* window = g_diaryParts.message;
    // A missing window counts as shown, so a state waiting for the text moves on instead of
    // hanging.
    return window == nullptr || window->textBox.pageDone != 0;
}

bool IsDiaryMessageConfirmed() {
    const CTalkWindow* window = g_diaryParts.message;
    return window == nullptr || window->textBox.advanced != 0;
}

void CloseDiaryMessage() {
    CTalkWindow* window = g_diaryParts.message;
    if (window == nullptr) return;
    // The text is cleared in every window state, while Close is called only in the three states
    // listed.
    window->textBox.Clear();
    if (window->state == CTalkWindow::kOpening || window->state == CTalkWindow::kShown ||
        window->state == CTalkWindow::kClosing)
        window->Close();
}

std::int32_t DecidedDiarySlot(const CUIDiarySlotWnd& window) {
    // A decision needs both flags: a ready result without a changed value is a cancel and gives
    // -1.
    if (!window.resultReady || !window.valueChanged) return -1;
    // The extra-slot plate is tested before the rows, since it overrides whatever slot the list
    // itself would report.
    if (window.m_onSlot10 != 0) return CUIDiarySlotWnd::kExtraSlot;
    return window.GetDecidedSlot();
}

// --- the link ---------------------------------------------------------------------------

DiaryFrameResult* GetDiaryLinkResult() { return g_diaryLinkResult; }

// Only binds the menu and the record; the menu appears with Open.
void CDiaryMenuLink::Reset(CMenuWindow* menu, DiaryFrameResult* result) {
    m_menu = menu;
    m_done = 0;
    g_diaryLinkResult = result;
}

void CDiaryMenuLink::Clear() {
    g_diaryLinkResult = nullptr;
    m_menu = nullptr;
    m_done = 0;
}

void CDiaryMenuLink::Open() {
    m_done = 0;
    if (m_menu == nullptr) return;
    // The decision flags are cleared, but the record keeps its old menuChoice. Update does not
    // look at it until resultReady is set again.
    m_menu->resultReady = false;
    m_menu->ClearValueChanged();
    m_menu->inputDone = false;
    if (!m_menu->IsRegistered()) m_menu->Open(true, false);
    m_menu->SetInputFocus(true);
}

// A choice of 0 or more finishes the link at once with the menu still open. A cancel first closes
// the menu over as many updates as it stays registered, and only then sets done.
void CDiaryMenuLink::Update() {
    if (m_menu == nullptr || m_done != 0 || !m_menu->resultReady) return;
    const std::int32_t choice = g_diaryLinkResult != nullptr ? g_diaryLinkResult->menuChoice : -1;
    if (choice >= 0) {
        m_done = 1;
        return;
    }
    // A cancelled menu goes away before the frame acts on it.
    if (m_menu->IsRegistered()) {
        CloseDiaryWindow(*m_menu);
        return;
    }
    m_done = 1;
}

void CDiaryMenuLink::OnMenuDecide(std::int32_t value) {
    // The choice is stored before the menu is marked ready, so Update never pairs the ready flag
    // with an older choice.
    if (g_diaryLinkResult != nullptr) g_diaryLinkResult->menuChoice = value;
    if (m_menu != nullptr) m_menu->resultReady = true;
}

// With closeMenu false the menu only loses the focus and can stay visible.
void CDiaryMenuLink::Close(bool closeMenu) {
    if (m_menu == nullptr) return;
    m_menu->SetInputFocus(false);
    if (closeMenu && m_menu->IsRegistered()) m_menu->Open(false, false);
}

// --- the help panel ---------------------------------------------------------------------

void CDiaryHelpPanel::Place(float x, float y, float width, float height) {
    pos[0] = x;
    pos[1] = y;
    size[0] = width;
    size[1] = height;
}

void CDiaryHelpPanel::Setup() {
    float extent[2] = {0.0f, 0.0f};
    if (CTextDrawer* drawer = CTextDrawer::Get()) {
        const float glyph[2] = {28.0f, 28.0f};
        drawer->Measure(GetGameText(kDiaryHelpRow), glyph, 12.0f, extent, 800.0f);
    }
    // The 120 is the margin above and below the text together: a text 600 high gives a box 720
    // high. Without a drawer the extent stays 0 and the box is 120 high.
    const float height = extent[1] + 120.0f;
    const float top = Ui::CentreY(height);
    // A box too tall to centre would start above the screen, so its top is held at 0.
    Place(480.0f, top > 0.0f ? top : 0.0f, kWidth, height);
}

void CDiaryHelpPanel::Draw() {
    const bool latin = IsLatinScriptLanguage();
    // The other scripts have a fixed layout, so this replaces whatever Setup or Place set before.
    if (!latin) Place(480.0f, 212.0f, kWidth, 640.0f);
    frame.SetFrame(pos, size, 42, 2, 1.0f);
    QueueBlock(frame);
    STextStyle style;
    style.size[0] = style.size[1] = 28.0f;
    style.colour = 14;
    style.outline = 15;
    style.align = 1;
    const float centre = pos[0] + size[0] / 2.0f;
    std::uint32_t count = 0;
    if (latin) {
        style.lineGap = 12.0f;
        style.wrapWidth = 800.0f;
        // The 60 is half of the 120 added in Setup, which leaves equal margins over and under the
        // measured text.
        const CPrimSprt* glyphs = LayoutPooledText(&count, GetGameText(kDiaryHelpRow), centre, pos[1] + 60.0f, style, false, 0.0f);
        QueueSprites(glyphs, count);
        return;
    }
    // Rows 3055, 3056, a gap, 3057..3062, a gap, 3063..3066; 0 is a gap.
    static constexpr std::uint32_t kRows[14] = {3055, 3056, 0, 3057, 3058, 3059, 3060, 3061, 3062, 0, 3063, 3064, 3065, 3066};
    for (std::uint32_t i = 0; i < 14; ++i) {
        if (kRows[i] == 0) continue;
        // Gaps still use up an index, so they leave an empty line of 40. With the box at 212, row
        // 3057 has index 3 and stands at 212 + 48 + 120 = 380.
        const CPrimSprt* glyphs =
            LayoutPooledText(&count, GetGameText(kRows[i]), centre, pos[1] + 48.0f + 40.0f * static_cast<float>(i), style, false, 0.0f);
        QueueSprites(glyphs, count);
    }
}

// --- the load panel ---------------------------------------------------------------------

void CDiaryLoadPanel::Begin(DiaryFrameResult* result) {
    m_result = result;
    m_chosenSlot = -1;
    m_spare[0] = m_spare[1] = -1;
    m_chosenType = -1;
    m_finished = 0;
    m_slotDecided = 0;
    m_typeDecided = 0;
    // Equal states of -1 keep Update idle until Enter requests the list.
    m_state = m_requestedState = -1;
    slotWindow.Initialize();
    continueType.Initialize();
    slotWindow.SetNotify(this, OnSlotDecided);
    continueType.SetNotify(this, OnContinueTypeDecided);
}

void CDiaryLoadPanel::End() {
    // Notifications are detached before the windows are closed and terminated, so none can reach
    // the panel during the teardown.
    slotWindow.SetNotify(nullptr, nullptr);
    continueType.SetNotify(nullptr, nullptr);
    if (slotWindow.IsRegistered()) slotWindow.Open(false, true);
    if (continueType.IsRegistered()) continueType.Open(false, true);
    slotWindow.Terminate();
    continueType.Terminate();
    m_result = nullptr;
}

void CDiaryLoadPanel::Enter() {
    m_finished = 0;
    m_slotDecided = 0;
    // The list opens at the next Update because m_state is -1 by now: Begin, Leave and Finish each
    // leave it so. If it were still 0, no change would be seen and EnterState would not run.
    m_requestedState = 0;
}

void CDiaryLoadPanel::Leave() {
    CloseDiaryMessage();
    m_state = m_requestedState = -1;
}

// Only records the slot; loading waits for StepState. Notifications outside the list state are
// dropped, and context must be the panel given to SetNotify.
void CDiaryLoadPanel::OnSlotDecided(void* context) {
    CDiaryLoadPanel* panel = static_cast<CDiaryLoadPanel*>(context);
    if (panel == nullptr || panel->m_state != 0) return;
    panel->m_chosenSlot = DecidedDiarySlot(panel->slotWindow);
    panel->m_slotDecided = 1;
}

void CDiaryLoadPanel::OnContinueTypeDecided(void* context) {
    CDiaryLoadPanel* panel = static_cast<CDiaryLoadPanel*>(context);
    if (panel == nullptr || panel->m_state != 1) return;
    // A cancel leaves the value unchanged and gives -1, which StepState turns into a return to the
    // list.
    panel->m_chosenType = panel->continueType.valueChanged ? static_cast<std::int32_t>(panel->continueType.chosen) : -1;
    panel->m_typeDecided = 1;
}

// A state requested during StepState is entered at the next Update, so each state is stepped at
// least once before it is left.
void CDiaryLoadPanel::Update() {
    if (m_requestedState != m_state) {
        LeaveState(m_state, m_requestedState);
        m_state = m_requestedState;
        EnterState(m_state);
    }
    StepState();
}

void CDiaryLoadPanel::LeaveState(std::int32_t state, std::int32_t next) {
    // The list stays up behind the type menu (0 to 1) and after a no (5 to 1). Leaving the list or
    // the question for any other state closes it together with the main menu.
    if ((state == 0 || state == 5) && next != 1) {
        CloseDiarySlotList(slotWindow);
        CloseDiaryMainMenu();
    }
}

void CDiaryLoadPanel::EnterState(std::int32_t state) {
    switch (state) {
    case 0:
        // Coming back from the type menu, the slot loaded by the earlier choice is still current,
        // so it is closed before the list is shown.
        DiaryCloseCurrentSlot();
        m_slotDecided = 0;
        m_chosenSlot = -1;
        OpenDiarySlotList(slotWindow, CUIDiarySlotWnd::kContinue, m_result);
        ShowDiaryMainMenu();
        ShowDiaryRow(kDiaryLoadListRow, false);
        break;
    case 1: {
        // The type menu is placed at the row the cursor stands on, and the list gives up the focus
        // to it while staying visible.
        float x = 0.0f, y = 0.0f;
        slotWindow.GetCursorRowPosition(&x, &y);
        slotWindow.SetInputFocus(false);
        m_typeDecided = 0;
        m_chosenType = -1;
        continueType.chosen = CMenuDiaryContinueType::kNone;
        continueType.SetPosition(x, y);
        continueType.resultReady = false;
        continueType.ClearValueChanged();
        continueType.inputDone = false;
        OpenDiaryWindow(continueType, true);
        break;
    }
    // States 2 and 3 wait for the player's confirmation. State 4 only waits for its text to be
    // out, since the yes/no window of state 5 takes the answer.
    case 2: ShowDiaryRow(kDiaryStartOverRow1, true); break;
    case 3: ShowDiaryRow(kDiaryStartOverRow2, true); break;
    case 4: ShowDiaryRow(kDiaryStartOverAskRow, false); break;
    case 5: OpenDiaryYesNo(true); break;
    default: break;
    }
}

void CDiaryLoadPanel::ContinueAdventure() {
    if (m_result != nullptr) {
        // Only continuing asks for a flow; starting over sets handOver instead and leaves
        // requestedFlow as it was.
        m_result->requestedFlow = 4;
        m_result->handOver = 0;
    }
    Finish();
}

void CDiaryLoadPanel::Finish() {
    // The frame steps a finished panel no more, so the state is left at once.
    LeaveState(m_state, -1);
    m_finished = 1;
    // With both states at -1, late notifications and yes/no answers fail their state checks and
    // change nothing.
    m_state = m_requestedState = -1;
}

void CDiaryLoadPanel::StepState() {
    switch (m_state) {
    case 0: {
        if (m_slotDecided == 0) return;
        m_slotDecided = 0;
        const std::int32_t slot = m_chosenSlot;
        // A cancel is written too, so the record's slot becomes -1 and no longer names an earlier
        // choice.
        if (m_result != nullptr) {
            m_result->slot = slot;
            m_result->handOver = 0;
        }
        if (static_cast<std::uint32_t>(slot) > 10u) {
            Finish();
            return;
        }
        if (CSaveDataManager* saves = CSaveDataManager::GetInstance()) saves->LoadSlot(static_cast<std::uint32_t>(slot), true);
        DiarySlotSummary summary;
        GetDiarySlotSummary(&summary, static_cast<std::uint32_t>(slot));
        // Hero id 11 selects 1 and every other id 0.
        if (CTextDrawer* drawer = CTextDrawer::Get()) drawer->SetProtagonistNames(summary.heroId == 11 ? 1 : 0);
        // Slot 10, the extra slot, continues straight away even if its summary has startOver set;
        // only slots 0 to 9 can lead to the type menu.
        if (slot <= 9 && summary.startOver != 0) m_requestedState = 1;
        else ContinueAdventure();
        return;
    }
    case 1:
        if (m_typeDecided == 0) return;
        // m_typeDecided stays set while the menu is closing, so this branch repeats each update
        // and the choice is acted on once the menu is gone.
        if (continueType.IsRegistered()) {
            CloseDiaryWindow(continueType);
            return;
        }
        m_typeDecided = 0;
        if (m_chosenType == 0) {
            ContinueAdventure();
        } else if (m_chosenType == 1) {
            m_requestedState = 2;
        } else {
            m_finished = 0;
            m_requestedState = 0;
        }
        return;
    case 2:
    case 3:
        // Each confirmation moves one state on: 2 to 3, then 3 to 4.
        if (IsDiaryMessageConfirmed()) m_requestedState = m_state + 1;
        return;
    case 4:
        if (IsDiaryMessageShown()) m_requestedState = 5;
        return;
    default: return;
    }
}

void CDiaryLoadPanel::OnYesNo(std::int32_t answer) {
    if (m_state != 5) return;
    CloseDiaryYesNo();
    if (answer == kDiaryYes) {
        // A yes keeps the slot already in the record and marks it for starting over. A no returns
        // to the type menu, not to the list.
        if (m_result != nullptr) m_result->handOver = 1;
        Finish();
    } else {
        m_requestedState = 1;
    }
}

// --- the delete panel -------------------------------------------------------------------

void CDiaryDeletePanel::Begin(DiaryFrameResult* result) {
    m_result = result;
    m_chosenSlot = -1;
    m_state = -1;
    m_steps = 0;
    m_slotToDelete = -1;
    m_extraSlot = 0;
    m_done = 0;
    m_slotDecided = 0;
    // Unlike the load panel, this one requests its list here, so its first Update opens it even
    // without a call to Enter.
    m_requestedState = 0;
    slotWindow.Initialize();
    slotWindow.SetNotify(this, OnSlotDecided);
}

void CDiaryDeletePanel::End() {
    slotWindow.SetNotify(nullptr, nullptr);
    if (slotWindow.IsRegistered()) slotWindow.Open(false, true);
    slotWindow.Terminate();
    m_result = nullptr;
}

void CDiaryDeletePanel::Enter() {
    m_slotToDelete = -1;
    m_done = 0;
    m_slotDecided = 0;
    // Resetting m_state to -1 makes the request for 0 count as a change, so the list is set up
    // afresh whatever state the panel was left in.
    m_state = -1;
    m_requestedState = 0;
}

void CDiaryDeletePanel::Leave() { CloseDiaryMessage(); }

void CDiaryDeletePanel::OnSlotDecided(void* context) {
    CDiaryDeletePanel* panel = static_cast<CDiaryDeletePanel*>(context);
    // As in the load panel, a decision counts only while the list is the current state.
    if (panel == nullptr || panel->m_state != 0) return;
    panel->m_chosenSlot = DecidedDiarySlot(panel->slotWindow);
    panel->m_slotDecided = 1;
}

void CDiaryDeletePanel::Update() {
    if (m_requestedState != m_state) {
        m_state = m_requestedState;
        m_steps = 0;
        EnterState(m_state);
    }
    StepState();
    m_steps += GetFrameStep();
}

void CDiaryDeletePanel::EnterState(std::int32_t state) {
    char text[kDiaryTextBytes];
    switch (state) {
    case 0:
        DiaryCloseCurrentSlot();
        m_slotDecided = 0;
        m_chosenSlot = -1;
        // No record is passed, so the cursor stays where the window places it.
        OpenDiarySlotList(slotWindow, CUIDiarySlotWnd::kLoad, nullptr);
        ShowDiaryMainMenu();
        ShowDiaryRow(kDiaryDeleteListRow, false);
        break;
    case 1:
        // The list stays visible behind the question but must not take the input meant for the
        // answer.
        slotWindow.SetInputFocus(false);
        // The extra slot has its own fixed row, so no number, name or level is formatted for it.
        if (m_extraSlot != 0) {
            ShowDiaryRow(kDiaryDeleteExtraAskRow, false);
        } else {
            DiarySlotSummary summary;
            GetDiarySlotSummary(&summary, static_cast<std::uint32_t>(m_slotToDelete));
            FormatDiarySlotMessage(text, sizeof text, kDiaryDeleteAskRow, m_slotToDelete, summary.name, summary.level);
            ShowDiaryMessage(text, false);
        }
        break;
    case 2: OpenDiaryYesNo(true); break;
    case 3:
        if (m_extraSlot != 0) {
            ShowDiaryRow(kDiaryDeletedExtraRow, true);
        } else {
            // Only the number is needed here, so the name and level are passed empty and no
            // summary is read.
            FormatDiarySlotMessage(text, sizeof text, kDiaryDeletedRow, m_slotToDelete, nullptr, 0);
            ShowDiaryMessage(text, true);
        }
        break;
    default: break;
    }
}

void CDiaryDeletePanel::StepState() {
    switch (m_state) {
    case 0: {
        if (m_slotDecided == 0) return;
        m_slotDecided = 0;
        const std::int32_t slot = m_chosenSlot;
        // The range is tested before the summary is read. An empty slot matches neither branch:
        // the decision is dropped and the state stays 0. A cancel closes the list and ends the
        // panel through state 4.
        if (static_cast<std::uint32_t>(slot) <= 10u && DiarySlotHoldsDiary(slot)) {
            m_slotToDelete = slot;
            m_extraSlot = slot == CUIDiarySlotWnd::kExtraSlot ? 1 : 0;
            m_requestedState = 1;
        } else if (static_cast<std::uint32_t>(slot) > 10u) {
            CloseDiarySlotList(slotWindow);
            m_requestedState = 4;
        }
        return;
    }
    // The yes/no window opens once the question is fully shown. State 2 has no step of its own and
    // waits for OnYesNo.
    case 1:
        if (IsDiaryMessageShown()) m_requestedState = 2;
        return;
    case 3:
        // The list closes only after the player confirms the deletion message.
        if (IsDiaryMessageConfirmed()) {
            CloseDiarySlotList(slotWindow);
            m_requestedState = 4;
        }
        return;
    case 4:
        // Done is set one update after the request for state 4, and the request for -1 then leaves
        // the panel idle until Enter.
        m_done = 1;
        m_requestedState = -1;
        return;
    default: return;
    }
}

void CDiaryDeletePanel::OnYesNo(std::int32_t answer) {
    // Answers outside the question state are ignored, so a deletion cannot start without a slot
    // having been chosen and asked about.
    if (m_state != 2) return;
    CloseDiaryYesNo();
    if (answer != kDiaryYes) {
        // A no goes back to the list before any slot is loaded or reset.
        m_requestedState = 0;
        return;
    }
    // The cleared diary lives in memory only; the file follows with the next save.
    if (CSaveDataManager* saves = CSaveDataManager::GetInstance();
        saves != nullptr && saves->LoadSlot(static_cast<std::uint32_t>(m_slotToDelete), false)) {
        // LoadSlot has just made the chosen slot current, so this resets that slot's data and no
        // other.
        if (CGameSaveData* data = saves->GetCurrent()) data->Reset();
        // The extra slot is saved by its own call; the numbered one takes slots 0 to 9.
        if (m_extraSlot != 0) saves->SaveExtraSlot();
        else saves->SaveSlot(static_cast<std::uint32_t>(m_slotToDelete));
        // Closed only after saving, so the emptied slot does not stay current.
        saves->CloseCurrentSlot();
    }
    m_requestedState = 3;
}
