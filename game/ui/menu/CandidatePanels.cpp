/*
 * Lays out the two parts of a two-candidate screen into primitives the caller owns: a candidate's
 * panel with its highlight, labels and text, and a caption bar with a label and a short text.
 * Nothing is queued for drawing here and no state is kept between calls. Sprites are hidden while
 * their sheet is null.
 */
#include "game/ui/menu/CandidatePanels.h"

#include "game/data/GameTextSet.h"
#include "game/data/TextLanguage.h"
#include "game/main/Main.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/Settings.h"

namespace {

constexpr std::uint32_t kFirstText = 3086, kSecondText = 3090;
constexpr std::uint32_t kFirstLabel = 3087, kSecondLabel = 3095;
// The caption bar's plate: the common sheet's title plate in slice style 7.
constexpr std::int32_t kCaptionBarSprite = 57;
constexpr std::uint32_t kCaptionBarStyle = 7;

void PlaceLabel(CPrimSprt& sprite, std::uint32_t cell, float x, float y) {
    sprite.SetSpriteAt(&GetDiarySprite(cell), DiarySheet, {x, y});
    sprite.SetHidden(DiarySheet == nullptr);
}

} // namespace

void DrawCandidatePanel(SCandidatePanel& panel, std::uint32_t index, bool highlighted, bool first) {
    // Index 0 puts the panel's top at 216 and index 1 at 488; with panels 256 high that leaves a
    // gap of 16.
    const float y = 216.0f + 272.0f * static_cast<float>(index);
    panel.background.SetSpriteRect(&GetDiarySprite(kCandidateBackgroundSprite), DiarySheet, {148.0f, y},
                                   {892.0f - 148.0f, 256.0f});
    panel.background.SetHidden(DiarySheet == nullptr);
    // The highlight overlaps the panel on all sides, from 36 above it to 20 below. It is hidden
    // explicitly when unused, since the primitive keeps its state from earlier calls.
    if (highlighted) {
        panel.highlight.SetSpriteRect(&GetDiarySprite(kCandidateHighlightSprite), DiarySheet, {116.0f, y - 36.0f},
                                      {912.0f - 116.0f, 276.0f + 36.0f});
        panel.highlight.SetBlendMode(1);
        panel.highlight.SetHidden(DiarySheet == nullptr);
    } else {
        panel.highlight.SetHidden(true);
    }
    const std::uint32_t labels = kCandidateLabelSprites + (first ? 0u : 2u);
    PlaceLabel(panel.labelA, labels, 368.0f, y + 40.0f);
    PlaceLabel(panel.labelB, labels + 1, 188.0f, y - 40.0f);
    STextStyle style;
    style.size[0] = style.size[1] = 28.0f;
    // Latin text is anchored at 600, the middle of a box 392 wide that starts at 404; other
    // scripts start at 404 itself.
    const bool latin = IsLatinScriptLanguage();
    style.align = latin ? 1u : 0u;
    LayoutText(panel.text, SCandidatePanel::kGlyphs, GetGameText(first ? kFirstText : kSecondText),
               latin ? 404.0f + 196.0f : 404.0f, y + 92.0f, style, false, FitLatin(392.0f));
}

void DrawCandidateCaption(SCandidateCaption& bar, const char* text, bool right, bool first) {
    const bool latin = IsLatinScriptLanguage();
    const float w = latin ? 616.0f : 516.0f;
    // The wider Latin bars move apart by a third of 100 each. The left one then ends near 923 and
    // the right one starts near 997; unshifted, only 8 would lie between them.
    const float shift = latin ? 100.0f / 3.0f : 0.0f;
    const float c = right ? 1000.0f + shift : 376.0f - shift;
    const SpriteDef& def = GetCommonSpriteDef(kCaptionBarSprite);
    bar.bar.SetSpriteRect(&def, CommonSheet, {c + 272.0f - w / 2.0f, 688.0f}, {w, static_cast<float>(def.h)});
    ApplyThreeSliceStyle(bar.bar, kCaptionBarStyle, def);
    bar.bar.SetHidden(CommonSheet == nullptr);
    const STextStyle style;
    LayoutText(bar.label, SCandidateCaption::kLabelGlyphs, GetGameText(first ? kFirstLabel : kSecondLabel),
               c + (latin ? 122.0f : 172.0f), 700.0f, style, false, 0.0f);
    LayoutText(bar.text, SCandidateCaption::kTextGlyphs, text ? text : "", c + 344.0f, 700.0f, style, false, 0.0f);
}
