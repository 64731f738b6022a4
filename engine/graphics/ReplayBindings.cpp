// Shaders, views, samplers, streams, constants, draws, dispatch and copies.
#include "engine/graphics/Buffer.h"
#include "engine/graphics/ConstantBuffer.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/MirrorHold.h"
#include "engine/graphics/ReplayShaderInfo.h"
#include "engine/graphics/ReplayState.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/TextureFormats.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

// Three 4-bit fields of value 1 in the low 12 bits of a sampler word, the same bits that op 0x5B
// replaces in EditSamplers.
constexpr std::uint64_t kBindingsClampSampler = 0x0111ull;

} // namespace

// Makes the device call alone and leaves the mirror in m_ctx untouched, so the caller has to
// record the new shader itself. A null info unbinds the stage.
void CReplayState::BindShaderCall(std::uint32_t stage, const S_REPLAY_SHADER_INFO* info) {
    m_ctx.m_deviceContext->SetShader(static_cast<plat::ShaderStage>(stage), info ? info->shader : nullptr);
}

// Takes a reference on the object behind next and gives up the one on previous. With null as
// previous it is a plain hold and with null as next a plain release, and DrawCopyQuad uses it in
// such pairs. Equal pointers return early because no reference changes hands.
void CReplayState::HoldShader(std::uint32_t stage, const void* next, const void* previous) {
    if (next == previous) return;
    S_REPLAY_SHADER_INFO nextInfo, previousInfo;
    const S_REPLAY_SHADER_INFO* a = ReplayShaderInfo(next, stage, &nextInfo);
    const S_REPLAY_SHADER_INFO* b = ReplayShaderInfo(previous, stage, &previousInfo);
    MirrorHoldObject(a ? a->object : nullptr, b ? b->object : nullptr);
}

// Switches one stage in a fixed order: look up both shaders, flush the 2D batch, bind, record the
// pointer, refresh the constants tied to that stage, then move the reference. Stage numbers are 0
// vertex, 1 hull, 2 domain, 3 geometry, 4 pixel and 5 compute, with compute taken by the default
// case.
void CReplayState::ExecSetShader(std::uint32_t stage, const void* shader) {
    const void* bound = BoundShader(stage);
    if (bound == shader) return;
    S_REPLAY_SHADER_INFO previousInfo, newInfo;
    const S_REPLAY_SHADER_INFO* previous = ReplayShaderInfo(bound, stage, &previousInfo);
    const S_REPLAY_SHADER_INFO* info = ReplayShaderInfo(shader, stage, &newInfo);
    // Queued 2D vertices belong to the shader that is still bound, so they have to be drawn before
    // the device call replaces it.
    Flush2DBatch();
    BindShaderCall(stage, info);
    switch (stage) {
    case 0:
        m_ctx.m_vertexShader = static_cast<CDX11HLVertexShader*>(const_cast<void*>(shader));
        if (info) {
            // The input layout is tied to the shader's layoutSet as well as to the declaration, so
            // it is marked for renewal unless both shaders share the same set.
            if (!previous || previous->layoutSet != info->layoutSet) m_ctx.m_states.dirty |= kReplayDirtyInputLayout;
            UploadClipPlanes();
            MarkGrownConstantBuffers(0, info);
        }
        break;
    case 4:
        m_ctx.m_pixelShader = static_cast<CDX11HLPixelShader*>(const_cast<void*>(shader));
        if (info) {
            WriteAlphaThreshold();
            MarkGrownConstantBuffers(4, info);
        }
        break;
    case 3:
        m_ctx.m_geometryShader = static_cast<CDX11HLGeometryShader*>(const_cast<void*>(shader));
        if (info) {
            const S_RENDER_STATE_MIRROR& s = m_ctx.m_states;
            // Constant locations come from the shader's own info, so a newly bound geometry shader
            // gets the current point values written at its locations. A location of
            // kNoConstantLocation means the shader does not use that value.
            if (info->pointSizeLocation != kNoConstantLocation) WriteConstant(3, info->pointSizeLocation, &s.pointSize, 4);
            if (info->pointSpriteLocation != kNoConstantLocation) {
                WriteConstant(3, info->pointSpriteLocation, &s.pointSprite, 4);
            }
            const S_RENDER_TARGET_ENTRY* entry = m_ctx.CurrentEntry();
            if (entry && info->pointScaleLocation != kNoConstantLocation && entry->viewport[2] > 0 &&
                entry->viewport[3] > 0) {
                // Reciprocal of the viewport size: a 1280 by 720 viewport gives 0.00078125 and
                // about 0.00139. The test above keeps a zero or negative extent out of the
                // division.
                const float scale[2] = {1.0f / static_cast<float>(entry->viewport[2]),
                                        1.0f / static_cast<float>(entry->viewport[3])};
                WriteConstant(3, info->pointScaleLocation, scale, sizeof(scale));
            }
            MarkGrownConstantBuffers(3, info);
        }
        break;
    case 1:
        m_ctx.m_hullShader = static_cast<CDX11HLHullShader*>(const_cast<void*>(shader));
        if (info) {
            MarkGrownConstantBuffers(1, info);
            // A recorded topology of kind 8 goes with the previous control-point count. Resetting
            // it to kTopologyNone keeps the mirror from claiming that topology is still current
            // for the new hull shader.
            if (info->controlPoints != m_controlPoints) {
                if (m_ctx.m_topologyKind == 8) m_ctx.m_topologyKind = kTopologyNone;
                m_controlPoints = info->controlPoints;
            }
        }
        break;
    case 2:
        m_ctx.m_domainShader = static_cast<CDX11HLDomainShader*>(const_cast<void*>(shader));
        MarkGrownConstantBuffers(2, info);
        break;
    default:
        m_ctx.m_computeShader = static_cast<CDX11HLComputeShader*>(const_cast<void*>(shader));
        MarkGrownConstantBuffers(5, info);
        break;
    }
    // The slot names the new shader before the old one can be destroyed.
    MirrorHoldObject(info ? info->object : nullptr, previous ? previous->object : nullptr);
}

