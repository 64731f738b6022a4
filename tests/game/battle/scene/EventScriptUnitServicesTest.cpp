// The event scripts' service that reaches the battle's units: the crowd actor a unit
// near a script's centre takes.
#include "game/battle/ChangeUnitCtrl.h"
#include "game/battle/scene/EventScriptGameServices.h"
#include "game/battle/scene/EventScriptServices.h"
#include "tests/game/battle/UnitLifeFixture.h"

#include <gtest/gtest.h>

namespace {

class EventScriptUnitServicesTest : public UnitLifeTest {
protected:
    void SetUp() override {
        UnitLifeTest::SetUp();
        // Actors spawn only in a numbered area: area 1 covers the field.
        OpenWholeField(*m_world, 1);
        AddType(kType, 100);
    }
    static IEventScriptServices& Services() { return GetGameEventScriptServices(); }
    static constexpr CUnitKey kType = {101, CUnitKey::kEnemyMonster, 0xFF};
};

// An actor-less unit takes the pool's next actor where it stands; a unit that has one
// keeps it, and a slot past the units takes nothing.
TEST_F(EventScriptUnitServicesTest, AUnitNearAScriptsCentreTakesACrowdActorWhereItStands) {
    CArmy& unit = Place(100, kType, 1);
    unit.SetActorId(-1);
    Services().SpawnCrowdActor(100);
    EXPECT_EQ(unit.GetActorId(), 0);
    EXPECT_EQ(m_world->GetActorArmySlot(0), 100u);
    EXPECT_EQ(unit.GetPosition().x, 1000.0f);
    EXPECT_EQ(unit.GetPosition().z, 1000.0f);
    Services().SpawnCrowdActor(100);
    Services().SpawnCrowdActor(536);
    EXPECT_EQ(CChangeUnitCtrl::GetInstance()->GetFreeCount(), 299u);
}

} // namespace
