// The camp field: what the leader faces, what the decide button does with it, and the
// keepers turning back to their counters.
#include "game/ui/camp/CampMain.h"

#include "engine/math/MathScalar.h"
#include "game/action/core/ActorCommandInterface.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DamageHitRules.h"
#include "game/action/core/DataBase.h"
#include "game/battle/BarManager.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattlePlayer.h"
#include "game/data/BagSaveData.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataAccessors.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/camp/CampMainParts.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/prim/ScreenFade.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"
#include "source/system/PadManager.h"

#include <cmath>

namespace {
constexpr float kCampPi = 3.14159265358979f;
// Compared with a squared distance, which spares the root: 430 * 430 = 184900.
constexpr float kAheadDistanceSq = 184900.0f; // 430 units
constexpr float kAheadAngle = 0.6981317f;     // 40 degrees

struct CampPoint {
    float x, y, z;
};
constexpr CampPoint kSignpost52 = {14000.0f, 3050.0f, 10900.0f};
constexpr CampPoint kSignpost51 = {14300.0f, -1200.0f, 14000.0f};
// The two door points differ by only 155 units in x, so both are often ahead at once; FindTarget
// tests door A first.
constexpr CampPoint kBarDoorA = {11255.0f, 3100.0f, 12750.0f};
constexpr CampPoint kBarDoorB = {11100.0f, 3100.0f, 12750.0f};
constexpr CampPoint kMusicBoxPoint = {9470.0f, 2800.0f, 11685.0f};

// Corners in order, (x, z).
constexpr float kCounterRects[4][4][2] = {
    {{12605, 11802}, {13240, 11378}, {13515, 11761}, {13033, 12223}},
    {{13082, 14138}, {12599, 13677}, {13017, 13263}, {13504, 13746}},
    {{14965, 12211}, {14465, 11718}, {14816, 11332}, {15403, 11814}},
    {{14500, 13735}, {14954, 13282}, {15392, 13677}, {14883, 14144}},
};
// Index into kCounterRects by keeper. Neighbours share a rectangle: keepers 0 and 1 use 0, keepers
// 6 and 7 use 1, keepers 4 and 8 use 3.
constexpr std::int32_t kKeeperRect[CUICampMain::kKeepers] = {0, 0, -1, 2, 3, -1, 1, 1, 3, -1, -1};

// Brings an angle into the range above -pi up to and including pi. fmod keeps the sign and leaves
// less than a full turn, so one correction is enough: 350 degrees becomes -10, -190 becomes 170.
// An infinite or NaN angle gives 0.
float CampWrap(float angle) {
    if (!std::isfinite(angle)) return 0.0f;
    angle = std::fmod(angle, 2.0f * kCampPi);
    if (angle > kCampPi) angle -= 2.0f * kCampPi;
    if (angle <= -kCampPi) angle += 2.0f * kCampPi;
    return angle;
}

// Without a battle environment each flag reads as clear, so a test that needs flag 29 set fails
// then.
bool CampBit(std::uint32_t bit) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && env->IsBattleFlagSet(bit);
}

std::uint32_t CampLeaderSlot() {
    const CBattlePlayer* player = GetBattlePlayer(0);
    return player != nullptr ? player->GetUnitSlot() : CUICampMain::kNoUnit;
}

// The camp stages' signpost: scenario 0 on stage 51 or 52 of a scene without combat.
bool CampSignpost(CampPoint* at) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env == nullptr || env->GetScenarioId() != 0 || env->GetSetup().sceneType != 0) return false;
    // The point is written only when the result is true; FindTarget zeroes its copy beforehand.
    if (env->GetStageId() == 52) *at = kSignpost52;
    else if (env->GetStageId() == 51) *at = kSignpost51;
    else return false;
    return true;
}

bool CampStage52() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && env->GetStageId() == 52 && env->GetSetup().sceneType == 0;
}

