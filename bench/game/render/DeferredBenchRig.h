#pragma once
// The light-volume tests' 640 x 360 deferred rig (a test fixture: its failed assertions
// end a benchmark row with an error) as the deferred benchmarks time it: each timed frame
// recorded, handed over, replayed and waited for until the rasteriser has drawn it, over
// the G-buffer, depth and stencil an untimed frame wrote first; and the peer they share,
// one full-screen pass into the two light targets that reads the G-buffer's albedo,
// normal and depth and writes a constant: what any pass over the lit frame costs at the
// least.
#ifdef OVT_BENCH_GL
#include "tests/game/render/gl/DeferredLightVolumesRig.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class DeferredBenchRig : public DeferredLightVolumesGl {
public:
    void TestBody() override {}
    ~DeferredBenchRig() override { Stop(); }

    // The rig's set-up, the peer's program and the query the frames wait with; false with
    // `why` set when any of it fails.
    bool StartRig(std::string& why) {
        SetUp();
        m_started = true;
        if (IsSkipped() || HasFatalFailure()) {
            why = "the deferred rig did not start (no GL context or no programs)";
            return false;
        }
        std::ifstream in(std::string(OVT_BENCH_PROGRAMS) + "/GBufferReadConstant.ps.cso", std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        m_peer = bytes.empty() ? nullptr : gfx_->CreatePixelShader(bytes.data(), bytes.size());
        if (m_peer == nullptr) {
            why = "the peer's pixel program could not be made";
            return false;
        }
        if (gpu_->CreateQuery(plat::GpuQueryType::Timestamp, &m_finished) != plat::kGpuOk || m_finished == nullptr) {
            why = "no timestamp query to wait for the rasteriser with";
            return false;
        }
        return true;
    }
    // Safe to call twice; a derived rig releases its own objects first.
    void Stop() {
        if (!m_started) return;
        if (m_peer != nullptr) fzgl::ReleaseRefLocked(m_peer);
        m_peer = nullptr;
        if (m_finished != nullptr) m_finished->Release();
        m_finished = nullptr;
        TearDown();
        m_started = false;
    }
    bool Started() const { return m_started; }
    std::uint32_t Width() const { return width_; }
    std::uint32_t Height() const { return height_; }

    // One frame of the peer's full-screen pass into the light targets.
    bool Peer() {
        BeginFrame();
        bool drawn = false;
        if (PushLightTargets()) {
            if (gfx_->Begin2D()) {
                fzgl::RecordDepthWrite(gfx_, false);
                fzgl::RecordDepthTest(gfx_, false);
                fzgl::RecordAlphaTest(gfx_, false);
                for (std::uint32_t t = 0; t < 2; ++t) {
                    fzgl::RecordBlendEnable(gfx_, t, false);
                    fzgl::RecordColorWrite(gfx_, t, 7, true);
                }
                fzgl::CDX11Texture* inputs[3] = {GetGBufferSurface(0), GetGBufferSurface(1), depthLayer_};
                for (std::uint32_t s = 0; s < 3; ++s)
                    gfx_->SetTexture(fzgl::kGfxPixelStage, s, &inputs[s]->m_binding, inputs[s]->m_binding.FormatKind());
                gfx_->Set2DPixelShader(m_peer);
                const std::int32_t rect[4] = {0, 0, static_cast<std::int32_t>(width_), static_cast<std::int32_t>(height_)};
                const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
                gfx_->DrawRect2DInt(rect, uv, kWhite, 0.0f);
                for (std::uint32_t s = 0; s < 3; ++s) gfx_->SetTexture(fzgl::kGfxPixelStage, s, nullptr, 0);
                gfx_->Set2DPixelShader(nullptr);
                gfx_->End2D();
                drawn = true;
            }
            gfx_->PopRenderTargets(kPopLightTargets);
        }
        EndFrame();
        return drawn;
    }
    // One frame that only clears the light targets, as the peer does: the floor under it.
    bool Floor() {
        BeginFrame();
        const bool pushed = PushLightTargets();
        if (pushed) gfx_->PopRenderTargets(kPopLightTargets);
        EndFrame();
        return pushed;
    }

protected:
    static constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
    // Flags of the timed frames' scene: nothing cleared, so the stencil classes and depth
    // the first frame wrote hold.
    static constexpr std::uint8_t kKeepTargets = 0;
    static constexpr std::uint8_t kClearLightTargets = 15;
    static constexpr std::uint32_t kPopLightTargets = 3;

    // The two light targets over the frame's depth and stencil, cleared, as the lighting
    // pass pushes them.
    bool PushLightTargets() {
        const fzgl::S_RENDER_TARGET_ENTRY* current = gfx_->CurrentEntry();
        CClusteredShadingMgr* renderer = GetDeferredRenderer();
        fzgl::CDX11Surface* targets[2] = {renderer->GetLightSurface(0)->m_surfaces,
                                          renderer->GetLightSurface(1)->m_surfaces};
        return gfx_->PushRenderTargetsWithDepth(targets, current != nullptr ? current->depth : nullptr, 2, 1,
                                                kClearLightTargets, 0, 1.0f, 0);
    }
    void BeginFrame() {
        (void)frames_.BeginUpdateFrame();
        frames_.SetShadowValue(0);
        frames_.CommitFrameSnapshot(lights_.get(), false);
        frames_.EndUpdateFrame();
        (void)frames_.BeginDrawFrame();
        (void)gfx_->BeginScene(kKeepTargets, kFrameColour, 1.0f, 0);
        gfx_->SetDefaultRenderStates();
    }
    // Handed over, replayed and rasterised before it returns: the GL thread's queue alone
    // runs dry before the rasteriser has drawn, so a timestamp's answer is waited for.
    void EndFrame() {
        gfx_->EndScene(0);
        gfx_->SubmitFrame(nullptr);
        backend_->Drain();
        if (m_finished != nullptr) {
            std::uint64_t stamp = 0;
            immediate_->End(m_finished);
            (void)immediate_->WaitData(m_finished, &stamp, sizeof stamp);
        }
        frames_.EndDrawFrame();
    }

private:
    fzgl::CDX11HLPixelShader* m_peer = nullptr;
    plat::GpuQuery* m_finished = nullptr;
    bool m_started = false;
};
#endif
