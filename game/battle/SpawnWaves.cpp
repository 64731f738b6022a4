/*
 * Runs spawn points, the waves that release units from them, and the one-off placing of squads.
 * StartWave links a wave to its point and builds its item list; UpdateWave then drives SpawnStep,
 * which hands slices of the list to PlaceWaveUnits until the run ends, pauses or stops. Points
 * read their linked waves back to choose effects, and a point that goes to state 2 stops those
 * waves. Defeats come in through OnWaveUnitDefeated and decide when a stopped wave is finished.
 * Records and live state both belong to the battle, so it must exist first.
 */
#include "game/battle/SpawnWaves.h"

#include "game/battle/BattleSetting.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActorRequests.h"
#include "game/battle/AlgArmy.h"
#include "game/battle/ArmySpawn.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleCues.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/CrowdUnits.h"
#include "game/battle/Formations.h"
#include "game/battle/UnitCodes.h"
#include "game/battle/UnitOrders.h"
#include "game/action/effect/ActionEffects.h"
#include "game/data/BattleFixData.h"
#include "game/data/BonusValues.h"
#include "game/data/GameParameterBlocks.h"
#include "source/system/Random.h"

#include <cmath>

namespace {

constexpr float kWavePi = 3.14159265f;

const S_WAVE_RECORD* WaveRecord(std::int32_t index) {
    const CBattle* world = CBattle::GetInstance();
    return world != nullptr && index >= 0 && index < 64 ? &world->GetScenarioObjects().waves[index] : nullptr;
}

// Gives 0 while the parameter blocks are absent; the level limits built from it are then 0 and a
// point stays at level 0.
std::int32_t WaveWord(std::uint32_t block, std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? blocks->Get(block, word) : 0;
}

bool IsWaveKeyValid(const CUnitKey& key) { return key.kind != CUnitKey::kNone && static_cast<std::int16_t>(key.id) >= 0; }

} // namespace

// --- spawn points ---

namespace {

constexpr std::int32_t kPointEffectNear = 2435;
constexpr std::int32_t kPointEffectSoon = 2434;
constexpr std::int32_t kPointClosingNear = 2439;
constexpr std::int32_t kPointClosingSoon = 2438;
constexpr std::int32_t kGuardianWarpEffect = 155;
constexpr std::uint32_t kPointOpenSound = 1196;
constexpr std::uint32_t kPointLoopSound = 1197;
constexpr std::uint64_t kPlainEffectsSetting = 0x100000u;

// The camera of view 0 stands at its matrix's translation.
bool PointCameraDistance(const Vector4& at, float* distance) {
    Matrix44 camera;
    if (!GetBattleServices().GetCameraMatrix(0, &camera)) return false;
    const Vector4& eye = camera.Row(3);
    const float dx = at.x - eye.x, dy = at.y - eye.y, dz = at.z - eye.z;
    *distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    return true;
}

} // namespace

void S_SPAWN_POINT::Reset() {
    // The handles live in the record, so they are stopped before the assignment below wipes them.
    StopEffects();
    // A looping sound left behind would play on after its point is gone.
    StopBattleSound(soundHandle);
    *this = S_SPAWN_POINT{};
    levelTimer.Start(0.0f);
}

void S_SPAWN_POINT::StopEffects() {
    for (Effect::EffectHandle*& effect : effects) StopBattleEffect(&effect, true);
}

// The level comes first because its change flag lasts one update and is what lets UpdateEffects
// switch the effects of an active point.
void S_SPAWN_POINT::Update(float seconds) {
    levelTimer.Advance(seconds);
    const bool changed = UpdateLevel();
    UpdateEffects(changed);
    UpdateSound();
    CheckGuardian();
}

// Level 2 is tested first, so it wins where both limits hold. If word 11 were 5 and word 10 were
// 20, a wave due in 3 seconds gives level 2, in 12 level 1, in 30 level 0. No wave due, -1, also
// gives 0.
bool S_SPAWN_POINT::UpdateLevel() {
    const float t = GetNextWaveTime();
    std::int32_t next = 0;
    if (t >= 0.0f && t < static_cast<float>(WaveWord(3, 11)))
        next = 2;
    else if (t >= 0.0f && t < static_cast<float>(WaveWord(3, 10)))
        next = 1;
    if (next == level) return false;
    previousLevel = level;
    level = next;
    levelTimer.Start(0.0f);
    return true;
}

