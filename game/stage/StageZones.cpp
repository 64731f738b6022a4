/*
 * Answers questions about the zones that link two areas, straight from a table of packed records
 * that Read copies in. A zone is found either by its pair of areas (FindZone) or by a point lying
 * in one of its parts (LocateInZone): the grid cells of side A, those of side B, or the marker
 * boxes. The remaining queries build on these two. Lookups scan the table from the front, so the
 * lowest matching index wins, and they leave the table unchanged.
 */
#include "game/stage/StageZones.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

// Read byte by byte, low byte first, so neither the alignment of the record nor the byte order of
// the machine matters.
std::uint32_t ZoneU16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | p[1] << 8); }
std::uint32_t ZoneU32(const std::uint8_t* p) {
    // The casts come before the shifts because a byte promotes to signed int, and a top byte of
    // 128 or more shifted by 24 would not fit in it.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Written so that a NaN coordinate lies outside; the boundary lies inside.
bool ZoneBoxHolds(float cx, float cz, float halfX, float halfZ, const Vector4& p) {
    // Neighbouring boxes share their edge: x = 500 lies in columns 0 and 1 alike, and the caller's
    // search order decides which one is reported.
    return std::fabs(p.x - cx) <= halfX && std::fabs(p.z - cz) <= halfZ;
}

} // namespace

void CStageZones::Clear() { std::memset(m_table, 0, sizeof m_table); }

bool CStageZones::Read(const std::uint8_t* bytes, std::uint32_t size) {
    // Only a table of exactly the right size is taken; on false the previous contents stay.
    if (bytes == nullptr || size != kTableBytes) return false;
    std::memcpy(m_table, bytes, kTableBytes);
    return true;
}

void CStageZones::GetSideCell(const std::uint8_t* r, std::int32_t part, std::uint32_t i, std::uint32_t* column,
                              std::uint32_t* row) {
    // Side A's cells start at byte 8 and side B's at 40, which leaves room for eight cells of 4
    // bytes. The index is not checked here: cell 8 of side A would read the first of side B, so
    // callers stay below the side's count.
    const std::uint8_t* cell = r + (part == kSideB ? 40 : 8) + 4 * i;
    *column = ZoneU16(cell);
    *row = ZoneU16(cell + 2);
}

CStageZones::SMarker CStageZones::GetMarker(const std::uint8_t* r, std::uint32_t i) {
    // Markers follow side B's cells (40 + 8 * 4 = 72), 24 bytes each.
    const std::uint8_t* m = r + 72 + 24 * i;
    return {static_cast<std::int32_t>(ZoneU32(m)),      static_cast<std::int32_t>(ZoneU32(m + 4)),
            static_cast<std::int32_t>(ZoneU32(m + 8)),  static_cast<std::int32_t>(ZoneU32(m + 12)),
            ZoneU32(m + 16), ZoneU32(m + 20)};
}

// Kind 2 records match only with `includeKind2`, kind 0 records only in mode 1. A two-way zone
// with A = 3 and B = 7 is also found for 7 to 3, with `reversed` set. `reversed` is written only
// on a match.
std::int32_t CStageZones::FindZone(std::int32_t areaFrom, std::int32_t areaTo, std::int32_t mode, bool* reversed,
                                   bool includeKind2) const {
    for (std::uint32_t z = 0; z < kZones; ++z) {
        const std::uint8_t* r = GetRecord(z);
        if (IsEmpty(r) || (!includeKind2 && Kind(r) == 2) || (Kind(r) == 0 && mode != 1)) continue;
        if (AreaA(r) == areaFrom && AreaB(r) == areaTo) {
            if (reversed != nullptr) *reversed = false;
            return static_cast<std::int32_t>(z);
        }
        if (IsTwoWay(r) && AreaA(r) == areaTo && AreaB(r) == areaFrom) {
            if (reversed != nullptr) *reversed = true;
            return static_cast<std::int32_t>(z);
        }
    }
    return -1;
}

const std::uint8_t* CStageZones::FindZoneRecord(std::int32_t areaFrom, std::int32_t areaTo, std::int32_t mode,
                                                bool includeKind2) const {
    const std::int32_t z = FindZone(areaFrom, areaTo, mode, nullptr, includeKind2);
    return z < 0 ? nullptr : GetRecord(static_cast<std::uint32_t>(z));
}

