/*
 * Lays text out into pooled sprites and queues them; the right-aligned form measures first and
 * then reuses the plain one.
 */
#include "game/ui/menu/CollectionText.h"

#include "game/data/GameTextSet.h"
#include "game/ui/window/TextSteps.h"

void QueueCollectionText(const char* text, float x, float y, float glyph, std::int32_t colour, std::int32_t outline,
                         std::uint32_t align, float latinFit) {
    if (text == nullptr || text[0] == '\0') return;
    STextStyle style;
    style.size[0] = style.size[1] = glyph;
    style.colour = colour;
    style.outline = outline;
    style.align = align;
    std::uint32_t n = 0;
    const CPrimSprt* glyphs = LayoutPooledText(&n, text, x, y, style, false, FitLatin(latinFit));
    QueueSprites(glyphs, n);
}

void QueueCollectionTextRight(const char* text, float x, float y, float glyph, std::int32_t colour, std::int32_t outline) {
    if (text == nullptr || text[0] == '\0') return;
    float extent[2] = {0.0f, 0.0f};
    if (!MeasureText(text, glyph, extent)) return;
    // A text 90 wide with its right edge at 500 is drawn left-aligned from 410. If measuring
    // fails, nothing is queued.
    QueueCollectionText(text, x - extent[0], y, glyph, colour, outline, 0, 0.0f);
}
