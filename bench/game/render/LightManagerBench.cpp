// The light manager's frame (the point lights animated, then for each of two views the
// directional lights published and the point and spot lights each view sees listed,
// with the stage's tests against the view's frustum and bounds) beside a plain loop
// that runs the same sphere-against-frustum and far-bounds tests over the same lights
// into an index array, without the pools' bookkeeping. 512 animated point lights and
// 128 spot lights. Goal: at most 150 us a frame on one core and at most 1.5 times the
// plain loop (ratio >= 0.67). Every step checks that both sides listed the same number
// of lights per view.
//
// The render manager's commit of the frame snapshot (both views' cameras and fog, the
// environment colours and whole copies of the three light sets into the write buffer)
// over the same lights, beside a memcpy of the snapshot's bytes. Goal: at most 100 us a
// commit; the bytes a frame are reported.
#include "bench/SideBySide.h"
#include "game/main/Main.h"
#include "game/render/LightManager.h"
#include "game/render/RenderManager.h"
#include "game/render/ViewManager.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tools/fixtures/LightPresetWriter.h"

#include <cmath>
#include <cstring>
#include <cstdint>
#include <memory>
#include <random>

namespace {

constexpr std::uint32_t kViews = 2;
constexpr std::uint32_t kPoints = 512;
constexpr std::uint32_t kSpots = 128;
constexpr float kStageHalf = 6000.0f;

struct Plane {
    float x, y, z, d;
};

struct ViewPlanes {
    Plane planes[6];
    Vector4 eye;
};

// The six planes of a row-vector view-projection (clip = p M, depth 0..1), normalised.
ViewPlanes PlanesOf(const CView& view) {
    const Matrix44& m = view.viewProjection;
    auto column = [&](int c) { return Plane{m.m[0][c], m.m[1][c], m.m[2][c], m.m[3][c]}; };
    const Plane c0 = column(0), c1 = column(1), c2 = column(2), c3 = column(3);
    ViewPlanes out{};
    const Plane raw[6] = {{c3.x + c0.x, c3.y + c0.y, c3.z + c0.z, c3.d + c0.d},
                          {c3.x - c0.x, c3.y - c0.y, c3.z - c0.z, c3.d - c0.d},
                          {c3.x + c1.x, c3.y + c1.y, c3.z + c1.z, c3.d + c1.d},
                          {c3.x - c1.x, c3.y - c1.y, c3.z - c1.z, c3.d - c1.d},
                          c2,
                          {c3.x - c2.x, c3.y - c2.y, c3.z - c2.z, c3.d - c2.d}};
    for (int i = 0; i < 6; ++i) {
        const float length = std::sqrt(raw[i].x * raw[i].x + raw[i].y * raw[i].y + raw[i].z * raw[i].z);
        out.planes[i] = {raw[i].x / length, raw[i].y / length, raw[i].z / length, raw[i].d / length};
    }
    out.eye = view.eye;
    return out;
}

inline bool SphereOutside(const ViewPlanes& v, const Vector4& p, float radius) {
    for (const Plane& plane : v.planes) {
        if (plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.d < -radius) return true;
    }
    return false;
}

inline bool OutsideStage(const Vector4& p, float radius) {
    return std::fabs(p.x) - radius > kStageHalf || std::fabs(p.z) - radius > kStageHalf;
}

// The stage world's tests as the pools see them: the view's frustum and the stage box.
class BenchViewTests final : public ILightViewTests {
public:
    bool IsOutsideStageBounds(std::uint32_t, const Vector4& p, float radius) const override {
        return OutsideStage(p, radius);
    }
    bool IsAreaHidden(std::uint32_t, const Vector4&) const override { return false; }
    bool IsOutsideFrustum(std::uint32_t view, const Vector4& p, float radius) const override {
        return SphereOutside(planes[view % kViews], p, radius);
    }
    ViewPlanes planes[kViews] = {};
};

struct LightBench {
    bool ready = false;
    void* heapBlock = nullptr;
    std::unique_ptr<CLightManager> lights;
    BenchViewTests tests;
    Vector4 positions[kPoints + kSpots] = {};
    float radii[kPoints + kSpots] = {};
    std::uint16_t peerList[kViews][kPoints + kSpots] = {};
    std::uint32_t peerCount[kViews] = {};

