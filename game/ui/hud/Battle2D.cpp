/*
 * Holds the battle and camp HUD as one heap object and decides which parts step and draw in each
 * state of the scene. Init loads sheets and map records and then sets up the members; Update steps
 * them, DrawWorld and DrawScreen record them into layers of the draw list, and DrawWorldLayer and
 * DrawScreenLayer play two of those layers back. A step or pass reads the scene once at its start,
 * so its choices agree with each other. Playback belongs to the main thread and gets its verdicts
 * through atomics. Term releases what Init loaded, while the object itself lasts until Destroy.
 */
#include "game/ui/hud/Battle2D.h"

#include "game/battle/BattleEnv.h"
#include "game/data/BattleFixData.h"
#include "game/ui/HeapInstance.h"
#include "game/ui/flow/BattleEndCtrl.h"
#include "game/ui/hud/BannerPattern.h"
#include "game/ui/hud/HudParty.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/PictureLibrary.h"
#include "game/ui/hud/SignSheet.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/query/CampScreens.h"
#include "game/ui/query/WorldMapShow.h"
#include "source/system/FrameStep.h"
#include "source/system/GameHooks.h"

#include <algorithm>
#include <atomic>

namespace {

CBattle2D* g_instance = nullptr;
// What GetBattle2D returns. SetBattle2D can point it at another HUD, while the static functions of
// the class keep working on g_instance.
CBattle2D* g_published = nullptr;
// Not owned and may be null; each use tests it.
IBattle2DScene* g_scene = nullptr;
SHudTrace* g_trace = nullptr;
// The world pass's verdict on layer 2, handed to the main thread's layer drawing: the
// battle flags it was taken from belong to the stepping thread.
std::atomic<bool> g_worldLayerShown{false};
// The screen pass's verdict on the objective announcement, for the main thread's
// screen-copy pass behind the screen layer.
std::atomic<bool> g_screenCopyWanted{false};

// These are bit positions for SSceneView::Bit, not masks.
constexpr std::uint32_t kWorldMapBit = 10, kEventViewRewardsBit = 13, kScript2DBit = 20, kActiveBit = 29,
                        kHiddenBit = 51, kDestinationConfirmedBit = 26;
// Set while a scene's camera motion holds the view: the title card waits behind the shot.
constexpr std::uint32_t kSceneCameraBit = 35;
// The one battle scenario whose HUD also sets up the world map.
constexpr std::int32_t kWorldMapScenario = 5;
// Unlike the bit numbers above, these are masks, tested directly against the script byte.
constexpr std::uint8_t kScriptMiniMap = 4, kScriptUnitInfo = 8, kScriptCards = 16, kScriptCounters = 32;

// What one step or pass reads of the scene, taken once at its start.
struct SSceneView {
    // The defaults describe a scene without a battle: no flag set, no combat and no scenario.
    std::uint64_t flags = 0;
    bool combat = false;
    std::int32_t scenario = -1;
    std::uint32_t scenarioType = 0; // the scenario row's kind byte
    std::int32_t miniMapNumber = -1;
    bool eventView = false;
    std::uint8_t script = 0;
    bool Bit(std::uint32_t bit) const { return ((flags >> bit) & 1u) != 0; }
    // Decides whether the clear time banner is recorded.
    bool DungeonKind() const { return scenarioType == 4 || scenarioType == 7; }
};

// Each source may be absent; its fields then keep their defaults, so callers need no tests of
// their own.
SSceneView ReadScene() {
    SSceneView v;
    if (const CBattleEnv* env = CBattleEnv::GetInstance()) {
        v.flags = env->GetFlags();
        v.combat = env->IsCombatScene();
        v.scenario = env->GetScenarioId();
    }
    // Compared unsigned, so -1 is rejected together with ids of 500 and more before the table is
    // asked.
    if (static_cast<std::uint32_t>(v.scenario) < 500) {
        const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
        const CBtlSnFixData* row = table ? table->GetById(v.scenario) : nullptr;
        if (row) {
            v.scenarioType = row->type;
            v.miniMapNumber = row->miniMapNumber;
        }
    }
    if (g_scene) {
        v.eventView = g_scene->IsEventView();
        v.script = g_scene->GetScript2DFlags();
    }
    return v;
}

void Trace(SHudTrace::EStep step, EHudPart part) {
    // Once the trace is full, further entries are dropped and the earliest ones stay.
    if (!g_trace || g_trace->count >= SHudTrace::kCapacity) return;
    const CPrimDrawList* list = CPrimDrawList::Get();
    const std::uint32_t layer = list ? list->GetDefaultLayer() : CPrimDrawList::kNoLayer;
    // Layer numbers that do not fit below 255 are stored as 255.
    g_trace->entries[g_trace->count++] =
        SHudTrace::Entry{step, part, static_cast<std::uint8_t>(layer < 0xFF ? layer : 0xFF)};
}

void SetLayer(std::uint32_t layer) {
    // A pass that sets a layer must end with ClearLayer, or whatever is queued later would inherit
    // it.
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->SetDefaultLayer(layer);
}
void ClearLayer() {
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->ClearDefaultLayer();
}

// Each load is skipped for a sheet already held; false when the sheet is still absent.
template <class Load>
bool LoadSheet(Load load, TextureList* const& sheet) {
    // The sheet is taken as a reference to the global pointer because this call is what fills it;
    // a copy would still hold the value from before the load.
    load();
    return sheet != nullptr;
}

// Stops at the first sheet that is absent and returns false. Sheets loaded up to then stay held
// until ReleaseSheets drops them.
bool LoadSheets(const SSceneView& scene) {
    // These two are needed in combat and in camp alike.
    if (!LoadSheet(LoadMemberPictureSheet, FaceIconSheet) || !LoadSheet(LoadFaceSheet, PortraitSheet)) return false;
    // Combat adds the HUD sheet and the ally and guest icons; the camp takes the menu parts
    // instead. Gauge, letter and monster icon sheets belong to both.
    const bool loaded =
        scene.combat
            ? LoadSheet(LoadHudGaugeSheet, HudGaugeSheet) && LoadSheet(LoadHudSheet, HudSheet) &&
                  LoadSheet(LoadLetterSheet, LetterSheet) && LoadSheet(LoadMonsterIconSheetA, MonsterIconSheet) &&
                  LoadSheet(LoadMonsterIconSheetB, AllyMonsterIconSheet) && LoadSheet(LoadFamilyIconSheet, GuestIconSheet)
            : LoadSheet(LoadHudGaugeSheet, HudGaugeSheet) && LoadSheet(LoadMenuPartsSheet, MenuPartsSheet) &&
                  LoadSheet(LoadLetterSheet, LetterSheet) && LoadSheet(LoadMonsterIconSheetA, MonsterIconSheet);
    // The scenarios that end on a sign carry its sheet.
    if (loaded && (scene.scenario == 2 || scene.scenario == 5)) return LoadSheet(LoadSignSheet, SignSheet);
    return loaded;
}

// The scenario's pictures and those its paragraphs' title and subtitle lists name.
void LoadPortraits(std::int32_t scenario) {
    constexpr std::uint32_t kListIds = 32;
    std::int32_t titles[kListIds], subtitles[kListIds];
    // The scene is told the capacity, and its answer is clamped as well, so the counts passed on
    // cannot exceed the arrays. Without a scene both lists are empty.
    const std::uint32_t nt = g_scene ? std::min(g_scene->GetParagraphPictureIds(0, titles, kListIds), kListIds) : 0;
    const std::uint32_t ns = g_scene ? std::min(g_scene->GetParagraphPictureIds(1, subtitles, kListIds), kListIds) : 0;
    LoadPortraitPictures(scenario, titles, nt, subtitles, ns);
}

// Release drops only what is held, so a half-finished init is undone as well.
void ReleaseSheets() {
    ReleaseSignSheet();
    ReleaseLetterSheet();
    ReleaseMenuPartsSheet();
    ReleaseMonsterIconSheetB();
    ReleaseMonsterIconSheetA();
    ReleaseFamilyIconSheet();
    ReleaseMemberPictureSheet();
    ReleaseFaceSheet();
    ReleasePortraitPictures();
    // The published image points into the banner target, so it has to be forgotten before the
    // target is released.
    ForgetBannerPatternImage();
    ReleaseBannerPatternTargets();
    ReleaseHudSheet();
    ReleaseHudGaugeSheet();
}

bool Quitting() { return IsGameQuitRequested(); }

} // namespace

