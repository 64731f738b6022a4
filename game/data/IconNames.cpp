/*
 * Builds display names for lists and the full-width form of numbers. Each name function picks an
 * icon code and looks up a text, and FormatIconName writes both in one call, so the caller's
 * capacity covers icon and name together. The number functions use no icon and check the buffer
 * themselves.
 */
#include "game/data/IconNames.h"

#include "game/data/GameTextSet.h"
#include "game/data/ItemFixData.h"
#include "game/data/NameText.h"
#include "source/system/Formatter.h"

namespace {

// The escape for an icon code; "" for none.
struct IconEscape {
    // Zero-filled, so text[3] ends the three escape bytes, and for code 0 "%s" prints nothing.
    char text[4] = {};
    explicit IconEscape(char code) {
        if (code == 0) return;
        text[0] = 0x1B;
        text[1] = 'M';
        text[2] = code;
    }
};

std::uint32_t FormatIconName(char* buffer, std::uint32_t capacity, char code, const char* name) {
    if (buffer == nullptr || capacity == 0) return 0;
    const IconEscape icon(code);
    return FormatString(buffer, capacity, "%s%s", icon.text, name);
}

const char* GameTextRow(std::uint32_t row) { return GameTextSet().GetGameTextCell(row, kNameColumn); }

} // namespace

std::uint32_t FormatWeaponName(char* buffer, std::uint32_t capacity, std::int32_t weaponId, std::int32_t iconKind) {
    // Kind 0 gives 'C' and 13 gives '3'. The entry at 12 is the number 0, not the character '0'
    // found at index 1, so that kind gets a bare name.
    static constexpr char kWeaponIcons[14] = {'C', '0', '1', '5', '4', '9', '8', '2', 'B', '7', '6', 'A', 0, '3'};
    const char code = iconKind >= 0 && iconKind < 14 ? kWeaponIcons[iconKind] : 0;
    return FormatIconName(buffer, capacity, code, GetNameText(NameKind::kWeapon, weaponId, kNameColumn));
}

std::uint32_t FormatGuardName(char* buffer, std::uint32_t capacity, std::int32_t guardId, bool noIcon) {
    return FormatIconName(buffer, capacity, noIcon ? 0 : 'S', GetNameText(NameKind::kGuard, guardId, kNameColumn));
}

std::uint32_t FormatAccessoryName(char* buffer, std::uint32_t capacity, std::int32_t accessoryId) {
    return FormatIconName(buffer, capacity, 'F', GetNameText(NameKind::kAccessory, accessoryId, kNameColumn));
}

std::uint32_t FormatCostumeName(char* buffer, std::uint32_t capacity, std::int32_t costumeId) {
    return FormatIconName(buffer, capacity, 'E', GetNameText(NameKind::kCostume, costumeId, kNameColumn));
}

std::uint32_t FormatItemName(char* buffer, std::uint32_t capacity, std::int32_t itemId) {
    const CAllItemFixData* items = CAllItemFixData::GetInstance();
    const CItemFixData* record = items != nullptr && itemId >= 0 && itemId < 150 ? items->GetById(itemId) : nullptr;
    // Bag 0 gives 'K' and 1 gives 'L'; any other value, such as the 255 of a reset record, gives
    // 'J'.
    const char code = record == nullptr ? 'J' : record->bag == 0 ? 'K' : record->bag == 1 ? 'L' : 'J';
    return FormatIconName(buffer, capacity, code, GetNameText(NameKind::kItem, itemId, kNameColumn));
}

std::uint32_t FormatRecipeName(char* buffer, std::uint32_t capacity, std::int32_t recipeId) {
    return FormatIconName(buffer, capacity, 'T', GetNameText(NameKind::kRecipe, recipeId, kNameColumn));
}

std::uint32_t FormatIconText2884(char* buffer, std::uint32_t capacity) {
    return FormatIconName(buffer, capacity, 'M', GameTextRow(2884));
}

std::uint32_t FormatIconText2828(char* buffer, std::uint32_t capacity) {
    return FormatIconName(buffer, capacity, 'N', GameTextRow(2828));
}

std::uint32_t FormatWideNumber(char* buffer, std::uint32_t capacity, std::uint32_t value) {
    if (buffer == nullptr || capacity == 0) return 0;
    return FormatString(buffer, capacity, "%w", value);
}

std::uint32_t FormatPaddedWideNumber(char* buffer, std::uint32_t capacity, std::uint32_t value, std::int32_t width,
                                     bool zeroPad) {
    if (buffer == nullptr || capacity == 0) return 0;
    // Holds the longest case exactly: "%#0", eleven characters for a width like -2147483648, "w"
    // and the terminator.
    char format[16];
    // The percent sign is passed as an argument so that this call copies it instead of parsing it.
    // Width 5 with zeroPad gives "%#05w".
    FormatString(format, sizeof format, "%s%s%d%s", "%", zeroPad ? "#0" : "#", width, "w");
    return FormatString(buffer, capacity, format, value);
}
