// The two questions a player meets outside the menus, through OpenGL on the generated
// common sheet, font page and English text: a movie's skip question and a battle talk's
// question. Each shows its message and, once that is typed out, the yes/no window with
// both answers and its cursor, opened in the running screen's slots with the screen's
// focus; presses on the pad then answer it. Against golden images beside this test at the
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
#include "platform/Thread.h"
#include "source/system/FrameStep.h"
#include "tests/game/ui/RunningScreenPad.h"
#include "tests/game/ui/gl/GeneratedTextGl.h"
#include "tests/game/ui/gl/UiGolden.h"
#include "tools/fixtures/EventScriptWriter.h"
#include "tools/fixtures/MovieWriter.h"

#include <cstdio>
#include <filesystem>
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
    // Lit output pixels in a band of rows across the answers' text (x 391..409).
    std::uint32_t Ink(int y0, int y1) const {
        std::uint32_t lit = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = 391; x < 410; ++x) {
                const uigltest::UiRgb c = Pixel(x, y);
                lit += c.r + c.g + c.b > 300 ? 1u : 0u;
            }
        }
        return lit;
    }
    RunningScreenPad pad;
    bool fixedStep = false;
};

// --- the movie's skip question ----------------------------------------------------

TEST_F(QuestionWindowsGl, TheMoviesSkipQuestionShowsTheYesNoWindowAndThePadAnswersIt) {
    if (!StartScreen()) OVT_GL_CONTEXT_MISSING("the run log says why");
    // The movie's folder beside the test: a short generated movie as number 3, in the
    // folder of the screen's resolution (the lower qualities').
    const std::filesystem::path before = std::filesystem::current_path();
    char pattern[] = "/tmp/ovt_question_movie_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    ASSERT_EQ(chdir(pattern), 0);
    std::filesystem::create_directories("mdat/Low");
    fixtures::MoviePlan plan;
    plan.frames = 240;
    plan.framesPerSecond = 30;
    plan.sound = false;
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(fixtures::WriteMovie(plan, &bytes, &error)) << error;
    if (std::FILE* f = std::fopen("mdat/Low/m003.dat", "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    GameSettings().Set(SettingId::MovieMode, 0);

    auto player = std::make_unique<CFullScreenMovie>();
    // Whatever the test ends on, the movie is put away and the folder goes.
    struct Cleanup {
        std::unique_ptr<CFullScreenMovie>& player;
        std::filesystem::path before;
        std::string folder;
        ~Cleanup() {
            if (player) {
                player->End();
                player->Shutdown();
                player.reset();
            }
            CMovieStream::Instance()->Close();
            (void)chdir(before.c_str());
            std::filesystem::remove_all(folder);
        }
    } cleanup{player, before, pattern};
    const CUITalkYesNoWnd& yesNo = player->YesNoWindow();
    auto frame = [&](std::uint16_t buttons) {
        RunningScreenPad::Hold(buttons);
        CMain::Instance()->UpdateDeltaTime();
        player->Update();
    };
    ASSERT_TRUE(player->Begin(3, true, false, true, true, true));
    player->Start();
    CMovieStream* stream = CMovieStream::Instance();
    std::uint32_t code = 0;
    std::uint64_t position = 0;
    // A run counted by its frames plays the movie by them: its clock moves a frame a step.
    for (int i = 0; i < 400 && stream->GetPosition() == 0; ++i) {
        if (CMovieRenderer* renderer = stream->GetRenderer()) renderer->AdvanceFrameClock(1);
        plat::SleepMs(2);
        (void)stream->SyncState(&code, &position);
    }
    ASSERT_NE(stream->GetPosition(), 0u) << "the movie plays";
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
    DrawDefaultLayer([&] { player->Draw(); });
    if (HasFatalFailure()) return;

    // The window's rows, three virtual units an output pixel: yes from virtual y 772, no
    // from 820, the text from x 1172.
    EXPECT_GT(Ink(259, 271), 10u) << "the yes row's text shows";
    EXPECT_GT(Ink(275, 281), 10u) << "the no row's text shows";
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
    EXPECT_GT(Ink(259, 271), 10u) << "the yes row's text shows";
    EXPECT_GT(Ink(275, 281), 10u) << "the no row's text shows";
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
