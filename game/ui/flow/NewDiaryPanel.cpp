/*
 * Leads the player through starting a new adventure as a state machine: pick a slot, choose a
 * protagonist, name both twins, pass three settings menus, save, fade out. Steps and answers only
 * write requestedState; the next Update makes it the current state and runs Enter and
 * ShowStateMessage once, and later updates run Step. The host supplies messages, yes/no questions
 * and fades, so it must be set by Begin before Update runs. The names stay in the panel until
 * CreateAdventure writes them into the game data.
 */
#include "game/ui/flow/NewDiaryPanel.h"

#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/SaveDataManager.h"
#include "game/main/SaveRequest.h"
#include "game/sound/SituVoiceManager.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/flow/DiarySlotSummary.h"
#include "game/ui/flow/NameChecker.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"
#include "source/system/PadManager.h"
#include "source/system/Settings.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint32_t kChoosePadUp = 0x10u, kChoosePadDown = 0x40u;
constexpr std::uint32_t kTwinFamilyIds[2] = {0u, 11u};
// The situation of a twin being chosen.
constexpr std::uint32_t kSituationChosen = 4;

bool IsLatinScriptPanelLanguage() {
    const std::uint32_t language = GetTextLanguage();
    return language != kLanguageKorean && language != kLanguageTraditionalChinese;
}

// One-byte letters only: a two-byte character's second byte is never read as one.
bool HoldsLatinLetter(const char* name) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p) {
        // A byte from 0x80 up starts a two-byte character, so the next one is skipped: in B0 41
        // the 41 is not taken for "A". A text that ends after the first byte stops the loop before
        // it runs past the terminator.
        if (*p >= 0x80) {
            if (p[1] == 0) break;
            ++p;
        } else if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
            return true;
        }
    }
    return false;
}

const char* TwinDefaultName(std::int32_t protagonist) { return GetGameText(kTwinFamilyIds[protagonist != 0 ? 1 : 0]); }

} // namespace

CNewDiaryPanel::CNewDiaryPanel() = default;

void CNewDiaryPanel::Begin(INewDiaryPanelHost* host) {
    m_host = host;
    finished = 0;
    chosenSlot = -1;
    chosen = 0;
    actionTypeDecided = cameraDecided = systemDecided = protagonistDecided = 0;
    koreanRefusal = resumeName = keepPictures = handedOver = 0;
    std::memset(names, 0, sizeof names);
    // The two values must differ, as Update enters a state only on a change.
    state = -1;
    requestedState = 0;
    result = NewDiaryResult{};
    keyboard.Reset();
    // Set after Reset, which makes the keyboard visible.
    keyboard.hidden = 1;
    preview.BuildPreviewWorld();
}

void CNewDiaryPanel::End() {
    preview.TearDownPreviewWorld();
    for (CMenuWindow* w : {static_cast<CMenuWindow*>(&slotList), static_cast<CMenuWindow*>(&actionType),
                           static_cast<CMenuWindow*>(&cameraConfig), static_cast<CMenuWindow*>(&systemConfig)}) {
        // Focus is released before the window is torn down, and windows that were not set up are
        // left alone, so the panel can end from any state.
        if (w->HasInputFocus()) w->SetInputFocus(false);
        if (w->state != CPartWindow::kNotSetUp) w->Terminate();
    }
    m_host = nullptr;
}

void CNewDiaryPanel::Start(std::int32_t slot, bool handOver) {
    chosenSlot = -1;
    finished = 0;
    handedOver = handOver ? 1 : 0;
    // With a hand-over the slot is already known, so the slot list is skipped and the states start
    // at 3. Otherwise slot is ignored and the player picks one.
    if (handOver) {
        chosenSlot = slot;
        requestedState = 3;
    } else {
        requestedState = 0;
    }
}

void CNewDiaryPanel::Leave() {
    if (m_host != nullptr) m_host->CloseMessage();
}