void S_SPAWN_POINT::UpdateEffects(bool levelChanged) {
    if (!ShowsCues()) return;
    IActionEffects* manager = GetActionEffects();
    const std::int32_t nearFrom = WaveWord(1, 12), nearTo = WaveWord(1, 13);
    float distance = 0.0f;
    if (manager != nullptr && PointCameraDistance(position, &distance) && distance < static_cast<float>(nearTo)) {
        const float low = static_cast<float>(WaveWord(1, 14)) / 100.0f;
        const float high = static_cast<float>(WaveWord(1, 15)) / 100.0f;
        float fade = high;
        if (!TestBattleSettingFlags(kPlainEffectsSetting) && nearFrom != nearTo) {
            float t = (distance - static_cast<float>(nearFrom)) / static_cast<float>(nearTo - nearFrom);
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            // With limits 1000 and 3000, distance 1500 gives t 0.25; words 20 and 100 make low 0.2
            // and high 1.0, so the fade is 0.4.
            fade = low + (high - low) * t;
        }
        for (Effect::EffectHandle* effect : effects) {
            if (effect != nullptr) manager->SetFadeParameter(effect, fade);
        }
    }
    Vector4 raised = position;
    raised.y += static_cast<float>(WaveWord(1, 11));
    if (state == 1) {
        if (!levelChanged || level < 0 || level > 2) return;
        const bool wanted[2] = {level <= 1, level == 2};
        const std::int32_t ids[2] = {kPointEffectNear, kPointEffectSoon};
        for (std::uint32_t i = 0; i < 2; ++i) {
            // An empty slot is required, so going from level 0 to 1 keeps the effect already
            // playing instead of starting another.
            if (wanted[i] && effects[i] == nullptr) effects[i] = PlayBattleEffect(ids[i], raised);
            if (!wanted[i]) StopBattleEffect(&effects[i], false);
        }
        return;
    }
    const bool wasPlaying = effects[0] != nullptr || effects[1] != nullptr;
    StopEffects();
    // The closing effect only follows effects that were showing.
    if (wasPlaying) (void)PlayBattleEffect(level < 2 ? kPointClosingNear : kPointClosingSoon, raised);
}

void S_SPAWN_POINT::UpdateSound() {
    if (!ShowsCues()) return;
    if (state == 1) {
        if (soundHandle != 0) return;
        (void)PlayBattleSound(kPointOpenSound, &position, nullptr);
        (void)PlayBattleSound(kPointLoopSound, &position, &soundHandle);
        return;
    }
    StopBattleSound(soundHandle);
    soundHandle = 0;
}

// Brings a living guardian back to the point's front when it strays. Distance is measured on the
// ground plane and compared squared; a parameter word of 12 gives a reach of 1200. The warp effect
// is played before the move, so it appears at the place the guardian leaves.
void S_SPAWN_POINT::CheckGuardian() {
    CBattle* world = CBattle::GetInstance();
    if (state != 1 || kind == -1 || world == nullptr) return;
    CArmy* guardian = world->GetArmyOrNull(guardianSlot);
    if (guardian == nullptr || !guardian->IsAlive()) return;
    const float dx = guardian->GetPosition().x - position.x;
    const float dz = guardian->GetPosition().z - position.z;
    const float reach = static_cast<float>(WaveWord(1, 10)) * 100.0f;
    if (dx * dx + dz * dz < reach * reach) return;
    (void)PlayBattleEffect(kGuardianWarpEffect, guardian->GetPosition());
    MoveUnitTo(guardianSlot, GetFrontPoint(), direction);
}

// Resets first, so a bad anchor index leaves a blank point. The anchor's y is a height above the
// terrain: terrain 120 and y 30 give 150. Area 160 stands for none.
bool S_SPAWN_POINT::Setup(std::int32_t anchorIndex, std::int32_t kindValue, const Vector4& anchor, std::int32_t angleDegrees,
                          std::int32_t valueWord) {
    Reset();
    if (anchorIndex < 0 || anchorIndex > 63) return false;
    index = anchorIndex;
    kind = kindValue;
    const float terrain = GetBattleServices().GetTerrainHeight(anchor.x, anchor.z);
    position = {anchor.x, terrain + anchor.y, anchor.z, 1.0f};
    direction = AnchorAngleToRadians(angleDegrees);
    const CBattle* world = CBattle::GetInstance();
    area = world != nullptr ? world->GetAreaIndexAtXZ(position, true) : 160;
    value = valueWord;
    return true;
}

// Acts only on a real change, so setting state 1 twice does not ask for a second guardian. Leaving
// state 1 forgets the guardian slot; 536 is the value for no unit.
void S_SPAWN_POINT::SetState(std::int32_t newState) {
    if (newState == state) return;
    state = newState;
    if (state != 1) guardianSlot = 536;
    // An active point gets its guardian when it has none.
    if (state == 1 && guardianSlot >= 536 && index >= 0) (void)SpawnGuardianUnit(static_cast<std::uint32_t>(index));
    if (state != 2) return;
    // Through RemoveLinkedWave, StopWave writes -1 into the entry being walked. The loop can go on
    // because entries are cleared in place, not shifted, and the wave number is not used again
    // after the lookup.
    for (const std::int32_t wave : linkedWaves) {
        S_SPAWN_WAVE* record = wave >= 0 ? GetSpawnWave(static_cast<std::uint32_t>(wave)) : nullptr;
        if (record == nullptr || !record->IsRunning()) continue;
        record->StopWave();
        record->UpdateWaveFinished();
    }
}

