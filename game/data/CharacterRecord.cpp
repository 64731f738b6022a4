/*
 * Keeps one character's saved state (equipment, costume, skill bits, experience, level) and
 * derives the rest from the fixed tables. An equipment slot stores no item id but the index and
 * serial of a bag entry, so item queries go through the bag of the current game data.
 * characterIndex leads to the family id, and the family to the growth row, the skill tree and the
 * default equipment, so the index must be set before any of these are asked for. Skill slots share
 * one numbering over three tables, which ReadSkillSlot resolves for the queries, unlocking and
 * learning.
 */
#include "game/data/CharacterRecord.h"

#include "game/data/Archive.h"
#include "game/data/CharacterFixData.h"
#include "game/data/CharacterIndex.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/MotionFixData.h"
#include "game/data/SkillFixData.h"
#include "game/main/TrophyManager.h"

#include <cstring>

namespace {

// Marks an empty equipment slot in both fields. As a serial it lies above 0xFFFF, which
// GetEquippedItem refuses.
constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;
constexpr std::uint32_t kExperienceTrophy = 1;

// The extra weapon a family is handed besides its first weapon.
struct ExtraWeapon {
    std::int32_t familyId;
    std::int32_t weaponId;
};
// At most one row per family. Families 0, 11, 12 and 13 have none and start with their own weapons
// only.
constexpr ExtraWeapon kExtraWeapons[] = {{2, 16}, {3, 6}, {7, 31}, {8, 54}, {9, 45}, {4, 101}, {5, 15}, {6, 37}, {43, 81}};

// Null when the table does not exist as well as when it has no such record, so callers need a
// single test.
template <class Table>
const typename Table::Record* RecordLookup(std::int32_t id) {
    const Table* t = Table::GetInstance();
    return t != nullptr ? t->GetById(id) : nullptr;
}

const CFamilyData* RecordFamily(std::int32_t familyId) { return RecordLookup<CAllFamilyData>(familyId); }

CEquipmentBagSaveData* RecordEquipmentBag() {
    CGameSaveData* block = GetCurrentGameData();
    return block != nullptr ? &block->equipmentBag : nullptr;
}

// Slots 0 and 1 hold weapons, 2 the guard, 3 to 5 accessories. The slot is not checked: callers
// must keep it within 0..5, as -1 would pass for a weapon slot.
std::uint8_t SlotKind(std::int32_t slot) {
    return slot <= 1 ? CBagItem::kWeapon : slot == 2 ? CBagItem::kGuard : CBagItem::kAccessory;
}

std::int32_t WeaponTypeOf(std::int32_t weaponId) {
    const CWeaponFixData* w = RecordLookup<CAllWeaponFixData>(weaponId);
    return w != nullptr ? w->weaponType : -1;
}

// Takes 64-bit values so that a sum of two 32-bit numbers cannot overflow before it is limited.
// The bounds themselves must fit 32 bits.
std::int32_t ClampInt(std::int64_t v, std::int64_t lo, std::int64_t hi) {
    return static_cast<std::int32_t>(v < lo ? lo : v > hi ? hi : v);
}

} // namespace

// Zero is a usable bag index and costume id, so after the clearing these fields get their own
// empty marks. Level 1 is the lowest that IsValid accepts. The clearing covers the raw object, so
// the record must stay a plain struct.
void CCharacterRecord::Reset(std::uint16_t index) {
    std::memset(this, 0, sizeof *this);
    for (EquipmentEntry& e : equipment) e = {kNoEntry, kNoEntry};
    costume = -1;
    characterIndex = static_cast<std::int16_t>(index);
    level = 1;
}

// This is the layout of the save. The skill words alternate, unlocked then learned for each group
// of 32 slots; writing each array in one go would swap the middle two.
void CCharacterRecord::Serialize(CArchive& ar) {
    for (EquipmentEntry& e : equipment) SerializeFields(ar, e.bagIndex, e.serial);
    SerializeFields(ar, costume, reserved58, unlocked[0], learned[0], unlocked[1], learned[1], experience, characterIndex,
                    level, skillPoints, joined, reserved115);
}