// Compares sampler and view separately, so a change in one does not resend the other. A null view
// goes to UnbindViewSlot and the sampler word that came with it is ignored. Stage and slot index
// the mirror arrays directly; the caller checks their range.
void CReplayState::ExecSetTexture(std::uint32_t stage, std::uint32_t slot, std::uint64_t samplerWord,
                              plat::GpuShaderView* view) {
    plat::GpuContext* dc = m_ctx.m_deviceContext;
    if (!view) {
        UnbindViewSlot(stage, slot);
        return;
    }
    const bool sameWord = m_ctx.m_samplerWords[stage][slot] == samplerWord;
    const bool sameView = m_ctx.m_views[stage][slot] == view;
    if (sameWord && sameView) return;
    Flush2DBatch();
    if (!sameWord) {
        plat::GpuSamplerState* sampler = static_cast<plat::GpuSamplerState*>(GetSamplerState(samplerWord));
        dc->SetSamplers(static_cast<plat::ShaderStage>(stage), slot, 1, &sampler);
        m_ctx.m_samplerWords[stage][slot] = samplerWord;
    }
    if (!sameView) {
        dc->SetShaderViews(static_cast<plat::ShaderStage>(stage), slot, 1, &view);
        // The mirror takes its reference on the new view and gives up the one on the old view, so
        // a bound view stays alive while its slot names it.
        plat::GpuHold(m_ctx.m_views[stage][slot], view);
    }
}

// Shares m_views with ExecSetTexture, so a buffer replaces a texture in the same slot and the
// reverse. The slot's sampler word is left as it is. A null buffer yields a null view, which
// clears the slot.
void CReplayState::SetBufferView(std::uint32_t stage, std::uint32_t slot, CDX11Buffer* buffer) {
    plat::GpuShaderView* view = buffer ? buffer->m_shaderView : nullptr;
    if (m_ctx.m_views[stage][slot] == view) return;
    Flush2DBatch();
    m_ctx.m_deviceContext->SetShaderViews(static_cast<plat::ShaderStage>(stage), slot, 1, &view);
    plat::GpuHold(m_ctx.m_views[stage][slot], view);
}

void CReplayState::SetComputeUav(std::uint32_t slot, plat::GpuUnorderedView* view) {
    if (m_ctx.m_computeUavs[slot] == view) return;
    Flush2DBatch();
    plat::GpuHold(m_ctx.m_computeUavs[slot], view);
    m_ctx.m_deviceContext->SetComputeUnorderedViews(slot, 1, &view);
}

