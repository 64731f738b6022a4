/*
 * Turns a packed container into tables of motion entries, then binds those entries to motions
 * borrowed from a source. Read clears the object, lets ReadAll check and index the bytes, and on
 * failure clears it again, so a half-read state does not survive. AcquireMotions follows a
 * successful Read, and ReleaseMotions must come before Unload or another Read, because both forget
 * the recorded references. Entries mostly hold ranges or pointers into shared lists instead of
 * copies. A separate list, guarded by one lock, maps ids to cartridges it does not own.
 */
#include "game/action/model/MotionCartridge.h"

#include "game/action/AttackRecordLayout.h"
#include "game/action/actions/MotionNodeRecords.h"
#include "game/main/PackedContainer.h"

#include <initializer_list>

namespace {

// A run of records inside an item: false when the item cannot hold count x size bytes.
bool CartridgeList(const CPackedContainer& file, std::uint32_t item, std::uint32_t count, std::uint32_t size,
                   const std::uint8_t** base) {
    *base = nullptr;
    // An empty list passes with a null base even if its item is missing; Record checks the count
    // first, so that base is not used.
    if (count == 0) return true;
    // The product is widened to 64 bits so that a large count times size cannot wrap and pass the
    // test below.
    const std::uint64_t need = static_cast<std::uint64_t>(count) * size;
    if (file.GetItemSize(item) < need || file.GetItem(item) == nullptr) return false;
    *base = file.GetItem(item);
    return true;
}

} // namespace

// The constructor also runs this, which gives m_specialSlots and m_map their first values.
// m_refusal is left alone, so the reason for a failed Read can still be fetched after the cleanup.
void CVeskMotionCartridgeData::Unload() {
    for (CVeskMotionEntry& entry : m_entries) entry = CVeskMotionEntry{};
    // Zero is a valid motion number and a valid entry index, so "none" needs its own marks: 0xFFFF
    // here and -1 in the map.
    for (std::uint16_t& slot : m_specialSlots) slot = 0xFFFF;
    for (std::int16_t& index : m_map) index = -1;
    m_entryCount = 0;
    m_nodes = m_events = m_item3 = m_item4 = m_transitions = RecordList{};
    m_nodeData.Detach();
    m_nodeDataLength = 0;
    m_key = CUnitKey{};
    m_motionIds = nullptr;
    // Motions still acquired are the owner's to give back (ReleaseMotions) first.
    m_acquiredCount = 0;
    // GetAttackList hands this table out without a count, so stale pointers must not remain in it.
    for (const SAttackRecordView*& record : m_attackList) record = nullptr;
    for (const std::uint8_t*& record : m_effectEvents) record = nullptr;
    m_effectEventCount = 0;
    // Resetting the counts is enough for these lists, since their getters compare the index with
    // the count before touching the arrays.
    m_groupCount = m_memberCount = m_pairCount = m_cameraValueCount = m_sceneLightCount = m_soundCount = 0;
    for (const fzgl::CMotionData2*& motion : m_item4Motions) motion = nullptr;
    for (std::uint32_t& bits : m_eventVariantBits) bits = 0;
    m_flaggedVariants = 0;
    m_cameraMotionsAdded = 0;
    m_requestedEffects = 0;
    m_pointerTotal = 0;
    m_inUse = 0;
}

bool CVeskMotionCartridgeData::Read(const std::uint8_t* data, std::size_t size, const CUnitKey& key) {
    Unload();
    // The key must be set before ReadAll, which uses it to look up the unit's pointer capacity.
    m_key = key;
    m_refusal = "no bytes";
    if (data != nullptr) m_refusal = nullptr;
    if (data == nullptr || !ReadAll(data, size)) {
        // ReadAll fills members as it goes and may stop at any check, so the partial tables and
        // the key are dropped here.
        Unload();
        return false;
    }
    // Only a cartridge that reads asks for the effects and camera motions it names.
    RequestEffects();
    AddCameraMotions();
    // Set last, so IsLoaded stays false until the follow-up requests are done.
    m_inUse = 1;
    return true;
}

