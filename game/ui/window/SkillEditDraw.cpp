// The skill window's picture: the frame and its four sub-boxes, the 63 cells with their
// badges and marks, the cursor, the member's portrait, the information panel or the
// reset view's price and refund, the skill points, and the three animations (a newly
// available skill, a learned skill, forgotten skills).
#include "game/ui/window/SkillEditWnd.h"

#include "game/data/CharacterRecord.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/data/SaveDataAccessors.h"
#include "game/data/TextLanguage.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/query/SkillQueries.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/NumberDisplays.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/CheckedFormat.h"
#include "source/system/FrameStep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr std::uint32_t kSkillDrawHeadingText = 4304, kSkillDrawBasicBoxText = 2956, kSkillDrawMemberBoxText = 2953;
constexpr std::uint32_t kSkillDrawCommonBoxText = 2954, kSkillDrawSpecialBoxText = 2952;
constexpr std::uint32_t kSkillDrawUnknownText = 2876, kSkillDrawNoCostText = 2861,
                        kSkillDrawSpecialRequirementText = 2885;
constexpr std::uint32_t kSkillDrawSkillRequirementText = 2943, kSkillDrawLevelRequirementText = 2944;
constexpr std::uint32_t kSkillDrawEffectLabel = 2945, kSkillDrawRequirementLabel = 2942, kSkillDrawCostLabel = 2949;
constexpr std::uint32_t kSkillDrawPointsText = 2877, kSkillDrawPointsUnit = 2811, kSkillDrawPriceText = 3824,
                        kSkillDrawRefundText = 3823;
constexpr std::uint32_t kSkillDrawGoldUnit = 2807;
// The reset price per skill point: word 18 of common parameter block 3.
constexpr std::uint32_t kSkillDrawResetPriceBlock = 3, kSkillDrawResetPriceWord = 18;
constexpr float kSkillDrawIconSize = 64.0f, kSkillDrawBadgeSize = 32.0f;

const SpriteDef& SkillDrawSheetSprite(std::int32_t n) { return SkillSheetSpriteTable()[n]; }

// The fraction is cut off, not rounded: 0.5 gives 127. Callers rely on the clamp and pass values
// above 1 to hold full alpha for a while.
std::uint8_t SkillDrawAlphaOf(float f) { return static_cast<std::uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f); }

// A skill-sheet sprite centred on (cx, cy) at w x h, white with the alpha; hidden
// while the sheet is not loaded.
void SkillDrawSetSheetSprite(CPrimSprt& sprite, std::int32_t n, float cx, float cy, float w, float h,
                             std::uint8_t alpha) {
    sprite.SetSpriteRect(&SkillDrawSheetSprite(n), SkillSheet, {cx - w * 0.5f, cy - h * 0.5f}, {w, h});
    sprite.color = Rgba8{255, 255, 255, alpha};
    // An alpha of 0 hides the sprite as well, so an effect that has faded out is not drawn.
    sprite.SetHidden(SkillSheet == nullptr || alpha == 0);
}

void SkillDrawSetAlpha(CPrimSprt* glyphs, std::uint32_t n, std::uint8_t alpha) {
    for (std::uint32_t i = 0; i < n; ++i) glyphs[i].color.a = alpha;
}

STextStyle SkillDrawStyle(float glyph, std::int32_t colour) {
    STextStyle s;
    s.size[0] = s.size[1] = glyph;
    s.colour = colour;
    s.outline = 15;
    return s;
}

} // namespace

// Expands the tags in place, so the buffer must have room for the finished text, not just the
// tagged one. With no text drawer the text keeps its tags.
void ExpandSkillTag(char* text, std::uint32_t size, std::int32_t value) {
    TagParams params;
    params.Clear();
    // The id is 16 bits wide, so 40000 is held at 32767 instead of turning negative. The count
    // below keeps the full value.
    params.ids[5][1] = static_cast<std::int16_t>(std::clamp(value, -1, 32767)); // kind 5: skill names
    params.counts[1] = value;
    if (CTextDrawer* drawer = CTextDrawer::Get()) drawer->PreprocessTags(text, size, &params);
}

