// The world map's numbered states: entry actions, messages and handlers.
#include "game/ui/camp/WorldMapShow.h"

#include "game/data/BattleFixData.h"
#include "game/ui/camp/WorldMapMessage.h"
#include "game/ui/camp/WorldMapProgress.h"
#include "game/ui/camp/WorldMapTables.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"

namespace {

constexpr float kWorldMapFadeSeconds = 0.25f;
constexpr std::int32_t kWorldMapFadePreset = 10;

// A battle in state 1..3 of one of the kinds in the mask (bit n for kind n).
bool AnyAvailableBattleOfKinds(std::uint32_t kindMask) {
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    const CGameSaveData* data = GetCurrentGameData();
    if (table == nullptr || data == nullptr) return false;
    for (auto it = table->Begin(); !(it == table->End()); ++it) {
        // The unsigned cast turns away negative ids as well as those from 500 up, and kinds above
        // 31 are dropped before the shift, which is undefined for 32 or more. For the mask with
        // kinds 4 and 7 (0x90), kind 7 gives 0x90 >> 7 = 1 and passes, while kind 5 gives 4, whose
        // low bit is 0, and is skipped.
        if (static_cast<std::uint32_t>(it->id) >= 500u || it->type > 31 || ((kindMask >> it->type) & 1u) == 0) continue;
        const std::int32_t state = data->GetScenarioState(static_cast<std::uint32_t>(it->id));
        if (state >= 1 && state <= 3) return true;
    }
    return false;
}

// Without game data this reads as 0, the same as no tutorial told yet.
std::uint32_t WorldMapTutorialFlags() {
    CGameSaveData* data = GetCurrentGameData();
    return data != nullptr ? worldmap::TutorialFlags(*data) : 0;
}

void RaiseWorldMapTutorial(std::uint32_t bit) {
    if (CGameSaveData* data = GetCurrentGameData()) worldmap::TutorialFlags(*data) |= bit;
}

// A location outside 0..49 leaves the stored one as it is, so callers may pass a missing
// selection.
void StoreCurrentLocation(std::int32_t location) {
    CGameSaveData* data = GetCurrentGameData();
    if (data != nullptr && static_cast<std::uint32_t>(location) < 50u) data->currentLocation = static_cast<std::int8_t>(location);
}

} // namespace

// Applies the state that the handlers asked for. A request for the state already running does
// nothing, so entry actions and messages run once per change, and a state must be left before it
// can be entered anew.
void CUIWorldMapShow::ChangeState() {
    if (m_nextState == m_state) return;
    const std::uint32_t previous = m_state;
    m_state = m_nextState;
    m_framesInState = 0;
    // The map's steps in the log, so a scripted player can follow them.
    LogPrintf(GetLog(), "World Map : state %u\n", m_state);
    // Undoes the right-stick setting that the entry to state 9 makes, whichever state follows.
    if (previous == 9) {
        m_guideState = 0;
        m_scene->SetRightStickAsDpad(true);
    }
    EnterState(m_state);
    ShowStateMessage(m_state);
}

