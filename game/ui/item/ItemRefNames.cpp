/*
 * Produces the names, descriptions and bonus texts of item references. The Format functions write
 * into the caller's buffer, the Get functions return text pointers or values. A stored piece is
 * first resolved to its base reference, whose name goes into a 64-byte local and then through
 * AppendBonusCount. FormatBaseItemRefName and GetItemRefDescription do not resolve, so a stored
 * piece passed straight to them yields empty text. The two bonus queries share TableBonusType and
 * treat its negative answers differently.
 */
#include "game/data/BagItem.h"
#include "game/data/BonusValues.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameTextSet.h"
#include "game/data/IconNames.h"
#include "game/data/ItemFixData.h"
#include "game/data/NameText.h"
#include "game/data/TextLanguage.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/item/ItemRefTables.h"
#include "source/system/Formatter.h"

#include <cstring>

namespace {

constexpr std::uint32_t kBonusSuffixRow = 2872;
constexpr std::uint32_t kKoreanLanguage = 4;

// Null text is written as empty. The name is passed as an argument, not as the format, so a
// percent sign in it is not read as a directive.
std::uint32_t CopyItemText(char* buffer, std::uint32_t length, const char* text) {
    if (!buffer || length == 0) return 0;
    return FormatString(buffer, length, "%s", text ? text : "");
}

std::uint32_t WriteEmptyName(char* buffer, std::uint32_t length) { return CopyItemText(buffer, length, ""); }

// "name suffixN", or in Traditional Chinese "namesuffixN" with a full-width N.
std::uint32_t AppendBonusCount(char* buffer, std::uint32_t length, const char* name, std::int32_t count) {
    if (!buffer || length == 0) return 0;
    // This also takes the -1 that ResolveStoredEquipment answers for a piece it cannot find, so no
    // suffix is added then.
    if (count < 1) return CopyItemText(buffer, length, name);
    const char* suffix = GameTextSet().GetGameTextCell(kBonusSuffixRow, kNameColumn);
    // Found by elimination: whatever is neither Latin-script nor Korean takes the form without a
    // space.
    const bool traditionalChinese = !IsLatinScriptLanguage() && GetLoadTextLanguage() != kKoreanLanguage;
    if (traditionalChinese) return FormatString(buffer, length, "%s%s%w", name, suffix, static_cast<std::uint32_t>(count));
    return FormatString(buffer, length, "%s %s%d", name, suffix, count);
}

// Kinds without a case of their own, such as medals and stored pieces, come out as costume, so
// callers must filter first. Both callers do so in their own switch.
NameKind NameKindOf(std::uint32_t kind) {
    switch (kind) {
    case kItemRefWeapon: return NameKind::kWeapon;
    case kItemRefGuard: return NameKind::kGuard;
    case kItemRefAccessory: return NameKind::kAccessory;
    case kItemRefItem: return NameKind::kItem;
    case kItemRefRecoverStone: return NameKind::kRecoverStone;
    case kItemRefRecipe: return NameKind::kRecipe;
    default: return NameKind::kCostume;
    }
}

// The bonus type a thing carries by its table; -1 none, -2 no record of a bonus kind.
std::int32_t TableBonusType(const ItemRef& base, std::int32_t* value) {
    *value = 0;
    // A recipe has the bonus of the accessory it makes, which takes two lookups; a failure of
    // either gives -2.
    if (base.kind == kItemRefRecipe) {
        const CHermeticRecipeFixData* recipe = FindHermeticRecipe(base.id);
        if (!recipe) return -2;
        const CAccessoryFixData* product = FindAccessoryRecord(recipe->productAccessoryId);
        if (!product) return -2;
        *value = product->bonusAmount;
        return product->bonusType;
    }
    if (base.kind == kItemRefWeapon) {
        const CWeaponFixData* weapon = FindWeaponRecord(base.id);
        if (!weapon) return -2;
        *value = weapon->bonusAmount;
        return weapon->bonusType;
    }
    if (base.kind == kItemRefAccessory) {
        const CAccessoryFixData* accessory = FindAccessoryRecord(base.id);
        if (!accessory) return -2;
        *value = accessory->bonusAmount;
        return accessory->bonusType;
    }
    // Guards, plain items and the remaining kinds end here, the same answer as a missing record.
    return -2;
}

} // namespace

