// The camp's modes away from the field: a counter visit, the way to the world map and
// out of the camp, the conversations, the bar doors, the music box and the result of
// the battle just fought.
#include "game/ui/camp/CampMain.h"

#include "engine/math/MathScalar.h"
#include "game/action/core/ActorCommandInterface.h"
#include "game/battle/BarManager.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattlePlayer.h"
#include "game/data/BattleFixData.h"
#include "game/render/CameraManager.h"
#include "game/action/core/ActionStage.h"
#include "game/sound/BGMPlay.h"
#include "game/sound/BattleSoundManager.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/camp/CampMainParts.h"
#include "game/ui/flow/BattleResultCtrl.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/prim/ScreenFade.h"
#include "game/ui/query/ProgressQueries.h"
#include "sound/MusicRequests.h"
#include "source/system/FrameStep.h"

namespace {
constexpr std::uint64_t kLeaveSceneBit = 1ull << 10;
constexpr std::int32_t kLeavingResult = 5;
constexpr std::uint32_t kAnyLocationEntry = 68;
constexpr std::uint32_t kBarMusic = 36;
constexpr float kCampMusicVolume = 0.4975f;
constexpr float kCampHalfPi = 1.57079633f;

// Unsigned, so the -1 of a stopped map counts as past its last state.
bool CampMapFinished(std::int32_t state) { return static_cast<std::uint32_t>(state) >= 44u; }
// Past the end and settled: 45 with next state 45 holds, 45 with next 46 is still changing, and a
// stopped map (-1 and -1) holds too. State 44 counts as finished for CampMapFinished but not as
// held here, so a departing camp goes on stepping the map through it.
bool CampMapHolds(const ICampMainParts& parts) {
    const std::int32_t state = parts.GetWorldMapState();
    return static_cast<std::uint32_t>(state) > 44u && state == parts.GetWorldMapNextState();
}

void CampRequestMusic(std::uint32_t id) {
    RequestBGM(id, kCampMusicVolume, true, false, false, nullptr);
    if (CBattleSoundManager* sound = GetBattleSoundManager()) sound->SetCurrentBGM(id);
}
} // namespace

// Notes the next battle in the play log, asks the battle environment to end the scene and moves to
// kDeparting. The three steps are independent: a scenario outside 0 to 499 skips the log, yet the
// camp is still left.
void CUICampMain::LeaveForBattle(std::int32_t scenario) {
    // A scenario of 500 or more (the none of -1 among them) is never written.
    if (CUIPlayLog* log = CUIPlayLog::Get(); log != nullptr && static_cast<std::uint32_t>(scenario) <= 499u) {
        const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
        const CBtlSnFixData* record = table != nullptr ? table->GetById(scenario) : nullptr;
        // A scenario with a group flag goes through entry 68 first and is kept as the battle to
        // follow: 120 gives next 68, follow 120. Without the flag, or without a record, 120 itself
        // is next and followBattleId is not touched.
        if (record != nullptr && record->groupFlag != 0) {
            log->nextBattleId = static_cast<std::int32_t>(kAnyLocationEntry);
            log->followBattleId = scenario;
        } else {
            log->nextBattleId = scenario;
        }
    }
    if (CBattleEnv* env = CBattleEnv::GetInstance()) {
        env->RequestSetFlags(kLeaveSceneBit);
        env->SetBattleResult(kLeavingResult);
    }
    RequestMode(kDeparting);
}

// Steps the visited counter until its module goes inactive, then undoes the visit in that same
// call. A missing module ends the visit as well.
void CUICampMain::UpdateShopVisit() {
    CUIShopModuleBase* module = m_shop.GetCurrentModule();
    if (module != nullptr && module->IsActive()) {
        module->Update();
        return;
    }
    const std::int32_t keeper = m_shop.GetCurrentModuleIndex();
    // The index is signed and may lie outside the keeper table, so it is checked before it is used
    // to find a unit; EndShopVisit gets it unchecked.
    if (keeper >= 0 && keeper < static_cast<std::int32_t>(kKeepers)) SetTalkState(GetKeeperUnit(static_cast<std::uint32_t>(keeper)), -1);
    GetCampTownHooks().EndShopVisit(keeper);
    m_shop.LeaveModule();
    RequestMode(kField);
}

