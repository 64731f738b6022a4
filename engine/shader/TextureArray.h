#pragma once
// A fixed-length list of separately made 2D textures of one size and format, counted as
// one resource: the texture lists water surfaces animate and test. Made all at once or
// not at all.
#include "engine/core/Resource.h"

#include <cstdint>

namespace fzgl {

class CDX11GraphicsDevice;
class CDX11Texture;
class IMemoryAllocator;

class CTextureArray final : public CResource {
public:
    // `count` textures of the device's CreateShaderTexture (one reference, count 1), from
    // the allocator (the system's when null); null when count is 0, a side is below 1,
    // there is no allocator, or any texture cannot be made (those made are released).
    static CTextureArray* Create(CDX11GraphicsDevice* device, std::uint32_t count, std::uint32_t width,
                                 std::uint32_t height, std::uint32_t mips, std::uint32_t code, std::uint32_t dynamic,
                                 IMemoryAllocator* allocator);
    // Releases the textures and frees the object through its allocator.
    void Destroy() override;

    std::uint32_t Count() const { return m_count; }
    // Texture i, null outside 0 .. count - 1.
    CDX11Texture* Get(std::int32_t i) const {
        return i >= 0 && static_cast<std::uint32_t>(i) < m_count ? m_textures[i] : nullptr;
    }

    IMemoryAllocator* m_allocator = nullptr;
    std::uint32_t m_count = 0;
    CDX11Texture** m_textures = nullptr; // behind the object, in the same allocation
};

} // namespace fzgl
