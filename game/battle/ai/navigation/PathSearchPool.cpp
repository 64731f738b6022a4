/*
 * Caches the answers of the crossing-cell and border-cell searches in rings of route entries. A
 * lookup scans the whole ring of its move class (and map quarter, for crossings) for an entry with
 * the same keys; on a miss it computes into the entry at the ring's head and, if that succeeds,
 * moves the head on, so the oldest entry is replaced next. Init() has to run before the first
 * lookup, since it links the rings and sets the heads.
 */
#include "game/battle/ai/navigation/PathSearchPool.h"

#include "game/battle/ai/navigation/AreaRouting.h"
#include "game/battle/ai/navigation/CoarseCells.h"
#include "game/battle/ai/navigation/NavField.h"

namespace {

void LinkRing(S_ALG_ROUTE_ENTRY* ring, std::uint32_t length) {
    for (std::uint32_t i = 0; i < length; ++i) {
        ring[i] = S_ALG_ROUTE_ENTRY{};
        ring[i].next = &ring[(i + 1) % length];
    }
}

// Each move class has four rings, one for each quarter of the 128-wide coarse field the start can
// lie in: (70, 10) with move class 1 gives ring 5.
std::uint32_t CrossingRingOf(const SAlgCell& from, std::uint32_t moveClass) {
    const std::uint32_t quadrant = (from.x >= 64 ? 1u : 0u) + (from.z >= 64 ? 2u : 0u);
    return moveClass * 4 + quadrant;
}

bool SameCheck(const S_ALG_ROUTE_ENTRY& e, const S_ALG_CELL_RULES& rules) {
    return (e.checkObstacles != 0) == (rules.checkObstacles != 0);
}

// The lookups turn away areas of 160 and above before they scan, so an entry marked this way
// cannot match.
void MarkEntryEmpty(S_ALG_ROUTE_ENTRY& e) { e.fromArea = e.toArea = nav::kNoArea; }

} // namespace

void CAlgPathSearchPool::Init() {
    for (std::uint32_t r = 0; r < kCrossingRings; ++r) {
        LinkRing(&m_crossings[r * kRingLength], kRingLength);
        m_crossingHeads[r] = &m_crossings[r * kRingLength];
    }
    for (std::uint32_t r = 0; r < kBorderRings; ++r) {
        LinkRing(&m_borders[r * kRingLength], kRingLength);
        m_borderHeads[r] = &m_borders[r * kRingLength];
    }
}

std::uint32_t CAlgPathSearchPool::FromArea(const SAlgCell& from) { return from.area; }

bool CAlgPathSearchPool::ComputeCrossingEntry(const CAlgNavGrid& grid, S_ALG_ROUTE_ENTRY& entry, const SAlgCell& from,
                                              const SAlgCell& to, std::uint32_t next, std::uint32_t seed,
                                              S_ALG_CELL_RULES& rules) {
    rules.checkSummary = rules.moveClass != 2 ? 1 : 0;
    const std::uint32_t after = NextAreaToward(next, to.area, false, rules.moveClass);
    // The search aims at the centre of the area after next when there is a different one, and
    // otherwise at the destination cell itself.
    SAlgCell other = to;
    if (nav::IsArea(after) && after != next) {
        const SFieldCellPos c = GetAreaCentreCell(after);
        other = {c.x, c.z, after};
    }
    SAlgCell cell;
    bool ok = ChooseCrossingCell(grid, from.area, next, from, other, seed, rules, &cell);
    // The summary test is dropped for a second try, and checkSummary then stays 0 in the caller's
    // rules.
    if (!ok && rules.checkSummary != 0) {
        rules.checkSummary = 0;
        ok = ChooseCrossingCell(grid, from.area, next, from, other, seed, rules, &cell);
    }
    if (!ok) {
        // LookupCrossing() does not move the head after a failure, so the next miss writes to this
        // entry again. Failures are not cached: the same question is computed anew.
        MarkEntryEmpty(entry);
        return false;
    }
    entry.cell[0] = cell.x;
    entry.cell[1] = cell.z;
    entry.area = from.area;
    entry.fromArea = static_cast<std::uint8_t>(from.area);
    // Keys are blocks of 10 by 10 cells: starts with x from 40 to 49 share key 4, so a hit may
    // return the cell worked out for a nearby start or destination.
    entry.fromKey[0] = from.x / 10;
    entry.fromKey[1] = from.z / 10;
    entry.toArea = static_cast<std::uint8_t>(to.area);
    entry.toKey[0] = to.x / 10;
    entry.toKey[1] = to.z / 10;
    entry.checkObstacles = rules.checkObstacles;
    return true;
}