// Records the view and keeps m_pixelUavCount at one past the highest slot in use. No device call
// is made for the view itself: it takes effect through BindRenderTargets.
void CReplayState::SetPixelUav(std::uint32_t slot, plat::GpuUnorderedView* view) {
    if (m_ctx.m_pixelUavs[slot] == view) return;
    Flush2DBatch();
    plat::GpuHold(m_ctx.m_pixelUavs[slot], view);
    std::uint32_t& used = m_ctx.m_pixelUavCount;
    if (view) {
        // Setting a slot can only raise the count: slot 5 with a count of 3 makes it 6, while slot
        // 1 leaves it at 3.
        if (slot + 1 > used) used = slot + 1;
    } else if (slot + 1 >= used) {
        std::uint32_t highest = 0;
        // The top slot was cleared, so search downwards for the next one in use. With views in
        // slots 2 and 5, clearing slot 5 starts at i = 5, finds slot 2 at i = 3 and sets the count
        // to 3. If none is left the count becomes 0.
        for (std::uint32_t i = slot; i > 0; --i) {
            if (m_ctx.m_pixelUavs[i - 1]) {
                highest = i;
                break;
            }
        }
        used = highest;
    }
    const S_RENDER_TARGET_ENTRY* entry = m_ctx.CurrentEntry();
    // Slots below the entry's count belong to its render targets, so a change there does not call
    // for a rebind. Without a current entry the view is merely recorded.
    if (entry && slot >= entry->count) BindRenderTargets();
}

// Records the stream with its stride and offset, then binds it. A change in how the slot steps,
// per vertex or not, is part of the input layout rather than of the buffer binding, so it marks
// the layout dirty.
void CReplayState::ExecSetVertexStream(std::uint32_t slot, CDX11VertexStream* stream, std::uint32_t stride,
                                   std::uint32_t offset, std::uint32_t perVertex) {
    if (m_ctx.m_vertexStreams[slot] == stream && m_ctx.m_strides[slot] == stride && m_ctx.m_offsets[slot] == offset) {
        return;
    }
    MirrorHold(m_ctx.m_vertexStreams[slot], stream);
    m_ctx.m_strides[slot] = stride;
    m_ctx.m_offsets[slot] = offset;
    // A null stream drops the mirror's reference and is recorded, but no device call follows.
    if (!stream) return;
    plat::GpuBuffer* buffer = stream->m_buffer;
    m_ctx.m_deviceContext->SetVertexBuffers(slot, 1, &buffer, &stride, &offset);
    stream->m_lastStride = stride;
    if (m_ctx.m_stepFlags[slot] != perVertex) {
        m_ctx.m_stepFlags[slot] = perVertex;
        m_ctx.m_states.dirty |= kReplayDirtyInputLayout;
    }
}

// The index format travels with the stream, so a change of stream is also the point where the
// format changes. Null is recorded without a device call.
void CReplayState::SetIndexStream(CDX11IndexStream* stream) {
    if (m_ctx.m_indexStream == stream) return;
    MirrorHold(m_ctx.m_indexStream, stream);
    if (stream) m_ctx.m_deviceContext->SetIndexBuffer(stream->m_buffer, stream->m_format, 0);
}

// No layout is set here. The dirty flag defers that work, so several declaration changes before a
// draw cost no device calls of their own.
void CReplayState::SetVertexDeclaration(CDX11VertexDeclaration* declaration) {
    if (m_ctx.m_vertexDeclaration == declaration) return;
    MirrorHold(m_ctx.m_vertexDeclaration, declaration);
    m_ctx.m_states.dirty |= kReplayDirtyInputLayout;
}

void CReplayState::SetStreamOutput(std::uint32_t slot, plat::GpuBuffer* buffer, std::uint32_t offset) {
    if (m_ctx.m_streamOut[slot] == buffer && m_ctx.m_streamOutOffsets[slot] == offset) return;
    plat::GpuHold(m_ctx.m_streamOut[slot], buffer);
    m_ctx.m_streamOutOffsets[slot] = offset;
    // Passes all four slots even though one changed, because the call replaces the whole set of
    // targets at once.
    m_ctx.m_deviceContext->SetStreamOutTargets(4, m_ctx.m_streamOut, m_ctx.m_streamOutOffsets);
}

