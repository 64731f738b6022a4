/*
 * Draws one character on either of two panels, from values that ComputeCharaPanelValues rebuilds
 * out of the save. Each Draw returns at once while no valid character is set, then fills the
 * panel's own sprites and frames and hands them to the draw queue. SetCharacter therefore has to
 * come before Draw, and Reset puts a panel back to drawing nothing. The profile panel also keeps a
 * text page, chosen when the character changes, and a timer that moves its arrows; Tick advances
 * that timer, not Draw.
 */
#include "game/ui/menu/CharaPanels.h"

#include "game/battle/UnitTypes.h"
#include "game/data/CharacterRecord.h"
#include "game/data/GameTextSet.h"
#include "game/data/IconNames.h"
#include "game/data/NameText.h"
#include "game/data/SaveDataAccessors.h"
#include "game/data/TextLanguage.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/query/PartyQueries.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/NumberDisplays.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/FrameStep.h"
#include "source/system/Formatter.h"
#include "source/system/Random.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kPanelLevelLabel = 2813, kPanelNextLevelLabel = 2815, kPanelHpLabel = 2818, kPanelMpLabel = 2819;
constexpr std::uint32_t kPanelFirstLabel = 2820, kPanelSecondLabel = 2821, kPanelThirdLabel = 2822, kPanelLabelTail = 2829;
constexpr std::uint32_t kPanelStatsHeader = 4301, kPanelStatsCaption = 3776, kPanelPointUnit = 2811;
constexpr std::int32_t kPanelLevelIcon = 71;
constexpr std::int32_t kPanelArrowCell = 193;
constexpr float kPanelPi = 3.14159265358979f;

// The label text followed by its tail ("%s%s").
void LayoutPanelLabel(CPrimSprt* glyphs, std::uint32_t count, std::uint32_t row, float x, float y) {
    char text[256];
    FormatString(text, sizeof text, "%s%s", GetGameText(row), GetGameText(kPanelLabelTail));
    LayoutText(glyphs, count, text, x, y, PlateStyle(32, 32, 25, 2), false, 0.0f);
}

// Holds the value at 0 before the unsigned cast, since -1 would otherwise turn into 4294967295 and
// be shown as a ten-digit number.
void LayoutPanelValue(CPrimSprt* glyphs, std::uint32_t count, std::int32_t value, float x, float y, float w, float h) {
    char text[16];
    FormatString(text, sizeof text, "%w", static_cast<std::uint32_t>(std::max(value, 0)));
    LayoutText(glyphs, count, text, x, y, PlateStyle(w, h, 14), false, 0.0f);
}

} // namespace

// The result is cleared first, so a failed call leaves zeros and weapon -1 instead of the values
// of an earlier character.
bool ComputeCharaPanelValues(std::int32_t familyId, CharaPanelValues* out) {
    *out = CharaPanelValues{};
    CUnitTypeFamily type;
    // The range is tested before the cast and the short circuit keeps a bad id away from the unit
    // type: -1 cast to unsigned would be a huge id.
    if (familyId < 0 || familyId > 99 || !type.InitFromSavedRecord(static_cast<std::uint32_t>(familyId))) return false;
    out->level = type.GetLevel();
    out->hp = static_cast<std::int32_t>(type.GetMaxHp().Get());
    out->mp = static_cast<std::int32_t>(type.GetMaxMp().Get());
    // Each of the three main values is the sum of a base stat and its second part, so a base of
    // 120 with 35 on top is shown as 155.
    out->first = type.GetStatA() + type.GetAttack();
    out->second = type.GetStatB() + type.GetDefense();
    out->third = type.GetStatC() + type.GetStatCBonus();
    out->weapon = type.GetEquipmentPairEntry(0);
    return true;
}

// --- the stats panel -----------------------------------------------------------------

void CCharaStatsPanel::Reset() {
    character = -1;
    position[0] = position[1] = 0.0f;
}