// --- the information panel ---------------------------------------------------------

void SkillInfoPanel::Reset() {
    pos[0] = pos[1] = 0.0f;
    // A slot of -1 makes Draw return before it queues anything.
    familyId = slot = treeRow = treeColumn = -1;
}

void SkillInfoPanel::Draw() {
    // Compared unsigned: a cursor outside the grid (-1) describes nothing.
    if (static_cast<std::uint32_t>(slot) >= CUISkillEditWnd::kSlots) return;
    const bool latin = IsLatinScriptLanguage();
    const float x = pos[0], y = pos[1];
    // The Latin layout is 40 taller. The box height, the last bar and the cost line all move by
    // that amount and must be changed together.
    const float costY = latin ? 460.0f : 420.0f;

    const float boxSize[2] = {552.0f, latin ? 556.0f : 516.0f};
    boxes.box.SetFrame(pos, boxSize, 5, 5, 1.0f);
    const float titleBar[2] = {x, y + 68.0f};
    boxes.bars[0].SetFrame(titleBar, 552.0f, 29, 10, 1.0f);
    const float barY[3] = {132.0f, 312.0f, latin ? 492.0f : 452.0f};
    for (std::uint32_t i = 0; i < 3; ++i) {
        const float at[2] = {x + 28.0f, y + barY[i]};
        boxes.bars[i + 1].SetFrame(at, 500.0f, 28, 9, 1.0f);
    }
    // The frame and bars are queued ahead of the glyphs, which go in at the end of the method.
    QueueBlock(boxes);

    const std::uint32_t s = static_cast<std::uint32_t>(slot);
    const CCharacterRecord* record =
        familyId >= 0 ? GetCharacterRecordOfFamily(static_cast<std::uint32_t>(familyId)) : nullptr;
    // No record gives -1, which is treated like a locked slot: the name and description both
    // become the unknown text.
    const std::int32_t slotState = record != nullptr ? record->GetSkillSlotState(slot) : -1;
    const bool shown = slotState == 1 || slotState == 2;
    const bool learned = slotState == 2;
    const std::int32_t skillId = GetSkillTreeSlotSkillId(treeRow, treeColumn, s);

    LayoutText(glyphs.name, kNameGlyphs, shown ? GetSkillName(skillId) : GetGameText(kSkillDrawUnknownText), x + 52.0f,
               y + 28.0f, SkillDrawStyle(32.0f, 14), true, FitLatin(448.0f));

    const std::uint32_t labelRows[3] = {kSkillDrawEffectLabel, kSkillDrawRequirementLabel, kSkillDrawCostLabel};
    const float labelY[3] = {100.0f, 280.0f, costY};
    for (std::uint32_t i = 0; i < 3; ++i) {
        // A learned skill has no cost left to show, so its label is blanked here and the number
        // and unit are hidden further down.
        const char* label = i == 2 && learned ? "" : GetGameText(labelRows[i]);
        LayoutText(glyphs.labels[i], kLabelGlyphs, label, x + 84.0f, y + labelY[i], SkillDrawStyle(32.0f, 25), true,
                   0.0f);
    }

    STextStyle description = SkillDrawStyle(latin ? 28.0f : 32.0f, 14);
    description.lineGap = 8.0f;
    // Only the Latin text gets a wrap width and a limit of three lines; the other languages keep
    // the style's own settings.
    if (latin) {
        description.wrapWidth = 385.0f;
        description.maxLines = 3.0f;
    }
    LayoutText(glyphs.description, kDescriptionGlyphs,
               shown ? GetSkillDescription(skillId) : GetGameText(kSkillDrawUnknownText), x + 84.0f, y + 140.0f,
               description, true, 0.0f);

    std::int16_t cost = 0;
    GetSkillSlotCost(&cost, s, treeRow, treeColumn);

    char requirement[CTextDrawer::kWorkBytes];
    std::int32_t parameter = -1;
    // The row chosen here also decides how the text is filled in: only the level and skill rows
    // take a parameter, and the others are copied as they are.
    const std::uint32_t requirementRow = GetRequirementText(&parameter);
    const char* format = GetGameText(requirementRow);
    bool expanded = false;
    if (requirementRow == kSkillDrawLevelRequirementText || requirementRow == kSkillDrawSkillRequirementText) {
        if (latin) {
            // Copied through "%s" so that a per-cent sign in the game text is not read as a
            // format.
            std::snprintf(requirement, sizeof requirement, "%s", format);
            ExpandSkillTag(requirement, sizeof requirement, parameter);
            // Passed on to LayoutText to tell it that the tags in this text are already expanded.
            expanded = true;
        } else if (requirementRow == kSkillDrawLevelRequirementText) {
            FormatGameText(requirement, sizeof requirement, format, {FormatArg::Int(parameter)});
        } else {
            FormatGameText(requirement, sizeof requirement, format, {FormatArg::Text(GetSkillName(parameter))});
        }
    } else {
        std::snprintf(requirement, sizeof requirement, "%s", format);
    }
    STextStyle requirementStyle = SkillDrawStyle(latin ? 28.0f : 32.0f, 14);
    requirementStyle.lineGap = 8.0f;
    if (latin) requirementStyle.wrapWidth = 416.0f;
    LayoutText(glyphs.requirement, kRequirementGlyphs, requirement, x + 84.0f, y + 320.0f, requirementStyle, true, 0.0f,
               expanded);

    if (learned) {
        HideSprites(glyphs.cost, kCostGlyphs);
        HideSprites(glyphs.unit, kUnitGlyphs);
    } else if (cost >= 1) {
        const char* unit = GetGameText(kSkillDrawPointsUnit);
        const SNumberLayout layout{{x + 448.0f, y + costY}, {20.0f, 32.0f}, {24.0f, 24.0f}, 14, false};
        // At most kUnitGlyphs unit slots are handed over, and the call fills only those. The rest
        // are hidden just below, or a longer unit from an earlier draw could remain.
        DrawNumberWithUnit(glyphs.cost, kCostGlyphs, std::min<std::int32_t>(cost, 9999999), 7, glyphs.unit,
                           std::min(UnitGlyphCount(unit), kUnitGlyphs), unit, layout);
        if (UnitGlyphCount(unit) < kUnitGlyphs)
            HideSprites(glyphs.unit + UnitGlyphCount(unit), kUnitGlyphs - UnitGlyphCount(unit));
    } else {
        // With no cost to pay, the number's glyphs hold a text instead. It starts at x + 388,
        // while the number ends at x + 448.
        LayoutText(glyphs.cost, kCostGlyphs, GetGameText(kSkillDrawNoCostText), x + 388.0f, y + costY,
                   SkillDrawStyle(24.0f, 14), true, 0.0f);
        HideSprites(glyphs.unit, kUnitGlyphs);
    }
    QueueBlock(glyphs);
}

