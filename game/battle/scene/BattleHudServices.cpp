/*
 * Answers the HUD's questions about the battle and drives the HUD through a fight. Begin registers
 * this object as the world behind the plates, party panel, mini-map and destination marks, Step
 * follows the controlled unit, updates the HUD and gathers tallies, and End logs those tallies and
 * takes the registrations back. The getters in between look the battle, its armies and its stones
 * up afresh on each call and give a neutral answer when one is absent. Because the HUD is given a
 * pointer to this object, End has to run before the object goes away.
 */
#include "game/battle/scene/BattleHudServices.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/scene/HudTalkRequests.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/data/GameParameterBlocks.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/CrowdUnits.h"
#include "game/battle/StoneMarkers.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/render/CameraManager.h"
#include "game/render/View.h"
#include "game/render/ViewManager.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/CardLists.h"
#include "game/ui/hud/MiniMap.h"
#include "game/ui/hud/RewardLog.h"
#include "game/ui/prim/UIServices.h"
#include "source/system/LogFile.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

// Begin merges this bit into the battle environment's flags and End clears it again.
constexpr std::uint64_t kHudActiveFlag = 1ull << 29;
// Stands in for a joint's height above the unit's position. GetReferenceJoint adds it and
// GetPosition takes it off again, so both must use the same value.
constexpr float kJointHeight = 120.0f;
// Added on top of kJointHeight: a unit standing at height 10 gets its plate anchor at 10 + 120 +
// 100 = 230.
constexpr float kPlateAnchorRise = 100.0f;
constexpr std::uint32_t kGaugePlateFlag = 1u << 2;

} // namespace

// The plates, numbers and marks stand over the units wherever the camera turns; nothing
// projects without a view.
bool GetBattleHudView(UIViewInfo* out) {
    // Cleared before the view is looked up, so a caller that gets false holds zeros and no stale
    // matrix.
    std::memset(out, 0, sizeof(*out));
    const CViewManager* views = CViewManager::Get();
    const CView* view = views != nullptr ? views->GetView(0) : nullptr;
    if (view == nullptr || view->m_setUp == 0) return false;
    // Flattens the matrix row by row: i = 6 reads row 1, column 2.
    for (int i = 0; i < 16; ++i) out->worldToScreen[i] = view->m_worldToScreen.m[i / 4][i % 4];
    const Vector4& eye = view->eye;
    const Vector4& target = view->target;
    // The fourth component is 1 because these are points, not directions.
    const float cameraPosition[4] = {eye.x, eye.y, eye.z, 1.0f};
    const float lookAt[4] = {target.x, target.y, target.z, 1.0f};
    std::memcpy(out->cameraPosition, cameraPosition, sizeof(cameraPosition));
    std::memcpy(out->lookAt, lookAt, sizeof(lookAt));
    return true;
}

namespace {

// The bounds check for the slot-based getters: a slot outside the army array, or no battle, gives
// null, and callers test for that instead of checking the range themselves.
const CArmy* ArmyAt(std::uint32_t slot) {
    CBattle* battle = CBattle::GetInstance();
    return battle && slot < CBattle::kArmyCount ? &battle->GetArmy(slot) : nullptr;
}

// Bits 1, 5, 6, 14 and 15. One of them set is enough to make GetUnit report the unit as blocked
// and to rule it out as a live opponent.
constexpr std::uint64_t kBlockedArmyFlags = 0xC062u;

// The target may be a slot that names no unit; ArmyAt then gives null and the answer is false.
bool IsLiveOpponent(const CArmy& self, std::uint32_t target) {
    const CArmy* other = ArmyAt(target);
    return other && other->IsActive() && (other->GetFlags() & kBlockedArmyFlags) == 0 && other->IsOnSide() &&
           other->GetSide() != self.GetSide();
}

} // namespace

std::uint32_t CBattleHudServices::GetPlayer0Unit() const {
    const CArmy* army = GetPlayer0Army();
    return army ? army->GetSlot() : CDamagePopupLayer::kNoUnit;
}

