/*
 * Answers the sound system's questions from the live battle, stage, players and cameras, and runs
 * a battle scene's sound from set-up to take-down. BeginBattleSceneSound installs the one world
 * object, LoadBattleSceneSoundData fills the area table, StepBattleSceneSound opens the live
 * answers and updates the sound, and EndBattleSceneSound logs, unloads and removes it again.
 * Player, stage, view and camera answers pass through one atomic flag and stay neutral while it is
 * down. Voice banks take two stages: ChooseSceneVoiceBanks marks them and LoadSceneVoiceBanks
 * takes that choice up once. The counters kept along the way feed the closing log lines.
 */
#include "game/battle/scene/BattleSoundWorld.h"

#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/data/UnitType.h"
#include "game/render/CameraManager.h"
#include "game/render/View.h"
#include "game/render/ViewManager.h"
#include "game/sound/BattleSoundManager.h"
#include "game/sound/SoundPlay.h"
#include "game/stage/StageAccessors.h"
#include "source/system/LogFile.h"

#include <atomic>
#include <cmath>
#include <cstdio>

namespace {

CBattleSoundWorld g_battleSoundWorld;
std::uint32_t g_battleSoundSteps = 0;
// The listener asks for the players from the main thread every frame, while the battle's
// load job fills the player manager on the loading thread: the players are answered only
// once the battle's step has run, which is after its loads, and not after the sound ends.
std::atomic<bool> g_battleSoundPlayersLive{false};
// The stage's answers the sound asked for during the battle, for the closing log line:
// cells with an ambient sound and the last time of day and weather answered.
std::uint32_t g_ambientCells = 0;
// Counts successful GetPlayerPosition calls, including those GetNearSoundPoint makes, and stops at
// 0xFFFFFFFF instead of wrapping.
std::uint32_t g_playerPositions = 0;
// Stays 0xFFFFFFFF until the stage is first asked while live; the closing log casts it to signed,
// so a time never asked for prints as -1.
std::uint32_t g_lastTimeOfDay = 0xFFFFFFFFu;
bool g_lastRain = false;
// The scene's voice banks: chosen on the loading thread, loaded and given back on the
// scene's own; the job's end orders the two.
constexpr std::uint32_t kVoiceBanks = CUnitType::kNoVoiceBank;
bool g_voiceBankChosen[kVoiceBanks] = {};
// Set once a bank has loaded and cleared when it is given back, so a bank is neither loaded twice
// nor unloaded without a load.
bool g_voiceBankLoaded[kVoiceBanks] = {};
std::atomic<bool> g_voiceBanksChosen{false};

// The sound manager's code of an area sound id (255: none): the stage answers ids, the
// manager's tables turn codes into the same ids.
std::uint8_t CodeOfSound(std::int32_t id, std::uint32_t (*codeToId)(std::uint8_t), std::uint8_t codes) {
    // A negative id skips the loop and gives 255. Where two codes map to the same id the lower one
    // wins.
    for (std::uint8_t c = 0; id >= 0 && c < codes; ++c)
        if (codeToId(c) == static_cast<std::uint32_t>(id)) return c;
    return 255;
}

// The stage is asked only once the battle's step runs, after its load and before its
// teardown, as the players are.
bool StageLive() { return g_battleSoundPlayersLive.load(std::memory_order_acquire); }

} // namespace

bool CBattleSoundWorld::GetFieldAreaCodes(std::int32_t column, std::int32_t row, std::uint8_t* main,
                                          std::uint8_t* neighbours) {
    // Until the stage is live the base class answers, so the outputs are whatever ISoundWorld
    // leaves in them.
    if (!StageLive()) return ISoundWorld::GetFieldAreaCodes(column, row, main, neighbours);
    *main = CodeOfSound(GetCellAmbientSoundId(column, row), &CBattleSoundManager::MainAreaSoundId, 9);
    if (*main != 255 && g_ambientCells != 0xFFFFFFFFu) ++g_ambientCells;
    // The four neighbour layers use their own code table of 8 entries, while the main sound uses
    // one of 9, so a code from one cannot be read through the other. A layer without a known sound
    // gets 255, and the call still returns true.
    for (std::uint32_t k = 0; k < 4; ++k)
        neighbours[k] = CodeOfSound(GetCellAmbientLayerSoundId(column, row, k), &CBattleSoundManager::NeighbourAreaSoundId, 8);
    return true;
}

