#pragma once
// The material part of the element parameter records (24 bytes: the alpha reference in
// integer and float form, category, draw mode, material extra byte, material index)
// and the 16-byte material state the draw record and every particle carry.
#include <cstdint>

namespace fzgl {

extern const std::uint8_t AlphaReferenceSteps[21];
// Draw modes whose alpha reference is given as a float.
bool IsFloatFormDrawMode(std::uint32_t mode);
void MaterialFromRecord(std::uint8_t* state, const std::uint8_t* record);
void MaterialToRecord(std::uint8_t* record, const std::uint8_t* state);

} // namespace fzgl
