// The area distance tables against a plain binary-heap Dijkstra over random area
// graphs, in full and incrementally, with closed areas as starts and targets.
#include "game/battle/AreaRouteTable.h"
#include "game/battle/FieldAreas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <queue>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t kRouteAreas = AreaRouteTable::kAreas;

struct SRouteField {
    std::unique_ptr<S_BATTLE_AREA[]> areas = std::make_unique<S_BATTLE_AREA[]>(kRouteAreas);
};

bool RouteUsable(const S_BATTLE_AREA& a) { return a.state >= 0 && a.state < 6 && a.kind >= 1 && a.kind <= 3; }

// Cost of a way out from the target: each area entered costs its centres' distance in
// whole hundreds times its kind's weight; 65534 at most; 65535 unreachable.
std::vector<std::uint16_t> ReferenceDistances(const S_BATTLE_AREA* areas, std::uint32_t c, std::uint32_t t) {
    static constexpr std::uint32_t kWeights[6] = {10, 10, 15, 50, 1, 10};
    std::vector<std::uint16_t> best(kRouteAreas, 65535);
    if (!RouteUsable(areas[t])) return best;
    std::vector<bool> done(kRouteAreas, false);
    using Entry = std::pair<std::uint32_t, std::uint32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    best[t] = 0;
    open.push({0, t});
    while (!open.empty()) {
        const auto [d, x] = open.top();
        open.pop();
        if (done[x]) continue;
        done[x] = true;
        for (const S_AREA_LINK& link : areas[x].links) {
            const std::uint32_t n = link.neighbour;
            if (n >= kRouteAreas || done[n] || !RouteUsable(areas[n]) || areas[n].mark == 3) continue;
            if (link.stateB[c] != 2 && link.stateB[c] != 3) continue;
            const double dx = double(areas[n].centre.x) - areas[x].centre.x;
            const double dz = double(areas[n].centre.z) - areas[x].centre.z;
            const std::uint32_t hundreds = static_cast<std::uint32_t>(std::sqrt(dx * dx + dz * dz)) / 100;
            const std::uint32_t cost = std::min<std::uint32_t>(hundreds * kWeights[areas[n].state] + d, 65534);
            if (cost < best[n]) {
                best[n] = static_cast<std::uint16_t>(cost);
                open.push({cost, n});
            }
        }
    }
    return best;
}

// Areas of random kinds, levels and marks (some unusable, some closed) on a field of
// random centres, each with up to eight links of random passages.
void RandomRouteField(S_BATTLE_AREA* areas, std::uint32_t seed) {
    std::mt19937 rng(seed);
    for (std::uint32_t a = 0; a < kRouteAreas; ++a) {
        S_BATTLE_AREA& area = areas[a];
        area.Reset();
        area.state = static_cast<std::int8_t>(rng() % 10 == 0 ? 6 : rng() % 6);
        area.kind = static_cast<std::uint8_t>(rng() % 8 == 0 ? 0 : 1 + rng() % 3);
        area.mark = static_cast<std::uint8_t>(rng() % 7 == 0 ? 3 : 0);
        area.centre = {float(rng() % 20000), 0.0f, float(rng() % 20000), 1.0f};
        for (S_AREA_LINK& link : area.links) {
            link = S_AREA_LINK{};
            if (rng() % 4 == 0) continue;
            link.neighbour = static_cast<std::uint8_t>(rng() % 170); // some past the last area
            for (std::uint8_t& passage : link.stateB) passage = static_cast<std::uint8_t>(rng() % 4);
        }
    }
}

void ExpectTablesMatch(const S_BATTLE_AREA* areas, bool fresh) {
    for (std::uint32_t c = 0; c < AreaRouteTable::kClasses; ++c) {
        for (std::uint32_t t = 0; t < kRouteAreas; ++t) {
            const std::vector<std::uint16_t> expected = ReferenceDistances(areas, c, t);
            for (std::uint32_t a = 0; a < kRouteAreas; ++a) {
                const std::uint16_t got = fresh ? areas[a].liveCosts[c][t] : areas[a].snapshotCosts[c][t];
                ASSERT_EQ(got, expected[a]) << "class " << c << " target " << t << " area " << a;
            }
        }
    }
}

TEST(AreaRouteTableTest, TheFullComputationMatchesDijkstraOnRandomFields) {
    // Eight fields: enough for closed targets, unusable areas and cut-off groups to
    // appear in every class.
    SRouteField field;
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        RandomRouteField(field.areas.get(), seed);
        AreaRouteTable table(field.areas.get());
        EXPECT_FALSE(table.IsComplete()); // complete but unpublished until computed
        table.ComputeAll();
        EXPECT_TRUE(table.IsComplete());
        ExpectTablesMatch(field.areas.get(), true);
        ExpectTablesMatch(field.areas.get(), false);
    }
}

