#pragma once
// The draw state code of the element parameter records and the compact 4-bit draw
// state an element keeps in the low bits of its flags word.
#include <cstdint>

namespace fzgl {

extern const std::int32_t DrawStateCodes[8];
// Bits 0, 1 and the variant field (4 or 8) of bits 2-3 count; the rest is ignored.
std::uint32_t DrawStateFromCode(std::uint32_t code);
std::uint32_t DrawStateToCode(std::uint32_t state);
inline std::uint32_t DrawCodeVariantBits(std::uint32_t code) { return code & 12u; }
inline std::uint32_t DrawCodeLowBit(std::uint32_t code) { return code & 1u; }
inline std::uint32_t DrawCodeSecondBit(std::uint32_t code) { return (code >> 1) & 1u; }

// The draw-state record begins with two rows of seven blend words (words 0-6, 7-13),
// one per blend index of the draw entries; this writes their start values.
constexpr std::uint32_t kDrawStateBlendWords = 14;
void InitDrawStateWords(std::uint32_t* record);

} // namespace fzgl
