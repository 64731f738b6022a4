// The battle world's phases around its steps: the set-up while the scene loads, the
// battle start and the retry.
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleServices.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/ChangeUnitCtrl.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/RegularCall.h"
#include "game/action/model/RscLoader.h"
#include "game/data/GameParameterBlocks.h"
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
    ResetAllWaves();
    SetUpRespawnPoints();
    PlaceStoneMarkers();
    PlaceWarpGates();
    if (IsSetupAbandoned()) return;
    PlaceTreasures();
    for (std::uint32_t s = 0; s < kSideCount; ++s) m_sides[s].RefreshTargetMarks();
    RebuildUnitGrid();
    GetBattleServices().RunStartupParagraphs();
}

void CBattle::ResetWorldForRestart() {
    // The AI's records of the units that are cleared below, before the units come again.
    if (CAlgManager* ai = GetAlgManager()) ai->ResetBattle();
    if (CChangeUnitCtrl* actors = CChangeUnitCtrl::GetInstance()) actors->Init();
    m_music.Reset();
    for (std::uint32_t s = 0; s < kSideCount; ++s) m_sides[s].ResetSide(s);
    for (std::uint32_t slot = 0; slot < kArmyCount; ++slot) m_armies[slot].Reset(slot);
    for (std::uint32_t a = 0; a < kActorCount; ++a) m_actorEntries[a].Reset(a);
    for (std::uint32_t i = 0; i < CMob::kCount; ++i) m_mobs[i].Reset(i);
    for (CBulletGenerator& generator : m_bulletGenerators) generator.Reset();
    m_allUnits.Clear();
    m_unitGrid.Reset();
    m_contact = m_firstContact = 0;
    m_role4Counters[0] = m_role4Counters[1] = 0;
    for (std::uint16_t& count : m_roleCounts) count = 0;
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    for (std::int32_t* counters : m_squadCounters) {
        counters[0] = blocks != nullptr ? blocks->Get(1, 16) : 0;
        counters[1] = blocks != nullptr ? blocks->Get(1, 17) : 0;
    }
}

void CBattle::RequestBattleResources() {
    if (!HasExtraResourceId(kGoldDropLook)) (void)AddExtraResourceId(kGoldDropLook);
    CVeskRscLoader* loader = GetRscLoader();
    if (loader == nullptr) return;
    for (std::int32_t i = 0; i < m_extraResourceIds.GetCount(); ++i)
        loader->RequestItem(static_cast<std::int32_t>(m_extraResourceIds.Get(i)));
}

void CBattle::OnBattleStart() {
    CPlayerManager* players = CPlayerManager::GetInstance();
    if (players != nullptr && !IsGameQuitRequested()) players->OnBattleStart();
    if (CAlgManager* ai = GetAlgManager()) ai->SetupParty();
    // The markers of stones already activated stand from the start.
    SpawnActivatedStoneObjects();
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
    ResetWorldForRestart();
    if (CRegularCallManager* calls = CRegularCallManager::GetInstance()) calls->Init();
    // The rules the first start ran are filed again, or the fight fought again would
    // have no opening talk, no messages and no rule to end it.
    GetBattleServices().ReloadParagraphs();
    ResetBattleSound();
    SetSideHostility();
    for (S_SPAWN_POINT& point : m_spawnPoints) point.Reset();
    SetUpSpawnPoints();
    ResetAllCellAreaValues();
    PlaceStartingUnits();
    ResetAllWaves();
    SetUpRespawnPoints();
    // The markers and gates stand again as the scenario places them; the seats keep
    // the stones they activated.
    ResetStoneMarkers();
    PlaceStoneMarkers();
    ResetWarpGates();
    PlaceWarpGates();
    PlaceTreasures();
    RebuildUnitGrid();
    // The party the retry placed.
    if (CAlgManager* ai = GetAlgManager()) ai->SetupParty();
    // The start-up rules, on the field placed again (the gimmick packs' links with them).
    GetBattleServices().RunStartupParagraphs();
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->MergeFlags(1ull << 2);
}

void CBattle::ResetAllWaves() {
    for (std::uint32_t i = 0; i < kWaveCount; ++i) m_waves[i].ResetWave(static_cast<std::int32_t>(i));
}

void CBattle::StopAllWaves() {
    for (S_SPAWN_WAVE& wave : m_waves) wave.StopWave();
}
