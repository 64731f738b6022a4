/*
 * Keeps one player's state through a battle: the controlled unit, its target, the party, gold and
 * experience, warps, rescues and the closing sequence. Units are held as slot numbers and looked
 * up again on use, so a slot at or above kNoSlot, or one that no longer resolves, means there is
 * none. Prepare or Restart sets the state up, and Update then advances it once per step in a fixed
 * order. Other code asks for work by setting state bits or battle flags, which the update methods
 * pick up and clear. Several of them hold still while the battle is stopped or an event flag is
 * set.
 */
#include "game/battle/BattlePlayer.h"

#include "game/battle/BattleSetting.h"
#include "game/action/core/ActorQueries.h"
#include "game/action/core/FieldSpawning.h"
#include "game/battle/ArmySpawn.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/ChangeUnitCtrl.h"
#include "game/battle/BattleServices.h"
#include "game/battle/BattleStop.h"
#include "game/battle/HeadingProbe.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/UnitTypes.h"
#include "game/data/BattleFixData.h"
#include "game/data/BonusValues.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/GameSaveData.h"
#include "game/data/MonsterFixData.h"
#include "game/data/PlayRecord.h"
#include "game/main/TrophyManager.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"
#include "source/system/Random.h"

#include <cmath>

namespace {

constexpr float kPlayerPi = 3.14159265f;
constexpr float kPlayerTwoPi = 6.2831855f;
// The battle is stopped (flag 8); the event and cut-in masks that hold the target step
// and the rescue.
constexpr std::uint64_t kStoppedFlag = 1ull << 8;
constexpr std::uint64_t kEventMask = 0x18017800D80000ull;
constexpr std::int32_t kStickDeadZone = 68;
constexpr std::uint32_t kMaxCombo = 999;
constexpr std::uint16_t kMaxDefeats = 9999;

// Reads 0 when the parameter blocks are not loaded, so timers and thresholds built on it become 0
// instead of failing.
std::int32_t PlayerParam(std::uint32_t block, std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? blocks->Get(block, word) : 0;
}

bool IsPlayerBattleStopped() { return (GetBattleEnvFlags() & kStoppedFlag) != 0; }

// Takes off or adds one turn at most, so the input must be within three pi of zero. An angle of
// 4.0 comes back as about -2.283.
float WrapPlayerAngle(float a) {
    if (a > kPlayerPi) return a - kPlayerTwoPi;
    if (a <= -kPlayerPi) return a + kPlayerTwoPi;
    return a;
}

// Personal ids whose units stay targeted at any distance.
bool IsFarTargetPersonal(std::uint32_t personalId) {
    return personalId == 50 || personalId == 117 || personalId == 133 || personalId == 138;
}

// The 16-bit value at byte 52 of the unit's data record: a monster's target priority.
// False for a unit whose type has no such record.
bool ReadTargetPriority(const CArmy& unit, std::int32_t* priority) {
    const CUnitType* type = unit.GetUnitType();
    const CMonsterData* record = type != nullptr ? type->GetMonsterRecord() : nullptr;
    *priority = record != nullptr ? record->Word(26) : 0;
    return record != nullptr;
}

// Adds in 64 bits and then clamps to 0..cap, so a negative amount cannot wrap the unsigned sum.
// For example, 5 plus -8 gives 0.
std::uint32_t AddCapped(std::uint32_t sum, std::int32_t amount, std::uint32_t cap) {
    const std::int64_t next = static_cast<std::int64_t>(sum) + amount;
    return static_cast<std::uint32_t>(next < 0 ? 0 : (next > cap ? cap : next));
}

} // namespace

// The player's own gold is zeroed here and not in Reset, so it survives both Prepare and Restart.
// The index is set to -1 until Prepare assigns one.
void CBattlePlayer::Construct() {
    m_ownGold = 0;
    Reset(false);
    m_playerIndex = -1;
}

void CBattlePlayer::Prepare(std::uint32_t index) {
    if (CBattleEnv::GetInstance() == nullptr) return;
    m_playerIndex = static_cast<std::int32_t>(index);
    Reset(false);
}

// A retry keeps the experience, the stone flags, the palette and the accumulated tally, then
// brings the tally up to date from the battle.
void CBattlePlayer::Restart() {
    if (CBattleEnv::GetInstance() == nullptr) return;
    Reset(true);
    (void)UpdateFromBattle(m_statistics);
}

void CBattlePlayer::Term() {
    m_allies.Clear();
    m_palette.Clear();
    m_collectedCount = 0;
    m_respawnCount = 0;
    m_partyUnitCount = 0;
}

