#pragma once
// What an owner's action module keeps of the attack objects it made and of the actors
// it holds: the objects in creation order, the active category slots (record indices
// into its parameter table), the node keys its objects answer to, and the counters and
// values the object and human pairs hand over.
#include <cstdint>

class CVeskModuleActionBase;

struct SVeskObjectBook {
    static constexpr std::uint32_t kObjectCount = 12;
    static constexpr std::uint32_t kSlotCount = 16;
    static constexpr std::uint32_t kNodeKeyCount = 16;
    static constexpr std::uint16_t kEmptySlot = 0xFFFF;

    // Actor ids; a negative id ends the list.
    std::int16_t objects[kObjectCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::uint16_t categorySlots[kSlotCount] = {kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot,
                                               kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot,
                                               kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot};
    std::int16_t nodeKeys[kNodeKeyCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // An object's own key, which its owner's node keys name.
    std::int16_t nodeKeyValue = -1;
    std::uint32_t storedRecordIndex = 0;
    float floatParameter = 0.0f;
    // 1 and 2 pick a side for an object placed on its owner.
    std::int8_t sideStep = 0;
    // The humans the actor holds; a release never takes it below 0.
    std::uint32_t holdCount = 0;
};

// The category of an object's own record (byte 122); -1 without a record.
std::int32_t ObjectCategoryOf(const CVeskModuleActionBase* object);
// Takes the oldest listed object whose record has the category out of the list (later
// entries move up); its id, or -1.
std::int32_t TakeOldestObjectOfCategory(CVeskModuleActionBase& owner, std::int32_t category);
bool RemoveObjectId(CVeskModuleActionBase& owner, std::int32_t id);
// False when all entries are taken.
bool AddObjectId(CVeskModuleActionBase& owner, std::int32_t id);
std::uint32_t CountObjectsOfCategory(const CVeskModuleActionBase& owner, std::int32_t category);
// An active slot holds a record of the category (byte 123) in the owner's table.
bool HasCategorySlot(const CVeskModuleActionBase& owner, std::int32_t category);
// The record index of the first such slot; 0xFFFFFFFF without one; 0 without a table
// or for a category outside it.
std::uint32_t FindCategorySlot(const CVeskModuleActionBase& owner, std::int32_t category);
