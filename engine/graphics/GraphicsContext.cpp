/*
 * Keeps the CPU-side picture of one device context: its render-target stack, its bindings and a
 * CPU copy of each constant slot. Initialize hands over the lock and the stack memory, then
 * CreateDeviceObjects adds the replay state and the time stamp queries, for which m_deviceContext
 * and m_allocator must already be set. Surfaces and bound objects are held as plain pointers
 * without a reference. ReleaseDeviceObjects undoes the device part and may run more than once, as
 * the destructor calls it again.
 */
#include "engine/graphics/GraphicsContext.h"

#include "engine/core/CriticalSection.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/GraphicsLog.h"
#include "engine/graphics/GraphicsTags.h"
#include "engine/graphics/ReplayState.h"
#include "engine/graphics/Surface.h"
#include "platform/Assert.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace fzgl {

// The sampler keys have no initialiser in the class, so they are filled here; all bits set means
// that no sampler is known, which zero would not say.
CDX11GraphicsContext::CDX11GraphicsContext() {
    for (auto& stage : m_samplerWords) {
        for (std::uint64_t& key : stage) key = ~0ull;
    }
    m_states.Reset();
}

// The device objects go first, while the allocator and the device context they came with are still
// in place. The render-target stack is not freed here, because its memory belongs to whoever
// passed it to Initialize.
CDX11GraphicsContext::~CDX11GraphicsContext() {
    CDX11GraphicsContext::ReleaseDeviceObjects();
    if (m_lock) {
        ReleaseRefLocked(m_lock);
        m_lock = nullptr;
    }
    if (m_deviceContext) {
        plat::GpuObject* context = m_deviceContext;
        m_deviceContext = nullptr;
        context->Release();
    }
}

void CDX11GraphicsContext::Destroy() {
    if (m_isImmediate) return;
    // Leaving the device's list comes before the destructor, so that a walk over the list cannot
    // reach a context already torn down.
    if (m_registered) {
        if (CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance()) device->UnregisterContext(this);
    }
    // Copied out because the member may not be read once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CDX11GraphicsContext();
    if (allocator) allocator->Free(this);
}

bool CDX11GraphicsContext::Initialize(const S_CONTEXT_INIT_PARAM& param, IMemoryAllocator* allocator,
                                      CDX11CriticalSection* lock, S_RENDER_TARGET_ENTRY* stackMemory) {
    m_allocator = allocator;
    // A null lock keeps the present one, and passing the same lock again takes no second
    // reference. The new lock is referenced before the old one is released.
    if (lock && lock != m_lock) {
        AddRefLocked(lock);
        if (m_lock) ReleaseRefLocked(m_lock);
        m_lock = lock;
    }
    m_rtEntries = stackMemory;
    // Without stack memory the capacity is 0, so PushRenderTargetSet refuses every set instead of
    // writing through a null pointer.
    m_rtCapacity = stackMemory ? param.renderTargetStackCapacity : 0;
    m_rtIndex = -1;
    m_initParam = param;
    return true;
}

