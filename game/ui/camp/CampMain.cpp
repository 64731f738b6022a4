/*
 * Drives the camp as a mode machine. Update first enters the mode requested earlier, then steps
 * that mode's handler, which asks for the next mode instead of switching to it, so the entry work
 * stays in ApplyModeChange. Publish copies mode, talk unit and shop module into m_record, which is
 * registered through SetCampMain for readers outside the class. The screen also registers itself
 * in one global pointer. Init renews both registrations and Term withdraws them, so Init has to
 * run before the first Update and again after a Term.
 */
#include "game/ui/camp/CampMain.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattlePlayer.h"
#include "game/battle/scene/BattleMain.h"
#include "game/data/GameSaveData.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/camp/CampMainParts.h"
#include "game/ui/flow/BattleResultCtrl.h"
#include "game/ui/hud/Battle2D.h"
#include "source/system/LogFile.h"
#include "source/system/PadManager.h"

#include <initializer_list>

namespace {
CUICampMain* g_campMainScreen = nullptr;
constexpr std::uint32_t kCampGenericTalks = 3;
constexpr std::int32_t kBagOverLimitTalk = 70;
} // namespace

CUICampMain* GetCampMainScreen() { return g_campMainScreen; }

CTalkWindow* CUICampMain::GetCampTalkWindow() {
    return g_campMainScreen != nullptr ? &g_campMainScreen->m_messageWindow : nullptr;
}
CUITalkYesNoWnd* CUICampMain::GetCampYesNoWindow() {
    return g_campMainScreen != nullptr ? &g_campMainScreen->m_yesNo : nullptr;
}

CUICampMain::CUICampMain() {
    // Slot 0 is a real unit, so "no unit" has to be written as kNoUnit.
    m_record.unitSlot = kNoUnit;
    m_record.keepers.playerUnit = kNoUnit;
    // The shop is handed the addresses of members and the globals point into this object, which is
    // why the class cannot be copied.
    m_shop.Attach(&m_messageWindow, &m_yesNo);
    g_campMainScreen = this;
    SetCampMain(&m_record);
}

CUICampMain::~CUICampMain() {
    // Withdrawn only if still ours: a screen constructed later has already put itself in this
    // place.
    if (g_campMainScreen == this) g_campMainScreen = nullptr;
    if (GetCampMain() == &m_record) SetCampMain(nullptr);
}

// Reset keeps the notice timer, the keeper cooldowns and the pending music; Init clears them too.
// The keeper ids are left at -1, so GetKeeperUnit finds nobody until InitPartySlots has filled the
// table.
void CUICampMain::ClearForInit(bool keepTimers) {
    m_talkUnit = kNoUnit;
    m_signpostAhead = m_enterBar = m_leaveBar = m_musicBoxAhead = 0;
    for (float* v : {m_signpostPoint, m_doorPoint}) {
        v[0] = v[1] = v[2] = 0.0f;
        v[3] = 1.0f;
    }
    m_doorYaw = 0.0f;
    m_doorTimer = 0;
    m_mapTimer = 0;
    if (!keepTimers) {
        m_noticeTimer = 0;
        for (std::int32_t& c : m_keeperCooldown) c = 0;
        m_pendingCampMusic = -1;
    }
    // No real mode is -1, so whatever Init or Reset requests next differs from m_mode and gets its
    // entry work, even if the screen was in that same mode before.
    m_mode = -1;
    m_requestedMode = -1;
    CampKeeperTable& table = m_record.keepers;
    table.playerUnit = kNoUnit;
    for (std::int32_t& id : table.keeperFamilyId) id = -1;
    for (std::int32_t& v : table.unitTalkValue) v = -1;
    m_messageWindow.Reset();
    ICampMainParts& parts = GetCampMainParts();
    parts.ResetDeparturePrompt();
    parts.ResetCharacterTalk();
    parts.ResetField();
    parts.ResetMusicBoxTalk();
    if (CUIBattleResultCtrl* result = CUIBattleResultCtrl::Instance()) result->Reset();
}

