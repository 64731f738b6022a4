/*
 * Draws list rows built around a character or the party's gold, from fields that were filled in
 * beforehand. Init sets the fields up, Update copies the list line's position and hands the row's
 * data to BindData, and Draw calls Layout before it queues sprites, so Layout may still change
 * what gets queued. DrawExtras then queues the parts that belong to one kind of row. Values arrive
 * through SetValues, BindData or a source callback; the Init methods here clear those callbacks,
 * so a callback has to be installed after Init.
 */
#include "game/ui/plate/CharaPlates.h"

#include "game/data/CharacterIndex.h"
#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/data/TextLanguage.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "game/ui/hud/StatusPanels.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/query/PartyQueries.h"
#include "game/ui/query/ShopServices.h"
#include "game/ui/query/SkillQueries.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/NumberDisplays.h"
#include "game/ui/window/SkillEditWnd.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/Formatter.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::int32_t kRuledBar = 28;
constexpr std::uint32_t kRuledBarStyle = 9;
constexpr std::int32_t kArrow = 31;
constexpr std::int32_t kWornMark = 32;
constexpr std::uint32_t kRefusalText = 2855;
constexpr std::uint32_t kNoStatText = 2861;
constexpr std::uint32_t kAccessoryText = 3753;
constexpr std::uint32_t kPointUnitText = 2811;
constexpr std::uint32_t kLevelText = 2813;
constexpr std::uint32_t kResultHeaderText = 2878;
constexpr std::uint32_t kGoldUnitText = 2807;

// Negative values print as 0. Without the clamp the cast to unsigned would turn -1 into
// 4294967295.
void FormatValue(char* out, std::uint32_t size, const char* format, std::int32_t value) {
    FormatString(out, size, format, static_cast<std::uint32_t>(std::max(value, 0)));
}

} // namespace

// Counts by dividing by ten until one digit is left: 1234 goes to 123, 12 and 1, three steps on
// top of the initial 1, so 4. A negative value is counted as 0 and gives 1. The result plates use
// this to place the plus sign in front of a gain.
std::uint32_t DecimalDigits(std::int32_t value) {
    std::uint32_t d = 1;
    for (std::int32_t v = std::max(value, 0); v >= 10; v /= 10) ++d;
    return d;
}

// The separator starts hidden because Draw can queue it before a Layout has placed it:
// CSkillCharaPlate's Layout returns early for an id that is not a character's.
CCharaPlateBase::CCharaPlateBase() { separator.SetHidden(true); }

// Reset runs first so that the fields assigned below it are the ones that last. The separator is
// switched on here, although the field itself starts as false.
void CCharaPlateBase::Init(const CharaPlateParams& params) {
    CListLinePlate::Reset();
    familyId = params.familyId;
    showSeparator = true;
    offset[0] = params.offsetX;
    offset[1] = params.offsetY;
}

// A plate without a list line keeps the position it already has. BindData runs in both cases and
// may be handed null data, which the overrides here check for.
void CCharaPlateBase::Update(const void* data, bool enabled) {
    if (line != nullptr) {
        position[0] = line->x;
        position[1] = line->y;
    }
    BindData(data, enabled);
}

// Does nothing, for plates that get their values another way: CEquipParamPlate through SetValues,
// CGoldResultPlate by asking its source during Layout.
void CCharaPlateBase::BindData(const void*, bool) {}

// A row whose id is not a character's still gets its separator and its extras; just the face and
// name are held back, since Layout may not have filled them for this id.
void CCharaPlateBase::Draw() {
    Layout();
    if (showSeparator) QueueBlock(separator);
    if (IsCharacterId(familyId)) {
        QueueBlock(face);
        QueueBlock(nameGlyphs);
    }
    DrawExtras();
}

void CCharaPlateBase::LayoutFace(float x, float y, float w, float h) {
    const SpriteDef* def = GetMemberPictureSmallSprite(static_cast<std::int32_t>(familyId));
    if (!def || FaceIconSheet == nullptr) {
        // Hiding is needed because the sprite is a field that lives from frame to frame: left
        // alone, it would go on showing the face laid out before.
        face.SetHidden(true);
        return;
    }
    face.SetSpriteRect(def, FaceIconSheet, {x, y}, {w, h});
    face.SetHidden(false);
}