// On failure the objects made so far stay in the members, where ReleaseDeviceObjects or the
// destructor finds and frees them.
bool CDX11GraphicsContext::CreateDeviceObjects(const S_CONTEXT_DEVICE_PARAM& param, CDX11GraphicsDevice* device,
                                               std::uint32_t frameSlots) {
    m_device = device;
    m_isImmediate = m_deviceContext && !m_deviceContext->IsDeferred();
    m_frameSlots = frameSlots;
    m_deviceParam = param;
    // Only a deferred context gets a replay state, and a later call keeps the one already made.
    if (m_deviceContext && m_deviceContext->IsDeferred() && !m_replayState) {
        void* block = m_allocator->AllocZeroed(sizeof(CReplayState), {kGraphicsObjectTag, 0, 0});
        if (!block) return false;
        m_replayState = new (block) CReplayState(*this);
        if (!m_replayState->Initialize()) return false;
    }
    if (param.timestampQueriesPerFrame != 0 && frameSlots != 0) {
        const std::uint64_t count = static_cast<std::uint64_t>(frameSlots) * param.timestampQueriesPerFrame;
        // One block: the queries, the results of one frame, the issued marks.
        const std::uint64_t results = param.timestampQueriesPerFrame * sizeof(std::uint64_t);
        // With 3 frame slots of 4 queries and 8-byte pointers this is 12 pointers (96 bytes), 4
        // results (32 bytes) and 12 marks, 140 bytes in all. The block is zeroed, so if a query
        // cannot be created the remaining entries are null and FreeTimestampQueries skips them.
        m_timestampQueries = static_cast<plat::GpuQuery**>(m_allocator->AllocZeroed(
            count * sizeof(plat::GpuQuery*) + results + count, {kGraphicsObjectTag, 0, 0}));
        if (!m_timestampQueries) return false;
        m_timestampResults = reinterpret_cast<std::uint64_t*>(m_timestampQueries + count);
        m_timestampWritten = reinterpret_cast<std::uint8_t*>(m_timestampResults + param.timestampQueriesPerFrame);
        m_timestampFrequency = 1;
        m_timestampsPerFrame = param.timestampQueriesPerFrame;
        for (std::uint32_t slot = 0; slot < frameSlots; ++slot) {
            for (std::uint32_t i = 0; i < param.timestampQueriesPerFrame; ++i) {
                // Queries lie slot after slot: with 4 per frame, query 1 of slot 2 is entry 9.
                plat::GpuQuery*& query = m_timestampQueries[slot * param.timestampQueriesPerFrame + i];
                if (plat::GpuFailed(device->m_gpu->CreateQuery(plat::GpuQueryType::Timestamp, &query))) return false;
                char name[48];
                std::snprintf(name, sizeof(name), "TimeStamp[%u][%u]", slot, i);
                query->SetDebugName(name);
            }
        }
    }
    return true;
}

// Relies on m_frameSlots and m_timestampsPerFrame still holding the values used at creation, as
// their product is the number of entries to release. One Free returns the results and marks too,
// since they share the block of the queries.
void CDX11GraphicsContext::FreeTimestampQueries() {
    if (!m_timestampQueries) return;
    const std::uint64_t count = static_cast<std::uint64_t>(m_frameSlots) * m_timestampsPerFrame;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (m_timestampQueries[i]) m_timestampQueries[i]->Release();
    }
    m_allocator->Free(m_timestampQueries);
    m_timestampQueries = nullptr;
    m_timestampResults = nullptr;
    m_timestampWritten = nullptr;
    m_timestampsPerFrame = 0;
}

void CDX11GraphicsContext::ReleaseDeviceObjects() {
    FreeTimestampQueries();
    if (m_replayState) {
        // Built by placement new in allocator memory, so the destructor is called by hand before
        // the block is freed.
        m_replayState->~CReplayState();
        m_allocator->Free(m_replayState);
        m_replayState = nullptr;
    }
    // This only clears the pointers and keys; the constant copies are owned by the context and are
    // freed in the loop below.
    ForgetBindings();
    for (int stage = 0; stage < kGfxStageCount; ++stage) {
        for (int slot = 0; slot < kGfxConstantSlots; ++slot) {
            if (m_constantShadows[stage][slot] && m_allocator) m_allocator->Free(m_constantShadows[stage][slot]);
            m_constantShadows[stage][slot] = nullptr;
            m_constantShadowSizes[stage][slot] = 0;
        }
    }
    m_deviceParam = {};
}

