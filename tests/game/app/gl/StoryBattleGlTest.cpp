// The story battle of a whole in-process run on the generated data, drawn through
// OpenGL at 640 x 360 against a golden image: the battle scene's own battle under its HUD
// (a run without a saved party places no leader: the ground and the monsters' bodies are the
// models drawn, and the field camera, with no character to stand behind, holds its view of
// the field's centre, where no monster stands, so no name plate shows). The frame is taken after the draw showed a fixed
// world step, so the pose and the HUD are the same run after run. The ground is lit by
// stage 0's morning set through the light manager: a warm sun and ambient, and the field's
// coloured lanterns as pools on the grass from the nearest row to the farthest, and the
// spot's white disc over the field's centre; an evening forced as the paragraph command
// forces it relights it from the west. The rasteriser's
// edges may move a pixel here and there: at most 64 pixels may differ by more than 2
// per channel.
#include "game/app/BattleMainFrame.h"
#include "game/main/FrameRender.h"
#include "game/main/Main.h"
#include "game/app/Flows.h"
#include "game/stage/StageEnvSystem.h"
#include "engine/environment/Gust.h"
#include "platform/InputHeadless.h"
#include "platform/UserFolders.h"
#include "platform/Message.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "platform/gpu/gl/GlBackend.h"
#include "sound/SoundDevice.h"
#include "source/system/DeviceSetupGraphics.h"
#include "source/system/GameWindow.h"
#include "source/system/LogFile.h"
#include "source/system/Random.h"
#include "source/system/SceneRender.h"
#include "source/system/SystemTick.h"
#include "tests/engine/core/FsFixture.h"
#include "tests/engine/graphics/gl/GoldenImage.h"
#include "tests/game/app/StoryThenQuit.h"
#include "tests/tools/datagen/CapturedLog.h"
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "tests/game/app/GeneratedDataFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr std::uint32_t kWidth = 640;
constexpr std::uint32_t kHeight = 360;
constexpr int kTolerance = 2;
constexpr std::uint32_t kAllowedDiffering = 64;
// The world step whose drawn frame is kept: far enough in that every resource the loader
// reads in the background is in.
constexpr std::uint64_t kShownStep = 30;
// Each world step is drawn through the whole lit pipeline: the battle ends a little after
// the last step a case keeps (the shown step and 60 more), not at the stories' cap.
constexpr std::uint32_t kDrawnSteps = 100;

// What the main thread's frames drew: the battle draw's last frame, read as each scene
// ends, and the presented image of the first frame that showed kShownStep.
struct SCapture {
    std::uint64_t endedFrames = 0;
    std::uint64_t serialAtEnd = 0;
    std::uint32_t modelsAtEnd = 0;
    std::uint64_t lastCounted = 0;
    bool taken = false;
    std::uint32_t models = 0;
    std::uint64_t maxSerial = 0;
    plat::GlBackend::Presented shown;
    // With turnSteps: the right stick is held full from the shown step on, and the frame
    // that showed kShownStep + turnSteps is kept as well.
    std::uint64_t turnSteps = 0;
    bool turnedTaken = false;
    plat::GlBackend::Presented turned;
    // With forcedTime 0..3: that time of day is asked of the step once the shown step is
    // taken (as the paragraph command sets it), and the frame of kShownStep + timeSteps kept.
    std::int32_t forcedTime = -1;
    std::uint64_t timeSteps = 0;
    bool changedTaken = false;
    plat::GlBackend::Presented changed;
};
constexpr std::int64_t kTestPadId = 41;
SCapture g_capture;

const CBattleMainFrame* CurrentBattleFrame() {
    return dynamic_cast<const CBattleMainFrame*>(CMain::Instance()->GetCurrentFrame());
}

void CaptureEndScene() {
    EndSceneRender();
    if (const CBattleMainFrame* battle = CurrentBattleFrame()) {
        const CBattleActorDraw& draw = battle->GetBattleDraw();
        g_capture.endedFrames = draw.GetDrawnFrames();
        g_capture.serialAtEnd = draw.GetDrawnSerial();
        g_capture.modelsAtEnd = draw.GetDrawnModels();
    }
}

