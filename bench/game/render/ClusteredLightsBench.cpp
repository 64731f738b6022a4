// The clustered light lists on the GL backend (llvmpipe in CI; run it under
// LP_NUM_THREADS=2) at 640 x 360, and the light upload of a frame.
//
// BM_ClusteredShadingOf1000LightsBesideEveryLightPerPixel: 1,000 unshadowed point
// lights (ranges 300-800) spread through the view out to 20,000 units, over the covered
// wall of the light-volume rig. Ours is the renderer's frame: the compute assignment of
// every light to the clusters it touches, then the deferred shading reading each pixel's
// cluster list. The peer is the same shading program over one list that names every
// light for every cluster, so each pixel loops over all 1,000 (no assignment). The
// lights reach the draw frame's point buffers through the effect-light seam (the light
// manager holds 512 at most); the buffers are written once before timing. Checked: every
// timed frame of ours assigned 1,000 lights; after timing, both images agree within 3 per
// channel everywhere, and the lights brighten a fair share of the wall over its ambient.
//
// BM_LightUploadOf512PointAnd128SpotLights: the draw frame's upload of 512 visible point
// and 128 spot lights (the maps, the writes, the copy dispatch recorded), each frame
// timed alone for its 99th percentile, beside a memcpy of the same bytes timed the same
// way. Checked: every frame uploaded 512 and 128.
//
// BM_ClusterAssignmentAt1920x1080OnTheDeviceBesideTheProcessor: the same 1,000 lights
// assigned into the 30 x 17 x 16 clusters of a 1920 x 1080 screen by the compute
// programs (recorded, replayed and waited for), beside the processor's assignment of the
// tests' oracle. Checked: after timing, the device's point counts match the processor's
// in all but a few clusters (lights grazing a box may fall either way).
//
// The rows are test fixtures (the light-volume rig, the replay frame), so this program
// links the test framework for their assertions; a failed one ends the row with an error.
#include <benchmark/benchmark.h>

#include "bench/SideBySide.h"

#ifdef OVT_BENCH_GL
#include "engine/graphics/Buffer.h"
#include "game/render/ClusterLightLayout.h"
#include "bench/game/render/DeferredBenchRig.h"
#include "engine/math/MathMatrix.h"
#include "game/render/ClusteredShadingMgr.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tools/datagen/DataGenPrograms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kShadedLights = 1000;
constexpr std::uint32_t kUploadPoints = 512, kUploadSpots = 128;
constexpr std::uint8_t kUnshadowed = 255;
// What one light's upload writes: position, two parameter elements and a shadow byte;
// a spot's position, fifteen floats and a shadow byte.
constexpr std::size_t kPointBytes = 16 + 32 + 1, kSpotBytes = 16 + 60 + 1;

// The draw frame's point count the seam adds on top of the manager's (none).
std::uint32_t AddTheWrittenLights(fzgl::CDX11Buffer* const[3], std::uint32_t first, std::uint32_t room) {
    return first == 0 ? std::min(kShadedLights, room) : 0u;
}

class ClusterBenchRig : public DeferredBenchRig {
public:
    void Stop() {
        if (!Started()) return;
        CClusteredShadingMgr::SetEffectLightAppender(nullptr);
        if (m_everyLight != nullptr) fzgl::ReleaseRefLocked(m_everyLight);
        m_everyLight = nullptr;
        DeferredBenchRig::Stop();
    }
    ~ClusterBenchRig() override { Stop(); }