void CNewDiaryPanel::Update() {
    // A change of state takes up a whole update: Enter and the message run now, and Step first
    // runs on the next update. stepsInState therefore counts from the entry.
    if (requestedState != state) {
        const std::int32_t from = state;
        state = requestedState;
        stepsInState = 0;
        Enter(from);
        preview.SetDisplayBytes(state == 5 ? 1 : 0);
        ShowStateMessage();
    } else if (state >= 0) {
        preview.GrowTimers(static_cast<float>(GetFrameStep()));
        Step();
        stepsInState += GetFrameStep();
    }
    preview.UpdatePreview();
}

void CNewDiaryPanel::ShowStateMessage() {
    std::uint32_t row = 0;
    bool waits = true;
    switch (state) {
    // The states that pass waits as false are not left by confirming the message: 0 is left
    // through the slot list, 1 and 12 once their text is fully shown.
    case 0: row = 3098, waits = false; break;
    case 1: row = 3094, waits = false; break;
    case 3: row = 3089; break;
    case 4: row = 3114; break;
    case 8:
    case 11:
        row = koreanRefusal != 0 ? 3136 : 3123;
        // Used up by this message, so a later refusal for another reason shows the general text
        // again.
        koreanRefusal = 0;
        break;
    case 9: row = 3097; break;
    case 12: row = 3084, waits = false; break;
    case 15: row = 3210; break;
    case 18: row = 3080; break;
    case 21: row = 3280; break;
    case 25: row = 2937; break;
    case 26: row = 3085; break;
    case 5: case 6: case 7: case 10: case 14: case 17: case 19: case 20:
        m_host->CloseMessage();
        return;
    // States 2 and 13 come here, which keeps the message of the state before them on screen under
    // the yes/no question.
    default: return;
    }
    m_host->ShowMessage(row, waits);
}

// Each opening sets the window up afresh: the options menus take their values from
// the options in use at set-up.
void CNewDiaryPanel::OpenWithFocus(CMenuWindow& menu, std::int32_t slotMode) {
    // A window left over from an earlier visit is torn down first, so going back through the menus
    // opens each of them anew.
    if (menu.state != CPartWindow::kNotSetUp) menu.Terminate();
    menu.Initialize();
    if (slotMode >= 0) slotList.Show(slotMode);
    // A settings menu ends with a decision unless it was cancelled.
    m_menuCancelled = 0;
    // The lambda captures nothing and gets the panel as its context, so the panel must outlive the
    // registration.
    menu.SetCancelCallback(this, [](void* context, std::int32_t) { static_cast<CNewDiaryPanel*>(context)->m_menuCancelled = 1; });
    menu.Open(true, false);
    menu.SetInputFocus(true);
    m_menuClosing = 0;
}

