// The battle frame's fourteen states: the change between them, each state's entry,
// update and exit. The change runs on whichever thread steps the frame.
#include "game/battle/scene/BattleMain.h"

#include "game/battle/AreaRouteTable.h"
#include "game/battle/scene/BattleMainParts.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/battle/Battle.h"
#include "game/battle/BattlePlayer.h"
#include "game/battle/PlayerManager.h"
#include "game/data/CharacterRecord.h"
#include "game/data/GameSaveData.h"
#include "game/data/PlayRecord.h"
#include "game/data/SaveDataManager.h"
#include "game/effect/EffectSystem.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/Main.h"
#include "game/battle/scene/BattleCameraQueries.h"
#include "game/render/CameraManager.h"
#include "game/render/RenderManager.h"
#include "game/render/ViewManager.h"
#include "game/battle/scene/BattleMainSystems.h"
#include "game/battle/scene/BattleSoundWorld.h"
#include "game/battle/scene/CampOnline.h"
#include "game/ui/flow/LoadingDisplay.h"
#include "game/ui/prim/ScreenFade.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"
#include "source/system/RealTimeUpdater.h"

using namespace battle_main;

namespace {
constexpr std::uint64_t kHiddenUnitFlag = 0x4000;
// The skill the intro battle lends the twins.
constexpr std::uint32_t kIntroSkill = 9;
} // namespace

namespace {

// A run that counts a fixed step a frame waits for a load job inside the frame that asks
// whether it is done. The set-up on the loading thread starts timers that count frames
// from then on (a scenario wave's delay among them): a job left to the thread would take
// as many frames as the machine's load makes it, and the wave would come that much
// sooner or later after the battle's first step.
void WaitForLoadJobByStep(CBackReadScheduler::Job job) {
    // In other runs this returns at once, and callers look at the request's state again on their
    // next update.
    if (CMain::RunsByFixedStep()) (void)CBackReadScheduler::WaitForRequest(job);
}

// The states that may be stepped on the step thread. StepsInline and IsFinished both rely on this
// list, so a state added here changes where it is stepped and when a run of steps ends.
bool IsThreadedState(std::int32_t state) {
    return state == CBattleMain::kIntro || state == CBattleMain::kBattle || state == CBattleMain::kEnd;
}

CCameraManager* Camera() { return CCameraManager::Get(); }

bool QuitRequested() { return CMain::Instance() != nullptr && CMain::Instance()->GetQuitFlag() != 0; }

} // namespace

// The order is the priority: a pause goes before queued movies, and both before the battle, even
// when the scripts are already finished.
std::int32_t CBattleMain::GetNextIntroState() {
    if (AnyFlag(kPausedFlag)) return kPause;
    if (HasMovieQueue()) return kMovieQueue;
    if (ScriptsFinished()) return kBattle;
    return kIntro;
}

// Tests the reasons to leave the battle in order of priority and stays in kBattle when none holds.
// The flags are read once, so the flag tests agree with one another even if the word changes
// meanwhile.
std::int32_t CBattleMain::GetNextBattleState() {
    const std::uint64_t flags = Flags();
    if ((flags & kPausedFlag) != 0) return kPause;
    if ((flags & kRetryFlag) != 0) return kRetry;
    if ((flags & kEventMovieFlag) != 0) return kEventMovie;
    if (HasMovieQueue()) {
        const CBattleEnv* env = CBattleEnv::GetInstance();
        // Once the end sequence has marked the queue (bit 31) it is played whatever the
        // halt flag says: a queue marked after the outcome would otherwise wait for ever.
        if ((m_sequenceFlags & kMovieReleasedBit) != 0) return kMovieQueue;
        // HasMovieQueue answers true only with an environment, so env is not null here. A queue
        // held back by the halt flag or by a result falls through to the end test below.
        if ((flags & kHaltFlag) == 0 && !env->HasResult()) return kMovieQueue;
    }
    // The flag alone is not enough: the battle goes on being stepped until the end sequence has
    // set its own ready bit as well.
    if ((flags & kBattleOverFlag) != 0 && (m_sequenceFlags & kReadyForEndBit) != 0) return kEnd;
    return kBattle;
}

// Intro, battle and pause work their successor out from the flags. The other states go where
// RequestState last pointed, and stay put while the requested state equals the current one.
std::int32_t CBattleMain::ComputeNextState() {
    switch (GetState()) {
    case kIntro:
        return GetNextIntroState();
    case kBattle:
        return GetNextBattleState();
    case kPause:
        if (AnyFlag(kPausedFlag)) return kPause;
        // The previous state tells where the pause was taken, so one taken in the intro goes back
        // to the intro and skips the battle's entry.
        return GetPreviousState() == kIntro ? kIntro : kBattle;
    default:
        return GetRequestedState();
    }
}

