#pragma once
// The generated texture files of the default archive: the test atlas in BC1, BC3 and
// RGBA8, every mip level, so the texture reader runs on the archive's own bytes, and
// the screen overlays' patterns.
#include <cstdint>

namespace datagen {

class EntrySink;

constexpr std::uint32_t kTestAtlasId = 7005;
// The screen overlays' texture set: white patterns on clear ground (the overlay gives
// the colour), 64 x 64 RGBA8 with every mip level, tiling at their edges.
constexpr std::uint32_t kOverlayTextureFileId = 175;
constexpr std::uint32_t kOverlayTextureCount = 4;
enum E_OVERLAY_PATTERN : std::uint32_t { kOverlayStripes, kOverlayChecks, kOverlayDots, kOverlayScanLines };

bool WriteTestTextures(EntrySink& sink);
bool WriteOverlayTextures(EntrySink& sink);
// Alpha of texel (x, y) of overlay pattern `pattern` (0 or 255).
std::uint8_t OverlayPatternAlpha(std::uint32_t pattern, std::uint32_t x, std::uint32_t y);

} // namespace datagen
