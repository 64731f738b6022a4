/*
 * Builds the glyph tables as compile-time constants and answers lookups on them: code to glyph
 * index, index to advance, and small character tests. The Latin map comes from hand-entered rows,
 * and a sorted index over it serves the searches. The Korean and Chinese tables are generated from
 * ranges and rules in ascending order, because the binary search relies on that and a code's
 * position is its glyph index. Static assertions tie the generated tables to the counts in the
 * header. One table is filled at run time, the Korean final classes, on the first query for a
 * syllable.
 */
#include "game/ui/text/GlyphTables.h"

#include "platform/TextCodePage.h"

#include <algorithm>
#include <array>

namespace glyphs {
namespace {

// A row entry as typed in, before packing. Its position is the cell number, so an entry can't be
// inserted or removed without shifting every glyph behind it.
struct LatinRowEntry {
    std::uint32_t cp; // 0: a dash
    // A dash may still carry a width, as three entries of row 18 do with 28.
    float advance;
};

// Rows of 16, as code point and advance at size 32.
constexpr LatinRowEntry kLatinRows[kLatinGlyphCount] = {
    // 0
    {0x3000, 32}, {0xFF1F, 32}, {0xFF0B, 32}, {0x2212, 32}, {0xFF0A, 32}, {0xFF10, 32}, {0xFF11, 32}, {0xFF12, 32},
    {0xFF13, 32}, {0xFF14, 32}, {0xFF15, 32}, {0xFF16, 32}, {0xFF17, 32}, {0xFF18, 32}, {0xFF19, 32}, {0, 0},
    // 1
    {0x20, 12}, {0x21, 10}, {0x22, 10}, {0x23, 18}, {0x24, 19}, {0x25, 28}, {0x26, 26}, {0x27, 7},
    {0x28, 10}, {0x29, 10}, {0x2A, 12}, {0x2B, 17}, {0x2C, 8}, {0x2D, 12}, {0x2E, 7}, {0x2F, 14},
    // 2
    {0x30, 19}, {0x31, 15}, {0x32, 20}, {0x33, 20}, {0x34, 21}, {0x35, 20}, {0x36, 20}, {0x37, 20},
    {0x38, 20}, {0x39, 20}, {0x3A, 8}, {0x3B, 8}, {0x3C, 12}, {0x3D, 17}, {0x3E, 12}, {0x3F, 16},
    // 3
    {0x40, 27}, {0x41, 24}, {0x42, 22}, {0x43, 22}, {0x44, 23}, {0x45, 21}, {0x46, 20}, {0x47, 24},
    {0x48, 23}, {0x49, 11}, {0x4A, 14}, {0x4B, 23}, {0x4C, 20}, {0x4D, 28}, {0x4E, 23}, {0x4F, 24},
    // 4
    {0x50, 22}, {0x51, 26}, {0x52, 24}, {0x53, 20}, {0x54, 23}, {0x55, 24}, {0x56, 24}, {0x57, 29},
    {0x58, 23}, {0x59, 23}, {0x5A, 21}, {0x5B, 10}, {0x5C, 25}, {0x5D, 10}, {0x5E, 16}, {0x5F, 17},
    // 5
    {0x60, 9}, {0x61, 19}, {0x62, 18}, {0x63, 16}, {0x64, 19}, {0x65, 17}, {0x66, 14}, {0x67, 19},
    {0x68, 19}, {0x69, 9}, {0x6A, 10}, {0x6B, 19}, {0x6C, 9}, {0x6D, 26}, {0x6E, 19}, {0x6F, 18},
    // 6
    {0x70, 19}, {0x71, 19}, {0x72, 15}, {0x73, 16}, {0x74, 13}, {0x75, 19}, {0x76, 19}, {0x77, 25},
    {0x78, 18}, {0x79, 19}, {0x7A, 16}, {0x7B, 10}, {0x7C, 8}, {0x7D, 10}, {0x7E, 11}, {0x7F, 0},
    // 7
    {0xC4, 24}, {0xD6, 25}, {0xDC, 24}, {0xE4, 18}, {0xF6, 18}, {0xFC, 20}, {0xDF, 20}, {0xC7, 24},
    {0xC9, 21}, {0xE7, 16}, {0xE0, 18}, {0xE2, 18}, {0xE8, 17}, {0xE9, 17}, {0xEA, 17}, {0xEB, 17},
    // 8
    {0xEE, 11}, {0xEF, 12}, {0xF4, 18}, {0xFB, 20}, {0xF9, 20}, {0x153, 26}, {0xBA, 11}, {0xC0, 24},
    {0xC2, 24}, {0x152, 27}, {0xC8, 21}, {0xCA, 21}, {0xCB, 21}, {0xCE, 13}, {0xCF, 13}, {0xD4, 24},
    // 9
    {0xD9, 23}, {0xDB, 23}, {0xCC, 11}, {0xEC, 9}, {0xD2, 24}, {0xF2, 18}, {0xD1, 24}, {0xF1, 19},
    {0xC1, 24}, {0xE1, 19}, {0xCD, 11}, {0xED, 9}, {0xD3, 24}, {0xF3, 18}, {0xDA, 23}, {0xFA, 19},
    // 10
    {0xBF, 17}, {0xA1, 7}, {0xD8, 24}, {0xF8, 19}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
    {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
    // 11
    {0x410, 27}, {0x411, 23}, {0x412, 23}, {0x413, 21}, {0x414, 27}, {0x415, 23}, {0x401, 23}, {0x416, 32},
    {0x417, 21}, {0x418, 25}, {0x419, 25}, {0x41A, 25}, {0x41B, 27}, {0x41C, 30}, {0x41D, 26}, {0x41E, 26},
    // 12
    {0x41F, 25}, {0x420, 22}, {0x421, 23}, {0x422, 24}, {0x423, 23}, {0x424, 26}, {0x425, 26}, {0x426, 26},
    {0x427, 25}, {0x428, 30}, {0x429, 31}, {0x42A, 27}, {0x42B, 29}, {0x42C, 23}, {0x42D, 24}, {0x42E, 30},
    // 13
    {0x42F, 25}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
    {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
    // 14
    {0x430, 19}, {0x431, 19}, {0x432, 19}, {0x433, 17}, {0x434, 23}, {0x435, 18}, {0x450, 18}, {0x436, 25},
    {0x437, 18}, {0x438, 21}, {0x439, 21}, {0x43A, 22}, {0x43B, 22}, {0x43C, 24}, {0x43D, 20}, {0x43E, 20},
    // 15
    {0x43F, 21}, {0x440, 21}, {0x441, 18}, {0x442, 19}, {0x443, 22}, {0x444, 30}, {0x445, 21}, {0x446, 22},
    {0x447, 22}, {0x448, 26}, {0x449, 27}, {0x44A, 21}, {0x44B, 26}, {0x44C, 18}, {0x44D, 18}, {0x44E, 26},
    // 16
    {0x44F, 21}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
    {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
    // 17
    {0xA9, 25}, {0xAE, 25}, {0x2019, 8}, {0x201D, 14}, {0xFF3F, 29}, {0x2018, 8}, {0x201C, 14}, {0x201E, 12},
    {0xB4, 9}, {0xB2, 13}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
    // 18
    {0x2460, 32}, {0x2461, 32}, {0x2462, 32}, {0x2463, 32}, {0x2464, 32}, {0x2465, 32}, {0x2466, 32}, {0x2467, 32},
    {0x2468, 32}, {0x2469, 32}, {0xFF0F, 28}, {0x266A, 18}, {0, 28}, {0x2665, 28}, {0, 28}, {0, 28},
    // 19
    {0x2606, 30}, {0x2605, 30}, {0x203B, 24}, {0x25B2, 30}, {0x25BC, 30}, {0x25B3, 30}, {0x25BD, 30}, {0x25A0, 28},
    {0x25A1, 28}, {0x25CF, 28}, {0x25CB, 28}, {0x2103, 20}, {0x2642, 23}, {0x2640, 22}, {0, 0}, {0, 0},
    // 20
    {0x2190, 28}, {0x2192, 28}, {0x2191, 12}, {0x2193, 12}, {0x21D4, 28}, {0x21D2, 28}, {0, 0}, {0, 0},
    {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
};

// Turns each code point into its packed UTF-8 form and keeps the position. 0xC4, for example,
// becomes 0xC384. Dashes get code 0, which no search returns.
constexpr std::array<LatinGlyph, kLatinGlyphCount> MakeLatinMap() {
    std::array<LatinGlyph, kLatinGlyphCount> map{};
    for (std::uint32_t i = 0; i < kLatinGlyphCount; ++i)
        map[i] = {kLatinRows[i].cp ? PackUtf8(kLatinRows[i].cp) : 0, kLatinRows[i].advance};
    // U+0020 is the only code that packs to a value below 0x21 besides the dashes.
    return map;
}
constexpr std::array<LatinGlyph, kLatinGlyphCount> kLatinMap = MakeLatinMap();

// Pairs a packed code with its cell, since sorting by code loses the position.
struct LatinIndexEntry {
    std::uint64_t code;
    std::uint32_t glyph;
};
// Counts the entries that aren't dashes. The index takes its size from this, so it has no empty
// slots at the end that would break the sorted order.
constexpr std::uint32_t CountLatinCodes() {
    std::uint32_t n = 0;
    for (const LatinGlyph& g : kLatinMap) n += g.code != 0 ? 1 : 0;
    return n;
}
constexpr std::uint32_t kLatinCodes = CountLatinCodes();

// Sorted by code, then position, so the first hit of a search equals the first match
// of a walk in order.
constexpr std::array<LatinIndexEntry, kLatinCodes> MakeLatinIndex() {
    std::array<LatinIndexEntry, kLatinCodes> index{};
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < kLatinGlyphCount; ++i)
        if (kLatinMap[i].code != 0) index[n++] = {kLatinMap[i].code, i};
    // Insertion sort, usable in a constant expression. The rows aren't in code order: row 0 holds
    // three-byte codes such as 0x3000, packed as 0xE38080, which have to move behind the ASCII of
    // row 1.
    for (std::uint32_t i = 1; i < n; ++i) {
        const LatinIndexEntry e = index[i];
        std::uint32_t j = i;
        // The glyph comparison settles equal codes, so if a code is entered twice the lower cell
        // comes first.
        for (; j > 0 && (index[j - 1].code > e.code || (index[j - 1].code == e.code && index[j - 1].glyph > e.glyph)); --j)
            index[j] = index[j - 1];
        index[j] = e;
    }
    return index;
}
constexpr std::array<LatinIndexEntry, kLatinCodes> kLatinIndex = MakeLatinIndex();

// Indexed by ASCII code minus 32, so 'A' is entry 33 with advance 19.
constexpr float kCjkHalf[kHalfWidthCount] = {
    10, 8,  15, 20, 20, 18, 17, 8,  10, 11, 17, 20, 10, 20, 10, 17, 17, 12, 17, 18, 18, 17, 17, 18,
    17, 17, 10, 11, 19, 20, 19, 18, 19, 19, 18, 17, 16, 16, 15, 18, 16, 6,  16, 17, 16, 18, 18, 18,
    17, 18, 17, 18, 16, 17, 18, 18, 17, 18, 16, 12, 16, 10, 17, 17, 11, 18, 20, 19, 19, 19, 13, 20,
    19, 7,  10, 18, 8,  20, 19, 19, 20, 19, 14, 20, 13, 18, 19, 20, 18, 18, 17, 11, 6,  10, 13, 18,
};

// Both ends are inclusive.
struct CodeRange {
    std::uint16_t first, last;
};
// The symbol codes in front of the syllables. The ranges must stay ascending and must not overlap,
// or FindCode would miss entries.
constexpr CodeRange kKoreanRanges[] = {
    {0xA1A0, 0xA1FE}, {0xA2A1, 0xA2E7}, {0xA3A1, 0xA3FE}, {0xA4A1, 0xA4FE}, {0xA5A1, 0xA5AA}, {0xA5B0, 0xA5B9},
    {0xA5C1, 0xA5D8}, {0xA5E1, 0xA5F8}, {0xA6A1, 0xA6E4}, {0xA7A1, 0xA7EF}, {0xA8A1, 0xA8A4}, {0xA8A6, 0xA8A6},
    {0xA8A8, 0xA8AF}, {0xA8B1, 0xA8FE}, {0xA9A1, 0xA9FE}, {0xAAA1, 0xAAF3}, {0xABA1, 0xABF6}, {0xACA1, 0xACC1},
    {0xACD1, 0xACF1},
};

// Writes the 989 symbol codes first, then 25 lead bytes with 94 trail bytes each, which is 2350
// syllables. All syllables therefore sit at the end of the table, and KoreanFinalClass depends on
// that.
constexpr std::array<std::uint16_t, kKoreanCodeCount> MakeKoreanCodes() {
    std::array<std::uint16_t, kKoreanCodeCount> codes{};
    std::uint32_t n = 0;
    for (const CodeRange& r : kKoreanRanges)
        for (std::uint32_t c = r.first; c <= r.last && n < kKoreanCodeCount; ++c) codes[n++] = static_cast<std::uint16_t>(c);
    for (std::uint32_t lead = 0xB0; lead <= 0xC8; ++lead)
        for (std::uint32_t trail = 0xA1; trail <= 0xFE; ++trail)
            if (n < kKoreanCodeCount) codes[n++] = static_cast<std::uint16_t>(lead << 8 | trail);
    return codes;
}
// Counts without the table limit. The fill stops silently when the table is full and leaves zeros
// when it runs short, so the assertion below is what catches a changed range.
constexpr std::uint32_t CountKoreanCodes() {
    std::uint32_t n = 0;
    for (const CodeRange& r : kKoreanRanges) n += r.last - r.first + 1u;
    return n + 25u * 94u;
}
static_assert(CountKoreanCodes() == kKoreanCodeCount, "the Korean page's ranges");
constexpr std::array<std::uint16_t, kKoreanCodeCount> kKorean = MakeKoreanCodes();

// Names the gaps in the regular lead and trail grid. Each code omitted here moves the glyph index
// of all later codes down by one.
constexpr bool ChineseCodeOmitted(std::uint32_t lead, std::uint32_t trail) {
    // The user-defined codes of lead 0xC8 are no characters of the page.
    if (lead == 0xC8) return true;
    if (lead == 0xA2)
        return trail == 0x42 || trail == 0xA4 || trail == 0xA5 || trail == 0xA6 || trail == 0xA7 || trail == 0xCC ||
               trail == 0xCE;
    if (lead == 0xA3) return trail >= 0xC0 && trail != 0xE1;
    if (lead == 0xC7) return trail >= 0xFD;
    // 0xF9FE stays in, so it is the last code of the table.
    if (lead == 0xF9) return trail >= 0xFA && trail <= 0xFD;
    return false;
}

// Walks lead bytes, then trail bytes, both upwards, which gives a sorted table.
constexpr std::array<std::uint16_t, kChineseCodeCount> MakeChineseCodes() {
    std::array<std::uint16_t, kChineseCodeCount> codes{};
    std::uint32_t n = 0;
    for (std::uint32_t lead = 0xA1; lead <= 0xF9; ++lead) {
        for (std::uint32_t trail = 0x40; trail <= 0xFE; ++trail) {
            // Trail bytes run 0x40..0x7E and 0xA1..0xFE, 157 per lead. 89 leads give 13973 codes,
            // and the 232 omitted ones leave 13741.
            if ((trail > 0x7E && trail < 0xA1) || ChineseCodeOmitted(lead, trail)) continue;
            if (n < kChineseCodeCount) codes[n] = static_cast<std::uint16_t>(lead << 8 | trail);
            // Counts on past the end of the table, so that too many codes show up as well as too
            // few.
            ++n;
        }
    }
    // A wrong count yields an all-zero table, which makes the assertion on the first and last code
    // fail.
    return n == kChineseCodeCount ? codes : std::array<std::uint16_t, kChineseCodeCount>{};
}
constexpr std::array<std::uint16_t, kChineseCodeCount> kChinese = MakeChineseCodes();
static_assert(kChinese[0] == 0xA140 && kChinese[kChineseCodeCount - 1] == 0xF9FE, "the Big5 rule's count");

// Two-byte codes of the Chinese page, plus ASCII space, full stop and comma. The list isn't
// sorted, so it is searched linearly. The test sees only the number: 0xA1A4 is also a code of the
// Korean page, so the caller has to know which page the text uses.
constexpr std::uint16_t kNoLineStart[] = {0xA140, 0xA141, 0xA142, 0xA143, 0xA14D, 0xA15E, 0xA166, 0xA16A, 0xA16E,
                                          0xA172, 0xA176, 0xA17A, 0xA1A4, 0xA148, 0xA149, 0x20,   0x2E,   0x2C};
constexpr std::uint16_t kNoLineEnd[] = {0xA15D, 0xA165, 0xA169, 0xA16D, 0xA171, 0xA175, 0xA179, 0xA1A3};

// Holds plain code points, not packed codes; callers unpack before comparing.
struct CapitalPair {
    std::uint32_t lower, upper;
};
// Serves both CapitalOf and IsVowelInitial. A new consonant pair must also be excluded in
// IsVowelInitial, which takes all other letters here for vowels.
constexpr CapitalPair kCapitals[] = {
    {0xE0, 0xC0}, {0xE1, 0xC1}, {0xE2, 0xC2}, {0xE4, 0xC4}, {0xE7, 0xC7}, {0xE8, 0xC8},   {0xE9, 0xC9}, {0xEA, 0xCA},
    {0xEB, 0xCB}, {0xEC, 0xCC}, {0xED, 0xCD}, {0xEE, 0xCE}, {0xEF, 0xCF}, {0xF1, 0xD1},   {0xF2, 0xD2}, {0xF3, 0xD3},
    {0xF4, 0xD4}, {0xF6, 0xD6}, {0x153, 0x152}, {0xF9, 0xD9}, {0xFA, 0xDA}, {0xFB, 0xDB}, {0xFC, 0xDC},
};

} // namespace

const LatinGlyph* LatinGlyphMap() { return kLatinMap.data(); }

std::int32_t FindLatinGlyph(std::uint64_t code) {
    if (code == 0) return -1;
    const auto* end = kLatinIndex.data() + kLatinIndex.size();
    // Finds the first entry not below code, which is the lowest cell if a code occurs twice. 'A'
    // (0x41) gives cell 49.
    const auto* it = std::lower_bound(kLatinIndex.data(), end, code,
                                      [](const LatinIndexEntry& e, std::uint64_t c) { return e.code < c; });
    // The search also stops at the next larger code when this one is absent, hence the equality
    // test.
    return it != end && it->code == code ? static_cast<std::int32_t>(it->glyph) : -1;
}

// Reverses PackUtf8 by stripping the marker bits: 0xC384 gives 3 << 6 | 4 = 0xC4, and 0xE28690
// gives 0x2190. The bytes aren't validated.
std::uint32_t UnpackUtf8(std::uint64_t code) {
    if (code < 0x80) return static_cast<std::uint32_t>(code);
    if (code <= 0xFFFF) return static_cast<std::uint32_t>((code >> 8 & 0x1F) << 6 | (code & 0x3F));
    return static_cast<std::uint32_t>((code >> 16 & 0x0F) << 12 | (code >> 8 & 0x3F) << 6 | (code & 0x3F));
}

// ASCII starts at cell 16 of the map, so h 33 ('A') reads cell 49 and returns 24. The last
// half-width position, 0x7F, and anything beyond it have no width.
float LatinHalfAdvance(std::uint32_t h) {
    if (h == 0 || h >= kHalfWidthCount - 1) return h == 0 ? 12.0f : 0.0f;
    return kLatinMap[16 + h].advance;
}

float CjkHalfAdvance(std::uint32_t h) { return h < kHalfWidthCount ? kCjkHalf[h] : 0.0f; }

const std::uint16_t* KoreanCodes() { return kKorean.data(); }
const std::uint16_t* ChineseCodes() { return kChinese.data(); }

std::int32_t FindCode(const std::uint16_t* table, std::uint32_t count, std::uint32_t code) {
    // Signed bounds let high drop to -1 when count is 0 or code lies below the first entry, which
    // ends the loop.
    std::int32_t low = 0, high = static_cast<std::int32_t>(count) - 1;
    while (low <= high) {
        const std::int32_t middle = (low + high) / 2;
        if (table[middle] == code) return middle;
        if (table[middle] < code) low = middle + 1;
        else high = middle - 1;
    }
    return -1;
}

std::uint32_t KoreanFinalClass(std::uint32_t glyph) {
    // 3339 - 2350 = 989, the index of the first syllable, code 0xB0A1.
    constexpr std::uint32_t kFirstSyllable = kKoreanCodeCount - 2350;
    struct Classes {
        std::uint8_t value[2350];
        Classes() {
            for (std::uint32_t i = 0; i < 2350; ++i) {
                const std::uint16_t code = kKorean[kFirstSyllable + i];
                const char bytes[3] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF), 0};
                char16_t out[4] = {};
                value[i] = 0;
                // A code that doesn't convert to exactly one UTF-16 unit keeps class 0.
                if (plat::MultiByteToUtf16(plat::kCodePageKorean, bytes, out, 4) != 1) continue;
                if (out[0] < 0xAC00 || out[0] > 0xD7A3) continue;
                // Unicode orders the syllables from 0xAC00 in groups of 28, one per final, with no
                // final first. 0xAC00 gives 0 (class 1), 0xAC08 gives 8 (class 2) and 0xAC01 gives
                // 1 (class 0).
                const std::uint32_t final = (out[0] - 0xAC00u) % 28u;
                value[i] = final == 0 ? 1 : final == 8 ? 2 : 0; // 8: rieul
            }
        }
    };
    // Tested before the static below, so symbols and out-of-range indexes neither build the table
    // nor read outside it.
    if (glyph < kFirstSyllable || glyph >= kKoreanCodeCount) return 0;
    // Built once, on the first syllable asked for; the language makes this initialisation
    // thread-safe.
    static const Classes classes;
    return classes.value[glyph - kFirstSyllable];
}

bool IsNoLineStartChar(std::uint32_t code) { return std::find(std::begin(kNoLineStart), std::end(kNoLineStart), code) != std::end(kNoLineStart); }
bool IsNoLineEndChar(std::uint32_t code) { return std::find(std::begin(kNoLineEnd), std::end(kNoLineEnd), code) != std::end(kNoLineEnd); }

std::uint64_t CapitalOf(std::uint64_t code) {
    if (code >= 'a' && code <= 'z') return code - 32;
    // Only two-byte packed codes go on to the table, so three-byte characters return unchanged.
    if (code < 0xC280 || code > 0xDFBF) return code;
    const std::uint32_t cp = UnpackUtf8(code);
    // 0xC3A9 unpacks to 0xE9, pairs with 0xC9 and returns as 0xC389. A letter without a pair, such
    // as 0xDF, comes back as it is.
    for (const CapitalPair& p : kCapitals)
        if (p.lower == cp) return PackUtf8(p.upper);
    return code;
}

// Accepts either case. Accented letters count as vowels when they appear on either side of
// kCapitals.
bool IsVowelInitial(std::uint64_t code) {
    switch (code) {
    case 'A': case 'E': case 'I': case 'O': case 'U': case 'a': case 'e': case 'i': case 'o': case 'u': return true;
    default: break;
    }
    if (code < 0xC280 || code > 0xDFBF) return false;
    const std::uint32_t cp = UnpackUtf8(code);
    // The two consonants in kCapitals, c with cedilla and n with tilde, in both cases.
    if (cp == 0xE7 || cp == 0xF1 || cp == 0xC7 || cp == 0xD1) return false;
    for (const CapitalPair& p : kCapitals)
        if (p.lower == cp || p.upper == cp) return true;
    return false;
}

} // namespace glyphs
