#pragma once
// The motion cartridges of the default archive: small node sets (an idle node, a walk
// and a run under the stick, a two-hit attack string with a reserved follow-up, a
// special attack on a button of its own, a hit reaction family and a fall back to idle)
// so the running program has node sets to read.
#include <cstdint>

namespace datagen {

class EntrySink;

// The cartridge of motion pack i is file 2308 + i / 3.
inline constexpr std::uint32_t kFirstMotionCartridgeId = 2308;
inline constexpr std::uint32_t kMotionCartridgeCount = 3;
// The common motions: motion pack 297 of motion set 99.
inline constexpr std::uint32_t kCommonMotionSet = 99;
// The special attack (node 12): the action that leads into it from the idle node (the
// right shoulder button), its length in frames, the frame its spot light is armed at,
// the frame its blow leaves and the frame from which a press of the attack cuts it
// short (its light's 20 steps in by then).
inline constexpr std::uint8_t kSpecialButton = 4;
inline constexpr std::int16_t kSpecialLength = 90;
inline constexpr std::uint32_t kSpecialLightFrame = 2;
inline constexpr std::uint16_t kSpecialBlowFrame = 15;
inline constexpr std::int16_t kSpecialCutFrame = 40;
// The swings' sounds: effect category 2, indices 1-3 (first swing, second, special).
inline constexpr std::uint8_t kSwingSoundCategory = 2;

bool WriteMotionCartridges(EntrySink& sink);

} // namespace datagen
