#pragma once
// The world map sheet's drawn cells, by the art their layout names: the location
// icons ("site:<kind>", their highlighted form "site:<kind>:lit", WorldMapIcons.h),
// the marks over the map ("pin", "edgearrow", "newmark", "starbadge", "staricon", "scrollbadge",
// "battlearrow", "noticering", WorldMapMarks.h) and its plates and frames
// ("nameplate", "hintbar", "screenframe", WorldMapPanels.h).
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct SheetCell;

bool IsWorldMapArt(const std::string& art);
// Paints the cell over its rectangle of an RGBA8 texture `width` texels wide, every
// texel of it, nothing outside it; a name plate letters the cell's words in the
// language. A name that is not world-map art leaves the texture as it is.
void PaintWorldMapArt(std::vector<std::uint8_t>& rgba, std::uint32_t width, const SheetCell& cell, std::uint32_t language);

} // namespace datagen
