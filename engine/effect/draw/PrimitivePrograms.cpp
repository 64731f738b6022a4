/*
 * Holds the lookup from primitive type to effect program and three fixed 128-bit pass masks.
 */
#include "engine/effect/draw/PrimitivePrograms.h"

namespace fzgl {

const std::uint8_t PrimitiveProgramIds[kPrimitiveProgramTypeCount] = {
    0,  2,  4,  0,  3,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 4,  5,  17, 19,
    20, 21, 29, 30, 33, 22, 24, 25, 26, 27, 28, 24, 25, 18, 23, 46, 47, 48, 49, 50, 51,
    52, 53, 54, 55, 56, 57, 31, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45,
};

std::int32_t PrimitiveProgramOfType(std::uint32_t type) {
    if (type < kPrimitiveProgramTypeCount) return PrimitiveProgramIds[type];
    // The cast comes before the subtraction, so the result can go negative instead of wrapping: 61
    // gives -9, 70 gives 0 and 75 gives 5.
    return static_cast<std::int32_t>(type) - 70;
}

// Passes 17-28, 35-42, 44, 45, 48-51, 54-57, 80-83, 86, 87, 91-95 and 97.
const std::uint32_t kDepthPassSet[4] = {0x1FFE0000u, 0x03CF37F8u, 0xF8CF0000u, 0x00000002u};
// Passes 29-45, 76-79 and 88-97.
const std::uint32_t kScenePassSet[4] = {0xE0000000u, 0x00003FFFu, 0xFF00F000u, 0x00000003u};
// Passes 13-16, 33, 67, 74, 77 and 79.
const std::uint32_t kThirdPassSet[4] = {0x0001E000u, 0x00000002u, 0x0000A408u, 0x00000000u};

} // namespace fzgl
