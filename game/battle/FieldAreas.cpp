/*
 * Fills the field's cell and area tables from raw stage bytes, then answers which area lies under
 * a position, which links are open and what a route costs. Each loader checks its input size
 * before writing anything. LoadAreas resets the areas but leaves their links alone, and
 * LoadAreaLinks writes links only, so either may run first. Link questions read the current
 * states, which start from the base states and can change through SetAreaLinkGates. Route costs
 * sit in a live table and a snapshot, and GetAreaRouteCost picks one by whether the shared route
 * table is complete.
 */
#include "game/battle/FieldAreas.h"

#include "game/battle/AreaRouteTable.h"

#include <cmath>

namespace {

constexpr std::uint32_t kFieldCellBytes = 11;
constexpr std::uint32_t kFieldAreaBytes = 5;
constexpr std::uint32_t kFieldLinkBytes = 9;

// Only 1 is translated, to 2. Any other base value passes through and then stays put under gate
// changes, because SwitchLinkStates writes only where the base is 1.
std::uint8_t OpenedLinkState(std::uint8_t base) { return base == 1 ? 2 : base; }

// One half of a gate change: only a switchable base lets its current state change.
bool SwitchLinkStates(S_AREA_LINK& link, const std::uint32_t a[4], const std::uint32_t b[4]) {
    bool changed = false;
    for (std::uint32_t c = 0; c < S_AREA_LINK::kClasses; ++c) {
        const auto na = static_cast<std::uint8_t>(a[c]);
        const auto nb = static_cast<std::uint8_t>(b[c]);
        if (link.stateA[c] != na && link.baseA[c] == 1) {
            // A differing state is stored either way, but the answer turns true only when the old
            // or the new value is 0: 2 to 0 counts, 2 to 3 is stored without being reported.
            changed |= link.stateA[c] == 0 || na == 0;
            link.stateA[c] = na;
        }
        if (link.stateB[c] != nb && link.baseB[c] == 1) {
            changed |= link.stateB[c] == 0 || nb == 0;
            link.stateB[c] = nb;
        }
    }
    return changed;
}

} // namespace

S_BATTLE_AREA::S_BATTLE_AREA() {
    Reset();
    // snapshotCosts has no initializer and Reset leaves it alone, so it is filled here. A later
    // Reset keeps the last snapshot readable.
    for (auto& row : snapshotCosts)
        for (std::uint16_t& cost : row) cost = kNoCost;
}

void S_BATTLE_AREA::Reset() {
    centre = {0.0f, 0.0f, 0.0f, 1.0f};
    for (auto& row : liveCosts)
        for (std::uint16_t& cost : row) cost = kNoCost;
    for (auto& row : hopCounts)
        for (std::uint16_t& hops : row) hops = 8;
    stageByte = 255;
    held = holdingSide = 0;
    scriptValue = 0;
    counter = 0;
    mark = 4;
    override = 2;
    kind = 0;
    // State 6 fails IsValid, so GetAreaIndexAt does not report a reset area until something gives
    // it a lower state.
    state = 6;
}

void S_BATTLE_AREA::AddCounter(std::int32_t amount) {
    // The sum is clamped to 0..60 as a signed number before it is narrowed: 50 plus 20 gives 60,
    // and 5 minus 10 gives 0 instead of wrapping.
    const std::int32_t sum = static_cast<std::int32_t>(counter) + amount;
    counter = static_cast<std::uint8_t>(sum < 0 ? 0 : (sum > 60 ? 60 : sum));
}