// The one glyph size serves as both width and height. The name has ten sprites to go into.
void CCharaPlateBase::LayoutName(float x, float y, float glyph, bool pad, float fit, std::int32_t colour) {
    LayoutText(nameGlyphs, 10, GetFamilyName(static_cast<std::int32_t>(familyId)), x, y, PlateStyle(glyph, glyph, colour),
               pad, fit);
}

void CCharaPlateBase::LayoutSeparator(float x, float y, float width) {
    const float at[2] = {x, y};
    separator.SetFrame(at, width, kRuledBar, kRuledBarStyle, 1.0f);
}

CEquipPlateBase::CEquipPlateBase() = default;

// With showMessage on, a row that has not been given values takes the message branch in Draw
// instead of showing 0 against 0. This Init is not virtual: called through CCharaPlateBase it
// would leave the values and flags here untouched.
void CEquipPlateBase::Init(const CharaPlateParams& params) {
    CCharaPlateBase::Init(params);
    currentValue = newValue = 0;
    equipped = false;
    showMessage = true;
}

void CEquipPlateBase::SetValues(std::uint32_t family, std::int32_t current, std::int32_t next, bool isEquipped,
                                bool message) {
    familyId = family;
    currentValue = current;
    newValue = next;
    equipped = isEquipped;
    showMessage = message;
}

// Replaces the base Draw to choose one of three exclusive contents: the message, the worn mark
// with the current value, or current value, arrow and new value. A message wins over the worn
// mark. Layout has to come first, as CEquipParamPlate switches showMessage on inside it.
void CEquipPlateBase::Draw() {
    Layout();
    if (showSeparator) QueueBlock(separator);
    if (IsCharacterId(familyId)) {
        QueueBlock(face);
        QueueBlock(nameGlyphs);
        if (showMessage) {
            QueueBlock(messageGlyphs);
        } else if (equipped) {
            QueueBlock(equippedMark);
            QueueBlock(currentGlyphs);
        } else {
            QueueBlock(currentGlyphs);
            QueueBlock(newGlyphs);
            QueueBlock(arrow);
        }
    }
    DrawExtras();
}

// This is a separate overload with two more flags, not an override of the five-argument version.
// The message flag is a starting value that Layout may still turn on.
void CEquipParamPlate::SetValues(std::uint32_t family, std::int32_t current, std::int32_t next, bool isEquipped,
                                 bool message, bool values, bool accessory) {
    CEquipPlateBase::SetValues(family, current, next, isEquipped, message);
    showValues = values;
    accessoryMode = accessory;
}

// Picks the content in a fixed order: accessory text, refusal text, the two numbers, and last the
// text for a thing without a stat. Accessory mode therefore wins even when showValues and
// showMessage are set.
void CEquipParamPlate::Layout() {
    const PlateOrigin o = OriginOf(*this);
    const float X = o.x, Y = o.y;
    if (IsCharacterId(familyId)) {
        LayoutFace(X + 20.0f, Y, 88.0f, 72.0f);
        LayoutName(X + 108.0f, Y + 4.0f, 24.0f, true, 0.0f);
    }
    if (accessoryMode) {
        LayoutText(messageGlyphs, 72, GetGameText(kAccessoryText), X + 328.0f, Y + 44.0f,
                   PlateStyle(24, 24, equipped ? 20 : 24, 2), true, FitLatin(220.0f));
        // Draw tests this flag right after Layout. If it stayed false, Draw would queue the number
        // sprites, which this branch has not laid out. It remains set until the next SetValues.
        showMessage = true;
    } else if (showValues && showMessage) {
        LayoutText(messageGlyphs, 72, GetGameText(kRefusalText), X + 160.0f, Y + 44.0f, PlateStyle(24, 24, 30), true,
                   FitLatin(180.0f));
    } else if (showValues) {
        char text[32];
        FormatValue(text, sizeof text, "%w", currentValue);
        LayoutText(currentGlyphs, 3, text, X + 160.0f, Y + 36.0f, PlateStyle(20, 32, 14), true, 0.0f);
        FormatValue(text, sizeof text, "%w", newValue);
        LayoutText(newGlyphs, 3, text, X + 276.0f, Y + 36.0f, PlateStyle(20, 32, ComparisonColour(currentValue, newValue)),
                   true, 0.0f);
        SetCommonSpriteAt(arrow, kArrow, X + 240.0f, Y + 36.0f);
        // The mark is placed just for a worn thing, matching Draw, which queues it in that case
        // alone. The new value and arrow are laid out regardless, but Draw leaves them out when
        // the thing is worn.
        if (equipped) SetCommonSpriteAt(equippedMark, kWornMark, X + 136.0f, Y + 44.0f);
    } else {
        LayoutText(messageGlyphs, 72, GetGameText(kNoStatText), X + 160.0f, Y + 44.0f, PlateStyle(24, 24, 14), true,
                   FitLatin(180.0f));
        showMessage = true;
    }
    if (showSeparator) LayoutSeparator(X, Y + 68.0f, 380.0f);
}