// Answers the text row and sets the parameter, which stays -1 for rows that need no value. The
// tests run in order: no slot, no cost, a level, anything but a skill, and last the skill itself.
std::uint32_t SkillInfoPanel::GetRequirementText(std::int32_t* parameter) const {
    *parameter = -1;
    if (static_cast<std::uint32_t>(slot) >= CUISkillEditWnd::kSlots) return kSkillDrawUnknownText;
    const std::uint32_t s = static_cast<std::uint32_t>(slot);
    std::int16_t cost = 0;
    GetSkillSlotCost(&cost, s, treeRow, treeColumn);
    // Tested ahead of the requirement, so a free slot shows the no-cost text whatever else it asks
    // for.
    if (cost < 1) return kSkillDrawNoCostText;
    std::int32_t kind = -1, value = -1;
    GetSkillSlotRequirement(&kind, &value, s, treeRow, treeColumn);
    if (kind == 0) {
        *parameter = value;
        return kSkillDrawLevelRequirementText;
    }
    if (kind != 1) return kSkillDrawSpecialRequirementText;
    // The required skill is named once the member can see it: outside this tree, or in
    // a slot of it that is no longer locked.
    const CCharacterRecord* record =
        familyId >= 0 ? GetCharacterRecordOfFamily(static_cast<std::uint32_t>(familyId)) : nullptr;
    // 0xFFFFFFFF means that the skill is not in this tree. The test below checks for it first, so
    // that it is never used as a slot number.
    const std::uint32_t required = FindSkillSlot(value, treeRow, treeColumn);
    const bool named = record != nullptr && value >= 0 && value < 250 &&
                       (required == 0xFFFFFFFFu || record->GetSkillSlotState(static_cast<std::int32_t>(required)) != 0);
    // A skill that may not be named gets the unknown text, and the parameter stays -1 so that the
    // caller cannot reveal it.
    if (!named) return kSkillDrawUnknownText;
    *parameter = value;
    return kSkillDrawSkillRequirementText;
}