bool CampBagOverLimit(std::int32_t kind) {
    const CBagSaveData* bag = GetSaveBag(kind);
    if (bag == nullptr) return false;
    std::int32_t used = 0;
    // Counts over the whole capacity, not just the usable part, because the surplus entries are
    // what is looked for. A bag filled exactly to its limit passes: with 30 usable, 30 entries are
    // fine and 31 are over.
    for (std::uint32_t i = 0; i < bag->GetCapacity(); ++i) {
        const CBagEntry* entry = bag->GetEntry(static_cast<std::int32_t>(i));
        used += entry != nullptr && entry->IsOccupied() ? 1 : 0;
    }
    return used > bag->GetUsableCapacity();
}

// The leader's current motion node carries attribute 96.
bool CampLeaderCannotTalk(const CArmy& leader) {
    // A leader without an actor has no motion to forbid the talk.
    const CVeskDataBase* actor = leader.GetActorId() >= 0 ? GetActorById(leader.GetActorId()) : nullptr;
    return actor != nullptr && hitrules::NodeAttribute(actor->GetActionModule(), 96);
}

void PlayCampDoorSound() { PlaySE(303, 0, nullptr, 1.0f, 0.0f, 0, 1.0f); }

// The unit's actor follows the new yaw where it stands.
void TurnCampUnit(const CArmy& army, float yaw) {
    const std::int32_t actor = army.GetActorId();
    // For an actor id outside 0 to 315 only the army's own direction, set by the caller, changes.
    if (actor >= 0 && actor < 316) SetActorLocation(actor, army.GetPosition(), yaw);
}

bool CampGameFlag(std::uint32_t flag) {
    const CGameSaveData* data = GetCurrentGameData();
    // 32 flags to a word: flag 15 is bit 15 of word 0, flag 40 would be bit 8 of word 1.
    return data != nullptr && flag < 256 && ((data->flagWords3388[flag / 32] >> (flag % 32)) & 1u) != 0;
}
} // namespace

std::int32_t CUICampMain::GetCounterRect(std::uint32_t keeper) { return keeper < kKeepers ? kKeeperRect[keeper] : -1; }

// At each corner b the point must not lie behind b as seen along the edge towards the corner a
// before it; four such tests bound the area, edges included. For rectangle 1 the point (13050,
// 13700) passes all four, while (12500, 13677) fails the first with -99 * 483 = -47817. The
// corners must stay in order around the outline, since neighbours in the table are taken as edges.
bool CUICampMain::IsInsideCounterRect(std::int32_t rect, float x, float z) {
    if (rect < 0 || rect > 3) return false;
    const float(*p)[2] = kCounterRects[rect];
    for (std::uint32_t i = 0; i < 4; ++i) {
        const float* a = p[i];
        const float* b = p[(i + 1) % 4];
        if ((x - b[0]) * (a[0] - b[0]) + (z - b[1]) * (a[1] - b[1]) < 0.0f) return false;
    }
    return true;
}

// Works in the ground plane; height is ignored. With yaw 0 a point at (300, 300) from the leader
// is near enough (180000) but 45 degrees off, so it is not ahead; with yaw 10 degrees it is 35 off
// and counts. The wrap matters across the half turn: a bearing of -170 against a yaw of 170 is 20
// degrees, not 340.
bool CUICampMain::IsPointAhead(float fromX, float fromZ, float yaw, float x, float z) {
    const float dx = x - fromX, dz = z - fromZ;
    if (dx * dx + dz * dz > kAheadDistanceSq) return false;
    return std::fabs(CampWrap(Atan2Wrapped(dx, dz) - yaw)) <= kAheadAngle;
}

