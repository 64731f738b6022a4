#include "game/battle/scene/BattleScene.h"
#include "tests/game/battle/scene/SceneBattleTest.h"

#include <gtest/gtest.h>

namespace {

class SceneHpWarning : public SceneBattleTest {};

} // namespace

// The warning class follows the HP gauge's colour: without thresholds any HP left is
// healthy and none is critical.
TEST_F(SceneHpWarning, TheHpWarningClassIsTheGaugeColoursOfTheUnit) {
    CBattleSceneServices services;
    CArmy& unit = *CBattle::GetInstance()->GetArmyOrNull(40);
    unit.SetMaxHp(100);
    unit.SetHp(100);
    EXPECT_EQ(services.GetHpWarningLevel(40), 0);
    unit.SetHp(0);
    EXPECT_EQ(services.GetHpWarningLevel(40), 2);
    EXPECT_EQ(services.GetHpWarningLevel(536), 0); // no such unit
}
