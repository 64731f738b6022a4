#include "engine/effect/draw/DrawStateCodes.h"

namespace fzgl {

const std::int32_t DrawStateCodes[8] = {0, 2, 1, 5, 9, 3, 7, 11};

std::uint32_t DrawStateFromCode(std::uint32_t code) {
    if ((code & 1u) == 0) return (code >> 1) & 1u;
    const std::uint32_t variant = code & 12u;
    const std::uint32_t s = variant == 4u ? 3u : variant == 8u ? 4u : 2u;
    return s + ((code & 2u) ? 3u : 0u);
}

std::uint32_t DrawStateToCode(std::uint32_t state) { return static_cast<std::uint32_t>(DrawStateCodes[state & 7u]); }

} // namespace fzgl
