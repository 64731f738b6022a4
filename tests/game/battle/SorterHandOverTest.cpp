// The sorter's hand-over as a battle step runs it: a unit without an actor walking
// towards player 0 is given one from the pool once it comes within the distance the
// "Character" setting accepts, and walking away again it goes back to the pool beyond
// the distance where actors are kept; both ways the unit keeps its hit points, its place
// and its facing (the vitals live on the unit, the place passes through the actor).
#include "game/battle/ArmyUnitSorter.h"
#include "game/battle/ChangeUnitCtrl.h"
#include "game/battle/SorterActorHooks.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorQueries.h"
#include "source/system/Settings.h"
#include "tests/game/battle/BattleWorldFixture.h"
#include "tests/game/battle/UnitLifeFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class SorterHandOver : public BattleWorldTest {
protected:
    void SetUp() override {
        BattleWorldTest::SetUp();
        m_battle->Init();
        m_battle->SetSideHostility();
        // A spawn needs an area other than 0: area 1 covers the field.
        OpenWholeField(*m_battle, 1);
        ASSERT_NE(CChangeUnitCtrl::GetInstance(), nullptr);
        m_kept = GameSettings().Get(SettingId::Character);
        m_sorter->Reset(); // numbers the entries, as the start does
    }
    void TearDown() override {
        GameSettings().Set(SettingId::Character, m_kept);
        m_sorter.reset();
        m_battle->Term();
        BattleWorldTest::TearDown();
    }
    CArmy& PlaceArmy(std::uint32_t slot, LifeUnitType& type, std::int32_t side, const Vector4& at, float facing) {
        EXPECT_TRUE(CUnitTypeManager::GetInstance()->Add(&type));
        CArmy& army = m_battle->GetArmy(slot);
        EXPECT_TRUE(army.Place(side, at, facing, type.GetKey()));
        return army;
    }
    // One step's sorter work: the apply of the last sort, then this step's kick.
    void Step() {
        m_sorter->ApplyResults(m_hooks);
        m_sorter->Kick();
    }

    static constexpr CUnitKey kLeader = {3, CUnitKey::kFamilyMember, 0};
    static constexpr CUnitKey kWalker = {101, CUnitKey::kEnemyMonster, 0xFF};
    LifeUnitType m_leaderType{kLeader, 120};
    LifeUnitType m_walkerType{kWalker, 100};
    std::unique_ptr<CArmyUnitSorter> m_sorter = std::make_unique<CArmyUnitSorter>();
    CSorterActorHooks m_hooks;
    std::uint32_t m_kept = 1;
};

// Setting 2 accepts in view only the middle class (below bucket 8, under 3,585 units of
// ground distance), and an actor whose unit has full treatment is kept. The field has no
// camera, so every unit is in view. Player 0's unit stands at (10000, 10000); the walker
// comes from 6,000 units east at 100 a step, then turns and walks back out. Each step
// applies the sort of the step before, 100 units back along the walk.
TEST_F(SorterHandOver, AUnitWalkingInGainsAnActorAtTheSortersDistanceAndLosesItBeyondKeepingItsVitals) {
    GameSettings().Set(SettingId::Character, 2);
    CArmy& leader = PlaceArmy(0, m_leaderType, 0, {10000.0f, 0.0f, 10000.0f, 1.0f}, 0.0f);
    Players().SetSideIndex(0, 0);
    Players().SetPlayerArmies(0, 0, 536);
    CChangeUnitCtrl::GetInstance()->AttachActorForPlayer(0);
    ASSERT_GE(leader.GetActorId(), 0);
    ASSERT_NE(GetActorById(leader.GetActorId()), nullptr) << "player 0's unit has its actor";
    CArmy& walker = PlaceArmy(100, m_walkerType, 1, {16000.0f, 0.0f, 10000.0f, 1.0f}, 1.5f);
    walker.SetActorId(-1);
    walker.SetAreaIndex(1);
    walker.SetHp(37);

    float x = 16000.0f;
    float gainedAt = -1.0f;
    for (std::int32_t step = 0; step < 60 && gainedAt < 0.0f; ++step) {
        Step();
        if (walker.GetActorId() >= 0) {
            gainedAt = walker.GetPosition().x - 10000.0f;
            break;
        }
        x -= 100.0f;
        walker.ApplyMove({x, 0.0f, 10000.0f, 1.0f});
    }
    // The sort that first saw it below 3,585 units (at 3,500) is applied a step on.
    ASSERT_GT(gainedAt, 0.0f) << "no actor was given";
    EXPECT_FLOAT_EQ(gainedAt, 3400.0f);
    const std::int32_t actor = walker.GetActorId();
    ASSERT_NE(GetActorById(actor), nullptr);
    EXPECT_EQ(walker.GetHp(), 37);
    const Vector4 given = GetActorPosition(actor);
    EXPECT_FLOAT_EQ(given.x, walker.GetPosition().x);
    EXPECT_FLOAT_EQ(given.z, 10000.0f);
    EXPECT_EQ(m_hooks.GetGivenCount(), 1u);

    // Out again, the actor carrying the unit: it is kept while its unit is accepted,
    // and goes back to the pool a step after a sort first saw it 3,585 units or more
    // away (at 3,600).
    float lostAt = -1.0f;
    for (std::int32_t step = 0; step < 60; ++step) {
        x += 100.0f;
        GetActorById(actor)->GetPositionModule()->Warp({x, 0.0f, 10000.0f, 1.0f});
        walker.ApplyMove({x, 0.0f, 10000.0f, 1.0f});
        Step();
        if (walker.GetActorId() < 0) {
            lostAt = x - 10000.0f;
            break;
        }
    }
    ASSERT_GT(lostAt, 0.0f) << "the actor was never taken back";
    EXPECT_FLOAT_EQ(lostAt, 3700.0f);
    EXPECT_EQ(GetActorById(actor), nullptr);
    EXPECT_EQ(m_hooks.GetReleasedCount(), 1u);
    EXPECT_EQ(walker.GetHp(), 37);
    EXPECT_TRUE(walker.IsAlive());
    EXPECT_FLOAT_EQ(walker.GetPosition().x, x);
    EXPECT_FLOAT_EQ(walker.GetDirection(), 1.5f);
    // Player 0's unit kept its actor throughout.
    EXPECT_NE(GetActorById(leader.GetActorId()), nullptr);
}

} // namespace
