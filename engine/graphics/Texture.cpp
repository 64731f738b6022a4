/*
 * Maps single subresources for the CPU, swaps the views a binding samples through, and searches
 * user chunks. A lock goes through a staging copy, or maps a dynamic texture directly, and its
 * entry tells Unlock which way to undo. View changes work on the bare binding record, so texture
 * sets can use them as well as texture objects. Replaced views are handed to the device's retire
 * list instead of being released, which is why both view functions check for room there before
 * they change anything.
 */
#include "engine/graphics/Texture.h"

#include "engine/graphics/BufferLock.h"
#include "engine/graphics/ObjectRelease.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/TextureFormats.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"

namespace fzgl {

namespace {

// When bit 0 is set, both the linear and the sRGB view are kept, and switching needs no new view.
bool TextureBothViews(const CDX11GraphicsDevice* device) { return device && (device->m_creationOptions & 1u); }

bool TextureRetireRoom(CDX11GraphicsDevice* device, std::uint32_t needed) {
    // Subtracting from the capacity avoids the wrap that adding needed to the count could cause.
    return device->m_retiredCapacity - device->m_retiredCount >= needed;
}

} // namespace

void ReleaseBindingRecord(S_TEXTURE_BINDING& record) {
    ReleaseGpuObject(record.m_resource);
    ReleaseGpuObject(record.m_views[0]);
    ReleaseGpuObject(record.m_views[1]);
    ReleaseGpuObject(record.m_altView);
    ReleaseGpuObject(record.m_uav);
    record.m_altKind = kNoFormatKind;
}

bool StageSubresource(plat::GpuResource* source, std::uint32_t sub, plat::GpuResource* staging, std::uint32_t mode,
                      S_TEXTURE_LOCK_ENTRY& entry, plat::GpuMapped* mapped) {
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    plat::GpuResult result;
    {
        // One lock covers the copy and the map, so no other user of this lock gets between them.
        // Mapping without a do-not-wait flag returns once the copy has finished.
        CDeviceContextLock lock(device);
        device->m_deviceContext->CopySubresourceRegion(staging, 0, 0, 0, 0, source, sub, nullptr);
        result = device->m_deviceContext->Map(staging, 0, LockModeMapType(mode), 0, mapped);
    }
    if (plat::GpuFailed(result)) {
        staging->Release();
        return false;
    }
    // Written only after the map succeeded, so after a failure the subresource still counts as
    // unlocked.
    entry = {staging, mode, 1};
    return true;
}

void UnstageSubresource(plat::GpuResource* resource, std::uint32_t sub, S_TEXTURE_LOCK_ENTRY& entry) {
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    // An entry that is not locked is left alone, so an extra unlock has no effect.
    if (!device || !entry.locked) return;
    {
        CDeviceContextLock lock(device);
        plat::GpuContext* context = device->m_deviceContext;
        if (entry.staging) {
            context->Unmap(entry.staging, 0);
            // Mode 0 changed nothing worth copying back. The unmap has to come first, as a mapped
            // resource cannot be the source of a copy.
            if (entry.mode != 0) context->CopySubresourceRegion(resource, sub, 0, 0, 0, entry.staging, 0, nullptr);
        } else {
            // No staging copy means the texture itself was mapped, by the discard path in Lock.
            context->Unmap(resource, sub);
        }
    }
    ReleaseGpuObject(entry.staging);
    entry = {nullptr, 0, 0};
}

// Walks a packed list in which each chunk is a head word followed by its payload. The head holds
// the id in bits 0-15, the payload length in words in 16-23, and a non-zero top byte on the last
// chunk: 0x01030007 is id 7 with 12 bytes, ending the list. Either output pointer may be null.
bool FindUserChunk(const S_TEXTURE_BINDING& record, std::uint32_t id, const std::uint32_t** payload,
                   std::uint32_t* bytes) {
    const std::uint32_t* item = record.m_userChunks;
    while (item) {
        const std::uint32_t head = *item;
        const std::uint32_t length = (head >> 16) & 0xFFu;
        if ((head & 0xFFFFu) == id) {
            if (payload) *payload = item + 1;
            if (bytes) *bytes = length * 4;
            return true;
        }
        // Tested after the id, so the last chunk can still be found.
        if (head >> 24) break;
        // The extra word steps over the head: a length of 3 moves 4 words on.
        item += length + 1;
    }
    return false;
}

// The loops take their counts from m_binding, so the record is released last. Each loop is skipped
// when its array is null.
CDX11Texture::~CDX11Texture() {
    const std::uint32_t entries = m_binding.MipCount() * SliceCount();
    // Covers subresources that are still locked when the texture goes away.
    for (std::uint32_t i = 0; m_lockEntries && i < entries; ++i) ReleaseGpuObject(m_lockEntries[i].staging);
    // The surfaces were built in place, so their destructors are called by hand and no memory is
    // freed for them.
    for (std::uint32_t i = 0; m_surfaces && i < m_surfaceCount; ++i) m_surfaces[i].~CDX11Surface();
    for (std::uint32_t i = 0; m_mipUavs && i < m_binding.MipCount(); ++i) ReleaseGpuObject(m_mipUavs[i]);
    ReleaseBindingRecord(m_binding);
}

void CDX11Texture::Destroy() { ReturnObjectToDevice(this); }

std::uint32_t CDX11Texture::Lock(void** out, std::uint32_t slice, std::uint32_t level, std::uint32_t mode) {
    *out = nullptr;
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    if (!device || !m_binding.m_resource || mode >= kLockModeCount) return 0;
    if (level >= m_binding.MipCount() || slice >= SliceCount()) return 0;
    const std::uint32_t sub = GetSubresource(level, slice);
    S_TEXTURE_LOCK_ENTRY& entry = m_lockEntries[sub];
    // A second lock would overwrite the entry and lose the staging copy that the first one needs
    // for its unlock.
    if (entry.locked) return 0;
    plat::GpuMapped mapped{};
    // Discarding gives fresh memory without reading the old contents, so no staging copy is
    // needed. The null staging pointer in the entry records this path.
    if (m_dynamic && mode == 3) {
        plat::GpuResult result;
        {
            CDeviceContextLock lock(device);
            result = device->m_deviceContext->Map(m_binding.m_resource, sub, plat::GpuMap::WriteDiscard, 0, &mapped);
        }
        if (plat::GpuFailed(result)) return 0;
        entry = {nullptr, 3, 1};
        *out = mapped.data;
        return mapped.rowPitch;
    }
    auto* source = static_cast<plat::GpuTexture2D*>(m_binding.m_resource);
    plat::GpuTexture2DDesc desc = StagingDescOf(source->Desc(), mode);
    // The staging copy has the size of the level, with each side at least 1: level 3 of a 256 by 4
    // texture is 32 by 1.
    desc.width = m_binding.m_width >> level ? m_binding.m_width >> level : 1u;
    desc.height = m_binding.m_height >> level ? m_binding.m_height >> level : 1u;
    desc.arraySize = 1;
    plat::GpuTexture2D* staging = nullptr;
    if (plat::GpuFailed(device->m_gpu->CreateTexture2D(desc, nullptr, &staging))) return 0;
    // StageSubresource has already released the staging texture when it fails, so it must not be
    // released again here.
    if (!StageSubresource(source, sub, staging, mode, entry, &mapped)) return 0;
    *out = mapped.data;
    return mapped.rowPitch;
}

void CDX11Texture::Unlock(std::uint32_t slice, std::uint32_t level) {
    if (level >= m_binding.MipCount() || slice >= SliceCount()) return;
    const std::uint32_t sub = GetSubresource(level, slice);
    UnstageSubresource(m_binding.m_resource, sub, m_lockEntries[sub]);
}

plat::GpuViewDesc RemakeViewDesc(const plat::GpuShaderView& view) {
    plat::GpuViewDesc desc = view.Desc();
    // 12 faces become 2 cubes; passing the reported number on unchanged would ask for six times
    // too many.
    if (desc.dimension == static_cast<std::uint32_t>(plat::GpuShaderViewDim::TextureCubeArray)) desc.arraySize /= 6;
    return desc;
}

void SelectColorSpaceView(S_TEXTURE_BINDING& binding, std::uint32_t variant) {
    variant &= 1u;
    if (binding.Variant() == variant) return;
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    // Up to two views are retired below: the one being replaced and the alternate view.
    if (!device || !TextureRetireRoom(device, 2)) return;
    if (!TextureBothViews(device)) {
        plat::GpuShaderView* active = binding.ActiveView();
        if (!active) return;
        // The new view copies the active one's shape but takes the other variant's format and all
        // mips, so a range set by SetMipRange does not carry over.
        plat::GpuViewDesc desc = RemakeViewDesc(*active);
        desc.format = GetTextureFormat(binding.FormatKind()).view[variant];
        desc.mostDetailedMip = 0;
        desc.mipLevels = plat::kAllMips;
        if (desc.format == plat::GpuFormat::Unknown) return;
        plat::GpuShaderView* made = nullptr;
        if (plat::GpuFailed(device->m_gpu->CreateShaderView(active->Resource(), &desc, &made))) return;
        // Recorded commands not yet replayed may still name the old view.
        device->RetireView(binding.m_views[variant]);
        binding.m_views[variant] = made;
    }
    device->RetireView(binding.m_altView);
    binding.m_altView = nullptr;
    // Only bit 15 changes: 0x1405 with variant 1 becomes 0x9405, keeping format kind, type and mip
    // count.
    binding.m_packed = static_cast<std::uint16_t>((binding.m_packed & 0x7FFFu) | (variant << 15));
    binding.m_altKind = kNoFormatKind;
}

// All new views are made before the first old one is replaced, so a failure part way leaves the
// binding as it was.
bool SetMipRange(S_TEXTURE_BINDING& binding, std::uint32_t first, std::uint32_t last) {
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    if (!device || last < first || last >= binding.MipCount() || !TextureRetireRoom(device, 2)) return false;
    const bool both = TextureBothViews(device);
    plat::GpuShaderView* made[2] = {};
    for (std::uint32_t v = 0; v < 2; ++v) {
        // Without both views kept, only the active variant is remade.
        if (!(both || binding.Variant() == v) || !binding.m_views[v]) continue;
        plat::GpuViewDesc desc = RemakeViewDesc(*binding.m_views[v]);
        desc.mostDetailedMip = first;
        // The range includes both ends: first 1 and last 3 make 3 levels.
        desc.mipLevels = last - first + 1;
        if (plat::GpuFailed(device->m_gpu->CreateShaderView(binding.m_views[v]->Resource(), &desc, &made[v]))) {
            // Only the view of variant 0 can exist by now, as the failing call is at the latest
            // the one for variant 1.
            ReleaseGpuObject(made[0]);
            return false;
        }
    }
    if (!made[0] && !made[1]) return false;
    for (std::uint32_t v = 0; v < 2; ++v) {
        device->RetireView(binding.m_views[v]);
        // A variant that was not remade becomes null, so no view of the old range remains;
        // SelectColorSpaceView builds it when it is asked for.
        binding.m_views[v] = made[v];
    }
    return true;
}

void CDX11Texture::SelectColorSpaceView(std::uint32_t variant) { fzgl::SelectColorSpaceView(m_binding, variant); }
bool CDX11Texture::SetMipRange(std::uint32_t first, std::uint32_t last) { return fzgl::SetMipRange(m_binding, first, last); }

const std::uint32_t* GetUserChunk(const S_TEXTURE_BINDING& record, std::uint32_t id) {
    const std::uint32_t* payload = nullptr;
    // A chunk with an empty payload still gives a non-null pointer, to the word after its head;
    // its length comes only from FindUserChunk.
    return FindUserChunk(record, id, &payload, nullptr) ? payload : nullptr;
}

} // namespace fzgl
