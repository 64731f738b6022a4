/*
 * Runs the battle HUD over the current battle and answers its questions about units, party, points
 * and the map. Begin creates and initialises CBattle2D and registers this object as the HUD's
 * source of answers; Step feeds it lost hit points and changes of the controlled unit, updates it
 * and gathers tallies; Draw issues its layers; End logs the tallies, unregisters everything and
 * destroys the HUD. The queries look the battle up again on each call, and most have a fixed
 * answer for when it or the unit is not there. m_running is set when Begin gets a HUD, and Step,
 * Draw and End do nothing without it.
 */
#include "game/app/StandInHud.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/data/GameParameterBlocks.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/StoneMarkers.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/main/BackReadScheduler.h"
#include "game/ui/camp/WorldMapShow.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/CardLists.h"
#include "game/ui/hud/MiniMap.h"
#include "game/ui/hud/RewardLog.h"
#include "game/ui/prim/UIServices.h"
#include "source/system/LogFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Begin merges this bit into the battle environment's flags and End takes it out again.
constexpr std::uint64_t kHudActiveFlag = 1ull << 29;
// The stand-in camera: over the field's middle, looking along +z, 1 screen pixel for 2
// world units across, depth spread over 10,000 units in front of it.
constexpr float kViewCentre[3] = {33400.0f, 0.0f, 32000.0f};
// GetReferenceJoint adds this height and GetPosition takes it off again, so both must use the same
// value.
constexpr float kJointHeight = 120.0f;
// Added on top of kJointHeight: a plate hangs 220 units above the unit's position.
constexpr float kPlateAnchorRise = 100.0f;
constexpr std::uint32_t kGaugePlateFlag = 1u << 2;
// Step compares its counter with this for equality, so the speaker box opens once, on the 20th
// step that finds a message panel.
constexpr std::uint32_t kSpeakerStep = 20;

// The matrix has its translation in elements 12 to 14. The view centre (33400, 0, 32000) lands at
// x = 16700 + 960 - 16700 = 960 and y = -4800 + 700 + 4800 = 700. Height moves a point up the
// screen by half its units, and distance along z moves it up by 0.15 of its units.
bool StandInView(UIViewInfo* out) {
    std::memset(out, 0, sizeof(*out));
    float* m = out->worldToScreen;
    m[0] = 0.5f;
    m[5] = -0.5f;
    m[9] = -0.15f;
    m[10] = 1.0f / 10000.0f;
    m[12] = 960.0f - kViewCentre[0] * 0.5f;
    m[13] = 700.0f + kViewCentre[2] * 0.15f;
    // Depth is (z - 29000) / 10000: 0 at the camera's own z of 29000, 0.3 at the view centre and 1
    // at z = 39000. Element 15 is 1 and no other element feeds w, so there is no perspective
    // divide to allow for.
    m[14] = (3000.0f - kViewCentre[2]) / 10000.0f;
    m[15] = 1.0f;
    out->cameraPosition[0] = kViewCentre[0];
    out->cameraPosition[1] = 1500.0f;
    out->cameraPosition[2] = kViewCentre[2] - 3000.0f;
    out->cameraPosition[3] = 1.0f;
    std::memcpy(out->lookAt, kViewCentre, sizeof(kViewCentre));
    out->lookAt[3] = 1.0f;
    return true;
}

// Null without a battle or for a slot past the last army, so the queries below can pass a slot on
// unchecked and test the result once.
const CArmy* ArmyAt(std::uint32_t slot) {
    CBattle* battle = CBattle::GetInstance();
    return battle && slot < CBattle::kArmyCount ? &battle->GetArmy(slot) : nullptr;
}

// One of these bits is enough: GetUnit then reports the unit as blocked, and IsLiveOpponent turns
// it down as a target.
constexpr std::uint64_t kBlockedArmyFlags = 0xC062u;

// A target slot out of range counts as no opponent, since ArmyAt gives null for it.
bool IsLiveOpponent(const CArmy& self, std::uint32_t target) {
    const CArmy* other = ArmyAt(target);
    return other && other->IsActive() && (other->GetFlags() & kBlockedArmyFlags) == 0 && other->IsOnSide() &&
           other->GetSide() != self.GetSide();
}

// Written by the job on the background thread and read by the waiting thread, hence atomic.
std::atomic<bool> g_hudInitialised{false};
void InitHudJob() { g_hudInitialised.store(CBattle2D::Init()); }