    LightBench() {
        SetLargeMemoryFlag(false);
        if (!SystemMemoryBlocks() || !SystemHeap::Initialize()) return;
        CViewManager::Create();
        CViewManager* views = CViewManager::Get();
        if (views == nullptr) return;
        CMain::Instance()->SetScreenFlags(CMain::kDiaryScreenFlag); // both views shown
        const Vector4 eyes[kViews] = {{0, 400, -4000, 1}, {2500, 300, 2500, 1}};
        const Vector4 targets[kViews] = {{0, 0, 0, 1}, {0, 100, 0, 1}};
        for (std::uint32_t v = 0; v < kViews; ++v) {
            CView* view = views->GetView(v);
            view->SetEye(eyes[v]);
            view->SetTarget(targets[v]);
            view->ComputeOrbitAngles();
            view->Update(true);
            tests.planes[v] = PlanesOf(*view);
        }

        fixtures::LightPresets presets;
        for (auto& c : presets.colours) c = {1.0f, 0.8f, 0.6f};
        for (auto& r : presets.ranges) r = {300.0f, 0.5f, 1.0f};
        for (auto& i : presets.intensities) i = {30.0f, 30.0f, 0.0f, 0.5f, 0.0f, 0};
        const fixtures::Bytes bytes = fixtures::WriteLightPresets(presets);
        lights = std::make_unique<CLightManager>();
        lights->Init();
        if (!lights->LoadPresetsFrom(bytes.data(), bytes.size())) return;
        lights->SetViewTests(&tests);

        std::mt19937 random(152);
        std::uniform_real_distribution<float> across(-9000.0f, 9000.0f), height(0.0f, 600.0f);
        for (std::uint32_t i = 0; i < kPoints; ++i) {
            const Vector4 at{across(random), height(random), across(random), 1.0f};
            const std::uint32_t index = lights->AddPointLight(at, 0, 0, 0, i % 8 == 0 ? 1u : 0u);
            if (index >= CPointLightPool::kLights) return;
            positions[i] = at;
            radii[i] = lights->GetPointLights().GetRecord(index).range;
        }
        for (std::uint32_t i = 0; i < kSpots; ++i) {
            SSpotLightDescription d;
            d.position = {across(random), height(random), across(random), 1.0f};
            d.direction = {0, -1, 0, 0};
            d.colour = {1, 1, 1, 1};
            d.attenuation = {1.0f / (250.0f * 250.0f), 2.0f, 0.0f, 500.0f * 500.0f};
            if (lights->AddSpotLight(d, 0) >= CSpotLightPool::kLights) return;
            positions[kPoints + i] = d.position;
            radii[kPoints + i] = 500.0f;
        }
        ready = true;
    }
    ~LightBench() {
        lights.reset();
        CMain::Instance()->SetScreenFlags(0);
        CViewManager::Destroy();
        SystemHeap::Terminate();
        SystemHeap::Reset();
        FreeSystemMemoryBlocks();
    }

    bool Ours() {
        lights->UpdateFrame();
        return true;
    }

    bool Peer() {
        for (std::uint32_t v = 0; v < kViews; ++v) {
            const ViewPlanes& planes = tests.planes[v];
            std::uint32_t count = 0;
            for (std::uint32_t i = 0; i < kPoints + kSpots; ++i) {
                const Vector4& p = positions[i];
                const float dx = p.x - planes.eye.x, dy = p.y - planes.eye.y, dz = p.z - planes.eye.z;
                const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
                if (d >= CPointLightPool::kFarDistance && OutsideStage(p, radii[i])) continue;
                if (SphereOutside(planes, p, radii[i])) continue;
                peerList[v][count++] = static_cast<std::uint16_t>(i);
            }
            peerCount[v] = count;
        }
        return true;
    }

