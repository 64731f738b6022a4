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

void InitDrawStateWords(std::uint32_t* record) {
    // Row 0 starts at the device's own default word; the writers that take row 1 get
    // the same rows with a different alpha factor.
    static constexpr std::uint32_t kWords[kDrawStateBlendWords] = {0x554400, 0x114400, 0x111100, 0x114422, 0x111122,
                                                                   0x1100,   0x1100,   0x551100, 0x111100, 0x111100,
                                                                   0x111122, 0x111122, 0x1100,   0x1100};
    for (std::uint32_t i = 0; i < kDrawStateBlendWords; ++i) record[i] = kWords[i];
}

} // namespace fzgl
