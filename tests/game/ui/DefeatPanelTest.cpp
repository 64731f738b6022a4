#include "game/ui/hud/DefeatPanel.h"
#include "source/system/PadManager.h"
#include "tests/game/ui/HudPartyStandIn.h"
#include "tests/game/ui/camp/CampFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using camptest::g_campScreen;

// The panel over a running screen of the test's own: the yes/no window registers in its
// slots and takes its focus, and a frame gives the focus window the pad's input and
// updates the registered windows, as the screen's pre-update does.
class DefeatPanelTest : public camptest::CampWindowFixture {
protected:
    void SetUp() override {
        CampWindowFixture::SetUp();
        party.AddMember(10, 0);
        SetHudParty(&party);
        panel->Reset();
    }
    void TearDown() override {
        panel->Reset();
        panel->yesNo.Terminate();
        SetHudParty(nullptr);
        CampWindowFixture::TearDown();
    }
    // Steps with the buttons newly pressed until the state is reached; answers the steps.
    int RunUntil(std::int32_t state, std::uint32_t pressed = 0, int limit = 2000) {
        int n = 0;
        while (panel->state != state && n < limit) {
            panel->Step(Tick(pressed));
            ++n;
        }
        return n;
    }
    // From the start to the yes/no window opened and done with its opening.
    void Ask() {
        panel->StartDefeatPanel(1);
        RunUntil(CDefeatPanel::kMessage);
        for (int k = 0; k < 62; ++k) panel->Step(Tick(0));
        RunUntil(CDefeatPanel::kAnswering, kButtonFaceBottom);
        ASSERT_EQ(panel->state, CDefeatPanel::kAnswering);
        for (int k = 0; k < 20; ++k) ScreenFrame();
    }
    void ScreenFrame() {
        Step();
        if (CUIWindow* focus = g_campScreen.focus; focus != nullptr && !focus->IsBusy()) focus->UpdateInput();
        for (CUIWindow* window : std::vector<CUIWindow*>(g_campScreen.slots)) window->Update();
        panel->Step(Tick(0));
    }
    void Tap(std::uint8_t key) {
        Key(key, true);
        ScreenFrame();
        Key(key, false);
        ScreenFrame();
    }
    static TalkTick Tick(std::uint32_t pressed) { return TalkTick{1.0f / 60.0f, 1, pressed, kButtonFaceBottom}; }
    HudPartyStandIn party;
    std::unique_ptr<CDefeatPanel> panel = std::make_unique<CDefeatPanel>();
};

TEST_F(DefeatPanelTest, TheMessageWaitsItsSixtyFramesThenAPressAsks) {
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
    EXPECT_TRUE(g_campScreen.slots.empty()) << "no yes/no window before the question is typed out";
    RunUntil(CDefeatPanel::kAnswering);
    ASSERT_EQ(panel->state, CDefeatPanel::kAnswering);
    EXPECT_FALSE(panel->IsDefeatPanelDone());
}

// The answers through the running screen, one panel asked again after each: the window
// is the screen's while asked, opens on yes whatever the last answer was, and gives the
// screen its slot and focus back once answered.
TEST_F(DefeatPanelTest, TheScreensYesNoWindowAnswersTheQuestion) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> keys;
        std::uint8_t retry;
    };
    const Case cases[] = {
        {"no", {kDown, kReturn}, 0},
        {"yes", {kReturn}, 1},
        {"cancel gives up", {kBackspace}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->Reset();
        ASSERT_NO_FATAL_FAILURE(Ask());
        ASSERT_EQ(g_campScreen.slots.size(), 1u);
        EXPECT_EQ(g_campScreen.slots[0], &panel->yesNo);
        EXPECT_EQ(g_campScreen.focus, &panel->yesNo);
        EXPECT_EQ(panel->yesNo.list.cursor, 0u) << "the question opens on yes";
        EXPECT_EQ(panel->yesNo.list.count, 2u);
        for (std::uint8_t key : c.keys) Tap(key);
        RunUntil(CDefeatPanel::kFinished, 0, 3);
        EXPECT_TRUE(panel->IsDefeatPanelDone());
        EXPECT_EQ(panel->retry, c.retry);
        EXPECT_TRUE(g_campScreen.slots.empty());
        EXPECT_EQ(g_campScreen.focus, nullptr);
    }
}

TEST_F(DefeatPanelTest, ASilentPanelFinishesWithItsPageAndAResetClosesAnOpenQuestion) {
    panel->StartDefeatPanel(0);
    EXPECT_LT(RunUntil(CDefeatPanel::kFinished), 2000);
    EXPECT_EQ(panel->retry, 0);
    EXPECT_TRUE(g_campScreen.slots.empty()) << "no question for a silent panel";

    panel->Reset();
    ASSERT_NO_FATAL_FAILURE(Ask());
    ASSERT_EQ(g_campScreen.slots.size(), 1u);
    panel->Reset();
    EXPECT_TRUE(g_campScreen.slots.empty()) << "the window the screen held is closed";
    EXPECT_EQ(g_campScreen.focus, nullptr);
    EXPECT_EQ(panel->state, CDefeatPanel::kClosed);
    panel->CloseDefeatPanel();
    EXPECT_TRUE(panel->IsDefeatPanelDone());
    EXPECT_EQ(panel->shown, 0);
}

} // namespace