void CUICampMain::Init() {
    ClearForInit(false);
    m_shop.Init();
    // Only a window the last term put away is set up again.
    m_yesNo.Initialize();
    g_campMainScreen = this;
    SetCampMain(&m_record);
    // Coming back from a battle shows its result before the field.
    const CGameSaveData* data = GetCurrentGameData();
    m_requestedMode = data != nullptr && data->worldProgress.HasScenario() ? kBattleResult : kField;
    Publish();
}

void CUICampMain::Reset() {
    ClearForInit(true);
    // Has to follow ClearForInit, which has just emptied the table this fills.
    InitPartySlots();
    m_shop.Reset();
    const CGameSaveData* data = GetCurrentGameData();
    m_requestedMode = data != nullptr && data->worldProgress.HasScenario() ? kBattleResult : kField;
    Publish();
}

void CUICampMain::Term() {
    if (CUIBattleResultCtrl* result = CUIBattleResultCtrl::Get()) result->End();
    m_yesNo.Teardown();
    m_yesNo.Terminate();
    m_shop.Term();
    if (GetCampMain() == &m_record) SetCampMain(nullptr);
    if (g_campMainScreen == this) g_campMainScreen = nullptr;
}

void CUICampMain::InitPartySlots() {
    CampKeeperTable& table = m_record.keepers;
    table.playerUnit = kNoUnit;
    // Without a first player the leader's entry stays kNoUnit.
    if (const CBattlePlayer* player = GetBattlePlayer(0)) table.playerUnit = player->GetUnitSlot();
    for (std::uint32_t i = 0; i < kKeepers; ++i) table.keeperFamilyId[i] = kKeeperCharacters[i];
    for (std::int32_t& v : table.unitTalkValue) v = -1;
}

// Looked up on each call, keeper index to character id to unit slot: keeper 3 is character 17 by
// default, and the battle's family map names the slot. Nothing is cached, so a changed table or
// map takes effect at once.
std::uint32_t CUICampMain::GetKeeperUnit(std::uint32_t keeper) const {
    if (keeper >= kKeepers) return kNoUnit;
    const std::int32_t id = m_record.keepers.keeperFamilyId[keeper];
    const CBattle* battle = CBattle::GetInstance();
    // Ids above 99 and map entries of 536 or more name no unit.
    if (battle == nullptr || id < 0 || id > 99) return kNoUnit;
    const std::uint32_t unit = battle->GetFamilyUnitSlot(static_cast<std::uint32_t>(id));
    return unit < kNoUnit ? unit : kNoUnit;
}

std::int32_t CUICampMain::FindKeeper(std::uint32_t unit) const {
    // A missing keeper also yields kNoUnit, so without this test "no unit" would match the first
    // absent keeper.
    if (unit >= kNoUnit) return -1;
    for (std::uint32_t i = 0; i < kKeepers; ++i)
        if (GetKeeperUnit(i) == unit) return static_cast<std::int32_t>(i);
    return -1;
}

// FindTarget and TurnKeepersHome dereference the slot's army on a true answer alone, so loosening
// this test affects them.
bool CUICampMain::IsUnitUsable(std::uint32_t unit) const {
    if (unit >= kNoUnit) return false;
    const CArmy* army = GetArmyByIndex(unit);
    return ArmyFilterActive{}(army);
}

void CUICampMain::SetTalkState(std::uint32_t unit, std::int32_t value) {
    // The bound lets callers pass kNoUnit without a test of their own; it writes nothing. The
    // talks and visits write 0 when they start, and -1 is the value at rest.
    if (unit < kNoUnit) m_record.keepers.unitTalkValue[unit] = value;
}

void CUICampMain::ReleaseTalkUnit() { SetTalkState(m_talkUnit, -1); }

