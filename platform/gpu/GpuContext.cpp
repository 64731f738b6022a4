/*
 * Checks context calls, records them and turns the accepted ones into state changes and backend
 * work. A binding or draw method builds a GpuCall, marks a bad one through `result` and hands it
 * to Submit, which traces it and passes it to Apply unless it failed. Apply updates m_state, then
 * Execute sends the record to the backend or, on a deferred context, appends it to m_list.
 * FinishCommandList hands that list out and ExecuteCommandList replays it through Apply on the
 * immediate context. The output list and the input bit masks mirror m_state and must change with
 * it.
 */
#include "platform/gpu/GpuContext.h"

#include "platform/gpu/GpuDevice.h"

#include <algorithm>
#include <cstring>

namespace plat {

// Marks the context as entered for the length of one call; a second thread that
// enters meanwhile is reported (the calls themselves are not serialised: the caller
// broke the one-thread rule and the report is what tells it so).
class GpuContext::Entry {
public:
    // fetch_add returns the count before this entry, so the first caller sees 0 and one that
    // enters meanwhile sees 1 and reports. The count cannot tell threads apart: a method holding
    // an Entry that called another method with its own would be reported too.
    explicit Entry(GpuContext& context) : m_context(context) {
        if (m_context.m_entered.fetch_add(1, std::memory_order_acq_rel) != 0)
            m_context.Device()->ReportConcurrentUse();
    }
    ~Entry() { m_context.m_entered.fetch_sub(1, std::memory_order_acq_rel); }

private:
    GpuContext& m_context;
};

namespace {

template <class T>
GpuObject* ContextObj(T* p) {
    return p;
}

// Unchecked downcast: the operation alone says which type sits at index `i`, so the method that
// fills `objects` and the case that reads them must agree on the order.
template <class T>
T* ContextAs(const GpuCall& call, std::size_t i) {
    return static_cast<T*>(call.objects[i]);
}

// Different formats match when their table entries share a family; a format without an entry
// matches only itself.
bool ContextSameFamily(GpuFormat a, GpuFormat b) {
    if (a == b) return true;
    const GpuFormatInfo* ia = GetFormatInfo(a);
    const GpuFormatInfo* ib = GetFormatInfo(b);
    return ia && ib && ia->family == ib->family;
}

bool ContextIsDepthResource(const GpuResource& r) {
    const GpuFormatInfo* info = GetFormatInfo(r.Format());
    return (r.BindFlags() & kBindDepthStencil) || (info && info->depth);
}

// An edge may leave the 4-texel grid only at the subresource's end: with an extent of 10, the
// values 0, 4, 8 and 10 pass and 6 does not.
bool ContextBlockAligned(std::uint32_t value, std::uint32_t extent) { return value % 4 == 0 || value == extent; }

// Resolves the source box of a region copy and checks that source and destination
// regions lie inside their subresources; false drops the copy.
bool ContextResolveCopy(GpuResource* dst, std::uint32_t dstSub, std::uint32_t x, std::uint32_t y, std::uint32_t z,
                        GpuResource* src, std::uint32_t srcSub, const GpuBox* box, GpuBox& out) {
    if (!dst || !src || dst->Kind() != src->Kind()) return false;
    if (dstSub >= dst->SubresourceCount() || srcSub >= src->SubresourceCount()) return false;
    if (dst == src && dstSub == srcSub) return false;
    if (dst->Usage() == kUsageImmutable) return false;
    if (dst->SampleCount() != src->SampleCount()) return false;
    if (dst->Kind() != GpuResourceKind::Buffer && !ContextSameFamily(dst->Format(), src->Format())) return false;
    const GpuSubresourceShape s = src->Shape(srcSub);
    const GpuSubresourceShape d = dst->Shape(dstSub);
    // Without a box the whole source subresource is taken, so `out` has explicit bounds either
    // way.
    out = box ? *box : GpuBox{0, 0, 0, s.width, s.height, s.depth};
    // Stops empty and inverted boxes, which also keeps the unsigned subtractions below from
    // wrapping.
    if (out.left >= out.right || out.top >= out.bottom || out.front >= out.back) return false;
    if (out.right > s.width || out.bottom > s.height || out.back > s.depth) return false;
    const std::uint32_t w = out.right - out.left, h = out.bottom - out.top, dd = out.back - out.front;
    // Summed in 64 bits so that a large offset cannot wrap past the check. A 64-wide box placed at
    // x = 224 in a 256-wide destination ends at 288 and is refused.
    if (static_cast<std::uint64_t>(x) + w > d.width || static_cast<std::uint64_t>(y) + h > d.height ||
        static_cast<std::uint64_t>(z) + dd > d.depth)
        return false;
    const GpuFormatInfo* info = GetFormatInfo(src->Format());
    if (info && info->blockCompressed) {
        if (!ContextBlockAligned(out.left, s.width) || !ContextBlockAligned(out.top, s.height) ||
            !ContextBlockAligned(out.right, s.width) || !ContextBlockAligned(out.bottom, s.height) || x % 4 != 0 ||
            y % 4 != 0)
            return false;
    }
    // Depth and multisampled resources copy whole subresources only.
    if ((ContextIsDepthResource(*src) || src->SampleCount() > 1) &&
        (x || y || z || out.left || out.top || out.front || w != s.width || h != s.height || w != d.width ||
         h != d.height))
        return false;
    return true;
}

bool ContextSameShape(const GpuResource& a, const GpuResource& b) {
    if (a.Kind() != b.Kind() || a.SubresourceCount() != b.SubresourceCount()) return false;
    for (std::uint32_t i = 0; i < a.SubresourceCount(); ++i) {
        const GpuSubresourceShape sa = a.Shape(i), sb = b.Shape(i);
        if (sa.width != sb.width || sa.height != sb.height || sa.depth != sb.depth) return false;
    }
    return a.Kind() == GpuResourceKind::Buffer || ContextSameFamily(a.Format(), b.Format());
}

} // namespace

// Starts from recycled room: the calls vector can arrive with capacity from an earlier list, and
// Store uses up the spare chunks before it allocates new ones.
GpuCommandList::GpuCommandList(GpuDevice* device) : GpuObject(device) {
    GpuListRoom room = device->ListRooms().Take();
    m_calls = std::move(room.calls);
    m_spareChunks = std::move(room.chunks);
}

// Drops the references taken by Append and by the kept initial state, then hands the memory back
// to the device. Clearing m_calls destroys the records but keeps the vector's capacity for a later
// list; large blocks are not handed on and go with this one.
GpuCommandList::~GpuCommandList() {
    for (const GpuCall& call : m_calls)
        for (GpuObject* o : call.objects)
            if (o) o->Release();
    if (m_hasInitial) GpuResetState(m_initial);
    m_calls.clear();
    GpuListRoom room{std::move(m_calls), std::move(m_spareChunks)};
    for (auto& chunk : m_chunks) room.chunks.push_back(std::move(chunk));
    Device()->ListRooms().Give(std::move(room));
}

// The references taken here keep the recorded objects alive until the list is destroyed, even if
// the caller releases its own right after the call.
void GpuCommandList::Append(const GpuCall& call) {
    for (GpuObject* o : call.objects)
        if (o) o->AddRef();
    m_calls.push_back(call);
}

// The returned block stays in place for the list's life, so recorded calls can point into it. Null
// `bytes` asks for a zeroed block.
std::uint8_t* GpuCommandList::Store(const void* bytes, std::size_t size) {
    // Carved from chunks the list owns: a frame's list stores every constant buffer it
    // maps, and one allocation each was most of a deferred list's cost. A piece larger
    // than a quarter of a chunk gets a block of its own; pieces keep 16-byte alignment.
    constexpr std::size_t kChunk = kGpuListChunkBytes;
    // Rounds up to a multiple of 16, with a zero size taking one unit: 0 and 1 give 16, 20 gives
    // 32.
    const std::size_t n = ((size ? size : 1) + 15) & ~static_cast<std::size_t>(15);
    std::uint8_t* block;
    if (n > kChunk / 4) {
        m_largeBlocks.emplace_back(new std::uint8_t[n]);
        block = m_largeBlocks.back().get();
    } else {
        // The rest of the current chunk is abandoned when the piece does not fit. Blocks already
        // cut from it stay valid, as m_chunks still owns it.
        if (m_chunkLeft < n) {
            if (m_spareChunks.empty()) {
                m_chunks.emplace_back(new std::uint8_t[kChunk]);
            } else {
                m_chunks.push_back(std::move(m_spareChunks.back()));
                m_spareChunks.pop_back();
            }
            m_chunk = m_chunks.back().get();
            m_chunkLeft = kChunk;
        }
        block = m_chunk;
        m_chunk += n;
        m_chunkLeft -= n;
    }
    // Filled in one pass, by the copy or by zeros: a value-initialised array was zeroed
    // byte by byte first, and every mapped buffer of a deferred list paid that twice.
    if (bytes && size) std::memcpy(block, bytes, size);
    else std::memset(block, 0, n);
    return block;
}

// A deferred context has a list from here until its destructor, which lets the recording code use
// m_list without a null check.
GpuContext::GpuContext(GpuDevice* device, bool deferred)
    : GpuObject(device), m_backend(device->Backend()), m_deferred(deferred), m_id(device->NextContextId()) {
    if (m_deferred) m_list = new GpuCommandList(device);
}

// GpuPipelineState has no destructor, so its references are dropped by hand; a recording that was
// not finished goes with m_list.
GpuContext::~GpuContext() {
    GpuResetState(m_state);
    if (m_list) m_list->Release();
}

// Serves calls that must not reach Apply, or not yet: it reports the record to the backend and
// counts a refused one in m_dropped.
void GpuContext::TraceOnly(GpuCall& call) {
    m_backend.Trace(m_id, call);
    if (GpuFailed(call.result)) m_dropped.fetch_add(1);
}

// A refused call is traced but changes neither state nor work, so the previous binding stays in
// force.
void GpuContext::Submit(GpuCall& call) {
    TraceOnly(call);
    if (GpuFailed(call.result)) return;
    Apply(call);
}

// On the immediate context m_state already includes this call's effect, because Apply changes the
// state before it comes here. A deferred context keeps the record alone, without a snapshot of the
// state.
void GpuContext::Execute(const GpuCall& call) {
    if (m_deferred)
        m_list->Append(call);
    else
        m_backend.Execute(call, m_state);
}

// Compares resources and not views, so an input is recognised as an output even when the two use
// different views of one texture.
bool GpuContext::BoundForOutput(const GpuResource* r) const {
    if (!r) return false;
    for (std::uint32_t i = 0; i < m_outputCount; ++i)
        if (m_outputs[i] == r) return true;
    return false;
}

// Rebuilt from scratch, since dropping one view does not mean that its resource is no longer an
// output through another. A texture bound both as target 0 and as an unordered view takes one
// entry.
void GpuContext::RecountOutputs() {
    m_outputCount = 0;
    const auto add = [this](const GpuResource* r) {
        if (!r) return;
        for (std::uint32_t i = 0; i < m_outputCount; ++i)
            if (m_outputs[i] == r) return;
        m_outputs[m_outputCount++] = r;
    };
    for (const GpuTargetView* v : m_state.targets)
        if (v) add(v->Resource());
    if (m_state.depth) add(m_state.depth->Resource());
    for (const GpuUnorderedView* v : m_state.outputUnordered)
        if (v) add(v->Resource());
    for (const GpuUnorderedView* v : m_state.computeUnordered)
        if (v) add(v->Resource());
    for (const GpuBuffer* b : m_state.streamOut) add(b);
}

// One bit per slot in 64-bit words: slot 70 is bit 6 of word 1. The bit must match whether the
// slot holds a pointer, because UnbindInputs visits only slots whose bit is on and dereferences
// the view it finds there.
void GpuContext::NoteInput(std::uint64_t* mask, std::uint32_t slot, bool bound) {
    const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
    if (bound)
        mask[slot / 64] |= bit;
    else
        mask[slot / 64] &= ~bit;
}

namespace {

// Calls `unbind(slot)` for each bit of the mask, lowest first.
template <class Unbind>
void ContextEachBit(std::uint64_t mask, std::uint32_t base, Unbind unbind) {
    // Works on a copy of the mask, so `unbind` may clear bits in the member it came from. Binary
    // 1010 with base 64 visits 65, then 67. The zero test also guards __builtin_ctzll, which is
    // undefined for 0.
    while (mask) {
        const int bit = __builtin_ctzll(mask);
        mask &= mask - 1;
        unbind(base + static_cast<std::uint32_t>(bit));
    }
}

} // namespace

// Takes `r` out of the input slots of each stage, so that it is not bound for reading and writing
// at once. Callers bind the output first: the reference held there keeps `r` alive while the input
// references are dropped.
void GpuContext::UnbindInputs(const GpuResource* r) {
    if (!r) return;
    for (int stage = 0; stage < kShaderStageCount; ++stage) {
        GpuStageBindings& bindings = m_state.stages[stage];
        for (int word = 0; word < kViewMaskWords; ++word)
            ContextEachBit(m_viewsBound[stage][word], static_cast<std::uint32_t>(word * 64), [&](std::uint32_t i) {
                if (bindings.views[i]->Resource() != r) return;
                GpuHold(bindings.views[i], static_cast<GpuShaderView*>(nullptr));
                NoteInput(m_viewsBound[stage], i, false);
            });
        ContextEachBit(m_constantsBound[stage], 0, [&](std::uint32_t i) {
            if (bindings.constants[i] != r) return;
            GpuHold(bindings.constants[i], static_cast<GpuBuffer*>(nullptr));
            NoteInput(&m_constantsBound[stage], i, false);
        });
    }
    ContextEachBit(m_vertexBuffersBound, 0, [&](std::uint32_t i) {
        if (m_state.vertexBuffers[i] != r) return;
        GpuHold(m_state.vertexBuffers[i], static_cast<GpuBuffer*>(nullptr));
        NoteInput(&m_vertexBuffersBound, i, false);
    });
    if (m_state.indexBuffer == r) GpuHold(m_state.indexBuffer, static_cast<GpuBuffer*>(nullptr));
}

// The masks and the output count must go with the state: a view bit left on would make
// UnbindInputs follow a null pointer.
void GpuContext::ResetToDefaults() {
    GpuResetState(m_state);
    std::memset(m_viewsBound, 0, sizeof(m_viewsBound));
    std::memset(m_constantsBound, 0, sizeof(m_constantsBound));
    m_vertexBuffersBound = 0;
    m_outputCount = 0;
}

// Needed after GpuCopyState has replaced m_state as a whole, which bypasses the slot-by-slot
// bookkeeping of ApplyBindings.
void GpuContext::RecountBindings() {
    RecountOutputs();
    for (int stage = 0; stage < kShaderStageCount; ++stage) {
        const GpuStageBindings& bindings = m_state.stages[stage];
        for (std::uint32_t i = 0; i < kMaxShaderViews; ++i)
            NoteInput(m_viewsBound[stage], i, bindings.views[i] != nullptr);
        for (std::uint32_t i = 0; i < kMaxConstantBuffers; ++i)
            NoteInput(&m_constantsBound[stage], i, bindings.constants[i] != nullptr);
    }
    for (std::uint32_t i = 0; i < kMaxVertexBuffers; ++i)
        NoteInput(&m_vertexBuffersBound, i, m_state.vertexBuffers[i] != nullptr);
}

// Expects a record that passed its method's checks: slots and counts are used as indexes here
// without another test. Fresh calls and replayed ones both come through, so conflicts are resolved
// against the state of the context that runs the call.
void GpuContext::ApplyBindings(const GpuCall& c) {
    GpuPipelineState& s = m_state;
    switch (c.op) {
    case GpuOp::SetShader: GpuHold(s.stages[c.stage].shader, ContextAs<GpuShader>(c, 0)); break;
    case GpuOp::SetShaderViews:
        for (std::uint32_t i = 0; i < c.count; ++i) {
            GpuShaderView* v = ContextAs<GpuShaderView>(c, i);
            // An input whose resource is currently an output is bound as null instead of failing
            // the call. In the opposite order UnbindInputs removes the older input, so the output
            // wins either way.
            if (v && BoundForOutput(v->Resource())) v = nullptr;
            GpuHold(s.stages[c.stage].views[c.start + i], v);
            NoteInput(m_viewsBound[c.stage], c.start + i, v != nullptr);
        }
        break;
    case GpuOp::SetSamplers:
        for (std::uint32_t i = 0; i < c.count; ++i)
            GpuHold(s.stages[c.stage].samplers[c.start + i], ContextAs<GpuSamplerState>(c, i));
        break;
    case GpuOp::SetConstantBuffers:
        for (std::uint32_t i = 0; i < c.count; ++i) {
            GpuBuffer* b = ContextAs<GpuBuffer>(c, i);
            if (BoundForOutput(b)) b = nullptr;
            GpuHold(s.stages[c.stage].constants[c.start + i], b);
            NoteInput(&m_constantsBound[c.stage], c.start + i, b != nullptr);
        }
        break;
    case GpuOp::SetInputLayout: GpuHold(s.inputLayout, ContextAs<GpuInputLayout>(c, 0)); break;
    case GpuOp::SetVertexBuffers:
        for (std::uint32_t i = 0; i < c.count; ++i) {
            GpuBuffer* b = ContextAs<GpuBuffer>(c, i);
            if (BoundForOutput(b)) b = nullptr;
            GpuHold(s.vertexBuffers[c.start + i], b);
            NoteInput(&m_vertexBuffersBound, c.start + i, b != nullptr);
            // `u` holds the strides and then the offsets: for two buffers it is s0, s1, o0, o1, so
            // the second buffer's offset is u[2 + 1].
            s.strides[c.start + i] = c.u[i];
            s.offsets[c.start + i] = c.u[c.count + i];
        }
        break;
    case GpuOp::SetIndexBuffer: {
        GpuBuffer* b = ContextAs<GpuBuffer>(c, 0);
        if (BoundForOutput(b)) b = nullptr;
        GpuHold(s.indexBuffer, b);
        s.indexFormat = static_cast<GpuFormat>(c.u[0]);
        s.indexOffset = c.u[1];
        break;
    }
    case GpuOp::SetTopology: s.topology = c.u[0]; break;
    case GpuOp::SetRasterizer: GpuHold(s.rasterizer, ContextAs<GpuRasterizerState>(c, 0)); break;
    case GpuOp::SetViewports:
        s.viewportCount = c.count;
        for (std::uint32_t i = 0; i < c.count; ++i)
            s.viewports[i] = GpuViewport{c.f[i * 6], c.f[i * 6 + 1], c.f[i * 6 + 2], c.f[i * 6 + 3], c.f[i * 6 + 4],
                                         c.f[i * 6 + 5]};
        break;
    case GpuOp::SetScissors:
        s.scissorCount = c.count;
        // The casts undo those in SetScissorRects, so a negative edge survives the trip through
        // `u`: -5 travels as 4294967291.
        for (std::uint32_t i = 0; i < c.count; ++i)
            s.scissors[i] = GpuRect{static_cast<std::int32_t>(c.u[i * 4]), static_cast<std::int32_t>(c.u[i * 4 + 1]),
                                    static_cast<std::int32_t>(c.u[i * 4 + 2]),
                                    static_cast<std::int32_t>(c.u[i * 4 + 3])};
        break;
    case GpuOp::SetBlend:
        GpuHold(s.blend, ContextAs<GpuBlendState>(c, 0));
        std::copy(c.f.begin(), c.f.begin() + 4, s.blendFactor);
        s.sampleMask = c.u[0];
        break;
    case GpuOp::SetDepthStencil:
        GpuHold(s.depthStencil, ContextAs<GpuDepthStencilState>(c, 0));
        s.stencilRef = c.u[0];
        break;
    case GpuOp::SetTargets: {
        // Slots past `count` are set to null, so each call replaces the full set of targets.
        for (std::uint32_t i = 0; i < kMaxRenderTargets; ++i)
            GpuHold(s.targets[i], i < c.count ? ContextAs<GpuTargetView>(c, i) : nullptr);
        GpuHold(s.depth, ContextAs<GpuDepthView>(c, c.count));
        const std::uint32_t uavStart = c.u[0], uavCount = c.u[1];
        for (std::uint32_t i = 0; i < kMaxUnorderedViews; ++i) {
            GpuUnorderedView* v = nullptr;
            // Objects are laid out as targets, depth view, unordered views. With count 2 and
            // uavStart 2, slot 2 reads objects[2 + 1 + 2 - 2], which is entry 3. Slots outside the
            // range are cleared.
            if (i >= uavStart && i < uavStart + uavCount) v = ContextAs<GpuUnorderedView>(c, c.count + 1 + i - uavStart);
            GpuHold(s.outputUnordered[i], v);
        }
        RecountOutputs();
        // Each object of this call is a target, depth or unordered view, which is what makes the
        // cast to GpuView valid.
        for (GpuObject* o : c.objects)
            if (o) UnbindInputs(static_cast<GpuView*>(o)->Resource());
        break;
    }
    case GpuOp::SetComputeUnorderedViews:
        for (std::uint32_t i = 0; i < c.count; ++i) {
            GpuUnorderedView* v = ContextAs<GpuUnorderedView>(c, i);
            GpuHold(s.computeUnordered[c.start + i], v);
            if (v) UnbindInputs(v->Resource());
        }
        RecountOutputs();
        break;
    case GpuOp::SetStreamOutTargets:
        for (std::uint32_t i = 0; i < kMaxStreamOutTargets; ++i) {
            GpuHold(s.streamOut[i], i < c.count ? ContextAs<GpuBuffer>(c, i) : nullptr);
            s.streamOutOffsets[i] = i < c.count ? c.u[i] : 0;
            if (s.streamOut[i]) UnbindInputs(s.streamOut[i]);
        }
        RecountOutputs();
        break;
    default: break;
    }
}

// Begin and End touch the query only on the immediate context; a deferred one just records them,
// and the flags move when ExecuteCommandList replays the record. Draws, copies and other work take
// the default case, where ApplyBindings has nothing to change for them.
void GpuContext::Apply(const GpuCall& call) {
    switch (call.op) {
    case GpuOp::ClearState: ResetToDefaults(); break;
    case GpuOp::Begin:
        if (!m_deferred) ContextAs<GpuQuery>(call, 0)->begun = true;
        break;
    case GpuOp::End:
        if (!m_deferred) {
            GpuQuery* q = ContextAs<GpuQuery>(call, 0);
            // GetData refuses a query until `ended` is set and `begun` is clear, so both change
            // here together.
            q->begun = false;
            q->ended = true;
        }
        break;
    default: ApplyBindings(call); break;
    }
    Execute(call);
}

// ---- binding ------------------------------------------------------------------------

void GpuContext::SetShader(ShaderStage stage, GpuShader* shader) {
    Entry entry(*this);
    GpuCall c{GpuOp::SetShader};
    c.stage = static_cast<int>(stage);
    c.objects = {shader};
    if (shader && shader->Stage() != stage) c.result = kGpuInvalidArg;
    Submit(c);
}

namespace {

// Builds the record for calls that set a range of slots. A refused range leaves `objects` empty,
// so the entries count only when `result` is kGpuOk. Null items in a valid range are kept and
// clear their slot.
template <class T>
GpuCall ContextRangeCall(GpuOp op, ShaderStage stage, std::uint32_t start, std::uint32_t count, T* const* items,
                         std::uint32_t capacity) {
    GpuCall c{op};
    c.stage = static_cast<int>(stage);
    c.start = start;
    c.count = count;
    // Summed in 64 bits: start 0xFFFFFFFF with count 1 would wrap to 0 in 32 and pass. A null
    // array is accepted when count is 0.
    if (static_cast<std::uint64_t>(start) + count > capacity || (count && !items)) {
        c.result = kGpuInvalidArg;
        return c;
    }
    for (std::uint32_t i = 0; i < count; ++i) c.objects.push_back(ContextObj(items[i]));
    return c;
}

} // namespace

void GpuContext::SetShaderViews(ShaderStage stage, std::uint32_t start, std::uint32_t count, GpuShaderView* const* views) {
    Entry entry(*this);
    GpuCall c = ContextRangeCall(GpuOp::SetShaderViews, stage, start, count, views, kMaxShaderViews);
    Submit(c);
}

void GpuContext::SetSamplers(ShaderStage stage, std::uint32_t start, std::uint32_t count,
                             GpuSamplerState* const* samplers) {
    Entry entry(*this);
    GpuCall c = ContextRangeCall(GpuOp::SetSamplers, stage, start, count, samplers, kMaxSamplers);
    Submit(c);
}

void GpuContext::SetConstantBuffers(ShaderStage stage, std::uint32_t start, std::uint32_t count,
                                    GpuBuffer* const* buffers) {
    Entry entry(*this);
    GpuCall c = ContextRangeCall(GpuOp::SetConstantBuffers, stage, start, count, buffers, kMaxConstantBuffers);
    // `result` is tested first, because a refused range may come with a null `buffers`. One buffer
    // without the flag refuses the whole call.
    for (std::uint32_t i = 0; c.result == kGpuOk && i < count; ++i)
        if (buffers[i] && !(buffers[i]->BindFlags() & kBindConstantBuffer)) c.result = kGpuInvalidArg;
    Submit(c);
}

void GpuContext::SetInputLayout(GpuInputLayout* layout) {
    Entry entry(*this);
    GpuCall c{GpuOp::SetInputLayout};
    c.objects = {layout};
    Submit(c);
}

void GpuContext::SetVertexBuffers(std::uint32_t start, std::uint32_t count, GpuBuffer* const* buffers,
                                  const std::uint32_t* strides, const std::uint32_t* offsets) {
    Entry entry(*this);
    GpuCall c = ContextRangeCall(GpuOp::SetVertexBuffers, ShaderStage::kVertex, start, count, buffers, kMaxVertexBuffers);
    // Vertex buffers belong to no stage; the one passed above only filled the helper's parameter,
    // so the record returns to the default -1.
    c.stage = -1;
    if (c.result == kGpuOk && count && (!strides || !offsets)) c.result = kGpuInvalidArg;
    for (std::uint32_t i = 0; c.result == kGpuOk && i < count; ++i)
        if (buffers[i] && !(buffers[i]->BindFlags() & kBindVertexBuffer)) c.result = kGpuInvalidArg;
    if (c.result == kGpuOk) {
        c.u.assign(strides, strides + count);
        c.u.insert(c.u.end(), offsets, offsets + count);
    }
    Submit(c);
}

void GpuContext::SetIndexBuffer(GpuBuffer* buffer, GpuFormat format, std::uint32_t offset) {
    Entry entry(*this);
    GpuCall c{GpuOp::SetIndexBuffer};
    c.objects = {buffer};
    c.u = {static_cast<std::uint32_t>(format), offset};
    // The format matters only with a buffer; a null one unbinds whatever the format says.
    if (buffer && (!(buffer->BindFlags() & kBindIndexBuffer) ||
                   (format != GpuFormat::R16Uint && format != GpuFormat::R32Uint)))
        c.result = kGpuInvalidArg;
    Submit(c);
}

void GpuContext::SetTopology(std::uint32_t topology) {
    Entry entry(*this);
    GpuCall c{GpuOp::SetTopology};
    c.u = {topology};
    const bool known = (topology >= kTopologyPointList && topology <= kTopologyTriangleStrip) ||
                       (topology >= 10 && topology <= 13) || // adjacency forms
                       (topology >= kTopologyPatchList1 && topology <= kTopologyPatchList32);
    if (!known) c.result = kGpuInvalidArg;
    Submit(c);
}

void GpuContext::SetRasterizerState(GpuRasterizerState* state) {
    Entry entry(*this);
    GpuCall c{GpuOp::SetRasterizer};
    c.objects = {state};
    Submit(c);
}

void GpuContext::SetViewports(std::uint32_t count, const GpuViewport* viewports) {
    Entry entry(*this);
    GpuCall c{GpuOp::SetViewports};
    c.count = count;
    if (count > kMaxViewports || (count && !viewports)) {
        c.result = kGpuInvalidArg;
    } else {
        for (std::uint32_t i = 0; i < count; ++i) {
            const GpuViewport& v = viewports[i];
            // Six floats per viewport, in the order ApplyBindings reads them back: the second
            // viewport's width is f[8]. Two viewports make 12 floats, more than the 8 a record
            // holds inline.
            c.f.insert(c.f.end(), {v.x, v.y, v.width, v.height, v.minDepth, v.maxDepth});
        }
    }
    Submit(c);
}

void GpuContext::SetScissorRects(std::uint32_t count, const GpuRect* rects) {
    Entry entry(*this);
    GpuCall c{GpuOp::SetScissors};
    c.count = count;
    if (count > kMaxViewports || (count && !rects)) {
        c.result = kGpuInvalidArg;
    } else {
        for (std::uint32_t i = 0; i < count; ++i) {
            const GpuRect& r = rects[i];
            c.u.insert(c.u.end(), {static_cast<std::uint32_t>(r.left), static_cast<std::uint32_t>(r.top),
                                   static_cast<std::uint32_t>(r.right), static_cast<std::uint32_t>(r.bottom)});
        }
    }
    Submit(c);
}

void GpuContext::SetBlendState(GpuBlendState* state, const float* factor, std::uint32_t sampleMask) {
    Entry entry(*this);
    GpuCall c{GpuOp::SetBlend};
    c.objects = {state};
    // Without a factor the blend factor returns to the default of GpuPipelineState; it does not
    // keep the one set before.
    if (factor)
        c.f.assign(factor, factor + 4);
    else
        c.f = {1, 1, 1, 1};
    c.u = {sampleMask};
    Submit(c);
}

void GpuContext::SetDepthStencilState(GpuDepthStencilState* state, std::uint32_t stencilRef) {
    Entry entry(*this);
    GpuCall c{GpuOp::SetDepthStencil};
    c.objects = {state};
    c.u = {stencilRef};
    Submit(c);
}

void GpuContext::SetRenderTargets(std::uint32_t count, GpuTargetView* const* targets, GpuDepthView* depth) {
    // With no unordered views named, the slots for output unordered views are cleared. There is no
    // Entry here because the called method makes its own, and two at once would be reported as
    // concurrent use.
    SetRenderTargetsAndUnorderedViews(count, targets, depth, count, 0, nullptr);
}

void GpuContext::SetRenderTargetsAndUnorderedViews(std::uint32_t count, GpuTargetView* const* targets,
                                                   GpuDepthView* depth, std::uint32_t uavStart,
                                                   std::uint32_t uavCount, GpuUnorderedView* const* views) {
    Entry entry(*this);
    GpuCall c{GpuOp::SetTargets};
    c.count = count;
    c.u = {uavStart, uavCount};
    // Unordered views share the slot numbering with the targets, so they must start at or after
    // `count`. A refused call is submitted at once, since its arrays may be null and must not be
    // read.
    if (count > kMaxRenderTargets || (count && !targets) || (uavCount && (!views || uavStart < count)) ||
        uavStart + uavCount > kMaxUnorderedViews) {
        c.result = kGpuInvalidArg;
        Submit(c);
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) c.objects.push_back(targets[i]);
    c.objects.push_back(depth);
    for (std::uint32_t i = 0; i < uavCount; ++i) c.objects.push_back(views[i]);
    // Every target must match the others (and the depth view) in size and samples.
    std::uint32_t w = 0, h = 0, samples = 0;
    // `<= count` takes in the depth view behind the targets; unordered views are left out.
    // `samples` at 0 means that no view has been seen yet, so the first non-null one sets the
    // measure: after a 1280x720 target with 4 samples, a 1280x720 depth view with 1 is refused.
    for (std::uint32_t i = 0; i <= count; ++i) {
        const GpuView* v = static_cast<const GpuView*>(c.objects[i]);
        if (!v) continue;
        const GpuSubresourceShape shape = v->Resource()->Shape(v->Desc().mostDetailedMip);
        if (samples == 0) {
            w = shape.width, h = shape.height, samples = v->Resource()->SampleCount();
        } else if (shape.width != w || shape.height != h || v->Resource()->SampleCount() != samples) {
            c.result = kGpuInvalidArg;
        }
    }
    Submit(c);
}

void GpuContext::SetComputeUnorderedViews(std::uint32_t start, std::uint32_t count, GpuUnorderedView* const* views) {
    Entry entry(*this);
    GpuCall c = ContextRangeCall(GpuOp::SetComputeUnorderedViews, ShaderStage::kCompute, start, count, views,
                                 kMaxUnorderedViews);
    Submit(c);
}

void GpuContext::SetStreamOutTargets(std::uint32_t count, GpuBuffer* const* buffers, const std::uint32_t* offsets) {
    Entry entry(*this);
    GpuCall c{GpuOp::SetStreamOutTargets};
    c.count = count;
    if (count > kMaxStreamOutTargets || (count && (!buffers || !offsets))) {
        c.result = kGpuInvalidArg;
    } else {
        for (std::uint32_t i = 0; i < count; ++i) {
            c.objects.push_back(buffers[i]);
            c.u.push_back(offsets[i]);
            if (buffers[i] && !(buffers[i]->BindFlags() & kBindStreamOutput)) c.result = kGpuInvalidArg;
        }
    }
    Submit(c);
}

// ---- work ---------------------------------------------------------------------------

void GpuContext::ClearTargetView(GpuTargetView* view, const float rgba[4]) {
    Entry entry(*this);
    GpuCall c{GpuOp::ClearTarget};
    c.objects = {view};
    c.f.assign(rgba, rgba + 4);
    if (!view) c.result = kGpuInvalidArg;
    Submit(c);
}

void GpuContext::ClearDepthView(GpuDepthView* view, std::uint32_t flags, float depth, std::uint8_t stencil) {
    Entry entry(*this);
    GpuCall c{GpuOp::ClearDepth};
    c.objects = {view};
    c.u = {flags, stencil};
    c.f = {depth};
    // The negated range test refuses NaN as well, which `depth < 0 || depth > 1` would let
    // through.
    if (!view || (flags & ~(kClearDepth | kClearStencil)) || !(depth >= 0.0f && depth <= 1.0f))
        c.result = kGpuInvalidArg;
    Submit(c);
}

void GpuContext::ClearUnorderedViewUint(GpuUnorderedView* view, const std::uint32_t values[4]) {
    Entry entry(*this);
    GpuCall c{GpuOp::ClearUnorderedUint};
    c.objects = {view};
    c.u.assign(values, values + 4);
    if (!view) c.result = kGpuInvalidArg;
    Submit(c);
}

void GpuContext::ClearUnorderedViewFloat(GpuUnorderedView* view, const float values[4]) {
    Entry entry(*this);
    GpuCall c{GpuOp::ClearUnorderedFloat};
    c.objects = {view};
    c.f.assign(values, values + 4);
    if (!view) c.result = kGpuInvalidArg;
    Submit(c);
}

namespace {

GpuCall ContextWords(GpuOp op, std::initializer_list<std::uint32_t> words) {
    GpuCall c{op};
    c.u.assign(words.begin(), words.end());
    return c;
}

// `argBytes` is the size of the argument block that starts at `offset`: in a 64-byte buffer a
// 20-byte block fits at 44 but not at 48, where it would end at 68. The null test must stay first,
// since the others read the buffer's description.
GpuCall ContextIndirect(GpuOp op, GpuBuffer* args, std::uint32_t offset, std::uint32_t argBytes) {
    GpuCall c{op};
    c.objects = {args};
    c.u = {offset};
    if (!args || !(args->Desc().miscFlags & kMiscDrawIndirectArgs) || offset % 4 != 0 ||
        static_cast<std::uint64_t>(offset) + argBytes > args->Desc().byteWidth)
        c.result = kGpuInvalidArg;
    return c;
}

} // namespace

void GpuContext::Draw(std::uint32_t vertexCount, std::uint32_t startVertex) {
    Entry entry(*this);
    GpuCall c = ContextWords(GpuOp::Draw, {vertexCount, startVertex});
    Submit(c);
}

void GpuContext::DrawIndexed(std::uint32_t indexCount, std::uint32_t startIndex, std::int32_t baseVertex) {
    Entry entry(*this);
    // A negative baseVertex keeps its bit pattern in the unsigned word, -1 as 0xFFFFFFFF, so a
    // reader has to cast it back to signed.
    GpuCall c = ContextWords(GpuOp::DrawIndexed, {indexCount, startIndex, static_cast<std::uint32_t>(baseVertex)});
    Submit(c);
}

void GpuContext::DrawInstanced(std::uint32_t vertexCount, std::uint32_t instanceCount, std::uint32_t startVertex,
                               std::uint32_t startInstance) {
    Entry entry(*this);
    GpuCall c = ContextWords(GpuOp::DrawInstanced, {vertexCount, instanceCount, startVertex, startInstance});
    Submit(c);
}

void GpuContext::DrawIndexedInstanced(std::uint32_t indexCount, std::uint32_t instanceCount, std::uint32_t startIndex,
                                      std::int32_t baseVertex, std::uint32_t startInstance) {
    Entry entry(*this);
    GpuCall c = ContextWords(GpuOp::DrawIndexedInstanced, {indexCount, instanceCount, startIndex,
                                                           static_cast<std::uint32_t>(baseVertex), startInstance});
    Submit(c);
}

void GpuContext::DrawInstancedIndirect(GpuBuffer* args, std::uint32_t offset) {
    Entry entry(*this);
    // 16 bytes are four 32-bit words, as many as DrawInstanced puts in its record; the indexed
    // form has five, hence 20.
    GpuCall c = ContextIndirect(GpuOp::DrawInstancedIndirect, args, offset, 16);
    Submit(c);
}

void GpuContext::DrawIndexedInstancedIndirect(GpuBuffer* args, std::uint32_t offset) {
    Entry entry(*this);
    GpuCall c = ContextIndirect(GpuOp::DrawIndexedInstancedIndirect, args, offset, 20);
    Submit(c);
}

void GpuContext::DrawAuto() {
    Entry entry(*this);
    GpuCall c{GpuOp::DrawAuto};
    Submit(c);
}

void GpuContext::Dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    Entry entry(*this);
    GpuCall c = ContextWords(GpuOp::Dispatch, {x, y, z});
    if (x > 65535 || y > 65535 || z > 65535) c.result = kGpuInvalidArg;
    Submit(c);
}

