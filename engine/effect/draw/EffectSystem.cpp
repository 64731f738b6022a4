/*
 * Builds and tears down the state that one device's effects share, and passes the calls made on
 * effect objects and display lists through to it. Create acquires the shared pieces in steps, and
 * Destroy gives back whatever was acquired, so a creation that fails midway is undone by dropping
 * its one reference. Objects made or cloned here are wired to the system's camera and GPU shader
 * manager before the caller gets them. Display lists start their frame through a Begin call and
 * are then drawn with the system's own draw context.
 */
#include "engine/effect/draw/EffectSystem.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/draw/EffectDisplayList.h"
#include "engine/effect/element/BlockRegion.h"
#include "engine/effect/element/ParticleManagerTable.h"
#include "engine/effect/gpu/GpuParticleShaderManager.h"
#include "engine/effect/element/ProxyShape.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/NoiseBuffers.h"

#include <mutex>
#include <new>

namespace fzgl {

namespace {

// Guards the count below and, in Create and Destroy, the acquire and release of the particle
// manager table, so count and table change together.
std::mutex g_systemLock;
std::uint32_t g_liveSystems = 0;

} // namespace

// The count is a plain integer, so even reading it takes the lock. The answer is a snapshot:
// another thread may create or destroy a system right after it returns.
std::uint32_t CEffectSystem::LiveSystems() {
    const std::lock_guard<std::mutex> hold(g_systemLock);
    return g_liveSystems;
}

CEffectSystem* CEffectSystem::Create(CDX11GraphicsDevice* device, const S_EFFECT_SYSTEM_SETTINGS* settings,
                                     IMemoryAllocator* allocator) {
    // The returns up to the allocation check come before the count or any shared service is
    // touched, so they have nothing to undo.
    if (device == nullptr || settings == nullptr) return nullptr;
    allocator = EffectAllocatorOrSystem(allocator);
    if (allocator == nullptr) return nullptr;
    void* memory = allocator->AllocAlignedZeroed(sizeof(CEffectSystem), alignof(CEffectSystem),
                                                 S_ALLOC_INFO{kEffectAllocTag, 0, 0});
    if (memory == nullptr) return nullptr;
    auto* system = new (memory) CEffectSystem();
    {
        const std::lock_guard<std::mutex> hold(g_systemLock);
        // Counted before any step that can fail into Destroy, which lowers the count
        // unconditionally. Raising it later would let a failed creation take the count below its
        // true value.
        ++g_liveSystems;
        system->m_particleManagers = AcquireParticleManagerTable(allocator);
    }
    // The reference and the allocator must both be in place before the first failure exit:
    // ReleaseRefLocked drops this one reference, and Destroy frees the block through m_allocator.
    system->m_refCount = 1;
    system->m_allocator = allocator;
    // The lock's scope has ended by here on purpose. Destroy takes the same mutex, which is not
    // recursive, so releasing the system while still holding it would deadlock.
    if (system->m_particleManagers == nullptr || !system->m_drawContext.Init(device)) {
        ReleaseRefLocked(system);
        return nullptr;
    }
    if (settings->particleMemory != 0) {
        // With particleMemory 0 the region pointer stays null, and that null is what the object
        // factories below pass on.
        system->m_particleBlocks = CreateLockedRegion(allocator, settings->particleMemory);
        if (system->m_particleBlocks == nullptr) {
            ReleaseRefLocked(system);
            return nullptr;
        }
    }
    AcquireEffectRandomContext();
    // Failures above this line leave the flag false, so Destroy does not release a random context
    // this system never acquired.
    system->m_holdsRandom = true;
    if (settings->gpuParticles != 0) {
        // The compute programs of the GPU elements and the noise lattices they read; an
        // effect system asked for GPU particles it cannot run is not made.
        system->m_gpuParticles = true;
        system->m_holdsNoise = AcquireNoiseBuffers(device);
        system->m_gpuShaderManager = CDX11GPUParticleShaderManager::Create(device, allocator);
        if (system->m_gpuShaderManager == nullptr) {
            ReleaseRefLocked(system);
            return nullptr;
        }
    }
    CCamera view;
    view.Set(Vector4{0, 0, 0, 1}, Vector4{0, 0, 1, 1}, Vector4{0, 1, 0, 0}, 0.0f, 0.7853982f, 1.0f, 10.0f, 1.0f, 1);
    view.Update(true, true);
    // Copies just the S_CAMERA part of the local camera; anything CCamera adds of its own in
    // m_camera is left as constructed.
    static_cast<S_CAMERA&>(system->m_camera) = view;
    return system;
}

// Containers receive the address of m_camera, not a copy, so a later SetEffectCamera needs no
// second pass over the objects. The address is valid only as long as this system lives.
void CEffectSystem::SetUpObject(CEffectObject* object) {
    for (std::uint32_t c = 0; c < object->GetContainerCount(); ++c) {
        CEffectContainer& container = object->Container(c);
        container.SetUserSlot(1, &m_camera);
        container.SetGpuParticleShaderManager(m_gpuShaderManager);
    }
}

// Shared tail of the two creation paths. When creation failed, the null goes straight back and the
// resource is not touched.
CEffectObject* CEffectSystem::SetUpMadeObject(CEffectObject* object, CResource* resource) {
    if (object == nullptr) return nullptr;
    SetUpObject(object);
    object->SetSharedResource(resource);
    return object;
}

CEffectObject* CEffectSystem::CreateEffectObject(const CEffectData* data, CResource* resource,
                                                 IMemoryAllocator* allocator) {
    if (data == nullptr) return nullptr;
    return SetUpMadeObject(CEffectObject::CreateFromData(data, allocator ? allocator : m_allocator, m_particleBlocks),
                           resource);
}

CEffectObject* CEffectSystem::CreateEffectObjectFromStream(IInputStream* stream, CResource* resource,
                                                           IMemoryAllocator* allocator) {
    if (stream == nullptr) return nullptr;
    return SetUpMadeObject(
        CEffectObject::CreateFromStream(stream, allocator ? allocator : m_allocator, m_particleBlocks), resource);
}

// Setting up again points the clone at this system's camera and shader manager, whichever system
// made the source. The resource is not set here, unlike on the creation paths.
CEffectObject* CEffectSystem::CloneEffectObject(const CEffectObject& source, IMemoryAllocator* allocator) {
    CEffectObject* object = CEffectObject::Clone(source, allocator ? allocator : m_allocator, m_particleBlocks);
    if (object != nullptr) SetUpObject(object);
    return object;
}

CDX11EffectDisplayList* CEffectSystem::CreateDisplayList(std::uint32_t bucketCount, std::uint32_t entryCapacity,
                                                         std::uint32_t frameCount, IMemoryAllocator* allocator,
                                                         std::uint32_t vertexCapacity,
                                                         const std::uint32_t* gpuListCapacity) {
    // Widened to 64 bits before multiplying, so an oversized request is refused instead of
    // wrapping. 3000 entries give 12000 vertices; 0x40000000 entries give 0x100000000, which is
    // past the limit and answers null, where 32-bit arithmetic would have given 0.
    const std::uint64_t vertices = vertexCapacity != 0 ? vertexCapacity : std::uint64_t{entryCapacity} * 4u;
    if (vertices > 0xFFFFFFFFu) return nullptr;
    return CDX11EffectDisplayList::Create(m_drawContext.Device(), bucketCount, entryCapacity,
                                          static_cast<std::uint32_t>(vertices), frameCount,
                                          allocator ? allocator : m_allocator, gpuListCapacity);
}

CDX11EffectDisplayList* CEffectSystem::BeginDisplayListFrame(std::uint32_t endCount, CDX11EffectDisplayList* list,
                                                             const S_CAMERA* view, const std::uint8_t* extra96,
                                                             const Vector4* lightVector) {
    if (list == nullptr || view == nullptr) return nullptr;
    return list->BeginFrame(endCount, view, extra96, lightVector) ? list : nullptr;
}

bool CEffectSystem::BeginDisplayListFrameAndKeep(CDX11EffectDisplayList* list, const S_CAMERA* view,
                                                 const std::uint8_t* extra96, const Vector4* lightVector) {
    if (list == nullptr || view == nullptr || !list->BeginFrame(1, view, extra96, lightVector)) return false;
    // Keeping the same list again must not add a second reference, since only one is ever
    // released. Keeping A, A, then B adds one to A, nothing, then one to B and takes A's back. A
    // frame that fails to begin returns earlier and leaves the kept list as it was.
    if (list != m_currentDisplayList) {
        AddRefLocked(list);
        if (m_currentDisplayList != nullptr) ReleaseRefLocked(m_currentDisplayList);
        m_currentDisplayList = list;
    }
    return true;
}

void CEffectSystem::SetDepthBuffer(CDX11Texture* depth, CDX11Texture* normal, const S_CAMERA* camera,
                                   std::uint32_t depthFormat, const S_GPU_DEPTH_REGION* region,
                                   const S_GPU_DEPTH_VIEWPORT* viewport, bool depthIsViewport) {
    if (m_gpuShaderManager == nullptr) return;
    // The manager gets the address of this member, never the caller's. A null camera is passed on
    // as null and leaves the previous copy unchanged.
    if (camera != nullptr) m_depthCamera = *camera;
    m_gpuShaderManager->SetDepthBuffer(depth, normal, camera != nullptr ? &m_depthCamera : nullptr, depthFormat, region,
                                       viewport, depthIsViewport);
}

std::uint32_t CEffectSystem::RecordGpuLightOutputA(CDX11EffectDisplayList* list, CDX11Buffer* r0, CDX11Buffer* r1,
                                                   CDX11Buffer* r2, const void* request, std::uint32_t base,
                                                   CDX11Buffer* r3, std::uint32_t end) {
    return list != nullptr ? list->RecordGpuLightOutputA(r0, r1, r2, request, base, r3, end) : 0;
}

std::uint32_t CEffectSystem::RecordGpuLightOutputB(CDX11EffectDisplayList* list, CDX11Buffer* r0, CDX11Buffer* r1,
                                                   CDX11Buffer* r2, const void* request, std::uint32_t base,
                                                   CDX11Buffer* r3, std::uint32_t end) {
    return list != nullptr ? list->RecordGpuLightOutputB(r0, r1, r2, request, base, r3, end) : 0;
}

std::uint32_t CEffectSystem::RecordGpuLightOutputAForShader(CDX11EffectDisplayList* /*list*/, CDX11Buffer* /*r0*/,
                                                            CDX11Buffer* /*r1*/, CDX11Buffer* /*r2*/,
                                                            std::uint32_t /*shaderKind*/, std::uint32_t /*attributeType*/,
                                                            std::uint8_t /*flag*/, std::uint32_t /*base*/,
                                                            CDX11Buffer* /*r3*/) {
    return 0;
}

std::uint32_t CEffectSystem::RecordGpuLightOutputBForShader(CDX11EffectDisplayList* /*list*/, CDX11Buffer* /*r0*/,
                                                            CDX11Buffer* /*r1*/, CDX11Buffer* /*r2*/,
                                                            std::uint32_t /*shaderKind*/, std::uint32_t /*attributeType*/,
                                                            std::uint8_t /*flag*/, std::uint32_t /*base*/,
                                                            CDX11Buffer* /*r3*/) {
    return 0;
}

// The two booleans choose the groups: the first the back group, the second the front. Both are
// true here, and the front and back forms below each clear one.
bool CEffectSystem::DrawDisplayList(CDX11EffectDisplayList* list, IEffectShader* shader, const void* lights,
                                    const void* object, const S_CAMERA* viewOverride) {
    return list != nullptr && list->Draw(&m_drawContext, shader, lights, object, viewOverride, true, true, 0);
}

bool CEffectSystem::DrawDisplayListFront(CDX11EffectDisplayList* list, IEffectShader* shader, const void* lights,
                                         const void* object, const S_CAMERA* viewOverride) {
    return list != nullptr && list->Draw(&m_drawContext, shader, lights, object, viewOverride, false, true, 0);
}

bool CEffectSystem::DrawDisplayListBack(CDX11EffectDisplayList* list, IEffectShader* shader, const void* lights,
                                        const void* object, const S_CAMERA* viewOverride, std::uint32_t backOption) {
    return list != nullptr &&
           list->Draw(&m_drawContext, shader, lights, object, viewOverride, true, false, backOption);
}

void CEffectSystem::Destroy() {
    {
        const std::lock_guard<std::mutex> hold(g_systemLock);
        // With two systems alive, the first to go takes the count from 2 to 1 and leaves the proxy
        // service in place; the second reaches 0 and clears it. Holding the lock keeps a
        // concurrent Create from counting itself in between the two steps.
        if (--g_liveSystems == 0) SetParticleProxyService(nullptr);
        ReleaseParticleManagerTable(m_particleManagers);
        m_particleManagers = nullptr;
    }
    // From here on each piece is tested by pointer or flag, because Destroy also runs for a system
    // whose creation stopped partway.
    if (m_currentDisplayList != nullptr) ReleaseRefLocked(m_currentDisplayList);
    m_currentDisplayList = nullptr;
    if (m_particleBlocks != nullptr) ReleaseRegion(m_particleBlocks);
    m_particleBlocks = nullptr;
    if (m_holdsNoise) ReleaseNoiseBuffers();
    if (m_gpuShaderManager != nullptr) ReleaseRefLocked(m_gpuShaderManager);
    m_gpuShaderManager = nullptr;
    if (m_holdsRandom) ReleaseEffectRandomContext();
    m_drawContext.Teardown();
    // Copied to a local because the member's lifetime ends with the destructor call. The object
    // was placed in allocator memory, so it needs an explicit destructor and Free rather than
    // delete, and nothing may touch it afterwards.
    IMemoryAllocator* allocator = m_allocator;
    this->~CEffectSystem();
    allocator->Free(this);
}

} // namespace fzgl
