// The two questions a player meets outside the menus, through OpenGL on the generated
// common sheet, font page and English text: a movie's skip question and a battle talk's
// question. Each shows its message and, once that is typed out, the yes/no window with
// both answers and its cursor, opened in the running screen's slots with the screen's
// focus; presses on the pad then answer it. The movie's frames are drawn as its loop
// draws them, its picture under the player's dim; a movie paused without the question
// shows the dim and the pulsing pause icon. Against golden images beside this test at the
// fixture's tolerance of 2 with at most 64 pixels off; OVT_UPDATE_GOLDEN=1 writes them anew
// (look at them before committing them).
#include "game/app/movie/FullScreenMovie.h"
#include "game/app/movie/MovieRenderer.h"
#include "game/app/movie/MovieStream.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/EventManagers.h"
#include "game/battle/scene/EventScriptServices.h"
#include "game/main/Main.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/prim/PrimDrawList.h"
#include "platform/Thread.h"
#include "source/system/FrameStep.h"
#include "tests/game/ui/RunningScreenPad.h"
#include "tests/game/ui/gl/GeneratedTextGl.h"
#include "tests/game/ui/gl/UiGolden.h"
#include "tools/fixtures/EventScriptWriter.h"
#include "tools/fixtures/MovieWriter.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using uitest::g_runningScreen;
using uitest::RunningScreenPad;

class QuestionWindowsGl : public uigltest::GeneratedTextGlFixture {
protected:
    // Frames counted by their step: the messages type out at the same pace however fast
    // the machine runs.
    void SetUp() override {
        GeneratedTextGlFixture::SetUp();
        SetFrameStep(1);
        fixedStep = CMain::Instance()->IsFixedFrameStep();
        CMain::Instance()->SetFixedFrameStep(true);
    }
    void TearDown() override {
        PutMovieAway();
        CMain::Instance()->SetFixedFrameStep(fixedStep);
        pad.Stop();
        CUIPrimPool::Destroy();
        GeneratedTextGlFixture::TearDown();
    }
    // The device, English and the pad on the running screen.
    bool StartScreen() {
        if (!StartUi()) return false;
        PointSampleSheet();
        UseLanguage(kLanguageEnglish);
        if (HasFatalFailure()) return false;
        EXPECT_NE(CUIPrimPool::Create(CUIPrimPool::kDefaultSprites), nullptr);
        CUIPrimPool::Get()->Open();
        pad.Start(false);
        return !HasFatalFailure();
    }
    // A short generated movie as number 3 in a folder of its own, in the folder of the
    // screen's resolution (the lower qualities'); the folder goes at the test's end.
    bool PutMovie() {
        before = std::filesystem::current_path();
        char pattern[] = "/tmp/ovt_question_movie_XXXXXX";
        if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) return false;
        folder = pattern;
        std::filesystem::create_directories("mdat/Low");
        fixtures::MoviePlan plan;
        plan.frames = 240;
        plan.framesPerSecond = 30;
        plan.sound = false;
        std::vector<std::uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(fixtures::WriteMovie(plan, &bytes, &error)) << error;
        std::FILE* f = std::fopen("mdat/Low/m003.dat", "wb");
        if (f == nullptr) return false;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        GameSettings().Set(SettingId::MovieMode, 0);
        return !bytes.empty();
    }
    // Whatever the test ends on, the movie is put away and the folder goes.
    void PutMovieAway() {
        if (player) {
            player->End();
            player->Shutdown();
            player.reset();
        }
        CMovieStream::Instance()->Close();
        if (!folder.empty()) {
            (void)chdir(before.c_str());
            std::filesystem::remove_all(folder);
            folder.clear();
        }
    }
    // One step of the player with the buttons held.
    void MovieFrame(std::uint16_t buttons) {
        RunningScreenPad::Hold(buttons);
        CMain::Instance()->UpdateDeltaTime();
        player->Update();
    }
    // Begins and starts movie 3, then runs its stream until it has a position. A run
    // counted by its frames plays the movie by them: its clock moves a frame a step.
    bool StartMovie(bool skippable, bool confirmSkip) {
        player = std::make_unique<CFullScreenMovie>();
        if (!player->Begin(3, skippable, false, confirmSkip, true, true)) return false;
        player->Start();
        CMovieStream* stream = CMovieStream::Instance();
        std::uint32_t code = 0;
        std::uint64_t position = 0;
        for (int i = 0; i < 400 && stream->GetPosition() == 0; ++i) {
            if (CMovieRenderer* renderer = stream->GetRenderer()) renderer->AdvanceFrameClock(1);
            plat::SleepMs(2);
            (void)stream->SyncState(&code, &position);
        }
        return stream->GetPosition() != 0;
    }
    // A frame as the movie's loop draws it: the picture, then what the player queued
    // without a layer over it, then layer 0.
    void DrawMovieFrame() {
        player->Draw();
        ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
        CMovieStream::Instance()->Poll();
        list->DrawLayer(CPrimDrawList::kNoLayer);
        list->DrawLayer(0);
        Present();
        list->ResetQueue();
    }
    RunningScreenPad pad;
    bool fixedStep = false;
    std::unique_ptr<CFullScreenMovie> player;
    std::filesystem::path before;
    std::string folder;
};

