/*
 * Runs as a small state machine in which Start and RequestNext only set a requested state and
 * Update carries it out. A main scenario goes straight to waiting for the scene and, once
 * RequestNext is called, to done. A side scenario first passes through the three tally states, and
 * after RequestNext saves and settles the next scenario, which is left in the play log's
 * nextBattleId. The choice window reports back through OnChoiceDecided, and its disappearance is
 * what lets the machine finish.
 */
#include "game/ui/flow/BattleEndCtrl.h"

#include "game/battle/BattleEnv.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataAccessors.h"
#include "game/data/SaveDataManager.h"
#include "game/main/Main.h"
#include "game/main/SaveDataJob.h"
#include "game/main/SaveRequest.h"
#include "game/sound/BGMPlay.h"
#include "game/ui/HeapInstance.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/flow/LoadingDisplay.h"
#include "game/ui/prim/ScreenFade.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"

namespace {

CUIBattleEndCtrl* g_battleEndCtrl = nullptr;

constexpr std::int32_t kNoScenarioBelow = 500;

// Accepts 0..499; the unsigned cast turns -1, used here for no scenario, into a huge number that
// fails the test.
bool IsScenario(std::int32_t id) { return static_cast<std::uint32_t>(id) < static_cast<std::uint32_t>(kNoScenarioBelow); }

// A missing fade counts as finished, so nobody waits on it.
bool BattleEndFadeDone() {
    const CScreenFade* fade = GetScreenFade();
    return fade == nullptr || fade->GetRemainingA() <= 0.0f;
}

void SetNextScenario(std::int32_t scenario) {
    if (CUIPlayLog* log = CUIPlayLog::Get()) log->nextBattleId = scenario;
}

} // namespace

// Without a save manager or options the answer is off, not the option's own default of on.
bool IsAutoSaveOn() {
    if (!CSaveDataJob::IsSavingEnabled()) return false;
    CSaveDataManager* saves = CSaveDataManager::GetInstance();
    const CGameOptions* options = saves ? saves->GetOptionSettings() : nullptr;
    return options && options->GetFlagOption(kAutoSaveOptionByte) == 0;
}

CUIBattleEndCtrl* CUIBattleEndCtrl::Instance() {
    if (!g_battleEndCtrl) {
        CreateHeapInstance(g_battleEndCtrl);
        // Only a new object is reset here; later calls return it with its state untouched.
        if (g_battleEndCtrl) g_battleEndCtrl->Reset();
    }
    return g_battleEndCtrl;
}

CUIBattleEndCtrl* CUIBattleEndCtrl::Get() { return g_battleEndCtrl; }

void CUIBattleEndCtrl::Destroy() {
    if (!g_battleEndCtrl) return;
    // The window is closed and loses the focus before it is terminated, and the object that owns
    // it goes last.
    g_battleEndCtrl->HideChoice();
    g_battleEndCtrl->m_choice.Terminate();
    DestroyHeapInstance(g_battleEndCtrl);
}

CUIBattleEndCtrl::CUIBattleEndCtrl() = default;

void CUIBattleEndCtrl::Reset() {
    m_active = 0;
    m_finished = 0;
    m_state = kNone;
    m_requestedState = kNone;
    m_tallyTimer = 0;
    for (std::int32_t& t : m_slotTally) t = 0;
    m_pendingCount = 0;
    m_tally = CBattleEndRecord{};
    m_saving = false;
    // A window left open by an earlier battle goes first.
    HideChoice();
    m_choice.Initialize();
    m_choice.SetNotify(this, OnChoiceDecided);
    m_choiceShown = false;
    m_message.Reset();
}

void CUIBattleEndCtrl::Start(const CBattleEndRecord& record) {
    m_tally = record;
    // Words 1..4 belong to the slots and word 6 is added to each: with words[1] = 3 and words[6] =
    // 2, slot 0 starts at 5.
    for (std::int32_t i = 0; i < kTallySlots; ++i) m_slotTally[i] = m_tally.words[1 + i] + m_tally.words[6];
    m_pendingCount = m_tally.words[5] + m_tally.words[0];
    m_tallyTimer = 0;
    // kNone differs from either requested state, so the first Update always goes through
    // ChangeState.
    m_state = kNone;
    m_finished = 0;
    m_active = 1;
    m_requestedState = IsMainScenario() ? kWaitingForScene : kSlotTallies;
}