// --- badges ----------------------------------------------------------------------------

void SetupSkillBadge(CPrimSprt& badge, CPrimSprt digits[2], const float pos[2], std::int32_t number,
                     std::int32_t colour, float size) {
    // A negative number is how callers ask for no badge.
    if (number < 0 || SkillSheet == nullptr) {
        badge.SetHidden(true);
        HideSprites(digits, 2);
        return;
    }
    badge.SetSpriteRect(&SkillDrawSheetSprite(CUISkillEditWnd::kBadgeSprite), SkillSheet, {pos[0], pos[1]},
                        {size, size});
    badge.color = Rgba8{255, 255, 255, 255};
    badge.SetHidden(false);
    // The digit cells are 36 x 40 on a badge of 60. At size 32 the factor is 0.533, which makes a
    // digit about 19.2 wide and 21.3 high.
    const float k = size / 60.0f;
    const std::int32_t shown = std::min(number, 99);
    // The number centred on the badge, its digits side by side a digit's width apart.
    const float width = (shown >= 10 ? 2.0f : 1.0f) * 36.0f * k;
    // At size 32 a single digit starts 6.4 in from the left. Two digits are 38.4 wide, so they
    // start 3.2 outside the badge and overhang it equally on both sides.
    const float at[2] = {pos[0] + (size - width) * 0.5f, pos[1] + (size - 40.0f * k) * 0.5f};
    // 57 lies just past the text palette, so the UI colour is used. Packing left matters because
    // the position is already centred: right alignment would push a single digit one column over.
    const SDigitStyle style{{36.0f * k, 40.0f * k}, 36.0f * k, 57, static_cast<std::uint32_t>(colour), true};
    DrawDigitSprites(digits, 2, shown, at, style);
}

// --- the window ------------------------------------------------------------------------

void CUISkillEditWnd::GetCellCentre(std::int32_t col, std::int32_t row, float out[2]) {
    // The left blocks (slots 0..27) start at x 116, the right ones (28..62) at x 548;
    // rows run 96 apart from y 156 through both, gaps included.
    out[0] = (col < 4 ? 116.0f : 164.0f) + 96.0f * static_cast<float>(col);
    out[1] = 156.0f + 96.0f * static_cast<float>(row);
}

