/*
 * Answers equipment questions from the saved character records and changes what those records
 * hold. A stored reference has two sides: ResolveItemRef gives the piece whose table data decides
 * class checks and statistics, while its position in the equipment bag is what a record's slot
 * stores. EquipItemRef and UnequipSlot write the record first and then bring a live unit type into
 * line if the scene has one. Totals and previews instead build a temporary unit type from the
 * save, so asking for them changes neither the record nor the scene.
 */
#include "game/ui/query/EquipmentQueries.h"

#include "game/battle/UnitTypes.h"
#include "game/data/BagSaveData.h"
#include "game/data/CharacterFixData.h"
#include "game/data/CharacterIndex.h"
#include "game/data/CharacterRecord.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataAccessors.h"
#include "game/data/UnitType.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/item/ItemRefTables.h"

namespace {

constexpr std::uint32_t kEquipSound = 27;
constexpr std::uint32_t kEquipSoundPriority = 60;
// Read as unsigned this lies far above 998, so the "entry < 999" and "entry >= 999" tests below
// see an empty slot without a separate case.
constexpr std::uint32_t kEmptySlot = 0xFFFFFFFFu;

// The sign is tested before the cast, because -1 would otherwise turn into a huge unsigned id.
CCharacterRecord* FindEquipRecord(std::int32_t familyId) {
    return familyId >= 0 ? GetCharacterRecordOfFamily(static_cast<std::uint32_t>(familyId)) : nullptr;
}

const CFamilyData* FindEquipFamily(std::int32_t familyId) {
    const CAllFamilyData* table = CAllFamilyData::GetInstance();
    return table && familyId >= 0 && familyId < 100 ? table->GetById(familyId) : nullptr;
}

// The family's class (its skill-tree row); -1 without a record.
std::int32_t FamilyClassOf(std::int32_t familyId) {
    const CFamilyData* family = FindEquipFamily(familyId);
    return family ? family->jobRow : -1;
}

// The 24-bit class masks weapons and guards store in three bytes, low byte first.
std::uint32_t ClassMask(const std::uint8_t (&bytes)[3]) {
    return bytes[0] | (static_cast<std::uint32_t>(bytes[1]) << 8) | (static_cast<std::uint32_t>(bytes[2]) << 16);
}

// The range test must come before the shift: the mask has 24 class bits, and a negative shift
// count is undefined. It also turns the -1 of a family without a record into a refusal.
bool ClassMayWear(std::int32_t cls, std::uint32_t mask) {
    return cls >= 0 && cls < 24 && ((mask >> cls) & 1u) != 0;
}

// The equipment-bag entry of a kind-5 reference of bag 1, or -1.
std::int32_t StoredEntryIndex(const ItemRef* ref) {
    if (!ref || ref->kind != kItemRefStoredPiece || ref->id < 0) return -1;
    return ref->id / kStoredPieceIdsPerBag == 1 ? ref->id - kStoredPieceIdsPerBag : -1;
}

// The character's family unit type in the scene, when it keeps an equipment record.
CUnitTypeFamily* FindLiveUnitType(std::int32_t familyId) {
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    auto* live = types ? dynamic_cast<CUnitTypeFamily*>(types->FindFamilyType(familyId)) : nullptr;
    return live && live->GetEquipment() ? live : nullptr;
}

// The live unit type takes a guard or accessory put into a slot (entry -1: the piece
// went into a slot of another kind, and only the bonuses are summed again).
void FollowOnLiveUnitType(std::int32_t familyId, const ItemRef& base, std::int32_t slot) {
    // Weapons and costumes match neither branch below, so for them the live type stays as it is
    // and just the saved record changes.
    CUnitTypeFamily* live = FindLiveUnitType(familyId);
    if (!live) return;
    if (base.kind == kItemRefGuard && base.id >= 0 && base.id < 50) {
        if (slot == 2) live->Equipment().SetGuard(0, static_cast<std::int16_t>(base.id));
        live->RebuildBonuses(slot == 2 ? 0 : -1, base.id);
    } else if (base.kind == kItemRefAccessory && base.id >= 0 && base.id <= 99) {
        // Record slots 3..5 are accessory positions 0..2 on the live type: slot 4 sets position 1.
        const bool accessorySlot = slot >= 3 && slot <= 5;
        if (accessorySlot) live->Equipment().SetAccessory(slot - 3, static_cast<std::int16_t>(base.id));
        live->RebuildBonuses(accessorySlot ? slot - 3 : -1, base.id);
    }
}

// An id without a table record counts as 0, which lets Swapped subtract the value of an empty slot
// without a special case.
std::int32_t WeaponAttack(std::int32_t weaponId) {
    const CWeaponFixData* w = FindWeaponRecord(weaponId);
    return w ? w->GetAttack() : 0;
}

std::int32_t WeaponSecondaryAttack(std::int32_t weaponId) {
    const CWeaponFixData* w = FindWeaponRecord(weaponId);
    return w ? StatFromField(w->strength2) : 0;
}

std::int32_t GuardDefence(std::int32_t guardId) {
    const CGuardFixData* g = FindGuardRecord(guardId);
    return g ? g->GetDefence() : 0;
}

// The weapon entry a candidate would take: the second for category 0, else the first
// (also for a weapon the table does not hold).
std::int32_t CandidateWeaponEntry(std::int32_t weaponId) { return GetWeaponMarkKind(weaponId) == 0 ? 1 : 0; }

// The saved character's total with the piece now in the candidate's entry (the guard,
// or the weapon entry the candidate would take) swapped for the candidate.
template <class Total, class Value>
std::int32_t Swapped(std::int32_t familyId, std::int32_t candidate, bool guard, Total total, Value value) {
    CUnitTypeFamily type;
    if (familyId < 0 || familyId > 99 || !type.InitFromSavedRecord(static_cast<std::uint32_t>(familyId))) return 0;
    const CEquipmentIds& worn = *type.GetEquipment();
    // The candidate's category decides which worn weapon is taken out, so a second-slot weapon is
    // never compared with the one in the first slot.
    const std::int32_t now = guard ? worn.GetGuard(0) : worn.GetWeapon(CandidateWeaponEntry(candidate));
    return total(type) - value(now) + value(candidate);
}

std::int32_t AttackOf(const CUnitTypeFamily& type) { return type.GetStatA() + type.GetAttack(); }
std::int32_t DefenceOf(const CUnitTypeFamily& type) { return type.GetStatB() + type.GetDefense(); }
std::int32_t SecondaryAttackOf(const CUnitTypeFamily& type) {
    std::int32_t sum = 0;
    // An empty weapon entry adds nothing, so a character with one weapon needs no separate path.
    for (std::int32_t i = 0; i < 2; ++i) sum += WeaponSecondaryAttack(type.GetEquipment()->GetWeapon(i));
    return sum + type.GetBonusValues(0)->GetInt(6);
}

// The unit type lives just for this call and is filled from the save, so the result does not
// depend on the character standing in the scene.
template <class Total>
std::int32_t SavedTotal(std::int32_t familyId, Total total) {
    CUnitTypeFamily type;
    if (familyId < 0 || familyId > 99 || !type.InitFromSavedRecord(static_cast<std::uint32_t>(familyId))) return 0;
    return total(type);
}

// A weapon (or stored weapon) the character does not wear yet: its id, else -1.
std::int32_t UnwornCandidate(std::int32_t familyId, const ItemRef* ref, std::uint32_t kind) {
    const ItemRef base = ResolveItemRef(ref);
    return base.kind == kind && !IsItemRefEquippedBy(familyId, ref) ? base.id : -1;
}

} // namespace

