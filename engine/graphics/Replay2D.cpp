// 2D mode and the 2D batch: screen-space primitives in pixels of the current
// viewport, written into two dynamic buffers and drawn with one call when anything
// else needs the device context.
#include "engine/core/MemoryAllocator.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/GraphicsTags.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/MirrorHold.h"
#include "engine/graphics/ReplayShaderInfo.h"
#include "engine/graphics/ReplayState.h"
#include "engine/graphics/StreamSet2D.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"
#include "platform/gpu/GpuContext.h"

#include <cstring>

namespace fzgl {

namespace {

// The kinds are also the values Flush2DBatch hands to PrepareDraw, so they cannot be renumbered on
// their own.
constexpr std::uint32_t kBatchLines = 1;
constexpr std::uint32_t kBatchTriangles = 3;
// 16-bit indices reach this many quad or fan vertices.
constexpr std::uint32_t kBatchMaxQuads = 16384;
constexpr std::uint32_t kBatchMaxFanVertices = 65536;

// Fills one 24-byte vertex: position at 0, colour at 12, texture coordinates at 16. Flush2DBatch
// binds the stream with the same stride, so layout and stride must change together.
void BatchPutVertex(std::uint8_t* at, float x, float y, float z, std::uint32_t color, float u, float v) {
    std::memcpy(at, &x, 4);
    std::memcpy(at + 4, &y, 4);
    std::memcpy(at + 8, &z, 4);
    std::memcpy(at + 12, &color, 4);
    std::memcpy(at + 16, &u, 4);
    std::memcpy(at + 20, &v, 4);
}

} // namespace

// Records what ExecEnd2D will put back, then sets the 2D states, shaders and declaration. The
// saved streams and declaration are held by reference, because their owners may let go of them on
// other threads before the mode ends.
void CReplayState::ExecBegin2D() {
    S_RENDER_STATE_MIRROR& s = m_ctx.m_states;
    m_saved2DDepthTest = s.depthTest;
    m_saved2DCull = s.cullMode;
    MirrorHold(m_saved2DStream, m_ctx.m_vertexStreams[0]);
    m_saved2DStride = m_ctx.m_strides[0];
    m_saved2DOffset = m_ctx.m_offsets[0];
    m_saved2DClipMask = s.clipPlaneMask;
    MirrorHold(m_saved2DDeclaration, m_ctx.m_vertexDeclaration);
    MirrorHold(m_saved2DIndexStream, m_ctx.m_indexStream);
    if (s.depthTest) {
        // Primitives already waiting belong to the old depth state and must be drawn before it
        // changes.
        Flush2DBatch();
        s.SetDepthTest(false);
    }
    if (s.cullMode != 1) s.SetCullMode(1);
    if (s.clipPlaneMask != 0) {
        s.SetClipPlaneMask(0);
        BuildClipPlanes();
        UploadClipPlanes();
    }
    ExecSetShader(0, m_ctx.m_vertexShader2D ? static_cast<const void*>(m_ctx.m_vertexShader2D)
                                        : static_cast<const void*>(m_ctx.m_defaultVertexShader2D));
    // An index that is neither the caller's nor below 7 gives null instead of a read past the
    // shader table.
    const std::uint32_t index = s.pixelShader2DIndex;
    ExecSetShader(4, index == kPixel2DCaller ? static_cast<const void*>(m_ctx.m_customPixelShader2D)
                                         : static_cast<const void*>(index < 7 ? m_ctx.m_pixelShaders2D[index] : nullptr));
    SetVertexDeclaration(m_ctx.m_inputLayout2D);
    // The constant's location comes from the default 2D vertex shader, so it is written only once
    // that shader is known to be the current one.
    if (m_ctx.m_vertexShader == m_ctx.m_defaultVertexShader2D && m_ctx.HasRenderTargetSet()) Write2DViewport();
    plat::GpuContext* dc = m_ctx.m_deviceContext;
    // These stages are cleared on the device context alone; the mirror's shader members stay as
    // they were.
    if (m_ctx.m_hullShader) dc->SetShader(plat::ShaderStage::kHull, nullptr);
    if (m_ctx.m_domainShader) dc->SetShader(plat::ShaderStage::kDomain, nullptr);
    if (m_ctx.m_geometryShader) dc->SetShader(plat::ShaderStage::kGeometry, nullptr);
    m_ctx.m_in2D = 1;
}

// Leaves 2D mode. The flush has to come first, while the states and shaders the waiting primitives
// need are still set.
void CReplayState::ExecEnd2D() {
    Flush2DBatch();
    m_ctx.m_in2D = 0;
    S_RENDER_STATE_MIRROR& s = m_ctx.m_states;
    s.SetDepthTest(m_saved2DDepthTest != 0);
    s.SetCullMode(m_saved2DCull);
    if (s.SetClipPlaneMask(m_saved2DClipMask)) {
        BuildClipPlanes();
        UploadClipPlanes();
    }
    ExecSetVertexStream(0, m_saved2DStream, m_saved2DStride, m_saved2DOffset,
                    m_saved2DStream ? m_saved2DStream->m_perVertex : 1);
    SetVertexDeclaration(m_saved2DDeclaration);
    SetIndexStream(m_saved2DIndexStream);
    // ExecBegin2D saves no vertex or pixel shader, so both stages get null instead of an earlier
    // one.
    ExecSetShader(0, nullptr);
    ExecSetShader(4, nullptr);
    plat::GpuContext* dc = m_ctx.m_deviceContext;
    for (const std::uint32_t stage : {1u, 2u, 3u}) {
        if (const S_REPLAY_SHADER_INFO* info = Info(stage)) {
            dc->SetShader(static_cast<plat::ShaderStage>(stage), info->shader);
        }
    }
    // Comes last because the calls above still use the saved pointers.
    LetGoOfSaved2D();
}

// A second call does nothing, since the slots are already null. The casts give MirrorHold its
// type, which a bare nullptr could not.
void CReplayState::LetGoOfSaved2D() {
    MirrorHold(m_saved2DStream, static_cast<CDX11VertexStream*>(nullptr));
    MirrorHold(m_saved2DDeclaration, static_cast<CDX11VertexDeclaration*>(nullptr));
    MirrorHold(m_saved2DIndexStream, static_cast<CDX11IndexStream*>(nullptr));
}

// Selects the 2D pixel shader by index and records the caller's own one beside it. Outside 2D mode
// nothing is bound; ExecBegin2D does that from the recorded values.
void CReplayState::ExecSet2DPixelShader(std::uint32_t index, const void* shader) {
    S_RENDER_STATE_MIRROR& s = m_ctx.m_states;
    if (index >= 7) {
        CountSkipped();
        return;
    }
    if (s.pixelShader2DIndex != index) {
        Flush2DBatch();
        s.pixelShader2DIndex = index;
    }
    if (m_ctx.m_customPixelShader2D != shader) {
        // A changed caller shader matters to waiting primitives only while it is the selected one.
        // If the index changed too, the batch is already out and this flush returns at once.
        if (index == kPixel2DCaller) Flush2DBatch();
        MirrorCustom2DPixelShader(shader);
    }
    if (m_ctx.m_in2D) {
        ExecSetShader(4, index == kPixel2DCaller ? static_cast<const void*>(m_ctx.m_customPixelShader2D)
                                             : static_cast<const void*>(m_ctx.m_pixelShaders2D[index]));
    }
}

void CReplayState::MirrorCustom2DPixelShader(const void* shader) {
    const void* previous = m_ctx.m_customPixelShader2D;
    m_ctx.m_customPixelShader2D = static_cast<CDX11HLPixelShader*>(const_cast<void*>(shader));
    HoldShader(4, shader, previous);
}

void CReplayState::ExecSet2DVertexShader(const void* shader) {
    if (m_ctx.m_vertexShader2D != shader) {
        const void* previous = m_ctx.m_vertexShader2D;
        m_ctx.m_vertexShader2D = static_cast<CDX11HLVertexShader*>(const_cast<void*>(shader));
        HoldShader(0, shader, previous);
    }
    // Outside 2D mode the choice is only recorded. Inside it, null means the default shader, which
    // also needs its viewport constant written.
    if (!m_ctx.m_in2D) return;
    if (shader) {
        ExecSetShader(0, shader);
    } else {
        ExecSetShader(0, m_ctx.m_defaultVertexShader2D);
        Write2DViewport();
    }
}

void CReplayState::Write2DViewport() {
    const S_RENDER_TARGET_ENTRY* entry = m_ctx.CurrentEntry();
    const std::uint32_t location = ReplayViewportLocation(m_ctx.m_defaultVertexShader2D);
    if (!entry || location == kNoConstantLocation) return;
    if (entry->viewport[2] <= 0 || entry->viewport[3] <= 0) return;
    // Scale and offset that take pixels to clip space with y pointing up: in a 1280 by 720
    // viewport x 640 becomes 0, y 0 becomes 1 and y 720 becomes -1. The size check above keeps the
    // divisors positive.
    const float value[4] = {2.0f / static_cast<float>(entry->viewport[2]), -2.0f / static_cast<float>(entry->viewport[3]),
                            -1.0f, 1.0f};
    WriteConstant(0, location, value, sizeof(value));
}

// Maps both buffers or neither; a non-null m_batchVertices stands for both being mapped.
bool CReplayState::Map2DBatch() {
    if (m_batchVertices) return true;
    if (!m_batchVertexStream || !m_batchIndexStream) return false;
    plat::GpuContext* dc = m_ctx.m_deviceContext;
    plat::GpuMapped vertices{}, indices{};
    // A fill from the start discards the old contents, a later one promises to leave earlier
    // vertices alone, as the GPU may still read them. The index buffer chooses for itself: after a
    // flushed batch of lines its start can still be 0.
    const plat::GpuMap vertexMode = m_startVertex ? plat::GpuMap::WriteNoOverwrite : plat::GpuMap::WriteDiscard;
    if (plat::GpuFailed(dc->Map(m_batchVertexStream->m_buffer, 0, vertexMode, 0, &vertices))) return false;
    const plat::GpuMap indexMode = m_startIndex ? plat::GpuMap::WriteNoOverwrite : plat::GpuMap::WriteDiscard;
    if (plat::GpuFailed(dc->Map(m_batchIndexStream->m_buffer, 0, indexMode, 0, &indices))) {
        dc->Unmap(m_batchVertexStream->m_buffer, 0);
        return false;
    }
    m_batchVertices = static_cast<std::uint8_t*>(vertices.data);
    m_batchIndices = static_cast<std::uint16_t*>(indices.data);
    return true;
}

// Makes room for one primitive and maps the buffers; on false the caller drops the primitive. With
// a capacity of 100 and 98 vertices used, a quad does not fit, so the batch is flushed and filling
// restarts at 0.
bool CReplayState::PrepareBatch(std::uint32_t kind, std::uint32_t vertices, std::uint32_t indices) {
    const bool room = m_endVertex + vertices <= m_batchCapacity && m_endIndex + indices <= m_batchIndexCapacity;
    if (m_batchKind != kind || !room) {
        Flush2DBatch();
        // Set after the flush, which still draws by the old kind.
        m_batchKind = kind;
        if (!room) m_startVertex = m_startIndex = m_endVertex = m_endIndex = 0;
        // Larger than a whole buffer, so even an empty batch could not take it.
        if (vertices > m_batchCapacity || indices > m_batchIndexCapacity) return false;
    }
    return Map2DBatch();
}

// Draws the range from start to end and moves start up to end, so the next primitives are appended
// behind it. Without mapped buffers there is nothing waiting.
void CReplayState::Flush2DBatch() {
    if (!m_batchVertices) return;
    plat::GpuContext* dc = m_ctx.m_deviceContext;
    dc->Unmap(m_batchVertexStream->m_buffer, 0);
    dc->Unmap(m_batchIndexStream->m_buffer, 0);
    // Cleared before the calls below, so that a nested flush returns at once.
    m_batchVertices = nullptr;
    m_batchIndices = nullptr;
    ExecSetVertexStream(0, m_batchVertexStream, 24, 0, 1);
    SetIndexStream(m_batchIndexStream);
    if (m_batchKind != kBatchLines) {
        // Indices count from the start of the vertex buffer, hence base vertex 0. A third quad
        // drawn after two flushed ones uses vertices 8-11 and the 6 indices from 12.
        if (PrepareDraw(kBatchTriangles)) dc->DrawIndexed(m_endIndex - m_startIndex, m_startIndex, 0);
    } else {
        S_RENDER_STATE_MIRROR& s = m_ctx.m_states;
        const std::uint32_t index = s.pixelShader2DIndex;
        void* caller = m_ctx.m_customPixelShader2D;
        // Lines are drawn in vertex colour whatever the caller selected.
        s.pixelShader2DIndex = kPixel2DColor;
        if (m_ctx.m_in2D) ExecSetShader(4, m_ctx.m_pixelShaders2D[kPixel2DColor]);
        if (PrepareDraw(kBatchLines)) dc->Draw(m_endVertex - m_startVertex, m_startVertex);
        // Index and shader go back to the caller's choice, so drawing lines does not alter what
        // later primitives use.
        s.pixelShader2DIndex = index;
        MirrorCustom2DPixelShader(caller);
        if (m_ctx.m_in2D) {
            ExecSetShader(4, index == kPixel2DCaller ? static_cast<const void*>(caller)
                                                 : static_cast<const void*>(m_ctx.m_pixelShaders2D[index]));
        }
    }
    ++m_ctx.m_batchDrawCount;
    m_startVertex = m_endVertex;
    m_startIndex = m_endIndex;
}

void CReplayState::AddQuad2D(const float c[8], const float uv[8], const std::uint32_t colors[4], float z) {
    if (!PrepareBatch(kBatchTriangles, 4, 6)) return;
    std::uint8_t* v = m_batchVertices + std::uint64_t{m_endVertex} * 24;
    // Corner order 0, 2, 3, 1: top-left, bottom-left, bottom-right, top-right.
    for (const int corner : {0, 2, 3, 1}) {
        BatchPutVertex(v, c[2 * corner], c[2 * corner + 1], z, colors[corner], uv[2 * corner], uv[2 * corner + 1]);
        v += 24;
    }
    // Earlier vertices shift the base: with 4 in the buffer the quad's indices are 4, 5, 6 and 4,
    // 6, 7. The cast holds only while m_endVertex is below 65536.
    const auto base = static_cast<std::uint16_t>(m_endVertex);
    std::uint16_t* i = m_batchIndices + m_endIndex;
    const std::uint16_t quad[6] = {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
                                   base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)};
    std::memcpy(i, quad, sizeof(quad));
    m_endVertex += 4;
    m_endIndex += 6;
}