void CUISkillEditWnd::LayoutFrame(bool latin) {
    const float x = windowPos[0], y = windowPos[1];
    const float frameSize[2] = {1616.0f, 932.0f};
    prims.frame.SetFrame(windowPos, frameSize, 41, 1, 1.0f);
    QueueBlock(prims.frame);

    if (viewMode == 1) {
        HideSprites(prims.heading, kHeadingGlyphs);
    } else {
        LayoutText(prims.heading, kHeadingGlyphs, GetGameText(kSkillDrawHeadingText), x + (latin ? 1120.0f : 1168.0f),
                   y + 32.0f, SkillDrawStyle(32.0f, 14), true, 0.0f);
        // Switching members needs two of them.
        if (memberCount < 2) SkillDrawSetAlpha(prims.heading, kHeadingGlyphs, 102);
    }
    QueueBlock(prims.heading);

    struct SubBox {
        float x, y, w, h;
    };
    static constexpr SubBox kBoxes[4] = {
        {48, 44, 420, 364}, {48, 428, 420, 460}, {480, 44, 516, 556}, {480, 620, 516, 268}};
    char memberHeading[256];
    // Both a missing member and a missing name end up as an empty text in the heading.
    const char* name = memberId >= 0 ? GetFamilyName(memberId) : "";
    FormatGameText(memberHeading, sizeof memberHeading, GetGameText(kSkillDrawMemberBoxText),
                   {FormatArg::Text(name != nullptr ? name : "")});
    const char* headings[4] = {GetGameText(kSkillDrawBasicBoxText), memberHeading,
                               GetGameText(kSkillDrawCommonBoxText), GetGameText(kSkillDrawSpecialBoxText)};
    for (std::uint32_t i = 0; i < 4; ++i) {
        CPrimStretch9& box = prims.subBoxes[i];
        const SubBox& b = kBoxes[i];
        box.SetSpriteRect(&SkillDrawSheetSprite(kSubBoxSprite), SkillSheet, {x + b.x, y + b.y}, {b.w, b.h});
        box.left = 36.0f;
        box.center = 8.0f;
        box.right = 40.0f;
        box.top = 56.0f;
        box.middle = 8.0f;
        box.bottom = 40.0f;
        box.capScale = 1.0f;
        box.scale = 1.0f;
        box.sheetWidth = box.sheetHeight = 1024.0f;
        box.SetHidden(SkillSheet == nullptr);
        // The heading starts 36 in, and the Latin fit leaves the same on the right: a box 420 wide
        // gives it 348.
        LayoutText(prims.subHeadings[i], kBoxHeadingGlyphs, headings[i], x + b.x + 36.0f, y + b.y + 12.0f,
                   SkillDrawStyle(32.0f, 14), true, FitLatin(b.w - 72.0f));
    }
    // Queues both arrays in one go, which relies on subHeadings directly following subBoxes in
    // prims. Reordering those members or putting one between them would queue the wrong bytes.
    QueueBytes(prims.subBoxes, static_cast<std::uint32_t>(sizeof prims.subBoxes + sizeof prims.subHeadings));
}

