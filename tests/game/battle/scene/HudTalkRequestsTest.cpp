// A player actor's motion node writes the battle HUD's talk window: the request made on
// an actor job waits until the HUD's step, which shows the game text in the window or
// closes it; outside a running HUD nothing is kept.
#include "game/battle/BattleActionWorld.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/BattleHudServices.h"
#include "game/battle/scene/HudTalkRequests.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"
#include "tests/game/ui/GeneratedTextFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

// A row of the generated game text that says something.
constexpr std::int32_t kTextRow = 2911;

class HudTalkTest : public GeneratedTextDrawerFixture {
protected:
    void SetUp() override {
        GeneratedTextDrawerFixture::SetUp();
        SetFrameStep(1);
        ASSERT_NE(CPrimDrawList::Create(), nullptr);
        CBattleEnv::SetInstance(&env);
        S_BATTLE_SCENARIO_SETUP setup;
        setup.scenarioId = 2;
        setup.sceneType = 1;
        env.SetScenarioSetupUnchecked(setup);
        CBattle2D::Create();
        ASSERT_NE(CBattle2D::GetInstance(), nullptr);
        const char* text = GetGameText(kTextRow);
        ASSERT_TRUE(text != nullptr && *text != '\0');
    }
    void TearDown() override {
        RemoveHudTalkSinks();
        CBattle2D::Destroy();
        CBattleEnv::SetInstance(nullptr);
        CPrimDrawList::Destroy();
        GeneratedTextDrawerFixture::TearDown();
    }
    // What the HUD's screen pass records of its talk window.
    static std::uint32_t RecordedWindowEntries() {
        CPrimDrawList* list = CPrimDrawList::Get();
        list->ResetQueue();
        CBattle2D::GetInstance()->startDelay = 0;
        CBattle2D::DrawScreen();
        const auto* window = reinterpret_cast<const std::uint8_t*>(CBattle2D::GetHudMessageWindow());
        std::uint32_t n = 0;
        for (std::uint32_t i = 0; i < list->Count(); ++i) {
            const auto* at = reinterpret_cast<const std::uint8_t*>(list->Entries()[i].first);
            n += at >= window && at < window + sizeof(CTalkWindow) ? 1u : 0u;
        }
        return n;
    }
    // The actor's event as an actor job makes it: on a thread of its own.
    static void OnActorJob(void (*call)(IActionWorld&)) {
        std::thread job([call] {
            CBattleActionWorld world;
            call(world);
        });
        job.join();
    }

    CBattleEnv env;
};

TEST_F(HudTalkTest, AnActorsTextWaitsForTheHudsStepAndItsCloseFollowsInOrder) {
    CBattleHudServices hud;
    hud.Begin(false);
    CTalkWindow& window = *CBattle2D::GetHudMessageWindow();
    ASSERT_EQ(window.state, CTalkWindow::kIdle);
    ASSERT_EQ(RecordedWindowEntries(), 0u) << "an idle window records nothing";

    OnActorJob([](IActionWorld& w) { w.ShowMessage(-1, kTextRow, true, 0.5f); });
    EXPECT_EQ(window.state, CTalkWindow::kIdle) << "the job only leaves the request";
    hud.Step();
    EXPECT_NE(window.state, CTalkWindow::kIdle) << "the HUD's step opens the window";
    EXPECT_EQ(window.interactive, 1) << "p1 = 1 waits for the player";
    EXPECT_FLOAT_EQ(window.textBox.speedScale, 0.5f);
    EXPECT_EQ(window.speakerName, nullptr) << "no speaker, no name plate";
    EXPECT_GT(window.textBox.glyphCount[0] + window.textBox.glyphCount[1], 0u) << "the row's text is laid out";
    EXPECT_GT(RecordedWindowEntries(), 0u) << "the full HUD records the window";

    // Shown, then closed within one step: both apply, in the order they came.
    OnActorJob([](IActionWorld& w) {
        w.ShowMessage(-1, kTextRow, false, 1.0f);
        w.CloseTalkWindow();
    });
    hud.Step();
    EXPECT_EQ(window.state, CTalkWindow::kClosing);
    EXPECT_EQ(window.interactive, 0);

    hud.End(0);
    OnActorJob([](IActionWorld& w) { w.ShowMessage(-1, kTextRow, true, 1.0f); });
    EXPECT_EQ(GetHudTalkRequests().Apply(&window), 0u) << "after the HUD ends nothing is queued";
}

TEST_F(HudTalkTest, AFullQueueDropsTheNewestAndAWindowlessApplyEmptiesIt) {
    CHudTalkRequests queue;
    for (std::uint32_t i = 0; i < CHudTalkRequests::kCapacity; ++i)
        EXPECT_TRUE(queue.PushShow(-1, kTextRow, false, 1.0f));
    EXPECT_FALSE(queue.PushClose()) << "no room: the close is the one dropped";
    EXPECT_EQ(queue.GetDropped(), 1u);
    CTalkWindow window;
    window.Reset();
    EXPECT_EQ(queue.Apply(&window), CHudTalkRequests::kCapacity);
    EXPECT_NE(window.state, CTalkWindow::kClosing) << "the dropped close never reaches the window";

    EXPECT_TRUE(queue.PushShow(-1, kTextRow, false, 1.0f));
    EXPECT_EQ(queue.Apply(nullptr), 0u);
    EXPECT_EQ(queue.Apply(&window), 0u) << "without a window the requests go";
}

} // namespace
