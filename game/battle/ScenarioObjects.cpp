/*
 * Turns the items of a packed scenario container into the fixed tables of S_SCENARIO_OBJECTS.
 * ReadScenarioObjects checks the item count and hands the items to ReadScenarioItem, which pairs a
 * table with a record reader. The shared table loop runs that reader over a bounds-checked word
 * cursor, drops records that end early or are rejected, and stores the rest at the position the
 * reader returns. Loading clears nothing, so a table entry that no record names keeps what it
 * held; Reset is the step that brings back the defaults.
 */
#include "game/battle/ScenarioObjects.h"

#include "game/battle/UnitCodes.h"
#include "game/main/PackedContainer.h"

#include <type_traits>

namespace {

// Little-endian 32-bit words over an item; a word past the end marks the record short
// and reads 0.
class CScenarioWordReader {
public:
    CScenarioWordReader(const std::uint8_t* bytes, std::uint32_t size) : m_bytes(bytes), m_size(size) {}
    std::int32_t Next() {
        // The offset grows only after four bytes were found, or jumps to the size, so the unsigned
        // subtraction does not wrap. With 10 bytes, words come from offsets 0 and 4; the third
        // call finds 2 bytes left, marks the record short and moves to 10, so later calls fail
        // too.
        if (m_bytes == nullptr || m_size - m_offset < 4 || m_offset > m_size) {
            m_short = true;
            m_offset = m_size;
            return 0;
        }
        const std::uint8_t* p = m_bytes + m_offset;
        m_offset += 4;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
    }
    CUnitKey NextKey() {
        CUnitKey key;
        DecodeUnitTypeCode(&key, static_cast<std::uint32_t>(Next()));
        return key;
    }
    // Starts a record; true when the previous one was whole.
    void BeginRecord() { m_short = false; }
    bool IsWhole() const { return !m_short; }

private:
    const std::uint8_t* m_bytes;
    std::uint32_t m_size;
    std::uint32_t m_offset = 0;
    bool m_short = false;
};

bool IsValidScenarioKey(const CUnitKey& key) { return key.kind != CUnitKey::kNone && static_cast<std::int16_t>(key.id) >= 0; }

std::int64_t ClampScenarioWide(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Takes five words. The value keeps only the low 16 bits of its word, so 65535 in the file is
// stored as -1.
void ReadGroupEntry(CScenarioWordReader& in, S_GROUP_ENTRY* entry) {
    entry->key = in.NextKey();
    entry->count = in.Next();
    entry->markedCount = in.Next();
    entry->value = static_cast<std::int16_t>(in.Next());
    entry->flag = in.Next();
}

// Reads count records; each whole record that its check accepts lands at its position.
template <typename Record, std::uint32_t N, typename ReadFn>
void ReadScenarioTable(Record (&table)[N], std::uint32_t count, const std::uint8_t* bytes, std::uint32_t size, ReadFn read) {
    CScenarioWordReader in(bytes, size);
    for (std::uint32_t i = 0; i < count; ++i) {
        Record record{};
        in.BeginRecord();
        const std::int64_t position = read(in, record);
        // Once one record is short the bytes are used up, so the rest is given up; records stored
        // before it stay.
        if (!in.IsWhole()) return;
        // Positions are 64-bit so that a reader can return -1 to reject, while an index word of -1
        // arrives as 4294967295; both miss the table. Of two records with one position the later
        // stays.
        if (position >= 0 && position < static_cast<std::int64_t>(N)) table[position] = record;
    }
}

template <std::uint32_t W, std::uint32_t N>
void ReadScenarioWordTable(SScenarioWords<W> (&table)[N], const std::uint8_t* bytes, std::uint32_t size) {
    ReadScenarioTable(table, N, bytes, size, [](CScenarioWordReader& in, SScenarioWords<W>& r) -> std::int64_t {
        for (std::int32_t& w : r.words) w = in.Next();
        return static_cast<std::uint32_t>(r.words[0]);
    });
}

std::int64_t ReadPlacementRecord(CScenarioWordReader& in, S_PLACEMENT_RECORD& r) {
    std::int32_t w[10];
    // All ten words are taken before any check, because a rejected record must still leave the
    // cursor at the start of the next one.
    w[0] = in.Next();
    r.key = in.NextKey();
    for (std::uint32_t i = 2; i < 10; ++i) w[i] = in.Next();
    const auto slot = static_cast<std::uint32_t>(w[0]);
    if (slot != 0 && (slot < 10 || slot > 63)) return -1;
    if (!IsValidScenarioKey(r.key) || static_cast<std::uint32_t>(w[2]) > 1) return -1;
    r.unitSlot = slot;
    r.side = w[2];
    r.position = {ScenarioWordToCoordinate(w[3]), 0.0f, ScenarioWordToCoordinate(w[4]), 1.0f};
    r.direction = ScenarioWordToDirection(w[5]);
    r.flag = w[6] != 0 ? 1 : 0;
    r.valueA = w[7];
    r.valueB = w[9];
    return slot;
}

std::int64_t ReadMonsterGroup(CScenarioWordReader& in, S_MONSTER_GROUP& r) {
    r.index = in.Next();
    r.value = in.Next();
    r.key = in.NextKey();
    for (S_GROUP_ENTRY& e : r.entries) ReadGroupEntry(in, &e);
    return static_cast<std::uint32_t>(r.index);
}

// Index, target and side must pass or the record is dropped; a bad cell only cuts it short. If
// cellZ0 is 200, the loop stops at 5: cellX0 stays, cellZ0, cellX1, cellZ1 and the angle keep 0,
// and the link is still stored.
std::int64_t ReadLinkRecord(CScenarioWordReader& in, S_LINK_RECORD& r) {
    std::int32_t w[9];
    for (std::int32_t& v : w) v = in.Next();
    // The fields are kept in order while each passes its bound; the first that
    // fails ends the record with its defaults after it.
    const std::uint32_t bounds[8] = {32, 32, 2, 0xFFFFFFFFu, 128, 128, 128, 128};
    std::int32_t* fields[8] = {&r.index, &r.target, &r.side, nullptr, &r.cellX0, &r.cellZ0, &r.cellX1, &r.cellZ1};
    std::uint32_t i = 0;
    for (; i < 8; ++i) {
        if (i == 3) {
            r.flag = w[3] != 0 ? 1 : 0;
            continue;
        }
        if (static_cast<std::uint32_t>(w[i]) >= bounds[i]) break;
        *fields[i] = w[i];
    }
    if (i == 8) r.angle = ScenarioWordToDirection(w[8]);
    if (i < 3) return -1;
    return static_cast<std::uint32_t>(r.index);
}

std::int64_t ReadWaveRecord(CScenarioWordReader& in, S_WAVE_RECORD& r) {
    r.index = in.Next();
    r.spawnPoint = in.Next();
    r.value = in.Next();
    r.duration = in.Next();
    r.value4 = in.Next();
    r.repeatCount = in.Next();
    if (r.repeatCount == 0) r.repeatCount = 1;
    r.pause = in.Next();
    for (S_GROUP_ENTRY& e : r.entries) ReadGroupEntry(in, &e);
    return static_cast<std::uint32_t>(r.index);
}

} // namespace

// Widened to 64 bits so that a large word cannot overflow before the clamp. Word 3 gives 300, 0 is
// raised to 50, and 640 gives 64000, cut to 63950.
float ScenarioWordToCoordinate(std::int32_t word) {
    return static_cast<float>(ClampScenarioWide(static_cast<std::int64_t>(word) * 100, 50, 63950));
}

// Eighth turns to radians, from above -pi up to pi: word 2 is 90 degrees, 6 is 270 and becomes
// -90, 8 is 360 and becomes 0. Negative words give 0, and words above 8 are clamped to 360, so
// they give 0 as well.
float ScenarioWordToDirection(std::int32_t word) {
    std::int64_t degrees = ClampScenarioWide(static_cast<std::int64_t>(word) * 45, 0, 360);
    if (degrees > 180) degrees -= 360;
    return static_cast<float>(degrees) * 0.017453292f;
}

void S_SCENARIO_OBJECTS::Reset() {
    auto fill = [](auto& table) {
        for (auto& record : table) record = std::remove_reference_t<decltype(record)>{};
    };
    fill(arms);
    fill(placements);
    fill(groups);
    fill(links);
    fill(spawnPoints);
    fill(table7);
    fill(table9);
    fill(table10);
    fill(table11);
    fill(table6);
    fill(table12);
    fill(waves);
    loaded = 0;
}

// The default slot 536 fails, so a reset record is not a valid placement. Slots 1 to 3 pass here,
// although the file reader accepts only 0 and 10 to 63.
bool S_PLACEMENT_RECORD::IsValidPlacement() const {
    if ((unitSlot >= 4 && unitSlot <= 9) || unitSlot > 63 || key.kind == CUnitKey::kNone) return false;
    return static_cast<std::int16_t>(key.id) >= 0 && static_cast<std::uint32_t>(side) < 2;
}

std::uint32_t CountGroupUnits(const S_MONSTER_GROUP& group) {
    std::uint32_t n = IsValidScenarioKey(group.key) ? 1u : 0u;
    for (const S_GROUP_ENTRY& entry : group.entries)
        if (IsValidScenarioKey(entry.key) && entry.count > 0) n += static_cast<std::uint32_t>(entry.count);
    return n;
}

void ReadScenarioItem(S_SCENARIO_OBJECTS* o, std::uint32_t item, const std::uint8_t* bytes, std::uint32_t size) {
    switch (item) {
    case 0:
        ReadScenarioTable(o->arms, 32, bytes, size, [](CScenarioWordReader& in, S_ARMS_ENTRY& r) -> std::int64_t {
            r.index = in.Next();
            r.state = in.Next();
            r.armsId = in.Next();
            return static_cast<std::uint32_t>(r.index);
        });
        break;
    case 1:
        ReadScenarioTable(o->placements, 64, bytes, size, ReadPlacementRecord);
        break;
    case 3:
        ReadScenarioTable(o->groups, 32, bytes, size, ReadMonsterGroup);
        break;
    case 4:
        ReadScenarioTable(o->links, 32, bytes, size, ReadLinkRecord);
        break;
    case 5:
        ReadScenarioTable(o->spawnPoints, 64, bytes, size, [](CScenarioWordReader& in, S_SPAWN_POINT_RECORD& r) -> std::int64_t {
            r.index = in.Next();
            r.state = in.Next();
            r.enabled = in.Next();
            r.value = in.Next();
            r.monsterId = in.Next();
            r.hpPercent = in.Next();
            return static_cast<std::uint32_t>(r.index);
        });
        break;
    case 6: ReadScenarioWordTable(o->table6, bytes, size); break;
    case 7: ReadScenarioWordTable(o->table7, bytes, size); break;
    case 9: ReadScenarioWordTable(o->table9, bytes, size); break;
    case 10: ReadScenarioWordTable(o->table10, bytes, size); break;
    case 12: ReadScenarioWordTable(o->table12, bytes, size); break;
    case 11:
        ReadScenarioTable(o->table11, 32, bytes, size, [](CScenarioWordReader& in, S_SCENARIO_ROW11& r) -> std::int64_t {
            r.index = in.Next();
            r.a = in.Next();
            r.b = in.Next();
            // The low word comes first in the file. Two statements fix the reading order, and the
            // unsigned casts stop a low word of -1 from filling the upper half.
            const auto low = static_cast<std::uint32_t>(in.Next());
            const auto high = static_cast<std::uint32_t>(in.Next());
            r.c = static_cast<std::uint64_t>(high) << 32 | low;
            return static_cast<std::uint32_t>(r.index);
        });
        break;
    case 13:
        ReadScenarioTable(o->waves, 64, bytes, size, ReadWaveRecord);
        break;
    // Items 2 and 8 have no table here and are ignored, as is any number past 13.
    default: break;
    }
}

bool ReadScenarioObjects(S_SCENARIO_OBJECTS* objects, const CPackedContainer& container) {
    if (container.GetCount() != S_SCENARIO_OBJECTS::kItems) return false;
    static constexpr std::uint32_t kOrder[] = {1, 4, 3, 13, 0, 5, 6, 7, 9, 10, 12, 11};
    for (const std::uint32_t item : kOrder)
        ReadScenarioItem(objects, item, container.GetItem(item), container.GetItemSize(item));
    // Set even when items were short or empty; it tells that the container had the right count,
    // not that records were found.
    objects->loaded = 1;
    return true;
}
