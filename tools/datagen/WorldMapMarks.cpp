/*
 * Gives the size of the box for a kind of mark and paints the mark in that box's coordinates. A
 * caller asks WmMarkDesignBox first, makes the cell with the answer, then calls PaintWmMark, which
 * picks the painter by kind. The numbers in the painters assume that box, so the two switches have
 * to be changed together. The badges are built from two steps, the tab and then an emblem over it,
 * and the star painter also serves the star icon. Round and turned figures are worked out from
 * angles, with y growing downwards.
 */
#include "tools/datagen/WorldMapMarks.h"

#include "tools/datagen/WorldMapArtCell.h"

#include <cmath>

namespace datagen {

namespace {

WmArtPaint WmMarkFill(std::uint8_t r, std::uint8_t g, std::uint8_t b, float light = 0.25f) {
    return WmArtFill(r, g, b, light);
}

const WmArtPaint kWmMarkGold = WmMarkFill(242, 198, 76);
const WmArtPaint kWmMarkParchment = WmMarkFill(232, 216, 176);

// A five-pointed star, one point up, as one figure: its five tips and the pentagon
// between them.
void WmMarkStar(WmArtCell& cell, float cx, float cy, float outer, float inner, const WmArtPaint& paint) {
    float ox[5], oy[5], ix[5], iy[5];
    for (int k = 0; k < 5; ++k) {
        // Starting at -90 degrees puts the first tip straight up, as y grows downwards. The tips
        // follow 72 degrees apart, and the inner corners lie 36 degrees after their tips.
        const float a = -kWmArtPi / 2.0f + static_cast<float>(k) * 2.0f * kWmArtPi / 5.0f;
        ox[k] = cx + outer * std::cos(a), oy[k] = cy + outer * std::sin(a);
        ix[k] = cx + inner * std::cos(a + kWmArtPi / 5.0f), iy[k] = cy + inner * std::sin(a + kWmArtPi / 5.0f);
    }
    WmArtShape parts[6];
    for (int k = 0; k < 5; ++k) {
        // A tip's triangle stands on the inner corners on both sides of it, its own and the
        // previous one's. Adding 4 instead of taking 1 away keeps the index from going negative:
        // tip 0 uses corners 0 and 4.
        const int before = (k + 4) % 5;
        parts[k] = WmArtPolygon({ox[k], oy[k], ix[k], iy[k], ix[before], iy[before]}, paint);
    }
    parts[5] = WmArtPolygon({ix[0], iy[0], ix[1], iy[1], ix[2], iy[2], ix[3], iy[3], ix[4], iy[4]}, paint);
    cell.Draw(parts, 6);
}

// A rolled sheet with lines of writing, as the battle list's scroll battles show.
void WmMarkScroll(WmArtCell& cell, float cx, float cy, float size) {
    // The shape is designed about 26 units high (the rolls reach 13.1 from the middle), and k
    // scales all of it. Size 25 gives k of about 0.96 and a height of about 25.2.
    const float k = size / 26.0f;
    cell.Draw({WmArtBox(cx - 9.0f * k, cy - 10.0f * k, cx + 9.0f * k, cy + 10.0f * k, 0.0f, kWmMarkParchment)});
    const WmArtPaint writing = WmArtInlay(92, 66, 44);
    for (const float y : {-5.0f, 0.0f, 5.0f})
        cell.Draw({WmArtBox(cx - 5.5f * k, cy + (y - 0.8f) * k, cx + 5.5f * k, cy + (y + 0.8f) * k, 0.0f, writing)});
    // The rolls come last to cover the sheet's upper and lower edges. Their rounding of 2.6 is
    // half their height, so the ends are fully round.
    for (const float y : {-10.5f, 10.5f})
        cell.Draw({WmArtBox(cx - 12.5f * k, cy + (y - 2.6f) * k, cx + 12.5f * k, cy + (y + 2.6f) * k, 2.6f * k, kWmMarkParchment)});
}

// A tab under a place: a dark translucent plate with a gold rim, as the menus' plates.
void WmMarkTab(WmArtCell& cell) {
    WmArtPaint tab = WmMarkFill(36, 36, 58, 0.1f);
    // The colour fields are changed after the paint is made, which keeps the rest of what
    // WmMarkFill set up.
    tab.fill.a = 230;
    tab.outline = {226, 186, 84, 255};
    tab.outlineWidth = 2.0f;
    cell.Draw({WmArtBox(5.0f, 5.0f, 99.0f, 35.0f, 11.0f, tab)});
}

void WmMarkPin(WmArtCell& cell) {
    const WmArtPaint red = WmMarkFill(208, 56, 50, 0.3f);
    // At y = 22 the disc is about 12.5 wide on either side of x = 24, so the polygon's upper
    // corners, 12 away, fall just inside it and the outline shows no step. The point ends at 60.5,
    // leaving 3.5 units of the box below it for the outline.
    cell.Draw({WmArtEllipse(24.0f, 17.0f, 13.5f, 13.5f, red), WmArtPolygon({12.0f, 22.0f, 36.0f, 22.0f, 24.0f, 60.5f}, red)});
    cell.Draw({WmArtEllipse(24.0f, 17.0f, 5.0f, 5.0f, WmMarkFill(120, 28, 30, 0.0f))});
    cell.Draw({WmArtEllipse(19.0f, 11.5f, 4.0f, 3.0f, WmArtInlay(255, 236, 228, 210))});
}

void WmMarkEdgeArrow(WmArtCell& cell) {
    // The head and the shaft overlap from x = 31 to 33, so they join into one figure. The arrow is
    // even about y = 32 and its box is square, so quarter turns keep it inside.
    cell.Draw({WmArtPolygon({5.0f, 32.0f, 33.0f, 7.0f, 33.0f, 57.0f}, kWmMarkGold), WmArtBox(31.0f, 22.0f, 57.0f, 42.0f, 3.0f, kWmMarkGold)});
    cell.Draw({WmArtPolygon({14.0f, 32.0f, 28.0f, 20.0f, 28.0f, 44.0f}, WmArtInlay(255, 236, 160, 200))});
}

void WmMarkNew(WmArtCell& cell) {
    // A twelve-pointed burst round a disc, with a white exclamation mark.
    const WmArtPaint burst = WmMarkFill(234, 96, 48, 0.25f);
    WmArtShape parts[13];
    for (int k = 0; k < 12; ++k) {
        // The points are 30 degrees apart and half is 15, so neighbouring points share a base
        // corner and close the circle.
        const float a = static_cast<float>(k) * kWmArtPi / 6.0f, half = kWmArtPi / 12.0f;
        parts[k] = WmArtPolygon({36.0f + 31.0f * std::cos(a), 36.0f + 31.0f * std::sin(a), 36.0f + 19.0f * std::cos(a - half),
                                 36.0f + 19.0f * std::sin(a - half), 36.0f + 19.0f * std::cos(a + half),
                                 36.0f + 19.0f * std::sin(a + half)},
                                burst);
    }
    // The disc's radius of 22 exceeds the 19 at which the points' bases lie, so it covers the
    // bases and fills the middle.
    parts[12] = WmArtEllipse(36.0f, 36.0f, 22.0f, 22.0f, burst);
    cell.Draw(parts, 13);
    WmArtPaint white = WmMarkFill(255, 252, 240, 0.0f);
    white.outlineWidth = 1.5f;
    cell.Draw({WmArtPolygon({31.5f, 18.0f, 40.5f, 18.0f, 38.5f, 42.0f, 33.5f, 42.0f}, white)});
    cell.Draw({WmArtEllipse(36.0f, 49.5f, 4.2f, 4.2f, white)});
}

void WmMarkBattleArrow(WmArtCell& cell) {
    // Drawn pointing right, then turned by 45 degrees about the cell's middle (y down:
    // towards the lower right).
    const float c = std::cos(kWmArtPi / 4.0f), s = std::sin(kWmArtPi / 4.0f);
    // Turns a point about (48, 48) and writes x to out[0] and y to out[1]. The arrow's tip at (86,
    // 48) has dx = 38 and dy = 0, so it lands at about (74.9, 74.9).
    const auto turned = [&](float x, float y, float* out) {
        const float dx = x - 48.0f, dy = y - 48.0f;
        out[0] = 48.0f + dx * c - dy * s, out[1] = 48.0f + dx * s + dy * c;
    };
    // The shaft runs to x = 54 and the head starts at 50; the overlap survives the turn because
    // both go through the same function.
    const float shaft[4][2] = {{16.0f, 40.0f}, {54.0f, 40.0f}, {54.0f, 56.0f}, {16.0f, 56.0f}};
    const float head[3][2] = {{50.0f, 18.0f}, {86.0f, 48.0f}, {50.0f, 78.0f}};
    float a[4][2], b[3][2];
    for (int i = 0; i < 4; ++i) turned(shaft[i][0], shaft[i][1], a[i]);
    for (int i = 0; i < 3; ++i) turned(head[i][0], head[i][1], b[i]);
    cell.Draw({WmArtPolygon({a[0][0], a[0][1], a[1][0], a[1][1], a[2][0], a[2][1], a[3][0], a[3][1]}, kWmMarkGold),
               WmArtPolygon({b[0][0], b[0][1], b[1][0], b[1][1], b[2][0], b[2][1]}, kWmMarkGold)});
}

void WmMarkNotice(WmArtCell& cell) {
    WmArtPaint glow = WmArtInlay(255, 214, 110, 190);
    glow.soft = 5.0f;
    cell.Draw({WmArtRing(48.0f, 48.0f, 31.0f, 5.0f, glow)});
    // The thin bright line goes over the middle of the soft glow, on the same radius.
    cell.Draw({WmArtRing(48.0f, 48.0f, 31.0f, 1.8f, WmArtInlay(255, 250, 226))});
    // Eight short rays outside the ring.
    for (int k = 0; k < 8; ++k) {
        // half is in radians: at radius 38 it makes a ray's base about 6.8 units wide. The tips
        // reach 44 from the middle, so 92 at most in a box of 96.
        const float a = static_cast<float>(k) * kWmArtPi / 4.0f, half = 0.09f;
        WmArtPaint ray = WmMarkFill(255, 226, 130, 0.0f);
        ray.outlineWidth = 1.0f;
        ray.outline = {170, 112, 40, 255};
        cell.Draw({WmArtPolygon({48.0f + 44.0f * std::cos(a), 48.0f + 44.0f * std::sin(a), 48.0f + 38.0f * std::cos(a - half),
                                 48.0f + 38.0f * std::sin(a - half), 48.0f + 38.0f * std::cos(a + half),
                                 48.0f + 38.0f * std::sin(a + half)},
                                ray)});
    }
}

} // namespace

// Writes width, then height. A value outside the enum leaves out untouched.
void WmMarkDesignBox(WmMarkKind kind, float out[2]) {
    switch (kind) {
    case WmMarkKind::kPin: out[0] = 48.0f, out[1] = 64.0f; return;
    case WmMarkKind::kEdgeArrow: out[0] = out[1] = 64.0f; return;
    case WmMarkKind::kNewMark:
    case WmMarkKind::kStarIcon: out[0] = out[1] = 72.0f; return;
    case WmMarkKind::kStarBadge:
    case WmMarkKind::kScrollBadge: out[0] = 104.0f, out[1] = 40.0f; return;
    case WmMarkKind::kBattleArrow:
    case WmMarkKind::kNoticeRing: out[0] = out[1] = 96.0f; return;
    }
}

void PaintWmMark(WmArtCell& cell, WmMarkKind kind) {
    switch (kind) {
    case WmMarkKind::kPin: WmMarkPin(cell); return;
    case WmMarkKind::kEdgeArrow: WmMarkEdgeArrow(cell); return;
    case WmMarkKind::kNewMark: WmMarkNew(cell); return;
    case WmMarkKind::kStarBadge:
        WmMarkTab(cell);
        // The star's centre sits one unit below the tab's middle at y = 20, since a star reaches
        // 13.5 up but only about 10.9 down. That puts it between 7.5 and 31.9, nearly even within
        // the tab's 5 to 35.
        WmMarkStar(cell, 52.0f, 21.0f, 13.5f, 5.6f, kWmMarkGold);
        return;
    case WmMarkKind::kScrollBadge:
        WmMarkTab(cell);
        // The scroll is as high above its centre as below it, so it takes the tab's middle as it
        // is and covers about 7.4 to 32.6.
        WmMarkScroll(cell, 52.0f, 20.0f, 25.0f);
        return;
    case WmMarkKind::kBattleArrow: WmMarkBattleArrow(cell); return;
    case WmMarkKind::kNoticeRing: WmMarkNotice(cell); return;
    case WmMarkKind::kStarIcon: WmMarkStar(cell, 36.0f, 36.0f, 30.0f, 12.5f, kWmMarkGold); return;
    }
}

} // namespace datagen