void SetBattle2D(CBattle2D* hud) { g_published = hud; }
CBattle2D* GetBattle2D() { return g_published; }

void CBattle2D::SetScene(IBattle2DScene* scene) { g_scene = scene; }

// Collects what the hint row depends on, from the members and from the party. It is gathered while
// the row is being recorded, so it reflects the members as they stand in that pass.
COperationGuide::SHintState CBattle2D::GatherHintState() const {
    COperationGuide::SHintState state;
    state.monsterCardsUsable = monsterCards.IsMonsterCardListUsable();
    state.commandCardsUsable = commandCards.IsCommandCardListUsable();
    state.armsOperated = armsOperate.shown != 0;
    // Full in its burst, or full to the highest level the story has unlocked.
    SHudUnitValues v;
    const IHudParty* party = GetHudParty();
    // Without a party, or when the unit's values cannot be read, gaugeFull keeps its default.
    if (party && party->GetUnitValues(party->GetControlledUnit(), v)) {
        const std::int32_t maxLevel = party->GetMaxGaugeLevel();
        // A highest level of 0 must not count, or a gauge at level 0 would pass as full. With a
        // highest level of 2, levels 2 and above do.
        state.gaugeFull = v.gaugeFullInBurst || (maxLevel > 0 && v.gaugeLevel >= maxLevel);
    }
    return state;
}
void CBattle2D::SetTrace(SHudTrace* trace) { g_trace = trace; }
CBattle2D* CBattle2D::GetInstance() { return g_instance; }

