/*
 * Runs the world map screen as a state machine over a replaceable scene. The constructor publishes
 * the map's query record, overlay draw and lifetime calls, through which the rest of the program
 * reaches the current instance. Start arms a visit by setting only the next state; each Update
 * then applies the pending state, runs it, and advances the timers by the frame step. The battle
 * list and the start question answer through callbacks that count only in the state that waits for
 * them. Progress questions are answered from the current save data and the battle table.
 */
#include "game/ui/camp/WorldMapShow.h"

#include "game/data/BattleFixData.h"
#include "game/data/TextLanguage.h"
#include "game/ui/camp/WorldMapProgress.h"
#include "game/ui/camp/WorldMapTables.h"
#include "game/ui/query/ProgressQueries.h"
#include "source/system/FrameStep.h"

namespace {

// Stands in whenever no scene is installed, so m_scene is never null and its calls need no test.
IWorldMapScene g_neutralWorldMapScene;
constexpr float kWorldMapNoHeading = 6.2831853f;

// The hooks are plain functions without an argument, so each looks the instance up at call time
// and does nothing when there is none.
void DrawInstanceOverlay() {
    if (CUIWorldMapShow* map = CUIWorldMapShow::GetInstance()) map->DrawMapOverlay();
}
void InitInstance() {
    if (CUIWorldMapShow* map = CUIWorldMapShow::GetInstance()) map->Init();
}
void TermInstance() {
    if (CUIWorldMapShow* map = CUIWorldMapShow::GetInstance()) map->Term();
}
const SWorldMapLifetimeCalls kInstanceLifetime = {&InitInstance, &TermInstance};

} // namespace

// Init runs before the registrations, so nobody can reach the query record while its fields are
// unset.
CUIWorldMapShow::CUIWorldMapShow() : m_scene(&g_neutralWorldMapScene), m_query{} {
    Init();
    SetWorldMapShow(&m_query);
    SetWorldMapOverlayDraw(&DrawInstanceOverlay);
    SetWorldMapLifetimeCalls(&kInstanceLifetime);
}

// Unregisters only while this map's own record is still the registered one; if another map has
// registered since, its hooks stay in place.
CUIWorldMapShow::~CUIWorldMapShow() {
    if (GetWorldMapShow() == &m_query) {
        SetWorldMapShow(nullptr);
        SetWorldMapOverlayDraw(nullptr);
        SetWorldMapLifetimeCalls(nullptr);
    }
}

// Null puts the neutral scene back.
void CUIWorldMapShow::SetScene(IWorldMapScene* scene) { m_scene = scene != nullptr ? scene : &g_neutralWorldMapScene; }

void CUIWorldMapShow::Init() {
    m_selected = m_nearest = m_guideLocation = m_guideTalk = m_chosenBattle = kNone;
    m_cursor[0] = 960.0f;
    m_cursor[1] = 540.0f;
    m_autoTarget[0] = m_autoTarget[1] = -1.0f;
    m_scroll[0] = m_scroll[1] = 0.0f;
    m_zoom = m_targetZoom = 1.0f;
    m_zoomAnchor[0] = m_zoomAnchor[1] = 0.0f;
    m_heading = kWorldMapNoHeading;
    m_framesInState = 0;
    m_stateTimer = -1;
    m_state = m_nextState = kStopped;
    m_resultBattle = kNone;
    m_listShown = m_decisionMade = false;
    m_previewAlpha = 0.0f;
    m_previewActive = false;
    m_lastPreviewFile = 7509;
    m_previewStarted = false;
    m_guideState = 0;
    m_hoverTimer = 0;
    m_previousSelected = kNone;
    m_guideText.Reset();
    m_guideSpeaker = kNone;
    for (std::int32_t& q : m_queue) q = kNone;
    m_queueCount = 0;
    for (std::uint8_t& f : m_revealedThisVisit) f = 0;
    for (std::uint32_t& h : m_effects) h = 0;
    m_effectsPlaced = false;
    m_eventFired = m_tutorialAllowed = m_location12Opened = 0;
    m_eventWait = 0;
    for (auto& flags : m_markerFlags) flags[0] = flags[1] = flags[2] = flags[3] = 0;
    m_kind1Position[0] = m_kind1Position[1] = -1.0f;
    m_noticeLocation = m_noticeBattle = m_noticeTimer = m_noticeTarget = kNone;
    for (std::int32_t& t : m_noticeText) t = kNone;
    for (std::int32_t& t : m_noticeItem) t = kNone;
    m_scrollTarget[0] = m_scrollTarget[1] = -1.0f;
    m_scrollDestination[0] = m_scrollDestination[1] = -1.0f;
    m_revealedLocation = kNone;
    m_stickMoved = true;
    m_required[0] = m_required[1] = kNone;
    m_requiredCount = 0;
    m_partyHoldsOthers = false;
    m_fadeOut = 0;
    m_revealTimer = -1;
    m_questionOpen = false;
    m_continue = false;
    m_conversationWait = false;
    m_markerSpawned = false;
    m_overlayOn = false;
    m_markerBlend = 0.0f;
    m_markerPosition[0] = m_markerPosition[1] = m_markerPosition[2] = 0.0f;
    m_previousButtons = 0;
    m_query.openRequested = 0;
    m_query.openingEnabled = 0;
    m_query.enableKinds4And7 = 0;
}