// Takes the first free entry, marked -1. It does not look for the wave first, so adding it twice
// uses two entries, while RemoveLinkedWave clears one per call.
bool S_SPAWN_POINT::AddLinkedWave(std::int32_t wave) {
    for (std::int32_t& link : linkedWaves) {
        if (link != -1) continue;
        link = wave;
        return true;
    }
    return false;
}

bool S_SPAWN_POINT::RemoveLinkedWave(std::int32_t wave) {
    for (std::int32_t& link : linkedWaves) {
        if (link != wave) continue;
        link = -1;
        return true;
    }
    return false;
}

Vector4 S_SPAWN_POINT::GetFrontPoint() const {
    return {position.x - 400.0f * std::sin(direction), position.y, position.z - 400.0f * std::cos(direction), position.w};
}

// Returns 0 once a linked wave is spawning, else the shortest wait, else -1. Waits of 12 and 7
// give 7; a wait already below 0 is passed over.
float S_SPAWN_POINT::GetNextWaveTime() const {
    float best = -1.0f;
    for (const std::int32_t wave : linkedWaves) {
        const S_SPAWN_WAVE* record = wave >= 0 ? GetSpawnWave(static_cast<std::uint32_t>(wave)) : nullptr;
        if (record == nullptr) continue;
        if ((record->flags & S_SPAWN_WAVE::kSpawning) != 0) return 0.0f;
        const float left = record->GetWaveTimeLeft();
        if ((record->flags & S_SPAWN_WAVE::kWaiting) != 0 && left >= 0.0f && (best < 0.0f || left < best)) best = left;
    }
    return best;
}

// --- waves ---

void S_SPAWN_WAVE::ResetWave(std::int32_t waveIndex) {
    index = waveIndex;
    flags = 0;
    delay = 0;
    startWord1 = -1;
    startWord2 = 1;
    placed = defeated = 0;
    delayTimer.Stop();
    pauseTimer.Stop();
    runs = 0;
    released = 0;
    repeatMarked = 0;
    formationWords[0] = formationWords[1] = 0;
    orderKey = CUnitKey{};
    for (auto& list : areaLists)
        for (std::uint32_t& area : list) area = 160;
    orderPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    holdOrder = persistentOrder = 0;
    listCount = 0;
    for (std::int32_t& total : monsterTotals) total = 0;
}

S_SPAWN_POINT* S_SPAWN_WAVE::GetWaveSpawnPoint() const {
    const S_WAVE_RECORD* record = WaveRecord(index);
    return record != nullptr && record->spawnPoint >= 0 ? ::GetSpawnPoint(static_cast<std::uint32_t>(record->spawnPoint)) : nullptr;
}

// Builds the items of one run and, beside them, the monster totals GetWaveProgress divides by.
// Totals go by the entry's own key and file count, so a placeholder entry adds items but nothing
// to the totals.
void S_SPAWN_WAVE::BuildLists() {
    listCount = 0;
    for (std::int32_t& total : monsterTotals) total = 0;
    const S_WAVE_RECORD* record = WaveRecord(index);
    if (record == nullptr) return;
    for (const S_GROUP_ENTRY& entry : record->entries) {
        if (!IsWaveKeyValid(entry.key)) continue;
        BuildGroupSpawnList(entry);
        const std::int16_t id = static_cast<std::int16_t>(entry.key.id);
        if ((entry.key.kind == CUnitKey::kAllyMonster || entry.key.kind == CUnitKey::kEnemyMonster) && id >= 0 && id < 200)
            monsterTotals[id] += entry.count;
    }
}

// Spreads the marks at random yet uses them up. With count 5 and 2 marks, an item has a 40 percent
// chance, then 20 once one mark is gone; if both are open at i = 3, two items are left for two
// marks and both are forced. A placeholder that does not resolve uses its turn without adding an
// item.
void S_SPAWN_WAVE::BuildGroupSpawnList(const S_GROUP_ENTRY& entry) {
    std::int32_t marks = entry.markedCount;
    for (std::int32_t i = 0; i < entry.count && listCount < kItems; ++i) {
        SSpawnItem& item = list[listCount];
        item.key = entry.key;
        // A generic unit code becomes a monster per item.
        if (item.key.kind == CUnitKey::kPlaceholder && !ResolvePlaceholderKey(&item.key)) continue;
        item.value = entry.value;
        item.groupMarker = 0;
        bool marked = false;
        if (marks > 0) marked = entry.count - i == marks || RandomChance(marks * 100 / entry.count);
        if (marked) --marks;
        // PlaceWaveUnits reads bit 0 as special and bit 1 as leave to join a formation.
        item.flags = static_cast<std::uint8_t>((marked ? 1u : 0u) | (entry.flag != 0 ? 2u : 0u));
        ++listCount;
    }
}

