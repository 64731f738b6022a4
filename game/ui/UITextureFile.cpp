/*
 * Turns a texture file, from memory or from an archive entry, into a texture context on the
 * graphics device and answers questions about its textures. The archive path reads the entry into
 * a temporary buffer and passes it to LoadBytes. The object holds one reference to the context;
 * every load drops the old one first, so a failed load leaves it empty. Sizes come from the
 * texture's cell-size chunk when it has one, otherwise from its texel dimensions.
 */
#include "game/ui/UITextureFile.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/Resource.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/TextureContext.h"
#include "game/main/DataArchive.h"
#include "source/system/SystemHeap.h"

namespace {

// Builds the value byte by byte, lowest first, so the payload needs no particular alignment.
std::uint32_t UITextureLe32(const std::uint8_t* p) {
    return p[0] | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// The payload of the texture's cell-size chunk, or null. A chunk starts with its id
// (16 bits), its payload words and a flag the reader set on the texture's last chunk.
const std::uint8_t* UITextureCellChunk(const fzgl::S_TEXTURE_BINDING& texture) {
    const auto* chunk = reinterpret_cast<const std::uint8_t*>(texture.m_userChunks);
    while (chunk) {
        const std::uint32_t id = chunk[0] | std::uint32_t{chunk[1]} << 8;
        const std::uint32_t words = chunk[2];
        // Two words are required because the caller reads eight bytes, width and then height. A
        // shorter chunk with this id is passed over like any other.
        if (id == CUITextureFile::kCellSizeChunk && words >= 2) return chunk + 4;
        if (chunk[3] != 0) break;
        // The header is one 4-byte word beside the payload words, so a chunk with 2 payload words
        // puts the next one 12 bytes on. The last-chunk flag must be tested before this step, or
        // the walk would run past the data.
        chunk += 4 * (1 + words);
    }
    return nullptr;
}

} // namespace

bool CUITextureFile::LoadBytes(const void* bytes, std::uint64_t size) {
    Release();
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    fzgl::CByteArrayInputStream stream;
    if (!device || !stream.Attach(bytes, 0, size)) return false;
    m_context = device->CreateTextureFromStream(&stream);
    return m_context != nullptr;
}

bool CUITextureFile::LoadArchiveFile(std::int32_t fileId) {
    Release();
    const std::uint32_t size = GetArchiveFileSize(fileId);
    if (size == 0) return false;
    void* bytes = ReadArchiveFile(fileId, nullptr, 0, 0, nullptr);
    if (!bytes) return false;
    const bool loaded = LoadBytes(bytes, size);
    // The file bytes are freed whether or not the load succeeded.
    SystemHeapFree(bytes);
    return loaded;
}

void CUITextureFile::Release() {
    if (m_context) fzgl::ReleaseRefLocked(m_context);
    m_context = nullptr;
}

std::uint32_t CUITextureFile::GetCount() const { return m_context ? m_context->m_count : 0; }

fzgl::S_TEXTURE_BINDING* CUITextureFile::GetTexture(std::uint32_t index) const {
    return m_context ? m_context->Slot(index) : nullptr;
}

bool CUITextureFile::GetCellSize(std::uint32_t index, float* width, float* height) const {
    const fzgl::S_TEXTURE_BINDING* texture = GetTexture(index);
    // On false neither output is written, so the caller's values stay as they were.
    if (!texture) return false;
    if (const std::uint8_t* size = UITextureCellChunk(*texture)) {
        *width = static_cast<float>(UITextureLe32(size));
        *height = static_cast<float>(UITextureLe32(size + 4));
    } else {
        *width = static_cast<float>(texture->m_width);
        *height = static_cast<float>(texture->m_height);
    }
    return true;
}