// Indices 13..15 pass although they have no family; GetFamilyId gives -1 for them.
bool CCharacterRecord::IsValid() const {
    return characterIndex >= 0 && characterIndex <= 15 && level >= 1 && level <= 99 && experience <= kMaxExperience;
}

std::int32_t CCharacterRecord::GetFamilyId() const {
    return characterIndex >= 0 ? CharacterIndexToFamilyId(static_cast<std::uint32_t>(characterIndex)) : -1;
}

// An empty slot gives -1 as well, because its 0xFFFFFFFF turns into -1 as a signed number.
std::int32_t CCharacterRecord::GetEntryValue(std::int32_t slot) const {
    return slot >= 0 && slot < kEquipmentEntries ? static_cast<std::int32_t>(equipment[slot].bagIndex) : -1;
}

std::int32_t CCharacterRecord::GetEntrySerial(std::int32_t slot) const {
    return slot >= 0 && slot < kEquipmentEntries ? static_cast<std::int32_t>(equipment[slot].serial) : -1;
}

// Stores the pair as given, without looking at the bag or the item's kind; EquipSlot is the way
// that checks both.
void CCharacterRecord::SetEntry(std::int32_t slot, std::uint32_t bagIndex, std::uint32_t serial) {
    if (slot >= 0 && slot < kEquipmentEntries) equipment[slot] = {bagIndex, serial};
}

const CBagItem* CCharacterRecord::GetEquippedItem(std::int32_t slot) const {
    const CEquipmentBagSaveData* bag = RecordEquipmentBag();
    if (bag == nullptr || slot < 0 || slot >= kEquipmentEntries) return nullptr;
    const EquipmentEntry& e = equipment[slot];
    // A freed entry refilled later holds another serial: that item was never equipped.
    const CBagEntry* entry = e.bagIndex < bag->GetCapacity() ? bag->GetEntry(static_cast<std::int32_t>(e.bagIndex)) : nullptr;
    if (entry == nullptr || !entry->IsOccupied() || e.serial > 0xFFFFu) return nullptr;
    // Compared as 16-bit numbers, so an entry serial of -2 matches a stored 65534. The result
    // points into the bag and is not a copy.
    return static_cast<std::uint16_t>(entry->serial) == e.serial ? &entry->item : nullptr;
}

namespace {

// An item of another kind counts as nothing equipped, so a guard's id is not returned as a
// weapon's.
const CBagItem* RecordEquippedItem(const CCharacterRecord& r, std::int32_t slot, std::uint8_t kind) {
    const CBagItem* item = r.GetEquippedItem(slot);
    return item != nullptr && item->kind == kind ? item : nullptr;
}

} // namespace

std::int32_t CCharacterRecord::GetWeaponId(std::int32_t slot) const {
    if (slot < 0 || slot > 1) return -1;
    const CBagItem* item = RecordEquippedItem(*this, slot, CBagItem::kWeapon);
    return item != nullptr ? item->id : -1;
}

std::int32_t CCharacterRecord::GetGuardId(std::int32_t i) const {
    if (i != 0) return -1;
    const CBagItem* item = RecordEquippedItem(*this, 2, CBagItem::kGuard);
    return item != nullptr ? item->id : -1;
}

// Accessories 0..2 sit in equipment slots 3..5.
std::int32_t CCharacterRecord::GetAccessoryId(std::int32_t i) const {
    if (i < 0 || i > 2) return -1;
    const CBagItem* item = RecordEquippedItem(*this, 3 + i, CBagItem::kAccessory);
    return item != nullptr ? item->id : -1;
}

// An index of 999 or more empties the slot: it is kept with no serial, which GetEquippedItem reads
// as nothing. A -1 cast to unsigned takes this path too.
void CCharacterRecord::EquipSlot(std::int32_t slot, std::uint32_t bagIndex) {
    if (slot < 0 || slot > 5) return;
    if (bagIndex >= 999) {
        equipment[slot] = {bagIndex, kNoEntry};
        return;
    }
    const CEquipmentBagSaveData* bag = RecordEquipmentBag();
    const CBagEntry* entry = bag != nullptr ? bag->GetEntry(static_cast<std::int32_t>(bagIndex)) : nullptr;
    // A refused entry leaves the slot as it was. A negative serial would widen to a number above
    // 0xFFFF and could not be matched later.
    if (entry == nullptr || entry->item.kind > 2 || entry->serial < 0 || entry->item.kind != SlotKind(slot)) return;
    equipment[slot] = {bagIndex, static_cast<std::uint32_t>(entry->serial)};
}

