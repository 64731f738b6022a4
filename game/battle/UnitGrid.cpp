/*
 * Keeps each group's unit slots in one packed array sorted by cell, with a start and a count per
 * cell describing where its run lies. Runs follow one another without gaps, so the start of a cell
 * equals the start plus count of the cell before it, and Insert, Remove and Move must all preserve
 * this. CollectUnits answers a radius query by walking a prepared table of cell offsets around the
 * position and copying the runs found there. Origin and size have to be set before units are
 * inserted, because the stored cell numbers depend on them.
 */
#include "game/battle/UnitGrid.h"

#include "game/battle/FieldGrid.h"

namespace {

constexpr float kUnitGridCell = static_cast<float>(field::kBucketSize);
// The largest radius each offset table covers: table k spans k + 1 cells to each side of the
// centre cell.
constexpr float kUnitGridReach[CUnitGrid::kNeighbourhoods] = {2000.0f, 4000.0f, 6000.0f};

} // namespace

// Unused places in the slot arrays hold kSlots, a value no unit slot can have.
void CUnitGrid::Reset() {
    for (auto& group : m_slots)
        for (std::uint32_t& slot : group) slot = kSlots;
    for (auto& group : m_runs)
        for (SRun& run : group) run = {0, 0};
    m_origin[0] = m_origin[1] = 0;
    m_size[0] = m_size[1] = 32;
    m_cellCount = 32 * 32;
    for (std::uint32_t k = 0; k < kNeighbourhoods; ++k) {
        SNeighbourhood& table = m_neighbourhoods[k];
        const auto reach = static_cast<std::int32_t>(k + 1);
        table.count = 0;
        table.offsets[table.count++] = {0, 0};
        // Offsets are added in rings of growing |dx| + |dz|, so a query cut short by its capacity
        // has visited nearer cells first. Each (a, d - a) is turned through four quarters. Reach 1
        // gives 1 + 4 + 4 = 9 cells, and reach 3 gives 7 * 7 = 49, which is exactly kMaxOffsets.
        for (std::int32_t d = 1; d <= 2 * reach; ++d) {
            for (std::int32_t a = 0; a < d; ++a) {
                if (a > reach || d - a > reach) continue;
                const SOffset four[4] = {{a, a - d}, {d - a, a}, {-a, d - a}, {a - d, -a}};
                for (const SOffset& o : four) table.offsets[table.count++] = o;
            }
        }
    }
}

void CUnitGrid::SetOrigin(std::uint32_t column, std::uint32_t row) {
    m_origin[0] = column;
    m_origin[1] = row;
}

// A refused size leaves the old one in force. The product is formed in 64 bits so that huge
// arguments cannot wrap below the limit. The runs are not rebuilt here.
void CUnitGrid::SetSize(std::uint32_t columns, std::uint32_t rows) {
    if (columns == 0 || rows == 0 || columns * static_cast<std::uint64_t>(rows) > kMaxCells) return;
    m_size[0] = columns;
    m_size[1] = rows;
    m_cellCount = columns * rows;
}

// Negative coordinates are refused before the division, which rounds toward zero and would put
// -500 in column 0. With 2000-unit cells, origin 0 and 32 columns, x 3000 and z 4100 give column
// 1, row 2 and cell 2 * 32 + 1 = 65.
std::uint32_t CUnitGrid::GetCellIndex(const Vector4& position) const {
    std::int64_t x = 0;
    std::int64_t z = 0;
    if (!TruncateFieldCoordinate(position.x, &x) || !TruncateFieldCoordinate(position.z, &z) || x < 0 || z < 0)
        return kNoCell;
    const std::int64_t column = x / field::kBucketSize - m_origin[0];
    const std::int64_t row = z / field::kBucketSize - m_origin[1];
    if (column < 0 || row < 0 || column >= m_size[0] || row >= m_size[1]) return kNoCell;
    return static_cast<std::uint32_t>(row * m_size[0] + column);
}

// Since the runs are packed, the end of the last cell's run is the group's total, even when that
// cell is empty.
std::uint32_t CUnitGrid::GetCount(std::uint32_t group) const {
    if (group >= kGroups || m_cellCount == 0) return 0;
    const SRun& last = m_runs[group][m_cellCount - 1];
    return static_cast<std::uint32_t>(last.start) + last.count;
}

// Returns a place in the slot array, not an offset within the run. Group and cell must have been
// checked by the caller.
std::int32_t CUnitGrid::FindInRun(std::uint32_t group, std::uint32_t slot, std::uint32_t cell) const {
    const SRun& run = m_runs[group][cell];
    for (std::uint32_t i = run.start; i < static_cast<std::uint32_t>(run.start) + run.count; ++i)
        if (m_slots[group][i] == slot) return static_cast<std::int32_t>(i);
    return -1;
}

// The slot goes to the end of its cell's run. Whether the group already holds it is not tested, so
// a unit that changes cell has to go through Move.
bool CUnitGrid::Insert(std::uint32_t group, std::uint32_t slot, std::uint32_t cell) {
    if (group >= kGroups || cell >= m_cellCount || slot >= kSlots) return false;
    const std::uint32_t count = GetCount(group);
    if (count >= kSlots) return false;
    std::uint32_t* slots = m_slots[group];
    const std::uint32_t at = static_cast<std::uint32_t>(m_runs[group][cell].start) + m_runs[group][cell].count;
    // Works from the top down so that no entry is overwritten before it has been copied.
    for (std::uint32_t i = count; i > at; --i) slots[i] = slots[i - 1];
    slots[at] = slot;
    ++m_runs[group][cell].count;
    // Every later run now begins one place further on; an empty run shifts too, or its next
    // insertion would land in the wrong place.
    for (std::uint32_t c = cell + 1; c < m_cellCount; ++c) ++m_runs[group][c].start;
    return true;
}

