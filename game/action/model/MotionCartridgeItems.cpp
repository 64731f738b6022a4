// The cartridge's nested items (groups of members, record pairs, camera values) and
// the effect resources its records name. Every nested container is read through a
// checked view: a count its bytes cannot hold, a record shorter than its kind or more
// records than the cartridge keeps refuses the whole file.
#include "game/action/actions/MotionNodeRecords.h"
#include "game/action/model/MotionCartridge.h"
#include "game/data/EffectResourceNeeds.h"
#include "game/main/PackedContainer.h"

namespace {

// Item k of a nested container as a view; false when its table is damaged.
bool CartridgeInner(const CPackedContainer& outer, std::uint32_t k, CPackedContainer* inner) {
    const std::uint32_t size = outer.GetItemSize(k);
    if (size == 0) return true;
    if (outer.GetItem(k) == nullptr) return false;
    inner->Attach(0, outer.GetItem(k), size);
    return inner->GetCountHeld() == inner->GetCount();
}

bool CartridgeOuter(const std::uint8_t* item, std::uint32_t size, CPackedContainer* outer) {
    outer->Attach(0, const_cast<std::uint8_t*>(item), size);
    return outer->GetCountHeld() == outer->GetCount();
}

} // namespace

// Item 8: per entry a container of groups; a group is a container whose item 0 is the
// group record and whose further items are its members.
bool CVeskMotionCartridgeData::ReadGroups(const std::uint8_t* item, std::uint32_t size) {
    CPackedContainer outer;
    if (!CartridgeOuter(item, size, &outer)) return false;
    const std::uint32_t containers = outer.GetCount();
    for (std::uint32_t k = 0; k < containers; ++k) {
        CPackedContainer groups;
        if (!CartridgeInner(outer, k, &groups)) return false;
        if (!groups.IsLoaded()) continue;
        const std::uint32_t start = m_memberCount;
        for (std::uint32_t g = 0; g < groups.GetCount(); ++g) {
            CPackedContainer group;
            if (!CartridgeInner(groups, g, &group) || !group.IsLoaded() || group.GetCount() == 0) return false;
            const std::uint8_t* record = group.GetItem(0);
            if (record == nullptr || group.GetItemSize(0) < kGroupRecordBytes || m_groupCount >= kGroupCapacity)
                return false;
            m_groups[m_groupCount++] = record;
            for (std::uint32_t j = 1; j < group.GetCount(); ++j) {
                const std::uint8_t* member = group.GetItem(j);
                if (member == nullptr || group.GetItemSize(j) < kMemberRecordBytes || m_memberCount >= kMemberCapacity)
                    return false;
                m_members[m_memberCount++] = {member, record};
            }
        }
        if (k < m_entryCount)
            m_entries[k].members = {static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(m_memberCount - start)};
    }
    return true;
}

// Item 10: per entry a container of pairs, item 2j the 32-byte record and 2j + 1 the
// 34-byte one; a lone last item has no partner and is not read.
bool CVeskMotionCartridgeData::ReadPairs(const std::uint8_t* item, std::uint32_t size) {
    CPackedContainer outer;
    if (!CartridgeOuter(item, size, &outer)) return false;
    for (std::uint32_t k = 0; k < outer.GetCount(); ++k) {
        CPackedContainer pairs;
        if (!CartridgeInner(outer, k, &pairs)) return false;
        if (!pairs.IsLoaded()) continue;
        const std::uint32_t start = m_pairCount;
        for (std::uint32_t j = 0; j + 1 < pairs.GetCount(); j += 2) {
            const std::uint8_t* first = pairs.GetItem(j);
            const std::uint8_t* second = pairs.GetItem(j + 1);
            if (first == nullptr || second == nullptr || pairs.GetItemSize(j) < kPairFirstBytes ||
                pairs.GetItemSize(j + 1) < kPairSecondBytes || m_pairCount >= kPairCapacity)
                return false;
            m_pairs[m_pairCount++] = {first, second};
        }
        if (k < m_entryCount)
            m_entries[k].pairs = {static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(m_pairCount - start)};
    }
    return true;
}

namespace {

// Item k of the outer container is entry k's container of records, each at least `least`
// bytes: `take` keeps one (false when the cartridge is full), `run` is told each entry's
// first kept index and count. False for a damaged container or a record refused.
template <class TTake, class TRun>
bool ReadEntryRecords(const std::uint8_t* item, std::uint32_t size, std::uint32_t least, std::uint32_t* count,
                      TTake take, TRun run) {
    CPackedContainer outer;
    if (!CartridgeOuter(item, size, &outer)) return false;
    for (std::uint32_t k = 0; k < outer.GetCount(); ++k) {
        CPackedContainer records;
        if (!CartridgeInner(outer, k, &records)) return false;
        if (!records.IsLoaded()) continue;
        const std::uint32_t start = *count;
        for (std::uint32_t j = 0; j < records.GetCount(); ++j) {
            const std::uint8_t* record = records.GetItem(j);
            if (record == nullptr || records.GetItemSize(j) < least || !take(record)) return false;
        }
        run(k, start, *count - start);
    }
    return true;
}

} // namespace

