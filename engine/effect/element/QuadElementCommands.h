#pragma once
// The command handlers of the free sprite (kind 1) and plane (kind 2) rows.
#include <cstdint>

namespace fzgl {

void FreeSpriteHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument);
void PlaneHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument);

} // namespace fzgl