// A stored piece is identified by its bag entry, so two copies of one item stay distinct. The
// other kinds compare table ids and match whichever copy is worn.
bool IsItemRefEquippedBy(std::int32_t familyId, const ItemRef* ref) {
    const CCharacterRecord* record = FindEquipRecord(familyId);
    if (!record || !ref) return false;
    switch (ref->kind) {
    case kItemRefStoredPiece: {
        const std::int32_t entry = StoredEntryIndex(ref);
        // Without this test a reference to no entry could match a slot that is itself empty.
        if (entry < 0) return false;
        for (std::int32_t slot = 0; slot < CCharacterRecord::kEquipmentEntries; ++slot)
            if (record->GetEntryValue(slot) == entry) return true;
        return false;
    }
    case kItemRefWeapon:
        // Both weapon slots are searched; the range test keeps an invalid id from matching what an
        // empty slot reports.
        return ref->id >= 0 && ref->id < 200 && (record->GetWeaponId(0) == ref->id || record->GetWeaponId(1) == ref->id);
    case kItemRefGuard: return ref->id >= 0 && ref->id < 50 && record->GetGuardId(0) == ref->id;
    case kItemRefAccessory:
        if (ref->id < 0 || ref->id >= 100) return false;
        for (std::int32_t i = 0; i < 3; ++i)
            if (record->GetAccessoryId(i) == ref->id) return true;
        return false;
    case kItemRefCostume: return ref->id >= 0 && ref->id < 50 && record->costume == ref->id;
    default: return false;
    }
}