void CUIWorldMapShow::EnterState(std::uint32_t state) {
    switch (state) {
    case 1:
        // The centre of a 1920x1080 screen, kept when PlaceCursorOnCurrentLocation returns early.
        // The zoom is set before that call because it scrolls the map only at a zoom of exactly
        // 1.0.
        m_cursor[0] = 960.0f;
        m_cursor[1] = 540.0f;
        if (IsBattlePending()) m_zoom = m_targetZoom = 1.0f;
        PlaceCursorOnCurrentLocation();
        break;
    case 2:
        m_scene->SetWorldMapEnvironment(true);
        // The queue is emptied before OpenAnyLocation, which may put location 12 in it; the other
        // order would lose that reveal.
        m_queueCount = 0;
        OpenAnyLocation();
        // A negative x in m_scrollTarget means that no scroll is running; RevealNextLocation and
        // ScrollTowardsTarget both test for it.
        m_scrollTarget[0] = m_scrollTarget[1] = -1.0f;
        break;
    case 7:
        OpenLocations(false);
        break;
    case 9:
        OpenLocations(false);
        // Cleared after OpenLocations, which sets the flag for each location it opens, so none
        // still counts as newly revealed once state 9 runs.
        for (std::uint8_t& f : m_revealedThisVisit) f = 0;
        CollectLocationMarkers();
        m_scene->CheckEvents(2, 0);
        m_scene->SetRightStickAsDpad(false);
        m_effectsPlaced = false;
        break;
    case 12:
        m_previewActive = true;
        // State 12 is entered again from 13 and 24, so the last choice is dropped here; otherwise
        // RunState would take the old decision for a new one.
        m_chosenBattle = kNone;
        m_decisionMade = false;
        m_scene->FocusLocation(m_selected);
        OpenBattleList();
        StopMapEffects();
        break;
    case 13:
    case 14:
        StopMapEffects();
        break;
    case 23:
        m_stateTimer = -1;
        if (m_listShown) CloseBattleList(false);
        break;
    case 28:
        // Entered again after each reveal. Locations opened earlier are skipped, so the entries
        // still waiting in the queue are kept and not doubled.
        OpenLocations(true);
        break;
    case 33:
        // The old notice is wiped first because PrepareBattleNotice writes nothing when it finds
        // no battle. m_noticeLocation then stays kNone, which is how RunState ends the round of
        // notices.
        for (std::int32_t& t : m_noticeText) t = kNone;
        for (std::int32_t& t : m_noticeItem) t = kNone;
        m_noticeLocation = kNone;
        PrepareBattleNotice();
        break;
    case 39: {
        const CGameSaveData* data = GetCurrentGameData();
        // The cursor is the fallback when there is no game data. Adding the scroll turns a screen
        // point into a map point: with a scroll of 500 and a screen x of 1100 the destination is
        // 1600. On a wide map the scroll then ends at 1600 - 960 = 640 with the cursor at 960.
        float at[2] = {m_cursor[0], m_cursor[1]};
        if (data != nullptr) GetLocationScreenPosition(data->currentLocation, at);
        m_scrollDestination[0] = at[0] + m_scroll[0];
        m_scrollDestination[1] = at[1] + m_scroll[1];
        ClampScrollTarget(m_scrollDestination, m_scrollTarget);
        break;
    }
    case 40:
        ReleaseSceneResources();
        // The location of the chosen battle becomes the current one, from which
        // PlaceCursorOnCurrentLocation starts.
        StoreCurrentLocation(m_selected);
        break;
    case 41:
        ReleaseSceneResources();
        m_previewActive = false;
        m_previewAlpha = 0.0f;
        m_scene->RestoreNormalCamera();
        m_scene->RequestBattleFlag(31, true);
        break;
    default: break;
    }
}

// Cases that break out of the switch show a new message, and unlisted states close the open one.
// States 28, 30, 31, 33 and 35 return without touching it, so the text opened in 29 or 34 stays up
// while the map scrolls behind it.
void CUIWorldMapShow::ShowStateMessage(std::uint32_t state) {
    SWorldMapMessage m;
    switch (state) {
    case 5: m_scene->QueueTalk(2, 2426); return;
    case 26: m_scene->QueueTalk(3, 141); return;
    case 38: m_scene->QueueTalk(3, 143); return;
    case 15:
        m_questionOpen = false;
        m.textRow = kWorldMapStartQuestionRow;
        break;
    case 24:
        // Tells why CheckBattleStart answered 24. Members who may not come along have a text
        // without names; otherwise the row depends on whether one or two members are required, and
        // an unused second name stays kNone.
        if (m_partyHoldsOthers) {
            m.textRow = 3132;
        } else {
            m.textRow = m_requiredCount >= 2 ? 3106 : 3105;
            m.nameKind = 1;
            m.names[0] = m_required[0];
            m.names[1] = m_required[1];
        }
        m_conversationWait = true;
        m_scene->ShowConversation(m);
        return;
    case 29:
    case 34: {
        m.textRow = 3110;
        // The range test guards the table lookup. Kind 4 reads a fixed row, but a negative id
        // would still give an empty name, so the location is passed as its id.
        const std::int32_t item =
            static_cast<std::uint32_t>(m_noticeLocation) < kQueue ? m_noticeItem[m_noticeLocation] : kNone;
        m.nameKind = item != kNone ? 5 : 4;
        m.names[0] = item != kNone ? item : m_noticeLocation;
        m_continue = false;
        break;
    }
    case 32:
        m.textRow = 3109;
        m.nameKind = 2;
        m.names[0] = m_revealedLocation;
        break;
    case 36:
        m.textRow = 3108;
        m.nameKind = 3;
        m.names[0] = m_noticeBattle;
        break;
    case 28:
    case 30:
    case 31:
    case 33:
    case 35: return;
    default: m_scene->CloseMessage(); return;
    }
    m_scene->ShowMessage(m);
}