// Without a battle environment the scenario counts as a side one, which takes the tally and saving
// path.
bool CUIBattleEndCtrl::IsMainScenario() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && env->GetSetup().scenarioWord30 == 0;
}

// Meant to follow IsWaiting; an earlier call would make the next Update leave the remaining tally
// states out.
void CUIBattleEndCtrl::RequestNext() { m_requestedState = IsMainScenario() ? kDone : kSavingAndChoosing; }

void CUIBattleEndCtrl::Stop() {
    SetBGMHold(false);
    // With m_active at 0 Update does nothing and IsDone answers true at once, whatever the fade is
    // doing.
    m_active = 0;
}

void CUIBattleEndCtrl::Close() {
    HideChoice();
    m_choice.Terminate();
}

bool CUIBattleEndCtrl::IsWaiting() const { return BattleEndFadeDone() && m_state == kWaitingForScene; }

bool CUIBattleEndCtrl::IsDone() const {
    if (m_active == 0) return true;
    return BattleEndFadeDone() && m_finished != 0;
}

void CUIBattleEndCtrl::Update() {
    if (m_active == 0 || m_finished != 0) return;
    // A change takes the whole step.
    if (m_requestedState != m_state) {
        ChangeState();
        return;
    }
    m_message.Update();
    switch (m_state) {
    case kSlotTallies: {
        // The tallies of slots that seat a party member are finished at once.
        const CPartyFormation* party = GetCurrentPartyFormation();
        for (std::int32_t i = 0; i < kTallySlots; ++i) {
            const std::int32_t id = party ? party->GetMember(i) : -1;
            // Only member ids 0..99 count as a seated party member; a slot with another id keeps
            // its tally.
            if (id < 0 || id > 99) continue;
            if (m_slotTally[i] > 0) m_slotTally[i] = 0;
        }
        CountTallyTimer();
        // Setting both fields together moves on without ChangeState, so the next Update already
        // runs the new state's case.
        m_state = m_requestedState = kCount;
        break;
    }
    case kCount:
        if (m_pendingCount >= 1) {
            m_pendingCount = 0;
            CountTallyTimer();
        }
        m_state = m_requestedState = kPass;
        break;
    case kPass: m_state = m_requestedState = kWaitingForScene; break;
    case kSavingAndChoosing: StepSavingAndChoosing(); break;
    case kDone: {
        // Update returns early from now on, so the line below is logged once for each Start.
        m_finished = 1;
        const CBattleEnv* env = CBattleEnv::GetInstance();
        const CUIPlayLog* log = CUIPlayLog::Get();
        LogPrintf(GetLog(), "Battle End : scenario %d (%s) finished, next scenario %d\n", env ? env->GetScenarioId() : -1,
                  IsMainScenario() ? "main" : "side", log ? log->nextBattleId : -1);
        break;
    }
    default: break;
    }
}

// With a frame step of 1 and the timer at 0, the first call reaches -1 and restarts at 2, the next
// leaves 1, and the one after reaches 0 and restarts again.
void CUIBattleEndCtrl::CountTallyTimer() {
    m_tallyTimer -= static_cast<std::int32_t>(GetFrameStep());
    if (m_tallyTimer <= 0) m_tallyTimer = kTallyRestart;
}

void CUIBattleEndCtrl::ChangeState() {
    m_state = m_requestedState;
    if (m_state == kSavingAndChoosing) {
        EnterSavingAndChoosing();
        return;
    }
    // Every state but the choosing one closes the window.
    HideChoice();
}

