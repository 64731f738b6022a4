#pragma once
// The path-search pool: small rings of recently chosen crossing cells (one ring per
// movement class and start quadrant) and border cells (one per class), reused while
// the same question comes again; each miss overwrites the oldest entry of its ring.
// Written only on the AI worker.
#include "engine/math/MathTypes.h"

#include <cstdint>

class CAlgNavGrid;
struct S_ALG_CELL_RULES;
struct SAlgCell;

struct S_ALG_ROUTE_ENTRY {
    std::uint32_t cell[2] = {0, 0};
    std::uint32_t area = 160;
    std::uint32_t fromKey[2] = {0, 0};
    std::uint32_t toKey[2] = {0, 0};
    std::uint8_t fromArea = 160;
    std::uint8_t toArea = 160;
    std::uint8_t checkObstacles = 0;
    S_ALG_ROUTE_ENTRY* next = nullptr;
};

class CAlgPathSearchPool {
public:
    static constexpr std::uint32_t kRingLength = 32;
    static constexpr std::uint32_t kCrossingRings = 16;
    static constexpr std::uint32_t kBorderRings = 4;

    CAlgPathSearchPool() { Init(); }
    CAlgPathSearchPool(const CAlgPathSearchPool&) = delete;
    CAlgPathSearchPool& operator=(const CAlgPathSearchPool&) = delete;

    // Every entry empty, the rings linked, each head on its ring's first entry.
    void Init();

    // The crossing from `from` (cell and area) towards `to`, `next` the area after
    // from's on the route; false with from's cell when none can be chosen.
    bool LookupCrossing(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to, std::uint32_t next,
                        std::uint32_t seed, S_ALG_CELL_RULES& rules, SAlgCell* out);
    bool LookupBorderCell(const CAlgNavGrid& grid, std::uint32_t area, const SAlgCell& from, const SAlgCell& to,
                          S_ALG_CELL_RULES& rules, SAlgCell* out);
    bool LookupBorderCellFor(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to,
                             S_ALG_CELL_RULES& rules, SAlgCell* out) {
        return LookupBorderCell(grid, FromArea(from), from, to, rules, out);
    }

    // What tests read of the rings: the head of a ring, and how many lookups computed.
    const S_ALG_ROUTE_ENTRY* GetCrossingHead(std::uint32_t ring) const {
        return ring < kCrossingRings ? m_crossingHeads[ring] : nullptr;
    }
    const S_ALG_ROUTE_ENTRY* GetCrossingEntry(std::uint32_t i) const { return i < kCrossingRings * kRingLength ? &m_crossings[i] : nullptr; }
    std::uint32_t GetComputeCount() const { return m_computes; }

private:
    static std::uint32_t FromArea(const SAlgCell& from);
    static bool ComputeCrossingEntry(const CAlgNavGrid& grid, S_ALG_ROUTE_ENTRY& entry, const SAlgCell& from,
                                     const SAlgCell& to, std::uint32_t next, std::uint32_t seed, S_ALG_CELL_RULES& rules);
    static bool ComputeBorderEntry(const CAlgNavGrid& grid, S_ALG_ROUTE_ENTRY& entry, std::uint32_t area,
                                   const SAlgCell& from, const SAlgCell& to, S_ALG_CELL_RULES& rules);

    S_ALG_ROUTE_ENTRY m_crossings[kCrossingRings * kRingLength];
    S_ALG_ROUTE_ENTRY m_borders[kBorderRings * kRingLength];
    S_ALG_ROUTE_ENTRY* m_crossingHeads[kCrossingRings] = {};
    S_ALG_ROUTE_ENTRY* m_borderHeads[kBorderRings] = {};
    std::uint32_t m_computes = 0;
};