void CCharacterRecord::UnequipAll() {
    for (std::int32_t slot = 0; slot < 6; ++slot) equipment[slot] = {kNoEntry, kNoEntry};
}

// Asks the bag for new items on every call instead of searching for ones already there, as
// ReequipDefaultWeapon does. A default id out of range leaves its slot alone. Without a family
// record or a bag, the accessories are still cleared and the costume is still set.
void CCharacterRecord::EquipDefaults(std::int32_t familyId) {
    const CFamilyData* family = RecordFamily(familyId);
    CEquipmentBagSaveData* bag = RecordEquipmentBag();
    if (family != nullptr && bag != nullptr) {
        if (family->weaponIds[0] < 200) {
            std::int32_t last = bag->AddEquipment(CBagItem::Make(CBagItem::kWeapon, static_cast<std::int16_t>(family->weaponIds[0]), 1));
            // The extra weapon is added last and so is the one worn: family 2 receives its own
            // first weapon and then weapon 16, and slot 0 gets weapon 16.
            for (const ExtraWeapon& extra : kExtraWeapons) {
                if (extra.familyId != familyId || extra.weaponId >= 200) continue;
                last = bag->AddEquipment(CBagItem::Make(CBagItem::kWeapon, static_cast<std::int16_t>(extra.weaponId), 1));
            }
            EquipSlot(0, static_cast<std::uint32_t>(last));
        }
        if (family->weaponIds[1] < 200)
            EquipSlot(1, static_cast<std::uint32_t>(bag->AddEquipment(CBagItem::Make(CBagItem::kWeapon, static_cast<std::int16_t>(family->weaponIds[1]), 1))));
        if (family->guardId < 50)
            EquipSlot(2, static_cast<std::uint32_t>(bag->AddEquipment(CBagItem::Make(CBagItem::kGuard, static_cast<std::int16_t>(family->guardId), 1))));
    }
    for (std::int32_t slot = 3; slot <= 5; ++slot) equipment[slot] = {kNoEntry, kNoEntry};
    SetDefaultCostume(familyId);
}

// Takes the first bag entry that holds the family's default weapon for this slot and is free; when
// there is none, the slot keeps what it has.
void CCharacterRecord::ReequipDefaultWeapon(std::int32_t familyId, std::int32_t slot) {
    const CFamilyData* family = RecordFamily(familyId);
    CGameSaveData* block = GetCurrentGameData();
    if (family == nullptr || block == nullptr || slot < 0 || slot > 1) return;
    const std::uint32_t weaponId = family->weaponIds[slot];
    if (weaponId > 199) return;
    const CEquipmentBagSaveData& bag = block->equipmentBag;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(bag.GetCapacity()); ++i) {
        const CBagEntry* entry = bag.GetEntry(i);
        if (entry->item.kind != CBagItem::kWeapon || static_cast<std::uint16_t>(entry->item.id) != weaponId) continue;
        bool taken = false;
        // An entry is taken when a character who is present names it in the same slot. This record
        // counts as well if it is one of them.
        for (std::int32_t c = 0; c < CGameSaveData::kCharacters && !taken; ++c)
            taken = block->IsCharacterPresent(static_cast<std::uint32_t>(c)) && block->characters[c].GetEntryValue(slot) == i;
        if (taken) continue;
        EquipSlot(slot, static_cast<std::uint32_t>(i));
        return;
    }
}

std::int32_t CCharacterRecord::GetEquippedWeaponType() const {
    const std::int32_t id = GetWeaponId(0);
    return id >= 0 ? WeaponTypeOf(id) : -1;
}

// Accepts only costumes the game data already has; otherwise the current one stays.
void CCharacterRecord::SetCostume(std::int32_t id) {
    const CGameSaveData* block = GetCurrentGameData();
    if (id < 0 || id > 49 || block == nullptr || !block->HasCostume(id)) return;
    costume = static_cast<std::int16_t>(id);
}