// Returns false when the wave cannot start: bad index, no record or point, or a point in state 0.
// With a point in state 2 it returns true, but the wave is marked stopped and finished and
// releases nothing.
bool S_SPAWN_WAVE::StartWave(const SStartRequest& request) {
    const S_WAVE_RECORD* record = WaveRecord(index);
    if (index < 0 || index > 63 || record == nullptr || record->spawnPoint < 0 || record->spawnPoint > 63) return false;
    S_SPAWN_POINT* point = GetWaveSpawnPoint();
    if (point == nullptr || point->kind == -1 || point->state == 0) return false;
    if (point->state == 2) {
        flags |= kStopped | kFinished;
        return true;
    }
    // Must read bit 0 before it is set below, as it tells a repeated start from the first.
    repeatMarked = (flags & 1) != 0 ? 1 : 0;
    delay = request.delay;
    startWord1 = request.word1;
    startWord2 = request.word2;
    formationWords[0] = WaveWord(1, 16);
    formationWords[1] = WaveWord(1, 17);
    flags |= 1;
    (void)point->AddLinkedWave(index);
    released = 0;
    BuildLists();
    (void)RandomInt(static_cast<std::int32_t>(listCount)); // the special monster's place in the list
    // The link to the point is made by now, which matters because SpawnStep may end in StopWave,
    // and that removes it. With a delay, kWaiting holds until UpdateWave sees the timer elapse.
    if (delay < 1) {
        SpawnStep();
    } else {
        delayTimer.Start(static_cast<float>(delay));
        flags |= kWaiting;
    }
    return true;
}

// Starts another run over the list already built. kSpawning is still set from the run before, so
// SpawnStep will not restart the delay timer; it has to be done here.
void S_SPAWN_WAVE::RestartWave() {
    delayTimer.Start(0.0f);
    formationWords[0] = WaveWord(1, 16);
    formationWords[1] = WaveWord(1, 17);
    released = 0;
    SpawnStep();
}

void S_SPAWN_WAVE::StopWave() {
    if (!IsRunning()) return;
    if (S_SPAWN_POINT* point = GetWaveSpawnPoint()) (void)point->RemoveLinkedWave(index);
    flags = static_cast<std::int16_t>((flags & ~(kWaiting | kSpawning)) | kStopped);
    delayTimer.Stop();
    pauseTimer.Stop();
}

void S_SPAWN_WAVE::AddWaveDefeat() {
    ++defeated;
    UpdateWaveFinished();
}

// Defeats alone do not finish a running wave, since more units may follow. A stopped wave with 6
// placed finishes at the sixth defeat, and one that placed none at the first check.
void S_SPAWN_WAVE::UpdateWaveFinished() {
    if ((flags & kStopped) != 0 && defeated >= placed) flags |= kFinished;
}

float S_SPAWN_WAVE::GetWaveTimeLeft() const {
    if ((flags & kWaiting) != 0) return static_cast<float>(delay) - delayTimer.elapsedSeconds;
    return (flags & kSpawning) != 0 ? 0.0f : -1.0f;
}

// The share of units still to be beaten. While the wave runs, the total is what its lists promise,
// afterwards what was really placed: 20 with 5 defeated gives 0.75. A total of 0 returns early to
// avoid the division.
float S_SPAWN_WAVE::GetWaveProgress() const {
    std::int64_t total = 0;
    const S_SPAWN_POINT* point = GetWaveSpawnPoint();
    if (IsRunning() && point != nullptr && point->state != 2) {
        for (const std::int32_t count : monsterTotals) total += count;
    } else {
        total = placed;
    }
    if (total == 0) return 0.0f;
    const float progress = static_cast<float>(total - defeated) / static_cast<float>(total);
    return progress < 0.0f ? 0.0f : (progress > 1.0f ? 1.0f : progress);
}

// Releases the items now due and sets when the next step comes. An empty or used-up list, or a
// point that is not in state 1, ends the wave instead.
void S_SPAWN_WAVE::SpawnStep() {
    S_SPAWN_POINT* point = GetWaveSpawnPoint();
    const S_WAVE_RECORD* record = WaveRecord(index);
    if (listCount == 0 || released >= listCount || record == nullptr || point == nullptr || point->kind == -1 ||
        point->state != 1) {
        StopWave();
        return;
    }
    // On the first step the timer restarts, so elapsed time counts from the first release and not
    // from the start delay.
    if ((flags & kSpawning) == 0) {
        flags = static_cast<std::int16_t>((flags & ~kWaiting) | kSpawning);
        delayTimer.Start(0.0f);
    }
    // Spreads the list over the duration: 12 seconds and 5 items give p = 3. A single item leaves
    // no gap to divide by.
    const float p = listCount > 1 ? static_cast<float>(record->duration) / static_cast<float>(listCount - 1) : 0.0f;
    // The interval grows by at least half a second, so dense waves release several items per step.
    // From an interval of 0, p = 3 releases one item; p = 0.25 gives 0.5 and releases two, as 0
    // and 0.25 lie below it.
    delayTimer.interval += p > 0.5f ? p : 0.5f;
    // At the full duration everything left goes out, so rounding or a long frame strands nothing;
    // a duration of 0 releases the whole list in the first step.
    const bool all = delayTimer.elapsedSeconds >= static_cast<float>(record->duration);
    const std::uint32_t first = released;
    while (released < listCount && (all || p * static_cast<float>(released) < delayTimer.interval)) ++released;
    S_WAVE_PLACEMENT block;
    block.items = &list[first];
    block.count = released - first;
    block.waveIndex = index;
    placed += PlaceWaveUnits(block);
    if (released < listCount) return;
    ++runs;
    const std::int32_t repeat = record->repeatCount == 0 ? 1 : record->repeatCount;
    if (repeat < 0 || runs < repeat) {
        pauseTimer.Start(static_cast<float>(record->pause));
        // With this timer running, UpdateWave would call SpawnStep during the pause, and the
        // used-up list would stop the wave.
        delayTimer.Stop();
    } else {
        StopWave();
    }
}

