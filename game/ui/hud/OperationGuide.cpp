#include "game/ui/hud/OperationGuide.h"

#include "game/data/GameOptions.h"
#include "game/data/GameTextSet.h"
#include "game/data/SaveDataManager.h"
#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/hud/HudText.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/window/TextSteps.h"


namespace {

constexpr std::uint32_t kJoinedRow = 4314, kCloseRow = 4311;
// Kinds 5-13: the row joined after 4314.
constexpr std::uint32_t kJoinedKindRows[9] = {3957, 3952, 3950, 3954, 3953, 3955, 3949, 3956, 3951};
// Common style 8 in three-slice variant 4, the plate the new adventure's guide bar at
// the same place uses: 72 high, so the line drawn 12 below its top lies on it.
constexpr std::int32_t kBarSprite = 8;
constexpr std::uint32_t kBarStyle = 4;
constexpr std::int32_t kTextColour = 14, kTextOutline = 15;
constexpr float kBarTop = 968.0f, kLineY = 980.0f, kGuideScreenWidth = 1920.0f, kGuideGlyph = 32.0f;
// The hint rows of the game text, and the colours of a lit gauge hint.
constexpr std::uint32_t kMonsterCardHintRow = 4390, kCommandCardHintRow = 4391, kGaugeHintRow = 4392,
                        kArmsHintRow = 4393;
constexpr std::int32_t kLitColour = 41, kLitOutline = 42;
constexpr std::uint32_t kHideHintRowOption = 26;

// A frame 32 wider than its text at either end, its top 12 above the anchor's line.
void LayoutGuideHint(SGuideHint& hint, const float anchor[2], std::uint32_t row, std::int32_t colour,
                     std::int32_t outline) {
    const char* text = GetGameText(row);
    float extent[2] = {0.0f, kGuideGlyph};
    const float textWidth = text && MeasureText(text, kGuideGlyph, extent) ? extent[0] : 0.0f;
    hint.width = textWidth + 64.0f;
    hint.at[0] = anchor[0];
    hint.at[1] = anchor[1];
    const float frameAt[2] = {anchor[0], anchor[1] - 12.0f};
    hint.frame.SetFrame(frameAt, hint.width, kBarSprite, kBarStyle, 1.0f);
    QueueBlock(hint.frame);
    hint.glyphCount = 0;
    CTextDrawer* drawer = CTextDrawer::Get();
    if (!text || !drawer) return;
    const float at[2] = {anchor[0] + 32.0f, anchor[1]};
    const float size[2] = {kGuideGlyph, kGuideGlyph};
    drawer->Begin(at, size, colour, outline);
    hint.glyphCount = drawer->Draw(hint.glyphs, text, SGuideHint::kGlyphs);
    QueueSprites(hint.glyphs, hint.glyphCount);
}

} // namespace

void DrawMonsterCardHint(SGuideHint& hint, const float anchor[2]) {
    LayoutGuideHint(hint, anchor, kMonsterCardHintRow, kTextColour, kTextOutline);
}
void DrawCommandCardHint(SGuideHint& hint, const float anchor[2]) {
    LayoutGuideHint(hint, anchor, kCommandCardHintRow, kTextColour, kTextOutline);
}
void DrawGaugeHint(SGuideHint& hint, const float anchor[2], bool gaugeFull) {
    LayoutGuideHint(hint, anchor, kGaugeHintRow, gaugeFull ? kLitColour : kTextColour,
                    gaugeFull ? kLitOutline : kTextOutline);
}
void DrawArmsHint(SGuideHint& hint, const float anchor[2]) {
    LayoutGuideHint(hint, anchor, kArmsHintRow, kTextColour, kTextOutline);
}

void COperationGuide::DrawHintRow(const SHintState& state) {
    hintsDrawn = 0;
    const CGameOptions* options = GetOptionSettings();
    if (options && options->GetFlagOption(kHideHintRowOption) != 0) return;
    // While an arms unit is operated its hint stands alone.
    if (state.armsOperated) {
        DrawArmsHint(hints[3], anchor);
        hintsDrawn = 1;
        return;
    }
    if (state.monsterCardsUsable) {
        DrawMonsterCardHint(hints[0], anchor);
        ++hintsDrawn;
    }
    if (state.commandCardsUsable) {
        DrawCommandCardHint(hints[1], anchor);
        ++hintsDrawn;
    }
    const float gaugeAt[2] = {hintsDrawn > 0 ? anchor[0] + kGaugeHintOffset : anchor[0], anchor[1]};
    DrawGaugeHint(hints[2], gaugeAt, state.gaugeFull);
    ++hintsDrawn;
}

void COperationGuide::Clear() {
    for (const char*& line : lines) line = nullptr;
    lineCount = 0;
    index = -1;
}

void COperationGuide::Add(const char* text) {
    if (lineCount < kLines) lines[lineCount++] = text;
}

void COperationGuide::SetGuide(std::int32_t kind) {
    Clear();
    switch (kind) {
    case 0: Add(GetGameText(kCloseRow)); break;
    case 1: Add(GetGameText(4315)); Add(GetGameText(kCloseRow)); break;
    case 2: Add(GetGameText(4310)); Add(GetGameText(kCloseRow)); break;
    case 3: Add(GetGameText(4312)); Add(GetGameText(kCloseRow)); break;
    case 4: Add(GetGameText(4313)); Add(GetGameText(kCloseRow)); break;
    case 14: Add(GetGameText(4317)); break;
    case 15: Add(GetGameText(4316)); break;
    default:
        if (kind >= 5 && kind <= 13) {
            JoinWholeCharacters(composed, kComposedBytes, GetGameText(kJoinedRow), GetGameText(kJoinedKindRows[kind - 5]),
                           IsLatinScriptLanguage());
            Add(composed);
            Add(GetGameText(kCloseRow));
        }
        break;
    }
}

void COperationGuide::DrawBar() {
    // The camp clears the guide in every mode but its field and the result's pages (a
    // counter's talk and menus, a conversation, the bar's door): a plate with no button
    // on it would stand empty under the keeper's words, so an empty guide draws nothing.
    if (lineCount == 0) {
        barWidth = 0.0f;
        return;
    }
    float widths[kLines] = {};
    float width = kBarBase;
    for (std::uint32_t i = 0; i < lineCount; ++i) {
        float extent[2] = {0.0f, kGuideGlyph};
        if (lines[i] && MeasureText(lines[i], kGuideGlyph, extent)) widths[i] = extent[0];
        width += widths[i] + (i > 0 ? kLineGap : 0.0f);
    }
    barWidth = width;
    const float at[2] = {kGuideScreenWidth - width, kBarTop};
    bar.SetFrame(at, width, kBarSprite, kBarStyle, 1.0f);
    QueueBlock(bar);
    CTextDrawer* drawer = CTextDrawer::Get();
    const float size[2] = {kGuideGlyph, kGuideGlyph};
    float x = kGuideScreenWidth - width + 32.0f;
    for (std::uint32_t i = 0; i < lineCount; ++i) {
        glyphCounts[i] = 0;
        if (lines[i] && drawer) {
            const float at[2] = {x, kLineY};
            drawer->Begin(at, size, kTextColour, kTextOutline);
            glyphCounts[i] = drawer->Draw(glyphs[i], lines[i], kLineGlyphs);
            QueueSprites(glyphs[i], glyphCounts[i]);
        }
        x += widths[i] + kLineGap;
    }
}
