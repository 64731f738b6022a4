/*
 * Lets the CPU read and write single mip levels of cube and volume textures through staging
 * textures. Each subresource has its own lock entry, so different levels or faces can be locked at
 * the same time, while a second lock of the same one is refused. A lock creates a staging texture
 * of just that level's size and passes it to StageSubresource together with the entry; the
 * matching unlock must name the same subresource to find that entry again.
 */
#include "engine/graphics/CubeVolumeTexture.h"

#include "engine/graphics/BufferLock.h"
#include "engine/graphics/ObjectRelease.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/TextureFormats.h"
#include "platform/gpu/GpuDevice.h"

namespace fzgl {

namespace {

// A mip level never shrinks below one texel: a size of 8 at level 2 is 2, and at level 5 the shift
// gives 0, so 1 is returned.
std::uint32_t KindsExtent(std::uint32_t size, std::uint32_t level) { return size >> level ? size >> level : 1u; }

} // namespace

CDX11CubeTexture::~CDX11CubeTexture() {
    // The count comes from the binding record, so it is taken before that record is released at
    // the end.
    const std::uint32_t entries = m_binding.MipCount() * CubeCount() * 6;
    for (std::uint32_t i = 0; m_lockEntries && i < entries; ++i) ReleaseGpuObject(m_lockEntries[i].staging);
    // The surfaces are destroyed by explicit destructor calls, one for each level of each face.
    // Testing the array pointer in the loop condition covers an object that never received its
    // array.
    for (std::uint32_t i = 0; m_surfaces && i < entries; ++i) m_surfaces[i].~CDX11Surface();
    ReleaseBindingRecord(m_binding);
}

void CDX11CubeTexture::Destroy() { ReturnObjectToDevice(this); }

std::uint32_t CDX11CubeTexture::Lock(void** out, std::uint32_t arrayIndex, std::uint32_t level, std::uint32_t face,
                                     std::uint32_t mode) {
    *out = nullptr;
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    if (!device || !m_binding.m_resource || mode >= kLockModeCount) return 0;
    if (level >= m_binding.MipCount() || face >= 6 || arrayIndex >= CubeCount()) return 0;
    // Levels run fastest, then faces, then cubes. With 4 levels, cube 1, face 2 and level 3 give 4
    // * (2 + 6) + 3 = 35. Unlock must compute the same number.
    const std::uint32_t sub = m_binding.MipCount() * (face + arrayIndex * 6) + level;
    S_TEXTURE_LOCK_ENTRY& entry = m_lockEntries[sub];
    if (entry.locked) return 0;
    plat::GpuTexture2DDesc desc = StagingDescOf(static_cast<plat::GpuTexture2D*>(m_binding.m_resource)->Desc(), mode);
    // Cube faces are square, so the width serves for both sides. The staging texture holds one
    // face only, hence the array size of 1.
    desc.width = desc.height = KindsExtent(m_binding.m_width, level);
    desc.arraySize = 1;
    plat::GpuTexture2D* staging = nullptr;
    if (plat::GpuFailed(device->m_gpu->CreateTexture2D(desc, nullptr, &staging))) return 0;
    plat::GpuMapped mapped{};
    if (!StageSubresource(m_binding.m_resource, sub, staging, mode, entry, &mapped)) return 0;
    *out = mapped.data;
    // The row pitch doubles as the success value: each refusal returns 0 and leaves the caller's
    // pointer null.
    return mapped.rowPitch;
}

void CDX11CubeTexture::Unlock(std::uint32_t arrayIndex, std::uint32_t level, std::uint32_t face) {
    if (level >= m_binding.MipCount() || face >= 6 || arrayIndex >= CubeCount()) return;
    const std::uint32_t sub = m_binding.MipCount() * (face + arrayIndex * 6) + level;
    UnstageSubresource(m_binding.m_resource, sub, m_lockEntries[sub]);
}

CDX11VolumeTexture::~CDX11VolumeTexture() {
    for (std::uint32_t i = 0; m_lockEntries && i < m_binding.MipCount(); ++i) ReleaseGpuObject(m_lockEntries[i].staging);
    for (std::uint32_t i = 0; m_mipUavs && i < m_binding.MipCount(); ++i) ReleaseGpuObject(m_mipUavs[i]);
    ReleaseBindingRecord(m_binding);
}

void CDX11VolumeTexture::Destroy() { ReturnObjectToDevice(this); }

void CDX11VolumeTexture::LockBox(std::uint32_t pitches[2], void** out, std::uint32_t level, std::uint32_t x,
                                 std::uint32_t y, std::uint32_t z, std::uint32_t mode) {
    *out = nullptr;
    // The outputs are cleared before any test, so a refused lock shows as a null pointer with both
    // pitches 0.
    pitches[0] = pitches[1] = 0;
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    if (!device || !m_binding.m_resource || mode >= kLockModeCount || level >= m_binding.MipCount()) return;
    plat::GpuTexture3DDesc desc = static_cast<plat::GpuTexture3D*>(m_binding.m_resource)->Desc();
    // Each side is reduced on its own, so a 16 x 8 x 2 volume is 2 x 1 x 1 at level 3.
    desc.width = KindsExtent(m_binding.m_width, level);
    desc.height = KindsExtent(m_binding.m_height, level);
    desc.depth = KindsExtent(m_binding.m_depth, level);
    // The origin must lie inside the level: the caller writes from there.
    if (x >= desc.width || y >= desc.height || z >= desc.depth) return;
    S_TEXTURE_LOCK_ENTRY& entry = m_lockEntries[level];
    if (entry.locked) return;
    desc = StagingDescOf(desc, mode);
    plat::GpuTexture3D* staging = nullptr;
    if (plat::GpuFailed(device->m_gpu->CreateTexture3D(desc, nullptr, &staging))) return;
    plat::GpuMapped mapped{};
    if (!StageSubresource(m_binding.m_resource, level, staging, mode, entry, &mapped)) return;
    // The texel size is kept in bits and multiplied by x before the division by 8, so formats
    // below one byte per texel do not round to 0. At 32 bits, x = 3 lies 12 bytes into its row.
    const std::uint64_t bits = GetTextureFormat(m_binding.FormatKind()).bits;
    *out = static_cast<std::uint8_t*>(mapped.data) + std::uint64_t{z} * mapped.depthPitch +
           std::uint64_t{y} * mapped.rowPitch + bits * x / 8;
    pitches[0] = mapped.rowPitch;
    pitches[1] = mapped.depthPitch;
}

// The whole level is unlocked, whatever origin LockBox was given, because there is one lock entry
// per level.
void CDX11VolumeTexture::UnlockBox(std::uint32_t level) {
    if (level >= m_binding.MipCount()) return;
    UnstageSubresource(m_binding.m_resource, level, m_lockEntries[level]);
}

} // namespace fzgl