// --- the movie's skip question ----------------------------------------------------

TEST_F(QuestionWindowsGl, TheMoviesSkipQuestionShowsTheYesNoWindowAndThePadAnswersIt) {
    if (!StartScreen()) OVT_GL_CONTEXT_MISSING("the run log says why");
    ASSERT_TRUE(PutMovie());
    ASSERT_TRUE(StartMovie(true, true)) << "the movie plays";
    const CUITalkYesNoWnd& yesNo = player->YesNoWindow();
    auto frame = [&](std::uint16_t buttons) { MovieFrame(buttons); };
    frame(plat::kPadStart);
    frame(0);
    ASSERT_EQ(player->GetState(), CFullScreenMovie::kAsking);
    for (int i = 0; i < 300 && !player->IsYesNoOpen(); ++i) frame(0);
    ASSERT_TRUE(player->IsYesNoOpen()) << "the question typed out, the answers open";
    EXPECT_TRUE(g_runningScreen.HasWindow(&yesNo));
    EXPECT_EQ(g_runningScreen.focus, &yesNo);
    // The window's opening runs its twelve frames.
    for (int i = 0; i < 20; ++i) frame(0);
    ASSERT_FALSE(const_cast<CUITalkYesNoWnd&>(yesNo).IsBusy());
    DrawMovieFrame();
    if (HasFatalFailure()) return;

    ExpectYesNoAnswersShow();
    EXPECT_EQ(yesNo.list.cursor, 0u) << "the cursor opens on yes";
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "movie_skip_question", 64u);
    if (HasFailure()) WritePpm("movie_skip_question.ppm");

    // Down onto no, decided: the movie plays on and the focus is given back.
    frame(plat::kPadDown);
    frame(0);
    EXPECT_EQ(yesNo.list.cursor, 1u);
    frame(plat::kPadA);
    frame(0);
    EXPECT_FALSE(player->IsYesNoOpen());
    EXPECT_FALSE(g_runningScreen.HasWindow(&yesNo));
    EXPECT_EQ(g_runningScreen.focus, nullptr);
    EXPECT_EQ(player->GetState(), CFullScreenMovie::kPlaying);
    EXPECT_FALSE(player->IsSkipped());
}

// A movie paused by the start button where it asks nothing: the picture goes dark under
// the dim (224 of 255 once its eight frames have run) and the pause icon pulses in the
// bottom-right corner, brightest half a second into its one-second pulse and faintest
// (30 %) at its start; the next press plays on with neither.
TEST_F(QuestionWindowsGl, APausedMovieDimsItsPictureAndPulsesThePauseIcon) {
    if (!StartScreen()) OVT_GL_CONTEXT_MISSING("the run log says why");
    ASSERT_TRUE(PutMovie());
    ASSERT_TRUE(StartMovie(false, true)) << "the movie plays";
    // Output pixels: the picture's light upper part, and the icon (virtual 1588, 920,
    // 268 x 96) with its left bar about x 567..571 and its plate beside it.
    const int top[2] = {100, 40}, bar[2] = {569, 322}, plate[2] = {545, 322};
    DrawMovieFrame();
    const uigltest::UiRgb playing = Pixel(top[0], top[1]);
    ASSERT_GT(playing.r, 200) << "the picture's light part shows";
    const uigltest::UiRgb plainCorner = Pixel(bar[0], bar[1]);

    MovieFrame(plat::kPadStart);
    ASSERT_EQ(player->GetState(), CFullScreenMovie::kPausedNoQuestion);
    for (int i = 0; i < 29; ++i) MovieFrame(0);
    DrawMovieFrame();
    if (HasFatalFailure()) return;
    EXPECT_NEAR(Pixel(top[0], top[1]).r, Faded(playing.r, 224), 3) << "the dim covers the picture";
    const uigltest::UiRgb brightest = Pixel(bar[0], bar[1]);
    EXPECT_GT(brightest.r + brightest.g + brightest.b, Pixel(plate[0], plate[1]).r + Pixel(plate[0], plate[1]).g +
                                                            Pixel(plate[0], plate[1]).b + 60)
        << "the icon's bar stands out on its plate";
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "movie_paused", 64u);
    if (HasFailure()) WritePpm("movie_paused.ppm");

    for (int i = 0; i < 30; ++i) MovieFrame(0);
    DrawMovieFrame();
    const uigltest::UiRgb faintest = Pixel(bar[0], bar[1]);
    EXPECT_LT(faintest.r + faintest.g + faintest.b + 60, brightest.r + brightest.g + brightest.b)
        << "the icon pulses";
    EXPECT_GT(faintest.r + faintest.g + faintest.b, 0) << "but never goes out";

    MovieFrame(plat::kPadStart);
    EXPECT_EQ(player->GetState(), CFullScreenMovie::kPlaying);
    DrawMovieFrame();
    EXPECT_NEAR(Pixel(top[0], top[1]).r, playing.r, 3) << "playing again, undimmed";
    const uigltest::UiRgb corner = Pixel(bar[0], bar[1]);
    EXPECT_NEAR(corner.r + corner.g + corner.b, plainCorner.r + plainCorner.g + plainCorner.b, 9) << "no icon";
}

