// The AI worker on its own thread: its runs advance the distance tables while another
// thread keeps reading them, and walk the units without actors. Every value a reader
// sees is the old table's or the new one's, never a torn or half-copied one.
#include "game/battle/AreaRouteTable.h"
#include "game/battle/BattleUnitWorker.h"
#include "game/battle/FieldAreas.h"
#include "tests/game/battle/UnitLifeFixture.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t kChain = 40;

class BattleUnitWorkerThreaded : public UnitLifeTest {
protected:
    // Areas 1..40 in a row 1000 apart, each linked to its neighbours for every class.
    void BuildChain() {
        SFieldTables field = m_world->GetFieldTables();
        for (std::uint32_t a = 1; a <= kChain; ++a) {
            S_BATTLE_AREA& area = field.areas[a];
            area.state = 0;
            area.kind = 1;
            area.mark = 0;
            area.centre = {1000.0f * static_cast<float>(a), 0.0f, 1000.0f, 1.0f};
            std::uint32_t k = 0;
            for (std::uint32_t n : {a - 1, a + 1}) {
                if (n < 1 || n > kChain) continue;
                area.links[k].neighbour = static_cast<std::uint8_t>(n);
                for (std::uint8_t& passage : area.links[k].stateB) passage = 2;
                ++k;
            }
        }
    }
    std::vector<std::uint16_t> Snapshot(bool fresh) const {
        std::vector<std::uint16_t> out;
        const SFieldTables field = m_world->GetFieldTables();
        for (std::uint32_t a = 0; a < AreaRouteTable::kAreas; ++a)
            for (std::uint32_t c = 0; c < AreaRouteTable::kClasses; ++c)
                for (std::uint32_t t = 0; t < AreaRouteTable::kAreas; ++t)
                    out.push_back(fresh ? field.areas[a].liveCosts[c][t] : field.areas[a].snapshotCosts[c][t]);
        return out;
    }
};

TEST_F(BattleUnitWorkerThreaded, ReadersOnAnotherThreadSeeTheOldTablesOrTheNewOnes) {
    BuildChain();
    AreaRouteTable* routes = GetAreaRouteTable();
    ASSERT_NE(routes, nullptr);
    routes->ComputeAll();
    const std::vector<std::uint16_t> before = Snapshot(false);
    // Closing area 20 cuts the chain in two: most distances across it become 65535.
    m_world->GetArea(20)->mark = 3;
    std::vector<std::uint16_t> after;
    {
        auto copy = std::make_unique<S_BATTLE_AREA[]>(AreaRouteTable::kAreas);
        for (std::uint32_t a = 0; a < AreaRouteTable::kAreas; ++a) copy[a] = *m_world->GetArea(a);
        AreaRouteTable reference(copy.get());
        reference.ComputeAll();
        for (std::uint32_t a = 0; a < AreaRouteTable::kAreas; ++a)
            for (std::uint32_t c = 0; c < AreaRouteTable::kClasses; ++c)
                for (std::uint32_t t = 0; t < AreaRouteTable::kAreas; ++t) after.push_back(copy[a].liveCosts[c][t]);
    }
    ASSERT_NE(before, after);
    routes->Invalidate();

    CBattleUnitWorker worker;
    ASSERT_TRUE(worker.Start());
    std::atomic<bool> done{false};
    std::atomic<std::uint32_t> torn{0};
    std::atomic<std::uint32_t> reads{0};
    std::thread reader([&] {
        std::uint32_t i = 0;
        while (!done.load(std::memory_order_acquire)) {
            const std::uint32_t a = 1 + i % kChain;
            const std::uint32_t t = 1 + (i / kChain) % kChain;
            const std::uint32_t c = (i / (kChain * kChain)) % AreaRouteTable::kClasses;
            const std::uint16_t seen = GetAreaRouteCost(*m_world->GetArea(a), c, t, false);
            const std::size_t at = (static_cast<std::size_t>(a) * AreaRouteTable::kClasses + c) * AreaRouteTable::kAreas + t;
            if (seen != before[at] && seen != after[at]) torn.fetch_add(1, std::memory_order_relaxed);
            reads.fetch_add(1, std::memory_order_relaxed);
            ++i;
        }
    });
    // 4 classes x 160 targets at about a budget's worth a run: a few hundred runs.
    std::uint32_t runs = 0;
    while (!routes->IsComplete() && runs < 5000) {
        worker.Kick(1.0f / 60.0f, nullptr);
        worker.Wait();
        ++runs;
    }
    // Let the reader see the published tables too.
    while (reads.load(std::memory_order_relaxed) < 20000) std::this_thread::yield();
    done.store(true, std::memory_order_release);
    reader.join();
    worker.Stop();
    EXPECT_TRUE(routes->IsComplete());
    EXPECT_EQ(worker.GetRunCount(), runs);
    EXPECT_EQ(torn.load(), 0u);
    EXPECT_EQ(Snapshot(true), after);
    EXPECT_EQ(Snapshot(false), after);
}

TEST_F(BattleUnitWorkerThreaded, TheWorkersRunsWalkTheUnitsWithoutActors) {
    BuildChain();
    SFieldTables field = m_world->GetFieldTables();
    for (std::uint32_t i = 0; i < field::kCells * field::kCells; ++i) field.cells[i].bytes[0] = field.cells[i].bytes[1] = 1;
    UseCombatScene();
    LifeUnitType& type = AddType(CUnitKey::Make(1, CUnitKey::kEnemyMonster), 100);
    (void)type;
    CArmy& unit = Place(0, CUnitKey::Make(1, CUnitKey::kEnemyMonster), 1, {5000.0f, 0.0f, 5000.0f, 1.0f});
    unit.SetAreaIndex(1);
    unit.SetRequestedFacing(0.0f);
    unit.SetBonusWord(CArmy::kBonusMove, 100);
    CBattleUnitWorker worker;
    ASSERT_TRUE(worker.Start());
    // Slot 0 moves on the runs whose AI step count is a multiple of 3 (the worker
    // counts before it walks): runs 3 and 6 of six, 30 units each.
    for (int i = 0; i < 6; ++i) {
        worker.Kick(1.0f / 60.0f, nullptr);
        worker.Wait();
    }
    worker.Stop();
    EXPECT_EQ(m_ai->GetStepCounter(), 6u);
    EXPECT_NEAR(unit.GetPosition().z, 5060.0f, 0.01f);
}

} // namespace