// Until a valueSource is installed after this call, BindData returns at once and the row keeps the
// message state that the base Init gave it.
void CEquipSelectPlate::Init(const CharaPlateParams& params) {
    CEquipPlateBase::Init(params);
    valueSource = nullptr;
    valueSourceContext = nullptr;
}

// Without a source or data the last values stay. The outputs start at zero, so one that the source
// does not write reads as 0 or false. The character comes from the row data itself, not from the
// source.
void CEquipSelectPlate::BindData(const void* data, bool) {
    if (valueSource == nullptr || data == nullptr) return;
    std::int32_t current = 0, next = 0;
    std::uint8_t worn = 0, refused = 0;
    valueSource(valueSourceContext, data, &current, &next, &worn, &refused);
    familyId = SecondWord(data);
    currentValue = current;
    newValue = next;
    equipped = worn != 0;
    showMessage = refused != 0;
}

// There is no character check here because Draw makes it: for another id the separator is the one
// part that gets queued.
void CEquipSelectPlate::Layout() {
    const PlateOrigin o = OriginOf(*this);
    const float X = o.x, Y = o.y;
    LayoutFace(X + 10.0f, Y - 4.0f, 82.0f, 72.0f);
    LayoutName(X + 100.0f, Y + 18.0f, 32.0f, !IsLatinScriptLanguage(), FitLatin(224.0f));
    if (showMessage) {
        LayoutText(messageGlyphs, 72, GetGameText(kRefusalText), X + 348.0f, Y + 22.0f, PlateStyle(24, 24, 30), true, 0.0f);
    } else {
        char text[32];
        FormatValue(text, sizeof text, "%#3w", currentValue);
        LayoutText(currentGlyphs, 3, text, X + 344.0f, Y + 18.0f, PlateStyle(20, 32, 14), false, 0.0f);
        FormatValue(text, sizeof text, "%#3w", newValue);
        LayoutText(newGlyphs, 3, text, X + 460.0f, Y + 18.0f, PlateStyle(20, 32, ComparisonColour(currentValue, newValue)),
                   false, 0.0f);
        SetCommonSpriteAt(arrow, kArrow, X + 424.0f, Y + 18.0f);
        if (equipped) SetCommonSpriteAt(equippedMark, kWornMark, X + 316.0f, Y + 26.0f);
    }
    LayoutSeparator(X + 2.0f, Y + 64.0f, 538.0f);
}

// Clearing both flags keeps the inherited Draw away from its message and worn branches. This row's
// own number is laid out by Layout and queued by DrawExtras.
void CSkillCharaPlate::BindData(const void* data, bool) {
    if (data == nullptr) return;
    familyId = SecondWord(data);
    currentValue = newValue = 0;
    equipped = showMessage = false;
}