// Drops the unit, target, party, timers and counters in either case. What a retry must not lose is
// guarded by the restart argument, so a new field has to be placed on the right side of that test.
void CBattlePlayer::Reset(bool restart) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    m_side = -1;
    m_unitSlot = kNoSlot;
    m_actorIndex = kNoActor;
    m_stateBits = 0;
    if (!restart) {
        for (std::uint32_t& e : m_experience) e = 0;
        m_totalExperience = 0;
        for (std::uint8_t& flag : m_stoneFlags) flag = 0;
    }
    for (std::uint8_t& flag : m_containerFlags) flag = 0;
    m_lastHitGroup = -1;
    m_lastHitActor = kNoActor;
    m_comboCount = 0;
    m_bestCombo = 0;
    m_defeatCount = 0;
    m_lockedActor = kNoActor;
    m_watchedPoint = -1;
    m_targetSlot = kNoSlot;
    m_previousTargetSlot = kNoSlot;
    m_targetScanReady = 1;
    m_partySizeValue = env != nullptr ? env->GetSetup().partySizeValue : 0;
    m_nearerSide = 0;
    m_nearestSlots[0] = m_nearestSlots[1] = kNoSlot;
    // Entry 0 is the running count and entries 1 and 2 are the bounds UpdateRescue clamps it to.
    // Starting from the smaller one means the first rescue also has to wait.
    m_rescueCoolDown[0] = m_rescueCoolDown[1] < m_rescueCoolDown[2] ? m_rescueCoolDown[1] : m_rescueCoolDown[2];
    m_warpGate = -1;
    m_rescueTimer.Stop();
    m_warpTimer.Stop();
    m_endTimer.Stop();
    m_endSequenceFlag = 0;
    m_collectedCount = 0;
    m_respawnCount = 0;
    m_partyUnitCount = 0;
    for (std::uint32_t& slot : m_partyUnits) slot = kNoSlot;
    // A retry empties the roster but keeps the palette as it stands.
    m_allies.Prepare();
    if (!restart) m_palette.Prepare();
    ResetStatistics(restart);
    const CAllBtlSnFixData* scenarios = CAllBtlSnFixData::GetInstance();
    const std::int32_t scenarioId = env != nullptr ? env->GetScenarioId() : -1;
    const CBtlSnFixData* scenario = scenarios != nullptr && scenarioId >= 0 && scenarioId < 500 ? scenarios->GetById(scenarioId) : nullptr;
    // Scenario type 0 adds the party's bonus 20 on top of the value from the setup, so this has to
    // follow the assignment above.
    if (scenario != nullptr && scenario->type == 0) m_partySizeValue += SumPartyBonus(20);
}

// The full reset is for a new battle only. The fields below get their start values on a retry too,
// and they come after Reset so that they have the last word.
void CBattlePlayer::ResetStatistics(bool restart) {
    SBattleTally& block = m_statistics;
    if (!restart) {
        block.Reset();
    }
    block.value0 = 0xFFFFFFFFu;
    block.value4 = 0xFFFFFFFFu;
    block.value8 = 0;
    block.rateA[0] = 0.0f;
    block.rateA[1] = 0.0f;
    block.rateA[2] = 999999.0f;
    block.rateB[0] = 0.0f;
    block.rateB[1] = 0.0f;
    block.rateB[2] = 999.0f;
    for (std::uint8_t& flag : block.flags) flag = 0;
}

// Bits of 16 and above are ignored, since the state is 16 bits wide.
void CBattlePlayer::SetStateBit(std::uint16_t bit, bool on) {
    if (bit >= 16) return;
    const auto mask = static_cast<std::uint16_t>(1u << bit);
    m_stateBits = static_cast<std::uint16_t>(on ? m_stateBits | mask : m_stateBits & ~mask);
    // The pulse's timer runs only while the rescue does.
    if (bit == kRescueRunning && !on) m_rescueTimer.Stop();
}

// Looks the unit up on each call and keeps no pointer, so the answer is null without a battle or
// when the slot holds no unit.
CArmy* CBattlePlayer::GetUnit() const {
    CBattle* world = CBattle::GetInstance();
    return world != nullptr ? world->GetArmyOrNull(m_unitSlot) : nullptr;
}

// Gives the origin with w = 1 when the unit is missing, inactive or off its side, so callers
// cannot tell that case from a unit standing at the origin.
Vector4 CBattlePlayer::GetPosition() const {
    const CArmy* unit = GetUnit();
    if (unit != nullptr && unit->IsActive() && unit->IsOnSide()) return unit->GetPosition();
    return {0.0f, 0.0f, 0.0f, 1.0f};
}

float CBattlePlayer::GetYaw() const {
    const CArmy* unit = GetUnit();
    return unit != nullptr && unit->IsActive() && unit->IsOnSide() ? unit->GetDirection() : 0.0f;
}

// Refuses while the battle is stopped, so the target then stays. Clearing also disarms the stick,
// which is armed again by AutoSelectTarget, by a reset, or by a centred stick once there is a
// target.
bool CBattlePlayer::ClearTarget() {
    if (IsPlayerBattleStopped()) return false;
    m_targetSlot = kNoSlot;
    m_targetScanReady = 0;
    return true;
}

// The lock bit stops the stick from moving the target on. A target that has died or left its side
// is still dropped by SelectNextTarget.
void CBattlePlayer::LockTarget(std::uint32_t slot) {
    m_targetSlot = slot;
    SetStateBit(kTargetLocked, true);
}

// Unlike ClearTarget, this works in a stopped battle too and leaves the stick's arming as it was.
void CBattlePlayer::UnlockTarget() {
    SetStateBit(kTargetLocked, false);
    m_targetSlot = kNoSlot;
}

