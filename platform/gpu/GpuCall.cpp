/*
 * Names operations and keeps reference counts in step with the raw pointers of a GpuPipelineState.
 * Copy and reset both rely on GpuCountState, which walks the object pointers of the struct one by
 * one. A new bindable pointer in the struct therefore needs a line there, or its object is never
 * counted.
 */
#include "platform/gpu/GpuCall.h"

namespace plat {

// Indexed by the enum's value, so the names must keep GpuOp's order; a value past the table gives
// "?".
const char* GpuOpName(GpuOp op) {
    static const char* const kNames[] = {
        "SetShader", "SetShaderViews", "SetSamplers", "SetConstantBuffers",
        "SetInputLayout", "SetVertexBuffers", "SetIndexBuffer", "SetTopology",
        "SetRasterizer", "SetViewports", "SetScissors", "SetBlend", "SetDepthStencil",
        "SetTargets", "SetComputeUnorderedViews", "SetStreamOutTargets",
        "ClearTarget", "ClearDepth", "ClearUnorderedUint", "ClearUnorderedFloat",
        "Draw", "DrawIndexed", "DrawInstanced", "DrawIndexedInstanced", "DrawInstancedIndirect",
        "DrawIndexedInstancedIndirect", "DrawAuto", "Dispatch", "DispatchIndirect",
        "CopyResource", "CopySubresourceRegion", "UpdateSubresource", "ResolveSubresource", "GenerateMips",
        "Map", "Unmap", "Begin", "End", "GetData", "Flush", "ClearState", "RestoreState",
        "FinishCommandList", "ExecuteCommandList", "BeginEvent", "EndEvent", "SetMarker",
    };
    const auto i = static_cast<std::size_t>(op);
    return i < sizeof(kNames) / sizeof(kNames[0]) ? kNames[i] : "?";
}

namespace {

template <class T>
void CallCount(T* object, int delta) {
    if (!object) return;
    if (delta > 0)
        object->AddRef();
    else
        object->Release();
}

} // namespace

void GpuCountState(const GpuPipelineState& s, int delta) {
    for (const GpuStageBindings& stage : s.stages) {
        CallCount(stage.shader, delta);
        for (GpuShaderView* v : stage.views) CallCount(v, delta);
        for (GpuSamplerState* v : stage.samplers) CallCount(v, delta);
        for (GpuBuffer* v : stage.constants) CallCount(v, delta);
    }
    CallCount(s.inputLayout, delta);
    for (GpuBuffer* v : s.vertexBuffers) CallCount(v, delta);
    CallCount(s.indexBuffer, delta);
    CallCount(s.rasterizer, delta);
    CallCount(s.blend, delta);
    CallCount(s.depthStencil, delta);
    for (GpuTargetView* v : s.targets) CallCount(v, delta);
    CallCount(s.depth, delta);
    for (GpuUnorderedView* v : s.outputUnordered) CallCount(v, delta);
    for (GpuUnorderedView* v : s.computeUnordered) CallCount(v, delta);
    for (GpuBuffer* v : s.streamOut) CallCount(v, delta);
}

void GpuCopyState(GpuPipelineState& to, const GpuPipelineState& from) {
    if (&to == &from) return;
    // New references are taken before old ones are dropped. An object bound in both states and
    // held only by `to` goes 1, 2, 1 this way; in the other order it would reach 0 and be
    // destroyed.
    GpuCountState(from, +1);
    GpuCountState(to, -1);
    to = from;
}

void GpuResetState(GpuPipelineState& state) {
    // Must come first, since the assignment overwrites the pointers to release.
    GpuCountState(state, -1);
    state = GpuPipelineState{};
}

} // namespace plat