// Returns false so that a check can refuse and leave in one statement. Only the pointer is kept,
// so the text must outlive the cartridge, as a string literal does.
bool CVeskMotionCartridgeData::Refuse(const char* why) {
    m_refusal = why;
    return false;
}

bool CVeskMotionCartridgeData::ReadAll(const std::uint8_t* data, std::size_t size) {
    CPackedContainer file;
    // The view only reads through the pointer.
    file.Attach(0, const_cast<std::uint8_t*>(data), size);
    const std::uint8_t* header = file.GetItem(0);
    const std::uint32_t headerSize = file.GetItemSize(0);
    if (header == nullptr || headerSize < 32) return Refuse("no header of 32 bytes");

    const std::uint32_t n = motnode::ReadU16(header + 4);
    // The header holds 32 fixed bytes and then one u16 table size per entry: 3 entries need at
    // least 38 bytes. The limit on n also bounds the writes to m_entries.
    if (n > kEntryCapacity || headerSize < 32 + 2 * n) return Refuse("more entries than its header or the list holds");
    m_events.count = motnode::ReadU16(header + 8);
    m_events.size = motnode::ReadU16(header + 10);
    m_item3.count = motnode::ReadU16(header + 12);
    m_item3.size = motnode::ReadU16(header + 14);
    m_item4.count = motnode::ReadU16(header + 16);
    m_item4.size = motnode::ReadU16(header + 18);
    m_transitions.count = motnode::ReadU16(header + 20);
    m_transitions.size = kTransitionBytes;
    const std::uint32_t referenceTotal = motnode::ReadU16(header + 22);
    m_nodes.count = n;
    m_nodes.size = kNodeRecordBytes;
    if (m_events.count > kEventCapacity || m_events.size > kEventRecordMax) return Refuse("event records beyond their limits");
    // The minimum size applies only when there are records; an empty list may state a size of 0.
    if (m_item3.size > kItem3RecordMax || (m_item3.count != 0 && m_item3.size < kItem3RecordMin))
        return Refuse("item 3 records of a size out of range");
    if (m_item4.size > kItem4RecordMax || m_item4.count > kItem4Capacity) return Refuse("item 4 records beyond their limits");
    if (!CartridgeList(file, 1, m_nodes.count, m_nodes.size, &m_nodes.base) ||
        !CartridgeList(file, 2, m_events.count, m_events.size, &m_events.base) ||
        !CartridgeList(file, 3, m_item3.count, m_item3.size, &m_item3.base) ||
        !CartridgeList(file, 4, m_item4.count, m_item4.size, &m_item4.base) ||
        !CartridgeList(file, 5, m_transitions.count, m_transitions.size, &m_transitions.base))
        return Refuse("a record list shorter than its count");

    // Motion ids: absent or empty, every entry has none; otherwise 15 per entry.
    const std::uint32_t idsSize = file.GetItemSize(6);
    if (idsSize != 0 && file.GetItem(6) != nullptr) {
        // 15 ids of 4 bytes make 60 bytes per entry, so 3 entries need 180.
        if (idsSize < 60ull * n) return Refuse("motion ids shorter than the entries");
        m_motionIds = file.GetItem(6);
    }

    // The node data block: absent or empty items leave it empty.
    const std::uint32_t blockSize = file.GetItemSize(7);
    if (blockSize != 0 && file.GetItem(7) != nullptr) {
        if (blockSize > kNodeDataMax || !m_nodeData.Attach(file.GetItem(7), blockSize)) return Refuse("a damaged node data block");
        m_nodeDataLength = blockSize;
    }

    // Entry tables, each where the previous one ended; every part must lie inside its
    // table and every run inside its list.
    std::uint64_t tableAt = 32 + 2 * static_cast<std::uint64_t>(n);
    std::uint32_t eventAt = 0, item3At = 0, item4At = 0, referenceCount = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
        // Table sizes stand together after the fixed header, while the tables follow the whole
        // size array. With 3 entries the sizes are at 32, 34 and 36 and the first table starts at
        // 38.
        const std::uint32_t tableSize = motnode::ReadU16(header + 32 + 2 * k);
        if (tableAt + tableSize > headerSize) return Refuse("an entry table beyond the header");
        const std::uint8_t* table = header + tableAt;
        std::uint32_t at = 0;
        std::uint16_t counts[4] = {};
        // Each part is a u16 count followed by that many u16 values. Counts 2, 0, 1, 3 fill 6 + 2
        // + 4 + 8 = 20 bytes, and the transition references start at byte 14.
        for (std::uint32_t part = 0; part < 4; ++part) {
            if (at + 2 > tableSize) return Refuse("an entry table shorter than its parts");
            counts[part] = motnode::ReadU16(table + at);
            at += 2;
            // Only the fourth part's values are used. The first three parts give just their
            // counts, because those records are taken in order from the shared lists.
            if (part == 3) m_entries[k].transitionIndices = table + at;
            at += 2u * counts[part];
            if (at > tableSize) return Refuse("an entry table shorter than its parts");
        }
        CVeskMotionEntry& entry = m_entries[k];
        // The run starts where the previous entry's ended: event counts 2 and 3 give the ranges
        // {0, 2} and {2, 3}.
        entry.events = {static_cast<std::uint16_t>(eventAt), counts[0]};
        entry.item3 = {static_cast<std::uint16_t>(item3At), counts[1]};
        entry.item4 = {static_cast<std::uint16_t>(item4At), counts[2]};
        // The start stays 0 because transitions are reached through transitionIndices, so entries
        // may name the same record.
        entry.transitions = {0, counts[3]};
        eventAt += counts[0];
        item3At += counts[1];
        item4At += counts[2];
        referenceCount += counts[3];
        if (eventAt > m_events.count || item3At > m_item3.count || item4At > m_item4.count ||
            referenceCount > referenceTotal)
            return Refuse("an entry's records beyond their lists");
        // Checked once here, so GetEntryTransition can follow a reference without meeting an index
        // past the list.
        for (std::uint32_t i = 0; i < counts[3]; ++i)
            if (motnode::ReadU16(m_entries[k].transitionIndices + 2 * i) >= m_transitions.count)
                return Refuse("a transition that does not exist");
        tableAt += tableSize;

        entry.nodeRecord = Record(m_nodes, k);
        // The number is read as signed, so 0xFFFF becomes -1 and is refused before it can index
        // m_map.
        const std::int32_t number = static_cast<std::int16_t>(motnode::ReadU16(entry.nodeRecord + 12));
        if (number < 0 || number >= static_cast<std::int32_t>(kMotionNumberCount)) return Refuse("a motion number out of range");
        entry.motionNumber = number;
        entry.index = static_cast<std::uint16_t>(k);
        entry.nodeData = &m_nodeData;
        entry.inUse = 1;
        // If two entries carry the same motion number, the later one replaces the earlier in the
        // map; both remain reachable by index.
        m_map[number] = static_cast<std::int16_t>(k);
    }
    // Must be set before the calls below: ReadEffectEvents compares against it, and GetMotion
    // finds nothing while it is 0.
    m_entryCount = n;
    const std::uint32_t effectSize = file.GetItemSize(9);
    if (effectSize != 0 && effectSize != kEffectEventPlaceholderSize && file.GetItem(9) != nullptr &&
        !ReadEffectEvents(file.GetItem(9), effectSize))
        return Refuse("damaged effect events");
    // The nested items: absent or empty ones leave their lists empty.
    struct Nested {
        std::uint32_t item;
        bool (CVeskMotionCartridgeData::*read)(const std::uint8_t*, std::uint32_t);
    };
    // The readers share one signature, so a table of item numbers and member pointers drives them.
    // A size of 0 skips the item, but a size without data refuses the cartridge.
    for (const Nested& nested : {Nested{8, &CVeskMotionCartridgeData::ReadGroups},
                                 Nested{10, &CVeskMotionCartridgeData::ReadPairs},
                                 Nested{11, &CVeskMotionCartridgeData::ReadCameraValues},
                                 Nested{12, &CVeskMotionCartridgeData::ReadSceneLights},
                                 Nested{13, &CVeskMotionCartridgeData::ReadSounds}}) {
        const std::uint32_t nestedSize = file.GetItemSize(nested.item);
        if (nestedSize == 0) continue;
        if (file.GetItem(nested.item) == nullptr || !(this->*nested.read)(file.GetItem(nested.item), nestedSize))
            return Refuse("a damaged group, pair, camera, scene-light or sound item");
    }
    // Every list's capacity laid end to end must fit the unit's pointer array.
    m_pointerTotal = n + m_events.count + 1 + m_item3.count + m_item4.count + referenceTotal + m_transitions.count +
                     m_groupCount + m_memberCount + m_effectEventCount + 2 * m_pairCount + m_cameraValueCount;
    // A pair counts twice and the event list takes one extra place. With 2 entries, 3 events, 1
    // item-3 record, 4 references, 2 transitions and nothing else, the total is 2 + 4 + 1 + 4 + 2
    // = 13.
    if (m_pointerTotal > GetPointerCapacity(m_key)) return Refuse("more records than the unit can hold");
    for (std::uint32_t i = 0; i < m_events.count; ++i) {
        // The event count was limited to kEventCapacity above, which keeps both attack arrays in
        // bounds.
        ReadAttackRecord(GetEventRecord(i), m_events.size, &m_attacks[i]);
        m_attackList[i] = &m_attacks[i];
    }

    // Per-entry flags by the records they own and the nodes their transitions reach.
    for (std::uint32_t k = 0; k < n; ++k) {
        // This needs a second pass, because a transition may lead to an entry that comes later in
        // the file and is mapped only after the first loop ends.
        CVeskMotionEntry& entry = m_entries[k];
        // The flag is read from the first 8 bytes, so shorter records are skipped to avoid reading
        // past them.
        if (m_events.size >= 8)
            for (std::uint32_t i = 0; i < entry.events.count; ++i)
                if ((motnode::ReadU64(GetEventRecord(entry.events.start + i)) >> 35) & 1) entry.flags |= 1u << 4;
        for (std::uint32_t i = 0; i < entry.transitions.count; ++i) {
            const std::uint8_t* transition = GetEntryTransition(entry, i);
            const CVeskMotionEntry* target = GetMotion(static_cast<std::int16_t>(motnode::ReadU16(transition + 26)));
            // A target number that is negative or has no entry adds no flags and is not an error.
            if (target == nullptr) continue;
            if ((motnode::ReadU64(target->nodeRecord) >> 43) & 1) entry.flags |= 1u << 0;
            if (target->nodeRecord[52] == 22) entry.flags |= 1u << 1;
            if (target->nodeRecord[52] == 31) entry.flags |= 1u << 2;
        }
        // The first entry to name a slot keeps it, unlike m_map, where the last one wins. Values
        // of kSpecialSlotCount or more claim no slot.
        const std::uint8_t slot = entry.nodeRecord[49];
        if (slot < kSpecialSlotCount && m_specialSlots[slot] == 0xFFFF)
            m_specialSlots[slot] = static_cast<std::uint16_t>(entry.motionNumber);
    }
    return true;
}