void CCharaStatsPanel::Draw() {
    if (character < 0 || character > 99) return;
    const float x = position[0], y = position[1];
    const float size[2] = {496.0f, 404.0f};
    frame.SetFrame(position, size, 42, 2, 1.0f);
    const float top[2] = {x, y + 60.0f}, bottom[2] = {x, y + 380.0f};
    dividers[0].SetFrame(top, 404.0f, 29, 10, 1.0f);
    dividers[1].SetFrame(bottom, 404.0f, 29, 10, 1.0f);
    // The result is not checked: the id is already known to be in range, so a failure means there
    // is no saved record, and the panel is then still drawn with zeros and an empty weapon name.
    ComputeCharaPanelValues(character, &shown);
    const std::uint32_t labels[5] = {kPanelHpLabel, kPanelMpLabel, kPanelFirstLabel, kPanelSecondLabel, kPanelThirdLabel};
    const std::int32_t values[5] = {shown.hp, shown.mp, shown.first, shown.second, shown.third};
    // The sprite arrays are cut into equal runs, 160 / 5 = 32 for a label and 40 / 5 = 8 for a
    // value. Adding a row means raising the array sizes too, or each text gets fewer sprites.
    constexpr std::uint32_t kPerLabel = kLabelGlyphs / 5, kPerValue = kValueGlyphs / 5;
    for (std::uint32_t i = 0; i < 5; ++i) {
        // Label and value share one row position; the five rows run from y + 136 to y + 136 + 4 *
        // 48 = y + 328, between the two dividers.
        const float row = y + 136.0f + 48.0f * static_cast<float>(i);
        LayoutPanelLabel(labelGlyphs + i * kPerLabel, kPerLabel, labels[i], x + 280.0f, row);
        LayoutPanelValue(valueGlyphs + i * kPerValue, kPerValue, values[i], x + 280.0f, row, 24.0f, 32.0f);
    }
    LayoutText(headerGlyphs, kNameGlyphs * 2, GetGameText(kPanelStatsHeader), x + 364.0f, y + 76.0f, PlateStyle(32, 32, 25, 2),
               false, FitLatin(292.0f));
    LayoutText(nameGlyphs, kNameGlyphs, GetFamilyName(character), x + 40.0f, y + 24.0f, PlateStyle(32, 32, 14), false,
               FitLatin(224.0f));
    SetCommonSpriteAt(levelIcon, kPanelLevelIcon, x + 280.0f, y + 24.0f);
    const float digitsAt[2] = {x + 320.0f, y + 24.0f};
    DrawDigitSprites(levelDigits, 2, shown.level, digitsAt, SDigitStyle{{36.0f, 40.0f}, 0.0f, 14, 14, false});
    // The weapon worn in the first pair entry, in its kind's colour.
    const std::int32_t weapon = shown.weapon;
    // Starts empty because weapon -1 skips the formatting, and the layout below reads the buffer
    // either way.
    char name[160] = "";
    if (weapon >= 0) {
        // The mark kind is asked for ids 0 to 199 only; a higher id is formatted with colour -1.
        const std::int32_t colour = weapon < 200 ? GetWeaponMarkKind(weapon) : -1;
        FormatWeaponName(name, sizeof name, weapon, colour);
    }
    LayoutText(weaponGlyphs, kWeaponGlyphs, name, x + 24.0f, y + 436.0f, PlateStyle(32, 32, 14), false, 320.0f);
    LayoutText(captionGlyphs, kNameGlyphs * 2, GetGameText(kPanelStatsCaption), x + 36.0f, y + 396.0f, PlateStyle(32, 32, 25),
               false, 0.0f);
    QueueBlock(frame);
    QueueBlock(dividers);
    QueueSprites(labelGlyphs, kLabelGlyphs);
    QueueSprites(headerGlyphs, kNameGlyphs * 2);
    QueueSprites(captionGlyphs, kNameGlyphs * 2);
    QueueSprites(nameGlyphs, kNameGlyphs);
    QueueBlock(levelIcon);
    QueueSprites(levelDigits, 2);
    QueueSprites(valueGlyphs, kValueGlyphs);
    QueueSprites(weaponGlyphs, kWeaponGlyphs);
}