std::uint32_t CBattleSoundWorld::GetStageTimeOfDay() {
    if (!StageLive()) return 0xFFFFFFFFu;
    g_lastTimeOfDay = static_cast<std::uint32_t>(::GetStageTimeOfDay());
    return g_lastTimeOfDay;
}

bool CBattleSoundWorld::IsStageWeatherHolding() {
    if (!StageLive()) return false;
    g_lastRain = IsStageRaining();
    return g_lastRain;
}

std::uint32_t CBattleSoundWorld::GetSoundPointCount() { return StageLive() ? GetAmbientPointCount() : 0u; }

bool CBattleSoundWorld::GetSoundPoint(std::uint32_t i, std::uint32_t* id, Vector4* position) {
    if (!StageLive()) return false;
    // A negative id marks a point without a sound; id is then left unwritten, so the caller must
    // check the result before using it.
    const std::int32_t sound = GetAmbientPoint(i, position);
    if (sound < 0) return false;
    *id = static_cast<std::uint32_t>(sound);
    return true;
}

bool CBattleSoundWorld::GetNearSoundPoint(std::uint32_t player, std::uint32_t k, std::uint32_t* id, Vector4* position,
                                          float* distance) {
    constexpr std::uint32_t kNear = 4;
    Vector4 at, reference;
    // The rank is tested first, so a bad k costs no lookup. GetPlayerPosition needs somewhere to
    // write its reference, but the distances are measured from the position alone.
    if (k >= kNear || !StageLive() || !GetPlayerPosition(player, &at, &reference)) return false;
    // The nearest four points with a sound, nearest first (ties keep the lower point).
    std::uint32_t best[kNear];
    float bestDistance[kNear];
    std::uint32_t found = 0;
    const std::uint32_t count = GetAmbientPointCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        Vector4 p;
        if (GetAmbientPoint(i, &p) < 0) continue;
        const float dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // While fewer than four points are held the new one takes the next free slot; after that
        // kNear marks the list as full and the point must beat the last entry. With 2, 4, 5, 9
        // held, a distance of 3 takes the slot of 9, then 5 and 4 move back, giving 2, 3, 4, 5.
        std::uint32_t slot = found < kNear ? found++ : kNear;
        // An equal distance is dropped here too, which keeps the point with the lower index.
        if (slot == kNear && d >= bestDistance[kNear - 1]) continue;
        if (slot == kNear) slot = kNear - 1;
        // Moves farther entries back one slot at a time. The strict comparison stops at an equal
        // distance, so a later point lands behind an earlier one.
        for (; slot > 0 && bestDistance[slot - 1] > d; --slot) {
            best[slot] = best[slot - 1];
            bestDistance[slot] = bestDistance[slot - 1];
        }
        best[slot] = i;
        bestDistance[slot] = d;
    }
    // With only two sounding points in the stage, k of 2 or 3 ends here and leaves the outputs
    // unwritten.
    if (k >= found) return false;
    *id = static_cast<std::uint32_t>(GetAmbientPoint(best[k], position));
    *distance = bestDistance[k];
    return true;
}

std::int32_t CBattleSoundWorld::GetPlayerActor(std::uint32_t player) {
    if (!g_battleSoundPlayersLive.load(std::memory_order_acquire)) return -1;
    const CPlayerManager* players = CPlayerManager::GetInstance();
    if (!players || player >= players->GetPlayerCount()) return -1;
    // The player's record keeps the actor index of its unit itself (316: none).
    const std::uint32_t actor = players->GetPlayerUnitId(player);
    return actor < CBattle::kActorCount ? static_cast<std::int32_t>(actor) : -1;
}

