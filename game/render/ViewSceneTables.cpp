/*
 * Turns archive entries into tables of 32-bit cells and answers lookups for hit sounds, effect
 * variants, camera records and voice alternatives. A loader reads its entry whole and passes the
 * bytes to its From counterpart, which copies out what it needs, so the raw block can be freed as
 * soon as the load returns. Sounds and effects sit in the tables as pairs of cells, which become
 * ids only when a group index is built or a lookup runs. A lookup that finds no row falls back to
 * the id it was given, a null pointer or a none value. Record pointers handed out point into the
 * tables' own heap blocks, so they end with the next load or unload.
 */
#include "game/render/ViewSceneTables.h"

#include "game/main/DataArchive.h"
#include "game/main/EffectResourceIndex.h"
#include "game/main/PackedContainer.h"
#include "game/main/XLSBinary.h"
#include "game/sound/SoundIds.h"
#include "source/system/SystemHeap.h"

#include <cstring>

namespace {

constexpr std::int32_t kHitSetFile = 4358;
constexpr std::int32_t kEffectVariantFile = 4359;
constexpr std::int32_t kCamera24File = 4360;
constexpr std::int32_t kCamera14File = 4361;
// The first of four consecutive entries: unit table t is read from this number plus t, so table 2
// comes from 4364.
constexpr std::int32_t kUnitFirstFile = 4362;
constexpr std::int32_t kVoiceAlternativeFile = 6033;
// The cells each table's rows must hold: hit-set items 0..4, the effect variants, the
// two camera tables and the four unit tables.
constexpr std::uint32_t kHitSetCells[] = {4, 3, 2, 16, 16};
// Two pairs: cells 0 and 1 name the effect a group is found by, cells 2 and 3 the effect that
// replaces it.
constexpr std::uint32_t kEffectVariantCells = 4;
constexpr std::uint32_t kCamera24Cells = 14;
constexpr std::uint32_t kCamera14Cells = 7;
constexpr std::uint32_t kUnitCells[] = {6, 9, 7, 13};

// An archive entry read whole into a system-heap block; empty when it is missing.
struct SEntry {
    explicit SEntry(std::int32_t file) {
        size = GetArchiveFileSize(file);
        if (size != 0) bytes = static_cast<std::uint8_t*>(ReadArchiveFile(file, nullptr, 0, 0, nullptr));
        // A failed read also clears the size, so the loaders never see a length without bytes
        // behind it.
        if (bytes == nullptr) size = 0;
    }
    ~SEntry() {
        if (bytes != nullptr) SystemHeap::Free(bytes, true);
    }
    // The destructor frees the block, so a copy would free it a second time.
    SEntry(const SEntry&) = delete;
    SEntry& operator=(const SEntry&) = delete;
    std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
};

} // namespace

// Every cell must be an integer of at most 32 bits; a string or float cell, or fewer
// columns than the table needs, leaves the table empty.
bool CViewSceneTables::ReadTable(const std::uint8_t* bytes, std::size_t size, std::uint32_t columns, Table* out) {
    // Runs before any check, so a failed read leaves the table empty rather than holding its old
    // rows. The table passed in must therefore be either empty or the owner of its blocks.
    Free(out);
    if (bytes == nullptr || size < CXLSBinary::kHeaderSize) return false;
    CXLSBinary xl;
    if (!xl.Attach(bytes, size)) return false;
    const std::uint32_t rows = xl.GetRowCount();
    if (rows == 0 || xl.GetColumnCount() < columns) return false;
    // Column types are checked once, before allocating, so that the copy loop below meets only
    // integer columns with a width. Columns past the needed ones are neither checked nor copied.
    for (std::uint32_t c = 0; c < columns; ++c) {
        const std::uint32_t type = xl.GetColumnType(c);
        if (type == CXLSBinary::kString || type == CXLSBinary::kFloat || CXLSBinary::CellWidth(type) == 0) return false;
    }
    auto* cells = static_cast<std::uint32_t*>(
        SystemHeap::Alloc(16, static_cast<std::uint64_t>(rows) * columns * sizeof(std::uint32_t), true));
    if (cells == nullptr) return false;
    for (std::uint32_t r = 0; r < rows; ++r) {
        for (std::uint32_t c = 0; c < columns; ++c) {
            const std::uint8_t* cell = xl.GetCellPointer(r, c);
            if (cell == nullptr) {
                SystemHeap::Free(cells, true);
                return false;
            }
            // Unsigned widening, as the record fields are unsigned.
            std::uint32_t v = 0;
            // Assembles the cell from its lowest byte up: bytes 34 12 (hex) give 0x1234. Nothing
            // is sign-extended, so a two-byte FF FF becomes 65535 and a reader that wants -1 has
            // to narrow it to 16 bits.
            for (std::uint32_t b = 0; b < CXLSBinary::CellWidth(xl.GetColumnType(c)); ++b)
                v |= static_cast<std::uint32_t>(cell[b]) << (8 * b);
            cells[r * columns + c] = v;
        }
    }
    xl.Detach(false);
    *out = Table{cells, rows, columns, nullptr, 0};
    return true;
}