// Finds the next opposing unit around the player in the direction of the stick. It measures the
// angle from the current target to each living candidate in range and takes the smallest. Units
// without a priority record or with a negative priority are passed over.
std::uint32_t CBattlePlayer::FindTurnTarget(std::int32_t stickTurn) const {
    const CBattle* world = CBattle::GetInstance();
    const CArmy* self = GetUnit();
    const CArmy* target = world != nullptr ? world->GetArmyOrNull(m_targetSlot) : nullptr;
    const S_BATTLE_SIDE* side = world != nullptr ? world->GetSide(OppositeSide()) : nullptr;
    if (self == nullptr || target == nullptr || side == nullptr) return kNoSlot;
    const Vector4& p = self->GetPosition();
    const float ax = target->GetPosition().x - p.x;
    const float az = target->GetPosition().z - p.z;
    const float aLength = std::sqrt(ax * ax + az * az);
    // A target on the player's own spot gives no direction to turn from.
    if (!(aLength > 0.0f)) return kNoSlot;
    std::uint32_t choice = kNoSlot;
    float best = 0.0f;
    for (std::int32_t i = 0; i < side->units.GetCount(); ++i) {
        const std::uint32_t slot = side->units.Get(i);
        const CArmy* candidate = world->GetArmyOrNull(slot);
        if (candidate == nullptr || slot == m_targetSlot || !candidate->IsAlive() || !candidate->IsOnSide()) continue;
        std::int32_t priority = 0;
        if (GetUnitDistance(m_unitSlot, slot) > kTargetRange || !ReadTargetPriority(*candidate, &priority) || priority < 0) continue;
        const float bx = candidate->GetPosition().x - p.x;
        const float bz = candidate->GetPosition().z - p.z;
        const float bLength = std::sqrt(bx * bx + bz * bz);
        if (!(bLength > 0.0f)) continue;
        float cosine = (ax * bx + az * bz) / (aLength * bLength);
        // Rounding can push the quotient just past 1, where acos would give NaN.
        cosine = cosine < -1.0f ? -1.0f : (cosine > 1.0f ? 1.0f : cosine);
        float angle = std::acos(cosine);
        // The cross product's sign tells which side the candidate is on, and one on the far side
        // is measured the long way round. With the target along +z and a candidate along +x the
        // product is negative: a positive turn sees 90 degrees, a negative one 270.
        if ((stickTurn > 0) != (bz * ax - bx * az < 0.0f)) angle = kPlayerTwoPi - angle;
        if (choice == kNoSlot || angle < best) {
            choice = slot;
            best = angle;
        }
    }
    return choice;
}

// Checks the current target on every step and moves it when the stick is pushed. One push moves it
// once, because the stick has to return to the centre before it counts again.
void CBattlePlayer::SelectNextTarget(std::int32_t stickTurn) {
    m_previousTargetSlot = m_targetSlot;
    if (m_targetSlot >= kNoSlot || IsPlayerBattleStopped()) return;
    CBattle* world = CBattle::GetInstance();
    const CArmy* target = world != nullptr ? world->GetArmyOrNull(m_targetSlot) : nullptr;
    // This comes before the event and lock tests, so a lost target is dropped even while those
    // hold the selection.
    if (target == nullptr || !target->IsAlive() || !target->IsOnSide()) {
        (void)ClearTarget();
        return;
    }
    S_BATTLE_SIDE* side = world->GetSide(OppositeSide());
    if (side == nullptr) {
        (void)ClearTarget();
        return;
    }
    if ((GetBattleEnvFlags() & kEventMask) != 0 || TestStateBit(kTargetLocked)) return;
    // Update passes 127 minus the stick value. A stick at 59 gives 68 and acts, while 60 gives 67
    // and counts as centred.
    if ((stickTurn < 0 ? -stickTurn : stickTurn) < kStickDeadZone) {
        m_targetScanReady = 1;
        return;
    }
    if (m_targetScanReady == 0) return;
    const std::uint32_t next = FindTurnTarget(stickTurn);
    if (next >= kNoSlot) return;
    m_targetSlot = next;
    // FindTurnTarget returns only slots that resolved to a unit, so GetArmy needs no null test
    // here. A unit with bit 1 of its second flags also becomes the lead of its side.
    if ((world->GetArmy(next).GetFlags2() & 2u) != 0) (void)side->SetLead(next);
    m_targetScanReady = 0;
    GetBattleServices().PlaySE(18);
}

// Scores the opposing units and returns the best slot, or kNoSlot if there is no camera, unit or
// candidate. The highest priority wins outright, and the score decides between equals. With any
// false, units below priority 1 are left out.
std::uint32_t CBattlePlayer::PickAutoTarget(bool any) const {
    const CBattle* world = CBattle::GetInstance();
    const CArmy* self = GetUnit();
    const S_BATTLE_SIDE* side = world != nullptr ? world->GetSide(OppositeSide()) : nullptr;
    Matrix44 view;
    if (self == nullptr || side == nullptr || !GetBattleServices().GetCameraMatrix(static_cast<std::uint32_t>(m_playerIndex), &view))
        return kNoSlot;
    // The view looks along its third row; its yaw is the bearing of that direction.
    const float viewYaw = WrapPlayerAngle(std::atan2(view.m[2][0], view.m[2][2]));
    std::uint32_t choice = kNoSlot;
    float bestScore = 0.0f;
    std::int32_t bestPriority = 0;
    for (std::int32_t i = 0; i < side->units.GetCount(); ++i) {
        const std::uint32_t slot = side->units.Get(i);
        const CArmy* candidate = world->GetArmyOrNull(slot);
        if (candidate == nullptr || !candidate->IsAlive() || !candidate->IsOnSide()) continue;
        float d = GetUnitDistance(m_unitSlot, slot);
        const CUnitType* type = candidate->GetUnitType();
        // These units count as distance 0, which passes the range test and also takes the view
        // angle out of their score.
        if (type != nullptr && IsFarTargetPersonal(type->GetPersonalId()))
            d = 0.0f;
        else if (d > kTargetRange)
            continue;
        std::int32_t priority = 0;
        (void)ReadTargetPriority(*candidate, &priority);
        if ((!any && priority < 1) || (choice != kNoSlot && priority < bestPriority)) continue;
        const S_BATTLE_AREA* area = world->GetArea(candidate->GetAreaIndex());
        if (area == nullptr) continue;
        const float a = WrapPlayerAngle(viewYaw - GetUnitBearing(m_unitSlot, slot));
        // The lower score wins. At distance 1000 a unit straight ahead scores 1000, one at 90
        // degrees 6000 and one directly behind 11000. An area of a kind other than 1 adds a
        // million, which puts its units behind those of equal priority in kind 1.
        const float score = (area->kind == 1 ? 0.0f : 1000000.0f) + d * (std::fabs(a) / kPlayerPi * 10.0f + 1.0f) -
                            static_cast<float>(priority) * 100000.0f;
        if (choice == kNoSlot || score < bestScore || priority > bestPriority) {
            choice = slot;
            bestScore = score;
            bestPriority = priority;
        }
    }
    return choice;
}

