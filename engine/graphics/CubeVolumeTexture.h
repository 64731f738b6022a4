#pragma once
// Cube maps (and cube arrays) and volume textures: a binding record and one lock entry
// per subresource; their locks always go through a staging copy.
#include "engine/core/Resource.h"
#include "engine/graphics/Texture.h"

#include <cstdint>

namespace fzgl {

class CDX11CubeTexture final : public CResource {
public:
    ~CDX11CubeTexture() override;
    void Destroy() override;

    // Face `face` of cube `arrayIndex` at `level`; the row pitch, or 0 (and null).
    std::uint32_t Lock(void** out, std::uint32_t arrayIndex, std::uint32_t level, std::uint32_t face,
                       std::uint32_t mode);
    std::uint32_t LockRect(void** out, std::uint32_t level, std::uint32_t face, std::uint32_t mode) {
        return Lock(out, 0, level, face, mode);
    }
    void Unlock(std::uint32_t arrayIndex, std::uint32_t level, std::uint32_t face);
    std::uint32_t CubeCount() const { return m_binding.m_depth ? m_binding.m_depth : 1u; }
    void SelectColorSpaceView(std::uint32_t variant) { fzgl::SelectColorSpaceView(m_binding, variant); }
    bool SetMipRange(std::uint32_t first, std::uint32_t last) { return fzgl::SetMipRange(m_binding, first, last); }

    S_TEXTURE_BINDING m_binding;
    CDX11Surface* m_surfaces = nullptr;
    S_TEXTURE_LOCK_ENTRY* m_lockEntries = nullptr;
};

class CDX11VolumeTexture final : public CResource {
public:
    ~CDX11VolumeTexture() override;
    void Destroy() override;

    // Maps `level` and answers the address of texel (x, y, z) with the row and depth
    // pitches in `pitches`; null and zero pitches when refused or failed.
    void LockBox(std::uint32_t pitches[2], void** out, std::uint32_t level, std::uint32_t x, std::uint32_t y,
                 std::uint32_t z, std::uint32_t mode);
    void UnlockBox(std::uint32_t level);
    void SelectColorSpaceView(std::uint32_t variant) { fzgl::SelectColorSpaceView(m_binding, variant); }
    bool SetMipRange(std::uint32_t first, std::uint32_t last) { return fzgl::SetMipRange(m_binding, first, last); }

    S_TEXTURE_BINDING m_binding;
    S_TEXTURE_LOCK_ENTRY* m_lockEntries = nullptr;
    plat::GpuUnorderedView** m_mipUavs = nullptr;
};

} // namespace fzgl
