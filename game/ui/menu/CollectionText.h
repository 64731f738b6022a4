#pragma once
// The collection menus' labels: a game text row laid out into sprites borrowed from the
// frame's pool and queued at once, in square glyphs of a size, two colours, an
// alignment (0 left, 1 centred) and, in the Latin-script languages, fitted to a width.
#include <cstdint>

void QueueCollectionText(const char* text, float x, float y, float glyph, std::int32_t colour, std::int32_t outline,
                         std::uint32_t align, float latinFit);
// The same, its right edge at x.
void QueueCollectionTextRight(const char* text, float x, float y, float glyph, std::int32_t colour, std::int32_t outline);