// Clears every target and then sets at most one, in a fixed order: unit, signpost, bar door, music
// box. DecideWithUnit and DecideWithoutUnit act on what is left here, so an early return means
// that the decide button finds nothing.
void CUICampMain::FindTarget() {
    ICampMainParts& parts = GetCampMainParts();
    m_talkUnit = kNoUnit;
    // Kept from the last field frame so that the log line below is written on arrival and not
    // every frame.
    const bool signpostWasAhead = m_signpostAhead != 0;
    m_signpostAhead = m_enterBar = m_leaveBar = m_musicBoxAhead = 0;
    parts.ClearTargetMarker();
    // The stage's signpost point is written every field frame, (0, 0, 0, 1) for none.
    CampPoint sign{};
    const bool hasSignpost = CampSignpost(&sign);
    m_signpostPoint[0] = hasSignpost ? sign.x : 0.0f;
    m_signpostPoint[1] = hasSignpost ? sign.y : 0.0f;
    m_signpostPoint[2] = hasSignpost ? sign.z : 0.0f;
    m_signpostPoint[3] = 1.0f;
    const std::uint32_t leader = CampLeaderSlot();
    // The signpost point is already written by now; only the search for a target is given up.
    if (leader >= kNoUnit || CampBit(10) || !CampBit(29)) return;
    const CArmy* leaderArmy = GetArmyByIndex(leader);
    if (leaderArmy == nullptr || CampLeaderCannotTalk(*leaderArmy)) return;
    const Vector4& at = leaderArmy->GetPosition();
    const float yaw = leaderArmy->GetDirection();

    std::uint32_t best = kNoUnit;
    float bestDistance = 0.0f;
    auto consider = [&](std::uint32_t unit) {
        if (!IsUnitUsable(unit)) return;
        const Vector4& p = GetArmyByIndex(unit)->GetPosition();
        if (!IsPointAhead(at.x, at.z, yaw, p.x, p.z)) return;
        const float d = (p.x - at.x) * (p.x - at.x) + (p.z - at.z) * (p.z - at.z);
        // Not larger: on a tie the unit examined later wins.
        if (best == kNoUnit || d <= bestDistance) {
            best = unit;
            bestDistance = d;
        }
    };
    // Keepers are taken whatever their side; the second pass adds units of the leader's side. A
    // keeper on that side is examined twice, which changes nothing but who wins a tie.
    for (std::uint32_t i = 0; i < kKeepers; ++i) consider(GetKeeperUnit(i));
    for (std::uint32_t unit = 0; unit < kNoUnit; ++unit) {
        // At distance 0 the leader would beat everyone whenever the angle test let the unit
        // through.
        if (unit == leader) continue;
        const CArmy* army = GetArmyByIndex(unit);
        if (army != nullptr && army->GetSide() == leaderArmy->GetSide()) consider(unit);
    }
    // A unit ahead hides the signpost, the doors and the music box, even if one of them is nearer.
    if (best < kNoUnit) {
        m_talkUnit = best;
        const Vector4& p = GetArmyByIndex(best)->GetPosition();
        const float point[4] = {p.x, p.y, p.z, 1.0f};
        parts.SetTargetMarker(best, point);
        return;
    }
    if (hasSignpost && IsPointAhead(at.x, at.z, yaw, sign.x, sign.z)) {
        // Told as it comes ahead: where the world map is opened from.
        if (!signpostWasAhead)
            LogPrintf(GetLog(), "Camp Main : the signpost ahead of the leader at (%.0f, %.0f)\n", static_cast<double>(at.x),
                      static_cast<double>(at.z));
        m_signpostAhead = 1;
        parts.SetTargetMarker(kNoUnit, m_signpostPoint);
        return;
    }
    if (CampStage52()) {
        const CBarManager* bar = CBarManager::GetInstance();
        const bool seated = bar != nullptr && bar->IsSeated();
        bool leave = false, found = false;
        if (IsPointAhead(at.x, at.z, yaw, kBarDoorA.x, kBarDoorA.z)) {
            // Without the bar manager door A stays a leave door.
            leave = bar == nullptr || seated;
            found = true;
        } else if (IsPointAhead(at.x, at.z, yaw, kBarDoorB.x, kBarDoorB.z)) {
            leave = seated;
            found = true;
        }
        if (found) {
            // The door follows the direction of the passage, not the point that was tested. Seated
            // with door A ahead, the leader leaves by B (x 11100) with yaw -90 degrees; unseated
            // with door B ahead, the leader enters by A (x 11255) with yaw +90.
            const CampPoint& door = leave ? kBarDoorB : kBarDoorA;
            m_enterBar = leave ? 0 : 1;
            m_leaveBar = leave ? 1 : 0;
            m_doorPoint[0] = door.x;
            m_doorPoint[1] = door.y;
            m_doorPoint[2] = door.z;
            m_doorPoint[3] = 1.0f;
            m_doorYaw = leave ? -kCampPi / 2.0f : kCampPi / 2.0f;
            parts.SetTargetMarker(kNoUnit, m_doorPoint);
            return;
        }
    }
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const CGameSaveData* data = GetCurrentGameData();
    // The byte is compared as signed, so stored values of 128 and more count as negative and fail
    // the test for 11.
    if (env != nullptr && env->GetScenarioId() == 0 && data != nullptr &&
        static_cast<std::int8_t>(data->headBytes6196[6]) >= 11 &&
        IsPointAhead(at.x, at.z, yaw, kMusicBoxPoint.x, kMusicBoxPoint.z)) {
        m_musicBoxAhead = 1;
        const float point[4] = {kMusicBoxPoint.x, kMusicBoxPoint.y, kMusicBoxPoint.z, 1.0f};
        parts.SetTargetMarker(kNoUnit, point);
    }
}