// Binds a buffer owned by the caller in place of the one filled from the constant shadow. New data
// is copied first, so it reaches the buffer even when that buffer is already bound and the method
// returns early.
void CReplayState::SetConstantBuffer(std::uint32_t stage, std::uint32_t slot, CDX11ConstantBuffer* object,
                                     const void* data) {
    plat::GpuContext* dc = m_ctx.m_deviceContext;
    if (data && object && object->m_buffer) {
        plat::GpuMapped mapped{};
        // Discarding gives the buffer fresh storage, so earlier draws keep the contents they were
        // issued with. The copy reads m_size bytes, so data must be at least that long. If the map
        // fails the upload is skipped and the binding still goes ahead.
        if (!plat::GpuFailed(dc->Map(object->m_buffer, 0, plat::GpuMap::WriteDiscard, 0, &mapped))) {
            std::memcpy(mapped.data, data, object->m_size);
            dc->Unmap(object->m_buffer, 0);
        }
    }
    plat::GpuBuffer* buffer = object ? object->m_buffer : nullptr;
    if (m_boundConstants[stage][slot] == buffer) return;
    dc->SetConstantBuffers(static_cast<plat::ShaderStage>(stage), slot, 1, &buffer);
    plat::GpuHold(m_boundConstants[stage][slot], buffer);
    m_ctx.m_boundConstantSizes[stage][slot] = object ? static_cast<std::uint32_t>(object->m_size) : 0;
    // The caller's buffer holds until the shadow is written again.
    m_ctx.m_constantDirty[stage] &= ~(1u << slot);
}

// Issues the draw selected by op, where w points at the operand words after the command's head. A
// draw that is turned away, by a missing stream or argument buffer or by PrepareDraw, leaves
// m_drawCount unchanged.
void CReplayState::Draw(std::uint32_t op, std::uint32_t kind, const std::uint32_t* w) {
    plat::GpuContext* dc = m_ctx.m_deviceContext;
    // Op 0x2F takes its index count from the bound index stream, so without a stream there is
    // nothing to draw.
    if (op == 0x2F && !m_ctx.m_indexStream) return;
    // The two words together form the pointer to the argument buffer; both zero means a null
    // pointer.
    if (op == 0x32 && !(w[1] | w[2])) return;
    if (!PrepareDraw(kind)) return;
    switch (op) {
    // The start comes first in the command and the count second, the reverse of the call: words 12
    // and 6 draw 6 vertices from vertex 12.
    case 0x2D: dc->Draw(w[1], w[0]); break;
    case 0x2E: dc->DrawIndexed(w[1], w[0], 0); break;
    case 0x2F: dc->DrawIndexedInstanced(m_ctx.m_indexStream->m_indexCount, w[0], 0, 0, 0); break;
    case 0x30: dc->DrawIndexedInstanced(w[1], w[2], w[0], 0, 0); break;
    case 0x31: dc->DrawInstanced(w[0], w[1], w[2], w[3]); break;
    case 0x32: {
        CDX11Buffer* args = GfxGetPointer<CDX11Buffer>(w + 1);
        if (!args->m_buffer) return;
        dc->DrawInstancedIndirect(args->m_buffer, w[0]);
        break;
    }
    default: dc->DrawAuto(); break;
    }
    ++m_ctx.m_drawCount;
}