// On success this also lifts a lock and arms the stick again. When nothing can be picked, the old
// target and its lock stay as they were.
bool CBattlePlayer::AutoSelectTarget() {
    if (IsPlayerBattleStopped()) return false;
    const std::uint32_t pick = PickAutoTarget(true);
    CBattle* world = CBattle::GetInstance();
    if (pick >= kNoSlot || world == nullptr) return false;
    m_targetSlot = pick;
    if ((world->GetArmy(pick).GetFlags2() & 2u) != 0) {
        if (S_BATTLE_SIDE* side = world->GetSide(OppositeSide())) (void)side->SetLead(pick);
    }
    m_targetScanReady = 1;
    SetStateBit(kTargetLocked, false);
    return true;
}

// The steps move within 0 to 9, and false tells the caller that the limit was already reached.
bool CBattlePlayer::IncreasePartySizeValue() {
    if (m_partySizeValue >= 9) return false;
    ++m_partySizeValue;
    return true;
}

bool CBattlePlayer::DecreasePartySizeValue() {
    if (m_partySizeValue <= 0) return false;
    --m_partySizeValue;
    return true;
}

// The running count goes on past 999, but the best combo is recorded at 999 at most.
void CBattlePlayer::CountCombo() {
    if (m_comboCount < 0xFFFFFFFFu) ++m_comboCount;
    const std::uint32_t capped = m_comboCount < kMaxCombo ? m_comboCount : kMaxCombo;
    if (capped > m_bestCombo) m_bestCombo = capped;
}

// The count stops at 9999, while the trophy requests for the three monster ids are still made
// after that.
void CBattlePlayer::CountDefeat(const CArmy* defeated) {
    if (m_defeatCount < kMaxDefeats) ++m_defeatCount;
    if (defeated == nullptr || !defeated->IsMonster()) return;
    switch (defeated->GetKey().id) {
    case 54: CTrophyManager::RequestUnlock(38); break;
    case 24: CTrophyManager::RequestUnlock(39); break;
    case 44: CTrophyManager::RequestUnlock(40); break;
    default: break;
    }
}

// Trait bit 3 turns gold off for the battle. Otherwise a zero scenarioWord30 sends the amount to
// the save, and any other value, or a missing environment, to the player's own sum. Only positive
// amounts reach the play record, so spending does not lower that total.
void CBattlePlayer::AddGold(std::int32_t amount) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env != nullptr && (env->GetTraits() & 8u) != 0) return;
    CGameSaveData* save = GetCurrentGameData();
    if (env != nullptr && env->GetSetup().scenarioWord30 == 0) {
        if (save != nullptr) save->AddGold(amount);
    } else {
        const std::int64_t sum = static_cast<std::int64_t>(m_ownGold) + amount;
        // Summed in 64 bits and clamped, so the own gold stops at the 32-bit limits instead of
        // wrapping.
        m_ownGold = static_cast<std::int32_t>(sum < INT32_MIN ? INT32_MIN : (sum > INT32_MAX ? INT32_MAX : sum));
    }
    if (amount > 0) {
        if (CPlayRecord* record = GetPlayRecordBlock()) (void)record->AddTotal(CPlayRecord::kTotalFirst, amount);
        CTrophyManager::RequestUnlock(11);
    }
}

// Shares the amount with the living party members: each one gets all of it, not a fraction. The
// player's total takes the plain amount, without any member's bonus.
void CBattlePlayer::AddExperience(std::int32_t amount, std::uint32_t sourceSlot) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env != nullptr && (env->GetTraits() & 8u) != 0) return;
    m_totalExperience = AddCapped(m_totalExperience, amount, 0xFFFFFFFFu);
    CBattle* world = CBattle::GetInstance();
    for (std::uint32_t party = 0; world != nullptr && party < 4; ++party) {
        const CArmy* unit = world->GetPartyArmy(party);
        if (unit == nullptr || !unit->IsAlive()) continue;
        const CBonusValues* bonuses = unit->GetBonusValues();
        // Bonus 72 is a percentage and the division drops the remainder. An amount of 200 with
        // bonus 25 raises this member's count by 250, while the type below still gains 200.
        const std::int64_t raise = bonuses != nullptr ? static_cast<std::int64_t>(amount) * bonuses->GetInt(72) / 100 : 0;
        const std::int64_t raised = amount + raise;
        m_experience[party] = AddCapped(m_experience[party], static_cast<std::int32_t>(raised), 9999999u);
        // The member's type grows by the plain amount; a level reached refreshes the unit
        // unless another seat controls it.
        auto* type = dynamic_cast<CUnitTypeFamily*>(const_cast<CUnitType*>(unit->GetUnitType()));
        if (type == nullptr || !type->AddExp(amount)) continue;
        CPlayerManager* players = CPlayerManager::GetInstance();
        const std::int32_t owner = players != nullptr ? players->FindPlayerOfArmy(unit->GetSlot()) : -1;
        const std::int32_t sourceOwner = players != nullptr ? players->FindPlayerOfArmy(sourceSlot) : -1;
        // A unit under a player's control is refreshed only when its owner is also the owner of
        // the unit that earned the experience.
        if (!unit->IsPlayerControlled() || owner == sourceOwner) const_cast<CArmy*>(unit)->SetFlags(1ull << 39);
    }
    if (amount > 0 && !IsBattleSettingInactive()) CTrophyManager::RequestUnlock(1);
}

