// Group 0 with its real actions: 256 crowd actors of 30 members each (node 14 of a
// node set bound) and 316 rank-and-file units over nodes 0, 2 and 14, through the job
// pass over the stepping thread and worker 0, against the same 572 actors with empty
// modules making the same two calls on one thread. "added_ms" is what the actions add
// to a frame (the goal: under 1 ms).
#include "../../SideBySide.h"
#include "ActionBenchWorld.h"

#include "game/action/actions/ActionModules.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/DataTmpl.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/action/model/MotionCartridge.h"
#include "tools/fixtures/MotionCartridgeWriter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using EmptyUnit = CVeskDataTmpl<CVeskModuleActionBase, CVeskModuleCollisionBase, CVeskModuleInputBase,
                                CVeskModuleModelBase, CVeskModuleMotionBase, CVeskModulePositionBase,
                                CVeskModuleEffectBase, CVeskModuleBehaviorBase, CVeskModuleStatusUnitCommon>;

// The two counts make the 572 actors of the pass, and kRankAndFile is also the index at which the
// first crowd is expected in the group list.
constexpr std::uint32_t kRankAndFile = 316;
constexpr std::uint32_t kCrowds = 256;
constexpr std::int32_t kCrowdMembers = 30;

void BM_GroupZeroActions(benchmark::State& state) {
    ActionBenchScope scope(true);
    if (!scope.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    fixtures::MotionCartridgeWriter writer;
    for (const std::int16_t node : {0, 2, 14}) writer.AddNode({.motionNumber = node});
    const fixtures::Bytes bytes = writer.Build();
    CVeskMotionCartridgeData set;
    if (!set.Read(bytes.data(), bytes.size(), CUnitKey{})) {
        state.SkipWithError("node set refused");
        return;
    }
    CVeskActorManager& actors = GetActionSystem()->m_actors;
    // Either loop ends at the first actor that cannot be made, and a failure among the units skips
    // the crowds altogether, so one test after both loops is enough.
    bool made = true;
    for (std::uint32_t id = 0; id < kRankAndFile && made; ++id) {
        S_VESK_CREATE_REQUEST request;
        request.kind = 20;
        request.id = static_cast<std::int32_t>(id);
        CVeskDataBase* unit = actors.CreateFromRequest(request);
        made = unit != nullptr;
        // The cast is unchecked: kind 20 must give a unit with this action module. The set goes in
        // before StartNodeById, because node 0 is one of its nodes.
        if (made) static_cast<CVeskModuleActionMotNodeUnMoved*>(unit->GetActionModule())->SetNodeSet(&set);
        if (made) unit->GetActionModule()->StartNodeById(0, 0.0f);
    }
    for (std::uint32_t i = 0; i < kCrowds && made; ++i) {
        S_VESK_CREATE_REQUEST request;
        request.kind = 36;
        // Crowd ids start at kFirstId, so the 256 crowds take kFirstId to kFirstId + 255.
        request.id = CVeskModuleStatusMob::kFirstId + static_cast<std::int32_t>(i);
        CVeskDataBase* crowd = actors.CreateFromCrowdRequest(request);
        made = crowd != nullptr;
        if (!made) break;
        auto* action = static_cast<CVeskModuleActionMotMobInstance*>(crowd->GetActionModule());
        action->SetNodeSet(&set);
        action->SelectNode(14);
        // The member count is written straight into the status module: 256 crowds of 30 make 7,680
        // members.
        static_cast<CVeskModuleStatusMob*>(crowd->GetStatusModule())->m_jointCount = kCrowdMembers;
    }
    if (!made) {
        state.SkipWithError("actors not made");
        return;
    }
    std::vector<EmptyUnit> empty(kRankAndFile + kCrowds);
    std::int32_t id = 0;
    for (EmptyUnit& unit : empty) {
        // Ids wrap at 316: the first 316 actors take 0 to 315, the other 256 take 0 to 255 again.
        unit.Setup(12, id++ % 316, 0, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f});
        unit.Init();
    }
    CVeskDataBase* const* group = actors.GetUpdateGroupList(0);
    std::uint32_t inGroup = 0;
    while (group[inGroup] != nullptr) ++inGroup;
    // The list ends with a null pointer. This tests only the number of actors; the check in "ours"
    // also relies on their order, units at 0 to 315 and crowds from 316 on.
    if (inGroup != kRankAndFile + kCrowds) {
        state.SkipWithError("group 0 is not full");
        return;
    }
    benchside::PairTimes times;
    // The result looks at one crowd and one unit. The crowd's node is compared by address with the
    // entry in the set, so the set must stay in place while the loop runs.
    auto ours = [&] {
        actors.UpdateActionMultiMain(0);
        // Every crowd still plays node 14 and every unit stands in node 0.
        return static_cast<CVeskModuleActionMotMobInstance*>(group[kRankAndFile]->GetActionModule())
                       ->GetCurrentNode() == set.GetMotion(14) &&
               group[0]->GetActionModule()->GetCurrentNodeId() == 0;
    };
    auto peer = [&] {
        for (EmptyUnit& unit : empty) {
            unit.UpdateFirstHalf(0);
            unit.UpdateSecondHalf(0);
        }
        return true;
    };
    for (auto _ : state) {
        if (!benchside::TimeStep(state, times, ours, peer)) break;
    }
    benchside::ReportPair(state, times, "empty_modules", static_cast<double>(inGroup));
    // Times are sums in seconds over the iterations: 0.9 s against 0.4 s in 1,000 iterations gives
    // 0.5 ms. The guard avoids a division by zero.
    if (state.iterations() > 0)
        state.counters["added_ms"] = (times.ours - times.peer) * 1000.0 / static_cast<double>(state.iterations());
    state.counters["actors"] = inGroup;
}
// Wall time is needed here, since the CPU time of the calling thread would leave out what worker 0
// does.
BENCHMARK(BM_GroupZeroActions)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
