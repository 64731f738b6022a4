// The stage step of the generated story field's gimmicks (the manager's update over every
// kind of stage 0: the yard's rows, its rolling stone's run, the harbour's ships and the
// south edge's gates) while the yard works: the stone rolls down its knoll and is launched
// again once it breaks, both towers move between two levels, the lever is pulled. Beside it,
// in the same run, the same yard as it starts, nothing asked of it (every gimmick resting
// in its first state): the manager's floor. Only the manager's update is timed; the
// collision world and the physics step that carry the stone run beside it, untimed, in both.
#include "../../SideBySide.h"

#include "engine/collision/HeightField.h"
#include "engine/physics/HeightfieldBuilder.h"
#include "engine/core/Resource.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/BattlePhysics.h"
#include "game/stage/GimmickCreators.h"
#include "game/stage/GimmickKinds.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/GimmickRollingStone.h"
#include "game/stage/GimmickShip.h"
#include "game/stage/GimmickTower.h"
#include "game/stage/StageAccessors.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageResourceManager.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tests/game/battle/BattleCollisionScope.h"
#include "tools/datagen/StageModels.h"
#include "tools/datagen/StageObjects.h"
#include "tools/datagen/StageTerrains.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/StageObjectWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 30.0f;
constexpr std::int32_t kStoneId = 93, kLeverId = 41;
constexpr std::uint32_t kSteps = 3000;

struct SYardHeap {
    SYardHeap() {
        SetLargeMemoryFlag(false);
        ready = SystemMemoryBlocks() && SystemHeap::Initialize();
    }
    ~SYardHeap() {
        SystemHeap::Terminate();
        SystemHeap::Reset();
        FreeSystemMemoryBlocks();
        SetLargeMemoryFlag(true);
    }
    bool ready = false;
};

// Stage 0 as the stage loads it: its models, collision shapes, the terrain's heightfield in
// the collision world, and its placements with their gimmicks, started.
class CYard {
public:
    bool Load(std::string* error) {
        if (!heap.ready || !collision.IsReady()) return Fail(error, "no heap or collision world");
        CStageResourceManager::Create();
        if (!GetStageResourceManager()->Initialize()) return Fail(error, "no stage resources");
        package = datagen::BuildStageModelPackage(0);
        shapes = datagen::BuildStageCollisionFile(0);
        if (!GetStageResourceManager()->LoadModelPackageBytes(package.data(), package.size()) ||
            !GetStageResourceManager()->ParseCollisionFile(shapes.data(), static_cast<std::uint32_t>(shapes.size())))
            return Fail(error, "stage 0's models or shapes refused");
        // Every kind the stage registers.
        RegisterStageGimmickKinds();
        RegisterGateAndDeviceGimmicks();
        RegisterShipGimmicks();
        std::string why;
        if (!datagen::BuildStageTerrainHeights(OVT_DATAGEN_SOURCES, 0, &heights, why)) return Fail(error, why.c_str());
        const auto side = static_cast<std::int32_t>(heights.side + 1);
        fzgl::CHeightField* field = fzgl::CHeightfieldResource::Create(
            fzgl::S_HEIGHT_GRID_DESC{side, side, heights.cell, heights.heights.data(), 0}, nullptr);
        if (field == nullptr) return Fail(error, "no heightfield");
        const std::uint32_t ground = RegisterHeightfield(field, 2, kBattleCollisionOnly);
        fzgl::ReleaseRefLocked(field);
        if (ground == kBattleCollisionNone) return Fail(error, "the ground is not in the world");
        GetBattleCollisionWorld()->SetObjectMask(ground, GetStageObjectMask(2));
        if (!CStageObjectManager::Create() || !CGimmickManager::Create() || !CGimmickManager::Instance()->Initialize())
            return Fail(error, "no object or gimmick manager");
        objects = fixtures::WriteStageObjectContainer(datagen::StageObjectLayout(0, heights), datagen::StageGimmickData(0, &heights));
        if (!CStageObjectManager::Get()->LoadContainer(objects.data(), objects.size(), 0)) return Fail(error, "stage 0 refused");
        CStageObjectManager::Get()->StreamPass(nullptr, 0);
        CGimmickManager::Instance()->StartAll();
        return true;
    }
    ~CYard() {
        if (CStageObjectManager::Get() != nullptr) CStageObjectManager::Get()->Unload();
        CGimmickManager::Destroy();
        CStageObjectManager::Destroy();
        CStageResourceManager::Destroy();
        ClearGimmickCreators();
    }
    // One stage step: the gimmicks (timed), then the world and the physics (not).
    double Step() {
        const auto t0 = benchside::Clock::now();
        CGimmickManager::Instance()->Update(kStep);
        const auto t1 = benchside::Clock::now();
        GetBattleCollisionWorld()->Update();
        StepBattlePhysics(kStep);
        return benchside::Seconds(t0, t1);
    }

    fixtures::NullGraphics device{64ull << 20};
    SYardHeap heap;
    BattleCollisionScope collision;
    datagen::StageTerrainHeights heights;
    fixtures::Bytes package, shapes, objects;

private:
    static bool Fail(std::string* error, const char* why) {
        *error = why;
        return false;
    }
};

