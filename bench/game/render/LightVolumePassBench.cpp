// The deferred renderer's light-volume pass on the GL backend (llvmpipe in CI; run it
// under LP_NUM_THREADS=2) at 640 x 360: 64 unshadowed point lights in front of a covered
// wall, each drawn as a sphere volume in its two stencil passes into the two light
// targets (`CClusteredShadingMgr::DrawPointLightVolumes` through the lighting pass).
// The peer is one full-screen pass into the same targets reading the same G-buffer
// textures (albedo, normal, depth) and writing a constant: what any lighting of the frame
// costs at the least. Each side is a frame of its own, recorded, replayed and waited for
// until the rasteriser has drawn it, over the G-buffer and stencil an untimed frame wrote
// first; a frame that only clears the light targets is timed too (the floor under both).
// The ratio is the peer's time over ours. Checked: every timed frame of ours drew 128
// volumes; after the timed frames, one more of the peer fills light target 0 with its
// constant and one more of ours lights at least a quarter of it.
//
// The frame is the deferred benchmarks' rig over the light-volume tests' (a test fixture),
// so this program links the test framework for its assertions; a failed one ends the row
// with an error.
#include <benchmark/benchmark.h>

#include "bench/SideBySide.h"

#ifdef OVT_BENCH_GL
#include "bench/game/render/DeferredBenchRig.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kLights = 64;
// Two passes a light, none shadowed.
constexpr std::uint64_t kVolumesPerFrame = 2 * kLights;
// The peer's constant in light target 0 (its red, green and blue).
constexpr float kPeerLight[3] = {0.25f, 0.5f, 0.75f};

float HalfToFloat(std::uint16_t h) {
    const std::uint32_t sign = (h >> 15) & 1u, exponent = (h >> 10) & 31u, mantissa = h & 1023u;
    float value = 0.0f;
    if (exponent == 0) {
        value = std::ldexp(static_cast<float>(mantissa), -24);
    } else if (exponent == 31) {
        value = mantissa == 0 ? INFINITY : NAN;
    } else {
        value = std::ldexp(static_cast<float>(mantissa + 1024u), static_cast<int>(exponent) - 25);
    }
    return sign != 0 ? -value : value;
}

class LightVolumeBenchRig : public DeferredBenchRig {
public:
    // The rig, 64 lights and one whole frame (G-buffer, depth, stencil, the volumes and
    // the shading); false with `why` set when any of it fails.
    bool Start(std::string& why) {
        if (!StartRig(why)) return false;
        std::mt19937 random(151);
        std::uniform_real_distribution<float> x(-1400.0f, 1400.0f), y(-750.0f, 750.0f), z(-600.0f, -100.0f),
            range(300.0f, 800.0f), colour(0.05f, 0.3f), exponent(0.0f, 1.0f);
        for (std::uint32_t i = 0; i < kLights; ++i) {
            const Vector4 at{x(random), y(random), z(random), 1};
            const Vector4 tint{colour(random), colour(random), colour(random), 1};
            if (lights_->GetPointLights().Add(at, tint, {0, 0, 0, 0}, range(random), 1.0f, exponent(random), -1, 0) >=
                CPointLightPool::kLights) {
                why = "a point light could not be added";
                return false;
            }
        }
        lights_->UpdateFrame();
        const std::uint64_t before = GetDeferredRenderer()->GetLightVolumesDrawn();
        const std::vector<std::uint8_t> image = Frame(true);
        if (HasFailure() || GetDeferredRenderer()->GetLightVolumesDrawn() - before != kVolumesPerFrame) {
            why = "the whole frame did not draw two volumes a light";
            return false;
        }
        // Ambient alone gives byte 18: the volumes must light much of the wall.
        std::uint32_t lit = 0;
        for (std::size_t p = 0; p < image.size(); p += 4) lit += image[p] > 30 ? 1u : 0u;
        if (lit < width_ * height_ / 4) {
            why = "the volumes left the wall dark";
            return false;
        }
        return true;
    }

    // One frame of the lighting pass with the frame's point lights drawn as volumes.
    bool Ours() {
        BeginFrame();
        GetDeferredRenderer()->SetClusteredLights(frames_.GetDrawIndex(), true);
        const std::uint64_t before = GetDeferredRenderer()->GetLightVolumesDrawn();
        RenderLighting(0);
        EndFrame();
        return GetDeferredRenderer()->GetLightVolumesDrawn() - before == kVolumesPerFrame;
    }

