/*
 * Answers small questions about text from a language number and a byte, a character or a cell
 * index, and keeps no state. Languages fall into the Latin-script ones, the two-byte pair 4 and 6,
 * and the rest, for which counts and characters are 0 and positions are left as they were. The
 * functions in the namespace take the language as an argument, while the three global tests at the
 * end ask for the current one themselves.
 */
#include "game/ui/text/TextHelpers.h"

#include "game/data/TextLanguage.h"
#include "game/main/Main.h"
#include "game/ui/text/GlyphTables.h"
#include "source/system/Settings.h"

namespace text {

bool IsTwoByteScript(std::uint32_t language) { return language == 4 || language == 6; }

std::uint32_t GlyphCount(std::uint32_t language) {
    if (IsLatinScriptLanguage(language)) return glyphs::kLatinGlyphCount;
    if (language == 4) return glyphs::kKoreanCodeCount;
    if (language == 6) return glyphs::kChineseCodeCount;
    return 0;
}

void GlyphCellPosition(std::uint32_t language, std::uint32_t index, bool secondHalf, float uv[2]) {
    if (IsLatinScriptLanguage(language)) {
        // Latin-script sheets have 16 cells to a row and two-byte sheets 128: index 35 is column 3
        // of row 2 on the former, index 300 column 44 of row 2 on the latter.
        uv[0] = static_cast<float>(index % 16 * glyphs::kCell) / static_cast<float>(glyphs::kLatinPageWidth);
        uv[1] = static_cast<float>(index / 16 * glyphs::kCell) / static_cast<float>(glyphs::kLatinPageHeight);
    } else if (IsTwoByteScript(language)) {
        const std::uint32_t y = index / 128 * glyphs::kCell + (secondHalf ? glyphs::kCjkAltStyleOffset : 0u);
        uv[0] = static_cast<float>(index % 128 * glyphs::kCell) / static_cast<float>(glyphs::kCjkPageSize);
        uv[1] = static_cast<float>(y) / static_cast<float>(glyphs::kCjkPageSize);
    }
}

void SpecialCellPosition(std::uint32_t language, std::uint32_t n, bool secondHalf, float uv[2]) {
    if (IsLatinScriptLanguage(language)) {
        GlyphCellPosition(language, n, secondHalf, uv);
    } else if (IsTwoByteScript(language)) {
        uv[0] = static_cast<float>(n * glyphs::kCjkHalfCellWidth) / static_cast<float>(glyphs::kCjkPageSize);
        // The special cells lie in two rows at the bottom of the page, starting 32 above the edge
        // for the first half and 64 for the second.
        uv[1] = static_cast<float>(glyphs::kCjkPageSize - (secondHalf ? 64u : 32u)) / static_cast<float>(glyphs::kCjkPageSize);
    }
}

std::uint32_t BlankChar(std::uint32_t language) {
    return IsLatinScriptLanguage(language) ? 0x20u : language == 6 ? 0xA140u : language == 4 ? 0xA1A0u : 0u;
}

std::uint32_t AsteriskChar(std::uint32_t language) {
    return IsLatinScriptLanguage(language) ? 0x2Au : language == 6 ? 0xA1AFu : language == 4 ? 0xA3AAu : 0u;
}

std::uint32_t ReplacementChar(std::uint32_t language) { return IsLatinScriptLanguage(language) ? 0x20u : AsteriskChar(language); }

bool IsTwoByteLead(std::uint32_t language, unsigned char b) {
    if (IsTwoByteScript(language)) return b >= 0xA1 && b <= 0xFA;
    return (b >= 0x80 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

std::int32_t GetGrammarTagIndex(char letter) {
    static constexpr char kLetters[] = "EFIGD";
    for (std::int32_t i = 0; i < 5; ++i)
        if (kLetters[i] == letter) return i;
    return -1;
}

std::uint32_t TagDigitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A' + 10);
    return 0;
}

void SplitTagDigit(char c, std::uint32_t* quarter, std::uint32_t* remainder) {
    // 'Z' is 35, the highest digit, and splits into 8 and 3.
    const std::uint32_t value = TagDigitValue(c);
    *quarter = value / 4;
    *remainder = value % 4;
}

bool IsBreakOpportunity(const char* p, std::uint32_t language) {
    if (*p == '\0' || *p == '\n') return true;
    if (*p != ' ') return false;
    // p is at a space here, so p[1] is at worst the terminator, which allows the break.
    return !(language == 1 && IsFrenchNoBreakPunct(static_cast<unsigned char>(p[1])));
}

const char* SkipLineStart(const char* p, bool skipNewline) {
    if (skipNewline && *p == '\n') ++p;
    // At most one space is passed; further ones stay at the start of the line.
    if (*p == ' ') ++p;
    return p;
}

} // namespace text

namespace {

bool TextLanguageIs(std::uint32_t language) { return CMain::Instance() != nullptr && GetTextLanguage() == language; }

} // namespace

bool IsFrenchLanguage() { return TextLanguageIs(1); }
bool IsKoreanLanguage() { return TextLanguageIs(4); }
bool IsTraditionalChinese() { return TextLanguageIs(6); }
