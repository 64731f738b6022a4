#pragma once
// The draw state code of the element parameter records and the compact 4-bit draw
// state an element keeps in the low bits of its flags word.
#include <cstdint>

namespace fzgl {

extern const std::int32_t DrawStateCodes[8];
// Bits 0, 1 and the variant field (4 or 8) of bits 2-3 count; the rest is ignored.
std::uint32_t DrawStateFromCode(std::uint32_t code);
std::uint32_t DrawStateToCode(std::uint32_t state);

} // namespace fzgl
