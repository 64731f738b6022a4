// The player's unit on foot in the story battle on the generated data, the whole
// program played by an input script over the headless input: W (the stick pushed home)
// runs it, a half-tilted pad stick walks it, each at its generated speed along the
// facing that turns toward the stick, and it stands once the key or stick is let go.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "tests/game/app/GeneratedDataFixture.h"
#include "game/app/FlowFrames.h"
#include "game/app/Flows.h"
#include "game/app/StandInPlayerPad.h"
#include "game/main/Main.h"
#include "game/ui/hud/StageMapRecords.h"
#include "game/ui/UIPlayLog.h"
#include "platform/InputHeadless.h"
#include "platform/InputScript.h"
#include "platform/UserFolders.h"
#include "source/system/LogFile.h"
#include "tests/engine/core/FsFixture.h"
#include "tests/tools/datagen/CapturedLog.h"
#include "tests/game/app/HeadlessNullGpuWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>

namespace {

// Long enough for the walk and the stand after it, short of the battle's own end.
constexpr std::uint32_t kWalkBattleSteps = 150;
std::int32_t RunWalkBattle(std::int32_t scenario, bool& won) { return RunStoryBattleScene(scenario, won, kWalkBattleSteps); }
const SFlowFrameRunners& WalkBattleRunners() {
    static const SFlowFrameRunners runners = [] {
        SFlowFrameRunners r = DefaultFlowFrameRunners();
        r.runBattleScene = RunWalkBattle;
        r.runCampScene = nullptr;
        return r;
    }();
    return runners;
}

CGameflow* WalkBattleThenQuit(std::int32_t number) {
    if (number != kFlowStartup) {
        CMain::Instance()->SetQuitFlag(1);
        return nullptr;
    }
    if (CUIPlayLog* log = CUIPlayLog::Create()) log->nextBattleId = 2;
    return CreateGameflow(kFlowStoryMode);
}

class GeneratedPlayerWalk : public GeneratedDataFixture {
protected:
    void TearDown() override {
        plat::StopInputScript();
        ResetStageMapRecords();
        SetGameflowFactory(nullptr);
        SetFlowFrameRunners(nullptr);
        GeneratedDataFixture::TearDown();
    }
    // The story battle played by the script's lines after its world is loaded.
    void PlayBattle(const std::string& lines) {
        // The window a pad's arrival reaches; it resets the input, so it comes first.
        HeadlessNullGpuWindow window("GENERATED_WALK");
        ASSERT_TRUE(window.made);
        const std::string text = "wait Battle World : scenario\n" + lines;
        auto script = std::make_unique<plat::InputScript>();
        plat::InputScriptError error;
        ASSERT_TRUE(plat::ParseInputScript(text.data(), text.size(), script.get(), &error)) << error.reason;
        plat::StartInputScript(*script);
        ASSERT_TRUE(CMain::Instance()->Init());
        SetFlowFrameRunners(&WalkBattleRunners());
        SetGameflowFactory(WalkBattleThenQuit);
        CMain::Instance()->RunFlows();
        SetGameflowFactory(nullptr);
        CMain::Instance()->Term();
    }
};

// Block 2 of the generated parameters: word 34 the run's speed (80 tenths a step), word
// 33 the walk's (30). The unit moves from the first step the stick shows (the idle
// node's link is taken before the step's movement) through the last, so the path it
// covers is the speed times the steps under the stick; how many steps the frames make
// depends on the step thread, so the count is the report's. Turning toward the stick
// bends the path but leaves its length alone.
void ExpectWalkedAt(float speed, const std::string& log) {
    const SStandInPlayerReport& player = GetLastStandInPlayerReport();
    EXPECT_FALSE(player.padScripted) << "the script plays the player";
    // A second of frames: the step thread keeps up within a few steps.
    EXPECT_GE(player.stickSteps, 40u);
    EXPECT_LE(player.stickSteps, 70u);
    EXPECT_NEAR(player.distanceMoved, speed * static_cast<float>(player.stickSteps), speed) << log;
    // Before the key and after it the unit stands where it is.
    EXPECT_LT(player.distanceWithoutStick, 1.0f) << log;
}

// The difference of two ground directions, wrapped into [-pi, pi].
float HeadingApart(float a, float b) { return std::remainder(a - b, 2.0f * 3.14159265f); }

// The story battle's view looks along -z with +x to its right, and the player's unit
// stands facing +x (pi / 2), toward the enemies. W from the 20th frame after the world
// is loaded to the 50th, then D to the 80th: the run, its first step already turned by
// one frame's 15 degrees from +x toward W's -z (pi), its last along D's +x.
TEST_F(GeneratedPlayerWalk, TheKeysRunThePlayersUnitAndTurnItAndItStandsOnceLetGo) {
    PlayBattle("20 key w down\n50 key w up\n50 key d down\n80 key d up\n");
    const std::string log = Log();
    ExpectWalkedAt(8.0f, log);
    const SStandInPlayerReport& player = GetLastStandInPlayerReport();
    EXPECT_NEAR(HeadingApart(player.firstHeading, 1.5707963f + 0.2617994f), 0.0f, 0.02f);
    EXPECT_NEAR(HeadingApart(player.lastHeading, 1.5707963f), 0.0f, 0.02f);
    // A walk of a few body widths is the log's "moved" line, with its length.
    std::smatch moved;
    ASSERT_TRUE(std::regex_search(log, moved, std::regex("Stand-in player : player 0 moved ([0-9]+) units"))) << log;
    EXPECT_GE(std::stoi(moved[1].str()), 200);
}

// The pad's left stick tilted up to 22000 of 32767 (86 of 127, inside the walk's
// 60..119) from the 20th frame to the 80th: the walk (the pad's first command, a
// button let go, connects it).
TEST_F(GeneratedPlayerWalk, AHalfTiltedPadStickWalksThePlayersUnitAtTheWalksSpeed) {
    PlayBattle("1 pad x up\n20 stick left 0 22000\n80 stick left 0 0\n");
    ExpectWalkedAt(3.0f, Log());
    // The stick's up is the view's forward, -z.
    EXPECT_NEAR(HeadingApart(GetLastStandInPlayerReport().lastHeading, 3.1415927f), 0.0f, 0.02f);
}

} // namespace