// A stored reference is judged by the piece it resolves to; a reference that resolves to none of
// these four kinds is refused.
bool CanEquipItemRef(std::int32_t familyId, const ItemRef* ref) {
    const ItemRef base = ResolveItemRef(ref);
    switch (base.kind) {
    case kItemRefWeapon: return CanEquipWeapon(familyId, base.id);
    case kItemRefGuard: return CanEquipGuard(familyId, base.id);
    case kItemRefAccessory: return CanEquipAccessory(familyId, base.id);
    case kItemRefCostume: return CanWearCostume(familyId, base.id);
    default: return false;
    }
}

// A family without a record has class -1, which passes the upper bound here and is refused by
// ClassMayWear.
bool CanEquipWeapon(std::int32_t familyId, std::int32_t weaponId) {
    const std::int32_t cls = FamilyClassOf(familyId);
    const CWeaponFixData* weapon = FindWeaponRecord(weaponId);
    return cls < 30 && weapon && ClassMayWear(cls, ClassMask(weapon->bytes36to38));
}

bool CanEquipGuard(std::int32_t familyId, std::int32_t guardId) {
    const CFamilyData* family = FindEquipFamily(familyId);
    const CGuardFixData* guard = FindGuardRecord(guardId);
    if (!family || !guard || family->jobRow >= 30 || !ClassMayWear(family->jobRow, ClassMask(guard->bytes18to20)))
        return false;
    // The restriction byte names the one sex that may wear it (0 or 1); others: both.
    const std::int32_t sex = family->motionDefSelector;
    // With a restriction byte of 1, selector 0 is refused and selector 1 accepted; with a byte of
    // 2 both pass. A family whose selector is neither 0 nor 1 is not restricted.
    if (sex == 0) return guard->byte17 != 1;
    if (sex == 1) return guard->byte17 != 0;
    return true;
}

// Accessories carry no class or sex test here: a valid family id and an existing table record are
// enough.
bool CanEquipAccessory(std::int32_t familyId, std::int32_t accessoryId) {
    return familyId >= 0 && familyId <= 99 && FindAccessoryRecord(accessoryId) != nullptr;
}

// A costume belongs to a single family, so its own family id is compared instead of a class mask.
bool CanWearCostume(std::int32_t familyId, std::int32_t costumeId) {
    const CAllCostumeFixData* table = CAllCostumeFixData::GetInstance();
    const CCostumeFixData* costume = table && costumeId >= 0 && costumeId < 50 ? table->GetById(costumeId) : nullptr;
    return costume && costume->id <= 49 && costume->familyId == familyId;
}

