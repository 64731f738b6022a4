// Which views the actor layer hears are on: the battle's own switches, and, once the
// program installed it, the render side's answer (the second view only while shown).
#include "game/battle/BattleActionWorld.h"

#include <gtest/gtest.h>

namespace {

bool OnlyFirstShown(std::uint32_t view) { return view == 0; }

TEST(BattleActionWorldViews, TheRenderSidesAnswerKeepsTheSecondViewOffWhileItIsNotShown) {
    CBattleActionWorld world;
    EXPECT_TRUE(world.IsViewEnabled(1)) << "nothing installed: the battle's switches alone";
    CBattleActionWorld::SetViewShownQuery(&OnlyFirstShown);
    EXPECT_TRUE(world.IsViewEnabled(0));
    EXPECT_FALSE(world.IsViewEnabled(1));
    EXPECT_FALSE(world.IsViewEnabled(2));
    world.SetViewEnabled(0, false);
    EXPECT_FALSE(world.IsViewEnabled(0)) << "shown, but switched off by the battle";
    CBattleActionWorld::SetViewShownQuery(nullptr);
    EXPECT_TRUE(world.IsViewEnabled(1));
}

} // namespace
