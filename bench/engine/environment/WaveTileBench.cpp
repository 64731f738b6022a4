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
// Every field's real and imaginary parts sit in one block, each part n * n floats and the
// imaginary part right after the real one: FFTW runs a plan on new split arrays only when
// they keep the planning arrays' alignment and the same distance from the real to the
// imaginary part, and separate allocations keep neither once the heap is fragmented.
struct WaveTransformFields {
    std::uint32_t n;
    std::vector<float> values, source;
    explicit WaveTransformFields(std::uint32_t size) : n(size), values(std::size_t{10} * size * size), source(values.size()) {
        for (int f = 0; f < 5; ++f)
            for (std::uint32_t i = 0; i < n * n; ++i) {
                source[Part(f, false) + i] = std::sin(0.37f * i + f);
                source[Part(f, true) + i] = std::cos(0.11f * i - f);
            }
        values = source;
    }
    float* Re(int field) { return values.data() + Part(field, false); }
    float* Im(int field) { return values.data() + Part(field, true); }
    void Reset() { values = source; }

private:
    std::size_t Part(int field, bool imaginary) const {
        return (std::size_t{2} * static_cast<std::size_t>(field) + (imaginary ? 1u : 0u)) * n * n;
    }
};

void TransformWaveFields(const fzgl::CDX11ChoppyWaterTile& tile, WaveTransformFields& fields) {
    const std::uint32_t n = fields.n;
    std::uint32_t log = 0;
    while ((1u << log) < n) ++log;
    for (int f = 0; f < 5; ++f) {
        for (std::uint32_t r = 0; r < n; ++r) fzgl::TransformInPlace(tile, fields.Re(f) + r * n, fields.Im(f) + r * n, n, log, 1);
        for (std::uint32_t c = 0; c < n; c += fzgl::kWaveColumnBlock)
            fzgl::TransformColumnsInPlace(tile, fields.Re(f) + c, fields.Im(f) + c, n, n,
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
    fftwf_plan plan = fftwf_plan_guru_split_dft(2, dims, 0, nullptr, peer.Re(0), peer.Im(0), peer.Re(0), peer.Im(0),
                                                FFTW_MEASURE);
    if (!plan) {
        state.SkipWithError("FFTW made no plan");
        return;
    }
    // The plan is run on every field: each must match the planning arrays, or FFTW writes
    // through the planning field's offsets into whatever lies there.
    for (int f = 1; f < 5; ++f)
        if (peer.Im(f) - peer.Re(f) != peer.Im(0) - peer.Re(0) ||
            fftwf_alignment_of(peer.Re(f)) != fftwf_alignment_of(peer.Re(0)) ||
            fftwf_alignment_of(peer.Im(f)) != fftwf_alignment_of(peer.Im(0))) {
            state.SkipWithError("the peer's fields do not fit its plan");
            fftwf_destroy_plan(plan);
            return;
        }
    // Planning may scribble over the arrays.
    peer.Reset();
    // Both sides transform the same fields to the same result once before timing.
    TransformWaveFields(*bench.tile, ours);
    for (int f = 0; f < 5; ++f) fftwf_execute_split_dft(plan, peer.Re(f), peer.Im(f), peer.Re(f), peer.Im(f));
    float largest = 0.0f, difference = 0.0f;
    for (int f = 0; f < 5; ++f)
        for (std::uint32_t i = 0; i < n * n; ++i) {
            largest = std::fmax(largest, std::fabs(peer.Re(f)[i]));
            difference = std::fmax(difference, std::fabs(peer.Re(f)[i] - ours.Re(f)[i]) + std::fabs(peer.Im(f)[i] - ours.Im(f)[i]));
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
            benchmark::DoNotOptimize(ours.Re(0));
            return true;
        },
        [&] {
            peer.Reset();
            for (int f = 0; f < 5; ++f)
                fftwf_execute_split_dft(plan, peer.Re(f), peer.Im(f), peer.Re(f), peer.Im(f));
            benchmark::DoNotOptimize(peer.Re(0));
            return true;
        });
    fftwf_destroy_plan(plan);
}
BENCHMARK(BM_WaveTransformBesideFftw)->Arg(16)->Arg(64)->Arg(128)->ArgName("N")->Unit(benchmark::kMicrosecond);
#endif

} // namespace
