#pragma once
// The motion cartridge: one motion set read from a packed container (layout kind 0) of
// twelve items: the header and entry tables (item 0), the 64-byte node records (1), the
// event, item-3, item-4 and transition records (2-5), the motion ids (6), the node data
// block (7), each entry's groups of member records (8), 64-byte effect events (9),
// record pairs (10) and camera motion values (11); a thirteenth item, when present,
// holds each entry's scene lights (12). The motions themselves stay null
// until the owner acquires them from the main motion pack.
//
// Records are read in place: the cartridge keeps views into the bytes handed to Read,
// which must outlive it (or be followed by Unload). Every count, size, range and index
// is checked before it is kept, so a cartridge that reads is safe to walk.
#include "game/action/AttackRecordView.h"
#include "game/action/KeyframeTracks.h"
#include "game/action/model/MotionSoundList.h"
#include "game/action/model/SceneLightList.h"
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
    SVeskRecordRange members;      // item-8 member records (list 7)
    SVeskRecordRange pairs;        // item-10 record pairs (lists 9 and 10)
    SVeskRecordRange cameraValues; // item-11 values (list 11)
    // The entry's camera list, its item-11 values from the first on: each a camera motion
    // number (low 16 bits, signed) and the frame it is due at (high 16 bits, signed).
    const std::uint32_t* cameraList = nullptr;
    // The entry's scene lights (item 12), as the view director reads them.
    SSceneLightList sceneLights;
    // The entry's sounds (item 13), as the view director plays them.
    SMotionSoundList sounds;
    // The entry's transition references: u16 indices into the transition records.
    const std::uint8_t* transitionIndices = nullptr;
};

class CVeskMotionCartridgeData {
public:
    static constexpr std::uint32_t kEntryCapacity = 260;
    static constexpr std::uint32_t kEventCapacity = 191;
    static_assert(kEventCapacity == static_cast<std::uint32_t>(kAttackRecordListEntries));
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
    // Item 8: a 32-byte group record, then 24-byte member records; item 10: a 32-byte
    // record and a 34-byte one per pair. The capacities bound what one cartridge holds.
    static constexpr std::uint32_t kGroupRecordBytes = 32;
    static constexpr std::uint32_t kMemberRecordBytes = 24;
    static constexpr std::uint32_t kPairFirstBytes = 32;
    static constexpr std::uint32_t kPairSecondBytes = 34;
    static constexpr std::uint32_t kGroupCapacity = 256;
    static constexpr std::uint32_t kMemberCapacity = 1024;
    static constexpr std::uint32_t kPairCapacity = 512;
    static constexpr std::uint32_t kCameraValueCapacity = 512;
    static constexpr std::uint32_t kItem4Capacity = 512;
    // Item 12's light records: u32 trigger frame, four i16 quaternion components, three
    // i16 offset components, five i16 curve numbers, the i8 joint, padding.
    static constexpr std::uint32_t kSceneLightBytes = 32;
    static constexpr std::uint32_t kSceneLightCapacity = 64;
    static constexpr std::uint32_t kSoundBytes = 16;
    static constexpr std::uint32_t kSoundCapacity = 128;

    CVeskMotionCartridgeData() { Unload(); }
    CVeskMotionCartridgeData(const CVeskMotionCartridgeData&) = delete;
    CVeskMotionCartridgeData& operator=(const CVeskMotionCartridgeData&) = delete;

