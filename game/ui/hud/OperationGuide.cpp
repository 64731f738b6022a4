#include "game/ui/hud/OperationGuide.h"

#include "game/data/GameTextSet.h"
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

} // namespace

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