// The position must hold a slot, since the slot indexes the cells unchecked. LayoutCells skips the
// positions that have none.
void CUISkillEditWnd::LayoutCell(std::int32_t col, std::int32_t row) {
    const std::int32_t slot = GetCellSlot(col, row);
    Cell& cell = prims.cells[slot];
    float c[2];
    GetCellCentre(col, row, c);
    c[0] += windowPos[0];
    c[1] += windowPos[1];
    const CCharacterRecord* record = Record();
    const std::int32_t slotState = record != nullptr ? record->GetSkillSlotState(slot) : 0;
    // Turns the frames left on the reset timer into the frames gone by.
    const float e = static_cast<float>(kResetTimer - resetTimer);

    // What the cell shows at rest, then what a running animation changes.
    std::int32_t iconNumber = GetSlotIcon(slot, slotState);
    float iconAlpha = 1.0f, badgeAlpha = 1.0f, scale = 1.0f;
    cell.oldIcon.SetHidden(true);
    if (slot == highlightSlot) {
        const float h = static_cast<float>(highlightFrames);
        // The flash is full for 2 frames and then fades over 20, so at frame 12 it is at 0.5. The
        // icon rises as the flash falls, but from frame 2 on it is never below 64/255.
        const float flash = h < 2.0f ? 1.0f : std::clamp(1.0f - (h - 2.0f) / 20.0f, 0.0f, 1.0f);
        iconAlpha = h < 2.0f ? 0.0f : std::max(1.0f - flash, 64.0f / 255.0f);
        // The badge waits until frame 25 and is fully there at 40, well after the flash has gone.
        badgeAlpha = h < 25.0f ? 0.0f : std::min((h - 25.0f) / 15.0f, 1.0f);
        SkillDrawSetSheetSprite(prims.highlightFlash, kFlashSprite, c[0], c[1], kSkillDrawIconSize, kSkillDrawIconSize,
                                SkillDrawAlphaOf(flash));
    } else if (slot == learnSlot) {
        const float t = learnFrames;
        // Until the sound the cell keeps the look it had before it was learned.
        if (t < 17.0f) iconNumber = GetSlotIcon(slot, 1);
        // The icon grows from 1 to 2 between frames 17 and 20 and shrinks back to 1 by 28. Both
        // formulas give 2 at frame 20, so the size does not jump.
        if (t >= 17.0f && t < 20.0f) scale = 1.0f + (t - 17.0f) / 3.0f;
        if (t >= 20.0f && t < 28.0f) scale = 1.0f + (28.0f - t) / 8.0f;
    } else if (viewMode == 1 && highlightFlags[slot] && resetTimer > 0) {
        // A forgotten skill: its learned icon fades into the available one.
        const std::int32_t learnedIcon = GetSlotIcon(slot, 2);
        // Full for the first 2 frames and gone at 52; at 27 it is 0.5. The current icon is drawn
        // in its own sprite meanwhile.
        const float fade = std::clamp(1.0f - (e - 2.0f) / 50.0f, 0.0f, 1.0f);
        if (learnedIcon >= 0 && fade > 0.0f)
            SkillDrawSetSheetSprite(cell.oldIcon, learnedIcon, c[0], c[1], kSkillDrawIconSize, kSkillDrawIconSize,
                                    SkillDrawAlphaOf(fade));
    }
    if (iconNumber >= 0) {
        SkillDrawSetSheetSprite(cell.icon, iconNumber, c[0], c[1], kSkillDrawIconSize * scale,
                                kSkillDrawIconSize * scale, SkillDrawAlphaOf(iconAlpha));
    } else {
        cell.icon.SetHidden(true);
    }

    CostBadge badge = GetSlotCostBadge(slot);
    if (slot == learnSlot && learnFrames < 17.0f && badge.number >= 0) badge.colour = 80; // the old look's badge
    // Puts the badge's corner 8 right of and 8 below the cell's centre. It then reaches 40 from
    // the centre, 8 past the icon's edge.
    const float badgeAt[2] = {c[0] + kSkillDrawIconSize * 0.5f - kSkillDrawBadgeSize * 0.75f,
                              c[1] + kSkillDrawIconSize * 0.5f - kSkillDrawBadgeSize * 0.75f};
    SetupSkillBadge(cell.badge, cell.digits, badgeAt, badge.number, badge.colour, kSkillDrawBadgeSize);
    const std::uint8_t badgeByte = SkillDrawAlphaOf(badgeAlpha);
    // The fade goes on after SetupSkillBadge, which sets the badge back to full alpha.
    cell.badge.color.a = badgeByte;
    // Scales the alpha the digits already have from their palette colour instead of replacing it.
    // The product is worked out as an int, so it does not overflow a byte.
    for (CPrimSprt& digit : cell.digits) digit.color.a = static_cast<std::uint8_t>(digit.color.a * badgeByte / 255);
    if (badgeByte == 0) {
        cell.badge.SetHidden(true);
        HideSprites(cell.digits, 2);
    }

    if (newFlags[slot]) {
        // The mark starts 60 left of the centre and 24 above it, over the icon's upper left
        // corner.
        const float markAt[2] = {c[0] - kSkillDrawIconSize * 0.5f - 28.0f, c[1] - kSkillDrawIconSize * 0.5f + 8.0f};
        SetupNewBadge(cell.newMark, markAt, drawCounter);
    } else {
        HideSprites(cell.newMark, 2);
    }
}

void CUISkillEditWnd::LayoutCells() {
    // Everything is hidden first, because LayoutCell reaches only the slots found on the grid and
    // only the highlighted one sets the flash.
    for (Cell& cell : prims.cells) {
        cell.icon.SetHidden(true);
        cell.oldIcon.SetHidden(true);
        cell.badge.SetHidden(true);
        HideSprites(cell.digits, 2);
        HideSprites(cell.newMark, 2);
    }
    prims.highlightFlash.SetHidden(true);
    for (std::int32_t row = 0; row < kRows; ++row) {
        for (std::int32_t col = 0; col < kColumns; ++col) {
            if (GetCellSlot(col, row) >= 0) LayoutCell(col, row);
        }
    }
    QueueBlock(prims.cells);
}