    // The 1,000 lights in every frame's point buffers, the seam that counts them in, the
    // peer's every-light list, and one whole frame that writes the G-buffer, depth and
    // stencil the timed frames keep.
    bool StartShading(std::string& why) {
        if (!StartRig(why)) return false;
        CClusteredShadingMgr* renderer = GetDeferredRenderer();
        std::mt19937 random(179);
        std::uniform_real_distribution<float> depth(100.0f, 20000.0f), across(-1.0f, 1.0f), range(300.0f, 800.0f),
            colour(0.05f, 0.4f), exponent(0.5f, 2.0f);
        const float aspect = static_cast<float>(width_) / static_cast<float>(height_);
        const float halfY = std::tan(0.5f * kFieldOfView);
        std::vector<float> positions(4 * kShadedLights), parameters(8 * kShadedLights);
        for (std::uint32_t i = 0; i < kShadedLights; ++i) {
            // Uniform in view depth and across the screen at that depth: every light is
            // in view, so the peer's loop is over lights a frame would upload.
            const float d = depth(random);
            const float r = range(random);
            const float at[4] = {across(random) * d * halfY * aspect, across(random) * d * halfY, d - kWall, r};
            const float p[8] = {colour(random), colour(random), colour(random), 0.0f, 1.0f / (r * r), exponent(random), 0, 0};
            std::memcpy(&positions[4 * i], at, sizeof at);
            std::memcpy(&parameters[8 * i], p, sizeof p);
        }
        const std::vector<std::uint8_t> shadows(kShadedLights, kUnshadowed);
        const void* sources[3] = {positions.data(), parameters.data(), shadows.data()};
        const std::size_t sizes[3] = {positions.size() * 4, parameters.size() * 4, shadows.size()};
        for (std::uint32_t f = 0; f < CClusteredShadingMgr::kFrames; ++f) {
            for (std::uint32_t k = 0; k < 3; ++k) {
                fzgl::CDX11Buffer* buffer = renderer->GetPointBuffer(f, k, false);
                void* data = nullptr;
                if (buffer == nullptr || buffer->Lock(&data, 1, 0, sizes[k]) == 0 || data == nullptr) {
                    why = "a point buffer could not be written";
                    return false;
                }
                std::memcpy(data, sources[k], sizes[k]);
                buffer->Unlock();
            }
        }
        CClusteredShadingMgr::SetEffectLightAppender(&AddTheWrittenLights);

        const clusterlights::SScreen s = clusterlights::ScreenOf(width_, height_);
        std::vector<std::uint16_t> every(s.indexBytes / 2, 0);
        for (std::uint32_t c = 0; c < s.clusters; ++c) {
            std::uint16_t* h = &every[c * clusterlights::kHeaderEntries];
            h[0] = static_cast<std::uint16_t>(s.counterStart & 0xFFFF);
            h[1] = static_cast<std::uint16_t>(s.counterStart >> 16);
            h[2] = static_cast<std::uint16_t>(kShadedLights);
            h[3] = 0;
        }
        for (std::uint32_t i = 0; i < kShadedLights; ++i) every[s.counterStart + i] = static_cast<std::uint16_t>(i);
        m_everyLight = gfx_->CreateBuffer(every.data(), s.indexBytes, 32, 0, plat::kBindShaderResource, false);
        if (m_everyLight == nullptr) {
            why = "the every-light list could not be made";
            return false;
        }
        const std::vector<std::uint8_t> image = Frame(false);
        if (HasFailure() || renderer->GetLastAssignedPoints() != kShadedLights) {
            why = "the whole frame did not assign the 1,000 lights";
            return false;
        }
        return true;
    }

    // One frame of ours: the assignment, then the shading through the cluster lists.
    bool Clustered() {
        CClusteredShadingMgr* renderer = GetDeferredRenderer();
        const std::uint64_t before = renderer->GetLightAssignments();
        BeginFrame();
        renderer->PrepareLightLists(0);
        renderer->SetClusteredLights(frames_.GetDrawIndex(), false);
        renderer->AppendEffectLights(0);
        renderer->AssignLightsToClusters(0);
        RenderDeferredShading(0);
        EndFrame();
        return renderer->GetLightAssignments() == before + 1 && renderer->GetLastAssignedPoints() == kShadedLights;
    }
    // One frame of the peer: the same shading with every cluster naming every light.
    bool EveryLight() {
        CClusteredShadingMgr* renderer = GetDeferredRenderer();
        BeginFrame();
        renderer->PrepareLightLists(0);
        renderer->SetClusteredLights(frames_.GetDrawIndex(), false);
        renderer->AppendEffectLights(0);
        renderer->BindLightLists(0);
        fzgl::SetClusterLightBuffer(fzgl::kClusterIndices, m_everyLight);
        RenderDeferredShading(0);
        EndFrame();
        fzgl::SetClusterLightBuffer(fzgl::kClusterIndices, renderer->GetClusterIndexBuffer());
        return renderer->GetPointCount(frames_.GetDrawIndex()) == kShadedLights;
    }
    std::vector<std::uint8_t> Image() { return ReadBack(); }