// Indexes a table made of blocks of kGroupRows rows, keyed by the id in the first row of a block;
// the keys of the other rows are not looked at. The division drops an incomplete block at the end,
// and a table shorter than one block succeeds with no groups. The old groups pointer is
// overwritten, so the table must come fresh from ReadTable.
bool CViewSceneTables::BuildGroups(Table* table, bool soundKey) {
    const std::uint32_t count = table->rows / kGroupRows;
    if (count == 0) return true;
    auto* groups = static_cast<Group*>(SystemHeap::Alloc(16, count * sizeof(Group), true));
    if (groups == nullptr) return false;
    for (std::uint32_t g = 0; g < count; ++g) {
        const std::uint32_t* row = table->Row(g * kGroupRows);
        groups[g] = Group{soundKey ? SoundOf(row) : EffectOf(row), static_cast<std::int32_t>(g * kGroupRows)};
    }
    table->groups = groups;
    table->groupCount = count;
    return true;
}

void CViewSceneTables::Free(Table* table) {
    if (table->cells != nullptr) SystemHeap::Free(table->cells, true);
    if (table->groups != nullptr) SystemHeap::Free(table->groups, true);
    *table = Table{};
}

// A linear search: when two blocks share a key the earlier one wins, and a table without groups
// gives -1.
std::int32_t CViewSceneTables::FindGroup(const Table& table, std::uint32_t key) {
    for (std::uint32_t g = 0; g < table.groupCount; ++g)
        if (table.groups[g].key == key) return table.groups[g].firstRow;
    return -1;
}

// The category cell is taken back as signed, so 0xFFFFFFFF reads as -1, while the index keeps its
// low byte only: 0x105 becomes 5.
std::uint32_t CViewSceneTables::SoundOf(const std::uint32_t* pair) {
    SoundCategoryRef ref;
    ref.category = static_cast<std::int32_t>(pair[0]);
    ref.index = static_cast<std::uint8_t>(pair[1] & 0xFFu);
    return SoundIdFromCategory(ref);
}

std::uint32_t CViewSceneTables::EffectOf(const std::uint32_t* pair) { return ToEffectResourceIndex(pair[0], pair[1]); }

// Loads whichever items can be read. An item that is absent or malformed leaves its own table
// empty without stopping the rest, and the result is true when at least one table has rows.
bool CViewSceneTables::LoadHitSetsFrom(const std::uint8_t* bytes, std::size_t size) {
    UnloadHitSets();
    if (bytes == nullptr || size < 4) return false;
    // The parsers read through a private copy: the container view wants writable bytes.
    auto* copy = static_cast<std::uint8_t*>(SystemHeap::Alloc(16, size, true));
    if (copy == nullptr) return false;
    std::memcpy(copy, bytes, size);
    CPackedContainer container;
    container.Attach(0, copy, size);
    bool any = false;
    for (std::uint32_t item = 0; item < kHitSetItems && item < container.GetCountHeld(); ++item) {
        const std::uint8_t* data = container.GetItem(item);
        if (data == nullptr || !ReadTable(data, container.GetItemSize(item), kHitSetCells[item], &m_hitSets[item]))
            continue;
        // Only item 0 is searched by sound id. Its rows are reached through the groups alone, so
        // without them the table is dropped.
        if (item == 0 && !BuildGroups(&m_hitSets[0], true)) Free(&m_hitSets[0]);
        any = any || m_hitSets[item].rows != 0;
    }
    // The container still refers to the copy, so it is released before the copy is freed. The
    // tables keep their own cells and outlive both.
    container.Release();
    SystemHeap::Free(copy, true);
    return any;
}

