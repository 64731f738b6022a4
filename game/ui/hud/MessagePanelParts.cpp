/*
 * Computes the positions, colours and text of the battle message panel from arguments alone, so
 * animation comes from the caller passing a new slide or frame number on each call. Boxes and bars
 * are cut from the HUD sheets, while text goes through the shared CTextDrawer into the glyph
 * sprites of the caller's block. Many widths and offsets depend on whether the text language uses
 * Latin script. The only state kept here is the installed query for swapping pad icons, which the
 * notice plate reads.
 */
#include "game/ui/hud/MessagePanelParts.h"

#include "engine/math/MathScalar.h"
#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/text/CommonSheet.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Atomic, so installing a query and reading it from different threads does not race on the pointer
// itself.
std::atomic<NoticePadSwapQuery> g_noticePadSwap{nullptr};

void LayoutHudNine(CPrimStretch9& box, const SpriteDef& def, const TextureList* sheet, std::uint32_t style,
                   PrimVec2 pos, PrimVec2 size) {
    box.SetSpriteRect(&def, sheet, pos, size);
    ApplyNineSliceStyle(box, style, def);
    box.SetHidden(false);
}

// Begins the drawer at a place with the HUD's text colours; null (glyphs hidden) without one.
CTextDrawer* BeginPanelText(CPrimSprt* glyphs, std::uint32_t slots, PrimVec2 at, float glyph, std::int32_t colour) {
    CTextDrawer* drawer = CTextDrawer::Get();
    // Done before the null check, so text from the previous frame disappears even when there is no
    // drawer.
    HideSprites(glyphs, slots);
    if (!drawer) return nullptr;
    const float pos[2] = {at.x, at.y}, size[2] = {glyph, glyph};
    drawer->Begin(pos, size, colour, 15);
    return drawer;
}

// Corners run top left, top right, bottom left, bottom right, and texture coordinates and colours
// use the same order. Colours 0 and 2 are thus the left edge and 1 and 3 the right, which allows a
// horizontal fade. The u arguments are in pixels of a 512-wide texture.
void SetTabQuad(CPrimQuad& quad, float x0, float x1, float top, float u0, float u1, std::uint8_t leftAlpha,
                std::uint8_t rightAlpha) {
    quad.texture = TextureOfList(HudGaugeSheet, 0);
    const float c[8] = {x0, top, x1, top, x0, top + 72.0f, x1, top + 72.0f};
    // Pixel rows 36 to 108 of a 128-high texture: 72 rows for a tab 72 high, so there is no
    // vertical scaling.
    const float v0 = 36.0f / 128.0f, v1 = 108.0f / 128.0f;
    const float uv[8] = {u0 / 512.0f, v0, u1 / 512.0f, v0, u0 / 512.0f, v1, u1 / 512.0f, v1};
    std::copy(c, c + 8, quad.corners);
    std::copy(uv, uv + 8, quad.uv);
    quad.colors[0] = quad.colors[2] = {255, 255, 255, leftAlpha};
    quad.colors[1] = quad.colors[3] = {255, 255, 255, rightAlpha};
    quad.SetHidden(false);
}

} // namespace

void SetNoticePadSwapQuery(NoticePadSwapQuery query) { g_noticePadSwap.store(query); }

void LayoutLogLine(LogLinePrims& block, const char* text, PrimVec2 anchor, float slide, float row,
                   std::uint32_t colourPreset) {
    const bool latin = IsLatinScriptLanguage();
    // The slide distance equals the bar's right end: 172 + 460 = 632 for Latin script and 172 +
    // 396 = 568 otherwise. At slide 1 the line has moved by exactly that much. Row 2 lies 64 above
    // the anchor.
    const float x = anchor.x + slide * (latin ? 632.0f : 568.0f), y = anchor.y - row * 32.0f;
    const SpriteDef& def = HudGaugeSpriteDef(15);
    block.bar.SetSpriteRect(&def, HudGaugeSheet, {x + 172.0f, y}, {latin ? 460.0f : 396.0f, 40.0f});
    ApplyThreeSliceStyle(block.bar, 34, def);
    block.bar.sheetWidth = 1024.0f;
    block.bar.sheetHeight = 512.0f;
    block.bar.SetHidden(false);
    if (CTextDrawer* drawer = BeginPanelText(block.glyphs, 144, {x + 196.0f, y + 8.0f}, 24.0f,
                                             static_cast<std::int32_t>(colourPreset))) {
        drawer->Draw(block.glyphs, text ? text : "", 144, false, latin ? 414.0f : 0.0f, 0.0f, true);
    }
}