// Creates the single instance and publishes it. A second call changes nothing, not even a HUD
// published in the meantime.
void CBattle2D::Create() {
    if (g_instance) return;
    CreateHeapInstance(g_instance);
    SetBattle2D(g_instance);
}

// Deletes the object only; sheets and map records are released by Term, which needs the instance
// and so has to run before this.
void CBattle2D::Destroy() {
    if (!g_instance) return;
    // Unpublished before the deletion so that GetBattle2D cannot return a dead object; a different
    // HUD published meanwhile is left in place.
    if (g_published == g_instance) SetBattle2D(nullptr);
    DestroyHeapInstance(g_instance);
}

// Returns the members to their starting state for both Init and Reset. It loads nothing, so the
// sheets and map records must already be there.
void CBattle2D::SetUpMembers() {
    // Traces one entry for each part numbered below CampMain, so the place of a new part in the
    // enum decides whether its set-up is traced.
    for (std::uint8_t p = 0; p < static_cast<std::uint8_t>(EHudPart::CampMain); ++p)
        Trace(SHudTrace::Setup, static_cast<EHudPart>(p));
    miniMap.Setup();
    worldPlates.Reset();
    statusPopups.Reset();
    damagePopups.Reset();
    fieldMarks.Reset();
    titleCard.Reset();
    onlineNotice.Reset();
    onlineMessage.Reset();
    objectiveAnnouncement.Reset();
    defeatPanel.Reset();
    armsOperate.Reset();
    noticePanel.Reset();
    worldPointer.Reset();
    caption.Reset();
    guide.Clear();
    clearTimeBanner.Reset();
    destination.Reset();
    targetPointer = TargetPointer{-1, 0, {-1.0f, -1.0f, -1.0f, -1.0f}};
    messagePanel.Init();
    unitInfo.Init();
    partyCallout.StopPartyCallout();
    rewardLog.Init();
    money.Reset();
    monsterCards.Init();
    commandCards.Init();
    messageWindow.Reset();
}

// Returns false without an instance, while the game is quitting, or when a sheet is absent. In the
// last case the sheets loaded so far stay held and Term releases them, so Term is needed after a
// failed Init too.
bool CBattle2D::Init() {
    CBattle2D* hud = g_instance;
    if (!hud || Quitting()) return false;
    // Holds back the ordinary HUD after a start; RecordScreen counts it down.
    hud->startDelay = kStartDelay;
    // The last scene's map records go first: an init that stops early (no sheets) must
    // not show that scene's mini-map.
    ResetStageMapRecords();
    const SSceneView scene = ReadScene();
    // The outcome of the pictures is not checked; only the sheets decide whether the set-up goes
    // on.
    LoadPortraits(scene.scenario);
    if (!LoadSheets(scene)) return false;
    hud->damagePopups.farEnemyScenario = scene.scenario == 190;
    // Loaded before SetUpMembers, whose first act is the set-up of the mini-map.
    LoadStageMapRecordsFor(scene.miniMapNumber);
    hud->SetUpMembers();
    if (!scene.combat) CallCampScreen(&SCampScreenCalls::create);
    if (!scene.combat || scene.scenario == kWorldMapScenario) {
        InitWorldMapShow();
        // Remembered so that Reset sets the world map up again only where it was set up before.
        hud->worldMapSetUp = true;
    }
    return true;
}

// A smaller Init with three sheets, the message panel, the message window and the world map. The
// other members are not reset and keep what they held. TermForTalkScreen is its counterpart and
// releases the same three sheets.
bool CBattle2D::InitForTalkScreen() {
    CBattle2D* hud = g_instance;
    if (!hud) return false;
    hud->startDelay = kStartDelay;
    if (Quitting()) return false;
    if (!LoadSheet(LoadMemberPictureSheet, FaceIconSheet) || !LoadSheet(LoadFaceSheet, PortraitSheet) ||
        !LoadSheet(LoadHudGaugeSheet, HudGaugeSheet))
        return false;
    Trace(SHudTrace::Setup, EHudPart::MessagePanel);
    Trace(SHudTrace::Setup, EHudPart::HudMessageWindow);
    hud->messagePanel.Init();
    hud->messageWindow.Reset();
    InitWorldMapShow();
    hud->worldMapSetUp = true;
    return true;
}

