#include "game/ui/hud/DefeatPanel.h"
#include "source/system/PadManager.h"
#include "tests/game/ui/HudPartyStandIn.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class DefeatPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        party.AddMember(10, 0);
        SetHudParty(&party);
        panel->Reset();
    }
    void TearDown() override { SetHudParty(nullptr); }
    // Steps with the buttons newly pressed until the state is reached; answers the steps.
    int RunUntil(std::int32_t state, std::uint32_t pressed = 0, int limit = 2000) {
        int n = 0;
        while (panel->state != state && n < limit) {
            panel->Step(Tick(pressed));
            ++n;
        }
        return n;
    }
    static TalkTick Tick(std::uint32_t pressed) { return TalkTick{1.0f / 60.0f, 1, pressed, kButtonFaceBottom}; }
    HudPartyStandIn party;
    std::unique_ptr<CDefeatPanel> panel = std::make_unique<CDefeatPanel>();
};

TEST_F(DefeatPanelTest, TheMessageWaitsItsSixtyFramesThenAPressAsksAndYesRetries) {
    panel->StartDefeatPanel(1);
    EXPECT_FALSE(panel->IsDefeatPanelDone() && panel->state != CDefeatPanel::kClosed);
    panel->Step(Tick(0));
    EXPECT_EQ(panel->state, CDefeatPanel::kMessage) << "the first update only applies the state";
    for (int k = 0; k < 60; ++k) panel->Step(Tick(kButtonFaceBottom));
    EXPECT_EQ(panel->state, CDefeatPanel::kMessage);
    EXPECT_EQ(panel->textDone, 0) << "no waiting mark before the 60th frame";
    panel->Step(Tick(0));
    EXPECT_EQ(panel->textDone, 1);
    EXPECT_EQ(panel->requested, CDefeatPanel::kMessage);
    RunUntil(CDefeatPanel::kQuestion, kButtonFaceBottom, 10);
    ASSERT_EQ(panel->state, CDefeatPanel::kQuestion);
    RunUntil(CDefeatPanel::kAnswering);
    ASSERT_EQ(panel->state, CDefeatPanel::kAnswering);
    EXPECT_TRUE(panel->yesNo.IsRegistered());
    EXPECT_TRUE(panel->yesNo.HasInputFocus());
    EXPECT_FALSE(panel->IsDefeatPanelDone());
    panel->Step(Tick(kButtonFaceRight));
    RunUntil(CDefeatPanel::kFinished, 0, 3);
    EXPECT_TRUE(panel->IsDefeatPanelDone());
    EXPECT_EQ(panel->retry, 1);
    EXPECT_FALSE(panel->yesNo.IsRegistered());
}

TEST_F(DefeatPanelTest, TheSecondAnswerFinishesWithoutRetry) {
    panel->StartDefeatPanel(1);
    RunUntil(CDefeatPanel::kMessage);
    for (int k = 0; k < 62; ++k) panel->Step(Tick(0));
    RunUntil(CDefeatPanel::kAnswering, kButtonFaceBottom);
    ASSERT_EQ(panel->state, CDefeatPanel::kAnswering);
    panel->Step(Tick(kButtonRight));
    panel->Step(Tick(kButtonFaceRight));
    RunUntil(CDefeatPanel::kFinished, 0, 3);
    EXPECT_TRUE(panel->IsDefeatPanelDone());
    EXPECT_EQ(panel->retry, 0);
}

TEST_F(DefeatPanelTest, ASilentPanelFinishesWithItsPageAndAResetClosesAnOpenQuestion) {
    panel->StartDefeatPanel(0);
    EXPECT_LT(RunUntil(CDefeatPanel::kFinished), 2000);
    EXPECT_EQ(panel->retry, 0);
    EXPECT_FALSE(panel->yesNo.IsRegistered()) << "no question for a silent panel";

    panel->Reset();
    panel->StartDefeatPanel(1);
    RunUntil(CDefeatPanel::kMessage);
    for (int k = 0; k < 62; ++k) panel->Step(Tick(0));
    RunUntil(CDefeatPanel::kAnswering, kButtonFaceBottom);
    ASSERT_TRUE(panel->yesNo.IsRegistered());
    panel->Reset();
    EXPECT_FALSE(panel->yesNo.IsRegistered()) << "the window the frame held is closed";
    EXPECT_EQ(panel->state, CDefeatPanel::kClosed);
    panel->CloseDefeatPanel();
    EXPECT_TRUE(panel->IsDefeatPanelDone());
    EXPECT_EQ(panel->shown, 0);
}

} // namespace