// Position and reference come back equal on success. On failure neither the reference nor the
// counter is touched.
bool CBattleSoundWorld::GetPlayerPosition(std::uint32_t player, Vector4* position, Vector4* reference) {
    const std::int32_t actor = GetPlayerActor(player);
    if (actor < 0 || !GetActorPosition(static_cast<std::uint32_t>(actor), position)) return false;
    *reference = *position;
    if (g_playerPositions != 0xFFFFFFFFu) ++g_playerPositions;
    return true;
}

// Writes 0 to the flags even when it returns false, so the caller never reads an unset word.
bool CBattleSoundWorld::GetBattleFlags(std::uint64_t* flags) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    *flags = env ? env->GetFlags() : 0;
    return env != nullptr;
}

bool CBattleSoundWorld::GetActorPosition(std::uint32_t actor, Vector4* position) {
    const CVeskDataBase* found = GetActorById(static_cast<std::int32_t>(actor));
    if (!found) return false;
    *position = found->GetPositionModule()->GetPosition();
    // Forces a point's w whatever the position module holds there.
    position->w = 1.0f;
    return true;
}

namespace {

const CArmy* ArmyInBattle(std::uint32_t unit) {
    CBattle* battle = CBattle::GetInstance();
    return battle != nullptr && unit < CBattle::kArmyCount ? &battle->GetArmy(unit) : nullptr;
}

std::int32_t SpeakerOf(const CArmy& army) {
    const CUnitType* type = army.GetUnitType();
    return type != nullptr ? static_cast<std::int32_t>(type->GetPersonalId()) : -1;
}

} // namespace

// Returns 0 for an actor index out of range, an actor without an army and an army without a type
// alike.
std::uint32_t CBattleSoundWorld::GetActorVoiceBank(std::uint32_t actor) {
    const CArmy* army = actor < CBattle::kActorCount ? GetArmyOfUnit(actor) : nullptr;
    const CUnitType* type = army != nullptr ? army->GetUnitType() : nullptr;
    return type != nullptr ? type->GetVoiceBank() : 0u;
}

std::int32_t CBattleSoundWorld::GetUnitActor(std::uint32_t unit) {
    const CArmy* army = ArmyInBattle(unit);
    if (army == nullptr || !army->IsActive() || !army->IsOnSide()) return -1;
    const std::int32_t actor = army->GetActorId();
    // The sign is checked before the cast, since a negative id would turn into a large unsigned
    // number.
    return actor >= 0 && static_cast<std::uint32_t>(actor) < CBattle::kActorCount ? actor : -1;
}

std::int32_t CBattleSoundWorld::GetUnitSpeaker(std::uint32_t unit) {
    const CArmy* army = ArmyInBattle(unit);
    return army != nullptr ? SpeakerOf(*army) : -1;
}

// Fills units and speakers as pairs under the same index, in the side's own order, and stops at
// capacity. The return value is the number of pairs written; entries beyond it are untouched.
std::uint32_t CBattleSoundWorld::GetSideSpeakers(std::uint32_t* units, std::int32_t* speakers, std::uint32_t capacity) {
    CBattle* battle = CBattle::GetInstance();
    const S_BATTLE_SIDE* side = battle != nullptr ? battle->GetCurrentPlayerSide() : nullptr;
    if (side == nullptr || side->sideIndex > 1) return 0;
    std::uint32_t found = 0;
    for (std::int32_t i = 0; i < side->units.GetCount() && found < capacity; ++i) {
        const std::uint32_t slot = side->units.Get(i);
        const CArmy* army = ArmyInBattle(slot);
        // A set bit of kAliveBlockMask keeps the unit out, as does being inactive or on no side.
        if (army == nullptr || !army->IsActive() || !army->IsOnSide() || (army->GetFlags() & CArmy::kAliveBlockMask) != 0)
            continue;
        const std::int32_t speaker = SpeakerOf(*army);
        if (speaker < 0) continue;
        units[found] = slot;
        speakers[found++] = speaker;
    }
    return found;
}