void CSkillCharaPlate::Layout() {
    if (!IsCharacterId(familyId)) return;
    const PlateOrigin o = OriginOf(*this);
    const float X = o.x, Y = o.y;
    const std::int32_t id = static_cast<std::int32_t>(familyId);
    LayoutFace(X + 10.0f, Y - 4.0f, 82.0f, 72.0f);
    // Colour 40 marks a character who can learn a skill now, and is used just in the unspent
    // points mode. The same colour goes to the name and to the number.
    const std::int32_t c = pointMode == 0 && CanMemberLearnSkill(id) ? 40 : 14;
    LayoutName(X + 100.0f, Y + 18.0f, 32.0f, false, FitLatin(256.0f), c);
    // A pointMode other than 0 or 1, such as the initial -1, shows 0. The clamp to 9999999 keeps
    // the number within the seven digit sprites.
    std::int32_t value = pointMode == 0 ? GetCharacterSkillPoints(id) : pointMode == 1 ? SumLearnedSkillCosts(id) : 0;
    value = std::clamp(value, 0, 9999999);
    PlateNumberWithUnit(pointGlyphs, 7, value, pointUnit, kPointUnitText, X + (IsLatinScriptLanguage() ? 484.0f : 452.0f),
                   Y + 18.0f, c, false);
    LayoutSeparator(X + 2.0f, Y + 64.0f, 538.0f);
}

// The run of eight starts at pointGlyphs and continues into pointUnit, so those two fields must
// stay next to each other in that order.
void CSkillCharaPlate::DrawExtras() {
    if (!IsCharacterId(familyId)) return;
    QueueSprites(pointGlyphs, 8); // the seven digits and the unit after them
}

void CCharaResultPlate::Init(const CharaPlateParams& params) {
    CCharaPlateBase::Init(params);
    resultSource = nullptr;
    resultSourceContext = nullptr;
    smallCap = 0;
}

// Null data gives the same no-character value that a new plate starts with, so a reused row does
// not go on showing its last character.
void CCharaResultPlate::BindData(const void* data, bool) { familyId = data != nullptr ? SecondWord(data) : 0xFFFFFFFFu; }

void CCharaResultPlate::Layout() {
    const PlateOrigin o = OriginOf(*this);
    const float X = o.x, Y = o.y;
    std::int32_t gain = 0, total = 0, oldLevel = 0, newLevel = 0;
    // The source is asked before the character check, so it is also called for an id that is not a
    // character's and must cope with the index that results. Without a source the four numbers
    // stay 0.
    if (resultSource != nullptr)
        resultSource(resultSourceContext, &gain, &total, &oldLevel, &newLevel,
                     static_cast<std::uint32_t>(FamilyIdToCharacterIndex(familyId)));
    if (!IsCharacterId(familyId)) {
        // Draw queues the separator before it looks at the character, so an empty row has to hide
        // the one left by an earlier layout.
        separator.SetHidden(true);
        return;
    }
    LayoutFace(X, Y, 128.0f, 112.0f);
    LayoutText(nameGlyphs, 10, GetFamilyName(static_cast<std::int32_t>(familyId)), X + 128.0f, Y + 28.0f,
               PlateStyle(32, 32, 47, 0, 0), false, 0.0f);
    char text[96];
    FormatString(text, sizeof text, "%s%#2w", GetGameText(kLevelText), static_cast<std::uint32_t>(std::max(oldLevel, 0)));
    LayoutText(levelGlyphs, 36, text, X + 128.0f, Y + 72.0f, PlateStyle(24, 32, 47, 0, 0), false, 0.0f);
    FormatValue(text, sizeof text, "%#2w", newLevel);
    LayoutText(newLevelGlyphs, 36, text, X + 296.0f, Y + 72.0f, PlateStyle(24, 32, 47, 0, 0), false, 0.0f);
    SetCommonSpriteAt(arrow, kArrow, X + 252.0f, Y + 72.0f);
    float extent[2] = {0.0f, 0.0f};
    const char* header = GetGameText(kResultHeaderText);
    if (MeasureText(header, 32.0f, extent))
        LayoutText(headerGlyphs, 36, header, X + 835.0f, Y + 28.0f, PlateStyle(32, 32, 47, 2, 0), false, extent[0]);
    // Both numbers are clamped before they are printed: with smallCap set, a gain of 12000 shows
    // as 10000. The plus sign below is placed from the clamped gain, five digits here, so it
    // matches what is printed.
    const std::int32_t cap = smallCap != 0 ? 10000 : 9999999;
    gain = std::clamp(gain, 0, cap);
    total = std::clamp(total, 0, cap);
    PlateNumberWithUnit(gainGlyphs, 7, gain, gainUnit, kPointUnitText, X + 583.0f, Y + 72.0f, 47, true);
    PlatePlusSign(plusSign, X + 583.0f, Y + 72.0f, std::min(DecimalDigits(gain), 7u));
    PlateNumberWithUnit(totalGlyphs, 7, total, totalUnit, kPointUnitText, X + 819.0f, Y + 72.0f, 47, true);
    if (showSeparator) {
        LayoutSeparator(X + 43.0f, Y + 60.0f, 840.0f);
    } else {
        separator.SetHidden(true);
    }
}

