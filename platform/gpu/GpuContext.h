#pragma once
// A device context: the immediate one (work goes to the backend at once) or a
// deferred one (work is kept in a command list until the immediate context executes
// it). A context is used by one thread at a time; a second thread entering while a
// first is inside is reported (GpuDevice::ConcurrentUseReports).
//
// Rules kept as the engine relies on them:
// - A context and a command list hold a reference to everything bound or named.
// - Binding a resource for output (targets, depth, unordered views, stream output)
//   unbinds it from every input slot; a shader view of a resource bound for output
//   binds as empty.
// - FinishCommandList(false) leaves the deferred context at its defaults;
//   ExecuteCommandList(list, false) leaves the immediate context at its defaults;
//   `true` keeps (restores) the state instead.
// - A deferred context maps only dynamic resources, with discard first and then
//   no-overwrite (which sees the bytes of that discard); never for reading.
// - A copy whose region falls outside either resource is dropped whole.
// - Calls the rules refuse are traced with their result and have no effect.
#include "platform/gpu/GpuCall.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

class GpuBackend;

class GpuCommandList final : public GpuObject {
public:
    // Starts in room an earlier list gave back, when there is some.
    explicit GpuCommandList(GpuDevice* device);
    const std::vector<GpuCall>& Calls() const { return m_calls; }
    // The state the list starts from when its context kept state across a finish.
    const GpuPipelineState* Initial() const { return m_hasInitial ? &m_initial : nullptr; }

private:
    friend class GpuContext;
    ~GpuCommandList() override;
    void Append(const GpuCall& call);
    std::uint8_t* Store(const void* bytes, std::size_t size);
    struct DeferredMap {
        GpuResource* resource;
        std::uint32_t subresource;
        std::uint8_t* memory;
        bool open;
        bool sealed; // an update of the list reads `memory`: a later write goes to a copy
    };
    std::vector<GpuCall> m_calls;
    std::vector<std::unique_ptr<std::uint8_t[]>> m_chunks; // in use, the last one being filled
    std::vector<std::unique_ptr<std::uint8_t[]>> m_spareChunks;
    std::vector<std::unique_ptr<std::uint8_t[]>> m_largeBlocks; // pieces beyond a chunk's share
    std::uint8_t* m_chunk = nullptr; // the free end of the last chunk
    std::size_t m_chunkLeft = 0;
    std::vector<DeferredMap> m_maps;
    GpuPipelineState m_initial;
    bool m_hasInitial = false;
};

class GpuContext final : public GpuObject {
public:
    GpuContext(GpuDevice* device, bool deferred);
    bool IsDeferred() const { return m_deferred; }
    std::uint32_t Id() const { return m_id; }
    const GpuPipelineState& State() const { return m_state; }

    void SetShader(ShaderStage stage, GpuShader* shader);
    void SetShaderViews(ShaderStage stage, std::uint32_t start, std::uint32_t count, GpuShaderView* const* views);
    void SetSamplers(ShaderStage stage, std::uint32_t start, std::uint32_t count, GpuSamplerState* const* samplers);
    void SetConstantBuffers(ShaderStage stage, std::uint32_t start, std::uint32_t count, GpuBuffer* const* buffers);
    void SetInputLayout(GpuInputLayout* layout);
    void SetVertexBuffers(std::uint32_t start, std::uint32_t count, GpuBuffer* const* buffers,
                          const std::uint32_t* strides, const std::uint32_t* offsets);
    void SetIndexBuffer(GpuBuffer* buffer, GpuFormat format, std::uint32_t offset);
    void SetTopology(std::uint32_t topology);
    void SetRasterizerState(GpuRasterizerState* state);
    void SetViewports(std::uint32_t count, const GpuViewport* viewports);
    void SetScissorRects(std::uint32_t count, const GpuRect* rects);
    // A null factor means 1, 1, 1, 1.
    void SetBlendState(GpuBlendState* state, const float* factor, std::uint32_t sampleMask);
    void SetDepthStencilState(GpuDepthStencilState* state, std::uint32_t stencilRef);
    void SetRenderTargets(std::uint32_t count, GpuTargetView* const* targets, GpuDepthView* depth);
    // Unordered views take the output slots from `uavStart` on, behind the targets.
    void SetRenderTargetsAndUnorderedViews(std::uint32_t count, GpuTargetView* const* targets, GpuDepthView* depth,
                                           std::uint32_t uavStart, std::uint32_t uavCount,
                                           GpuUnorderedView* const* views);
    void SetComputeUnorderedViews(std::uint32_t start, std::uint32_t count, GpuUnorderedView* const* views);
    void SetStreamOutTargets(std::uint32_t count, GpuBuffer* const* buffers, const std::uint32_t* offsets);

    void ClearTargetView(GpuTargetView* view, const float rgba[4]);
    void ClearDepthView(GpuDepthView* view, std::uint32_t flags, float depth, std::uint8_t stencil);
    void ClearUnorderedViewUint(GpuUnorderedView* view, const std::uint32_t values[4]);
    void ClearUnorderedViewFloat(GpuUnorderedView* view, const float values[4]);

