// The renderer's shadow set fitting on its seven channel workers beside the same fits run
// on the stepping thread. Each frame binds a result per channel, fills one receiver and
// 256 caster boxes, submits, does the step's other work (a fixed computation) and waits
// for and applies every result. The peer runs the very steps the worker runs, inline.
// Rows report the update side's time per frame of both, the ratio, the p99 of the wait,
// and the worker's time per cascade and per cube face.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/SideBySide.h"
#include "engine/core/System.h"
#include "engine/shadow/CascadeShadowMapper.h"
#include "engine/shadow/CubeShadowMapper.h"
#include "engine/shadow/ShadowMapChannel.h"
#include "engine/shadow/ShadowMapperFactory.h"
#include "tests/engine/shadow/ShadowTestSetup.h"
#include "tools/fixtures/NullGraphics.h"

namespace {

using namespace fzgl;
using Clock = benchside::Clock;

// Measures what shadow fitting costs the updating thread when channel workers do it, against doing
// the same fits inline. Within an iteration both sides use the same channels, results, mappers and
// camera, one side after the other. The threaded side fills, submits, does unrelated work, then
// waits and applies; the inline side fills, fits and applies channel by channel. Because the
// results are reused, the threaded side's caster count is read before the inline side binds them
// again. The unrelated work is left out of both update times, and differing caster totals reject
// the run.
constexpr std::uint32_t kBenchChannels = 7;

struct BenchShadowSet {
    fixtures::NullGraphics rig{64ull << 20};
    IMemoryAllocator* heap = GetSystem()->m_allocator;
    CShadowMapChannel* channels[kBenchChannels] = {};
    CShadowMapChannelResult* results[kBenchChannels] = {};
    CShadowMapper* mappers[kBenchChannels] = {};
    std::vector<OrientedBox> casters;