void LayoutSpeechBubble(SpeechBubblePrims& block, PrimVec2 pos, PrimVec2 size, const char* name, bool bright,
                        std::uint32_t frame, bool showArrow) {
    const std::uint8_t a = bright ? 255 : 127;
    LayoutHudNine(block.body, HudGaugeSpriteDef(1), HudGaugeSheet, 17, pos, size);
    block.body.color.a = a;
    if (showArrow) {
        const SpriteDef& arrow = GetCommonSpriteDef(4);
        // Half a sine wave over 45 frames: the arrow starts at 0, is about 9 pixels lower near
        // frame 22, and comes back before the cycle restarts, so the motion has no jump.
        const float bob = 9.0f * SinApprox(static_cast<float>(frame % 45) / 45.0f * 3.14159265358979f);
        block.arrow.SetSpriteAt(&arrow, CommonSheet,
                                {pos.x + (size.x - arrow.w) / 2.0f, pos.y + size.y - 30.0f + bob});
        block.arrow.SetHidden(false);
    } else {
        block.arrow.SetHidden(true);
    }
    const char* shown = name ? name : "";
    const bool latin = IsLatinScriptLanguage();
    float nameWidth = 0.0f;
    if (CTextDrawer* drawer = BeginPanelText(block.glyphs, 144, {pos.x + 76.0f, pos.y - 28.0f}, 28.0f, 14)) {
        const std::uint32_t n = drawer->Draw(block.glyphs, shown, 144);
        // The count is capped at 144 so the loop stays inside the array. Setting alpha after
        // drawing makes the name dim together with the body and tab.
        for (std::uint32_t i = 0; i < std::min<std::uint32_t>(n, 144); ++i) block.glyphs[i].color.a = a;
        if (latin) {
            const float glyph[2] = {28.0f, 28.0f};
            float extent[2] = {0.0f, 0.0f};
            drawer->Measure(shown, glyph, 0.0f, extent, 1920.0f);
            nameWidth = extent[0];
        } else {
            // Outside Latin script each character counts as a full 28-pixel cell, so three
            // characters make 84.
            nameWidth = static_cast<float>(drawer->CountChars(shown)) * 28.0f;
        }
    }
    // Keeps the middle piece from collapsing when the name is empty or there is no drawer. Four is
    // also the width of its texture strip, 208 to 212.
    nameWidth = std::max(nameWidth, 4.0f);
    const float top = pos.y - 48.0f;
    SetTabQuad(block.tabLeft, pos.x + 12.0f, pos.x + 76.0f, top, 144.0f, 208.0f, a, a);
    SetTabQuad(block.tabMiddle, pos.x + 76.0f, pos.x + 76.0f + nameWidth, top, 208.0f, 212.0f, a, a);
    // The three pieces share edges: 64 wide on the left, the name's width in the middle, then 72
    // that fade from the bubble's alpha to 0.
    SetTabQuad(block.tabFade, pos.x + 76.0f + nameWidth, pos.x + 148.0f + nameWidth, top, 212.0f, 216.0f, a, 0);
}

void LayoutLogFrame(CPrimStretch9& frame, PrimVec2 pos, PrimVec2 size) {
    LayoutHudNine(frame, HudGaugeSpriteDef(2), HudGaugeSheet, 18, pos, size);
}

void LayoutNoticePlate(NoticePlatePrims& block, const char* text, float slide, bool lower) {
    const bool latin = IsLatinScriptLanguage();
    // std::clamp passes NaN through, which would spoil every coordinate below, so NaN is treated
    // as 0 first.
    const float s = std::clamp(std::isnan(slide) ? 0.0f : slide, 0.0f, 1.0f);
    // At slide 0 the bar covers 1308 to 1920; at slide 1 its left edge is at 1920.
    const float x = 1272.0f + 612.0f * s, y = lower ? 708.0f : 516.0f;
    const SpriteDef& def = GetHudSheetSprite(105);
    block.bar.SetSpriteRect(&def, HudSheet, {x + 36.0f, y + 44.0f}, {612.0f, latin ? 160.0f : 128.0f});
    ApplyThreeSliceStyle(block.bar, 20, def);
    block.bar.SetHidden(false);
    block.icon.SetSpriteRect(&GetHudSheetSprite(134), HudSheet, {x, y}, {96.0f, 96.0f});
    block.icon.SetHidden(false);
    CTextDrawer* drawer = CTextDrawer::Get();
    HideSprites(block.glyphs, 96);
    if (!drawer) return;
    const char* shown = text ? text : "";
    const float glyph[2] = {32.0f, 32.0f};
    const float gap = latin ? 4.0f : 8.0f, wrap = latin ? 480.0f : 1920.0f;
    float extent[2] = {0.0f, 0.0f};
    drawer->Measure(shown, glyph, gap, extent, wrap);
    const float box = latin ? 104.0f : 72.0f;
    // Centres the measured text vertically in the box. A height of 32 in the 72-high box adds 20,
    // giving y + 92. Measuring and drawing must use the same gap and wrap width for this to hold.
    const float at[2] = {x + 88.0f, y + 72.0f + (box - extent[1]) / 2.0f};
    drawer->Begin(at, glyph, 14, 15);
    drawer->lineGap = gap;
    drawer->wrapWidth = wrap;
    // Loaded once into a local, so the pointer tested is the one called even if another query is
    // installed meanwhile.
    const NoticePadSwapQuery swap = g_noticePadSwap.load();
    if (swap && swap()) drawer->swapPadIcons = 1;
    drawer->Draw(block.glyphs, shown, 96);
    // The drawer is shared, so the flag is cleared to keep the swap from reaching the next text.
    drawer->swapPadIcons = 0;
}