// Draws vertices from memory by copying them into the 2D batch's vertex buffer, which is used as a
// ring measured in units of 24 bytes. The ring position is shared with the 2D batch, so both have
// to advance it the same way.
void CReplayState::ExecDrawUserVertices(std::uint32_t kind, std::uint32_t stride, std::uint32_t count,
                                    const void* vertices) {
    if (!m_batchVertexStream) return;
    // The batch's pending vertices would be overwritten by the copy below.
    Flush2DBatch();
    const std::uint64_t bytes = std::uint64_t{count} * stride;
    // Rounds up to whole units, so that the next writer starts on a unit boundary. Four vertices
    // of 20 bytes are 80 bytes and take 4 units, or 96 bytes. Data larger than the entire buffer
    // is dropped.
    const std::uint64_t units = (bytes + 23) / 24;
    if (units > m_batchCapacity) return;
    std::uint32_t start = m_startVertex;
    // Data must be contiguous, so a block that would run past the end starts again at 0. With a
    // capacity of 1000, a start of 990 and 20 units, it wraps.
    if (start + units > m_batchCapacity) start = 0;
    plat::GpuContext* dc = m_ctx.m_deviceContext;
    plat::GpuMapped mapped{};
    // Past the start of the ring the mapped range has not been handed out since the last discard,
    // so the write can promise not to touch data in use. At 0 older draws may still read the
    // buffer, hence the discard.
    const plat::GpuMap mode = start != 0 ? plat::GpuMap::WriteNoOverwrite : plat::GpuMap::WriteDiscard;
    if (plat::GpuFailed(dc->Map(m_batchVertexStream->m_buffer, 0, mode, 0, &mapped))) return;
    std::memcpy(static_cast<std::uint8_t*>(mapped.data) + std::uint64_t{start} * 24, vertices, bytes);
    dc->Unmap(m_batchVertexStream->m_buffer, 0);
    // Moves both ends past the copied block, so the 2D batch is empty and its next vertices land
    // behind this data. The space stays used even if PrepareDraw then refuses the draw.
    m_startVertex = m_endVertex = start + static_cast<std::uint32_t>(units);
    // The position goes into the byte offset, not into the first vertex of the draw, because start
    // counts 24-byte units and the stride may be another size.
    ExecSetVertexStream(0, m_batchVertexStream, stride, start * 24, 1);
    if (!PrepareDraw(kind)) return;
    dc->Draw(count, 0);
    ++m_ctx.m_drawCount;
}

// Dispatch does not go through PrepareDraw, so pending compute constants are uploaded here;
// otherwise the shader would run with the values of an earlier upload.
void CReplayState::ExecDispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    if (m_ctx.m_constantDirty[5] != 0) {
        if (const S_REPLAY_SHADER_INFO* cs = Info(5)) FlushStageConstants(5, cs);
    }
    m_ctx.m_deviceContext->Dispatch(x, y, z);
    ++m_ctx.m_dispatchCount;
}

// Copies the whole resource. Either object or its device buffer being null makes this a no-op.
void CReplayState::CopyBuffer(CDX11Buffer* destination, CDX11Buffer* source) {
    if (!destination || !source || !destination->m_buffer || !source->m_buffer) return;
    m_ctx.m_deviceContext->CopyResource(destination->m_buffer, source->m_buffer);
}

// --- sampler batches ---------------------------------------------------------------------

void CReplayState::BeginSamplerBatch(std::uint32_t stage) {
    // Batches nest. The outermost begin alone clears the dirty mask, so an inner begin keeps the
    // slots already marked by edits before it.
    if (m_ctx.m_samplerBatchDepth[stage]++ == 0) m_ctx.m_samplerDirty[stage] = 0;
}

// Binds the changed samplers once the outermost batch closes. An end without a begin is ignored,
// which keeps the unsigned depth from wrapping below 0.
void CReplayState::EndSamplerBatch(std::uint32_t stage) {
    if (m_ctx.m_samplerBatchDepth[stage] == 0) return;
    if (--m_ctx.m_samplerBatchDepth[stage] != 0) return;
    std::uint32_t dirty = m_ctx.m_samplerDirty[stage];
    // Walks up the slots until no marked bit is left: a mask of 5 binds slots 0 and 2 and then
    // stops. The sampler comes from the final word, so several edits to one slot cost a single
    // bind.
    for (std::uint32_t slot = 0; dirty != 0; ++slot) {
        if (!(dirty & (1u << slot))) continue;
        plat::GpuSamplerState* sampler =
            static_cast<plat::GpuSamplerState*>(GetSamplerState(m_ctx.m_samplerWords[stage][slot]));
        m_ctx.m_deviceContext->SetSamplers(static_cast<plat::ShaderStage>(stage), slot, 1, &sampler);
        dirty &= ~(1u << slot);
    }
    m_ctx.m_samplerDirty[stage] = 0;
}