void CaptureSystemTick() {
    SystemTick(fzgl::CSoundDevice::Get(0), nullptr);
    // A frame the battle drew since the last tick, now presented.
    if (g_capture.endedFrames == g_capture.lastCounted) return;
    g_capture.lastCounted = g_capture.endedFrames;
    if (g_capture.serialAtEnd > g_capture.maxSerial) g_capture.maxSerial = g_capture.serialAtEnd;
    plat::GlBackend* backend = GameGlBackend();
    if (backend == nullptr) return;
    if (g_capture.turnSteps != 0 && g_capture.taken && !g_capture.turnedTaken &&
        g_capture.serialAtEnd == kShownStep + g_capture.turnSteps) {
        backend->Drain();
        g_capture.turned = backend->LastPresent();
        g_capture.turnedTaken = true;
    }
    if (g_capture.forcedTime >= 0 && g_capture.taken && !g_capture.changedTaken &&
        g_capture.serialAtEnd == kShownStep + g_capture.timeSteps) {
        backend->Drain();
        g_capture.changed = backend->LastPresent();
        g_capture.changedTaken = true;
    }
    if (g_capture.taken || g_capture.serialAtEnd != kShownStep) return;
    backend->Drain();
    g_capture.shown = backend->LastPresent();
    g_capture.models = g_capture.modelsAtEnd;
    g_capture.taken = true;
    if (g_capture.forcedTime >= 0) RequestStageTimeOfDay(g_capture.forcedTime);
    if (g_capture.turnSteps != 0) {
        const int at = plat::HeadlessInputFrame() + 1;
        plat::HeadlessInputPadConnect(at, kTestPadId, true);
        plat::PadState full{};
        full.rx = 32767;
        plat::HeadlessInputPad(at, kTestPadId, full);
    }
}

gltest::GoldenImage FrameOf(const plat::GlBackend::Presented& shown) {
    gltest::GoldenImage frame{kWidth, kHeight, std::vector<std::uint8_t>(std::size_t{kWidth} * kHeight * 3)};
    for (std::uint32_t y = 0; y < kHeight && shown.width == kWidth && shown.height == kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = shown.image.data() + std::size_t{y} * shown.rowPitch + std::size_t{x} * 4;
            std::uint8_t* o = &frame.rgb[(std::size_t{y} * kWidth + x) * 3];
            o[0] = p[2], o[1] = p[1], o[2] = p[0];
        }
    }
    return frame;
}

const FrameRenderHooks kCaptureHooks{CaptureSystemTick, BeginSceneRender, CaptureEndScene};

class StoryBattleGl : public GeneratedDataFixture {
protected:
    void SetUp() override {
        GeneratedDataFixture::SetUp();
        if (HasFatalFailure()) return;
        setenv("OVT_GPU", "gl", 1);
        plat::UseHeadlessWindows();
        plat::HeadlessReset();
        plat::ResetInputForTest();
        plat::HeadlessSetScreenSize(static_cast<std::int32_t>(kWidth), static_cast<std::int32_t>(kHeight));
        ASSERT_TRUE(plat::RegisterWindowClass("STORY_BATTLE_GL", plat::DefaultWindowProc));
        GameWindow() = GameWindowState{};
        GameWindow().window = plat::CreateWindow("STORY_BATTLE_GL", u"Run", plat::kStyleVisible, 0);
        GameWindow().active = true;
        ASSERT_NE(GameWindow().window, nullptr);
        g_capture = SCapture{};
        // Every random sequence starts where a fresh program's does, whatever the cases
        // before this one drew: the shared one (the battle's throws) and the wind's, which
        // only the first gust of a process seeds (the grass sways by it).
        SetRandomState(0);
        fzgl::WindRandom() = fzgl::S_WIND_RANDOM{};
    }
    void TearDown() override {
        SetFrameRenderHooks(nullptr);
        GameWindow() = GameWindowState{};
        plat::HeadlessReset();
        plat::ResetInputForTest();
        unsetenv("OVT_GPU");
        CMain::Instance()->SetFixedFrameStep(false);
        g_capture = SCapture{};
        GeneratedDataFixture::TearDown();
    }
    // The story battle run to its end with the capture hooks, the clock stepping a
    // sixtieth a frame; false (nothing run) without an OpenGL context or a start.
    bool RunStory() {
        CMain::Instance()->SetFixedFrameStep(true);
        if (!CMain::Instance()->Init()) {
            ADD_FAILURE() << "the program did not start";
            return false;
        }
        if (GameGlBackend() == nullptr) {
            CMain::Instance()->Term();
            return false;
        }
        SetFrameRenderHooks(&kCaptureHooks);
        SetGameflowFactory(StoryThenQuitWithin<kDrawnSteps>);
        CMain::Instance()->RunFlows();
        SetGameflowFactory(nullptr);
        SetFrameRenderHooks(nullptr);
        CMain::Instance()->Term();
        return true;
    }
};