    BenchShadowSet() {
        for (std::uint32_t c = 0; c < kBenchChannels; ++c) {
            // Channel 0 is the cascade, 1 to 5 are cubes and 6 is uniform. Light, Request and the
            // submit loop repeat this split, and the per-face average relies on there being five
            // cubes, so they must change together.
            const EShadowChannelKind kind = c == 0   ? EShadowChannelKind::kCascade
                                            : c == 6 ? EShadowChannelKind::kUniform
                                                     : EShadowChannelKind::kCube;
            channels[c] = CreateShadowMapChannel(kind, kRendererShadowChannelConfig, heap);
            // The arguments match what Fill adds: one receiver and 256 casters.
            results[c] = channels[c] ? channels[c]->CreateResult(1, 256) : nullptr;
            mappers[c] = c == 0 ? CreateCascadeShadowMapper(heap) : CreateShadowMapper(c == 6 ? 0 : 2, heap);
        }
        auto* cascade = static_cast<CCascadeShadowMapper*>(mappers[0]);
        // The cascade time is later divided by 3, so this count and that divisor belong together.
        cascade->SetCascadeCount(3);
        const float splits[4] = {10, 20, 40, 40};
        for (int i = 0; i < 4; ++i) cascade->m_cascadeFit.splitFar[i] = splits[i];
        // The generated battle's layout: 16 x 16 units on a 20 x 20 field.
        for (std::uint32_t i = 0; i < 256; ++i) {
            // Columns come from i % 16 and rows from i / 16. Caster 17 stands at x = z = -8.15 and
            // caster 255 at x = z = 9.35.
            const float x = -9.4f + 1.25f * static_cast<float>(i % 16), z = -9.4f + 1.25f * static_cast<float>(i / 16);
            casters.push_back(shadowtest::AxisBox(Vector4{x, 0.9f, z, 1}, 0.35f, 0.9f, 0.35f));
        }
    }
    ~BenchShadowSet() {
        for (std::uint32_t c = 0; c < kBenchChannels; ++c) {
            if (results[c]) results[c]->Release();
            if (channels[c]) channels[c]->Release();
            if (mappers[c]) ReleaseRefLocked(mappers[c]);
        }
    }
    bool Ready() const {
        for (std::uint32_t c = 0; c < kBenchChannels; ++c)
            if (!channels[c] || !results[c] || !mappers[c]) return false;
        return true;
    }
    static ShadowLightRecord Light(std::uint32_t c) {
        if (c == 0 || c == 6) return ShadowLightRecord{{0, 0, 0, 1}, {0.28f, -0.93f, 0.19f, 0}, 0, 0, 0};
        // Spaces the cube lights two units apart, from x = -4 for channel 1 to x = 4 for channel
        // 5.
        return ShadowLightRecord{{-6.0f + 2.0f * static_cast<float>(c), 4, 0, 1}, {0, -1, 0, 0}, 225, 0, 0};
    }
    void Fill(std::uint32_t c) {
        channels[c]->BindResult(mappers[c], results[c]);
        channels[c]->AddReceiver(shadowtest::AxisBox(Vector4{0, -0.5f, 0, 1}, 10, 0.5f, 10));
        // Each caster's pointer is its index plus one and not a real address; the added one keeps
        // caster 0 from being null.
        for (std::uint32_t i = 0; i < casters.size(); ++i)
            channels[c]->AddCaster(casters[i], reinterpret_cast<void*>(std::uintptr_t{i} + 1));
    }
    // The request the submit would queue, for the inline peer.
    ShadowRequest Request(std::uint32_t c, const ShadowSetup& camera) const {
        ShadowRequest r{};
        // Copies just the members that lie before lightKind. Those from there on start at zero,
        // and the lines below set the ones the fit needs.
        std::memcpy(&r.setup, &camera, offsetof(ShadowSetup, lightKind));
        r.setup.lightKind = c == 0 || c == 6 ? kShadowLightDirectional : kShadowLightPoint;
        // The counts are read from the channel, so Fill has to run before the request is built.
        r.setup.receiverCount = channels[c]->ReceiverCount();
        r.setup.casterCount = channels[c]->CasterCount();
        r.setup.sortCasters = 1;
        SetShadowLightRecord(&r.setup, Light(c));
        r.result = results[c];
        return r;
    }
    // Sums over six sub-maps of each result, so a caster listed in several of them counts once for
    // each.
    std::uint64_t Listed() const {
        std::uint64_t n = 0;
        for (CShadowMapChannelResult* r : results)
            for (std::uint32_t s = 0; s < 6; ++s) n += r->SubMapCasterCount(s);
        return n;
    }
};

// The sum is returned and stored in a volatile by the caller, which keeps the loop from being
// optimised away.
float BenchOtherWork(std::uint32_t frame, std::int64_t amount) {
    float acc = 0;
    for (std::int64_t i = 0; i < amount; ++i) acc += std::sqrt(static_cast<float>(i + frame));
    return acc;
}

ShadowSetup BenchCamera(std::uint32_t frame) {
    // Turns the camera 0.01 radian a frame on a circle of radius 12. 600 frames reach 5.99
    // radians, just short of a full turn, so no view repeats.
    const float a = 0.01f * static_cast<float>(frame);
    return shadowtest::MakeCameraSetup(Vector4{std::sin(a) * 12.0f, 6, std::cos(a) * 12.0f, 1}, Vector4{0, 0, 0, 1},
                                       1, 40, 1, 1.5f);
}

void BM_ShadowSetOnWorkersBesideInline(benchmark::State& state) {
    // Read before the set exists: what the run was given, whatever its threads do later.
    const double cores = benchside::Cores();
    BenchShadowSet set;
    if (!set.Ready()) {
        state.SkipWithError("the shadow set could not be made");
        return;
    }
    std::vector<double> waits;
    double ours = 0, peer = 0, other = 0, filled = 0, submitted = 0, cascadeWork = 0, faceWork = 0;
    std::uint64_t frames = 0, listedOurs = 0, listedPeer = 0;
    volatile float sink = 0;
    for (auto _ : state) {
        const auto frame = static_cast<std::uint32_t>(frames);
        const ShadowSetup camera = BenchCamera(frame);
        // Ours: submit, other work, wait and apply.
        auto t0 = Clock::now();
        // Filling counts as update time on both sides, since the inline loop also fills inside its
        // timed span.
        for (std::uint32_t c = 0; c < kBenchChannels; ++c) set.Fill(c);
        const auto tf = Clock::now();
        filled += benchside::Seconds(t0, tf);
        for (std::uint32_t c = 0; c < kBenchChannels; ++c) {
            if (c == 0 || c == 6) CShadowMapChannel::SubmitDirectional(set.channels[c], camera, set.Light(c), true);
            else CShadowMapChannel::SubmitPoint(set.channels[c], camera, set.Light(c), true);
        }
        auto t1 = Clock::now();
        submitted += benchside::Seconds(tf, t1);
        sink = sink + BenchOtherWork(frame, state.range(0));
        auto t2 = Clock::now();
        other += benchside::Seconds(t1, t2);
        for (std::uint32_t c = 0; c < kBenchChannels; ++c)
            CShadowMapChannel::WaitAndApply(set.channels[c], set.mappers[c], set.results[c]);
        auto t3 = Clock::now();
        listedOurs += set.Listed();
        waits.push_back(benchside::Seconds(t2, t3));
        // Leaves out t1 to t2, the other work. Whatever the workers finish during that span
        // shortens the wait that is counted.
        ours += benchside::Seconds(t0, t1) + benchside::Seconds(t2, t3);
        // Peer: the same fits on this thread, then the same other work.
        auto p0 = Clock::now();
        for (std::uint32_t c = 0; c < kBenchChannels; ++c) {
            set.Fill(c);
            const auto w0 = Clock::now();
            set.channels[c]->ProcessRequest(set.Request(c, camera));
            const double w = benchside::Seconds(w0, Clock::now());
            if (c == 0) cascadeWork += w / 3.0;
            else if (c != 6) faceWork += w / 30.0;
            // The wait has no timeout, so it relies on ProcessRequest having signalled the event;
            // otherwise the loop would stop here.
            plat::WaitEvent(set.results[c]->DoneEvent(), plat::kInfinite);
            set.channels[c]->ApplyResult(set.mappers[c], set.results[c]);
        }
        auto p1 = Clock::now();
        sink = sink + BenchOtherWork(frame, state.range(0));
        peer += benchside::Seconds(p0, p1);
        listedPeer += set.Listed();
        ++frames;
    }
    // A run without frames ends here too, because nothing was listed, so the divisions by n below
    // never see zero.
    if (listedOurs != listedPeer || listedOurs == 0) {
        state.SkipWithError("the workers and the inline fits listed different casters");
        return;
    }
    std::sort(waits.begin(), waits.end());
    // With 600 frames the index is 600 * 99 / 100 = 594, the 595th shortest wait. Each wait covers
    // all seven channels and includes applying their results.
    const double p99 = waits.empty() ? 0 : waits[std::min(waits.size() - 1, waits.size() * 99 / 100)];
    const double n = static_cast<double>(frames);
    state.counters["update_us"] = ours / n * 1e6;
    state.counters["inline_update_us"] = peer / n * 1e6;
    // Below 1, handing the fits to the workers saves the updating thread time.
    state.counters["ratio"] = ours / peer;
    state.counters["other_work_us"] = other / n * 1e6;
    // The fill and submit times are parts of update_us; what remains of it is the wait.
    state.counters["fill_us"] = filled / n * 1e6;
    state.counters["submit_us"] = submitted / n * 1e6;
    state.counters["wait_p99_us"] = p99 * 1e6;
    state.counters["wait_p50_us"] = waits.empty() ? 0 : waits[waits.size() / 2] * 1e6;
    state.counters["cascade_us"] = cascadeWork / n * 1e6;
    state.counters["cube_face_us"] = faceWork / n * 1e6;
    state.counters["casters_listed"] = static_cast<double>(listedOurs) / n;
    benchside::AddMachineCounters(state);
    state.counters["cores"] = cores;
}
// The step's other work: about 0.5 ms and about 2 ms on this machine's cores.
BENCHMARK(BM_ShadowSetOnWorkersBesideInline)->Arg(250000)->Arg(1000000)->Iterations(600)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