void GpuContext::DispatchIndirect(GpuBuffer* args, std::uint32_t offset) {
    Entry entry(*this);
    GpuCall c = ContextIndirect(GpuOp::DispatchIndirect, args, offset, 12);
    Submit(c);
}

void GpuContext::CopyResource(GpuResource* destination, GpuResource* source) {
    Entry entry(*this);
    GpuCall c{GpuOp::CopyResource};
    c.objects = {destination, source};
    // The null tests must stay in front, because the later terms dereference both pointers.
    if (!destination || !source || destination == source || destination->Usage() == kUsageImmutable ||
        destination->SampleCount() != source->SampleCount() || !ContextSameShape(*destination, *source))
        c.result = kGpuInvalidArg;
    Submit(c);
}

void GpuContext::CopySubresourceRegion(GpuResource* destination, std::uint32_t destinationSub, std::uint32_t x,
                                       std::uint32_t y, std::uint32_t z, GpuResource* source,
                                       std::uint32_t sourceSub, const GpuBox* box) {
    Entry entry(*this);
    GpuCall c{GpuOp::CopySubresourceRegion};
    c.objects = {destination, source};
    c.u = {destinationSub, x, y, z, sourceSub};
    c.hasBox = box != nullptr;
    if (box) c.box = *box;
    GpuBox resolved{};
    if (!ContextResolveCopy(destination, destinationSub, x, y, z, source, sourceSub, box, resolved)) {
        c.result = kGpuInvalidArg;
    } else {
        // From here the box is explicit and checked against both subresources, so neither the
        // backend nor a replay has to resolve a missing one.
        c.box = resolved;
        c.hasBox = true;
    }
    Submit(c);
}

