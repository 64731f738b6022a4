#pragma once
// A texture file read onto the graphics device, whose textures the UI draws as screen
// rectangles. A texture may carry a cell-size chunk: the size in screen pixels it is
// drawn at when that differs from its texel size (a sheet authored at a lower
// resolution than the screen it fills).
#include <cstdint>

namespace fzgl {
class CDX11TexContext;
struct S_TEXTURE_BINDING;
} // namespace fzgl

class CUITextureFile {
public:
    // Chunk id of a texture's screen size: payload {width, height}.
    static constexpr std::uint16_t kCellSizeChunk = 0x4353;

    CUITextureFile() = default;
    ~CUITextureFile() { Release(); }
    CUITextureFile(const CUITextureFile&) = delete;
    CUITextureFile& operator=(const CUITextureFile&) = delete;

    // False without a graphics device, or for bytes the texture reader refuses; what
    // was held before is let go first.
    bool LoadBytes(const void* bytes, std::uint64_t size);
    // The whole archive entry as a texture file.
    bool LoadArchiveFile(std::int32_t fileId);
    void Release();

    bool IsLoaded() const { return m_context != nullptr; }
    std::uint32_t GetCount() const;
    fzgl::S_TEXTURE_BINDING* GetTexture(std::uint32_t index) const;
    // The size texture `index` is drawn at; false when there is no such texture.
    bool GetCellSize(std::uint32_t index, float* width, float* height) const;

private:
    fzgl::CDX11TexContext* m_context = nullptr;
};