// Item 11: per entry a container of items, each starting with a u32 value.
bool CVeskMotionCartridgeData::ReadCameraValues(const std::uint8_t* item, std::uint32_t size) {
    return ReadEntryRecords(
        item, size, 4, &m_cameraValueCount,
        [this](const std::uint8_t* value) {
            if (m_cameraValueCount >= kCameraValueCapacity) return false;
            m_cameraValues[m_cameraValueCount++] = motnode::ReadU32(value);
            return true;
        },
        [this](std::uint32_t k, std::uint32_t start, std::uint32_t n) {
            if (k >= m_entryCount) return;
            m_entries[k].cameraValues = {static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(n)};
            m_entries[k].cameraList = m_cameraValues + start;
        });
}

// Item 12: per entry a container of light records. The director reads the entries
// decoded, so each record is read here once, byte by byte.
bool CVeskMotionCartridgeData::ReadSceneLights(const std::uint8_t* item, std::uint32_t size) {
    return ReadEntryRecords(
        item, size, kSceneLightBytes, &m_sceneLightCount,
        [this](const std::uint8_t* p) {
            if (m_sceneLightCount >= kSceneLightCapacity) return false;
            SSceneLightEntry& entry = m_sceneLightEntries[m_sceneLightCount];
            for (std::uint32_t c = 0; c < 4; ++c) entry.rotation[c] = motnode::ReadI16(p + 4 + 2 * c);
            for (std::uint32_t c = 0; c < 3; ++c) entry.offset[c] = motnode::ReadI16(p + 12 + 2 * c);
            for (std::uint32_t c = 0; c < 5; ++c) entry.curves[c] = motnode::ReadI16(p + 18 + 2 * c);
            entry.joint = static_cast<std::int8_t>(p[28]);
            m_sceneLightItems[m_sceneLightCount] = {motnode::ReadU32(p), &entry};
            m_sceneLightTable[m_sceneLightCount] = &m_sceneLightItems[m_sceneLightCount];
            ++m_sceneLightCount;
            return true;
        },
        [this](std::uint32_t k, std::uint32_t start, std::uint32_t n) {
            if (k < m_entryCount) m_entries[k].sceneLights = {m_sceneLightTable, start, static_cast<std::uint16_t>(n)};
        });
}

// Item 13: per entry a container of 16-byte sound records: start and end frames (u16
// each), category, index, unit filter, stop fade, volume in tenths (i32), pitch (i16),
// channel and joint.
bool CVeskMotionCartridgeData::ReadSounds(const std::uint8_t* item, std::uint32_t size) {
    return ReadEntryRecords(
        item, size, kSoundBytes, &m_soundCount,
        [this](const std::uint8_t* p) {
            if (m_soundCount >= kSoundCapacity) return false;
            SMotionSoundParams& params = m_soundParams[m_soundCount];
            params.category = p[4];
            params.index = p[5];
            params.unitFilter = p[6];
            params.stopFade = static_cast<std::int8_t>(p[7]);
            params.volumeTenths = static_cast<std::int32_t>(motnode::ReadU32(p + 8));
            params.pitch = motnode::ReadI16(p + 12);
            params.channel = static_cast<std::int8_t>(p[14]);
            params.joint = static_cast<std::int8_t>(p[15]);
            SMotionSoundEntry& entry = m_sounds[m_soundCount];
            entry.startFrame = motnode::ReadU16(p);
            entry.endFrame = motnode::ReadU16(p + 2);
            entry.params = &params;
            entry.handle.store(0, std::memory_order_relaxed);
            m_soundTable[m_soundCount] = &entry;
            ++m_soundCount;
            return true;
        },
        [this](std::uint32_t k, std::uint32_t start, std::uint32_t n) {
            if (k < m_entryCount) m_entries[k].sounds = {m_soundTable, start, static_cast<std::uint16_t>(n)};
        });
}

// Both effects of every event record (bytes 175 and 126-127, 181 and 182-183) and the
// effect of every effect event (byte 31 and bytes 14-15); an effect event marked for
// party members only (byte 54 = 1) is not wanted by a unit outside the party.
void CVeskMotionCartridgeData::RequestEffects() {
    auto request = [this](std::uint32_t category, std::uint32_t number) {
        const std::uint32_t index = ToEffectResourceIndex(category, number);
        if (index == kEffectResourceNone) return;
        MarkEffectResourceNeeded(index);
        ++m_requestedEffects;
    };
    for (std::uint32_t i = 0; i < m_events.count; ++i) {
        const std::uint8_t* record = GetEventRecord(i);
        if (m_events.size >= 176) request(record[175], motnode::ReadU16(record + 126));
        if (m_events.size >= 184) request(record[181], motnode::ReadU16(record + 182));
    }
    const bool outsideParty = m_key.partySlot > 3;
    for (std::uint32_t i = 0; i < m_effectEventCount; ++i) {
        const std::uint8_t* record = m_effectEvents[i];
        if (record[54] == 1 && outsideParty) continue;
        request(record[31], motnode::ReadU16(record + 14));
    }
}
