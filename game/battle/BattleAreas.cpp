// The battle paragraphs' area-group commands and what follows an area's change of
// hands: the markers of the area, the unit grid's bounds over the held field.
#include "game/battle/AreaRouteTable.h"
#include "game/battle/ArmySpawn.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/data/GameSaveData.h"

namespace {

constexpr std::uint32_t kAreaGroups = 32;
// The lists lie back to back from the start of m_areaGroups, so group 3 begins at byte 150. A
// shorter list ends at its first value that is not below kAreaCount.
constexpr std::uint32_t kGroupListLength = 50;
// Four field cells of 500 units make one 2000-unit cell of the unit grid.
constexpr std::uint32_t kCellsPerGridCell = 4;

} // namespace

// Fits the grid to the bounding box of the field cells whose area has a kind and is not in state
// 3, then files the units anew. The box is a plain rectangle, so cells of other areas inside it
// are covered too.
void CBattle::RebuildUnitGrid() {
    m_unitGrid.Reset();
    // The minima start past the last index and the maxima at 0, so the first matching cell sets
    // them all. With no match they describe no box, which is why found guards their use.
    std::uint32_t minColumn = field::kCells, minRow = field::kCells, maxColumn = 0, maxRow = 0;
    bool found = false;
    for (std::uint32_t row = 0; row < field::kCells; ++row) {
        for (std::uint32_t column = 0; column < field::kCells; ++column) {
            const SFieldCell& cell = m_cells[FieldRecordIndex(column, row)];
            const S_BATTLE_AREA* area = GetArea(cell.AreaA());
            if (area == nullptr || area->kind == 0 || area->state == 3) continue;
            found = true;
            minColumn = column < minColumn ? column : minColumn;
            minRow = row < minRow ? row : minRow;
            maxColumn = column > maxColumn ? column : maxColumn;
            maxRow = row > maxRow ? row : maxRow;
        }
    }
    // A field without a held or contested area keeps the whole field's 32 x 32 cells.
    if (found) {
        const std::uint32_t originColumn = minColumn / kCellsPerGridCell;
        const std::uint32_t originRow = minRow / kCellsPerGridCell;
        m_unitGrid.SetOrigin(originColumn, originRow);
        // Both ends are divided before subtracting. Columns 10 to 21 give grid cells 2 to 5, a
        // width of 4; dividing the difference instead would give 11 / 4 + 1 = 3 and cut off the
        // last one.
        m_unitGrid.SetSize(maxColumn / kCellsPerGridCell - originColumn + 1, maxRow / kCellsPerGridCell - originRow + 1);
    }
    // The units go in after the bounds are set, because a cell index depends on them. A unit
    // standing outside the bounds gets kNoCell and is left out of the grid.
    for (CArmy& army : m_armies) {
        if (!army.IsActive() || !army.IsOnSide() || (army.GetFlags() & 2u) != 0) continue;
        const std::uint32_t cell = m_unitGrid.GetCellIndex(army.GetPosition());
        if (cell != CUnitGrid::kNoCell) (void)m_unitGrid.Insert(static_cast<std::uint32_t>(army.GetSide()), army.GetSlot(), cell);
    }
}

// A group above 31 or a kind outside 1 to 3 is refused before anything changes. An empty list
// still returns true.
bool CBattle::SetAreaGroupKind(std::uint32_t group, std::uint8_t kind) {
    if (group >= kAreaGroups || kind < 1 || kind > 3) return false;
    const std::uint8_t* list = &m_areaGroups[group * kGroupListLength];
    for (std::uint32_t i = 0; i < kGroupListLength && list[i] < kAreaCount; ++i) {
        S_BATTLE_AREA& area = m_areas[list[i]];
        if (!area.IsValid()) continue;
        area.kind = kind;
        // Kind 1 is the taken case; kinds 2 and 3 both run the lost case.
        if (kind == 1)
            ApplyAreaTaken(list[i], true);
        else
            ApplyAreaLost(list[i], false);
    }
    // The area-state block the routes read is made again from the new kinds.
    if (AreaRouteTable* routes = GetAreaRouteTable()) routes->Invalidate();
    // The rebuild scans the whole field, so it runs once after the loop and not per area. With bit
    // 0 of the environment flags set, the grid keeps its earlier bounds and contents.
    if ((GetBattleEnvFlags() & 1u) == 0) RebuildUnitGrid();
    return true;
}

void CBattle::ApplyAreaToStoneMarkers(std::uint32_t area, bool taken) {
    for (CStoneMarker& marker : m_stoneMarkers) marker.OnAreaChanged(area, taken);
}

void CBattle::ApplyAreaToWarpGates(std::uint32_t area, bool taken) {
    for (CWarpGate& gate : m_warpGates) gate.OnAreaChanged(area, taken);
}