// Copies the bytes as they are, one row of alternatives per voice kind. Input longer than the
// array is cut off, and shorter or null input leaves the remainder zero.
void CViewSceneTables::LoadVoiceAlternativesFrom(const std::uint8_t* bytes, std::size_t size) {
    std::memset(m_voiceAlternatives, 0, sizeof(m_voiceAlternatives));
    if (bytes == nullptr) return;
    std::memcpy(m_voiceAlternatives, bytes, size < sizeof(m_voiceAlternatives) ? size : sizeof(m_voiceAlternatives));
}

bool CViewSceneTables::LoadEffectVariantsFrom(const std::uint8_t* bytes, std::size_t size) {
    UnloadEffectVariants();
    if (!ReadTable(bytes, size, kEffectVariantCells, &m_effectVariants)) return false;
    if (!BuildGroups(&m_effectVariants, false)) Free(&m_effectVariants);
    // Rows are tested again because a failed group build has just emptied the table.
    return m_effectVariants.rows != 0;
}

// Packs the fourteen columns into records whose fields take 2 + 14 + 2 + 4 + 2 = 24 bytes. Cells
// wider than their field lose their upper bits.
bool CViewSceneTables::LoadCameraRecords24From(const std::uint8_t* bytes, std::size_t size) {
    if (m_camera24 != nullptr) SystemHeap::Free(m_camera24, true);
    m_camera24 = nullptr;
    m_camera24Rows = 0;
    Table t;
    if (!ReadTable(bytes, size, kCamera24Cells, &t)) return false;
    m_camera24 = static_cast<SCameraRecord24*>(SystemHeap::Alloc(16, t.rows * sizeof(SCameraRecord24), true));
    if (m_camera24 != nullptr) {
        for (std::uint32_t r = 0; r < t.rows; ++r) {
            const std::uint32_t* c = t.Row(r);
            SCameraRecord24& rec = m_camera24[r];
            rec.code = static_cast<std::uint16_t>(c[0]);
            for (std::uint32_t i = 0; i < 7; ++i) rec.words[i] = static_cast<std::uint16_t>(c[1 + i]);
            rec.bytesA[0] = static_cast<std::uint8_t>(c[8]);
            rec.bytesA[1] = static_cast<std::uint8_t>(c[9]);
            rec.wordsB[0] = static_cast<std::uint16_t>(c[10]);
            rec.wordsB[1] = static_cast<std::uint16_t>(c[11]);
            rec.bytesB[0] = static_cast<std::uint8_t>(c[12]);
            rec.bytesB[1] = static_cast<std::uint8_t>(c[13]);
        }
        // Set only once the records are filled. If the allocation fails the count stays 0, which
        // makes the getter refuse every index and this load return false.
        m_camera24Rows = t.rows;
    }
    Free(&t);
    return m_camera24Rows != 0;
}

