/*
 * Drives the field's stone markers and warp gates during a battle. An area changing hands switches
 * both: a stone goes through SetState, which keeps the battle's activated count and then refreshes
 * its effects, while a gate flips its enabled flag. An available stone gathers contact time in
 * TouchByUnit, and its activation is written to player 0 and the stage's save mask, which
 * OnAreaChanged reads back. Gates are polled per unit, and the unit's own warp point holds it back
 * until it has moved away from the exit.
 */
#include "game/battle/StoneMarkers.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleCues.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/PlayerManager.h"
#include "game/data/GameSaveData.h"
#include "game/main/TrophyManager.h"

#include <cmath>

namespace {

constexpr std::int32_t kAvailableEffect = 2429;
constexpr std::int32_t kActivatedEffect = 2428;
constexpr std::int32_t kActivationEffect = 2430;
constexpr std::int32_t kGateEffect = 2433;
constexpr float kEffectRaise = 200.0f;
// In this scenario activations are neither written to the save and player 0 nor restored from
// them.
constexpr std::int32_t kStoneScenario = 69;

bool IsMarkerShowBlocked() { return (GetBattleEnvFlags() & 1u) != 0; }

std::int32_t MarkerScenario() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr ? env->GetScenarioId() : -1;
}

// The save's stone bits of the stage in play (stages 0..149).
std::uint32_t* StageStoneMask() {
    CGameSaveData* save = GetCurrentGameData();
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const std::int32_t stage = env != nullptr ? env->GetStageId() : -1;
    // Points into the save itself, so TouchByUnit's write through it changes the save data
    // directly.
    return save != nullptr && stage >= 0 && stage < 150 ? &save->words5588[stage] : nullptr;
}

SStoneMarkerCounts* StoneCounts() {
    CBattle* world = CBattle::GetInstance();
    return world != nullptr ? &world->GetStoneMarkerCounts() : nullptr;
}

Vector4 Raised(const Vector4& p) { return {p.x, p.y + kEffectRaise, p.z, 1.0f}; }

float DistanceXZ(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

} // namespace

// The effects must stop first, because the assignment below overwrites their handles.
void CStoneMarker::Reset() {
    StopBattleEffect(&effects[0], true);
    StopBattleEffect(&effects[1], true);
    *this = CStoneMarker{};
}

void CStoneMarker::EnsureObject() {
    if (!IsMarkerShowBlocked()) objectPlaced = 1;
}

void CStoneMarker::SetState(std::uint32_t next) {
    if (next == state) return;
    SStoneMarkerCounts* counts = StoneCounts();
    if (next == kAvailable) {
        EnsureObject();
    } else if (next == kActivated) {
        if (counts != nullptr) ++counts->activated;
        EnsureObject();
        (void)PlayBattleEffect(kActivationEffect, Raised(position));
        if (!IsMarkerShowBlocked()) GetBattleServices().PlaySE(2);
    } else {
        // Without this a stone activated by touch could come back available with its time still
        // full, and TouchByUnit would return true before reaching SetState.
        contactTime = 0;
        // Tests the old state, so it must run before the assignment below; the check above 0 keeps
        // the unsigned count from wrapping.
        if (state == kActivated && counts != nullptr && counts->activated > 0) --counts->activated;
    }
    state = next;
    RefreshEffects();
}

void CStoneMarker::RefreshEffects() {
    if (IsMarkerShowBlocked()) return;
    const std::int32_t ids[2] = {kAvailableEffect, kActivatedEffect};
    const bool wanted[2] = {state == kAvailable, state == kActivated};
    for (std::uint32_t i = 0; i < 2; ++i) {
        // The null check keeps an effect that is already playing from being started twice.
        if (wanted[i] && effects[i] == nullptr) effects[i] = PlayBattleEffect(ids[i], Raised(position));
        if (!wanted[i]) StopBattleEffect(&effects[i], false);
    }
}

void CStoneMarker::OnAreaChanged(std::uint32_t areaIndex, bool taken) {
    if (!IsPlaced() || area != areaIndex) return;
    if (!taken) {
        SetState(kOff);
        return;
    }
    const std::uint32_t* mask = StageStoneMask();
    // Bit i of the mask is stone i: for index 5 and mask 0x20, the shift leaves 1 and the stone
    // counts as recorded. IsPlaced has already kept the shift within 0..31.
    bool recorded = mask != nullptr && (*mask >> index & 1u) != 0;
    if (const CPlayerManager* players = CPlayerManager::GetInstance())
        recorded = recorded || players->GetPlayer(0)->GetStoneFlag(static_cast<std::uint32_t>(index)) != 0;
    SetState(recorded && MarkerScenario() != kStoneScenario ? kActivated : kAvailable);
}

