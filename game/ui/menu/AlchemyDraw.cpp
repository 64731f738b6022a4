/*
 * Lays out the decorative pieces the alchemist's screens have in common, and places their lists
 * and restores their cursors. The Layout functions write into primitives the caller owns and leave
 * the queueing to that caller. PlaceAlchemyList sets geometry only, while RestoreAlchemyCursor
 * needs the list already filled, because it holds the cursor to the row count.
 */
#include "game/ui/menu/AlchemyDraw.h"

#include "game/data/GameTextSet.h"
#include "game/ui/PictureLibrary.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/MenuWindow.h"
#include "game/ui/window/TextSteps.h"

#include <algorithm>

void LayoutAlchemyFrame(CPrimStretch9& frame, float x, float y, float w, float h) {
    const float at[2] = {x, y}, size[2] = {w, h};
    frame.SetFrame(at, size, 41, 1, 1.0f);
}

void LayoutAlchemyTitle(SAlchemyTitleBox& title, float x, float y, float w, float tx, const char* text, float latinFit) {
    const float at[2] = {x, y}, size[2] = {w, 76.0f};
    title.box.SetFrame(at, size, 144, 6, 1.0f);
    // The glyph count is the size of title.glyphs and must change with it. Null text is laid out
    // as an empty string.
    LayoutText(title.glyphs, 144, text != nullptr ? text : "", x + tx, y + 22.0f, PlateStyle(32, 32, 14), false,
               latinFit > 0.0f ? FitLatin(latinFit) : 0.0f);
}

void LayoutAlchemyCaption(SAlchemyCaption& caption, std::uint32_t row, float x, float y, float glyph, float latinFit) {
    LayoutText(caption.glyphs, 72, GetGameText(row), x, y, PlateStyle(glyph, glyph, 25), false,
               latinFit > 0.0f ? FitLatin(latinFit) : 0.0f);
}

void LayoutAlchemyPicture(CPrimSprt& picture, std::int32_t accessoryId, float x, float y) {
    SetGoodsPicture(picture, GetAccessoryPictureSprite(accessoryId), GetAccessoryPictureSheet(), {x, y}, {120.0f, 120.0f});
}

void LayoutAlchemyEmblem(CPrimSprt& emblem, float x, float y) {
    SetCommonSpriteAt(emblem, kAlchemistEmblemSprite, x - 28.0f, y - 14.0f);
}

void LayoutAlchemyBar(CPrimStretch3& bar, float x, float y, float length, std::int32_t sprite, std::uint32_t style) {
    const float at[2] = {x, y};
    bar.SetFrame(at, length, sprite, style, 1.0f);
}

void PlaceAlchemyList(CMenuWindow& menu, const float frame[4], const std::int32_t clip[4], float lineW, float lineH) {
    CListCtrl& list = menu.list;
    list.frameStyle = 3;
    list.frameX = frame[0];
    list.frameY = frame[1];
    list.frameWidth = frame[2];
    list.frameHeight = frame[3];
    list.rectLeft = clip[0];
    list.rectTop = clip[1];
    list.rectRight = clip[2];
    list.rectBottom = clip[3];
    list.layoutPending = true;
    for (CListLineCtrlWithFont& line : menu.lines) {
        line.width = lineW;
        line.height = lineH;
        line.pitch = lineH;
    }
}

void RestoreAlchemyCursor(CMenuWindow& menu, std::uint32_t remembered) {
    CListCtrl& list = menu.list;
    // An empty list has no last row, and count - 1 would wrap to a huge index.
    if (list.count == 0) return;
    list.cursor = std::min(remembered, list.count - 1);
    const std::uint32_t page = menu.LineObjects() - 1;
    std::uint32_t top = 0;
    // With 11 line objects page is 10: cursor 12 of 15 rows gives top min(12, 5) = 5, cursor 10 of
    // 30 gives 10, and cursor 3 leaves top at 0.
    if (list.cursor >= page) top = list.count >= page ? std::min(list.cursor, list.count - page) : 0;
    list.top = top;
    list.LayoutLines(top);
}