// The frame against its golden image (written instead while goldens are updated).
void ExpectMatchesGolden(const gltest::GoldenImage& frame, const std::string& name) {
    const std::string path = std::string(OVT_GOLDEN_DIR) + "/" + name;
    if (gltest::UpdatingGoldenImages()) {
        ASSERT_TRUE(gltest::WriteGoldenImage(path, frame));
        return;
    }
    gltest::GoldenImage golden;
    ASSERT_TRUE(gltest::ReadGoldenImage(path, &golden)) << path << " is missing: run with OVT_UPDATE_GOLDEN=1";
    const std::uint32_t differing = gltest::CountGoldenDifferences(frame, golden, kTolerance);
    if (differing > kAllowedDiffering) (void)gltest::WriteGoldenImage(::testing::TempDir() + name, frame);
    EXPECT_LE(differing, kAllowedDiffering) << "pixels off " << name << " by more than " << kTolerance
                                            << " (the frame was written to the temporary folder)";
}

TEST_F(StoryBattleGl, TheStoryBattleDrawsItsFieldUnderItsHud) {
    // As a headless program does, the clock steps a sixtieth a frame and each step is
    // drawn before the next one runs: the HUD's slides and the speaker box then sit where
    // the step count puts them beside the world step, whatever the machine's load.
    CMain::Instance()->SetFixedFrameStep(true);
    ASSERT_TRUE(CMain::Instance()->Init());
    if (GameGlBackend() == nullptr) {
        CMain::Instance()->Term();
        GTEST_SKIP() << "no OpenGL context: " << ReadCapturedLog(log_);
    }
    SetFrameRenderHooks(&kCaptureHooks);
    SetGameflowFactory(StoryThenQuitWithin<kDrawnSteps>);
    CMain::Instance()->RunFlows();
    SetGameflowFactory(nullptr);
    SetFrameRenderHooks(nullptr);
    CMain::Instance()->Term();

    const std::string text = ReadCapturedLog(log_);
    // Nobody plays: the battle runs, undecided, to the runner's cap.
    ASSERT_NE(text.find("(end state 1) after "), std::string::npos) << text;
    ASSERT_TRUE(g_capture.taken) << "no drawn frame showed world step " << kShownStep << " (the last drawn was "
                                 << g_capture.maxSerial << ")";
    // Stage 0 draws its sky, its sea and its grass behind and around the field.
    EXPECT_NE(text.find("Stage Env : stage 0 draws a sky with clouds and stars, a sea, grass"), std::string::npos);
    EXPECT_NE(text.find("Stage Env : stage 0: sky drawn"), std::string::npos);
    EXPECT_EQ(text.find(", sea 0,"), std::string::npos) << "the sea was drawn";
    EXPECT_EQ(text.find(", grass 0 ("), std::string::npos) << "the grass was drawn";
    // The height fog of the common shader set lies over the field and the sea.
    const std::size_t env = text.find("Stage Env : stage 0: sky drawn");
    const std::string envLine = env != std::string::npos ? text.substr(env, text.find('\n', env) - env) : std::string();
    EXPECT_NE(text.find("grass cells), height fog from common shader slot 36"), std::string::npos);
    EXPECT_EQ(envLine.find(", fog 0"), std::string::npos) << envLine;
    // The ground is stage 0's terrain, drawn by the stage's hooks; the posed models are
    // the four monsters' bodies (no leader).
    EXPECT_NE(text.find("Stage : stage 0 terrain: 1365 patches, heightfield 257 x 257"), std::string::npos) << text;
    EXPECT_NE(text.find("Stage : terrain drawn in view 0"), std::string::npos) << text;
    // The placed objects stand in the deferred renderer's G-buffer with the ground.
    EXPECT_NE(text.find("Stage : objects drawn in view 0 into the G-buffer: "), std::string::npos) << text;
    // The field of rocks, one instanced model, draws its rocks as copies of its instance set.
    EXPECT_NE(text.find("Stage : instanced objects: 1 instance sets, "), std::string::npos) << text;
    EXPECT_EQ(text.find(" 0 copies drawn through them"), std::string::npos) << text;
    EXPECT_EQ(g_capture.models, 4u);
    // The battle's effects draw through the effect shader of file 4371, which the battle's
    // start put in the scene's shader table.
    EXPECT_NE(text.find("Effect Shaders : 2 effect shaders of 98 passes and the offscreen program loaded, in shader "
                        "slots 135 and 136"),
              std::string::npos) << text;
    const plat::GlBackend::Presented& shown = g_capture.shown;
    ASSERT_EQ(shown.width, kWidth);
    ASSERT_EQ(shown.height, kHeight);
    const gltest::GoldenImage frame = FrameOf(shown);
    ExpectMatchesGolden(frame, "story_battle.rgbz");
}

} // namespace

