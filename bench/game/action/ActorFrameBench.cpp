// The actor layer's frame against the loops it replaces.
//
// Frame: every phase of an action frame over 1,000 and 1,202 actors of the kinds' own
// compositions (every id the kinds can hold; ids 1203..1250 are never handed out),
// remaking each frame the short-lived ones that ended, against the same actor objects
// making the same per-actor steps in plain loops. Both sides run the modules' work; the
// ratio is what the layer (phases, job passes, update lists, creation and removal) adds;
// remake_us is the remaking's share of our frame.
//
// Split: group 0 full (572 units and crowd units) with 0, 0.5 or 2 us of work per
// actor, the job pass over the stepping thread and worker 0 against one thread.
//
// Churn: 100 spawns queued from the jobs and 100 removals per frame among 1,000
// actors, a frame's update with its creation points, against the same updates with a
// free list and placement new for the churned objects. Argument 0 queues the spawn
// requests by hand; 1 makes each through the node-attack spawn (kind, ring id, fill,
// pair request) as an attack entry would.
#include "../../SideBySide.h"
#include "ActionBenchWorld.h"

#include "engine/core/System.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/AttackRecordView.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/AttackSpawning.h"
#include "game/action/core/DataTmpl.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/model/ModelModuleBases.h"
#include "platform/Memory.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "source/system/WorkerThreadMgr.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// Makes and initialises the action system, its actors built by the factory (null:
// the kinds' compositions); false, with the benchmark failed, when it cannot.
bool StartBenchScene(benchmark::State& state, const BenchWorld& world, const SActorFactory* factory) {
    CreateActionSystem();
    if (!world.ok || GetActionSystem() == nullptr) {
        state.SkipWithError("set-up failed");
        return false;
    }
    if (factory != nullptr) GetActionSystem()->m_actors.SetActorFactory(factory);
    InitActionSystem();
    return true;
}

void EndBenchScene() {
    ResetActionSystem();
    DestroyActionSystem();
}

// Creates `count` actors spread over the kinds in id order: units, crowd units,
// clones, fades, weapons, projectiles (unless left out), items, the cursor and item
// instances.
bool PopulateActors(std::uint32_t count, bool withProjectiles = true) {
    CVeskActorManager& actors = GetActionSystem()->m_actors;
    // Projectiles rest where they are made for the whole run: no life limit, kept off
    // the ground test (a projectile without its record ends at its first closing step).
    static SAttackRecordView restingShot = [] {
        SAttackRecordView r;
        r.size = 100;
        r.flagsB = 1u << 20 | 1u << 8 | 1u << 9;
        r.maxHits = -1;
        return r;
    }();
    static const SAttackRecordView* const kShotList[1] = {&restingShot};
    struct Block {
        std::int32_t kind, first, last;
    };
    static const Block kBlocks[] = {{12, 0, 315},      {36, 447, 702},   {26, 317, 346},   {34, 347, 446},
                                    {46, 703, 762},    {53, 763, 1062},  {77, 1063, 1091}, {78, 1092, 1092},
                                    {79, 1093, 1102},  {80, 1103, 1202}};
    std::uint32_t made = 0;
    for (const Block& block : kBlocks) {
        if (block.kind == 53 && !withProjectiles) continue;
        for (std::int32_t id = block.first; id <= block.last && made < count; ++id) {
            // Ring kinds take their id from the ring, in the same ascending order.
            S_VESK_SPAWN_REQUEST request;
            request.kind = block.kind;
            if (block.kind == 26) {
                request.id = actors.AllocateCloneId();
            } else if (block.kind == 12 || block.kind == 36 || block.kind == 78) {
                request.id = id;
            } else {
                request.id = actors.AllocateActorId(block.kind);
            }
            if (block.kind == 53) {
                request.paramList = kShotList;
                request.paramIndex = 0;
            }
            if (actors.CreateFromSpawnRequest(request) == nullptr) return false;
            ++made;
        }
    }
    return made == count && actors.CountActors() == count;
}