// The first box holding the point wins: side A, side B, then markers, so a cell hides a marker
// that overlaps it. Height is ignored. `part` and `index` keep their values when nothing is hit.
bool CStageZones::LocateInZone(const Vector4& point, const std::uint8_t* record, bool markersOnly, std::int32_t* part,
                               std::int32_t* index) {
    if (record == nullptr || IsEmpty(record)) return false;
    if (!markersOnly) {
        for (const std::int32_t side : {static_cast<std::int32_t>(kSideA), static_cast<std::int32_t>(kSideB)}) {
            const std::uint32_t count = side == kSideA ? SideACount(record) : SideBCount(record);
            for (std::uint32_t i = 0; i < count; ++i) {
                std::uint32_t column = 0, row = 0;
                GetSideCell(record, side, i, &column, &row);
                // Cell coordinates become a centre and a half size: column 3 has its centre at
                // 1750 and covers 1500 to 2000.
                if (!ZoneBoxHolds(static_cast<float>(column) * 500.0f + 250.0f, static_cast<float>(row) * 500.0f + 250.0f,
                                  250.0f, 250.0f, point))
                    continue;
                if (part != nullptr) *part = side;
                if (index != nullptr) *index = static_cast<std::int32_t>(i);
                return true;
            }
        }
    }
    for (std::uint32_t i = 0; i < MarkerCount(record); ++i) {
        const SMarker m = GetMarker(record, i);
        // A marker's position is the middle of its box, so a width of 300 reaches 150 to either
        // side.
        if (!ZoneBoxHolds(static_cast<float>(m.x), static_cast<float>(m.z), static_cast<float>(m.width) * 0.5f,
                          static_cast<float>(m.depth) * 0.5f, point))
            continue;
        if (part != nullptr) *part = kMarker;
        if (index != nullptr) *index = static_cast<std::int32_t>(i);
        return true;
    }
    return false;
}

std::int32_t CStageZones::FindZoneAt(const Vector4& point) const {
    for (std::uint32_t z = 0; z < kZones; ++z)
        if (LocateInZone(point, GetRecord(z), false, nullptr, nullptr)) return static_cast<std::int32_t>(z);
    return -1;
}

std::int32_t CStageZones::FindZoneByMarker(const Vector4& point) const {
    for (std::uint32_t z = 0; z < kZones; ++z)
        if (LocateInZone(point, GetRecord(z), true, nullptr, nullptr)) return static_cast<std::int32_t>(z);
    return -1;
}

std::int32_t CStageZones::FindZoneContaining(const Vector4& point, std::int32_t areaFrom, std::int32_t areaTo,
                                             std::int32_t mode, bool* reversed, bool includeKind2) const {
    // Only the first zone for the pair of areas is tested against the point. `reversed` is already
    // written by then, even when the point turns out to lie outside and -1 is returned.
    const std::int32_t z = FindZone(areaFrom, areaTo, mode, reversed, includeKind2);
    if (z < 0 || !LocateInZone(point, GetRecord(static_cast<std::uint32_t>(z)), false, nullptr, nullptr)) return -1;
    return z;
}

std::int32_t CStageZones::GetOtherArea(const Vector4& point, std::int32_t area) const {
    // Only marker boxes count here; a point that is merely in a side cell yields kNoArea. So does
    // a one-way zone asked from its B end.
    const std::int32_t z = FindZoneByMarker(point);
    if (z < 0) return kNoArea;
    const std::uint8_t* r = GetRecord(static_cast<std::uint32_t>(z));
    if (area == AreaA(r)) return AreaB(r);
    if (IsTwoWay(r) && area == AreaB(r)) return AreaA(r);
    return kNoArea;
}

