/*
 * Runs the diary screen as one frame with two nested state machines: phases for loading, running
 * and finishing, and inside the running phase a mode for each menu or panel. OnBegin sets up the
 * shared pools, windows and panels and queues the sheet loading; Update waits for that, then
 * either switches to a requested mode or runs the current one. The panels share the caller's
 * result record, and its slot decides the frame's end state. OnEnd stops the loader first, then
 * takes down the windows and whatever shared services the diary created itself.
 */
#include "game/app/AdventureDiaryFrame.h"

#include "game/battle/scene/CampOnline.h"
#include "game/data/GameTextSet.h"
#include "game/data/TextLanguage.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/Main.h"
#include "game/sound/BGMPlay.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/flow/LoadingDisplay.h"
#include "game/ui/flow/NameChecker.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "game/ui/menu/AdventureDiaryMenu.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/ScreenFade.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/window/MenuValuePool.h"
#include "game/ui/window/TextSteps.h"
#include "sound/MusicRequests.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"

#include <new>

namespace {

// Refers to the frame without owning it; set in OnBegin and cleared in OnEnd or the destructor,
// whichever comes first.
CAdventureDiaryFrame* g_runningDiary = nullptr;
// Whether the loading display existed before the diary made one.
bool g_diaryOwnsLoadingDisplay = false;

// Without a fade object nothing remains, so code waiting for a fade goes straight on instead of
// hanging.
float DiaryFadeRemaining() {
    const CScreenFade* fade = GetScreenFade();
    return fade != nullptr ? fade->GetRemainingA() : 0.0f;
}

void DiaryStartFade(std::uint32_t direction) {
    if (CScreenFade* fade = GetScreenFade()) fade->StartFade(direction, CAdventureDiaryFrame::kFadeSeconds, CScreenFade::kBlackPreset);
}

// A missing row becomes an empty string, so callers can measure and lay out the text without a
// null check.
const char* DiaryGameText(std::uint32_t row) {
    const char* text = GameTextSet().GetGameText(row);
    return text != nullptr ? text : "";
}

// The settings menus' way back to the main menu: their confirm row.
constexpr std::int32_t kGraphicsReturnRow = 16, kKeysReturnRow = 26, kMouseReturnRow = 18;

} // namespace

// Runs through the background scheduler, or directly from Update when the request was lost. Its
// address also serves as the key by which the request is found and removed.
void LoadDiaryResources() {
    LoadCandidateSheet();
    LoadMemberPictureSheet();
    LoadNameCheckerLists();
}

CAdventureDiaryFrame::CAdventureDiaryFrame(DiaryFrameResult* result) : m_result(result) {}

CAdventureDiaryFrame::~CAdventureDiaryFrame() {
    // Nothing may reach a frame that is going away.
    if (g_runningDiary == this) g_runningDiary = nullptr;
    // OnEnd normally deletes the menu and nulls the pointer; this covers a frame destroyed with
    // its menu still in place.
    if (mainMenu != nullptr) {
        mainMenu->Terminate();
        delete mainMenu;
        mainMenu = nullptr;
    }
}

CAdventureDiaryFrame* CAdventureDiaryFrame::GetRunning() { return g_runningDiary; }

std::int32_t CAdventureDiaryFrame::ResultOfRecord() const {
    // Slots 0 to 10 count as a finished choice. A null record, -1 or 11 gives 2.
    return m_result != nullptr && m_result->slot >= 0 && m_result->slot < 11 ? kFinished : 2;
}

