/*
 * Creates and ends the one graphics device and gives it its further contexts, back buffer
 * surfaces, shader views and frame timers. The device is itself a context and the head of a list
 * linked through m_nextContext, which CreateContext extends and ResolveGpuFrameTimer walks, both
 * under m_contextLock. Create publishes the device in a global pointer that GetInstance reads, and
 * Shutdown clears it before destroying the object. A device must be ended through Shutdown,
 * because Destroy does nothing for the immediate context.
 */
#include "engine/graphics/GraphicsDevice.h"

#include "engine/core/CriticalSection.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/DebugHud.h"
#include "engine/graphics/GraphicsTags.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureBinding.h"
#include "engine/graphics/TextureFormats.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuResource.h"

#include <atomic>
#include <cassert>
#include <iterator>
#include <new>

namespace fzgl {

namespace {

// Stored with release and loaded with acquire, so a thread that sees the pointer also sees the
// fields written before it was stored.
std::atomic<CDX11GraphicsDevice*> g_graphicsDevice{nullptr};

// The object, then its render-target stack, in one block.
void* DeviceContextBlock(IMemoryAllocator* allocator, std::uint64_t objectSize, std::uint32_t stackCapacity,
                         S_RENDER_TARGET_ENTRY** stack) {
    // Rounds the object size up to 16 so that the stack starts aligned: 1000 becomes 1008. Freeing
    // the object later frees the stack with it.
    const std::uint64_t head = (objectSize + 15) & ~std::uint64_t{15};
    void* block = allocator->AllocAlignedZeroed(head + std::uint64_t{stackCapacity} * sizeof(S_RENDER_TARGET_ENTRY),
                                                16, {kGraphicsObjectTag, 0, 0});
    if (!block) return nullptr;
    *stack = reinterpret_cast<S_RENDER_TARGET_ENTRY*>(static_cast<std::uint8_t*>(block) + head);
    return block;
}

} // namespace

CDX11GraphicsDevice* CDX11GraphicsDevice::GetInstance() { return g_graphicsDevice.load(std::memory_order_acquire); }

CDX11GraphicsDevice* CDX11GraphicsDevice::Create(const S_GRAPHICS_DEVICE_DESC& setup) {
    // Answers null when a device already exists, when the GPU device, immediate context or
    // allocator is missing, or when there is no system to make the lock.
    if (GetInstance() || !setup.gpu || !setup.immediate || !setup.allocator || !GetSystem()) return nullptr;
    S_RENDER_TARGET_ENTRY* stack = nullptr;
    void* block = DeviceContextBlock(setup.allocator, sizeof(CDX11GraphicsDevice),
                                     setup.initParam.renderTargetStackCapacity, &stack);
    if (!block) return nullptr;
    auto* device = new (block) CDX11GraphicsDevice;
    device->m_refCount = 1;
    device->m_allocator = setup.allocator;
    device->m_resourceAllocator = setup.resourceAllocator;
    // The device holds its own references: this one is released by its destructor, the one on the
    // immediate context by the base class destructor.
    setup.gpu->AddRef();
    device->m_gpu = setup.gpu;
    setup.immediate->AddRef();
    device->m_deviceContext = setup.immediate;
    device->m_isImmediate = 1;
    device->m_settings.frameSlots = setup.frameSlots;
    device->m_settings.deviceParam = setup.deviceParam;
    device->m_defaultSettings = device->m_settings;
    CDX11CriticalSection* lock = GetSystem()->CreateCriticalSection();
    const bool initialised = lock && device->Initialize(setup.initParam, setup.allocator, lock, stack);
    // Initialize took a reference of its own, so the one from creation is given up here whether or
    // not it succeeded.
    if (lock) ReleaseRefLocked(lock);
    // Set before the device objects are made, so code running in CreateDeviceObjects can already
    // find the device through GetInstance. If a step fails, Shutdown sets the pointer back to
    // null.
    g_graphicsDevice.store(device, std::memory_order_release);
    if (!initialised || !device->CreateDeviceObjects(setup.deviceParam, device, setup.frameSlots)) {
        device->Shutdown();
        return nullptr;
    }
    return device;
}

// Records a call for Shutdown to make. The same function and argument pair is kept once and still
// answers true, while the same function with another argument is a separate entry. False means the
// table is full and nothing was recorded.
bool CDX11GraphicsDevice::AddShutdownRelease(void (*release)(void*), void* argument) {
    for (std::uint32_t i = 0; i < m_shutdownReleaseCount; ++i) {
        if (m_shutdownReleases[i].release == release && m_shutdownReleases[i].argument == argument) return true;
    }
    if (m_shutdownReleaseCount == std::size(m_shutdownReleases)) return false;
    m_shutdownReleases[m_shutdownReleaseCount++] = {release, argument};
    return true;
}

void CDX11GraphicsDevice::Shutdown() {
    while (m_shutdownReleaseCount) {
        // The last entry added runs first. It is copied and removed before the call, so a function
        // that registers another release during shutdown has that one run next.
        const S_SHUTDOWN_RELEASE entry = m_shutdownReleases[--m_shutdownReleaseCount];
        entry.release(entry.argument);
    }
    RestoreWindowProc();
    // Drops the device's counted hold on the HUD, which may end it.
    if (m_headUpDisplay) m_headUpDisplay->AttachDevice(nullptr);
    ReleaseResetObjects();
    // The swap chain goes before the destructor, which leaves nothing usable behind.
    ReleaseSwapChain();
    IMemoryAllocator* allocator = m_allocator;
    // The exchange clears the pointer only if it still names this device. From then on GetInstance
    // answers null, and a registered context destroyed later skips UnregisterContext. The local
    // copy is needed because a failed exchange overwrites its expected value.
    CDX11GraphicsDevice* expected = this;
    g_graphicsDevice.compare_exchange_strong(expected, nullptr);
    this->~CDX11GraphicsDevice();
    allocator->Free(this);
}

CDX11GraphicsDevice::~CDX11GraphicsDevice() {
    // Objects made from the GPU device are released while the reference to it is still held. The
    // base destructor runs afterwards and drops the lock and the immediate context.
    CDX11SynergisticGraphicsContext::ReleaseDeviceObjects();
    if (m_gpu) {
        m_gpu->Release();
        m_gpu = nullptr;
    }
    m_declarationLock.Delete();
    m_contextLock.Delete();
}

// Makes a deferred context with its own render-target stack and returns it with one reference for
// the caller, or null on failure. A context made with doNotRegister stays out of the list, so
// ResolveGpuFrameTimer neither advances its frame slot nor reads its time stamps.
CDX11GraphicsContext* CDX11GraphicsDevice::CreateContext(const S_CONTEXT_INIT_PARAM& init,
                                                        const S_CONTEXT_DEVICE_PARAM& param, bool doNotRegister) {
    plat::GpuContext* deferred = nullptr;
    if (plat::GpuFailed(m_gpu->CreateDeferredContext(&deferred))) return nullptr;
    S_RENDER_TARGET_ENTRY* stack = nullptr;
    void* block = DeviceContextBlock(m_allocator, sizeof(CDX11GraphicsContext), init.renderTargetStackCapacity, &stack);
    if (!block) {
        // The deferred context has no owner yet, so it is released by hand; once stored in the new
        // context, that context's destructor does it.
        deferred->Release();
        return nullptr;
    }
    auto* context = new (block) CDX11GraphicsContext;
    context->m_refCount = 1;
    context->m_deviceContext = deferred;
    // Needed before the loop below, as ReserveStageScratch allocates from it.
    context->m_allocator = m_allocator;
    // The sizes are given and the context linked in one step, so that no shader made
    // meanwhile grows a slot the new context has not heard of.
    plat::Lock lock(m_contextLock);
    bool ok = true;
    for (std::uint32_t stage = 0; ok && stage < kGfxStageCount; ++stage) {
        for (std::uint32_t slot = 0; ok && slot < kGfxConstantSlots; ++slot) {
            if (m_constantBufferSizes[stage][slot]) {
                // Nothing has to be kept, as the new context has no earlier copy. Slots whose
                // recorded size is 0 get no copy, and writes to them are dropped.
                ok = context->ReserveStageScratch(stage, slot, 0, m_constantBufferSizes[stage][slot]);
            }
        }
    }
    ok = ok && context->Initialize(init, m_allocator, nullptr, stack) &&
         context->CreateDeviceObjects(param, this, m_frameSlots);
    if (!ok) {
        // Releasing the only reference destroys the context with whatever it had gathered. It is
        // not registered yet, so Destroy does not go to the device's list while m_contextLock is
        // held here.
        ReleaseRefLocked(context);
        return nullptr;
    }
    if (!doNotRegister) {
        CDX11GraphicsContext* last = this;
        while (last->m_nextContext) last = last->m_nextContext;
        last->m_nextContext = context;
        context->m_registered = 1;
    }
    return context;
}

void CDX11GraphicsDevice::SetBackBufferSurfaces(CDX11Surface* color, CDX11Surface* depth) {
    // New surfaces are referenced before the old ones are released, so passing a surface that is
    // already set cannot drop its last reference. Null empties that place.
    if (color) AddRefLocked(color);
    if (depth) AddRefLocked(depth);
    if (m_backBuffer) ReleaseRefLocked(m_backBuffer);
    if (m_backBufferDepth) ReleaseRefLocked(m_backBufferDepth);
    m_backBuffer = color;
    m_backBufferDepth = depth;
}

// Keeps a reference to the texture as well as to its first surface. The colour surface is passed
// back unchanged, and its added and released references cancel out.
void CDX11GraphicsDevice::SetBackBufferDepthTexture(CDX11Texture* depth) {
    assert(depth == nullptr || depth->m_surfaces != nullptr);
    if (depth) AddRefLocked(depth);
    // The surface lives inside the texture: it is dropped before the texture it lives in.
    SetBackBufferSurfaces(m_backBuffer, depth ? depth->m_surfaces : nullptr);
    if (m_depthTexture) ReleaseRefLocked(m_depthTexture);
    m_depthTexture = depth;
}

// Only the pointer is stored, so the table must outlive its use by CreateAlternateView. A null
// table brings back the built-in formats.
void CDX11GraphicsDevice::SetViewFormatTable(const S_VIEW_FORMAT_PAIR* table, std::uint32_t count) {
    m_viewFormats = table;
    m_viewFormatCount = table ? count : 0;
}

// Makes a view of the texture's resource in the format of another kind; the caller owns the
// result. Null means no resource, a kind outside the table, no format for it, an unknown texture
// type or a failed creation.
plat::GpuShaderView* CDX11GraphicsDevice::CreateAlternateView(const S_TEXTURE_BINDING& texture,
                                                              std::uint32_t formatKind) {
    if (!texture.m_resource) return nullptr;
    // Without a table of its own the device views a kind as its textures are viewed.
    plat::GpuFormat format = plat::GpuFormat::Unknown;
    if (m_viewFormats) {
        if (formatKind >= m_viewFormatCount) return nullptr;
        format = texture.Variant() ? m_viewFormats[formatKind].srgb : m_viewFormats[formatKind].linear;
    } else {
        format = GetTextureFormat(formatKind).view[texture.Variant()];
    }
    if (format == plat::GpuFormat::Unknown) return nullptr;
    plat::GpuViewDesc desc{};
    desc.format = format;
    // Bits 7 to 9 hold the texture type: 0x180 shifted right by 7 is 3, a 2D array.
    const std::uint32_t type = (texture.m_packed >> 7) & 7u;
    switch (type) {
    case 0: desc.dimension = static_cast<std::uint32_t>(plat::GpuShaderViewDim::Texture2D); break;
    case 1: desc.dimension = static_cast<std::uint32_t>(plat::GpuShaderViewDim::TextureCube); break;
    case 2: desc.dimension = static_cast<std::uint32_t>(plat::GpuShaderViewDim::Texture3D); break;
    case 3: desc.dimension = static_cast<std::uint32_t>(plat::GpuShaderViewDim::Texture2DArray); break;
    case 4: desc.dimension = static_cast<std::uint32_t>(plat::GpuShaderViewDim::TextureCubeArray); break;
    default: return nullptr;
    }
    // A mip count of 0 stands for the whole chain.
    desc.mipLevels = texture.MipCount() ? texture.MipCount() : plat::kAllMips;
    desc.arraySize = texture.m_depth;
    plat::GpuShaderView* view = nullptr;
    if (plat::GpuFailed(m_gpu->CreateShaderView(texture.m_resource, &desc, &view))) return nullptr;
    return view;
}

void CDX11GraphicsDevice::ResolveGpuFrameTimer() {
    if (m_timerQueries && m_timerSets) {
        // Three queries form a set, so set 2 starts at entry 6. The set is ended only if its third
        // query was begun, and the second is ended before it so that it falls inside that span.
        plat::GpuQuery** set = m_timerQueries + m_timerCurrent * 3;
        if (set[2]->begun) {
            m_deviceContext->End(set[1]);
            m_deviceContext->End(set[2]);
        }
        // The set now reached was issued N - 1 frames ago.
        m_timerCurrent = (m_timerCurrent + 1) % m_timerSets;
        ReadOldestTimerSet();
    }
    // Leaving here also keeps the modulo below from dividing by zero.
    if (m_frameSlots == 0) return;
    const std::uint32_t slot = m_frameSlot;
    if (m_displayListUsed) {
        const std::uint32_t perFrame = m_deviceParam.displayListsPerFrame;
        std::uint32_t used = m_displayListUsed[slot];
        // Limits the reads to this slot's own row: with 8 lists per frame, slot 2 covers entries
        // 16 to 23 and a larger count would run into the next slot.
        if (used > perFrame) used = perFrame;
        for (std::uint32_t i = 0; i < used; ++i) {
            std::uint32_t data = 0;
            m_deviceContext->GetData(m_displayListQueries[slot * perFrame + i], &data, sizeof(data),
                                     plat::kGetDataDoNotFlush);
        }
        m_displayListUsed[slot] = 0;
    }
    // Every registered context's block now reached, issued N - 1 frames ago: the
    // device's is the slot its next frame records into (StartFrame moves there), the
    // other contexts advance their own ring index here.
    ReadContextTimestamps(*this, (slot + 1) % m_frameSlots);
    {
        plat::Lock lock(m_contextLock);
        for (CDX11GraphicsContext* c = m_nextContext; c; c = c->m_nextContext) {
            // A context without frame slots has no ring to advance, and the modulo would divide by
            // zero.
            if (c->m_frameSlots == 0) continue;
            // The index moves before the read, so the oldest block is read before the context
            // records into it again: with 3 slots, slot 2 is followed by slot 0.
            c->m_frameSlot = (c->m_frameSlot + 1) % c->m_frameSlots;
            ReadContextTimestamps(*c, c->m_frameSlot);
        }
    }
    m_gpuTimerSet = slot;
}

} // namespace fzgl