// Works out the next state and runs the exit and entry under the battle lock, so another holder of
// that lock does not see a change half made.
void CBattleMain::ApplyStateChange() {
    CBattleLockScope lock(m_battleLock);
    const std::int32_t current = GetState();
    const std::int32_t next = ComputeNextState();
    if (next == current) return;
    // Remembered for UpdateMovieQueue, which goes back to the state the queue interrupted.
    if (next == kMovieQueue) m_returnState = current;
    // The exit has to run first: LeaveState still reads the old requested state, which EnterState
    // overwrites.
    LeaveState(current);
    EnterState(current, next);
}

void CBattleMain::EnterState(std::int32_t current, std::int32_t next) {
    m_previousState.store(current, std::memory_order_release);
    m_state.store(next, std::memory_order_release);
    // Set to the state being entered, so that a state which follows requests stays where it is
    // until its update asks for another. It comes before the switch because an entry may make a
    // request of its own, as EnterIntro does.
    m_requestedState.store(next, std::memory_order_release);
    // Restarts on each change, so returning from a pause starts the count over as well.
    m_stateTimer = 0;
    CBattleEnv* env = CBattleEnv::GetInstance();
    CGossipEventMgr* gossip = CGossipEventMgr::GetInstance();
    switch (next) {
    case kInit:
        StartInit();
        break;
    case kLoadData:
        // UpdateLoadJob polls this request from the state's update and takes a missing one for a
        // failure, so it has to be queued on entry.
        CBackReadScheduler::AddRequest(&CBattleMain::BattleLoadJobA, nullptr, 32);
        break;
    case kBuildScene:
        // Reset before the job is queued, so that the reset cannot fall on progress the job has
        // already made.
        ResetJobBProgress();
        CBackReadScheduler::AddRequest(&CBattleMain::BattleLoadJobB, nullptr, 32);
        // Stays set for as long as the scene is being built; LeaveState clears it.
        SetFlagNow(0x2);
        break;
    case kPreBattleEvent:
        Call(EBattleCall::kTownTriggersKind1);
        // The people the rules placed in a camp stand as actors: their models and
        // motions are loaded now, and given back with the battle's at the teardown.
        if (!IsCombat()) RequestSceneUnitResources();
        // Decided once here and read by the later states: it selects the path through the opening,
        // whether the battle is stepped meanwhile, and how the view and the fades are handled on
        // leaving the intro.
        m_preBattleEvent = Ask(EBattleQuery::kTownTriggerKind2) ? 1 : 0;
        if (m_preBattleEvent != 0) SetLoadingProgressRatio(1.0f);
        m_countdown = -1;
        m_state4Phase = 0;
        break;
    case kPrepare:
        SetFlagNow(0x8);
        if (m_preBattleEvent != 0) {
            SetLoadingDisplayMode(0, false);
            ClearLoadingProgress();
        }
        if (gossip != nullptr) gossip->Update();
        // The flag keeps a later pass through this state from allocating the device resources a
        // second time.
        if (m_deviceBuffersAllocated == 0) {
            m_deviceBuffersAllocated = 1;
            if (m_renderManager != nullptr) m_renderManager->AllocDeviceFrameBuffers();
            Effect::CreateEffectRenderTargets();
            // The stage's and the HUD's device resources.
            Call(EBattleCall::kAllocDeviceResources);
        }
        // UpdatePrepare waits for this request and ends the scene if it is absent.
        CBackReadScheduler::AddRequest(&CBattleMain::BattleLoadJobEmpty, nullptr, 32);
        Call(EBattleCall::kSceneBgm, env != nullptr ? env->GetSetup().musicId : -1);
        break;
    case kOpening:
        OpenHud();
        BindSceneRenderers();
        RunBattleStartHook();
        // Sampled once, after the start hook; LeaveIntro uses it to tell whether a fade may need
        // undoing.
        m_scriptsPending = ScriptsFinished() ? 0 : 1;
        m_openingEvent = Ask(EBattleQuery::kTownTriggerKind4) ? 1 : 0;
        // The same case in which UpdateOpening waits for the camera and not for a fade.
        if (m_preBattleEvent != 0 && IsCombat() && m_openingEvent == 0 && Camera() != nullptr)
            PlaceViewBehindPlayer();
        m_countdown = -1;
        m_openingPhase = 0;
        break;
    case kIntro:
        EnterIntro(current);
        break;
    case kBattle:
        EnterBattle();
        break;
    case kPause:
        EnterPause();
        break;
    case kMovieQueue:
        // Lets UpdateMovieQueue stop the voices once in this visit.
        m_voiceStopped = 0;
        break;
    case kRetry:
        PostClear(0x20000000);
        ResetForRetry();
        SetRightStickAsDpad(true);
        StopVibrationBothPads();
        // UpdateRetry waits for this request, just as UpdatePrepare does for its own.
        CBackReadScheduler::AddRequest(&CBattleMain::BattleLoadJobEmpty, nullptr, 32);
        break;
    case kEnd:
        // A scene without combat has no result steps.
        if (!IsCombat()) m_sequenceFlags |= 0x01FE0000u;
        break;
    default:
        break;
    }
}

