/*
 * Lets other code read the state of the camp screen and drive the battle HUD and world map through
 * plain functions. Each call fetches the camp record, HUD or map display anew and tests it for
 * null, so no pointer is kept between calls. Camp questions compare the record's mode, sub-state
 * and shop module, while HUD commands write a slot and a frame count into the HUD's own fields.
 * Opening the world map also touches the save data and the battle flags.
 */
#include "game/ui/query/ScreenCommands.h"

#include "engine/math/MathTypes.h"
#include "game/battle/BarManager.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/data/BattleFixData.h"
#include "game/data/GameSaveData.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/query/CampScreens.h"
#include "game/ui/query/SkillShortcuts.h"
#include "game/ui/query/WorldMapShow.h"

#include <cmath>

namespace {

constexpr std::uint64_t kWorldMapBattleFlag = 1ull << 30;
constexpr std::uint32_t kWorldMapOpenedBit = 1u << 3;

// The two effects are independent: without a player manager the HUD counter is still capped. A
// counter already at 10 or less keeps its value, so a fade that is nearly over is not prolonged.
// part indexes partFadeCounters directly and must be a valid index.
void RaisePlayerStateBit(std::uint32_t bit, std::uint32_t part) {
    if (CPlayerManager* players = CPlayerManager::GetInstance()) players->SetStateBit(0, bit, true);
    CBattle2D* hud = GetBattle2D();
    if (hud && hud->partFadeCounters[part] > 10) hud->partFadeCounters[part] = 10;
}

bool CampUnitInMode(std::uint32_t mode, std::uint32_t* unitSlot) {
    const CampMainRecord* camp = GetCampMain();
    const bool found = camp && camp->mode == mode && camp->unitSlot < kUnitSlots;
    // On failure the caller gets kUnitSlots, which is one past the last valid slot, so an ignored
    // false result still does not name a unit.
    if (unitSlot) *unitSlot = found ? camp->unitSlot : kUnitSlots;
    return found;
}

void CapFade(std::int32_t& counter) {
    if (counter > 10) counter = 10;
}

} // namespace

bool GetCampSelectedUnit(std::uint32_t* unitSlot) { return CampUnitInMode(6, unitSlot); }
bool GetCampMenuUnit(std::uint32_t* unitSlot) { return CampUnitInMode(1, unitSlot); }

bool IsCampBusy() {
    const CampMainRecord* camp = GetCampMain();
    if (!camp) return false;
    // One reason is enough: a valid unit slot, a set busy byte or a nonzero busy value.
    return camp->unitSlot < kUnitSlots || camp->busyBytes[0] || camp->busyBytes[1] || camp->busyBytes[2] ||
           camp->busyValue != 0;
}

bool IsCampInFieldMode() {
    const CampMainRecord* camp = GetCampMain();
    return camp && camp->mode == 0;
}

bool IsCampSubStateZero() {
    const CampMainRecord* camp = GetCampMain();
    return camp && camp->subState == 0;
}

bool IsBarTalkOrCampMode9or10() {
    const CBarManager* bar = CBarManager::GetInstance();
    // A seated bar answers true even when there is no camp record.
    if (bar && bar->IsSeated()) return true;
    const CampMainRecord* camp = GetCampMain();
    return camp && (camp->mode == 9 || camp->mode == 10);
}

namespace {
bool IsShopModuleOpen(CampShopModule module, bool anyMode) {
    const CampMainRecord* camp = GetCampMain();
    // In camp mode 0 the answer is false even if currentModule still names the shop, unless
    // anyMode lifts that test.
    return camp && (anyMode || camp->mode != 0) && camp->shop.currentModule == module;
}
} // namespace

bool IsWeaponShopOpen() { return IsShopModuleOpen(CampShopModule::kWeapon, false); }
bool IsAlchemistOpen() { return IsShopModuleOpen(CampShopModule::kAlchemist, false); }
bool IsShrineOpen() { return IsShopModuleOpen(CampShopModule::kShrine, false); }
bool IsMedalShopOpen() { return IsShopModuleOpen(CampShopModule::kMedal, false); }
bool IsBarOpen() { return IsShopModuleOpen(CampShopModule::kBar, false); }
bool IsTheaterOpen() { return IsShopModuleOpen(CampShopModule::kTheater, false); }
bool IsChurchOpen() { return IsShopModuleOpen(CampShopModule::kChurch, true); }

bool IsChurchAlternateMode() {
    const CampMainRecord* camp = GetCampMain();
    return camp && camp->shop.churchAlternateMode != 0;
}

void GetCampWalkStick(float* x, float* y, std::int16_t* x16, std::int16_t* y16) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const CampMainRecord* camp = GetCampMain();
    // A nonzero setup word leaves the caller's values untouched; a missing battle environment does
    // not block the call.
    if (!camp || !x || !y || !x16 || !y16 || (env && env->GetScenarioSetupWord() != 0)) return;
    // The walk-in is tested first, so it overrides the sub-states that would zero the stick.
    if (IsCampWalkInRunning()) {
        const Vector4& at = CBattle::GetInstance()->GetArmy(camp->keepers.playerUnit).GetPosition();
        // The angle is measured from the z axis, with x as the first argument, so sine gives x and
        // cosine gives y. A unit at x 9600, z 14000 gets angle 0 and the stick (0, 127).
        const float angle = std::atan2(9600.0f - at.x, 15000.0f - at.z);
        *x = std::sin(angle) * 127.0f;
        *y = std::cos(angle) * 127.0f;
        // Clamping before the cast holds rounding within the stick's range; the cast then cuts the
        // fraction, so 89.8 becomes 89.
        const auto clamp16 = [](float v) { return static_cast<std::int16_t>(v < -127.0f ? -127 : v > 127.0f ? 127 : v); };
        *x16 = clamp16(*x);
        *y16 = clamp16(*y);
        return;
    }
    if (camp->subState == 1 || camp->subState == 6 || camp->subState == 11) {
        *x = *y = 0.0f;
        *x16 = *y16 = 0;
    }
}

