/*
 * Works on the fixed arrays of an owner's m_objectBook: object ids packed from the front, and
 * slots that index the owner's parameter table. AddObjectId appends at the first free entry and
 * TakeEntry closes the gap on removal, so the front entry stays the oldest and the first negative
 * id can end a scan. Categories are not stored with the ids but read from each listed actor's
 * record at the time of the call. Both slot queries go through FindSlotOfCategory and change
 * nothing.
 */
#include "game/action/actions/ActionObjectBook.h"

#include "game/action/AttackRecordView.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"

namespace {

const SAttackRecordView* BookRecord(const CVeskModuleActionBase& owner, std::uint32_t index) {
    std::uint32_t count = 0;
    const SAttackRecordView* const* table = owner.GetParamTable(&count);
    return table != nullptr && index < count ? table[index] : nullptr;
}

// The category comes from the live actor, so an id whose actor is gone gives -1 and matches no
// category of 0 or above.
std::int32_t CategoryOfListed(std::int16_t id) {
    CVeskDataBase* actor = id >= 0 ? GetActorById(id) : nullptr;
    return actor != nullptr ? ObjectCategoryOf(actor->GetActionModule()) : -1;
}

// Moves the later entries down to keep the list packed: {5, 7, 9, -1, ...} with at = 0 becomes {7,
// 9, -1, ...}. The last entry is then freed, as a full list would otherwise hold its last id
// twice.
void TakeEntry(std::int16_t (&objects)[SVeskObjectBook::kObjectCount], std::uint32_t at) {
    for (std::uint32_t i = at; i + 1 < SVeskObjectBook::kObjectCount; ++i) objects[i] = objects[i + 1];
    objects[SVeskObjectBook::kObjectCount - 1] = -1;
}

} // namespace

std::int32_t ObjectCategoryOf(const CVeskModuleActionBase* object) {
    const SAttackRecordView* record = object != nullptr ? object->GetAttackRecord() : nullptr;
    // The byte is read as signed, so 0xFF gives -1, the same answer as no record.
    return record != nullptr ? static_cast<std::int8_t>(record->objectGroup) : -1;
}

std::int32_t TakeOldestObjectOfCategory(CVeskModuleActionBase& owner, std::int32_t category) {
    // A gone actor also reads as -1, so a negative category would match its entry below.
    if (category < 0) return -1;
    std::int16_t(&objects)[SVeskObjectBook::kObjectCount] = owner.m_objectBook.objects;
    for (std::uint32_t i = 0; i < SVeskObjectBook::kObjectCount && objects[i] >= 0; ++i) {
        if (CategoryOfListed(objects[i]) != category) continue;
        const std::int32_t id = objects[i];
        TakeEntry(objects, i);
        return id;
    }
    return -1;
}

bool RemoveObjectId(CVeskModuleActionBase& owner, std::int32_t id) {
    std::int16_t(&objects)[SVeskObjectBook::kObjectCount] = owner.m_objectBook.objects;
    for (std::uint32_t i = 0; i < SVeskObjectBook::kObjectCount && objects[i] >= 0; ++i) {
        if (objects[i] != id) continue;
        TakeEntry(objects, i);
        return true;
    }
    return false;
}

bool AddObjectId(CVeskModuleActionBase& owner, std::int32_t id) {
    for (std::int16_t& entry : owner.m_objectBook.objects) {
        if (entry >= 0) continue;
        entry = static_cast<std::int16_t>(id);
        return true;
    }
    return false;
}

std::uint32_t CountObjectsOfCategory(const CVeskModuleActionBase& owner, std::int32_t category) {
    std::uint32_t count = 0;
    for (const std::int16_t id : owner.m_objectBook.objects) {
        if (id < 0) break;
        // A listed id whose actor is gone is no longer one of the category.
        if (CategoryOfListed(id) == category) ++count;
    }
    return count;
}

namespace {
// The first active slot holding a record of the category; false when the owner has no
// table or the category lies outside it.
bool FindSlotOfCategory(const CVeskModuleActionBase& owner, std::int32_t category, std::uint32_t* index) {
    std::uint32_t count = 0;
    *index = 0;
    if (owner.GetParamTable(&count) == nullptr || category < 0 || static_cast<std::uint32_t>(category) >= count) {
        return false;
    }
    *index = 0xFFFFFFFFu;
    for (const std::uint16_t slot : owner.m_objectBook.categorySlots) {
        const SAttackRecordView* record = slot != SVeskObjectBook::kEmptySlot ? BookRecord(owner, slot) : nullptr;
        // An empty slot or an index past the table is skipped, not taken as the end: unlike the id
        // list, the slots may have gaps.
        if (record == nullptr || static_cast<std::int8_t>(record->dedupGroup) != category) continue;
        *index = slot;
        return true;
    }
    return false;
}
} // namespace

bool HasCategorySlot(const CVeskModuleActionBase& owner, std::int32_t category) {
    std::uint32_t index = 0;
    return FindSlotOfCategory(owner, category, &index);
}

std::uint32_t FindCategorySlot(const CVeskModuleActionBase& owner, std::int32_t category) {
    std::uint32_t index = 0;
    FindSlotOfCategory(owner, category, &index);
    return index;
}