void CUIBattleEndCtrl::EnterSavingAndChoosing() {
    const std::int32_t main = GetNextStoryScenario();
    const std::int32_t side = GetPendingSideScenario();
    m_saving = false;
    if (IsAutoSaveOn()) {
        if (CUILoadingDisp* display = CUILoadingDisp::Get()) display->Show(1, false, false);
        CSaveDataManager* saves = CSaveDataManager::GetInstance();
        if (CGameSaveData* data = saves ? saves->GetCurrent() : nullptr) {
            const CBattleEnv* env = CBattleEnv::GetInstance();
            const std::int32_t played = env ? env->GetScenarioId() : -1;
            // The waiting main scenario comes first, then the side one, then the one just played:
            // main -1 and side 120 store 120, and -1 for both stores the played id. It is written
            // before the save is asked for.
            const std::int32_t current = IsScenario(main) ? main : (!IsScenario(side) ? played : side);
            data->currentScenario = static_cast<std::uint32_t>(current);
        }
        if (saves) saves->SaveExtraSlot();
        CSaveRequest::Instance()->Start();
        m_saving = true;
    }
    // Does not wait for the save started above, so the choice can be open while saving goes on.
    if (IsScenario(main) && IsScenario(side)) {
        LogPrintf(GetLog(), "Battle End : the player chooses between main scenario %d and side scenario %d\n", main, side);
        OpenChoice();
    } else if (IsScenario(main)) {
        SetNextScenario(main);
    } else {
        // With neither waiting, -1 replaces whatever id the log still held.
        SetNextScenario(IsScenario(side) ? side : -1);
    }
}

void CUIBattleEndCtrl::StepSavingAndChoosing() {
    if (m_saving) {
        CSaveRequest* save = CSaveRequest::Instance();
        // While Poll answers true the state is held here, even if the player has already picked
        // and the window is gone.
        if (save->Poll()) return;
        m_saving = false;
        HideLoadingDisplayNow();
        // The story goes on from the scenario already chosen; only the log tells.
        if (save->GetResult() != CSaveRequest::kSucceeded)
            LogPrintf(GetLog(), "Battle End : the automatic save failed (result %d); the story goes on unsaved\n",
                      static_cast<int>(save->GetResult()));
    }
    // A player who quits (closes the window) at the choice leaves with no pick: the
    // scene waits for this controller before it lets the frame end.
    if (m_choice.IsRegistered() && CMain::Instance() != nullptr && CMain::Instance()->GetQuitFlag() != 0) {
        HideChoice();
        m_state = m_requestedState = kDone;
        return;
    }
    // An unregistered window means that no choice was needed or that it has been decided.
    if (!m_choice.IsRegistered()) m_state = m_requestedState = kDone;
}

void CUIBattleEndCtrl::OpenChoice() {
    m_choice.Setup(kChoiceKind, kChoiceX, kChoiceY);
    // The main row stands whatever the camp's quest offer says: this window opens
    // only while a main scenario waits.
    if (m_choice.list.count < 2) {
        // Rebuilt from empty so that a single row left by Setup is not doubled; the side row
        // stands above the main one.
        m_choice.list.ClearItems();
        m_choice.list.AddValueItem(kRowSide);
        m_choice.list.AddValueItem(kRowMain);
        m_choice.list.Update();
    }
    // An answer left from an earlier opening must not pass for a new one.
    m_choice.result = -1;
    m_choice.resultReady = false;
    m_choice.SetNotify(this, OnChoiceDecided);
    m_choice.Open(true, false);
    m_choice.SetInputFocus(true);
    m_choiceShown = true;
}

void CUIBattleEndCtrl::HideChoice() {
    // Makes repeated calls harmless, as Reset, Destroy, Close and the state changes all call this
    // without checking first.
    if (!m_choiceShown && !m_choice.IsRegistered()) return;
    m_choice.SetInputFocus(false);
    if (m_choice.IsRegistered()) m_choice.Open(false, true);
    m_choiceShown = false;
}

// Static because the window takes a plain function; the controller comes back through the context
// given to SetNotify.
void CUIBattleEndCtrl::OnChoiceDecided(void* context) {
    auto* self = static_cast<CUIBattleEndCtrl*>(context);
    if (!self->m_choice.resultReady) return;
    // Cleared first so that one answer is handled once.
    self->m_choice.resultReady = false;
    std::int32_t picked = -1;
    // The id is asked for again here, not remembered from when the window opened.
    if (self->m_choice.result == kRowMain) picked = GetNextStoryScenario();
    else if (self->m_choice.result == kRowSide) picked = GetPendingSideScenario();
    else return;
    // If the scenario is no longer on offer, the log keeps its earlier id, yet the window still
    // closes and the state machine goes on.
    if (IsScenario(picked)) SetNextScenario(picked);
    self->HideChoice();
}
