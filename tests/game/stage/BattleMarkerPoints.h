#pragma once
// The battle's 32 marked point records as its area group table holds them, loaded into a
// battle world of the test's own.
#include "game/battle/Battle.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <cstdint>
#include <vector>

struct SMarkerPoint {
    std::uint32_t index;
    std::int32_t x, y, z;
};

inline bool LoadBattleMarkerPoints(CBattle& battle, const std::vector<SMarkerPoint>& points) {
    fixtures::Bytes table(CBattle::kAreaGroupTableSize, 0);
    for (const SMarkerPoint& p : points) {
        const std::int32_t xyz[3] = {p.x, p.y, p.z};
        for (std::uint32_t i = 0; i < 3; ++i)
            for (std::uint32_t b = 0; b < 4; ++b)
                table[CBattle::kMarkerPointsAt + p.index * CBattle::kMarkerPointBytes + 4 * i + b] =
                    static_cast<std::uint8_t>(static_cast<std::uint32_t>(xyz[i]) >> (8 * b));
    }
    fixtures::PackedContainerWriter groups(0);
    groups.Add(table);
    const fixtures::Bytes bytes = groups.Build();
    return battle.LoadAreaGroupBytes(bytes.data(), bytes.size());
}