void S_SPAWN_WAVE::UpdateWave(float seconds) {
    if (!IsRunning()) return;
    delayTimer.Advance(seconds);
    pauseTimer.Advance(seconds);
    const S_SPAWN_POINT* point = GetWaveSpawnPoint();
    if (point != nullptr && point->state == 2) {
        StopWave();
    } else if (pauseTimer.HasElapsed()) {
        pauseTimer.Stop();
        RestartWave();
    } else if (delayTimer.HasElapsed()) {
        SpawnStep();
    }
}

void QueueSpawnPointArrival(const S_SPAWN_POINT& point, const CUnitKey& key) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr) return;
    S_VESK_CREATE_REQUEST request;
    request.kind = 75;
    request.id = system->m_actors.AllocateActorId(75);
    if (request.id < 0) return;
    request.position = point.position;
    request.position.y += static_cast<float>(WaveWord(1, 11));
    request.rotation = {0.0f, point.direction, 0.0f, 0.0f};
    request.unitKey = key;
    system->m_actors.QueueCreateRequest(request);
}

// Spawns one slice of a wave and returns how many units appeared; crowds made through SpawnMob are
// not in that number. The formation batch is local, so it does not carry over from one slice to
// the next.
std::int32_t PlaceWaveUnits(const S_WAVE_PLACEMENT& block) {
    const S_WAVE_RECORD* record = WaveRecord(block.waveIndex);
    if (static_cast<std::uint32_t>(block.side) > 1 || record == nullptr || block.count == 0 || block.items == nullptr) return 0;
    const std::uint32_t pointIndex = record->spawnPoint >= 0 && record->spawnPoint <= 63 ? static_cast<std::uint32_t>(record->spawnPoint) : 0;
    const S_SPAWN_POINT* point = GetSpawnPoint(pointIndex);
    if (point == nullptr) return 0;
    const float spread = static_cast<float>(record->value4);
    std::int32_t crowds[200] = {};
    std::int32_t placed = 0;
    SFormationBatch formation;
    const auto n = static_cast<float>(block.count);
    for (std::uint32_t i = 0; i < block.count; ++i) {
        const SSpawnItem& item = block.items[i];
        SSpawnRequest request;
        request.side = block.side;
        request.key = item.key;
        request.position = point->position;
        request.facing = point->direction;
        request.waveIndex = block.waveIndex;
        request.spawnPointIndex = record->spawnPoint;
        request.special = item.flags & 1u;
        request.spawnValue = item.value;
        const std::int16_t id = static_cast<std::int16_t>(item.key.id);
        if (item.groupMarker == 1) {
            if ((item.key.kind == CUnitKey::kAllyMonster || item.key.kind == CUnitKey::kEnemyMonster) && id >= 0 && id < 200) ++crowds[id];
            continue;
        }
        if (block.count == 1) {
            const auto s = static_cast<std::int32_t>(spread);
            // The draw is made signed before s is taken off, or a small draw would wrap. For s =
            // 200 a draw of 50 becomes -150.
            request.position.x += static_cast<float>(static_cast<std::int32_t>(RandomRange(0, static_cast<std::uint32_t>(2 * s))) - s);
            request.position.z += static_cast<float>(static_cast<std::int32_t>(RandomRange(0, static_cast<std::uint32_t>(2 * s))) - s);
        } else {
            // Several units stand on a ring between half and the full spread. With 4 units and
            // direction 0 the angles are -90, 0, 90 and 180 degrees; the tests below bring larger
            // sums back into one turn.
            const float radius = spread - RandomFloat(spread * 0.5f);
            float angle = (2.0f * kWavePi / n) * static_cast<float>(i) + (point->direction - kWavePi / 2.0f);
            if (angle > kWavePi) angle -= 2.0f * kWavePi;
            if (angle <= -kWavePi) angle += 2.0f * kWavePi;
            request.position = {point->position.x + radius * std::sin(angle), point->position.y,
                                point->position.z + radius * std::cos(angle), 1.0f};
        }
        const std::uint32_t slot = SpawnUnit(request);
        if (slot >= CBattle::kArmyCount) continue;
        ++placed;
        // A point that shows its cues also shows each unit coming out of it.
        if (point->kind == 0 || point->kind == 1) QueueSpawnPointArrival(*point, item.key);
        // The wave's stored orders reach the units it places later.
        if (const S_SPAWN_WAVE* wave = GetSpawnWave(static_cast<std::uint32_t>(block.waveIndex))) {
            const bool persistent = wave->persistentOrder != 0;
            if (wave->orderKey.kind != CUnitKey::kNone && static_cast<std::int16_t>(wave->orderKey.id) >= 0)
                (void)OrderUnitAttackNearest(slot, wave->orderKey, persistent);
            if (wave->orderPosition.x > 0.0f && wave->orderPosition.z > 0.0f) (void)OrderUnitMove(slot, wave->orderPosition, persistent);
            if (wave->holdOrder != 0) (void)OrderUnitHold(slot, persistent);
            // The wave's areas join the unit's AI lists; a full list drops the rest.
            CAlgManager* ai = CAlgManager::GetInstance();
            CAlgArmy* record = ai != nullptr ? ai->GetArmy(slot) : nullptr;
            for (std::uint32_t list = 0; record != nullptr && list < 2; ++list) {
                for (const std::uint32_t area : wave->areaLists[list]) {
                    if (area == 160) continue;
                    if (list == 0) record->AppendRouteArea(area);
                    else record->AppendSpareRoute(area);
                }
            }
        }
        // Bit 1 comes from the entry's flag. Without it the unit gets flag bit 13 and stays out of
        // the formation batch.
        if ((item.flags & 2u) == 0)
            CBattle::GetInstance()->GetArmy(slot).SetFlags2(1u << 13);
        else if (HasFormation(item.key))
            ApplyFormationStep(&formation, slot);
    }
    for (std::uint32_t id = 0; id < 200; ++id) {
        if (crowds[id] > 0) (void)SpawnMob(point->position, point->direction, id, crowds[id]);
    }
    return placed;
}

