/*
 * Shows one row of game text for a countdown in frames. Show picks the row and starts the count,
 * Update lays the glyphs out anew and counts down by the frame step, and Draw adds them to the
 * draw list. Show zeroes the glyph count, so a new caption draws nothing until the next Update.
 */
#include "game/ui/hud/BattleCaption.h"

#include "game/data/GameTextSet.h"
#include "game/ui/MovieSubtitle.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"
#include "source/system/Settings.h"

#include <algorithm>

void CBattleCaption::Reset() {
    row = kNone;
    glyphCount = 0;
    remaining = 0;
}

void CBattleCaption::Show(std::uint32_t textRow) {
    if (textRow > kLastRow) return;
    row = textRow;
    glyphCount = 0;
    remaining = kShownFrames;
}

void CBattleCaption::Update() {
    if (remaining <= 0) return;
    if (IsShown()) {
        const char* text = GameTextSet().GetGameText(row);
        if (CTextDrawer* drawer = CTextDrawer::Get()) drawer->SetKoreanAltStyle(drawer->GetLanguage() == kLanguageKorean);
        float x = 0.0f, y = 0.0f;
        glyphCount = text ? LayoutCentredCaption(glyphs, kGlyphs, text, &x, &y) : 0;
    }
    remaining = std::min(remaining - static_cast<std::int32_t>(GetFrameStep()), kShownFrames);
    // A step larger than what remains still ends the caption.
    if (remaining <= 0) row = kNone;
}

void CBattleCaption::Draw() {
    if (!IsShown() || glyphCount == 0) return;
    if (CPrimDrawList* list = CPrimDrawList::Get())
        list->Add(glyphs, glyphCount * static_cast<std::uint32_t>(sizeof(CPrimSprt)), CPrimDrawList::kNoLayer);
}
