#pragma once
// The text drawer singleton (it may be absent). So far it holds character decoding
// for the game's text encodings and the markup entry point; layout, glyph tables and
// the tag passes join it with the UI foundation. While it exists it lends the system
// layer's name collation its decoder.
#include "source/system/Collation.h"

#include <cstdint>

struct TagParams;

// One decoded character; callers zero it first.
struct DecodedChar {
    std::uint64_t code;      // the character's bytes packed big-endian
    std::uint32_t byteCount; // 0 when the byte does not start a character
    std::uint32_t glyph;
    float advance;
};

class CTextDrawer final : public ICollationText {
public:
    static CTextDrawer* Create(); // the existing drawer when there is one
    static void Destroy();
    static CTextDrawer* Get();

    // Latin-script languages: UTF-8. Korean and Traditional Chinese: a lead byte
    // 0xA1..0xFA starts a two-byte character, 0x20..0x7F is a half-width one.
    const char* DecodeChar(const char* p, DecodedChar& out) const;
    // The length comes from the first byte alone (1 to 6 bytes); the following bytes
    // are packed unchecked, but never past the terminating zero.
    static const char* DecodeUtf8Char(const char* p, DecodedChar& out);

    // Removes the markup tags in place. The tag passes are not built yet: text passes
    // through unchanged.
    bool PreprocessTags(char* text, std::uint32_t size, const TagParams* params);

    bool PreprocessTags(char* text, std::uint32_t capacity) override;

    // The glyph cache lives in a buffer its first user lends; that user tears it down.
    static constexpr std::uint32_t kGlyphCacheEntryBytes = 64;
    bool IsGlyphCacheSetUp() const { return m_glyphCache != nullptr; }
    void SetupGlyphCache(void* buffer, std::uint32_t entries);
    void TeardownGlyphCache();
    std::uint32_t GetGlyphCacheEntries() const { return m_glyphCacheEntries; }
    const char* DecodeCharacter(const char* p, std::uint64_t* code, bool* decoded) const override;

private:
    CTextDrawer() = default;
    ~CTextDrawer() = default;

    void* m_glyphCache = nullptr;
    std::uint32_t m_glyphCacheEntries = 0;
};
