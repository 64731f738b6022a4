#pragma once
// The command handlers of the element kinds whose parameter records are their own: each
// kind sets (16) and reads (17) its draw record's material state, template values and
// draw state through its record layout, and passes every other command down its chain
// to the shared end.
#include <cstdint>

namespace fzgl {

void FreeSpriteHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument);
void PlaneHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument);
// Kinds 4 and 5.
void TrailHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument);
void BladeHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument);
void MeshHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument);
void ChainHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument);

// Kind 3's commands besides the forwarding one: 6 writes a parameter into every live
// particle, 16 and 17 the draw state code, the rest goes to the shared end.
void GroupCommandEnd(std::uint8_t* element, std::uint32_t word, void** argument);
// Kind 8's record (material, template colour and value B, draw state): true when the
// command was 16 or 17 and so handled here.
bool EmitterGroupDrawParameters(std::uint8_t* element, std::uint32_t word, void** argument);

} // namespace fzgl