// Every gimmick's state, to see that the resting yard stayed as it was.
std::vector<std::int32_t> States() {
    std::vector<std::int32_t> states;
    const CGimmickManager& m = *CGimmickManager::Instance();
    for (std::uint32_t i = 0; i < CGimmickManager::kGimmicks; ++i)
        if (const CGimmickBasic* g = m.GetGimmick(i)) states.push_back(g->state * 64 + g->towerLevel);
    return states;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The towers each go one level down and back up again, two seconds a move.
std::uint32_t KeepTowersMoving() {
    std::uint32_t moving = 0;
    const CGimmickManager& m = *CGimmickManager::Instance();
    for (std::uint32_t i = 0; i < CGimmickManager::kGimmicks; ++i) {
        CGimmickBasic* g = m.GetGimmick(i);
        if (g == nullptr || !g->IsTower()) continue;
        const CElevatorTower* tower = g->type == 58 ? static_cast<const CElevatorTower*>(static_cast<CGimmickElevatorTower*>(g))
                                                    : static_cast<CGimmickAppearElevatorTower*>(g);
        if (tower->levelState % 3 == 0 && g->towerRequest < 0) g->towerRequest = tower->levelState == 0 ? 10 : 9;
        else ++moving;
    }
    return moving;
}

void BM_GimmickYardStep(benchmark::State& state) {
    CYard yard;
    std::string error;
    if (!yard.Load(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    CGimmickManager& manager = *CGimmickManager::Instance();
    CGimmickBasic* found = manager.FindById(kStoneId);
    auto* stone = found != nullptr && found->type == 23 ? static_cast<CGimmickRollingStone*>(found) : nullptr;
    if (stone == nullptr || stone->stone == nullptr) {
        state.SkipWithError("no rolling stone in the yard");
        return;
    }
    const Vector4 stoneStart = stone->stone->position;

    // The resting yard first: nothing asked of it.
    const std::vector<std::int32_t> rested = States();
    std::vector<double> idleSteps(kSteps), workSteps;
    workSteps.reserve(kSteps);
    double idleSeconds = 0.0;
    for (double& s : idleSteps) idleSeconds += s = yard.Step();
    const float idleDrift = std::fabs(stone->stone->position.z - stoneStart.z);
    if (States() != rested || idleDrift > 1e-3f) {
        state.SkipWithError("the resting yard changed a state or its stone moved");
        return;
    }

    // Then the yard at work.
    SetAllTowerMoveDuration(2.0f);
    if (!manager.RequestStateById(kLeverId, 3) || !stone->RequestState(1)) {
        state.SkipWithError("the lever or the stone refused its request");
        return;
    }
    double workSeconds = 0.0, farthest = 0.0;
    std::uint64_t steps = 0, launches = 1, towerSteps = 0;
    for (auto _ : state) {
        towerSteps += KeepTowersMoving();
        const double seconds = yard.Step();
        workSeconds += seconds;
        if (workSteps.size() < kSteps) workSteps.push_back(seconds);
        ++steps;
        const Vector4& at = stone->stone->position;
        farthest = std::fmax(farthest, std::hypot(at.x - stoneStart.x, at.z - stoneStart.z));
        // A broken stone goes back to its start and rolls again.
        if (stone->state == 2) {
            state.PauseTiming();
            if (stone->RequestState(1)) ++launches;
            state.ResumeTiming();
        }
    }
    // It rolled down its run, the towers spent most steps moving and nothing went missing.
    if (farthest < 600.0 || towerSteps < steps / 2 || manager.GetCount() != rested.size()) {
        state.SkipWithError("the stone did not roll its run, the towers stood or a gimmick went");
        return;
    }
    const double ours = workSeconds / static_cast<double>(steps), floor = idleSeconds / kSteps;
    // The ratio by medians: on a shared machine a few steps slowed by another process
    // move a mean far more than a median, and the floor's steps are short enough that a
    // single stray one shifts its mean by several per cent. The means stay beside it.
    const double oursMedian = Median(workSteps), floorMedian = Median(idleSteps);
    state.counters["us_per_step"] = oursMedian * 1e6;
    state.counters["resting_us_per_step"] = floorMedian * 1e6;
    // Peer time over ours, as every side-by-side row: the working yard's cost is 1 / ratio
    // times the floor's (goal: at most 3, a ratio of at least 0.33).
    state.counters["ratio"] = floorMedian / oursMedian;
    state.counters["times_floor"] = oursMedian / floorMedian;
    state.counters["mean_us_per_step"] = ours * 1e6;
    state.counters["resting_mean_us"] = floor * 1e6;
    state.counters["mean_times_floor"] = ours / floor;
    state.SetLabel("ratio, times_floor and us_per_step by medians of 3000 steps; mean_* by means");
    state.counters["gimmicks"] = static_cast<double>(manager.GetCount());
    state.counters["stone_launches"] = static_cast<double>(launches);
    state.counters["stone_run"] = farthest;
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_GimmickYardStep)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);

} // namespace