// Undoes what a state holds while it is active. It runs while GetState still names the state being
// left; states not listed have nothing to undo.
void CBattleMain::LeaveState(std::int32_t state) {
    CGossipEventMgr* gossip = CGossipEventMgr::GetInstance();
    switch (state) {
    case kBuildScene:
        ClearFlagNow(0x2);
        break;
    case kPreBattleEvent:
        // Without a pre-battle event the loading movie plays on, and UpdateOpening stops it.
        if (m_preBattleEvent != 0) Call(EBattleCall::kStopLoadingMovie);
        break;
    case kPrepare:
        ClearFlagNow(0x8);
        break;
    case kOpening:
        if (gossip != nullptr) gossip->m_pauseForPlayerAction = 1;
        Call(EBattleCall::kRegisterCampFlags);
        Call(EBattleCall::kTownTriggersKind4);
        break;
    case kIntro:
        // Leaving for a pause or a movie is only an interruption, because the intro is resumed
        // afterwards. Its closing work therefore runs only when the battle was requested, which
        // IsFinished stores at the end of a step.
        if (GetRequestedState() == kBattle) LeaveIntro();
        break;
    case kBattle:
        // This also runs for a pause or a movie, so battle time stands still there; EnterBattle
        // starts it again.
        if (CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance()) updater->SetBattleTimeRuns(false);
        if (CPadManager* pads = CPadManager::Instance()) pads->SetActionMapEnabled(0);
        if (gossip != nullptr) {
            gossip->m_pauseForPlayerAction = 0;
            gossip->m_sceneBusy = 0;
        }
        SetFlagNow(0x80);
        break;
    case kPause:
        m_dimCounter = 0;
        m_pauseFrames = 0;
        m_cameraPause = 0;
        // Lets the next pause capture a new still, since CapturePauseStill keeps the one it has
        // while this is set.
        m_pauseStill = 0;
        // Takes back the step of 1 that the pause imposed.
        SetTemporaryFrameStep(GetBaseFrameStep());
        break;
    case kEventMovie:
        if (!AnyFlag(kBattleOverFlag)) Call(EBattleCall::kStopLoadingMovie);
        break;
    default:
        break;
    }
}

// Applies a due state change before the update, so a new state is entered and updated in the same
// step, with its timer still at 0.
void CBattleMain::Update() {
    const std::int32_t step = static_cast<std::int32_t>(GetFrameStep());
    m_stateTimer += step;
    if (m_dimCounter > 0) m_dimCounter -= step;
    CampOnlineStep();
    ApplyStateChange();
    UpdateState();
    if (AnyFlag(kInfoMenuCloseMask) && Ask(EBattleQuery::kInfoMenuOpen)) Call(EBattleCall::kCloseInfoMenu);
}

// Shared wait of the two loading states. An unfinished job is looked at again on the next update;
// a finished one is removed from the scheduler before the next state is requested.
void CBattleMain::UpdateLoadJob(void (*job)(), std::int32_t next) {
    if (!CBackReadScheduler::HasRequest(job)) {
        // Cancelled or never queued: nothing more can load.
        SetEndState(kToTitle);
        return;
    }
    WaitForLoadJobByStep(job);
    if (CBackReadScheduler::GetRequestState(job) != CBackReadScheduler::kFinished) return;
    CBackReadScheduler::RemoveRequest(job);
    // What job B built is taken over before kPreBattleEvent can begin.
    if (job == &CBattleMain::BattleLoadJobB) {
        TakeBuiltRenderSystems();
        LoadSceneVoiceBanks();
    }
    RequestState(next);
}

