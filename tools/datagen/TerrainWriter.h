#pragma once
// The heightfield collision images of the default archive: seeded terrains in the
// heightfield format, so the running program has the format at hand.
#include <cstdint>

namespace datagen {

class EntrySink;

inline constexpr std::uint32_t kFirstHeightFieldId = 6440;
inline constexpr std::uint32_t kHeightFieldCount = 3;

bool WriteTerrainHeightFields(EntrySink& sink);

} // namespace datagen