// Adds the enabled respawn points of one area. The earliest entry keeps place 0, where
// GetRespawnPosition begins its search.
void CBattlePlayer::AddRespawnCandidates(std::uint32_t area) {
    const CBattle* world = CBattle::GetInstance();
    for (std::uint32_t i = 0; world != nullptr && i < CBattle::kRespawnPoints; ++i) {
        const SRespawnPoint* point = world->GetRespawnPoint(i);
        if (point->enabled == 0 || point->area != area || (m_respawnCount > 0 && m_respawnPoints[0] == i)) continue;
        // A full list gives up its last entry for the newer point.
        if (m_respawnCount == kRespawnPoints) --m_respawnCount;
        m_respawnPoints[m_respawnCount++] = i;
    }
}

std::int32_t CBattlePlayer::GetRespawnPointEntry(std::uint32_t i) const {
    return i < m_respawnCount ? static_cast<std::int32_t>(m_respawnPoints[i]) : -1;
}

// Tries three sources in turn: the first listed point whose area is of kind 1, the placement
// record of the first party unit, and the unit's present place. On false neither output has been
// written.
bool CBattlePlayer::GetRespawnPosition(Vector4* out, float* angle) const {
    const CBattle* world = CBattle::GetInstance();
    if (world == nullptr) return false;
    for (std::uint32_t i = 0; i < m_respawnCount; ++i) {
        const SRespawnPoint* point = world->GetRespawnPoint(m_respawnPoints[i]);
        const S_BATTLE_AREA* area = point != nullptr ? world->GetArea(point->area) : nullptr;
        if (area == nullptr || area->kind != 1) continue;
        *out = point->position;
        *angle = point->angle;
        return true;
    }
    // A slot without a placement of its own (an empty record) would send the party to
    // the field's corner: the unit's own place serves then.
    const std::uint32_t first = world->GetPartyUnitSlot(0);
    // The bound of 64 keeps an empty or large slot number from indexing past the placements.
    const S_PLACEMENT_RECORD* placed = first < 64 ? &world->GetScenarioObjects().placements[first] : nullptr;
    if (placed != nullptr && placed->IsValidPlacement()) {
        const S_PLACEMENT_RECORD& record = *placed;
        *out = record.position;
        *angle = record.direction;
        return true;
    }
    const CArmy* unit = GetUnit();
    if (unit == nullptr) return false;
    *out = unit->GetPosition();
    *angle = unit->GetDirection();
    return true;
}

bool CBattlePlayer::HasPartyUnit(std::uint32_t slot) const {
    for (std::uint32_t i = 0; i < m_partyUnitCount; ++i) {
        if (m_partyUnits[i] == slot) return true;
    }
    return false;
}

// False for an empty slot, a unit already attached or a full party, and the list is then
// unchanged.
bool CBattlePlayer::AttachUnit(std::uint32_t slot) {
    if (slot >= kNoSlot || HasPartyUnit(slot) || m_partyUnitCount >= kPartyUnits) return false;
    m_partyUnits[m_partyUnitCount++] = slot;
    return true;
}

// Hands control to another unit and drops the target if it is out of range from there. The new
// slot has to be stored first, because the distance is measured from m_unitSlot. The nearest-unit
// results belonged to the old position and are cleared.
void CBattlePlayer::SwitchToUnit(std::uint32_t slot) {
    CBattle* world = CBattle::GetInstance();
    const CArmy* unit = world != nullptr ? world->GetArmyOrNull(slot) : nullptr;
    if (unit == nullptr) return;
    m_unitSlot = unit->GetSlot();
    if (unit->IsActorBacked()) m_actorIndex = static_cast<std::uint32_t>(unit->GetActorId());
    if (HasTarget()) {
        const CArmy* target = world->GetArmyOrNull(m_targetSlot);
        const CUnitType* type = target != nullptr ? target->GetUnitType() : nullptr;
        const bool keep = type != nullptr && IsFarTargetPersonal(type->GetPersonalId());
        if (!keep && GetUnitDistance(m_unitSlot, m_targetSlot) > kTargetRange) (void)ClearTarget();
    }
    m_nearerSide = 0;
    m_nearestSlots[0] = m_nearestSlots[1] = kNoSlot;
}

// Refused when scenarioWord30 is 0, during events and while any of flags 22 to 24 is set.
bool CBattlePlayer::CanStartWarp() const {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env != nullptr && env->GetSetup().scenarioWord30 == 0) return false;
    return (GetBattleEnvFlags() & (0x1C00000ull | kEventMask)) == 0;
}

// Begins the first of the three warp phases that UpdateWarp carries on. The unit's flags 17 and 47
// stay set until the warp has ended, and the wait comes from a parameter in sixtieths of a second.
bool CBattlePlayer::StartWarp(std::uint32_t gate) {
    CArmy* unit = GetUnit();
    if (IsInSpecialState() || !CanStartWarp() || unit == nullptr || !unit->IsAlive()) return false;
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->RequestSetFlags(1ull << 37);
    unit->SetFlags(0x800000020000ull);
    SetStateBit(kWarpingOut, true);
    m_warpGate = static_cast<std::int32_t>(gate);
    m_warpTimer.Start(static_cast<float>(PlayerParam(2, 277)) / 60.0f);
    return true;
}