std::uint16_t S_BATTLE_AREA::GetHopCount(std::uint32_t c, std::uint32_t d) const {
    // 8 is both the ceiling and the answer for a bad index, so a caller cannot tell the two apart.
    if (c >= kClasses || d >= kAreas) return 8;
    return hopCounts[c][d] > 8 ? 8 : hopCounts[c][d];
}
void S_BATTLE_AREA::SetHopCount(std::uint32_t c, std::uint32_t d, std::uint16_t value) {
    if (c < kClasses && d < kAreas) hopCounts[c][d] = value;
}
std::uint16_t S_BATTLE_AREA::GetLiveRouteCost(std::uint32_t c, std::uint32_t d) const {
    return c < kClasses && d < kAreas ? LoadRouteCost(liveCosts[c][d]) : kNoCost;
}
void S_BATTLE_AREA::SetLiveRouteCost(std::uint32_t c, std::uint32_t d, std::uint16_t value) {
    if (c < kClasses && d < kAreas) StoreRouteCost(liveCosts[c][d], value);
}
// Each cost is copied by its own atomic load and store, not the table as one unit. A reader
// running alongside may see new costs next to old ones, but no half-written value.
void S_BATTLE_AREA::SnapshotRouteCosts() {
    for (std::uint32_t c = 0; c < kClasses; ++c)
        for (std::uint32_t d = 0; d < kAreas; ++d) StoreRouteCost(snapshotCosts[c][d], LoadRouteCost(liveCosts[c][d]));
}
void S_BATTLE_AREA::GetFirstEntry(std::uint32_t* column, std::uint32_t* row) const {
    // An entry packs row * 128 + column, so 300 unpacks to column 44 and row 2.
    const std::uint16_t entry = entryCount > 0 && entries != nullptr ? entries[0] : defaultEntry;
    *column = entry & 127u;
    *row = entry >> 7;
}

void ResetFieldCell(SFieldCell* cell) {
    static constexpr std::uint8_t kFresh[18] = {160, 160, 0, 0, 0, 0, 0, 0, 0, 0, 6, 64, 60, 60, 60, 60, 60, 60};
    for (std::uint32_t i = 0; i < 18; ++i) cell->bytes[i] = kFresh[i];
}

bool LoadCells(SFieldCell* cells, const std::uint8_t* data, std::uint32_t size) {
    if (data == nullptr || size < field::kCells * field::kCells * kFieldCellBytes) return false;
    for (std::uint32_t i = 0; i < field::kCells; ++i) {
        for (std::uint32_t j = 0; j < field::kCells; ++j) {
            const std::uint8_t* source = data + (i * field::kCells + j) * kFieldCellBytes;
            // The indices swap here: the second record of the data (i 0, j 1) goes to cells[128],
            // not cells[1].
            SFieldCell& cell = cells[j * field::kCells + i];
            for (std::uint32_t b = 0; b < kFieldCellBytes; ++b) cell.bytes[b] = source[b];
            // The copy covers bytes 0 to 10 and this loop 12 to 17. Byte 11 keeps what the cell
            // held before, such as the 64 from ResetFieldCell.
            for (std::uint32_t b = 12; b < 18; ++b) cell.bytes[b] = 60;
        }
    }
    return true;
}

bool LoadAreas(S_BATTLE_AREA* areas, const std::uint8_t* data, std::uint32_t size) {
    if (data == nullptr || size < S_BATTLE_AREA::kAreas * kFieldAreaBytes) return false;
    for (std::uint32_t a = 0; a < S_BATTLE_AREA::kAreas; ++a) {
        const std::uint8_t* record = data + a * kFieldAreaBytes;
        S_BATTLE_AREA& area = areas[a];
        area.Reset();
        area.state = static_cast<std::int8_t>(record[0]);
        area.stageByte = record[3];
        // Record bytes 1 and 2 are a cell column and row. Adding half a cell puts the centre in
        // the middle of that cell, so column 3 lies 3.5 cell sizes along x.
        area.centre = {static_cast<float>(record[1] * field::kCellSize + field::kCellSize / 2), 0.0f,
                       static_cast<float>(record[2] * field::kCellSize + field::kCellSize / 2), 1.0f};
        // Reset left the mark at 4; a loaded area starts at 0. Its kind stays 0, so IsAreaRoutable
        // refuses it until a kind of 1 to 3 is set.
        area.mark = 0;
    }
    return true;
}

