/*
 * Fills in sprites and stretched boxes that the caller owns, from common sprite numbers: a setup
 * function looks up the sprite's definition, writes the rectangle and look, and shows or hides the
 * primitive. The frame functions cut a sprite into slices by a border style, and the row, title
 * and heading functions build on them, setting blend mode and colour after the frame call.
 * Animations follow a counter or a time passed in, except the prompt cursor, whose record lasts
 * between calls here beside the switch of the highlight pulse.
 */
#include "game/ui/window/DrawHelpers.h"

#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/Easing.h"
#include "source/system/FrameStep.h"
#include "source/system/Random.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kHelperPi = 3.14159265358979f;

// idle and countdown are in frames while idleLength is in seconds. last starts at (-1, -1), so a
// first cursor anywhere else counts as a move and starts the animation.
struct PromptCursorState {
    float last[2] = {-1.0f, -1.0f};
    float idle = 0.0f;
    float idleLength = 5.0f;
    float countdown = 0.0f;
    // The cursor restarts whenever a text or a list puts it somewhere new, which follows the
    // language's texts and layouts: its pauses draw from a sequence of their own, so the
    // game's shared one (and the fights it feeds) is the same in every language.
    std::uint32_t random = 0xBB67AE85u;
};
PromptCursorState g_promptCursor;
bool g_rowHighlightPulse = true;

// A 60-frame counter folded to 0..30 and eased: the glow of badges and highlights.
float PulseOf(std::int64_t counter) {
    // The remainder keeps the sign of a negative counter, so it is lifted into 0..59 first: -10
    // becomes 50, which folds to 10. Counter 45 folds to 15 and glows as it did at 15.
    std::int64_t q = counter % 60;
    if (q < 0) q += 60;
    if (q >= 30) q = 60 - q;
    return EaseInOutCosine(0.0f, 0.99f, static_cast<float>(q) / 30.0f);
}

Rgba8 WhiteWithAlpha(std::uint8_t a) { return Rgba8{255, 255, 255, a}; }

} // namespace

// k multiplies the size but not the position, so the box grows right and down from a fixed corner.
// Blend mode and colour are left for the caller to set afterwards.
void CPrimStretch9::SetFrame(const float pos[2], const float size[2], std::int32_t number, std::uint32_t style, float k) {
    const SpriteDef& def = GetCommonSpriteDef(number);
    SetSprite(&def, CommonSheet);
    ApplyNineSliceStyle(*this, style, def);
    rect[0] = pos[0];
    rect[1] = pos[1];
    rect[2] = pos[0] + size[0] * k;
    rect[3] = pos[1] + size[1] * k;
    scale = k;
    SetHidden(false);
}

// The thickness is the sprite's own height: with k = 2, a length of 100 gives a bar 200 long and
// twice as thick as the sprite is high.
void CPrimStretch3::SetFrame(const float pos[2], float length, std::int32_t number, std::uint32_t style, float k) {
    const SpriteDef& def = GetCommonSpriteDef(number);
    SetSprite(&def, CommonSheet);
    ApplyThreeSliceStyle(*this, style, def);
    rect[0] = pos[0];
    rect[1] = pos[1];
    rect[2] = pos[0] + length * k;
    rect[3] = pos[1] + def.h * k;
    scale = k;
    SetHidden(false);
}

// Both sides come from the caller here, with no scale. Blend mode and depth are reset, so a caller
// that wants another blend sets it after this call.
void CPrimStretch3::SetFrameRect(std::int32_t number, std::uint32_t style, const float pos[2], const float size[2]) {
    const SpriteDef& def = GetCommonSpriteDef(number);
    SetSprite(&def, CommonSheet);
    ApplyThreeSliceStyle(*this, style, def);
    rect[0] = pos[0];
    rect[1] = pos[1];
    rect[2] = pos[0] + size[0];
    rect[3] = pos[1] + size[1];
    SetBlendMode(0);
    depth = 0.001f;
    SetHidden(false);
}

void CPrimStretch3::SetBarWidth(std::int32_t number, std::uint32_t style, const float pos[2], float width) {
    // A bar of no width is hidden outright, so an empty gauge shows no end caps; the next positive
    // width makes it visible again.
    if (width <= 0.0f) {
        SetHidden(true);
        return;
    }
    const SpriteDef& def = GetCommonSpriteDef(number);
    SetSprite(&def, CommonSheet);
    ApplyThreeSliceStyle(*this, style, def);
    // Set after the style is applied, so the bar runs horizontally whichever style was given.
    horizontal = 1;
    rect[0] = pos[0];
    rect[1] = pos[1];
    rect[2] = pos[0] + width;
    rect[3] = pos[1] + def.h;
    SetBlendMode(1);
    depth = 0.0f;
    SetHidden(false);
}

