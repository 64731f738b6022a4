// The cell-level question of the stage environment: a two-level cell and the side of
// its split a position lies on.
#include "tests/game/battle/ai/AlgFixture.h"

#include "game/battle/BattleServices.h"
#include "game/battle/FieldGrid.h"
#include "game/battle/ai/manager/AlgServices.h"

namespace {

class GroundEverywhere final : public IBattleServices {
public:
    bool FindGroundBelow(float, float) const override { return true; }
};

using AlgCellLevelTest = AlgTest;

TEST_F(AlgCellLevelTest, TheSplitDecidesTheSideAndKindFiveAloneHasTwoLevels) {
    SFieldTables field = m_world->GetFieldTables();
    SFieldCell& cell = field.cells[FieldRecordIndex(10, 10)];
    bool two = true, second = false;
    // The open field's cells are one area on both sides: the second, as bytes compare.
    ASSERT_TRUE(QueryCellLevel({5050.0f, 0.0f, 5050.0f, 1.0f}, &two, &second));
    EXPECT_FALSE(two);
    EXPECT_TRUE(second);
    cell.bytes[0] = 1;
    cell.bytes[1] = 2;
    cell.bytes[10] = 1; // the first area where u + v >= 500
    ASSERT_TRUE(QueryCellLevel({5400.0f, 0.0f, 5400.0f, 1.0f}, &two, &second));
    EXPECT_FALSE(second);
    ASSERT_TRUE(QueryCellLevel({5050.0f, 0.0f, 5050.0f, 1.0f}, nullptr, &second));
    EXPECT_TRUE(second);
    cell.bytes[10] = 5; // the first area only over ground in a layered battle
    ASSERT_TRUE(QueryCellLevel({5050.0f, 0.0f, 5050.0f, 1.0f}, &two, &second));
    EXPECT_TRUE(two);
    EXPECT_TRUE(second);
    GroundEverywhere ground;
    SetBattleServices(&ground);
    m_env.SetFlags(1ull << 2);
    ASSERT_TRUE(QueryCellLevel({5050.0f, 0.0f, 5050.0f, 1.0f}, &two, &second));
    EXPECT_FALSE(second);
    m_env.SetFlags(0);
    SetBattleServices(nullptr);
    EXPECT_FALSE(QueryCellLevel({-1.0f, 0.0f, 5050.0f, 1.0f}, &two, &second));
    EXPECT_FALSE(QueryCellLevel({64000.0f, 0.0f, 5050.0f, 1.0f}, &two, &second));
    EXPECT_FALSE(QueryCellLevel({5050.0f, -1.0f, 5050.0f, 1.0f}, &two, &second));
}

} // namespace