void CNewDiaryPanel::Enter(std::int32_t from) {
    switch (state) {
    case 0:
        if (CSaveDataManager* saves = CSaveDataManager::GetInstance()) saves->CloseCurrentSlot();
        OpenWithFocus(slotList, CUIDiarySlotWnd::kSave);
        // After the player declines to overwrite a slot, the cursor returns to that slot.
        if (chosenSlot >= 0) slotList.PlaceCursorOnSlot(chosenSlot);
        m_host->SetMainMenuShown(true);
        break;
    case 2:
    case 13: m_host->OpenYesNo(true); break;
    case 3:
        // The load is requested once; coming back to this state does not queue it a second time.
        if (preview.worldReady == 0 && preview.loadRequested == 0) {
            preview.RequestPreviewLoad();
            m_host->ShowLoadingIcon(0);
            m_loadingShown = 1;
        }
        // The list was left open behind the overwrite question and closes here. After a hand-over
        // it was never opened and is skipped.
        if (slotList.state != CPartWindow::kClosed && slotList.state != CPartWindow::kNotSetUp) {
            slotList.SetInputFocus(false);
            slotList.Open(false, true);
        }
        m_host->SetMainMenuShown(false);
        break;
    case 4:
        // The chosen picture starts its fade from 0 while the other one starts with its fade-out
        // already complete.
        preview.timers[chosen] = 0.0f;
        preview.timers[1 - chosen] = CProtagonistPreview::kFadeOutSteps;
        break;
    case 5:
        protagonistDecided = 0;
        // State 4 has already set these timers, and setting them again would restart the picture
        // in mid-fade.
        if (from != 4) {
            preview.timers[chosen] = 0.0f;
            preview.timers[1 - chosen] = CProtagonistPreview::kFadeOutSteps;
        }
        break;
    case 7:
    case 10: {
        // After a refused name the pictures are still on screen, so their fade is not restarted.
        // The flag holds for one entry.
        if (keepPictures == 0) preview.timers[0] = preview.timers[1] = 0.0f;
        keepPictures = 0;
        const std::int32_t named = NamedProtagonist();
        // BeginEntry resets the keyboard and fills in the default name, so the kept name can only
        // be put in after it.
        keyboard.BeginEntry(named == 0, state == 7);
        keyboard.hidden = 0;
        if (resumeName != 0) {
            keyboard.SetName(names[named]);
            resumeName = 0;
        }
        break;
    }
    case 8:
    case 11:
        keyboard.hidden = 1;
        // Emptied while resumeName is set, so the next entry starts from an empty text rather than
        // from the default name again.
        names[state == 8 ? chosen : 1 - chosen][0] = '\0';
        resumeName = keepPictures = 1;
        break;
    case 9:
    case 12: preview.timers[0] = preview.timers[1] = 0.0f; break;
    case 17:
        systemDecided = 0;
        // A close request left from the previous visit would make StepSettings end the menu at
        // once.
        systemConfig.ClearCloseRequest();
        OpenWithFocus(systemConfig);
        break;
    case 19:
        actionTypeDecided = 0;
        actionType.resultReady = false;
        OpenWithFocus(actionType);
        break;
    case 20:
        cameraDecided = 0;
        cameraConfig.ClearCloseRequest();
        OpenWithFocus(cameraConfig);
        break;
    case 25:
        m_host->ShowLoadingIcon(1);
        m_loadingShown = 1;
        m_saveFailureShown = 0;
        // CreateAdventure has already handed the data to the save manager on leaving state 20;
        // this starts the request that StepSave polls.
        CSaveRequest::Instance()->Start();
        break;
    case 27: m_host->StartFadeOut(); break;
    default: break;
    }
}

void CNewDiaryPanel::Step() {
    const bool confirmed = m_host->IsMessageConfirmed();
    switch (state) {
    case 0: StepChooseSlot(); break;
    case 1:
        if (m_host->IsMessageFullyShown()) requestedState = 2;
        break;
    case 3:
        // The message may be confirmed only once the protagonists' read has left the queue.
        if (preview.IsLoadPending()) break;
        CloseLoadingIcon();
        if (confirmed) requestedState = 4;
        break;
    case 4:
        if (confirmed) requestedState = 5;
        break;
    case 5: StepChooseProtagonist(); break;
    case 6: StepWaitForModels(7); break;
    case 7: StepNaming(true); break;
    case 8:
    case 11:
        if (confirmed) requestedState = state == 8 ? 7 : 10;
        break;
    case 9:
        if (confirmed) requestedState = 10;
        break;
    case 10: StepNaming(false); break;
    case 12:
        if (m_host->IsMessageFullyShown()) requestedState = 13;
        break;
    case 14: StepWaitForModels(15); break;
    case 15:
        if (confirmed) requestedState = 17;
        break;
    case 17:
        StepSettings(systemConfig, systemConfig.IsCloseRequested(), &systemDecided, 18, 12);
        break;
    case 18:
        if (confirmed) requestedState = 19;
        break;
    case 19:
        StepSettings(actionType, actionType.IsDone(), &actionTypeDecided, 20, 17);
        break;
    case 20:
        StepSettings(cameraConfig, cameraConfig.IsCloseRequested(), &cameraDecided, 21, 19);
        // Runs once, on the step that accepts the camera menu: the next update has already moved
        // on to state 21.
        if (requestedState == 21) CreateAdventure();
        break;
    case 21:
        if (confirmed) requestedState = 25;
        break;
    case 25: StepSave(); break;
    case 26:
        if (confirmed) requestedState = 27;
        break;
    case 27:
        if (m_host->IsFadeOutDone()) requestedState = kFinishState;
        break;
    case kFinishState:
        finished = 1;
        // Both values become -1, so Update neither enters nor steps a state until Start or Begin
        // asks for one.
        requestedState = state = -1;
        break;
    default: break;
    }
}