bool CAlgPathSearchPool::LookupCrossing(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to,
                                        std::uint32_t next, std::uint32_t seed, S_ALG_CELL_RULES& rules, SAlgCell* out) {
    *out = from;
    if (rules.moveClass >= kBorderRings || !nav::IsArea(from.area) || !nav::IsArea(to.area)) return false;
    const std::uint32_t ring = CrossingRingOf(from, rules.moveClass);
    const S_ALG_ROUTE_ENTRY* e = &m_crossings[ring * kRingLength];
    for (std::uint32_t i = 0; i < kRingLength; ++i, ++e) {
        if (SameCheck(*e, rules) && e->fromArea == from.area && e->toArea == to.area && e->fromKey[0] == from.x / 10 &&
            e->fromKey[1] == from.z / 10 && e->toKey[0] == to.x / 10 && e->toKey[1] == to.z / 10) {
            *out = {e->cell[0], e->cell[1], e->area};
            return true;
        }
    }
    ++m_computes;
    S_ALG_ROUTE_ENTRY* head = m_crossingHeads[ring];
    if (!ComputeCrossingEntry(grid, *head, from, to, next, seed, rules)) return false;
    m_crossingHeads[ring] = head->next;
    *out = {head->cell[0], head->cell[1], head->area};
    return true;
}

bool CAlgPathSearchPool::ComputeBorderEntry(const CAlgNavGrid& grid, S_ALG_ROUTE_ENTRY& entry, std::uint32_t area,
                                            const SAlgCell& from, const SAlgCell& to, S_ALG_CELL_RULES& rules) {
    SAlgCell cell;
    if (!ChooseBorderCellBetween(grid, area, from, to, rules, &cell)) {
        MarkEntryEmpty(entry);
        return false;
    }
    entry.cell[0] = cell.x;
    entry.cell[1] = cell.z;
    entry.area = area;
    // Both area fields hold the one area, and the keys are exact cells, not blocks of 10, so a hit
    // needs the very same two cells.
    entry.fromArea = entry.toArea = static_cast<std::uint8_t>(area);
    entry.fromKey[0] = from.x;
    entry.fromKey[1] = from.z;
    entry.toKey[0] = to.x;
    entry.toKey[1] = to.z;
    entry.checkObstacles = rules.checkObstacles;
    return true;
}

bool CAlgPathSearchPool::LookupBorderCell(const CAlgNavGrid& grid, std::uint32_t area, const SAlgCell& from,
                                          const SAlgCell& to, S_ALG_CELL_RULES& rules, SAlgCell* out) {
    *out = from;
    // Set before the early return and the scan, so the caller's rules get it on a hit too.
    rules.checkSummary = rules.moveClass != 2 ? 1 : 0;
    if (rules.moveClass >= kBorderRings || !nav::IsArea(area)) return false;
    const S_ALG_ROUTE_ENTRY* e = &m_borders[rules.moveClass * kRingLength];
    for (std::uint32_t i = 0; i < kRingLength; ++i, ++e) {
        if (SameCheck(*e, rules) && e->fromArea == area && e->toArea == area && e->fromKey[0] == from.x &&
            e->fromKey[1] == from.z && e->toKey[0] == to.x && e->toKey[1] == to.z) {
            *out = {e->cell[0], e->cell[1], e->area};
            return true;
        }
    }
    ++m_computes;
    S_ALG_ROUTE_ENTRY* head = m_borderHeads[rules.moveClass];
    if (!ComputeBorderEntry(grid, *head, area, from, to, rules)) return false;
    m_borderHeads[rules.moveClass] = head->next;
    *out = {head->cell[0], head->cell[1], head->area};
    return true;
}
