/*
 * Builds the object and its pointer list in one zeroed block, fills the list from the device, and
 * uses Destroy both for the normal end and for a creation that fails halfway.
 */
#include "engine/shader/TextureArray.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"

#include <new>

namespace fzgl {

namespace {
// Rounded up to a multiple of 16 so the pointer list behind the object starts aligned: 40 bytes
// would become 48.
constexpr std::uint64_t kObjectBytes = (sizeof(CTextureArray) + 15) & ~std::uint64_t{15};
}

CTextureArray* CTextureArray::Create(CDX11GraphicsDevice* device, std::uint32_t count, std::uint32_t width,
                                     std::uint32_t height, std::uint32_t mips, std::uint32_t code,
                                     std::uint32_t dynamic, IMemoryAllocator* allocator) {
    if (!device || count == 0 || width < 1 || height < 1) return nullptr;
    if (!allocator) allocator = GetSystem() ? GetSystem()->m_allocator : nullptr;
    if (!allocator) return nullptr;
    void* block = allocator->AllocAlignedZeroed(kObjectBytes + sizeof(CDX11Texture*) * std::uint64_t{count}, 16,
                                                S_ALLOC_INFO{6, 0, 0});
    if (!block) return nullptr;
    auto* array = new (block) CTextureArray();
    array->m_allocator = allocator;
    array->m_refCount = 1;
    array->m_textures = reinterpret_cast<CDX11Texture**>(static_cast<std::uint8_t*>(block) + kObjectBytes);
    for (std::uint32_t i = 0; i < count; ++i) {
        CDX11Texture* texture = device->CreateShaderTexture(width, height, mips, code, dynamic);
        if (!texture) {
            array->Destroy();
            return nullptr;
        }
        array->m_textures[i] = texture;
        // The count grows only after a texture is stored, so a failure at i = 2 makes Destroy
        // release exactly textures 0 and 1.
        array->m_count = i + 1;
    }
    return array;
}

void CTextureArray::Destroy() {
    for (std::uint32_t i = 0; i < m_count; ++i) {
        if (m_textures[i]) ReleaseRefLocked(m_textures[i]);
        m_textures[i] = nullptr;
    }
    // Copied out first, because the member may not be read once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CTextureArray();
    allocator->Free(this);
}

} // namespace fzgl