// Replaces one field in the sampler word of every slot of a stage. Bits 0-11 belong to op 0x5B,
// 12-15 to 0x5E, 16-26 to 0x5C, 27-30 to the default case and 32-63 to 0x5D, which stores a float.
// Opening its own batch makes a lone edit take effect at once, while one inside an outer batch
// waits for that batch to end.
void CReplayState::EditSamplers(std::uint32_t op, std::uint32_t stage, std::uint32_t value) {
    BeginSamplerBatch(stage);
    for (std::uint32_t slot = 0; slot < kGfxTextureSlots; ++slot) {
        std::uint64_t& word = m_ctx.m_samplerWords[stage][slot];
        // A word of all ones stands for no sampler. Editing it would turn the marker into an
        // ordinary-looking word.
        if (word == ~0ull) continue;
        std::uint64_t next = word;
        switch (op) {
        case 0x5B: next = (word & ~0x0FFFull) | (value & 0x0FFFu); break;
        // Each case clears its field and inserts the masked value, so excess bits cannot spill
        // into a neighbour. Op 0x5C with value 0x11 turns 0x0111 into 0x00110111.
        case 0x5C: next = (word & ~(0x07FFull << 16)) | (std::uint64_t{value & 0x07FFu} << 16); break;
        case 0x5D: {
            float now, bias;
            const std::uint32_t bits = static_cast<std::uint32_t>(word >> 32);
            std::memcpy(&now, &bits, 4);
            std::memcpy(&bias, &value, 4);
            // A NaN always counts as a change.
            if (now == bias) continue;
            next = (word & 0xFFFFFFFFull) | (std::uint64_t{value} << 32);
            break;
        }
        case 0x5E: next = (word & ~0xF000ull) | (std::uint64_t{value & 15u} << 12); break;
        default: next = (word & ~(0x7800ull << 16)) | (std::uint64_t{value & 15u} << 27); break;
        }
        // Op 0x5D has already made its own comparison. It is exempt here because a NaN with
        // unchanged bits must still go through.
        if (next == word && op != 0x5D) continue;
        word = next;
        m_ctx.m_samplerDirty[stage] |= 1u << slot;
    }
    EndSamplerBatch(stage);
}

// --- render-target copies ----------------------------------------------------------------

bool CReplayState::MakeCopyView(CDX11Surface* source) {
    // The view is cached on the surface and stays valid while m_variant equals the low byte of
    // m_variantWord. A stale view is released below and built anew.
    if (source->m_textureView && source->m_variant == static_cast<std::uint8_t>(source->m_variantWord)) return true;
    if (source->m_textureView) {
        source->m_textureView->Release();
        source->m_textureView = nullptr;
    }
    if (!source->m_targetView || !m_ctx.m_device) return false;
    // The shader view mirrors the surface's target view: same format, same mip and, for arrays,
    // the same first slice. Limiting it to one mip and one slice makes the copy read exactly what
    // was rendered there.
    const plat::GpuViewDesc& target = source->m_targetView->Desc();
    plat::GpuViewDesc desc{};
    desc.format = target.format;
    desc.mostDetailedMip = target.mostDetailedMip;
    desc.mipLevels = 1;
    if (target.dimension == static_cast<std::uint32_t>(plat::GpuTargetViewDim::Texture2D)) {
        desc.dimension = static_cast<std::uint32_t>(plat::GpuShaderViewDim::Texture2D);
        source->m_isArrayView = 0;
    } else if (target.dimension == static_cast<std::uint32_t>(plat::GpuTargetViewDim::Texture2DArray)) {
        desc.dimension = static_cast<std::uint32_t>(plat::GpuShaderViewDim::Texture2DArray);
        desc.firstSlice = target.firstSlice;
        desc.arraySize = 1;
        // DrawCopyQuad reads this flag to choose a pixel shader that fits an array view.
        source->m_isArrayView = 1;
    } else {
        // Other target dimensions have no matching copy view, so ExecCopyRenderTarget then leaves
        // the destination untouched.
        return false;
    }
    plat::GpuShaderView* view = nullptr;
    if (plat::GpuFailed(m_ctx.m_device->m_gpu->CreateShaderView(source->m_resource, &desc, &view)) || !view) {
        return false;
    }
    source->m_textureView = view;
    source->m_variant = static_cast<std::uint8_t>(source->m_variantWord);
    return true;
}

