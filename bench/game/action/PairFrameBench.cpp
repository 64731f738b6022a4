// The pair manager's share of an action frame against the loop it replaces.
//
// 300 pairs of weapons, attack objects and objects on objects over units and clones
// (fades end by their own rule, taking their pairs with them, and held humans are let go
// while their holder's node has no hold flag); each
// frame 60 of them end by removal requests and 60 new ones are made from creation
// requests, both queued through the five job lists; then every step of the frame
// (begin, the six passes, poses, the three all-list steps, collision, end, frame done).
// The peer: an array of 300 pairs making the same virtual calls in plain loops, with
// the same 60 destroyed and placement-constructed in their blocks.
#include "../../SideBySide.h"
#include "ActionBenchWorld.h"

#include "game/action/core/ActionSystem.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/PairClasses.h"
#include "game/action/core/StatusModuleBase.h"

#include <benchmark/benchmark.h>

#include <new>

namespace {

constexpr std::uint32_t kPairs = 300;
constexpr std::uint32_t kChurn = 60;
constexpr std::uint32_t kChurnKind = 20;

CVeskDataBase* MakeBenchActor(std::int32_t kind, std::int32_t id) {
    S_VESK_CREATE_REQUEST request;
    request.kind = kind;
    request.id = id;
    return GetActionSystem()->m_actors.CreateFromRequest(request);
}

struct PairFrameScene {
    CVeskDataBase* firsts[kPairs] = {};
    CVeskDataBase* partner = nullptr;
    PairCreateRequest requests[kChurn];
    bool ok = false;

    PairFrameScene() {
        CVeskActorManager& actors = GetActionSystem()->m_actors;
        // Units (level 0) and clones (level 1).
        std::int32_t unit = 0;
        for (std::uint32_t i = 0; i < kPairs; ++i) {
            switch (i % 3) {
            case 0: firsts[i] = MakeBenchActor(12, unit++); break;
            case 1: firsts[i] = i < 90 ? MakeBenchActor(26, actors.AllocateCloneId()) : MakeBenchActor(12, unit++); break;
            default: firsts[i] = MakeBenchActor(12, unit++); break;
            }
            if (firsts[i] == nullptr) return;
        }
        partner = MakeBenchActor(12, 315);
        if (partner == nullptr) return;
        static const std::int32_t kKinds[] = {0, 2, 3, 5, 19, 0, 3};
        CVeskPairManager& pairs = GetActionSystem()->m_pairs;
        for (std::uint32_t i = 0; i < kPairs; ++i) {
            const std::int32_t kind = i < kPairs - kChurn ? kKinds[i % 7] : static_cast<std::int32_t>(kChurnKind);
            if (pairs.CreatePair(firsts[i], partner, kind) == nullptr) return;
        }
        for (std::uint32_t c = 0; c < kChurn; ++c) {
            PairCreateRequest& request = requests[c];
            request = PairCreateRequest(kChurnKind, actors.MakeHandle(firsts[kPairs - kChurn + c]));
            request.secondActorId = static_cast<std::uint16_t>(partner->GetStatusModule()->GetId());
            request.secondActorHandle = actors.MakeHandle(partner);
        }
        ok = true;
    }

    bool Frame() {
        CVeskPairManager& pairs = GetActionSystem()->m_pairs;
        for (std::uint32_t c = 0; c < kChurn; ++c) {
            const auto id = static_cast<std::uint32_t>(firsts[kPairs - kChurn + c]->GetStatusModule()->GetId());
            if (!pairs.QueueRemovalRequest(id, kChurnKind, c % 5)) return false;
            if (!pairs.QueueCreateRequest(requests[c], c % 5)) return false;
        }
        pairs.BeginFrame();
        for (std::uint32_t level = 0; level < 4; ++level) pairs.RunPass(level);
        for (std::uint32_t level = 0; level < 4; ++level) pairs.RunPoseLevel(level);
        pairs.RunAfterMotion();
        pairs.RunAfterModelTransform();
        pairs.RunModelPhaseEnd();
        for (std::uint32_t level = 0; level < 4; ++level) pairs.RunCollisionLevel(level);
        pairs.RunEndFrame();
        pairs.MarkAllFrameDone();
        // The churned pairs are new ones: made this frame, so not yet through a frame
        // before the mark, and there are as many as before.
        std::uint32_t churned = 0;
        for (CVeskPairBase* const* p = pairs.GetKindList(kChurnKind); *p != nullptr; ++p) ++churned;
        return pairs.GetUsedCount() == kPairs && churned == kChurn;
    }
};

// The same calls over a plain array: the pairs a frame keeps and the ones it renews.
struct FloorPairs {
    alignas(16) unsigned char blocks[kPairs][64];
    CVeskPairBase* pairs[kPairs] = {};

    FloorPairs() {
        static_assert(sizeof(CVeskPairHold) <= 64);
        for (std::uint32_t i = 0; i < kPairs; ++i) pairs[i] = new (blocks[i]) CVeskPairHold;
    }
    ~FloorPairs() {
        for (CVeskPairBase* pair : pairs) pair->~CVeskPairBase();
    }
    bool Frame() {
        for (std::uint32_t i = kPairs - kChurn; i < kPairs; ++i) {
            pairs[i]->Term();
            pairs[i]->~CVeskPairBase();
            pairs[i] = new (blocks[i]) CVeskPairHold;
            pairs[i]->Init();
        }
        std::uint32_t finished = 0;
        for (CVeskPairBase* pair : pairs) pair->BeginFrame();
        for (CVeskPairBase* pair : pairs) finished += pair->Step() ? 1u : 0u;
        for (CVeskPairBase* pair : pairs) pair->UpdatePose();
        for (CVeskPairBase* pair : pairs) pair->UpdateAfterMotion();
        for (CVeskPairBase* pair : pairs) pair->UpdateAfterModelTransform();
        for (CVeskPairBase* pair : pairs) pair->UpdateModelPhaseEnd();
        for (CVeskPairBase* pair : pairs) pair->UpdateCollision();
        for (CVeskPairBase* pair : pairs) pair->EndFrame();
        for (CVeskPairBase* pair : pairs) pair->MarkFrameDone();
        benchmark::DoNotOptimize(pairs);
        return finished == 0;
    }
};

void BM_PairFrame(benchmark::State& state) {
    ActionBenchScope scope(false);
    if (!scope.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    {
        PairFrameScene scene;
        FloorPairs floor;
        RunSceneBesideFloor(state, scene, floor, "the scene's pairs were not made", 1.0);
    }
}
BENCHMARK(BM_PairFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
