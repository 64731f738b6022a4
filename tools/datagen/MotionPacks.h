#pragma once
// The motion packs of the default archive: the main pack (file 2306), whose motion 0 is
// the character's walk cycle and 1..3 its attack and reaction motions and 4 its run (the
// walk cycle at other paces), the secondary pack (file 2307) with one motion, each item a
// chunked-zlib blob of a G2A file; and the common event records (file 176).
#include <cstdint>

namespace datagen {

class EntrySink;

inline constexpr std::uint32_t kSecondaryMotionPackId = 2307;
inline constexpr std::uint32_t kCommonEventFileId = 176;
inline constexpr std::uint32_t kMainPackMotionCount = 5;
inline constexpr std::uint32_t kRunMotion = 4;
inline constexpr std::uint32_t kCommonEventCount = 2;

bool WriteMotionPacks(EntrySink& sink);

} // namespace datagen