    // 512 point and 128 spot lights in view, through the light manager.
    bool StartUpload(std::string& why) {
        if (!StartRig(why)) return false;
        std::mt19937 random(512);
        std::uniform_real_distribution<float> x(-1200.0f, 1200.0f), y(-600.0f, 600.0f), z(-1500.0f, 500.0f),
            range(300.0f, 800.0f), colour(0.05f, 0.4f);
        for (std::uint32_t i = 0; i < kUploadPoints; ++i) {
            const float r = range(random);
            if (lights_->GetPointLights().Add({x(random), y(random), z(random), 1}, {colour(random), colour(random), colour(random), 1},
                                              {0, 0, 0, 0}, r, 1.0f, 1.0f, -1, 0) >= CPointLightPool::kLights) {
                why = "a point light could not be added";
                return false;
            }
        }
        for (std::uint32_t i = 0; i < kUploadSpots; ++i) {
            SSpotLightDescription d;
            const float r = range(random);
            d.position = {x(random), y(random), z(random), 1};
            d.direction = {0, 0, 1, 0};
            d.colour = {colour(random), colour(random), colour(random), 1};
            d.attenuation = {1.0f / (r * r), 2.0f, 0.0f, r * r};
            d.cone = {0.0f, 0.8f, 0.5f, 0.0f};
            if (lights_->GetSpotLights().Add(d, 0) >= CSpotLightPool::kLights) {
                why = "a spot light could not be added";
                return false;
            }
        }
        lights_->UpdateFrame();
        return true;
    }
    // One frame whose upload alone is timed into `seconds`.
    bool Upload(double& seconds) {
        CClusteredShadingMgr* renderer = GetDeferredRenderer();
        BeginFrame();
        const auto t0 = benchside::Clock::now();
        renderer->PrepareLightLists(0);
        seconds = benchside::Seconds(t0, benchside::Clock::now());
        const std::uint32_t f = frames_.GetDrawIndex();
        const bool all = renderer->GetPointCount(f) == kUploadPoints && renderer->GetSpotCount(f) == kUploadSpots;
        EndFrame();
        return all;
    }

private:
    fzgl::CDX11Buffer* m_everyLight = nullptr;
};

double LpThreads() {
    const char* v = std::getenv("LP_NUM_THREADS");
    return v != nullptr ? std::atof(v) : -1.0;
}