// Clones, fades, drop items and curve flights end by their own rules after a few
// frames; the frame makes that many of them again, as a battle keeps making them, so
// every frame steps the same number of actors.
bool RefillActors(std::uint32_t count, std::uint64_t& remade) {
    CVeskActorManager& actors = GetActionSystem()->m_actors;
    static constexpr std::int32_t kShortLived[] = {26, 34, 77, 79};
    // The count walks the whole id list: taken once, not once an actor made.
    std::uint32_t live = actors.CountActors(), next = 0;
    for (std::uint32_t tries = 0; live < count && tries < count; ++tries) {
        S_VESK_SPAWN_REQUEST request;
        request.kind = kShortLived[next++ % std::size(kShortLived)];
        request.id = request.kind == 26 ? actors.AllocateCloneId() : actors.AllocateActorId(request.kind);
        if (actors.CreateFromSpawnRequest(request) != nullptr) {
            ++live;
            ++remade;
        }
    }
    return actors.CountActors() == count;
}

// The same per-actor steps a frame makes, in the same order, over the manager's own
// actors gathered from its id table: the modules' work with none of the layer's phases,
// job passes, update lists, creation or removal around it.
std::uint32_t StepActorsDirectly(std::vector<CVeskDataBase*>& live) {
    const CVeskActorManager& actors = GetActionSystem()->m_actors;
    live.clear();
    for (std::int32_t id = 0; id < static_cast<std::int32_t>(kActorIdCount); ++id) {
        if (CVeskDataBase* actor = actors.GetActor(id)) live.push_back(actor);
    }
    for (CVeskDataBase* actor : live) {
        actor->UpdateFirstHalf(0);
        actor->UpdateSecondHalf(0);
    }
    for (CVeskDataBase* actor : live) actor->UpdatePoseStep();
    for (CVeskDataBase* actor : live) actor->RegisterModel();
    for (CVeskDataBase* actor : live) actor->UpdateModelTransform();
    for (CVeskDataBase* actor : live) {
        actor->UpdateCollisionState();
        actor->UpdatePreCollision();
        actor->FinishCollisionPrimitives();
    }
    for (CVeskDataBase* actor : live) actor->UpdatePostCollision();
    for (CVeskDataBase* actor : live) actor->UpdateEffect();
    for (CVeskDataBase* actor : live) actor->EndFrame();
    return static_cast<std::uint32_t>(live.size());
}

void BM_ActorFrame(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    BenchWorld world(true);
    if (!StartBenchScene(state, world, nullptr)) return;
    if (!PopulateActors(count)) {
        state.SkipWithError("actors not made");
        return;
    }
    std::vector<CVeskDataBase*> live;
    live.reserve(kActorIdCount);
    std::uint64_t framesBefore = GetTimeStateFrameCount(), remade = 0;
    double refillSeconds = 0.0;
    benchside::RunPair(
        state, "direct", 1.0,
        [&] {
            RunAllActionPhases();
            const auto refillFrom = benchside::Clock::now();
            const bool refilled = RefillActors(count, remade);
            refillSeconds += benchside::Seconds(refillFrom, benchside::Clock::now());
            return GetTimeStateFrameCount() == ++framesBefore && refilled;
        },
        [&] { return StepActorsDirectly(live) == count; });
    state.counters["actors"] = count;
    // The remaking is the layer's creation work inside ours: shown apart from the phases.
    const double frames = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1.0;
    state.counters["remade_per_frame"] = static_cast<double>(remade) / frames;
    state.counters["remake_us"] = refillSeconds * 1e6 / frames;
    EndBenchScene();
}
BENCHMARK(BM_ActorFrame)->Arg(1000)->Arg(1202)->Unit(benchmark::kMicrosecond)->UseRealTime();

// --- group 0 with work per actor ---

std::atomic<std::int64_t> g_benchWorkNs{0};
std::atomic<std::uint64_t> g_benchUpdates{0};

void SpinFor(std::int64_t ns) {
    if (ns <= 0) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(ns);
    while (std::chrono::steady_clock::now() < until) {
    }
}

class BusyAction : public CVeskModuleActionBase {
public:
    void Update(std::int32_t) override {
        SpinFor(g_benchWorkNs.load(std::memory_order_relaxed));
        g_benchUpdates.fetch_add(1, std::memory_order_relaxed);
    }
};
using BusyUnit = CVeskDataTmpl<BusyAction, CVeskModuleCollisionBase, CVeskModuleInputBase, CVeskModuleModelBase,
                               CVeskModuleMotionBase, CVeskModulePositionBase, CVeskModuleEffectBase,
                               CVeskModuleBehaviorBase, CVeskModuleStatusUnitCommon>;

