// One cycle of the wave tile (spectrum evolution, five transforms, the vertex image) at
// the stage's size and two larger ones, with one to four workers; four workers beside
// one in the same run; and the transform phase beside FFTW's plan for the same fields.
#include "bench/SideBySide.h"

#include "engine/core/System.h"
#include "engine/environment/DX11ChoppyWaterTile.h"
#include "engine/environment/WaterPatchStrips.h"
#include "engine/environment/WaveSimulationWorker.h"
#include "platform/Memory.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#if OVT_HAVE_FFTW3F
#include <fftw3.h>
#endif

namespace {

struct WaveBenchEngine {
    static constexpr std::uint64_t kBlock = 256ull << 20;
    void* block = plat::AllocateProcessBlock(kBlock);
    fzgl::CDX11System* system = nullptr;
    WaveBenchEngine() {
        static const fzgl::S_SYSTEM_CREATE_PARAM kNoFileSystem = {{0, 0, 0, 0, 0, 0}, nullptr};
        system = fzgl::CreateSystemInBlock(block, kBlock, &kNoFileSystem);
    }
    ~WaveBenchEngine() {
        fzgl::ReleaseRefLocked(system);
        plat::FreeProcessBlock(block, kBlock);
    }
};

WaveBenchEngine& BenchEngine() {
    static WaveBenchEngine engine;
    return engine;
}

struct WaveBenchTile {
    std::vector<std::uint32_t> indices;
    fzgl::CDX11ChoppyWaterTile* tile = nullptr;
    float t = 0.0f;