// Bonus 87 shortens the wait by that percentage, but not below 360, which is six seconds at 60
// steps a second. Without a bonus set the full wait applies and the floor is not used.
std::int32_t CBattlePlayer::RescueCoolDownFor(bool hasBonusSet, std::int32_t bonus87) {
    if (!hasBonusSet) return kRescueCoolDown;
    const std::int32_t frames = kRescueCoolDown - kRescueCoolDown * bonus87 / 100;
    return frames > 360 ? frames : 360;
}

// One step for the player. Requests are served before the target is looked at, and the wipe-out
// runs before the rescue, warp and end sequence. A missing pad manager reads as a centred stick
// with no buttons.
void CBattlePlayer::Update() {
    const float seconds = static_cast<float>(GetFrameStep()) / 60.0f;
    const CPadManager* pads = CPadManager::Instance();
    const std::int32_t stick = pads != nullptr ? static_cast<std::int32_t>(pads->GetGameStick(static_cast<std::uint32_t>(m_playerIndex), 0)) : 127;
    UpdatePendingRequests();
    SelectNextTarget(127 - stick);
    if (TestStateBit(kWipeOut)) UpdateWipeOut();
    UpdateRescue();
    UpdateWarp(seconds);
    UpdateRescuePulse(seconds);
    UpdateAction18();
    UpdateEndSequence(seconds);
    m_allies.Update(seconds);
    m_palette.Update(seconds);
    UpdateGaugeRequest(pads != nullptr ? pads->GetActionBits(0) : 0);
}

// Spawns a pulse near the player at intervals while the rescue bit is set. Time does not advance
// while the battle is stopped or in an event, so the wait resumes where it was.
void CBattlePlayer::UpdateRescuePulse(float seconds) {
    if (!TestStateBit(kRescueRunning) || (GetBattleEnvFlags() & (kEventMask | kStoppedFlag)) != 0) return;
    // The interval parameter is in tenths of a second, so 15 would mean 1.5 seconds.
    if (!m_rescueTimer.running) m_rescueTimer.Start(static_cast<float>(PlayerParam(1, 31)) / 10.0f);
    m_rescueTimer.Advance(seconds);
    if (!m_rescueTimer.HasElapsed()) return;
    const float spread = static_cast<float>(PlayerParam(1, 30));
    Vector4 at = GetPosition();
    at.x += RandomFloatRange(-spread, spread);
    at.z += RandomFloatRange(-spread, spread);
    at.y += static_cast<float>(PlayerParam(1, 29));
    // The pulse is spawn kind 7, facing along z.
    (void)SpawnActorOfKind(7, at, {0.0f, 0.0f, 0.0f, 1.0f}, 0, 0);
    m_rescueTimer.Start(m_rescueTimer.interval);
}

// Reacts once to each stretch of the action attribute. The reported bit blocks repeats while the
// attribute holds and is cleared when it ends.
void CBattlePlayer::UpdateAction18() {
    if (!TestPlayerActionAttr(static_cast<std::uint32_t>(m_playerIndex), 18)) {
        SetStateBit(kAction18Reported, false);
        return;
    }
    if (TestStateBit(kAction18Reported)) return;
    SetStateBit(kAction18Reported, true);
    // The member's own flag of the save is not kept yet; what it counts towards is.
    const CArmy* unit = GetUnit();
    if (unit != nullptr && unit->IsFamily() && unit->GetKey().id < 13) CTrophyManager::RequestUnlock(34);
}

// Turns a button state into flag 46 on the unit. Button bit 3 must be on with bit 35 off, the unit
// free of blocking flags, the gauge at its threshold, attribute 14 off and the camera in its
// normal view.
void CBattlePlayer::UpdateGaugeRequest(std::uint64_t buttons) {
    CArmy* unit = GetUnit();
    if (unit == nullptr || !unit->IsActive()) return;
    if ((buttons & (1ull << 3)) == 0 || (buttons & (1ull << 35)) != 0) return;
    if ((unit->GetFlags() & (CArmy::kBlockingMask | CArmy::kAliveBlockMask)) != 0) return;
    if (unit->GetGauge() < PlayerParam(2, 112) || TestPlayerActionAttr(static_cast<std::uint32_t>(m_playerIndex), 14)) return;
    if (!GetBattleServices().IsCameraNormalView(static_cast<std::uint32_t>(m_playerIndex))) return;
    unit->SetFlags(1ull << 46);
}

// Carries a warp through three states, one per call at most: waiting, arrival and end. Each state
// sets the bit of the next and returns, so the moved unit keeps its warp flags until the following
// step.
void CBattlePlayer::UpdateWarp(float seconds) {
    // The screen fades are the scene's; without one the screen counts as dark at once.
    if (TestStateBit(kWarpingOut)) {
        m_warpTimer.Advance(seconds);
        if (!m_warpTimer.HasElapsed()) return;
        m_warpTimer.Stop();
        SetStateBit(kWarpingOut, false);
        SetStateBit(kWarpArrival, true);
        return;
    }
    CArmy* unit = GetUnit();
    constexpr std::uint64_t kWarpFlags = 0x800000020000ull;
    if (TestStateBit(kWarpArrival)) {
        SetStateBit(kWarpArrival, false);
        CBattle* world = CBattle::GetInstance();
        const CWarpGate* gate = world != nullptr && m_warpGate >= 0 ? world->GetWarpGate(static_cast<std::uint32_t>(m_warpGate)) : nullptr;
        // The gate and the unit are checked again here, because either may have changed during the
        // wait. If one no longer serves, the unit is not moved, its warp flags are cleared and the
        // gate is forgotten.
        if (unit != nullptr && unit->IsAlive() && gate != nullptr && gate->IsPlaced() && gate->enabled != 0) {
            MoveUnitTo(m_unitSlot, gate->exit, gate->angle);
            GetBattleServices().PlaySE(14);
            SetStateBit(kWarpEnd, true);
            if (CBattleEnv* env = CBattleEnv::GetInstance()) env->RequestClearFlags(1ull << 37);
        } else {
            if (unit != nullptr) unit->ClearFlags(kWarpFlags);
            m_warpGate = -1;
            SetStateBit(kWarpEnd, false);
        }
        return;
    }
    if (TestStateBit(kWarpEnd)) {
        if (unit != nullptr) unit->ClearFlags(kWarpFlags);
        SetStateBit(kWarpEnd, false);
    }
}