// Also adds the costume to the game data, so that SetCostume can return to it later. Without a
// costume table the record holds -1.
void CCharacterRecord::SetDefaultCostume(std::int32_t familyId) {
    const CAllCostumeFixData* costumes = CAllCostumeFixData::GetInstance();
    const std::int32_t id = costumes != nullptr ? costumes->GetDefaultCostume(familyId) : -1;
    costume = static_cast<std::int16_t>(id);
    CGameSaveData* block = GetCurrentGameData();
    if (id >= 0 && id < 50 && block != nullptr) block->AddCostume(id);
}

std::int32_t CCharacterRecord::GetSkillTreeRow() const {
    const CFamilyData* family = RecordFamily(GetFamilyId());
    return family != nullptr && family->jobRow >= 0 && family->jobRow < 30 ? family->jobRow : -1;
}

// The column comes from the family's first default weapon, not from the equipped one, so changing
// equipment does not change the skill tree.
std::int32_t CCharacterRecord::GetSkillTreeColumn() const {
    const CFamilyData* family = RecordFamily(GetFamilyId());
    if (family == nullptr) return -1;
    const std::int32_t type = WeaponTypeOf(family->weaponIds[0]);
    return type >= 0 && type < 20 ? type : -1;
}

namespace {

// The -1 values stand for absent data; found tells whether a table record was there at all.
struct SkillSlotSource {
    std::int32_t skillId = -1;
    std::int32_t cost = -1;
    std::int32_t requirementKind = -1;
    std::int32_t requirementValue = -1;
    bool found = false;
};

// Slots 0..11 come from the system table, 12..27 from the learn table as entries 0..15, and those
// from 28 on from the common table. A row or column out of range finds nothing, even for common
// slots.
SkillSlotSource ReadSkillSlot(std::int32_t row, std::int32_t column, std::uint32_t slot) {
    SkillSlotSource s;
    if (row < 0 || row >= 30 || column < 0 || column >= 20 || slot >= CCharacterRecord::kSkillSlots) return s;
    // Generic because the system and learn records are different types with the same four getters.
    const auto take = [&s](const auto& entries, std::int32_t i) {
        s.skillId = entries.GetSkillId(i);
        s.cost = entries.GetCost(i);
        s.requirementKind = entries.GetRequirementKind(i);
        s.requirementValue = entries.GetRequirementValue(i);
        s.found = true;
    };
    if (slot < 12) {
        const CAllSkillSystemFixData* t = CAllSkillSystemFixData::GetInstance();
        const CSkillSystemFixData* r = t != nullptr ? FindSkillSystemRecord(*t, row, column) : nullptr;
        if (r != nullptr) take(*r, static_cast<std::int32_t>(slot));
    } else if (slot < 28) {
        const CAllSkillLearnFixData* t = CAllSkillLearnFixData::GetInstance();
        const CSkillLearnFixData* r = t != nullptr ? FindSkillLearnRecord(*t, row, column) : nullptr;
        if (r != nullptr) take(*r, static_cast<std::int32_t>(slot - 12));
    } else {
        const CAllSkillCommonFixData* t = CAllSkillCommonFixData::GetInstance();
        const std::int32_t k = static_cast<std::int32_t>(slot - 28);
        // Common slots ignore the character's row and column and use their own grid, five to a
        // line: slot 34 gives k = 6, hence 1 and 1.
        const CSkillCommonFixData* r = t != nullptr ? FindSkillCommonRecord(*t, k % 5, k / 5) : nullptr;
        if (r != nullptr) {
            s.skillId = r->skillId;
            // Without a valid skill the cost becomes -1, which CheckLearn refuses.
            s.cost = r->skillId >= 0 && r->skillId <= 249 ? r->cost : -1;
            s.requirementKind = r->requirementKind;
            s.requirementValue = r->requirementValue;
            s.found = true;
        }
    }
    return s;
}

bool IsActiveSkill(std::int32_t skillId) {
    if (skillId < 0 || skillId > 249) return false;
    const CSkillFixData* skill = RecordLookup<CAllSkillFixData>(skillId);
    return skill != nullptr && skill->kind == 0;
}

} // namespace