void CBattleMain::UpdateState() {
    CGossipEventMgr* gossip = CGossipEventMgr::GetInstance();
    switch (GetState()) {
    case kInit:
        if (!IsLoadingDisplayOpen()) ShowLoadingDisplay(3, Ask(EBattleQuery::kLoadingMoviePlays));
        // Loading waits until the fade on channel A has run out.
        if (!FadeRunning()) RequestState(kLoadData);
        break;
    case kLoadData:
        UpdateLoadJob(&CBattleMain::BattleLoadJobA, kWaitScripts);
        break;
    case kWaitScripts:
        // The scripts advance through this Update call, so the wait depends on it. Without a
        // manager ScriptsFinished is true and the state passes straight through.
        if (ScriptsFinished()) RequestState(kBuildScene);
        else if (gossip != nullptr) gossip->Update();
        break;
    case kBuildScene:
        ShowJobBProgress();
        UpdateLoadJob(&CBattleMain::BattleLoadJobB, kPreBattleEvent);
        break;
    case kPreBattleEvent:
        UpdatePreBattleEvent();
        break;
    case kPrepare:
        UpdatePrepare();
        break;
    case kOpening:
        UpdateOpening();
        break;
    case kIntro:
        UpdateIntro();
        break;
    case kBattle:
        UpdateBattle();
        break;
    case kPause:
        UpdatePause();
        break;
    case kMovieQueue:
        UpdateMovieQueue();
        break;
    case kEventMovie:
        UpdateEventMovie();
        break;
    case kRetry:
        UpdateRetry();
        break;
    case kEnd:
        UpdateEndState();
        // The battle goes on being stepped beneath the end sequence, after the sequence's own
        // update.
        StepBattle(false);
        break;
    default:
        break;
    }
}

// Runs in two phases: the first updates the event scripts while their run state is 1, then starts
// a white fade if there was an event; the second waits for the fade and a short countdown before
// it moves on to kPrepare.
void CBattleMain::UpdatePreBattleEvent() {
    CGossipEventMgr* gossip = CGossipEventMgr::GetInstance();
    if (m_state4Phase == 0) {
        if (gossip != nullptr && gossip->m_runState == 1) {
            gossip->Update();
            return;
        }
        if (m_preBattleEvent != 0) StartFadeA(CScreenFade::kFadeOut, 1.0f, CScreenFade::kWhitePreset);
        m_state4Phase = 1;
        m_countdown = 3;
        return;
    }
    if (FadeRunning()) return;
    // Counted in updates, not frame steps. From 3 the values are 2, 1, 0 and -1, so the fourth
    // update after the fade goes on.
    --m_countdown;
    if (m_countdown >= 0) return;
    m_state4Phase = 0;
    const CScreenFade* fade = GetScreenFade();
    // Without an event no fade was started here, so channel A is faded back only if it is active.
    if (fade != nullptr && fade->IsActiveA()) StartFadeA(CScreenFade::kFadeIn, 1.0f, CScreenFade::kWhitePreset);
    RequestState(kPrepare);
}

void CBattleMain::UpdatePrepare() {
    constexpr auto kJobC = &CBattleMain::BattleLoadJobEmpty;
    if (QuitRequested()) {
        // Quitting: only the job is waited for, so nothing it touches goes under it.
        if (!CBackReadScheduler::HasRequest(kJobC) ||
            CBackReadScheduler::GetRequestState(kJobC) == CBackReadScheduler::kFinished)
            SetEndState(kToTitle);
        return;
    }
    if (!CBackReadScheduler::HasRequest(kJobC)) {
        SetEndState(kToTitle);
        return;
    }
    WaitForLoadJobByStep(kJobC);
    if (CBackReadScheduler::GetRequestState(kJobC) == CBackReadScheduler::kFinished) {
        // Reported again on each update until the display says it has finished, which the next
        // test waits for.
        SetLoadingProgress(17, 17);
        if (IsLoadingDisplayFinished()) {
            if (CGossipEventMgr* gossip = CGossipEventMgr::GetInstance()) gossip->SetRelease(1);
            // The job's request is kept until the title card is gone and the scripts are done;
            // removing it earlier would make the next update take the absent request for a
            // failure.
            if (!IsTitleCardShown() && ScriptsFinished()) {
                CBackReadScheduler::RemoveRequest(kJobC);
                RequestState(kOpening);
            }
        }
    }
    // The area tables go on being worked out while the scene waits; the AI worker is idle.
    TraceBattleStep(EBattleStep::kAreaPathCaches);
    if (AreaRouteTable* routes = GetAreaRouteTable()) routes->StepOnAlgoThread();
    // After a pre-battle event the battle is already stepped during the preparation, including the
    // update that requests the opening.
    if (m_preBattleEvent != 0) StepBattle(true);
}

