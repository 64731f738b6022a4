#pragma once
// The 16-byte item value exchanged by bags, rewards, shops and alchemy: an id of the
// table its kind names, a count and three bonus slots.
#include <cstdint>

class CArchive;
struct CRewardItem;

struct CBagBonusSlot {
    // Tenths. Signed: the bonus ladders give negative bonuses too.
    std::int16_t value;
    std::uint8_t type; // 0..99; 0xFF empty
    std::uint8_t extra;

    bool IsUsed() const { return type < 100; }
    bool IsWellFormed() const { return type < 100 || type == 0xFF; }
};

struct CBagItem {
    enum Kind : std::uint8_t { kWeapon = 0, kGuard = 1, kAccessory = 2, kItem = 3, kEmpty = 0xFF };
    static constexpr std::uint32_t kSlots = 3;
    static constexpr std::uint32_t kStoredSize = 16;

    CBagBonusSlot slots[kSlots];
    std::int16_t id;
    std::uint8_t kind;
    std::uint8_t count;

    static CBagItem Empty() {
        CBagItem item;
        item.Init();
        return item;
    }
    // A fresh item of the kind with empty bonus slots.
    static CBagItem Make(std::uint8_t kind, std::int16_t id, std::uint8_t count);
    void Init();
    bool IsValid() const { return kind < 4; }
    // Kind 0..3 or 0xFF, and every slot type -1 or 0..99 read signed.
    bool IsWellFormed() const;
    // Stream form: id, kind, count, then the three slots.
    void Serialize(CArchive& ar);

    // The id when the item is of that kind, else -1.
    std::int32_t GetWeaponId() const { return kind == kWeapon ? id : -1; }
    std::int32_t GetGuardId() const { return kind == kGuard ? id : -1; }
    std::int32_t GetAccessoryId() const { return kind == kAccessory ? id : -1; }
    std::int32_t GetItemId() const { return kind == kItem ? id : -1; }

    // Counts are kept within 0..99. SetNum answers 99; AddNum the new count.
    std::int32_t SetNum(std::int32_t count);
    std::int32_t AddNum(std::int32_t amount);
    bool Is(std::uint8_t itemKind, std::int32_t itemId) const { return kind == itemKind && id == itemId; }

    void InitBonus(std::uint32_t index);
    // Null for an index above 2.
    const CBagBonusSlot* GetBonusSlot(std::uint32_t index) const { return index < kSlots ? &slots[index] : nullptr; }
    // Changes the slot only for a type 0..99 and an index 0..2.
    bool SetBonus(std::uint32_t index, std::uint32_t type, std::int16_t value);
    bool SetBonusSlot(std::uint32_t index, const CBagBonusSlot& slot);
    std::uint32_t CountBonuses() const;
    bool AreBonusesFull() const { return CountBonuses() == kSlots; }
    // Into the first slot whose type is above 99; false when all are in use or the type
    // is not 0..99.
    bool AddBonus(std::uint32_t type, std::int16_t value);
    bool AddBonusSlot(const CBagBonusSlot& slot);
    // The later slots move down; the last becomes empty. Refused for an empty slot.
    bool RemoveBonus(std::uint32_t index);
};

// Reward kinds 1, 3, 4 and 8 give items, weapons, guards and accessories; any other
// kind is refused and leaves the item as it was. The bonus slots are kept.
bool MakeBagItemFromReward(CBagItem& item, const CRewardItem& reward);