TEST(AreaRouteTableTest, AnIncrementalRecomputationShowsTheOldTablesUntilItPublishes) {
    SRouteField field;
    S_BATTLE_AREA* areas = field.areas.get();
    RandomRouteField(areas, 21);
    AreaRouteTable table(areas);
    table.ComputeAll();
    // Close a group of areas, as an event does, and open another.
    std::vector<std::uint16_t> before(kRouteAreas);
    for (std::uint32_t a = 0; a < kRouteAreas; ++a) before[a] = areas[a].snapshotCosts[1][7];
    for (std::uint32_t a = 10; a < 40; ++a) areas[a].mark = 3;
    for (std::uint32_t a = 40; a < 60; ++a) areas[a].mark = 0;
    table.Invalidate();
    EXPECT_EQ(table.GetPendingCount(), 1u);
    std::uint32_t frames = 0;
    while (!table.IsComplete() && frames < 1000) {
        table.StepOnAlgoThread();
        ++frames;
        if (!table.IsComplete()) {
            // A reader that may not compute sees the published distances meanwhile.
            for (std::uint32_t a = 0; a < kRouteAreas; ++a)
                ASSERT_EQ(table.ReadDistance(a, 1, 7, false), before[a]);
        }
    }
    EXPECT_GT(frames, 1u); // the work is spread over frames
    EXPECT_LT(frames, 1000u);
    ExpectTablesMatch(areas, true);
    ExpectTablesMatch(areas, false);
    table.FinishIfComplete();
    EXPECT_EQ(table.GetPendingCount(), 0u);
}

TEST(AreaRouteTableTest, AReaderThatMayComputeFinishesItsTargetAtOnce) {
    SRouteField field;
    S_BATTLE_AREA* areas = field.areas.get();
    RandomRouteField(areas, 5);
    AreaRouteTable table(areas);
    table.ComputeAll();
    for (std::uint32_t a = 0; a < 20; ++a) areas[a].mark = 3;
    table.Invalidate();
    table.StepOnAlgoThread(); // a run in progress restarts after the reader's
    const std::vector<std::uint16_t> expected = ReferenceDistances(areas, 3, 150);
    for (std::uint32_t a = 0; a < kRouteAreas; ++a) EXPECT_EQ(table.ReadDistance(a, 3, 150, true), expected[a]);
    EXPECT_TRUE(table.IsTargetDone(3, 150));
    EXPECT_EQ(table.ReadDistance(0, 4, 0, true), 65535); // no such class
    EXPECT_EQ(table.ReadDistance(0, 0, 160, true), 65535); // no such target
    while (!table.IsComplete()) table.StepOnAlgoThread();
    ExpectTablesMatch(areas, true);
}

TEST(AreaRouteTableTest, StepCostsFollowTheEnteredAreasKindAndClosedAreasOnlyStart) {
    SRouteField field;
    S_BATTLE_AREA* areas = field.areas.get();
    // 0 - 1 - 2 in a line, 250 units apart; area 1 is closed, area 2 of kind 3 (50).
    for (std::uint32_t a = 0; a < 3; ++a) {
        areas[a].state = a == 2 ? 3 : 0;
        areas[a].kind = 1;
        areas[a].centre = {250.0f * a, 0.0f, 0.0f, 1.0f};
    }
    areas[1].mark = 3;
    auto link = [&](std::uint32_t from, std::uint32_t slot, std::uint32_t to) {
        areas[from].links[slot].neighbour = static_cast<std::uint8_t>(to);
        for (std::uint8_t& passage : areas[from].links[slot].stateB) passage = 2;
    };
    link(0, 0, 1);
    link(1, 0, 0);
    link(1, 1, 2);
    link(2, 0, 1);
    AreaRouteTable table(areas);
    table.ComputeAll();
    // From target 1 (closed, but a start) out: entering 0 costs 2 x 10, entering 2 costs 2 x 50.
    EXPECT_EQ(areas[0].liveCosts[0][1], 20);
    EXPECT_EQ(areas[2].liveCosts[0][1], 100);
    // Towards 0 and 2 the way through the closed area is shut.
    EXPECT_EQ(areas[2].liveCosts[0][0], 65535);
    EXPECT_EQ(areas[0].liveCosts[0][2], 65535);
    EXPECT_EQ(areas[1].liveCosts[0][1], 0);
}

} // namespace