// The output is set to "none" before the checks, so a missing record or a slot outside 0..6 leaves
// a defined answer.
void GetEquippedRef(ItemRef* out, std::int32_t familyId, std::int32_t slot) {
    if (!out) return;
    *out = ItemRef{kItemRefNone, -1};
    const CCharacterRecord* record = FindEquipRecord(familyId);
    if (!record || slot < 0 || slot > 6) return;
    // The costume has its own field in the record and is reported by its table id, not as a stored
    // piece.
    if (slot == 6) {
        *out = ItemRef{kItemRefCostume, record->costume};
        return;
    }
    // The unsigned cast lets one comparison reject negative and too large values alike. Entry 5
    // becomes id 1004; an empty slot keeps the stored-piece kind with id -1, a form
    // UnequipStoredPiece also understands.
    const std::uint32_t entry = static_cast<std::uint32_t>(record->GetEntryValue(slot));
    *out = ItemRef{kItemRefStoredPiece, entry < 999 ? static_cast<std::int32_t>(999 + entry) : -1};
}

// All refusals come before the first write, so a false result leaves the record, the live unit
// type and the sound untouched.
bool EquipItemRef(std::int32_t familyId, const ItemRef* stored, std::int32_t slot, bool playSound) {
    CCharacterRecord* record = FindEquipRecord(familyId);
    if (!record || !stored || stored->kind != kItemRefStoredPiece || !CanEquipItemRef(familyId, stored)) return false;
    const ItemRef base = ResolveItemRef(stored);
    // The first slot is read from the record as it stands, so a pair has to be put on in order:
    // the category-1 weapon first, then the category-0 one.
    if (base.kind == kItemRefWeapon && GetWeaponMarkKind(base.id) == 0 &&
        GetWeaponMarkKind(record->GetWeaponId(0)) != 1)
        return false;
    // The record stores the position inside the bag, so the bag part of the id is dropped: with
    // 999 ids per bag, 1004 becomes 5.
    const std::int32_t entry = stored->id >= 0 ? stored->id % kStoredPieceIdsPerBag : -1;
    record->EquipSlot(slot, entry >= 0 ? static_cast<std::uint32_t>(entry) : kEmptySlot);
    FollowOnLiveUnitType(familyId, base, slot);
    if (playSound) PlaySE(kEquipSound, kEquipSoundPriority, nullptr, 1.0f, 0.0f, 0, 1.0f);
    return true;
}

// Slots 0, 1 and 6 are ignored, so neither a weapon nor the costume can be removed this way. The
// record is emptied even when no live unit type exists.
void UnequipSlot(std::int32_t familyId, std::int32_t slot) {
    CCharacterRecord* record = FindEquipRecord(familyId);
    if (!record || slot < 2 || slot > 5) return;
    record->EquipSlot(slot, kEmptySlot);
    CUnitTypeFamily* live = FindLiveUnitType(familyId);
    if (!live) return;
    if (slot == 2) live->Equipment().SetGuard(0, -1);
    else live->Equipment().SetAccessory(slot - 3, -1);
    // The bonuses are rebuilt after the live slot is cleared; in the other order the removed piece
    // would still be in place during the rebuild.
    live->RebuildBonuses(slot == 2 ? 0 : slot - 3, -1);
}

// The first matching slot ends the search. A match in slot 0 or 1 changes nothing, because
// UnequipSlot refuses weapon slots; a negative id matches the first empty slot.
void UnequipStoredPiece(std::int32_t familyId, const ItemRef* stored) {
    CCharacterRecord* record = FindEquipRecord(familyId);
    if (!record || !stored || stored->kind != kItemRefStoredPiece) return;
    for (std::int32_t slot = 0; slot < CCharacterRecord::kEquipmentEntries; ++slot) {
        const std::uint32_t entry = static_cast<std::uint32_t>(record->GetEntryValue(slot));
        const bool match = stored->id >= 0 ? entry == static_cast<std::uint32_t>(stored->id % kStoredPieceIdsPerBag) : entry >= 999;
        if (match) {
            UnequipSlot(familyId, slot);
            return;
        }
    }
}