void CReplayState::AddTriangle2D(const float c[6], const float uv[6], const std::uint32_t colors[3], float z) {
    if (!PrepareBatch(kBatchTriangles, 3, 3)) return;
    std::uint8_t* v = m_batchVertices + std::uint64_t{m_endVertex} * 24;
    for (int corner = 0; corner < 3; ++corner) {
        BatchPutVertex(v, c[2 * corner], c[2 * corner + 1], z, colors[corner], uv[2 * corner], uv[2 * corner + 1]);
        v += 24;
    }
    // Corners keep the order given, so the winding is the caller's.
    const auto base = static_cast<std::uint16_t>(m_endVertex);
    const std::uint16_t tri[3] = {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2)};
    std::memcpy(m_batchIndices + m_endIndex, tri, sizeof(tri));
    m_endVertex += 3;
    m_endIndex += 3;
}

void CReplayState::AddLine2D(float x0, float y0, float x1, float y1, std::uint32_t color, float z) {
    if (!PrepareBatch(kBatchLines, 2, 0)) return;
    std::uint8_t* v = m_batchVertices + std::uint64_t{m_endVertex} * 24;
    // Half a pixel moves whole coordinates to pixel centres: (10, 5) becomes (10.5, 5.5). Lines
    // use no indices, so m_endIndex stays put.
    BatchPutVertex(v, x0 + 0.5f, y0 + 0.5f, z, color, 0.0f, 0.0f);
    BatchPutVertex(v + 24, x1 + 0.5f, y1 + 0.5f, z, color, 0.0f, 0.0f);
    m_endVertex += 2;
}

