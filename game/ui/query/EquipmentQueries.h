#pragma once
// Who may wear a piece, who wears it, and putting stored pieces on and taking them
// off: the six equipment slots of a character record (0 first weapon, 1 second weapon
// for category-0 weapons, 2 guard, 3..5 accessories) and the costume as slot 6. While
// the character stands in the scene its live unit type follows guards and accessories.
// The totals are those of the character as saved, and the previews what they would be
// with another piece.
#include <cstdint>

struct ItemRef;

bool IsItemRefEquippedBy(std::int32_t familyId, const ItemRef* ref);
bool CanEquipItemRef(std::int32_t familyId, const ItemRef* ref);
bool CanEquipWeapon(std::int32_t familyId, std::int32_t weaponId);
bool CanEquipGuard(std::int32_t familyId, std::int32_t guardId);
bool CanEquipAccessory(std::int32_t familyId, std::int32_t accessoryId);
bool CanWearCostume(std::int32_t familyId, std::int32_t costumeId);
void GetEquippedRef(ItemRef* out, std::int32_t familyId, std::int32_t slot);
// A second-slot weapon goes on only beside a category-1 weapon in the first slot.
// True when the piece went on; a refusal changes nothing.
bool EquipItemRef(std::int32_t familyId, const ItemRef* stored, std::int32_t slot, bool playSound);
// Slots 2..5 only: weapons are never taken off here.
void UnequipSlot(std::int32_t familyId, std::int32_t slot);
void UnequipStoredPiece(std::int32_t familyId, const ItemRef* stored);
// The family id of the counted character wearing a stored piece, or -1.
std::int32_t FindEquippingCharacter(const ItemRef* ref);
// After a weapon piece left the character: a free piece of its default weapon for that
// slot goes on; without one nothing happens.
void ReequipDefaultWeapon(std::int32_t familyId, const ItemRef* weapon);

// Level-based plus equipment values of a unit type built from the saved record; 0 for
// family ids outside 0..99 or without a record.
std::int32_t GetAttackTotal(std::int32_t familyId);
std::int32_t GetDefenceTotal(std::int32_t familyId);
// Both weapons' secondary attack values plus bonus type 6 in whole units.
std::int32_t GetSecondaryAttackTotal(std::int32_t familyId);
// The total, or for a weapon (guard) the character does not wear yet the total with it
// in the slot it would take.
std::int32_t PreviewAttackTotal(std::int32_t familyId, const ItemRef* ref);
std::int32_t PreviewDefenceTotal(std::int32_t familyId, const ItemRef* ref);
std::int32_t PreviewSecondaryAttackTotal(std::int32_t familyId, const ItemRef* ref);
std::int32_t AttackWithWeapon(std::int32_t familyId, std::int32_t weaponId);
std::int32_t SecondaryAttackWithWeapon(std::int32_t familyId, std::int32_t weaponId);
std::int32_t DefenceWithGuard(std::int32_t familyId, std::int32_t guardId);
