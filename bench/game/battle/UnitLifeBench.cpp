// The battle units' step, the whole world step and the damage of a hit. CArmy::Update over all 536 slots
// (316 of them with actors) against the floor: a loop over 536 plain records copying
// three resource histories and testing 11 timers. ApplyDamage with the attacker's bonus
// runs against the floor: the bare physical formula with its spread. Goals: 0.5 ms a
// step for the units, 1 us a hit.
#include "../../SideBySide.h"

#include "engine/core/System.h"
#include "game/battle/AbstractAttacks.h"
#include "game/battle/AlgArmy.h"
#include "game/battle/ArmyUnitSorter.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleStepProfile.h"
#include "game/battle/DamageCalc.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/RegularCall.h"
#include "game/battle/BattleUnitSimulation.h"
#include "game/battle/FieldGrid.h"
#include "game/battle/FieldQueries.h"
#include "game/battle/UnitTypes.h"
#include "game/data/AlgoFixData.h"
#include "game/data/MonsterFixData.h"
#include "tools/fixtures/StoredRecords.h"
#include "tools/fixtures/AlgbTrees.h"
#include "tools/fixtures/AlgbWriter.h"
#include "game/data/BonusValues.h"
#include "source/system/RealTimeUpdater.h"
#include "tools/fixtures/ConditionTables.h"
#include "source/system/FrameStep.h"
#include "source/system/Random.h"
#include "platform/Clock.h"
#include "platform/Memory.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kBenchUnits = 536;
constexpr std::uint32_t kBenchActors = 316;
constexpr std::size_t kBenchHeap = 16u << 20;

class BenchUnitType final : public CBattleUnitType {
public:
    explicit BenchUnitType(const CUnitKey& key) {
        m_key = key;
        ResetList();
    }
    // The conditions' personal record.
    std::uint32_t GetPersonalId() const override { return 0; }
    CHitPointRange GetMaxHp() const override { return CHitPointRange(5000.0f, 0.0f, 999999.0f); }
    const CBonusValues* GetBonusValues(std::uint32_t) const override { return &bonuses; }
    std::int32_t GetStatA() const override { return 900; }
    std::int32_t GetStatB() const override { return 300; }
    CBonusValues bonuses;
};

// A battle world of 536 placed units on an open field, with its managers.
struct BenchBattle {
    void* heap = nullptr;
    CBattleEnv env;
    std::unique_ptr<CBattle> world;
    std::unique_ptr<CAlgManager> ai = std::make_unique<CAlgManager>();
    std::unique_ptr<CArmyConditionMgr> conditions = std::make_unique<CArmyConditionMgr>();
    std::unique_ptr<BenchUnitType> type;
    bool ok = false;

    static constexpr std::uint64_t kSystemBlock = 8 << 20;
    void* systemBlock = nullptr;
    fzgl::CDX11System* system = nullptr;

    BenchBattle() {
        // The engine system gives the managers their locks.
        static const fzgl::S_SYSTEM_CREATE_PARAM kNoFileSystem = {{0, 0, 0, 0, 0, 0}, nullptr};
        systemBlock = plat::AllocateProcessBlock(kSystemBlock);
        if (systemBlock == nullptr) return;
        system = fzgl::CreateSystemInBlock(systemBlock, kSystemBlock, &kNoFileSystem);
        if (system == nullptr) return;
        heap = std::aligned_alloc(64, kBenchHeap);
        if (heap == nullptr || !SystemHeap::Instance().Initialize(heap, kBenchHeap)) return;
        CBattleEnv::SetInstance(&env);
        world = std::make_unique<CBattle>();
        CBattle::SetInstance(world.get());
        world->Init();
        CAlgManager::SetInstance(ai.get());
        CArmyConditionMgr::SetInstance(conditions.get());
        SFieldTables field = world->GetFieldTables();
        for (std::uint32_t i = 0; i < field::kCells * field::kCells; ++i) {
            field.cells[i].bytes[0] = field.cells[i].bytes[1] = field.cells[i].bytes[10] = 0;
        }
        field.areas[0].state = 0;
        field.areas[0].kind = 1;
        type = std::make_unique<BenchUnitType>(CUnitKey::Make(20, CUnitKey::kEnemyMonster));
        // The bonus runs of a hit: recovery, conditions and the hit bonuses all roll.
        for (const std::int32_t bonus : {32, 33, 93, 94, 96, 98}) (void)type->bonuses.SetWhole(bonus, 5);
        if (!CUnitTypeManager::GetInstance()->Add(type.get())) return;
        ok = true;
        for (std::uint32_t slot = 0; slot < kBenchUnits; ++slot) {
            CArmy& army = world->GetArmy(slot);
            const Vector4 at = {1000.0f + static_cast<float>(slot % 24) * 2500.0f, 0.0f,
                                1000.0f + static_cast<float>(slot / 24) * 2500.0f, 1.0f};
            ok = ok && army.Place(static_cast<std::int32_t>(slot % 2), at, 0.0f, type->GetKey());
            if (slot < kBenchActors) army.SetActorId(static_cast<std::int32_t>(slot));
            army.GetTimer(7).Start(3600.0f);
        }
    }
    ~BenchBattle() {
        if (world != nullptr) world->Term();
        CBattle::SetInstance(nullptr);
        world.reset();
        CArmyConditionMgr::SetInstance(nullptr);
        CAlgManager::SetInstance(nullptr);
        CBattleEnv::SetInstance(nullptr);
        SystemHeap::Reset();
        std::free(heap);
        if (system != nullptr) (void)fzgl::ReleaseRefLocked(system);
        if (systemBlock != nullptr) plat::FreeProcessBlock(systemBlock, kSystemBlock);
    }
};