void SetCommonSpriteAt(CPrimSprt& sprite, std::int32_t number, float x, float y) {
    const SpriteDef& def = GetCommonSpriteDef(number);
    sprite.SetSpriteAt(&def, CommonSheet, {x, y});
    sprite.SetHidden(false);
}

void SetupBobbingSprite(CPrimSprt& sprite, const float pos[2], std::uint32_t counter, std::int32_t number,
                        const float offset[2]) {
    // Half a sine wave, so the sprite moves out along offset and back without crossing to the
    // other side: counter 0 is at rest, 30 at the full offset, 59 almost home.
    const float s = std::sin(static_cast<float>(counter % 60) / 60.0f * kHelperPi);
    SetCommonSpriteAt(sprite, number, pos[0] + s * offset[0], pos[1] + s * offset[1]);
}

void SetupScrollArrows(CPrimSprt& up, CPrimSprt& down, const float upPos[2], const float downPos[2],
                       std::uint32_t counter, std::int32_t topRow, std::int32_t visibleRows, std::int32_t itemCount) {
    const bool scrolls = itemCount > visibleRows;
    const float upward[2] = {0.0f, -9.0f}, downward[2] = {0.0f, 9.0f};
    if (scrolls && topRow > 0) SetupBobbingSprite(up, upPos, counter, 3, upward);
    else up.SetHidden(true);
    // Compares the last visible row with the last item. With 10 items and 4 visible rows, topRow 5
    // ends at row 8 and shows the arrow; topRow 6 ends at row 9 and hides it.
    if (scrolls && topRow + visibleRows - 1 < itemCount - 1) SetupBobbingSprite(down, downPos, counter, 0, downward);
    else down.SetHidden(true);
}

void ResetPromptCursor() { g_promptCursor = PromptCursorState{}; }

// Expects one call a frame for one cursor: each call advances the shared clock by the frame step,
// and a position that differs from the last call's restarts the animation.
void SetupPromptCursor(CPrimSprt& sprite, const float pos[2]) {
    PromptCursorState& c = g_promptCursor;
    const float step = static_cast<float>(GetFrameStep());
    // idle also runs while the animation plays, so the 5 to 10 seconds are counted from one start
    // to the next. The comparison is exact, so even a fraction of a pixel counts as a move.
    if (pos[0] == c.last[0] && pos[1] == c.last[1] && c.idle < c.idleLength * 60.0f) {
        c.idle += step;
    } else {
        c.countdown = 21.0f;
        c.idle = 0.0f;
        // The scope has to be alive when RandomInt is called, or the draw would come from the
        // shared sequence.
        const CRandomSequenceScope own(&c.random);
        c.idleLength = 5.0f + static_cast<float>(RandomInt(6));
    }
    std::int32_t frame = 0;
    if (c.countdown > 0.0f) {
        // Each picture lasts 3 frames: countdown 21 gives picture 0, 18 gives 1 and 1 gives 6, the
        // last. Once the countdown is 0 the cursor rests on picture 0.
        frame = static_cast<std::int32_t>((21.0f - c.countdown) / 3.0f);
        c.countdown = std::fmax(0.0f, c.countdown - step);
    }
    const SpriteDef& def = GetCommonSpriteDef(146 + frame);
    // Uses the size of the picture being shown, so the right edge and the middle stay in place
    // even if the pictures differ in size.
    SetCommonSpriteAt(sprite, 146 + frame, pos[0] - def.w, pos[1] - def.h * 0.5f);
    c.last[0] = pos[0];
    c.last[1] = pos[1];
}

void SetupLoadingIcon(CPrimSprt sprites[2], std::uint32_t style, const float pos[2], float seconds, float deltaSeconds,
                      float* height, float* velocity) {
    static constexpr std::int32_t kBase[3] = {77, 111, 94};
    static constexpr std::int32_t kFigure[3] = {93, 127, 110};
    style = style > 2 ? 0 : style;
    const float p = static_cast<float>(static_cast<std::int64_t>(seconds * 60.0f) % 90) / 90.0f;
    // At frame 57 of 90, p is 0.633 and the base shows picture 10 of 0..15. The min keeps the
    // index inside the 16 pictures.
    const std::int32_t picture = kBase[style] + std::min(static_cast<std::int32_t>(p * 16.0f), 15);
    SetCommonSpriteAt(sprites[0], picture, pos[0], pos[1]);
    // This window is the time of base picture 10, frames 57 to 61. The figure is held on the base
    // with its launch speed set again on each call, and the bounce takes over from frame 62.
    if (p >= 0.625f && p < 0.6875f) {
        *height = 0.0f;
        *velocity = 8.0f;
    } else {
        BounceStep(height, velocity, 0.0f, 1.0f, 0.6f, deltaSeconds * 60.0f);
    }
    SetCommonSpriteAt(sprites[1], kFigure[style], pos[0] - 24.0f, pos[1] - 44.0f - *height);
}

