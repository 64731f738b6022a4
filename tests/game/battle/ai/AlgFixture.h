#pragma once
// A battle world whose units the army AIs drive: a monster type with an AI record, a
// combat scene, and units placed and started on a side.
#include "game/battle/ai/manager/AlgManager.h"
#include "game/data/AlgoFixData.h"
#include "tests/game/battle/UnitLifeFixture.h"

class AlgTest : public UnitLifeTest {
protected:
    static inline const CUnitKey kFoe = CUnitKey::Make(20, CUnitKey::kEnemyMonster);
    static inline const CUnitKey kFriend = CUnitKey::Make(21, CUnitKey::kEnemyMonster);

    void SetUp() override {
        UnitLifeTest::SetUp();
        UseCombatScene();
        // Side 0 is the player's; no unit of the test is the controlled one.
        MakePlayer(535);
        m_record = CAlgoFixData{};
        m_record.enable1 = 20;
        m_record.enable2 = 20;
        AddType(kFoe, 100).algo = &m_record;
        AddType(kFriend, 100).algo = &m_record;
    }
    // A unit on the side with its AI started.
    CAlgArmy& Army(std::uint32_t slot, std::int32_t side, Vector4 at = {1000.0f, 0.0f, 1000.0f, 1.0f}) {
        Place(slot, side == 0 ? kFriend : kFoe, side, at);
        CAlgArmy& army = *m_ai->GetArmy(slot);
        army.Start(slot);
        EXPECT_TRUE(army.IsRunning());
        return army;
    }

    // The same, embodied by the actor.
    CAlgArmy& ArmyWithActor(std::uint32_t actor, std::uint32_t slot, std::int32_t side) {
        CAlgArmy& army = Army(slot, side);
        m_world->GetArmy(slot).SetActorId(static_cast<std::int32_t>(actor));
        m_world->SetActorArmySlot(actor, slot);
        m_world->GetActorEntry(actor)->SetUnitSlot(slot);
        return army;
    }

    CAlgoFixData m_record{};
};