// The cell must be the one the slot was stored under, as only that run is searched.
bool CUnitGrid::Remove(std::uint32_t group, std::uint32_t slot, std::uint32_t cell) {
    if (group >= kGroups || cell >= m_cellCount) return false;
    const std::int32_t found = FindInRun(group, slot, cell);
    if (found < 0) return false;
    const std::uint32_t count = GetCount(group);
    std::uint32_t* slots = m_slots[group];
    for (std::uint32_t i = static_cast<std::uint32_t>(found); i + 1 < count; ++i) slots[i] = slots[i + 1];
    // The place freed at the end goes back to the unused value.
    slots[count - 1] = kSlots;
    --m_runs[group][cell].count;
    for (std::uint32_t c = cell + 1; c < m_cellCount; ++c) --m_runs[group][c].start;
    return true;
}

// Shifts only the entries between the two runs and leaves the total alone, so it also works in a
// full group, where a Remove and Insert pair would touch all later cells twice.
bool CUnitGrid::Move(std::uint32_t group, std::uint32_t slot, std::uint32_t toCell, std::uint32_t fromCell) {
    if (group >= kGroups || toCell >= m_cellCount || fromCell >= m_cellCount) return false;
    const std::int32_t found = FindInRun(group, slot, fromCell);
    if (found < 0) return false;
    if (toCell == fromCell) return true;
    std::uint32_t* slots = m_slots[group];
    SRun* runs = m_runs[group];
    auto i = static_cast<std::uint32_t>(found);
    if (toCell > fromCell) {
        // Everything up to the end of the target run slides down one place.
        const std::uint32_t end = static_cast<std::uint32_t>(runs[toCell].start) + runs[toCell].count - 1;
        for (; i < end; ++i) slots[i] = slots[i + 1];
        slots[end] = slot;
        for (std::uint32_t c = fromCell + 1; c <= toCell; ++c) --runs[c].start;
    } else {
        // Moving down, this is the place just past the target's run. The entries from there to the
        // old place slide up by one, and the target's own start stays put.
        const std::uint32_t end = static_cast<std::uint32_t>(runs[toCell].start) + runs[toCell].count;
        for (; i > end; --i) slots[i] = slots[i - 1];
        slots[end] = slot;
        for (std::uint32_t c = toCell + 1; c <= fromCell; ++c) ++runs[c].start;
    }
    --runs[fromCell].count;
    ++runs[toCell].count;
    return true;
}

// Filters by whole cells and does not measure the distance to a unit, so the result can include
// units beyond the radius.
std::uint32_t CUnitGrid::CollectUnits(std::uint32_t group, const Vector4& position, float radius, std::uint32_t* out,
                                      std::uint32_t capacity) const {
    if (group >= kGroups || out == nullptr || capacity == 0) return 0;
    std::uint32_t table = kNeighbourhoods;
    for (std::uint32_t k = 0; k < kNeighbourhoods; ++k) {
        // Picks the smallest table that covers the radius: 3000 is over 2000 but within 4000, so
        // table 1 with its 25 cells is used.
        if (kUnitGridReach[k] >= radius) {
            table = k;
            break;
        }
    }
    if (table == kNeighbourhoods) {
        // Not a number finds no table either: the whole list is the safe answer.
        const std::uint32_t count = GetCount(group);
        const std::uint32_t n = count < capacity ? count : capacity;
        for (std::uint32_t i = 0; i < n; ++i) out[i] = m_slots[group][i];
        return n;
    }
    std::int64_t x = 0;
    std::int64_t z = 0;
    if (!TruncateFieldCoordinate(position.x, &x) || !TruncateFieldCoordinate(position.z, &z)) return 0;
    const std::int64_t column = x / field::kBucketSize;
    const std::int64_t row = z / field::kBucketSize;
    // The position within its own cell, from which the reach test judges how far a neighbouring
    // cell lies.
    const float lx = position.x - static_cast<float>(column) * kUnitGridCell;
    const float lz = position.z - static_cast<float>(row) * kUnitGridCell;
    std::uint32_t copied = 0;
    const SNeighbourhood& offsets = m_neighbourhoods[table];
    for (std::uint32_t o = 0; o < offsets.count && copied < capacity; ++o) {
        // The centre cell need not be inside the grid; a position just outside still gathers the
        // cells that are.
        const std::int64_t c = column + offsets.offsets[o].dx - m_origin[0];
        const std::int64_t r = row + offsets.offsets[o].dz - m_origin[1];
        if (c < 0 || r < 0 || c >= m_size[0] || r >= m_size[1]) continue;
        if (IsBucketOutOfReach(offsets.offsets[o].dx, offsets.offsets[o].dz, lx, lz, radius)) continue;
        const SRun& run = m_runs[group][r * m_size[0] + c];
        for (std::uint32_t i = 0; i < run.count && copied < capacity; ++i) out[copied++] = m_slots[group][run.start + i];
    }
    return copied;
}