// --- a battle talk's question -------------------------------------------------------

// The talk of one page, no speaker, then its question.
class OneQuestionServices : public IEventScriptServices {
public:
    bool GetTalkRecord(std::int32_t kind, std::int32_t id, SEventTalkRecord* out) const override {
        if (kind != 0 || id != 4) return false;
        *out = SEventTalkRecord{};
        return true;
    }
    const char* GetExtraText(std::int32_t, std::int32_t) const override {
        return "The bridge is down. Shall we ford the river?";
    }
    void ReportEventAnswer(std::uint32_t scriptNo, bool yes) override {
        answers.push_back(static_cast<std::int32_t>(scriptNo) * 10 + (yes ? 1 : 0));
    }
    std::vector<std::int32_t> answers;
};

TEST_F(QuestionWindowsGl, ABattleTalksQuestionShowsTheYesNoWindowAndThePadAnswersIt) {
    if (!StartScreen()) OVT_GL_CONTEXT_MISSING("the run log says why");
    CBattleEnv env;
    env.Reset();
    CBattleEnv::SetInstance(&env);
    OneQuestionServices services;
    CGossipEventMgr::Create();
    CGossipEventMgr* events = CGossipEventMgr::GetInstance();
    ASSERT_NE(events, nullptr);
    events->SetServices(&services);
    fixtures::EventScriptWriter w;
    w.Command(34, {0, 4, 1, 1});
    w.WaitFor(0);
    fixtures::Bytes container = fixtures::BuildEventScriptContainer({w.Build()});
    ASSERT_TRUE(events->AttachContainer(container.data(), container.size()));
    ASSERT_TRUE(events->RequestScript(0, 0, 0xFFFFFFFFu));
    const CUITalkYesNoWnd& question = events->m_questionWindow;
    // The battle's frame: the pad read, the manager's step, then the screen's own update.
    auto frame = [&](std::uint16_t buttons) {
        RunningScreenPad::Hold(buttons);
        CMain::Instance()->UpdateDeltaTime();
        events->Update();
        g_runningScreen.Update();
    };
    for (int i = 0; i < 400 && events->m_runState != CGossipEventMgr::kAnswering; ++i) frame(0);
    ASSERT_EQ(events->m_runState, CGossipEventMgr::kAnswering) << "the page typed out, the question opens";
    EXPECT_TRUE(g_runningScreen.HasWindow(&question));
    EXPECT_EQ(g_runningScreen.focus, &question);
    for (int i = 0; i < 20; ++i) frame(0);
    ASSERT_FALSE(const_cast<CUITalkYesNoWnd&>(question).IsBusy());
    // The battle HUD draws the talk's message; the running screen its windows after it.
    DrawDefaultLayer([&] {
        (void)events->DrawMessageWindow();
        g_runningScreen.Draw();
    });
    if (HasFatalFailure()) return;
    ExpectYesNoAnswersShow();
    EXPECT_EQ(question.list.cursor, 1u) << "a talk's question opens on no";
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "battle_talk_question", 64u);
    if (HasFailure()) WritePpm("battle_talk_question.ppm");

    // Up onto yes, decided: the answer reaches the story and the script runs on.
    frame(plat::kPadUp);
    frame(0);
    EXPECT_EQ(question.list.cursor, 0u);
    frame(plat::kPadA);
    frame(0);
    EXPECT_EQ(services.answers, (std::vector<std::int32_t>{1}));
    EXPECT_NE(events->m_runState, CGossipEventMgr::kAnswering);
    EXPECT_FALSE(g_runningScreen.HasWindow(&question));
    EXPECT_EQ(g_runningScreen.focus, nullptr);
    CGossipEventMgr::Destroy();
    CBattleEnv::SetInstance(nullptr);
}

} // namespace
