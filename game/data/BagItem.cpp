/*
 * Builds bag items and edits their three bonus slots. A slot counts as used while its type is
 * below 100, and every add, count and removal goes by that test. Additions take the first unused
 * slot, while removal closes the gap it makes, so the order of the remaining bonuses is kept.
 */
#include "game/data/BagItem.h"

#include "game/data/Archive.h"
#include "game/data/RewardItem.h"

CBagItem CBagItem::Make(std::uint8_t kind, std::int16_t id, std::uint8_t count) {
    CBagItem item = Empty();
    item.kind = kind;
    item.id = id;
    item.count = count;
    return item;
}

void CBagItem::Init() {
    // The struct has no member initialisers, so Empty and Make rely on Init to set every field.
    for (std::uint32_t i = 0; i < kSlots; ++i) InitBonus(i);
    id = -1;
    kind = kEmpty;
    count = 0;
}

bool CBagItem::IsWellFormed() const {
    if (kind > 3 && kind != kEmpty) return false;
    for (const CBagBonusSlot& s : slots)
        if (!s.IsWellFormed()) return false;
    return true;
}

void CBagItem::Serialize(CArchive& ar) {
    SerializeFields(ar, id, kind, count);
    // Four bytes for each slot after the four of the header make the 16 stored bytes.
    for (CBagBonusSlot& s : slots) SerializeFields(ar, s.value, s.type, s.extra);
}

void CBagItem::InitBonus(std::uint32_t index) {
    // The type must be 0xFF, not 0, because 0 is a valid bonus type.
    if (index < kSlots) slots[index] = {0, 0xFF, 0};
}

bool CBagItem::SetBonus(std::uint32_t index, std::uint32_t type, std::int16_t value) {
    if (index >= kSlots || type > 99) return false;
    // Only type and value change; extra keeps what the slot held before.
    slots[index].type = static_cast<std::uint8_t>(type);
    slots[index].value = value;
    return true;
}

bool CBagItem::SetBonusSlot(std::uint32_t index, const CBagBonusSlot& slot) {
    // An empty slot value is refused here, so emptying a slot goes through InitBonus or
    // RemoveBonus.
    if (index >= kSlots || !slot.IsUsed()) return false;
    slots[index] = slot;
    return true;
}

std::uint32_t CBagItem::CountBonuses() const {
    std::uint32_t n = 0;
    for (const CBagBonusSlot& s : slots) n += s.IsUsed() ? 1u : 0u;
    return n;
}

bool CBagItem::AddBonus(std::uint32_t type, std::int16_t value) {
    if (type > 99) return false;
    for (CBagBonusSlot& s : slots) {
        if (s.IsUsed()) continue;
        s.type = static_cast<std::uint8_t>(type);
        s.value = value;
        return true;
    }
    return false;
}

bool CBagItem::AddBonusSlot(const CBagBonusSlot& slot) {
    if (!slot.IsUsed()) return false;
    for (CBagBonusSlot& s : slots) {
        if (s.IsUsed()) continue;
        s = slot;
        return true;
    }
    return false;
}

bool CBagItem::RemoveBonus(std::uint32_t index) {
    if (index >= kSlots || !slots[index].IsUsed()) return false;
    // Removing index 0 from A, B, C gives B, C, C; the reset below then turns the duplicate at the
    // end into an empty slot.
    for (std::uint32_t i = index; i + 1 < kSlots; ++i) slots[i] = slots[i + 1];
    InitBonus(kSlots - 1);
    return true;
}

bool MakeBagItemFromReward(CBagItem& item, const CRewardItem& reward) {
    std::uint8_t kind = 0;
    switch (reward.kind) {
    case 1: kind = CBagItem::kItem; break;
    case 3: kind = CBagItem::kWeapon; break;
    case 4: kind = CBagItem::kGuard; break;
    case 8: kind = CBagItem::kAccessory; break;
    default: return false;
    }
    item.kind = kind;
    item.id = static_cast<std::int16_t>(reward.id);
    // The amount is clamped before it is narrowed: 300 becomes 99, where a plain cast to eight
    // bits would give 44.
    item.count = static_cast<std::uint8_t>(reward.amount < 0 ? 0 : reward.amount > 99 ? 99 : reward.amount);
    return true;
}