bool CViewSceneTables::LoadCameraRecords14From(const std::uint8_t* bytes, std::size_t size) {
    if (m_camera14 != nullptr) SystemHeap::Free(m_camera14, true);
    m_camera14 = nullptr;
    m_camera14Rows = 0;
    Table t;
    if (!ReadTable(bytes, size, kCamera14Cells, &t)) return false;
    m_camera14 = static_cast<SShakePreset*>(SystemHeap::Alloc(16, t.rows * sizeof(SShakePreset), true));
    if (m_camera14 != nullptr) {
        for (std::uint32_t r = 0; r < t.rows; ++r) {
            const std::uint32_t* c = t.Row(r);
            SShakePreset& p = m_camera14[r];
            // Narrowing to 16 bits brings back the sign that the unsigned widening dropped: 65535
            // becomes -1.
            p = SShakePreset{static_cast<std::int16_t>(c[0]), static_cast<std::int16_t>(c[1]),
                             static_cast<std::int16_t>(c[2]), static_cast<std::int16_t>(c[3]),
                             static_cast<std::int16_t>(c[4]), static_cast<std::int16_t>(c[5]),
                             static_cast<std::int16_t>(c[6])};
        }
        m_camera14Rows = t.rows;
    }
    Free(&t);
    return m_camera14Rows != 0;
}

bool CViewSceneTables::LoadUnitTableFrom(std::uint32_t table, const std::uint8_t* bytes, std::size_t size) {
    if (table >= kUnitTables) return false;
    return ReadTable(bytes, size, kUnitCells[table], &m_unit[table]);
}

bool CViewSceneTables::LoadHitSets() {
    const SEntry entry(kHitSetFile);
    return LoadHitSetsFrom(entry.bytes, entry.size);
}

void CViewSceneTables::LoadVoiceAlternatives() {
    const SEntry entry(kVoiceAlternativeFile);
    LoadVoiceAlternativesFrom(entry.bytes, entry.size);
}

bool CViewSceneTables::LoadEffectVariants() {
    const SEntry entry(kEffectVariantFile);
    return LoadEffectVariantsFrom(entry.bytes, entry.size);
}

bool CViewSceneTables::LoadCameraTables() {
    const SEntry a(kCamera24File);
    const bool first = LoadCameraRecords24From(a.bytes, a.size);
    const SEntry b(kCamera14File);
    // The second load stands left of the && so that it runs even when the first has failed.
    return LoadCameraRecords14From(b.bytes, b.size) && first;
}

bool CViewSceneTables::LoadUnitTables() {
    bool all = true;
    for (std::uint32_t t = 0; t < kUnitTables; ++t) {
        const SEntry entry(kUnitFirstFile + static_cast<std::int32_t>(t));
        // Same order for the same reason: one bad table turns the result false but does not keep
        // the later ones from loading.
        all = LoadUnitTableFrom(t, entry.bytes, entry.size) && all;
    }
    return all;
}

void CViewSceneTables::UnloadHitSets() {
    for (Table& t : m_hitSets) Free(&t);
}

void CViewSceneTables::UnloadEffectVariants() { Free(&m_effectVariants); }

void CViewSceneTables::UnloadCameraTables() {
    if (m_camera24 != nullptr) SystemHeap::Free(m_camera24, true);
    if (m_camera14 != nullptr) SystemHeap::Free(m_camera14, true);
    m_camera24 = nullptr;
    m_camera14 = nullptr;
    m_camera24Rows = 0;
    m_camera14Rows = 0;
}

void CViewSceneTables::UnloadUnitTables() {
    for (Table& t : m_unit) Free(&t);
}

// The voice alternatives stay as they are, being a member array with no heap block to free.
void CViewSceneTables::UnloadAll() {
    UnloadUnitTables();
    UnloadCameraTables();
    UnloadEffectVariants();
    UnloadHitSets();
}

const SCameraRecord24* CViewSceneTables::GetCameraRecord24(std::int32_t index) const {
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_camera24Rows) return nullptr;
    return &m_camera24[index];
}

const SShakePreset* CViewSceneTables::GetCameraRecord14(std::int32_t index) const {
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_camera14Rows) return nullptr;
    return &m_camera14[index];
}

// Kind 0 picks its row from item 3, kinds 1 and 2 from item 4. Each row is 16 cells, or eight
// pairs numbered 0 to 7, and the callers must be ready for null.
const std::uint32_t* CViewSceneTables::HitSet(SHitSetRef ref) const {
    if (ref.index < 0 || ref.kind > 2) return nullptr;
    return m_hitSets[ref.kind == 0 ? 3 : 4].Row(static_cast<std::uint32_t>(ref.index));
}