// The counts go with the markers: PlaceStoneMarkers adds to them, so stale counts would include
// stones from before the reset.
void CBattle::ResetStoneMarkers() {
    for (CStoneMarker& marker : m_stoneMarkers) marker.Reset();
    m_stoneCounts = SStoneMarkerCounts{};
}

void CBattle::ResetWarpGates() {
    for (CWarpGate& gate : m_warpGates) gate.Reset();
    m_warpGateLast = -1;
}

// May be called repeatedly: objectPlaced lets a stone through once, while a stone that is still
// off is passed over and can qualify on a later call.
void CBattle::SpawnActivatedStoneObjects() {
    // Only placed stones are on: they are placed only while the story shows them or in
    // scenario 69.
    for (CStoneMarker& marker : m_stoneMarkers) {
        if (!marker.IsPlaced() || marker.state == CStoneMarker::kOff || marker.objectPlaced != 0) continue;
        marker.objectPlaced = 1;
        marker.RefreshEffects();
    }
}

// Cells of split kind 6 keep their values. The routes are invalidated last, after both the cells
// and the area links have changed.
void CBattle::ResetAllCellAreaValues() {
    for (SFieldCell& cell : m_cells) {
        if (cell.SplitKind() == 6) continue;
        ResetCellAreaValues(cell);
    }
    ResetAreaLinkStates(m_areas);
    if (AreaRouteTable* routes = GetAreaRouteTable()) routes->Invalidate();
}

// Brings the units in line with the area's holder. Taking an area where the unit already stands,
// or losing one where it does not, does nothing, so a repeated call is harmless.
void CBattle::ApplyAreaToArms(std::uint32_t area, bool taken) {
    for (std::uint32_t i = 0; i < 16; ++i) {
        SAreaGroupAnchor anchor;
        if (m_objects.arms[i].state != 0 || !GetGuardAnchor(i, &anchor)) continue;
        const Vector4 at = {static_cast<float>(anchor.x), 0.0f, static_cast<float>(anchor.z), 1.0f};
        if (GetAreaIndexAtXZ(at, true) != area) continue;
        // Arms entry i owns the fixed army slot kFirstCharacterSlot + i, so entry 3 is looked up
        // three slots after the first.
        CArmy& unit = m_armies[kFirstCharacterSlot + i];
        const bool standing = unit.IsActive() && unit.IsOnSide();
        if (taken && !standing) (void)SpawnArmsUnit(i);
        if (!taken && standing) unit.KillNow();
    }
}

// Both a taken and a lost area wake its spawn points; a lost area also closes the
// respawn points on it.
void CBattle::ApplyAreaToSpawnPoints(std::uint32_t area, bool taken) {
    for (std::uint32_t i = 0; i < kWaveCount; ++i) {
        const S_SPAWN_POINT_RECORD& record = m_objects.spawnPoints[i];
        // Both the live point and its scenario record must be in use, and a record in state 1
        // keeps its point from being woken.
        if (m_spawnPoints[i].index < 0 || m_spawnPoints[i].area != area || record.index < 0 || record.state == 1) continue;
        m_spawnPoints[i].SetState(1);
    }
    for (std::uint32_t i = 0; i < kRespawnPoints; ++i) {
        const SScenarioWords<2>& record = m_objects.table9[i];
        if (m_respawnPoints[i].area != area || record.words[0] < 0 || record.words[0] > 31 || record.words[1] != 0) continue;
        m_respawnPoints[i].enabled = taken ? 1 : 0;
    }
}

// The spawn points get a fixed true, so the parameter steers just the arms, markers and gates.
void CBattle::ApplyAreaTaken(std::uint32_t area, bool taken) {
    ApplyAreaToArms(area, taken);
    ApplyAreaToSpawnPoints(area, true);
    ApplyAreaToStoneMarkers(area, taken);
    ApplyAreaToWarpGates(area, taken);
}

// Arms and spawn points are treated as lost whatever the parameter says; it reaches only the stone
// markers and warp gates.
void CBattle::ApplyAreaLost(std::uint32_t area, bool taken) {
    ApplyAreaToArms(area, false);
    ApplyAreaToSpawnPoints(area, false);
    ApplyAreaToStoneMarkers(area, taken);
    ApplyAreaToWarpGates(area, taken);
}

