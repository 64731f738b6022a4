#pragma once
// The world map's location icons: a small picture of what stands at the place (a
// village, a ring of standing stones, a castle, a cave mouth with its mine beams, a
// tower, a shrine, a lighthouse, ruins) on its shadow, outlined and lit from the upper
// left so it reads on the painted map at half zoom too. The highlighted form (the
// selected place) is the same picture lifted towards white over a golden glow.
#include <cstdint>
#include <string>

namespace datagen {

class WmArtCell;

enum class WmSiteKind : std::uint8_t { kVillage, kStones, kCastle, kCave, kTower, kShrine, kLighthouse, kRuins };
inline constexpr std::uint32_t kWmSiteKinds = 8;

// The kind a layout names ("village", "stones", "castle", "cave", "tower", "shrine",
// "lighthouse", "ruins"); false for any other name.
bool WmSiteKindOf(const std::string& name, WmSiteKind* kind);

// The icon over the whole of a clear cell (drawn in a 64 x 64 design box).
void PaintWmSite(WmArtCell& cell, WmSiteKind kind, bool highlighted);

} // namespace datagen
