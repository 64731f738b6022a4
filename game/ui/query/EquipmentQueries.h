#pragma once
// Who may wear a piece, who wears it, and putting stored pieces on and taking them
// off: the six equipment slots of a character record (0 first weapon, 1 second weapon
// for category-0 weapons, 2 guard, 3..5 accessories) and the costume as slot 6.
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
void EquipItemRef(std::int32_t familyId, const ItemRef* stored, std::int32_t slot, bool playSound);
// Slots 2..5 only: weapons are never taken off here.
void UnequipSlot(std::int32_t familyId, std::int32_t slot);
void UnequipStoredPiece(std::int32_t familyId, const ItemRef* stored);
// The family id of the counted character wearing a stored piece, or -1.
std::int32_t FindEquippingCharacter(const ItemRef* ref);
// After a weapon piece left the character: a free piece of its default weapon for that
// slot goes on; without one nothing happens.
void ReequipDefaultWeapon(std::int32_t familyId, const ItemRef* weapon);
