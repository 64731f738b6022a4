#pragma once
// The world map's plates and frames, in the menus' style (a dark outline, a border in
// the frames' slate, a light inner line, a darker translucent fill): the name plates
// with the place's name lettered inside the border, and the zoom hint's bar. A plate is
// centred on its place's label point, so it is painted as a band at the foot of its
// tall cell, clear above, where it lies under the icon and the badge row. The map
// draws the bar in three slices whose ends keep their size, so it is painted at one
// texel a screen pixel, as a plate. The screen frame is eight pieces, each in its
// own cell: four edges, a moulding stretched along its length, and four corner bosses
// where two edges meet. The light falls from the upper left, so the top and left
// edges are lighter than the bottom and right ones, and each piece is outlined on the
// side it turns to the map; every piece is opaque to its cell's edges, so no joint
// shows a gap.
#include "tools/datagen/CommonSheetWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

enum class WmPanelKind : std::uint8_t {
    kNamePlate,
    kHintBar,
    // The frame's pieces, in the order the map places them.
    kFrameTopLeft,
    kFrameTopRight,
    kFrameBottomLeft,
    kFrameBottomRight,
    kFrameTop,
    kFrameBottom,
    kFrameLeft,
    kFrameRight,
};

inline bool IsWmFramePiece(WmPanelKind kind) { return kind >= WmPanelKind::kFrameTopLeft; }

// A name plate's lettered band: the foot of its cell, this many texels high.
inline constexpr std::uint32_t kWmNamePlateBand = 48;

// The band of a name plate's cell (all of a cell no taller than the band).
SheetCell WmNamePlateBand(const SheetCell& cell);

// Paints the panel over its cell of an RGBA8 texture `width` texels wide; a name plate
// letters the cell's words in the language inside its border.
void PaintWmPanel(std::vector<std::uint8_t>& rgba, std::uint32_t width, const SheetCell& cell, WmPanelKind kind,
                  std::uint32_t language);

// The colours the panels share: the fill the names and texts read on and the border
// round it. The fill lets the map through a little (blended in linear light, a dark
// fill of this alpha shows the picture's bright parts faintly).
inline constexpr std::uint8_t kWmPanelFill[4] = {30, 30, 50, 240};
inline constexpr std::uint8_t kWmPanelBorder[4] = {54, 54, 88, 255};

} // namespace datagen
