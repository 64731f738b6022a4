#pragma once
// The generated texture file of the default archive: the test atlas in BC1, BC3 and
// RGBA8, every mip level, so the texture reader runs on the archive's own bytes.
#include <cstdint>

namespace datagen {

class EntrySink;

constexpr std::uint32_t kTestAtlasId = 7005;

bool WriteTestTextures(EntrySink& sink);

} // namespace datagen
