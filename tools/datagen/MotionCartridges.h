#pragma once
// The motion cartridges of the default archive: small node sets (an idle node, a walk
// and a run under the stick, a two-hit attack string with a reserved follow-up, a hit
// reaction family and a fall back to idle) so the running program has node sets to read.
#include <cstdint>

namespace datagen {

class EntrySink;

// The cartridge of motion pack i is file 2308 + i / 3.
inline constexpr std::uint32_t kFirstMotionCartridgeId = 2308;
inline constexpr std::uint32_t kMotionCartridgeCount = 3;
// The common motions: motion pack 297 of motion set 99.
inline constexpr std::uint32_t kCommonMotionSet = 99;

bool WriteMotionCartridges(EntrySink& sink);

} // namespace datagen