void CAdventureDiaryFrame::OnBegin() {
    g_runningDiary = this;
    // While it is set the second view is on (and the render manager hands it over).
    CMain::Instance()->SetScreenFlags(CMain::Instance()->GetScreenFlags() | CMain::kDiaryScreenFlag);
    ResetFreeWindows(false, true);
    // -1 means nothing chosen yet, so a slot left by an earlier run cannot pass for this run's
    // result. handOver is not reset here.
    if (m_result != nullptr) {
        m_result->menuChoice = -1;
        m_result->slot = -1;
    }
    m_phase = kPhaseLoading;
    m_mode = -1;
    // Equal modes mean no switch is pending; the first one comes when Update requests the main
    // menu after loading.
    m_requestedMode = -1;
    SetListElementPool(kListElements, m_listElements);
    // The pool is created only if nobody has one, and the flag is set only if creation succeeded,
    // so OnEnd destroys just the diary's own pool.
    m_ownsValuePool = GetMenuValuePoolCapacity() == 0 && CreateMenuValuePool(kMenuValues);
    CUINameChecker::Create();
    // True means that no display existed and the diary creates one, which OnEnd must then destroy.
    // A display that was already there is left alone.
    g_diaryOwnsLoadingDisplay = CUILoadingDisp::Get() == nullptr;
    if (g_diaryOwnsLoadingDisplay) CreateLoadingDisplay();

    // Allocation may yield null, which is why later uses in this class check mainMenu first.
    mainMenu = new (std::nothrow) CMenuAdventureDiary;
    if (mainMenu != nullptr) {
        mainMenu->Initialize();
        mainMenu->SetDecideCallback(this, OnMainMenuDecide);
        mainMenu->SetCancelCallback(this, OnMainMenuCancel);
    }
    messageWindow.Reset();
    yesNo.Initialize();
    // The answers stand over the message window that asks the question.
    yesNo.layer = 1;
    // The callback receives this frame as a raw pointer, so OnEnd has to detach it before the
    // frame goes away.
    yesNo.SetNotify(this, OnYesNo);
    menuLink.Reset(mainMenu, m_result);
    const SDiaryFrameParts parts{&messageWindow, &yesNo, mainMenu};
    // The shared message and question helpers work on these windows; OnEnd withdraws them with a
    // null pointer once the windows are terminated.
    SetDiaryFrameParts(&parts);
    loadPanel.Begin(m_result);
    deletePanel.Begin(m_result);
    newPanel.Begin(this);
    for (bool& active : settingsActive) active = true;
    graphicMenu.Initialize();
    keyMenu.Initialize();
    mouseMenu.Initialize();
    if (IsLatinScriptLanguage()) helpPanel.Setup();
    else helpPanel.Place(480.0f, 212.0f, CDiaryHelpPanel::kWidth, 640.0f);
    // Loading goes on while the frame is already updating. Update polls for this function's
    // request and shows nothing until it is done.
    CBackReadScheduler::AddRequest(&LoadDiaryResources, nullptr, 32);
    RequestBGM(kMusic, kMusicVolume, true, false, false, nullptr);
}

void CAdventureDiaryFrame::OnEnd() {
    // The frame can end while its sheets are still loading. The loader must have stopped before
    // they are released below, or it could go on filling resources that are being torn down.
    if (CBackReadScheduler::IsActive()) {
        CBackReadScheduler::CancelAll();
        (void)CBackReadScheduler::WaitFinished(true);
    }
    CBackReadScheduler::RemoveRequest(&LoadDiaryResources);
    menuLink.Clear();
    loadPanel.End();
    deletePanel.End();
    newPanel.End();
    for (CSettingsMenu* menu : {static_cast<CSettingsMenu*>(&graphicMenu), static_cast<CSettingsMenu*>(&keyMenu),
                                static_cast<CSettingsMenu*>(&mouseMenu)}) {
        // A menu still registered is closed before Terminate, whichever mode the frame ended in.
        if (menu->IsRegistered()) menu->Open(false, true);
        menu->Terminate();
    }
    // Detached first so that closing the window cannot call back into panels that have already
    // ended.
    yesNo.SetNotify(nullptr, nullptr);
    // The qualified names pick these base class versions directly, bypassing any override in the
    // window's own class.
    if (yesNo.CUIWindow::IsRegistered()) yesNo.CUIOperateWnd::Open(false, true);
    yesNo.Terminate();
    if (mainMenu != nullptr) {
        if (mainMenu->IsRegistered()) mainMenu->Open(false, true);
        mainMenu->Terminate();
        delete mainMenu;
        // Cleared so that the destructor does not terminate and delete the menu a second time.
        mainMenu = nullptr;
    }
    SetDiaryFrameParts(nullptr);
    if (CUINameChecker* checker = CUINameChecker::Get()) checker->Clear();
    ReleaseCandidateSheet();
    ReleaseMemberPictureSheet();
    if (g_diaryOwnsLoadingDisplay) DestroyLoadingDisplay();
    g_diaryOwnsLoadingDisplay = false;
    CUINameChecker::Destroy();
    if (m_ownsValuePool) DestroyMenuValuePool();
    m_ownsValuePool = false;
    ClearListElementPool();
    if (g_runningDiary == this) g_runningDiary = nullptr;
    // Clears the diary's bit alone; flags set by others stay.
    CMain::Instance()->SetScreenFlags(CMain::Instance()->GetScreenFlags() & ~CMain::kDiaryScreenFlag);
}

