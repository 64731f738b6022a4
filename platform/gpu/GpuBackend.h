#pragma once
// The boundary between the front end (validation, references, state, command
// lists) and what carries the work out: the null backend (bytes in memory, a trace)
// or a driver backend. The front end calls a backend only with checked arguments.
//
// Ordering contract: `Execute` receives the immediate context's work in submission
// order, deferred work at the moment its command list is executed; a backend that
// runs the work on a thread of its own queues it in that order. `Map` and `QueryData`
// answer at once: a backend waits for its queue only where the caller must see the
// bytes (reading a staging resource), never for a write map or a query; what a
// write map changed reaches the work queued after its `Unmap`, not before.
#include "platform/gpu/GpuCall.h"
#include "platform/gpu/GpuResource.h"

#include <cstdint>

namespace plat {

class SwapChain;

class GpuBackend {
public:
    virtual ~GpuBackend() = default;

    // Returns once the backend holds no object of the device any more (queued work
    // done); the device calls it as it goes.
    virtual void Drain() {}

    // Called for every object the device is about to make; a failure refuses it.
    virtual GpuResult BeforeCreate() { return kGpuOk; }
    // Storage of a checked resource; `initial` has one entry per subresource or is null.
    virtual GpuResult CreateStorage(GpuResource& resource, const GpuSubresourceData* initial) = 0;
    // Driver objects for the other kinds, made as the front end makes each object
    // (a backend that needs none keeps the defaults).
    virtual GpuResult CreateViewBacking(GpuView&) { return kGpuOk; }
    virtual GpuResult CreateShaderBacking(GpuShader&) { return kGpuOk; }
    virtual GpuResult CreateStateBacking(GpuBlendState&) { return kGpuOk; }
    virtual GpuResult CreateStateBacking(GpuRasterizerState&) { return kGpuOk; }
    virtual GpuResult CreateStateBacking(GpuDepthStencilState&) { return kGpuOk; }
    virtual GpuResult CreateStateBacking(GpuSamplerState&) { return kGpuOk; }
    virtual GpuResult CreateLayoutBacking(GpuInputLayout&) { return kGpuOk; }
    virtual GpuResult CreateQueryBacking(GpuQuery&) { return kGpuOk; }

    // Every call made on any context, as made (before the context acts on it).
    virtual void Trace(std::uint32_t contextId, const GpuCall& call) = 0;
    // The immediate context's work, in order, with the state after the call. Both
    // are valid only during the call: a backend that queues copies what it needs
    // (and counts the objects it keeps).
    virtual void Execute(const GpuCall& call, const GpuPipelineState& state) = 0;

    virtual GpuResult Map(GpuResource& resource, std::uint32_t subresource, GpuMap type, std::uint32_t flags,
                          GpuMapped* out) = 0;
    virtual void Unmap(GpuResource& resource, std::uint32_t subresource) = 0;

    // kGpuOk with the answer in `data` when the query's End has completed, kGpuFalse
    // while it has not. The front end has checked that End was executed.
    virtual GpuResult QueryData(GpuQuery& query, void* data, std::uint32_t size, std::uint32_t flags) = 0;
    // Blocks until the query's End has completed. A backend that cannot tell when
    // that is sleeps a millisecond: the caller asks QueryData again.
    virtual void WaitQuery(GpuQuery& query);
    // Whether finishing a command list is refused (device-removed conditions).
    virtual bool FinishRefused() { return false; }

    // Format answers as the device reports them.
    virtual std::uint32_t FormatSupport(GpuFormat format) = 0;
    virtual std::uint32_t MultisampleQualityLevels(GpuFormat format, std::uint32_t sampleCount) = 0;

    // The window surface of a swap chain, made again after each resize.
    virtual GpuResult CreateSwapChainBacking(SwapChain&) { return kGpuOk; }
    // Shows the back buffer; `test` checks presentability without showing anything.
    virtual GpuResult Present(SwapChain& chain, std::uint32_t syncInterval, bool test) = 0;
};

// Format support bits reported by the device.
enum GpuFormatSupport : std::uint32_t {
    kSupportBuffer = 0x1,
    kSupportVertexBuffer = 0x2,
    kSupportIndexBuffer = 0x4,
    kSupportTexture2D = 0x20,
    kSupportTexture3D = 0x40,
    kSupportTextureCube = 0x80,
    kSupportMip = 0x1000,
    kSupportRenderTarget = 0x4000,
    kSupportBlendable = 0x8000,
    kSupportDepthStencil = 0x10000,
    kSupportMultisampleTarget = 0x200000,
    kSupportShaderSample = 0x200,
    kSupportUnordered = 0x2000000,
};

// Writes a completed query's answer as callers read it: an event's 1, a count or
// time (`value`), or a disjoint record of a nanosecond clock that never jumped.
void GpuWriteQueryAnswer(GpuQueryType type, std::uint64_t value, void* data);
// The support bits of a format a backend can store, by its kind alone.
std::uint32_t GpuFormatSupportOf(GpuFormat format);

} // namespace plat