// Three ways lead to the intro. Combat after a pre-battle event, without an opening event, waits
// for the camera's view module and uses no fade. Other scenes with a pre-battle event wait for a
// black fade. Without one, a countdown follows the fade, and the loading movie is stopped here.
void CBattleMain::UpdateOpening() {
    const bool combat = IsCombat();
    bool start = false;
    if (combat && m_preBattleEvent != 0 && m_openingEvent == 0) {
        if (Camera() == nullptr || !Camera()->IsViewModuleFlagged(0)) {
            HideLoadingDisplayNow();
            start = true;
        }
    } else if (m_preBattleEvent != 0) {
        if (m_openingPhase == 0) {
            const CScreenFade* fade = GetScreenFade();
            // An active fade on channel A is kept, so a screen already covered is not faded a
            // second time.
            if (fade == nullptr || !fade->IsActiveA()) StartFadeA(CScreenFade::kFadeOut, 0.25f, CScreenFade::kBlackPreset);
            m_openingPhase = 1;
        } else if (!FadeRunning()) {
            HideLoadingDisplayNow();
            start = true;
        }
    } else {
        if (m_openingPhase == 0) {
            StartFadeA(CScreenFade::kFadeOut, 0.25f, CScreenFade::kBlackPreset);
            m_countdown = 3;
            m_openingPhase = 1;
        } else if (!FadeRunning()) {
            // Starts from 3 and goes on below zero, so the fourth update after the fade starts the
            // intro.
            if (--m_countdown < 0) {
                HideLoadingDisplayNow();
                Call(EBattleCall::kStopLoadingMovie);
                start = true;
            }
        }
    }
    if (start) {
        if (m_preBattleEvent != 0 && m_openingEvent != 0) {
            CScreenFade* fade = GetScreenFade();
            if (fade != nullptr && fade->IsActiveB()) fade->StartSubFade(CScreenFade::kFadeIn, 0.0f, CScreenFade::kBlackPreset);
        }
        RequestState(kIntro);
    }
    if (m_preBattleEvent != 0) StepBattle(true);
}

// Coming from a pause only the sound is resumed, and coming from the movie queue nothing is done.
// The full set-up belongs to the opening and to a retry, so an interruption does not start the
// intro over.
void CBattleMain::EnterIntro(std::int32_t from) {
    if (from == kPause) {
        Call(EBattleCall::kSoundResume);
        return;
    }
    if (from != kOpening && from != kRetry) return;
    // Held across pauses and movies, and cleared by LeaveIntro.
    SetFlagNow(0x10);
    SetPartyUnitsHidden(true);
    // Input stays off through the intro; UpdateBattle or EnterBattle turns it on again.
    SetBattleInputEnabled(false);
    const CBattleEnv* env = CBattleEnv::GetInstance();
    Call(EBattleCall::kSceneBgm, env != nullptr ? env->GetSetup().musicId : -1);
    if (CParagraphManager* paragraphs = CParagraphManager::GetInstance(); paragraphs != nullptr && IsCombat())
        paragraphs->RunOpeningParagraphs();
    if (CGossipEventMgr* gossip = CGossipEventMgr::GetInstance()) gossip->m_sceneBusy = 1;
    // Without an intro script the battle follows at once, without a fade.
    if (ScriptsFinished()) RequestState(kBattle);
    else StartFadeA(CScreenFade::kFadeIn, 0.25f, CScreenFade::kBlackPreset);
}

void CBattleMain::UpdateIntro() {
    StepBattle(false);
    // The end state set below makes the last test fail from then on, so the ending is triggered
    // once.
    if (ScenarioId() != 68 || !ScriptsFinished() || GetFrameEndState() != kRunning) return;
    // The special ending: the scenario ends itself once its scripts are done.
    PostSet(kBattleOverFlag);
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->SetBattleResult(5);
    SetEndState(kFinished);
    StartFadeA(CScreenFade::kFadeOut, 0.0f, CScreenFade::kBlackPreset);
}

