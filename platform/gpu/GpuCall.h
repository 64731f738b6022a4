#pragma once
// One context call as a record, and the pipeline state a context holds. Contexts
// trace every call as a record, deferred contexts keep them in their command list,
// and the backend executes the immediate context's records in order with the state
// each leaves behind.
#include "platform/gpu/GpuResource.h"

#include <cstdint>
#include <vector>

namespace plat {

class GpuCommandList;

enum class GpuOp : std::uint8_t {
    SetShader, SetShaderViews, SetSamplers, SetConstantBuffers,
    SetInputLayout, SetVertexBuffers, SetIndexBuffer, SetTopology,
    SetRasterizer, SetViewports, SetScissors, SetBlend, SetDepthStencil,
    SetTargets, SetComputeUnorderedViews, SetStreamOutTargets,
    ClearTarget, ClearDepth, ClearUnorderedUint, ClearUnorderedFloat,
    Draw, DrawIndexed, DrawInstanced, DrawIndexedInstanced, DrawInstancedIndirect,
    DrawIndexedInstancedIndirect, DrawAuto, Dispatch, DispatchIndirect,
    CopyResource, CopySubresourceRegion, UpdateSubresource, ResolveSubresource, GenerateMips,
    Map, Unmap, Begin, End, GetData, Flush, ClearState, RestoreState,
    FinishCommandList, ExecuteCommandList, BeginEvent, EndEvent, SetMarker,
};
const char* GpuOpName(GpuOp op);

// Arguments by position; each operation documents the ones it uses in GpuContext.h.
// `objects` are not counted by the record itself: a command list holds references
// to everything its records name.
struct GpuCall {
    GpuOp op;
    std::int32_t stage = -1;
    std::uint32_t start = 0, count = 0;
    std::vector<GpuObject*> objects;
    std::vector<std::uint32_t> u;
    std::vector<float> f;
    GpuBox box{};
    bool hasBox = false;
    const std::uint8_t* bytes = nullptr; // update data, valid while the call runs or its list lives
    std::uint32_t byteSize = 0;
    std::u16string text;
    GpuResult result = kGpuOk; // what the context answered
};

struct GpuStageBindings {
    GpuShader* shader = nullptr;
    GpuShaderView* views[kMaxShaderViews] = {};
    GpuSamplerState* samplers[kMaxSamplers] = {};
    GpuBuffer* constants[kMaxConstantBuffers] = {};
};

// The whole bindable state. Every pointer is a counted reference while the record
// belongs to a context; copies made with GpuCopyState count too.
struct GpuPipelineState {
    GpuStageBindings stages[kShaderStageCount];
    GpuInputLayout* inputLayout = nullptr;
    GpuBuffer* vertexBuffers[kMaxVertexBuffers] = {};
    std::uint32_t strides[kMaxVertexBuffers] = {};
    std::uint32_t offsets[kMaxVertexBuffers] = {};
    GpuBuffer* indexBuffer = nullptr;
    GpuFormat indexFormat = GpuFormat::Unknown;
    std::uint32_t indexOffset = 0;
    std::uint32_t topology = kTopologyUndefined;
    GpuRasterizerState* rasterizer = nullptr;
    GpuViewport viewports[kMaxViewports] = {};
    std::uint32_t viewportCount = 0;
    GpuRect scissors[kMaxViewports] = {};
    std::uint32_t scissorCount = 0;
    GpuBlendState* blend = nullptr;
    float blendFactor[4] = {1, 1, 1, 1};
    std::uint32_t sampleMask = 0xFFFFFFFFu;
    GpuDepthStencilState* depthStencil = nullptr;
    std::uint32_t stencilRef = 0;
    GpuTargetView* targets[kMaxRenderTargets] = {};
    GpuDepthView* depth = nullptr;
    GpuUnorderedView* outputUnordered[kMaxUnorderedViews] = {}; // by slot; slots below the targets stay empty
    GpuUnorderedView* computeUnordered[kMaxUnorderedViews] = {};
    GpuBuffer* streamOut[kMaxStreamOutTargets] = {};
    std::uint32_t streamOutOffsets[kMaxStreamOutTargets] = {};
};

// Copies `from` into `to`, counting the new references and dropping the old ones.
void GpuCopyState(GpuPipelineState& to, const GpuPipelineState& from);
// Back to the defaults, dropping every reference.
void GpuResetState(GpuPipelineState& state);
// Adds (+1) or drops (-1) one reference of every object the record names.
void GpuCountState(const GpuPipelineState& state, int delta);

} // namespace plat