S_SPAWN_WAVE* GetSpawnWave(std::uint32_t index) {
    CBattle* world = CBattle::GetInstance();
    return world != nullptr ? world->GetWave(index) : nullptr;
}

S_SPAWN_POINT* GetSpawnPoint(std::uint32_t index) {
    CBattle* world = CBattle::GetInstance();
    return world != nullptr ? world->GetSpawnPointRecord(index) : nullptr;
}

void OnWaveUnitDefeated(std::uint32_t wave) {
    if (S_SPAWN_WAVE* record = GetSpawnWave(wave)) record->AddWaveDefeat();
}

void UpdateAllWaves(float seconds) {
    // Needs a battle: GetSpawnWave gives null without one, and the result is used at once.
    for (std::uint32_t i = 0; i < CBattle::kWaveCount; ++i) GetSpawnWave(i)->UpdateWave(seconds);
}

void UpdateAllSpawnPoints(float seconds) {
    for (std::uint32_t i = 0; i < CBattle::kWaveCount; ++i) GetSpawnPoint(i)->Update(seconds);
}

bool IsAnyWaveRunning() {
    for (std::uint32_t i = 0; i < CBattle::kWaveCount; ++i) {
        const S_SPAWN_WAVE* wave = GetSpawnWave(i);
        if (wave != nullptr && wave->IsRunning()) return true;
    }
    return false;
}

namespace {

struct SSquadRect {
    std::uint32_t xMin, zMin, xMax, zMax;
};

// z drawn before x.
Vector4 RandomSquadPoint(const SSquadRect& r) {
    const auto z = static_cast<float>(RandomRange(r.zMin, r.zMax));
    const auto x = static_cast<float>(RandomRange(r.xMin, r.xMax));
    return {x, 0.0f, z, 1.0f};
}

// Redraws a point over closed ground at most 100 times; the last draw stands.
Vector4 FindSquadGround(Vector4 point, const SSquadRect& r) {
    const IBattleServices& services = GetBattleServices();
    // The ground is tested before each redraw, so a point that is already open is kept and costs
    // no random numbers.
    for (std::int32_t i = 0; i < 100 && services.GetAreaCellValue(point.x, point.z) >= 30000.0f; ++i) point = RandomSquadPoint(r);
    return point;
}

// Puts the leader on the side or corner that lies in the facing direction, using eight 45-degree
// sectors. Angle 0 gives the middle of the zMax side, 90 degrees the middle of the xMax side, 45
// the corner between. The angle must lie within -pi to pi, as ScenarioWordToDirection returns it;
// the sector around half a turn spans both ends of that range.
Vector4 SquadLeaderPoint(const SSquadRect& r, float a) {
    const float midX = static_cast<float>((r.xMin + r.xMax) / 2);
    const float midZ = static_cast<float>((r.zMin + r.zMax) / 2);
    const auto xMin = static_cast<float>(r.xMin), xMax = static_cast<float>(r.xMax);
    const auto zMin = static_cast<float>(r.zMin), zMax = static_cast<float>(r.zMax);
    constexpr float k1 = 0.3926991f, k3 = 1.1780972f, k5 = 1.9634955f, k7 = 2.7488937f;
    if (a >= -k1 && a < k1) return {midX, 0.0f, zMax, 1.0f};
    if (a >= k1 && a < k3) return {xMax, 0.0f, zMax, 1.0f};
    if (a >= k3 && a < k5) return {xMax, 0.0f, midZ, 1.0f};
    if (a >= k5 && a < k7) return {xMax, 0.0f, zMin, 1.0f};
    if (a >= k7 || a < -k7) return {midX, 0.0f, zMin, 1.0f};
    if (a >= -k7 && a < -k5) return {xMin, 0.0f, zMin, 1.0f};
    if (a >= -k5 && a < -k3) return {xMin, 0.0f, midZ, 1.0f};
    return {xMin, 0.0f, zMax, 1.0f};
}

} // namespace