// A scenario whose record sets its marker byte (battle flag 0x20) keeps the party's units
// standing on the field hidden through the intro. Leaving it shows every party unit
// again, also one that left the field meanwhile, so none stays hidden for the battle.
void CBattleMain::SetPartyUnitsHidden(bool hidden) {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr || !AnyFlag(0x20)) return;
    for (std::uint32_t i = 0; i < CBattle::kPartySize; ++i) {
        // A party slot may have no unit behind it; such a slot is skipped.
        CArmy* unit = battle->GetArmyOrNull(battle->GetPartyUnitSlot(i));
        if (unit == nullptr) continue;
        if (!hidden) unit->ClearFlags(kHiddenUnitFlag);
        else if (unit->IsAlive() && unit->IsOnSide()) unit->SetFlags(kHiddenUnitFlag);
    }
}

// Closes the intro when the battle follows: places the view, shows the party, takes away fades
// that are still active and raises the flags the battle's first update acts on.
void CBattleMain::LeaveIntro() {
    const std::uint64_t flags = Flags();
    if (m_preBattleEvent == 0 && (flags & 0x20) != 0 && Camera() != nullptr) PlaceViewBehindPlayer();
    SetPartyUnitsHidden(false);
    Call(EBattleCall::kPlaceUnitsOnLeave);
    CScreenFade* fade = GetScreenFade();
    // The one case left out is combat after a pre-battle event with no opening event and no
    // scripts pending: UpdateOpening and EnterIntro start no fade on that path, so there is none
    // to undo.
    if (fade != nullptr && (!IsCombat() || m_preBattleEvent == 0 || m_openingEvent != 0 || m_scriptsPending != 0)) {
        if (fade->IsActiveB()) fade->StartSubFade(CScreenFade::kFadeIn, 0.25f, CScreenFade::kBlackPreset);
        if (fade->IsActiveA()) fade->StartFade(CScreenFade::kFadeIn, 0.25f, CScreenFade::kBlackPreset);
    }
    // The intro battle lends the twins their first skill for its own length only.
    if (const CSaveDataManager* saves = CSaveDataManager::GetInstance();
        ScenarioId() == 69 && saves != nullptr && saves->IsTemporary()) {
        // Reached only in scenario 69 with the save manager marked temporary, so an ordinary save
        // does not gain the skill.
        if (CGameSaveData* save = GetCurrentGameData()) {
            for (std::int32_t character = 0; character < 2; ++character)
                if (CCharacterRecord* record = save->GetCharacter(character)) (void)record->LearnSkillFree(kIntroSkill);
        }
    }
    PostSet(0x20000000);
    // Announces a scenario start that is still due. UpdateBattle answers it with the title card,
    // and until it is cleared the party notice is held back in combat.
    SetFlagNow(0x40);
    ClearFlagNow(0x10);
}

void CBattleMain::EnterBattle() {
    const bool combat = IsCombat();
    // On the first entry input has not been handed over yet, and UpdateBattle does that when the
    // scripts allow. Later entries, such as the return from a pause, give it back at once, unless
    // the camp's main page is open.
    if (m_inputHandedOver != 0 &&
        !(!combat && Ask(EBattleQuery::kCampMainActive) && Ask(EBattleQuery::kCampMainOnMainPage))) {
        SetBattleInputEnabled(true);
        SetRightStickAsDpad(false);
        ClearPadsPressed();
    }
    if (combat && !AnyFlag(0x100)) PostSet(0x10000000);
    Call(EBattleCall::kSoundResume);
    // A running event keeps battle time stopped.
    if (!AnyFlag(kEventRunningFlag)) {
        if (CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance()) updater->SetBattleTimeRuns(true);
    }
    if (CGossipEventMgr* gossip = CGossipEventMgr::GetInstance()) gossip->m_pauseForPlayerAction = 1;
    PostSet(0x80);
}

void CBattleMain::UpdateBattle() {
    const bool finished = ScriptsFinished();
    const bool combat = IsCombat();
    // Hands input over once, when the scripts are done. With flag 0x20 it also waits for 80 frame
    // steps in this state: at a step of 2 that is 40 updates after the one that entered it.
    if (m_inputHandedOver == 0 && finished && !(AnyFlag(0x20) && m_stateTimer < 80)) {
        m_inputHandedOver = 1;
        SetBattleInputEnabled(true);
        SetRightStickAsDpad(false);
        ClearPadsPressed();
        if (Camera() != nullptr) Camera()->RequestNormalView(0, combat && m_preBattleEvent != 0 && m_openingEvent == 0);
    }
    if (finished) {
        CGossipEventMgr* gossip = CGossipEventMgr::GetInstance();
        const bool popupShown = gossip != nullptr && gossip->m_popupShown != 0;
        if (!popupShown && (combat || !Ask(EBattleQuery::kCampMainActive)) && AnyFlag(0x40)) {
            // The clear is only posted, so the flag still reads as set when RunNoticeChecks asks
            // for it later in this step.
            PostClear(0x40);
            // The scenario starts under its title card, which the paragraphs and the
            // scripts wait for. The camp's record names no picture of its own yet: the
            // camp opens on its field.
            if (combat) StartScenarioTitleCard();
        }
        RunNoticeChecks();
    }
    StepBattle(false);
}