void OpenWorldMap() {
    SWorldMapQueryState* display = GetWorldMapShow();
    // A disabled opening returns before anything is recorded, so the progress bit is set only by a
    // request that goes through.
    if (!display || !display->openingEnabled) return;
    if (CGameSaveData* data = GetCurrentGameData()) data->flagWords3428[0] |= kWorldMapOpenedBit;
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->RequestSetFlags(kWorldMapBattleFlag);
    display->openRequested = 1;
}

// openingEnabled is not asked here, so a map can be closed after opening was disabled. The
// progress bit stays set.
void CloseWorldMap() {
    SWorldMapQueryState* display = GetWorldMapShow();
    if (!display) return;
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->RequestClearFlags(kWorldMapBattleFlag);
    display->openRequested = 0;
}

void AddNotice(std::int32_t noticeId) {
    if (CBattle2D* hud = GetBattle2D()) hud->noticePanel.Enqueue(1, noticeId);
}

bool SetTargetPointerUnit(std::int32_t unitSlot) {
    CBattle2D* hud = GetBattle2D();
    if (!hud) return false;
    // A negative slot is stored as well, and IsTargetPointerShown then answers false.
    hud->targetPointer.unitSlot = unitSlot;
    for (float& v : hud->targetPointer.values) v = -1.0f;
    hud->targetPointer.frames = 10;
    return true;
}

bool IsTargetPointerShown() {
    const CBattle2D* hud = GetBattle2D();
    return hud && hud->targetPointer.unitSlot >= 0 && hud->targetPointer.frames > 0;
}

// The shown test has already proved that the HUD exists, so it is used here without another check.
std::int32_t GetTargetPointerUnit() { return IsTargetPointerShown() ? GetBattle2D()->targetPointer.unitSlot : -1; }

void ShowGatePoint(std::int32_t gateIndex) {
    if (CBattle2D* hud = GetBattle2D()) hud->mainPart = CBattle2D::MainPart{gateIndex, 2};
}

void ShowTwoUnitPrompt(std::uint32_t unitA, std::uint32_t unitB, std::uint8_t flag) {
    CBattle2D* hud = GetBattle2D();
    // Both slots are checked before any write, so one bad slot leaves the earlier prompt whole.
    if (!hud || unitA >= kUnitSlots || unitB >= kUnitSlots) return;
    CBattle2D::TwoUnitPrompt& prompt = hud->twoUnitPrompt;
    prompt.unitA = unitA;
    prompt.unitB = unitB;
    prompt.frames = 10;
    prompt.flag = flag;
    prompt.secondFlag = 0;
}

void ShowTwoUnitPromptAlt(std::uint32_t unitA, std::uint32_t unitB) {
    // This must come first, because the plain prompt resets secondFlag to 0.
    ShowTwoUnitPrompt(unitA, unitB, 1);
    CBattle2D* hud = GetBattle2D();
    // The slots are tested again because the call above does not report a refusal; without this
    // the flag would land on an older prompt.
    if (hud && unitA < kUnitSlots && unitB < kUnitSlots) hud->twoUnitPrompt.secondFlag = 1;
}

void ShowMessagePicture(std::int32_t pictureIndex, bool hold) {
    if (CBattle2D* hud = GetBattle2D()) hud->messagePanel.ShowSign(pictureIndex, hold);
}

void ClearMessagePicture() {
    if (CBattle2D* hud = GetBattle2D()) hud->messagePanel.HideSign();
}

void RaisePlayerStateBit0() { RaisePlayerStateBit(0, 0); }
void RaisePlayerStateBit1() { RaisePlayerStateBit(1, 1); }

void CapFirstPartFade() {
    if (CBattle2D* hud = GetBattle2D()) CapFade(hud->partFadeCounters[0]);
}

void CapSecondPartFade() {
    if (CBattle2D* hud = GetBattle2D()) CapFade(hud->partFadeCounters[1]);
}

void GetMarkerViewPosition(Vector4* out) {
    if (!out) return;
    // Without a HUD the position is the origin; w is 1 in both cases.
    const CBattle2D* hud = GetBattle2D();
    *out = hud ? Vector4{hud->markerViews[0].x, hud->markerViews[0].y, hud->markerViews[0].z, 1.0f} : Vector4{0, 0, 0, 1.0f};
}

float GetMarkerViewValue() {
    const CBattle2D* hud = GetBattle2D();
    return hud ? hud->markerViews[0].value : 0.0f;
}

float GetExhibitionBaseDistance() { return 350.0f; }
// A straight blend from 140 at t = 0 to 90 at t = 1, so 0.5 gives 115. t is not clamped: 2 gives
// 40.
float GetExhibitionHeight(float t) { return 140.0f * (1.0f - t) + 90.0f * t; }
float GetExhibitionPitch(float t) { return -30.0f * (1.0f - t) + -60.0f * t; }

bool TouchBattleScenario(std::int32_t scenarioId) {
    // The range test keeps ids outside 0..499 away from the table.
    if (const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance())
        if (scenarioId >= 0 && scenarioId <= 499) (void)table->GetById(scenarioId);
    return true;
}