std::uint32_t CViewSceneTables::GetHitSetSoundId(SHitSetRef ref) const {
    const std::uint32_t* set = HitSet(ref);
    // Pair 3, in cells 6 and 7, holds this sound.
    return set != nullptr ? SoundOf(set + 2 * 3) : kNone;
}

std::uint32_t CViewSceneTables::GetHitSetEffectId(SHitSetRef ref, std::uint32_t pair) const {
    const std::uint32_t* set = HitSet(ref);
    // Pairs 4 to 7 are the effects of a set; pair 7 ends at cell 15, the last of the row.
    if (set == nullptr || pair < 4 || pair > 7) return kNone;
    return EffectOf(set + 2 * pair);
}

// Finds the extra sounds that go with a sound. The outputs are written only where a rule applies,
// so the caller presets both, as StartMotionSound does with kNoSoundId.
void CViewSceneTables::GetHitSetSounds(std::uint32_t soundId, std::int32_t group, SHitSetRef ref, std::uint32_t* p,
                                       std::uint32_t* q) const {
    const std::uint32_t* row = m_hitSets[1].Row(soundId);
    // Rows are addressed directly by sound id, and a row counts only if its own pair names that
    // same id.
    if (row == nullptr || SoundOf(row) != soundId) return;
    const std::uint32_t* set = HitSet(ref);
    const std::uint32_t* groupRow = group >= 0 && group < static_cast<std::int32_t>(kSoundGroups)
                                        ? m_hitSets[2].Row(static_cast<std::uint32_t>(group))
                                        : nullptr;
    // Cell 2 selects the rule. Rule 1 takes pairs 0 and 1 of the set, rule 2 pair 0 alone, rule 3
    // pairs 0 and 1, rule 4 pairs 0 and 2. The group matters to rules 1 and 2 only.
    switch (row[2]) {
    case 1:
    case 2:
        if (set != nullptr) {
            *p = SoundOf(set);
            if (row[2] == 1) *q = SoundOf(set + 2);
        }
        // Comes after the set so that the group's sound replaces the set's first one; it also
        // applies when there is no set.
        if (groupRow != nullptr) *p = SoundOf(groupRow);
        break;
    case 3:
    case 4:
        if (set != nullptr) {
            *p = SoundOf(set);
            *q = SoundOf(set + (row[2] == 3 ? 2 : 4));
        }
        break;
    default: break;
    }
}

// Ground kinds count from 1, so kind 1 reads the first row of the sound's block and kind 3 the row
// two further on. Kind 0, a kind past the block or a sound without a block gives the sound back
// unchanged.
std::uint32_t CViewSceneTables::GetGroundVariant(std::uint32_t soundId, std::uint32_t groundKind) const {
    if (groundKind < 1 || groundKind > kGroupRows) return soundId;
    const std::int32_t first = FindGroup(m_hitSets[0], soundId);
    if (first < 0) return soundId;
    const std::uint32_t* row = m_hitSets[0].Row(static_cast<std::uint32_t>(first) + groundKind - 1);
    return row != nullptr ? SoundOf(row + 2) : soundId;
}

std::uint32_t CViewSceneTables::GetEffectVariant(std::uint32_t effectId, std::uint32_t variant) const {
    if (variant < 1 || variant > kGroupRows) return effectId;
    const std::int32_t first = FindGroup(m_effectVariants, effectId);
    if (first < 0) return effectId;
    const std::uint32_t* row = m_effectVariants.Row(static_cast<std::uint32_t>(first) + variant - 1);
    return row != nullptr ? EffectOf(row + 2) : effectId;
}

// Gives -1 outside the array, which PlayVoice skips along with any other negative entry.
std::int32_t CViewSceneTables::GetVoiceAlternative(std::uint32_t voiceKind, std::uint32_t a) const {
    if (voiceKind >= kVoiceKinds || a >= kVoiceAlternatives) return -1;
    return m_voiceAlternatives[voiceKind][a];
}