void CStoneMarker::Update(std::uint32_t frameCounter) {
    // Spreads the terrain queries over 32 frames: stone 5 is checked at counters 5, 37, 69 and so
    // on.
    if (!IsPlaced() || frameCounter % kCount != static_cast<std::uint32_t>(index)) return;
    const float ground = GetBattleServices().GetTerrainHeight(position.x, position.z);
    if (std::fabs(ground - position.y) <= 0.0000119f) return;
    position.y = ground;
    // The effects follow the stone; a stopped one is shown again where it stands.
    StopBattleEffect(&effects[0], true);
    // RefreshEffects starts an effect only in an empty slot, so the replay at the new height
    // depends on both handles being cleared here.
    StopBattleEffect(&effects[1], true);
    RefreshEffects();
}

// Time adds up over calls: with a frame step of 2, the 90th call reaches 180 and activates the
// stone. Later calls return false, since the state is no longer kAvailable.
bool CStoneMarker::TouchByUnit(std::uint32_t frameStep) {
    const CBattle* world = CBattle::GetInstance();
    if (world == nullptr || !world->IsBattleRunning() || state != kAvailable) return false;
    if (contactTime >= kContactTime) return true;
    contactTime += frameStep;
    if (contactTime > kContactTime) contactTime = kContactTime;
    if (contactTime < kContactTime) return false;
    SetState(kActivated);
    if (MarkerScenario() == kStoneScenario) return true;
    if (CPlayerManager* players = CPlayerManager::GetInstance()) players->GetPlayer(0)->SetStoneFlag(static_cast<std::uint32_t>(index));
    if (std::uint32_t* mask = StageStoneMask()) *mask |= 1u << index;
    CTrophyManager::RequestUnlock(36);
    return true;
}

void CWarpGate::Reset() {
    StopBattleEffect(&effect, true);
    *this = CWarpGate{};
}

// The checks come before the first write, so a refused call leaves the record unchanged.
bool CWarpGate::Place(std::int32_t gateIndex, const Vector4& entranceAt, const Vector4& exitAt, float yaw,
                      std::uint32_t areaIndex, std::uint32_t gateKind) {
    if (gateIndex < 0 || gateIndex >= static_cast<std::int32_t>(kCount) || gateKind > 1) return false;
    index = gateIndex;
    entrance = entranceAt;
    exit = exitAt;
    angle = yaw;
    area = areaIndex;
    kind = gateKind;
    enabled = 0;
    return true;
}

void CWarpGate::OnAreaChanged(std::uint32_t areaIndex, bool taken) {
    if (!IsPlaced() || area != areaIndex) return;
    enabled = taken ? 1 : 0;
    if (effect == nullptr) effect = PlayBattleEffect(kGateEffect, entrance);
}

// Other units are moved to the exit at once; for a player's unit the gate index goes to StartWarp,
// whose answer is returned.
bool CWarpGate::Use(std::uint32_t slot) {
    CBattle* world = CBattle::GetInstance();
    CArmy* unit = world != nullptr ? world->GetArmyOrNull(slot) : nullptr;
    if (unit == nullptr) return false;
    if (!unit->IsPlayerControlled()) {
        unit->WarpThroughGate(index, exit, angle);
        return true;
    }
    CPlayerManager* players = CPlayerManager::GetInstance();
    const std::int32_t player = players != nullptr ? players->FindPlayerOfArmy(slot) : -1;
    return player >= 0 && players->GetPlayer(static_cast<std::uint32_t>(player))->StartWarp(static_cast<std::uint32_t>(index));
}

// A warp point below 0 means the unit is free to enter. Otherwise it can enter no gate, and the
// gate of that index ends the warp once the unit is over 250 from the exit: at offset (150, 200)
// it is exactly 250 away and still held.
bool CWarpGate::CheckUnit(std::uint32_t slot) {
    CBattle* world = CBattle::GetInstance();
    CArmy* unit = world != nullptr ? world->GetArmyOrNull(slot) : nullptr;
    if (unit == nullptr) return false;
    if (unit->GetWarpPoint() < 0) {
        if (DistanceXZ(unit->GetPosition(), entrance) > kEnterDistance) return false;
        // A player's warp waits for the HUD's prompt and its confirm button.
        if (unit->IsPlayerControlled() && !GetBattleServices().IsWarpConfirmed(static_cast<std::uint32_t>(index))) return false;
        return Use(slot);
    }
    if (unit->GetWarpPoint() == index && DistanceXZ(unit->GetPosition(), exit) > kLeaveDistance) unit->EndWarp();
    return false;
}

void CheckWarpGatesForUnit(std::uint32_t slot) {
    CBattle* world = CBattle::GetInstance();
    const CArmy* unit = world != nullptr ? world->GetArmyOrNull(slot) : nullptr;
    if (unit == nullptr || !unit->IsAlive() || (unit->GetFlags() & (1ull << 47)) != 0 || (unit->GetFlags2() & (1u << 8)) != 0) return;
    const std::int32_t last = world->GetWarpGateLastIndex();
    // The last index is inclusive, and -1 gives no pass at all.
    for (std::int32_t i = 0; i <= last && i < static_cast<std::int32_t>(CWarpGate::kCount); ++i) {
        CWarpGate* gate = world->GetWarpGate(static_cast<std::uint32_t>(i));
        if (gate != nullptr && gate->enabled != 0 && gate->CheckUnit(slot)) return;
    }
}