std::int32_t GetSkillTreeSlotSkillId(std::int32_t row, std::int32_t column, std::uint32_t slot) {
    return ReadSkillSlot(row, column, slot).skillId;
}

std::int32_t GetSkillTreeSlotCost(std::int32_t row, std::int32_t column, std::uint32_t slot) {
    const SkillSlotSource s = ReadSkillSlot(row, column, slot);
    return s.found ? s.cost : -1;
}

// Both pointers are written on every path, so neither may be null.
bool GetSkillSlotRequirement(std::int32_t* kind, std::int32_t* value, std::uint32_t slot, std::int32_t row,
                             std::int32_t column) {
    const SkillSlotSource s = ReadSkillSlot(row, column, slot);
    *kind = s.found ? s.requirementKind : -1;
    *value = s.found ? s.requirementValue : -1;
    return s.found;
}

std::uint32_t FindSkillSlot(std::int32_t skillId, std::int32_t row, std::int32_t column) {
    // Also keeps -1 from matching an empty slot, whose skill id is -1.
    if (skillId < 0 || skillId >= 250) return 0xFFFFFFFFu;
    // Slot order is the search order: the basic slots, the learned tree, the common tree.
    for (std::uint32_t slot = 0; slot < CCharacterRecord::kSkillSlots; ++slot) {
        if (ReadSkillSlot(row, column, slot).skillId == skillId) return slot;
    }
    return 0xFFFFFFFFu;
}

std::int32_t CCharacterRecord::GetSkillSlotSkillId(std::uint32_t slot) const {
    return ReadSkillSlot(GetSkillTreeRow(), GetSkillTreeColumn(), slot).skillId;
}

std::int32_t CCharacterRecord::GetSkillSlotCost(std::uint32_t slot) const {
    return ReadSkillSlot(GetSkillTreeRow(), GetSkillTreeColumn(), slot).cost;
}

bool CCharacterRecord::GetSkillSlotRequirement(std::uint32_t slot, std::int32_t* kind, std::int32_t* value) const {
    return ::GetSkillSlotRequirement(kind, value, slot, GetSkillTreeRow(), GetSkillTreeColumn());
}

// Returns 2 for learned, 1 for unlocked, 0 for locked. Learned is tested first because a learned
// slot has its unlocked bit set too. Slot 34 is bit 2 of word 1.
std::int32_t CCharacterRecord::GetSkillSlotState(std::int32_t slot) const {
    if (slot < 0 || slot >= static_cast<std::int32_t>(kSkillSlots)) return -1;
    const std::uint32_t bit = 1u << (slot % 32);
    if ((learned[slot / 32] & bit) != 0) return 2;
    return (unlocked[slot / 32] & bit) != 0 ? 1 : 0;
}

// Writes both bits, so false clears. The slot is not checked here; callers keep it below
// kSkillSlots.
void CCharacterRecord::SetSkillBits(std::uint32_t slot, bool unlockedOn, bool learnedOn) {
    const std::uint32_t bit = 1u << (slot % 32);
    unlocked[slot / 32] = unlockedOn ? unlocked[slot / 32] | bit : unlocked[slot / 32] & ~bit;
    learned[slot / 32] = learnedOn ? learned[slot / 32] | bit : learned[slot / 32] & ~bit;
}

// Works only on a locked slot. Requirement kind 0 asks for a minimum level, kind 1 for a learned
// skill; other kinds set no condition.
bool CCharacterRecord::UnlockSkillSlot(std::uint32_t slot) {
    if (slot >= kSkillSlots || GetSkillSlotState(static_cast<std::int32_t>(slot)) != 0) return false;
    const std::int32_t row = GetSkillTreeRow();
    const std::int32_t column = GetSkillTreeColumn();
    const SkillSlotSource s = ReadSkillSlot(row, column, slot);
    if (s.requirementKind == 0 && level < s.requirementValue) return false;
    if (s.requirementKind == 1) {
        bool met = false;
        // The required skill may stand in several slots; one learned slot is enough.
        for (std::uint32_t other = 0; other < kSkillSlots && !met; ++other)
            met = ReadSkillSlot(row, column, other).skillId == s.requirementValue && GetSkillSlotState(static_cast<std::int32_t>(other)) == 2;
        if (!met) return false;
    }
    SetSkillBits(slot, true, false);
    return true;
}

