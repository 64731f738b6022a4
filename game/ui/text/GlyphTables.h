#pragma once
// The constant tables the text drawer lays glyphs out with: the Latin page's glyph map
// (a cell per entry, its position the glyph index), the half-width advances, the sorted
// two-byte code tables of the Korean and Traditional Chinese pages, the line-break
// tables, the capitalisation map and the vowel test. The font pages the data generator
// draws are cut by these same tables, so both sides share this header.
#include <cstdint>

namespace glyphs {

constexpr std::uint32_t kLatinGlyphCount = 336;
constexpr std::uint32_t kKoreanCodeCount = 3339;
constexpr std::uint32_t kChineseCodeCount = 13741;
constexpr std::uint32_t kHalfWidthCount = 96; // ASCII 0x20..0x7F

// The pages' pixel sizes and cells.
constexpr std::uint32_t kLatinPageWidth = 512;
constexpr std::uint32_t kLatinPageHeight = 1024;
constexpr std::uint32_t kCjkPageSize = 4096;
constexpr std::uint32_t kCell = 32;
constexpr std::uint32_t kCjkHalfCellWidth = 20;
constexpr std::uint32_t kCjkAltStyleOffset = 2048;

struct LatinGlyph {
    std::uint64_t code; // packed UTF-8, first byte highest; 0: never matched
    float advance;      // at size 32
};

const LatinGlyph* LatinGlyphMap();
// The first position of code in the map (what a search in order finds), or -1.
std::int32_t FindLatinGlyph(std::uint64_t code);
// Packs a code point the way the decoder packs UTF-8 bytes.
constexpr std::uint64_t PackUtf8(std::uint32_t cp) {
    if (cp < 0x80) return cp;
    if (cp < 0x800) return (0xC0u | cp >> 6) << 8 | (0x80u | (cp & 0x3F));
    return static_cast<std::uint64_t>(0xE0u | cp >> 12) << 16 | (0x80u | (cp >> 6 & 0x3F)) << 8 | (0x80u | (cp & 0x3F));
}
// The code point of a packed character of one to three bytes.
std::uint32_t UnpackUtf8(std::uint64_t code);

// Half-width advance of glyph h (ASCII - 32) at size 32: h 0 is the space.
float LatinHalfAdvance(std::uint32_t h);
float CjkHalfAdvance(std::uint32_t h);

// Sorted two-byte codes; a code's position is its glyph index.
const std::uint16_t* KoreanCodes();
const std::uint16_t* ChineseCodes();
// Binary search; -1 when absent.
std::int32_t FindCode(const std::uint16_t* table, std::uint32_t count, std::uint32_t code);
// 1 open Hangul syllable, 2 final rieul, 0 any other final or no syllable. Korean glyph
// indexes only; the syllables reach Unicode through the platform's code page 949.
std::uint32_t KoreanFinalClass(std::uint32_t glyph);

bool IsNoLineStartChar(std::uint32_t code);
bool IsNoLineEndChar(std::uint32_t code);

// The capital of a one- or two-byte packed code, or the code itself.
std::uint64_t CapitalOf(std::uint64_t code);
bool IsVowelInitial(std::uint64_t code);

} // namespace glyphs
