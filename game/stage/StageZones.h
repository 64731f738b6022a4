#pragma once
// The stage's zone table: up to 32 zones, each joining two areas by the cells on its
// A side, the cells on its B side and the marker rectangles between them. Stored as
// read (32 records of 840 bytes); the counts a record claims are clamped to what it
// holds (8 cells a side, 32 markers; a negative count is 0).
#include "engine/math/MathTypes.h"

#include <cstdint>

class CStageZones {
public:
    static constexpr std::uint32_t kZones = 32;
    static constexpr std::uint32_t kRecordBytes = 840;
    static constexpr std::uint32_t kTableBytes = kZones * kRecordBytes;
    static constexpr std::uint32_t kSideCells = 8;
    static constexpr std::uint32_t kMarkers = 32;
    static constexpr std::int32_t kNoArea = 160;

    struct SMarker {
        std::int32_t x, y, z, order;
        std::uint32_t width, depth;
    };
    // Part 0: side-A cells, 1: markers, 2: side-B cells.
    enum EPart : std::int32_t { kSideA = 0, kMarker = 1, kSideB = 2 };

    void Clear();
    // Kept only when exactly kTableBytes long; false (the table as it was) otherwise.
    bool Read(const std::uint8_t* bytes, std::uint32_t size);

    const std::uint8_t* GetRecord(std::uint32_t zone) const { return zone < kZones ? m_table + zone * kRecordBytes : nullptr; }
    static bool IsEmpty(const std::uint8_t* record) { return record[0] == 0 && record[2] == 0; }
    static std::int32_t AreaA(const std::uint8_t* r) { return static_cast<std::int8_t>(r[0]); }
    static std::int32_t AreaB(const std::uint8_t* r) { return static_cast<std::int8_t>(r[2]); }
    static std::uint32_t SideACount(const std::uint8_t* r) { return ClampCount(r[1], kSideCells); }
    static std::uint32_t SideBCount(const std::uint8_t* r) { return ClampCount(r[3], kSideCells); }
    static std::uint32_t MarkerCount(const std::uint8_t* r) { return ClampCount(r[4], kMarkers); }
    static bool IsTwoWay(const std::uint8_t* r) { return r[5] != 0; }
    static std::uint32_t Kind(const std::uint8_t* r) { return r[6]; }
    // Side cell i (part kSideA or kSideB) as {column, row}.
    static void GetSideCell(const std::uint8_t* r, std::int32_t part, std::uint32_t i, std::uint32_t* column,
                            std::uint32_t* row);
    static SMarker GetMarker(const std::uint8_t* r, std::uint32_t i);

    std::int32_t FindZone(std::int32_t areaFrom, std::int32_t areaTo, std::int32_t mode, bool* reversed,
                          bool includeKind2) const;
    const std::uint8_t* FindZoneRecord(std::int32_t areaFrom, std::int32_t areaTo, std::int32_t mode,
                                       bool includeKind2) const;
    std::int32_t FindZoneAt(const Vector4& point) const;
    std::int32_t FindZoneByMarker(const Vector4& point) const;
    static bool LocateInZone(const Vector4& point, const std::uint8_t* record, bool markersOnly, std::int32_t* part,
                             std::int32_t* index);
    std::int32_t FindZoneContaining(const Vector4& point, std::int32_t areaFrom, std::int32_t areaTo,
                                    std::int32_t mode, bool* reversed, bool includeKind2) const;
    std::int32_t GetOtherArea(const Vector4& point, std::int32_t area) const;
    // The ground under a side cell's centre (the terrain's, 0 outside the stage or over
    // the void), which the nearest-part search measures cells at.
    using TerrainHeight = float (*)(const Vector4& point);
    // The entry of `zone` nearest (in 3D) to entry `refIndex` of part `refPart`: going
    // `forward`, side-A cells (unless the reference is one) and the markers ordered before
    // it; going back, side-B cells (unless the reference is one) and the markers ordered
    // after it. Side-A cells order as -1, side-B cells as 127. False when the reference
    // does not exist or nothing qualifies.
    bool FindNearestPart(std::int32_t zone, std::uint32_t refIndex, std::int32_t refPart, bool forward,
                         TerrainHeight terrain, std::int32_t* indexOut, std::int32_t* partOut) const;
    // The zone `a` lies in (-1: none) and, in `forward`, whether going from `a` to `b`
    // runs forward through it: by their parts when `b` lies in a zone (markers by their
    // orders; equal orders give -1), else by which of the zone's areas `area` is (A: 1,
    // B: 0, neither: -1).
    std::int32_t CompareZonePositions(const Vector4& a, const Vector4& b, std::int32_t area,
                                      std::int32_t* forward) const;
    // How many records are not empty.
    std::uint32_t CountZones() const;

private:
    static std::uint32_t ClampCount(std::uint8_t raw, std::uint32_t capacity) {
        const auto count = static_cast<std::int8_t>(raw);
        return count < 0 ? 0u : (static_cast<std::uint32_t>(count) < capacity ? static_cast<std::uint32_t>(count) : capacity);
    }
    std::uint8_t m_table[kTableBytes] = {};
};
