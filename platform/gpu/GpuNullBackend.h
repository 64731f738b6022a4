#pragma once
// The null backend: resources are bytes in memory that clears, copies, updates, maps
// and initial data act on. With records kept (KeepRecords, which tests turn on),
// draws and dispatches are recorded with the state bound at the time and every call
// of every context is traced with its arguments, unfiltered, so tests see exactly what
// a caller asked for (redundant calls included). Without it nothing is kept per call
// or per frame: a program recording for hours holds only its resources. A fake GPU
// clock gives time stamps; knobs make it fail the ways a driver can.
#include "platform/gpu/GpuBackend.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace plat {

struct GpuNullDraw {
    GpuCall call;
    GpuPipelineState state; // uncounted copy: compare the pointers, do not follow them after release
};

struct GpuNullPresent {
    std::uint32_t syncInterval;
    bool test;
    std::vector<std::uint8_t> image; // back buffer rows (empty for a test present)
    std::uint32_t width, height, rowPitch;
};

class GpuNullBackend final : public GpuBackend {
public:
    GpuNullBackend();
    ~GpuNullBackend() override;

    // --- what tests read -----------------------------------------------------------
    // Off by default; the records below stay empty until it is turned on.
    void KeepRecords(bool keep);
    // Presents made so far, kept or not.
    std::uint64_t PresentCount() const;
    // Calls of one context as made (a copy; update bytes are not kept).
    std::vector<GpuCall> TraceOf(std::uint32_t contextId) const;
    // The immediate work in execution order (deferred work when its list ran).
    std::vector<GpuOp> ExecutedOps() const;
    std::vector<GpuNullDraw> Draws() const;
    std::vector<GpuNullPresent> Presents() const;
    std::vector<std::u16string> Markers() const; // "+name", "-", "=name"
    void ClearRecords();
    // The bytes of one subresource (rows at the shape's pitch, slices after each other).
    std::vector<std::uint8_t> Bytes(const GpuResource& resource, std::uint32_t subresource) const;
    std::uint8_t* BytesPointer(const GpuResource& resource, std::uint32_t subresource);

    // --- fake GPU clock (nanoseconds; each executed piece of work advances it) ------
    std::uint64_t GpuClock() const;
    void AdvanceGpuClock(std::uint64_t ns);
    static constexpr std::uint64_t kNsPerWork = 1000;

    // --- failure knobs ---------------------------------------------------------------
    // The k-th object creation from now on fails (1 = the next); 0 switches it off.
    void FailCreationAt(int k);
    void SetQueriesNeverReady(bool never);
    void SetFinishFails(bool fails);
    void SetPresentFails(bool fails);
    // Sample counts (bit n = 2^n samples) multisampled targets may use; 1 sample always.
    void SetSampleCounts(std::uint32_t mask);
    // A hook run inside every Execute (tests use it to hold a context busy).
    void SetExecuteHook(void (*hook)(void*), void* context);

    // --- GpuBackend --------------------------------------------------------------------
    GpuResult BeforeCreate() override;
    GpuResult CreateStorage(GpuResource& resource, const GpuSubresourceData* initial) override;
    void Trace(std::uint32_t contextId, const GpuCall& call) override;
    void Execute(const GpuCall& call, const GpuPipelineState& state) override;
    GpuResult Map(GpuResource& resource, std::uint32_t subresource, GpuMap type, std::uint32_t flags,
                  GpuMapped* out) override;
    void Unmap(GpuResource& resource, std::uint32_t subresource) override;
    GpuResult QueryData(GpuQuery& query, void* data, std::uint32_t size, std::uint32_t flags) override;
    bool FinishRefused() override;
    std::uint32_t FormatSupport(GpuFormat format) override;
    std::uint32_t MultisampleQualityLevels(GpuFormat format, std::uint32_t sampleCount) override;
    GpuResult Present(SwapChain& chain, std::uint32_t syncInterval, bool test) override;

private:
    void RunWork(const GpuCall& call);
    struct Traced {
        std::uint32_t context;
        GpuCall call;
    };
    mutable std::mutex m_mutex;
    std::vector<Traced> m_trace;
    std::vector<GpuOp> m_executed;
    std::vector<GpuNullDraw> m_draws;
    std::vector<GpuNullPresent> m_presents;
    std::vector<std::u16string> m_markers;
    // Read without the lock by Trace: every call of every context passes there, the
    // recording threads' and the immediate context's at once.
    std::atomic<bool> m_keepRecords{false};
    std::uint64_t m_presentCount = 0;
    std::uint64_t m_clock = 1000000;
    std::uint64_t m_submitted = 0;
    std::uint64_t m_completed = 0;
    int m_failAt = 0;
    bool m_neverReady = false;
    bool m_finishFails = false;
    bool m_presentFails = false;
    std::uint32_t m_sampleMask = 0x2 | 0x4 | 0x8;
    void (*m_hook)(void*) = nullptr;
    void* m_hookContext = nullptr;
};

// Encodes a colour (or, for unsigned and signed integer formats, the values as
// given) into one element of `format`; false for formats without an encoding here.
bool GpuEncodeColor(GpuFormat format, const float rgba[4], std::uint8_t* out);
// Writes the low bits of each value into the element's channels unconverted, as an
// unsigned clear of an unordered view does; false for packed and block formats.
bool GpuEncodeBits(GpuFormat format, const std::uint32_t values[4], std::uint8_t* out);
std::uint16_t GpuFloatToHalf(float value);

} // namespace plat
