// One stage step of a fleet at work: two chained ships and the harbour with their chains
// solved, the moving ship sailing its track round and round, every ship swaying on a sea
// near the eye, and four crates riding the moving ship; beside the manager's floor: the
// same fleet anchored, still and dark (state 0, sway off), its chains solved the same.
#include "../../SideBySide.h"

#include "game/render/ViewManager.h"
#include "game/stage/GimmickCreators.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/GimmickShip.h"
#include "game/stage/GimmickShipAttachment.h"
#include "game/stage/StageObjectManager.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tools/fixtures/StageObjectWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr std::uint32_t kRiders = 4;
// The working fleet's gimmick ids start here, the resting fleet's 20 above.
constexpr std::int16_t kWorkingIds = 100, kRestingIds = 120;

struct SShipBenchHeap {
    SShipBenchHeap() {
        SetLargeMemoryFlag(false);
        ready = SystemMemoryBlocks() && SystemHeap::Initialize();
    }
    ~SShipBenchHeap() {
        SystemHeap::Terminate();
        SystemHeap::Reset();
        FreeSystemMemoryBlocks();
        SetLargeMemoryFlag(true);
    }
    bool ready = false;
};

fixtures::Bytes LinkBlock(std::initializer_list<std::int16_t> words) {
    fixtures::Bytes b;
    for (std::int16_t v : words) {
        b.push_back(static_cast<std::uint8_t>(v & 0xFF));
        b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    const float reach = 400.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &reach, 4);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return b;
}

fixtures::StageObjectModel Box(float x, float y, float z, std::uint8_t deck = 0) {
    fixtures::StageObjectModel m;
    m.position = {x, y, z};
    m.boxMin = {-50.0f, 0.0f, -50.0f};
    m.boxMax = {50.0f, 20.0f, 50.0f};
    m.deckMark = deck;
    return m;
}

// Two fleets 30 km apart: ships chained in pairs (indices 0, 1), the harbour (2), the
// moving ship (3) and its riders; group 0 the working fleet's, group 1 the resting one's.
fixtures::Bytes Fleets() {
    fixtures::StageObjectFile file;
    std::vector<fixtures::StageObjectModel> ship{Box(0, 0, 0, 1)};
    for (int i = 0; i < 11; ++i) ship.push_back(Box(static_cast<float>(i % 2 ? 150 : -150), 40.0f, 40.0f * static_cast<float>(i)));
    const auto type = [&file](const std::vector<fixtures::StageObjectModel>& models, std::int16_t gimmick) {
        fixtures::StageObjectType t;
        t.firstModel = static_cast<std::int16_t>(file.models.size());
        t.modelCount = static_cast<std::uint16_t>(models.size());
        t.gimmickType = gimmick;
        file.models.insert(file.models.end(), models.begin(), models.end());
        file.types.push_back(t);
        return static_cast<std::uint16_t>(file.types.size() - 1);
    };
    const std::uint16_t chained = type(ship, 25), mover = type(ship, 26), rider = type({Box(0, 0, 0)}, 47);
    const std::uint16_t harbour = type(std::vector<fixtures::StageObjectModel>(ship.begin(), ship.begin() + 5), 35);
    fixtures::GimmickDataFile data;
    for (std::int8_t fleet = 0; fleet < 2; ++fleet) {
        const float x0 = 30000.0f * static_cast<float>(fleet);
        const std::int16_t ids = fleet == 0 ? kWorkingIds : kRestingIds;
        const auto place = [&](std::uint16_t t, float x, float z, std::int16_t id, std::int8_t index) {
            fixtures::StageObjectPlacement p;
            p.type = t;
            p.position = {x0 + x, 0.0f, z};
            p.gimmickId = id;
            p.shipGroup = index >= 0 ? fleet : -1;
            p.shipIndex = index;
            file.placements.push_back(p);
        };
        place(chained, 0.0f, 0.0f, ids, 0);
        place(chained, 600.0f, 0.0f, static_cast<std::int16_t>(ids + 1), 1);
        place(harbour, -700.0f, 0.0f, static_cast<std::int16_t>(ids + 2), 2);
        place(mover, 0.0f, 3000.0f, static_cast<std::int16_t>(ids + 3), 3);
        for (std::uint32_t r = 0; r < kRiders; ++r)
            place(rider, 40.0f * static_cast<float>(r) - 60.0f, 3010.0f, static_cast<std::int16_t>(ids + 4 + r), -1);
        data.entries.push_back({0, static_cast<std::uint32_t>(ids), LinkBlock({1, 1, 2, 0, -1, -1, -1, -1})});
        data.entries.push_back({0, static_cast<std::uint32_t>(ids + 1), LinkBlock({-1, -1, 0, 0, -1, -1, -1, -1})});
        data.entries.push_back({0, static_cast<std::uint32_t>(ids + 2), LinkBlock({0, 1, -1, -1, -1, -1, -1, -1})});
        data.entries.push_back({1, static_cast<std::uint32_t>(ids + 3),
                                fixtures::WriteGimmickTrack({{{x0, 0, 3000}, {0, 0, 0}, 0, false},
                                                             {{x0 + 600, 0, 3000}, {0, 45, 0}, 120, false},
                                                             {{x0 + 600, 0, 3600}, {0, 90, 0}, 240, false}})});
    }
    return fixtures::WriteStageObjectContainer(file, data);
}

