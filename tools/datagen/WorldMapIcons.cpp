/*
 * Looks up a site kind by name and paints that kind's picture into a cell. PaintWmSite lays down
 * the glow when the place is highlighted, then the shadow, then hands the cell to the one painter
 * chosen by the kind. The painters work in fixed coordinates of a 64 x 64 box, with y growing
 * downwards, and share the paints defined at the top. Later Draw calls lie over earlier ones, so
 * the order of lines in a painter decides what hides what, while shapes passed in one Draw make
 * one figure.
 */
#include "tools/datagen/WorldMapIcons.h"

#include "tools/datagen/WorldMapArtCell.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace datagen {

namespace {

WmArtPaint WmSiteFill(std::uint8_t r, std::uint8_t g, std::uint8_t b, float light = 0.2f) {
    return WmArtFill(r, g, b, light);
}

const WmArtPaint kWmSiteStone = WmSiteFill(158, 154, 148, 0.24f);
const WmArtPaint kWmSiteStoneDark = WmSiteFill(128, 124, 120);
const WmArtPaint kWmSiteWall = WmSiteFill(232, 216, 182);
const WmArtPaint kWmSiteRoof = WmSiteFill(188, 70, 54);
const WmArtPaint kWmSiteSlate = WmSiteFill(84, 98, 140);
const WmArtPaint kWmSiteWood = WmSiteFill(132, 88, 52);
const WmArtPaint kWmSiteOpening = WmSiteFill(44, 32, 30, 0.0f);
const WmArtPaint kWmSiteMarble = WmSiteFill(236, 230, 216, 0.22f);
const WmArtPaint kWmSiteSandstone = WmSiteFill(210, 188, 146, 0.24f);
const WmArtPaint kWmSiteRock = WmSiteFill(150, 126, 102, 0.26f);
const WmArtPaint kWmSiteWindow = WmSiteFill(250, 214, 110, 0.0f);

// Has to come before the picture, whose walls and posts end near y = 55 and so stand on the
// ellipse. It spans x 7 to 57 and y 50.5 to 60.5 before its edge is softened.
void WmSiteShadow(WmArtCell& cell) {
    WmArtPaint shadow = WmArtInlay(20, 16, 12, 96);
    shadow.soft = 3.0f;
    cell.Draw({WmArtEllipse(32.0f, 55.5f, 25.0f, 5.0f, shadow)});
}

void WmPaintVillage(WmArtCell& cell) {
    // The house behind, smaller and to the right, with its chimney; the house in front
    // with its door and a lit window.
    cell.Draw({WmArtBox(46.0f, 17.0f, 50.5f, 27.0f, 0.0f, kWmSiteRoof)});
    cell.Draw({WmArtBox(34.0f, 30.0f, 55.0f, 51.0f, 0.0f, kWmSiteWall)});
    cell.Draw({WmArtPolygon({30.0f, 32.0f, 44.5f, 16.0f, 59.0f, 32.0f}, kWmSiteRoof)});
    // The front wall ends at x = 38 and covers the strip from 34 to 38 of the house behind, whose
    // window starts at 40 and so stays in view.
    cell.Draw({WmArtBox(8.0f, 31.0f, 38.0f, 54.0f, 0.0f, kWmSiteWall)});
    cell.Draw({WmArtPolygon({4.0f, 33.5f, 23.0f, 12.0f, 42.0f, 33.5f}, kWmSiteRoof)});
    cell.Draw({WmArtBox(18.0f, 41.0f, 27.0f, 54.0f, 1.5f, kWmSiteWood)});
    cell.Draw({WmArtBox(29.5f, 37.0f, 35.0f, 42.5f, 0.0f, kWmSiteWindow)});
    cell.Draw({WmArtBox(40.0f, 37.0f, 45.0f, 42.0f, 0.0f, kWmSiteWindow)});
}

void WmPaintStones(WmArtCell& cell) {
    WmArtPaint grass = WmSiteFill(110, 160, 74, 0.12f);
    grass.outline = {48, 80, 40, 255};
    cell.Draw({WmArtEllipse(32.0f, 42.0f, 29.0f, 13.5f, grass)});
    // The altar stone goes in before the ring. The two front stones, near x = 18.5 and 45.5, leave
    // its span of 27.5 to 36.5 free.
    cell.Draw({WmArtBox(27.5f, 38.0f, 36.5f, 44.0f, 1.5f, kWmSiteStoneDark)});
    // Seven stones round the ring with gaps between them, drawn from the back to the
    // front, the front ones taller as they stand nearer; the ring opens towards the
    // viewer, so the altar stone in its middle shows.
    struct Stone {
        // x and y mark the stone's foot on the ring and height is measured upwards from y; the box
        // drawn below reaches one unit lower than y.
        float x, y, height;
    } stones[7];
    for (int i = 0; i < 7; ++i) {
        // Dividing the turn by 7.5 gives steps of 48 degrees, so seven stones cover 288 and leave
        // a gap of 72. The added 0.21 (about 12 degrees) centres that gap on the front: the first
        // stone is at 126 degrees and the last at 414, which is 54, equally far from 90.
        const float a = kWmArtPi / 2.0f + (static_cast<float>(i) + 0.5f) * 2.0f * kWmArtPi / 7.5f + 0.21f;
        const float depth = std::sin(a); // 1 at the front
        // The ring is flattened to 23 by 9 to look seen from above. At the back, depth -1 gives y
        // = 31 and height 10.5; the front stones, at depth 0.81, get about y = 47.3 and height
        // 16.8.
        stones[i] = {32.0f + 23.0f * std::cos(a), 40.0f + 9.0f * depth, 14.0f + 3.5f * depth};
    }
    // A smaller y is further back and must be drawn first. Stones of nearly equal y stand on
    // opposite sides of the ring, so their order between themselves does not matter.
    std::sort(std::begin(stones), std::end(stones), [](const Stone& a, const Stone& b) { return a.y < b.y; });
    for (const Stone& s : stones) cell.Draw({WmArtBox(s.x - 3.3f, s.y - s.height, s.x + 3.3f, s.y + 1.0f, 2.4f, kWmSiteStone)});
}

void WmPaintCastle(WmArtCell& cell) {
    // The flag on its pole behind the keep's battlements.
    cell.Draw({WmArtBox(31.2f, 5.0f, 33.2f, 24.0f, 0.0f, kWmSiteWood)});
    cell.Draw({WmArtPolygon({33.2f, 5.5f, 46.0f, 9.0f, 33.2f, 12.5f}, WmSiteFill(204, 52, 52))});
    // Two towers and the keep between them, each one figure with its merlons.
    for (const float x : {6.0f, 43.0f}) {
        // The merlons reach down to y = 20, one unit into the body that starts at 19, so the parts
        // join without a gap. With x = 6 the tower covers 6 to 21, with x = 43 it covers 43 to 58.
        cell.Draw({WmArtBox(x, 19.0f, x + 15.0f, 55.0f, 0.0f, kWmSiteStone), WmArtBox(x, 13.0f, x + 4.0f, 20.0f, 0.0f, kWmSiteStone),
                   WmArtBox(x + 5.5f, 13.0f, x + 9.5f, 20.0f, 0.0f, kWmSiteStone),
                   WmArtBox(x + 11.0f, 13.0f, x + 15.0f, 20.0f, 0.0f, kWmSiteStone)});
        cell.Draw({WmArtBox(x + 6.0f, 27.0f, x + 9.0f, 35.0f, 1.5f, kWmSiteOpening)});
    }
    // The keep runs two units into both towers and is drawn after them, so its sides lie over
    // theirs.
    cell.Draw({WmArtBox(19.0f, 27.0f, 45.0f, 55.0f, 0.0f, kWmSiteStone), WmArtBox(19.0f, 22.0f, 23.5f, 28.0f, 0.0f, kWmSiteStone),
               WmArtBox(26.0f, 22.0f, 30.5f, 28.0f, 0.0f, kWmSiteStone), WmArtBox(33.5f, 22.0f, 38.0f, 28.0f, 0.0f, kWmSiteStone),
               WmArtBox(40.5f, 22.0f, 45.0f, 28.0f, 0.0f, kWmSiteStone)});
    // The ellipse's half width of 6 equals half the box's width, and its centre is on the box's
    // top edge, which gives a gate with a round arch.
    cell.Draw({WmArtEllipse(32.0f, 44.0f, 6.0f, 6.0f, kWmSiteOpening), WmArtBox(26.0f, 44.0f, 38.0f, 55.5f, 0.0f, kWmSiteOpening)});
    // Drawn last to cover the feet of the walls and of the gate, which end at 55 and 55.5.
    cell.Draw({WmArtBox(4.0f, 54.5f, 60.0f, 58.5f, 0.0f, kWmSiteStoneDark)});
}

void WmPaintCave(WmArtCell& cell) {
    cell.Draw({WmArtPolygon({3.0f, 56.0f, 9.0f, 31.0f, 21.0f, 15.0f, 41.0f, 13.0f, 55.0f, 27.0f, 61.0f, 56.0f}, kWmSiteRock)});
    cell.Draw({WmArtEllipse(53.0f, 51.0f, 8.0f, 5.5f, kWmSiteRock)});
    // The mouth, round at its top, with the mine's two posts and lintel.
    cell.Draw({WmArtEllipse(32.0f, 41.0f, 11.0f, 10.0f, kWmSiteOpening), WmArtBox(21.0f, 41.0f, 43.0f, 56.0f, 0.0f, kWmSiteOpening)});
    // The posts straddle the mouth's sides at x = 21 and 43, and the lintel after them covers both
    // their tops and the crown of the arch at y = 31.
    cell.Draw({WmArtBox(18.5f, 33.0f, 23.0f, 56.0f, 0.0f, kWmSiteWood)});
    cell.Draw({WmArtBox(41.0f, 33.0f, 45.5f, 56.0f, 0.0f, kWmSiteWood)});
    cell.Draw({WmArtBox(16.0f, 29.0f, 48.0f, 34.0f, 0.0f, kWmSiteWood)});
}

void WmPaintTower(WmArtCell& cell) {
    cell.Draw({WmArtBox(22.0f, 20.0f, 42.0f, 56.0f, 0.0f, kWmSiteStone)});
    cell.Draw({WmArtBox(21.0f, 37.0f, 43.0f, 40.5f, 0.0f, kWmSiteStoneDark)});
    // The eaves at y = 23 hide the top of the wall at 20 and stick out five units on either side.
    cell.Draw({WmArtPolygon({17.0f, 23.0f, 32.0f, 3.0f, 47.0f, 23.0f}, kWmSiteSlate)});
    cell.Draw({WmArtBox(29.5f, 27.0f, 34.5f, 34.5f, 2.0f, kWmSiteWindow)});
    cell.Draw({WmArtBox(27.5f, 45.0f, 36.5f, 56.0f, 4.0f, kWmSiteWood)});
}

void WmPaintShrine(WmArtCell& cell) {
    cell.Draw({WmArtBox(6.0f, 49.0f, 58.0f, 56.0f, 0.0f, kWmSiteMarble)});
    cell.Draw({WmArtBox(10.0f, 44.0f, 54.0f, 49.5f, 0.0f, kWmSiteMarble)});
    // The columns mirror each other about x = 32, with a middle gap of 9 units against 4.5 at the
    // sides. They run slightly into the step below and the beam above; the beam comes later and
    // covers their heads.
    for (const float x : {13.0f, 22.5f, 36.5f, 46.0f}) cell.Draw({WmArtBox(x, 26.0f, x + 5.0f, 44.5f, 0.0f, kWmSiteMarble)});
    cell.Draw({WmArtBox(8.0f, 22.0f, 56.0f, 27.5f, 0.0f, kWmSiteMarble)});
    cell.Draw({WmArtPolygon({6.0f, 23.0f, 32.0f, 8.0f, 58.0f, 23.0f}, WmSiteFill(206, 122, 82))});
    cell.Draw({WmArtEllipse(32.0f, 17.5f, 3.2f, 3.2f, WmSiteFill(244, 200, 80, 0.0f))});
}

void WmPaintLighthouse(WmArtCell& cell) {
    cell.Draw({WmArtEllipse(32.0f, 53.0f, 21.0f, 6.0f, kWmSiteRock)});
    // The lamp's glow behind the lamp room.
    WmArtPaint glow = WmArtInlay(255, 232, 140, 150);
    glow.soft = 4.0f;
    cell.Draw({WmArtEllipse(32.0f, 12.5f, 14.0f, 7.0f, glow)});
    // The white tower narrows upwards; two red bands follow its sides.
    const auto side = [](float y, bool right) {
        const float inset = (53.0f - y) * 4.0f / 34.0f;
        return right ? 41.0f - inset : 23.0f + inset;
    };
    cell.Draw({WmArtPolygon({23.0f, 53.0f, 27.0f, 19.0f, 37.0f, 19.0f, 41.0f, 53.0f}, WmSiteFill(238, 234, 226))});
    const WmArtPaint band = WmArtInlay(196, 58, 50);
    // y is a band's lower edge and the band is 6 high, so the two cover 43 to 37 and 30 to 24. At
    // y = 43 the inset is about 1.2, giving sides at 24.2 and 39.8.
    for (const float y : {43.0f, 30.0f})
        cell.Draw({WmArtPolygon({side(y, false), y, side(y - 6.0f, false), y - 6.0f, side(y - 6.0f, true), y - 6.0f, side(y, true), y},
                                band)});
    // The gallery hides the tower's flat top at y = 19, and the lamp room is then set on it.
    cell.Draw({WmArtBox(23.5f, 16.5f, 40.5f, 20.5f, 0.0f, kWmSiteStoneDark)});
    cell.Draw({WmArtBox(27.0f, 9.5f, 37.0f, 17.0f, 0.0f, WmSiteFill(255, 226, 120, 0.0f))});
    cell.Draw({WmArtPolygon({25.0f, 10.5f, 32.0f, 3.0f, 39.0f, 10.5f}, WmSiteFill(196, 58, 50))});
}

void WmPaintRuins(WmArtCell& cell) {
    const WmArtPaint groove = WmArtInlay(168, 148, 112);
    // A broken column, a whole one with its capital, a shorter broken one, and a drum
    // fallen in front with rubble about it.
    cell.Draw({WmArtPolygon({10.0f, 55.0f, 10.0f, 26.0f, 14.5f, 21.0f, 20.0f, 25.0f, 20.0f, 55.0f}, kWmSiteSandstone)});
    cell.Draw({WmArtBox(14.2f, 27.0f, 15.6f, 53.0f, 0.0f, groove)});
    cell.Draw({WmArtBox(26.0f, 15.0f, 35.0f, 55.0f, 0.0f, kWmSiteSandstone)});
    cell.Draw({WmArtBox(30.0f, 17.0f, 31.4f, 53.0f, 0.0f, groove)});
    cell.Draw({WmArtBox(23.5f, 10.0f, 37.5f, 16.0f, 1.0f, kWmSiteSandstone)});
    cell.Draw({WmArtPolygon({41.0f, 55.0f, 41.0f, 35.0f, 46.0f, 30.5f, 51.0f, 34.0f, 51.0f, 55.0f}, kWmSiteSandstone)});
    // The fallen drum is drawn after the short column, so it lies across that column's foot.
    cell.Draw({WmArtBox(36.0f, 47.5f, 59.5f, 56.0f, 3.5f, kWmSiteSandstone)});
    cell.Draw({WmArtEllipse(8.0f, 54.0f, 3.6f, 2.6f, kWmSiteSandstone)});
    cell.Draw({WmArtEllipse(22.5f, 55.0f, 3.0f, 2.2f, kWmSiteSandstone)});
}

// Indexed by the value of WmSiteKind, so the order must match the enum. A new kind needs an entry
// here, a larger kWmSiteKinds and a case in PaintWmSite; a count raised without a name would leave
// a null pointer for the lookup to compare with.
constexpr const char* kWmSiteNames[kWmSiteKinds] = {"village", "stones", "castle", "cave", "tower", "shrine", "lighthouse", "ruins"};

} // namespace

