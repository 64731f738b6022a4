/*
 * Draws one character card of the all-members view and queues nothing while its family id is
 * outside 0 to 99. Draw places the frame, bars and labels, has ReadCharaParams fill shown, and
 * then lays out the name, the portrait and the numbers. The owner must set position and the
 * character before the call.
 */
#include "game/ui/menu/CharaSummaryPanel.h"

#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/data/TextLanguage.h"
#include "game/ui/hud/MenuCards.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/Formatter.h"

#include <cstring>

namespace {

constexpr std::uint32_t kSummaryLabels[CUICharaSummaryPanel::kLabelBlocks] = {2816, 2817, 2813, 2815, 2820, 2821, 2822};
// Offsets from the panel's top, paired by index with the label ids above. The values in Draw
// repeat these rows, apart from the amount for the next level, which stands at 472, 40 pixels
// below its label at 432.
constexpr float kSummaryLabelRows[CUICharaSummaryPanel::kLabelBlocks] = {312, 352, 392, 432, 544, 584, 624};
constexpr std::uint32_t kSummarySeparator = 2832, kSummaryPointUnit = 2811;

void LayoutSummaryPair(CPrimSprt* glyphs, std::uint32_t count, std::int32_t current, std::int32_t maximum, float x, float y) {
    char text[96];
    // Negative values are raised to 0 before the unsigned cast, which would otherwise turn them
    // into huge numbers.
    FormatString(text, sizeof text, "%#3w%s%#3w", static_cast<std::uint32_t>(current < 0 ? 0 : current),
                 GetGameText(kSummarySeparator), static_cast<std::uint32_t>(maximum < 0 ? 0 : maximum));
    LayoutPaddedText(glyphs, count, text, x, y, PlateStyle(24, 32, 14));
}

} // namespace

void CUICharaSummaryPanel::Reset() {
    familyId = -1;
    unitSlot = kNoUnit;
    position[0] = 0.0f;
}

void CUICharaSummaryPanel::Draw() {
    if (familyId < 0 || familyId > 99) return;
    const float x = position[0], y = position[1];
    const float size[2] = {kWidth, kHeight};
    frame.SetFrame(position, size, 40, 0, 1.0f);
    const float barRows[3] = {56.0f, 288.0f, 520.0f};
    for (std::uint32_t i = 0; i < 3; ++i) {
        const float at[2] = {x, y + barRows[i]};
        bars[i].SetFrame(at, kWidth, 29, 10, 1.0f);
    }
    // All labels share one flat array, and the pointer moves on by each label's own capacity. The
    // sum of kLabelGlyphs must therefore fit in labelGlyphs, and a changed capacity shifts the
    // labels after it.
    CPrimSprt* label = labelGlyphs;
    for (std::uint32_t i = 0; i < kLabelBlocks; ++i) {
        LayoutPaddedText(label, kLabelGlyphs[i], GetGameText(kSummaryLabels[i]), x + 48.0f, y + kSummaryLabelRows[i],
                         PlateStyle(32, 32, 25));
        label += kLabelGlyphs[i];
    }
    ReadCharaParams(familyId, unitSlot, &shown);
    LayoutPaddedText(nameGlyphs, kNameGlyphs, GetFamilyName(familyId), x + 200.0f, y + 20.0f, PlateStyle(32, 32, 14, 4));
    // The portrait only when the sheet and its cell exist.
    const SpriteDef* face = GetActorFaceSprite(FamilyRecordIndex(familyId));
    if (face != nullptr && PortraitSheet != nullptr) {
        portrait.SetSpriteRect(face, PortraitSheet, {x + 80.0f, y + 60.0f}, {240.0f, 240.0f});
        portrait.SetHidden(false);
    } else {
        // Hidden explicitly, so a panel that showed another character before does not keep that
        // face.
        portrait.SetHidden(true);
    }
    const float pairX = x + (IsLatinScriptLanguage() ? 186.0f : 172.0f);
    LayoutSummaryPair(hpGlyphs, kPairGlyphs, shown.hp, shown.maxHp, pairX, y + 312.0f);
    LayoutSummaryPair(mpGlyphs, kPairGlyphs, shown.mp, shown.maxMp, pairX, y + 352.0f);
    char text[64];
    FormatString(text, sizeof text, "%#2w", static_cast<std::uint32_t>(shown.level));
    LayoutPaddedText(levelGlyphs, kLevelGlyphs, text, x + 292.0f, y + 392.0f, PlateStyle(24, 32, 14));
    // The totals fall on rows 544, 584 and 624, level with the last three labels.
    for (std::uint32_t i = 0; i < 3; ++i) {
        FormatString(text, sizeof text, "%#3w", static_cast<std::uint32_t>(shown.totals[i] < 0 ? 0 : shown.totals[i]));
        LayoutPaddedText(totalGlyphs[i], kTotalGlyphs, text, x + 268.0f, y + 544.0f + 40.0f * static_cast<float>(i),
                         PlateStyle(24, 32, 14));
    }
    // Keeps the amount within seven digits: -1 becomes 0 and 10000000 becomes 9999999.
    const std::int32_t next = shown.toNextLevel < 0 ? 0 : (shown.toNextLevel > 9999999 ? 9999999 : shown.toNextLevel);
    FormatString(text, sizeof text, "%#7w", static_cast<std::uint32_t>(next));
    LayoutPaddedText(nextGlyphs, kNumberGlyphs, text, x + 340.0f, y + 472.0f, PlateStyle(24, 24, 14, 2));
    const char* unitText = GetGameText(kSummaryPointUnit);
    // Outside Latin scripts two bytes count as one glyph, so a six-byte unit text gives 3; the
    // call below caps the count at kUnitGlyphs.
    const std::uint32_t unitGlyphs = IsLatinScriptLanguage() ? 1u : static_cast<std::uint32_t>(std::strlen(unitText) / 2);
    LayoutPaddedText(nextUnit, unitGlyphs < kUnitGlyphs ? unitGlyphs : kUnitGlyphs, unitText, x + 340.0f, y + 480.0f,
                     PlateStyle(24, 24, 14));
    // Frame and labels, then the values.
    const auto* first = reinterpret_cast<const char*>(&frame);
    // Both blocks are cut by field addresses, from frame to nameGlyphs and from there to position.
    // A field placed between frame and position is queued as drawing data, so plain values must
    // stay out of that range.
    QueueBytes(first, static_cast<std::uint32_t>(reinterpret_cast<const char*>(&nameGlyphs[0]) - first));
    const auto* values = reinterpret_cast<const char*>(&nameGlyphs[0]);
    QueueBytes(values, static_cast<std::uint32_t>(reinterpret_cast<const char*>(&position[0]) - values));
}