void GpuContext::UpdateSubresource(GpuResource* destination, std::uint32_t sub, const GpuBox* box, const void* data,
                                   std::uint32_t rowPitch, std::uint32_t depthPitch) {
    Entry entry(*this);
    GpuCall c{GpuOp::UpdateSubresource};
    c.objects = {destination};
    c.u = {sub, rowPitch, depthPitch};
    c.hasBox = true;
    bool ok = destination && data && sub < destination->SubresourceCount() &&
              (destination->Usage() == kUsageDefault || destination->Usage() == kUsageStaging) &&
              destination->SampleCount() == 1 && !ContextIsDepthResource(*destination);
    if (ok) {
        const GpuSubresourceShape s = destination->Shape(sub);
        c.box = box ? *box : GpuBox{0, 0, 0, s.width, s.height, s.depth};
        ok = c.box.left < c.box.right && c.box.top < c.box.bottom && c.box.front < c.box.back &&
             c.box.right <= s.width && c.box.bottom <= s.height && c.box.back <= s.depth;
        // Constant buffers are replaced whole.
        if (box && (destination->BindFlags() & kBindConstantBuffer)) ok = false;
        const GpuFormatInfo* info = GetFormatInfo(destination->Format());
        if (ok && info && info->blockCompressed)
            ok = ContextBlockAligned(c.box.left, s.width) && ContextBlockAligned(c.box.top, s.height) &&
                 ContextBlockAligned(c.box.right, s.width) && ContextBlockAligned(c.box.bottom, s.height);
        if (ok) {
            const GpuFormat f = destination->Format();
            const std::uint32_t rowBytes = destination->Kind() == GpuResourceKind::Buffer
                                               ? c.box.right - c.box.left
                                               : FormatRowBytes(f, c.box.right - c.box.left);
            const std::uint32_t rows = destination->Kind() == GpuResourceKind::Buffer
                                           ? 1
                                           : FormatRowCount(f, c.box.bottom - c.box.top);
            const std::uint32_t slices = c.box.back - c.box.front;
            // A pitch is checked only where it is used: with one row or one slice its factor in
            // the size below is 0, so the caller may pass 0.
            if (rows > 1 && rowPitch < rowBytes) ok = false;
            if (slices > 1 && depthPitch < rowPitch * rows) ok = false;
            // The last row counts its own bytes and not a full pitch, so the caller need not pad
            // it: one slice of 4 rows, 100 bytes each at a pitch of 256, gives 3 * 256 + 100 =
            // 868.
            const std::uint64_t size = static_cast<std::uint64_t>(slices - 1) * depthPitch +
                                       static_cast<std::uint64_t>(rows - 1) * rowPitch + rowBytes;
            c.byteSize = static_cast<std::uint32_t>(size);
            c.bytes = static_cast<const std::uint8_t*>(data);
        }
    }
    if (!ok) c.result = kGpuInvalidArg;
    // Submit does not fit here: the deferred copy has to happen between the trace and Apply, and a
    // refused update must not take list memory.
    TraceOnly(c);
    if (!ok) return;
    if (m_deferred) c.bytes = m_list->Store(data, c.byteSize); // the caller's bytes go away after the call
    Apply(c);
}

