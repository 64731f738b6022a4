#pragma once
// The world map's marks over the picture: the cursor (a pin standing on its point at
// the cell's bottom middle, where the map sets it on the cursor), the edge arrow that
// shows the map scrolls that way (pointing left; the map turns it for the other
// sides), the new-battle mark at a place's shoulder (a burst with an exclamation
// mark), the badges under a place for its star and its scroll battles (the battle
// list's emblems of those kinds on a tab), the arrow towards a star battle off the
// screen (pointing down and right, the 45 degrees the map turns it from) and the ring
// that flashes on a newly noticed place (clear in its middle, so the place's icon
// shows through), and the star battle's 72 x 72 icon that stands beside that arrow in
// its screen corner.
#include <cstdint>

namespace datagen {

class WmArtCell;

enum class WmMarkKind : std::uint8_t { kPin, kEdgeArrow, kNewMark, kStarBadge, kScrollBadge, kBattleArrow, kNoticeRing,
                                     kStarIcon };

// The box the mark is drawn in (the cell's size in the world-map sheet), which a cell
// of another size scales.
void WmMarkDesignBox(WmMarkKind kind, float out[2]);
// Paints the mark over the whole of a clear cell made with that design box.
void PaintWmMark(WmArtCell& cell, WmMarkKind kind);

} // namespace datagen