// The wave goes first: a squad's counter is touched only when no wave record is found. Only
// counters 0 and 1 exist, so a higher number is turned away.
void ReleaseSpawnerCounter(std::int32_t wave, std::int32_t squad, std::uint32_t which) {
    CBattle* world = CBattle::GetInstance();
    if (world == nullptr || which > 1) return;
    if (S_SPAWN_WAVE* record = wave >= 0 ? world->GetWave(static_cast<std::uint32_t>(wave)) : nullptr) {
        --record->formationWords[which];
        return;
    }
    if (std::int32_t* counters = squad >= 0 ? world->GetSquadCounters(static_cast<std::uint32_t>(squad)) : nullptr)
        --counters[which];
}

void ReleaseSpawnerCounterB(std::int32_t wave, std::int32_t squad) { ReleaseSpawnerCounter(wave, squad, 1); }

// Places a link record's monster group inside its cell rectangle and returns how many units
// appeared, with crowds and the extra monster left out. One request serves all spawns: side and
// facing stay, while key and position are set again for each unit.
std::int32_t PlaceSquad(std::int32_t squad) {
    CBattle* world = CBattle::GetInstance();
    if (world == nullptr || squad < 0 || squad > 31) return 0;
    const S_LINK_RECORD& record = world->GetScenarioObjects().links[squad];
    if (record.target < 0 || record.target > 31 || static_cast<std::uint32_t>(record.side) > 1) return 0;
    const S_MONSTER_GROUP& group = world->GetScenarioObjects().groups[record.target];
    // Cells are 500 wide and clamped to 0 to 127; the rectangle stays 100 inside its outer cells.
    // Cells 2 to 4 give 1100 to 2400.
    auto cell = [](std::int32_t c) { return static_cast<std::uint32_t>(c < 0 ? 0 : (c > 127 ? 127 : c)); };
    const SSquadRect rect = {cell(record.cellX0) * 500 + 100, cell(record.cellZ0) * 500 + 100, cell(record.cellX1) * 500 + 400,
                             cell(record.cellZ1) * 500 + 400};
    // A group value of 1 makes the whole squad a crowd: counts are summed per monster id and
    // spawned at the centre, and the return value is 0 because crowds are not counted as units.
    if (group.value == 1) {
        std::int32_t crowds[200] = {};
        for (const S_GROUP_ENTRY& entry : group.entries) {
            const std::int16_t id = static_cast<std::int16_t>(entry.key.id);
            if ((entry.key.kind == CUnitKey::kAllyMonster || entry.key.kind == CUnitKey::kEnemyMonster) && id >= 0 && id < 200)
                crowds[id] += entry.count;
        }
        const Vector4 centre = {static_cast<float>((rect.xMin + rect.xMax) / 2), 0.0f, static_cast<float>((rect.zMin + rect.zMax) / 2), 1.0f};
        for (std::uint32_t id = 0; id < 200; ++id) {
            if (crowds[id] > 0) (void)SpawnMob(centre, record.angle, id, crowds[id]);
        }
        return 0;
    }
    // The squad's spawner counters start as a wave's do.
    if (std::int32_t* counters = world->GetSquadCounters(static_cast<std::uint32_t>(squad))) {
        counters[0] = WaveWord(1, 16);
        counters[1] = WaveWord(1, 17);
    }
    SSpawnRequest request;
    request.side = record.side;
    request.facing = record.angle;
    request.squadIndex = record.index;
    std::int32_t count = 0;
    if (IsWaveKeyValid(group.key)) {
        request.key = group.key;
        request.position = FindSquadGround(SquadLeaderPoint(rect, record.angle), rect);
        count = SpawnUnit(request) < CBattle::kArmyCount ? 1 : 0;
    }
    SFormationBatch formation;
    // Cell of the current formation's first member; followers are placed around its centre. Like
    // the formation it is kept across entries, so an unfilled group can go on with the next entry.
    std::uint32_t groupCell[2] = {0, 0};
    for (const S_GROUP_ENTRY& entry : group.entries) {
        if (!IsWaveKeyValid(entry.key)) continue;
        std::int32_t given = 0;
        // Placeholders of one entry resolve once per formation: the batch key.
        bool batchHeld = false;
        CUnitKey batchKey;
        for (std::int32_t k = 0; k < entry.count; ++k) {
            CUnitKey key = entry.key;
            if (key.kind == CUnitKey::kPlaceholder) {
                if (batchHeld) {
                    key = batchKey;
                } else {
                    if (!ResolvePlaceholderKey(&key)) continue;
                    if (key.kind == CUnitKey::kEnemyMonster && HasFormation(key)) {
                        batchKey = key;
                        batchHeld = true;
                    }
                }
            }
            request.key = key;
            request.position = FindSquadGround(RandomSquadPoint(rect), rect);
            // m is how many special units are still owed. With count 4 and markedCount 1 a turn
            // has a 25 percent chance, and at k = 3 one unit is left for one owed, so it is
            // forced.
            const std::int32_t m = entry.markedCount - given;
            bool special = false;
            if (entry.count - k <= m)
                special = true;
            else if (m > 0)
                special = RandomChance(entry.markedCount * 100 / entry.count);
            request.special = special ? 1 : 0;
            request.spawnValue = entry.value;
            const std::uint32_t slot = SpawnUnit(request);
            if (slot >= CBattle::kArmyCount) continue;
            ++count;
            // Raised only after the spawn succeeded, so a failed special passes its place to a
            // later unit.
            if (special) ++given;
            CArmy& unit = world->GetArmy(slot);
            const std::int32_t size = key.kind == CUnitKey::kEnemyMonster ? GetFormationSize(key) : 0;
            if (entry.flag == 0) {
                unit.SetFlags2(1u << 13);
            } else if (size > 0 && formation.group != nullptr && formation.members < size) {
                // A follower first comes to its group's cell, then takes its place.
                const float cx = static_cast<float>(groupCell[0] * 500 + 250), cz = static_cast<float>(groupCell[1] * 500 + 250);
                Vector4 at = {cx, unit.GetPosition().y, cz, 1.0f};
                const IBattleServices& services = GetBattleServices();
                // Cell 3 has its centre at 1750, so x falls between 1501 and 1999. The loop ends
                // at open ground or after 100 tries, with the last draw kept.
                for (std::int32_t tries = 0; tries < 100; ++tries) {
                    at.x = cx + RandomFloatRange(-249.0f, 249.0f);
                    at.z = cz + RandomFloatRange(-249.0f, 249.0f);
                    if (services.GetAreaCellValue(at.x, at.z) < 30000.0f) break;
                }
                unit.ApplyMove(at);
                (void)JoinFormationGroup(*formation.group, slot);
                // A full group releases the batch key, so the next placeholder is resolved anew
                // and can found another group.
                if (++formation.members >= size) batchHeld = false;
            } else if (size > 0) {
                formation.group = AssignFormationGroup(slot);
                if (formation.group != nullptr) {
                    formation.members = 1;
                    // Negative coordinates are raised to 0, because converting them to unsigned is
                    // undefined. An x of 1740 gives cell 3.
                    groupCell[0] = static_cast<std::uint32_t>(request.position.x < 0.0f ? 0.0f : request.position.x) / 500u;
                    groupCell[1] = static_cast<std::uint32_t>(request.position.z < 0.0f ? 0.0f : request.position.z) / 500u;
                }
            }
        }
    }
    // A flagged squad may bring one special monster more, uncounted, from the scenario.
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const CAllBtlSnFixData* scenarios = CAllBtlSnFixData::GetInstance();
    const CBtlSnFixData* scenario = env != nullptr && scenarios != nullptr && env->GetScenarioId() >= 0 && env->GetScenarioId() < 500
                                        ? scenarios->GetById(env->GetScenarioId())
                                        : nullptr;
    if (count >= 1 && record.flag != 0 && scenario != nullptr && scenario->id >= 0 && scenario->id < 500) {
        const std::int32_t extra = scenario->RollSpecialMonster(SumPartyBonus(99));
        if (extra >= 0 && extra < 200) {
            request.key = CUnitKey::Make(static_cast<std::uint16_t>(extra), CUnitKey::kEnemyMonster);
            request.position = FindSquadGround(RandomSquadPoint(rect), rect);
            // Index -1 leaves the extra monster outside the squad, and its spawn does not raise
            // the count.
            request.squadIndex = -1;
            request.special = 0;
            request.spawnValue = -1;
            (void)SpawnUnit(request);
        }
    }
    return count;
}