// Undoes Init, including one that stopped halfway, and leaves the object ready for the next Init.
void CBattle2D::Term() {
    CBattle2D* hud = g_instance;
    if (!hud) return;
    // The map first: its start question is the camp's window, which goes with the camp.
    TermWorldMapShow();
    hud->worldMapSetUp = false;
    CallCampScreen(&SCampScreenCalls::destroy);
    // InitForTalkScreen does not reset the notice panel, arms display, defeat panel or clear time
    // banner, so what they show has to end here.
    hud->noticePanel.ReleasePictures();
    hud->armsOperate.shown = 0;
    hud->defeatPanel.Reset();
    hud->clearTimeBanner.Reset();
    hud->messagePanel.HideSign();
    // Released after the panels above have let go of their pictures and signs.
    ReleaseSheets();
    // The records go with their textures: a later HUD whose set-up stops before its own
    // maps (no sheets) would otherwise show this scene's map.
    ResetStageMapRecords();
}

// Leaves the camp screen, the map records and the other sheets untouched, since InitForTalkScreen
// set up none of them.
void CBattle2D::TermForTalkScreen() {
    CBattle2D* hud = g_instance;
    if (!hud) return;
    TermWorldMapShow();
    hud->worldMapSetUp = false;
    hud->messagePanel.HideSign();
    ReleaseMemberPictureSheet();
    ReleaseFaceSheet();
    ReleaseHudGaugeSheet();
}

// Starts the HUD over within the same scene: the members are reset and the start delay runs again,
// while sheets and map records stay loaded.
void CBattle2D::Reset() {
    CBattle2D* hud = g_instance;
    if (!hud) return;
    hud->SetUpMembers();
    hud->startDelay = kStartDelay;
    // The camp screen is reset only if it exists, and the world map below only if an init set it
    // up.
    if (GetCampMain()) CallCampScreen(&SCampScreenCalls::reset);
    if (hud->worldMapSetUp) InitWorldMapShow();
}

void CBattle2D::Update() {
    if (CBattle2D* hud = g_instance) hud->StepMembers();
}

// Chooses the parts to step from the active flag and the combat state. The order of the steps
// matters, because some parts read what others have left in the same frame or the one before.
void CBattle2D::StepMembers() {
    const SSceneView scene = ReadScene();
    // Taken before anything steps. The title card and the announcement therefore see the boxes as
    // they were at the start of the step, although the message panel moves on before them.
    const bool messageBoxShown = MessageBoxShown();
    // The one place where a part's name is tied to its update call; the lists below choose only
    // the parts and their order.
    auto step = [this, &scene, messageBoxShown](EHudPart part) {
        Trace(SHudTrace::Update, part);
        switch (part) {
        case EHudPart::StatusPopups: statusPopups.Update(damagePopups); break;
        case EHudPart::DamagePopups: damagePopups.Update(); break;
        case EHudPart::TargetPointer: worldPointer.Update(); break;
        case EHudPart::NoticePanel: noticePanel.Update(); break;
        case EHudPart::Caption: caption.Update(); break;
        case EHudPart::FieldMarks: fieldMarks.Update(); break;
        case EHudPart::MessagePanel: messagePanel.Update(); break;
        case EHudPart::OperationGuide: guide.SetAnchor(60.0f, 980.0f); break;
        case EHudPart::ArmsOperate: armsOperate.Update(); break;
        // Only picks the map's variant; the mini-map itself steps separately, after this.
        case EHudPart::MapVariant: UpdateStageMapVariant(miniMap); break;
        case EHudPart::MiniMap: miniMap.Update(); break;
        case EHudPart::DestinationSelect: destination.Update(guide); break;
        case EHudPart::TitleCard:
            // The card waits both for the message boxes and for a scene's camera motion, and the
            // two reasons reach it as one flag.
            titleCard.Update(messageBoxShown || scene.Bit(kSceneCameraBit), scene.combat, GetDeltaFrames());
            break;
        case EHudPart::UnitInfoPanel: unitInfo.Update(); break;
        case EHudPart::PartyCallout: partyCallout.Update(GetDeltaFrames()); break;
        case EHudPart::MoneyDisplay: money.Update(); break;
        case EHudPart::DefeatPanel: defeatPanel.Update(); break;
        case EHudPart::MonsterCards: monsterCards.Update(); break;
        case EHudPart::ObjectiveAnnouncement: objectiveAnnouncement.Update(messageBoxShown); break;
        case EHudPart::CommandCards: commandCards.Update(); break;
        case EHudPart::RewardLog: rewardLog.Update(); break;
        case EHudPart::HudMessageWindow: messageWindow.Update(); break;
        case EHudPart::CampMain: CallCampScreen(&SCampScreenCalls::update); break;
        case EHudPart::EndPrompt:
            // The end control exists only at times, so it is looked up on each step.
            if (CUIBattleEndCtrl* end = CUIBattleEndCtrl::Get()) end->Update();
            break;
        default: break;
        }
    };
    // Handed over before the steps, so popups and field marks see the operated unit as it stood
    // when the step began; in combat the arms display itself steps later.
    damagePopups.armsShown = armsOperate.shown != 0;
    fieldMarks.armsUnit = armsOperate.shown ? armsOperate.unit : CArmsOperateDisplay::kNoUnit;
    if (!scene.Bit(kActiveBit)) {
        // While the HUD is inactive only the title, the notice and the messages go on; the other
        // parts keep their state and their clocks.
        step(EHudPart::TitleCard);
        step(EHudPart::OnlineNotice);
        step(EHudPart::MessagePanel);
    } else {
        if (GetCampMain()) step(EHudPart::CampMain);
        // Status popups step first, so they see the damage popups before those have moved on in
        // this frame.
        step(EHudPart::StatusPopups);
        step(EHudPart::DamagePopups);
        step(EHudPart::MoneyDisplay);
        step(EHudPart::RewardLog);
        if (!scene.combat) {
            for (EHudPart p : {EHudPart::MessagePanel, EHudPart::TitleCard, EHudPart::TargetPointer,
                               EHudPart::OperationGuide, EHudPart::NoticePanel})
                step(p);
        } else {
            // The order counts here: DestinationSelect works on the guide before OperationGuide
            // sets its anchor, and MapVariant comes last, so the variant is settled when the
            // mini-map steps below.
            for (EHudPart p : {EHudPart::FieldMarks, EHudPart::UnitInfoPanel, EHudPart::MessagePanel,
                               EHudPart::MonsterCards, EHudPart::CommandCards, EHudPart::TitleCard,
                               EHudPart::OnlineNotice, EHudPart::ObjectiveAnnouncement, EHudPart::PartyCallout,
                               EHudPart::DefeatPanel, EHudPart::DestinationSelect, EHudPart::ArmsOperate,
                               EHudPart::TargetPointer, EHudPart::OperationGuide, EHudPart::NoticePanel,
                               EHudPart::Caption, EHudPart::MapVariant})
                step(p);
        }
        step(EHudPart::MiniMap);
        step(EHudPart::HudMessageWindow);
        step(EHudPart::EndPrompt);
    }
    // Stepped in every state, active or not.
    step(EHudPart::OnlineMessage);
}

