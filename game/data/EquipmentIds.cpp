/*
 * Fills the equipment view from a save record or from a family's defaults, and answers questions
 * about it by looking the ids up in the fixed tables. Ids are copied without a check, so their
 * validity is settled at lookup. An empty slot is -1; when a slot is empty, a table does not exist
 * or an id has no record, stats read as 0 and the weapon type as -1.
 */
#include "game/data/EquipmentIds.h"

#include "game/data/CharacterFixData.h"
#include "game/data/CharacterRecord.h"
#include "game/data/EquipmentFixData.h"

namespace {

const CWeaponFixData* EquipmentIdsWeapon(std::int32_t id) {
    const CAllWeaponFixData* t = CAllWeaponFixData::GetInstance();
    return t != nullptr && id >= 0 ? t->GetById(id) : nullptr;
}

// Keeps the range of StatFromField, which also makes the narrowing to 16 bits lossless.
std::uint16_t EquipmentIdsStat(std::int32_t v) { return static_cast<std::uint16_t>(v < 0 ? 0 : v > 9999 ? 9999 : v); }

} // namespace

void CEquipmentIds::Clear() {
    weapons[0] = weapons[1] = guard = -1;
    accessories[0] = accessories[1] = accessories[2] = -1;
    costume = -1;
}

void CEquipmentIds::FromRecord(const CCharacterRecord& record) {
    for (std::int32_t i = 0; i < 2; ++i) weapons[i] = static_cast<std::int16_t>(record.GetWeaponId(i));
    guard = static_cast<std::int16_t>(record.GetGuardId(0));
    for (std::int32_t i = 0; i < 3; ++i) accessories[i] = static_cast<std::int16_t>(record.GetAccessoryId(i));
    costume = record.costume;
}

void CEquipmentIds::FromFamily(const CFamilyData& family) {
    weapons[0] = static_cast<std::int16_t>(family.weaponIds[0]);
    weapons[1] = static_cast<std::int16_t>(family.weaponIds[1]);
    guard = static_cast<std::int16_t>(family.guardId);
    // No accessory is taken from the family, so slots left from an earlier fill are emptied.
    accessories[0] = accessories[1] = accessories[2] = -1;
    const CAllCostumeFixData* costumes = CAllCostumeFixData::GetInstance();
    costume = static_cast<std::int16_t>(costumes != nullptr ? costumes->GetDefaultCostume(family.id) : -1);
}

std::uint16_t CEquipmentIds::GetWeaponAttack() const {
    // Slot 0 alone counts; the second weapon adds nothing.
    const CWeaponFixData* w = EquipmentIdsWeapon(weapons[0]);
    return w != nullptr ? EquipmentIdsStat(w->attack) : 0;
}

std::uint16_t CEquipmentIds::GetGuardDefence() const {
    const CAllGuardFixData* t = CAllGuardFixData::GetInstance();
    const CGuardFixData* g = t != nullptr && guard >= 0 ? t->GetById(guard) : nullptr;
    return g != nullptr ? EquipmentIdsStat(g->defence) : 0;
}

std::int32_t CEquipmentIds::GetWeaponType() const {
    const CWeaponFixData* w = EquipmentIdsWeapon(weapons[0]);
    return w != nullptr ? w->weaponType : -1;
}

// Three equal ids match, such as 7, 7, 7. Three empty slots are equal too, but -1 fails the range
// test first.
bool CEquipmentIds::HasMatchingAccessories() const {
    for (std::int16_t a : accessories)
        if (a < 0 || a > 99) return false;
    return accessories[0] == accessories[1] && accessories[1] == accessories[2];
}
