#pragma once
// The motion cartridge: one motion set read from a packed container (layout kind 0) of
// twelve items. This slice reads the header and entry tables (item 0), the 64-byte node
// records (1), the event, item-3, item-4 and transition records (2-5), the node data
// block (7) and each entry's 64-byte effect events (9); the motions themselves stay
// null until the motion packs are loaded.
//
// Records are read in place: the cartridge keeps views into the bytes handed to Read,
// which must outlive it (or be followed by Unload). Every count, size, range and index
// is checked before it is kept, so a cartridge that reads is safe to walk.
#include "game/action/AttackRecordView.h"
#include "game/action/KeyframeTracks.h"
#include "game/data/UnitKey.h"
#include "platform/Sync.h"

#include <cstddef>
#include <cstdint>

namespace fzgl {
class CMotionData2;
}

// Where a cartridge's motions come from: the main motion pack, by motion id, one
// reference per acquisition.
class IVeskMotionSource {
public:
    virtual ~IVeskMotionSource() = default;
    // The motion with one more reference, or null; `counted` tells whether the call
    // left a reference to give back (a failed load may still count one).
    virtual const fzgl::CMotionData2* Acquire(std::uint32_t id, bool* counted) = 0;
    virtual void Release(std::uint32_t id) = 0;
};

// A run of records of one of the cartridge's lists.
struct SVeskRecordRange {
    std::uint16_t start = 0;
    std::uint16_t count = 0;
};

struct CVeskMotionEntry {
    std::int32_t motionNumber = -1;
    // The entry's place in the cartridge.
    std::uint16_t index = 0;
    const fzgl::CMotionData2* motionA = nullptr;
    const fzgl::CMotionData2* motionD = nullptr;
    const fzgl::CMotionData2* motionB = nullptr;
    const fzgl::CMotionData2* motionC = nullptr;
    // The entry's 64-byte node record.
    const std::uint8_t* nodeRecord = nullptr;
    // The cartridge's node data block (item 7); empty when the file has none.
    const KeyframeTrackSet* nodeData = nullptr;
    std::uint16_t motionIdA = 0xFFFF;
    std::uint16_t motionIdD = 0xFFFF;
    std::uint32_t motionIdB = 0xFFFFFFFFu;
    std::uint32_t motionIdC = 0xFFFFFFFFu;
    std::uint8_t blendB = 0xFF;
    std::uint8_t blendC = 0xFF;
    std::uint8_t inUse = 0;
    // Bit 0: a transition targets a node record with bit 43; bit 1: one targets node
    // class 22; bit 2: class 31; bit 4: an owned event record has bit 35.
    std::uint8_t flags = 0;
    SVeskRecordRange events;      // event records (list 1)
    SVeskRecordRange item3;       // item-3 records (list 2)
    SVeskRecordRange item4;       // item-4 records (list 3)
    SVeskRecordRange transitions; // transition references (list 4)
    SVeskRecordRange effectEvents; // 64-byte effect event records (list 8)
    // The entry's transition references: u16 indices into the transition records.
    const std::uint8_t* transitionIndices = nullptr;
};

class CVeskMotionCartridgeData {
public:
    static constexpr std::uint32_t kEntryCapacity = 260;
    static constexpr std::uint32_t kEventCapacity = 191;
    static constexpr std::uint32_t kEventRecordMax = 192;
    static constexpr std::uint32_t kItem3RecordMax = 32;
    static constexpr std::uint32_t kItem4RecordMax = 48;
    static constexpr std::uint32_t kNodeRecordBytes = 64;
    static constexpr std::uint32_t kTransitionBytes = 64;
    static constexpr std::uint32_t kMotionNumberCount = 2000;
    static constexpr std::uint32_t kSpecialSlotCount = 60;
    static constexpr std::uint32_t kNodeDataMax = 102400;
    // Item-3 records are read as timed events up to byte 11.
    static constexpr std::uint32_t kItem3RecordMin = 12;
    static constexpr std::uint32_t kEffectEventBytes = 64;
    static constexpr std::uint32_t kEffectEventCapacity = 2048;
    // An effect event item of exactly this size stands for none.
    static constexpr std::uint32_t kEffectEventPlaceholderSize = 1216;

    CVeskMotionCartridgeData() { Unload(); }
    CVeskMotionCartridgeData(const CVeskMotionCartridgeData&) = delete;
    CVeskMotionCartridgeData& operator=(const CVeskMotionCartridgeData&) = delete;

    // Reads the cartridge; false (and an empty cartridge) for a file that breaks any of
    // the format's limits. The unit key is kept for the later variant rules.
    bool Read(const std::uint8_t* data, std::size_t size, const CUnitKey& key);
    void Unload();

    bool IsLoaded() const { return m_inUse != 0; }
    // The entry of a motion number; null without one (also for numbers outside 0..1999).
    const CVeskMotionEntry* GetMotion(std::int32_t number) const;
    std::uint32_t GetEntryCount() const { return m_entryCount; }
    const CVeskMotionEntry* GetEntry(std::uint32_t index) const {
        return index < m_entryCount ? &m_entries[index] : nullptr;
    }
    // The motion number of special slot 0..59; 0xFFFF for none.
    std::uint16_t GetSpecialSlot(std::uint32_t slot) const {
        return slot < kSpecialSlotCount ? m_specialSlots[slot] : 0xFFFF;
    }

