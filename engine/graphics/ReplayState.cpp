/*
 * Carries the context's mirrored state over to the device context. Setters elsewhere change the
 * mirror and raise dirty bits; PrepareDraw, run before a draw, resolves those bits into an input
 * layout, cached state objects and constant uploads. Constant writes land in per-stage shadow
 * memory first and reach a device buffer only when the stage is flushed. RestoreDeviceState sends
 * the mirror out again, while ResetBindingCaches drops it together with the references it holds.
 * Initialize has to succeed before lookups or 2D batching can work.
 */
#include "engine/graphics/ReplayState.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/graphics/ConstantBuffer.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/GraphicsLog.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/MirrorHold.h"
#include "engine/graphics/ReplayShaderInfo.h"
#include "engine/graphics/StateWords.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"
#include "platform/TextCodePage.h"
#include "platform/gpu/GpuContext.h"

#include <cstring>

namespace fzgl {

namespace {

// These values index m_caches and also select the branch in LookUp that unpacks the key, so the
// two must stay in step.
constexpr std::uint32_t kReplayCacheSampler = 0;
constexpr std::uint32_t kReplayCacheRasterizer = 1;
constexpr std::uint32_t kReplayCacheBlend = 2;
constexpr std::uint32_t kReplayCacheDepthStencil = 3;
// Clamp in U, V and W; linear magnification and minification.
constexpr std::uint64_t kReplayDefaultSamplerWord = 0x00110111ull;

} // namespace

// Only the reference is kept, and the destructor still works through it, so the context's device
// context and mirror must outlive this object.
CReplayState::CReplayState(CDX11GraphicsContext& context) : m_ctx(context) {}

CReplayState::~CReplayState() {
    LetGoOfBindings();
    LetGoOfSaved2D();
    for (CStateObjectCache& cache : m_caches) cache.Terminate();
    if (m_defaultSampler) m_defaultSampler->Release();
    // The buffers are reached through the streams, so unmapping has to come before the streams are
    // released below.
    if (m_batchVertices || m_batchIndices) {
        m_ctx.m_deviceContext->Unmap(m_batchVertexStream->m_buffer, 0);
        m_ctx.m_deviceContext->Unmap(m_batchIndexStream->m_buffer, 0);
    }
    // Entries may be null, for example when Initialize stopped early or the batch capacity was
    // zero.
    for (CResource* stream : {static_cast<CResource*>(m_batchVertexStream), static_cast<CResource*>(m_batchIndexStream),
                              static_cast<CResource*>(m_quadIndices), static_cast<CResource*>(m_fanIndices)}) {
        if (stream) ReleaseRefLocked(stream);
    }
}

// Prepares the four caches first, then the objects that need a device. Without a device it still
// returns true, but leaves no default sampler and no batch streams. After a false return, whatever
// was already made stays in the members for the destructor to release.
bool CReplayState::Initialize() {
    const S_CONTEXT_INIT_PARAM& limits = m_ctx.m_initParam;
    IMemoryAllocator* allocator = m_ctx.m_allocator;
    if (!m_caches[kReplayCacheSampler].Initialize(allocator, limits.samplerCacheLimit) ||
        !m_caches[kReplayCacheRasterizer].Initialize(allocator, limits.rasterizerCacheLimit) ||
        !m_caches[kReplayCacheBlend].Initialize(allocator, limits.blendCacheLimit) ||
        !m_caches[kReplayCacheDepthStencil].Initialize(allocator, limits.depthStencilCacheLimit)) {
        return false;
    }
    for (std::uint32_t& flag : m_ctx.m_stepFlags) flag = 1;
    CDX11GraphicsDevice* device = m_ctx.m_device;
    if (!device) return true;
    // This sampler is held outside the cache, so emptying the sampler cache cannot take it away,
    // and the destructor releases it separately.
    m_defaultSampler = device->CreateSamplerState(SamplerWordsFromPacked(kReplayDefaultSamplerWord));
    const std::uint32_t capacity = m_ctx.m_deviceParam.batch2DCapacity;
    if (capacity != 0) {
        // Each batch vertex takes 24 bytes, so a capacity of 1024 asks for 24576 bytes; widening
        // first keeps the product from overflowing 32 bits.
        m_batchVertexStream = device->CreateVertexStream(nullptr, std::uint64_t{capacity} * 24, 1);
        if (!m_batchVertexStream) return false;
        // Four vertices make one quad of six indices, and the division comes first so that only
        // whole quads count: capacity 1024 gives 1536 indices, capacity 6 gives 6, and a capacity
        // below 4 gives none and no index stream.
        const std::uint32_t indices = capacity / 4 * 6;
        if (indices != 0) {
            m_batchIndexStream = device->CreateIndexStream(nullptr, std::uint64_t{indices} * 2, 1, 1);
            if (!m_batchIndexStream) return false;
        }
        // The capacities are stored only once the streams exist, so a failed creation never
        // advertises room that has no buffer.
        m_batchCapacity = capacity;
        m_batchIndexCapacity = indices;
    }
    m_batchKind = 4;
    return true;
}

// Returns an untyped pointer because the stages have unrelated classes; the stage number has to
// travel with it so that the reader can cast it back. Any stage above 4 yields the compute shader.
const void* CReplayState::BoundShader(std::uint32_t stage) const {
    switch (stage) {
    case 0: return m_ctx.m_vertexShader;
    case 1: return m_ctx.m_hullShader;
    case 2: return m_ctx.m_domainShader;
    case 3: return m_ctx.m_geometryShader;
    case 4: return m_ctx.m_pixelShader;
    default: return m_ctx.m_computeShader;
    }
}

const S_REPLAY_SHADER_INFO* CReplayState::Info(std::uint32_t stage) const {
    // The record is refilled on each call and lives in m_stageInfo, so a second call for the same
    // stage overwrites what an earlier pointer shows. The stage is not range checked here. The
    // result is null when nothing is bound or the source cannot read the shader.
    return ReplayShaderInfo(BoundShader(stage), stage, &m_stageInfo[stage]);
}

// --- state objects ---------------------------------------------------------------------

plat::GpuObject* CReplayState::LookUp(std::uint32_t kind, const S_STATE_KEY& key) {
    // Finds the object for the key or makes it from the words packed inside the key. Each branch
    // must unpack exactly what the matching Get method packed, otherwise two different states
    // could share one object.
    CStateObjectCache& cache = m_caches[kind];
    if (plat::GpuObject* found = cache.Find(key)) return found;
    CDX11GraphicsDevice* device = m_ctx.m_device;
    // With a limit of zero there is no place to keep a new object, so none is made and the caller
    // gets null.
    if (!device || cache.Limit() == 0) return nullptr;
    // Room is made by dropping the whole cache, not one entry, so states in regular use are
    // created again at their next lookup. A limit smaller than the number of states in a frame
    // makes this happen repeatedly.
    if (cache.Full()) cache.Empty();
    plat::GpuObject* made = nullptr;
    switch (kind) {
    case kReplayCacheSampler: made = device->CreateSamplerState(SamplerWordsFromPacked(key.head)); break;
    case kReplayCacheRasterizer: {
        S_RASTERIZER_WORDS words{static_cast<std::uint32_t>(key.head), 0.0f};
        const std::uint32_t slope = static_cast<std::uint32_t>(key.head >> 32);
        // The slope travels as raw float bits, so they are copied and not converted: 0x3F800000
        // becomes 1.0f, whereas a cast would give 1065353216.0f.
        std::memcpy(&words.slopeScaledBias, &slope, 4);
        made = device->CreateRasterizerState(words);
        break;
    }
    case kReplayCacheBlend: {
        const S_BLEND_WORDS words{static_cast<std::uint32_t>(key.head), static_cast<std::uint32_t>(key.head >> 32),
                                  key.targets};
        made = device->CreateBlendState(words);
        break;
    }
    default: {
        // The head holds 32 bits of depth and stencil state, then 16 bits for each stencil face,
        // in the order GetDepthStencilState packs them.
        const S_DEPTH_STENCIL_WORDS words{static_cast<std::uint32_t>(key.head),
                                          static_cast<std::uint16_t>(key.head >> 32),
                                          static_cast<std::uint16_t>(key.head >> 48)};
        made = device->CreateDepthStencilState(words);
        break;
    }
    }
    // A failure is not remembered, so the next lookup of the same key tries the creation again.
    if (!made) return nullptr;
    cache.Insert(key, made);
    return made;
}

plat::GpuObject* CReplayState::GetRasterizerState() {
    const S_RENDER_STATE_MIRROR& s = m_ctx.m_states;
    S_STATE_KEY key{};
    // The second word is widened before the shift, since shifting a 32-bit value by 32 is
    // undefined.
    key.head = s.rasterizerKey[0] | (std::uint64_t{s.rasterizerKey[1]} << 32);
    return LookUp(kReplayCacheRasterizer, key);
}

plat::GpuObject* CReplayState::GetBlendState() {
    const S_RENDER_STATE_MIRROR& s = m_ctx.m_states;
    S_STATE_KEY key{};
    key.head = s.blendMask | (std::uint64_t{s.blendHead} << 32);
    // Bit 30 of the blend head tells the key whether targets are set individually. The target
    // words are copied in either case.
    key.perTarget = (s.blendHead & 0x40000000u) != 0;
    std::memcpy(key.targets, s.blendTargets, sizeof(key.targets));
    return LookUp(kReplayCacheBlend, key);
}

plat::GpuObject* CReplayState::GetDepthStencilState() {
    const S_RENDER_STATE_MIRROR& s = m_ctx.m_states;
    S_STATE_KEY key{};
    // The stencil reference is left out of the key because it is passed at bind time, so draws
    // that differ only in it share one object.
    key.head = s.depthStencilKey | (std::uint64_t{s.stencilFaces[0]} << 32) | (std::uint64_t{s.stencilFaces[1]} << 48);
    return LookUp(kReplayCacheDepthStencil, key);
}

plat::GpuObject* CReplayState::GetSamplerState(std::uint64_t word) {
    S_STATE_KEY key{};
    key.head = word;
    return LookUp(kReplayCacheSampler, key);
}

// --- draw-time resolution ----------------------------------------------------------------

bool CReplayState::PrepareDraw(std::uint32_t kind) {
    // Brings the device context up to date for one draw. False means the topology or input layout
    // could not be settled; the layout bit then stays set, so a later draw tries again. Constants
    // are flushed last, so a rejected draw leaves their dirty bits untouched.
    plat::GpuContext* dc = m_ctx.m_deviceContext;
    // Kinds 5 to 7 are turned into lists before they get here; 9 is "none".
    if ((kind >= 5 && kind <= 7) || kind > 8) return false;
    if (kind != m_ctx.m_topologyKind) {
        std::uint32_t topology = 0;
        switch (kind) {
        case 0: topology = 1; break;
        case 1: topology = 2; break;
        case 2: topology = 3; break;
        case 3: topology = 4; break;
        case 4: topology = 5; break;
        // Patch topologies are numbered by control point count, so 3 control points give 35. The
        // count is m_controlPoints, which must be set before the draw.
        case 8: topology = 32 + m_controlPoints; break;
        default: return false;
        }
        dc->SetTopology(topology);
        m_ctx.m_topologyKind = kind;
    }
    S_RENDER_STATE_MIRROR& s = m_ctx.m_states;
    if (s.dirty != 0) {
        // The shader record is read only when the layout is dirty; vs is therefore null in the
        // common case, and both blocks below are skipped.
        const S_REPLAY_SHADER_INFO* vs = (s.dirty & kReplayDirtyInputLayout) ? Info(0) : nullptr;
        if (vs && vs->shader && vs->streamless && !m_ctx.m_vertexDeclaration) {
            // A shader fed by system values alone needs no layout. Clearing the bit here keeps the
            // next block from asking for one, which would have no declaration to build from.
            dc->SetInputLayout(nullptr);
            s.dirty &= ~kReplayDirtyInputLayout;
        }
        if (s.dirty & kReplayDirtyInputLayout) {
            if (!vs || !vs->layoutSet || !vs->shader) return false;
            // The layout is matched against the vertex shader's input signature, so its bytecode
            // is needed; the device shader's own copy serves when the record carries none.
            const void* bytes = vs->bytecode ? static_cast<const void*>(vs->bytecode) : vs->shader->Bytes();
            const std::size_t size = vs->bytecode ? vs->bytecodeSize : vs->shader->Size();
            plat::GpuInputLayout* layout =
                vs->layoutSet->GetInputLayout(m_ctx.m_vertexDeclaration, m_ctx.m_stepFlags, bytes, size);
            if (!layout) return false;
            dc->SetInputLayout(layout);
            s.dirty &= ~kReplayDirtyInputLayout;
        }
        if (s.dirty & kReplayDirtyRasterizer) {
            // A null from the lookup is bound as it is and the bit is still cleared, so the lookup
            // is not repeated until the state is marked dirty again. Blend and depth-stencil below
            // behave the same way.
            dc->SetRasterizerState(static_cast<plat::GpuRasterizerState*>(GetRasterizerState()));
            s.dirty &= ~kReplayDirtyRasterizer;
        }
        if (s.dirty & kReplayDirtyBlend) {
            dc->SetBlendState(static_cast<plat::GpuBlendState*>(GetBlendState()), nullptr, 0xFFFFFFFFu);
            s.dirty &= ~kReplayDirtyBlend;
        }
        if (s.dirty & kReplayDirtyDepthStencil) {
            dc->SetDepthStencilState(static_cast<plat::GpuDepthStencilState*>(GetDepthStencilState()), s.stencilRef);
            s.dirty &= ~kReplayDirtyDepthStencil;
        }
    }
    // Vertex first, then hull, domain, geometry and pixel; compute is flushed by its dispatch.
    for (const std::uint32_t stage : {0u, 1u, 2u, 3u, 4u}) {
        if (m_ctx.m_constantDirty[stage] == 0) continue;
        // With no readable shader on the stage the dirty bits stay set, so the shadow is uploaded
        // once a shader is bound there.
        if (const S_REPLAY_SHADER_INFO* info = Info(stage)) FlushStageConstants(stage, info);
    }
    return true;
}

// Uploads the shadows of the dirty slots that this shader declares, then binds those buffers. It
// walks the shader's own buffer list because the device buffers belong to the shader, while the
// shadow belongs to the stage and slot and survives a shader change.
void CReplayState::FlushStageConstants(std::uint32_t stage, const S_REPLAY_SHADER_INFO* shader) {
    plat::GpuContext* dc = m_ctx.m_deviceContext;
    const std::uint32_t dirty = m_ctx.m_constantDirty[stage];
    m_ctx.m_constantDirty[stage] = 0;
    if (!shader) return;
    for (std::uint32_t i = 0; i < shader->constantBufferCount; ++i) {
        const S_SHADER_CONSTANT_BUFFER& record = shader->constantBuffers[i];
        // The slot is range checked before the shift and before it indexes any array; the order of
        // these tests matters.
        if (record.slot >= kGfxConstantSlots || !(dirty & (1u << record.slot)) || !record.buffer) continue;
        const std::uint8_t* shadow = m_ctx.m_constantShadows[stage][record.slot];
        plat::GpuMapped mapped{};
        if (!plat::GpuFailed(dc->Map(record.buffer, 0, plat::GpuMap::WriteDiscard, 0, &mapped))) {
            const std::uint32_t have = m_ctx.m_constantShadowSizes[stage][record.slot];
            // Copies the smaller of the two sizes: a 256-byte buffer over a 192-byte shadow
            // receives 192 bytes, which avoids reading past the shadow.
            const std::uint32_t size = record.size < have ? record.size : have;
            if (shadow && size) std::memcpy(mapped.data, shadow, size);
            dc->Unmap(record.buffer, 0);
        }
        // Binding is skipped when the slot already names this buffer. The hold keeps the buffer
        // alive for as long as it is recorded, so an equal pointer really means the same buffer,
        // and RestoreDeviceState can bind it again.
        if (m_boundConstants[stage][record.slot] != record.buffer) {
            plat::GpuBuffer* buffer = record.buffer;
            dc->SetConstantBuffers(static_cast<plat::ShaderStage>(stage), record.slot, 1, &buffer);
            plat::GpuHold(m_boundConstants[stage][record.slot], buffer);
            // MarkGrownConstantBuffers compares later shaders against this size.
            m_ctx.m_boundConstantSizes[stage][record.slot] = record.size;
        }
    }
}

// Marks slots where the new shader's buffer is larger than the one last bound. If 64 bytes were
// bound and the new record says 256, bytes 64 to 255 have not reached the device through that
// binding, so the slot is uploaded again at the next flush. Equal or smaller buffers are not
// marked.
void CReplayState::MarkGrownConstantBuffers(std::uint32_t stage, const S_REPLAY_SHADER_INFO* shader) {
    if (!shader) return;
    for (std::uint32_t i = 0; i < shader->constantBufferCount; ++i) {
        const S_SHADER_CONSTANT_BUFFER& record = shader->constantBuffers[i];
        if (record.slot < kGfxConstantSlots && record.size > m_ctx.m_boundConstantSizes[stage][record.slot]) {
            m_ctx.m_constantDirty[stage] |= 1u << record.slot;
        }
    }
}

bool CReplayState::WriteConstant(std::uint32_t stage, std::uint32_t location, const void* bytes,
                                 std::uint32_t size) {
    // The top four bits are the slot and the low sixteen the byte offset: 0x20000040 is slot 2,
    // byte 64. The offset is 64 bits wide so that adding the size cannot wrap past the limit
    // check.
    const std::uint32_t slot = location >> 28;
    const std::uint64_t offset = location & 0xFFFFu;
    // A shader without the constant is an ordinary case. Tested after the range check, it would
    // decode as slot 15, byte 65535, and could be counted as a dropped write.
    if (location == kNoConstantLocation) return false;
    if (stage >= kGfxStageCount || slot >= kGfxConstantSlots || !m_ctx.m_constantShadows[stage][slot] ||
        offset + size > m_ctx.m_constantShadowSizes[stage][slot]) {
        // Only the first drop is logged, so a bad command repeated every frame does not flood the
        // log. The array version shares this counter, and later drops from either are only
        // counted.
        if (m_counts.droppedConstantWrites++ == 0) {
            OVT_GFX_LOG("replay: constant write past stage %u slot %u dropped\n", stage, slot);
        }
        return false;
    }
    if (size) std::memcpy(m_ctx.m_constantShadows[stage][slot] + offset, bytes, size);
    // The write stops at the shadow; the bit is what makes the next flush of this stage carry it
    // to the device.
    m_ctx.m_constantDirty[stage] |= 1u << slot;
    return true;
}

bool CReplayState::ExecSetConstantArray(std::uint32_t stage, std::uint32_t location, std::uint32_t first,
                                      std::uint32_t count, std::uint32_t elementSize, const void* bytes) {
    const std::uint32_t slot = location >> 28;
    // Small elements each occupy a 16-byte register, as constant buffer arrays do, while the
    // recorded bytes are tightly packed.
    const std::uint64_t stride = elementSize < 16 ? 16 : elementSize;
    const std::uint64_t offset = (location & 0xFFFFu) + first * stride;
    // The last element counts without its padding. For location 0x10000020, first 2, count 3 and
    // size 12, the stride is 16, the offset 32 + 32 = 64 and the span 2 * 16 + 12 = 44, so the
    // shadow of slot 1 needs at least 108 bytes. A zero count must be caught first, or count - 1
    // would wrap.
    const std::uint64_t span = count == 0 ? 0 : (count - 1) * stride + elementSize;
    if (stage >= kGfxStageCount || slot >= kGfxConstantSlots || !m_ctx.m_constantShadows[stage][slot] ||
        offset + span > m_ctx.m_constantShadowSizes[stage][slot]) {
        if (m_counts.droppedConstantWrites++ == 0) {
            OVT_GFX_LOG("replay: constant array past stage %u slot %u dropped\n", stage, slot);
        }
        return false;
    }
    std::uint8_t* at = m_ctx.m_constantShadows[stage][slot] + offset;
    const auto* from = static_cast<const std::uint8_t*>(bytes);
    // From 16 bytes up the stride equals the element size, so source and destination have the same
    // layout and one copy is enough.
    if (elementSize >= 16) {
        std::memcpy(at, from, std::uint64_t{count} * elementSize);
    } else {
        // Source steps by the element size and destination by 16, which leaves the padding bytes
        // in the shadow as they were.
        for (std::uint32_t i = 0; i < count; ++i) std::memcpy(at + 16ull * i, from + std::uint64_t{i} * elementSize, elementSize);
    }
    m_ctx.m_constantDirty[stage] |= 1u << slot;
    return true;
}

// --- restore and reset -----------------------------------------------------------------

void CReplayState::RestoreDeviceState() {
    // Sends the mirrored bindings to the device context again, for use when the context no longer
    // matches the mirror. Bindings are sent without comparing, since the records of what is bound
    // cannot be relied on here. State objects, input layout and topology are only marked, and the
    // next PrepareDraw resolves them.
    plat::GpuContext* dc = m_ctx.m_deviceContext;
    for (std::uint32_t stage = 0; stage < kGfxStageCount; ++stage) {
        const auto st = static_cast<plat::ShaderStage>(stage);
        for (std::uint32_t slot = 0; slot < kGfxViewSlots; ++slot) {
            if (plat::GpuShaderView* view = m_ctx.m_views[stage][slot]) dc->SetShaderViews(st, slot, 1, &view);
        }
        plat::GpuSamplerState* samplers[kGfxTextureSlots];
        for (std::uint32_t slot = 0; slot < kGfxTextureSlots; ++slot) {
            const std::uint64_t word = m_ctx.m_samplerWords[stage][slot];
            // A word of all ones marks a slot with no recorded sampler, which gets the default
            // one. The whole range goes out in a single call, so each slot needs an entry.
            samplers[slot] = word == ~0ull ? m_defaultSampler
                                           : static_cast<plat::GpuSamplerState*>(GetSamplerState(word));
        }
        dc->SetSamplers(st, 0, kGfxTextureSlots, samplers);
    }
    for (std::uint32_t slot = 0; slot < 8; ++slot) {
        if (plat::GpuUnorderedView* view = m_ctx.m_computeUavs[slot]) dc->SetComputeUnorderedViews(slot, 1, &view);
    }
    for (std::uint32_t stage = 0; stage < kGfxStageCount; ++stage) {
        for (std::uint32_t slot = 0; slot < kGfxConstantSlots; ++slot) {
            plat::GpuBuffer* buffer = m_boundConstants[stage][slot];
            if (!buffer) continue;
            // The stage's dirty bits are cleared after this loop, so a pending shadow has to be
            // uploaded now. The buffer comes from the binding record, not from a shader, and the
            // copy is again cut to the smaller size.
            if (m_ctx.m_constantDirty[stage] & (1u << slot)) {
                plat::GpuMapped mapped{};
                if (!plat::GpuFailed(dc->Map(buffer, 0, plat::GpuMap::WriteDiscard, 0, &mapped))) {
                    std::uint32_t size = m_ctx.m_boundConstantSizes[stage][slot];
                    if (size > m_ctx.m_constantShadowSizes[stage][slot]) size = m_ctx.m_constantShadowSizes[stage][slot];
                    if (size) std::memcpy(mapped.data, m_ctx.m_constantShadows[stage][slot], size);
                    dc->Unmap(buffer, 0);
                }
            }
            dc->SetConstantBuffers(static_cast<plat::ShaderStage>(stage), slot, 1, &buffer);
        }
        m_ctx.m_constantDirty[stage] = 0;
    }
    // One set target is enough to send all four, null entries included, so that each target keeps
    // its slot number and offset.
    if (m_ctx.m_streamOut[0] || m_ctx.m_streamOut[1] || m_ctx.m_streamOut[2] || m_ctx.m_streamOut[3]) {
        dc->SetStreamOutTargets(4, m_ctx.m_streamOut, m_ctx.m_streamOutOffsets);
    }
    if (CDX11IndexStream* stream = m_ctx.m_indexStream) dc->SetIndexBuffer(stream->m_buffer, stream->m_format, 0);
    const S_REPLAY_SHADER_INFO* vs = Info(0);
    dc->SetShader(plat::ShaderStage::kVertex, vs ? vs->shader : nullptr);
    // The layout depends on the vertex shader and the declaration together, so it is left for the
    // next draw to resolve.
    m_ctx.m_states.dirty |= kReplayDirtyInputLayout;
    const S_REPLAY_SHADER_INFO* ps = Info(4);
    dc->SetShader(plat::ShaderStage::kPixel, ps ? ps->shader : nullptr);
    // While 2D drawing is active the mirrored hull, domain and geometry shaders are not put back
    // on the context.
    if (!m_ctx.m_in2D) {
        for (const std::uint32_t stage : {1u, 2u, 3u}) {
            const S_REPLAY_SHADER_INFO* info = Info(stage);
            dc->SetShader(static_cast<plat::ShaderStage>(stage), info ? info->shader : nullptr);
        }
    }
    const S_REPLAY_SHADER_INFO* cs = Info(5);
    dc->SetShader(plat::ShaderStage::kCompute, cs ? cs->shader : nullptr);
    for (std::uint32_t slot = 0; slot < kGfxStreamSlots; ++slot) {
        if (CDX11VertexStream* stream = m_ctx.m_vertexStreams[slot]) {
            plat::GpuBuffer* buffer = stream->m_buffer;
            dc->SetVertexBuffers(slot, 1, &buffer, &m_ctx.m_strides[slot], &m_ctx.m_offsets[slot]);
        }
    }
    // Forgetting the kind forces the next draw to send its topology, even if it matches the one
    // used before the restore.
    m_ctx.m_topologyKind = kTopologyNone;
    m_startVertex = m_startIndex = m_endVertex = m_endIndex = 0;
    if (m_ctx.HasRenderTargetSet()) {
        BindRenderTargets();
        ApplyViewportAndScissor();
    }
    m_ctx.m_states.dirty |= kReplayDirtyRasterizer | kReplayDirtyBlend | kReplayDirtyDepthStencil;
}

// Gives up every reference the mirror holds and leaves the slots null, so a second call has
// nothing left to release. The destructor and ResetBindingCaches both rely on it. Strides, offsets
// and sampler words are plain values and stay.
void CReplayState::LetGoOfBindings() {
    for (auto& stage : m_ctx.m_views) {
        for (plat::GpuShaderView*& view : stage) plat::GpuHold(view, static_cast<plat::GpuShaderView*>(nullptr));
    }
    for (plat::GpuUnorderedView*& view : m_ctx.m_computeUavs) {
        plat::GpuHold(view, static_cast<plat::GpuUnorderedView*>(nullptr));
    }
    for (plat::GpuUnorderedView*& view : m_ctx.m_pixelUavs) {
        plat::GpuHold(view, static_cast<plat::GpuUnorderedView*>(nullptr));
    }
    for (plat::GpuBuffer*& buffer : m_ctx.m_streamOut) plat::GpuHold(buffer, static_cast<plat::GpuBuffer*>(nullptr));
    for (auto& stage : m_boundConstants) {
        for (plat::GpuBuffer*& buffer : stage) plat::GpuHold(buffer, static_cast<plat::GpuBuffer*>(nullptr));
    }
    for (CDX11VertexStream*& stream : m_ctx.m_vertexStreams) MirrorHold(stream, static_cast<CDX11VertexStream*>(nullptr));
    MirrorHold(m_ctx.m_indexStream, static_cast<CDX11IndexStream*>(nullptr));
    MirrorHold(m_ctx.m_vertexDeclaration, static_cast<CDX11VertexDeclaration*>(nullptr));
    // Every slot is cleared before any shader can be destroyed.
    const void* shaders[kGfxStageCount];
    // The old pointers are saved because HoldShader needs to know what to release once the members
    // have been cleared.
    for (std::uint32_t stage = 0; stage < kGfxStageCount; ++stage) shaders[stage] = BoundShader(stage);
    const void* vertex2D = m_ctx.m_vertexShader2D;
    const void* pixel2D = m_ctx.m_customPixelShader2D;
    m_ctx.m_vertexShader = nullptr;
    m_ctx.m_hullShader = nullptr;
    m_ctx.m_domainShader = nullptr;
    m_ctx.m_geometryShader = nullptr;
    m_ctx.m_pixelShader = nullptr;
    m_ctx.m_computeShader = nullptr;
    m_ctx.m_vertexShader2D = nullptr;
    m_ctx.m_customPixelShader2D = nullptr;
    for (std::uint32_t stage = 0; stage < kGfxStageCount; ++stage) HoldShader(stage, nullptr, shaders[stage]);
    // The 2D shaders sit in slots of their own, so they are let go separately, under the vertex
    // and pixel stage numbers that tell HoldShader their kind.
    HoldShader(0, nullptr, vertex2D);
    HoldShader(4, nullptr, pixel2D);
}

void CReplayState::ResetBindingCaches() {
    // The mirror's references go before ForgetBindings clears the slots that name them.
    LetGoOfBindings();
    // ForgetBindings clears every stream's stride and offset; replay keeps them.
    std::uint32_t strides[kGfxStreamSlots], offsets[kGfxStreamSlots];
    std::memcpy(strides, m_ctx.m_strides, sizeof(strides));
    std::memcpy(offsets, m_ctx.m_offsets, sizeof(offsets));
    m_ctx.ForgetBindings();
    // Put back after the clear, so a later stream binding or restore still finds the recorded
    // values.
    std::memcpy(m_ctx.m_strides, strides, sizeof(strides));
    std::memcpy(m_ctx.m_offsets, offsets, sizeof(offsets));
    m_controlPoints = 0;
    m_startVertex = m_startIndex = m_endVertex = m_endIndex = 0;
}

// --- markers -----------------------------------------------------------------------------

bool CReplayState::ExecEnableMarkers(bool on) {
    // Asking for the current setting succeeds at once, without looking for the marker functions.
    if ((m_ctx.m_markersOn != 0) == on) return true;
    // The context's event interface stands in for the annotation interface; when the
    // context settings turn it off, markers need the marker functions, which may be
    // absent: the flag then stays off.
    if (on && m_ctx.m_deviceParam.noAnnotation) {
        // A context without its own device falls back to the global one. Turning markers off never
        // reaches this test, so it cannot fail.
        CDX11GraphicsDevice* device = m_ctx.m_device ? m_ctx.m_device : CDX11GraphicsDevice::GetInstance();
        if (!device || !device->GetPerfMarkerFunctions()) return false;
    }
    m_ctx.m_markersOn = on ? 1 : 0;
    return true;
}

void CReplayState::ExecBeginMarker(std::uint32_t color, const char* text) {
    (void)color;
    if (!m_ctx.m_markersOn) return;
    // Batched quads recorded before the marker must be drawn first, or they would appear inside
    // the event. With markers off the early return also spares the batch this flush.
    Flush2DBatch();
    // The recorded text is in the system code page; a text that does not convert or
    // fit opens a marker without a name.
    char16_t name[1024];
    // The name is cut to an empty string on failure because the array is uninitialised and may
    // hold a partial conversion.
    if (plat::MultiByteToUtf16(plat::GetProcessCodePage(), text, name, 1024) < 0) name[0] = u'\0';
    m_ctx.m_deviceContext->BeginEvent(name);
}

void CReplayState::ExecEndMarker() {
    if (!m_ctx.m_markersOn) return;
    // Quads still waiting in the batch belong to the open event, so they are drawn before it
    // closes.
    Flush2DBatch();
    m_ctx.m_deviceContext->EndEvent();
}

} // namespace fzgl