void CNewDiaryPanel::StepChooseSlot() {
    // The result is taken only once the window has stopped moving, and then cleared so that it is
    // used once.
    if (!slotList.resultReady || slotList.IsBusy()) return;
    slotList.resultReady = false;
    const std::int32_t slot = slotList.GetDecidedSlot();
    slotList.SetInputFocus(false);
    // A negative slot means the list was left without a choice, which ends the whole panel.
    if (slot < 0) {
        slotList.Open(false, true);
        requestedState = kFinishState;
        return;
    }
    chosenSlot = slot;
    DiarySlotInfo info;
    GetDiarySlotInfo(&info, static_cast<std::uint32_t>(slot));
    // A slot that holds a game goes through the overwrite question in states 1 and 2; an empty one
    // goes straight to 3.
    requestedState = info.HoldsGame() ? 1 : 3;
}

void CNewDiaryPanel::StepChooseProtagonist() {
    // The decision made below is acted on one step later, after its sound and voice have been
    // requested.
    if (protagonistDecided != 0) {
        protagonistDecided = 0;
        if (IsLatinScriptPanelLanguage())
            if (CTextDrawer* drawer = CTextDrawer::Get()) drawer->SetProtagonistNames(static_cast<std::uint8_t>(chosen));
        // StepWaitForModels counts from here, so a value left from an earlier wait would cut the
        // new one short.
        secondCount = 0;
        requestedState = 6;
        return;
    }
    const CPadManager* pads = CPadManager::Instance();
    if (pads == nullptr) return;
    const std::uint32_t pressed = pads->GetPressed(0);
    const std::int32_t before = chosen;
    // Up picks protagonist 0 and down picks 1, with no wrap. Pressing the direction already chosen
    // changes nothing and makes no sound.
    if ((pressed & kChoosePadUp) != 0) chosen = 0;
    if ((pressed & kChoosePadDown) != 0) chosen = 1;
    if (chosen != before) {
        PlaySystemSE0();
        preview.timers[0] = preview.timers[1] = 0.0f;
    }
    if ((pressed & pads->GetDecideMask()) != 0) {
        protagonistDecided = 1;
        PlayDecideSE();
        if (CSituVoiceManager* voices = CSituVoiceManager::GetInstance())
            voices->RequestSituationVoice(kSituationChosen, kTwinFamilyIds[chosen], CSituVoiceManager::kNoUnit, false);
    } else if ((pressed & pads->GetCancelMask()) != 0) {
        PlayCursorSE();
        // A hand-over never showed the slot list, so cancelling leaves the panel instead of going
        // back to it.
        requestedState = handedOver != 0 ? kFinishState : 0;
    }
}

// A model that never loads must not hold the new adventure: the wait applies only
// while something would show the models, and ends after kModelWaitSteps.
void CNewDiaryPanel::StepWaitForModels(std::int32_t next) {
    // With the models ready and a frame step of 1, four calls raise the count to 4 and the fifth
    // moves on. This gives a short pause even when there is nothing to wait for.
    if (secondCount >= 4) {
        secondCount = 0;
        requestedState = next;
        return;
    }
    if (preview.IsLoadPending()) {
        // A read still pending does not hold the player here: the full count makes the next step
        // move on.
        secondCount = 4;
        return;
    }
    const bool ready = preview.IsPlayerModelReady(0) && preview.IsPlayerModelReady(1);
    // Past the time limit the code falls through to the count below, so the state still ends. The
    // log line is written once per panel.
    if (preview.ShowsModels() && !ready) {
        if (stepsInState < kModelWaitSteps) return;
        if (m_modelWaitLogged == 0) {
            LogPrintf(GetLog(), "NewDiary : the protagonist models did not load in %u frame steps, going on\n",
                      kModelWaitSteps);
            m_modelWaitLogged = 1;
        }
    }
    secondCount += GetFrameStep();
}