void BM_ClusteredShadingOf1000LightsBesideEveryLightPerPixel(benchmark::State& state) {
    ClusterBenchRig rig;
    std::string why;
    if (!rig.StartShading(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    benchside::PairTimes times;
    auto ours = [&] { return rig.Clustered(); };
    auto peer = [&] { return rig.EveryLight(); };
    for (auto _ : state)
        if (!benchside::TimeStep(state, times, ours, peer)) return;
    // One more frame of each, untimed: the lists must lose no light that reaches a pixel.
    if (!rig.EveryLight()) return state.SkipWithError("the peer's frame did not count 1,000 lights");
    const std::vector<std::uint8_t> every = rig.Image();
    if (!rig.Clustered()) return state.SkipWithError("our frame did not assign 1,000 lights");
    const std::vector<std::uint8_t> listed = rig.Image();
    if (every.size() != listed.size() || every.empty()) return state.SkipWithError("the frames could not be read");
    std::uint32_t worst = 0, lit = 0;
    for (std::size_t p = 0; p < every.size(); ++p)
        worst = std::max<std::uint32_t>(worst, static_cast<std::uint32_t>(std::abs(every[p] - listed[p])));
    // The ambient alone leaves the wall at about 18 of 255.
    for (std::size_t p = 0; p < listed.size(); p += 4) lit += listed[p] + listed[p + 1] + listed[p + 2] > 3 * 30 ? 1u : 0u;
    if (worst > 3) return state.SkipWithError("the cluster lists lost light the every-light loop found");
    if (lit < listed.size() / 4 / 20) return state.SkipWithError("the lights left the wall dark");
    const double n = static_cast<double>(state.iterations());
    state.counters["clustered_ms"] = times.ours / n * 1e3;
    state.counters["every_light_ms"] = times.peer / n * 1e3;
    state.counters["ratio"] = times.peer / times.ours;
    state.counters["lit_pixels"] = lit;
    state.counters["worst_channel_difference"] = worst;
    state.counters["lp_threads"] = LpThreads();
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_ClusteredShadingOf1000LightsBesideEveryLightPerPixel)
    ->Iterations(10)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

double Percentile(std::vector<double> samples, double q) {
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    const std::size_t at = static_cast<std::size_t>(std::ceil(q * static_cast<double>(samples.size()))) - 1;
    return samples[std::min(at, samples.size() - 1)];
}

void BM_LightUploadOf512PointAnd128SpotLights(benchmark::State& state) {
    ClusterBenchRig rig;
    std::string why;
    if (!rig.StartUpload(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    const std::size_t bytes = kUploadPoints * kPointBytes + kUploadSpots * kSpotBytes;
    std::vector<std::uint8_t> from(bytes, 7), to(bytes, 0);
    std::vector<double> ours, peer;
    for (auto _ : state) {
        double seconds = 0.0;
        if (!rig.Upload(seconds)) return state.SkipWithError("a frame uploaded fewer than 512 point and 128 spot lights");
        ours.push_back(seconds);
        from[ours.size() % bytes] = static_cast<std::uint8_t>(ours.size());
        const auto t0 = benchside::Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        peer.push_back(benchside::Seconds(t0, benchside::Clock::now()));
    }
    if (to != from) return state.SkipWithError("the copy did not land");
    const double oursP99 = Percentile(ours, 0.99), peerP99 = Percentile(peer, 0.99);
    state.counters["upload_p50_ms"] = Percentile(ours, 0.5) * 1e3;
    state.counters["upload_p99_ms"] = oursP99 * 1e3;
    state.counters["memcpy_p99_ms"] = peerP99 * 1e3;
    state.counters["ratio"] = oursP99 > 0.0 ? peerP99 / oursP99 : 0.0;
    state.counters["bytes"] = static_cast<double>(bytes);
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_LightUploadOf512PointAnd128SpotLights)->Iterations(400)->UseRealTime()->Unit(benchmark::kMillisecond);

// The 1,000 lights of the shading row in view space of a camera at the origin looking
// along +z (vertical field of view 1), as the assignment reads them.
std::vector<Vector4> LightsInView(float aspect) {
    std::mt19937 random(179);
    std::uniform_real_distribution<float> depth(100.0f, 20000.0f), across(-1.0f, 1.0f), range(300.0f, 800.0f);
    const float halfY = std::tan(0.5f);
    std::vector<Vector4> lights(kShadedLights);
    for (Vector4& l : lights) {
        const float d = depth(random);
        const float x = across(random) * d * halfY * aspect, y = across(random) * d * halfY;
        l = Vector4{x, y, d, range(random)};
    }
    return lights;
}

class AssignmentBenchRig : public gltest::ReplayGlFrame {
public:
    void TestBody() override {}
    bool Start(std::string& why) {
        width = 1920, height = 1080;
        SetUp();
        m_started = true;
        if (IsSkipped() || HasFatalFailure()) {
            why = "the replay frame did not start (no GL context or no programs)";
            return false;
        }
        m_clear = Program("DeferredBufferClear.cs.cso");
        m_assign = Program("DeferredLightAssign.cs.cso");
        if (m_clear == nullptr || m_assign == nullptr) {
            why = "the assignment programs could not be made";
            return false;
        }
        if (gpu->CreateQuery(plat::GpuQueryType::Timestamp, &m_finished) != plat::kGpuOk || m_finished == nullptr) {
            why = "no timestamp query to wait for the device with";
            return false;
        }
        in.width = width, in.height = height;
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        Matrix44 projection{};
        const float ys = 1.0f / std::tan(0.5f), n = 10.0f, f = 50000.0f;
        projection.m[0][0] = ys / aspect, projection.m[1][1] = ys, projection.m[2][2] = f / (f - n);
        projection.m[2][3] = 1.0f, projection.m[3][2] = -n * f / (f - n);
        Matrix44InverseCopy(&in.projectionToView, &projection);
        for (int i = 0; i < 4; ++i) in.worldToView.m[i][i] = 1.0f;
        clusterlights::ComputeClusterZ(n, f, in.clusterZ);
        m_lights = LightsInView(aspect);
        std::vector<Vector4> points(clusterlights::kPointLights, Vector4{0, 0, 0, 0});
        std::copy(m_lights.begin(), m_lights.end(), points.begin());
        const std::vector<Vector4> spots(clusterlights::kSpotLights, Vector4{0, 0, 0, 0});
        in.points = m_lights.data(), in.pointCount = kShadedLights, in.spots = nullptr, in.spotCount = 0;
        screen = clusterlights::ScreenOf(width, height);
        const std::uint32_t zero = 0;
        m_list = gfx->CreateBuffer(nullptr, screen.indexBytes, 32, 0, plat::kBindShaderResource | plat::kBindUnorderedAccess, false);
        m_counter = gfx->CreateBuffer(&zero, 4, 24, 0, plat::kBindUnorderedAccess, false);
        m_points = gfx->CreateBuffer(points.data(), points.size() * 16, 0, 0, plat::kBindShaderResource, false);
        m_spots = gfx->CreateBuffer(spots.data(), spots.size() * 16, 0, 0, plat::kBindShaderResource, false);
        if (!m_list || !m_counter || !m_points || !m_spots) {
            why = "the assignment's buffers could not be made";
            return false;
        }
        m_entries.assign(screen.indexBytes / 2, 0);
        return true;
    }
    void Stop() {
        if (!m_started) return;
        for (fzgl::CDX11Buffer* b : {m_list, m_counter, m_points, m_spots})
            if (b != nullptr) fzgl::ReleaseRefLocked(b);
        m_list = m_counter = m_points = m_spots = nullptr;
        for (fzgl::CDX11HLComputeShader* p : {m_clear, m_assign})
            if (p != nullptr) fzgl::ReleaseRefLocked(p);
        m_clear = m_assign = nullptr;
        if (m_finished != nullptr) m_finished->Release();
        m_finished = nullptr;
        TearDown();
        m_started = false;
    }
    ~AssignmentBenchRig() override { Stop(); }

    bool OnDevice() {
        if (!gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0)) return false;
        clusterlights::RecordAssignment(gfx, clusterlights::FindAssignmentRegisters(m_clear, m_assign),
                                        {m_points, m_spots, m_list, m_counter}, in);
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        backend->Drain();
        std::uint64_t stamp = 0;
        immediate->End(m_finished);
        (void)immediate->WaitData(m_finished, &stamp, sizeof stamp);
        return gfx->m_replay[0]->m_replayState->Counts().skippedCommands == 0;
    }
    bool OnProcessor() {
        m_used = clusterlights::AssignOnProcessor(in, m_entries.data(), static_cast<std::uint32_t>(m_entries.size()));
        return m_used > screen.counterStart;
    }
    // Clusters whose point counts differ between the device's lists and the processor's.
    std::uint32_t DifferingClusters() {
        void* data = nullptr;
        std::vector<std::uint16_t> got;
        const std::uint32_t bytes = m_list->Lock(&data, 0, 0, 0);
        if (data != nullptr && bytes >= screen.indexBytes) {
            got.resize(screen.indexBytes / 2);
            std::memcpy(got.data(), data, got.size() * 2);
        }
        m_list->Unlock();
        if (got.empty()) return screen.clusters;
        std::uint32_t differing = 0;
        for (std::uint32_t c = 0; c < screen.clusters; ++c) {
            const std::uint32_t a = got[c * clusterlights::kHeaderEntries + 2];
            const std::uint32_t b = m_entries[c * clusterlights::kHeaderEntries + 2];
            differing += a != b ? 1u : 0u;
        }
        return differing;
    }
    std::uint32_t Used() const { return m_used; }
    clusterlights::SScreen screen;

private:
    fzgl::CDX11HLComputeShader* Program(const char* name) {
        const datagen::S_EMBEDDED_FILE* file = datagen::FindDataGenProgram(name);
        return file != nullptr ? gfx->CreateComputeShader(file->bytes, file->size) : nullptr;
    }
    clusterlights::SAssignInputs in;
    std::vector<Vector4> m_lights;
    std::vector<std::uint16_t> m_entries;
    std::uint32_t m_used = 0;
    fzgl::CDX11HLComputeShader* m_clear = nullptr;
    fzgl::CDX11HLComputeShader* m_assign = nullptr;
    fzgl::CDX11Buffer *m_list = nullptr, *m_counter = nullptr, *m_points = nullptr, *m_spots = nullptr;
    plat::GpuQuery* m_finished = nullptr;
    bool m_started = false;
};

void BM_ClusterAssignmentAt1920x1080OnTheDeviceBesideTheProcessor(benchmark::State& state) {
    AssignmentBenchRig rig;
    std::string why;
    if (!rig.Start(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    benchside::PairTimes times;
    auto ours = [&] { return rig.OnDevice(); };
    auto peer = [&] { return rig.OnProcessor(); };
    for (auto _ : state)
        if (!benchside::TimeStep(state, times, ours, peer)) return;
    const std::uint32_t differing = rig.DifferingClusters();
    // A light grazing a box may fall either way on the two processors: a few clusters.
    if (differing > rig.screen.clusters / 100)
        return state.SkipWithError("the device's lists differ from the processor's in more than 1 % of the clusters");
    const double n = static_cast<double>(state.iterations());
    state.counters["device_ms"] = times.ours / n * 1e3;
    state.counters["processor_ms"] = times.peer / n * 1e3;
    state.counters["ratio"] = times.peer / times.ours;
    state.counters["clusters"] = rig.screen.clusters;
    state.counters["list_entries"] = rig.Used() - rig.screen.counterStart;
    state.counters["differing_clusters"] = differing;
    state.counters["lp_threads"] = LpThreads();
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_ClusterAssignmentAt1920x1080OnTheDeviceBesideTheProcessor)
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
#endif
