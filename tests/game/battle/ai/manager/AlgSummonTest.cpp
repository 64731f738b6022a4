// The AI's summons: a monster beside the unit on level ground, tried ahead first and
// then turned a quarter at a time; handed to the scene while battle time stands still;
// queued from any thread and run by the battle world's next step.
#include "tests/game/battle/ai/AlgFixture.h"

#include "game/battle/BattleServices.h"
#include "game/battle/ai/manager/AlgServices.h"

#include <cmath>
#include <thread>
#include <vector>

namespace {

class RecordingSummons final : public IBattleServices {
public:
    void AddPendingSummon(const SPendingSummon& summon) override { summons.push_back(summon); }
    std::vector<SPendingSummon> summons;
};

class AlgSummonTest : public AlgTest {
protected:
    void SetUp() override {
        AlgTest::SetUp();
        AddType(kSummoned, 100);
        SetBattleServices(&m_services);
    }
    void TearDown() override {
        SetBattleServices(nullptr);
        AlgTest::TearDown();
    }
    // Row 11 of the field (z 5500..5999) is area 1, not level ground.
    void RaiseRow11() {
        SFieldTables field = m_world->GetFieldTables();
        for (std::uint32_t column = 0; column < field::kCells; ++column) {
            SFieldCell& cell = field.cells[FieldRecordIndex(column, 11)];
            cell.bytes[0] = cell.bytes[1] = 1;
        }
        field.areas[1].state = 0;
        field.areas[1].kind = 2;
    }
    static bool Near(const Vector4& v, float x, float z) { return std::fabs(v.x - x) < 0.5f && std::fabs(v.z - z) < 0.5f; }

    static inline const CUnitKey kSummoned = CUnitKey::Make(77, CUnitKey::kEnemyMonster);
    RecordingSummons m_services;
};

TEST_F(AlgSummonTest, TheMonsterStandsAheadOrAQuarterTurnedWhereTheGroundIsLevel) {
    Place(20, kFoe, 1, {5000.0f, 0.0f, 5000.0f, 1.0f});
    const Vector4 ahead = {0.0f, 0.0f, 500.0f, 1.0f};
    const std::uint32_t first = SummonNearUnit(20, ahead, 77);
    ASSERT_GE(first, 64u);
    ASSERT_LT(first, 464u);
    const CArmy& made = m_world->GetArmy(first);
    EXPECT_TRUE(made.IsActive());
    EXPECT_EQ(made.GetSide(), 1);
    EXPECT_EQ(made.GetKey().id, 77);
    EXPECT_TRUE(Near(made.GetPosition(), 5000.0f, 5500.0f));
    EXPECT_FLOAT_EQ(made.GetDirection(), 0.0f);
    RaiseRow11();
    const std::uint32_t second = SummonNearUnit(20, ahead, 77);
    ASSERT_LT(second, 536u);
    EXPECT_TRUE(Near(m_world->GetArmy(second).GetPosition(), 5500.0f, 5000.0f));
    EXPECT_NEAR(m_world->GetArmy(second).GetDirection(), 1.5707964f, 1e-6f);
    // No monster of 200 or more, no summoner, no inactive one.
    EXPECT_EQ(SummonNearUnit(20, ahead, 200), 536u);
    EXPECT_EQ(SummonNearUnit(536, ahead, 77), 536u);
    EXPECT_EQ(SummonNearUnit(21, ahead, 77), 536u);
}

TEST_F(AlgSummonTest, WhileBattleTimeStandsStillTheSceneIsHandedTheSummon) {
    Place(20, kFoe, 1, {5000.0f, 0.0f, 5000.0f, 1.0f});
    m_env.SetFlags(1ull << 20);
    EXPECT_EQ(SummonNearUnit(20, {0.0f, 0.0f, 500.0f, 1.0f}, 77), 536u);
    m_env.SetFlags(0);
    ASSERT_EQ(m_services.summons.size(), 1u);
    const SPendingSummon& s = m_services.summons[0];
    EXPECT_EQ(s.side, 1u);
    EXPECT_EQ(s.typeId, 77);
    EXPECT_EQ(s.kind, 2);
    EXPECT_EQ(s.partySlot, 255);
    EXPECT_EQ(s.appearance, 800);
    EXPECT_TRUE(Near(s.position, 5000.0f, 5500.0f));
    for (std::uint32_t slot = 64; slot < 464; ++slot) EXPECT_FALSE(m_world->GetArmy(slot).IsActive()) << slot;
}

using AlgSummonThreaded = AlgSummonTest;

TEST_F(AlgSummonThreaded, QueuedSummonsRunInTheNextStepAndAFullListRefuses) {
    Place(20, kFoe, 1, {5000.0f, 0.0f, 5000.0f, 1.0f});
    // Two threads queue at once; the list's lock keeps every entry.
    std::thread other([] {
        for (int i = 0; i < 40; ++i) EXPECT_TRUE(QueueDeferredSummon(20, {0.0f, 0.0f, 500.0f, 1.0f}, 77));
    });
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(QueueDeferredSummon(20, {0.0f, 0.0f, -500.0f, 1.0f}, 77));
    other.join();
    EXPECT_EQ(m_world->GetSummonRequestCount(), 80);
    for (int i = 0; i < CBattle::kSummonRequests - 80; ++i) ASSERT_TRUE(QueueDeferredSummon(20, {}, 300));
    EXPECT_FALSE(QueueDeferredSummon(20, {}, 77));
    m_world->Update();
    EXPECT_EQ(m_world->GetSummonRequestCount(), 0);
    std::uint32_t made = 0;
    for (std::uint32_t slot = 64; slot < 464; ++slot) made += m_world->GetArmy(slot).IsActive() ? 1u : 0u;
    EXPECT_EQ(made, 80u); // the twenty of monster 300 make nothing
}

} // namespace
