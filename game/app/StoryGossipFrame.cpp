/*
 * Runs the town event before a battle in three modes: the loading display until the screen fade is
 * over, the load on the back-read scheduler, then the event script step by step. Update asks for a
 * mode through m_requestedMode and the following Update lets ChangeMode do the entry work, so a
 * change takes effect one step later. SetResult ends the frame, and IsFinished notices it. The
 * load job works on the battle world and head-up display that SetUpGossip made, so OnEnd has to
 * quiet the scheduler before TearDownGossip destroys them.
 */
#include "game/app/StoryGossipFrame.h"

#include "game/app/Flows.h"
#include "game/app/town/TownManager.h"
#include "game/app/town/TownServices.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/EventManagers.h"
#include "game/battle/scene/WorldMapEvents.h"
#include "game/data/SaveDataManager.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/Main.h"
#include "game/sound/BattleSoundManager.h"
#include "game/ui/camp/WorldMapShow.h"
#include "game/ui/flow/LoadingDisplay.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/ScreenFade.h"
#include "game/ui/window/MenuValuePool.h"
#include "source/system/LogFile.h"
#include "source/system/PadManager.h"

namespace {

bool GossipQuitting() { return CMain::Instance()->GetQuitFlag() != 0; }

void GossipRightStickAsDpad() {
    if (GossipQuitting()) return;
    if (CPadManager* pads = CPadManager::Instance()) pads->SetRightStickAsDpad(1);
}

// The town rules start their gossip scripts through the scene's services; outside a
// battle scene nothing else installs them, so the frame lends the one it needs.
void GossipStartEvent(std::int32_t script, bool fromTalk, std::int32_t variant) {
    // A negative script means nothing to start and must be dropped before the unsigned cast.
    // Negative variants all become one value: -5 is passed as 0xFFFFFFFF, not 0xFFFFFFFB.
    CGossipEventMgr* gossip = CGossipEventMgr::GetInstance();
    if (gossip == nullptr || script < 0) return;
    (void)gossip->RequestScript(static_cast<std::uint32_t>(script), fromTalk ? 1 : 0,
                                variant < 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(variant));
}
STownServices MakeGossipTownServices() {
    STownServices s{};
    s.startGossipEvent = GossipStartEvent;
    s.getPlayLogId = GetTownPlayLogId;
    return s;
}
// Its address also serves as the mark of ownership: TearDownGossip withdraws the town services
// only if this very table is still installed.
const STownServices kGossipTownServices = MakeGossipTownServices();

void DrawGossipLayer(std::uint32_t layer) {
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->DrawLayer(layer);
}

// Any state but closed or not set up counts as shown, so a display still on its way in or out does
// too.
bool LoadingDisplayShown() {
    const CUILoadingDisp* display = CUILoadingDisp::Get();
    return display != nullptr && display->state != CPartWindow::kClosed && display->state != CPartWindow::kNotSetUp;
}

} // namespace

void SetStoryTemporaryGameData(bool on) {
    CSaveDataManager* saves = CSaveDataManager::GetInstance();
    if (saves != nullptr && saves->IsSaveSlotActive()) saves->SetTemporaryGameData(on);
}

bool IsStoryTownEventDue() {
    CTownManager* town = CTownManager::GetInstance();
    return town != nullptr && town->HasEventInMode0();
}

void CStoryGossipFrame::OnBegin() {
    ResetFreeWindows(false, true);
    m_previousMode = m_mode = m_requestedMode = kNoMode;
    // Current and requested mode are made equal, so the first Update does not call ChangeMode; the
    // entry work for kShowingDisplay is therefore done right here.
    m_mode = m_requestedMode = kShowingDisplay;
    m_stepCount = 0;
    SetStoryTemporaryGameData(true);
    CUILoadingDisp::Create();
    SetUpGossip();
    GossipRightStickAsDpad();
}

