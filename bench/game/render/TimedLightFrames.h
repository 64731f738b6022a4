#pragma once
// The light-volume tests' 640 x 360 rig with frames a benchmark can time: each frame
// snapshots the light manager, keeps the targets an earlier frame wrote, and is handed
// over, replayed and rasterised before EndFrame returns (the GL thread's queue runs dry
// before the rasteriser has drawn, so a timestamp's answer is waited for).
#ifdef OVT_BENCH_GL
#include "tests/game/render/gl/DeferredLightVolumesRig.h"

#include <string>

class TimedLightFrames : public DeferredLightVolumesGl {
public:
    void TestBody() override {}
    ~TimedLightFrames() override { StopFrames(); }

protected:
    // The rig's set-up and the timestamp query; false with `why` set when either fails.
    bool StartFrames(std::string& why) {
        SetUp();
        m_started = true;
        if (IsSkipped() || HasFatalFailure()) {
            why = "the light-volume rig did not start (no GL context or no programs)";
            return false;
        }
        if (gpu_->CreateQuery(plat::GpuQueryType::Timestamp, &m_finished) != plat::kGpuOk || m_finished == nullptr) {
            why = "no timestamp query to wait for the rasteriser with";
            return false;
        }
        return true;
    }
    // Safe to call twice; a derived rig releases its own objects first.
    void StopFrames() {
        if (!m_started) return;
        if (m_finished != nullptr) m_finished->Release();
        m_finished = nullptr;
        TearDown();
        m_started = false;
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
    bool Started() const { return m_started; }

    // Nothing cleared: the stencil classes and depth the first frame wrote hold.
    static constexpr std::uint8_t kKeepTargets = 0;

private:
    plat::GpuQuery* m_finished = nullptr;
    bool m_started = false;
};
#endif