// The title card waits while the message panel shows one of its boxes.
bool CBattle2D::MessageBoxShown() const {
    // Any state other than 0 counts as shown, for the headline, the speaker box and the
    // conversation alike.
    return messagePanel.headlineState != 0 || messagePanel.speaker.state != 0 ||
           messagePanel.conversation.state != 0;
}

void CBattle2D::DrawWorld(std::uint32_t view) {
    if (CBattle2D* hud = g_instance) hud->RecordWorld(view);
}

// Records the parts that stand in the world, for view 0 only. Which ones depends on combat, the
// world map, scripted 2D and the event view.
void CBattle2D::RecordWorld(std::uint32_t view) {
    const SSceneView scene = ReadScene();
    // Other views leave before the verdict is stored, so the one from view 0 stays valid.
    if (view != 0) return;
    const bool shown = scene.Bit(kActiveBit) && !scene.Bit(kHiddenBit);
    // Stored when false as well, so that the main thread stops playing the layer back as soon as
    // the HUD is hidden.
    g_worldLayerShown.store(shown);
    if (!shown) return;
    SetLayer(kWorldLayer);
    // Ties a part to its draw call in this pass. The pointer appears twice, since its beacon and
    // its prompt are recorded at different places in the order.
    auto record = [this](EHudPart part) {
        Trace(SHudTrace::World, part);
        if (part == EHudPart::DamagePopups) damagePopups.Draw();
        if (part == EHudPart::StatusPopups) statusPopups.Draw(damagePopups);
        if (part == EHudPart::FieldMarks) fieldMarks.Draw();
        if (part == EHudPart::BeaconPointer) worldPointer.DrawBeacon();
        if (part == EHudPart::PromptPointer) worldPointer.DrawPrompt();
        if (part == EHudPart::ArmsOperate) armsOperate.DrawWorld();
        if (part == EHudPart::WorldPlates) worldPlates.Draw();
    };
    if (!scene.combat) {
        for (EHudPart p : {EHudPart::WorldPlates, EHudPart::BeaconPointer, EHudPart::StatusPopups,
                           EHudPart::DamagePopups, EHudPart::PromptPointer})
            record(p);
    } else if (!scene.Bit(kWorldMapBit) && !scene.Bit(kScript2DBit)) {
        if (scene.eventView) {
            // An event view keeps only the damage numbers in the world. With the world map or
            // scripted 2D up, combat records nothing at all here.
            record(EHudPart::DamagePopups);
        } else {
            for (EHudPart p : {EHudPart::ArmsOperate, EHudPart::WorldPlates, EHudPart::BeaconPointer,
                               EHudPart::StatusPopups, EHudPart::DamagePopups, EHudPart::FieldMarks,
                               EHudPart::PromptPointer})
                record(p);
        }
    }
    // The early returns above come before SetLayer, so the default layer is not left set on any
    // path.
    ClearLayer();
}