void CCharaResultPlate::DrawExtras() {
    if (!IsCharacterId(familyId)) return;
    QueueBlock(headerGlyphs);
    // The levels and the arrow between them are laid out in either case, but a plate with smallCap
    // set leaves them out of the drawing.
    if (smallCap == 0) {
        QueueBlock(levelGlyphs);
        QueueBlock(newLevelGlyphs);
        QueueBlock(arrow);
    }
    // Both runs cross from one field into the next: plusSign, gainGlyphs, gainUnit and then
    // totalGlyphs, totalUnit. Reordering those fields would queue the wrong sprites.
    QueueSprites(&plusSign, 9);   // the sign, the seven digits and the unit
    QueueSprites(totalGlyphs, 8); // the seven digits and the unit
}

void CGoldResultPlate::Init(const CharaPlateParams& params) {
    CCharaPlateBase::Init(params);
    resultSource = nullptr;
    resultSourceContext = nullptr;
}

// The gain comes from the source at each layout, while the total is read straight from GetGold, so
// it shows the gold held at the moment of drawing. The inherited face sprite is reused for the
// gold icon.
void CGoldResultPlate::Layout() {
    const PlateOrigin o = OriginOf(*this);
    const float X = o.x, Y = o.y;
    std::int32_t gain = 0;
    if (resultSource != nullptr) resultSource(resultSourceContext, &gain);
    gain = std::clamp(gain, 0, 999999);
    if (ResultSheet != nullptr) {
        face.SetSpriteRect(&GetResultGoldIconSprite(), ResultSheet, {X - 4.0f, Y + 8.0f}, {120.0f, 108.0f});
        face.SetHidden(false);
    } else {
        face.SetHidden(true);
    }
    PlateNumberWithUnit(gainGlyphs, 21, gain, gainUnit, kGoldUnitText, X + 300.0f, Y + 72.0f, 47, true);
    PlatePlusSign(plusSign, X + 300.0f, Y + 72.0f, DecimalDigits(gain));
    PlateNumberWithUnit(totalGlyphs, 21, std::clamp(GetGold(), 0, 999999), totalUnit, kGoldUnitText, X + 820.0f, Y + 72.0f,
                   47, true);
    float extent[2] = {0.0f, 0.0f};
    const char* header = GetGameText(kResultHeaderText);
    if (MeasureText(header, 32.0f, extent))
        LayoutText(headerGlyphs, 36, header, X + 835.0f, Y + 28.0f, PlateStyle(32, 32, 47, 2, 0), false, extent[0]);
    LayoutSeparator(X + 43.0f, Y + 60.0f, 840.0f);
}

void CGoldResultPlate::DrawExtras() {
    QueueBlock(headerGlyphs);
    // The base Draw queues the face for a character id alone, so the icon kept in it has to be
    // queued here.
    QueueBlock(face);
    QueueSprites(&plusSign, 23);   // the sign, 21 digits and the unit
    QueueSprites(totalGlyphs, 22); // 21 digits and the unit
}
