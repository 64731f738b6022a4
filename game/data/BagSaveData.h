#pragma once
// The three item bags of a game-data block: fixed entry arrays of items, each with an
// item serial unique across the three bags and the menus' new and seen flags.
//
// Operations that touch the block (serials, obtained bits, scenario links) act on the
// current game-data block, fetched at each call.
#include "game/data/BagItem.h"

#include <cstdint>

class CArchive;

struct CBagEntry {
    static constexpr std::uint32_t kStoredSize = 20;
    static constexpr std::uint16_t kNewFlag = 1;
    static constexpr std::uint16_t kSeenFlag = 2;

    std::uint16_t flags;
    std::int16_t serial;
    CBagItem item;

    void Clear();
    bool IsOccupied() const { return item.kind < 4; }
    void Serialize(CArchive& ar);
};

class CBagSaveData {
public:
    enum Mode : std::uint32_t { kMaterial = 0, kEquipment = 1, kImportant = 2 };
    static constexpr std::uint32_t kGroupSize = 8;
    static constexpr std::uint32_t kFixedStreamSize = 4 + 4 + kGroupSize + kGroupSize;

    virtual ~CBagSaveData() = default;
    // Mode 0 and 1 take their usable capacity from the parameter blocks, mode 2 the
    // entry count, any other mode 999 held within the entry count.
    virtual void SetMode(std::uint32_t mode);
    virtual void Serialize(CArchive& ar);
    virtual bool IsValid() const;
    virtual void SetLimitFrom(const CBagSaveData& other);
    virtual std::uint32_t GetCapacity() const = 0;
    virtual bool IsValidIndex(std::int32_t index) const;
    virtual CBagEntry* GetEntry(std::int32_t index);
    virtual const CBagEntry* GetEntry(std::int32_t index) const;
    // Stackable bags remove from the stack; the equipment bag clears the entry.
    virtual void RemoveCount(std::int32_t index, std::int32_t count);

    // New-game state: the mode, every entry cleared, the reserved bytes zero.
    void ResetBag(std::uint32_t mode);
    std::uint32_t GetStreamSize() const { return kFixedStreamSize + GetCapacity() * CBagEntry::kStoredSize; }

    std::uint32_t GetMode() const { return m_mode; }
    std::int32_t GetUsableCapacity() const { return m_usableCapacity; }
    void SetUsableCapacity(std::int32_t capacity) { m_usableCapacity = capacity; }

    // Entry index, or -1. The usable capacity does not limit where a new stack goes.
    std::int32_t AddItem(std::int32_t itemId, std::int32_t count);
    std::int32_t AddEquipment(const CBagItem& item);
    void RemoveItemCount(std::int32_t index, std::int32_t count);
    void ClearEntry(std::int32_t index, std::int32_t count);
    bool UseFirstFreeEntry() const;
    std::int32_t CountFree(bool usableOnly) const;
    std::int32_t FindFirstFree(bool usableOnly) const;
    std::int32_t CountItems() const;
    // The counts of every entry of the kind holding the id.
    std::uint32_t CountHeldOfKind(std::uint8_t kind, std::uint32_t id) const;
    std::uint32_t CountHeldItems(std::uint32_t id) const { return CountHeldOfKind(CBagItem::kItem, id); }
    std::uint32_t CountHeldWeapons(std::uint32_t id) const { return CountHeldOfKind(CBagItem::kWeapon, id); }
    std::uint32_t CountHeldGuards(std::uint32_t id) const { return CountHeldOfKind(CBagItem::kGuard, id); }
    std::uint32_t CountHeldAccessories(std::uint32_t id) const { return CountHeldOfKind(CBagItem::kAccessory, id); }
    std::int32_t FindItemIndex(std::int32_t itemId) const;
    std::int32_t FindWeaponIndex(std::int32_t weaponId) const;
    // The item of the first entry of that kind holding the id, over every entry; null
    // when none.
    CBagItem* FindWeapon(std::int32_t id) { return FindOfKind(CBagItem::kWeapon, id); }
    CBagItem* FindGuard(std::int32_t id) { return FindOfKind(CBagItem::kGuard, id); }
    CBagItem* FindAccessory(std::int32_t id) { return FindOfKind(CBagItem::kAccessory, id); }
    CBagItem* FindItem(std::int32_t id) { return FindOfKind(CBagItem::kItem, id); }
    void CopyItemsFrom(const CBagSaveData& other);