void GpuContext::ResolveSubresource(GpuResource* destination, std::uint32_t destinationSub, GpuResource* source,
                                    std::uint32_t sourceSub, GpuFormat format) {
    Entry entry(*this);
    GpuCall c{GpuOp::ResolveSubresource};
    c.objects = {destination, source};
    c.u = {destinationSub, sourceSub, static_cast<std::uint32_t>(format)};
    bool ok = destination && source && destination->Kind() == GpuResourceKind::Texture2D &&
              source->Kind() == GpuResourceKind::Texture2D && source->SampleCount() > 1 &&
              destination->SampleCount() == 1 && destinationSub < destination->SubresourceCount() &&
              sourceSub < source->SubresourceCount() && CanViewAs(source->Format(), format) &&
              CanViewAs(destination->Format(), format) && destination->Usage() == kUsageDefault;
    if (ok) {
        const GpuSubresourceShape d = destination->Shape(destinationSub), s = source->Shape(sourceSub);
        ok = d.width == s.width && d.height == s.height;
    }
    if (!ok) c.result = kGpuInvalidArg;
    Submit(c);
}

void GpuContext::GenerateMips(GpuShaderView* view) {
    Entry entry(*this);
    GpuCall c{GpuOp::GenerateMips};
    c.objects = {view};
    // Buffers are turned away first, since a resource that is not a Texture2D is cast to
    // GpuTexture3D below.
    if (!view || view->Resource()->Kind() == GpuResourceKind::Buffer) {
        c.result = kGpuInvalidArg;
    } else {
        const GpuResource* r = view->Resource();
        const std::uint32_t misc = r->Kind() == GpuResourceKind::Texture2D
                                       ? static_cast<const GpuTexture2D*>(r)->Desc().miscFlags
                                       : static_cast<const GpuTexture3D*>(r)->Desc().miscFlags;
        if (!(misc & kMiscGenerateMips)) c.result = kGpuInvalidArg;
    }
    Submit(c);
}

