// The battle frame's step and record over a real battle at capacity: the generated test
// battle's scenario (its rules), stage, area groups and tuning blocks, every one of the
// 536 unit slots placed on the stage's areas, 316 of them with a unit actor, their AIs
// walking the fighter tree, 256 crowds and the collision world's 1,024 objects. The
// frame's step calls the battle world's own work itself (the AI's pre-update, the
// world's update, the actor layer's phases with their jobs on the workers, the
// collision world, the condition owner around the worker), and its AI worker, on the
// frame's own "ThreadUpdateAlgo" thread between its kick and its wait, runs the AI's
// update, the route caches and the units without actors. Each step is split into its
// phases (heard through the step trace), the wait for the worker and the frame's own
// rest; the peer is the same work called one after the other on one thread, without
// the frame.
#include "bench/SideBySide.h"
#include "bench/game/battle/scene/BattleBenchSystem.h"

#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/battle/AlgArmy.h"
#include "game/battle/AreaRouteTable.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionWorld.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/BattlePhysics.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleStepProfile.h"
#include "game/battle/BattleUnitSimulation.h"
#include "game/battle/BattleUnitWorker.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/UnitTypes.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/scene/BattleMain.h"
#include "game/battle/scene/BattleMainCalls.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/data/AlgoFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/MonsterFixData.h"
#include "source/system/FrameStep.h"
#include "source/system/RealTimeUpdater.h"
#include "source/system/SystemHeap.h"
#include "source/system/WorkerThreadMgr.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/ParameterWriter.h"
#include "tools/datagen/TestBattleWriter.h"
#include "tools/fixtures/AlgbTrees.h"
#include "tools/fixtures/AlgbWriter.h"
#include "tools/fixtures/StoredRecords.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchside::Clock;

constexpr std::uint32_t kUnits = CBattle::kArmyCount;
constexpr std::uint32_t kActors = 316;
constexpr std::uint32_t kPlayerSlot = kUnits - 1;
constexpr std::size_t kSteps = static_cast<std::size_t>(EBattleStep::kCount);
constexpr std::int64_t kWarmUpSteps = 30;
constexpr std::int64_t kTimedSteps = 600;

// The units' type: tough enough that nobody falls within the run, so every step
// carries the whole field; its AI record lets the armies think.
class CRealBattleUnitType final : public CBattleUnitType {
public:
    CRealBattleUnitType(const CUnitKey& key, const CAlgoFixData* algo) : m_algo(algo) {
        m_key = key;
        ResetList();
    }
    std::uint32_t GetPersonalId() const override { return 0xFFFFFFFFu; }
    CHitPointRange GetMaxHp() const override { return CHitPointRange(999999.0f, 0.0f, 999999.0f); }
    std::int32_t GetStatA() const override { return 900; }
    std::int32_t GetStatB() const override { return 300; }
    std::int32_t GetMoveStat() const override { return 100; }
    const CAlgoFixData* GetAlgoFixData() const override { return m_algo; }

private:
    const CAlgoFixData* m_algo;
};

// The operations the worker runs.
bool IsWorkerStep(EBattleStep step) {
    return step == EBattleStep::kAiUpdate || step == EBattleStep::kAreaPathCaches || step == EBattleStep::kUnitSimulation;
}

struct SRealBattle {
    CBattleEnv env;
    CBattleEnv* previousEnv = nullptr;
    std::unique_ptr<CBattleMain> frame;
    std::unique_ptr<CAlgManager> ai = std::make_unique<CAlgManager>();
    std::unique_ptr<CArmyConditionMgr> conditions = std::make_unique<CArmyConditionMgr>();
    CAlgoFixData algo{};
    std::unique_ptr<CRealBattleUnitType> foe, friendly;
    SBattleStepProfile profile;
    bool workers = false;
    std::uint64_t updaterStamp = 0;
    bool updater = false;

    // One step's split, written by the thread that runs each part; the worker's are
    // read after the frame's wait for it. An operation lasts from its mark to the next
    // mark on its thread (the step's last, to the step's end).
    bool timing = false;
    double mainUs = 0.0, workerUs = 0.0, waitUs = 0.0, kickUs = 0.0;
    std::array<std::vector<double>, kSteps> samples;
    struct SOpenMark {
        EBattleStep step = EBattleStep::kCount;
        Clock::time_point at;
    };
    SOpenMark mainMark, workerMark;
    void Close(SOpenMark& mark, Clock::time_point now);

