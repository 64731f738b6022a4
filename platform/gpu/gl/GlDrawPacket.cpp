/*
 * Takes a snapshot of the pipeline state for one draw or dispatch, so that it can be carried out
 * later while the caller goes on changing its own state. GlDrawPack copies the pointers and values
 * the call needs and passes each copied object to Hold, which adds a reference. The packet's
 * destructor gives those references back, so deleting the packet is what ends its claim on the
 * objects.
 */
#include "platform/gpu/gl/GlDrawPacket.h"

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/GpuResource.h"
#include "platform/gpu/gl/GlObjects.h"

#include <algorithm>
#include <iterator>

namespace plat {

// Null is ignored, so callers pass empty slots straight in. The fixed array avoids an allocation
// for up to 96 references; further ones go to the vector. An object passed twice is counted twice
// and released twice.
void GlDrawPacket::Hold(GpuObject* o) {
    if (!o) return;
    o->AddRef();
    if (heldCount < std::size(held)) held[heldCount++] = o;
    else moreHeld.push_back(o);
}

GlDrawPacket::~GlDrawPacket() {
    for (std::uint32_t i = 0; i < heldCount; ++i) held[i]->Release();
    for (GpuObject* o : moreHeld) o->Release();
}

// The packet comes from new and belongs to the caller.
GlDrawPacket* GlDrawPack(const GpuCall& call, const GpuPipelineState& from) {
    auto* p = new GlDrawPacket();
    GpuPipelineState& s = p->state;
    p->op = call.op;
    // Copies at most five call values; those the call does not give stay zero.
    for (std::size_t i = 0; i < call.u.size() && i < std::size(p->u); ++i) p->u[i] = call.u[i];
    p->arguments = call.objects.empty() ? nullptr : call.objects[0];
    p->Hold(p->arguments);
    const bool compute = call.op == GpuOp::Dispatch || call.op == GpuOp::DispatchIndirect;
    for (int g = 0; g < kShaderStageCount; ++g) {
        const GpuStageBindings& in = from.stages[g];
        GpuStageBindings& out = s.stages[g];
        // A dispatch takes the compute stage alone and a draw takes every stage but compute. A
        // stage without a shader is left empty.
        if ((g == static_cast<int>(ShaderStage::kCompute)) != compute || !in.shader) continue;
        out.shader = in.shader;
        p->Hold(in.shader);
        for (int slot = 0; slot < kMaxConstantBuffers; ++slot) {
            out.constants[slot] = in.constants[slot];
            p->Hold(in.constants[slot]);
        }
        const auto* b = static_cast<const GlShaderBacking*>(in.shader->Backing());
        if (b) {
            for (const GlShaderBacking::Pair& pair : b->pairs) {
                // Several pairs may name the same texture with different samplers. The check for a
                // filled slot keeps such a view from being referenced again.
                if (pair.textureSlot < kMaxShaderViews && !out.views[pair.textureSlot]) {
                    out.views[pair.textureSlot] = in.views[pair.textureSlot];
                    p->Hold(in.views[pair.textureSlot]);
                }
                if (pair.samplerSlot < kMaxSamplers && !out.samplers[pair.samplerSlot]) {
                    out.samplers[pair.samplerSlot] = in.samplers[pair.samplerSlot];
                    p->Hold(in.samplers[pair.samplerSlot]);
                }
            }
        }
        // A dispatch takes every view slot, not just the sampled ones. A view already copied
        // through a pair gets a second reference here, matched by a second entry to release.
        if (compute) {
            for (int slot = 0; slot < kMaxShaderViews; ++slot) {
                out.views[slot] = in.views[slot];
                p->Hold(in.views[slot]);
            }
        } else {
            // Buffer views the draw binds as storage blocks (below the unordered bindings).
            for (int slot = 0; slot < kGlDrawFirstBufferUnordered; ++slot) {
                GpuShaderView* view = in.views[slot];
                // Textures are passed over here, since the pairs above choose those. A buffer view
                // that a pair already brought in is not held again.
                if (!view || out.views[slot] || view->Resource()->Kind() != GpuResourceKind::Buffer) continue;
                out.views[slot] = view;
                p->Hold(view);
            }
        }
    }
    if (compute) {
        for (int i = 0; i < kMaxUnorderedViews; ++i) {
            s.computeUnordered[i] = from.computeUnordered[i];
            p->Hold(from.computeUnordered[i]);
        }
        // The graphics state below is not copied for a dispatch and keeps its initial values in
        // the packet.
        return p;
    }
    s.inputLayout = from.inputLayout;
    p->Hold(from.inputLayout);
    for (int i = 0; i < kMaxVertexBuffers; ++i) {
        s.vertexBuffers[i] = from.vertexBuffers[i];
        s.strides[i] = from.strides[i];
        s.offsets[i] = from.offsets[i];
        p->Hold(from.vertexBuffers[i]);
    }
    s.indexBuffer = from.indexBuffer;
    p->Hold(from.indexBuffer);
    s.indexFormat = from.indexFormat;
    s.indexOffset = from.indexOffset;
    s.topology = from.topology;
    s.rasterizer = from.rasterizer;
    p->Hold(from.rasterizer);
    // The whole array is copied whatever the count, which is carried beside it.
    std::copy(std::begin(from.viewports), std::end(from.viewports), s.viewports);
    s.viewportCount = from.viewportCount;
    std::copy(std::begin(from.scissors), std::end(from.scissors), s.scissors);
    s.scissorCount = from.scissorCount;
    s.blend = from.blend;
    p->Hold(from.blend);
    std::copy(std::begin(from.blendFactor), std::end(from.blendFactor), s.blendFactor);
    s.sampleMask = from.sampleMask;
    s.depthStencil = from.depthStencil;
    p->Hold(from.depthStencil);
    s.stencilRef = from.stencilRef;
    for (int i = 0; i < kMaxRenderTargets; ++i) {
        s.targets[i] = from.targets[i];
        p->Hold(from.targets[i]);
    }
    s.depth = from.depth;
    p->Hold(from.depth);
    // Draws carry the output-stage unordered views, where a dispatch carries the compute ones.
    for (int i = 0; i < kMaxUnorderedViews; ++i) {
        s.outputUnordered[i] = from.outputUnordered[i];
        p->Hold(from.outputUnordered[i]);
    }
    for (int i = 0; i < kMaxStreamOutTargets; ++i) {
        s.streamOut[i] = from.streamOut[i];
        s.streamOutOffsets[i] = from.streamOutOffsets[i];
        p->Hold(from.streamOut[i]);
    }
    return p;
}

} // namespace plat