// Without a player army the answer is 2, the same value GetSide gives for a slot with no army.
std::uint32_t CBattleHudServices::GetPlayer0Side() const {
    const CArmy* army = GetPlayer0Army();
    return army ? static_cast<std::uint32_t>(army->GetSide()) : 2u;
}

// Engaged: the unit's AI runs and its group leader's target is a live unit of another side.
bool CBattleHudServices::GetUnit(std::uint32_t slot, SUnit& out) const {
    const CArmy* army = ArmyAt(slot);
    if (!army) return false;
    // Starts from the defaults, since the AI block below fills its two fields only when the unit
    // has a running record.
    out = SUnit{};
    const std::uint64_t flags = army->GetFlags();
    out.active = army->IsActive();
    out.side = static_cast<std::uint32_t>(army->GetSide());
    out.blocked = (flags & kBlockedArmyFlags) != 0;
    // Keeps the low 32 bits of the 64-bit flags; the blocked test above uses the full value.
    out.mainFlags = static_cast<std::uint32_t>(flags);
    out.hp = army->GetHp();
    out.maxHp = army->GetMaxHp();
    out.partyMember = army->IsPartyMember();
    out.roleClass = army->GetRoleClass();
    out.kind = static_cast<std::uint32_t>(army->GetKey().kind);
    out.typeId = army->GetKey().id;
    out.armsKind = army->IsArms();
    out.armsBadge = army->HasArmsFlag() || army->IsArmsCounterFull();
    out.allyMonster = army->IsAllyMonster();
    out.inActiveArea = out.side == 1;
    const Vector4& at = army->GetPosition();
    out.position[0] = at.x;
    out.position[1] = at.y;
    out.position[2] = at.z;
    out.facing = army->GetDirection();
    if (const CAlgManager* ai = GetAlgManager()) {
        // A unit whose AI record is absent or not running keeps the default engagement fields,
        // even if an enemy stands beside it.
        if (const CAlgArmy* record = ai->GetArmy(slot); record && record->IsRunning()) {
            out.engaged = IsLiveOpponent(*army, record->GetGroupLeaderTarget());
            out.targetLive = out.engaged;
        }
    }
    return true;
}

std::uint32_t CBattleHudServices::GetSideMember(std::uint32_t index) const {
    const CBattle* battle = CBattle::GetInstance();
    const S_BATTLE_SIDE* side = battle ? battle->GetSide(GetPlayer0Side()) : nullptr;
    return side ? side->units.Get(static_cast<std::int32_t>(index)) : CDamagePopupLayer::kNoUnit;
}

// The radius is read from the parameter blocks on each call and is 0 until they exist.
float CBattleHudServices::GetEngagementRadius() const {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks ? static_cast<float>(blocks->Get(61, 37)) : 0.0f;
}

// Stricter than IsDisplayable, which asks for a living army and looks at neither its active state
// nor its side.
bool CBattleHudServices::IsPresent(std::uint32_t slot) const {
    const CArmy* army = ArmyAt(slot);
    return army && army->IsActive() && army->IsOnSide();
}

bool CBattleHudServices::IsDisplayable(std::uint32_t slot) const {
    const CArmy* army = ArmyAt(slot);
    return army && army->IsAlive();
}

std::uint32_t CBattleHudServices::GetSide(std::uint32_t slot) const {
    const CArmy* army = ArmyAt(slot);
    return army ? static_cast<std::uint32_t>(army->GetSide()) : 2u;
}

// Leaves out untouched when it returns false, so callers must test the result before using the
// point.
bool CBattleHudServices::GetReferenceJoint(std::uint32_t slot, float out[3]) const {
    const CArmy* army = ArmyAt(slot);
    if (!army || !army->IsActive()) return false;
    const Vector4& at = army->GetPosition();
    out[0] = at.x;
    out[1] = at.y + kJointHeight;
    out[2] = at.z;
    return true;
}