void SetupSingleSprite(CPrimSprt pair[2], const float pos[2], std::int32_t number) {
    SetCommonSpriteAt(pair[0], number, pos[0], pos[1]);
    pair[1].SetHidden(true);
}

void SetupNewBadge(CPrimSprt pair[2], const float pos[2], std::uint32_t counter) {
    constexpr std::int32_t kBadge = 191;
    SetCommonSpriteAt(pair[0], kBadge, pos[0], pos[1]);
    SetCommonSpriteAt(pair[1], kBadge, pos[0], pos[1]);
    pair[1].SetBlendMode(1);
    // The pulse peaks at 0.99, so the copy's alpha runs from 0 to 252 over the plain badge.
    pair[1].color = WhiteWithAlpha(static_cast<std::uint8_t>(255.0f * PulseOf(counter)));
}

void SetupIconRow(CPrimSprt icons[kIconRowIcons], const float pos[2], std::int32_t current, std::int32_t count) {
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kIconRowIcons); ++i) {
        CPrimSprt& icon = icons[i];
        if (i >= count) {
            icon.SetHidden(true);
            continue;
        }
        const SpriteDef& def = GetCommonSpriteDef(58 + i);
        // The current marker grows about the same centre.
        const bool big = i == current;
        // The larger marker is 8 wider, so moving it back by 4 keeps the centre: marker 2 spans
        // 84..116 from pos when small and 80..120 when current.
        const float side = big ? 40.0f : 32.0f;
        const float x = pos[0] + 20.0f + 32.0f * static_cast<float>(i) - (big ? 4.0f : 0.0f);
        const float y = pos[1] + 20.0f - (big ? 4.0f : 0.0f);
        icon.SetSpriteRect(&def, CommonSheet, {x, y}, {side, side});
        icon.color = GetUIColor(big ? 54 : 55);
        icon.SetHidden(false);
    }
}

void SetRowHighlightPulse(bool on) { g_rowHighlightPulse = on; }
bool IsRowHighlightPulseOn() { return g_rowHighlightPulse; }

// The cursor frame and the mark are independent, so a marked row without the cursor still shows
// its mark. Inactive rows drop to alpha 96 and lose the highlight.
void SetupRowFrames(SRowFrames& frames, std::int32_t style, const float pos[2], const float size[2], bool isCursor,
                    bool marked, std::int32_t blinkTimer, bool inactive) {
    if (style != 0 && style != 1) return;
    const std::int32_t sprite = style == 0 ? 10 : 142;
    const std::uint32_t slices = style == 0 ? 7u : 8u;
    if (isCursor) {
        frames.frame.SetFrame(pos, size, sprite, slices, 1.0f);
        frames.frame.SetBlendMode(0);
        frames.frame.color = WhiteWithAlpha(inactive ? 96 : 255);
        if (inactive) {
            frames.highlight.SetHidden(true);
        } else {
            frames.highlight.SetFrame(pos, size, sprite, slices, 1.0f);
            frames.highlight.SetBlendMode(1);
            // blinkTimer is signed, which PulseOf allows for. The pulse reaches alpha 126 at most,
            // just under the steady 128.
            const float alpha = g_rowHighlightPulse ? std::trunc(PulseOf(blinkTimer) * 128.0f) : 128.0f;
            frames.highlight.color = WhiteWithAlpha(static_cast<std::uint8_t>(alpha));
        }
    } else {
        frames.frame.SetHidden(true);
        frames.highlight.SetHidden(true);
    }
    if (marked) {
        SetCommonSpriteAt(frames.mark, 221, pos[0] + 8.0f, pos[1]);
        frames.mark.color = WhiteWithAlpha(inactive ? 96 : 255);
    } else {
        frames.mark.SetHidden(true);
    }
}

void SetupTitleBar(STitleBar& title, const float pos[2], float length, const char* text) {
    title.bar.SetFrame(pos, length, 62, 1, 1.0f);
    CTextDrawer* drawer = CTextDrawer::Get();
    if (!drawer) {
        HideSprites(title.glyphs, STitleBar::kGlyphs);
        return;
    }
    const float at[2] = {pos[0] + 156.0f, pos[1] + 12.0f}, glyph[2] = {32.0f, 32.0f};
    // Latin-script titles are drawn with a fixed width of 160; the others pass their own measured
    // width.
    float fit = 160.0f;
    if (!IsLatinScriptLanguage()) {
        float extent[2] = {0.0f, 0.0f};
        drawer->Measure(text, glyph, 0.0f, extent, 1920.0f);
        fit = extent[0];
    }
    drawer->Begin(at, glyph, 14, 15);
    drawer->align = 1;
    drawer->Draw(title.glyphs, text, STitleBar::kGlyphs, false, fit);
}

