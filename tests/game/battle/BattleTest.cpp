// The battle's actor entries as the data tables reach them: an actor's unit type goes
// through its army slot, and anything out of range answers none.
#include "game/battle/Battle.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ArmyUnit final : public CUnitType {
public:
    std::uint32_t GetPersonalId() const override { return 4; }
    std::uint32_t GetPersonalFamilyId() const override { return 2; }
    const CUnitKey& GetKey() const override { return m_key; }

private:
    CUnitKey m_key = CUnitKey::Make(11, CUnitKey::kEnemyMonster);
};

} // namespace

TEST(Battle, ActorsReachTheirUnitTypeThroughTheArmySlotWhileRegistered) {
    ArmyUnit unit;
    auto battle = std::make_unique<CBattle>();
    battle->SetActorArmySlot(7, 20);
    battle->GetArmy(20).SetUnitType(&unit);
    battle->SetActorArmySlot(8, 536); // one past the last army slot
    battle->SetActorArmySlot(9, 21);  // an empty slot

    CBattle::SetInstance(battle.get());
    const IBattleActorUnits* actors = IBattleActorUnits::GetRegistered();
    ASSERT_EQ(actors, battle.get());
    EXPECT_EQ(actors->GetActorUnitType(7), &unit);
    EXPECT_EQ(actors->GetActorUnitType(8), nullptr);
    EXPECT_EQ(actors->GetActorUnitType(9), nullptr);
    EXPECT_EQ(actors->GetActorUnitType(316), nullptr); // one past the last actor
    EXPECT_EQ(battle->GetActorArmy(8), nullptr);

    CBattle::SetInstance(nullptr);
    EXPECT_EQ(IBattleActorUnits::GetRegistered(), nullptr);
}

// --- the battle as the actor layer reads it ---

#include "game/battle/BattleActionWorld.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/main/ExhibitionManager.h"
#include "tests/source/system/EngineSystemFixture.h"

// The player manager lives in the system heap.
using BattleActionWorldTest = SmallSystemHeapTest;

TEST_F(BattleActionWorldTest, UnitsAreReadAndChangedThroughTheirArmyAndMissingOnesAnswerNeutrally) {
    auto battle = std::make_unique<CBattle>();
    CArmy& army = battle->GetArmy(30);
    army.SetSide(1);
    army.SetKey(CUnitKey::Make(12, CUnitKey::kEnemyMonster));
    army.SetMaxHp(50);
    army.SetHp(20);
    army.SetMaxMp(10);
    army.SetMp(4);
    army.SetFlags(1); // active: only an available unit's HP changes
    battle->SetActorArmySlot(5, 30);
    battle->SetActorArmySlot(6, 536);
    CBattleActionWorld world;

    // No battle: every unit is missing.
    EXPECT_EQ(world.GetHpByActorIndex(5), 0);
    EXPECT_EQ(world.GetSideOfUnit(5), 2);
    EXPECT_EQ(world.GetArmySlotOfUnit(5), 536u);

    CBattle::SetInstance(battle.get());
    EXPECT_EQ(world.GetArmySlotOfUnit(5), 30u);
    EXPECT_EQ(world.GetArmySlotOfUnit(6), 536u);
    EXPECT_EQ(world.GetArmySlotOfUnit(316), 536u);
    EXPECT_EQ(world.GetSideOfUnit(5), 1);
    EXPECT_EQ(world.GetSideOfUnit(6), 2);
    EXPECT_TRUE(world.IsUnitCharacter(5));
    world.AddHpByActorIndex(5, -25); // HP never falls below 0
    EXPECT_EQ(world.GetHpByActorIndex(5), 0);
    world.AddHpByActorIndex(5, 80); // nor rises above its maximum
    EXPECT_EQ(world.GetHpByActorIndex(5), 50);
    world.AddMpByActorIndex(5, -1);
    EXPECT_EQ(world.GetMpByActorIndex(5), 3);
    world.AddHpByActorIndex(6, 10); // no army: nothing changes, nothing breaks
    EXPECT_EQ(world.GetHpByActorIndex(6), 0);

    // Player 0 controls party slot 0 and unit 7 on side 0: the side-1 unit is hostile.
    CPlayerManager::Create();
    CPlayerManager::GetInstance()->SetPlayer(0, 0, 7);
    battle->GetArmy(31).SetSide(0);
    battle->SetActorArmySlot(7, 31);
    EXPECT_TRUE(world.IsPlayerControlledUnitKey(CUnitKey::Make(1, CUnitKey::kFamilyMember, 0)));
    EXPECT_FALSE(world.IsPlayerControlledUnitKey(CUnitKey::Make(1, CUnitKey::kFamilyMember, 1)));
    EXPECT_TRUE(world.IsActorEnemyOfPlayer(5));
    EXPECT_FALSE(world.IsActorEnemyOfPlayer(7));
    EXPECT_FALSE(world.IsActorEnemyOfPlayer(6));

    CPlayerManager::Destroy();
    CBattle::SetInstance(nullptr);
}

TEST(BattleActionWorld, EnvironmentAndExhibitionAreReadWhileTheyExist) {
    CBattleActionWorld world;
    std::uint32_t mode = 0;
    std::uint8_t show = 0;
    EXPECT_FALSE(world.HasBattleEnv());
    EXPECT_FALSE(world.GetExhibitionState(&mode, &show));

    CBattleEnv env;
    env.SetScenarioSetupWord(3);
    env.SetModeByte(0x08);
    CBattleEnv::SetInstance(&env);
    EXPECT_TRUE(world.HasBattleEnv());
    EXPECT_EQ(world.GetScenarioSetupWord(), 3u);
    EXPECT_EQ(world.GetBattleEnvModeByte(), 0x08);
    CBattleEnv::SetInstance(nullptr);

    CExhibitionManager exhibition;
    CExhibitionManager::SetInstance(&exhibition);
    EXPECT_FALSE(world.GetExhibitionState(&mode, &show)); // mode -1: not active
    exhibition.SetMode(1);
    exhibition.SetShowFlag(1);
    ASSERT_TRUE(world.GetExhibitionState(&mode, &show));
    EXPECT_EQ(mode, 1u);
    EXPECT_EQ(show, 1);
    CExhibitionManager::SetInstance(nullptr);
}
