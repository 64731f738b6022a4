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
