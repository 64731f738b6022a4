/*
 * Lays out the parameter page and queues it in two blocks. Boxes and labels come first, since they
 * do not depend on the member; ReadCharaParams then fills shown, from which the value glyphs are
 * made. If that read fails, DrawMain returns before queueing, so the labels laid out so far are
 * not drawn either.
 */
#include "game/ui/menu/CharaStatusParam.h"

#include "game/data/GameTextSet.h"
#include "game/data/TextLanguage.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/Formatter.h"

#include <cstring>

namespace {

constexpr std::uint32_t kParamLevelLabel = 2813, kParamExpLabel = 2814, kParamNextLabel = 2815;
// Row i of the lower box uses text id 2818 + i, so the nine labels run from 2818 to 2826.
constexpr std::uint32_t kParamFirstLowerLabel = 2818, kParamPointUnit = 2811;

// A 0..9999999 number in seven full-width places, right-aligned at x, with its unit
// eight pixels lower.
void LayoutParamNumber(CPrimSprt* glyphs, std::uint32_t count, CPrimSprt* unit, std::uint32_t unitCount,
                       std::int32_t value, float x, float y) {
    char text[64];
    // Limits the number to seven digits, the size of the glyph arrays passed in: 12345678 becomes
    // 9999999 and -5 becomes 0.
    const std::int32_t held = value < 0 ? 0 : (value > 9999999 ? 9999999 : value);
    FormatString(text, sizeof text, "%#7w", static_cast<std::uint32_t>(held));
    LayoutPaddedText(glyphs, count, text, x, y, PlateStyle(24, 24, 14, 2));
    const char* unitText = GetGameText(kParamPointUnit);
    // Outside Latin scripts a glyph is counted as two bytes, so a four-byte unit text gives 2. The
    // smaller of this and the array size is used below.
    const std::uint32_t unitGlyphs = IsLatinScriptLanguage() ? 1u : static_cast<std::uint32_t>(std::strlen(unitText) / 2);
    LayoutPaddedText(unit, unitGlyphs < unitCount ? unitGlyphs : unitCount, unitText, x, y + 8.0f, PlateStyle(24, 24, 14));
}

void LayoutParamValue(CPrimSprt* glyphs, std::uint32_t count, std::int32_t value, float x, float y) {
    char text[64];
    // A negative value would turn into a huge number in the unsigned cast, so it is raised to 0
    // first.
    FormatString(text, sizeof text, "%w", static_cast<std::uint32_t>(value < 0 ? 0 : value));
    LayoutPaddedText(glyphs, count, text, x, y, PlateStyle(24, 32, 14, 2));
}

} // namespace

void CUICharaStatusParam::DrawMain() {
    const float x = position[0], y = position[1];
    const float upperAt[2] = {x + 65.0f, y + 128.0f}, upperSize[2] = {575.0f, 160.0f};
    upperBox.SetFrame(upperAt, upperSize, 5, 5, 1.0f);
    const STextStyle label = PlateStyle(32, 32, 25);
    LayoutPaddedText(levelLabel, 36, GetGameText(kParamLevelLabel), x + 128.0f, y + 152.0f, label);
    LayoutPaddedText(expLabel, 72, GetGameText(kParamExpLabel), x + 128.0f, y + 192.0f, label);
    LayoutPaddedText(nextLabel, 72, GetGameText(kParamNextLabel), x + 128.0f, y + 232.0f, label);
    const float lowerAt[2] = {x + 65.0f, y + 292.0f}, lowerSize[2] = {575.0f, 400.0f};
    lowerBox.SetFrame(lowerAt, lowerSize, 5, 5, 1.0f);
    for (std::uint32_t i = 0; i < kLowerLabels; ++i)
        LayoutPaddedText(lowerLabels[i], kLowerGlyphs, GetGameText(kParamFirstLowerLabel + i), x + 128.0f,
                         y + 316.0f + 40.0f * static_cast<float>(i), label);
    if (!ReadCharaParams(familyId, unitSlot, &shown)) return;
    char level[32];
    FormatString(level, sizeof level, "%w", static_cast<std::uint32_t>(shown.level));
    LayoutPaddedText(levelGlyphs, kLevelGlyphs, level, x + 576.0f, y + 152.0f, PlateStyle(24, 32, 14, 2));
    LayoutParamNumber(expGlyphs, kNumberGlyphs, expUnit, kUnitGlyphs, shown.exp, x + 576.0f, y + 192.0f);
    LayoutParamNumber(nextGlyphs, kNumberGlyphs, nextUnit, kUnitGlyphs, shown.toNextLevel, x + 576.0f, y + 232.0f);
    // The order must match the label ids, because row i pairs label 2818 + i with values[i]. Both
    // loops also use the same 40-pixel rows.
    const std::int32_t values[kLowerLabels] = {shown.maxHp,     shown.maxMp,     shown.totals[0],
                                               shown.totals[1], shown.totals[2], shown.params[0],
                                               shown.params[1], shown.params[2], shown.params[3]};
    for (std::uint32_t i = 0; i < kLowerLabels; ++i)
        LayoutParamValue(paramGlyphs[i], kParamGlyphs, values[i], x + 576.0f, y + 316.0f + 40.0f * static_cast<float>(i));
    // The boxes with every label, then the values.
    const auto* boxes = reinterpret_cast<const char*>(&upperBox);
    // The first block ends where levelGlyphs starts and the second where shown starts. The field
    // order in the class therefore decides what is drawn, and shown has to stay behind the last
    // glyph array.
    QueueBytes(boxes, static_cast<std::uint32_t>(reinterpret_cast<const char*>(&levelGlyphs[0]) - boxes));
    const auto* numbers = reinterpret_cast<const char*>(&levelGlyphs[0]);
    QueueBytes(numbers, static_cast<std::uint32_t>(reinterpret_cast<const char*>(&shown) - numbers));
}