std::uint32_t CBattleHudServices::GetPartyUnit(std::uint32_t partySlot) const {
    const CBattle* battle = CBattle::GetInstance();
    return battle ? battle->GetPartyUnitSlot(partySlot) : CDamagePopupLayer::kNoUnit;
}

namespace {
// Both an absent stone and one not yet placed give null, so the getters for points and
// destinations need a single test.
const CStoneMarker* PlacedStone(std::uint32_t index) {
    const CBattle* battle = CBattle::GetInstance();
    const CStoneMarker* stone = battle != nullptr ? battle->GetStoneMarker(index) : nullptr;
    return stone != nullptr && stone->IsPlaced() ? stone : nullptr;
}
} // namespace

// Narrower than GetPoint and GetStagePoint, which accept a placed stone in whatever state: a
// destination must be available or activated. Neither output is written on failure.
bool CBattleHudServices::GetDestinationPoint(std::uint32_t index, float position[3], const char** name) const {
    const CStoneMarker* stone = PlacedStone(index);
    if (stone == nullptr || (stone->state != CStoneMarker::kAvailable && stone->state != CStoneMarker::kActivated)) return false;
    position[0] = stone->position.x, position[1] = stone->position.y, position[2] = stone->position.z;
    *name = GetDestinationName(index);
    return true;
}

bool CBattleHudServices::GetPlayerPosition(float out[3]) const {
    const CArmy* army = GetPlayer0Army();
    if (army == nullptr || !army->IsActive()) return false;
    const Vector4 at = army->GetPosition();
    out[0] = at.x, out[1] = at.y, out[2] = at.z;
    return true;
}

bool CBattleHudServices::GetPoint(std::uint32_t index, SPoint& out) const {
    const CStoneMarker* stone = PlacedStone(index);
    if (stone == nullptr) return false;
    out.id = stone->index;
    out.state = static_cast<std::int32_t>(stone->state);
    out.position[0] = stone->position.x, out.position[1] = stone->position.y, out.position[2] = stone->position.z;
    out.used = stone->used != 0;
    return true;
}

const char* CBattleHudServices::GetPointName(std::uint32_t index) const { return GetDestinationName(index); }

void CBattleHudServices::MarkPointUsed(std::uint32_t index) {
    CBattle* battle = CBattle::GetInstance();
    // Sets the flag on the stone itself, so GetPoint reports the point as used from then on. An
    // unplaced stone is left alone.
    if (CStoneMarker* stone = battle != nullptr ? battle->GetStoneMarker(index) : nullptr; stone && stone->IsPlaced())
        stone->used = 1;
}

void CBattleHudServices::HoldMovingUnits() {
    if (CBattle* battle = CBattle::GetInstance()) battle->HoldMoveListUnits();
}

void CBattleHudServices::MovePartyToPoint(std::int32_t point, const float position[4]) {
    if (CBattle* battle = CBattle::GetInstance())
        battle->MovePartyToPoint(point, Vector4{position[0], position[1], position[2], position[3]});
}

// The count is the fixed size of the crowd, not the number in play; GetCrowdPosition returns false
// for members that are not simulated, and callers skip those.
std::uint32_t CBattleHudServices::GetCrowdCount() const { return CBattle::GetInstance() != nullptr ? CMob::kCount : 0u; }

bool CBattleHudServices::GetCrowdPosition(std::uint32_t index, float position[3]) const {
    const CBattle* battle = CBattle::GetInstance();
    const CMob* crowd = battle != nullptr ? battle->GetMob(index) : nullptr;
    if (crowd == nullptr || !crowd->IsSimulated()) return false;
    const Vector4& at = crowd->GetPosition();
    position[0] = at.x, position[1] = at.y, position[2] = at.z;
    return true;
}