// ---- maps ---------------------------------------------------------------------------

GpuResult GpuContext::Map(GpuResource* resource, std::uint32_t sub, GpuMap type, std::uint32_t flags,
                          GpuMapped* out) {
    Entry entry(*this);
    // Cleared up front, so that a refused map hands back an empty GpuMapped and no stale pointer.
    if (out) *out = GpuMapped{};
    GpuCall c{GpuOp::Map};
    c.objects = {resource};
    c.u = {sub, static_cast<std::uint32_t>(type), flags};
    if (!resource || !out || sub >= resource->SubresourceCount()) {
        c.result = kGpuInvalidArg;
        TraceOnly(c);
        return c.result;
    }
    const std::uint32_t usage = resource->Usage();
    const std::uint32_t cpu = resource->CpuAccess();
    const bool isBuffer = resource->Kind() == GpuResourceKind::Buffer;
    // A deferred map does not ask the backend for memory: it hands out a block of the list, and
    // the matching Unmap records an update that carries the bytes.
    if (m_deferred) {
        if (usage != kUsageDynamic || (type != GpuMap::WriteDiscard && type != GpuMap::WriteNoOverwrite)) {
            c.result = kGpuInvalidArg;
        } else {
            // m_maps has at most one entry per resource and subresource and serves a single
            // recording, so finding one means that this list has already discarded the resource.
            GpuCommandList::DeferredMap* found = nullptr;
            for (auto& m : m_list->m_maps)
                if (m.resource == resource && m.subresource == sub) found = &m;
            const GpuSubresourceShape shape = resource->Shape(sub);
            const std::size_t size = static_cast<std::size_t>(shape.depthPitch) * shape.depth;
            // No-overwrite keeps the earlier contents, which the list has only if it discarded the
            // resource itself.
            if (type == GpuMap::WriteNoOverwrite && !found) {
                c.result = kGpuDeferredNeedsDiscard;
            } else {
                // A discard takes a fresh zeroed block even for a known resource, since updates
                // recorded earlier still point into the old one.
                if (type == GpuMap::WriteDiscard) {
                    std::uint8_t* memory = m_list->Store(nullptr, size);
                    if (found)
                        found->memory = memory;
                    else
                        m_list->m_maps.push_back({resource, sub, memory, false, false});
                    // The push_back can move the entries, so `found` is looked up again by its
                    // key.
                    found = &m_list->m_maps.back();
                    for (auto& m : m_list->m_maps)
                        if (m.resource == resource && m.subresource == sub) found = &m;
                } else if (found->sealed) {
                    // The earlier update keeps the bytes of its unmap; this one sees them too.
                    found->memory = m_list->Store(found->memory, size);
                }
                // Not sealed, as no recorded update points at this memory yet; the next Unmap
                // changes that.
                found->sealed = false;
                found->open = true;
                *out = GpuMapped{found->memory, shape.rowPitch, shape.depthPitch};
            }
        }
        TraceOnly(c);
        return c.result;
    }
    // Staging resources map for the access they were created with, dynamic ones only for writing,
    // and no-overwrite is limited to buffers.
    bool allowed = false;
    switch (type) {
    case GpuMap::Read: allowed = usage == kUsageStaging && (cpu & kCpuRead); break;
    case GpuMap::Write: allowed = usage == kUsageStaging && (cpu & kCpuWrite); break;
    case GpuMap::ReadWrite: allowed = usage == kUsageStaging && (cpu & kCpuRead) && (cpu & kCpuWrite); break;
    case GpuMap::WriteDiscard: allowed = usage == kUsageDynamic; break;
    case GpuMap::WriteNoOverwrite: allowed = usage == kUsageDynamic && isBuffer; break;
    }
    if (!allowed || (flags & ~kMapDoNotWait)) c.result = kGpuInvalidArg;
    // The backend answers before the trace, so that the record carries the final result.
    if (c.result == kGpuOk) c.result = m_backend.Map(*resource, sub, type, flags, out);
    TraceOnly(c);
    return c.result;
}