    ~SRealBattle();
    bool Build();
};

CBenchFrameHost g_noFrameHost;

// The battle collision world at its capacity, made once for the process over a context
// of its own: a capsule for each unit's actor, boxes for the stage's pieces and ground
// triangles over the stage's areas.
constexpr std::uint32_t kStageBoxes = 308;
constexpr std::uint32_t kGroundTriangles = kBattleCollisionObjects - kActors - kStageBoxes;

struct SBattleCollision {
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(96u << 20);
    fzgl::CSafeMemoryAllocator heap;
    fzgl::CCollisionContext* context = nullptr;
    std::uint32_t capsules[kActors] = {};
    bool ready = false;

    SBattleCollision() {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
        context = fzgl::CCollisionContext::Create(&heap, 2, nullptr, 512, false);
        if (context == nullptr || !CreateBattlePhysics()) return;
        CreateBattleCollisionWorld();
        if (GetBattleCollisionEngineWorld() == nullptr) return;
        bool made = true;
        for (std::uint32_t i = 0; i < kActors && made; ++i) {
            capsules[i] = RegisterCapsuleFrom({32000.0f, 90.0f, 32000.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, 50.0f, 30.0f, 0,
                                              kBattleCollisionOnly);
            made = capsules[i] != kBattleCollisionNone;
        }
        for (std::uint32_t i = 0; i < kStageBoxes && made; ++i) {
            const Vector4 at = {29100.0f + static_cast<float>(i % 22) * 290.0f, 40.0f, 30100.0f + static_cast<float>(i / 22) * 300.0f, 0.0f};
            made = RegisterOrientedBoxFromRotation(at, Quaternion{0.0f, 0.0f, 0.0f, 1.0f}, {25.0f, 40.0f, 25.0f, 0.0f}, 3,
                                                   kBattleCollisionOnly) != kBattleCollisionNone;
        }
        // Two triangles a square of 325 units over the stage's 6,500 by 4,500.
        constexpr float kSquare = 325.0f;
        for (std::uint32_t i = 0; i < kGroundTriangles && made; ++i) {
            const std::uint32_t square = i / 2;
            const float x = 29000.0f + static_cast<float>(square % 20) * kSquare, z = 30000.0f + static_cast<float>(square / 20) * kSquare;
            const Vector4 a{x, 0.0f, z, 0.0f}, b{x, 0.0f, z + kSquare, 0.0f}, c{x + kSquare, 0.0f, z, 0.0f},
                d{x + kSquare, 0.0f, z + kSquare, 0.0f};
            made = (i % 2 == 0 ? RegisterTriangleFromPoints(a, b, c, 2, kBattleCollisionOnly, nullptr)
                               : RegisterTriangleFromPoints(c, b, d, 2, kBattleCollisionOnly, nullptr)) != kBattleCollisionNone;
        }
        ready = made;
    }
};

SBattleCollision& BattleCollision() {
    static SBattleCollision collision;
    return collision;
}

SRealBattle* g_tracedBattle = nullptr;

void SRealBattle::Close(SOpenMark& mark, Clock::time_point now) {
    if (mark.step == EBattleStep::kCount) return;
    const double us = benchside::Seconds(mark.at, now) * 1e6;
    const EBattleStep step = mark.step;
    mark.step = EBattleStep::kCount;
    if (!timing) return;
    if (step == EBattleStep::kWaitAiWorker) waitUs += us;
    else if (step == EBattleStep::kConditionOwnerSet) kickUs += us;
    else if (IsWorkerStep(step)) workerUs += us;
    else mainUs += us;
    samples[static_cast<std::size_t>(step)].push_back(us);
}

// The frame's step trace: each mark closes the one before it on its thread.
void RealBattleStep(EBattleStep step) {
    SRealBattle* battle = g_tracedBattle;
    if (battle == nullptr) return;
    const auto now = Clock::now();
    SRealBattle::SOpenMark& mark = IsWorkerStep(step) ? battle->workerMark : battle->mainMark;
    battle->Close(mark, now);
    mark.step = step;
    mark.at = now;
}


// The generated tuning blocks, read from the generator's entries as the game reads
// them from the archive.
const datagen::EntrySink* g_parameterEntries = nullptr;

void* ReadGeneratedParameterBlock(std::uint32_t fileId, std::uint32_t* size) {
    const std::vector<std::uint8_t>* bytes = g_parameterEntries != nullptr ? g_parameterEntries->Archive().RawEntry(fileId) : nullptr;
    if (bytes == nullptr || bytes->empty()) return nullptr;
    void* block = SystemHeapAllocAligned(16, bytes->size());
    if (block == nullptr) return nullptr;
    std::memcpy(block, bytes->data(), bytes->size());
    *size = static_cast<std::uint32_t>(bytes->size());
    return block;
}

bool LoadGeneratedParameters() {
    datagen::EntrySink sink;
    if (!datagen::WriteParameterBlocks(OVT_DATAGEN_SOURCES, sink)) return false;
    GameParameterBlocks::Destroy();
    GameParameterBlocks::Create();
    if (GameParameterBlocks::GetInstance() == nullptr) return false;
    g_parameterEntries = &sink;
    GameParameterBlocks::GetInstance()->LoadBlocks(&ReadGeneratedParameterBlock);
    g_parameterEntries = nullptr;
    return true;
}

// 256 crowds of 10 on the stage's areas, among the units.
bool SetUpCrowds(CBattle& world, CAlgManager& ai) {
    CMonsterData monster{};
    monster.Reset();
    monster.id = 20;
    monster.maxHp = 100;
    CAllMonsterData::Create();
    bool made = fixtures::ReadInto(*CAllMonsterData::GetInstance(), fixtures::WriteRecord(monster));
    for (std::uint32_t c = 0; c < CMob::kCount && made; ++c) {
        const Vector4 at = {29200.0f + static_cast<float>(c % 32) * 190.0f, 0.0f, 30200.0f + static_cast<float>(c / 32) * 500.0f, 1.0f};
        made = world.GetMob(c)->Setup(at, 0.0f, 20, 10);
        ai.GetMob(c)->Bind(c);
    }
    CAllMonsterData::Destroy();
    return made;
}

// The slot's place: its scenario placement where the test battle has one, else a grid
// over the stage's three areas, side 0 on the west half, side 1 on the east.
void SlotPlace(const S_SCENARIO_OBJECTS& objects, std::uint32_t slot, Vector4* at, std::int32_t* side) {
    for (const S_PLACEMENT_RECORD& record : objects.placements) {
        if (record.unitSlot != slot || record.side < 0) continue;
        *at = record.position;
        *side = record.side;
        return;
    }
    const std::uint32_t column = slot % 24, row = slot / 24;
    *at = {29100.0f + static_cast<float>(column) * 265.0f, 0.0f, 30100.0f + static_cast<float>(row) * 190.0f, 1.0f};
    *side = slot == kPlayerSlot || column < 12 ? 0 : 1;
}

bool SRealBattle::Build() {
    if (!StartBattleBenchSystem()) return false;
    datagen::STestBattleFiles files;
    std::string error;
    if (!datagen::BuildTestBattle(OVT_DATAGEN_SOURCES, &files, error)) {
        std::fprintf(stderr, "test battle: %s\n", error.c_str());
        return false;
    }
    if (!LoadGeneratedParameters() || !BattleCollision().ready) return false;
    previousEnv = CBattleEnv::GetInstance();
    CBattleEnv::SetInstance(&env);
    g_tracedBattle = this;
    SetBattleStepTrace(&RealBattleStep);
    updater = CreateRealTimeUpdater();
    if (!updater) return false;
    CRealTimeUpdater::GetInstance()->SetBattleTimeRuns(true);
    (void)SetFrameStep(1);
    // The frame first: its set-up makes the scene's managers (the rules among them) and
    // starts its AI worker.
    S_BATTLE_SCENARIO_SETUP setup;
    setup.Reset();
    setup.scenarioId = 2;
    setup.stageId = 0;
    setup.sceneType = 1;
    // The frame's state 0 makes the battle world, the action system and its world; the
    // battle here is put together over them rather than loaded by the frame's jobs.
    frame = std::make_unique<CBattleMain>(&g_noFrameHost);
    frame->Setup(setup);
    if (!frame->HasAiWorker()) return false;
    CBattle* world = CBattle::GetInstance();
    if (world == nullptr) return false;
    CAlgManager::SetInstance(ai.get());
    CArmyConditionMgr::SetInstance(conditions.get());
    if (!world->LoadScenarioBytes(files.scenario.data(), files.scenario.size()) ||
        !world->LoadStageBytes(files.stage.data(), files.stage.size()) ||
        !world->LoadAreaGroupBytes(files.areaGroups.data(), files.areaGroups.size()))
        return false;
    // The test battle's rules leave its areas' kind to a rule command: area group 0 (all
    // three areas) is the field the battle is fought on.
    if (!world->SetAreaGroupKind(0, 1)) return false;
    world->SetSideHostility();
    CPlayerManager* players = CPlayerManager::GetInstance();
    if (players == nullptr) return false;
    players->SetSideIndex(0, 0);
    players->SetPlayerArmies(0, kPlayerSlot, kUnits);
    algo.enable1 = 20;
    algo.enable2 = 20;
    foe = std::make_unique<CRealBattleUnitType>(CUnitKey::Make(20, CUnitKey::kEnemyMonster), &algo);
    friendly = std::make_unique<CRealBattleUnitType>(CUnitKey::Make(21, CUnitKey::kEnemyMonster), &algo);
    if (!CUnitTypeManager::GetInstance()->Add(foe.get()) || !CUnitTypeManager::GetInstance()->Add(friendly.get())) return false;
    fixtures::AlgbWriter tree;
    if (!fixtures::ParseAlgbText(fixtures::kAlgbFighterTree, tree, error)) return false;
    const fixtures::Bytes treeBytes = tree.Build();
    CAlgBehaviourFile& program = ai->m_behaviourFiles[0];
    if (!program.LoadImage(CAlgBehaviourFile::kFirstFileId + 1, treeBytes.data(), treeBytes.size())) return false;
    for (std::uint32_t slot = 0; slot < kUnits; ++slot) {
        Vector4 at;
        std::int32_t side = 0;
        SlotPlace(world->GetScenarioObjects(), slot, &at, &side);
        CArmy& unit = world->GetArmy(slot);
        if (!unit.Place(side, at, 0.0f, side == 0 ? friendly->GetKey() : foe->GetKey())) return false;
        if (slot < kActors) {
            unit.SetActorId(static_cast<std::int32_t>(slot));
            world->SetActorArmySlot(slot, slot);
        }
        CAlgArmy& army = *ai->GetArmy(slot);
        army.Start(slot);
        if (!army.IsRunning()) return false;
        army.m_program = &program;
    }
    if (!SetUpCrowds(*world, *ai)) return false;
    // The units' actors, stepped by the actor layer's phases (its jobs on the workers).
    if (GetWorkerThreadMgr() == nullptr) {
        workers = CreateWorkerThreadMgr();
        if (!workers) return false;
    }
    if (GetActionSystem() == nullptr) return false;
    InitActionSystem();
    CVeskActorManager& actors = GetActionSystem()->m_actors;
    for (std::uint32_t slot = 0; slot < kActors; ++slot) {
        S_VESK_SPAWN_REQUEST request;
        request.kind = 12;
        request.id = static_cast<std::int32_t>(slot);
        request.position = world->GetArmy(slot).GetPosition();
        if (actors.CreateFromSpawnRequest(request) == nullptr) return false;
    }
    if (actors.CountActors() != kActors) return false;
    if (CParagraphManager* rules = CParagraphManager::GetInstance()) {
        rules->RunStartupParagraphs();
        rules->RunOpeningParagraphs();
    }
    world->SetStepProfile(&profile);
    return true;
}

SRealBattle::~SRealBattle() {
    if (CBattle* world = CBattle::GetInstance()) world->SetStepProfile(nullptr);
    // The frame stops its worker and releases what its state 0 made.
    if (frame != nullptr) frame->Finish();
    frame.reset();
    SetBattleStepTrace(nullptr);
    g_tracedBattle = nullptr;
    if (workers) ShutdownWorkerThreadMgr();
    ai->FreeBehaviourFiles();
    CArmyConditionMgr::SetInstance(nullptr);
    CAlgManager::SetInstance(nullptr);
    if (updater) DestroyRealTimeUpdater();
    GameParameterBlocks::Destroy();
    CBattleEnv::SetInstance(previousEnv);
}

// Before each battle step: the frame loop advances the real-time timers, and each
// actor's capsule is put where its unit stands (the collision world tests what moved).
void AdvanceTimers(SRealBattle& battle) {
    if (CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance()) updater->Update(1.0f / 60.0f, ++battle.updaterStamp);
    SBattleCollision& collision = BattleCollision();
    const CBattle* world = CBattle::GetInstance();
    for (std::uint32_t i = 0; i < kActors && world != nullptr; ++i) {
        const Vector4 at = world->GetArmyOrNull(i)->GetPosition();
        SetObjectPosition(collision.capsules[i], {at.x, at.y + 90.0f, at.z, 0.0f});
    }
}

// The same work one after the other on this thread, without the frame or its worker.
void SerialStep(SRealBattle& battle) {
    const float t = static_cast<float>(GetFrameStep()) / 60.0f;
    AdvanceTimers(battle);
    battle.ai->PreUpdate(t);
    if (CBattle* world = CBattle::GetInstance()) world->Update();
    BeginActionFrame();
    RunActionMotionPhase();
    RunActionModelPhase();
    RunActionCollisionPhase();
    UpdateBattleCollisionWorld();
    RunActionPostCollisionPhase();
    EndActionFrame();
    RunAlgUpdate(t);
    if (AreaRouteTable* routes = GetAreaRouteTable()) routes->StepOnAlgoThread();
    UpdateBattleUnits(t, nullptr);
}

void PrintRow(const char* name, const std::vector<double>& v) {
    std::fprintf(stderr, "  %-28s %9.1f %9.1f\n", name, BenchPercentile(v, 0.5), BenchPercentile(v, 0.99));
}

// Each iteration one full step and its record, then the peer's step. The row carries
// the scene's own share (the step minus the phases it calls and its wait for the
// worker), the share of the worker's run hidden behind the step's middle phases, the
// step-plus-record p50 and p99 and the units' and AI's work counts; the phase table
// (p50, p99, microseconds) goes to the error stream.
void BM_RealBattleStepPhases(benchmark::State& state) {
    FinishBattleStepBenchScene();
    SRealBattle battle;
    if (!battle.Build()) {
        state.SkipWithError("the battle did not build");
        return;
    }
    CBattleMain& frame = *battle.frame;
    CBattle& world = *CBattle::GetInstance();
    for (std::int64_t i = 0; i < kWarmUpSteps; ++i) {
        AdvanceTimers(battle);
        frame.StepBattle(false);
        frame.RecordFrame(false);
    }
    const std::uint32_t thinksBefore = battle.ai->GetThinker().m_thinkCount;
    const std::uint32_t profileBefore = battle.profile.steps;
    const std::uint32_t stampBefore = battle.ai->GetUpdateStamp();
    const std::uint64_t actionFramesBefore = GetTimeStateFrameCount();
    std::vector<double> own, wait, kick, step, record, total, peer;
    double ownSum = 0.0, stepSum = 0.0, waitSum = 0.0, workerSum = 0.0;
    benchside::PairTimes times;
    battle.timing = true;
    for (auto _ : state) {
        battle.mainUs = battle.workerUs = battle.waitUs = battle.kickUs = 0.0;
        AdvanceTimers(battle);
        const auto t0 = Clock::now();
        frame.StepBattle(false);
        const auto t1 = Clock::now();
        battle.Close(battle.mainMark, t1);
        const double stepMainUs = battle.mainUs;
        frame.RecordFrame(false);
        const auto t2 = Clock::now();
        battle.Close(battle.mainMark, t2);
        battle.Close(battle.workerMark, t2);
        SerialStep(battle);
        const auto t3 = Clock::now();
        const double stepUs = benchside::Seconds(t0, t1) * 1e6;
        const double ownUs = stepUs - stepMainUs - battle.waitUs;
        own.push_back(ownUs);
        wait.push_back(battle.waitUs);
        kick.push_back(battle.kickUs);
        step.push_back(stepUs);
        record.push_back(benchside::Seconds(t1, t2) * 1e6);
        total.push_back(benchside::Seconds(t0, t2) * 1e6);
        peer.push_back(benchside::Seconds(t2, t3) * 1e6);
        ownSum += ownUs;
        stepSum += stepUs;
        waitSum += battle.waitUs;
        workerSum += battle.workerUs;
        times.ours += benchside::Seconds(t0, t2);
        times.peer += benchside::Seconds(t2, t3);
    }
    battle.timing = false;
    // The work was done: the world ran whole steps (twice an iteration: the frame's and
    // the peer's), the actor layer's frames and the AI's update ran in each, the armies
    // thought, every unit and actor stands.
    const std::uint32_t worldSteps = battle.profile.steps - profileBefore;
    const std::uint32_t thinks = battle.ai->GetThinker().m_thinkCount - thinksBefore;
    const std::uint32_t stamps = battle.ai->GetUpdateStamp() - stampBefore;
    const std::uint64_t actionFrames = GetTimeStateFrameCount() - actionFramesBefore;
    std::uint32_t standing = 0;
    for (std::uint32_t slot = 0; slot < kUnits; ++slot) standing += world.GetArmy(slot).IsAlive() ? 1u : 0u;
    const auto steps = static_cast<std::uint32_t>(state.iterations());
    if (worldSteps != 2 * steps || stamps != 2 * steps || actionFrames != 2u * steps || battle.samples[static_cast<std::size_t>(EBattleStep::kAiUpdate)].size() != steps) {
        state.SkipWithError("the step did not run the battle world and its AI whole");
        return;
    }
    // Beside the units' own actors the battle makes others (weapons, effects). The unit
    // sorter takes the actors of units far from every player back, so only the near
    // units' actors need be there still.
    const CVeskActorManager& actors = GetActionSystem()->m_actors;
    std::uint32_t actorsLeft = 0;
    for (std::uint32_t id = 0; id < kActors; ++id) actorsLeft += actors.GetActor(static_cast<std::int32_t>(id)) != nullptr ? 1u : 0u;
    // The collision world's update tested its pairs: its queue holds them.
    const fzgl::CCollisionWorld* collisionWorld = GetBattleCollisionEngineWorld();
    if (collisionWorld == nullptr || collisionWorld->GetQueueCount(0) == 0) {
        state.SkipWithError("the collision world's update found no pair");
        return;
    }
    if (thinks == 0 || standing != kUnits || actorsLeft == 0) {
        const std::string why = "the armies did not think (" + std::to_string(thinks) + " thinks) or a unit or actor fell (" +
                                std::to_string(standing) + " units, " + std::to_string(actorsLeft) + " actors)";
        state.SkipWithError(why.c_str());
        return;
    }
    benchside::ReportPair(state, times, "serial", 1.0);
    // The serial peer makes no record: serial_ratio sets it against the step alone.
    state.counters["serial_ratio"] = stepSum > 0.0 ? times.peer * 1e6 / stepSum : 0.0;
    state.counters["actors_kept"] = actorsLeft;
    state.counters["own_share_pct"] = stepSum > 0.0 ? ownSum / stepSum * 100.0 : 0.0;
    state.counters["ai_hidden_pct"] = workerSum > 0.0 ? (1.0 - waitSum / workerSum) * 100.0 : 0.0;
    state.counters["step_record_p50_us"] = BenchPercentile(total, 0.5);
    state.counters["step_record_p99_us"] = BenchPercentile(total, 0.99);
    state.counters["thinks_per_step"] = static_cast<double>(thinks) / static_cast<double>(2 * steps);
    state.counters["units"] = standing;
    state.counters["actors"] = actors.CountActors();
    std::fprintf(stderr, "real battle phase table (%d cores, load %.1f, %u steps, %u units, %u actors, %.1f thinks a step): phase p50 p99 (us)\n",
                 benchside::CoreCount(), benchside::LoadAverage(), steps, standing, actors.CountActors(),
                 static_cast<double>(thinks) / static_cast<double>(2 * steps));
    // The frame's own operations in the order the step and the record make them, each
    // with the slots of later systems that follow it up to the next.
    for (std::size_t i = 0; i < kSteps; ++i) {
        if (battle.samples[i].empty()) continue;
        PrintRow(GetBattleStepName(static_cast<EBattleStep>(i)), battle.samples[i]);
    }
    PrintRow("wait for the AI worker", wait);
    PrintRow("kick of the worker", kick);
    PrintRow("scene's own work (with kick)", own);
    PrintRow("step", step);
    PrintRow("record", record);
    PrintRow("step and record", total);
    PrintRow("peer (serial)", peer);
}
BENCHMARK(BM_RealBattleStepPhases)->Unit(benchmark::kMillisecond)->Iterations(kTimedSteps);

} // namespace
