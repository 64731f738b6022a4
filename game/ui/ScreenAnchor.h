#pragma once
// Screen anchors: the top-left corner of a w x h box placed against an edge, a corner or
// the centre of the 1920 x 1080 virtual screen. The design-grid forms take x and y on
// the 1280 x 720 grid (times 1.5); the screen forms take them in pixels. w and h are
// always pixels. Each form takes only the inputs its anchor uses.
#include "game/ui/prim/Prim.h"

enum class EAnchorColumn { Left, Centre, Right };
enum class EAnchorRow { Top, Centre, Bottom };
constexpr float kDesignGridScale = 1.5f;

// The shared rule: x and y are insets from the anchored edges, scaled by `scale`.
PrimVec2 ScreenAnchor(EAnchorColumn column, EAnchorRow row, float x, float y, float w, float h, float scale);

PrimVec2 ScreenAnchorCentre(float w, float h);

PrimVec2 ScreenAnchorTopLeft(float x, float y);
PrimVec2 ScreenAnchorTopCentre(float y, float w);
PrimVec2 ScreenAnchorTopRight(float x, float y, float w);
PrimVec2 ScreenAnchorCentreLeft(float x, float h);
PrimVec2 ScreenAnchorCentreRight(float x, float w, float h);
PrimVec2 ScreenAnchorBottomLeft(float x, float y, float h);
PrimVec2 ScreenAnchorBottomCentre(float y, float w, float h);
PrimVec2 ScreenAnchorBottomRight(float x, float y, float w, float h);

PrimVec2 GridAnchorTopLeft(float x, float y);
PrimVec2 GridAnchorTopCentre(float y, float w);
PrimVec2 GridAnchorTopRight(float x, float y, float w);
PrimVec2 GridAnchorCentreLeft(float x, float h);
PrimVec2 GridAnchorCentreRight(float x, float w, float h);
PrimVec2 GridAnchorBottomLeft(float x, float y, float h);
PrimVec2 GridAnchorBottomCentre(float y, float w, float h);
PrimVec2 GridAnchorBottomRight(float x, float y, float w, float h);