void CUICampMain::HideTitleCard() {
    CBattle2D* hud = GetBattle2D();
    if (hud != nullptr && hud->titleCard.shown) hud->titleCard.HideTitleCard(false);
}

// Opens the church without a button press when the play log carries a request: 3 starts visit kind
// 1, 4 starts kind 2, any other nonzero request kind 0.
bool CUICampMain::OpenRequestedChurch() {
    CUIPlayLog* log = CUIPlayLog::Get();
    if (log == nullptr || log->campEntryMode == 0) return false;
    const std::uint32_t request = log->campEntryMode;
    m_shop.StartRequestedChurchVisit(request == 3 ? 1 : request == 4 ? 2 : 0);
    m_talkUnit = GetKeeperUnit(CUICampShop::kChurch);
    SetTalkState(m_talkUnit, 0);
    // Used up here; otherwise the church would open again as soon as the field came back.
    log->campEntryMode = 0;
    RequestMode(kShop);
    return true;
}

// Needs no button: standing in the exit area is enough. On stage 51 or 53 a leader at z 15300
// triggers it, while the signpost of stage 51 at z 14000 lies outside.
bool CUICampMain::StartDeparture() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env == nullptr || env->GetSetup().sceneType != 0 || (env->GetStageId() != 51 && env->GetStageId() != 53))
        return false;
    const CArmy* army = GetPlayer0Army();
    if (army == nullptr) return false;
    const Vector4& p = army->GetPosition();
    // Written as a negated "inside" test, so a NaN coordinate counts as outside.
    if (!(p.x >= 0.0f && p.x <= 100000.0f && p.z >= 15200.0f && p.z <= 100000.0f)) return false;
    HideTitleCard();
    const CBattle* battle = CBattle::GetInstance();
    const std::uint32_t guide = battle != nullptr ? battle->GetFamilyUnitSlot(49) : kNoUnit;
    // Slots are tested below 536 before any table is indexed.
    SetTalkState(guide, 0);
    GetCampMainParts().OpenDeparturePrompt(guide < kNoUnit ? guide : kNoUnit);
    RequestMode(kDeparture);
    return true;
}

