/*
 * Keeps, for each collision object, the unit slot that owns it and a set of 320 unit slots held as
 * bits in ten words. An owner counts only while the object's bit in m_ownerBits is set, so owner
 * slot 0 differs from no owner. Out-of-range objects and slots are ignored or answered with false.
 */
#include "game/action/core/ActionServices.h"

#include <cstring>

void CVeskCollideDamageManager::RegisterObjectOwner(std::uint32_t object, std::uint16_t unitSlot) {
    if (object >= kObjectCount) return;
    m_ownerBits[object >> 5] |= 1u << (object & 31);
    m_objectOwners[object] = unitSlot;
}

bool CVeskCollideDamageManager::GetObjectOwner(std::uint32_t object, std::uint16_t* unitSlot) const {
    // On false the caller's unitSlot is left as it was.
    if (object >= kObjectCount || ((m_ownerBits[object >> 5] >> (object & 31)) & 1u) == 0) return false;
    *unitSlot = m_objectOwners[object];
    return true;
}

void CVeskCollideDamageManager::AddToObjectUnitSet(std::uint32_t object, std::int32_t unitSlot) {
    if (object >= kObjectCount || unitSlot < 0 || unitSlot >= 320) return;
    // Slot 70 is bit 6 of word 2.
    m_objectUnitSets[object][unitSlot >> 5] |= 1u << (unitSlot & 31);
}

void CVeskCollideDamageManager::AddBitsToObjectUnitSet(std::uint32_t object, const std::uint32_t* bits) {
    if (object >= kObjectCount) return;
    // Merges into the set; bits must hold ten words.
    for (std::uint32_t i = 0; i < 10; ++i) m_objectUnitSets[object][i] |= bits[i];
}

bool CVeskCollideDamageManager::IsInObjectUnitSet(std::uint32_t object, std::int32_t unitSlot) const {
    if (object >= kObjectCount || unitSlot < 0 || unitSlot >= 320) return false;
    return ((m_objectUnitSets[object][unitSlot >> 5] >> (unitSlot & 31)) & 1u) != 0;
}

void CVeskCollideDamageManager::ClearObjectSets(std::uint32_t object) {
    if (object >= kObjectCount) return;
    m_ownerBits[object >> 5] &= ~(1u << (object & 31));
    m_objectOwners[object] = 0;
    std::memset(m_objectUnitSets[object], 0, sizeof m_objectUnitSets[object]);
}
