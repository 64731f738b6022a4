// Presents: at most a few frames queued. Without a window they are paced on the GL
// thread to the sync interval (unless that pacing is off) and read back; with one
// they are copied into it and swapped, the driver pacing them, unless the driver is
// found to ignore the swap interval: the layer's own clock paces them then.
#include "platform/gpu/GpuDisplay.h"
#include "platform/gpu/gl/GlApi.h"
#include "platform/gpu/gl/GlThread.h"
#include "platform/gpu/gl/GlWork.h"

#include <chrono>
#include <thread>

namespace plat {

namespace {

std::uint64_t GlPresentNowNs() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

} // namespace

std::uint64_t GlBackend::PresentCount() const {
    std::lock_guard<std::mutex> lock(m_presentMutex);
    return m_presents;
}

GlBackend::Presented GlBackend::LastPresent() const {
    std::lock_guard<std::mutex> lock(m_presentMutex);
    return m_last;
}

std::uint32_t GlBackend::ShownStamps(std::uint64_t* out, std::uint32_t capacity) const {
    std::lock_guard<std::mutex> lock(m_presentMutex);
    std::uint64_t count = m_presents < kShownStampCapacity ? m_presents : kShownStampCapacity;
    if (count > capacity) count = capacity;
    for (std::uint64_t i = 0; i < count; ++i) out[i] = m_shownNs[(m_presents - count + i) % kShownStampCapacity];
    return static_cast<std::uint32_t>(count);
}

void GlBackend::PaceToOwnClock(std::uint32_t syncInterval) {
    const std::uint64_t now = GlPresentNowNs();
    const std::uint64_t due = m_nextVsyncNs > now ? m_nextVsyncNs : now;
    std::this_thread::sleep_for(std::chrono::nanoseconds(due - now));
    m_nextVsyncNs = due + syncInterval * kFrameNs;
}

// No display refreshes faster than 240 Hz: a batch of swaps whose mean gap is shorter
// than that was not held to any vertical blank.
void GlBackend::WatchWindowSwap(std::uint64_t now) {
    constexpr std::uint32_t kWatchBatch = 30;
    constexpr std::uint64_t kFastestRefreshNs = 1000000000ull / 240;
    if (m_watchedSwaps == 0) m_watchStartNs = now;
    if (++m_watchedSwaps <= kWatchBatch) return;
    if ((now - m_watchStartNs) / kWatchBatch < kFastestRefreshNs) m_ownWindowPacing.store(true);
    m_watchedSwaps = 0;
}

void GlBackend::Shown(Presented&& shown) {
    std::lock_guard<std::mutex> lock(m_presentMutex);
    m_shownNs[m_presents % kShownStampCapacity] = shown.shownNs;
    m_last = std::move(shown);
    ++m_presents;
    --m_framesQueued;
    m_presentDone.notify_all();
}

GpuResult GlBackend::Present(SwapChain& chain, std::uint32_t syncInterval, bool test) {
    if (test) return kGpuOk;
    GpuTexture2D* back = chain.BackBufferTexture();
    if (!back) return kGpuInvalidCall;
    {
        std::unique_lock<std::mutex> lock(m_presentMutex);
        m_presentDone.wait(lock, [&] { return m_framesQueued < kMaxQueuedFrames; });
        ++m_framesQueued;
    }
    auto held = std::make_shared<GlHeld>(std::vector<GpuObject*>{back});
    if (m_thread->HasWindow()) {
        const bool capture = m_captureWindow.load();
        const GpuTexture2DDesc desc = back->Desc();
        Work* work = m_work.get();
        m_thread->Post([this, work, held, back, desc, syncInterval, capture] {
            Presented shown;
            shown.syncInterval = syncInterval;
            work->ShowInWindow(*GlResourceOf(*back), desc.width, desc.height, capture ? &shown.image : nullptr,
                               &shown.width, &shown.height);
            shown.rowPitch = shown.width * 4;
            const bool own = syncInterval > 0 && m_ownWindowPacing.load();
            if (own) PaceToOwnClock(syncInterval);
            // Otherwise the driver paces a window to its vertical blank.
            m_thread->SwapWindow(static_cast<int>(syncInterval));
            shown.shownNs = GlPresentNowNs();
            if (syncInterval > 0 && !own) WatchWindowSwap(shown.shownNs);
            Shown(std::move(shown));
        });
        return kGpuOk;
    }
    const bool readBack = m_readOffscreen.load();
    m_thread->Post([this, held, back, syncInterval, readBack] {
        if (syncInterval > 0 && m_paceOffscreen.load()) PaceToOwnClock(syncInterval);
        const GpuSubresourceShape s = back->Shape(0);
        Presented shown;
        shown.shownNs = GlPresentNowNs();
        shown.width = s.width;
        shown.height = s.height;
        shown.rowPitch = s.rowPitch;
        shown.syncInterval = syncInterval;
        // The read waits for the frame's drawing to end, which the next frame's
        // commands would otherwise overlap.
        if (readBack) {
            shown.image.resize(static_cast<std::size_t>(s.rowPitch) * s.rowCount);
            GlReadRegion(GlRegion{back, 0, GpuBox{0, 0, 0, s.width, s.height, 1}}, shown.image.data());
        }
        Shown(std::move(shown));
    });
    return kGpuOk;
}

} // namespace plat