void CStoryGossipFrame::SetUpGossip() {
    if (GetBattleSoundManager() == nullptr) (void)CreateBattleSoundManager();
    // A capacity of 0 means no pool exists. m_madePool records that this frame created it, so that
    // a pool belonging to someone else survives the teardown; a repeated set-up finds a capacity
    // and leaves the flag alone.
    if (GetMenuValuePoolCapacity() == 0) m_madePool = CreateMenuValuePool(kItemRefPoolEntries);
    CBattle2D::Create();
    // Init runs only on a battle world created here; one that already exists keeps its state.
    if (!CBattle::Exists()) {
        CBattle::Create();
        if (CBattle* battle = CBattle::GetInstance()) battle->Init();
    }
    if (CGossipEventMgr::GetInstance() == nullptr) CGossipEventMgr::Create();
    if (CWorldMapEventMgr::GetInstance() == nullptr) CWorldMapEventMgr::Create();
    if (GetTownServices() == nullptr) SetTownServices(&kGossipTownServices);
}

void CStoryGossipFrame::TearDownGossip() {
    EndSceneFrames(false);
    // Withdrawn before the event managers go, so the town rules no longer hold this frame's table
    // once its gossip manager is destroyed.
    if (GetTownServices() == &kGossipTownServices) SetTownServices(nullptr);
    CWorldMapEventMgr::Destroy();
    CGossipEventMgr::Destroy();
    // Terminated as it is destroyed.
    CBattle::Destroy();
    // Counterpart of InitForTalkScreen in the load job; it needs the head-up display, so it comes
    // before Destroy.
    CBattle2D::TermForTalkScreen();
    CBattle2D::Destroy();
    if (m_madePool) DestroyMenuValuePool();
    m_madePool = false;
    StopBattleSounds();
    DestroyBattleSoundManager();
    GossipRightStickAsDpad();
}

// Runs as a back-read job, not as a step of Update. It must not overlap the teardown, which
// destroys both objects it fills.
void CStoryGossipFrame::LoadGossipScene() {
    if (CBattle* battle = CBattle::GetInstance()) (void)battle->Load();
    (void)CBattle2D::InitForTalkScreen();
}

void CStoryGossipFrame::OnEnd() {
    // Queued requests count as well as a running one: either could still reach LoadGossipScene
    // after the battle world is gone. Only after the wait is it right to remove the request and
    // tear down.
    if (CBackReadScheduler::IsActive() || CBackReadScheduler::CountRequests() != 0) CBackReadScheduler::CancelAllAndWait();
    CBackReadScheduler::RemoveRequest(&CStoryGossipFrame::LoadGossipScene);
    TearDownGossip();
    SetStoryTemporaryGameData(false);
    CUILoadingDisp::Destroy();
}

void CStoryGossipFrame::ChangeMode() {
    m_previousMode = m_mode;
    m_mode = m_requestedMode;
    // Update has already counted this step, so the entry step of a mode is number 0. An event that
    // runs on its entry step and three more reports 3.
    m_stepCount = 0;
    switch (m_mode) {
    case kShowingDisplay:
        CUILoadingDisp::Create();
        SetUpGossip();
        GossipRightStickAsDpad();
        break;
    case kLoading: CBackReadScheduler::AddRequest(&CStoryGossipFrame::LoadGossipScene, nullptr, kLoadPriority); break;
    case kRunningEvent:
        // The town rules choose the script here and request it through GossipStartEvent. This
        // waits for the load to finish, and comes before the gossip manager's first update.
        if (CTownManager* town = CTownManager::GetInstance()) (void)town->EvaluateMode(0);
        break;
    default: break;
    }
}