CVeskDataBase* ConstructBusy(std::int32_t kind, void* block) {
    return GetCompositionIndex(kind) < 0 ? nullptr : new (block) BusyUnit;
}
std::size_t SizeOfBusy(std::int32_t kind) { return GetCompositionIndex(kind) < 0 ? 0 : sizeof(BusyUnit); }
const SActorFactory kBusyFactory = {&ConstructBusy, &SizeOfBusy};

void BM_GroupZeroSplit(benchmark::State& state) {
    g_benchWorkNs = state.range(0);
    BenchWorld world(true);
    if (!StartBenchScene(state, world, &kBusyFactory)) return;
    CVeskActorManager& actors = GetActionSystem()->m_actors;
    bool made = true;
    for (std::int32_t id = 0; id < 316; ++id) {
        S_VESK_CREATE_REQUEST request;
        request.kind = 0;
        request.id = id;
        made = made && actors.CreateFromRequest(request) != nullptr;
    }
    for (std::int32_t id = 447; id < 703; ++id) {
        S_VESK_CREATE_REQUEST request;
        request.kind = 36;
        request.id = id;
        made = made && actors.CreateFromRequest(request) != nullptr;
    }
    if (!made) {
        state.SkipWithError("actors not made");
        return;
    }
    CVeskDataBase* const* group = actors.GetUpdateGroupList(0);
    benchside::RunPair(
        state, "one_thread", 572.0,
        [&] {
            const std::uint64_t before = g_benchUpdates.load();
            actors.UpdateActionMultiMain(0);
            return g_benchUpdates.load() - before == 572;
        },
        [&] {
            const std::uint64_t before = g_benchUpdates.load();
            for (std::uint32_t i = 0; group[i] != nullptr; ++i) {
                group[i]->UpdateFirstHalf(0);
                group[i]->UpdateSecondHalf(0);
            }
            return g_benchUpdates.load() - before == 572;
        });
    state.counters["work_ns"] = static_cast<double>(state.range(0));
    EndBenchScene();
}
BENCHMARK(BM_GroupZeroSplit)->Arg(0)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// --- churn ---

bool g_churnThroughNode = false;
// Flag 18 with collision class 4 and mode B: kind 53, a hitting object.
const SAttackRecordView g_churnRecord = [] {
    SAttackRecordView record;
    record.flagsA = std::uint64_t{1} << 18;
    record.flagsB = 1u << 8;
    record.collisionClass = 4;
    return record;
}();
const SAttackRecordView* const g_churnList[1] = {&g_churnRecord};

// Units of ids divisible by 3 below 300 (100 of them) spawn a shot from their job;
// shots remove themselves in their first update.
class ChurnAction : public CVeskModuleActionBase {
public:
    void Update(std::int32_t) override {
        CVeskActorManager& actors = GetActionSystem()->m_actors;
        const std::int32_t kind = m_status->GetKind();
        if (kind == 53) {
            actors.MarkActorForRemoval(m_status->GetActor());
            return;
        }
        const std::int32_t id = m_status->GetId();
        if (kind == 12 && id % 3 == 0 && id < 300) {
            if (g_churnThroughNode) {
                SpawnNodeAttack(m_status->GetActor(), g_churnList, 0, nullptr, nullptr, 0.0f, nullptr, nullptr);
                return;
            }
            S_VESK_SPAWN_REQUEST request;
            request.kind = 53;
            request.id = actors.AllocateActorId(53);
            actors.QueueSpawnRequest(request, static_cast<std::uint32_t>(m_status->GetJobIndex()));
        }
    }
};
using ChurnUnit = CVeskDataTmpl<ChurnAction, CVeskModuleCollisionBase, CVeskModuleInputBase, CVeskModuleModelBase,
                                CVeskModuleMotionBase, CVeskModulePositionBase, CVeskModuleEffectBase,
                                CVeskModuleBehaviorBase, CVeskModuleStatusObject>;
// The node-attack spawn reads its spawner as a unit.
using ChurnSpawner = CVeskDataTmpl<ChurnAction, CVeskModuleCollisionBase, CVeskModuleInputBase, CVeskModuleModelBase,
                                   CVeskModuleMotionBase, CVeskModulePositionBase, CVeskModuleEffectBase,
                                   CVeskModuleBehaviorBase, CVeskModuleStatusUnitCommon>;
