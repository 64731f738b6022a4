#pragma once
// The helpers menus, plates and panels set their primitives with: framed boxes and bars
// from common sprites and the sheet's border styles, and the animated indicators (the
// list prompt cursor shared by the whole program, bobbing scroll arrows, the loading
// icon, the new badge, the page markers). They make what they set visible and leave
// queuing to the caller; the number displays and shared panels are beside them
// (NumberDisplays.h, InfoPanels.h).
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

// The heading bar of a panel in the Latin-script languages: common sprite 57 in style
// 5, as wide as the heading at 32 pixels and 240 more (at most the panel's width),
// centred on the panel at y - 20. Answers the bar's middle, where the heading centres.
float SetupHeadingBar(CPrimStretch3& bar, const char* heading, float panelX, float panelWidth, float y);

// A common sprite at its own size at a position (shown).
void SetCommonSpriteAt(CPrimSprt& sprite, std::int32_t number, float x, float y);

// Shows sprite n at its own size at position + sin((counter mod 60) / 60 x pi) x offset.
void SetupBobbingSprite(CPrimSprt& sprite, const float pos[2], std::uint32_t counter, std::int32_t number,
                        const float offset[2]);
// The up arrow (sprite 3) while rows lie above, the down arrow (sprite 0) while rows
// lie below; each bobs by 9 and is otherwise hidden.
void SetupScrollArrows(CPrimSprt& up, CPrimSprt& down, const float upPos[2], const float downPos[2],
                       std::uint32_t counter, std::int32_t topRow, std::int32_t visibleRows, std::int32_t itemCount);
// Common sprite 193 (60 x 80) turned a quarter about its centre by angle (-pi/2 up,
// +pi/2 down), so the turned box's corner lies at (x, y); hidden unless shown.
void SetupSideArrow(CPrimQuad& arrow, float x, float y, float angle, bool shown);

// The list prompt cursor: its right edge at pos.x, centred on pos.y; one animation for
// the whole program, replayed after each move and after each random pause of 5..10 s.
void SetupPromptCursor(CPrimSprt& sprite, const float pos[2]);
void ResetPromptCursor();

// The loading icon: an animated base (16 pictures over 90 frames) and a figure that
// jumps off it; style 0..2. The caller keeps height and velocity between calls.
void SetupLoadingIcon(CPrimSprt sprites[2], std::uint32_t style, const float pos[2], float seconds, float deltaSeconds,
                      float* height, float* velocity);

// A common sprite at its own size at a position, its partner hidden.
void SetupSingleSprite(CPrimSprt pair[2], const float pos[2], std::int32_t number);
// The new-item badge (sprite 191) and its additive copy glowing every 60 frames.
void SetupNewBadge(CPrimSprt pair[2], const float pos[2], std::uint32_t counter);
// Up to 36 page markers (sprite 58 + i): 32 x 32 in UI colour 55, the current one
// 40 x 40 in UI colour 54; markers at or past the count hidden.
constexpr std::uint32_t kIconRowIcons = 36;
void SetupIconRow(CPrimSprt icons[kIconRowIcons], const float pos[2], std::int32_t current, std::int32_t count);

// A list line: the row frame and its pulsing cursor highlight (style 0: sprite 10 with
// nine-slice style 7; style 1: sprite 142 with style 8) and the mark; other styles
// leave all three as they are.
struct SRowFrames {
    CPrimStretch9 frame;
    CPrimStretch9 highlight;
    CPrimSprt mark;
};
void SetupRowFrames(SRowFrames& frames, std::int32_t style, const float pos[2], const float size[2], bool isCursor,
                    bool marked, std::int32_t blinkTimer, bool inactive);
// The program-wide switch of the highlight pulse (on at start); off, the highlight
// holds alpha 128. The key and mouse configuration menus switch it.
void SetRowHighlightPulse(bool on);
bool IsRowHighlightPulseOn();

// A bar of sprite 62 (three-slice style 1) with its text centred on x + 156.
struct STitleBar {
    static constexpr std::uint32_t kGlyphs = 90;
    CPrimStretch3 bar;
    CPrimSprt glyphs[kGlyphs];
};
void SetupTitleBar(STitleBar& title, const float pos[2], float length, const char* text);

// A box that fades out over fadeLeft pixels at its left end and fadeRight at its
// right; hidden for a width of 0 or less.
void SetFadedBar(CPrimStretch25& box, const float pos[2], const float size[2], std::int32_t number, std::uint32_t style,
                 float k, float fadeLeft, float fadeRight);

// The recovery stone icon of a kind: 0 sprite 36, 1 34, 2 35, 3 37, 4..9 36, others 33.
const SpriteDef& GetRecoverStoneIconDef(std::int32_t kind);
