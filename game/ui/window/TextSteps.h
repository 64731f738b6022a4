#pragma once
// The steps the rows, cards, boards and letters lay their texts out with: one text
// into the caller's glyph sprites, or a measured text into a run borrowed from the
// frame's sprite pool, in a style of glyph size, colour, alignment and wrap; and the
// queuing of a block on the draw list. Without a text drawer nothing is laid out.
#include "game/ui/prim/Prim.h"

#include <cstdint>

struct STextStyle {
    float size[2] = {32.0f, 32.0f};
    std::int32_t colour = 14;
    std::int32_t outline = 15;
    std::uint32_t align = 0;
    std::int32_t outlineMode = -1; // -1 keeps what Begin sets
    float lineGap = 0.0f;
    float wrapWidth = 0.0f;        // above 0: wrap at that width (Latin-script languages only)
    float maxLines = 0.0f;         // above 0: shrunk to fit that many lines
    bool swapPadIcons = false;     // pad icons follow the swapped decide and cancel buttons
};

// The fit width w in the Latin-script languages, 0 (no fitting) in the others.
float FitLatin(float w);

// Begin at (x, y) in the style, then Draw into count glyphs.
void LayoutText(CPrimSprt* glyphs, std::uint32_t count, const char* text, float x, float y, const STextStyle& style,
                bool pad, float fit, bool raw = false);

// LayoutText padded to all count glyphs; without a text drawer the glyphs are hidden,
// so no slot left unset shows.
void LayoutPaddedText(CPrimSprt* glyphs, std::uint32_t count, const char* text, float x, float y,
                      const STextStyle& style, float fit = 0.0f);

// The text measured in the style (maximum width the wrap width or 1920) and that many
// glyphs taken from the frame's pool and laid out; null (and *count 0) when the text
// takes none, no drawer exists or the pool gives none. A negative fit means the
// measured width.
CPrimSprt* LayoutPooledText(std::uint32_t* count, const char* text, float x, float y, const STextStyle& style,
                            bool pad, float fit, bool raw = false);

// The text's extent at a square glyph size (maximum width 1920); false without a drawer.
bool MeasureText(const char* text, float glyph, float extent[2]);

// Queues [first, first + bytes) as one draw-list entry without a layer; nothing without
// a draw list or for 0 bytes.
void QueueBytes(const void* first, std::uint32_t bytes);
template <class T>
void QueueBlock(const T& block) {
    QueueBytes(&block, static_cast<std::uint32_t>(sizeof(T)));
}
inline void QueueSprites(const CPrimSprt* first, std::uint32_t n) {
    if (first != nullptr) QueueBytes(first, static_cast<std::uint32_t>(n * sizeof(CPrimSprt)));
}