struct SFleet {
    std::vector<CGimmickBasic*> ships;
    std::vector<CGimmickBasic*> riders;
    CGimmickMoveShip* mover = nullptr;
    SGimmickShipGroup group{};
    std::uint32_t solved = 0;

    SFleet(std::int16_t ids, bool working) {
        CGimmickManager& manager = *CGimmickManager::Instance();
        group.kind = 0;
        group.state = 1;
        for (std::int16_t k = 0; k < 4; ++k) {
            CGimmickBasic* g = manager.FindById(static_cast<std::int16_t>(ids + k));
            ships.push_back(g);
            group.ships[k == 3 ? 3 : k] = g;
        }
        for (std::uint32_t r = 0; r < kRiders; ++r) riders.push_back(manager.FindById(static_cast<std::int16_t>(ids + 4 + r)));
        mover = dynamic_cast<CGimmickMoveShip*>(ships[3]);
        for (CGimmickBasic* g : ships) g->Start();
        for (CGimmickBasic* g : riders) g->Start();
        // The ships' hulls brighten (or their sway stops); the harbour keeps its links.
        for (CGimmickBasic* g : ships)
            if (g->type != 35) (void)g->RequestState(working ? 1 : 20);
        if (working) (void)mover->RequestState(25);
    }
    bool Step() {
        for (CGimmickBasic* g : ships) g->Update(kStep);
        // The working ship sails its track round: back at the start once it arrives.
        if (mover->trackPart.state == SShipTrack::kArrived) {
            (void)mover->RequestState(23);
            (void)mover->RequestState(25);
        }
        solved += SolveShipChains(group);
        for (CGimmickBasic* g : riders) g->Update(kStep);
        return true;
    }
};

void BM_ShipFleetStep(benchmark::State& state) {
    SShipBenchHeap heap;
    ClearGimmickCreators();
    RegisterShipGimmicks();
    if (!heap.ready || !CGimmickManager::Create() || !CStageObjectManager::Create()) {
        state.SkipWithError("no stage");
        return;
    }
    const fixtures::Bytes bytes = Fleets();
    if (!GetStageObjectManager()->LoadContainer(bytes.data(), bytes.size(), 0)) {
        state.SkipWithError("the fleets did not load");
        return;
    }
    // No collision world here: the ray under a rider meets its fleet's moving ship.
    static std::int32_t s_hulls[2];
    for (std::int32_t fleet = 0; fleet < 2; ++fleet) {
        const CGimmickBasic* mover = CGimmickManager::Instance()->FindById(static_cast<std::int16_t>((fleet == 0 ? kWorkingIds : kRestingIds) + 3));
        s_hulls[fleet] = mover != nullptr && mover->group != nullptr ? mover->group->firstObject->index : -1;
    }
    SetShipBelowRayFunction([](const Vector4& from, float) { return s_hulls[from.x < 15000.0f ? 0 : 1]; });
    CViewManager::Create();
    CViewManager::Get()->GetView(0)->eye = Vector4{300.0f, 300.0f, 1500.0f, 1.0f};
    SetShipSeaHeightFunction([](float x, float z, float* lift) {
        *lift = 20.0f * std::sin(0.001f * x + 0.002f * z);
        return true;
    });
    {
        SFleet working(kWorkingIds, true), resting(kRestingIds, false);
        benchside::RunPair(
            state, "anchored", 1.0, [&] { return working.Step(); }, [&] { return resting.Step(); });
        // The work was done: the working ship left its start and carried its riders, the
        // working ships swayed, both fleets' chains were solved each step, and the resting
        // fleet stayed where it was placed.
        const auto* rider = dynamic_cast<const CGimmickShipAttachmentTemplate<CGimmickBasic>*>(working.riders[0]);
        const auto* anchored = dynamic_cast<const CGimmickShipAttachmentTemplate<CGimmickBasic>*>(resting.riders[0]);
        const auto* swaying = dynamic_cast<const CGimmickShipBasic*>(working.ships[0]);
        if (rider == nullptr || rider->ship != working.mover || anchored == nullptr || anchored->ship != resting.mover ||
            swaying == nullptr || swaying->sway->state != SShipSway::kSwaying || resting.mover->group->position.x != 30000.0f ||
            working.solved == 0 || working.solved != resting.solved)
            state.SkipWithError("the working fleet did not do its work");
        state.counters["ships"] = 4;
        state.counters["riders"] = kRiders;
    }
    SetShipSeaHeightFunction(nullptr);
    SetShipBelowRayFunction(nullptr);
    CViewManager::Destroy();
    CStageObjectManager::Destroy();
    CGimmickManager::Destroy();
    ClearGimmickCreators();
}
BENCHMARK(BM_ShipFleetStep)->Unit(benchmark::kMicrosecond);

} // namespace