    WaveBenchTile(std::uint32_t n, std::uint32_t workers) {
        BenchEngine();
        const std::uint32_t count = fzgl::CountAllPatchIndices(n, n, 1, 0, false);
        indices.assign(count, 0);
        tile = fzgl::CDX11ChoppyWaterTile::Create(nullptr, indices.data(), n, n, 1000.0f, 1000.0f, 20.0f, 1, 0, count,
                                                  fzgl::OceanSimulationOptions{3, workers, 0});
        if (!tile) return;
        tile->WaitAndSwapBuffers();
        tile->SetRandomState(0x1234567u);
        tile->RegenerateRandomNumbers();
        tile->SetWind(Vector4{600.0f, 0.0f, 300.0f, 0.0f});
        tile->SetWaveAmplitude(1500.0f);
        tile->SetChoppyFactor(0.8f);
        // Both images' spectra computed once: cycles from here on are the per-frame work.
        Cycle();
        Cycle();
    }
    ~WaveBenchTile() {
        if (tile) fzgl::ReleaseRefLocked(tile);
    }
    // A cycle whose image has moved: the work was done.
    bool Cycle() {
        t += 0.033f;
        tile->SetTime(t);
        tile->WaitAndSwapBuffers();
        const fzgl::S_WATER_BOUNDS& b = tile->m_bounds[tile->m_currentBuffer ^ 1u];
        return b.maximum.y > b.minimum.y;
    }
};

void BM_WaveTileCycle(benchmark::State& state) {
    WaveBenchTile bench(static_cast<std::uint32_t>(state.range(0)), static_cast<std::uint32_t>(state.range(1)));
    if (!bench.tile) {
        state.SkipWithError("the tile was not made");
        return;
    }
    for (auto _ : state) {
        if (!bench.Cycle()) {
            state.SkipWithError("the image did not move");
            break;
        }
    }
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_WaveTileCycle)
    ->ArgsProduct({{16, 64, 128}, {1, 2, 4}})
    ->ArgNames({"N", "workers"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Four workers (ours) beside one (the peer) over the same sea: the ratio is the speed-up.
void BM_WaveTileFourWorkersBesideOne(benchmark::State& state) {
    const std::uint32_t n = static_cast<std::uint32_t>(state.range(0));
    WaveBenchTile four(n, 4), one(n, 1);
    if (!four.tile || !one.tile) {
        state.SkipWithError("a tile was not made");
        return;
    }
    benchside::RunPair(state, "one_worker", 1.0, [&] { return four.Cycle(); }, [&] { return one.Cycle(); });
}
BENCHMARK(BM_WaveTileFourWorkersBesideOne)->Arg(16)->Arg(64)->Arg(128)->ArgName("N")->Unit(benchmark::kMillisecond)->UseRealTime();

#if OVT_HAVE_FFTW3F
// The five fields' row then column transforms on one thread, as one worker runs them.
struct WaveTransformFields {
    std::uint32_t n;
    std::vector<float> re[5], im[5], sourceRe[5], sourceIm[5];
    explicit WaveTransformFields(std::uint32_t size) : n(size) {
        for (int f = 0; f < 5; ++f) {
            sourceRe[f].resize(n * n);
            sourceIm[f].resize(n * n);
            for (std::uint32_t i = 0; i < n * n; ++i) {
                sourceRe[f][i] = std::sin(0.37f * i + f);
                sourceIm[f][i] = std::cos(0.11f * i - f);
            }
            re[f] = sourceRe[f];
            im[f] = sourceIm[f];
        }
    }
    void Reset() {
        for (int f = 0; f < 5; ++f) {
            re[f] = sourceRe[f];
            im[f] = sourceIm[f];
        }
    }
};

void TransformWaveFields(const fzgl::CDX11ChoppyWaterTile& tile, WaveTransformFields& fields) {
    const std::uint32_t n = fields.n;
    std::uint32_t log = 0;
    while ((1u << log) < n) ++log;
    for (int f = 0; f < 5; ++f) {
        for (std::uint32_t r = 0; r < n; ++r) fzgl::TransformInPlace(tile, fields.re[f].data() + r * n, fields.im[f].data() + r * n, n, log, 1);
        for (std::uint32_t c = 0; c < n; c += fzgl::kWaveColumnBlock)
            fzgl::TransformColumnsInPlace(tile, fields.re[f].data() + c, fields.im[f].data() + c, n, n,
                                          n - c < fzgl::kWaveColumnBlock ? n - c : fzgl::kWaveColumnBlock);
    }
}

void BM_WaveTransformBesideFftw(benchmark::State& state) {
    const std::uint32_t n = static_cast<std::uint32_t>(state.range(0));
    WaveBenchTile bench(n, 1);
    if (!bench.tile) {
        state.SkipWithError("the tile was not made");
        return;
    }
    WaveTransformFields ours(n), peer(n);
    fftwf_iodim dims[2] = {{static_cast<int>(n), static_cast<int>(n), static_cast<int>(n)}, {static_cast<int>(n), 1, 1}};
    fftwf_plan plan = fftwf_plan_guru_split_dft(2, dims, 0, nullptr, peer.re[0].data(), peer.im[0].data(),
                                                peer.re[0].data(), peer.im[0].data(), FFTW_MEASURE);
    if (!plan) {
        state.SkipWithError("FFTW made no plan");
        return;
    }
    // Planning may scribble over the arrays.
    peer.Reset();
    // Both sides transform the same fields to the same result once before timing.
    TransformWaveFields(*bench.tile, ours);
    for (int f = 0; f < 5; ++f) fftwf_execute_split_dft(plan, peer.re[f].data(), peer.im[f].data(), peer.re[f].data(), peer.im[f].data());
    float largest = 0.0f, difference = 0.0f;
    for (int f = 0; f < 5; ++f)
        for (std::uint32_t i = 0; i < n * n; ++i) {
            largest = std::fmax(largest, std::fabs(peer.re[f][i]));
            difference = std::fmax(difference, std::fabs(peer.re[f][i] - ours.re[f][i]) + std::fabs(peer.im[f][i] - ours.im[f][i]));
        }
    if (!(difference <= 1e-3f * largest)) {
        state.SkipWithError("the transforms disagree");
        fftwf_destroy_plan(plan);
        return;
    }
    // Each step starts both sides from the same fields (a copy each, inside the timing on
    // both sides), so that repeated transforms never run into infinities.
    benchside::RunPair(
        state, "fftw", 5.0,
        [&] {
            ours.Reset();
            TransformWaveFields(*bench.tile, ours);
            benchmark::DoNotOptimize(ours.re[0].data());
            return true;
        },
        [&] {
            peer.Reset();
            for (int f = 0; f < 5; ++f)
                fftwf_execute_split_dft(plan, peer.re[f].data(), peer.im[f].data(), peer.re[f].data(), peer.im[f].data());
            benchmark::DoNotOptimize(peer.re[0].data());
            return true;
        });
    fftwf_destroy_plan(plan);
}
BENCHMARK(BM_WaveTransformBesideFftw)->Arg(16)->Arg(64)->Arg(128)->ArgName("N")->Unit(benchmark::kMicrosecond);
#endif

} // namespace