void CUICampMain::DecideWithoutUnit() {
    ICampMainParts& parts = GetCampMainParts();
    CScreenFade* fade = GetScreenFade();
    if (m_signpostAhead) {
        // Game flag 15 comes before the bag and the map: while it is set, the signpost leads to
        // the talk with character 48. Otherwise an overfull bag 0 or 2 has to be dealt with before
        // the world map opens.
        if (CampGameFlag(15)) {
            const CBattle* battle = CBattle::GetInstance();
            const std::uint32_t unit = battle != nullptr ? battle->GetFamilyUnitSlot(48) : kNoUnit;
            const CArmy* army = unit < kNoUnit ? GetArmyByIndex(unit) : nullptr;
            // The talk unit stays none until the talk names its speaker.
            if (army != nullptr && army->GetKey().kind == CUnitKey::kFamilyMember && army->GetKey().id <= 99) {
                SetTalkState(unit, 0);
                parts.OpenCharacterTalk(army->GetKey().id, unit);
                RequestMode(kConversation);
            }
        } else if (CampBagOverLimit(0) || CampBagOverLimit(2)) {
            RequestMode(kBagOverLimit);
        } else {
            parts.StartWorldMap();
            if (fade != nullptr) fade->StartFade(CScreenFade::kFadeOut, 0.25f, CScreenFade::kBlackPreset);
            PlayDecideSE();
            m_mapTimer = 0;
            RequestMode(kMapFadeOut);
        }
    } else if (m_enterBar || m_leaveBar) {
        PlayCampDoorSound();
        if (fade != nullptr) fade->StartSubFade(CScreenFade::kFadeOut, 0.25f, CScreenFade::kBlackPreset);
        m_doorTimer = 0;
        RequestMode(m_enterBar ? kEnterBar : kLeaveBar);
    } else if (m_musicBoxAhead) {
        parts.OpenMusicBoxTalk();
        PlayDecideSE();
        RequestMode(kMusicBox);
    } else {
        // A press with nothing ahead leaves the title card standing.
        return;
    }
    HideTitleCard();
}

// Either visits the keeper's counter or talks to the unit. The talk is chosen in steps: roll 1
// starts the event, roll 2 goes straight to the conversation, and any other roll tries an event
// and falls back to the conversation if none starts.
void CUICampMain::DecideWithUnit() {
    ICampTownHooks& town = GetCampTownHooks();
    ICampMainParts& parts = GetCampMainParts();
    SetTalkState(m_talkUnit, 0);
    const std::int32_t keeper = FindKeeper(m_talkUnit);
    bool visit = keeper >= 0;
    if (visit) {
        const CArmy* leader = GetArmyByIndex(CampLeaderSlot());
        const std::int32_t rect = GetCounterRect(static_cast<std::uint32_t>(keeper));
        // Keeper 6, for instance, has rectangle 1, so a leader at (13050, 13700) gets a talk
        // instead of the shop. Keepers with -1 skip the test and are visited from anywhere they
        // can be targeted.
        if (leader != nullptr && rect >= 0 && IsInsideCounterRect(rect, leader->GetPosition().x, leader->GetPosition().z))
            visit = false;
    }
    if (visit) {
        // Both hooks run before StartModule, so whatever they change is in place when the module
        // starts.
        if (keeper == CUICampShop::kPost) town.TakePostFlags();
        if (keeper == CUICampShop::kQuest) town.TakeQuestEntries();
        m_shop.SetKeeperUnit(m_talkUnit);
        m_shop.StartModule(keeper);
        RequestMode(kShop);
    } else {
        CBarManager* bar = CBarManager::GetInstance();
        const std::int32_t special = bar != nullptr ? bar->RollSpecialEvent(m_talkUnit) : 0;
        if (special == 1 || special == 2) town.SetTalkKind(special);
        const CArmy* army = GetArmyByIndex(m_talkUnit);
        // Stays -1 for a unit that is not a family member; the talk then has only the slot to go
        // by.
        const std::int32_t family =
            army != nullptr && army->GetKey().kind == CUnitKey::kFamilyMember ? static_cast<std::int32_t>(army->GetKey().id) : -1;
        if (special == 1) {
            town.StartTalkEvent(m_talkUnit);
            RequestMode(kTalkEvent);
        } else if (special == 2) {
            parts.OpenCharacterTalk(family, m_talkUnit);
            RequestMode(kConversation);
        } else if (town.StartTalkEvent(m_talkUnit)) {
            RequestMode(kTalkEvent);
        } else {
            parts.OpenCharacterTalk(family, m_talkUnit);
            RequestMode(kConversation);
        }
    }
    HideTitleCard();
    // Holds back TurnKeepersHome, so the unit does not start turning to its home yaw right after
    // the talk. The count runs down by the frame step and only in field updates: at step 2 it
    // lasts 300 of them.
    if (keeper >= 0) m_keeperCooldown[keeper] = kKeeperCooldown;
    if (ICampTownHooks::TurnUnit* turn = town.GetTurnUnit(); turn != nullptr && turn->unit == m_talkUnit)
        turn->cooldown = kKeeperCooldown;
    PlayDecideSE();
}