bool CNewDiaryPanel::RefuseName(const char* name, std::int32_t protagonist) {
    // The name is compared with the default name of the other twin: protagonist 0 is checked
    // against family member 11, and 1 against member 0.
    const char* twin = TwinDefaultName(1 - protagonist);
    const CUINameChecker* checker = CUINameChecker::Get();
    bool refused = checker != nullptr ? checker->IsNameRejected(name) || checker->IsSameName(name, twin)
                                      : (name[0] != '\0' && std::strcmp(name, twin) == 0);
    // In Korean a name with one-byte Latin letters is refused too, and the flag picks a message of
    // its own. The test comes last, so the flag is set only when nothing else refused the name.
    if (!refused && GetTextLanguage() == kLanguageKorean && HoldsLatinLetter(name)) {
        koreanRefusal = 1;
        refused = true;
    }
    return refused;
}

void CNewDiaryPanel::StepNaming(bool first) {
    keyboard.Update();
    if (keyboard.cancelled != 0) {
        keyboard.hidden = 1;
        if (first) {
            requestedState = 5;
        } else {
            // Cancelling the second name goes back to the first one, which is resumed as typed
            // instead of returning to its default.
            resumeName = 1;
            requestedState = 7;
        }
        return;
    }
    if (keyboard.confirmed == 0) return;
    // The second name waits for the protagonists' read before it is checked.
    if (!first && preview.IsLoadPending()) return;
    const std::int32_t named = NamedProtagonist();
    // The keyboard stays visible here; entering state 8 or 11 hides it. Its confirmed flag lasts
    // until BeginEntry resets the keyboard.
    if (RefuseName(keyboard.Name(), named)) {
        requestedState = first ? 8 : 11;
        return;
    }
    // 30 bytes is the most the keyboard's buffer holds before its terminator.
    std::snprintf(names[named], sizeof names[named], "%.30s", keyboard.Name());
    keyboard.hidden = 1;
    requestedState = first ? 9 : 12;
}

// Works in two phases shared by the three menus. When the menu is done, its outcome goes into byte
// and the window starts to close; once it is no longer busy, the state changes. For the system
// menu a decision leads to 18 and a cancel back to 12.
void CNewDiaryPanel::StepSettings(CMenuWindow& menu, bool done, std::uint8_t* byte, std::int32_t next, std::int32_t back) {
    if (m_menuClosing == 0) {
        if (!done) return;
        *byte = m_menuCancelled == 0 ? 1 : 0;
        menu.SetInputFocus(false);
        menu.Open(false, true);
        m_menuClosing = 1;
    }
    if (menu.IsBusy()) return;
    m_menuClosing = 0;
    requestedState = *byte != 0 ? next : back;
}

void CNewDiaryPanel::CreateAdventure() {
    // The result is filled in before the checks, so the owner gets a slot and a flow even when no
    // data can be created.
    result.slot = chosenSlot;
    result.requestedFlow = kStoryFlow;
    CSaveDataManager* saves = CSaveDataManager::GetInstance();
    if (saves == nullptr || chosenSlot < 0 || chosenSlot > 10) return;
    const std::uint32_t slot = static_cast<std::uint32_t>(chosenSlot);
    // State 0 closes the current slot, but a hand-over skips that state and may arrive with a slot
    // still active, which is then not loaded again.
    if (!saves->IsSaveSlotActive()) saves->LoadSlot(slot, true);
    saves->CreateNewGameData(chosen == 1, handedOver != 0);
    CGameSaveData* block = saves->GetCurrent();
    // The names go in after the game data is created and before it is saved. Index 0 is always
    // name A, whichever twin was chosen.
    block->SetProtagonistNameA(names[0]);
    block->SetProtagonistNameB(names[1]);
    if (CTextDrawer* drawer = CTextDrawer::Get()) drawer->SetProtagonistNames(static_cast<std::uint8_t>(chosen));
    if (slot == CSaveDataManager::kExtraSlot)
        saves->SaveExtraSlot();
    else
        saves->SaveSlot(slot);
}

// A failed save is said before the adventure starts anyway: the game data is in
// memory and the player may save it later.
void CNewDiaryPanel::StepSave() {
    CSaveRequest* request = CSaveRequest::Instance();
    // True means the request is still running. Everything below is reached only after it has
    // ended.
    if (request->Poll()) return;
    CloseLoadingIcon();
    if (request->GetResult() == CSaveRequest::kFailed && m_saveFailureShown == 0) {
        LogPrintf(GetLog(), "NewDiary : the save into slot %d failed, nothing was saved\n", chosenSlot);
        m_host->ShowMessage(kNotSavedRow, true);
        m_saveFailureShown = 1;
        return;
    }
    // After a failure the player must confirm the notice; after a success it is enough that the
    // saving message has been shown in full. Both ways lead to state 26.
    if (m_saveFailureShown != 0 ? m_host->IsMessageConfirmed() : m_host->IsMessageFullyShown()) requestedState = 26;
}