// Gathers what the notice rules need and posts the notices found due. The early returns also hold
// the gauge notice's delay, since m_noticeTimer advances only in CollectBattleNotices.
void CBattleMain::RunNoticeChecks() {
    if (Camera() != nullptr && !Camera()->IsNormalView(0)) return;
    if (IsTitleCardShown() || Ask(EBattleQuery::kVoicePlaying)) return;
    SBattleNoticeInputs in;
    in.combat = IsCombat();
    in.popupPending = AnyFlag(0x40);
    // The second word supplies bits 32 to 63: notice 35 would be bit 3 of words4968[1]. The cast
    // must come before the shift, because shifting a 32-bit value by 32 is undefined.
    if (const CPlayRecord* record = GetPlayRecordBlock())
        in.seenNotices = record->words4968[0] | static_cast<std::uint64_t>(record->words4968[1]) << 32;
    if (const CBattle* world = CBattle::GetInstance()) in.partyCount = world->GetPartyMemberCount();
    if (const CBattleEnv* env = CBattleEnv::GetInstance()) {
        in.gaugeNoticeLevel = env->GetSavedGaugeLevel();
        in.scenario = env->GetScenarioId();
    }
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const CBattlePlayer* player = players != nullptr ? players->GetPlayer(0) : nullptr;
    // A unit that is dead or off the field leaves the player marked as not present, so no gauge
    // notice falls due and no delay starts.
    if (const CArmy* unit = player != nullptr ? player->GetUnit() : nullptr; unit != nullptr && unit->IsAlive() && unit->IsOnSide()) {
        in.playerPresent = true;
        in.playerGaugeFull = unit->IsGaugeFullAndFlag30();
        in.playerGaugeLevel = unit->GetGaugeLevel();
    }
    std::int32_t notices[3];
    const std::uint32_t count = CollectBattleNotices(in, static_cast<std::int32_t>(GetFrameStep()), m_noticeTimer, notices);
    for (std::uint32_t i = 0; i < count; ++i) PostNotice(notices[i]);
}

void CBattleMain::EnterPause() {
    // Update takes the frame step off this, and the step is set to 1 below, so the tint takes
    // eight updates to complete.
    m_dimCounter = 8;
    m_pauseFrames = 0;
    SetPauseSprite();
    SetTemporaryFrameStep(1);
    SetRightStickAsDpad(true);
    StopVibrationBothPads();
    Call(EBattleCall::kSoundPause);
    // One thing is shown for each pause, in this order: a pending notice, the skip question of a
    // running event, nothing more for a camera pause, or else the pause menu.
    if (!IsNoticeShown() && IsNoticePending()) {
        ShowNotice();
    } else if (AnyFlag(kEventRunningFlag)) {
        if (CGossipEventMgr* gossip = CGossipEventMgr::GetInstance()) gossip->BeginSkipConfirmation(kSkipQuestionText);
    } else if (m_cameraPause == 0) {
        Call(EBattleCall::kOpenPauseMenu);
    }
}

// Updates whatever the pause is showing and posts the clearing of the paused flag once that is
// over. The state changes later, when ComputeNextState finds the flag clear.
void CBattleMain::UpdatePause() {
    if (GetFrameStep() != 1) SetTemporaryFrameStep(1);
    CGossipEventMgr* gossip = CGossipEventMgr::GetInstance();
    bool ends = false;
    if (gossip != nullptr && gossip->m_runState == kSkipQuestionState) {
        gossip->Update();
        // A notice still on screen keeps the pause going after the question is answered; the next
        // update then takes the notice branch.
        ends = gossip->m_runState != kSkipQuestionState && !IsNoticeShown();
    } else if (IsNoticeShown()) {
        UpdateNotice();
        // Asked again because the update may have closed the notice itself. In that case the next
        // update decides through one of the branches below.
        if (IsNoticeShown() && IsNoticeFinished()) {
            CloseNotice();
            ends = true;
        }
    } else if (m_cameraPause != 0) {
        m_pauseFrames += static_cast<std::int32_t>(GetFrameStep());
        const CPadManager* pads = CPadManager::Instance();
        const std::int32_t mask = static_cast<std::int32_t>((pads != nullptr ? pads->GetCancelMask() : 0) | 8u);
        ends = Ask(EBattleQuery::kPadNewlyPressed, mask);
    } else {
        ends = !Ask(EBattleQuery::kInfoMenuOpen) && !Ask(EBattleQuery::kSystemMessageShown);
    }
    if (ends) PostClear(kPausedFlag);
    Call(EBattleCall::kExhibitionUpdate);
}