// Characters are tried in index order 0..15 and those not present are skipped, so a piece recorded
// on an absent character counts as free.
std::int32_t FindEquippingCharacter(const ItemRef* ref) {
    const CGameSaveData* data = GetCurrentGameData();
    if (!data || !ref || ref->kind != kItemRefStoredPiece) return -1;
    for (std::uint32_t index = 0; index < 16; ++index) {
        if (!data->IsCharacterPresent(index)) continue;
        const std::int32_t familyId = CharacterIndexToFamilyId(index);
        if (familyId >= 0 && familyId < 100 && IsItemRefEquippedBy(familyId, ref)) return familyId;
    }
    return -1;
}

// Takes the plain weapon reference, not the stored one, because its category alone decides which
// slot and which of the family's two default weapons are meant.
void ReequipDefaultWeapon(std::int32_t familyId, const ItemRef* weapon) {
    const CFamilyData* family = FindEquipFamily(familyId);
    CCharacterRecord* record = FindEquipRecord(familyId);
    const CBagSaveData* bag = GetSaveBag(CBagSaveData::kEquipment);
    if (!family || !record || !bag || !weapon || weapon->kind != kItemRefWeapon) return;
    const bool second = GetWeaponMarkKind(weapon->id) == 0;
    const std::int32_t slot = second ? 1 : 0;
    const std::int32_t defaultId = family->weaponIds[second ? 1 : 0];
    if (FindWeaponRecord(defaultId)) {
        for (std::int32_t i = 0; i < 999; ++i) {
            const CBagEntry* entry = bag->GetEntry(i);
            if (!entry || !entry->item.Is(CBagItem::kWeapon, defaultId)) continue;
            const ItemRef candidate{kItemRefStoredPiece, 999 + i};
            // A copy somebody wears is passed over, this character's own included, so one bag
            // entry does not end up on two characters.
            if (FindEquippingCharacter(&candidate) >= 0) continue;
            // The search ends at the first free copy whether or not EquipItemRef accepts it, and
            // no sound is played.
            EquipItemRef(familyId, &candidate, slot, false);
            return;
        }
    }
}

std::int32_t GetAttackTotal(std::int32_t familyId) { return SavedTotal(familyId, AttackOf); }
std::int32_t GetDefenceTotal(std::int32_t familyId) { return SavedTotal(familyId, DefenceOf); }
std::int32_t GetSecondaryAttackTotal(std::int32_t familyId) { return SavedTotal(familyId, SecondaryAttackOf); }

std::int32_t AttackWithWeapon(std::int32_t familyId, std::int32_t weaponId) {
    return Swapped(familyId, weaponId, false, AttackOf, WeaponAttack);
}

std::int32_t SecondaryAttackWithWeapon(std::int32_t familyId, std::int32_t weaponId) {
    return Swapped(familyId, weaponId, false, SecondaryAttackOf, WeaponSecondaryAttack);
}

std::int32_t DefenceWithGuard(std::int32_t familyId, std::int32_t guardId) {
    return Swapped(familyId, guardId, true, DefenceOf, GuardDefence);
}

// A reference of another kind, or to a weapon already worn, yields the unchanged total, so a menu
// can pass whatever its cursor is on.
std::int32_t PreviewAttackTotal(std::int32_t familyId, const ItemRef* ref) {
    const std::int32_t weapon = UnwornCandidate(familyId, ref, kItemRefWeapon);
    return weapon >= 0 ? AttackWithWeapon(familyId, weapon) : GetAttackTotal(familyId);
}

std::int32_t PreviewDefenceTotal(std::int32_t familyId, const ItemRef* ref) {
    const std::int32_t guard = UnwornCandidate(familyId, ref, kItemRefGuard);
    return guard >= 0 ? DefenceWithGuard(familyId, guard) : GetDefenceTotal(familyId);
}

std::int32_t PreviewSecondaryAttackTotal(std::int32_t familyId, const ItemRef* ref) {
    const std::int32_t weapon = UnwornCandidate(familyId, ref, kItemRefWeapon);
    return weapon >= 0 ? SecondaryAttackWithWeapon(familyId, weapon) : GetSecondaryAttackTotal(familyId);
}