// Item 9: a container with one container per entry, whose items are the entry's
// records. Containers past the entry count are read but belong to no entry.
bool CVeskMotionCartridgeData::ReadEffectEvents(const std::uint8_t* item, std::uint32_t size) {
    CPackedContainer outer;
    outer.Attach(0, const_cast<std::uint8_t*>(item), size);
    const std::uint32_t containers = outer.GetCount();
    if (outer.GetCountHeld() != containers) return false;
    for (std::uint32_t k = 0; k < containers; ++k) {
        const std::uint32_t innerSize = outer.GetItemSize(k);
        // An empty container still uses up its index, so the following containers stay matched to
        // their entries, and this entry keeps an empty range.
        if (innerSize == 0) continue;
        if (outer.GetItem(k) == nullptr) return false;
        CPackedContainer inner;
        inner.Attach(0, outer.GetItem(k), innerSize);
        const std::uint32_t records = inner.GetCount();
        if (inner.GetCountHeld() != records || m_effectEventCount + records > kEffectEventCapacity) return false;
        const std::uint32_t start = m_effectEventCount;
        for (std::uint32_t j = 0; j < records; ++j) {
            const std::uint8_t* record = inner.GetItem(j);
            if (record == nullptr || inner.GetItemSize(j) < kEffectEventBytes) return false;
            // Records are separate items and need not be adjacent, so a pointer is stored for each
            // one. Extra containers also use up this table's capacity.
            m_effectEvents[m_effectEventCount++] = record;
        }
        if (k < m_entryCount)
            m_entries[k].effectEvents = {static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(records)};
    }
    return true;
}