std::uint32_t FormatBaseItemRefName(char* buffer, std::uint32_t length, const ItemRef* ref) {
    if (!buffer || length == 0) return 0;
    if (!ref) return WriteEmptyName(buffer, length);
    // Leaves before the id checks below, so GetNameText receives the id as it is, negative ones
    // included.
    if (ref->kind == kItemRefRecoverStone)
        return CopyItemText(buffer, length, GetNameText(NameKind::kRecoverStone, ref->id, kNameColumn));
    if (ref->id < 0) return WriteEmptyName(buffer, length);
    switch (ref->kind) {
    case kItemRefWeapon:
        // The limits are exclusive: weapon 199 is still formatted, 200 gets the empty name.
        if (ref->id >= 200) break;
        return FormatWeaponName(buffer, length, ref->id, GetWeaponMarkKind(ref->id));
    case kItemRefGuard:
        if (ref->id >= 50) break;
        // The guard formatter takes the mark as yes or no, while the weapon formatter above takes
        // the mark kind itself.
        return FormatGuardName(buffer, length, ref->id, GetGuardMarkKind(ref->id) != 0);
    case kItemRefAccessory:
        if (ref->id >= 100) break;
        return FormatAccessoryName(buffer, length, ref->id);
    case kItemRefItem:
        if (ref->id >= 150) break;
        return FormatItemName(buffer, length, ref->id);
    case kItemRefRecipe:
        if (ref->id >= 200) break;
        return FormatRecipeName(buffer, length, ref->id);
    case kItemRefMedals:
        if (ref->id != 0) break;
        return FormatIconText2828(buffer, length);
    case kItemRefCostume:
        if (ref->id >= 50) break;
        // M is not a hexadecimal digit, so the escape ends after 1B and MH stay ordinary letters.
        return FormatString(buffer, length, "%s%s", "\x1BMH", GetNameText(NameKind::kCostume, ref->id, kNameColumn));
    default: break;
    }
    return WriteEmptyName(buffer, length);
}

std::uint32_t FormatItemRefName(char* buffer, std::uint32_t length, const ItemRef* ref) {
    if (!ref || ref->kind != kItemRefStoredPiece) return FormatBaseItemRefName(buffer, length, ref);
    // Starts as none, so a piece that does not resolve gets an empty name.
    ItemRef base{kItemRefNone, -1};
    const std::int32_t count = ResolveStoredEquipment(&base, ref);
    char name[64];
    FormatBaseItemRefName(name, sizeof name, &base);
    return AppendBonusCount(buffer, length, name, count);
}

// Same result as for a stored piece, but from an item record at hand, without going through the
// bag. Validity is checked before the record is converted.
std::uint32_t FormatBagItemName(char* buffer, std::uint32_t length, const CBagItem* item) {
    if (!item || !item->IsValid()) return WriteEmptyName(buffer, length);
    ItemRef base{kItemRefNone, -1};
    ItemRefFromBagItem(&base, item);
    char name[64];
    FormatBaseItemRefName(name, sizeof name, &base);
    return AppendBonusCount(buffer, length, name, static_cast<std::int32_t>(item->CountBonuses()));
}

// For an accessory and count that need not exist in the bag; a count below 1 gives the plain name.
std::uint32_t FormatAccessoryNameWithBonusCount(char* buffer, std::uint32_t length, std::int32_t accessoryId,
                                                std::int32_t bonusCount) {
    const ItemRef base{kItemRefAccessory, accessoryId};
    char name[64];
    FormatBaseItemRefName(name, sizeof name, &base);
    return AppendBonusCount(buffer, length, name, bonusCount);
}

// Returns the table text directly, from the column LanguageNameColumn picks instead of the fixed
// kNameColumn. Recover stones, medals and costumes have no case here and give empty text.
const char* GetItemRefNameText(const ItemRef* ref) {
    const ItemRef base = ResolveItemRef(ref);
    switch (base.kind) {
    case kItemRefWeapon:
    case kItemRefGuard:
    case kItemRefAccessory:
    case kItemRefItem:
    case kItemRefRecipe: return GetNameText(NameKindOf(base.kind), base.id, LanguageNameColumn());
    default: return "";
    }
}

const char* GetItemRefDescription(const ItemRef* ref) {
    if (!ref || ref->id < 0) return "";
    switch (ref->kind) {
    case kItemRefRecoverStone:
        // Recover stones have descriptions for ids 0 to 9 only. The upper limit of the other kinds
        // is not checked here.
        if (ref->id > 9) return "";
        [[fallthrough]];
    case kItemRefWeapon:
    case kItemRefGuard:
    case kItemRefAccessory:
    case kItemRefItem:
    case kItemRefRecipe:
    case kItemRefCostume: return GetNameText(NameKindOf(ref->kind), ref->id, kDescriptionColumn);
    default: return "";
    }
}

const char* GetItemRefDescriptionResolved(const ItemRef* ref) {
    const ItemRef base = ResolveItemRef(ref);
    return GetItemRefDescription(&base);
}

const char* GetItemRefBonusName(const ItemRef* ref) {
    const ItemRef base = ResolveItemRef(ref);
    if (base.id < 0) return "";
    std::int32_t value = 0;
    const std::int32_t type = TableBonusType(base, &value);
    // Both negative answers, no bonus and no record, end as empty text.
    return type >= 0 ? GetBonusName(type) : "";
}

// Answers 0 without touching the outputs when the reference does not resolve or has no bonus
// record.
std::int32_t GetItemRefBonus(const ItemRef* ref, std::int32_t* value, bool* whole) {
    const ItemRef base = ResolveItemRef(ref);
    if (base.id < 0) return 0;
    std::int32_t amount = 0;
    const std::int32_t type = TableBonusType(base, &amount);
    if (type == -2) return 0;
    if (value) *value = amount;
    // A record of type -1 still answers 1 and sets value but leaves whole as it was, so the caller
    // should initialise it.
    if (whole && type != -1) *whole = IsBonusTypeWhole(static_cast<std::uint32_t>(type));
    return 1;
}