namespace {

// Entry i of a part as a point with its order; false past the part's count.
bool ZoneEntry(const std::uint8_t* r, std::int32_t part, std::uint32_t i, CStageZones::TerrainHeight terrain,
               Vector4* at, std::int32_t* order) {
    if (part == CStageZones::kMarker) {
        if (i >= CStageZones::MarkerCount(r)) return false;
        const CStageZones::SMarker m = CStageZones::GetMarker(r, i);
        *at = {static_cast<float>(m.x), static_cast<float>(m.y), static_cast<float>(m.z), 1.0f};
        *order = m.order;
        return true;
    }
    if (part != CStageZones::kSideA && part != CStageZones::kSideB) return false;
    if (i >= (part == CStageZones::kSideA ? CStageZones::SideACount(r) : CStageZones::SideBCount(r))) return false;
    std::uint32_t column = 0, row = 0;
    CStageZones::GetSideCell(r, part, i, &column, &row);
    *at = {500.0f * static_cast<float>(column) + 250.0f, 0.0f, 500.0f * static_cast<float>(row) + 250.0f, 1.0f};
    // The terrain is asked at the cell's centre with y still 0. Without a terrain function cells
    // stay at height 0, which affects distances to markers, as these bring their own height.
    at->y = terrain != nullptr ? terrain(*at) : 0.0f;
    *order = part == CStageZones::kSideA ? -1 : 127;
    return true;
}

float ZoneDistanceSquared(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

// Searches one way along the zone's order, in which side A counts as -1 and side B as 127.
// `forward` heads for side A, otherwise for side B. From a marker of order 3, `forward` considers
// side A's cells and markers of order 2 or less. The outputs are written only when something is
// found.
bool CStageZones::FindNearestPart(std::int32_t zone, std::uint32_t refIndex, std::int32_t refPart, bool forward,
                                  TerrainHeight terrain, std::int32_t* indexOut, std::int32_t* partOut) const {
    const std::uint8_t* r = zone >= 0 ? GetRecord(static_cast<std::uint32_t>(zone)) : nullptr;
    Vector4 reference{};
    std::int32_t referenceOrder = 0;
    if (r == nullptr || IsEmpty(r) || !ZoneEntry(r, refPart, refIndex, terrain, &reference, &referenceOrder)) return false;
    bool found = false;
    float best = 0.0f;
    const auto consider = [&](std::int32_t part, std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            Vector4 at{};
            std::int32_t order = 0;
            if (!ZoneEntry(r, part, i, terrain, &at, &order)) continue;
            // Equal orders are skipped too, which also keeps a reference marker from finding
            // itself at distance 0.
            if (part == kMarker && (forward ? order >= referenceOrder : order <= referenceOrder)) continue;
            const float d = ZoneDistanceSquared(at, reference);
            // The first candidate is always taken, since `best` means nothing before it. On a tie
            // the earlier one stays, so a side cell beats a marker at the same distance.
            if (found && !(d < best)) continue;
            found = true;
            best = d;
            if (indexOut != nullptr) *indexOut = static_cast<std::int32_t>(i);
            if (partOut != nullptr) *partOut = part;
        }
    };
    if (forward && refPart != kSideA) consider(kSideA, SideACount(r));
    if (!forward && refPart != kSideB) consider(kSideB, SideBCount(r));
    consider(kMarker, MarkerCount(r));
    return found;
}

// Returns the zone of `a` and puts the comparison into `forward`: 1, 0, or -1 when undecided. If
// `a` is in no zone, `forward` is not written.
std::int32_t CStageZones::CompareZonePositions(const Vector4& a, const Vector4& b, std::int32_t area,
                                               std::int32_t* forward) const {
    const std::int32_t zone = FindZoneAt(a);
    if (zone < 0) return -1;
    const std::uint8_t* r = GetRecord(static_cast<std::uint32_t>(zone));
    std::int32_t result = -1;
    if (FindZoneAt(b) >= 0) {
        // Looking up `a` again cannot fail, as FindZoneAt has just matched this record by the same
        // test. `b` may lie in a different zone, and then counts as being on side B of this one.
        std::int32_t partA = -1, indexA = -1, partB = kSideB, indexB = -1;
        (void)LocateInZone(a, r, false, &partA, &indexA);
        if (!LocateInZone(b, r, false, &partB, &indexB)) partB = kSideB;
        if (partA > partB) {
            result = 1;
        } else if (partA < partB) {
            result = 0;
        } else if (partA == kSideA) {
            // Two points on the same side have no order between them, so the side itself decides:
            // 1 on side A, 0 on side B.
            result = 1;
        } else if (partA == kSideB) {
            result = 0;
        } else {
            // Both indices are valid here, because a marker part is only reported together with
            // its index.
            const std::int32_t orderA = GetMarker(r, static_cast<std::uint32_t>(indexA)).order,
                               orderB = GetMarker(r, static_cast<std::uint32_t>(indexB)).order;
            result = orderA > orderB ? 1 : (orderA < orderB ? 0 : -1);
        }
    } else {
        // With `b` outside every zone, the given area stands in for it: the zone's B area gives 0,
        // its A area 1.
        result = area == AreaB(r) ? 0 : (area == AreaA(r) ? 1 : -1);
    }
    if (forward != nullptr) *forward = result;
    return zone;
}

// Empty records may lie between used ones, so this count is no upper bound for zone indices.
std::uint32_t CStageZones::CountZones() const {
    std::uint32_t count = 0;
    for (std::uint32_t z = 0; z < kZones; ++z) count += IsEmpty(GetRecord(z)) ? 0u : 1u;
    return count;
}
