#pragma once
// What the alchemist's windows and panels share: the pieces they draw alike (a window
// frame, a title box with its name, a caption and a separator bar, each laid out in
// place and queued as one block by its owner), their lists' placement and the cursor
// they bring back when they open.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

class CMenuWindow;

struct SAlchemyTitleBox {
    CPrimStretch9 box;
    CPrimSprt glyphs[144];
};

struct SAlchemyCaption {
    CPrimSprt glyphs[72];
};

// A window frame (common sprite 41, border style 1) of the size at the position.
void LayoutAlchemyFrame(CPrimStretch9& frame, float x, float y, float w, float h);
// A title box (common sprite 144, style 6) of w x 76 at (x, y) with the text in 32-pixel
// glyphs at box + (tx, 22), colours 14 and 15, shrunk to latinFit pixels in the
// Latin-script languages (0: no limit).
void LayoutAlchemyTitle(SAlchemyTitleBox& title, float x, float y, float w, float tx, const char* text, float latinFit);
// A caption of a game text row in square glyphs of the size, colours 25 and 15.
void LayoutAlchemyCaption(SAlchemyCaption& caption, std::uint32_t row, float x, float y, float glyph, float latinFit = 0.0f);
// A separator bar of the length (common sprite, three-slice style).
void LayoutAlchemyBar(CPrimStretch3& bar, float x, float y, float length, std::int32_t sprite = 28, std::uint32_t style = 9);
// An accessory's picture at 120 x 120 with its top-left corner at (x, y); hidden for
// an id the accessory sheet has no cell for, or while that sheet is not loaded.
void LayoutAlchemyPicture(CPrimSprt& picture, std::int32_t accessoryId, float x, float y);
// The alchemist's emblem (common sprite 258, 160 x 160) over the top-left corner of a
// window or card whose frame starts at (x, y).
void LayoutAlchemyEmblem(CPrimSprt& emblem, float x, float y);
// The picture's place on a window or card whose frame starts at (x, y): over the frame's
// top-left corner, beside the emblem.
constexpr float kAlchemyPictureDx = -12.0f, kAlchemyPictureDy = 2.0f;
// A menu's list in frame style 3 at {x, y, w, h}, its rows clipped to {left, top,
// right, bottom} and each line object lineW x lineH.
void PlaceAlchemyList(CMenuWindow& menu, const float frame[4], const std::int32_t clip[4], float lineW, float lineH);
// The remembered cursor held to the list, and the page from the top unless the
// cursor would stand on its last line, never running past the last row.
void RestoreAlchemyCursor(CMenuWindow& menu, std::uint32_t remembered);
