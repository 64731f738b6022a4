#include "game/ui/flow/NameEntryGrids.h"

#include "game/ui/text/GlyphTables.h"

namespace name_grids {

namespace {

constexpr std::uint16_t kEmptyGridCell = 0xFFFFu;

// The Bopomofo symbols in Big5 order, ㄅ 0xA374 to ㄩ 0xA3BA.
constexpr std::uint16_t BopomofoCode(std::uint32_t i) {
    return static_cast<std::uint16_t>(i < 11 ? 0xA374 + i : 0xA3A1 + (i - 11));
}
// Positions in that order: ㄅ 0 .. ㄙ 20, ㄚ 21, ㄛ 22, ㄜ 23, ㄝ 24, ㄞ 25, ㄟ 26, ㄠ 27,
// ㄡ 28, ㄢ 29, ㄣ 30, ㄤ 31, ㄥ 32, ㄦ 33, ㄧ 34, ㄨ 35, ㄩ 36.
constexpr std::int8_t kBopomofoLayout[6][20] = {
    {0, 1, 2, 3, -1, 34, 35, 36, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {4, 5, 6, 7, -1, 21, 22, 23, 24, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {8, 9, 10, -1, -1, 25, 26, 27, 28, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {11, 12, 13, -1, -1, 29, 30, 31, 32, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {14, 15, 16, 17, -1, 33, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {18, 19, 20, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
};
// The group of each Bopomofo position; -1 for ㄝ, ㄟ and ㄥ, which open no group.
constexpr std::int8_t kGroupOfBopomofo[37] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                              13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, -1, 24,
                                              -1, 25, 26, 27, 28, 29, -1, 30, 31, 32, 33};

// KS X 1001 compatibility jamo: ㄱ ㄲ ㄴ ㄷ ㄸ ㄹ ㅁ ㅂ ㅃ ㅅ / ㅆ ㅇ ㅈ ㅉ ㅊ ㅋ ㅌ ㅍ ㅎ.
constexpr std::uint16_t kKoreanInitials[19] = {0xA4A1, 0xA4A2, 0xA4A4, 0xA4A7, 0xA4A8, 0xA4A9, 0xA4B1,
                                               0xA4B2, 0xA4B3, 0xA4B5, 0xA4B6, 0xA4B7, 0xA4B8, 0xA4B9,
                                               0xA4BA, 0xA4BB, 0xA4BC, 0xA4BD, 0xA4BE};

struct CodeRange {
    std::uint16_t first, last;
};

// Fills cells from the ranges, taking only codes the font page draws, up to `codes`
// codes; the rest of the grid stays empty.
template <std::uint32_t N, std::uint32_t R>
void FillSymbolGrid(std::uint16_t (&grid)[N], std::uint32_t start, const CodeRange (&ranges)[R], std::uint32_t codes,
                    const std::uint16_t* table, std::uint32_t tableCount) {
    std::uint32_t at = start;
    for (const CodeRange& r : ranges) {
        for (std::uint32_t c = r.first; c <= r.last && at < codes; ++c)
            if (glyphs::FindCode(table, tableCount, c) >= 0) grid[at++] = static_cast<std::uint16_t>(c);
    }
}

struct WideGrids {
    std::uint16_t koreanConsonants[kGroupGridCells];
    std::uint16_t koreanSymbols[kKoreanSymbolCells];
    std::uint16_t chineseBopomofo[kGroupGridCells];
    std::uint16_t chineseInitials[kGroupGridCells];
    std::uint16_t chineseSymbols[kChineseSymbolCells];

    WideGrids() {
        for (std::uint16_t& c : koreanConsonants) c = kEmptyGridCell;
        for (std::uint16_t& c : koreanSymbols) c = kEmptyGridCell;
        for (std::uint16_t& c : chineseBopomofo) c = kEmptyGridCell;
        for (std::uint16_t& c : chineseInitials) c = kEmptyGridCell;
        for (std::uint16_t& c : chineseSymbols) c = kEmptyGridCell;
        for (std::uint32_t k = 0; k < 19; ++k) koreanConsonants[k < 10 ? k : 20 + (k - 10)] = kKoreanInitials[k];
        for (std::uint32_t r = 0; r < 6; ++r) {
            for (std::uint32_t c = 0; c < 20; ++c) {
                const std::int32_t p = kBopomofoLayout[r][c];
                if (p < 0) continue;
                chineseBopomofo[r * 20 + c] = BopomofoCode(static_cast<std::uint32_t>(p));
                if (kGroupOfBopomofo[p] >= 0) chineseInitials[r * 20 + c] = BopomofoCode(static_cast<std::uint32_t>(p));
            }
        }
        // Korean: the full-width digits, ten punctuation marks, then from the second
        // row (which opens with the blank 0xA1A0) punctuation, symbols, full-width signs
        // and the Greek letters: 258 codes.
        constexpr CodeRange kKoreanDigits[] = {{0xA3B0, 0xA3B9}, {0xA1A2, 0xA1AB}};
        FillSymbolGrid(koreanSymbols, 0, kKoreanDigits, 20, glyphs::KoreanCodes(), glyphs::kKoreanCodeCount);
        koreanSymbols[20] = 0xA1A0;
        constexpr CodeRange kKoreanRest[] = {{0xA1AC, 0xA1FE}, {0xA2A1, 0xA2E5}, {0xA3A1, 0xA3AF}, {0xA3BA, 0xA3C0},
                                             {0xA3DB, 0xA3E0}, {0xA3FB, 0xA3FE}, {0xA5C1, 0xA5D8}, {0xA5E1, 0xA5F8},
                                             {0xA6A1, 0xA6E4}};
        FillSymbolGrid(koreanSymbols, 21, kKoreanRest, 258, glyphs::KoreanCodes(), glyphs::kKoreanCodeCount);
        // Chinese: full-width A-Z, a-z, 0-9, then punctuation, brackets, shapes and
        // mathematical signs: 217 codes.
        constexpr CodeRange kChineseRanges[] = {{0xA2CF, 0xA2E8}, {0xA2E9, 0xA2FE}, {0xA340, 0xA343},
                                                {0xA2AF, 0xA2B8}, {0xA141, 0xA1FE}, {0xA240, 0xA2AE}};
        FillSymbolGrid(chineseSymbols, 0, kChineseRanges, 217, glyphs::ChineseCodes(), glyphs::kChineseCodeCount);
    }
};

const WideGrids& Grids() {
    static const WideGrids grids;
    return grids;
}

} // namespace

const std::uint16_t* KoreanConsonants() { return Grids().koreanConsonants; }
const std::uint16_t* KoreanSymbols() { return Grids().koreanSymbols; }
const std::uint16_t* ChineseBopomofo() { return Grids().chineseBopomofo; }
const std::uint16_t* ChineseInitials() { return Grids().chineseInitials; }
const std::uint16_t* ChineseSymbols() { return Grids().chineseSymbols; }

std::uint32_t KoreanGroupOfCell(std::uint32_t cell) {
    if (cell < 10) return cell;
    if (cell >= 20 && cell < 29) return 10 + (cell - 20);
    return 0xFFFFFFFFu;
}

std::uint32_t ChineseGroupOfCell(std::uint32_t cell) {
    if (cell >= kGroupGridCells) return 0xFFFFFFFFu;
    const std::int32_t p = kBopomofoLayout[cell / 20][cell % 20];
    if (p < 0 || kGroupOfBopomofo[p] < 0) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(kGroupOfBopomofo[p]);
}

std::uint16_t ChineseGroupSymbol(std::uint32_t group) {
    for (std::uint32_t p = 0; p < 37; ++p)
        if (kGroupOfBopomofo[p] == static_cast<std::int32_t>(group)) return BopomofoCode(p);
    return 0;
}

} // namespace name_grids