void CAdventureDiaryFrame::OnMainMenuDecide(void* context, std::int32_t value) {
    CAdventureDiaryFrame* frame = static_cast<CAdventureDiaryFrame*>(context);
    // A decision that arrives after the mode has changed is dropped, so the main menu cannot act
    // behind another panel.
    if (frame != nullptr && frame->m_mode == kMenu) frame->menuLink.OnMenuDecide(value);
}

// Cancel takes the same path as a decision; the value passed along is what tells them apart.
void CAdventureDiaryFrame::OnMainMenuCancel(void* context, std::int32_t value) { OnMainMenuDecide(context, value); }

// One question window serves three panels, so the current mode decides who gets the answer. In any
// other mode it is ignored.
void CAdventureDiaryFrame::OnYesNo(void* context) {
    CAdventureDiaryFrame* frame = static_cast<CAdventureDiaryFrame*>(context);
    if (frame == nullptr) return;
    const std::int32_t answer = frame->yesNo.result;
    switch (frame->m_mode) {
    case kLoad: frame->loadPanel.OnYesNo(answer); break;
    case kDelete: frame->deletePanel.OnYesNo(answer); break;
    case kNewDiary:
        // The panel has no way to close the window itself: the answer closes it.
        CloseDiaryYesNo();
        // The load and delete panels get the raw answer; this one gets a bool, true for answer 0.
        frame->newPanel.OnYesNo(answer == 0);
        break;
    default: break;
    }
}

bool CAdventureDiaryFrame::IsFinished() { return m_phase == kPhaseDone || GetEndState() != CFrame::kRunning; }

void CAdventureDiaryFrame::Update() {
    switch (m_phase) {
    case kPhaseLoading:
        if (CBackReadScheduler::HasRequest(&LoadDiaryResources)) {
            // Still loading: nothing else runs in this phase, so no menu is opened before its
            // sheets are there.
            if (!CBackReadScheduler::IsRequestInState(&LoadDiaryResources, CBackReadScheduler::kFinished)) return;
            CBackReadScheduler::RemoveRequest(&LoadDiaryResources);
        } else if (DiarySheet == nullptr) {
            // A request the full queue dropped is read here instead of waiting for ever.
            LoadDiaryResources();
        }
        DiaryStartFade(CScreenFade::kFadeIn);
        // Only requested here. The next Update sees that it differs from m_mode and opens the menu
        // through ChangeMode.
        m_requestedMode = kMenu;
        m_phase = kPhaseRunning;
        // The menu's timers start here, on the loading thread's pace: a script waits for
        // this line to see the menu at a given frame of its own.
        LogPrintf(GetLog(), "Adventure Diary : shown\n");
        return;
    case 1:
    case kPhaseRunning:
        messageWindow.Update();
        // A switch takes up a whole Update, so a mode first runs on the step after it was entered,
        // and the input that caused the switch is not handled again by the new mode in the same
        // step.
        if (m_requestedMode != m_mode) {
            ChangeMode();
            return;
        }
        RunMode();
        return;
    case kPhaseFinishing:
        // Finishing takes one Update of its own; the record is turned into the end state here,
        // after the last mode has written to it.
        m_phase = kPhaseDone;
        SetEndState(ResultOfRecord());
        return;
    default: return;
    }
}

