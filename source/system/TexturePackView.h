#pragma once
// A view of a texture pack already in memory: its textures' entries, and the filling
// and level-by-level upload of an engine texture from one entry. The pack is outside
// bytes: the view knows its size, and an entry any of whose parts lies outside fails
// without touching the texture.
#include <cstdint>

namespace fzgl {
class CDX11Texture;
}

// Removes top levels from an entry's header word: `skip` of them (one always stays),
// then as many as bring the largest side down to 2^maxExponent where the levels
// allow. Answers the number removed.
std::uint32_t ReduceMipLevels(std::uint32_t* word, std::uint32_t skip, std::uint32_t maxExponent);

class TexturePackView {
public:
    TexturePackView(const void* pack, std::uint64_t size);
    ~TexturePackView() = default;

    // The pack is present, its header fits and its version reads "0600".
    bool IsValid() const;
    std::uint32_t GetTextureCount() const;
    // The extra-data size as stored (in bytes), and the data right after the offset
    // table (null when there is none or it does not fit in the pack).
    std::uint32_t GetExtraCount() const;
    const void* GetExtraWords() const;

    // Parts of entry `index`, null when the entry or the part lies outside the pack.
    const std::uint8_t* GetEntry(std::uint32_t index) const;
    const std::uint8_t* GetEntryExtension(std::uint32_t index) const;
    const std::uint8_t* GetEntryPixels(std::uint32_t index) const;
    std::uint32_t GetEntryExtensionCount(std::uint32_t index) const;

    // Sizes, format, mip count (`mipOverride` 0xFFFFFFFF: the entry's own) and dropped
    // levels from the entry; false, the texture untouched, for an entry that does not
    // lie wholly inside the pack.
    bool FillTexture(fzgl::CDX11Texture& texture, std::uint32_t index, std::uint32_t skip, std::uint32_t maxExponent,
                     std::uint32_t mipOverride) const;
    // Takes the entry's sampler fields and colour space, then uploads its levels unless
    // the texture's creation bits say otherwise; false as above.
    bool CreateTexture(fzgl::CDX11Texture& texture, std::uint32_t index, std::uint32_t skip = 0,
                       std::uint32_t maxExponent = 0x7FFFFFFF, std::uint32_t mipOverride = 0xFFFFFFFF) const;
    // Gives the texture the entry's chunks from the cursor on, rewriting their last
    // flags, and moves the cursor past them. False when a chunk leaves the pack.
    bool TakeExtensions(fzgl::CDX11Texture& texture, std::uint32_t index, std::uint8_t** cursor) const;

private:
    std::uint32_t U32(std::uint64_t at) const;
    // Where entry `index` starts, and its extension block's size; false when the
    // header or the extension block does not fit.
    bool EntryAt(std::uint32_t index, std::uint64_t* at, std::uint32_t* extensionBytes) const;
    // What filling from entry `index` gives, checked against the pack.
    struct Fill {
        std::uint32_t width, height, depth, code, mips, removed;
    };
    bool PlanFill(std::uint32_t index, std::uint32_t skip, std::uint32_t maxExponent, std::uint32_t mipOverride,
                  Fill* out) const;

    const std::uint8_t* m_pack;
    std::uint64_t m_size;
};

// Writes the texture's levels from the entry's pixel data (after its extension block)
// into its device texture, level by level and each slice or face of a level, under
// the device lock. `pixelBytes` is what the pixel data holds; false, nothing written,
// when the levels need more.
bool UploadTextureLevels(fzgl::CDX11Texture& texture, const std::uint8_t* entry, const std::uint8_t* pixels,
                         std::uint64_t pixelBytes);