std::uint32_t CBattleSoundWorld::GetPlayerCount() {
    // Answers one player, not none, before the battle's step has run and again after the sound has
    // ended.
    if (!g_battleSoundPlayersLive.load(std::memory_order_acquire)) return 1;
    const CPlayerManager* players = CPlayerManager::GetInstance();
    return players ? players->GetPlayerCount() : 1;
}

// The views and cameras are asked, as the players are, only once the battle's step runs:
// before that the scene's loads are still making them.
bool CBattleSoundWorld::GetViewAngles(std::uint32_t view, SoundViewAngles* angles) {
    if (!g_battleSoundPlayersLive.load(std::memory_order_acquire)) return false;
    const CViewManager* views = CViewManager::Get();
    const CView* state = views != nullptr && view < 2 ? views->GetView(view) : nullptr;
    if (state == nullptr || state->m_setUp == 0) return false;
    *angles = SoundViewAngles{state->m_yaw, state->m_pitch, state->m_roll};
    return true;
}

bool CBattleSoundWorld::GetCameraView(std::uint32_t view, Vector4* position, Vector4* target) {
    if (!g_battleSoundPlayersLive.load(std::memory_order_acquire)) return false;
    const CCameraManager* cameras = CCameraManager::Get();
    if (cameras == nullptr || view > 1) return false;
    *position = *cameras->GetViewEye(view);
    *target = *cameras->GetViewLookAt(view);
    return true;
}

// Normal is the neutral answer, given while the battle's step has not run or no camera manager
// exists.
bool CBattleSoundWorld::IsCameraViewNormal(std::uint32_t view) {
    const CCameraManager* cameras = CCameraManager::Get();
    if (!g_battleSoundPlayersLive.load(std::memory_order_acquire) || cameras == nullptr) return true;
    return cameras->IsNormalView(view);
}

bool CBattleSoundWorld::IsParagraphFlag1Set() {
    const CParagraphManager* paragraphs = CParagraphManager::GetInstance();
    return paragraphs != nullptr && paragraphs->TestFlag(CParagraphManager::kList2Running);
}

void BeginBattleSceneSound() {
    // Lowered before the world is installed, so questions arriving during the scene's loads get
    // neutral answers.
    g_battleSoundPlayersLive.store(false, std::memory_order_release);
    SetSoundWorld(&g_battleSoundWorld);
    g_battleSoundSteps = 0;
    g_ambientCells = 0;
    g_playerPositions = 0;
    g_lastTimeOfDay = 0xFFFFFFFFu;
    g_lastRain = false;
    // If the manager cannot be made the world stays installed; the load and step functions test
    // for the manager themselves, and EndBattleSceneSound removes the world.
    if (!CreateBattleSoundManager()) return;
    ResetBattleSound();
}

void LoadBattleSceneSoundData() {
    if (GetBattleSoundManager() == nullptr) return;
    LoadBattleAreaSoundTable();
    std::uint32_t withPreset = 0;
    // Adds the comparison's result as 0 or 1, so this counts the areas whose preset is below 5.
    for (std::uint32_t id = 0; id < CBattleSoundManager::kAreaCount; ++id)
        withPreset += GetBattleSoundManager()->GetAreaReverbPreset(CBattleSoundManager::kAreaFirst + id) < 5;
    OpenLogFile();
    LogPrintf(GetLog(), "Battle Sound : %u area sounds with a reverb preset\n", withPreset);
}

void ChooseSceneVoiceBanks() {
    for (bool& chosen : g_voiceBankChosen) chosen = false;
    if (const CUnitTypeManager* types = CUnitTypeManager::GetInstance()) {
        for (std::uint32_t i = 0; i < types->GetCount(); ++i) {
            const CUnitType* type = types->Get(i);
            // kVoiceBanks is both the type's "no voice bank" value and the table size, so the one
            // test below rejects a missing type, a type without a bank and an index past the
            // table.
            const std::uint32_t bank = type != nullptr ? type->GetVoiceBank() : kVoiceBanks;
            if (bank < kVoiceBanks) g_voiceBankChosen[bank] = true;
        }
    }
    // The release store publishes the marks written above; the acquire exchange in
    // LoadSceneVoiceBanks makes them visible to the thread that loads.
    g_voiceBanksChosen.store(true, std::memory_order_release);
}