void CUISkillEditWnd::LayoutLearnEffects() {
    prims.learnFlash.SetHidden(true);
    prims.learnRing.SetHidden(true);
    prims.learnSparkle.SetHidden(true);
    std::int32_t col = -1, row = -1;
    // The test on col ends the outer loop as well once the cell is found.
    for (std::int32_t r = 0; r < kRows && col < 0; ++r) {
        for (std::int32_t c = 0; c < kColumns; ++c) {
            // The test for a learning must stay: a position without a slot answers a negative
            // number, which could equal a learnSlot of -1.
            if (learnSlot >= 0 && GetCellSlot(c, r) == learnSlot) {
                col = c;
                row = r;
                break;
            }
        }
    }
    if (col >= 0) {
        const float t = learnFrames;
        float c[2];
        GetCellCentre(col, row, c);
        c[0] += windowPos[0];
        c[1] += windowPos[1];
        // The divisor is 13 but the span is 16 frames, so the value is above 1 until frame 20 and
        // the clamp holds the flash at full. From there it fades out by 33.
        if (t >= 17.0f && t < 33.0f)
            SkillDrawSetSheetSprite(prims.learnFlash, kFlashSprite, c[0], c[1], kSkillDrawIconSize, kSkillDrawIconSize,
                                    SkillDrawAlphaOf((33.0f - t) / 13.0f));
        if (t >= 6.0f && t < 20.0f) {
            const float u = (t - 6.0f) / 14.0f;
            // The ring closes in from 4 times the icon size to 0.2 times, 256 down to 12.8, and
            // fades as it shrinks. Halfway, at frame 13, it is 134.4 wide.
            const float size = kSkillDrawIconSize * (4.0f + (0.2f - 4.0f) * u);
            SkillDrawSetSheetSprite(prims.learnRing, kRingSprite, c[0], c[1], size, size, SkillDrawAlphaOf(1.0f - u));
        }
        if (t < 20.0f) {
            // One turn around the cell, from straight above.
            const float angle = 6.2831853f * t / 20.0f;
            // At frame 5 the angle is a quarter turn, so the sparkle is 48 to the right of the
            // cell. With y running down, it goes round clockwise.
            SkillDrawSetSheetSprite(prims.learnSparkle, kSparkleSprite, c[0] + 48.0f * std::sin(angle),
                                    c[1] - 48.0f * std::cos(angle), 32.0f, 32.0f, 255);
        }
    }
    // Counts on highlightFlash, learnFlash, learnRing and learnSparkle lying next to each other in
    // prims. The first of them was set by LayoutCells, which must run earlier.
    QueueBytes(&prims.highlightFlash, static_cast<std::uint32_t>(4 * sizeof(CPrimSprt)));
}

void CUISkillEditWnd::LayoutValueBox(ValueBox& box, float x, float y, std::uint32_t labelRow, std::int32_t value,
                                     std::int32_t digits, std::uint32_t unitRow) {
    LayoutText(box.label, kBoxHeadingGlyphs, GetGameText(labelRow), x + 24.0f, y + 20.0f, SkillDrawStyle(32.0f, 25),
               true, FitLatin(280.0f));
    const char* unit = GetGameText(unitRow);
    const std::uint32_t unitSlots = std::min(UnitGlyphCount(unit), SkillInfoPanel::kUnitGlyphs);
    // DrawNumberWithUnit touches only the slots it is given, and no unit sprite when that is 0, so
    // all of them are hidden beforehand.
    HideSprites(box.unit, SkillInfoPanel::kUnitGlyphs);
    // The number ends 464 from the box's left edge, and the unit follows from there.
    const SNumberLayout layout{{x + 528.0f - 64.0f, y + 20.0f}, {20.0f, 32.0f}, {24.0f, 24.0f}, 14, false};
    DrawNumberWithUnit(box.number, kValueGlyphs, value, digits, box.unit, unitSlots, unit, layout);
    QueueBlock(box);
}