void CVeskMotionCartridgeData::AcquireMotions(IVeskMotionSource& source, std::uint32_t familyVariant,
                                              bool zeroClassMotions) {
    constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::uint32_t fallback = kNone;
    // One acquisition, recorded; the fallback id when the motion cannot be had.
    auto acquire = [&](std::uint32_t id, std::uint32_t* usedId) -> const fzgl::CMotionData2* {
        *usedId = id;
        // With no room left to record a reference, nothing is acquired, since ReleaseMotions could
        // not give it back.
        if (m_acquiredCount >= kAcquiredCapacity) return nullptr;
        bool counted = false;
        const fzgl::CMotionData2* motion = source.Acquire(id, &counted);
        // The source's count decides what is recorded, not the returned pointer: a failed load may
        // still leave a reference to release.
        if (counted) m_acquired[m_acquiredCount++] = id;
        // No second request is made when there is no fallback yet or when the fallback is the id
        // that just failed.
        if (motion != nullptr || fallback == kNone || fallback == id) return motion;
        *usedId = fallback;
        if (m_acquiredCount >= kAcquiredCapacity) return nullptr;
        motion = source.Acquire(fallback, &counted);
        if (counted) m_acquired[m_acquiredCount++] = fallback;
        return motion;
    };
    for (std::uint32_t k = 0; k < m_entryCount && m_motionIds != nullptr; ++k) {
        CVeskMotionEntry& entry = m_entries[k];
        const std::uint8_t* ids = m_motionIds + 60ull * k;
        auto value = [ids](std::uint32_t i) { return motnode::ReadU32(ids + 4 * i); };
        std::uint32_t set = 0;
        // A set is five values: A, B, blend of B, C, blend of C. Sets start at 0, 5 and 10, so
        // variant 2 takes A from 10 and C from 13. If the chosen set has no A, set 0 is used.
        if (familyVariant == 2 && value(10) != kNone) set = 10;
        if (familyVariant == 1 && value(5) != kNone) set = 5;
        std::uint32_t idA = value(set), idB = value(set + 1), idC = value(set + 3);
        // D shares value 5 with the A of the second set and is read only when node byte 53 is 4.
        const std::uint32_t idD = entry.nodeRecord[53] == 4 ? value(5) : kNone;
        // A, B and C all become id 0, even where one had no id; D and the blend values are
        // unaffected.
        if (zeroClassMotions && entry.nodeRecord[52] != 0) idA = idB = idC = 0;
        std::uint32_t used = kNone;
        if (idA != kNone) {
            entry.motionA = acquire(idA, &used);
            entry.motionIdA = static_cast<std::uint16_t>(used);
        }
        // Set after entry 0's own A has been tried, so it serves from entry 0's B onward. It holds
        // the id after the variant and zero-class choices, and stays unset if entry 0 has no A.
        if (k == 0) fallback = idA;
        if (idB != kNone) {
            entry.motionB = acquire(idB, &used);
            entry.motionIdB = used;
            entry.blendB = static_cast<std::uint8_t>(value(set + 2));
        }
        if (idC != kNone) {
            entry.motionC = acquire(idC, &used);
            entry.motionIdC = used;
            entry.blendC = static_cast<std::uint8_t>(value(set + 4));
        }
        if (idD != kNone) {
            entry.motionD = acquire(idD, &used);
            entry.motionIdD = static_cast<std::uint16_t>(used);
        }
    }
    // Item-4 records name up to four motions (u64 ids from byte 16) with no fallback;
    // each acquired id also stands as the motion-A id of the entry of the same index.
    for (std::uint32_t i = 0; i < m_item4.count; ++i) {
        const std::uint8_t* record = GetItem4Record(i);
        // A slot is used only if its 8 bytes lie inside the record: size 40 gives slots 0 to 2,
        // and slot 3 needs 48.
        for (std::uint32_t slot = 0; slot < 4 && 24 + 8 * slot <= m_item4.size; ++slot) {
            const std::uint64_t id = motnode::ReadU64(record + 16 + 8 * slot);
            if (id == ~std::uint64_t{0} || id >= kNone || m_acquiredCount >= kAcquiredCapacity) continue;
            bool counted = false;
            m_item4Motions[i * 4 + slot] = source.Acquire(static_cast<std::uint32_t>(id), &counted);
            if (counted) m_acquired[m_acquiredCount++] = static_cast<std::uint32_t>(id);
            // With several used slots the last one's id remains. The entry's motionA pointer is
            // not changed here.
            if (i < m_entryCount) m_entries[i].motionIdA = static_cast<std::uint16_t>(id);
        }
    }
}