std::uint32_t CBattleHudServices::GetLockOnTarget() const {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const CBattlePlayer* player = players != nullptr ? players->GetPlayer(0) : nullptr;
    const std::uint32_t target = player != nullptr ? player->GetTargetSlot() : kNoUnit;
    // Narrows whatever the player record holds to a valid army slot, so callers can use the result
    // as an index once they have ruled out kNoUnit.
    return target < CBattle::kArmyCount ? target : kNoUnit;
}

bool CBattleHudServices::IsFlyThroughView() const {
    const CCameraManager* cameras = CCameraManager::Get();
    return cameras != nullptr && cameras->IsFlyThroughView(0);
}

// Unlike GetBattleHudView, this leaves the outputs as they were when there is no view set up.
bool CBattleHudServices::GetViewEyeTarget(float eye[3], float target[3]) const {
    const CViewManager* views = CViewManager::Get();
    const CView* view = views != nullptr ? views->GetView(0) : nullptr;
    if (view == nullptr || view->m_setUp == 0) return false;
    eye[0] = view->eye.x, eye[1] = view->eye.y, eye[2] = view->eye.z;
    target[0] = view->target.x, target[1] = view->target.y, target[2] = view->target.z;
    return true;
}

bool CBattleHudServices::AreStagePointsShown() const {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && env->IsStoryModeB();
}

bool CBattleHudServices::GetStagePoint(std::uint32_t index, float position[3]) const {
    const CStoneMarker* stone = PlacedStone(index);
    if (stone == nullptr) return false;
    position[0] = stone->position.x, position[1] = stone->position.y, position[2] = stone->position.z;
    return true;
}

// Counts placed stones, which need not be the first ones: with stones 0 and 4 placed the count is
// 2, yet GetStagePoint answers for indices 0 and 4.
std::uint32_t CBattleHudServices::GetStagePointCount() const {
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < CStoneMarker::kCount; ++i) count += PlacedStone(i) != nullptr ? 1u : 0u;
    return count;
}

void CBattleHudServices::SetParagraphStateBits(std::uint32_t bits) {
    // Turns the given bits on; nothing here turns them off.
    if (CParagraphManager* paragraphs = CParagraphManager::GetInstance()) paragraphs->SetFlag(bits, true);
}

bool CBattleHudServices::GetPosition(std::uint32_t slot, float out[3]) const {
    if (!GetReferenceJoint(slot, out)) return false;
    out[1] -= kJointHeight;
    return true;
}

// The index is an army slot, not a place within the side: index 7 gives 7 if that unit is present
// on the side asked for and kNoUnit otherwise. A caller finds a side's units by walking the slots.
std::uint32_t CBattleHudServices::GetSideUnit(std::uint32_t side, std::uint32_t index) const {
    return IsPresent(index) && GetSide(index) == side ? index : CDamagePopupLayer::kNoUnit;
}

// The enemy side's units carry the display flag of units shown with a gauge, as a
// scenario's marked enemies do.
bool CBattleHudServices::GetPlateUnit(std::uint32_t slot, SPlateUnit& out) const {
    const CArmy* army = ArmyAt(slot);
    // Also covers a null army, which IsPresent reports as absent, so the pointer can be used
    // below.
    if (!IsPresent(slot)) return false;
    out = SPlateUnit{};
    out.side = GetSide(slot);
    // The joint fills the anchor only for a living unit. When hasActor is false the anchor is no
    // real position and should not be drawn at.
    out.hasActor = army->IsAlive() && GetReferenceJoint(slot, out.anchor);
    out.anchor[1] += kPlateAnchorRise;
    out.partyMember = army->IsPartyMember();
    out.displayFlags = out.side == 1 ? kGaugePlateFlag : 0;
    out.hp = army->GetHp();
    out.maxHp = army->GetMaxHp();
    army->GetDisplayName(out.displayName, sizeof out.displayName);
    return true;
}