// The match is exact, so "Village" finds nothing. On false *kind is left as it was, and on a match
// it is written without a null check.
bool WmSiteKindOf(const std::string& name, WmSiteKind* kind) {
    for (std::uint32_t k = 0; k < kWmSiteKinds; ++k) {
        if (name == kWmSiteNames[k]) {
            *kind = static_cast<WmSiteKind>(k);
            return true;
        }
    }
    return false;
}

void PaintWmSite(WmArtCell& cell, WmSiteKind kind, bool highlighted) {
    if (highlighted) {
        WmArtPaint glow = WmArtInlay(255, 210, 100, 170);
        glow.soft = 6.0f;
        cell.Draw({WmArtEllipse(32.0f, 34.0f, 25.0f, 24.0f, glow)});
    }
    WmSiteShadow(cell);
    // The selected place stands out by its light, not by a new shape: the same picture,
    // its parts lifted towards white and still outlined.
    if (highlighted) cell.SetFillLift(0.12f);
    // With no default case, a compiler that warns about unhandled enumerators can point out a kind
    // without a painter. A value outside the enum draws just what came before the switch.
    switch (kind) {
    case WmSiteKind::kVillage: WmPaintVillage(cell); break;
    case WmSiteKind::kStones: WmPaintStones(cell); break;
    case WmSiteKind::kCastle: WmPaintCastle(cell); break;
    case WmSiteKind::kCave: WmPaintCave(cell); break;
    case WmSiteKind::kTower: WmPaintTower(cell); break;
    case WmSiteKind::kShrine: WmPaintShrine(cell); break;
    case WmSiteKind::kLighthouse: WmPaintLighthouse(cell); break;
    case WmSiteKind::kRuins: WmPaintRuins(cell); break;
    }
}

} // namespace datagen
