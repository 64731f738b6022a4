#include "game/ui/TextDrawer.h"

#include "source/system/Settings.h"

#include <new>

namespace {

CTextDrawer* g_drawer = nullptr;

std::uint32_t Utf8Length(unsigned char first) {
    if (first < 0x80) return 1;
    if (first >= 0xC2 && first <= 0xDF) return 2;
    if (first >= 0xE0 && first <= 0xEF) return 3;
    if (first >= 0xF0 && first <= 0xF7) return 4;
    if (first >= 0xF8 && first <= 0xFB) return 5;
    if (first >= 0xFC && first <= 0xFD) return 6;
    return 0;
}

bool IsLatinScript() {
    const std::uint32_t language = GetTextLanguage();
    return language != kLanguageKorean && language != kLanguageTraditionalChinese;
}

} // namespace

CTextDrawer* CTextDrawer::Create() {
    if (!g_drawer) {
        g_drawer = new (std::nothrow) CTextDrawer;
        if (g_drawer) SetCollationText(g_drawer);
    }
    return g_drawer;
}

void CTextDrawer::Destroy() {
    if (!g_drawer) return;
    SetCollationText(nullptr);
    delete g_drawer;
    g_drawer = nullptr;
}

CTextDrawer* CTextDrawer::Get() { return g_drawer; }

const char* CTextDrawer::DecodeUtf8Char(const char* p, DecodedChar& out) {
    out.code = 0;
    out.advance = 0.0f;
    const std::uint32_t length = Utf8Length(static_cast<unsigned char>(*p));
    if (length == 0) {
        out.byteCount = 0;
        return p + 1;
    }
    std::uint32_t taken = 0;
    for (; taken < length && (taken == 0 || p[taken] != '\0'); ++taken)
        out.code = (out.code << 8) | static_cast<unsigned char>(p[taken]);
    out.byteCount = taken;
    return p + taken;
}

const char* CTextDrawer::DecodeChar(const char* p, DecodedChar& out) const {
    if (IsLatinScript()) return DecodeUtf8Char(p, out);
    const unsigned char first = static_cast<unsigned char>(*p);
    if (first >= 0xA1 && first <= 0xFA && p[1] != '\0') {
        out.code = static_cast<std::uint64_t>(first) * 256 + static_cast<unsigned char>(p[1]);
        out.byteCount = 2;
        return p + 2;
    }
    if (first >= 0x20 && first <= 0x7F) {
        out.code = first;
        out.byteCount = 1;
        return p + 1;
    }
    return p + 1;
}

bool CTextDrawer::PreprocessTags(char* text, std::uint32_t size, const TagParams*) { return text && size > 0; }

bool CTextDrawer::PreprocessTags(char* text, std::uint32_t capacity) { return PreprocessTags(text, capacity, nullptr); }

const char* CTextDrawer::DecodeCharacter(const char* p, std::uint64_t* code, bool* decoded) const {
    DecodedChar character{};
    const char* next = DecodeChar(p, character);
    *code = character.code;
    *decoded = character.byteCount != 0;
    return next;
}

void CTextDrawer::SetupGlyphCache(void* buffer, std::uint32_t entries) {
    m_glyphCache = buffer;
    m_glyphCacheEntries = buffer ? entries : 0;
}

void CTextDrawer::TeardownGlyphCache() {
    m_glyphCache = nullptr;
    m_glyphCacheEntries = 0;
}