namespace {

constexpr std::uint32_t kGateRecordsAt = 7744;
constexpr std::uint32_t kGateRecordSize = 48;

// Builds the little-endian word byte by byte, so neither alignment nor the host's byte order
// matters. The bytes are widened to unsigned first, which keeps the shift by 24 out of the sign
// bit; four 0xFF bytes give -1. The offset is not checked here.
std::int32_t ReadGroupWord(const std::uint8_t* table, std::uint32_t offset) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(table[offset]) | static_cast<std::uint32_t>(table[offset + 1]) << 8 |
                                     static_cast<std::uint32_t>(table[offset + 2]) << 16 |
                                     static_cast<std::uint32_t>(table[offset + 3]) << 24);
}

// Degrees from the stage table: clamped to 0..360, brought into (-180, 180].
float GroupAngle(std::int32_t degrees) {
    // 270 becomes -90 and 360 becomes 0, while 180 stays as it is. A negative angle is clamped,
    // not wrapped: -45 gives 0, not 315.
    std::int32_t d = degrees < 0 ? 0 : (degrees > 360 ? 360 : degrees);
    if (d > 180) d -= 360;
    return static_cast<float>(d) * 0.017453292f;
}

} // namespace

// An index out of range reads as 0, which a caller cannot tell from a stored 0.
std::int32_t CBattle::GetMarkerPointWord(std::uint32_t point, std::uint32_t word) const {
    if (point >= 32 || word >= kMarkerPointBytes / 4) return 0;
    return ReadGroupWord(m_areaGroups, kMarkerPointsAt + point * kMarkerPointBytes + 4 * word);
}

void CBattle::PlaceStoneMarkers() {
    const CGameSaveData* save = GetCurrentGameData();
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const bool shown = save != nullptr && (save->flagWords3428[0] & (1u << 10)) != 0;
    // The save flag is enough by itself, even without an environment; without the flag, or without
    // a save, only scenario 69 places stones.
    if (!shown && (env == nullptr || env->GetScenarioId() != 69)) return;
    for (std::uint32_t i = 0; i < CStoneMarker::kCount; ++i) {
        const SScenarioWords<3>& record = m_objects.table10[i];
        if (record.words[0] < 0 || record.words[0] >= 32 || record.words[1] == 1) continue;
        Vector4 point = {static_cast<float>(GetMarkerPointWord(i, 0)), 0.0f, static_cast<float>(GetMarkerPointWord(i, 2)), 1.0f};
        // The table supplies x and z; the height is sampled from the terrain so the stone sits on
        // the ground.
        point.y = GetBattleServices().GetTerrainHeight(point.x, point.z);
        CStoneMarker& marker = m_stoneMarkers[i];
        if (!marker.Place(static_cast<std::int32_t>(i), point, GroupAngle(GetMarkerPointWord(i, 4)), GetAreaIndexAtXZ(point, true)))
            continue;
        // A placed stone waits for its area before it can be touched.
        marker.state = CStoneMarker::kOff;
        // Reached only when Place succeeded, so refused stones are not counted. The count adds to
        // what is there, so a second placement needs ResetStoneMarkers first.
        ++m_stoneCounts.placed;
        m_stoneCounts.lastIndex = static_cast<std::int32_t>(i);
    }
    // The extra resource is requested once for all stones, and not at all when none was placed.
    if (m_stoneCounts.placed > 0) (void)AddExtraResourceId(31);
}

void CBattle::PlaceWarpGates() {
    for (std::uint32_t i = 0; i < CWarpGate::kCount; ++i) {
        const SScenarioWords<3>& record = m_objects.table12[i];
        // The third word is also limited to 0 or 1, since it is handed on to PlaceWarpGate as an
        // unsigned value.
        if (record.words[0] < 0 || record.words[0] >= 32 || record.words[1] == 1 || record.words[2] < 0 || record.words[2] > 1) continue;
        // Gate 1's record starts at 7744 + 48 = 7792: entrance x and z at 7792 and 7800, exit x
        // and z at 7816 and 7824, the angle at 7832. Both heights come from the terrain instead.
        const std::uint32_t at = kGateRecordsAt + i * kGateRecordSize;
        Vector4 entrance = {static_cast<float>(ReadGroupWord(m_areaGroups, at)), 0.0f,
                            static_cast<float>(ReadGroupWord(m_areaGroups, at + 8)), 1.0f};
        Vector4 exit = {static_cast<float>(ReadGroupWord(m_areaGroups, at + 24)), 0.0f,
                        static_cast<float>(ReadGroupWord(m_areaGroups, at + 32)), 1.0f};
        entrance.y = GetBattleServices().GetTerrainHeight(entrance.x, entrance.z);
        exit.y = GetBattleServices().GetTerrainHeight(exit.x, exit.z);
        (void)PlaceWarpGate(static_cast<std::int32_t>(i), entrance, exit, GroupAngle(ReadGroupWord(m_areaGroups, at + 40)),
                            static_cast<std::uint32_t>(record.words[2]));
    }
}
