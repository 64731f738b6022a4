// What the actors read through the battle world of the unit types' AI and arms records,
// the stones' story mode, a random unit of a type, and the passage between two areas;
// the orders they give the AI armies and the bits they set in the player records.
#include "game/action/core/ActionWorld.h"
#include "game/battle/BattleActionWorld.h"
#include "game/data/AlgoFixData.h"
#include "game/data/GameSaveData.h"
#include "game/battle/PlayerManager.h"
#include "tests/game/battle/UnitLifeFixture.h"
#include "tests/game/battle/ai/AlgFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Installs the battle-side action world as the global one for each test; the base fixture supplies
// the battle, its environment and the helpers that add unit types and place armies.
class BattleActionWorldRecords : public UnitLifeTest {
protected:
    void SetUp() override {
        UnitLifeTest::SetUp();
        SetActionWorld(&m_actionWorld);
    }
    void TearDown() override {
        SetActionWorld(nullptr);
        // The story mode test points this global at a save it owns locally, so the pointer must be
        // dropped before another test can read it.
        SetCurrentGameData(nullptr);
        UnitLifeTest::TearDown();
    }
    CBattleActionWorld m_actionWorld;
};

TEST_F(BattleActionWorldRecords, TheAttackPriorityIsTheSignedByteOfTheTypesAiRecord) {
    CAlgoFixData algo{};
    algo.Reset();
    // Negative on purpose: the same byte read as unsigned would come back as 253.
    algo.weight = -3;
    const CUnitKey withAi = CUnitKey::Make(120, CUnitKey::kEnemyMonster);
    const CUnitKey withoutAi = CUnitKey::Make(121, CUnitKey::kEnemyMonster);
    // The type keeps only a pointer to the local record, so algo has to outlive the queries below.
    AddType(withAi, 100).algo = &algo;
    AddType(withoutAi, 100);
    EXPECT_EQ(m_actionWorld.GetAlgoFixPriority(withAi), -3);
    EXPECT_EQ(m_actionWorld.GetAlgoFixPriority(withoutAi), 0);
    EXPECT_EQ(m_actionWorld.GetAlgoFixPriority(CUnitKey::Make(122, CUnitKey::kEnemyMonster)), 0) << "no such type";
}

TEST_F(BattleActionWorldRecords, AnArmsUnitsRecordComesInTheStoredLayout) {
    const CUnitKey cannon = CUnitKey::Make(3, CUnitKey::kArms);
    LifeUnitType& type = AddType(cannon, 100);
    type.arms.id = 3;
    // Index i of this array is word 3 + i of the record, found at byte 2 * (3 + i). Index 1 is
    // therefore word 4 at byte 8, index 3 is word 6 at byte 12, and index 4 is word 7 at byte 14,
    // the offsets read back below.
    type.arms.words3to7[1] = 250;  // word 4: the recharge rate
    type.arms.words3to7[3] = 45;   // word 6: the aiming rate
    type.arms.words3to7[4] = 1500; // word 7: the gravity delay distance
    type.arms.personalId = -2;
    type.arms.byte28 = 0xF6;       // a pitch limit of -10
    Place(5, cannon, 1);
    // The record is asked for by actor, not by army or type: actor 7 leads to army 5, whose key
    // leads to the cannon's type.
    m_world->SetActorArmySlot(7, 5);
    std::uint8_t r[32];
    // A non-zero fill makes a byte that was never written show up, so the zeros expected at 30 and
    // 31 must have been stored by the call.
    std::memset(r, 0xAA, sizeof r);
    ASSERT_TRUE(m_actionWorld.GetArmsRecord(7, r));
    // Joins two bytes low byte first, then restores the sign: -2 is stored as FE FF, joined to
    // 0xFFFE and cast back to -2.
    const auto word = [&r](std::uint32_t at) { return static_cast<std::int16_t>(r[at] | (r[at + 1] << 8)); };
    EXPECT_EQ(word(0), 3);
    EXPECT_EQ(word(8), 250);
    EXPECT_EQ(word(12), 45);
    EXPECT_EQ(word(14), 1500);
    EXPECT_EQ(word(24), -2);
    EXPECT_EQ(static_cast<std::int8_t>(r[28]), -10);
    EXPECT_EQ(r[30], 0);
    EXPECT_EQ(r[31], 0) << "the two bytes past the stored record are cleared";

    const CUnitKey soldier = CUnitKey::Make(120, CUnitKey::kEnemyMonster);
    AddType(soldier, 100);
    Place(6, soldier, 1);
    m_world->SetActorArmySlot(8, 6);
    // Only the return value counts for these three. What a refused call leaves in the buffer is
    // not checked.
    EXPECT_FALSE(m_actionWorld.GetArmsRecord(8, r)) << "not an arms type";
    EXPECT_FALSE(m_actionWorld.GetArmsRecord(9, r)) << "an actor without an army";
    EXPECT_FALSE(m_actionWorld.GetArmsRecord(400, r));
}

