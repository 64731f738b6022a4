#pragma once
// The world map's plates and frames, in the menus' style (a dark outline, a border in
// the frames' slate, a light inner line, a darker translucent fill): the name plates
// with the place's name lettered inside the border, the zoom hint's bar and the guide
// box. The map draws the bar and the box as single sprites stretched to 560 x 48 and
// 676 x 152, so their borders are laid out for that stretch and come out about as
// thick on the screen as a name plate's. The screen frame's one piece is stretched to
// every corner and edge, so it is opaque to its edges and shaded as a rounded bar
// along both of its axes.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct SheetCell;

enum class WmPanelKind : std::uint8_t { kNamePlate, kHintBar, kGuideBox, kScreenFrame };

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
