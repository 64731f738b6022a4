/*
 * Turns an anchor, insets and a box size into the top-left corner of the box on the virtual
 * screen. ScreenAnchor does all the arithmetic, one axis at a time, and the other functions pass
 * it a fixed column and row. The Screen forms pass scale 1 and the Grid forms kDesignGridScale,
 * which multiplies the insets but not w and h.
 */
#include "game/ui/ScreenAnchor.h"

namespace {

constexpr float kScreenW = 1920.0f, kScreenH = 1080.0f;
using C = EAnchorColumn;
using R = EAnchorRow;

} // namespace

PrimVec2 ScreenAnchor(EAnchorColumn column, EAnchorRow row, float x, float y, float w, float h, float scale) {
    PrimVec2 p{};
    switch (column) {
    case C::Left: p.x = scale * x; break;
    // Centring ignores x and scale. A box 600 wide gives (1920 - 600) / 2 = 660, and one wider
    // than the screen gets a negative x.
    case C::Centre: p.x = (kScreenW - w) / 2.0f; break;
    // The inset runs from the screen's right edge to the box's right edge: x 40, w 300 and scale
    // 1.5 give 1920 - (60 + 300) = 1560.
    case C::Right: p.x = kScreenW - (scale * x + w); break;
    }
    switch (row) {
    case R::Top: p.y = scale * y; break;
    case R::Centre: p.y = (kScreenH - h) / 2.0f; break;
    case R::Bottom: p.y = kScreenH - (scale * y + h); break;
    }
    return p;
}

PrimVec2 ScreenAnchorCentre(float w, float h) { return ScreenAnchor(C::Centre, R::Centre, 0, 0, w, h, 1.0f); }

// The Left and Top cases do not read w and h, so zeros do.
PrimVec2 ScreenAnchorTopLeft(float x, float y) { return ScreenAnchor(C::Left, R::Top, x, y, 0, 0, 1.0f); }
PrimVec2 ScreenAnchorTopCentre(float y, float w) { return ScreenAnchor(C::Centre, R::Top, 0, y, w, 0, 1.0f); }
PrimVec2 ScreenAnchorTopRight(float x, float y, float w) { return ScreenAnchor(C::Right, R::Top, x, y, w, 0, 1.0f); }
PrimVec2 ScreenAnchorCentreLeft(float x, float h) { return ScreenAnchor(C::Left, R::Centre, x, 0, 0, h, 1.0f); }
PrimVec2 ScreenAnchorCentreRight(float x, float w, float h) {
    return ScreenAnchor(C::Right, R::Centre, x, 0, w, h, 1.0f);
}
PrimVec2 ScreenAnchorBottomLeft(float x, float y, float h) { return ScreenAnchor(C::Left, R::Bottom, x, y, 0, h, 1.0f); }
PrimVec2 ScreenAnchorBottomCentre(float y, float w, float h) {
    return ScreenAnchor(C::Centre, R::Bottom, 0, y, w, h, 1.0f);
}
PrimVec2 ScreenAnchorBottomRight(float x, float y, float w, float h) {
    return ScreenAnchor(C::Right, R::Bottom, x, y, w, h, 1.0f);
}

PrimVec2 GridAnchorTopLeft(float x, float y) { return ScreenAnchor(C::Left, R::Top, x, y, 0, 0, kDesignGridScale); }
PrimVec2 GridAnchorTopCentre(float y, float w) {
    return ScreenAnchor(C::Centre, R::Top, 0, y, w, 0, kDesignGridScale);
}
PrimVec2 GridAnchorTopRight(float x, float y, float w) {
    return ScreenAnchor(C::Right, R::Top, x, y, w, 0, kDesignGridScale);
}
PrimVec2 GridAnchorCentreLeft(float x, float h) {
    return ScreenAnchor(C::Left, R::Centre, x, 0, 0, h, kDesignGridScale);
}
PrimVec2 GridAnchorCentreRight(float x, float w, float h) {
    return ScreenAnchor(C::Right, R::Centre, x, 0, w, h, kDesignGridScale);
}
PrimVec2 GridAnchorBottomLeft(float x, float y, float h) {
    return ScreenAnchor(C::Left, R::Bottom, x, y, 0, h, kDesignGridScale);
}
PrimVec2 GridAnchorBottomCentre(float y, float w, float h) {
    return ScreenAnchor(C::Centre, R::Bottom, 0, y, w, h, kDesignGridScale);
}
// For y 20 and h 100 the top edge lies at 1080 - (30 + 100) = 950.
PrimVec2 GridAnchorBottomRight(float x, float y, float w, float h) {
    return ScreenAnchor(C::Right, R::Bottom, x, y, w, h, kDesignGridScale);
}