// Closes what the map holds open in the scene, but leaves the state, cursor and selection as they
// are; Init resets those.
void CUIWorldMapShow::Term() {
    m_scene->CancelReads();
    m_scene->StopPreviewMovie();
    m_previewActive = false;
    m_query.openRequested = 0;
    m_overlayOn = false;
    m_scene->CloseStartQuestion();
    // The lists' storage came from the camp's pools, which end with the camp: the next
    // stay's first opening sets them up again from its own.
    m_battleList.Terminate();
    m_listShown = false;
}

// Resets what belongs to one visit. Unlike Init it keeps the cursor, the scroll, the queued
// locations and the revealed flags, so these carry over from the visit before.
void CUIWorldMapShow::Start() {
    if (m_state != kStopped) return;
    m_selected = m_nearest = m_guideLocation = m_guideTalk = m_chosenBattle = kNone;
    // Takes a zoom still under way straight to its target.
    m_zoom = m_targetZoom;
    m_autoTarget[0] = m_autoTarget[1] = -1.0f;
    m_scrollTarget[0] = m_scrollTarget[1] = -1.0f;
    m_scrollDestination[0] = m_scrollDestination[1] = -1.0f;
    m_previewAlpha = 0.0f;
    m_previewActive = false;
    m_framesInState = 0;
    m_stateTimer = -1;
    m_resultBattle = kNone;
    m_eventWait = 0;
    m_revealTimer = -1;
    m_fadeOut = 0;
    m_decisionMade = false;
    m_hoverTimer = 0;
    m_guideState = 0;
    const CGameSaveData* data = GetCurrentGameData();
    // Without save data this is 0, as if scenario flag 14 were unset.
    m_tutorialAllowed = data != nullptr && worldmap::ScenarioFlag(*data, 14) ? 1 : 0;
    m_query.enableKinds4And7 = m_tutorialAllowed;
    for (auto& flags : m_markerFlags) flags[0] = flags[1] = flags[2] = flags[3] = 0;
    m_kind1Position[0] = m_kind1Position[1] = -1.0f;
    for (std::int32_t& t : m_noticeText) t = kNone;
    for (std::int32_t& t : m_noticeItem) t = kNone;
    if (m_query.openingEnabled == 0) m_scene->RequestMapTextures(worldmap::kMapSheetFile + GetLoadTextLanguage());
    m_state = kStopped;
    // m_state stays kStopped here; the next state alone gets the next Update past its early return
    // and into ChangeState.
    m_nextState = 0;
}

// Both must be kStopped, or Update would go on running.
void CUIWorldMapShow::Stop() { m_state = m_nextState = kStopped; }

CUIWorldMapShow::SView CUIWorldMapShow::GetView() const {
    return {{m_cursor[0], m_cursor[1]}, {m_scroll[0], m_scroll[1]}, m_zoom, m_targetZoom, m_selected, m_nearest,
            {m_autoTarget[0], m_autoTarget[1]}, m_heading};
}

void CUIWorldMapShow::QueueRevealedLocation(std::int32_t location) {
    // The unsigned cast turns a negative location into a huge number (-1 becomes 4294967295), so
    // one test covers both ends of 0 to 49. A full queue drops the newcomer; duplicates are kept.
    if (static_cast<std::uint32_t>(location) >= 50u || m_queueCount >= kQueue) return;
    m_queue[m_queueCount++] = location;
}

bool CUIWorldMapShow::HasLocationPreview(std::int32_t location) const {
    return m_scene->AreMoviesOn() && static_cast<std::uint32_t>(location) < 13u;
}

bool CUIWorldMapShow::IsPreviewShowing() const {
    const bool previewState = (m_state >= 12 && m_state <= 25) || m_state == 40 || m_state == 44;
    return previewState && m_scene->AreMoviesOn() && static_cast<std::uint32_t>(m_selected) < 13u && m_previewAlpha > 0.0f;
}