void CAdventureDiaryFrame::ChangeMode() {
    LeaveMode(m_mode);
    // Assigned between the two calls, so a callback fired while leaving still sees the old mode
    // and one fired while entering sees the new one.
    m_mode = m_requestedMode;
    EnterMode(m_mode);
}

// Modes without a case, such as help, have no window to close.
void CAdventureDiaryFrame::LeaveMode(std::int32_t mode) {
    switch (mode) {
    case kMenu: menuLink.Close(false); break;
    case kLoad: loadPanel.Leave(); break;
    case kDelete: deletePanel.Leave(); break;
    case kNewDiary: newPanel.Leave(); break;
    case kGraphics: graphicMenu.Close(); break;
    case kKeys:
        // The question window goes before the menu it belongs to, so it cannot stay behind on the
        // next screen.
        keyMenu.CloseQuestion();
        keyMenu.Close();
        break;
    case kMouse:
        mouseMenu.CloseQuestion();
        mouseMenu.Close();
        break;
    default: break;
    }
}

void CAdventureDiaryFrame::EnterMode(std::int32_t mode) {
    switch (mode) {
    case kMenu: menuLink.Open(); break;
    case kLoad: loadPanel.Enter(); break;
    case kDelete: deletePanel.Enter(); break;
    case kNewDiary: {
        // With a hand-over the slot picked in the load panel becomes the source for the new diary;
        // otherwise -1 tells the panel there is none.
        const bool handOver = m_result != nullptr && m_result->handOver != 0;
        newPanel.Start(handOver ? m_result->slot : -1, handOver);
        break;
    }
    case kGraphics:
    case kKeys:
    case kMouse:
        if (CSettingsMenu* menu = SettingsMenuOf(mode)) {
            // A close request left from the last visit would otherwise satisfy the confirm test in
            // RunSettingsMode.
            menu->ClearCloseRequest();
            if (mode == kGraphics) graphicMenu.Open();
            else if (mode == kKeys) keyMenu.Open();
            else mouseMenu.Open();
        }
        break;
    case kLeaveReady:
    case kLeave:
        menuLink.Close(true);
        // A fade still running is left to finish instead of being started over.
        if (DiaryFadeRemaining() <= 0.0f) DiaryStartFade(CScreenFade::kFadeOut);
        break;
    default: break;
    }
}

// Returns null for modes that are not settings menus, and callers check for it.
CSettingsMenu* CAdventureDiaryFrame::SettingsMenuOf(std::int32_t mode) {
    switch (mode) {
    case kGraphics: return &graphicMenu;
    case kKeys: return &keyMenu;
    case kMouse: return &mouseMenu;
    default: return nullptr;
    }
}