// Stores the flag in any battle. The rest applies only to a nonzero value in scenarios of type 4
// or 7.
void CBattlePlayer::SetPointFlag(std::uint32_t index, std::uint8_t value) {
    if (index >= 32) return;
    m_containerFlags[index] = value;
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const CAllBtlSnFixData* scenarios = CAllBtlSnFixData::GetInstance();
    const std::int32_t id = env != nullptr ? env->GetScenarioId() : -1;
    const CBtlSnFixData* scenario = scenarios != nullptr && id >= 0 && id < 500 ? scenarios->GetById(id) : nullptr;
    const CBattle* world = CBattle::GetInstance();
    if (value == 0 || scenario == nullptr || (scenario->type != 4 && scenario->type != 7) || world == nullptr) return;
    // The bound of 32 at the top covers this table access as well. Only a record with a first word
    // of 0 to 31 and a second word of 2 goes on to end the input.
    const SScenarioWords<4>& record = world->GetScenarioObjects().table6[index];
    if (record.words[0] < 0 || record.words[0] >= 32 || record.words[1] != 2) return;
    // Opening this container ends the scene's input: the flags, the pad and the unit.
    if (CBattleEnv* writable = CBattleEnv::GetInstance()) writable->SetFlags((writable->GetFlags() | (1ull << 42)) & ~(1ull << 16));
    if (CPadManager* pads = CPadManager::Instance()) {
        pads->SetActionMapEnabled(1);
        // All actions go off first and the game stick is then enabled by itself.
        pads->SetAllActionsEnabled(0);
        pads->SetGameStickEnabled(1);
    }
    CArmy* unit = GetUnit();
    if (unit != nullptr && unit->IsActive() && unit->IsOnSide()) unit->SetFlags(0x60000ull);
}

// Serves the two requests left in the state bits. Without an active unit on its side they are not
// lost but wait for a later step.
void CBattlePlayer::UpdatePendingRequests() {
    CArmy* unit = GetUnit();
    if (unit == nullptr || !unit->IsActive() || !unit->IsOnSide()) return;
    // Flag 47 is one of the two that StartWarp sets, so a call made during a warp stays pending
    // until the warp clears it.
    if (TestStateBit(kCallAlly) && (unit->GetFlags() & (1ull << 47)) == 0) {
        (void)CallAlly(m_unitSlot);
        SetStateBit(kCallAlly, false);
    }
    if (TestStateBit(kUseCommand)) {
        const CBonusValues* bonuses = unit->GetBonusValues();
        // Bonus 39 is the chance that the command is not used up. Without a bonus set it is always
        // consumed.
        const bool consume = bonuses == nullptr || !RandomChance(bonuses->GetInt(39));
        (void)m_palette.UseCurrent(m_unitSlot, consume);
        // The first call marks the used slot, the second starts its timed state.
        const auto current = static_cast<std::uint32_t>(m_palette.GetCurrent());
        (void)m_palette.StartTimedSlot(current);
        (void)m_palette.StartTimedSlot(current);
        SetStateBit(kUseCommand, false);
    }
}

// Defeats the active units of side 1 in one step, then deactivates the mobs, stops the battle and
// sets result 0. The state bit is cleared last, so one request runs once.
void CBattlePlayer::UpdateWipeOut() {
    CBattle* world = CBattle::GetInstance();
    S_BATTLE_SIDE* enemies = world != nullptr ? world->GetSide(1) : nullptr;
    CArmy* killer = GetUnit();
    if (enemies != nullptr) {
        // The units standing at the start of the step: defeats change the list.
        std::uint32_t standing[CArmy::kNoSlot];
        std::uint32_t count = 0;
        for (std::int32_t i = 0; i < enemies->units.GetCount() && count < CArmy::kNoSlot; ++i) {
            const CArmy* unit = world->GetArmyOrNull(enemies->units.Get(i));
            if (unit != nullptr && unit->IsActive() && unit->IsOnSide()) standing[count++] = unit->GetSlot();
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            CArmy& unit = world->GetArmy(standing[i]);
            // An earlier defeat in this loop may have taken this unit out as well, so it is tested
            // again before it is handled.
            if (!unit.IsActive() || !unit.IsOnSide()) continue;
            unit.OnDefeated(killer);
            const S_BATTLE_SIDE* own = world->GetSide(static_cast<std::uint32_t>(unit.GetSide()));
            // Flag 10 marks a unit whose reward has been paid, which keeps gold and experience
            // from being given twice. OnDefeated runs earlier, with the player's unit as the
            // killer, before the killer slot is read here.
            if ((unit.GetFlags() & (1ull << 10)) == 0 && unit.IsEnemyMonster() && unit.GetKillerSlot() < kNoSlot &&
                (own == nullptr || !own->IsPlayerSide())) {
                unit.AwardGold(unit.GetKillerSlot(), 100);
                unit.AwardExperience();
                unit.SetFlags(1ull << 10);
            }
            unit.StartDeath();
            // Party members, units under player control and those with bit 0 of the second flags
            // keep their records.
            if (!unit.IsPartyMember() && !unit.IsPlayerControlled() && (unit.GetFlags2() & 1u) == 0) unit.ClearRecords();
        }
        for (std::uint32_t m = 0; m < CMob::kCount; ++m) {
            CMob* mob = world->GetMob(m);
            if (mob != nullptr && mob->IsActive()) (void)mob->Deactivate();
        }
    }
    StopBattleForEvent(true);
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->SetBattleResult(0);
    SetStateBit(kWipeOut, false);
}

