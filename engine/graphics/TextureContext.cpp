/*
 * Builds masters and contexts, each in one zeroed block with its array placed behind the object,
 * and manages their lifetimes. A context's slots are bare pointers into a master's records, so the
 * counted reference in its owner field is what keeps them valid. For a file, the master is made
 * first, the context takes a reference to it, and the creator's reference is then dropped, so the
 * master goes with its last holder. The device links its masters in a list guarded by the
 * declaration lock, and a master must leave that list before its memory is returned.
 */
#include "engine/graphics/TextureContext.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/GraphicsTags.h"
#include "engine/graphics/ObjectRelease.h"
#include "engine/graphics/Texture.h"

#include <new>

namespace fzgl {

namespace {

constexpr std::uint64_t TexContextAlign(std::uint64_t n) { return (n + 15) & ~std::uint64_t{15}; }

} // namespace

// The records lie in the master's own block, so only what they refer to is released here, and
// their memory goes back with the master.
CDX11TexContextMaster::~CDX11TexContextMaster() {
    for (std::uint32_t i = 0; m_records && i < m_count; ++i) ReleaseBindingRecord(m_records[i]);
}

void CDX11TexContextMaster::Destroy() {
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    // Unlinking comes before the block is returned, since the list would otherwise keep a link
    // into freed memory. Without a device there is no list to leave.
    if (device && !device->ForgetTexContextMaster(this)) return;
    ReturnObjectToDevice(this);
}

CDX11TexContext::~CDX11TexContext() {
    // The slots point into the owner's records and must not be followed once this reference is
    // gone.
    if (m_owner) ReleaseRefLocked(m_owner);
    m_owner = nullptr;
}

void CDX11TexContext::Destroy() { ReturnObjectToDevice(this); }

void CDX11TexContext::BindSlotsToRecords(S_TEXTURE_BINDING* records, std::uint32_t recordCount) {
    // Stops at the shorter of the two arrays. With 4 slots and 2 records, slots 0 and 1 are set
    // and the others keep the null of the zeroed block.
    for (std::uint32_t i = 0; i < m_count && i < recordCount; ++i) m_slots[i] = &records[i];
}

void CopyBindingRecord(const S_TEXTURE_BINDING& source, S_TEXTURE_BINDING& destination) { destination = source; }

bool MoveBindingRecord(S_TEXTURE_BINDING& destination, const S_TEXTURE_BINDING& source, bool addReferences,
                       bool releaseOld) {
    // References are added before any are dropped, so an object named by both records survives
    // even when the destination held its last reference. With both flags off only the pointers
    // change hands, and the size, format and sampler fields stay as they were in either case.
    if (addReferences) {
        ShareGpuObject(source.m_resource);
        ShareGpuObject(source.m_views[0]);
        ShareGpuObject(source.m_views[1]);
        ShareGpuObject(source.m_altView);
        ShareGpuObject(source.m_uav);
    }
    if (releaseOld) {
        ReleaseGpuObject(destination.m_resource);
        ReleaseGpuObject(destination.m_views[0]);
        ReleaseGpuObject(destination.m_views[1]);
        ReleaseGpuObject(destination.m_altView);
        ReleaseGpuObject(destination.m_uav);
    }
    destination.m_resource = source.m_resource;
    destination.m_views[0] = source.m_views[0];
    destination.m_views[1] = source.m_views[1];
    destination.m_altView = source.m_altView;
    destination.m_uav = source.m_uav;
    return source.m_resource != nullptr;
}

CDX11TexContextMaster* CDX11GraphicsDevice::CreateTexContextMaster(std::uint32_t recordCount,
                                                                   std::uint64_t freeBytes) {
    const std::uint64_t recordsAt = TexContextAlign(sizeof(CDX11TexContextMaster));
    const std::uint64_t total = recordsAt + sizeof(S_TEXTURE_BINDING) * std::uint64_t{recordCount} + freeBytes;
    // Free areas above 2^40 bytes are refused before the total is used for the allocation.
    if (freeBytes > (std::uint64_t{1} << 40)) return nullptr;
    auto* block = static_cast<std::uint8_t*>(m_allocator->AllocAlignedZeroed(total, 16, {kGraphicsObjectTag, 0, 0}));
    if (!block) return nullptr;
    auto* master = new (block) CDX11TexContextMaster;
    master->m_refCount = 1;
    master->m_count = recordCount;
    master->m_records = reinterpret_cast<S_TEXTURE_BINDING*>(block + recordsAt);
    // The block is only raw zeroed memory, so each record is constructed in place before anyone
    // can reach it.
    for (std::uint32_t i = 0; i < recordCount; ++i) new (&master->m_records[i]) S_TEXTURE_BINDING;
    master->m_freeBytes = freeBytes;
    // The lock is taken only for the linking, when the master is already complete, so a walk of
    // the list meets no half-built entry.
    plat::Lock lock(m_declarationLock);
    master->m_next = m_texMasters;
    m_texMasters = master;
    return master;
}

bool CDX11GraphicsDevice::ForgetTexContextMaster(CDX11TexContextMaster* master) {
    plat::Lock lock(m_declarationLock);
    // The walk keeps the address of the link rather than the node, so removing the head needs no
    // special case. A master that is not listed changes nothing and still yields true.
    for (CDX11TexContextMaster** link = &m_texMasters; *link; link = &(*link)->m_next) {
        if (*link == master) {
            *link = master->m_next;
            break;
        }
    }
    return true;
}

CDX11TexContext* CDX11GraphicsDevice::CreateTexContext(std::uint32_t count) {
    const std::uint64_t slotsAt = TexContextAlign(sizeof(CDX11TexContext));
    auto* block = static_cast<std::uint8_t*>(m_allocator->AllocAlignedZeroed(
        slotsAt + sizeof(S_TEXTURE_BINDING*) * std::uint64_t{count}, 16, {kGraphicsObjectTag, 0, 0}));
    if (!block) return nullptr;
    auto* context = new (block) CDX11TexContext;
    context->m_refCount = 1;
    context->m_count = count;
    context->m_slots = reinterpret_cast<S_TEXTURE_BINDING**>(block + slotsAt);
    return context;
}

CDX11TexContext* CDX11GraphicsDevice::CreateTexContextFromContext(const S_TEX_CONTEXT_SHARE& share) {
    CDX11TexContext* context = CreateTexContext(share.count);
    // Without a master the context is returned with its slots still null. A failed allocation
    // leaves here too, before any reference is taken.
    if (!context || !share.master) return context;
    AddRefLocked(share.master);
    context->m_owner = share.master;
    context->BindSlotsToRecords(share.master->Records(), share.master->m_count);
    return context;
}

CDX11TexContext* CDX11GraphicsDevice::CreateTexContextForFile(std::uint32_t count, std::uint32_t masterCount,
                                                              std::uint64_t freeBytes) {
    // With no records wanted there is no master, and the context has neither owner nor bound
    // slots.
    if (masterCount == 0) return CreateTexContext(count);
    CDX11TexContextMaster* master = CreateTexContextMaster(masterCount, freeBytes);
    if (!master) return nullptr;
    // The master's count goes from 1 to 2 here and back to 1 below. If the context could not be
    // made, it goes from 1 to 0 and the master is destroyed.
    CDX11TexContext* context = CreateTexContextFromContext({count, master});
    // The context's reference is the one that keeps the master (none on failure).
    ReleaseRefLocked(master);
    return context;
}

void* CDX11GraphicsDevice::AllocateBindingRecord() {
    void* block = m_allocator->AllocAlignedZeroed(sizeof(S_TEXTURE_BINDING), 16, {kGraphicsObjectTag, 0, 0});
    return block ? new (block) S_TEXTURE_BINDING : nullptr;
}

// Returns memory only. No destructor runs, and references held by a record in the block are not
// released.
void CDX11GraphicsDevice::FreeDeviceBlock(void* block) {
    if (block) m_allocator->Free(block);
}

} // namespace fzgl