// The party place player 0 controls: the place of the unit its record follows.
std::uint32_t CBattleHudServices::GetControlledPartyIndex() const {
    const std::uint32_t unit = GetControlledUnit();
    for (std::uint32_t p = 0; p < CBattle::kPartySize; ++p)
        if (GetPartyUnit(p) == unit) return p;
    return 0;
}

std::uint32_t CBattleHudServices::GetControlledUnit() const {
    const CBattle* battle = CBattle::GetInstance();
    const std::uint32_t slot = battle ? battle->GetControlledUnitSlot() : CDamagePopupLayer::kNoUnit;
    // A slot outside the HUD's range, which includes having no battle, falls back to the player's
    // own unit.
    return slot < CDamagePopupLayer::kUnits ? slot : GetPlayerUnit();
}

bool CBattleHudServices::GetUnitValues(std::uint32_t unit, SHudUnitValues& out) const {
    const CArmy* army = ArmyAt(unit);
    if (!army || !army->IsActive()) return false;
    out = SHudUnitValues{};
    out.live = army->IsAlive();
    // Units outside the family get -1 here and 0 experience below, so test familyId before reading
    // experience as a real figure.
    out.familyId = army->IsFamily() ? army->GetKey().id : -1;
    out.hp = army->GetHp();
    out.maxHp = army->GetMaxHp();
    out.mp = army->GetMp();
    out.maxMp = army->GetMaxMp();
    out.level = army->GetLevel();
    out.experience = army->IsFamily() ? army->GetExp() : 0;
    // The name needs storage that outlives this call, because out carries just a pointer. Party
    // members use the buffer of their place, capped at 3, and other units use buffer 0; a later
    // call that picks the same buffer replaces the text.
    char* name = m_names[std::min<std::uint32_t>(army->IsPartyMember() ? army->GetKey().partySlot : 0, 3)];
    army->GetDisplayName(name, sizeof m_names[0]);
    out.name = name;
    out.playerControlled = army->IsPlayerControlled();
    out.partyMember = army->IsPartyMember();
    return true;
}

std::uint32_t CBattleHudServices::GetPlayerCounter() const {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    return players ? players->GetConditionCounter(0) : 0;
}

std::int64_t CBattleHudServices::GetSavedGold() const {
    const CGameSaveData* data = GetCurrentGameData();
    return data ? static_cast<std::int64_t>(data->GetGold()) : 0;
}

bool CBattleHudServices::GetMarkerPoint(std::uint32_t point, SHudMarkerPoint& out) const {
    const CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr || point >= 32) return false;
    // Words 0 and 2 hold x and z, and both at zero mean the point is not set, whatever its height
    // in word 1. Words of 1200, 0 and 300 pass and give the position (1200, 0, 300).
    if (battle->GetMarkerPointWord(point, 0) == 0 && battle->GetMarkerPointWord(point, 2) == 0) return false;
    for (std::uint32_t i = 0; i < 3; ++i) out.position[i] = static_cast<float>(battle->GetMarkerPointWord(point, i));
    out.headingDegrees = battle->GetMarkerPointWord(point, 4);
    out.kind = battle->GetMarkerPointWord(point, 5);
    return true;
}

// The battle changes its controlled member; the panels swap after it.
void CBattleHudServices::FollowControlledUnit() {
    const std::uint32_t unit = GetControlledUnit();
    if (unit == m_controlled) return;
    // With no unit followed yet there is nothing to swap from, so the first one is just recorded.
    const bool first = m_controlled == CDamagePopupLayer::kNoUnit;
    m_controlled = unit;
    if (first) return;
    if (CUnitInfoPanel* panel = CBattle2D::GetUnitInfoPanel()) {
        panel->StartPartySwitch();
        ++m_switches;
    }
}