void GpuContext::Unmap(GpuResource* resource, std::uint32_t sub) {
    Entry entry(*this);
    GpuCall c{GpuOp::Unmap};
    c.objects = {resource};
    c.u = {sub};
    if (!resource || sub >= resource->SubresourceCount()) c.result = kGpuInvalidArg;
    if (!m_deferred) {
        TraceOnly(c);
        if (c.result == kGpuOk) m_backend.Unmap(*resource, sub);
        return;
    }
    GpuCommandList::DeferredMap* found = nullptr;
    // Only an open entry counts, so a second Unmap is refused. A bad index ends as kGpuInvalidCall
    // here too, since no entry is found for it.
    if (c.result == kGpuOk)
        for (auto& m : m_list->m_maps)
            if (m.resource == resource && m.subresource == sub && m.open) found = &m;
    if (!found) c.result = kGpuInvalidCall;
    TraceOnly(c);
    if (!found) return;
    found->open = false;
    // What the CPU wrote reaches the resource in order with the list's other work.
    const GpuSubresourceShape s = resource->Shape(sub);
    // Built by hand because UpdateSubresource refuses dynamic resources, the only kind a deferred
    // context maps. The trace shows just the Unmap; the update goes straight to Apply, which ends
    // in Append and so takes a reference to the resource.
    GpuCall update{GpuOp::UpdateSubresource};
    update.objects = {resource};
    update.u = {sub, s.rowPitch, s.depthPitch};
    update.hasBox = true;
    update.box = GpuBox{0, 0, 0, s.width, s.height, s.depth};
    update.byteSize = s.depthPitch * s.depth;
    // The update reads the mapped bytes where they are; a later no-overwrite map of
    // the resource copies them before writing (see Map).
    update.bytes = found->memory;
    // From here a recorded update points at these bytes. If the list writes A, unmaps, draws, maps
    // again without overwrite and adds B, the mark forces a copy, so the first draw still sees A
    // alone and the second sees both.
    found->sealed = true;
    Apply(update);
}