void LoadSceneVoiceBanks() {
    // Takes the choice and clears it in one step, so repeated calls return at once until banks are
    // chosen again.
    if (!g_voiceBanksChosen.exchange(false, std::memory_order_acquire)) return;
    std::uint32_t loaded = 0, refused = 0;
    // Room for a space and up to three digits per bank, plus the terminator.
    char list[kVoiceBanks * 4 + 1] = {};
    std::uint32_t used = 0;
    for (std::uint32_t bank = 0; bank < kVoiceBanks; ++bank) {
        if (!g_voiceBankChosen[bank] || g_voiceBankLoaded[bank]) continue;
        // The first half holds the cries a unit gives (indexes 0..127, the director's
        // voice kinds among them); no caller asks a party character's second half.
        if (!LoadCharacterVoiceBanks(bank, false)) {
            // A refused bank keeps its loaded flag clear, so EndBattleSceneSound will not unload
            // it; it is tried again only after a new choice.
            ++refused;
            continue;
        }
        g_voiceBankLoaded[bank] = true;
        ++loaded;
        used += static_cast<std::uint32_t>(std::snprintf(list + used, sizeof(list) - used, " %u", bank));
    }
    // Each entry starts with a space, so list + 1 skips the first one: banks 3 and 12 are logged
    // as (3 12).
    OpenLogFile();
    LogPrintf(GetLog(), "Battle Sound : %u character voice banks loaded (%s), %u refused\n", loaded,
              loaded != 0 ? list + 1 : "none", refused);
}

void StepBattleSceneSound() {
    // Raised before the update, so what the first update asks of this world already gets live
    // answers, and raised even when there is no sound manager.
    g_battleSoundPlayersLive.store(true, std::memory_order_release);
    if (!GetBattleSoundManager()) return;
    UpdateBattleSound();
    ++g_battleSoundSteps;
}

void EndBattleSceneSound() {
    // The log lines read the manager's state, so they must come before DestroyBattleSoundManager.
    if (CBattleSoundManager* sound = GetBattleSoundManager()) {
        OpenLogFile();
        LogPrintf(GetLog(), "Battle Sound : %u steps, reverb preset %d, voice lines %s\n", g_battleSoundSteps,
                  sound->GetReverbPresetInUse(),
                  sound->IsVoiceLine0Busy() || sound->IsVoiceLine1Busy() ? "busy" : "free");
        LogPrintf(GetLog(),
                  "Battle Sound : the stage's ambience: %u cell answers with a sound, %u player positions, time of day %d, %s\n",
                  g_ambientCells, g_playerPositions, static_cast<std::int32_t>(g_lastTimeOfDay), g_lastRain ? "rain" : "no rain");
        LogPrintf(GetLog(), "Battle Sound : %u unit voices played from the character voice banks\n",
                  sound->GetUnitVoicesPlayed());
    }
    // Runs even without a manager, as the loaded flags are independent of it. The false matches
    // the half that LoadSceneVoiceBanks loaded.
    for (std::uint32_t bank = 0; bank < kVoiceBanks; ++bank) {
        if (!g_voiceBankLoaded[bank]) continue;
        (void)UnloadCharacterVoiceBanks(bank, false);
        g_voiceBankLoaded[bank] = false;
    }
    // Drops a choice that was never loaded, so a later call cannot load banks for a scene that has
    // ended.
    g_voiceBanksChosen.store(false, std::memory_order_release);
    // The live answers close before the manager goes, and the world is uninstalled last.
    g_battleSoundPlayersLive.store(false, std::memory_order_release);
    DestroyBattleSoundManager();
    SetSoundWorld(nullptr);
}

void CheckBattleSound() {
    // Follows the scene's own order but chooses and loads no voice banks.
    BeginBattleSceneSound();
    LoadBattleSceneSoundData();
    StepBattleSceneSound();
    EndBattleSceneSound();
}
