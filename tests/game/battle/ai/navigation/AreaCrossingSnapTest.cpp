// The field-grid placement of drops: positions on usable ground stay, others move to a
// cell where their area's first neighbour borders it.
#include "tests/game/battle/ai/navigation/NavFixture.h"

#include "game/battle/BattleActionWorld.h"
#include "game/battle/ai/navigation/AreaCrossingSnap.h"
#include "game/battle/ai/navigation/NavGrid.h"

namespace {

// The two linked areas with area 2 (and the unlinked area 3) at level 2, which no
// drop may rest on.
class AreaCrossingSnapTest : public NavTest {
protected:
    void SetUp() override {
        NavTest::SetUp();
        LoadTwoLinkedAreas();
        AreaRecord(2).kind = 2;
        AreaRecord(3).kind = 2;
        auto stage = std::make_unique<fixtures::StageAreaWriter>();
        LoadStage(*stage);
        Grid().Build();
    }
};

TEST_F(AreaCrossingSnapTest, OnlyPositionsOnUnusableAreasMoveToTheirNeighboursBorder) {
    struct Case {
        const char* name;
        Vector4 position;
        bool moves;
    };
    const Case cases[] = {
        {"level-1 area", {5250.0f, 40.0f, 2750.0f, 1.0f}, false},
        {"off the field", {-10.0f, 0.0f, 2750.0f, 1.0f}, false},
        {"below the ground", {15250.0f, -1.0f, 2750.0f, 1.0f}, false},
        {"area without a neighbour", {22750.0f, 0.0f, 2750.0f, 1.0f}, false},
        {"level-2 area", {15250.0f, 40.0f, 2750.0f, 1.0f}, true},
    };
    CBattleActionWorld world;
    for (const Case& c : cases) {
        const Vector4 q = SnapToAreaCrossing(Grid(), c.position, 0);
        const Vector4 w = world.PlaceOnFieldGrid(c.position, 0);
        EXPECT_EQ(q.x, w.x) << c.name;
        EXPECT_EQ(q.z, w.z) << c.name;
        if (!c.moves) {
            EXPECT_EQ(q.x, c.position.x) << c.name;
            EXPECT_EQ(q.y, c.position.y) << c.name;
            EXPECT_EQ(q.z, c.position.z) << c.name;
            continue;
        }
        // A centre of area 1's border column 19: (19 x 500 + 250, 0, row x 500 + 250, 1).
        EXPECT_EQ(q.x, 9750.0f) << c.name;
        EXPECT_EQ(q.y, 0.0f) << c.name;
        EXPECT_EQ(q.w, 1.0f) << c.name;
        const float row = (q.z - 250.0f) / 500.0f;
        EXPECT_EQ(row, std::floor(row)) << c.name;
        EXPECT_GE(row, 0.0f);
        EXPECT_LE(row, 39.0f);
    }
}

TEST_F(AreaCrossingSnapTest, WithoutTheAiTheBattleLeavesTheDropWhereItIs) {
    CAlgManager::SetInstance(nullptr);
    CBattleActionWorld world;
    const Vector4 p = {15250.0f, 40.0f, 2750.0f, 1.0f};
    const Vector4 q = world.PlaceOnFieldGrid(p, 0);
    EXPECT_EQ(q.x, p.x);
    EXPECT_EQ(q.z, p.z);
}

} // namespace
