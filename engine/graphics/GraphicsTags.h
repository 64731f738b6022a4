#pragma once
#include <cstdint>

namespace fzgl {

// Allocation usage tag of graphics objects and their blocks.
constexpr std::uint32_t kGraphicsObjectTag = 5;

} // namespace fzgl