bool LoadAreaLinks(S_BATTLE_AREA* areas, const std::uint8_t* data, std::uint32_t size) {
    if (data == nullptr || size < S_BATTLE_AREA::kAreas * S_BATTLE_AREA::kLinks * kFieldLinkBytes) return false;
    for (std::uint32_t a = 0; a < S_BATTLE_AREA::kAreas; ++a) {
        for (std::uint32_t l = 0; l < S_BATTLE_AREA::kLinks; ++l) {
            const std::uint8_t* record = data + (a * S_BATTLE_AREA::kLinks + l) * kFieldLinkBytes;
            S_AREA_LINK& link = areas[a].links[l];
            link.neighbour = record[0];
            link.weight = 64;
            for (std::uint32_t c = 0; c < S_AREA_LINK::kClasses; ++c) {
                link.baseA[c] = record[1 + c];
                link.baseB[c] = record[5 + c];
                link.stateA[c] = OpenedLinkState(link.baseA[c]);
                link.stateB[c] = OpenedLinkState(link.baseB[c]);
            }
        }
    }
    return true;
}

void ResetAreaLinkStates(S_BATTLE_AREA* areas) {
    for (std::uint32_t a = 0; a < S_BATTLE_AREA::kAreas; ++a) {
        for (S_AREA_LINK& link : areas[a].links) {
            for (std::uint32_t c = 0; c < S_AREA_LINK::kClasses; ++c) {
                link.stateA[c] = OpenedLinkState(link.baseA[c]);
                link.stateB[c] = OpenedLinkState(link.baseB[c]);
            }
        }
    }
}

std::uint32_t GetAreaIndexAt(const SFieldTables& f, const Vector4& position, bool allowLayerTest) {
    if (f.cells == nullptr || f.areas == nullptr) return field::kNoArea;
    constexpr float kEdge = static_cast<float>(field::kCells * field::kCellSize);
    // Written so that a NaN fails every test: it is never inside the field.
    if (!(position.x >= 0.0f && position.x < kEdge && position.z >= 0.0f && position.z < kEdge && position.y >= 0.0f))
        return field::kNoArea;
    // Inside the field both coordinates convert exactly.
    const auto x = static_cast<std::uint32_t>(position.x);
    const auto z = static_cast<std::uint32_t>(position.z);
    // The bounds test above is what allows indexing the table directly, without the fallback to
    // the first record that GetFieldCell has.
    const SFieldCell& cell = f.cells[FieldRecordIndex(x / field::kCellSize, z / field::kCellSize)];
    const std::uint8_t split = cell.SplitKind();
    if (split == 6) return field::kNoArea;
    // The second area is the default. Kinds 1 to 4 choose by the offsets inside the cell, kind 5
    // leaves the choice to GetCellAreaIndex, and any other kind keeps this one.
    std::uint8_t area = cell.AreaB();
    if (split >= 1 && split <= 4) {
        if (IsInCellFirstArea(cell, static_cast<std::int32_t>(x % field::kCellSize), static_cast<std::int32_t>(z % field::kCellSize)))
            area = cell.AreaA();
    } else if (split == 5) {
        area = GetCellAreaIndex(cell, position, allowLayerTest);
    }
    // The range test must come first, since the area number is a byte from the cell and the table
    // ends at 160.
    if (area >= field::kNoArea || !f.areas[area].IsValid()) return field::kNoArea;
    return area;
}

std::uint32_t GetAreaIndexAtXZ(const SFieldTables& f, const Vector4& position, bool allowLayerTest) {
    if (f.cells == nullptr) return field::kNoArea;
    // Negative, huge or not-a-number coordinates land on cell (0, 0): GetFieldCellAt
    // takes them through 64 bits and falls back to the first record.
    const SFieldCell* cell = GetFieldCellAt(f.cells, position);
    return GetCellAreaIndexXZ(*cell, position, allowLayerTest);
}

std::uint32_t GetAreaLinkIndex(const S_BATTLE_AREA& area, std::uint32_t neighbour) {
    // The first match wins. The miss value 8 is one past the last slot, so it must be tested
    // before it is used as an index.
    for (std::uint32_t l = 0; l < S_BATTLE_AREA::kLinks; ++l)
        if (area.links[l].neighbour == neighbour) return l;
    return S_BATTLE_AREA::kNoLink;
}