    // Reads the cartridge; false (and an empty cartridge) for a file that breaks any of
    // the format's limits. The unit key is kept for the later variant rules.
    bool Read(const std::uint8_t* data, std::size_t size, const CUnitKey& key);
    void Unload();
    // Why the last Read refused its file, for the log; null after a read that kept it.
    const char* GetRefusal() const { return m_refusal; }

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
    // Item 8: member record i (an entry's run is its members range) and the group
    // record it belongs to; null past the count.
    const std::uint8_t* GetMemberRecord(std::uint32_t i) const { return i < m_memberCount ? m_members[i].record : nullptr; }
    const std::uint8_t* GetMemberGroup(std::uint32_t i) const { return i < m_memberCount ? m_members[i].group : nullptr; }
    std::uint32_t GetMemberCount() const { return m_memberCount; }
    std::uint32_t GetGroupCount() const { return m_groupCount; }
    // Item 10: the 32-byte and the 34-byte record of pair i; null past the count.
    const std::uint8_t* GetPairFirst(std::uint32_t i) const { return i < m_pairCount ? m_pairs[i].first : nullptr; }
    const std::uint8_t* GetPairSecond(std::uint32_t i) const { return i < m_pairCount ? m_pairs[i].second : nullptr; }
    std::uint32_t GetPairCount() const { return m_pairCount; }
    // Item 11: value i; 0 past the count.
    std::uint32_t GetCameraValue(std::uint32_t i) const { return i < m_cameraValueCount ? m_cameraValues[i] : 0; }
    std::uint32_t GetCameraValueCount() const { return m_cameraValueCount; }
    std::uint32_t GetSceneLightCount() const { return m_sceneLightCount; }
    std::uint32_t GetSoundCount() const { return m_soundCount; }
    // The motions of item-4 record i's four slots; null for none or past the count.
    const fzgl::CMotionData2* GetItem4Motion(std::uint32_t i, std::uint32_t slot) const {
        return i < m_item4.count && slot < 4 ? m_item4Motions[i * 4 + slot] : nullptr;
    }
    // The effect resources the cartridge flagged as needed when it was read.
    std::uint32_t GetRequestedEffectCount() const { return m_requestedEffects; }
    // Pointers a cartridge of this unit may hold across all its record lists: the sum
    // of the lists' capacities must fit.
    static std::uint32_t GetPointerCapacity(const CUnitKey& key);
    // The sum of the lists' capacities of the cartridge read.
    std::uint32_t GetPointerTotal() const { return m_pointerTotal; }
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
    // In the alternate game state a monster's node records of a class other than 0 all
    // play motion 0 (`zeroClassMotions`).
    void AcquireMotions(IVeskMotionSource& source, std::uint32_t familyVariant, bool zeroClassMotions = false);
    void ReleaseMotions(IVeskMotionSource& source);
    // Fixes every transition record up for the unit: a target node's skill adds or
    // fills the skill conditions (66, 69, 70, 102), and a transition to a node that
    // serves other motion variants (node byte 53 at most 4) is closed for the unit's
    // variant (condition 0 becomes 142, never met). Only for a cartridge read from bytes
    // its owner may change (the motion manager's own copy).
    void FixTransitions(std::uint32_t variant);
    // Flags the event records of the unit's motion variant once per cartridge: for a
    // family key (kind 0) the records of class-3 and class-4 nodes get variant bit 1;
    // for a monster key (kinds 1, 2) the records of the nodes its AI combos walk to get
    // the bit of the unit type's variant number. The in-use byte stands at 1 for the
    // duration.
    void PrepareForUnit(const CUnitKey& key);
    // The variant bits of event record i (list 1); 0 past the count.
    std::uint32_t GetEventVariantBits(std::uint32_t i) const { return i < m_events.count ? m_eventVariantBits[i] : 0; }
    // Bit 0: the family rule ran; bit v: monster variant v ran.
    std::uint32_t GetFlaggedVariants() const { return m_flaggedVariants; }
    // Camera motions the cartridge handed to the view director when it was read.
    std::uint32_t GetCameraMotionsAdded() const { return m_cameraMotionsAdded; }
    std::uint32_t GetAcquiredCount() const { return m_acquiredCount; }
    static constexpr std::uint32_t kAcquiredCapacity = (kEntryCapacity + kItem4Capacity) * 4;

private:
    struct RecordList {
        const std::uint8_t* base = nullptr;
        std::uint32_t count = 0;
        std::uint32_t size = 0;
    };
    static const std::uint8_t* Record(const RecordList& list, std::uint32_t i) {
        return i < list.count ? list.base + static_cast<std::size_t>(i) * list.size : nullptr;
    }
    struct MemberSlot {
        const std::uint8_t* record = nullptr;
        const std::uint8_t* group = nullptr;
    };
    struct PairSlot {
        const std::uint8_t* first = nullptr;
        const std::uint8_t* second = nullptr;
    };
    bool ReadAll(const std::uint8_t* data, std::size_t size);
    bool Refuse(const char* why);
    bool ReadEffectEvents(const std::uint8_t* item, std::uint32_t size);
    bool ReadGroups(const std::uint8_t* item, std::uint32_t size);
    bool ReadPairs(const std::uint8_t* item, std::uint32_t size);
    bool ReadCameraValues(const std::uint8_t* item, std::uint32_t size);
    bool ReadSceneLights(const std::uint8_t* item, std::uint32_t size);
    bool ReadSounds(const std::uint8_t* item, std::uint32_t size);
    void RequestEffects();
    void FixTransition(std::uint8_t* transition, std::uint32_t variant) const;
    void FlagEntryEvents(const CVeskMotionEntry& entry, std::uint32_t bit);
    void FlagMonsterVariant(const CUnitKey& key);
    void WalkCombo(const std::uint8_t* combo, std::uint32_t size, std::uint32_t bit);
    void AddCameraMotions();

    CVeskMotionEntry m_entries[kEntryCapacity];
    std::uint32_t m_entryCount = 0;
    std::uint8_t m_inUse = 0;
    const char* m_refusal = nullptr;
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
    const std::uint8_t* m_groups[kGroupCapacity] = {};
    std::uint32_t m_groupCount = 0;
    MemberSlot m_members[kMemberCapacity] = {};
    std::uint32_t m_memberCount = 0;
    PairSlot m_pairs[kPairCapacity] = {};
    std::uint32_t m_pairCount = 0;
    std::uint32_t m_cameraValues[kCameraValueCapacity] = {};
    std::uint32_t m_cameraValueCount = 0;
    SSceneLightEntry m_sceneLightEntries[kSceneLightCapacity] = {};
    SSceneLightItem m_sceneLightItems[kSceneLightCapacity] = {};
    const SSceneLightItem* m_sceneLightTable[kSceneLightCapacity] = {};
    std::uint32_t m_sceneLightCount = 0;
    SMotionSoundParams m_soundParams[kSoundCapacity] = {};
    SMotionSoundEntry m_sounds[kSoundCapacity] = {};
    const SMotionSoundEntry* m_soundTable[kSoundCapacity] = {};
    std::uint32_t m_soundCount = 0;
    const fzgl::CMotionData2* m_item4Motions[kItem4Capacity * 4] = {};
    std::uint32_t m_eventVariantBits[kEventCapacity] = {};
    std::uint32_t m_flaggedVariants = 0;
    std::uint32_t m_cameraMotionsAdded = 0;
    std::uint32_t m_requestedEffects = 0;
    std::uint32_t m_pointerTotal = 0;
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
