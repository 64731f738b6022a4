// One stage step of the gimmicks: the manager's update of 512 gimmicks in slot order and
// the delivery of 100 queued hits through the stage objects' hit queue (two fills of 50:
// its 3,072-byte arena holds 96 hits at a time), beside the
// dispatch floor: the same virtual update on 512 objects of a plain array and 100 direct
// hit calls.
#include "../../SideBySide.h"

#include "game/stage/GimmickCreators.h"
#include "game/stage/GimmickData.h"
#include "game/stage/GimmickManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A kind with a little state of its own to step, as the kinds have.
class CBenchGimmick : public CGimmickBasic {
public:
    void Update(float step) override {
        timer += step;
        ++steps;
    }
    void OnHit(std::int32_t /*object*/, std::int32_t actor) override { hits += actor; }
    std::uint32_t steps = 0;
    std::int32_t hits = 0;
};

constexpr std::uint32_t kHits = 100;

void BM_GimmickStep(benchmark::State& state) {
    ClearGimmickCreators();
    (void)RegisterGimmickClass<CBenchGimmick>(13);
    if (!CGimmickManager::Create() || !CGimmickManager::Instance()->Initialize()) {
        state.SkipWithError("no gimmick manager");
        return;
    }
    CGimmickManager& manager = *CGimmickManager::Instance();
    for (std::uint32_t i = 0; i < CGimmickManager::kGimmicks; ++i) (void)manager.AddGimmick(13, -1);
    auto queue = std::make_unique<CStageObjectHitQueue>();
    queue->Setup(nullptr, nullptr);
    auto plain = std::make_unique<CBenchGimmick[]>(CGimmickManager::kGimmicks);
    CGimmickBasic* plainPointers[CGimmickManager::kGimmicks];
    for (std::uint32_t i = 0; i < CGimmickManager::kGimmicks; ++i) plainPointers[i] = &plain[i];
    std::uint64_t ourSteps = 0, peerSteps = 0;
    benchside::RunPair(
        state, "plain_dispatch", 1.0,
        [&] {
            manager.Update(1.0f / 60.0f);
            for (std::uint32_t half = 0; half < 2; ++half) {
                for (std::uint32_t h = half * kHits / 2; h < (half + 1) * kHits / 2; ++h)
                    if (!queue->QueueHit(static_cast<std::int32_t>(h * 5), 1, 5)) return false;
                queue->Flush(
                    [](void* context, const CStageObjectHitQueue::SNode& node) {
                        auto* m = static_cast<CGimmickManager*>(context);
                        if (CGimmickBasic* g = m->GetGimmick(static_cast<std::uint32_t>(node.object)))
                            g->OnHit(node.object, node.collider);
                    },
                    &manager);
            }
            ourSteps += CGimmickManager::kGimmicks;
            return true;
        },
        [&] {
            for (CGimmickBasic* g : plainPointers) g->Update(1.0f / 60.0f);
            for (std::uint32_t h = 0; h < kHits; ++h) plainPointers[h * 5]->OnHit(static_cast<std::int32_t>(h * 5), 1);
            peerSteps += CGimmickManager::kGimmicks;
            return true;
        });
    std::uint64_t stepped = 0, hit = 0;
    for (std::uint32_t i = 0; i < CGimmickManager::kGimmicks; ++i) {
        const auto* g = static_cast<const CBenchGimmick*>(manager.GetGimmick(i));
        stepped += g->steps;
        hit += static_cast<std::uint64_t>(g->hits);
    }
    if (stepped != ourSteps || hit != kHits * static_cast<std::uint64_t>(state.iterations()) || plain[0].steps == 0)
        state.SkipWithError("a gimmick missed its step or a hit was not delivered");
    state.counters["gimmicks"] = CGimmickManager::kGimmicks;
    CGimmickManager::Destroy();
    ClearGimmickCreators();
    benchmark::DoNotOptimize(peerSteps);
}
BENCHMARK(BM_GimmickStep)->Unit(benchmark::kMicrosecond);

} // namespace