void CBattleHudServices::Begin(bool sheetsLoaded) {
    // Entered on the first call and again after End. A call while already running, as on a retry,
    // keeps the earlier sheetsLoaded and goes straight to the reset and set-up below. Without a
    // CBattle2D nothing is registered and Step and End do nothing.
    if (!m_running) {
        m_running = CBattle2D::GetInstance() != nullptr;
        if (!m_running) return;
        m_initialised = sheetsLoaded;
    }
    // Comes before the registrations and the panel's Init, so they act on a HUD already reset. The
    // tallies of this object are not cleared, so the figures End logs run on across retries.
    CBattle2D::Reset();
    SetHudUnits(this);
    SetHudPlateWorld(this);
    SetHudParty(this);
    // Forgetting the old unit makes the call below record the current one without a party swap,
    // which would otherwise play if the last fight ended on another member.
    m_controlled = CDamagePopupLayer::kNoUnit;
    FollowControlledUnit();
    if (CUnitInfoPanel* panel = CBattle2D::GetUnitInfoPanel()) panel->Init();
    SetHudMiniMapWorld(this);
    SetHudDestinationWorld(this);
    // The map is set up against this world's answers.
    if (CBattleMiniMap* map = CBattle2D::GetMiniMap()) map->Setup();
    // The title card waits for the scenario's start (the frame's battle state starts it).
    SetUIViewQuery(GetBattleHudView);
    if (CParagraphManager* paragraphs = CParagraphManager::GetInstance()) paragraphs->SetPresenter(&m_presenter);
    // The player's motion nodes write the HUD's talk window; a retry starts with no
    // request of the lost fight waiting.
    InstallHudTalkSinks();
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->MergeFlags(kHudActiveFlag);
}

void CBattleHudServices::Step() {
    if (!m_running) return;
    // Done before the HUD's update, so a swap of the controlled member has been started by the
    // time the panels are stepped.
    FollowControlledUnit();
    // The talk the actors asked for since the last step, before the window steps.
    m_talkShows += GetHudTalkRequests().Apply(CBattle2D::GetHudMessageWindow());
    CBattle2D::Update();
    // From here on the step reads the state the update left behind and adds to the tallies for
    // End's log; none of it feeds back into the HUD.
    if (const CDamagePopupLayer* numbers = CBattle2D::GetDamagePopupLayer())
        m_mostDrawn = std::max(m_mostDrawn, numbers->drawSetsUsed);
    if (const CTitleCard* card = CBattle2D::GetTitleCard(); card && card->shown) ++m_titleCardSteps;
    if (const CBattleMessagePanel* panel = CBattle2D::GetMessagePanel(); panel && panel->speaker.state != 0)
        ++m_speakerSteps;
    if (const CWorldPlateLayer* plates = CBattle2D::GetWorldPlateLayer())
        m_mostPlateGauges = std::max(m_mostPlateGauges, plates->gaugeCount);
    if (const CUnitInfoPanel* panel = CBattle2D::GetUnitInfoPanel(); panel && panel->players[0].lastUnit < CDamagePopupLayer::kUnits)
        ++m_panelSteps;
    if (const CObjectiveAnnouncement* announcement = CBattle2D::GetObjectiveAnnouncement(); announcement && announcement->shown)
        ++m_announcementSteps;
    // Looks for the first destination with a non-empty name and stops there, so a step adds at
    // most 1 to the tally however many points are named. The name kept is that of the latest such
    // step, cut to fit the buffer.
    for (std::uint32_t i = 0; i < CStoneMarker::kCount; ++i) {
        float at[3];
        const char* name = nullptr;
        if (!GetDestinationPoint(i, at, &name) || name == nullptr || *name == '\0') continue;
        ++m_namedPointSteps;
        std::snprintf(m_firstPointName, sizeof m_firstPointName, "%s", name);
        break;
    }
    // The map is tallied only on steps where its counter stands at 2, so m_mapDraws can be far
    // below the number of steps.
    if (const CBattleMiniMap* map = CBattle2D::GetMiniMap(); map && map->drawCounter == 2) {
        ++m_mapDraws;
        // The player's own mark counts as one icon: 3 own, 5 other, 3 party and 2 member icons
        // with the player shown make 14.
        m_mostMapIcons = std::max(m_mostMapIcons, map->ownCount + map->otherCount + map->partyCount +
                                                      map->memberCount + (map->playerShown ? 1u : 0u));
    }
}

