#pragma once
// The OpenGL 4.5 core backend. One thread owns the context (GlThread); the front end's
// work is turned into closures queued to it in submission order. Staging resources
// live in CPU memory the GL thread reads and writes, so mapping one waits for the
// queue; dynamic resources keep the CPU copy the caller writes, which reaches the GL
// object in order at its unmap. Nothing else waits. GL_FRAMEBUFFER_SRGB stays on for
// every target: the views' formats decide the encoding.
//
// Not carried out yet (each is a plain gap, not a refusal):
// - shader views of buffers outside the compute stage, typed buffer views
//   (texture buffers), typed unordered buffer clears;
// - stream output into streams other than 0, and entries narrower than their
//   output (the whole varying is captured).
#include "platform/gpu/GpuBackend.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>
#include <memory>
#include <string>

namespace plat {

class GlThread;
struct GlWindowTarget;

class GlBackend final : public GpuBackend {
public:
    // Null with the reason in `why` when no OpenGL 4.5 context can be made. With a
    // window, presents are shown in it; without one they are only captured.
    static std::unique_ptr<GlBackend> Create(std::string* why, const GlWindowTarget* window = nullptr);
    ~GlBackend() override;

    GlThread& Thread() const { return *m_thread; }

    // What presents showed. Without a window each present reads the back buffer (its
    // format, rows from the top) on the GL thread after pacing it. With a window the
    // window's pixels are read (RGBA, rows from the top) after the blit, and only
    // while capture is on: a player's frames are not read back.
    struct Presented {
        std::vector<std::uint8_t> image;
        std::uint32_t width = 0, height = 0, rowPitch = 0;
        std::uint32_t syncInterval = 0;
        std::uint64_t shownNs = 0; // steady clock when the present was shown
    };
    std::uint64_t PresentCount() const;
    // When the last presents were shown (steady clock, ns), oldest first: at most
    // `capacity` and at most kShownStampCapacity. Answers how many were written.
    static constexpr std::uint32_t kShownStampCapacity = 1024;
    std::uint32_t ShownStamps(std::uint64_t* out, std::uint32_t capacity) const;
    // Whether window presents are paced by the layer's clock: the driver was found
    // to ignore the swap interval (as a virtual X server does).
    bool PacesWindowByOwnClock() const { return m_ownWindowPacing.load(); }
    void CaptureWindowPresents(bool on) { m_captureWindow = on; }
    // Off-screen presents are paced to their sync interval unless this is off (a
    // headless run counted by its frames, which waits for no clock).
    void PaceOffscreenPresents(bool on) { m_paceOffscreen.store(on); }
    // Off-screen presents are read back into LastPresent's image unless this is off:
    // then a present queued while it is off keeps no image.
    void ReadBackOffscreenPresents(bool on) { m_readOffscreen.store(on); }
    Presented LastPresent() const;
    // Presents waiting on the GL thread never exceed this; a further one waits.
    static constexpr int kMaxQueuedFrames = 3;
    // Refresh the layer paces to when the display reports none.
    static constexpr std::uint64_t kFrameNs = 1000000000ull / 60;
    // Returns once all queued work has run (objects it held are released).
    void Drain() override;

    GpuResult CreateStorage(GpuResource& resource, const GpuSubresourceData* initial) override;
    GpuResult CreateViewBacking(GpuView& view) override;
    GpuResult CreateShaderBacking(GpuShader& shader) override;
    GpuResult CreateLayoutBacking(GpuInputLayout& layout) override;
    GpuResult CreateStateBacking(GpuSamplerState& sampler) override;
    GpuResult CreateQueryBacking(GpuQuery& query) override;
    void Trace(std::uint32_t, const GpuCall&) override {}
    void Execute(const GpuCall& call, const GpuPipelineState& state) override;
    GpuResult Map(GpuResource& resource, std::uint32_t subresource, GpuMap type, std::uint32_t flags,
                  GpuMapped* out) override;
    void Unmap(GpuResource& resource, std::uint32_t subresource) override;
    GpuResult QueryData(GpuQuery& query, void* data, std::uint32_t size, std::uint32_t flags) override;
    void WaitQuery(GpuQuery& query) override;
    std::uint32_t FormatSupport(GpuFormat format) override;
    std::uint32_t MultisampleQualityLevels(GpuFormat format, std::uint32_t sampleCount) override;
    GpuResult Present(SwapChain& chain, std::uint32_t syncInterval, bool test) override;

    // What the GL thread keeps between pieces of work (scratch framebuffers, the
    // program pipeline); touched on the GL thread only.
    struct Work;

private:
    explicit GlBackend(std::unique_ptr<GlThread> thread);
    void ExecuteClear(const GpuCall& call);
    void ExecuteCopy(const GpuCall& call);
    void ExecuteUpdate(const GpuCall& call);
    void ExecuteQuery(const GpuCall& call);
    void ExecuteDraw(const GpuCall& call, const GpuPipelineState& state);
    // GL thread: records a finished present and lets a waiting one in.
    void Shown(Presented&& shown);
    std::unique_ptr<GlThread> m_thread;
    std::unique_ptr<Work> m_work;
    std::atomic<std::uint64_t> m_queryTicket{0};
    std::atomic<std::uint64_t> m_queryDone{0};
    mutable std::mutex m_presentMutex;
    std::condition_variable m_presentDone;
    int m_framesQueued = 0;
    std::uint64_t m_presents = 0;
    std::uint64_t m_nextVsyncNs = 0; // GL thread only
    // Sleeps until the next vertical blank of the layer's own clock (GL thread only).
    void PaceToOwnClock(std::uint32_t syncInterval);
    // Window swaps at an interval of 1 or more, watched in batches until the driver is
    // known to ignore the interval (GL thread only).
    void WatchWindowSwap(std::uint64_t now);
    std::uint32_t m_watchedSwaps = 0;
    std::uint64_t m_watchStartNs = 0;
    std::atomic<bool> m_ownWindowPacing{false};
    std::atomic<bool> m_paceOffscreen{true};
    std::atomic<bool> m_readOffscreen{true};
    std::uint64_t m_shownNs[kShownStampCapacity] = {};
    std::atomic<bool> m_captureWindow{false};
    Presented m_last;
};

} // namespace plat