// Copies rectangle a of a render target to rectangle b of the destination, both given as left,
// top, right, bottom. Equal size, format kind and variant allow a direct region copy; anything
// else, such as 640 by 360 into 1280 by 720, is drawn as a textured quad.
void CReplayState::ExecCopyRenderTarget(std::uint32_t index, const std::int32_t a[4], CDX11Surface* destination,
                                    const std::int32_t b[4]) {
    CDX11Surface* source = m_ctx.GetRenderTarget(index);
    if (!source || !destination) return;
    // Queued 2D work may be aimed at the source, so it has to be drawn before the source is read.
    Flush2DBatch();
    const std::int32_t aw = a[2] - a[0], ah = a[3] - a[1], bw = b[2] - b[0], bh = b[3] - b[1];
    // Empty or inverted rectangles end the copy here, which also keeps negative extents out of
    // both paths.
    if (aw <= 0 || ah <= 0 || bw <= 0 || bh <= 0) return;
    if (aw == bw && ah == bh && source->m_formatKind == destination->m_formatKind &&
        source->m_variantWord == destination->m_variantWord) {
        const plat::GpuBox box = {static_cast<std::uint32_t>(a[0]), static_cast<std::uint32_t>(a[1]), 0,
                                  static_cast<std::uint32_t>(a[2]), static_cast<std::uint32_t>(a[3]), 1};
        m_ctx.m_deviceContext->CopySubresourceRegion(destination->m_resource, destination->m_index,
                                                     static_cast<std::uint32_t>(b[0]), static_cast<std::uint32_t>(b[1]),
                                                     0, source->m_resource, source->m_index, &box);
        return;
    }
    if (!MakeCopyView(source)) return;
    DrawCopyQuad(source, destination, a, b);
}