// The floor's unit: three resources with two frames of history and 11 timers.
struct FloorUnit {
    std::int32_t hp[3], mp[3], gauge[3];
    float elapsed[11];
    float interval[11];
    bool running[11];
    std::uint32_t flags;
};

// One floor step over the 536 records; true while no timer fell due.
bool StepFloorUnits(FloorUnit* floor) {
    std::uint32_t due = 0;
    for (std::uint32_t i = 0; i < kBenchUnits; ++i) {
        FloorUnit& u = floor[i];
        u.hp[2] = u.hp[1], u.hp[1] = u.hp[0];
        u.mp[2] = u.mp[1], u.mp[1] = u.mp[0];
        u.gauge[2] = u.gauge[1], u.gauge[1] = u.gauge[0];
        for (std::uint32_t t = 0; t < 11; ++t) {
            if (!u.running[t]) continue;
            u.elapsed[t] += 1.0f / 60.0f;
            if (u.interval[t] >= 0.0f && u.elapsed[t] >= u.interval[t]) ++due;
        }
        u.flags ^= due;
    }
    benchmark::DoNotOptimize(floor);
    return due == 0;
}

void BM_ArmyUpdate(benchmark::State& state) {
    BenchBattle battle;
    if (!battle.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    (void)SetFrameStep(1);
    auto floor = std::make_unique<FloorUnit[]>(kBenchUnits);
    for (std::uint32_t i = 0; i < kBenchUnits; ++i) {
        floor[i] = FloorUnit{};
        floor[i].hp[0] = 5000;
        for (std::uint32_t t = 0; t < 11; ++t) floor[i].interval[t] = -1.0f;
        floor[i].running[7] = true;
        floor[i].interval[7] = 3600.0f;
    }
    CBattle& world = *battle.world;
    auto ours = [&world] {
        for (std::uint32_t slot = 0; slot < kBenchUnits; ++slot) world.GetArmy(slot).Update();
        // The work was done when every unit still stands.
        std::uint32_t alive = 0;
        for (std::uint32_t slot = 0; slot < kBenchUnits; ++slot) alive += world.GetArmy(slot).IsAlive() ? 1u : 0u;
        return alive == kBenchUnits;
    };
    auto peer = [&floor] { return StepFloorUnits(floor.get()); };
    benchside::RunPair(state, "floor", static_cast<double>(kBenchUnits), ours, peer);
}
BENCHMARK(BM_ArmyUpdate)->Unit(benchmark::kMicrosecond);

// The regular calls' work: each call counts itself.
std::uint64_t g_benchCallsRun = 0;
void CountBenchCall(std::uint32_t /*argument*/) { ++g_benchCallsRun; }

// 256 crowds of 10 of monster 20 in a band of four columns from x, 950 units apart.
bool SetUpBenchCrowds(CBattle& world, float x) {
    CMonsterData monster{};
    monster.Reset();
    monster.id = 20;
    monster.maxHp = 100;
    CAllMonsterData::Create();
    bool made = fixtures::ReadInto(*CAllMonsterData::GetInstance(), fixtures::WriteRecord(monster));
    for (std::uint32_t c = 0; c < CMob::kCount && made; ++c) {
        const Vector4 at = {x + static_cast<float>(c % 4) * 400.0f, 0.0f, 500.0f + static_cast<float>(c / 4) * 950.0f, 1.0f};
        made = world.GetMob(c)->Setup(at, 0.0f, 20, 10);
    }
    CAllMonsterData::Destroy();
    return made;
}

// The world at the game's capacities around the same 536 units: two player seats, 256
// crowds on a band of the field no unit reaches, 1,024 regular calls, 64 spawn points
// with a waiting wave each, 8 bullet generators (traps and bombardments) and 32 stone
// markers; against the same floor. The row also carries each phase's share of a step
// (microseconds) and the timers registered with the real-time updater.
void BM_BattleUpdate(benchmark::State& state) {
    BenchBattle battle;
    if (!battle.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    // The real-time updater holds the timers the set-up and the steps start and advances
    // them each step, as the frame loop does; it goes before the heap it lives in. The
    // units' own timer, started before it existed, starts again on it.
    struct UpdaterScope {
        UpdaterScope() { (void)CreateRealTimeUpdater(); }
        ~UpdaterScope() { DestroyRealTimeUpdater(); }
    } updaterScope;
    CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance();
    if (updater == nullptr) {
        state.SkipWithError("no real-time updater");
        return;
    }
    updater->SetBattleTimeRuns(true);
    for (std::uint32_t slot = 0; slot < kBenchUnits; ++slot) (void)battle.world->GetArmy(slot).GetTimer(7).Start(3600.0f);
    (void)SetFrameStep(1);
    S_BATTLE_SCENARIO_SETUP setup;
    setup.Reset();
    setup.scenarioId = 1;
    setup.sceneType = 1;
    setup.scenarioWord30 = 1;
    setup.started = 2;
    battle.env.SetScenarioSetupUnchecked(setup);
    CBattle& world = *battle.world;
    CPlayerManager* players = CPlayerManager::GetInstance();
    players->Prepare();
    for (std::uint32_t p = 0; p < 2; ++p) {
        players->SetSideIndex(p, 0);
        players->SetPlayerArmies(p, p * 2, CBattle::kArmyCount);
    }
    for (std::uint32_t g = 0; g < CBulletGenerator::kCount; ++g) {
        const Vector4 at = {4000.0f + 6000.0f * static_cast<float>(g), 0.0f, 30000.0f, 1.0f};
        (void)world.GetBulletGenerator(g)->Setup(static_cast<std::int32_t>(g % 2), at, 0.0f);
    }
    for (std::uint32_t m = 0; m < CStoneMarker::kCount; ++m)
        (void)world.GetStoneMarker(m)->Place(static_cast<std::int32_t>(m), {2000.0f * static_cast<float>(m), 0.0f, 5000.0f, 1.0f}, 0.0f, 0);
    // Columns 124..127 are area 1, without a route to the units' area 0.
    SFieldTables field = world.GetFieldTables();
    for (std::uint32_t column = 124; column < field::kCells; ++column) {
        for (std::uint32_t row = 0; row < field::kCells; ++row) {
            SFieldCell& cell = field.cells[FieldRecordIndex(column, row)];
            cell.bytes[0] = cell.bytes[1] = 1;
        }
    }
    field.areas[1].state = 0;
    field.areas[1].kind = 2;
    bool made = SetUpBenchCrowds(world, 62100.0f);
    // The calls fill the manager's ring, beside any the world posted itself.
    g_benchCallsRun = 0;
    const CRegularCallManager* calls = CRegularCallManager::GetInstance();
    std::uint32_t posted = 0;
    while (made && calls != nullptr && calls->GetCount() < CRegularCallManager::kCapacity) {
        made = world.PostRegularCall(&CountBenchCall, posted) != CRegularCallManager::kNoId;
        ++posted;
    }
    made = made && calls != nullptr;
    // Every spawn point holds a wave that waits far beyond the run.
    for (std::uint32_t i = 0; i < CBattle::kWaveCount && made; ++i) {
        S_WAVE_RECORD& record = world.GetScenarioObjects().waves[i];
        record.index = static_cast<std::int32_t>(i);
        record.spawnPoint = static_cast<std::int32_t>(i);
        S_SPAWN_POINT* point = world.GetSpawnPointRecord(i);
        const Vector4 anchor = {1500.0f + 900.0f * static_cast<float>(i), 0.0f, 60000.0f, 1.0f};
        made = point->Setup(static_cast<std::int32_t>(i), 2, anchor, 0, 1);
        point->SetState(1);
        S_SPAWN_WAVE::SStartRequest start;
        start.delay = 1000000;
        made = made && world.GetWave(i)->StartWave(start);
    }
    if (!made) {
        state.SkipWithError("crowds, calls or waves not set up");
        return;
    }
    auto floor = std::make_unique<FloorUnit[]>(kBenchUnits);
    for (std::uint32_t i = 0; i < kBenchUnits; ++i) {
        floor[i] = FloorUnit{};
        for (std::uint32_t t = 0; t < 11; ++t) floor[i].interval[t] = -1.0f;
    }
    SBattleStepProfile profile;
    world.SetStepProfile(&profile);
    std::uint32_t frames = world.GetFrameCounter();
    std::uint64_t stamp = 0;
    auto ours = [&world, &frames, updater, &stamp] {
        updater->Update(1.0f / 60.0f, ++stamp);
        world.Update();
        // The step ran whole: its frame count rose, every unit, crowd and wave still
        // stands.
        std::uint32_t standing = 0;
        for (std::uint32_t slot = 0; slot < kBenchUnits; ++slot) standing += world.GetArmy(slot).IsAlive() ? 1u : 0u;
        for (std::uint32_t c = 0; c < CMob::kCount; ++c) standing += world.GetMob(c)->IsActive() ? 1u : 0u;
        for (std::uint32_t w = 0; w < CBattle::kWaveCount; ++w) standing += world.GetWave(w)->IsRunning() ? 1u : 0u;
        return world.GetFrameCounter() == ++frames && standing == kBenchUnits + CMob::kCount + CBattle::kWaveCount;
    };
    auto peer = [&floor] { return StepFloorUnits(floor.get()); };
    benchside::RunPair(state, "floor", 1.0, ours, peer);
    world.SetStepProfile(nullptr);
    if (state.error_occurred()) return;
    // A call is due every tenth step.
    if (profile.steps >= 10 && g_benchCallsRun < posted) {
        state.SkipWithError("the regular calls did not run");
        return;
    }
    const double perStep = 1e6 / static_cast<double>(plat::QueryCounterFrequency()) / static_cast<double>(profile.steps > 0 ? profile.steps : 1);
    for (std::uint32_t phase = 0; phase < SBattleStepProfile::kPhases; ++phase)
        state.counters[std::string("us_") + SBattleStepProfile::PhaseName(phase)] = static_cast<double>(profile.ticks[phase]) * perStep;
    state.counters["timers"] = updater->GetCount();
    state.counters["calls"] = static_cast<double>(calls->GetCount());
}
BENCHMARK(BM_BattleUpdate)->Unit(benchmark::kMicrosecond);

// The scenario's units a set-up starts with: 64 placement records (those of slots 4..9
// are never placed) and 32 squads of a leader and four members, on the open field.
constexpr std::uint32_t kSetupPlaced = 58 + 32 * 5;

void FillSetupScenario(CBattle& world, const CUnitKey& key) {
    world.Init();
    SFieldTables field = world.GetFieldTables();
    for (std::uint32_t i = 0; i < field::kCells * field::kCells; ++i) field.cells[i].bytes[0] = field.cells[i].bytes[1] = field.cells[i].bytes[10] = 0;
    field.areas[0].state = 0;
    field.areas[0].kind = 1;
    S_SCENARIO_OBJECTS& objects = world.GetScenarioObjects();
    for (std::uint32_t i = 0; i < 64; ++i) {
        S_PLACEMENT_RECORD& record = objects.placements[i];
        record.unitSlot = i;
        record.key = key;
        record.side = static_cast<std::int32_t>(i % 2);
        record.position = {1000.0f + static_cast<float>(i % 8) * 3000.0f, 0.0f, 1000.0f + static_cast<float>(i / 8) * 3000.0f, 1.0f};
        record.valueA = -1;
    }
    for (std::uint32_t q = 0; q < 32; ++q) {
        S_MONSTER_GROUP& group = objects.groups[q];
        group.index = static_cast<std::int32_t>(q);
        group.key = key;
        group.entries[0].key = key;
        group.entries[0].count = 4;
        S_LINK_RECORD& link = objects.links[q];
        link.index = static_cast<std::int32_t>(q);
        link.target = static_cast<std::int32_t>(q);
        link.side = 1;
        link.cellX0 = static_cast<std::int32_t>(q % 8) * 12 + 30;
        link.cellZ0 = static_cast<std::int32_t>(q / 8) * 12 + 60;
        link.cellX1 = link.cellX0 + 3;
        link.cellZ1 = link.cellZ0 + 3;
    }
}

std::uint32_t CountActiveUnits(const CBattle& world) {
    std::uint32_t active = 0;
    for (std::uint32_t slot = 0; slot < CBattle::kArmyCount; ++slot) active += world.GetArmyOrNull(slot)->IsActive() ? 1u : 0u;
    return active;
}

// The set-up against the same units placed one by one with CArmy::Place (the floor: no
// sides, lists, spawn points, respawn points, squads' ground search or unit grid). The
// scene runs it on the background-read thread; here it runs on the benchmark's own.
void BM_BattleSetup(benchmark::State& state) {
    BenchBattle battle;
    if (!battle.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    S_BATTLE_SCENARIO_SETUP setup;
    setup.Reset();
    setup.scenarioId = 1;
    setup.sceneType = 1;
    setup.started = 1;
    battle.env.SetScenarioSetupUnchecked(setup);
    CBattle& world = *battle.world;
    const CUnitKey key = battle.type->GetKey();
    SetRandomState(7);
    benchside::PairTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        FillSetupScenario(world, key);
        state.ResumeTiming();
        const auto t0 = benchside::Clock::now();
        world.Setup();
        const auto t1 = benchside::Clock::now();
        if (CountActiveUnits(world) != kSetupPlaced) {
            state.SkipWithError("our side failed");
            break;
        }
        state.PauseTiming();
        FillSetupScenario(world, key);
        state.ResumeTiming();
        const auto t2 = benchside::Clock::now();
        for (std::uint32_t i = 0; i < kSetupPlaced; ++i) {
            const S_PLACEMENT_RECORD& record = world.GetScenarioObjects().placements[i % 64];
            (void)world.GetArmy(i).Place(record.side, record.position, record.direction, record.key);
        }
        const auto t3 = benchside::Clock::now();
        if (CountActiveUnits(world) != kSetupPlaced) {
            state.SkipWithError("the peer failed");
            break;
        }
        times.ours += benchside::Seconds(t0, t1);
        times.peer += benchside::Seconds(t2, t3);
    }
    benchside::ReportPair(state, times, "place", 1.0);
    if (!state.error_occurred()) state.counters["setup_ms"] = times.ours * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BattleSetup)->Unit(benchmark::kMicrosecond);

void BM_ApplyDamage(benchmark::State& state) {
    BenchBattle battle;
    if (!battle.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    constexpr std::int32_t kHits = 256;
    CArmy& attacker = battle.world->GetArmy(0);
    CArmy& target = battle.world->GetArmy(1);
    SetRandomState(99);
    std::int64_t oursRemoved = 0;
    std::int64_t floorRemoved = 0;
    std::int32_t floorHp = 0;
    auto ours = [&] {
        (void)target.SetHp(target.GetMaxHp());
        std::int64_t removed = 0;
        for (std::int32_t i = 0; i < kHits; ++i) {
            SDamageHit hit;
            hit.power = 100;
            hit.recovery = 10;
            hit.critical = (i & 7) == 0;
            hit.firstCritical = hit.critical;
            removed += ApplyDamage(&attacker, &target, hit, nullptr);
            if (target.GetHp() < 100) (void)target.SetHp(target.GetMaxHp());
        }
        oursRemoved += removed;
        return removed > 0;
    };
    auto peer = [&] {
        floorHp = 5000;
        std::int64_t removed = 0;
        for (std::int32_t i = 0; i < kHits; ++i) {
            std::int32_t d = (900 / 2 - 300 / 4) * 100 / 100;
            const std::int32_t v = d / 16 + 1;
            d = d - v + static_cast<std::int32_t>(RandomInt(2 * v + 1));
            const std::int32_t before = floorHp;
            floorHp = floorHp - d < 0 ? 0 : floorHp - d;
            removed += before - floorHp;
            if (floorHp < 100) floorHp = 5000;
        }
        floorRemoved += removed;
        return removed > 0;
    };
    benchside::RunPair(state, "floor", static_cast<double>(kHits), ours, peer);
    benchmark::DoNotOptimize(oursRemoved);
    benchmark::DoNotOptimize(floorRemoved);
}
BENCHMARK(BM_ApplyDamage)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// A plain node of the conditions' floor: the same clock arithmetic and adds.
struct FloorConditionNode {
    float start;
    float seconds;
    float interval;
    std::uint16_t ticks;
    std::uint16_t owner;
    std::int8_t kind;
    std::int16_t values[8];
};

// The unit conditions of a battle under load: 600 nodes (pool 3 full) on 536 units,
// stat raises, percent raises, recovery ticks and dormant nodes of a shared type,
// against a loop over 600 plain nodes doing the same expiry, tick and total sums.
// Goal: 0.2 ms a frame.
void BM_ConditionUpdate(benchmark::State& state) {
    BenchBattle battle;
    if (!battle.ok || !CreateRealTimeUpdater()) {
        state.SkipWithError("set-up failed");
        return;
    }
    battle.env.SetScenarioSetupWord(1);
    CRealTimeUpdater::GetInstance()->SetBattleTimeRuns(true);
    battle.conditions->Init();
    CConditionData raise = conditiontables::Condition(10, 20, 12);
    CConditionData percent = conditiontables::Condition(11, 21, 13);
    CConditionData regen = conditiontables::Condition(12, 22, 8);
    regen.word3 = 30;
    CConditionData weak = conditiontables::Condition(13, 23, 12);
    CConditionData strong = conditiontables::Condition(14, 23, 12);
    strong.priority = 3;
    for (CConditionData* r : {&raise, &percent, &weak, &strong})
        for (std::uint32_t k : {0u, 1u, 2u, 3u, 4u, 7u, 8u, 9u}) r->params[k] = static_cast<std::uint16_t>(k + 1);
    regen.params[0] = 1;
    bool ok = conditiontables::Load({raise, percent, regen, weak, strong},
                                    {conditiontables::Type(20), conditiontables::Type(21), conditiontables::Type(22),
                                     conditiontables::Type(23)});
    auto floor = std::make_unique<FloorConditionNode[]>(600);
    std::uint32_t nodes = 0;
    for (std::uint32_t slot = 0; slot < kBenchUnits && ok; ++slot) {
        // Slots 0..31 also hold a weak and a strong node of type 23, the weak one dormant.
        const std::int32_t ids[3] = {10 + static_cast<std::int32_t>(slot % 3), slot < 32 ? 13 : -1, slot < 32 ? 14 : -1};
        for (std::int32_t id : ids) {
            if (id < 0 || nodes == 600) continue;
            ConditionRequest request;
            request.conditionId = id;
            ok = battle.conditions->AddCondition(&battle.world->GetArmy(slot), request, nullptr, nullptr);
            floor[nodes++] = {0.0f, 3.4e38f, id == 12 ? 0.5f : 0.0f, 0, static_cast<std::uint16_t>(slot),
                              static_cast<std::int8_t>(id == 12 ? 8 : 12), {1, 2, 3, 4, 5, 8, 9, 10}};
        }
    }
    if (!ok || nodes != 600 || battle.conditions->CountFreeNodes(3) != 0) {
        state.SkipWithError("the 600 nodes were not made");
    } else {
        std::uint64_t stamp = 0;
        float clock = 0.0f;
        auto totals = std::make_unique<std::int16_t[]>(kBenchUnits * 9);
        auto hp = std::make_unique<std::int32_t[]>(kBenchUnits);
        CBattle& world = *battle.world;
        CArmyConditionMgr& conditions = *battle.conditions;
        auto ours = [&] {
            CRealTimeUpdater::GetInstance()->Update(1.0f / 60.0f, ++stamp);
            for (std::uint32_t slot = 0; slot < kBenchUnits; ++slot) {
                CArmy& unit = world.GetArmy(slot);
                unit.ClearConditionTotals();
                conditions.UpdateUnit(&unit);
            }
            // Every unit carries its raise: the totals were added this frame.
            return world.GetArmy(0).GetConditionTotal(0) != 0 && world.GetArmy(535).GetConditionTotal(7) != 0;
        };
        auto peer = [&] {
            clock += 1.0f / 60.0f;
            for (std::uint32_t i = 0; i < kBenchUnits * 9; ++i) totals[i] = 0;
            for (std::uint32_t n = 0; n < 600; ++n) {
                FloorConditionNode& node = floor[n];
                if (node.seconds - (clock - node.start) <= 0.0f) continue;
                if (node.kind == 8) {
                    if (node.interval > 1.1920929e-05f && float(node.ticks) < (clock - node.start) / node.interval - 1.0f) {
                        ++node.ticks;
                        ++hp[node.owner];
                    }
                    continue;
                }
                for (std::uint32_t k = 0; k < 8; ++k) {
                    std::int16_t& total = totals[node.owner * 9 + k];
                    const std::int32_t sum = total + node.values[k];
                    total = static_cast<std::int16_t>(sum > 32767 ? 32767 : sum);
                }
            }
            benchmark::DoNotOptimize(totals.get());
            return totals[0] != 0;
        };
        benchside::RunPair(state, "plain_node_loop", 600.0, ours, peer);
    }
    battle.conditions->Term();
    conditiontables::Unload();
    DestroyRealTimeUpdater();
}
BENCHMARK(BM_ConditionUpdate)->Unit(benchmark::kMicrosecond);

// 600 applications into pool 3 in one frame and the removals that empty it again.
// Goal: 0.5 ms for the adds.
void BM_ConditionAdds(benchmark::State& state) {
    BenchBattle battle;
    if (!battle.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    battle.env.SetScenarioSetupWord(1);
    if (!conditiontables::Load({conditiontables::Condition(10, 20, 12), conditiontables::Condition(11, 21, 12)},
                               {conditiontables::Type(20), conditiontables::Type(21)})) {
        state.SkipWithError("tables refused");
        return;
    }
    CArmyConditionMgr& conditions = *battle.conditions;
    double addSeconds = 0.0;
    std::uint64_t rounds = 0;
    for (auto _ : state) {
        const auto from = benchside::Clock::now();
        std::uint32_t added = 0;
        for (std::uint32_t n = 0; n < 600; ++n) {
            ConditionRequest request;
            request.conditionId = n < kBenchUnits ? 10 : 11;
            added += conditions.AddCondition(&battle.world->GetArmy(n % kBenchUnits), request, nullptr, nullptr) ? 1 : 0;
        }
        addSeconds += benchside::Seconds(from, benchside::Clock::now());
        ++rounds;
        if (added != 600) {
            state.SkipWithError("an add was refused");
            break;
        }
        for (std::uint32_t slot = 0; slot < kBenchUnits; ++slot) conditions.RemoveAllOfUnit(&battle.world->GetArmy(slot));
    }
    state.counters["adds_us"] = rounds != 0 ? addSeconds / double(rounds) * 1e6 : 0.0;
    benchside::AddMachineCounters(state);
    conditiontables::Unload();
}
BENCHMARK(BM_ConditionAdds)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// The AI worker's simulation of units without actors: 220 of the 536 units (the 316
// others have actors) with a half-second attack timer, a record to draw and a walk
// towards the field's centre, and 256 crowds of 8, against a plain loop over as many
// points doing the same timer counts and the same steps (sine, cosine, field clamp,
// cell lookup). Goal: 1 ms a step on one thread.
class SimBenchUnitType final : public CBattleUnitType {
public:
    explicit SimBenchUnitType(const CUnitKey& key) {
        m_key = key;
        ResetList();
        algo.Reset();
        algo.distance1 = 10;
    }
    std::uint32_t GetPersonalId() const override { return 0; }
    CHitPointRange GetMaxHp() const override { return CHitPointRange(5000.0f, 0.0f, 999999.0f); }
    std::int32_t GetStatA() const override { return 900; }
    std::int32_t GetStatB() const override { return 300; }
    std::int32_t GetMoveStat() const override { return 60; }
    float GetAttackInterval() const override { return 0.5f; }
    std::int32_t GetHitRate() const override { return 90; }
    const CAlgoFixData* GetAlgoFixData() const override { return &algo; }
    CAlgoFixData algo{};
};

class SimBenchPacks final : public IBattleAttackPacks {
public:
    SimBenchPacks() {
        record.damageValueA = 10;
        record.maxHits = 2;
        pack.count = 1;
        pack.packMask = 1;
        pack.records[0] = &record;
        pack.categoryMasks[0] = 1;
    }
    const SAbstractAttackPack* GetAttackPack(const CUnitType&) const override { return &pack; }
    SAttackRecordView record;
    SAbstractAttackPack pack;
};

struct FloorMover {
    Vector4 position;
    float direction;
    float timer;
};

void BM_UpdateBattleUnits(benchmark::State& state) {
    BenchBattle battle;
    if (!battle.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    battle.env.SetScenarioSetupWord(1);
    CBattle& world = *battle.world;
    SimBenchUnitType simType(CUnitKey::Make(21, CUnitKey::kEnemyMonster));
    CMonsterData monster{};
    monster.Reset();
    monster.id = 21;
    monster.maxHp = 100;
    CAllMonsterData::Create();
    bool ok = CUnitTypeManager::GetInstance()->Add(&simType) &&
              fixtures::ReadInto(*CAllMonsterData::GetInstance(), fixtures::WriteRecord(monster));
    SimBenchPacks packs;
    SetBattleAttackPacks(&packs);
    // One open area over the field, its cells the navigation points.
    SFieldTables field = world.GetFieldTables();
    static std::uint16_t cells[field::kCells * field::kCells];
    for (std::uint32_t i = 0; i < field::kCells * field::kCells; ++i) {
        field.cells[i].bytes[0] = field.cells[i].bytes[1] = 1;
        cells[i] = static_cast<std::uint16_t>(i);
    }
    field.areas[1].state = 0;
    field.areas[1].kind = 1;
    field.areas[1].entries = cells;
    field.areas[1].entryCount = field::kCells * field::kCells;
    const Vector4 centre = {32000.0f, 0.0f, 32000.0f, 1.0f};
    auto floor = std::make_unique<FloorMover[]>(kBenchUnits + CMob::kCount);
    std::uint32_t movers = 0;
    for (std::uint32_t slot = 0; slot < kBenchUnits; ++slot) {
        CArmy& army = world.GetArmy(slot);
        army.SetUnitType(&simType);
        army.SetAreaIndex(1);
        battle.ai->GetArmy(slot)->m_commandMode = 1;
        if (army.IsActorBacked()) continue;
        const Vector4& p = army.GetPosition();
        army.SetRequestedFacing(std::atan2(centre.x - p.x, centre.z - p.z));
        floor[movers++] = {p, army.GetRequestedFacing(), 0.0f};
    }
    for (std::uint32_t i = 0; i < CMob::kCount && ok; ++i) {
        CMob& mob = *world.GetMob(i);
        const Vector4 at = {2000.0f + static_cast<float>(i % 16) * 3800.0f, 0.0f, 2000.0f + static_cast<float>(i / 16) * 3800.0f, 1.0f};
        ok = mob.Setup(at, 0.0f, 21, 8);
        mob.SetRequestedFacing(std::atan2(centre.x - at.x, centre.z - at.z));
        floor[movers++] = {at, mob.GetRequestedFacing(), 0.0f};
    }
    CAllMonsterData::Destroy();
    if (!ok || movers != 220 + CMob::kCount) {
        SetBattleAttackPacks(nullptr);
        state.SkipWithError("set-up failed");
        return;
    }
    const float dt = 1.0f / 60.0f;
    const Vector4 start = world.GetArmy(kBenchActors).GetPosition();
    auto ours = [&] {
        battle.ai->CountStep();
        UpdateBattleUnits(dt, nullptr);
        // The work was done when the first unit without an actor has left its place.
        const Vector4& now = world.GetArmy(kBenchActors).GetPosition();
        return battle.ai->GetStepCounter() < 3 || now.x != start.x || now.z != start.z;
    };
    std::uint32_t step = 0;
    auto peer = [&] {
        ++step;
        std::uint32_t drawn = 0;
        for (std::uint32_t i = 0; i < movers; ++i) {
            FloorMover& m = floor[i];
            m.timer -= dt;
            if (m.timer <= 0.0f) {
                m.timer = 0.5f;
                ++drawn;
            }
            const bool crowd = i >= 220;
            if (!crowd && i % 3 != step % 3) continue;
            const float t = crowd ? dt : 3.0f * dt;
            const float length = t * 60.0f * 60.0f / 10.0f;
            Vector4 to = {m.position.x + length * std::sin(m.direction), m.position.y, m.position.z + length * std::cos(m.direction), 1.0f};
            ClampToBattleField(&to);
            const SFieldCell* cell = GetFieldCellAt(world.GetCells(), to);
            if (cell != nullptr && cell->AreaA() == 1) m.position = to;
        }
        benchmark::DoNotOptimize(floor.get());
        return drawn <= movers;
    };
    benchside::RunPair(state, "floor", static_cast<double>(movers), ours, peer);
    SetBattleAttackPacks(nullptr);
}
BENCHMARK(BM_UpdateBattleUnits)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// The sorter's step as the battle runs it: the kick's snapshot of 536 units (316 with
// actors), the sort on its "SortArmyUnit" worker, the wait and the apply, against the
// same snapshot copied by hand and ordered by std::stable_sort on the caller. Goal:
// kick plus apply under 0.2 ms.
void BM_SorterKickApply(benchmark::State& state) {
    BenchBattle battle;
    auto sorter = std::make_unique<CArmyUnitSorter>();
    if (!battle.ok || !sorter->Start()) {
        state.SkipWithError("set-up failed");
        return;
    }
    CBattle& world = *battle.world;
    const Vector4 player = world.GetArmy(0).GetPosition();
    sorter->SetPlayers(1, player, player);
    std::vector<Vector4> snapshot(kBenchUnits);
    std::vector<std::uint8_t> buckets(kBenchUnits);
    std::vector<std::uint32_t> order(kBenchUnits);
    IArmyUnitSorterHooks crowd;
    auto ours = [&] {
        sorter->Kick();
        sorter->WaitIdle();
        sorter->ApplyResults(crowd);
        // Every placed unit took part: the result list holds 536 entries before its end.
        const std::int32_t* results = sorter->GetUnitResults();
        std::uint32_t listed = 0;
        while (listed < kBenchUnits && results[listed] != -1) ++listed;
        return listed > 0;
    };
    auto peer = [&] {
        for (std::uint32_t slot = 0; slot < kBenchUnits; ++slot) snapshot[slot] = world.GetArmy(slot).GetPosition();
        for (std::uint32_t i = 0; i < kBenchUnits; ++i)
            buckets[i] = static_cast<std::uint8_t>(CArmyUnitSorter::DistanceBucket(snapshot[i], player));
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return buckets[a] < buckets[b]; });
        benchmark::DoNotOptimize(order.data());
        return true;
    };
    benchside::RunPair(state, "snapshot_stable_sort", 1.0, ours, peer);
    sorter->Stop();
}
BENCHMARK(BM_SorterKickApply)->Unit(benchmark::kMicrosecond);

// The AI manager's pre-update (the critical path of the battle step: every army's
// per-frame step, the lone-member count, the crowd pressure) over 536 running armies,
// beside a plain pass over as many records doing the same copies, timer countdowns and
// distance tests; and its worker update (the density slice and the stamp).
// Every army AI of the bench battle running with a program; the odd ones attack their
// even neighbour.
bool StartBenchArmies(BenchBattle& battle) {
    battle.env.SetScenarioSetupWord(1);
    for (std::uint32_t slot = 0; slot < kBenchUnits; ++slot) {
        CAlgArmy& army = *battle.ai->GetArmy(slot);
        army.Start(slot);
        army.m_program = &army;
        if (!army.IsRunning()) return false;
    }
    for (std::uint32_t slot = 1; slot < kBenchUnits; slot += 2) battle.ai->GetArmy(slot)->SetCommandTarget(1, slot - 1);
    return true;
}

// The plain pass: a record per army with its position, facing and 29 timers.
struct FloorArmy {
    Vector4 position;
    float direction;
    float facing;
    float timers[29];
    std::uint32_t target;
};

void BM_AlgPreUpdate(benchmark::State& state) {
    BenchBattle battle;
    if (!battle.ok || !StartBenchArmies(battle)) {
        state.SkipWithError("set-up failed");
        return;
    }
    (void)SetFrameStep(1);
    CBattle& world = *battle.world;
    auto floor = std::make_unique<FloorArmy[]>(CAlgManager::kArmyCount);
    for (std::uint32_t s = 0; s < CAlgManager::kArmyCount; ++s) {
        floor[s] = {world.GetArmy(s).GetPosition(), 0.0f, 6.2831855f, {}, s % 2 == 1 ? s - 1 : 536u};
        for (float& t : floor[s].timers) t = 3.0f;
    }
    const float dt = 1.0f / 60.0f;
    const float elapsedBefore = battle.ai->GetArmy(0)->m_elapsed;
    auto ours = [&] {
        battle.ai->PreUpdate(dt);
        // The work was done: every army's clock moved and the attackers kept their targets.
        return battle.ai->GetArmy(0)->m_elapsed > elapsedBefore && battle.ai->GetArmy(1)->m_targetSlot == 0;
    };
    auto peer = [&] {
        std::uint32_t near = 0;
        for (std::uint32_t s = 0; s < CAlgManager::kArmyCount; ++s) {
            FloorArmy& a = floor[s];
            a.position = world.GetArmy(s).GetPosition();
            a.direction = world.GetArmy(s).GetDirection();
            for (float& t : a.timers) t = t > dt ? t - dt : 3.0f;
            if (a.target < 536) {
                const Vector4& b = floor[a.target].position;
                const float dx = b.x - a.position.x, dz = b.z - a.position.z;
                near += std::sqrt(dx * dx + dz * dz) < 5000.0f ? 1 : 0;
            }
            a.facing = 6.2831855f;
        }
        benchmark::DoNotOptimize(near);
        return true;
    };
    benchside::RunPair(state, "floor", static_cast<double>(CAlgManager::kArmyCount), ours, peer);
}
BENCHMARK(BM_AlgPreUpdate)->Unit(benchmark::kMicrosecond);

void BM_AlgUpdate(benchmark::State& state) {
    BenchBattle battle;
    if (!battle.ok || !StartBenchArmies(battle)) {
        state.SkipWithError("set-up failed");
        return;
    }
    (void)SetFrameStep(1);
    battle.ai->m_pathHelper.Build();
    std::uint32_t stampBefore = battle.ai->GetUpdateStamp();
    auto ours = [&] {
        battle.ai->Update(1.0f / 60.0f);
        const bool moved = battle.ai->GetUpdateStamp() == stampBefore + 1;
        stampBefore = battle.ai->GetUpdateStamp();
        return moved;
    };
    // The peer adds fifteen armies' weights into a plain byte grid, as the slice does.
    static std::uint8_t grid[256][256];
    std::uint32_t cursor = 0;
    auto peer = [&] {
        for (std::uint32_t k = 0; k < 15; ++k, cursor = (cursor + 1) % CAlgManager::kArmyCount) {
            const Vector4& p = battle.world->GetArmy(cursor).GetPosition();
            const auto x = static_cast<std::uint32_t>(p.x / 250.0f) & 255u, z = static_cast<std::uint32_t>(p.z / 250.0f) & 255u;
            grid[x][z] = static_cast<std::uint8_t>(grid[x][z] + 1);
        }
        benchmark::DoNotOptimize(grid);
        return true;
    };
    benchside::RunPair(state, "plain_grid", 15.0, ours, peer);
}
BENCHMARK(BM_AlgUpdate)->Unit(benchmark::kMicrosecond);

// The AI worker's update of a full battle with trees: 536 armies thinking through the
// fixtures' fighter tree and 256 crowds, over 600 steps, beside the AI's stepping-thread
// phase (every army's per-frame step and the director) timed in the same steps. Goal:
// the update's p99 at most the phase's p99, and the worst step under 2 ms on 2 cores.
double Percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(at, samples.size() - 1)];
}

void BM_AlgThinkUpdate(benchmark::State& state) {
    BenchBattle battle;
    if (!battle.ok || !StartBenchArmies(battle)) {
        state.SkipWithError("set-up failed");
        return;
    }
    fixtures::AlgbWriter tree;
    std::string error;
    CAlgBehaviourFile& file = battle.ai->m_behaviourFiles[0];
    const bool parsed = fixtures::ParseAlgbText(fixtures::kAlgbFighterTree, tree, error);
    const fixtures::Bytes bytes = tree.Build();
    if (!parsed || !file.LoadImage(CAlgBehaviourFile::kFirstFileId + 1, bytes.data(), bytes.size())) {
        state.SkipWithError("the tree did not load");
        return;
    }
    for (std::uint32_t slot = 0; slot < kBenchUnits; ++slot) battle.ai->GetArmy(slot)->m_program = &file;
    CBattle& world = *battle.world;
    if (!SetUpBenchCrowds(world, 52100.0f)) {
        state.SkipWithError("crowds not set up");
        return;
    }
    (void)SetFrameStep(1);
    battle.ai->m_pathHelper.Build();
    world.RebuildUnitGrid();
    const float dt = 1.0f / 60.0f;
    constexpr std::uint32_t kSteps = 600;
    std::vector<double> update, phase;
    update.reserve(kSteps);
    phase.reserve(kSteps);
    std::uint32_t thinks = 0;
    for (auto _ : state) {
        update.clear();
        phase.clear();
        const std::uint32_t before = battle.ai->GetThinker().m_thinkCount;
        for (std::uint32_t step = 0; step < kSteps; ++step) {
            const auto t0 = benchside::Clock::now();
            battle.ai->PreUpdate(dt);
            const auto t1 = benchside::Clock::now();
            battle.ai->Update(dt);
            const auto t2 = benchside::Clock::now();
            phase.push_back(benchside::Seconds(t0, t1));
            update.push_back(benchside::Seconds(t1, t2));
        }
        thinks = battle.ai->GetThinker().m_thinkCount - before;
        // The work was done: every army thought at least once in ten seconds of battle.
        if (thinks < kBenchUnits) {
            state.SkipWithError("our side failed: too few thinks");
            return;
        }
    }
    std::uint32_t inNode = 0, crowds = 0;
    for (std::uint32_t slot = 0; slot < kBenchUnits; ++slot) inNode += battle.ai->GetArmy(slot)->m_programNode != nullptr ? 1u : 0u;
    for (std::uint32_t c = 0; c < CAlgManager::kMobCount; ++c) crowds += world.GetMob(c)->IsActive() ? 1u : 0u;
    const double mean = std::accumulate(update.begin(), update.end(), 0.0) / static_cast<double>(update.size());
    const double p99 = Percentile(update, 0.99), phaseP99 = Percentile(phase, 0.99);
    state.counters["update_mean_us"] = mean * 1e6;
    state.counters["update_p99_us"] = p99 * 1e6;
    state.counters["update_worst_us"] = *std::max_element(update.begin(), update.end()) * 1e6;
    state.counters["phase_p99_us"] = phaseP99 * 1e6;
    state.counters["ratio_p99"] = p99 > 0.0 ? phaseP99 / p99 : 0.0;
    state.counters["thinks"] = thinks;
    state.counters["armies_in_node"] = inNode;
    state.counters["crowds"] = crowds;
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_AlgThinkUpdate)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