    // Light target 0's texels, red, green and blue of each (empty when it cannot be read).
    std::vector<float> LightTarget() {
        std::vector<float> out;
        fzgl::CDX11Texture* light = GetDeferredRenderer()->GetLightSurface(0);
        plat::GpuResource* resource = light != nullptr ? light->m_surfaces->m_resource : nullptr;
        if (resource == nullptr || resource->Kind() != plat::GpuResourceKind::Texture2D) return out;
        plat::GpuTexture2DDesc desc = static_cast<plat::GpuTexture2D*>(resource)->Desc();
        if (desc.format != plat::GpuFormat::R16G16B16A16Float && desc.format != plat::GpuFormat::R16G16B16A16Typeless)
            return out;
        desc.usage = plat::kUsageStaging;
        desc.bindFlags = 0;
        desc.cpuAccess = plat::kCpuRead;
        plat::GpuTexture2D* staging = nullptr;
        if (gpu_->CreateTexture2D(desc, nullptr, &staging) != plat::kGpuOk || staging == nullptr) return out;
        immediate_->CopyResource(staging, resource);
        plat::GpuMapped mapped{};
        if (immediate_->Map(staging, 0, plat::GpuMap::Read, 0, &mapped) == plat::kGpuOk && mapped.data != nullptr) {
            for (std::uint32_t y = 0; y < height_; ++y) {
                const auto* row = static_cast<const std::uint8_t*>(mapped.data) + std::size_t{mapped.rowPitch} * y;
                for (std::uint32_t x = 0; x < width_; ++x) {
                    std::uint16_t texel[4] = {};
                    std::memcpy(texel, row + std::size_t{8} * x, sizeof texel);
                    for (int c = 0; c < 3; ++c) out.push_back(HalfToFloat(texel[c]));
                }
            }
            immediate_->Unmap(staging, 0);
        }
        staging->Release();
        return out;
    }

};

// Texels of light target 0 the peer's constant fills, and those our volumes light.
std::uint32_t PeerTexels(const std::vector<float>& t) {
    std::uint32_t n = 0;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        bool same = true;
        for (int c = 0; c < 3; ++c) same = same && std::fabs(t[i + c] - kPeerLight[c]) < 1e-3f;
        n += same ? 1u : 0u;
    }
    return n;
}
std::uint32_t LitTexels(const std::vector<float>& t) {
    std::uint32_t n = 0;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) n += t[i] + t[i + 1] + t[i + 2] > 0.01f ? 1u : 0u;
    return n;
}

void BM_LightVolumePassBesideFullScreenRead(benchmark::State& state) {
    LightVolumeBenchRig rig;
    std::string why;
    if (!rig.Start(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    benchside::PairTimes times;
    double floor = 0.0;
    auto ours = [&] { return rig.Ours(); };
    auto peer = [&] { return rig.Peer(); };
    for (auto _ : state) {
        if (!benchside::TimeStep(state, times, ours, peer)) return;
        const auto t0 = benchside::Clock::now();
        if (!rig.Floor()) {
            state.SkipWithError("the light targets could not be pushed");
            return;
        }
        floor += benchside::Seconds(t0, benchside::Clock::now());
    }
    // What one more frame of each side leaves in light target 0, untimed.
    const std::uint32_t texels = rig.Width() * rig.Height();
    if (!rig.Peer() || PeerTexels(rig.LightTarget()) != texels) {
        state.SkipWithError("the peer's pass left its constant short of the whole light target");
        return;
    }
    if (!rig.Ours() || LitTexels(rig.LightTarget()) < texels / 4) {
        state.SkipWithError("the timed volumes left the light target dark");
        return;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["volumes_64_lights_ms"] = times.ours / n * 1e3;
    state.counters["full_screen_read_ms"] = times.peer / n * 1e3;
    state.counters["frame_floor_ms"] = floor / n * 1e3;
    state.counters["ratio"] = times.peer / times.ours;
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_LightVolumePassBesideFullScreenRead)->Iterations(30)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
#endif
