#include "tests/game/ui/menu/ShopRig.h"

#include "game/ui/menu/BarShop.h"
#include "game/ui/menu/GoodsList.h"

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

// A visit that only talks (the bar, its introduction given, the choice cancelled)
// ends at every frame step and leaves the block as it found it.
TEST_F(ShopRigTest, AGreetingVisitEndsAtEveryFrameStepAndWritesNothing) {
    for (std::uint32_t step : {1u, 2u, 3u}) {
        UseSave(fixtures::SaveDataBuilder().Gold(500).Item(2, 3).With(
            [](CGameSaveData& s) { s.words6232[0] |= CUIShopModuleBar::kIntroBit; }));
        const fixtures::Bytes before = Snapshot();
        UseFrameStep(step);
        StartCounter(CUICampShop::kBar);
        ShopFrames(3);
        ASSERT_NE(Current(), nullptr);
        EXPECT_TRUE(Current()->IsActive());
        auto* bar = static_cast<CUIShopModuleBar*>(Current());
        bool finished = false;
        for (int i = 0; i < 50 && !finished; ++i) {
            Message().textBox.pageDone = 1;
            Message().textBox.advanced = 1;
            if (bar->state == 5) {
                bar->choiceWindow.result = -1;
                bar->choiceWindow.resultReady = true;
            }
            if (bar->state == 3) Message().state = CTalkWindow::kIdle;
            finished = RunUntilFinished(1);
        }
        EXPECT_TRUE(finished) << "step " << step;
        EXPECT_EQ(Current()->stateTimer, step) << "the timer advances by the frame step";
        ExpectUnchanged(before, "greeting");
        Shop().LeaveModule();
    }
}

} // namespace shoprig

namespace shoprig {

namespace {
// Counts the messages of its switches.
class RecordingModule : public CUIShopModuleBase {
public:
    void ShowStateMessage() override { ++messages; }
    int messages = 0;
};
} // namespace

// A step that asks for the state it is in causes no switch and no message.
TEST_F(ShopRigTest, RequestingTheCurrentStateSwitchesNothing) {
    RecordingModule module;
    module.Init(&Shop());
    module.nextState = 5;
    module.Update();
    EXPECT_EQ(module.messages, 1);
    for (int i = 0; i < 3; ++i) {
        module.RequestState(5);
        module.Update();
    }
    EXPECT_EQ(module.messages, 1);
    EXPECT_EQ(module.stateTimer, 4u) << "the timer was never restarted";
}

// The camp shop hands its goods list to the modules and forwards the list's answers;
// with no module current an answer goes nowhere.
TEST_F(ShopRigTest, TheGoodsListIsSharedAndItsAnswersForwarded) {
    CMenuShopWeapon& goods = Shop().goodsList;
    EXPECT_EQ(Shop().shared.goodsList, &goods);
    EXPECT_EQ(goods.state, static_cast<std::uint32_t>(CPartWindow::kClosed)) << "set up with the shop";
    ASSERT_NE(goods.onDecideCallback, nullptr);
    ASSERT_NE(goods.onCancelCallback, nullptr);
    EXPECT_EQ(goods.onDecideContext, &Shop());
    goods.onDecideCallback(goods.onDecideContext, 3);
    goods.onCancelCallback(goods.onCancelContext, -1);
}

} // namespace shoprig