// The reason is 0 for too few points, 1 for already learned and 2 for still locked. It stays
// 0xFFFFFFFF on success, for a slot out of range, and for a slot without a cost when the points
// are not negative.
bool CCharacterRecord::CheckLearn(std::uint32_t* reason, std::uint32_t slot) const {
    *reason = 0xFFFFFFFFu;
    if (slot >= kSkillSlots) return false;
    const std::int32_t state = GetSkillSlotState(static_cast<std::int32_t>(slot));
    if (state == 2) {
        *reason = 1;
        return false;
    }
    if (state == 0) {
        *reason = 2;
        return false;
    }
    const std::int32_t cost = GetSkillSlotCost(slot);
    if (cost >= 0 && skillPoints >= cost) return true;
    if (skillPoints < cost) *reason = 0;
    return false;
}

// A negative n spends points; the balance stays within 0..kMaxSkillPoints.
void CCharacterRecord::AddSkillPoints(std::int32_t n) {
    skillPoints = static_cast<std::int16_t>(ClampInt(std::int64_t{skillPoints} + n, 0, kMaxSkillPoints));
}

// A basic slot repeats the state of the tree slot with the same skill, if that skill is active.
// Changes to the basic slots themselves are not passed on, hence the early return below 12.
void CCharacterRecord::FollowBasicSlots(std::uint32_t slot, bool on) {
    if (slot < 12) return;
    const std::int32_t row = GetSkillTreeRow();
    const std::int32_t column = GetSkillTreeColumn();
    const std::int32_t skillId = ReadSkillSlot(row, column, slot).skillId;
    if (!IsActiveSkill(skillId)) return;
    for (std::uint32_t basic = 0; basic < 12; ++basic)
        if (ReadSkillSlot(row, column, basic).skillId == skillId) SetSkillBits(basic, on, on);
}

// Callers check slot and cost first: the limit at 0 in AddSkillPoints would hide an overspend.
void CCharacterRecord::LearnWithCost(std::uint32_t slot, std::int32_t cost) {
    SetSkillBits(slot, true, true);
    AddSkillPoints(-cost);
    FollowBasicSlots(slot, true);
}

bool CCharacterRecord::LearnSkillSlot(std::uint32_t slot) {
    std::uint32_t reason = 0;
    if (!CheckLearn(&reason, slot)) return false;
    const std::int32_t cost = GetSkillSlotCost(slot);
    if (cost < 0) return false;
    LearnWithCost(slot, cost);
    return true;
}

// Needs neither an unlocked slot nor points.
bool CCharacterRecord::LearnSkillFree(std::uint32_t slot) {
    if (slot >= kSkillSlots) return false;
    LearnWithCost(slot, 0);
    return true;
}

// Slots that cost nothing, such as those InitSkills hands out, cannot be forgotten. The unlocked
// bit goes too, so the slot must pass UnlockSkillSlot before CheckLearn accepts it again. Skill
// points are not touched.
bool CCharacterRecord::ForgetSkillSlot(std::int32_t slot) {
    if (slot < 0 || slot >= static_cast<std::int32_t>(kSkillSlots)) return false;
    if (GetSkillSlotCost(static_cast<std::uint32_t>(slot)) < 1) return false;
    SetSkillBits(static_cast<std::uint32_t>(slot), false, false);
    FollowBasicSlots(static_cast<std::uint32_t>(slot), false);
    return true;
}

// Uses the level for level requirements, so set that first.
void CCharacterRecord::InitSkills() {
    unlocked[0] = unlocked[1] = learned[0] = learned[1] = 0;
    const std::int32_t row = GetSkillTreeRow();
    const std::int32_t column = GetSkillTreeColumn();
    for (std::uint32_t slot = 0; slot < kSkillSlots; ++slot) {
        const SkillSlotSource s = ReadSkillSlot(row, column, slot);
        if (s.skillId >= 0 && s.skillId <= 249 && s.cost == 0) SetSkillBits(slot, true, true);
    }
    // Runs as a second pass because a slot may require a free skill that stands in a later slot.
    // Slots learned above are not locked and stay as they are.
    for (std::uint32_t slot = 0; slot < kSkillSlots; ++slot) UnlockSkillSlot(slot);
}