// Sends a helper when the player's unit is low on health and no opposing unit is near. It works
// only in story mode A and outside stops and events, and the wait does not run down during those
// either.
void CBattlePlayer::UpdateRescue() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const std::uint64_t flags = GetBattleEnvFlags();
    if (env == nullptr || !env->IsStoryModeA() || (flags & (0x100ull | kEventMask | 0x1000000ull)) != 0) return;
    // The step that brings the count to 0 still returns, so a rescue is possible on the next one
    // at the earliest.
    if (m_rescueCoolDown[0] > 0) {
        m_rescueCoolDown[0] -= static_cast<std::int32_t>(GetFrameStep());
        if (m_rescueCoolDown[0] < 0) m_rescueCoolDown[0] = 0;
        return;
    }
    CArmy* unit = GetUnit();
    if (unit == nullptr || !unit->IsAlive()) return;
    // Either test is enough: health at or below a percentage of the maximum, or at or below a
    // fixed amount.
    const bool low = unit->GetHpRatio() <= static_cast<float>(PlayerParam(3, 0)) / 100.0f || unit->GetHp() <= PlayerParam(3, 2);
    if (!low) return;
    // GetUnit has just found a unit, which it can do only with a battle present, so the pointer
    // needs no test.
    CBattle* world = CBattle::GetInstance();
    const S_BATTLE_SIDE* enemies = world->GetSide(OppositeSide());
    for (std::int32_t i = 0; enemies != nullptr && i < enemies->units.GetCount(); ++i) {
        // A single listed opposing unit within 2000 calls the rescue off for this step. The
        // cool-down is untouched, so the test is repeated on the next step.
        if (GetUnitDistance(m_unitSlot, enemies->units.Get(i)) <= 2000.0f) return;
    }
    SSpawnRequest request;
    request.side = m_side;
    request.key = CUnitKey{1, CUnitKey::kFamilyMember, 255};
    request.position = unit->GetPosition();
    request.facing = unit->GetDirection();
    const std::uint32_t slot = SpawnUnit(request);
    CArmy* rescuer = world->GetArmyOrNull(slot);
    if (rescuer == nullptr) return;
    rescuer->SetFlags2(1u << 9);
    CChangeUnitCtrl* actors = CChangeUnitCtrl::GetInstance();
    bool failed = false;
    const std::uint32_t actor = actors != nullptr ? actors->AttachActorToUnitSlot(slot, request.position, request.facing, &failed) : kNoActor;
    // A rescuer without an actor is removed at once. The cool-down has not been set yet, so the
    // next step may try again.
    if (actor >= kNoActor) {
        rescuer->KillNow();
        return;
    }
    const CBonusValues* bonuses = unit->GetBonusValues();
    std::int32_t frames = RescueCoolDownFor(bonuses != nullptr, bonuses != nullptr ? SumPartyBonus(87) : 0);
    // Keeps the wait between the two stored bounds, whatever the bonus made of it.
    frames = frames < m_rescueCoolDown[1] ? m_rescueCoolDown[1] : (frames > m_rescueCoolDown[2] ? m_rescueCoolDown[2] : frames);
    m_rescueCoolDown[0] = frames;
}

// Plays the closing sequence, which flag 39 requests and flag 40 marks as running. It is timed
// from its start: the voice at 0.3 seconds, flag 41 from 1.2 and result 5 at 2.2.
void CBattlePlayer::UpdateEndSequence(float seconds) {
    CBattleEnv* env = CBattleEnv::GetInstance();
    if (env == nullptr) return;
    if (env->IsBattleFlagSet(39)) {
        env->RequestClearFlags(1ull << 39);
        const CArmy* unit = GetUnit();
        // Without an actor the sequence does not start, and the player gets a message instead.
        if (unit == nullptr || !unit->IsActorBacked()) {
            GetBattleServices().ShowBattleMessage(2911);
            return;
        }
        // In a battle that is already stopped the request is used up without starting anything.
        if (!env->IsBattleFlagSet(8)) {
            StopBattleForEvent(true);
            env->MergeFlags(1ull << 40);
            // Only the elapsed time of this timer is read here, so it serves as a stopwatch and
            // its interval does not matter.
            m_endTimer.Start(-1.0f);
            m_endSequenceFlag = 0;
        }
    }
    if (!env->IsBattleFlagSet(40) || !m_endTimer.running) return;
    m_endTimer.Advance(seconds);
    const float t = m_endTimer.elapsedSeconds;
    // The sequence flag makes this happen once, although the condition on the time stays true on
    // later steps. The flag is set even when no voice is requested.
    if (t >= 0.3f && m_endSequenceFlag == 0) {
        const CArmy* unit = GetUnit();
        if (unit != nullptr && unit->IsActive() && unit->IsOnSide() && unit->IsFamily())
            GetBattleServices().RequestSituationVoice(1, unit->GetKey().id, kNoSlot, 1);
        m_endSequenceFlag = 1;
    }
    if (t >= 1.2f) env->RequestSetFlags(1ull << 41);
    // Flag 10 is requested together with the result, so once it is set the result is not written
    // again.
    if (env->IsBattleFlagSet(10)) return;
    if (t >= 2.2f) {
        env->SetBattleResult(5);
        env->RequestSetFlags(1ull << 10);
    }
}