// The HUD's init as the battle scene runs it: a background-read request on the
// "BackRead" thread, the main thread pumping the scheduler until it ends (bounded, so a
// stuck read ends the wait rather than the program). Without that thread it runs here.
bool InitOnBackRead() {
    if (!CBackReadScheduler::HasThread()) return CBattle2D::Init();
    // Cleared before the request is queued, so a result left by an earlier Begin cannot pass for
    // this one's when the wait runs out.
    g_hudInitialised.store(false);
    // The function's address also identifies the request: the state query and the removal below
    // look it up by the same pointer.
    CBackReadScheduler::AddRequest(InitHudJob, nullptr, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        CBackReadScheduler::Update();
        const std::uint32_t state = CBackReadScheduler::GetRequestState(InitHudJob);
        // Any state other than queued or running ends the wait; whether the init succeeded is told
        // by the flag and not by the state.
        if (state != CBackReadScheduler::kQueued && state != CBackReadScheduler::kRunning) break;
        if (std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Reached after the deadline too. The flag is then still false unless the job has stored its
    // result, so a wait that ran out reports the sheets as missing.
    CBackReadScheduler::RemoveRequest(InitHudJob);
    return g_hudInitialised.load();
}

} // namespace

std::uint32_t CStandInHud::GetPlayer0Unit() const {
    const CArmy* army = GetPlayer0Army();
    return army ? army->GetSlot() : CDamagePopupLayer::kNoUnit;
}

// Without an army for player 0 the answer is 2, the same value GetSide gives for a slot it cannot
// find.
std::uint32_t CStandInHud::GetPlayer0Side() const {
    const CArmy* army = GetPlayer0Army();
    return army ? static_cast<std::uint32_t>(army->GetSide()) : 2u;
}

// Engaged: the unit's AI runs and its group leader's target is a live unit of another side.
bool CStandInHud::GetUnit(std::uint32_t slot, SUnit& out) const {
    const CArmy* army = ArmyAt(slot);
    if (!army) return false;
    out = SUnit{};
    const std::uint64_t flags = army->GetFlags();
    out.active = army->IsActive();
    out.side = static_cast<std::uint32_t>(army->GetSide());
    out.blocked = (flags & kBlockedArmyFlags) != 0;
    // Keeps the low 32 bits of the 64-bit flags; blocked was tested on the full value.
    out.mainFlags = static_cast<std::uint32_t>(flags);
    out.hp = army->GetHp();
    out.maxHp = army->GetMaxHp();
    out.partyMember = army->IsPartyMember();
    out.roleClass = army->GetRoleClass();
    out.kind = static_cast<std::uint32_t>(army->GetKey().kind);
    out.typeId = army->GetKey().id;
    out.armsKind = army->IsArms();
    out.allyMonster = army->IsAllyMonster();
    out.inActiveArea = out.side == 1;
    const Vector4& at = army->GetPosition();
    out.position[0] = at.x;
    out.position[1] = at.y;
    out.position[2] = at.z;
    out.facing = army->GetDirection();
    if (const CAlgManager* ai = GetAlgManager()) {
        // Without a running AI record, engaged and targetLive keep the false they got when out was
        // cleared.
        if (const CAlgArmy* record = ai->GetArmy(slot); record && record->IsRunning()) {
            out.engaged = IsLiveOpponent(*army, record->GetGroupLeaderTarget());
            out.targetLive = out.engaged;
        }
    }
    return true;
}

// The index counts places in the side's own unit list, unlike GetSideUnit, where it is a battle
// slot.
std::uint32_t CStandInHud::GetSideMember(std::uint32_t index) const {
    const CBattle* battle = CBattle::GetInstance();
    const S_BATTLE_SIDE* side = battle ? battle->GetSide(GetPlayer0Side()) : nullptr;
    return side ? side->units.Get(static_cast<std::int32_t>(index)) : CDamagePopupLayer::kNoUnit;
}

float CStandInHud::GetEngagementRadius() const {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks ? static_cast<float>(blocks->Get(61, 37)) : 0.0f;
}

// Presence asks for an active army that is on a side and says nothing of its being alive;
// IsDisplayable asks for life alone. A unit can therefore pass one test and fail the other.
bool CStandInHud::IsPresent(std::uint32_t slot) const {
    const CArmy* army = ArmyAt(slot);
    return army && army->IsActive() && army->IsOnSide();
}

bool CStandInHud::IsDisplayable(std::uint32_t slot) const {
    const CArmy* army = ArmyAt(slot);
    return army && army->IsAlive();
}

std::uint32_t CStandInHud::GetSide(std::uint32_t slot) const {
    const CArmy* army = ArmyAt(slot);
    return army ? static_cast<std::uint32_t>(army->GetSide()) : 2u;
}

// The joint is a fixed height over the unit's position and is not read from its model: a unit at y
// = 50 answers 170. On false, out is left as it was.
bool CStandInHud::GetReferenceJoint(std::uint32_t slot, float out[3]) const {
    const CArmy* army = ArmyAt(slot);
    if (!army || !army->IsActive()) return false;
    const Vector4& at = army->GetPosition();
    out[0] = at.x;
    out[1] = at.y + kJointHeight;
    out[2] = at.z;
    return true;
}

std::uint32_t CStandInHud::GetPartyUnit(std::uint32_t partySlot) const {
    const CBattle* battle = CBattle::GetInstance();
    return battle ? battle->GetPartyUnitSlot(partySlot) : CDamagePopupLayer::kNoUnit;
}

namespace {
// Folds three cases into one null: no battle, no stone at the index, and a stone that is not
// placed.
const CStoneMarker* PlacedStone(std::uint32_t index) {
    const CBattle* battle = CBattle::GetInstance();
    const CStoneMarker* stone = battle != nullptr ? battle->GetStoneMarker(index) : nullptr;
    return stone != nullptr && stone->IsPlaced() ? stone : nullptr;
}
} // namespace

// Stricter than GetPoint: a placed stone in a state other than available or activated is refused
// here, while GetPoint still reports it together with its state. On false neither position nor
// name is written.
bool CStandInHud::GetDestinationPoint(std::uint32_t index, float position[3], const char** name) const {
    const CStoneMarker* stone = PlacedStone(index);
    if (stone == nullptr || (stone->state != CStoneMarker::kAvailable && stone->state != CStoneMarker::kActivated)) return false;
    position[0] = stone->position.x, position[1] = stone->position.y, position[2] = stone->position.z;
    *name = GetDestinationName(index);
    return true;
}

bool CStandInHud::GetPlayerPosition(float out[3]) const {
    const CArmy* army = GetPlayer0Army();
    if (army == nullptr || !army->IsActive()) return false;
    const Vector4 at = army->GetPosition();
    out[0] = at.x, out[1] = at.y, out[2] = at.z;
    return true;
}

// The used field reads back what MarkPointUsed stored on the stone.
bool CStandInHud::GetPoint(std::uint32_t index, SPoint& out) const {
    const CStoneMarker* stone = PlacedStone(index);
    if (stone == nullptr) return false;
    out.id = stone->index;
    out.state = static_cast<std::int32_t>(stone->state);
    out.position[0] = stone->position.x, out.position[1] = stone->position.y, out.position[2] = stone->position.z;
    out.used = stone->used != 0;
    return true;
}

const char* CStandInHud::GetPointName(std::uint32_t index) const { return GetDestinationName(index); }

// A stone that is not placed is left unmarked, so it does not count as used if it is placed later.
void CStandInHud::MarkPointUsed(std::uint32_t index) {
    CBattle* battle = CBattle::GetInstance();
    if (CStoneMarker* stone = battle != nullptr ? battle->GetStoneMarker(index) : nullptr; stone && stone->IsPlaced())
        stone->used = 1;
}

void CStandInHud::HoldMovingUnits() {
    if (CBattle* battle = CBattle::GetInstance()) battle->HoldMoveListUnits();
}

void CStandInHud::MovePartyToPoint(std::int32_t point, const float position[4]) {
    if (CBattle* battle = CBattle::GetInstance())
        battle->MovePartyToPoint(point, Vector4{position[0], position[1], position[2], position[3]});
}

// Counts the placed stones, which need not be the first ones: with stones 0 and 3 placed the
// answer is 2, so it is not a bound for point indices.
std::uint32_t CStandInHud::GetStagePointCount() const {
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < CStoneMarker::kCount; ++i) count += PlacedStone(i) != nullptr ? 1u : 0u;
    return count;
}