std::uint32_t CUIWorldMapShow::GetLocationPreviewFileId(std::int32_t location, bool variantA, bool variantB) const {
    return worldmap::GetLocationPreviewFileId(location, m_scene->AreMoviesOn(), variantA, variantB);
}

// Only records the choice; the state does not change here.
void CUIWorldMapShow::OnBattleChosen(std::int32_t battle) {
    if (m_state != 12) return;
    m_chosenBattle = battle;
    m_decisionMade = true;
}

void CUIWorldMapShow::OnBattleListCancelled() {
    if (m_state != 12) return;
    // No battle together with a made decision means cancelled, which differs from not yet decided.
    m_chosenBattle = kNone;
    m_decisionMade = true;
}

void CUIWorldMapShow::OnStartAnswered(std::int32_t item) {
    if (m_state != 15) return;
    // Item 0 accepts: the chosen battle becomes the result. Any other item clears the result and
    // goes back to state 12, where the battle list answers count again.
    if (item == 0) {
        m_resultBattle = m_chosenBattle;
        // The options always report the network off: the online branch never runs.
        SetNextState(23);
    } else {
        m_resultBattle = kNone;
        SetNextState(12);
    }
    m_scene->CloseStartQuestion();
}

bool CUIWorldMapShow::IsLocationOpened(std::int32_t location) {
    const CGameSaveData* data = GetCurrentGameData();
    return data != nullptr && worldmap::IsOpened(*data, location);
}

bool CUIWorldMapShow::OffersBattle(std::int32_t location, bool includeCleared) {
    std::int32_t first = -1;
    // Room for one entry is enough, since only whether there is any matters.
    return ListWorldMapScenarios(&first, 1, location, includeCleared) > 0;
}

// A location whose battles are all cleared cannot be selected, even if it is opened and has an
// icon.
bool CUIWorldMapShow::IsSelectable(std::int32_t location) const {
    return IsLocationOpened(location) && worldmap::HasIconPoint(location) && OffersBattle(location, false);
}

// True when some available battle still has something to reveal: its location is not opened yet,
// or it is of type 4 or 7 and its notice has not been shown. An ordinary battle at an opened
// location does not count.
bool CUIWorldMapShow::IsBattlePending() const {
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    const CGameSaveData* data = GetCurrentGameData();
    if (table == nullptr || data == nullptr) return false;
    const bool tutorial = worldmap::ScenarioFlag(*data, 14);
    for (auto it = table->Begin(); !(it == table->End()); ++it) {
        const std::int32_t id = it->id;
        if (static_cast<std::uint32_t>(id) >= 500u) continue;
        const bool dungeon = it->type == 4 || it->type == 7;
        // Types 4 and 7 need scenario flag 14, and type 7 needs its own flag as well. With flag 14
        // set and the type 7 flag clear, a type 4 battle passes and a type 7 one is skipped.
        if (dungeon && !(tutorial && (it->type != 7 || worldmap::Kind7Flag(*data)))) continue;
        // Battle 251 counts only once the progress counter reaches 5.
        if (id == 251 && worldmap::ProgressCounter(*data) <= 4) continue;
        const std::int32_t state = data->GetScenarioState(static_cast<std::uint32_t>(id));
        if (state < 1 || state > 3) continue;
        // Grouped battles are all looked up under location 12, whatever their own dungeonId says.
        const std::int32_t location = it->groupFlag != 0 ? 12 : it->dungeonId;
        if (!worldmap::IsOpened(*data, location) || (dungeon && !worldmap::IsNoticeShown(*data, id))) return true;
    }
    return false;
}

void CUIWorldMapShow::Update() {
    if (m_state == kStopped && m_nextState == kStopped) return;
    // Comes first so that everything below works with the state now in force.
    ChangeState();
    const SWorldMapPad pad = m_scene->ReadPad();
    UpdateMarker();
    UpdateGuideBox();
    // State 9 alone is handed the pad directly.
    if (m_state == 9) RunSelection(pad);
    else RunState();
    UpdatePreviewAlpha();
    UpdateMapEffects();
    m_battleList.pressedButtons = pad.pressed;
    const std::uint32_t step = GetFrameStep();
    m_framesInState += step;
    // A negative timer is off and stays so; one set to 0 or more counts. With a step of 2, -1
    // stays -1 and 0 becomes 2.
    if (m_stateTimer >= 0) m_stateTimer += static_cast<std::int32_t>(step);
    if (m_revealTimer >= 0) m_revealTimer += static_cast<std::int32_t>(step);
}