TEST_F(BattleActionWorldRecords, StoryModeCNeedsTheStoneFlagOrScenario69AndBattleFlag25Clear) {
    EXPECT_FALSE(m_actionWorld.IsStoryModeC()) << "no save data, scenario 0";
    auto save = std::make_unique<CGameSaveData>();
    SetCurrentGameData(save.get());
    EXPECT_FALSE(m_actionWorld.IsStoryModeC());
    // Bit 10 of the first flag word is the stone flag; the scenario is still 0, so this alone
    // turns the mode on.
    save->flagWords3428[0] = 1u << 10;
    EXPECT_TRUE(m_actionWorld.IsStoryModeC()) << "unlike mode B, no activated stone is needed";
    EXPECT_FALSE(m_actionWorld.IsStoryModeB());
    // The stone flag is still set here, so the false answer comes from battle flag 25 alone.
    m_env.SetFlags(std::uint64_t{1} << 25);
    EXPECT_FALSE(m_actionWorld.IsStoryModeC());
    m_env.SetFlags(0);
    // Both the battle flag and the stone flag are cleared first, so that scenario 69 is the only
    // remaining reason for a true answer.
    save->flagWords3428[0] = 0;
    S_BATTLE_SCENARIO_SETUP setup;
    setup.Reset();
    setup.scenarioId = 69;
    m_env.SetScenarioSetupUnchecked(setup);
    EXPECT_TRUE(m_actionWorld.IsStoryModeC());
    CBattleEnv::SetInstance(nullptr);
    EXPECT_FALSE(m_actionWorld.IsStoryModeC()) << "no battle environment";
    CBattleEnv::SetInstance(&m_env);
}

TEST_F(BattleActionWorldRecords, ARandomUnitOfATypeIsOneOfItsActiveArmies) {
    // 536 is the slot number that stands for no army, and callers must test for it before using
    // the result.
    EXPECT_EQ(m_actionWorld.PickRandomUnitOfType(141), 536u) << "none of the type";
    const CUnitKey beast = CUnitKey::Make(141, CUnitKey::kEnemyMonster);
    AddType(beast, 100);
    Place(3, beast, 1);
    Place(9, beast, 1);
    // Army 4 has the right type and lies between the two valid slots, so a pick that ignored the
    // active bit would trip the assertion in the loop.
    Place(4, beast, 1).ClearFlags(1); // no longer active
    const CUnitKey other = CUnitKey::Make(142, CUnitKey::kEnemyMonster);
    AddType(other, 100);
    Place(5, other, 1);
    bool seen[2] = {};
    // With even, independent picks the chance that 64 draws miss one of the two armies is 2 in
    // 2^64, so the check that both were seen does not fail by bad luck.
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t slot = m_actionWorld.PickRandomUnitOfType(141);
        ASSERT_TRUE(slot == 3 || slot == 9) << slot;
        // The comparison serves as the index: slot 3 marks entry 0 and slot 9 marks entry 1.
        seen[slot == 9] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]) << "both armies are picked";
    EXPECT_EQ(m_actionWorld.PickRandomUnitOfType(-1), 536u);
    CBattle::SetInstance(nullptr);
    EXPECT_EQ(m_actionWorld.PickRandomUnitOfType(141), 536u) << "no battle";
    CBattle::SetInstance(m_world.get());
}

