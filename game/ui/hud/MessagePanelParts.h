#pragma once
// The layouts of the battle HUD's message panel: a line of the scrolling log, the speech
// bubble with its speaker's name tab, the framed log window and the notice plate that
// slides in from the right edge. Each rewrites the caller's primitives once per frame.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

struct LogLinePrims {
    CPrimStretch3 bar;
    CPrimSprt glyphs[144];
};
struct SpeechBubblePrims {
    CPrimStretch9 body;
    CPrimSprt arrow;
    CPrimQuad tabLeft, tabMiddle, tabFade;
    CPrimSprt glyphs[144];
};
struct NoticePlatePrims {
    CPrimStretch3 bar;
    CPrimSprt icon;
    CPrimSprt glyphs[96];
};

// Slide 0 rests, 1 is off to the right; rows stack upward 32 apart.
void LayoutLogLine(LogLinePrims& block, const char* text, PrimVec2 anchor, float slide, float row,
                   std::uint32_t colourPreset);
void LayoutSpeechBubble(SpeechBubblePrims& block, PrimVec2 pos, PrimVec2 size, const char* name, bool bright,
                        std::uint32_t frame, bool showArrow);
void LayoutLogFrame(CPrimStretch9& frame, PrimVec2 pos, PrimVec2 size);
// Slide clamped to 0..1: 0 at the right edge, 1 off screen.
void LayoutNoticePlate(NoticePlatePrims& block, const char* text, float slide, bool lower);

// Whether notice texts swap the pad icons (the battle answers: one battle under one game
// option). None installed: never.
using NoticePadSwapQuery = bool (*)();
void SetNoticePadSwapQuery(NoticePadSwapQuery query);