void CUICampMain::SetConversationUnit(std::uint32_t unit) {
    if (m_mode != kConversation || !IsUnitUsable(unit)) return;
    if (GetArmyByIndex(unit) == GetPlayer0Army()) return;
    m_talkUnit = unit;
    Publish();
}

void CUICampMain::ApplyModeChange() {
    // Asking for the mode already running does nothing, so its entry work is not repeated.
    if (m_requestedMode == m_mode) return;
    m_mode = m_requestedMode;
    LogPrintf(GetLog(), "Camp Main : mode %d\n", static_cast<int>(m_mode));
    CPadManager* pads = CPadManager::Instance();
    if (m_mode != kField) {
        SetBattleInputEnabled(false);
        if (pads != nullptr) {
            pads->SetRightStickAsDpad(1);
            pads->ClearDirectionsAllPads();
        }
    } else {
        SetBattleInputEnabled(true);
        if (pads != nullptr) {
            pads->SetRightStickAsDpad(0);
            pads->ClearDirectionsAllPads();
        }
        // Refreshed on entry, without waiting for the notice timer to run out.
        GetCampMainParts().RefreshNoticeBalloons();
    }
    if (m_mode == kBattleResult) {
        // Entered from the end of a battle (camp request 3 or 4), the pages stop after the gold.
        const CUIPlayLog* log = CUIPlayLog::Get();
        if (CUIBattleResultCtrl* result = CUIBattleResultCtrl::Instance()) {
            result->SetMessageWindow(&m_messageWindow);
            // The entry mode is only read here. OpenRequestedChurch uses it later, once the field
            // takes input, and sets it back to 0 there.
            result->Start(log != nullptr && (log->campEntryMode == 3 || log->campEntryMode == 4));
        }
    } else if (m_mode == kBagOverLimit) {
        // Camp talk 70 of the camp's generic table, in the conversation box.
        if (CBattle2D* hud = GetBattle2D()) hud->messagePanel.ShowTalk(kCampGenericTalks, kBagOverLimitTalk, true, -1);
    }
}

// Runs before the mode's handler, so in the field it shows the target found in the previous
// update. The order of the tests matches FindTarget's: unit, signpost, bar door, music box.
void CUICampMain::SetButtonGuide() {
    CBattle2D* hud = GetBattle2D();
    if (hud == nullptr || m_mode == kBattleResult) return;
    if (m_mode != kField) {
        hud->guide.Clear();
        return;
    }
    // Indexed by keeper: keeper 6 shows guide 12, while keepers 9 and 10 share guide 1 with units
    // that are no keepers.
    static constexpr std::int32_t kKeeperGuide[kKeepers] = {5, 6, 7, 8, 9, 10, 12, 13, 11, 1, 1};
    std::int32_t kind = 0;
    if (m_talkUnit < kNoUnit) {
        const std::int32_t keeper = FindKeeper(m_talkUnit);
        kind = keeper >= 0 ? kKeeperGuide[keeper] : 1;
    } else if (m_signpostAhead) {
        kind = 2;
    } else if (m_enterBar || m_leaveBar) {
        kind = 3;
    } else if (m_musicBoxAhead) {
        kind = 4;
    }
    hud->guide.SetGuide(kind);
}

