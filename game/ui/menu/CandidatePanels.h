#pragma once
// The panels of a screen that offers two candidates side by side: each candidate's
// panel and the caption bar under the pictures, cut from the candidate sheet (file 177
// + language), which is loaded once and released by its reference. The screen owns the
// primitives; these only lay them out.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

struct SCandidatePanel {
    static constexpr std::uint32_t kGlyphs = 255;
    CPrimSprt background;
    CPrimSprt highlight;
    CPrimSprt labelA, labelB;
    CPrimSprt text[kGlyphs];
};

struct SCandidateCaption {
    static constexpr std::uint32_t kLabelGlyphs = 72, kTextGlyphs = 10;
    CPrimStretch3 bar;
    CPrimSprt label[kLabelGlyphs];
    CPrimSprt text[kTextGlyphs];
};

// The panels are cut from the diary sheet (LoadCandidateSheet, game/ui/hud/MenuSheets.h).

// Candidate `index` (0 or 1) on its row; `first` picks the first candidate's labels
// and text, else the second's.
void DrawCandidatePanel(SCandidatePanel& panel, std::uint32_t index, bool highlighted, bool first);
// The caption bar on the left or the right side with its label and the given text.
void DrawCandidateCaption(SCandidateCaption& bar, const char* text, bool right, bool first);
