#pragma once
// The battle's 32 marked point records as its area group table holds them, loaded into a
// battle world of the test's own.
#include "game/battle/Battle.h"
#include "tools/fixtures/BattleSetupWriter.h"

#include <cstdint>
#include <vector>

struct SMarkerPoint {
    std::uint32_t index;
    std::int32_t x, y, z;
};

inline bool LoadBattleMarkerPoints(CBattle& battle, const std::vector<SMarkerPoint>& points) {
    fixtures::AreaGroupWriter groups;
    for (const SMarkerPoint& p : points) groups.StonePoint(p.index, p.x, p.y, p.z, 0);
    const fixtures::Bytes bytes = groups.Build();
    return battle.LoadAreaGroupBytes(bytes.data(), bytes.size());
}