void CUISkillEditWnd::DrawMain() {
    // Runs before any layout, so that the cells, the price and the refund are all drawn from the
    // same step.
    if (viewMode == 1 && resetTimer > 0) RefundStep();
    if (learnSlot >= 0) {
        // Frame 17 is also where LayoutCell switches to the learned look, so the sound and the
        // picture go together. The flag keeps it from playing on every later draw.
        if (learnFrames >= 17.0f && !learnSoundPlayed) {
            PlaySystemSE23();
            learnSoundPlayed = true;
        }
        // Past the visible part the counter goes straight to its end value instead of counting the
        // rest.
        if (learnFrames >= kLearnVisibleEnd) learnFrames = static_cast<float>(kLearnFrames);
    }
    // Advanced by drawing, not by updating, and used for the new marks on the cells.
    drawCounter += GetFrameStep();
    const bool latin = IsLatinScriptLanguage();
    const bool learning = viewMode != 1;
    const float x = windowPos[0], y = windowPos[1];

    LayoutFrame(latin);
    LayoutCells();
    LayoutLearnEffects();

    if (learning) {
        float c[2];
        GetCellCentre(cursorCol, cursorRow, c);
        // The cursor fades back in at the end of a learning.
        float alpha = 1.0f;
        // Hidden until frame 33, when the learning flash has gone, and fully back at 43; frame 38
        // gives 0.5.
        if (learnSlot >= 0) alpha = learnFrames < 33.0f ? 0.0f : std::min((learnFrames - 33.0f) / 10.0f, 1.0f);
        SkillDrawSetSheetSprite(prims.cursor, kCursorSprite, x + c[0], y + c[1], 128.0f, 120.0f,
                                SkillDrawAlphaOf(alpha));
    } else {
        prims.cursor.SetHidden(true);
    }
    QueueBlock(prims.cursor);

    const SpriteDef* face = memberId >= 0 ? GetActorFaceSprite(memberId) : nullptr;
    if (face != nullptr && PortraitSheet != nullptr) {
        // The Latin panel starts higher, so the portrait shrinks from 288 to 240 to leave room.
        // The reset view has no such panel and keeps the full size.
        const bool small = latin && learning;
        const float size = small ? 240.0f : 288.0f;
        prims.portrait.SetSpriteRect(face, PortraitSheet, {x + (small ? 1064.0f : 1016.0f), y + 88.0f}, {size, size});
        prims.portrait.color = Rgba8{255, 255, 255, 255};
        prims.portrait.SetHidden(false);
    } else {
        prims.portrait.SetHidden(true);
    }
    QueueBlock(prims.portrait);

    if (learning) {
        infoPanel.pos[0] = x + 1020.0f;
        // The Latin panel starts 40 higher because it is 40 taller. Both forms end at the same
        // height: 320 + 556 and 360 + 516 are 876.
        infoPanel.pos[1] = y + (latin ? 320.0f : 360.0f);
        infoPanel.Draw();
    } else {
        const GameParameterBlocks* parameters = GameParameterBlocks::GetInstance();
        const std::int32_t perPoint =
            parameters != nullptr ? parameters->Get(kSkillDrawResetPriceBlock, kSkillDrawResetPriceWord) : 0;
        // Multiplied in 64 bits, with negative factors taken as 0. 300 points at 5000 each make
        // 1500000, which the six digits below show as 999999.
        const std::int64_t price = std::int64_t{std::max(refundTotal, 0)} * std::max(perPoint, 0);
        LayoutValueBox(prims.price, x + 1040.0f, y + 400.0f, kSkillDrawPriceText,
                       static_cast<std::int32_t>(std::min<std::int64_t>(price, 999999)), 6, kSkillDrawGoldUnit);
        LayoutValueBox(prims.refund, x + 1040.0f, y + 504.0f, kSkillDrawRefundText, std::min(refundLeft, 9999999), 7,
                       kSkillDrawPointsUnit);
    }
    const CCharacterRecord* record = Record();
    // The points sit below the information panel while learning, and move up under the refund in
    // the reset view. Without a record they show 0.
    LayoutValueBox(prims.points, x + 1040.0f, y + (learning ? 836.0f : 608.0f), kSkillDrawPointsText,
                   record != nullptr ? record->skillPoints : 0, 5, kSkillDrawPointsUnit);

    // Drawn last, after the rest of the window has been queued.
    messageWindow.Draw();
}
