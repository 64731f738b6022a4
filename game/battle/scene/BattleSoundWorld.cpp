#include "game/battle/scene/BattleSoundWorld.h"

#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/sound/BattleSoundManager.h"
#include "source/system/LogFile.h"

#include <atomic>

namespace {

CBattleSoundWorld g_battleSoundWorld;
std::uint32_t g_battleSoundSteps = 0;
// The listener asks for the players from the main thread every frame, while the battle's
// load job fills the player manager on the loading thread: the players are answered only
// once the battle's step has run, which is after its loads, and not after the sound ends.
std::atomic<bool> g_battleSoundPlayersLive{false};

} // namespace

std::int32_t CBattleSoundWorld::GetPlayerActor(std::uint32_t player) {
    if (!g_battleSoundPlayersLive.load(std::memory_order_acquire)) return -1;
    const CPlayerManager* players = CPlayerManager::GetInstance();
    if (!players || player >= players->GetPlayerCount()) return -1;
    const std::uint32_t unit = players->GetPlayerUnitId(player);
    CBattle* battle = CBattle::GetInstance();
    if (!battle || unit >= CBattle::kArmyCount) return -1;
    const std::int32_t actor = battle->GetArmy(unit).GetActorId();
    return actor >= 0 && static_cast<std::uint32_t>(actor) < CBattle::kActorCount ? actor : -1;
}

bool CBattleSoundWorld::GetPlayerPosition(std::uint32_t player, Vector4* position, Vector4* reference) {
    const std::int32_t actor = GetPlayerActor(player);
    if (actor < 0 || !GetActorPosition(static_cast<std::uint32_t>(actor), position)) return false;
    *reference = *position;
    return true;
}

bool CBattleSoundWorld::GetBattleFlags(std::uint64_t* flags) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    *flags = env ? env->GetFlags() : 0;
    return env != nullptr;
}

bool CBattleSoundWorld::GetActorPosition(std::uint32_t actor, Vector4* position) {
    const CVeskDataBase* found = GetActorById(static_cast<std::int32_t>(actor));
    if (!found) return false;
    *position = found->GetPositionModule()->GetPosition();
    position->w = 1.0f;
    return true;
}

std::uint32_t CBattleSoundWorld::GetPlayerCount() {
    if (!g_battleSoundPlayersLive.load(std::memory_order_acquire)) return 1;
    const CPlayerManager* players = CPlayerManager::GetInstance();
    return players ? players->GetPlayerCount() : 1;
}

void BeginBattleSceneSound() {
    g_battleSoundPlayersLive.store(false, std::memory_order_release);
    SetSoundWorld(&g_battleSoundWorld);
    g_battleSoundSteps = 0;
    if (!CreateBattleSoundManager()) return;
    ResetBattleSound();
}

void LoadBattleSceneSoundData() {
    if (GetBattleSoundManager() == nullptr) return;
    LoadBattleAreaSoundTable();
    std::uint32_t withPreset = 0;
    for (std::uint32_t id = 0; id < CBattleSoundManager::kAreaCount; ++id)
        withPreset += GetBattleSoundManager()->GetAreaReverbPreset(CBattleSoundManager::kAreaFirst + id) < 5;
    OpenLogFile();
    LogPrintf(GetLog(), "Battle Sound : %u area sounds with a reverb preset\n", withPreset);
}

void StepBattleSceneSound() {
    g_battleSoundPlayersLive.store(true, std::memory_order_release);
    if (!GetBattleSoundManager()) return;
    UpdateBattleSound();
    ++g_battleSoundSteps;
}

void EndBattleSceneSound() {
    if (CBattleSoundManager* sound = GetBattleSoundManager()) {
        OpenLogFile();
        LogPrintf(GetLog(), "Battle Sound : %u steps, reverb preset %d, voice lines %s\n", g_battleSoundSteps,
                  sound->GetReverbPresetInUse(),
                  sound->IsVoiceLine0Busy() || sound->IsVoiceLine1Busy() ? "busy" : "free");
    }
    g_battleSoundPlayersLive.store(false, std::memory_order_release);
    DestroyBattleSoundManager();
    SetSoundWorld(nullptr);
}

void CheckBattleSound() {
    BeginBattleSceneSound();
    LoadBattleSceneSoundData();
    StepBattleSceneSound();
    EndBattleSceneSound();
}