// The order decides who gets the frame. Flags 16 and 17, or a clear flag 29, stop everything; then
// a requested church visit and the departure start by themselves; flags 19 and 20 stop only the
// decide button, which comes last.
void CUICampMain::HandleFieldInput() {
    if (!CampBit(29) || CampBit(16) || CampBit(17)) return;
    if (OpenRequestedChurch()) return;
    if (StartDeparture()) return;
    if (CampBit(19) || CampBit(20)) return;
    const CPadManager* pads = CPadManager::Instance();
    if (pads == nullptr || (pads->GetPressed(0) & pads->GetDecideMask()) == 0) return;
    if (m_talkUnit < kNoUnit) DecideWithUnit();
    else DecideWithoutUnit();
}

// Turns each keeper, and the town's extra turning unit, one step a frame towards the home yaw once
// the cooldown has run out. A keeper without a home yaw is left as it stands.
void CUICampMain::TurnKeepersHome() {
    // Three degrees a sixtieth, fixed at the first use.
    if (m_turnStep == 0.0f) m_turnStep = 0.05235988f * static_cast<float>(GetFrameStep());
    const std::int32_t step = static_cast<std::int32_t>(GetFrameStep());
    ICampTownHooks& town = GetCampTownHooks();
    auto turn = [this](std::uint32_t unit, float home) {
        if (!IsUnitUsable(unit)) return;
        CArmy* army = GetArmyByIndex(unit);
        // The wrapped difference picks the shorter way: from -170 to a home of 170 degrees it is
        // -20, not 340.
        const float d = CampWrap(home - army->GetDirection());
        // Stops within one step instead of snapping, which keeps the unit from swinging to and fro
        // past its goal. With 3 degree steps a keeper 100 degrees off turns 33 times and rests 1
        // degree short.
        if (std::fabs(d) <= m_turnStep) return;
        const float yaw = CampWrap(army->GetDirection() + (d > 0.0f ? m_turnStep : -m_turnStep));
        army->SetDirection(yaw);
        TurnCampUnit(*army, yaw);
    };
    for (std::uint32_t i = 0; i < kKeepers; ++i) {
        if (m_keeperCooldown[i] > 0) {
            // May drop below 0 when the step does not divide it; values of 0 and less count as run
            // out.
            m_keeperCooldown[i] -= step;
            continue;
        }
        float home = 0.0f;
        if (town.GetKeeperHomeYaw(i, &home)) turn(GetKeeperUnit(i), home);
    }
    if (ICampTownHooks::TurnUnit* unit = town.GetTurnUnit()) {
        if (unit->cooldown >= 1) unit->cooldown -= step;
        else turn(unit->unit, unit->yaw);
    }
}

void CUICampMain::UpdateField() {
    ICampMainParts& parts = GetCampMainParts();
    // Must come before the input, which acts on the target of this same frame.
    FindTarget();
    HandleFieldInput();
    parts.UpdateField();
    // Tested after the input on purpose: the last request wins, so a running event replaces
    // whatever mode the decide button has just asked for.
    if (CampBit(20)) {
        RequestMode(kTalkEvent);
        return;
    }
    // At frame step 1 the refresh sets 10, ten frames count it down to 0 and the next one
    // refreshes again, so it happens every 11th field frame.
    if (m_noticeTimer <= 0) {
        parts.RefreshNoticeBalloons();
        m_noticeTimer = kNoticeRefresh;
    } else {
        m_noticeTimer -= static_cast<std::int32_t>(GetFrameStep());
    }
    TurnKeepersHome();
}