void CBattle2D::DrawScreen() {
    if (CBattle2D* hud = g_instance) hud->RecordScreen();
}

// The first row whose condition holds decides what the pass records.
void CBattle2D::RecordScreen() {
    const SSceneView scene = ReadScene();
    SetLayer(kScreenLayer);
    const bool onlineNoticeShown = onlineNotice.shown != 0;
    const bool onlineMessageShown = onlineMessage.shown != 0;
    const bool combat = scene.combat;
    const bool messageBoxShown = MessageBoxShown();
    // Stored on every pass, so the pattern is no longer rendered once the announcement ends or a
    // message box takes its place.
    g_screenCopyWanted.store(objectiveAnnouncement.shown != 0 && !messageBoxShown, std::memory_order_release);
    const bool sceneCamera = scene.Bit(kSceneCameraBit);
    // Ties each part to its draw call, while the branches below decide only which parts are
    // recorded and in what order.
    auto record = [this, combat, messageBoxShown, sceneCamera](EHudPart part) {
        Trace(SHudTrace::Screen, part);
        if (part == EHudPart::TitleCard) titleCard.Draw(messageBoxShown || sceneCamera, combat);
        if (part == EHudPart::WorldMap) DrawWorldMapOverlay();
        if (part == EHudPart::ObjectiveMarker) unitInfo.players[0].DrawObjectiveMarker();
        if (part == EHudPart::HudMessageWindow) messageWindow.Draw();
        if (part == EHudPart::CampMain) CallCampScreen(&SCampScreenCalls::draw);
        if (part == EHudPart::Caption) caption.Draw();
        if (part == EHudPart::ClearTimeBanner) clearTimeBanner.Draw();
        if (part == EHudPart::MiniMap) miniMap.Draw();
        if (part == EHudPart::DestinationSelect) destination.Draw();
        if (part == EHudPart::MessagePanel) {
            const CBattleMiniMap::SLayout& map = miniMap.CurrentLayout();
            // The panel learns where the mini-map begins just before it draws. A hidden map, or
            // one without width, leaves it the whole screen up to the right edge.
            messagePanel.mapLeft = miniMap.IsShown() && map.width > 0.0f ? map.left : CBattleMessagePanel::kScreenRight;
            messagePanel.Draw();
        }
        if (part == EHudPart::NoticePanel) noticePanel.Draw();
        if (part == EHudPart::SpeakerBox) messagePanel.DrawSpeakerOnly();
        if (part == EHudPart::ArmsOperate) armsOperate.DrawScreen();
        if (part == EHudPart::UnitInfoPanel) unitInfo.Draw(&partyCallout, miniMap.IsSmall());
        if (part == EHudPart::EnemyFeaturedGauge) unitInfo.enemyGauge.Draw();
        if (part == EHudPart::PartyCallout) partyCallout.Draw();
        if (part == EHudPart::MoneyDisplay) money.Draw(combat);
        if (part == EHudPart::RewardLog) rewardLog.Draw();
        if (part == EHudPart::DefeatPanel) defeatPanel.Draw();
        if (part == EHudPart::MonsterCards) monsterCards.Draw();
        if (part == EHudPart::ObjectiveAnnouncement) objectiveAnnouncement.Draw(messageBoxShown);
        if (part == EHudPart::CommandCards) commandCards.Draw();
        // The guide has two forms: its bar serves the destination choice and the camp, while in
        // combat the same part draws the row of hints on the next line.
        if (part == EHudPart::GuideTextBar || (part == EHudPart::OperationGuide && !combat)) guide.DrawBar();
        if (part == EHudPart::OperationGuide && combat) guide.DrawHintRow(GatherHintState());
    };
    auto countDown = [this] {
        const std::uint32_t step = GetFrameStep();
        // Stops at 0 instead of wrapping around: a delay of 1 with a step of 2 gives 0.
        startDelay = startDelay > step ? startDelay - step : 0;
    };
    const bool worldMap = GetWorldMapShow() != nullptr;
    // Any one of the three bits puts the screen into the destination choice.
    const bool choosing = scene.Bit(22) || scene.Bit(23) || scene.Bit(24);
    // An inactive HUD still shows messages, the title card and the notice. The world map appears
    // here only outside combat, and the mini-map only if the 2D script asks for it.
    if (!scene.Bit(kActiveBit)) {
        if (!scene.combat) {
            if (worldMap) record(EHudPart::WorldMap);
        } else if (scene.Bit(kScript2DBit) && (scene.script & kScriptMiniMap)) {
            record(EHudPart::MiniMap);
        }
        record(EHudPart::MessagePanel);
        if (titleCard.shown) record(EHudPart::TitleCard);
        if (onlineNoticeShown) record(EHudPart::OnlineNotice);
    } else if (scene.combat) {
        // The combat branches are ranked: world map, scripted 2D, title card, destination choice,
        // operated arms, event view, ordinary HUD. A state further down shows nothing of its own
        // while one above it holds.
        if (scene.Bit(kWorldMapBit)) {
            if (worldMap) record(EHudPart::WorldMap);
            if (scene.DungeonKind()) record(EHudPart::ClearTimeBanner);
            // In states -1 and 3 the panel is not recorded even if it is marked as shown.
            if (defeatPanel.shown && defeatPanel.state != -1 && defeatPanel.state != 3) record(EHudPart::DefeatPanel);
            record(EHudPart::MessagePanel);
            record(EHudPart::Caption);
        } else if (scene.Bit(kScript2DBit)) {
            // Each script bit adds its own group of parts; the message and notice panels below are
            // recorded whatever the script asks.
            if (scene.script & kScriptMiniMap) record(EHudPart::MiniMap);
            if (scene.script & kScriptUnitInfo) {
                record(EHudPart::UnitInfoPanel);
                record(EHudPart::EnemyFeaturedGauge);
            }
            if (scene.script & kScriptCards) {
                record(EHudPart::MonsterCards);
                record(EHudPart::CommandCards);
            }
            if (scene.script & kScriptCounters) {
                record(EHudPart::MoneyDisplay);
                record(EHudPart::OperationGuide);
                if (scene.DungeonKind()) record(EHudPart::ClearTimeBanner);
                record(EHudPart::RewardLog);
                record(EHudPart::ObjectiveAnnouncement);
                record(EHudPart::PartyCallout);
            }
            record(EHudPart::MessagePanel);
            if (titleCard.shown) record(EHudPart::TitleCard);
            record(EHudPart::NoticePanel);
        } else if (titleCard.shown) {
            // While the title card is up, the rest of the ordinary HUD stays away and the start
            // delay does not run.
            record(EHudPart::MessagePanel);
            record(EHudPart::TitleCard);
        } else if (choosing) {
            record(EHudPart::MiniMap);
            record(EHudPart::DestinationSelect);
            // The guide bar stays until the destination is confirmed; after that the message panel
            // takes its turn.
            record(scene.Bit(kDestinationConfirmedBit) ? EHudPart::MessagePanel : EHudPart::GuideTextBar);
            record(EHudPart::NoticePanel);
        } else if (armsOperate.shown) {
            // Mini-map, unit panel and card lists are left out while a unit is operated; the enemy
            // gauge, hints, rewards and messages remain.
            for (EHudPart p : {EHudPart::ArmsOperate, EHudPart::EnemyFeaturedGauge, EHudPart::OperationGuide,
                               EHudPart::RewardLog, EHudPart::MessagePanel, EHudPart::PartyCallout})
                record(p);
        } else if (scene.eventView) {
            // Only the talk window and the speaker's box appear, with the reward log joining them
            // when its own flag is set.
            record(EHudPart::HudMessageWindow);
            record(EHudPart::SpeakerBox);
            if (scene.Bit(kEventViewRewardsBit)) record(EHudPart::RewardLog);
        } else if (startDelay == 0) {
            // The ordinary combat HUD, reached only when no special state holds and the start
            // delay has run out.
            for (EHudPart p : {EHudPart::ObjectiveMarker, EHudPart::MiniMap, EHudPart::UnitInfoPanel,
                               EHudPart::EnemyFeaturedGauge, EHudPart::MoneyDisplay, EHudPart::MonsterCards,
                               EHudPart::CommandCards, EHudPart::OperationGuide, EHudPart::NoticePanel,
                               EHudPart::PartyCallout, EHudPart::MessagePanel})
                record(p);
            if (scene.DungeonKind()) record(EHudPart::ClearTimeBanner);
            // The reward log gives way to the mini-map when that is not at its small size.
            if (miniMap.IsSmall()) record(EHudPart::RewardLog);
            record(EHudPart::ObjectiveAnnouncement);
            record(EHudPart::HudMessageWindow);
        } else {
            // Nothing from the combat branches is recorded while waiting. The pass that brings the
            // delay to 0 draws nothing either; the HUD appears on the next one.
            countDown();
        }
        // Added after whichever combat branch was taken.
        if (onlineNoticeShown) record(EHudPart::OnlineNotice);
    } else if (titleCard.shown) {
        // Outside combat the title card stands alone, without the message panel it has beside it
        // in combat.
        record(EHudPart::TitleCard);
    } else if (startDelay > 0) {
        countDown();
    } else {
        const CampMainRecord* camp = GetCampMain();
        // Guide, notices and messages are recorded even without a camp screen; money and rewards
        // need one whose mode is 0.
        if (camp) {
            record(EHudPart::CampMain);
            if (camp->mode == 0) {
                record(EHudPart::MoneyDisplay);
                record(EHudPart::RewardLog);
            }
        }
        record(EHudPart::OperationGuide);
        record(EHudPart::NoticePanel);
        record(EHudPart::MessagePanel);
    }
    if (onlineMessageShown) {
        // The online message goes to a layer of its own. The screen layer is set again afterwards
        // so that the scripted 2D below lands there.
        SetLayer(kOverlayLayer);
        record(EHudPart::OnlineMessage);
        SetLayer(kScreenLayer);
    }
    if (scene.Bit(kScript2DBit)) {
        record(EHudPart::Script2D);
        // The script draws last and before ClearLayer, so what it queues by default belongs to the
        // screen layer.
        if (g_scene) g_scene->DrawScript2D();
    }
    ClearLayer();
}