    void Draw(std::uint32_t vertexCount, std::uint32_t startVertex);
    void DrawIndexed(std::uint32_t indexCount, std::uint32_t startIndex, std::int32_t baseVertex);
    void DrawInstanced(std::uint32_t vertexCount, std::uint32_t instanceCount, std::uint32_t startVertex,
                       std::uint32_t startInstance);
    void DrawIndexedInstanced(std::uint32_t indexCount, std::uint32_t instanceCount, std::uint32_t startIndex,
                              std::int32_t baseVertex, std::uint32_t startInstance);
    void DrawInstancedIndirect(GpuBuffer* args, std::uint32_t offset);
    void DrawIndexedInstancedIndirect(GpuBuffer* args, std::uint32_t offset);
    void DrawAuto();
    void Dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z);
    void DispatchIndirect(GpuBuffer* args, std::uint32_t offset);

    void CopyResource(GpuResource* destination, GpuResource* source);
    // A null box copies the whole source subresource.
    void CopySubresourceRegion(GpuResource* destination, std::uint32_t destinationSub, std::uint32_t x,
                               std::uint32_t y, std::uint32_t z, GpuResource* source, std::uint32_t sourceSub,
                               const GpuBox* box);
    void UpdateSubresource(GpuResource* destination, std::uint32_t sub, const GpuBox* box, const void* data,
                           std::uint32_t rowPitch, std::uint32_t depthPitch);
    void ResolveSubresource(GpuResource* destination, std::uint32_t destinationSub, GpuResource* source,
                            std::uint32_t sourceSub, GpuFormat format);
    void GenerateMips(GpuShaderView* view);

    GpuResult Map(GpuResource* resource, std::uint32_t sub, GpuMap type, std::uint32_t flags, GpuMapped* out);
    void Unmap(GpuResource* resource, std::uint32_t sub);

    void Begin(GpuQuery* query);
    void End(GpuQuery* query);
    // Never blocks. kGpuFalse while the answer is not ready; an error for a query
    // that was never ended (or asked on a deferred context).
    GpuResult GetData(GpuQuery* query, void* data, std::uint32_t size, std::uint32_t flags);
    // As GetData, but blocks while the answer is not ready (the backend's wait, not a
    // poll); answers what GetData answers once it is not kGpuFalse.
    GpuResult WaitData(GpuQuery* query, void* data, std::uint32_t size);
    // Blocks until the ended query's answer is ready, without reading it.
    void WaitQuery(GpuQuery* query);
    void Flush();
    void ClearState();

    GpuResult FinishCommandList(bool restoreState, GpuCommandList** out);
    void ExecuteCommandList(GpuCommandList* list, bool restoreState);

    void BeginEvent(const char16_t* name);
    void EndEvent();
    void SetMarker(const char16_t* name);

    // Calls refused by the rules since creation (traced, not carried out).
    int DroppedCalls() const { return m_dropped.load(); }

private:
    ~GpuContext() override;
    class Entry;
    void Submit(GpuCall& call);
    void Apply(const GpuCall& call);
    void ApplyBindings(const GpuCall& call);
    void Execute(const GpuCall& call);
    void UnbindInputs(const GpuResource* resource);
    bool BoundForOutput(const GpuResource* resource) const;
    void ResetToDefaults();
    // The masks of bound inputs and the list of outputs, read again from a state copied in whole.
    void RecountBindings();
    void NoteInput(std::uint64_t* mask, std::uint32_t slot, bool bound);
    // The list of resources bound for output, made again whenever an output changes.
    void RecountOutputs();
    void TraceOnly(GpuCall& call);

    GpuBackend& m_backend; // the device's, looked up once: every call goes there
    bool m_deferred;
    std::uint32_t m_id;
    std::atomic<int> m_entered{0};
    std::atomic<int> m_dropped{0};
    GpuPipelineState m_state;
    // A bit per input slot that holds something, per stage (views, constant buffers)
    // and of the vertex buffers: binding a resource for output unbinds it from the
    // inputs, and a look at every slot of every stage was a large part of each change of
    // targets.
    static constexpr int kViewMaskWords = (kMaxShaderViews + 63) / 64;
    static_assert(kMaxConstantBuffers <= 64 && kMaxVertexBuffers <= 64, "one mask word each");
    std::uint64_t m_viewsBound[kShaderStageCount][kViewMaskWords] = {};
    std::uint64_t m_constantsBound[kShaderStageCount] = {};
    std::uint64_t m_vertexBuffersBound = 0;
    // The resources of the bound outputs (targets, depth, unordered views, stream
    // output), each once: every input bound is looked up here, far more often than the
    // outputs change.
    const GpuResource* m_outputs[kMaxRenderTargets + 1 + 2 * kMaxUnorderedViews + kMaxStreamOutTargets] = {};
    std::uint32_t m_outputCount = 0;
    GpuCommandList* m_list = nullptr;
};

} // namespace plat