// ---- queries ------------------------------------------------------------------------

void GpuContext::Begin(GpuQuery* query) {
    Entry entry(*this);
    GpuCall c{GpuOp::Begin};
    c.objects = {query};
    // Event and timestamp queries have an end only.
    if (!query || query->Type() == GpuQueryType::Event || query->Type() == GpuQueryType::Timestamp)
        c.result = kGpuInvalidCall;
    Submit(c);
}

void GpuContext::End(GpuQuery* query) {
    Entry entry(*this);
    GpuCall c{GpuOp::End};
    c.objects = {query};
    if (!query) c.result = kGpuInvalidCall;
    // A bracketed query must have been begun on the immediate context (a deferred
    // context checks when its list runs).
    else if (!m_deferred && (query->Type() == GpuQueryType::TimestampDisjoint ||
                             query->Type() == GpuQueryType::Occlusion) && !query->begun)
        c.result = kGpuInvalidCall;
    Submit(c);
}

GpuResult GpuContext::GetData(GpuQuery* query, void* data, std::uint32_t size, std::uint32_t flags) {
    Entry entry(*this);
    GpuCall c{GpuOp::GetData};
    c.objects = {query};
    c.u = {size, flags};
    // Work on a deferred context has not run, so it has no answers to give. Size 0 asks only about
    // completion and accepts a null pointer; any other size must equal DataSize.
    if (m_deferred || !query || !query->ended || query->begun) c.result = kGpuInvalidCall;
    else if ((size != 0 && size != query->DataSize()) || (size && !data) || (flags & ~kGetDataDoNotFlush))
        c.result = kGpuInvalidArg;
    if (c.result == kGpuOk) c.result = m_backend.QueryData(*query, data, size, flags);
    TraceOnly(c);
    return c.result;
}