// Returns a cached index table for `count` quads or a fan of `count` vertices. A longer table
// begins with the same indices as a shorter one, so it is rebuilt only to grow. Callers keep fans
// at 3 vertices or more, as count - 2 would wrap below 2, and both kinds within 16-bit reach.
CDX11IndexStream* CReplayState::SharedIndexStream(bool quads, std::uint32_t count) {
    CDX11IndexStream*& stream = quads ? m_quadIndices : m_fanIndices;
    std::uint32_t& capacity = quads ? m_quadCapacity : m_fanCapacity;
    if (stream && count <= capacity) return stream;
    CDX11GraphicsDevice* device = m_ctx.m_device;
    if (!device) return nullptr;
    const std::uint32_t indices = quads ? 6 * count : 3 * (count - 2);
    auto* block = static_cast<std::uint16_t*>(
        m_ctx.m_allocator->Alloc(std::uint64_t{indices} * 2, {kGraphicsObjectTag, 0, 0}));
    if (!block) return nullptr;
    if (quads) {
        for (std::uint32_t q = 0; q < count; ++q) {
            const auto b = static_cast<std::uint16_t>(4 * q);
            const std::uint16_t six[6] = {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2),
                                          b, static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 3)};
            std::memcpy(block + 6 * q, six, sizeof(six));
        }
    } else {
        for (std::uint32_t i = 0; i + 2 < count; ++i) {
            // Triangles share vertex 0: five vertices give 0 1 2, 0 2 3 and 0 3 4, nine indices.
            const std::uint16_t three[3] = {0, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 2)};
            std::memcpy(block + 3 * i, three, sizeof(three));
        }
    }
    CDX11IndexStream* made = device->CreateIndexStream(block, std::uint64_t{indices} * 2, 1, 0);
    m_ctx.m_allocator->Free(block);
    // The old table goes even when the new one could not be made; capacity 0 and a null slot then
    // make the next call try again. A failed allocation above leaves the old table in place.
    if (stream) ReleaseRefLocked(stream);
    stream = made;
    capacity = made ? count : 0;
    return made;
}