TEST_F(BattleActionWorldRecords, AUnitPassesBetweenTheAreasUnderTwoPlacesOnlyThroughAnOpenLink) {
    // Area 1 west of x = 32000, area 2 east of it; area 2 links back to area 1.
    SFieldTables field = m_world->GetFieldTables();
    for (std::uint32_t column = 0; column < field::kCells; ++column)
        for (std::uint32_t row = 0; row < field::kCells; ++row) {
            SFieldCell& cell = field.cells[FieldRecordIndex(column, row)];
            cell.bytes[0] = 0;
            // Byte 1 of a cell is its area number, and the lower half of the columns gets area 1.
            cell.bytes[1] = column < field::kCells / 2 ? 1 : 2;
            cell.bytes[10] = 0;
        }
    for (std::uint8_t a = 1; a <= 2; ++a) {
        field.areas[a].state = 0;
        field.areas[a].kind = 1;
    }
    // Passage is decided by the links of the area being entered. Going west to east enters area 2,
    // whose link names area 1; going east to west would need a link in area 1, and none is set.
    field.areas[2].links[3].neighbour = 1;
    const CUnitKey key = CUnitKey::Make(120, CUnitKey::kEnemyMonster);
    AddType(key, 100);
    Place(5, key, 1);
    m_world->SetActorArmySlot(7, 5);
    const Vector4 west = {1000.0f, 0.0f, 1000.0f, 0.0f}; // w 0: the world sets it to 1
    const Vector4 east = {40000.0f, 0.0f, 1000.0f, 0.0f};
    const Vector4 outside = {-10.0f, 0.0f, 1000.0f, 1.0f};
    EXPECT_FALSE(m_actionWorld.CanUnitPassBetween(7, west, east)) << "the link is closed in every mode";
    // Naming the neighbour is not enough: the same call fails before this state is set and
    // succeeds after it.
    field.areas[2].links[3].stateB[0] = 2;
    EXPECT_TRUE(m_actionWorld.CanUnitPassBetween(7, west, east));
    EXPECT_FALSE(m_actionWorld.CanUnitPassBetween(7, east, west)) << "area 1 has no link back";
    // Both places lie in area 1, so no link is needed, even though area 1 has none.
    EXPECT_TRUE(m_actionWorld.CanUnitPassBetween(7, west, west));
    // x = -10 is off the field and has no area to start from.
    EXPECT_FALSE(m_actionWorld.CanUnitPassBetween(7, outside, west));
    EXPECT_FALSE(m_actionWorld.CanUnitPassBetween(8, west, east)) << "an actor without an army";
}

// Does the same installation on top of the AI fixture, which supplies running AI armies and the
// queue of notices that orders pass through.
class BattleActionWorldOrders : public AlgTest {
protected:
    void SetUp() override {
        AlgTest::SetUp();
        SetActionWorld(&m_actionWorld);
    }
    void TearDown() override {
        SetActionWorld(nullptr);
        AlgTest::TearDown();
    }
    CBattleActionWorld m_actionWorld;
};

TEST_F(BattleActionWorldOrders, AnOrderWaitsInTheAisNoticesAndThenBindsTheArmyToItsTarget) {
    CAlgArmy& army = Army(20, 1);
    Army(30, 0, {3000.0f, 0.0f, 1000.0f, 1.0f});
    // A pending request is planted so that its reset by the order can be seen.
    army.m_requests[1] = 1;
    m_actionWorld.SetAlgArmyOrder(20, 2, 30, true);
    EXPECT_EQ(m_ai->m_notices.GetPending(), 1u) << "the jobs' notices wait for the join";
    // The army must stay untouched until Apply, because jobs may still be reading it when the
    // order is given.
    EXPECT_NE(army.m_orderKind, 2u);
    m_ai->m_notices.Apply();
    EXPECT_EQ(army.m_orderKind, 2u);
    EXPECT_EQ(army.m_orderTarget, 30u);
    // The order also takes over the target's position, here the x at which army 30 was placed.
    EXPECT_EQ(army.m_orderPosition.x, 3000.0f);
    EXPECT_EQ(army.m_requests[1], 0) << "now: the army's requests are reset";
    // A target without a running AI leaves the order as it was; so does an army out of range.
    m_actionWorld.SetAlgArmyOrder(20, 4, 40, false);
    m_actionWorld.SetAlgArmyOrder(600, 2, 30, false);
    m_ai->m_notices.Apply();
    // Still 2, not 4: the refused order for target 40 did not overwrite the earlier one.
    EXPECT_EQ(army.m_orderKind, 2u);
}

TEST_F(BattleActionWorldOrders, APlayerRecordFlagIsABitOfItsStateWord) {
    CPlayerManager& players = *CPlayerManager::GetInstance();
    // The second argument is a bit number, not a mask; the state word receives 1 shifted left by
    // it.
    m_actionWorld.SetPlayerRecordFlag(0, CBattlePlayer::kWipeOut);
    EXPECT_EQ(players.GetStateWord(0), 1u << CBattlePlayer::kWipeOut);
    EXPECT_EQ(players.GetStateWord(1), 0u);
    // 16 is the first bit number refused and 2, on the next line, the first player refused.
    m_actionWorld.SetPlayerRecordFlag(1, 16);
    m_actionWorld.SetPlayerRecordFlag(2, 1);
    EXPECT_EQ(players.GetStateWord(1), 0u) << "bits 0..15 of players 0 and 1 only";
}

} // namespace