// Returns at once, with no error, for a null or unended query and on a deferred context.
void GpuContext::WaitQuery(GpuQuery* query) {
    if (query && query->ended && !m_deferred) m_backend.WaitQuery(*query);
}

// Asks again after each wait, because a backend's WaitQuery may return before the query is
// complete. A null query does not reach the loop: GetData answers kGpuInvalidCall for it, and a
// result other than kGpuFalse is returned as it is.
GpuResult GpuContext::WaitData(GpuQuery* query, void* data, std::uint32_t size) {
    GpuResult result = GetData(query, data, size, 0);
    while (result == kGpuFalse) {
        m_backend.WaitQuery(*query);
        result = GetData(query, data, size, 0);
    }
    return result;
}

void GpuContext::Flush() {
    Entry entry(*this);
    GpuCall c{GpuOp::Flush};
    TraceOnly(c);
    // A deferred context traces the flush but does not record it, so replaying its list does not
    // flush.
    if (!m_deferred) m_backend.Execute(c, m_state);
}

void GpuContext::ClearState() {
    Entry entry(*this);
    GpuCall c{GpuOp::ClearState};
    Submit(c);
}

// ---- command lists ------------------------------------------------------------------

GpuResult GpuContext::FinishCommandList(bool restoreState, GpuCommandList** out) {
    Entry entry(*this);
    if (out) *out = nullptr;
    GpuCall c{GpuOp::FinishCommandList};
    c.u = {restoreState ? 1u : 0u};
    if (!m_deferred || !out) {
        c.result = kGpuInvalidCall;
        TraceOnly(c);
        return c.result;
    }
    for (const auto& m : m_list->m_maps)
        if (m.open) c.result = kGpuInvalidCall; // a list cannot end with a resource still mapped
    if (c.result == kGpuOk && m_backend.FinishRefused()) c.result = kGpuFail;
    TraceOnly(c);
    // Made even when the finish is refused: the context needs a list to record into after this
    // call.
    GpuCommandList* next = new GpuCommandList(Device());
    // The next frame's list is about as long as this one: room made once, not regrown
    // call by call.
    next->m_calls.reserve(m_list->m_calls.size());
    // With restoreState the bindings carry over: m_state stays as it is, and the next list keeps a
    // counted copy from which its replay will start. Otherwise recording goes on from the
    // defaults.
    if (restoreState) {
        GpuCopyState(next->m_initial, m_state);
        next->m_hasInitial = true;
    } else {
        ResetToDefaults();
    }
    if (c.result == kGpuOk) {
        // The map entries serve only the recording. The context's reference to the list passes to
        // the caller here without an AddRef, so the caller has to release it.
        m_list->m_maps.clear();
        *out = m_list;
    } else {
        m_list->Release();
    }
    m_list = next;
    return c.result;
}

void GpuContext::ExecuteCommandList(GpuCommandList* list, bool restoreState) {
    Entry entry(*this);
    GpuCall c{GpuOp::ExecuteCommandList};
    c.objects = {list};
    c.u = {restoreState ? 1u : 0u};
    if (m_deferred || !list) c.result = kGpuInvalidCall;
    TraceOnly(c);
    if (GpuFailed(c.result)) return;
    list->AddRef(); // the list may lose its caller's reference to a release inside
    GpuBackend& backend = m_backend;
    GpuPipelineState saved;
    // A counted copy, so the bindings survive the resets below even if this context held their
    // last reference.
    if (restoreState) GpuCopyState(saved, m_state);
    // A list runs from the defaults (or the state its context kept), never from ours.
    ResetToDefaults();
    // These wholesale changes bypass Submit and Apply, so the backend is told of them through
    // ClearState and RestoreState records.
    backend.Execute(GpuCall{GpuOp::ClearState}, m_state);
    if (const GpuPipelineState* initial = list->Initial()) {
        GpuCopyState(m_state, *initial);
        // Must come before the first record is applied, since the conflict checks between inputs
        // and outputs read the masks and the output list.
        RecountBindings();
        backend.Execute(GpuCall{GpuOp::RestoreState}, m_state);
    }
    // Apply and not Submit: the deferred context already traced these calls when it recorded them.
    // Query flags and conflicts between inputs and outputs are settled here, against the immediate
    // context's state.
    for (const GpuCall& call : list->Calls()) Apply(call);
    if (restoreState) {
        GpuCopyState(m_state, saved);
        RecountBindings();
        // Leaving the scope would not release what `saved` counts, so it is emptied by hand.
        GpuResetState(saved);
        backend.Execute(GpuCall{GpuOp::RestoreState}, m_state);
    } else {
        // Without restoreState the context ends at the defaults, neither with the list's last
        // bindings nor with those it had before the call.
        ResetToDefaults();
        backend.Execute(GpuCall{GpuOp::ClearState}, m_state);
    }
    list->Release();
}

// ---- markers ------------------------------------------------------------------------

void GpuContext::BeginEvent(const char16_t* name) {
    Entry entry(*this);
    GpuCall c{GpuOp::BeginEvent};
    // The record copies the name, so the caller's buffer may go away. Null is replaced first,
    // since assigning a null pointer to a std::u16string is undefined.
    c.text = name ? name : u"";
    Submit(c);
}

void GpuContext::EndEvent() {
    Entry entry(*this);
    GpuCall c{GpuOp::EndEvent};
    Submit(c);
}

void GpuContext::SetMarker(const char16_t* name) {
    Entry entry(*this);
    GpuCall c{GpuOp::SetMarker};
    c.text = name ? name : u"";
    Submit(c);
}

} // namespace plat