void CReplayState::ExecDraw2DStream(CDX112DStreamset* set, std::uint32_t first, std::uint32_t count) {
    if (!set || !set->m_stream) return;
    // Batched primitives were issued earlier and must be drawn before this stream.
    Flush2DBatch();
    ExecSetVertexStream(0, set->m_stream, 24, 0, set->m_stream->m_perVertex);
    plat::GpuContext* dc = m_ctx.m_deviceContext;
    const std::uint32_t kind = set->m_param0;
    switch (kind) {
    case 6: {
        // Vertices left over are ignored: 10 make 2 quads and 12 indices. The shared table counts
        // from 0, so `first` is passed as the base vertex.
        const std::uint32_t quads = count / 4;
        // Beyond 16-bit indices, or nothing to draw.
        if (quads == 0 || quads > kBatchMaxQuads) return;
        CDX11IndexStream* indices = SharedIndexStream(true, quads);
        if (!indices) return;
        SetIndexStream(indices);
        if (PrepareDraw(3)) dc->DrawIndexed(6 * quads, 0, static_cast<std::int32_t>(first));
        break;
    }
    case 5: {
        if (count < 3 || count > kBatchMaxFanVertices) return;
        CDX11IndexStream* indices = SharedIndexStream(false, count);
        if (!indices) return;
        SetIndexStream(indices);
        if (PrepareDraw(3)) dc->DrawIndexed(3 * (count - 2), 0, static_cast<std::int32_t>(first));
        break;
    }
    case 7:
        // Rounds down to whole groups of four: 10 vertices draw 8.
        if (PrepareDraw(4)) dc->Draw(count & ~3u, first);
        break;
    case 8: return;
    default:
        if (PrepareDraw(kind)) dc->Draw(count, first);
        break;
    }
    // Reached even when PrepareDraw refused the draw; the early returns above skip it.
    ++m_ctx.m_batchDrawCount;
}

} // namespace fzgl