void CUICampMain::Update() {
    ApplyModeChange();
    m_messageWindow.Update();
    SetButtonGuide();
    GetCampTownHooks().Step();
    switch (m_mode) {
    case kField: UpdateField(); break;
    case kShop: UpdateShopVisit(); break;
    case kMapFadeOut:
    case kMapOpening:
    case kMapOpen:
    case kDeparting: UpdateWorldMapModes(); break;
    case kDeparture: UpdateDeparture(); break;
    case kConversation: UpdateConversation(); break;
    case kTalkEvent: {
        const CBattleEnv* env = CBattleEnv::GetInstance();
        // The event lasts as long as battle flag 20 is set; a missing environment also leads back
        // to the field, so the mode cannot hang.
        if (env == nullptr || !env->IsBattleFlagSet(20)) RequestMode(kField);
        break;
    }
    case kEnterBar:
    case kLeaveBar: UpdateBarDoor(); break;
    case kMusicBox: UpdateMusicBox(); break;
    case kBattleResult: UpdateBattleResult(); break;
    case kBagOverLimit: {
        const CBattle2D* hud = GetBattle2D();
        // All three parts of the panel must be finished before the field returns; without a HUD
        // there is nothing to wait for.
        const bool hidden = hud == nullptr || (hud->messagePanel.headlineState == 0 && hud->messagePanel.IsSpeakerDone() &&
                                               hud->messagePanel.IsConversationDone());
        if (hidden) RequestMode(kField);
        break;
    }
    default: break;
    }
    // A mode requested by the handler is not in the record yet: it pairs the mode still running
    // with the talk unit as the handler left it.
    Publish();
}

namespace {
// Unsigned, so a stopped map's -1 counts as past its last state.
bool WorldMapPast44(std::int32_t state) { return static_cast<std::uint32_t>(state) > 44u; }
} // namespace

void CUICampMain::Draw() {
    ICampMainParts& parts = GetCampMainParts();
    CUIShopModuleBase* module = m_shop.GetCurrentModule();
    if (m_mode == kShop && module != nullptr && module->IsActive()) module->Draw(0);
    m_messageWindow.Draw();
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // The same two flags that keep HandleFieldInput from reading the decide button also hide the
    // field's drawing.
    const bool scriptOwns = env != nullptr && (env->IsBattleFlagSet(19) || env->IsBattleFlagSet(20));
    switch (m_mode) {
    case kField:
        if (!scriptOwns) parts.DrawField();
        break;
    case kShop: m_shop.Draw(); break;
    case kMapOpening:
    case kMapOpen: parts.DrawWorldMap(); break;
    case kDeparting:
        // The map is drawn until it has settled past state 44. State 45 with next state 45 is
        // skipped, 45 with another next state is still drawn, and a stopped map with -1 in both is
        // skipped.
        if (!(WorldMapPast44(parts.GetWorldMapState()) && parts.GetWorldMapState() == parts.GetWorldMapNextState()))
            parts.DrawWorldMap();
        break;
    case kBattleResult:
        if (CUIBattleResultCtrl* result = CUIBattleResultCtrl::Instance()) result->Draw();
        break;
    default: break;
    }
}

void CUICampMain::Publish() {
    // Before the first mode is entered, -1 is published as 0xFFFFFFFF.
    m_record.mode = static_cast<std::uint32_t>(m_mode);
    m_record.unitSlot = m_talkUnit;
    CampShopModule module = CampShopModule::kNone;
    if (m_shop.GetCurrentModule() != nullptr) {
        switch (m_shop.GetCurrentModuleIndex()) {
        case CUICampShop::kChurch: module = CampShopModule::kChurch; break;
        case CUICampShop::kMedal: module = CampShopModule::kMedal; break;
        case CUICampShop::kBar: module = CampShopModule::kBar; break;
        case CUICampShop::kAlchemist: module = CampShopModule::kAlchemist; break;
        case CUICampShop::kShrine: module = CampShopModule::kShrine; break;
        case CUICampShop::kTheater: module = CampShopModule::kTheater; break;
        case CUICampShop::kGuard:
        case CUICampShop::kPost:
        case CUICampShop::kQuest:
        // These four publish kNone although a module is running. Any index without a case falls to
        // kWeapon below, so a new module needs its own case here.
        case CUICampShop::kCommendation: break;
        default: module = CampShopModule::kWeapon; break;
        }
    }
    m_record.shop.currentModule = module;
    m_record.walkInStep = m_mode == kDeparture && GetCampMainParts().IsDeparturePromptWalkingOut() ? 5u : 0u;
}
