/*
 * Puts numbers on screen in two ways: as text laid out by the shared text drawer into glyph
 * sprites the caller owns, or as digits cut from one strip sprite of the common sheet. On both
 * routes a negative value becomes 0 before it is formatted or split. Each text piece calls Begin
 * with its own position, size and colour and then Draw. Fractions are measured first, because
 * where a piece goes depends on the widths of its neighbours. With no text drawer the glyph
 * sprites are hidden, so an earlier number does not stay up.
 */
#include "game/ui/window/NumberDisplays.h"

#include "game/data/GameTextSet.h"
#include "game/data/IconNames.h"
#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/text/CommonSheet.h"

#include <cstring>

namespace {

constexpr std::int32_t kDigitStrip = 72;
constexpr float kDigitCellW = 36.0f, kDigitCellH = 40.0f;
constexpr std::uint32_t kSeparatorText = 2832;

// A plain cast would turn -1 into 4294967295, so negatives are stopped before the conversion.
std::uint32_t NonNegative(std::int32_t value) { return value < 0 ? 0u : static_cast<std::uint32_t>(value); }

// The number text, measured at its glyph size.
float FormatAndMeasure(char* buffer, std::uint32_t capacity, std::int32_t value, const SFractionStyle& style) {
    FormatPaddedWideNumber(buffer, capacity, NonNegative(value), style.digits, style.zeroPad);
    float extent[2] = {0.0f, 0.0f};
    // With no drawer the width stays 0. DrawPiece then hides the pieces, so the collapsed offsets
    // never show.
    if (CTextDrawer* drawer = CTextDrawer::Get()) drawer->Measure(buffer, style.glyphSize, 0.0f, extent, 1920.0f);
    return extent[0];
}

void DrawPiece(CPrimSprt* glyphs, std::uint32_t slots, const char* text, float x, float y, const float size[2],
               std::int32_t colour) {
    CTextDrawer* drawer = CTextDrawer::Get();
    if (!drawer) {
        HideSprites(glyphs, slots);
        return;
    }
    const float at[2] = {x, y};
    drawer->Begin(at, size, colour, 15);
    drawer->Draw(glyphs, text, slots);
}

const char* SeparatorText() {
    const char* text = GameTextSet().GetGameText(kSeparatorText);
    // Measure and Draw get an empty text in place of null when the lookup finds nothing.
    return text ? text : "";
}

} // namespace

// The language is tested before the pointer, so a null unit counts as 1 in the Latin-script
// languages and as 0 in the others. There a 4-byte unit gives 4 / 2 = 2 glyphs.
std::uint32_t UnitGlyphCount(const char* unit) {
    if (IsLatinScriptLanguage()) return 1;
    return unit ? static_cast<std::uint32_t>(std::strlen(unit)) / 2 : 0;
}

void DrawNumberWithUnit(CPrimSprt* numberGlyphs, std::uint32_t numberSlots, std::int32_t value, std::int32_t digits,
                        CPrimSprt* unitGlyphs, std::uint32_t unitSlots, const char* unitText,
                        const SNumberLayout& layout) {
    CTextDrawer* drawer = CTextDrawer::Get();
    if (!drawer) {
        HideSprites(numberGlyphs, numberSlots);
        if (unitSlots) HideSprites(unitGlyphs, unitSlots);
        return;
    }
    // A negative colour falls back to 14 as well, not only one from 57 up.
    const std::int32_t colour = layout.colour >= 0 && layout.colour < 57 ? layout.colour : 14;
    char number[64];
    FormatPaddedWideNumber(number, sizeof number, NonNegative(value), digits, false);
    drawer->Begin(layout.pos, layout.numberSize, colour, 15);
    if (layout.noOutline) drawer->outlineMode = 0;
    drawer->align = 2;
    drawer->Draw(numberGlyphs, number, numberSlots);
    if (!unitSlots) return;
    // Lines up the bottom edges: with a number 32 high and a unit 24 high, the unit starts 8 lower
    // than the number.
    const float at[2] = {layout.pos[0], layout.pos[1] + layout.numberSize[1] - layout.unitSize[1]};
    drawer->Begin(at, layout.unitSize, colour, 15);
    // Set again after the second Begin, so that the unit goes without its outline just as the
    // number does.
    if (layout.noOutline) drawer->outlineMode = 0;
    drawer->Draw(unitGlyphs, unitText ? unitText : "", unitSlots, true);
}

