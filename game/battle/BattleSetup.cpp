// The battle world's phases around its steps: the set-up while the scene loads, the
// battle start and the retry.
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/ChangeUnitCtrl.h"
#include "game/battle/PlayerManager.h"
#include "game/main/BackReadScheduler.h"
#include "game/sound/BattleSoundManager.h"
#include "source/system/GameHooks.h"

namespace {

// The background reads were cancelled or the program is quitting: the set-up stops.
bool IsSetupAbandoned() { return CBackReadScheduler::IsCancelled() || IsGameQuitRequested(); }

} // namespace

void CBattle::SetSideHostility() {
    m_sides[0].SetSideFlag(1, true);
    m_sides[0].SetSideFlag(0, false);
    m_sides[1].SetSideFlag(0, true);
    m_sides[1].SetSideFlag(1, false);
}

void CBattle::Setup() {
    ResetBattleSound();
    SetSideHostility();
    SetUpSpawnPoints();
    BuildAreaCellLists();
    if (IsSetupAbandoned()) return;
    PlaceStartingUnits();
    for (std::uint32_t i = 0; i < kWaveCount; ++i) m_waves[i].Reset(static_cast<std::int32_t>(i));
    SetUpRespawnPoints();
    PlaceStoneMarkers();
    PlaceWarpGates();
    if (IsSetupAbandoned()) return;
    PlaceTreasures();
    for (std::uint32_t s = 0; s < kSideCount; ++s) m_sides[s].RefreshTargetMarks();
    RebuildUnitGrid();
}

void CBattle::OnBattleStart() {
    CPlayerManager* players = CPlayerManager::GetInstance();
    if (players != nullptr && !IsGameQuitRequested()) players->OnBattleStart();
    // The markers of stones already activated stand from the start.
    for (CStoneMarker& marker : m_stoneMarkers) {
        if (!marker.IsPlaced() || marker.state == CStoneMarker::kOff || marker.objectPlaced != 0) continue;
        marker.objectPlaced = 1;
        marker.RefreshEffects();
    }
}

void CBattle::Restart() {
    if (CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance()) conditions->ClearAll();
    m_callSequence = 0;
    m_partySwitch.source = -1;
    m_partySwitch.option = 0;
    m_stuckUnits.Clear();
    m_sharedHp.Clear();
    m_recallCandidates.Clear();
    m_summonRequests.Clear();
    if (CPlayerManager* players = CPlayerManager::GetInstance()) players->Restart();
    // Control goes back to the first party place, where the retry's leader stands.
    if (CUnitTypeManager* types = CUnitTypeManager::GetInstance()) types->ResetAll();
    if (CChangeUnitCtrl* actors = CChangeUnitCtrl::GetInstance()) actors->Init();
    m_music.Reset();
    for (CBulletGenerator& generator : m_bulletGenerators) generator.Reset();
    m_contact = m_firstContact = 0;
    ResetBattleSound();
    SetSideHostility();
    SetUpSpawnPoints();
    PlaceStartingUnits();
    for (std::uint32_t i = 0; i < kWaveCount; ++i) m_waves[i].Reset(static_cast<std::int32_t>(i));
    SetUpRespawnPoints();
    // The markers and gates stand again as the scenario places them; the seats keep
    // the stones they activated.
    for (CStoneMarker& marker : m_stoneMarkers) marker.Reset();
    m_stoneCounts = SStoneMarkerCounts{};
    PlaceStoneMarkers();
    for (CWarpGate& gate : m_warpGates) gate.Reset();
    m_warpGateLast = -1;
    PlaceWarpGates();
    PlaceTreasures();
    RebuildUnitGrid();
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->MergeFlags(1ull << 2);
}