void CVeskMotionCartridgeData::ReleaseMotions(IVeskMotionSource& source) {
    // Gives references back in reverse order, including those of failed loads. The count is then
    // zeroed, so a second call releases nothing.
    for (std::uint32_t i = m_acquiredCount; i > 0; --i) source.Release(m_acquired[i - 1]);
    m_acquiredCount = 0;
    for (const fzgl::CMotionData2*& motion : m_item4Motions) motion = nullptr;
    // The pointers are cleared because the motions may go away with their references; the ids and
    // blend values stay.
    for (std::uint32_t k = 0; k < m_entryCount; ++k) {
        CVeskMotionEntry& entry = m_entries[k];
        entry.motionA = entry.motionB = entry.motionC = entry.motionD = nullptr;
    }
}

const CVeskMotionEntry* CVeskMotionCartridgeData::GetMotion(std::int32_t number) const {
    if (number < 0 || number >= static_cast<std::int32_t>(kMotionNumberCount)) return nullptr;
    const std::int32_t index = m_map[number];
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_entryCount) return nullptr;
    return &m_entries[index];
}

const std::uint8_t* CVeskMotionCartridgeData::GetEntryTransition(const CVeskMotionEntry& entry,
                                                                 std::uint32_t i) const {
    if (i >= entry.transitions.count || entry.transitionIndices == nullptr) return nullptr;
    // i counts within the entry, not within the transition list: with references 4 and 9, i = 1
    // gives record 9.
    return GetTransitionRecord(motnode::ReadU16(entry.transitionIndices + 2 * i));
}