void DrawFraction(SFractionGlyphs& glyphs, const float pos[2], std::int32_t a, std::int32_t b,
                  const SFractionStyle& style) {
    char textA[64], textB[64];
    const float wa = FormatAndMeasure(textA, sizeof textA, a, style);
    // Only the text is wanted here. Nothing follows b, so its width is dropped.
    FormatAndMeasure(textB, sizeof textB, b, style);
    float ws[2] = {0.0f, 0.0f};
    if (CTextDrawer* drawer = CTextDrawer::Get()) drawer->Measure(SeparatorText(), style.glyphSize, 0.0f, ws, 1920.0f);
    const std::int32_t colourA = style.highlight && a > b ? 20 : 14;
    // With pos[0] at 100, a 40 wide and a separator 12 wide, the three pieces start at 100, 140
    // and 152.
    DrawPiece(glyphs.a, SFractionGlyphs::kSlots, textA, pos[0], pos[1], style.glyphSize, colourA);
    DrawPiece(&glyphs.separator, 1, SeparatorText(), pos[0] + wa, pos[1], style.glyphSize, 14);
    DrawPiece(glyphs.b, SFractionGlyphs::kSlots, textB, pos[0] + wa + ws[0], pos[1], style.glyphSize, 14);
}

void DrawFractionRightToLeft(SFractionGlyphs& glyphs, const float pos[2], std::int32_t a, std::int32_t b,
                             const SFractionStyle& style) {
    char textA[64], textB[64];
    const float wa = FormatAndMeasure(textA, sizeof textA, a, style);
    const float wb = FormatAndMeasure(textB, sizeof textB, b, style);
    float ws[2] = {0.0f, 0.0f};
    if (CTextDrawer* drawer = CTextDrawer::Get()) drawer->Measure(SeparatorText(), style.glyphSize, 0.0f, ws, 1920.0f);
    const std::int32_t colourA = style.highlight && a > b ? 20 : 14;
    // Every piece is placed by its left edge, so its own width is taken off too. From 200, with b
    // 40, the separator 12 and a 30 wide, they start at 160, 148 and 118, and still read a,
    // separator, b.
    DrawPiece(glyphs.b, SFractionGlyphs::kSlots, textB, pos[0] - wb, pos[1], style.glyphSize, 14);
    DrawPiece(&glyphs.separator, 1, SeparatorText(), pos[0] - wb - ws[0], pos[1], style.glyphSize, 14);
    DrawPiece(glyphs.a, SFractionGlyphs::kSlots, textA, pos[0] - wb - ws[0] - wa, pos[1], style.glyphSize, colourA);
}

void SetDigitCell(CPrimSprt& sprite, std::int32_t cell, float x, float y, float w, float h) {
    const SpriteDef& def = GetCommonSpriteDef(kDigitStrip);
    // The whole strip is set first; the uv and rect written below then narrow it to one cell.
    sprite.SetSprite(&def, CommonSheet);
    const float sw = def.sheetWidth, sh = def.sheetHeight;
    // Cell 3 starts 3 x 36 = 108 pixels into the strip. The cell is not range-checked, so callers
    // must pass one that lies on it.
    const float left = static_cast<float>(def.x) + kDigitCellW * static_cast<float>(cell);
    sprite.uv[0] = left / sw;
    sprite.uv[1] = def.y / sh;
    sprite.uv[2] = (left + kDigitCellW) / sw;
    sprite.uv[3] = (def.y + kDigitCellH) / sh;
    sprite.rect[0] = x;
    sprite.rect[1] = y;
    sprite.rect[2] = x + w;
    sprite.rect[3] = y + h;
    sprite.SetHidden(false);
}

std::uint32_t DrawDigitSprites(CPrimSprt* digitSprites, std::uint32_t slots, std::int32_t value, const float pos[2],
                               const SDigitStyle& style) {
    HideSprites(digitSprites, slots);
    const std::uint32_t room = slots < 8 ? slots : 8;
    if (room == 0) return 0;
    // Lowest digit first.
    std::uint32_t rest = NonNegative(value), digits[10], n = 0;
    // Runs at least once, so 0 still gives one digit. The largest 32-bit value has ten digits,
    // which is what the array holds.
    do {
        digits[n++] = rest % 10;
        rest /= 10;
    } while (rest && n < 10);
    const std::uint32_t drawn = n < room ? n : room;
    const Rgba8 colour = style.textColour < kTextPaletteSize ? GetTextColor(style.textColour)
                         : style.uiColour < kUIPaletteSize  ? GetUIColor(style.uiColour)
                                                            : Rgba8{255, 255, 255, 255};
    // The shift counts empty columns, not sprites: 42 in 5 slots uses sprites 0 and 1 but places
    // them in columns 3 and 4.
    const std::uint32_t shift = style.packLeft ? 0 : slots - drawn;
    for (std::uint32_t i = 0; i < drawn; ++i) {
        CPrimSprt& sprite = digitSprites[i];
        const float x = pos[0] + static_cast<float>(shift + i) * style.spacing;
        // Reads the digits back from the highest one kept. For 123456789 in 8 slots it starts at
        // digits[7], which is 2, and the leading 1 is left out.
        SetDigitCell(sprite, static_cast<std::int32_t>(digits[drawn - 1 - i]), x, pos[1], style.digitSize[0],
                     style.digitSize[1]);
        sprite.color = colour;
    }
    return drawn;
}
