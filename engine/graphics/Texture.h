#pragma once
// 2D textures, 2D texture arrays and render-target textures: the binding record,
// surfaces built in place, per-mip unordered views and CPU locks of one subresource
// through a staging texture.
#include "engine/core/Resource.h"
#include "engine/graphics/BufferLock.h"
#include "engine/graphics/TextureBinding.h"
#include "platform/gpu/GpuResource.h"

#include <cstdint>

namespace fzgl {

class CDX11Surface;

struct S_TEXTURE_LOCK_ENTRY {
    plat::GpuResource* staging;
    std::uint32_t mode;
    std::uint32_t locked;
};

// A resource's description turned into that of a one-level staging copy for a lock mode.
template <class Desc>
Desc StagingDescOf(Desc desc, std::uint32_t mode) {
    desc.mipLevels = 1;
    desc.usage = plat::kUsageStaging;
    desc.bindFlags = 0;
    desc.cpuAccess = LockModeCpuAccess(mode);
    desc.miscFlags = 0;
    return desc;
}

// Copies subresource `sub` into `staging` (taken over: released on failure) and maps
// it; the entry records the lock. False when the map fails.
bool StageSubresource(plat::GpuResource* source, std::uint32_t sub, plat::GpuResource* staging, std::uint32_t mode,
                      S_TEXTURE_LOCK_ENTRY& entry, plat::GpuMapped* mapped);
// Ends a lock: the staging copy goes back for modes 1-3, on every texture kind.
void UnstageSubresource(plat::GpuResource* resource, std::uint32_t sub, S_TEXTURE_LOCK_ENTRY& entry);
// Drops the binding record's references.
void ReleaseBindingRecord(S_TEXTURE_BINDING& record);

// The payload of the user chunk `id` and its bytes; false when the list has none.
bool FindUserChunk(const S_TEXTURE_BINDING& record, std::uint32_t id, const std::uint32_t** payload,
                   std::uint32_t* bytes);
// A view's description as a new view of the same shape is asked for: a cube array's
// view reports faces, and is asked in cubes.
plat::GpuViewDesc RemakeViewDesc(const plat::GpuShaderView& view);
// The payload of the user chunk `id`, or null.
const std::uint32_t* GetUserChunk(const S_TEXTURE_BINDING& record, std::uint32_t id);
// Makes the linear (0) or sRGB (1) view of any texture kind the one bound for sampling;
// replaced views wait on the device's per-frame release list.
void SelectColorSpaceView(S_TEXTURE_BINDING& binding, std::uint32_t variant);
// Replaces the variant views by views of mips first .. last; false leaves them.
bool SetMipRange(S_TEXTURE_BINDING& binding, std::uint32_t first, std::uint32_t last);

class CDX11Texture final : public CResource {
public:
    ~CDX11Texture() override;
    void Destroy() override;

    // Maps subresource (slice, level); answers the row pitch, 0 (and null) when
    // refused (outside the texture, already locked) or failed.
    std::uint32_t Lock(void** out, std::uint32_t slice, std::uint32_t level, std::uint32_t mode);
    std::uint32_t LockRect(void** out, std::uint32_t level, std::uint32_t mode) { return Lock(out, 0, level, mode); }
    void Unlock(std::uint32_t slice, std::uint32_t level);
    void UnlockRect(std::uint32_t level) { Unlock(0, level); }

    // Makes the linear (0) or sRGB (1) view the one bound for sampling.
    void SelectColorSpaceView(std::uint32_t variant);
    // Replaces the views by views of mips first .. last; false leaves them.
    bool SetMipRange(std::uint32_t first, std::uint32_t last);

    std::uint32_t GetLastMipLevel() const { return m_binding.MipCount() - 1; }
    std::uint32_t GetSubresource(std::uint32_t level, std::uint32_t slice) const {
        return slice * m_binding.MipCount() + level;
    }
    std::uint32_t GetFormatKind() const { return m_binding.FormatKind(); }
    std::uint32_t SliceCount() const { return m_binding.m_depth ? m_binding.m_depth : 1u; }

    S_TEXTURE_BINDING m_binding;
    CDX11Surface* m_surfaces = nullptr;
    plat::GpuUnorderedView** m_mipUavs = nullptr;
    S_TEXTURE_LOCK_ENTRY* m_lockEntries = nullptr;
    std::uint8_t m_dynamic = 0;
    std::uint8_t m_surfacePerSlice = 0;
    std::uint32_t m_surfaceCount = 0;
};

} // namespace fzgl
