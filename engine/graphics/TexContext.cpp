/*
 * Builds texture sets for files and keeps the device's list of masters. A context and its slot
 * array share one allocation, and so do a master, its records, dropped counts and free area. The
 * context's slots point into the master's records, so it holds a counted reference that keeps them
 * alive. The device list holds no reference: a master is linked at creation and unlinks itself in
 * Destroy, both under m_declarationLock.
 */
#include "engine/graphics/TexContext.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/GraphicsTags.h"
#include "engine/graphics/ObjectRelease.h"
#include "engine/graphics/Texture.h"

#include <new>

namespace fzgl {

namespace {

// Rounds up to a multiple of 16: 1 gives 16, 16 stays 16 and 17 gives 32.
constexpr std::uint64_t TexContextAlign(std::uint64_t n) { return (n + 15) & ~std::uint64_t{15}; }

// Records, dropped counts and the free area of a master of `count` records, in one
// block behind the master itself; null when the sizes cannot be represented.
CDX11TexContextMaster* TexContextNewMaster(IMemoryAllocator* allocator, std::uint32_t count,
                                           std::uint64_t freeBytes) {
    const std::uint64_t recordsAt = TexContextAlign(sizeof(CDX11TexContextMaster));
    const std::uint64_t droppedAt = TexContextAlign(recordsAt + sizeof(S_TEXTURE_BINDING) * std::uint64_t{count});
    const std::uint64_t freeAt = TexContextAlign(droppedAt + count);
    // With this cap and a 32-bit count, the total size cannot wrap 64 bits.
    if (freeBytes > (std::uint64_t{1} << 40)) return nullptr;
    auto* block = static_cast<std::uint8_t*>(
        allocator->AllocAlignedZeroed(freeAt + freeBytes, 16, {kGraphicsObjectTag, 0, 0}));
    if (!block) return nullptr;
    auto* master = new (block) CDX11TexContextMaster;
    master->m_refCount = 1;
    master->m_count = count;
    master->m_records = reinterpret_cast<S_TEXTURE_BINDING*>(block + recordsAt);
    // Zeroed memory is not a valid empty record: m_depth starts at 1 and m_altKind at
    // kNoFormatKind, so each one is constructed.
    for (std::uint32_t i = 0; i < count; ++i) new (&master->m_records[i]) S_TEXTURE_BINDING;
    master->m_droppedMips = block + droppedAt;
    master->m_freeArea = block + freeAt;
    master->m_freeBytes = freeBytes;
    return master;
}

} // namespace

CDX11TexContextMaster::~CDX11TexContextMaster() {
    for (std::uint32_t i = 0; i < m_count; ++i) ReleaseBindingRecord(m_records[i]);
}

void CDX11TexContextMaster::Destroy() {
    // Unlinking comes first, or a walk of the list could reach a master whose memory has been
    // given back.
    if (CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance()) device->ForgetTexContextMaster(this);
    ReturnObjectToDevice(this);
}

CDX11TexContext::~CDX11TexContext() {
    if (m_owner) ReleaseRefLocked(m_owner);
    m_owner = nullptr;
    // This pointer carries no reference of its own, so it is only cleared.
    m_master = nullptr;
}

void CDX11TexContext::Destroy() { ReturnObjectToDevice(this); }

void CDX11TexContext::BindSlotsToRecords(CDX11TexContextMaster& master) {
    // Slots past the master's records become null: 4 slots on 3 records leave slot 3 null.
    for (std::uint32_t i = 0; i < m_count; ++i) m_slots[i] = i < master.m_count ? &master.m_records[i] : nullptr;
}

void CDX11GraphicsDevice::ForgetTexContextMaster(CDX11TexContextMaster* master) {
    plat::Lock lock(m_declarationLock);
    // Walking the links instead of the masters lets the head be removed like any other element.
    for (CDX11TexContextMaster** link = &m_texMasters; *link; link = &(*link)->m_next) {
        if (*link == master) {
            *link = master->m_next;
            break;
        }
    }
    master->m_next = nullptr;
}

CDX11TexContext* CDX11GraphicsDevice::CreateTexContextForFile(std::uint32_t count, std::uint32_t masterCount,
                                                              std::uint64_t freeBytes) {
    const std::uint64_t slotsAt = TexContextAlign(sizeof(CDX11TexContext));
    auto* block = static_cast<std::uint8_t*>(m_allocator->AllocAlignedZeroed(
        slotsAt + sizeof(S_TEXTURE_BINDING*) * std::uint64_t{count}, 16, {kGraphicsObjectTag, 0, 0}));
    if (!block) return nullptr;
    auto* context = new (block) CDX11TexContext;
    context->m_refCount = 1;
    context->m_count = count;
    context->m_slots = reinterpret_cast<S_TEXTURE_BINDING**>(block + slotsAt);
    // The slots stay null from the zeroed block, and the context has no owner.
    if (masterCount == 0) return context;
    CDX11TexContextMaster* master = TexContextNewMaster(m_allocator, masterCount, freeBytes);
    if (!master) {
        // m_owner is still null here, so destroying the context releases no master.
        ReleaseRefLocked(context);
        return nullptr;
    }
    {
        plat::Lock lock(m_declarationLock);
        master->m_next = m_texMasters;
        m_texMasters = master;
    }
    // The master's initial reference passes to the context, so no further one is added.
    context->m_owner = master;
    context->m_master = master;
    context->BindSlotsToRecords(*master);
    return context;
}

std::uint32_t CountTexContextMasters() {
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    if (!device) return 0;
    plat::Lock lock(device->m_declarationLock);
    std::uint32_t n = 0;
    for (const CDX11TexContextMaster* m = device->m_texMasters; m; m = m->m_next) ++n;
    return n;
}

} // namespace fzgl
