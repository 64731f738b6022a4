#include "tests/game/ui/menu/ShopRig.h"

#include <gtest/gtest.h>

namespace shoprig {

using ShopRigTest = ShopRig;

// The builder's blocks are what a player's file may hold: valid, and the same bytes
// after a trip through their stored image.
TEST_F(ShopRigTest, BuiltSavesAreValidAndSurviveTheirImage) {
    fixtures::SaveDataBuilder b;
    b.Gold(1234567).Medals(5000).Item(7, 150).Weapon(3).Guard(4).Accessory(5).Recipe(9);
    EXPECT_EQ(b.Block().GetGold(), 999999u) << "money is kept within the stored cap";
    EXPECT_EQ(b.Block().GetMedals(), 999u);
    EXPECT_EQ(b.Block().materialBag.CountHeldItems(7), 150u) << "150 held as a full stack and one of 51";
    EXPECT_EQ(b.Block().equipmentBag.CountHeldWeapons(3), 1u);
    EXPECT_TRUE(b.Block().IsRecipeKnown(9));
    EXPECT_TRUE(b.IsValid());
    EXPECT_TRUE(fixtures::SaveRoundTrips(b.Block()));
    for (std::uint32_t seed = 0; seed < 8; ++seed) {
        fixtures::SaveDataBuilder r = fixtures::SaveDataBuilder::Random(seed);
        EXPECT_TRUE(r.IsValid()) << seed;
        EXPECT_TRUE(fixtures::SaveRoundTrips(r.Block())) << seed;
        EXPECT_TRUE(fixtures::SaveDataBuilder::Random(seed).Image() == r.Image()) << "a seed gives one block";
    }
}

// A counter with no visit of its own greets and says goodbye at every frame step,
// confirmed through the pad, and leaves the block as it found it.
TEST_F(ShopRigTest, AGreetingVisitEndsAtEveryFrameStepAndWritesNothing) {
    for (std::uint32_t step : {1u, 2u, 3u}) {
        UseSave(fixtures::SaveDataBuilder().Gold(500).Item(2, 3));
        const fixtures::Bytes before = Snapshot();
        UseFrameStep(step);
        StartCounter(CUICampShop::kBar);
        ShopFrames(3);
        ASSERT_NE(Current(), nullptr);
        EXPECT_TRUE(Current()->IsActive());
        EXPECT_TRUE(RunUntilFinished(50)) << "step " << step;
        EXPECT_EQ(Current()->stateTimer, step) << "the timer advances by the frame step";
        ExpectUnchanged(before, "greeting");
        Shop().LeaveModule();
    }
}

} // namespace shoprig