    // Both sides listed the same lights per view, and some but not all.
    bool Agree() const {
        for (std::uint32_t v = 0; v < kViews; ++v) {
            const std::uint32_t ours =
                lights->GetPointLights().GetVisibleCount(v) + lights->GetSpotLights().GetVisibleCount(v);
            if (ours != peerCount[v] || ours == 0 || ours == kPoints + kSpots) return false;
        }
        return true;
    }
};

// Each run sets up and ends its own lights, views and system heap, so that the next
// benchmark of this program starts from none of them.
void BM_LightManagerUpdateFrame(benchmark::State& state) {
    LightBench bench;
    if (!bench.ready) {
        state.SkipWithError("the light manager could not be set up");
        return;
    }
    benchside::PairTimes times;
    auto ours = [&] { return bench.Ours(); };
    auto peer = [&] { return bench.Peer(); };
    for (auto _ : state) {
        if (!benchside::TimeStep(state, times, ours, peer)) break;
        if (!bench.Agree()) {
            state.SkipWithError("the lists differ from the plain loop's");
            break;
        }
    }
    benchside::ReportPair(state, times, "plain_loop", 1.0);
    if (!state.error_occurred() && state.iterations() > 0) {
        state.counters["ours_us"] = times.ours / static_cast<double>(state.iterations()) * 1e6;
        state.counters["peer_us"] = times.peer / static_cast<double>(state.iterations()) * 1e6;
        state.counters["visible_v0"] = static_cast<double>(bench.peerCount[0]);
        state.counters["visible_v1"] = static_cast<double>(bench.peerCount[1]);
    }
}
BENCHMARK(BM_LightManagerUpdateFrame)->Unit(benchmark::kMicrosecond);

void BM_CommitFrameSnapshot(benchmark::State& state) {
    LightBench bench;
    std::unique_ptr<CRenderManager> manager = std::make_unique<CRenderManager>();
    std::unique_ptr<SFrameSnapshot> source = std::make_unique<SFrameSnapshot>();
    std::unique_ptr<SFrameSnapshot> copy = std::make_unique<SFrameSnapshot>();
    if (!bench.ready) {
        state.SkipWithError("the light manager could not be set up");
        return;
    }
    bench.lights->UpdateFrame();
    const std::uint32_t visible = bench.lights->GetPointLights().GetVisibleCount(0);
    auto ours = [&] {
        if (!manager->BeginUpdateFrame()) return false;
        manager->CommitFrameSnapshot(bench.lights.get(), true);
        const SFrameSnapshot* frame = manager->GetFrameSnapshot(false);
        const bool whole = frame != nullptr && frame->points.GetVisibleCount(0) == visible &&
                           frame->spots.GetVisibleCount(1) == bench.lights->GetSpotLights().GetVisibleCount(1);
        manager->EndUpdateFrame();
        // The draw side takes each frame, so the update side walks all three buffers.
        if (manager->BeginDrawFrame()) manager->EndDrawFrame();
        return whole;
    };
    auto peer = [&] {
        std::memcpy(static_cast<void*>(copy.get()), static_cast<const void*>(source.get()), sizeof(SFrameSnapshot));
        benchmark::ClobberMemory();
        return true;
    };
    benchside::PairTimes times;
    for (auto _ : state) {
        if (!benchside::TimeStep(state, times, ours, peer)) break;
    }
    benchside::ReportPair(state, times, "memcpy", 1.0);
    if (!state.error_occurred() && state.iterations() > 0) {
        state.counters["ours_us"] = times.ours / static_cast<double>(state.iterations()) * 1e6;
        state.counters["bytes_per_frame"] = static_cast<double>(CRenderManager::kSnapshotBytes);
    }
}
BENCHMARK(BM_CommitFrameSnapshot)->Unit(benchmark::kMicrosecond);

} // namespace
