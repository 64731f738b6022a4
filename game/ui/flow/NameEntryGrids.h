#pragma once
// The built-in grids of the Korean and Traditional Chinese name keyboards: 20 two-byte
// codes a row (KS X 1001 or Big5, 0xFFFF an empty cell), and the group number of each
// cell of the two group grids.
#include <cstdint>

namespace name_grids {

constexpr std::uint32_t kKoreanSymbolCells = 260;
constexpr std::uint32_t kChineseSymbolCells = 220;
constexpr std::uint32_t kGroupGridCells = 120;

const std::uint16_t* KoreanConsonants();   // 120 cells
const std::uint16_t* KoreanSymbols();      // 260 cells
const std::uint16_t* ChineseBopomofo();    // 120 cells
const std::uint16_t* ChineseInitials();    // 120 cells
const std::uint16_t* ChineseSymbols();     // 220 cells
// 0xFFFFFFFF for an empty cell or one past the grid.
std::uint32_t KoreanGroupOfCell(std::uint32_t cell);
std::uint32_t ChineseGroupOfCell(std::uint32_t cell);
// The Bopomofo symbol (Big5) that opens group g, 0 outside 0..33.
std::uint16_t ChineseGroupSymbol(std::uint32_t group);

} // namespace name_grids