    void SetNew(std::int32_t index, bool on);
    bool IsNew(std::int32_t index) const;
    void SetSeen(std::int32_t index, bool on);
    bool IsSeen(std::int32_t index) const;
    void SetNewById(std::int32_t itemId, bool on);
    bool IsNewById(std::int32_t itemId) const;
    void SetSeenById(std::int32_t itemId, bool on);
    bool IsSeenById(std::int32_t itemId) const;
    void ClearNewOfSeen();

    void UpgradeCapacity();
    // The first i whose parameter word wordIndices[i] is at least the usable capacity.
    std::int32_t FindCapacityStep(const std::int32_t* wordIndices, std::int32_t count) const;

protected:
    CBagSaveData() = default;
    CBagSaveData(const CBagSaveData&) = default;
    CBagSaveData& operator=(const CBagSaveData&) = default;

private:
    CBagItem* FindOfKind(std::uint8_t kind, std::int32_t id);
    std::int32_t FindIndexOfKind(std::uint8_t kind, std::int32_t id) const;
    std::uint32_t UsableBound() const;
    void SetFlag(std::int32_t index, std::uint16_t flag, bool on);
    bool HasFlag(std::int32_t index, std::uint16_t flag) const;
    std::int32_t FindStackIndex(std::int32_t itemId) const;

    std::uint32_t m_mode = kMaterial;
    std::int32_t m_usableCapacity = 0;
    // The reserved word and four bytes without a field; written back as read.
    std::uint8_t m_headGroup[kGroupSize] = {};
    std::uint8_t m_tailGroup[kGroupSize] = {};
};

template <std::uint32_t N>
class CBagSaveDataOf : public CBagSaveData {
public:
    static constexpr std::uint32_t kEntries = N;
    static constexpr std::uint32_t kStoredSize = kFixedStreamSize + N * CBagEntry::kStoredSize;

    CBagSaveDataOf() {
        for (CBagEntry& e : m_entries) e.Clear();
    }
    std::uint32_t GetCapacity() const override { return N; }
    CBagEntry* GetEntry(std::int32_t index) override {
        return static_cast<std::uint32_t>(index) < N ? &m_entries[index] : nullptr;
    }
    const CBagEntry* GetEntry(std::int32_t index) const override {
        return static_cast<std::uint32_t>(index) < N ? &m_entries[index] : nullptr;
    }

private:
    CBagEntry m_entries[N];
};

class CMaterialBagSaveData final : public CBagSaveDataOf<150> {
public:
    CMaterialBagSaveData() { ResetBag(kMaterial); }
};

class CImportantBagSaveData final : public CBagSaveDataOf<150> {
public:
    CImportantBagSaveData() { ResetBag(kImportant); }
};

class CEquipmentBagSaveData final : public CBagSaveDataOf<999> {
public:
    CEquipmentBagSaveData() { ResetBag(kEquipment); }
    void RemoveCount(std::int32_t index, std::int32_t count) override { ClearEntry(index, count); }
};

// The next free serial after counter: candidates run within 0..32,767 and skip every
// serial held in the current block's bags; -1 after 2,997 taken candidates. The
// counter takes the result.
std::int16_t AllocateItemSerial(std::uint32_t& counter);
// AllocateItemSerial over the current block's counter (a zero counter without one).
std::int16_t GetNextItemSerial();