// Waits for the sound to be free, stops the voices once, waits until they are silent, and then
// plays the whole queue within a single update.
void CBattleMain::UpdateMovieQueue() {
    if (Ask(EBattleQuery::kSoundBusy)) return;
    if (m_voiceStopped == 0) {
        m_voiceStopped = 1;
        Call(EBattleCall::kStopAllVoices);
    }
    if (Ask(EBattleQuery::kVoicePlaying)) return;
    if (m_renderManager != nullptr) m_renderManager->ResyncDrawIndex();
    Call(EBattleCall::kStopLoadingMovie);
    if (CBattleEnv* env = CBattleEnv::GetInstance()) {
        while (env->HasRequests()) {
            const SBattleMovieRequest request = env->PopRequest();
            // A number outside 0 to 69 is taken off the queue but not played, so it cannot keep
            // the loop running.
            if (request.movie >= 0 && request.movie <= 69) Call(EBattleCall::kPlayMovie, request.movie);
        }
    }
    // Goes back to the interrupted state, or to the battle if none was stored.
    RequestState(m_returnState >= 0 ? m_returnState : kBattle);
    m_returnState = -1;
    if (m_renderManager != nullptr) m_renderManager->ResyncDrawIndex();
}

void CBattleMain::UpdateEventMovie() {
    if (AnyFlag(kEventMovieEndFlag | kBattleOverFlag)) {
        // Both flags go together: if kEventMovieFlag stayed set, GetNextBattleState would send the
        // battle straight back here.
        PostClear(kEventMovieEndFlag | kEventMovieFlag);
        RequestState(kBattle);
        m_movieStepping = 0;
        return;
    }
    StepBattle(false);
    m_movieStepping = 1;
}

void CBattleMain::UpdateRetry() {
    constexpr auto kJobD = &CBattleMain::BattleLoadJobEmpty;
    if (!CBackReadScheduler::HasRequest(kJobD)) {
        SetEndState(kToTitle);
        return;
    }
    WaitForLoadJobByStep(kJobD);
    if (CBackReadScheduler::GetRequestState(kJobD) != CBackReadScheduler::kFinished) return;
    // Removed once done, so the next retry waits for its own job again.
    CBackReadScheduler::RemoveRequest(kJobD);
    // Left set, this flag would lead from the battle into another retry.
    PostClear(kRetryFlag);
    // Sets again the flag cleared on entering the retry, and 0x40 so that the restarted scenario
    // shows its title card once more.
    PostSet(0x20000000 | 0x40);
    RequestState(kIntro);
    const CBattleEnv* env = CBattleEnv::GetInstance();
    Call(EBattleCall::kSceneBgm, env != nullptr ? env->GetSetup().musicId : -1);
    StartFadeA(CScreenFade::kFadeIn, 0.25f, CScreenFade::kBlackPreset);
}

// Closes a step: the posted flag changes are merged first, so that the next state worked out from
// them is current, and that state is stored for ApplyStateChange and StepsInline to read.
bool CBattleMain::IsFinished() {
    if (GetFrameEndState() != kRunning) return true;
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->ApplyFlagMasks();
    const std::int32_t next = ComputeNextState();
    RequestState(next);
    if (!IsThreadedState(GetState())) return false;
    if (CViewManager* views = CViewManager::Get()) views->UpdateCameras();
    // True here does not mean that the scene is over: going from battle to pause gives true
    // because the pause is stepped inline, while battle to end gives false.
    return !IsThreadedState(next);
}

// Tells whether the next step runs inline or on the step thread; current chooses between judging
// the state now active and the one last requested.
bool CBattleMain::StepsInline(bool current) {
    if (CBattleEnv::GetInstance() == nullptr) return false;
    const std::int32_t state = GetState();
    // Once the flag is clear the pause gives way to the intro or the battle, which are both
    // threaded, so the answer is already false.
    if (state == kPause) return AnyFlag(kPausedFlag);
    if (current) return !IsThreadedState(state);
    // The main thread asks while the step thread runs: the end test of every step
    // stored the next state as the requested one, an atomic read.
    return !IsThreadedState(GetRequestedState());
}