// Runs the map's modes in order: fade out, opening, open, and departing once a battle is chosen.
// One timer serves the first two, so it is zeroed at each change; at one step per frame they take
// 16 and 41 frames.
void CUICampMain::UpdateWorldMapModes() {
    ICampMainParts& parts = GetCampMainParts();
    const std::uint32_t step = GetFrameStep();
    switch (m_mode) {
    case kMapFadeOut:
        m_mapTimer += step;
        if (m_mapTimer > 15) {
            RequestMode(kMapOpening);
            m_mapTimer = 0;
        }
        break;
    case kMapOpening:
        m_mapTimer += step;
        // The map is already stepped while it opens, but its state is not looked at before
        // kMapOpen.
        parts.UpdateWorldMap();
        if (m_mapTimer > 40) {
            RequestMode(kMapOpen);
            m_mapTimer = 0;
        }
        break;
    case kMapOpen:
        parts.UpdateWorldMap();
        if (!CampMapFinished(parts.GetWorldMapState())) break;
        // The unsigned compare turns the -1 of no choice into a huge number, so it takes the
        // branch back to the field. With a choice the map is not stopped here, as kDeparting goes
        // on updating it.
        if (static_cast<std::uint32_t>(parts.GetChosenBattle()) <= 499u) {
            LeaveForBattle(parts.GetChosenBattle());
        } else {
            parts.StopWorldMap();
            parts.ClearChosenBattle();
            RequestMode(kField);
        }
        break;
    case kDeparting:
        if (!CampMapHolds(parts)) parts.UpdateWorldMap();
        break;
    default: break;
    }
}

// Waits for the prompt, reads the answer before closing it, then either returns to the field or
// leaves for the first scenario listed.
void CUICampMain::UpdateDeparture() {
    ICampMainParts& parts = GetCampMainParts();
    parts.UpdateDeparturePrompt();
    if (!parts.IsDeparturePromptDone()) return;
    const bool yes = parts.DepartureAnsweredYes();
    parts.CloseDeparturePrompt();
    if (!yes) {
        RequestMode(kField);
        return;
    }
    // The -1 stays when the list writes nothing; LeaveForBattle then skips the play log but still
    // ends the scene.
    std::int32_t scenario = -1;
    ListWorldMapScenarios(&scenario, 1, 3, false);
    // Leaves even when no scenario was found.
    LeaveForBattle(scenario);
}

// Steps the talk until its state passes 2, then lets go of the unit and closes the talk. The
// neutral parts answer 4, so without a talk screen this ends on its first call.
void CUICampMain::UpdateConversation() {
    ICampMainParts& parts = GetCampMainParts();
    parts.UpdateCharacterTalk();
    if (parts.GetCharacterTalkState() <= 2) return;
    ReleaseTalkUnit();
    parts.CloseCharacterTalk();
    RequestMode(kField);
}

void CUICampMain::UpdateMusicBox() {
    ICampMainParts& parts = GetCampMainParts();
    parts.UpdateMusicBoxTalk();
    if (!parts.IsMusicBoxTalkDone()) return;
    // The word is read before the talk closes. A none of 0xFFFFFFFF becomes -1 here, which the
    // unsigned test against 240 in UpdateBarDoor turns away.
    m_pendingCampMusic = static_cast<std::int32_t>(parts.GetCampMusicWord());
    parts.CloseMusicBoxTalk();
    RequestMode(kField);
}

void CUICampMain::UpdateBattleResult() {
    CUIBattleResultCtrl* result = CUIBattleResultCtrl::Instance();
    if (result != nullptr) {
        result->ForwardInput();
        result->Update();
        // A finished result ends once the screen's fade has run out.
        if (!result->IsDone()) return;
        result->Finish();
    } else if (CBattle2D* hud = GetBattle2D()) {
        // With no result to show there is nothing to wait for, so the field resumes in this same
        // call, after the HUD has been given its delay.
        hud->startDelay = 10;
    }
    RequestMode(kField);
}

