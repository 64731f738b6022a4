#pragma once
// The small text rules the drawer and the menus share: which language numbers are
// Latin-script and which two-byte, the per-language glyph-sheet geometry and special
// characters, byte-class tests of UTF-8 and the two-byte code pages, the escape-tag
// letters, where a line may break, and the global language tests the screens ask.
// Languages: 0 English, 1 French, 2 German, 3 Italian, 4 Korean, 5 Spanish,
// 6 Traditional Chinese; any other number is neither script.
#include <cstdint>

namespace text {

bool IsTwoByteScript(std::uint32_t language); // Korean or Traditional Chinese

// 336, 3339 or 13741; 0 for any other language number.
std::uint32_t GlyphCount(std::uint32_t language);
// Top-left texture position of glyph `index`'s cell; the second-half flag picks the
// lower half of a two-byte sheet. Other languages leave uv as it was.
void GlyphCellPosition(std::uint32_t language, std::uint32_t index, bool secondHalf, float uv[2]);
// The same for special (half-width) cell n.
void SpecialCellPosition(std::uint32_t language, std::uint32_t n, bool secondHalf, float uv[2]);

// 0x20 Latin-script, 0xA140 Traditional Chinese, 0xA1A0 Korean, 0 otherwise.
std::uint32_t BlankChar(std::uint32_t language);
// 0x2A Latin-script, 0xA1AF Traditional Chinese, 0xA3AA Korean, 0 otherwise.
std::uint32_t AsteriskChar(std::uint32_t language);
// What stands for a two-byte code outside the glyph table: 0x20 Latin-script, then as
// the asterisk.
std::uint32_t ReplacementChar(std::uint32_t language);
// Korean and Traditional Chinese 0xA1-0xFA; other languages 0x80-0x9F or 0xE0-0xFC.
bool IsTwoByteLead(std::uint32_t language, unsigned char b);

constexpr bool IsUtf8SingleByte(unsigned char b) { return b < 0x80; }
// The length a lead byte announces (2..6), 0 for a byte that leads no sequence.
constexpr std::uint32_t Utf8LeadLength(unsigned char b) {
    return b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF7 ? 4
         : b >= 0xF8 && b <= 0xFB ? 5 : b >= 0xFC && b <= 0xFD ? 6 : 0;
}
constexpr bool IsUtf8Continuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }
constexpr bool IsUtf8ValidFirst(unsigned char b) { return b < 0x80 || (b >= 0xC2 && b <= 0xFD); }
constexpr bool IsUpperLetter(unsigned char b) { return b >= 'A' && b <= 'Z'; }
constexpr bool IsLowerLetter(unsigned char b) { return b >= 'a' && b <= 'z'; }
constexpr bool IsLetter(unsigned char b) { return IsUpperLetter(b) || IsLowerLetter(b); }
constexpr bool IsPrintableAscii(unsigned char b) { return b >= 0x20 && b <= 0x7F; }
constexpr bool IsEscape(unsigned char b) { return b == 27; }
// French keeps a space before these: the space stays with the punctuation.
constexpr bool IsFrenchNoBreakPunct(std::uint64_t c) { return c == '!' || c == ':' || c == ';' || c == '?'; }

// Position of the letter in "EFIGD", -1 for any other.
std::int32_t GetGrammarTagIndex(char letter);
inline bool IsGrammarTagLetter(char letter) { return GetGrammarTagIndex(letter) >= 0; }
// Base 36 ('0'-'9', 'A'-'Z'); anything else 0. The split form gives value div 4 and
// value mod 4.
std::uint32_t TagDigitValue(char c);
void SplitTagDigit(char c, std::uint32_t* quarter, std::uint32_t* remainder);

// Whether a line may break at p: at the end, at a newline, and at a space unless, in
// French, the next character is no-break punctuation.
bool IsBreakOpportunity(const char* p, std::uint32_t language);
// Past one leading newline (when asked to), then past one space.
const char* SkipLineStart(const char* p, bool skipNewline);

} // namespace text

// The text language tests of the screens (the settings' language; false before the
// program object exists).
bool IsFrenchLanguage();
bool IsKoreanLanguage();
bool IsTraditionalChinese();