// Both ends count: 6 to 8 adds the points of levels 6, 7 and 8. The level itself is left to the
// caller.
void CCharacterRecord::GainLevels(std::int32_t from, std::int32_t to) {
    const CGrowFixData* grow = RecordLookup<CAllGrowFixData>(GetFamilyId());
    if (grow == nullptr) return;
    for (std::int32_t l = from; l <= to; ++l)
        if (const CGrowRow* row = grow->GetLevelRow(l)) AddSkillPoints(row->skillPoints);
}

// Moves the experience to the threshold of the new level and adds the points of levels 1 to
// newLevel to those already held.
void CCharacterRecord::SetLevel(std::int16_t newLevel) {
    level = newLevel;
    const CGrowFixData* grow = RecordLookup<CAllGrowFixData>(GetFamilyId());
    if (grow != nullptr)
        if (const CGrowRow* row = grow->GetLevelRow(newLevel)) experience = row->exp > kMaxExperience ? kMaxExperience : row->exp;
    GainLevels(1, newLevel);
}

void CCharacterRecord::AddExp(std::int32_t amount) {
    // Added in 64 bits and then limited, so neither a large gain nor a loss can wrap the unsigned
    // total.
    experience = static_cast<std::uint32_t>(ClampInt(std::int64_t{experience > kMaxExperience ? kMaxExperience : experience} + amount, 0, kMaxExperience));
    // A level read from a damaged save would step the table out of range.
    level = static_cast<std::int16_t>(ClampInt(level, 1, 99));
    const CGrowFixData* grow = RecordLookup<CAllGrowFixData>(GetFamilyId());
    if (grow != nullptr) {
        // One gain can pass several levels. At level 5, with levels 6, 7 and 8 at 600, 900 and
        // 1300, a total of 1000 reaches 7 and pays the points of 6 and 7. A loss of experience
        // does not lower the level.
        std::int32_t reached = level;
        while (reached < CGrowFixData::kMaxLevel && grow->rows[reached + 1].exp <= experience) ++reached;
        if (reached > level) {
            // Must come before level is overwritten, as the old level marks where the unpaid
            // points begin.
            GainLevels(level + 1, reached);
            level = static_cast<std::int16_t>(reached);
        }
    }
    if (amount > 0) CTrophyManager::RequestUnlock(kExperienceTrophy);
}

// Only stats 3 and 4 are answered, from elements 0 and 1 of the row; a negative table value counts
// as 0.
std::int32_t CCharacterRecord::GetLevelStat(std::uint32_t stat) const {
    if (stat != 3 && stat != 4) return 0;
    const CGrowFixData* grow = RecordLookup<CAllGrowFixData>(GetFamilyId());
    const CGrowRow* row = grow != nullptr ? grow->GetLevelRow(level) : nullptr;
    return row != nullptr ? ClampInt(row->stats[stat - 3], 0, 9999) : 0;
}

// The family's own motion category decides, whatever is equipped. Only 0xFFFF makes the result
// depend on the type of the weapon in slot 0.
std::int32_t CCharacterRecord::GetLevelAttack() const {
    const CFamilyData* family = RecordFamily(GetFamilyId());
    if (family == nullptr) return 0;
    std::int32_t category = family->battleMotionCategory;
    if (family->battleMotionCategory == 0xFFFF) {
        // A negative selector or an unequipped slot reads as out of range, giving none.
        category = GetMotionCategory(static_cast<std::uint32_t>(std::int32_t{family->motionDefSelector}),
                                     static_cast<std::uint32_t>(std::int32_t{family->jobRow}),
                                     static_cast<std::uint32_t>(GetEquippedWeaponType()));
    }
    const CUnitMotionData* motion = RecordLookup<CAllUnitMotionData>(category);
    return motion != nullptr ? motion->GetValueA() : 0;
}

// The third value is a constant 0; no table is read for it.
CCharacterRecord::LevelValues CCharacterRecord::GetLevelValues() const {
    return {GetLevelStat(3), GetLevelStat(4), 0, GetLevelAttack()};
}