// Replaces the CPU copy of one constant slot by a zeroed block of newSize bytes, carrying over at
// most keepBytes of the old contents. The new block is obtained first, so when that fails the old
// copy and its size stay as they were.
bool CDX11GraphicsContext::ReserveStageScratch(std::uint32_t stage, std::uint32_t slot, std::uint32_t keepBytes,
                                               std::uint32_t newSize) {
    OVT_ASSERT(stage < kGfxStageCount && slot < kGfxConstantSlots);
    auto* block = static_cast<std::uint8_t*>(
        m_allocator->AllocAlignedZeroed(newSize, 16, {kGraphicsObjectTag, 0, 0}));
    if (!block) return false;
    std::uint8_t*& old = m_constantShadows[stage][slot];
    std::uint32_t& size = m_constantShadowSizes[stage][slot];
    if (old) {
        // Never more than either block holds.
        std::uint32_t keep = keepBytes < newSize ? keepBytes : newSize;
        // For keepBytes 256, a new size of 128 and an old size of 64, keep falls to 128 and then
        // to 64; the other 64 bytes stay zero.
        if (keep > size) keep = size;
        std::memcpy(block, old, keep);
        m_allocator->Free(old);
    }
    old = block;
    size = newSize;
    return true;
}

// The stored rectangle is {x, y, width, height} and the result starts with the size: {10, 20, 640,
// 480} comes back as width 640, height 480, x 10, y 20. With no set pushed the rectangle is all
// zero, while the depth range still comes from the render states.
void CDX11GraphicsContext::GetViewport(S_VIEWPORT* out) const {
    const S_RENDER_TARGET_ENTRY* entry = CurrentEntry();
    std::int32_t rect[4] = {};
    if (entry) std::memcpy(rect, entry->viewport, sizeof(rect));
    *out = {static_cast<std::uint32_t>(rect[2]), static_cast<std::uint32_t>(rect[3]), static_cast<std::uint32_t>(rect[0]),
            static_cast<std::uint32_t>(rect[1]), m_states.depthMin, m_states.depthMax};
}

CDX11Surface* CDX11GraphicsContext::GetRenderTarget(std::uint32_t index) const {
    const S_RENDER_TARGET_ENTRY* entry = CurrentEntry();
    if (!entry || index >= entry->count) return nullptr;
    return entry->colors[index];
}

S_RENDER_TARGET_ENTRY* CDX11GraphicsContext::PushRenderTargetSet(CDX11Surface* const* colors, std::uint32_t count,
                                                                 CDX11Surface* depth) {
    // With a capacity of 4 the last usable index is 3, so a push at index 3 is refused.
    if (count > 8 || m_rtIndex + 1 >= static_cast<std::int32_t>(m_rtCapacity)) return nullptr;
    // The first colour surface sets the size the others must match; a depth-only set takes it from
    // the depth surface, and a set with neither is refused.
    CDX11Surface* size = count ? colors[0] : depth;
    if (!size) return nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
        const CDX11Surface* c = colors[i];
        if (!c || c->m_width != size->m_width || c->m_height != size->m_height ||
            c->m_multisampleLevel != size->m_multisampleLevel) {
            return nullptr;
        }
    }
    if (depth && (depth->m_width != size->m_width || depth->m_height != size->m_height ||
                  depth->m_multisampleLevel != size->m_multisampleLevel)) {
        return nullptr;
    }
    // The index moves only after every check has passed, so a refused push leaves the stack
    // unchanged. The entry is cleared because popping leaves the old contents in place.
    S_RENDER_TARGET_ENTRY& entry = m_rtEntries[++m_rtIndex];
    std::memset(&entry, 0, sizeof(entry));
    entry.count = count;
    entry.depth = depth;
    for (std::uint32_t i = 0; i < count; ++i) entry.colors[i] = colors[i];
    entry.sizeSurface = size;
    const std::int32_t whole[4] = {0, 0, static_cast<std::int32_t>(size->m_width),
                                   static_cast<std::int32_t>(size->m_height)};
    std::memcpy(entry.ownViewport, whole, sizeof(whole));
    std::memcpy(entry.ownScissor, whole, sizeof(whole));
    // The immediate context's entries share the surface's stored rectangles.
    entry.viewport = m_isImmediate ? size->m_region : entry.ownViewport;
    // A change made through these pointers on the immediate context therefore lands in the surface
    // and is still there when that surface is pushed again. Other contexts start from the whole
    // surface at each push.
    entry.scissor = m_isImmediate ? size->m_bounds : entry.ownScissor;
    return &entry;
}