namespace {

// The right stick held full for 60 steps from step 30 turns the field camera: the frame
// of step 90 differs from the one of step 30 in most of its pixels and matches its golden.
TEST_F(StoryBattleGl, TheRightStickTurnsTheFieldCamera) {
    g_capture.turnSteps = 60;
    if (!RunStory()) GTEST_SKIP() << "no OpenGL context: " << ReadCapturedLog(log_);
    ASSERT_TRUE(g_capture.taken && g_capture.turnedTaken) << "the last drawn step was " << g_capture.maxSerial;
    const gltest::GoldenImage before = FrameOf(g_capture.shown);
    const gltest::GoldenImage turned = FrameOf(g_capture.turned);
    EXPECT_GT(gltest::CountGoldenDifferences(before, turned, 8), kWidth * kHeight / 4) << "the camera turned";
    ExpectMatchesGolden(turned, "story_battle_turned.rgbz");
}

} // namespace

namespace {

// The evening forced at step 30, as the paragraph command forces a time of day: ten steps
// later the field is lit by the evening's low, red sun from the west instead of the
// morning's from the east, and the frame matches its own golden.
TEST_F(StoryBattleGl, AForcedTimeOfDayRelightsTheField) {
    g_capture.forcedTime = 2;
    g_capture.timeSteps = 10;
    if (!RunStory()) GTEST_SKIP() << "no OpenGL context: " << ReadCapturedLog(log_);
    const std::string text = ReadCapturedLog(log_);
    ASSERT_TRUE(g_capture.taken && g_capture.changedTaken) << "the last drawn step was " << g_capture.maxSerial;
    EXPECT_NE(text.find("Stage Env : time 0 -> 2 over 0 s"), std::string::npos) << text;
    // The light volume propagates with the deferred-renderer values of the stage's sets.
    const std::size_t volume = text.find("Light Propagation Volumes : ");
    ASSERT_NE(volume, std::string::npos) << text;
    EXPECT_NE(text.compare(volume, 30, "Light Propagation Volumes : 0 "), 0) << text.substr(volume, 80);
    const gltest::GoldenImage morning = FrameOf(g_capture.shown);
    const gltest::GoldenImage evening = FrameOf(g_capture.changed);
    EXPECT_GT(gltest::CountGoldenDifferences(morning, evening, 8), kWidth * kHeight / 4) << "the light changed";
    ExpectMatchesGolden(evening, "story_battle_evening.rgbz");
}

} // namespace