std::uint32_t FindOpenAreaLink(const S_BATTLE_AREA& area, std::uint32_t neighbour, std::uint32_t passageClass) {
    const std::uint32_t l = GetAreaLinkIndex(area, neighbour);
    if (l == S_BATTLE_AREA::kNoLink || passageClass >= S_AREA_LINK::kClasses) return S_BATTLE_AREA::kNoLink;
    const S_AREA_LINK& link = area.links[l];
    // Stricter than IsAreaLinkPassable: both halves must be exactly 2, so a link with states 2 and
    // 3 is passable yet not found here.
    return link.stateA[passageClass] == 2 && link.stateB[passageClass] == 2 ? l : S_BATTLE_AREA::kNoLink;
}

std::uint8_t GetAreaLinkWeight(const S_BATTLE_AREA& area, std::uint32_t neighbour) {
    const std::uint32_t l = GetAreaLinkIndex(area, neighbour);
    // A missing link weighs 64, the same as a freshly loaded one, so the weight does not show
    // whether a link exists.
    return l == S_BATTLE_AREA::kNoLink ? 64 : area.links[l].weight;
}

bool IsAreaLinkPassable(const S_AREA_LINK& link, std::uint32_t c) {
    if (c >= S_AREA_LINK::kClasses) return false;
    return (link.stateA[c] == 2 || link.stateA[c] == 3) && (link.stateB[c] == 2 || link.stateB[c] == 3);
}

bool SetAreaLinkGates(S_BATTLE_AREA* areas, std::uint32_t from, std::uint32_t to, const std::uint32_t a[4],
                      const std::uint32_t b[4]) {
    if (from >= S_BATTLE_AREA::kAreas || to >= S_BATTLE_AREA::kAreas) return false;
    const std::uint32_t forward = GetAreaLinkIndex(areas[from], to);
    if (forward == S_BATTLE_AREA::kNoLink) return false;
    bool changed = SwitchLinkStates(areas[from].links[forward], a, b);
    const std::uint32_t back = GetAreaLinkIndex(areas[to], from);
    if (back == S_BATTLE_AREA::kNoLink) return false;
    // The arguments swap because the A half of one link matches the B half of its partner. Passing
    // them unswapped would set the two directions against each other.
    changed |= SwitchLinkStates(areas[to].links[back], b, a);
    return changed;
}

bool IsAreaRoutable(const S_BATTLE_AREA* areas, std::uint32_t area) {
    // Area 0 is never routable, whatever its record holds.
    if (area < 1 || area >= S_BATTLE_AREA::kAreas) return false;
    const S_BATTLE_AREA& a = areas[area];
    return a.IsValid() && a.mark != 3 && a.kind >= 1 && a.kind <= 3;
}

std::uint16_t GetAreaRouteCost(const S_BATTLE_AREA& area, std::uint32_t c, std::uint32_t destination, bool compute) {
    if (c >= S_AREA_LINK::kClasses || destination >= S_BATTLE_AREA::kAreas) return S_BATTLE_AREA::kNoCost;
    // While the distance tables are being recomputed a reader sees the published ones,
    // unless it may finish the target's run itself.
    if (AreaRouteTable* table = GetAreaRouteTable(); table != nullptr && !table->IsComplete()) {
        if (!compute) return LoadRouteCost(area.snapshotCosts[c][destination]);
        // The target's run has to finish before the live cost is read; until then that cell may
        // hold a value from before the recomputation.
        table->ComputeTargetNow(c, destination);
        return LoadRouteCost(area.liveCosts[c][destination]);
    }
    // With a complete table both kinds of caller read the live costs. The snapshot serves here
    // only when no route table exists and compute is off.
    return LoadRouteCost(compute || GetAreaRouteTable() != nullptr ? area.liveCosts[c][destination]
                                                                   : area.snapshotCosts[c][destination]);
}