// The cap columns a and c take part in the fade: alpha climbs from 0 to cap / fade across the cap,
// then to 255 across the extra column beside it. A fade of 0 leaves that end opaque.
void SetFadedBar(CPrimStretch25& box, const float pos[2], const float size[2], std::int32_t number, std::uint32_t style,
                 float k, float fadeLeft, float fadeRight) {
    const float w = size[0];
    if (w <= 0.0f) {
        box.SetHidden(true);
        return;
    }
    const SpriteDef& def = GetCommonSpriteDef(number);
    const NineSliceStyle& s = GetNineSliceStyle(style);
    box.SetSprite(&def, CommonSheet);
    const float a = s.left, b = s.center, c = s.right;
    // The fade zones take their share of the sheet's middle columns.
    const float l = std::trunc(b * std::fmax(0.0f, fadeLeft - a) / w + 0.9999f);
    // Adding 0.9999 before truncating rounds up, so a short fade still gets a column. With b = 32,
    // w = 400 and 100 pixels of fade beyond the cap the share is 8; with 4 pixels it is 0.32,
    // which becomes 1.
    const float r = std::trunc(b * std::fmax(0.0f, fadeRight - c) / w + 0.9999f);
    const float middle = std::fmax(1.0f, b - l - r);
    const float columns[5] = {a, l, middle, r, c};
    // Nothing fades vertically, so the second and fourth rows are empty.
    const float rows[5] = {s.top, 0.0f, s.middle, 0.0f, s.bottom};
    for (int i = 0; i < 5; ++i) {
        box.columns[i] = columns[i];
        box.rows[i] = rows[i];
    }
    box.capScale = s.scale;
    box.scale = k;
    box.sheetWidth = def.sheetWidth;
    box.sheetHeight = def.sheetHeight;
    box.rect[0] = pos[0];
    box.rect[1] = pos[1];
    box.rect[2] = pos[0] + size[0] * k;
    box.rect[3] = pos[1] + size[1] * k;
    const auto capAlpha = [](float cap, float fade) {
        return fade > 0.0f ? static_cast<std::uint8_t>(std::fmin(255.0f, std::trunc(cap / fade * 255.0f))) : std::uint8_t{255};
    };
    const std::uint8_t leftCap = capAlpha(a, fadeLeft), rightCap = capAlpha(c, fadeRight);
    // Alpha at the six column boundaries, from transparent at the ends to opaque.
    const std::uint8_t edge[6] = {l > 0.0f ? std::uint8_t{0} : leftCap, leftCap, 255, 255, rightCap,
                                  r > 0.0f ? std::uint8_t{0} : rightCap};
    // Neighbouring cells take the same alpha at their common boundary, which keeps the gradient
    // free of steps.
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 5; ++col) {
            std::uint8_t* corner = box.cornerAlpha[row * 5 + col];
            corner[0] = corner[2] = edge[col];
            corner[1] = corner[3] = edge[col + 1];
        }
    }
    box.SetHidden(false);
}

const SpriteDef& GetRecoverStoneIconDef(std::int32_t kind) {
    static constexpr std::int32_t kFirst[4] = {36, 34, 35, 37};
    if (kind >= 0 && kind < 4) return GetCommonSpriteDef(kFirst[kind]);
    if (kind >= 4 && kind <= 9) return GetCommonSpriteDef(36);
    return GetCommonSpriteDef(33);
}

void SetupSideArrow(CPrimQuad& arrow, float x, float y, float angle, bool shown) {
    constexpr float kWidth = 60.0f, kHeight = 80.0f;
    if (!shown || CommonSheet == nullptr) {
        arrow.SetHidden(true);
        return;
    }
    // The turned box is 80 wide and 60 high, so its centre is (x + 40, y + 30). The upright sprite
    // therefore starts at (x + 10, y - 10), and the quarter turn brings the corner to (x, y).
    const float cx = x + kHeight / 2.0f, cy = y + kWidth / 2.0f;
    arrow.SetSpriteRect(&GetCommonSpriteDef(193), CommonSheet, {cx - kWidth / 2.0f, cy - kHeight / 2.0f},
                        {kWidth, kHeight});
    arrow.RotateAboutCentre(angle);
    arrow.SetHidden(false);
}

float SetupHeadingBar(CPrimStretch3& bar, const char* heading, float panelX, float panelWidth, float y) {
    float extent[2] = {0.0f, 0.0f};
    MeasureText(heading, 32.0f, extent);
    // For a heading 200 wide on a panel of 600 the bar is 440 wide, starts 80 in from the panel's
    // left and has its middle at 300.
    const float width = std::min(extent[0] + 240.0f, panelWidth);
    const float at[2] = {panelX + (panelWidth - width) / 2.0f, y - 20.0f};
    bar.SetFrame(at, width, 57, 5, 1.0f);
    return at[0] + width / 2.0f;
}