void CNewDiaryPanel::CloseLoadingIcon() {
    // Steps call this repeatedly, and the flag lets the host hear of it once for each icon shown.
    if (m_loadingShown == 0) return;
    m_loadingShown = 0;
    m_host->CloseLoadingIcon();
}

void CNewDiaryPanel::OnYesNo(bool yes) {
    if (state == 2) {
        // No returns to the slot list here, and to the choice of protagonist in the other
        // question. Answers that arrive in other states are ignored.
        requestedState = yes ? 3 : 0;
    } else if (state == 13) {
        if (yes) secondCount = 0;
        requestedState = yes ? 14 : 5;
    }
}

void CNewDiaryPanel::QueuePicture(std::int32_t k, float x, float y, bool fadeIn) {
    // A picture that cannot be set up is not queued.
    if (!preview.SetupPicture(pictures[k], k, x, y, fadeIn)) return;
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(pictures[k]);
}

void CNewDiaryPanel::Draw() {
    const std::int32_t other = 1 - chosen;
    if (state >= 4 && state <= 6) {
        for (std::int32_t k = 0; k < 2; ++k) SetupProtagonistCard(cards[k], k, state != 4 && k == chosen, k == 0);
        // Both pictures share one position, so changing the choice fades one in over the place
        // where the other fades out.
        QueuePicture(chosen, 960.0f, 540.0f, true);
        QueuePicture(other, 960.0f, 540.0f, false);
    }
    if (state == 7 || state == 8) QueuePicture(chosen, 640.0f, 540.0f, true);
    // State 9 already shows the second twin, one state before the keyboard opens for that name.
    if (state >= 9 && state <= 11) QueuePicture(other, 640.0f, 540.0f, true);
    if (state >= 12 && state <= 14) {
        QueuePicture(chosen, 358.0f, 540.0f, true);
        QueuePicture(other, 922.0f, 540.0f, true);
        SetupProtagonistNameLabel(nameLabels[chosen], names[chosen], false, 0);
        SetupProtagonistNameLabel(nameLabels[other], names[other], true, 1);
    }
    if ((state >= 7 && state <= 8) || (state >= 10 && state <= 11)) {
        static const float kKeyboardAt[2] = {0.0f, 0.0f};
        keyboard.Draw(kKeyboardAt);
    }
    if (state == 5) DrawChoiceBars();
    if ((state == 7 || state == 10) && !IsLatinScriptPanelLanguage()) DrawKeyboardGuide();
}

void CNewDiaryPanel::DrawShowcase() const {
    // From the state that requests the preview load up to the wait after both names are accepted.
    if (state >= 3 && state <= 14) preview.DrawShowcase();
}

namespace {

constexpr float kGuideGlyph[2] = {32.0f, 32.0f};
constexpr float kGuideY = 968.0f, kGuideTextY = 980.0f;
constexpr float kScreenWidth = 1920.0f;
// Common style 8 (the plate under a guide line, 72 high: the text at 12 below its top
// sits inside it) in three-slice variant 4; the title plate is common style 7 in
// variant 2. Each variant's caps and middle add up to its sprite's width.
constexpr std::int32_t kGuideBarSprite = 8, kTitleBarSprite = 7;
constexpr std::uint32_t kGuideBarSlices = 4, kTitleBarSlices = 2;

float MeasureGuideText(std::uint32_t row) {
    CTextDrawer* drawer = CTextDrawer::Get();
    const char* text = GameTextSet().GetGameText(row);
    // Without a drawer or a text the width counts as 0, so the bar shrinks to its margins.
    if (drawer == nullptr || text == nullptr) return 0.0f;
    float extent[2] = {0.0f, 0.0f};
    drawer->Measure(text, kGuideGlyph, 0.0f, extent, kScreenWidth);
    return extent[0];
}

} // namespace

