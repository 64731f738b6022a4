// A second texture object over the platform objects of another: the G1T reader and
// the game's render passes hand out one resource under two engine objects.
#include "engine/core/MemoryAllocator.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/GraphicsTags.h"
#include "engine/graphics/ObjectRelease.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"

#include <new>

namespace fzgl {

namespace {

// Rounds up to the next multiple of 16, so each part of the clone's block starts on the alignment
// the block itself is allocated with: 40 becomes 48, and 48 stays 48.
constexpr std::uint64_t CloneAlign(std::uint64_t n) { return (n + 15) & ~std::uint64_t{15}; }

// Gives the new surface references of its own to the six platform objects and copies the plain
// values. The reference count and the owned mark are left alone, because they belong to the new
// surface and CloneTexture sets them.
void CloneSurface(const CDX11Surface& from, CDX11Surface& to) {
    to.m_resource = ShareGpuObject(from.m_resource);
    to.m_resolveResource = ShareGpuObject(from.m_resolveResource);
    to.m_targetView = ShareGpuObject(from.m_targetView);
    to.m_extraView = ShareGpuObject(from.m_extraView);
    to.m_sliceView = ShareGpuObject(from.m_sliceView);
    to.m_textureView = ShareGpuObject(from.m_textureView);
    to.m_variant = from.m_variant;
    to.m_isArrayView = from.m_isArrayView;
    to.m_index = from.m_index;
    to.m_formatKind = from.m_formatKind;
    to.m_multisampleLevel = from.m_multisampleLevel;
    to.m_width = from.m_width;
    to.m_height = from.m_height;
    to.m_flags = from.m_flags;
    to.m_count = from.m_count;
    to.m_variantWord = from.m_variantWord;
    for (int i = 0; i < 4; ++i) {
        to.m_region[i] = from.m_region[i];
        to.m_bounds[i] = from.m_bounds[i];
    }
}

} // namespace

CDX11Texture* CDX11GraphicsDevice::CloneTexture(const CDX11Texture* source) {
    if (!source || !source->m_binding.m_resource) return nullptr;
    const std::uint32_t mips = source->m_binding.MipCount();
    const std::uint32_t slices = source->SliceCount();
    // A source without a surface array counts as zero, so neither the size sum nor the loop below
    // touches it.
    const std::uint32_t surfaces = source->m_surfaces ? source->m_surfaceCount : 0;
    // One block holds the object, then a lock entry for each mip of each slice, then the surfaces,
    // then the unordered view pointers. With 3 mips and 2 slices there are 6 lock entries. The
    // pointers set below must use these same offsets.
    const std::uint64_t entriesAt = CloneAlign(sizeof(CDX11Texture));
    const std::uint64_t surfacesAt = CloneAlign(entriesAt + sizeof(S_TEXTURE_LOCK_ENTRY) * std::uint64_t{mips} * slices);
    const std::uint64_t uavsAt = CloneAlign(surfacesAt + sizeof(CDX11Surface) * std::uint64_t{surfaces});
    const std::uint64_t total = uavsAt + (source->m_mipUavs ? sizeof(plat::GpuUnorderedView*) * mips : 0);
    auto* block = static_cast<std::uint8_t*>(m_allocator->AllocAlignedZeroed(total, 16, {kGraphicsObjectTag, 0, 0}));
    if (!block) return nullptr;
    auto* texture = new (block) CDX11Texture;
    texture->m_refCount = 1;
    texture->m_lockEntries = reinterpret_cast<S_TEXTURE_LOCK_ENTRY*>(block + entriesAt);
    texture->m_dynamic = source->m_dynamic;
    texture->m_surfacePerSlice = source->m_surfacePerSlice;

    S_TEXTURE_BINDING& b = texture->m_binding;
    const S_TEXTURE_BINDING& from = source->m_binding;
    // The assignment also copies raw platform pointers that carry no reference of the clone's, so
    // each one has to be replaced or cleared before the clone can be released.
    b = from;
    // The clone's own record: its references are its own, the alternate view is not
    // shared (the next binding that needs one makes it) and no lock is carried over.
    b.m_resource = ShareGpuObject(from.m_resource);
    b.m_views[0] = ShareGpuObject(from.m_views[0]);
    b.m_views[1] = ShareGpuObject(from.m_views[1]);
    b.m_altView = nullptr;
    b.m_altKind = kNoFormatKind;
    b.m_uav = ShareGpuObject(from.m_uav);
    if (source->m_mipUavs) {
        texture->m_mipUavs = reinterpret_cast<plat::GpuUnorderedView**>(block + uavsAt);
        for (std::uint32_t mip = 0; mip < mips; ++mip) texture->m_mipUavs[mip] = ShareGpuObject(source->m_mipUavs[mip]);
    }
    if (surfaces) {
        texture->m_surfaces = reinterpret_cast<CDX11Surface*>(block + surfacesAt);
        for (std::uint32_t i = 0; i < surfaces; ++i) {
            CDX11Surface* surface = new (&texture->m_surfaces[i]) CDX11Surface;
            surface->m_refCount = 1;
            surface->m_owned = 1;
            CloneSurface(source->m_surfaces[i], *surface);
            // Raised once per finished surface, so the count covers only slots that hold a
            // constructed object.
            ++texture->m_surfaceCount;
        }
    }
    return texture;
}

} // namespace fzgl