// Takes the leader through the bar door in either direction: once the screen's fade has run out it
// moves the leader and tells the bar, then waits for both the timer and the bar before fading in
// and returning to the field.
void CUICampMain::UpdateBarDoor() {
    CScreenFade* fade = GetScreenFade();
    CBarManager* bar = CBarManager::GetInstance();
    if ((fade != nullptr && fade->GetRemainingB() > 0.0f) || bar == nullptr) return;
    const std::uint32_t step = GetFrameStep();
    const bool entering = m_mode == kEnterBar;
    // True on the first pass, while the timer is still 0. With a steady step of 2, 0 < 2 runs the
    // setup, and the next call finds 2 < 2 false.
    if (m_doorTimer < step) {
        const CArmy* leader = GetPlayer0Army();
        const CBattleEnv* env = CBattleEnv::GetInstance();
        const std::int32_t actor = leader != nullptr ? leader->GetActorId() : -1;
        if (actor >= 0 && actor < 316 && env != nullptr && env->GetStageId() == 52 && env->GetSetup().sceneType == 0) {
            // The two spots lie 1000 units apart along x, and the yaws are opposite quarter turns.
            // The height comes from the ground at that spot, so the leader stands on it.
            const float x = entering ? 10700.0f : 11700.0f, z = 12750.0f;
            const Vector4 ground = {x, 0.0f, z, 1.0f};
            const Vector4 spot = {x, GetActionStage().GetGroundHeight(ground, nullptr, nullptr), z, 1.0f};
            SetActorLocation(actor, spot, entering ? -kCampHalfPi : kCampHalfPi);
            if (CCameraManager* camera = CCameraManager::Get()) camera->ResetToNormalView(0);
        }
        if (entering) {
            bar->Begin();
            // Noted before StopBGM, so that leaving the bar can ask for this track again.
            // UpdateMusicBox writes the same field, so a later choice there replaces it.
            m_pendingCampMusic = static_cast<std::int32_t>(GetTargetBGMId());
        } else {
            bar->RequestLeave();
        }
        StopBGM(500);
    }
    m_doorTimer += step;
    if (m_doorTimer < 60) return;
    // The timer alone is not enough: entering waits until the bar has everyone seated, leaving
    // until it is idle, and the mode stays as it is meanwhile.
    if (entering ? !bar->IsSeated() : !bar->IsIdle()) return;
    m_doorTimer = 0;
    if (fade != nullptr) fade->StartSubFade(CScreenFade::kFadeIn, 0.25f, CScreenFade::kBlackPreset);
    if (entering) {
        CampRequestMusic(kBarMusic);
    } else if (static_cast<std::uint32_t>(m_pendingCampMusic) < 240u) {
        CampRequestMusic(static_cast<std::uint32_t>(m_pendingCampMusic));
        m_pendingCampMusic = -1;
    }
    RequestMode(kField);
}

// Gives the yaw that walks the leader towards x 9600, z 15000 while the prompt sends it back out.
// On false, yaw is left unwritten.
bool CUICampMain::GetDepartureHeading(float* yaw) const {
    if (yaw == nullptr || m_mode != kDeparture || !GetCampMainParts().IsDeparturePromptWalkingOut()) return false;
    const CBattlePlayer* player = GetBattlePlayer(0);
    const std::uint32_t leader = player != nullptr ? player->GetUnitSlot() : kNoUnit;
    if (!IsUnitUsable(leader)) return false;
    const Vector4& at = GetArmyByIndex(leader)->GetPosition();
    const float dx = 9600.0f - at.x, dz = 15000.0f - at.z;
    // Within 50 units (2500 is 50 squared) the leader has arrived. From z 14900 on the same x the
    // distance is 100 and the yaw 0; from z 14960 it is 40 and there is no heading.
    if (dx * dx + dz * dz <= 2500.0f) return false;
    *yaw = Atan2Wrapped(dx, dz);
    return true;
}