void CAdventureDiaryFrame::RunMode() {
    switch (m_mode) {
    case kMenu: {
        menuLink.Update();
        if (!menuLink.IsDone()) {
            // Help opens only while the main menu has no result waiting, so a choice already made
            // is not lost.
            if (IsPadPressed(kHelpButton) && mainMenu != nullptr && !mainMenu->resultReady) m_requestedMode = kHelp;
            return;
        }
        const std::int32_t choice = m_result != nullptr ? m_result->menuChoice : -1;
        // Indexed by the main menu's choice: 0 loads, 3 opens the graphics settings, 6 quits.
        // Anything outside 0 to 6, or a missing record, leaves the diary.
        static constexpr std::int32_t kModeOfChoice[7] = {kLoad, kNewDiary, kDelete, kGraphics, kKeys, kMouse, kQuit};
        m_requestedMode = choice >= 0 && choice < 7 ? kModeOfChoice[choice] : kLeave;
        return;
    }
    case kLoad:
        loadPanel.Update();
        // Waits for the panel and for any running fade, so the next step does not cut a fade
        // short.
        if (!loadPanel.IsFinished() || DiaryFadeRemaining() > 0.0f) return;
        if (m_result != nullptr && m_result->slot >= 0 && m_result->slot < 11) {
            if (m_result->handOver == 0) {
                LogPrintf(GetLog(), "Adventure Diary : slot %d continued into story mode\n", m_result->slot);
                if (CUIPlayLog* log = CUIPlayLog::Get()) log->campEntryMode = 2;
                // The camp starts from an empty online-data store.
                CampOnlineReset();
                CampOnlineSetNoticeData(nullptr, 0);
                StopBGM(500);
                m_requestedMode = kLeaveReady;
            } else {
                // The slot stays in the record, and EnterMode passes it on to the new-diary panel.
                m_requestedMode = kNewDiary;
            }
        } else {
            m_requestedMode = kMenu;
        }
        return;
    case kNewDiary: {
        newPanel.Update();
        if (!newPanel.IsFinished()) return;
        const NewDiaryResult& made = newPanel.Result();
        // The new diary counts only with a slot from 0 to 10 and the story flow; otherwise the
        // player returns to the main menu.
        if (m_result != nullptr && made.slot >= 0 && made.slot < 11 && made.requestedFlow == CNewDiaryPanel::kStoryFlow) {
            m_result->slot = made.slot;
            m_result->requestedFlow = made.requestedFlow;
            // The panel faded the screen out; the adventure starts in story mode from an
            // empty camp online-data store.
            CampOnlineReset();
            CampOnlineSetNoticeData(nullptr, 0);
            StopBGM(500);
            m_requestedMode = kLeaveReady;
        } else {
            // After a hand-over the record still holds the source slot, say 4. Left there, leaving
            // the diary later would report it as finished.
            if (m_result != nullptr) m_result->slot = -1;
            m_requestedMode = kMenu;
        }
        return;
    }
    case kDelete:
        deletePanel.Update();
        if (deletePanel.IsDone()) m_requestedMode = kMenu;
        return;
    case kHelp:
        // The button that opened the help also closes it.
        if (IsCancelTriggered() || IsPadPressed(kHelpButton)) m_requestedMode = kMenu;
        return;
    case kGraphics:
    case kKeys:
    case kMouse: RunSettingsMode(); return;
    // The phase stays running; the flag is set again on each Update until the main program acts on
    // it.
    case kQuit: CMain::Instance()->SetQuitFlag(1); return;
    default:
        // Both leaving modes end up here and hold the frame until the fade-out is over.
        if (DiaryFadeRemaining() <= 0.0f) m_phase = kPhaseFinishing;
        return;
    }
}

void CAdventureDiaryFrame::RunSettingsMode() {
    CSettingsMenu* menu = SettingsMenuOf(m_mode);
    if (menu == nullptr) return;
    bool busy = false;
    std::int32_t returnRow = kGraphicsReturnRow;
    if (m_mode == kGraphics) {
        busy = graphicMenu.scrolling;
    } else {
        const CBindingConfigMenu& binding = m_mode == kKeys ? static_cast<CBindingConfigMenu&>(keyMenu) : mouseMenu;
        // While a binding waits for its input, the key pressed must not also count as cancel or
        // confirm and close the menu.
        busy = binding.scrolling || binding.captureState == CBindingConfigMenu::kWaiting;
        returnRow = m_mode == kKeys ? kKeysReturnRow : kMouseReturnRow;
    }
    if (busy || IsPadPressedOrRepeated(kPadDirections, false, true)) {
        // The menu took its cancel already (its edits are stored); it stays open.
        if (menu->IsCloseRequested()) {
            menu->ClearCloseRequest();
            // The menu considers its input finished after a cancel; resetting this lets it take
            // input again.
            menu->inputDone = false;
        }
        return;
    }
    // Confirming needs all four: the decide button, a list that is not empty, the cursor on this
    // menu's return row, and the menu's own close request. Decide on any other row leaves the
    // screen open.
    const bool confirmed = IsDecideTriggered() && menu->list.count > 0 && menu->GetCursorValue() == returnRow &&
                           menu->IsCloseRequested();
    if (IsCancelTriggered() || confirmed) m_requestedMode = kMenu;
}