void CDX11GraphicsContext::PopRenderTargetSet() {
    if (m_rtIndex >= 0) --m_rtIndex;
}

// The top 4 bits of location pick the slot and the low 16 the byte offset: 0x20000040 is slot 2,
// offset 64, so 16 bytes need a copy of at least 80. A write that does not fit is dropped whole.
void CDX11GraphicsContext::WriteStageConstant(std::uint32_t stage, std::uint32_t location, const void* bytes,
                                              std::uint32_t size) {
    const std::uint32_t slot = location >> 28;
    const std::uint64_t offset = location & 0xFFFFu;
    // The range tests on stage and slot come first because the later ones index arrays with them;
    // four bits can name slots 14 and 15, which do not exist. The 64-bit offset keeps the sum from
    // wrapping.
    if (stage >= kGfxStageCount || slot >= kGfxConstantSlots || !m_constantShadows[stage][slot] ||
        offset + size > m_constantShadowSizes[stage][slot]) {
        OVT_GFX_LOG("graphics context: constant write past stage %u slot %u dropped\n", stage, slot);
        return;
    }
    std::memcpy(m_constantShadows[stage][slot] + offset, bytes, size);
    m_constantDirty[stage] |= 1u << slot;
}

void CDX11GraphicsContext::WriteStageConstantArray(std::uint32_t stage, std::uint32_t location, std::uint32_t first,
                                                   std::uint32_t count, const float* vectors) {
    const std::uint32_t slot = location >> 28;
    // Each vector takes 16 bytes: offset 32 with first 3 starts at byte 80, and 2 vectors then
    // need a copy of 112 bytes.
    const std::uint64_t offset = (location & 0xFFFFu) + 16ull * first;
    if (stage >= kGfxStageCount || slot >= kGfxConstantSlots || !m_constantShadows[stage][slot] ||
        offset + 16ull * count > m_constantShadowSizes[stage][slot]) {
        OVT_GFX_LOG("graphics context: constant write past stage %u slot %u dropped\n", stage, slot);
        return;
    }
    // A count of 0 copies nothing, so vectors may then be null, but the slot is still marked
    // dirty.
    if (count) std::memcpy(m_constantShadows[stage][slot] + offset, vectors, 16u * count);
    m_constantDirty[stage] |= 1u << slot;
}

// Releases nothing, since the cache holds no references. The constant copies keep their contents
// and sizes and lose only their dirty bits; the render states and the render-target stack are not
// touched.
void CDX11GraphicsContext::ForgetBindings() {
    std::memset(m_views, 0, sizeof(m_views));
    for (auto& stage : m_samplerWords) {
        for (std::uint64_t& key : stage) key = ~0ull;
    }
    std::memset(m_computeUavs, 0, sizeof(m_computeUavs));
    std::memset(m_pixelUavs, 0, sizeof(m_pixelUavs));
    m_pixelUavCount = 0;
    std::memset(m_constantBuffers, 0, sizeof(m_constantBuffers));
    std::memset(m_boundConstantSizes, 0, sizeof(m_boundConstantSizes));
    std::memset(m_constantDirty, 0, sizeof(m_constantDirty));
    std::memset(m_streamOut, 0, sizeof(m_streamOut));
    std::memset(m_streamOutOffsets, 0, sizeof(m_streamOutOffsets));
    m_indexStream = nullptr;
    m_vertexDeclaration = nullptr;
    m_vertexShader = nullptr;
    m_pixelShader = nullptr;
    m_hullShader = nullptr;
    m_domainShader = nullptr;
    m_geometryShader = nullptr;
    m_computeShader = nullptr;
    std::memset(m_vertexStreams, 0, sizeof(m_vertexStreams));
    std::memset(m_strides, 0, sizeof(m_strides));
    std::memset(m_offsets, 0, sizeof(m_offsets));
    m_topologyKind = kTopologyNoneKind;
}

} // namespace fzgl
