// The motion-node controller's whole frame for 572 AI units on one thread: the action
// step, the request service and link choice, the after-input step, turning, movement,
// gravity, the attack entries of the frame end and the node clock. Each node of the
// cartridge has 24 links, 20 timed events and 4 attack entries.
//
// Its floor is a plain loop over the same records without virtual calls: the same
// clock, the same link window tests and the same attack-instant tests, and the same
// fall-through to the next node at the node's end.
#include "../../SideBySide.h"

#include "game/action/actions/ActionModules.h"
#include "game/action/actions/MotionNodeAttackEntry.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/MotionNodeRecords.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusUnit.h"
#include "tools/fixtures/MotionCartridgeWriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kBenchUnits = 572;
constexpr std::int16_t kBenchNodes = 8;
constexpr std::int16_t kBenchNodeLength = 60;

// Unit n stands for army slot n, which exists: the units' steps run at 1.0.
class MotionBenchWorld final : public IActionWorld {
public:
    std::uint32_t GetArmySlotOfUnit(std::uint32_t actorIndex) const override { return actorIndex; }
    bool GetArmyFlags(std::uint32_t, std::uint64_t* flags) const override {
        *flags = 0;
        return true;
    }
};

fixtures::Bytes BenchCartridge() {
    fixtures::MotionCartridgeWriter w;
    for (std::int16_t id = 0; id < kBenchNodes; ++id) {
        const std::size_t n = w.AddNode({.motionNumber = id, .length = kBenchNodeLength, .category = 3});
        // 23 pressed-button links with their windows spread over the node; none passes
        // for the AI (no button is pressed), so every one is tested every frame.
        for (std::int16_t i = 0; i < 23; ++i) {
            const auto start = static_cast<std::int16_t>((i * 7) % 50);
            w.AddLink(n, {.inputA = 5, .target = static_cast<std::int16_t>((id + 1) % kBenchNodes),
                          .windowStart = start, .windowEnd = static_cast<std::int16_t>(start + 8)});
        }
        w.AddLink(n, {.kind = 1, .target = static_cast<std::int16_t>((id + 1) % kBenchNodes), .flags = 1u << 1});
        for (std::int16_t i = 0; i < 20; ++i) w.AddItem3(n, fixtures::Bytes(12, static_cast<std::uint8_t>(i)));
        for (std::uint16_t i = 0; i < 4; ++i) {
            fixtures::Bytes e(192, 0);
            const std::uint16_t start = static_cast<std::uint16_t>(100 + 100 * i);
            e[10] = static_cast<std::uint8_t>(start);
            e[11] = static_cast<std::uint8_t>(start >> 8);
            e[12] = 0xFF;
            e[13] = 0xFF;
            e[17] = 0xFF;
            e[95] = 0xFF;
            e[123] = 0xFF;
            e[142] = 0xFF;
            w.AddEvent(n, e);
        }
    }
    return w.Build();
}

struct BenchUnit {
    CVeskModuleStatusUnitCommon status;
    CVeskModuleInputBase input;
    CVeskModulePositionBase position;
    CVeskModuleActionMotNode controller;
};

// The controller's frame in the order the actor update calls it.
std::uint32_t StepControllers(std::vector<std::unique_ptr<BenchUnit>>& units) {
    std::uint32_t nodes = 0;
    for (auto& unit : units) {
        CVeskModuleActionMotNode& c = unit->controller;
        CVeskModulePositionBase* p = &unit->position;
        c.AdvanceTime(1.0f);
        c.Update(0);
        c.UpdateAfterInput(0);
        c.UpdatePositionPre(p);
        c.UpdatePositionMain(p);
        c.UpdatePositionPost(p);
        c.ApplyPosition(p, false);
        c.UpdatePositionFinal(p);
        c.EndFrame();
        c.UpdateFromMotion(nullptr);
        nodes += static_cast<std::uint32_t>(c.GetCurrentNodeId());
    }
    return nodes;
}

// The floor: the same records, clocks and tests in a plain loop.
struct FloorUnit {
    const CVeskMotionEntry* node = nullptr;
    float clock = 0.0f;
};