// The spawners and the shots run the churn; every other kind keeps its composition.
bool IsChurnKind(std::int32_t kind) { return kind == 12 || kind == 53; }
CVeskDataBase* ConstructChurn(std::int32_t kind, void* block) {
    if (kind == 12 && g_churnThroughNode) return new (block) ChurnSpawner;
    if (IsChurnKind(kind)) return new (block) ChurnUnit;
    return GetDefaultActorFactory().construct(kind, block);
}
std::size_t SizeOfChurn(std::int32_t kind) {
    if (kind == 12 && g_churnThroughNode) return sizeof(ChurnSpawner);
    return IsChurnKind(kind) ? sizeof(ChurnUnit) : GetDefaultActorFactory().sizeOfKind(kind);
}
const SActorFactory kChurnFactory = {&ConstructChurn, &SizeOfChurn};

// The peer: 1,000 objects of the same class in a free-list pool; each frame every
// live object is updated, 100 are destroyed and 100 made with placement new.
class FreeListPool {
public:
    explicit FreeListPool(std::uint32_t capacity) : m_storage(capacity), m_live(capacity, nullptr) {
        for (std::uint32_t i = 0; i < capacity; ++i) m_free.push_back(&m_storage[i]);
    }
    ~FreeListPool() {
        for (ChurnUnit* unit : m_live) {
            if (unit) unit->~ChurnUnit();
        }
    }
    ChurnUnit* Make() {
        if (m_free.empty()) return nullptr;
        Slot* slot = m_free.back();
        m_free.pop_back();
        return new (slot->bytes) ChurnUnit;
    }
    void Drop(ChurnUnit* unit) {
        unit->~ChurnUnit();
        m_free.push_back(reinterpret_cast<Slot*>(unit));
    }
    std::vector<ChurnUnit*>& Live() { return m_live; }

private:
    struct Slot {
        alignas(16) unsigned char bytes[sizeof(ChurnUnit)];
    };
    std::vector<Slot> m_storage;
    std::vector<ChurnUnit*> m_live;
    std::vector<Slot*> m_free;
};

std::uint32_t StepFreeListFrame(FreeListPool& pool, std::uint32_t frame) {
    std::uint32_t made = 0;
    std::vector<ChurnUnit*>& live = pool.Live();
    for (ChurnUnit* unit : live) {
        unit->UpdateFirstHalf(0);
        unit->UpdateSecondHalf(0);
    }
    // Replace 100 objects in a rotating window, as the shots come and go.
    const std::uint32_t first = (frame * 100) % 900;
    const Vector4 origin = {0.0f, 0.0f, 0.0f, 1.0f};
    for (std::uint32_t i = first; i < first + 100; ++i) {
        pool.Drop(live[i]);
        live[i] = pool.Make();
        if (live[i] == nullptr) return made;
        live[i]->Setup(12, 1, 0, origin, origin);
        ++made;
    }
    return made;
}

void BM_ActorChurn(benchmark::State& state) {
    g_churnThroughNode = state.range(0) == 1;
    BenchWorld world(true);
    if (!StartBenchScene(state, world, &kChurnFactory)) return;
    CVeskActorManager& actors = GetActionSystem()->m_actors;
    // 900 standing actors and 100 shots in flight after the first frame.
    if (!PopulateActors(900, false)) {
        state.SkipWithError("actors not made");
        return;
    }
    BeginActionFrame();
    if (actors.CountActors() != 1000) {
        state.SkipWithError("the first frame made no 1,000 actors");
        return;
    }
    FreeListPool pool(1100);
    const Vector4 origin = {0.0f, 0.0f, 0.0f, 1.0f};
    for (std::uint32_t i = 0; i < 1000; ++i) {
        pool.Live()[i] = pool.Make();
        pool.Live()[i]->Setup(12, 1, 0, origin, origin);
    }
    pool.Live().resize(1000);
    std::uint32_t frame = 0;
    benchside::RunPair(
        state, "free_list", 1.0,
        [&] {
            BeginActionFrame();
            EndActionFrame();
            std::uint64_t remade = 0;
            return RefillActors(1000, remade);
        },
        [&] { return StepFreeListFrame(pool, frame++) == 100; });
    state.counters["through_node_attack"] = static_cast<double>(state.range(0));
    EndBenchScene();
    g_churnThroughNode = false;
}
BENCHMARK(BM_ActorChurn)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
