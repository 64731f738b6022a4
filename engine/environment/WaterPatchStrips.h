#pragma once
// Index strips of the wave tile: one strip per allowed combination of an instance's own
// level of detail and its +x and +z neighbours', so that instances of different levels
// meet on shared vertices, with a range table telling where each strip lies.
#include <cstdint>

namespace fzgl {

class CChoppyWaterTileCommon;

// 16-bit indices below this many vertices, 32-bit from it on.
inline constexpr std::uint32_t kWaterShortIndexLimit = 65536;

inline bool UsesShortWaterIndices(std::uint32_t n, std::uint32_t m) {
    return std::uint64_t{n + 3} * (m + 3) < kWaterShortIndexLimit;
}

// Indices of combination (a, b, c); mode 1 leaves out the row skirts.
std::uint32_t CountPatchIndices(std::uint32_t n, std::uint32_t m, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                bool mode1);
// The sum over every combination whose neighbours differ from a by at most e, or
// kWaterTooManyIndices when the lists would not fit 32-bit offsets.
inline constexpr std::uint32_t kWaterTooManyIndices = 0xFFFFFFFFu;
std::uint32_t CountAllPatchIndices(std::uint32_t n, std::uint32_t m, std::uint32_t lodCount, std::uint32_t e, bool mode1);

// Fills the tile's range table and writes every strip into indexMemory (16- or 32-bit
// as UsesShortWaterIndices says), in the order a, b, c.
void BuildPatchStrips(CChoppyWaterTileCommon* tile, void* indexMemory, std::uint32_t e);
// The same with the width chosen by the caller (16-bit only when the vertices fit).
void BuildPatchStripsWithWidth(CChoppyWaterTileCommon* tile, void* indexMemory, std::uint32_t e, bool shortIndices);

} // namespace fzgl