std::uint32_t StepFloor(std::vector<FloorUnit>& units, const CVeskMotionCartridgeData& set, std::uint32_t* due) {
    std::uint32_t nodes = 0;
    const float s = 1.0f;
    for (FloorUnit& unit : units) {
        // The node's end is served at the start of the next frame, as the request
        // service does.
        if (unit.clock >= static_cast<float>(kBenchNodeLength)) {
            const CVeskNodeLink fallback(set.GetEntryTransition(*unit.node, unit.node->transitions.count - 1));
            unit.node = set.GetMotion(fallback.Target());
            unit.clock = 0.0f;
        }
        const CVeskMotionEntry& node = *unit.node;
        std::uint32_t live = 0;
        for (std::uint32_t i = 0; i < node.transitions.count; ++i) {
            const CVeskNodeLink link(set.GetEntryTransition(node, i));
            const float a = link.WindowStart(), b = link.WindowEnd(), t = unit.clock;
            live += ((t > a - s && b >= t) || (t <= a && b < t + s)) ? 1u : 0u;
        }
        for (std::uint32_t i = 0; i < node.events.count; ++i) {
            const CVeskAttackEntry entry(set.GetEventRecord(node.events.start + i), set.GetEventRecordSize());
            if (entry.Start() == CVeskAttackEntry::kOff) continue;
            const float a = static_cast<float>(entry.Start()) / 10.0f;
            *due += (unit.clock <= a && a < unit.clock + s) ? 1u : 0u;
        }
        benchmark::DoNotOptimize(live);
        unit.clock += s;
        nodes += static_cast<std::uint32_t>(unit.node->motionNumber);
    }
    return nodes;
}

void BM_MotionNodeFrame(benchmark::State& state) {
    MotionBenchWorld world;
    SetActionWorld(&world);
    const fixtures::Bytes bytes = BenchCartridge();
    auto set = std::make_unique<CVeskMotionCartridgeData>();
    if (!set->Read(bytes.data(), bytes.size(), CUnitKey{})) {
        state.SkipWithError("cartridge not read");
        SetActionWorld(nullptr);
        return;
    }
    std::vector<std::unique_ptr<BenchUnit>> units;
    std::vector<FloorUnit> floor(kBenchUnits);
    for (std::uint32_t i = 0; i < kBenchUnits; ++i) {
        auto unit = std::make_unique<BenchUnit>();
        // AI units (no player bits), unit slots 0..315 and then again from 0.
        unit->status.SetIdentity(nullptr, 9, static_cast<std::int32_t>(i % 316), 0);
        unit->controller.m_status = &unit->status;
        unit->controller.m_input = &unit->input;
        unit->controller.m_position = &unit->position;
        unit->controller.SetNodeSet(set.get());
        unit->controller.Init();
        const auto start = static_cast<std::int32_t>(i % kBenchNodes);
        unit->controller.StartNodeById(start, static_cast<float>(i % kBenchNodeLength));
        unit->controller.m_requestFlags = 0;
        floor[i].node = set->GetMotion(start);
        floor[i].clock = static_cast<float>(i % kBenchNodeLength);
        units.push_back(std::move(unit));
    }
    std::uint32_t floorDue = 0;
    benchside::PairTimes times;
    for (auto _ : state) {
        auto ours = [&] { return StepControllers(units) < kBenchUnits * static_cast<std::uint32_t>(kBenchNodes); };
        auto peer = [&] { return StepFloor(floor, *set, &floorDue) < kBenchUnits * static_cast<std::uint32_t>(kBenchNodes); };
        if (!benchside::TimeStep(state, times, ours, peer)) break;
    }
    // Both sides walked the same nodes: the controllers changed node at each end.
    bool moved = true;
    for (std::uint32_t i = 0; i < kBenchUnits; ++i)
        moved = moved && units[i]->controller.GetCurrentNodeId() == floor[i].node->motionNumber;
    if (!moved && state.iterations() >= static_cast<benchmark::IterationCount>(kBenchNodeLength))
        state.SkipWithError("the controllers left the floor's nodes");
    benchside::ReportPair(state, times, "plain_loop", static_cast<double>(kBenchUnits));
    if (!state.error_occurred() && times.ours > 0.0) {
        const double frames = static_cast<double>(state.iterations());
        state.counters["us_per_actor"] = times.ours / frames / kBenchUnits * 1e6;
        state.counters["floor_us_per_actor"] = times.peer / frames / kBenchUnits * 1e6;
        state.counters["frame_ms"] = times.ours / frames * 1e3;
        state.counters["floor_due"] = static_cast<double>(floorDue);
    }
    SetActionWorld(nullptr);
}
BENCHMARK(BM_MotionNodeFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