void CNewDiaryPanel::QueueGuideBar(SGuideBar& bar, const std::uint32_t* rows, const float* textX, std::uint32_t texts) {
    const float at[2] = {bar.x, kGuideY};
    bar.bar.SetFrame(at, bar.width, kGuideBarSprite, kGuideBarSlices, 1.0f);
    CTextDrawer* drawer = CTextDrawer::Get();
    CPrimDrawList* list = CPrimDrawList::Get();
    if (list != nullptr) list->Add(bar.bar);
    for (std::uint32_t i = 0; i < SGuideBar::kTexts; ++i) {
        // Cleared for every slot, so a slot unused this time does not keep an old count. rows and
        // textX need only as many entries as texts says.
        bar.counts[i] = 0;
        if (i >= texts || drawer == nullptr) continue;
        const char* text = GameTextSet().GetGameText(rows[i]);
        const float textAt[2] = {textX[i], kGuideTextY};
        drawer->Begin(textAt, kGuideGlyph, 25, 15);
        bar.counts[i] = drawer->Draw(bar.glyphs[i], text != nullptr ? text : "", SGuideBar::kGlyphs);
        if (list != nullptr && bar.counts[i] > 0)
            list->Add(bar.glyphs[i], static_cast<std::uint32_t>(bar.counts[i] * sizeof(CPrimSprt)), CPrimDrawList::kNoLayer);
    }
}

void CNewDiaryPanel::DrawChoiceBars() {
    const float titleAt[2] = {-60.0f, 72.0f};
    titleBar.SetFrame(titleAt, 880.0f, kTitleBarSprite, kTitleBarSlices, 1.0f);
    CPrimDrawList* list = CPrimDrawList::Get();
    if (list != nullptr) list->Add(titleBar);
    titleCount = 0;
    if (CTextDrawer* drawer = CTextDrawer::Get()) {
        const float textAt[2] = {96.0f, 84.0f};
        drawer->Begin(textAt, kGuideGlyph, 25, 15);
        const char* text = GameTextSet().GetGameText(3099);
        titleCount = drawer->Draw(titleGlyphs, text != nullptr ? text : "", 180);
        if (list != nullptr && titleCount > 0)
            list->Add(titleGlyphs, static_cast<std::uint32_t>(titleCount * sizeof(CPrimSprt)), CPrimDrawList::kNoLayer);
    }
    static const std::uint32_t kRows[2] = {4319, 4341};
    SGuideBar& bar = guideBars[0];
    if (IsLatinScriptPanelLanguage()) {
        // As wide as both texts with 32 before the first, 36 between and room after;
        // ending at the screen's right edge.
        const float first = MeasureGuideText(kRows[0]);
        // 148 is 32 before, 36 between and 80 after. With texts 200 and 150 wide the bar is 498
        // wide and starts at 1422; the texts start at 1454 and 1690, and the second ends at 1840,
        // 80 short of the edge.
        bar.width = first + MeasureGuideText(kRows[1]) + 148.0f;
        bar.x = kScreenWidth - bar.width;
        const float textX[2] = {bar.x + 32.0f, bar.x + 32.0f + first + 36.0f};
        QueueGuideBar(bar, kRows, textX, 2);
    } else {
        // The other languages use fixed places. The plate spans 1408 to 2032, so its right end
        // lies beyond the 1920 wide screen, and its first text starts 32 in, as above.
        bar.width = 624.0f;
        bar.x = 1408.0f;
        static const float kTextX[2] = {1440.0f, 1624.0f};
        QueueGuideBar(bar, kRows, kTextX, 2);
    }
}

void CNewDiaryPanel::DrawKeyboardGuide() {
    static const std::uint32_t kRows[3] = {4343, 4344, 4345};
    static const float kTextX[3] = {1440.0f, 1590.0f, 1740.0f};
    // A bar of its own, apart from the one for the choice of protagonist, with the same plate but
    // three texts spaced 150 apart.
    SGuideBar& bar = guideBars[1];
    bar.width = 624.0f;
    bar.x = 1408.0f;
    QueueGuideBar(bar, kRows, kTextX, 3);
}