// Runs the current state's handler. Handlers request the next state and return; the change and its
// entry actions happen in ChangeState. States without a case, such as 9, do nothing here.
void CUIWorldMapShow::RunState() {
    IWorldMapScene& s = *m_scene;
    switch (m_state) {
    case 0:
        if (!s.AreMapTexturesLoaded()) return;
        m_query.openingEnabled = 1;
        if (s.IsScreenFadeShown()) s.Fade(true, kWorldMapFadeSeconds, kWorldMapFadePreset);
        SetNextState(1);
        return;
    case 1:
        if (!ElapsedAtLeast(15)) return;
        // A starting point at the height of the map plane. UpdateMarker replaces it with the point
        // under the cursor, and the reveal states hold the marker where it last stood.
        m_markerPosition[0] = 14000.0f;
        m_markerPosition[1] = 3000.0f;
        m_markerPosition[2] = 11000.0f;
        s.SpawnMarker(m_markerPosition);
        m_markerSpawned = true;
        if (!s.IsWorldMapCameraActive()) s.RequestWorldMapCamera();
        PlaceMapEffects();
        s.RequestBattleFlag(30, true);
        SetNextState(2);
        return;
    case 2:
        if (!s.IsWorldMapCameraActive()) {
            SetNextState(42);
        } else if (!s.IsCameraMoving()) {
            // If location 12 was just opened, states 3 to 5 show its talk and reveal first. Both
            // ways make the same event check once before state 6.
            if (m_location12Opened != 0) {
                SetNextState(3);
            } else {
                m_eventFired = s.CheckEvents(1, 1) ? 1 : 0;
                SetNextState(6);
            }
        }
        return;
    case 3:
        if (s.AreTalksFinished()) SetNextState(4);
        return;
    case 4:
        // A negative timer means the reveal is still to come: RevealNextLocation is called again
        // and again while the map scrolls, until it answers a location. From 0 on the timer is the
        // pause after the reveal.
        if (m_revealTimer < 0) {
            const std::int32_t revealed = RevealNextLocation();
            if (revealed != kNone) {
                StoreCurrentLocation(revealed);
                m_revealTimer = 0;
            }
        } else if (m_revealTimer >= 120) {
            m_revealTimer = -1;
            SetNextState(5);
        }
        return;
    case 5:
        if (m_revealTimer < 0) {
            if (s.AreTalksFinished()) m_revealTimer = 0;
        } else if (m_revealTimer >= 20) {
            m_revealTimer = -1;
            m_eventFired = s.CheckEvents(1, 1) ? 1 : 0;
            SetNextState(6);
        }
        return;
    case 6:
        if (s.IsEventRunning()) {
            // Frame steps add up until the pace is reached, then the talks are pumped once and the
            // count starts over. At a step of 2 and a pace of 15 that is every eighth call (16 >=
            // 15).
            const std::uint32_t pace = s.IsLongEventPace() ? 60u : 15u;
            m_eventWait += GetFrameStep();
            if (m_eventWait >= pace) {
                m_eventWait = 0;
                s.PumpEventTalks();
            }
            return;
        }
        m_queueCount = 0;
        m_noticeTarget = kNone;
        // The flag is only raised here, so an event noted by an earlier check still counts in
        // state 8.
        if (s.CheckEvents(0, 255)) m_eventFired = 1;
        SetNextState(7);
        return;
    case 7:
        // Stays here until the queue is empty. Only the last location revealed is kept, and it
        // becomes the current location once, at the end.
        if (m_queueCount > 0) {
            const std::int32_t revealed = RevealNextLocation();
            if (revealed != kNone) m_revealedLocation = revealed;
            return;
        }
        if (s.CheckEvents(1, 0)) m_eventFired = 1;
        if (m_revealedLocation != kNone) StoreCurrentLocation(m_revealedLocation);
        m_revealedLocation = kNone;
        SetNextState(8);
        return;
    case 8:
        if (s.IsEventRunning()) return;
        // Reveals and notices run only if no event fired and tutorials are allowed; otherwise the
        // map goes straight to the scroll of state 39. The battle list tutorial comes first,
        // through 26 and 27, if it has not been told and a battle of kind 4 or 7 is available.
        if (m_eventFired == 0 && m_tutorialAllowed != 0) {
            const bool told = (WorldMapTutorialFlags() & worldmap::kBattleListTutorialBit) != 0;
            SetNextState(told || !AnyAvailableBattleOfKinds((1u << 4) | (1u << 7)) ? 28 : 26);
        } else {
            SetNextState(39);
        }
        return;
    case 10:
        if (s.IsEventRunning()) return;
        if (s.TakeStayRequest()) {
            m_selected = kNone;
            SetNextState(9);
        } else {
            SetNextState(11);
        }
        return;
    case 11: {
        if (m_selected == kNone) {
            SetNextState(42);
            return;
        }
        const CGameSaveData* data = GetCurrentGameData();
        const bool variantA = data != nullptr && worldmap::ScenarioFlag(*data, 12);
        const std::uint32_t file = GetLocationPreviewFileId(m_selected, variantA, false);
        // Choosing a location with the same preview again requests nothing and leaves
        // m_previewStarted alone, so a running preview goes on instead of starting over.
        if (file < 7509 && file != m_lastPreviewFile) {
            s.StopPreviewMovie();
            s.RequestPreview(file);
            m_lastPreviewFile = file;
            m_previewStarted = false;
        }
        SetNextState(12);
        return;
    }
    case 12:
        if (!m_previewStarted && s.IsPreviewLoaded()) {
            m_previewStarted = true;
            if (worldmap::IsPreviewMovie(m_lastPreviewFile)) s.StartPreviewMovie(m_lastPreviewFile);
            m_stateTimer = 0;
            // The banner's clock starts here: the log tells how long the still was waited for.
            LogPrintf(GetLog(), "World Map : preview %u shown %u frames into the list\n", m_lastPreviewFile, m_framesInState);
        }
        // The marker is posed from the cursor, so this holds it at one screen point while the list
        // is open.
        m_cursor[0] = 1680.0f;
        m_cursor[1] = 800.0f;
        if (!s.IsCameraMoving() && m_listShown && m_decisionMade) {
            m_battleList.SetInputFocus(false);
            // A decision without a valid battle skips the event check but still goes on to 13 and
            // 14, where CheckBattleStart closes the list and answers 9.
            if (static_cast<std::uint32_t>(m_chosenBattle) < 500u && s.CheckEvents(kWorldMapBattleChosen, m_chosenBattle)) {
                m_conversationWait = true;
            }
            SetNextState(13);
        }
        return;
    case 13:
        if (s.IsEventRunning() || !s.IsConversationHidden()) return;
        m_conversationWait = false;
        // An event may keep the player in the list. The choice and the list's result are then
        // cleared, so that a new decision is needed.
        if (s.TakeStayRequest()) {
            m_chosenBattle = kNone;
            m_decisionMade = false;
            m_battleList.resultReady = false;
            m_battleList.SetInputFocus(true);
            SetNextState(12);
        } else {
            SetNextState(14);
        }
        return;
    case 14: SetNextState(CheckBattleStart()); return;
    case 15:
        // The question waits until its text is shown. m_questionOpen, cleared when the message was
        // set up, makes it open once.
        if (!m_questionOpen && s.IsMessageShown()) {
            m_questionOpen = true;
            LogPrintf(GetLog(), "World Map : the start question opens\n");
            s.OpenStartQuestion();
        }
        return;
    case 23:
        if (s.IsCameraMoving()) return;
        m_cursor[0] = 1152.0f;
        m_cursor[1] = 648.0f;
        if (ElapsedAtLeast(60)) SetNextState(40);
        return;
    case 24:
        if (!s.IsConversationHidden()) return;
        m_conversationWait = false;
        m_resultBattle = kNone;
        SetNextState(12);
        return;
    case 26:
        if (!s.AreTalksFinished()) return;
        // The bit is raised after the talk has finished, so leaving earlier does not count as
        // told.
        RaiseWorldMapTutorial(worldmap::kBattleListTutorialBit);
        SetNextState(27);
        return;
    case 27:
    case 37:
        if (ElapsedAtLeast(20)) SetNextState(m_state + 1);
        return;
    case 28:
        // The front of the queue is only read here; RevealNextLocation removes it in state 30.
        // States 28 to 32 thus handle one location per round, and an empty queue leads on to the
        // battle notices.
        if (m_queueCount > 0) {
            m_noticeLocation = m_queue[0];
            m_revealedLocation = kNone;
            SetNextState(29);
        } else {
            SetNextState(33);
        }
        return;
    case 29:
    case 34:
        if (s.IsMessageShown()) SetNextState(m_state + 1);
        return;
    case 30: {
        const std::int32_t revealed = RevealNextLocation();
        if (revealed != kNone) {
            m_revealedLocation = revealed;
            SetNextState(31);
        }
        return;
    }
    case 31:
        // The closed message moves the state on only once m_continue is set, which here happens
        // after the wait.
        if (ElapsedAtLeast(120)) m_continue = true;
        if (m_continue && s.IsMessageClosed()) SetNextState(32);
        return;
    case 32:
        if (s.IsMessageClosed()) SetNextState(28);
        return;
    case 33:
        // No battle is left to announce. The kind 7 tutorial follows only if Kind7Flag is clear,
        // it has not been told and such a battle is available; without game data the last test
        // fails and 39 is next.
        if (m_noticeLocation == kNone) {
            const CGameSaveData* data = GetCurrentGameData();
            const bool told = (WorldMapTutorialFlags() & worldmap::kKind7TutorialBit) != 0;
            const bool kind7 = data != nullptr && worldmap::Kind7Flag(*data);
            SetNextState(kind7 || told || !AnyAvailableBattleOfKinds(1u << 7) ? 39 : 37);
        } else {
            m_noticeTarget = kNone;
            SetNextState(34);
        }
        return;
    case 35:
        if (s.IsMessageClosed()) {
            SetNextState(36);
            return;
        }
        if (m_noticeTimer >= 0) m_noticeTimer -= static_cast<std::int32_t>(GetFrameStep());
        // Testing the location first keeps a finished notice from scrolling again. On arrival it
        // moves to m_noticeTarget, so this block runs once per notice.
        if (m_noticeLocation != kNone && FocusNoticeLocation()) {
            s.PlaySoundEffect(830);
            m_noticeTimer = 26;
            m_noticeTarget = m_noticeLocation;
            m_noticeLocation = kNone;
            m_continue = true;
        }
        return;
    case 36:
        // m_continue is held back until the rest of the 26 started in state 35 has run out. If the
        // message closed before the map arrived, there is no target and no wait.
        if (m_noticeTarget != kNone) {
            m_continue = false;
            if (m_noticeTimer >= 0) m_noticeTimer -= static_cast<std::int32_t>(GetFrameStep());
            if (m_noticeTimer < 0) {
                m_noticeTarget = kNone;
                m_noticeTimer = kNone;
                m_continue = true;
            }
        } else {
            m_continue = true;
        }
        // The entry to 33 looks for the next battle. Battles already announced are marked in the
        // save, so the round comes to an end.
        if (s.IsMessageClosed()) SetNextState(33);
        return;
    case 38:
        if (!s.AreTalksFinished()) return;
        RaiseWorldMapTutorial(worldmap::kKind7TutorialBit);
        m_resultBattle = kNone;
        SetNextState(39);
        return;
    case 39:
        if (ScrollTowardsTarget()) SetNextState(9);
        return;
    case 40:
        if (ElapsedAtLeast(15)) SetNextState(43);
        return;
    case 41:
        if (!ElapsedAtLeast(15)) return;
        s.Fade(true, kWorldMapFadeSeconds, kWorldMapFadePreset);
        SetNextState(43);
        return;
    case 42:
        // The fade is requested on the first frame only; the rest of the state waits for it before
        // 41 releases the scene.
        if (m_framesInState == 0) s.Fade(false, kWorldMapFadeSeconds, kWorldMapFadePreset);
        if (ElapsedAtLeast(15)) SetNextState(41);
        return;
    case 43:
        if (!ElapsedAtLeast(8)) return;
        s.ReleaseMapTextures();
        m_query.openingEnabled = 0;
        SetNextState(44);
        return;
    default: return;
    }
}