// Plays back what RecordWorld queued. It relies on the stored verdict instead of reading the
// battle flags, which belong to the stepping thread.
void CBattle2D::DrawWorldLayer(std::uint32_t view) {
    if (!g_instance || view != 0 || !g_worldLayerShown.load()) return;
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->DrawLayer(kWorldLayer);
}

void CBattle2D::DrawScreenLayer() {
    if (!g_instance) return;
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->DrawLayer(kScreenLayer);
    // The screen copy, made on the first frame that wants it and released with the
    // sheets at the term; the announcement's sheen shows this pass's pattern from the
    // next frame on.
    if (g_screenCopyWanted.load(std::memory_order_acquire)) {
        // The targets must exist first, because RenderBannerPattern returns at once without them.
        CreateBannerPatternTargets();
        RenderBannerPattern();
    }
}

// This getter and those below return null while there is no instance, so callers must test the
// result. The pointers lead into the instance itself and end with it.
CBattleMiniMap* CBattle2D::GetMiniMap() { return g_instance ? &g_instance->miniMap : nullptr; }
CWorldPlateLayer* CBattle2D::GetWorldPlateLayer() { return g_instance ? &g_instance->worldPlates : nullptr; }
CStatusPopups* CBattle2D::GetStatusPopups() { return g_instance ? &g_instance->statusPopups : nullptr; }
CFieldMarkLayer* CBattle2D::GetFieldMarkLayer() { return g_instance ? &g_instance->fieldMarks : nullptr; }
CDamagePopupLayer* CBattle2D::GetDamagePopupLayer() { return g_instance ? &g_instance->damagePopups : nullptr; }
CTitleCard* CBattle2D::GetTitleCard() { return g_instance ? &g_instance->titleCard : nullptr; }
COnlineNoticePanel* CBattle2D::GetOnlineNoticePanel() { return g_instance ? &g_instance->onlineNotice : nullptr; }
CObjectiveAnnouncement* CBattle2D::GetObjectiveAnnouncement() {
    return g_instance ? &g_instance->objectiveAnnouncement : nullptr;
}
CDefeatPanel* CBattle2D::GetDefeatPanel() { return g_instance ? &g_instance->defeatPanel : nullptr; }
CArmsOperateDisplay* CBattle2D::GetArmsOperateDisplay() { return g_instance ? &g_instance->armsOperate : nullptr; }
CBattleMessagePanel* CBattle2D::GetMessagePanel() { return g_instance ? &g_instance->messagePanel : nullptr; }
CDestinationSelect* CBattle2D::GetDestinationSelect() { return g_instance ? &g_instance->destination : nullptr; }
CBattleCaption* CBattle2D::GetCaption() { return g_instance ? &g_instance->caption : nullptr; }
CClearTimeBanner* CBattle2D::GetClearTimeBanner() { return g_instance ? &g_instance->clearTimeBanner : nullptr; }
// Returns worldPointer; the member called targetPointer is a separate record that SetUpMembers
// fills.
CTargetPointer* CBattle2D::GetTargetPointer() { return g_instance ? &g_instance->worldPointer : nullptr; }
CBattleNoticePanel* CBattle2D::GetNoticePanel() { return g_instance ? &g_instance->noticePanel : nullptr; }
CUnitInfoPanel* CBattle2D::GetUnitInfoPanel() { return g_instance ? &g_instance->unitInfo : nullptr; }
CPartyCallout* CBattle2D::GetPartyCallout() { return g_instance ? &g_instance->partyCallout : nullptr; }
CRewardLog* CBattle2D::GetRewardLog() { return g_instance ? &g_instance->rewardLog : nullptr; }
CMoneyDisplay* CBattle2D::GetMoneyDisplay() { return g_instance ? &g_instance->money : nullptr; }
CMonsterCardList* CBattle2D::GetMonsterCardList() { return g_instance ? &g_instance->monsterCards : nullptr; }
CCommandCardList* CBattle2D::GetCommandCardList() { return g_instance ? &g_instance->commandCards : nullptr; }
// This is the talk window, not the message panel that GetMessagePanel returns.
CTalkWindow* CBattle2D::GetHudMessageWindow() { return g_instance ? &g_instance->messageWindow : nullptr; }