// --- the profile panel ---------------------------------------------------------------

void CCharaProfilePanel::SetCharacter(std::int32_t familyId) {
    // Setting the same character again must change nothing, otherwise a menu that calls this
    // repeatedly would keep swapping the profile text.
    if (familyId == character) return;
    page = static_cast<std::int32_t>(RandomInt(2));
    character = familyId;
}

// With character at -1 the next SetCharacter draws a new page even for the member shown before.
// The position is kept, unlike in the stats panel's Reset.
void CCharaProfilePanel::Reset() {
    character = -1;
    page = 0;
    timer = 0;
}

// Adds the frame step instead of 1, so the arrows' speed follows the step and not the number of
// calls.
void CCharaProfilePanel::Tick() { timer += GetFrameStep(); }

void CCharaProfilePanel::Draw() {
    if (character < 0 || character > 99) return;
    const float x = position[0], y = position[1];
    const float size[2] = {1064.0f, 724.0f};
    frame.SetFrame(position, size, 41, 1, 1.0f);
    const float innerA[2] = {x + 44.0f, y + 312.0f}, sizeA[2] = {520.0f, 120.0f};
    const float innerB[2] = {x + 44.0f, y + 440.0f}, sizeB[2] = {520.0f, 240.0f};
    innerFrames[0].SetFrame(innerA, sizeA, 5, 5, 1.0f);
    innerFrames[1].SetFrame(innerB, sizeB, 5, 5, 1.0f);
    for (std::int32_t i = 0; i < 8; ++i) {
        // Each divider lies 32 pixels below the row of the equipment name with the same index (y +
        // 288 + 48 * i); the eighth, at y + 656, has no name above it.
        const float at[2] = {x + 584.0f, y + 320.0f + 48.0f * static_cast<float>(i)};
        dividers[i].SetFrame(at, 440.0f, 28, 9, 1.0f);
    }
    ComputeCharaPanelValues(character, &shown);
    shownExpToNext = GetExpToNextLevel(character);
    const std::uint32_t labels[7] = {kPanelLevelLabel, kPanelNextLevelLabel, kPanelHpLabel, kPanelMpLabel, kPanelFirstLabel, kPanelSecondLabel, kPanelThirdLabel};
    // Seven label rows but only six value rows below: the row at 380, the experience still needed,
    // is missing there because that number has its own sprites and format. The orders of labels,
    // values and rows must be changed together, as they are matched by index alone.
    const float rows[7] = {332.0f, 380.0f, 464.0f, 504.0f, 544.0f, 584.0f, 624.0f};
    constexpr std::uint32_t kPerLabel = kLabelGlyphs / 7;
    for (std::uint32_t i = 0; i < 7; ++i) LayoutPanelLabel(labelGlyphs + i * kPerLabel, kPerLabel, labels[i], x + 342.0f, y + rows[i]);
    const std::int32_t values[6] = {shown.level, shown.hp, shown.mp, shown.first, shown.second, shown.third};
    const float valueRows[6] = {332.0f, 464.0f, 504.0f, 544.0f, 584.0f, 624.0f};
    // 64 / 6 rounds down to 10 sprites a value, so the six values take the first 60 of the array.
    constexpr std::uint32_t kPerValue = kValueGlyphs / 6;
    for (std::uint32_t i = 0; i < 6; ++i)
        LayoutPanelValue(valueGlyphs + i * kPerValue, kPerValue, values[i], x + 342.0f, y + valueRows[i], 32.0f, 32.0f);
    char next[16];
    FormatString(next, sizeof next, "%d", static_cast<std::uint32_t>(shownExpToNext));
    LayoutText(nextLevelGlyphs, 7, next, x + 510.0f, y + 380.0f, PlateStyle(32, 32, 14, 2), false, 0.0f);
    // The unit text may use a single sprite in a Latin-script language and up to eight in the
    // others.
    LayoutText(unitGlyphs, IsLatinScriptLanguage() ? 1 : kUnitGlyphs, GetGameText(kPanelPointUnit), x + 510.0f, y + 388.0f,
               PlateStyle(24, 24, 14), false, 0.0f);
    // Six stored pieces, then the costume.
    const CCharacterRecord* record = GetCharacterRecordOfFamily(static_cast<std::uint32_t>(character));
    for (std::uint32_t i = 0; i < kEquipmentLines; ++i) {
        char name[256] = "";
        if (record != nullptr) {
            if (i < 6) {
                const std::int32_t value = record->GetEntryValue(static_cast<std::int32_t>(i));
                // A stored entry n is named through the id kStoredPieceIdsPerBag + n, so with 999
                // ids a bag entry 5 becomes id 1004. An entry outside the bag's range leaves the
                // name empty.
                if (value >= 0 && value < kStoredPieceIdsPerBag) {
                    const ItemRef ref{kItemRefStoredPiece, kStoredPieceIdsPerBag + value};
                    FormatItemRefName(name, sizeof name, &ref);
                }
            } else {
                // The costume word is used as it stands, with neither the range test nor the
                // offset of the six pieces.
                const ItemRef ref{kItemRefCostume, record->GetWord56()};
                FormatItemRefName(name, sizeof name, &ref);
            }
        }
        LayoutText(equipmentGlyphs[i], kEquipmentGlyphs, name, x + 624.0f, y + 288.0f + 48.0f * static_cast<float>(i),
                   PlateStyle(32, 32, 14), false, FitLatin(384.0f));
    }
    const float barAt[2] = {x + 224.0f, y - 20.0f};
    nameBar.SetFrame(barAt, 624.0f, 57, 5, 1.0f);
    LayoutText(nameGlyphs, kNameGlyphs, GetFamilyName(character), x + 536.0f, y - 4.0f, PlateStyle(32, 32, 25, 4), false,
               0.0f);
    // The arrows swing 12 pixels outwards once a second.
    const float s = std::sin(kPanelPi * static_cast<float>(timer % 60) / 60.0f);
    SetCommonSpriteAt(arrows[0], kPanelArrowCell, 404.0f - 12.0f * s, 414.0f);
    SetCommonSpriteAt(arrows[1], kPanelArrowCell, 1456.0f + 12.0f * s, 414.0f);
    // The right arrow takes the left one's texture corners exchanged on both axes, which shows the
    // same cell turned half round. This has to follow the sprite set-up above, because it reads
    // the corners of arrows[0].
    arrows[1].uv[0] = arrows[0].uv[2];
    arrows[1].uv[2] = arrows[0].uv[0];
    arrows[1].uv[1] = arrows[0].uv[3];
    arrows[1].uv[3] = arrows[0].uv[1];
    QueueBlock(frame);
    QueueBlock(innerFrames);
    QueueBlock(dividers);
    QueueSprites(labelGlyphs, kLabelGlyphs);
    QueueSprites(valueGlyphs, kValueGlyphs);
    QueueSprites(nextLevelGlyphs, 7);
    QueueSprites(unitGlyphs, kUnitGlyphs);
    QueueBlock(equipmentGlyphs);
    // Page 0 or 1 picks text 2 or 3 of the family's name texts.
    const char* profile = GetNameText(NameKind::kFamily, character, static_cast<std::uint32_t>(page) + 2);
    LayoutPartyEditComment(portraitBlock, character, profile, {x + 86.0f, y + 20.0f});
    QueueBlock(nameBar);
    QueueSprites(nameGlyphs, kNameGlyphs);
    QueueSprites(arrows, 2);
}
