// The vitals of the unit behind an actor index: the caps, the availability test of the
// HP adds and the side, the MP written on the unit alone, the neutral answers.
#include "game/battle/Battle.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/UnitVitals.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class UnitVitalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        CBattle::SetInstance(m_battle.get());
        CArmy& army = m_battle->GetArmy(30);
        army.SetSide(1);
        army.SetMaxHp(50);
        army.SetHp(20);
        army.SetMaxMp(10);
        army.SetMp(4);
        army.SetFlags(1);
        m_battle->SetActorArmySlot(5, 30);
        m_battle->SetActorArmySlot(6, 536);
    }
    void TearDown() override { CBattle::SetInstance(nullptr); }
    CArmy& Army() { return m_battle->GetArmy(30); }
    std::unique_ptr<CBattle> m_battle = std::make_unique<CBattle>();
};

TEST_F(UnitVitalsTest, HpChangesStopAtTheMaximumAndNeedAnAvailableUnit) {
    EXPECT_EQ(AddHpByActorIndex(5, 100), 50);
    EXPECT_EQ(AddHpByActorIndex(5, -12.5f), 37); // the float form truncates
    SetHpByActorIndex(5, 999);
    EXPECT_EQ(GetHpByActorIndex(5), 50);
    Army().SetMaxHp(0); // a maximum of 0 still lets 1 through, then the unit clamps
    SetHpByActorIndex(5, 999);
    EXPECT_EQ(GetHpByActorIndex(5), 0);
    Army().SetMaxHp(50);
    SetHpByActorIndex(5, 20);
    Army().SetFlags(1ull << 3); // defeated: no HP change, but MP still moves
    EXPECT_EQ(AddHpByActorIndex(5, 10), 0);
    EXPECT_EQ(GetHpByActorIndex(5), 20);
    EXPECT_EQ(AddMpByActorIndex(5, 3), 7);
    EXPECT_EQ(GetSideByActorIndex(5), 2);
    EXPECT_FALSE(IsUnitActiveByActorIndex(5));
    Army().ClearFlags(1ull << 3);
    EXPECT_EQ(GetSideByActorIndex(5), 1);
    EXPECT_TRUE(IsUnitActiveByActorIndex(5));
}

// The motion nodes' defeat condition asks the world: the unit's defeated flag (bit 3),
// which a felling blow sets, takes the fall ahead of a stagger.
TEST_F(UnitVitalsTest, TheActionWorldAnswersTheDefeatedFlagOfTheActorsUnit) {
    CBattleActionWorld world;
    EXPECT_FALSE(world.IsUnitAttrBit3(5));
    Army().SetFlags(1ull << 3);
    EXPECT_TRUE(world.IsUnitAttrBit3(5));
    EXPECT_FALSE(world.IsUnitAttrBit3(6));
    EXPECT_FALSE(world.IsUnitAttrBit3(316));
}

TEST_F(UnitVitalsTest, MpStaysWithinItsBounds) {
    EXPECT_EQ(AddMpByActorIndex(5, -1000000.0f), 0);
    EXPECT_EQ(AddMpByActorIndex(5, 2147483647), 10);
    SetMpByActorIndex(5, 99);
    EXPECT_EQ(GetMpByActorIndex(5), 10);
    SetMpByActorIndex(5, -5);
    EXPECT_EQ(GetMpByActorIndex(5), 0);
    EXPECT_EQ(GetMaxMpByActorIndex(5), 10);
}

TEST_F(UnitVitalsTest, MissingUnitsAnswerNeutrally) {
    for (std::uint32_t actor : {6u, 316u, 1000u}) {
        EXPECT_EQ(GetHpByActorIndex(actor), 0);
        EXPECT_EQ(GetMaxHpByActorIndex(actor), 0);
        EXPECT_EQ(GetHpReferenceByActorIndex(actor), 0);
        EXPECT_EQ(GetMpReferenceByActorIndex(actor), 0);
        EXPECT_EQ(AddHpByActorIndex(actor, 5), 0);
        EXPECT_EQ(AddMpByActorIndex(actor, 5), 0);
        EXPECT_EQ(GetSideByActorIndex(actor), 2);
        EXPECT_FALSE(IsUnitActiveByActorIndex(actor));
        SetHpByActorIndex(actor, 5);
        SetMpByActorIndex(actor, 5);
    }
    CBattle::SetInstance(nullptr);
    EXPECT_EQ(GetHpByActorIndex(5), 0);
    EXPECT_EQ(GetMpByActorIndex(5), 0);
    EXPECT_EQ(Army().GetHp(), 20);
}

} // namespace