// Draws the source view as one 2D quad into the destination, then puts back what it changed: 2D
// mode, shaders, slot 0 view and sampler, blend, alpha test, constants, targets, viewport and
// scissor. Values are saved before the step that overwrites them, and references taken for the
// duration are given up after the rebind.
void CReplayState::DrawCopyQuad(CDX11Surface* source, CDX11Surface* destination, const std::int32_t a[4],
                                const std::int32_t b[4]) {
    const bool sameSize = (a[2] - a[0]) == (b[2] - b[0]) && (a[3] - a[1]) == (b[3] - b[1]);
    // Clamp in U, V and W; linear when the sizes differ, else point.
    const std::uint64_t samplerWord = kBindingsClampSampler | (sameSize ? 0ull : (0x0011ull << 16));
    const bool was2D = m_ctx.m_in2D != 0;
    void* vertexShader = m_ctx.m_vertexShader;
    void* pixelShader = m_ctx.m_pixelShader;
    // The copy's own shaders replace these, which may drop the last reference to them;
    // they are bound again below.
    HoldShader(0, vertexShader, nullptr);
    HoldShader(4, pixelShader, nullptr);
    if (was2D) ExecEnd2D();
    S_RENDER_TARGET_ENTRY* entry = m_ctx.CurrentEntry();
    std::int32_t viewport[4], scissor[4];
    // Copied by value, since entry describes the current set and a new set is about to be pushed.
    std::memcpy(viewport, entry->viewport, 16);
    std::memcpy(scissor, entry->scissor, 16);
    const float minDepth = m_ctx.m_states.depthMin, maxDepth = m_ctx.m_states.depthMax;
    // If the push fails nothing is drawn, and just the 2D mode or the two shaders are restored
    // further down.
    if (m_ctx.PushRenderTargetSet(&destination, 1, nullptr)) {
        BindRenderTargets();
        ApplyViewportAndScissor();
        // 2D mode writes the first register of both stages' slot 0.
        std::uint8_t saved[2][16] = {};
        for (int i = 0; i < 2; ++i) {
            const std::uint8_t* shadow = m_ctx.m_constantShadows[i == 0 ? 0 : 4][0];
            if (shadow && m_ctx.m_constantShadowSizes[i == 0 ? 0 : 4][0] >= 16) std::memcpy(saved[i], shadow, 16);
        }
        ExecBegin2D();
        S_RENDER_STATE_MIRROR& s = m_ctx.m_states;
        // The copy's own binding replaces the slot's, which may drop the last reference
        // to the slot's view; it is bound again below.
        plat::GpuShaderView* slotView = m_ctx.m_views[4][0];
        if (slotView) slotView->AddRef();
        const std::uint64_t slotWord = m_ctx.m_samplerWords[4][0];
        void* override2D = m_ctx.m_vertexShader2D;
        const std::uint32_t index = s.pixelShader2DIndex;
        void* caller = m_ctx.m_customPixelShader2D;
        HoldShader(0, override2D, nullptr);
        HoldShader(4, caller, nullptr);
        // Saved before both are switched off below. Otherwise the copied pixels could be blended
        // with the destination or dropped by the alpha test.
        const bool blend = s.blendEnable[0] != 0, alphaTest = s.alphaTest != 0;
        ExecSetTexture(4, 0, samplerWord, source->m_textureView);
        ExecSet2DVertexShader(nullptr);
        if (source->m_isArrayView) {
            ExecSet2DPixelShader(kPixel2DCaller, m_ctx.m_pixelShaders2D[kPixel2DArraySlice]);
        } else {
            ExecSet2DPixelShader(kPixel2DTexture, caller);
        }
        const std::uint32_t off[2] = {0, 0};
        SetRenderState(0x0B, 0, off);
        SetRenderState(0x17, 0, off);
        const float w = static_cast<float>(source->m_width), h = static_cast<float>(source->m_height);
        const float l = static_cast<float>(b[0]), t = static_cast<float>(b[1]);
        const float r = static_cast<float>(b[2]), bt = static_cast<float>(b[3]);
        const float corners[8] = {l, t, r, t, l, bt, r, bt};
        // Texture coordinates are pixels divided by the source size: on a source 1280 wide, a left
        // edge of 320 and a right edge of 960 become 0.25 and 0.75.
        const float ul = static_cast<float>(a[0]) / w, vt = static_cast<float>(a[1]) / h;
        const float ur = static_cast<float>(a[2]) / w, vb = static_cast<float>(a[3]) / h;
        const float uv[8] = {ul, vt, ur, vt, ul, vb, ur, vb};
        const std::uint32_t colors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        AddQuad2D(corners, uv, colors, 0.0f);
        // AddQuad2D merely queues the quad, so it must be drawn while the copy's texture, shaders
        // and states are still set.
        Flush2DBatch();
        if (slotView) {
            // Rebinding gives the slot its own reference again, so the extra one taken above can
            // then be released.
            ExecSetTexture(4, 0, slotWord, slotView);
            slotView->Release();
        } else {
            ExecSetTexture(4, 0, 0, nullptr);
        }
        ExecSet2DVertexShader(override2D);
        ExecSet2DPixelShader(index, caller);
        HoldShader(0, nullptr, override2D);
        HoldShader(4, nullptr, caller);
        SetRenderState(0x0B, blend ? 0x100u : 0u, off);
        SetRenderState(0x17, alphaTest ? 1u : 0u, off);
        ExecEnd2D();
        for (int i = 0; i < 2; ++i) {
            const std::uint32_t stage = i == 0 ? 0 : 4;
            if (m_ctx.m_constantShadows[stage][0] && m_ctx.m_constantShadowSizes[stage][0] >= 16) {
                // Restores the first 16 bytes after 2D mode has ended and marks slot 0 dirty, so
                // the caller's values are uploaded again before they are used.
                std::memcpy(m_ctx.m_constantShadows[stage][0], saved[i], 16);
                m_ctx.m_constantDirty[stage] |= 1u;
            }
        }
        ExecPopRenderTargets(0);
        // Applied after the pop, so that the saved rectangles land on the caller's target set and
        // not on the copy's.
        ExecSetViewport(viewport, minDepth, maxDepth);
        ExecSetScissorRect(scissor);
    }
    if (was2D) {
        ExecBegin2D();
    } else {
        ExecSetShader(0, vertexShader);
        ExecSetShader(4, pixelShader);
    }
    HoldShader(0, nullptr, vertexShader);
    HoldShader(4, nullptr, pixelShader);
}

} // namespace fzgl