    // Record i of a list, or null past its count.
    const std::uint8_t* GetEventRecord(std::uint32_t i) const { return Record(m_events, i); }
    const std::uint8_t* GetItem3Record(std::uint32_t i) const { return Record(m_item3, i); }
    const std::uint8_t* GetItem4Record(std::uint32_t i) const { return Record(m_item4, i); }
    const std::uint8_t* GetTransitionRecord(std::uint32_t i) const { return Record(m_transitions, i); }
    // The effect event records of all entries in file order, as one pointer table; an
    // entry's run is its effectEvents range.
    const std::uint8_t* const* GetEffectEventTable() const { return m_effectEvents; }
    std::uint32_t GetEffectEventCount() const { return m_effectEventCount; }
    std::uint32_t GetEventRecordSize() const { return m_events.size; }
    std::uint32_t GetItem3RecordSize() const { return m_item3.size; }
    // The transition record that reference i of the entry names; null past the range.
    const std::uint8_t* GetEntryTransition(const CVeskMotionEntry& entry, std::uint32_t i) const;
    // The event records as attack records: the attack list the node attacks spawn
    // from, entry i being event record i (a node's entries start at its first index).
    AttackRecordList GetAttackList() const { return m_attackList; }
    const KeyframeTrackSet& GetNodeData() const { return m_nodeData; }
    std::uint32_t GetNodeDataLength() const { return m_nodeDataLength; }
    const CUnitKey& GetUnitKey() const { return m_key; }

    // Acquires every entry's motions (A, B, C, D of its motion ids, item 6) from the
    // source; a motion that cannot be had falls back to entry 0's motion A. Each
    // acquisition is recorded, and ReleaseMotions gives back exactly those, so the
    // source's counts return to where they were. The motion variant of the unit key
    // (family ids 0 and 11 of a family unit type) picks the alternative id sets.
    void AcquireMotions(IVeskMotionSource& source, std::uint32_t familyVariant);
    void ReleaseMotions(IVeskMotionSource& source);
    // Closes every transition whose target node serves other motion variants (node
    // byte 53 at most 4) for the unit's variant: its condition 0 becomes 142, never
    // met. Only for a cartridge read from bytes its owner may change (the motion
    // manager's own copy).
    void CloseTransitionsForVariant(std::uint32_t variant);
    std::uint32_t GetAcquiredCount() const { return m_acquiredCount; }
    static constexpr std::uint32_t kAcquiredCapacity = kEntryCapacity * 4;

private:
    struct RecordList {
        const std::uint8_t* base = nullptr;
        std::uint32_t count = 0;
        std::uint32_t size = 0;
    };
    static const std::uint8_t* Record(const RecordList& list, std::uint32_t i) {
        return i < list.count ? list.base + static_cast<std::size_t>(i) * list.size : nullptr;
    }
    bool ReadAll(const std::uint8_t* data, std::size_t size);
    bool ReadEffectEvents(const std::uint8_t* item, std::uint32_t size);

    CVeskMotionEntry m_entries[kEntryCapacity];
    std::uint32_t m_entryCount = 0;
    std::uint8_t m_inUse = 0;
    std::uint16_t m_specialSlots[kSpecialSlotCount];
    std::int16_t m_map[kMotionNumberCount];
    RecordList m_nodes;
    RecordList m_events;
    RecordList m_item3;
    RecordList m_item4;
    RecordList m_transitions;
    KeyframeTrackSet m_nodeData;
    std::uint32_t m_nodeDataLength = 0;
    CUnitKey m_key;
    // Item 6: 15 u32 motion ids per entry; null without the item.
    const std::uint8_t* m_motionIds = nullptr;
    std::uint32_t m_acquired[kAcquiredCapacity] = {};
    std::uint32_t m_acquiredCount = 0;
    SAttackRecordView m_attacks[kEventCapacity];
    const SAttackRecordView* m_attackList[kEventCapacity] = {};
    const std::uint8_t* m_effectEvents[kEffectEventCapacity] = {};
    std::uint32_t m_effectEventCount = 0;
};

// The built cartridges the motion-node controllers find by motion-pack index: the
// motion resource manager publishes each cartridge here once it is built and takes it
// out before it unloads it.
class CVeskMotionCartridgeList {
public:
    static constexpr std::uint32_t kCapacity = 64;
    // Cartridges are published from "BackRead" while controllers look them up.
    CVeskMotionCartridgeList() { m_lock.Initialize(); }
    ~CVeskMotionCartridgeList() { m_lock.Delete(); }
    CVeskMotionCartridgeList(const CVeskMotionCartridgeList&) = delete;
    CVeskMotionCartridgeList& operator=(const CVeskMotionCartridgeList&) = delete;
    // False when full or when the id is taken.
    bool Add(const CVeskMotionCartridgeData* data, std::int32_t id);
    const CVeskMotionCartridgeData* Find(std::int32_t id) const;
    void Release(std::int32_t id);
    std::uint32_t GetCount() const { return m_count; }

private:
    struct Slot {
        const CVeskMotionCartridgeData* data = nullptr;
        std::int32_t id = -1;
    };
    const CVeskMotionCartridgeData* FindLocked(std::int32_t id) const;

    Slot m_slots[kCapacity];
    std::uint32_t m_count = 0;
    mutable plat::CriticalSection m_lock;
};

// Motion-set ids lie below this.
constexpr std::int32_t kMotionSetIdLimit = 3072;
// The list the motion-node controllers find their node sets in.
CVeskMotionCartridgeList& GetMotionCartridgeList();
