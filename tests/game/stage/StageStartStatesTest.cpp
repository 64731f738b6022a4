// A battle's retry starts the stage again: the gimmicks of stage 0's generated field are
// put back as the stage's first start left them, not only restarted (a restart alone
// keeps what scripts wrote into a group, such as its script value).
#include "game/stage/GimmickBasic.h"
#include "game/stage/GimmickCreators.h"
#include "game/stage/GimmickKinds.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/GimmickShip.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageSystem.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tests/game/stage/GeneratedStageObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class StageStartStates : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        RegisterStageGimmickKinds();
        RegisterGateAndDeviceGimmicks();
        RegisterShipGimmicks();
        ASSERT_TRUE(LoadGeneratedStage0Objects());
    }
    void TearDown() override {
        // The stage's unload also forgets its start image.
        UnloadStage();
        CGimmickManager::Destroy();
        CStageObjectManager::Destroy();
        ClearGimmickCreators();
        SystemHeapTest::TearDown();
    }
    static std::vector<CGimmickBasic*> OfTypes(std::initializer_list<std::int32_t> types) {
        std::vector<CGimmickBasic*> found;
        for (std::uint32_t i = 0; i < CGimmickManager::kGimmicks; ++i)
            if (CGimmickBasic* g = CGimmickManager::Instance()->GetGimmick(i))
                for (std::int32_t t : types)
                    if (g->type == t) found.push_back(g);
        return found;
    }
};

TEST_F(StageStartStates, ARetryPutsTheGimmicksBackAsTheFirstStartLeftThem) {
    const std::vector<CGimmickBasic*> walls = OfTypes({10, 18, 40, 45, 62});
    const std::vector<CGimmickBasic*> ships = OfTypes({26});
    ASSERT_FALSE(walls.empty());
    ASSERT_EQ(ships.size(), 1u);
    auto* ship = static_cast<CGimmickMoveShip*>(ships[0]);

    StartStage();
    CGimmickBasic& wall = *walls[0];
    const float full = wall.hp;
    const std::int32_t wallState = wall.state;
    const std::int32_t wallValue = wall.group->scriptValue;
    const Vector4 berth = ship->group->position;
    ASSERT_TRUE(ship->IsInState(23)) << "at its track's start";

    // The battle wears the wall, a paragraph marks its group and the ship sails for 10 s.
    wall.previousHp = wall.hp;
    wall.hp = full * 0.25f;
    wall.group->scriptValue = wallValue + 77;
    ASSERT_TRUE(ship->RequestState(25));
    for (int i = 0; i < 600; ++i) CGimmickManager::Instance()->Update(1.0f / 60.0f);
    ASSERT_FALSE(ship->IsInState(23));
    ASSERT_GT(std::fabs(ship->group->position.x - berth.x) + std::fabs(ship->group->position.z - berth.z), 100.0f);

    StartStage();
    EXPECT_EQ(wall.hp, full) << "the wall's durability as it began";
    EXPECT_EQ(wall.state, wallState);
    EXPECT_EQ(wall.group->scriptValue, wallValue) << "the mark the failed attempt left is gone";
    EXPECT_TRUE(ship->IsInState(23)) << "the ship back at its track's start";
    EXPECT_NEAR(ship->group->position.x, berth.x, 0.5f);
    EXPECT_NEAR(ship->group->position.z, berth.z, 0.5f);
}

} // namespace