// Reports first and detaches afterwards, since the log lines read the panels, the talk requests
// and the map while they are still connected. A second call returns at once because m_running is
// false by then.
void CBattleHudServices::End(std::uint32_t damageNumbers) {
    if (!m_running) return;
    const CMoneyDisplay* money = CBattle2D::GetMoneyDisplay();
    const CBattleNoticePanel* notice = CBattle2D::GetNoticePanel();
    // A missing money display or notice panel is logged as -1.
    LogPrintf(GetLog(), "Battle HUD : sheets %s, %u damage numbers posted, at most %u drawn at once, %u plate gauges, title card for %u steps, party panel for %u steps (%u switches), money %d, speaker box for %u steps, help notice at state %d\n",
              m_initialised ? "loaded" : "missing", damageNumbers, m_mostDrawn, m_mostPlateGauges, m_titleCardSteps,
              m_panelSteps, m_switches, money ? money->shownMoney : -1, m_speakerSteps, notice ? notice->state : -1);
    // What the battle world told the HUD: rewards still in the log, defeats on the
    // monster card strip.
    std::uint32_t lines = 0, defeats = 0;
    if (const CRewardLog* log = CBattle2D::GetRewardLog())
        for (const CRewardLog::SLine& line : log->lines) lines += line.inUse ? 1u : 0u;
    // A defeat slot counts when its unit is below kHudNoUnit; empty slots hold no such unit and
    // add nothing.
    if (const CMonsterCardList* cards = CBattle2D::GetMonsterCardList())
        for (const CMonsterCardList::SDefeat& d : cards->defeats) defeats += d.unit < kHudNoUnit ? 1u : 0u;
    LogPrintf(GetLog(), "Battle HUD : reward log %u lines in use, %u defeated units on the card strip\n", lines, defeats);
    const CObjectiveAnnouncement* announcement = CBattle2D::GetObjectiveAnnouncement();
    LogPrintf(GetLog(),
              "Battle HUD : objective announcement for %u steps (%s at the end), a named destination point for %u steps ('%s')\n",
              m_announcementSteps, announcement && announcement->shown ? "shown" : "hidden", m_namedPointSteps, m_firstPointName);
    const SStageMapRecord* record = GetCurrentStageMapRecord();
    LogPrintf(GetLog(), "Battle HUD : mini-map %d %s, drawn %u times, at most %u unit icons\n",
              record ? record->mapNumber : -1, IsMiniMapActive(true) ? "active" : "inactive", m_mapDraws,
              m_mostMapIcons);
    LogPrintf(GetLog(), "Battle HUD : talk window given %u texts by the actors' motion nodes (%u requests dropped)\n",
              m_talkShows, GetHudTalkRequests().GetDropped());
    RemoveHudTalkSinks();
    // Masks out the one bit Begin merged in and writes the other flags back as they were.
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->SetFlags(env->GetFlags() & ~kHudActiveFlag);
    SetUIViewQuery(nullptr);
    // The presenter is taken away only if it is still this object's, so one that something else
    // has set since Begin stays in place.
    if (CParagraphManager* paragraphs = CParagraphManager::GetInstance(); paragraphs && &paragraphs->GetPresenter() == &m_presenter)
        paragraphs->SetPresenter(nullptr);
    // Undoes Begin's registrations one for one; a world newly registered there needs its null here
    // too, or the HUD would keep a pointer to this object.
    SetHudUnits(nullptr);
    SetHudPlateWorld(nullptr);
    SetHudParty(nullptr);
    SetHudMiniMapWorld(nullptr);
    SetHudDestinationWorld(nullptr);
    // Lets the next Begin look for CBattle2D again and take a new sheetsLoaded value.
    m_running = false;
}