void CStoryGossipFrame::Update() {
    ++m_stepCount;
    if (m_requestedMode != m_mode) ChangeMode();
    switch (m_mode) {
    case kShowingDisplay: {
        CUILoadingDisp* display = CUILoadingDisp::Get();
        // Show is called only from a closed state, so the display is not restarted at every step
        // while the fade runs.
        if (display != nullptr && (display->state == CPartWindow::kClosed || display->state == CPartWindow::kNotSetUp))
            display->Show(0, false, false);
        const CScreenFade* fade = GetScreenFade();
        // Loading waits until the fade has run out; without a fade object there is nothing to wait
        // for.
        if (fade == nullptr || fade->GetRemainingA() <= 0.0f) m_requestedMode = kLoading;
        break;
    }
    case kLoading: {
        auto job = &CStoryGossipFrame::LoadGossipScene;
        // A request the scheduler dropped or that was removed cannot load the scene.
        if (!CBackReadScheduler::HasRequest(job)) {
            SetResult(kToTitle);
        } else if (CBackReadScheduler::IsRequestInState(job, CBackReadScheduler::kFinished)) {
            // A finished request stays listed until removed. One that is present but unfinished
            // matches neither branch, and the frame simply waits another step.
            CBackReadScheduler::RemoveRequest(job);
            m_requestedMode = kRunningEvent;
        }
        break;
    }
    case kRunningEvent: {
        // Hiding the display takes the step: the event starts on a clear screen.
        if (LoadingDisplayShown()) {
            HideLoadingDisplayNow();
            break;
        }
        CGossipEventMgr* gossip = CGossipEventMgr::GetInstance();
        // Tested before the update, so the script's last step still gets its message panel update
        // and the frame ends on the next step.
        if (gossip == nullptr || gossip->IsEventFinished()) {
            SetResult(kFinished);
            break;
        }
        // The script goes first, so the panel's update sees what the script set in this same step.
        gossip->Update();
        if (CBattleMessagePanel* panel = CBattle2D::GetMessagePanel()) panel->Update();
        break;
    }
    default: break;
    }
}

bool CStoryGossipFrame::IsFinished() {
    if (GetEndState() != kRunning) return true;
    // The check has a side effect: while the frame runs, each call also applies the environment's
    // flag masks.
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->ApplyFlagMasks();
    return false;
}

void CStoryGossipFrame::PostUpdate() {
    if (m_mode == kRunningEvent) {
        CPrimDrawList* list = CPrimDrawList::Get();
        // The map and the message panel draw with kEventLayer as the default layer. It is cleared
        // before the base class draws, so that drawing does not land in the event's layer.
        if (list != nullptr) list->SetDefaultLayer(kEventLayer);
        if (CUIWorldMapShow* map = CUIWorldMapShow::GetInstance()) map->Draw();
        if (CBattleMessagePanel* panel = CBattle2D::GetMessagePanel()) panel->Draw();
        if (list != nullptr) list->ClearDefaultLayer();
    }
    // The qualified call reaches the base version; this class's own Draw2D is empty, which keeps
    // the 2D pass from running twice.
    CFrame::Draw2D();
}

void CStoryGossipFrame::Draw() {
    // The event layer is submitted before the others, and only in the mode in which PostUpdate
    // fills it.
    if (m_mode == kRunningEvent) DrawGossipLayer(kEventLayer);
    DrawGossipLayer(0);
    DrawGossipLayer(1);
    DrawGossipLayer(CPrimDrawList::kNoLayer);
}

std::int32_t RunStoryGossipFrame() {
    CStoryGossipFrame* frame = new CStoryGossipFrame;
    if (!frame) return -1;
    const std::int32_t state = CMain::Instance()->RunFrame(frame);
    // Logged before the delete because the count lives in the frame. A frame that ended in another
    // mode reports 0, since its count would be that mode's steps.
    LogPrintf(GetLog(), "Gossip Frame : ended with result %d after %u steps of the event\n", static_cast<int>(state),
              frame->GetMode() == CStoryGossipFrame::kRunningEvent ? frame->GetStepCount() : 0u);
    delete frame;
    return state;
}