void CAdventureDiaryFrame::DrawMainScreen() {
    const char* text = DiaryGameText(kHelpBarRow);
    float x = 1400.0f, width = 524.0f;
    if (IsLatinScriptLanguage()) {
        float extent[2] = {0.0f, 0.0f};
        MeasureText(text, 32.0f, extent);
        // Fits the bar to the text, with 32 units before it and 80 after: a text 400 wide gives a
        // bar of 512 starting at x = 1408, flush with the right edge at 1920. Other scripts keep
        // the fixed 524.
        width = extent[0] + 32.0f + 80.0f;
        x = 1920.0f - width;
    }
    const float at[2] = {x, 968.0f};
    helpBar.SetFrame(at, width, 57, 5, 1.0f);
    QueueBlock(helpBar);
    STextStyle style;
    std::uint32_t count = 0;
    const CPrimSprt* glyphs = LayoutPooledText(&count, text, x + 32.0f, 980.0f, style, false, 0.0f);
    QueueSprites(glyphs, count);
}

void CAdventureDiaryFrame::PostUpdate() {
    if (m_phase != kPhaseRunning) return;
    // Queued before everything else so that the help bar and panels come after it. Until the sheet
    // exists the screen goes without a background.
    if (DiarySheet != nullptr) {
        background.SetSpriteRect(&GetDiarySprite(kDiaryBackgroundSprite), DiarySheet, PrimVec2{0.0f, 0.0f},
                                 PrimVec2{1920.0f, 1080.0f});
        QueueBlock(background);
    }
    if (m_mode == kMenu || m_mode == kHelp) DrawMainScreen();
    if (m_mode == kHelp) helpPanel.Draw();
    if (m_mode == kNewDiary) newPanel.Draw();
}

// Takes a row of the game text table; a missing row shows an empty message.
void CAdventureDiaryFrame::ShowMessage(std::uint32_t textRow, bool waits) { ShowDiaryMessage(DiaryGameText(textRow), waits); }
void CAdventureDiaryFrame::CloseMessage() { CloseDiaryMessage(); }
bool CAdventureDiaryFrame::IsMessageFullyShown() const { return IsDiaryMessageShown(); }
bool CAdventureDiaryFrame::IsMessageConfirmed() const { return IsDiaryMessageConfirmed(); }

void CAdventureDiaryFrame::OpenYesNo(bool cursorOnNo) { OpenDiaryYesNo(cursorOnNo); }

void CAdventureDiaryFrame::SetMainMenuShown(bool shown) {
    if (shown) ShowDiaryMainMenu();
    else CloseDiaryMainMenu();
}

void CAdventureDiaryFrame::StartFadeOut() { DiaryStartFade(CScreenFade::kFadeOut); }
// Also true when there is no fade object, so a caller waiting on it is not stuck.
bool CAdventureDiaryFrame::IsFadeOutDone() const { return DiaryFadeRemaining() <= 0.0f; }

void CAdventureDiaryFrame::Draw2D() {
    CFrame::Draw2D();
    // The message window stands over the slot lists and menus.
    if (m_phase != kPhaseRunning) return;
    CPrimDrawList* list = CPrimDrawList::Get();
    // The layer applies just to the message window's sprites and is cleared right after, so later
    // drawing is not moved onto it.
    if (list != nullptr) list->SetDefaultLayer(0);
    messageWindow.Draw();
    if (list != nullptr) list->ClearDefaultLayer();
}

// Not tied to the running phase: queued sprites without a layer are drawn first, then the
// new-diary panel's views if that mode is on.
void CAdventureDiaryFrame::Draw() {
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->DrawLayer(CPrimDrawList::kNoLayer);
    // The twins' views are rendered inside the frame's scene, into their work textures.
    if (m_mode == kNewDiary) newPanel.DrawShowcase();
}

// The frame keeps a pointer to result and fills it while running, so the caller reads the chosen
// slot there and the end state from the return value. The frame is deleted only after RunFrame has
// returned.
std::int32_t RunAdventureDiary(DiaryFrameResult& result) {
    CAdventureDiaryFrame* frame = new CAdventureDiaryFrame(&result);
    if (frame == nullptr) return -1;
    const std::int32_t state = CMain::Instance()->RunFrame(frame);
    delete frame;
    return state;
}