void CStandInHud::SetParagraphStateBits(std::uint32_t bits) {
    if (CParagraphManager* paragraphs = CParagraphManager::GetInstance()) paragraphs->SetFlag(bits, true);
}

// Takes the joint height off again, so the example unit at y = 50 comes back from 170 to 50.
bool CStandInHud::GetPosition(std::uint32_t slot, float out[3]) const {
    if (!GetReferenceJoint(slot, out)) return false;
    out[1] -= kJointHeight;
    return true;
}

// The index is a battle slot and is handed back unchanged when its unit is present and on the
// asked side. Walking the indices thus gives gaps of kNoUnit where other units stand, and not a
// packed list.
std::uint32_t CStandInHud::GetSideUnit(std::uint32_t side, std::uint32_t index) const {
    return IsPresent(index) && GetSide(index) == side ? index : CDamagePopupLayer::kNoUnit;
}

// The stand-in's enemies carry the display flag of units shown with a gauge, so its
// field shows plates as a scenario's marked enemies would.
bool CStandInHud::GetPlateUnit(std::uint32_t slot, SPlateUnit& out) const {
    const CArmy* army = ArmyAt(slot);
    // IsPresent looks the same slot up again and fails without an army, which is why army is used
    // below without a null test of its own.
    if (!IsPresent(slot)) return false;
    out = SPlateUnit{};
    out.side = GetSide(slot);
    // A dead unit never reaches the joint query, so its anchor keeps x and z at 0 and gets just
    // the plate rise in y. The anchor has a meaning when hasActor is true: a live unit at y = 50
    // is anchored at 50 + 120 + 100 = 270.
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
std::uint32_t CStandInHud::GetControlledPartyIndex() const {
    const std::uint32_t unit = GetControlledUnit();
    for (std::uint32_t p = 0; p < CBattle::kPartySize; ++p)
        if (GetPartyUnit(p) == unit) return p;
    return 0;
}

// A slot at or past kUnits is not passed on; the player's own unit is answered in its place.
std::uint32_t CStandInHud::GetControlledUnit() const {
    const CBattle* battle = CBattle::GetInstance();
    const std::uint32_t slot = battle ? battle->GetControlledUnitSlot() : CDamagePopupLayer::kNoUnit;
    return slot < CDamagePopupLayer::kUnits ? slot : GetPlayerUnit();
}

// Unlike GetUnit, this refuses an army that is not active. A unit that is not family gets family
// id -1 and experience 0.
bool CStandInHud::GetUnitValues(std::uint32_t unit, SHudUnitValues& out) const {
    const CArmy* army = ArmyAt(unit);
    if (!army || !army->IsActive()) return false;
    out = SHudUnitValues{};
    out.live = army->IsAlive();
    out.familyId = army->IsFamily() ? army->GetKey().id : -1;
    out.hp = army->GetHp();
    out.maxHp = army->GetMaxHp();
    out.mp = army->GetMp();
    out.maxMp = army->GetMaxMp();
    out.level = army->GetLevel();
    out.experience = army->IsFamily() ? army->GetExp() : 0;
    // The name goes into a buffer of this object, so out.name stays readable after the return,
    // until a later call that picks the same buffer writes over it. The party place picks the
    // buffer, places past 3 share the last, and a unit outside the party uses buffer 0.
    char* name = m_names[std::min<std::uint32_t>(army->IsPartyMember() ? army->GetKey().partySlot : 0, 3)];
    // The size is taken from the array because name is a pointer, and its sizeof would be the
    // pointer's size.
    army->GetDisplayName(name, sizeof m_names[0]);
    out.name = name;
    out.playerControlled = army->IsPlayerControlled();
    out.partyMember = army->IsPartyMember();
    return true;
}

std::uint32_t CStandInHud::GetPlayerCounter() const {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    return players ? players->GetConditionCounter(0) : 0;
}

std::int64_t CStandInHud::GetSavedGold() const {
    const CGameSaveData* data = GetCurrentGameData();
    return data ? static_cast<std::int64_t>(data->GetGold()) : 0;
}

// The battle changes its controlled member; the panels swap after it.
void CStandInHud::FollowControlledUnit() {
    const std::uint32_t unit = GetControlledUnit();
    if (unit == m_controlled) return;
    const bool first = m_controlled == CDamagePopupLayer::kNoUnit;
    m_controlled = unit;
    if (first) return;
    if (CUnitInfoPanel* panel = CBattle2D::GetUnitInfoPanel()) {
        panel->StartPartySwitch();
        ++m_switches;
    }
}

// The order matters: Reset comes before the registrations, and the party is registered before the
// unit panel is initialised. A failed init does not stop the HUD; it is remembered for the log End
// writes.
void CStandInHud::Begin() {
    CBattle2D::Create();
    m_running = CBattle2D::GetInstance() != nullptr;
    if (!m_running) return;
    m_initialised = InitOnBackRead();
    // The world map is reset with the HUD and released with it.
    if (CUIWorldMapShow* worldMap = CUIWorldMapShow::GetInstance()) worldMap->Init();
    CBattle2D::Reset();
    SetHudUnits(this);
    SetHudPlateWorld(this);
    SetHudParty(this);
    // Back to no unit, so that the call below takes the current one as the first and starts no
    // switch, even when the HUD is begun a second time.
    m_controlled = CDamagePopupLayer::kNoUnit;
    FollowControlledUnit();
    if (CUnitInfoPanel* panel = CBattle2D::GetUnitInfoPanel()) panel->Init();
    SetHudMiniMapWorld(this);
    SetHudDestinationWorld(this);
    // The map is set up against this world's answers.
    if (CBattleMiniMap* map = CBattle2D::GetMiniMap()) map->Setup();
    // The battle opens under its title card, as a scenario start does: the scenario's
    // pictures, or its name card when it has none loaded.
    if (CTitleCard* card = CBattle2D::GetTitleCard(); card && !card->ShowScenarioTitleCard()) card->ShowNameTitleCard();
    if (COnlineNoticePanel* notice = CBattle2D::GetOnlineNoticePanel()) notice->Start();
    // A help the player has not seen waits for the card, its pictures read meanwhile.
    if (CBattleNoticePanel* notices = CBattle2D::GetNoticePanel()) {
        notices->Enqueue(1, 0);
        notices->Open();
        m_ownsNotice = true;
    }
    SetUIViewQuery(StandInView);
    if (CParagraphManager* paragraphs = CParagraphManager::GetInstance()) paragraphs->SetPresenter(&m_presenter);
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->MergeFlags(kHudActiveFlag);
    // -1 means no hit points are known yet, so the first step records each unit's value and posts
    // no number.
    std::fill(std::begin(m_lastHp), std::end(m_lastHp), -1);
}

// Hit points lost since the last step, shown at once: the stand-in's hits come every
// other step, so a summed number would wait out the whole short battle.
void CStandInHud::PostLostHitPoints() {
    CDamagePopupLayer* numbers = CBattle2D::GetDamagePopupLayer();
    if (!numbers || !CBattle::GetInstance()) return;
    for (std::uint32_t slot = 0; slot < CDamagePopupLayer::kUnits; ++slot) {
        const CArmy* army = ArmyAt(slot);
        const std::int32_t hp = army && army->IsActive() ? army->GetHp() : -1;
        // Going from 500 to 380 posts 120, and a fall to 0 still posts while the army is active. A
        // rise posts nothing, but the new value is stored and later losses count from it.
        if (hp >= 0 && m_lastHp[slot] > hp) {
            float at[3];
            if (GetReferenceJoint(slot, at)) {
                numbers->AddDamage(m_lastHp[slot] - hp, at, 0.0f, slot, 0, 0, 0, 0, 1);
                ++m_numbersPosted;
            }
        }
        m_lastHp[slot] = hp;
    }
}

// Lost hit points and a changed unit are handed over before Update, so that they are part of this
// step's update. The tallies are read after the draw calls, so that they describe the step just
// laid out.
void CStandInHud::Step() {
    if (!m_running) return;
    PostLostHitPoints();
    FollowControlledUnit();
    CBattle2D::Update();
    // The notice opened by Begin is closed once. The ownership flag is then dropped, so that a
    // notice opened later by other code is not closed from here.
    if (CBattleNoticePanel* notices = CBattle2D::GetNoticePanel(); m_ownsNotice && notices && notices->IsFinished()) {
        notices->Close();
        m_ownsNotice = false;
    }
    CBattle2D::DrawWorld(0);
    CBattle2D::DrawScreen();
    // Several of these tallies are peaks over the steps, while the ones counted in steps grow by
    // at most 1 in each.
    if (const CDamagePopupLayer* numbers = CBattle2D::GetDamagePopupLayer())
        m_mostDrawn = std::max(m_mostDrawn, numbers->drawSetsUsed);
    if (const CTitleCard* card = CBattle2D::GetTitleCard(); card && card->shown) ++m_titleCardSteps;
    // The hero's battle cry a third of a second in, as a scenario's first talk line
    // comes; the card waits under it.
    if (CBattleMessagePanel* panel = CBattle2D::GetMessagePanel(); panel && ++m_steps == kSpeakerStep)
        panel->ShowSpeaker(0, GameTextSet().GetExtraText(0, 0), false, false, 0);
    if (const CBattleMessagePanel* panel = CBattle2D::GetMessagePanel(); panel && panel->speaker.state != 0)
        ++m_speakerSteps;
    if (const CWorldPlateLayer* plates = CBattle2D::GetWorldPlateLayer())
        m_mostPlateGauges = std::max(m_mostPlateGauges, plates->gaugeCount);
    if (const CUnitInfoPanel* panel = CBattle2D::GetUnitInfoPanel(); panel && panel->players[0].lastUnit < CDamagePopupLayer::kUnits)
        ++m_panelSteps;
    if (const CObjectiveAnnouncement* announcement = CBattle2D::GetObjectiveAnnouncement(); announcement && announcement->shown)
        ++m_announcementSteps;
    // Stops at the first point that has a name, so a step counts once however many are named. The
    // text is copied into a member, cut to fit, because End prints it; it holds the name found by
    // the latest step that had one.
    for (std::uint32_t i = 0; i < CStoneMarker::kCount; ++i) {
        float at[3];
        const char* name = nullptr;
        if (!GetDestinationPoint(i, at, &name) || name == nullptr || *name == '\0') continue;
        ++m_namedPointSteps;
        std::snprintf(m_firstPointName, sizeof m_firstPointName, "%s", name);
        break;
    }
    if (const CBattleMiniMap* map = CBattle2D::GetMiniMap(); map && map->drawCounter == 2) {
        // The icon peak sums the four unit groups and the player: 2 own, 5 other, 1 party and 3
        // members with the player shown make 12.
        ++m_mapDraws;
        m_mostMapIcons = std::max(m_mostMapIcons, map->ownCount + map->otherCount + map->partyCount +
                                                      map->memberCount + (map->playerShown ? 1u : 0u));
    }
}

// Keeps the order of Step, world before screen.
void CStandInHud::Draw() {
    if (!m_running) return;
    CBattle2D::DrawWorldLayer(0);
    CBattle2D::DrawScreenLayer();
}

// Everything the log needs is read before Term and Destroy, while the HUD's panels still exist. A
// second call returns at once, because m_running is cleared at the end.
void CStandInHud::End() {
    if (!m_running) return;
    // These pointers may be null, in which case the log prints -1 for the money or the notice
    // state.
    const CMoneyDisplay* money = CBattle2D::GetMoneyDisplay();
    const CBattleNoticePanel* notice = CBattle2D::GetNoticePanel();
    LogPrintf(GetLog(), "Battle HUD : sheets %s, %u damage numbers posted, at most %u drawn at once, %u plate gauges, title card for %u steps, party panel for %u steps (%u switches), money %d, speaker box for %u steps, help notice at state %d\n",
              m_initialised ? "loaded" : "missing", m_numbersPosted, m_mostDrawn, m_mostPlateGauges, m_titleCardSteps,
              m_panelSteps, m_switches, money ? money->shownMoney : -1, m_speakerSteps, notice ? notice->state : -1);
    // What the battle world told the HUD: rewards still in the log, defeats on the
    // monster card strip.
    std::uint32_t lines = 0, defeats = 0;
    if (const CRewardLog* log = CBattle2D::GetRewardLog())
        for (const CRewardLog::SLine& line : log->lines) lines += line.inUse ? 1u : 0u;
    // A strip entry counts as a defeat when its unit is below kHudNoUnit; the others are empty
    // places.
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
    // Clears the HUD's own bit and writes the other flags back as they were.
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->SetFlags(env->GetFlags() & ~kHudActiveFlag);
    SetUIViewQuery(nullptr);
    // The presenter is taken out only while it is still this object's; one set by other code since
    // Begin stays in place.
    if (CParagraphManager* paragraphs = CParagraphManager::GetInstance(); paragraphs && &paragraphs->GetPresenter() == &m_presenter)
        paragraphs->SetPresenter(nullptr);
    // The registrations hold plain pointers to this object, so they are cleared before the HUD is
    // torn down and cannot outlast it.
    SetHudUnits(nullptr);
    SetHudPlateWorld(nullptr);
    SetHudParty(nullptr);
    SetHudMiniMapWorld(nullptr);
    SetHudDestinationWorld(nullptr);
    CBattle2D::Term();
    if (CUIWorldMapShow* worldMap = CUIWorldMapShow::GetInstance()) worldMap->Term();
    CBattle2D::Destroy();
    m_running = false;
    m_ownsNotice = false;
}
