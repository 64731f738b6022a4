// 40 walking characters' cloth sets (the sash, the braid, the ribbon, the cape and the
// skirt) posted to the cloth workers each frame as the model workers post them, on a
// channel of 4 workers beside the same sets on a channel of 1 worker in the same run.
// Rows: the poster's wait for the frame's sets (mean and 99th percentile) on each
// channel and the ratio of the mean waits (one worker's / four workers'); beside it the
// ratio of whole frames, which add the next poses and snapshots the recording thread
// writes alike on both sides.
#include "bench/SideBySide.h"
#include "bench/engine/cloth/ClothBenchRig.h"
#include "engine/cloth/ClothObjectSet.h"
#include "engine/cloth/VerletClothObject.h"
#include "engine/model/ClothChannel.h"
#include "platform/AddressWait.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kCharacters = 40;
constexpr float kFrame = 1.0f / 60.0f;

// One character: its joints under a root that walks and sways, each a little out of
// step with the others, and its set fed from snapshots as a model worker feeds it.
struct SCharacter {
    Matrix44 joints[datagen::kCharacterJointCount];
    fzgl::CModelObject body;
    fzgl::CClothObjectSet* set = nullptr;
    float t = 0.0f;

    void Pose() {
        const float c = std::cos(0.7f * t), s = std::sin(0.7f * t);
        const Matrix44 root{{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {20.0f * std::sin(3.0f * t), 0, 150.0f * t, 1}}};
        const SClothBenchSkeleton& skeleton = ClothBenchSkeleton();
        for (std::uint32_t j = 0; j < datagen::kCharacterJointCount; ++j) {
            const auto& b = skeleton.bind[j];
            const std::int32_t p = skeleton.parent[j];
            joints[j] = p < 0 ? root : joints[p];
            for (int k = 0; k < 3; ++k) joints[j].m[3][k] += b[k];
        }
    }
};

// One side of the pair: the characters and the channel their sets are posted to.
struct SWorkerSide {
    std::vector<std::unique_ptr<SCharacter>> characters;
    fzgl::CClothChannel* channel = nullptr;
    std::atomic<std::uint32_t> pending{0};
    std::vector<double> waits;

    bool Make(fzgl::CModelData* data, SClothBenchRig& rig, std::uint32_t workers) {
        channel = fzgl::CClothChannel::Create(kCharacters, workers, 3);
        for (std::uint32_t i = 0; i < kCharacters; ++i) {
            auto c = std::make_unique<SCharacter>();
            c->t = 0.05f * static_cast<float>(i);
            c->body.modelData = data;
            c->body.jointMatrices = c->joints;
            c->Pose();
            c->set = fzgl::CClothObjectSet::Create(&c->body, &c->body, &rig.heap, 0, true, false);
            if (c->set == nullptr || c->set->GetCount(0) != 1 || c->set->GetCount(1) != 2 || c->set->GetCount(2) != 1 ||
                c->set->GetCount(4) != 1)
                return false;
            c->set->WriteFrameSnapshots(c->body);
            characters.push_back(std::move(c));
        }
        return channel != nullptr;
    }
    // One frame: every set posted with its new snapshot, then the wait for all of them.
    bool Frame() {
        const std::uint64_t before = channel->CompletedJobs();
        for (auto& c : characters) {
            channel->PostWork(fzgl::S_CLOTH_JOB{c->set, kFrame, 0, nullptr, nullptr, &pending});
        }
        const auto t0 = benchside::Clock::now();
        plat::WaitUntilEquals(pending, 0);
        waits.push_back(benchside::Seconds(t0, benchside::Clock::now()));
        // The next frame's poses and snapshots, as the recording thread writes them.
        for (auto& c : characters) {
            c->t += kFrame;
            c->Pose();
            c->set->SwapOutputBuffers(1);
            c->set->WriteFrameSnapshots(c->body);
        }
        const auto* cape = static_cast<const fzgl::CVerletClothObject*>(characters.back()->set->GetObject(2, 0));
        return channel->CompletedJobs() == before + kCharacters && channel->ArenaMisses() == 0 &&
               std::isfinite(cape->GetPositions()[cape->GetParticleCount() - 1].y);
    }
    ~SWorkerSide() {
        if (channel != nullptr) channel->Release();
        for (auto& c : characters) fzgl::CClothObjectSet::Destroy(c->set);
    }
};

double Mean(const std::vector<double>& v) {
    double sum = 0.0;
    for (const double x : v) sum += x;
    return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
}

void BM_CharacterSetsOnClothWorkers(benchmark::State& state) {
    SClothBenchRig& rig = ClothBenchRig();
    SClothBenchBody model;
    if (!model.Load(rig, datagen::CharacterModel())) {
        state.SkipWithError("the character did not load");
        return;
    }
    fzgl::InstallClothWorkerStep();
    {
        SWorkerSide four, one;
        if (!four.Make(model.data, rig, 4) || !one.Make(model.data, rig, 1)) {
            state.SkipWithError("no 40 sets of sash, braid, ribbon, cape and skirt on their channels");
        } else {
            benchside::PairTimes times;
            auto ours = [&] { return four.Frame(); };
            auto peer = [&] { return one.Frame(); };
            for (auto _ : state) {
                if (!benchside::TimeStep(state, times, ours, peer)) break;
            }
            benchside::ReportPair(state, times, "one_worker", kCharacters);
            const double fourWait = Mean(four.waits), oneWait = Mean(one.waits);
            if (times.ours > 0.0 && fourWait > 0.0) {
                state.counters["frame_ratio"] = times.peer / times.ours;
                state.counters["ratio"] = oneWait / fourWait;
                state.counters["four_wait_us"] = fourWait * 1e6;
                state.counters["one_wait_us"] = oneWait * 1e6;
                state.counters["four_wait_p99_us"] = benchside::P99(four.waits) * 1e6;
                state.counters["one_wait_p99_us"] = benchside::P99(one.waits) * 1e6;
            }
        }
    }
    fzgl::InstallClothStep(nullptr);
}

BENCHMARK(BM_CharacterSetsOnClothWorkers)->Unit(benchmark::kMillisecond);

} // namespace