bool CVeskMotionCartridgeList::Add(const CVeskMotionCartridgeData* data, std::int32_t id) {
    // One lock spans both the duplicate check and the store, so two threads cannot publish the
    // same id.
    plat::Lock lock(m_lock);
    if (data == nullptr || id < 0 || FindLocked(id) != nullptr) return false;
    for (Slot& slot : m_slots) {
        // An id of 0 or more marks a taken slot; free slots hold -1, which is why negative ids are
        // refused above.
        if (slot.id >= 0) continue;
        slot.data = data;
        slot.id = id;
        ++m_count;
        return true;
    }
    return false;
}

const CVeskMotionCartridgeData* CVeskMotionCartridgeList::Find(std::int32_t id) const {
    plat::Lock lock(m_lock);
    return FindLocked(id);
}

// The caller must hold m_lock. Add uses this so that its search and its store fall under the same
// lock.
const CVeskMotionCartridgeData* CVeskMotionCartridgeList::FindLocked(std::int32_t id) const {
    if (id < 0) return nullptr;
    for (const Slot& slot : m_slots)
        if (slot.id == id) return slot.data;
    return nullptr;
}

void CVeskMotionCartridgeList::Release(std::int32_t id) {
    plat::Lock lock(m_lock);
    for (Slot& slot : m_slots) {
        // Without the test for negative ids, Release(-1) would match the free slots and lower
        // m_count for each of them.
        if (slot.id != id || id < 0) continue;
        slot = Slot{};
        --m_count;
    }
}

CVeskMotionCartridgeList& GetMotionCartridgeList() {
    // Built on the first call, so the constructor has initialized the lock before any caller can
    // use the list.
    static CVeskMotionCartridgeList s_list;
    return s_list;
}
