#include "game/battle/BattleEnv.h"
#include "game/main/DataArchive.h"
#include "game/main/Main.h"
#include "game/ui/flow/LoadingDisplay.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"
#include "tests/game/main/ArchiveFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The load-size table lives for the process, so every case that records a measurement
// uses a scenario no other test reads.
class LoadingDisplayTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        SetFrameStep(1);
        CBattleEnv::SetInstance(nullptr);
    }
    void TearDown() override {
        DestroyLoadingDisplay();
        CBattleEnv::SetInstance(nullptr);
        SetFrameStep(1);
        ArchiveFixture::TearDown();
    }
    void UseScenario(std::int32_t scenario) {
        S_BATTLE_SCENARIO_SETUP setup;
        setup.scenarioId = scenario;
        env_.SetScenarioSetupUnchecked(setup);
        CBattleEnv::SetInstance(&env_);
    }
    static CUILoadingDisp& OpenFullScreen() {
        CreateLoadingDisplay();
        CUILoadingDisp* display = CUILoadingDisp::Get();
        EXPECT_NE(display, nullptr);
        display->Show(3, true, false);
        return *display;
    }
    static void CountReads(std::uint32_t reads) {
        for (std::uint32_t i = 0; i < reads; ++i) CUILoadingDisp::OnArchiveFileRead(100);
    }

    CBattleEnv env_;
};

constexpr std::int32_t kNoEnv = -2;

struct SProgressRun {
    float ratio;
    std::uint32_t frameStep;
    std::uint32_t updates;
};

TEST_F(LoadingDisplayTest, BarFollowsStepsAndMeasuredCounts) {
    struct Case {
        const char* name;
        std::int32_t scenario;
        std::vector<std::uint32_t> kinds;
        std::uint32_t priorReads; // a first load of the same scenario, measured whole
        std::uint32_t reads;
        std::vector<SProgressRun> runs;
        std::uint32_t displayed;
        bool finished;
        std::uint32_t cellScenario, cellKind, cell;
    };
    const Case cases[] = {
        // 5000 target: +50, then +49.
        {"no table entry follows the steps", 11, {1}, 0, 300, {{0.5f, 1, 2}}, 99, false, 11, 1, 0},
        {"scenario 500 measures nothing", 500, {1}, 0, 5000, {{1.0f, 1, 2}}, 200, false, 0, 1, 1500},
        {"no battle setup measures nothing", kNoEnv, {1}, 0, 5000, {{1.0f, 1, 2}}, 200, false, 0, 1, 1500},
        // 300 / (210 x 1.05) = 1.3605: target 13605, 136 a step, frame step 3; the gap
        // shrinks by about 3 % an update, below 3605 after some 44.
        {"reads beyond the estimate drive the bar", 3, {0}, 0, 300, {{0.5f, 3, 1}}, 408, false, 3, 0, 210},
        {"reads beyond the estimate stop at full", 3, {0}, 0, 300, {{0.5f, 3, 60}}, 10000, true, 3, 0, 210},
        // 100 a step to 3000; the lower target still adds 1 per frame step (2 x 3).
        {"a lower stepped progress still creeps", kNoEnv, {1}, 0, 0, {{1.0f, 1, 30}, {0.1f, 2, 3}}, 3006, false, 0, 1,
         1500},
        // 210 / (400 x 1.05) = 0.5, 5000 / 100; the seed (1760) would give 11, the steps 20.
        {"a second load uses the first's count", 20, {1}, 400, 210, {{0.2f, 1, 1}}, 50, false, 20, 1, 400},
        // Kind 0 kept: 408 as above; kind 1 (no seed for 3) would follow the steps: 150.
        {"kind 2 is ignored", 3, {0, 2}, 0, 300, {{0.5f, 3, 1}}, 408, false, 3, 0, 210},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.scenario == kNoEnv) CBattleEnv::SetInstance(nullptr);
        else UseScenario(c.scenario);
        if (c.priorReads) {
            CUILoadingDisp& first = OpenFullScreen();
            for (std::uint32_t kind : c.kinds) SetLoadingKind(kind);
            CountReads(c.priorReads);
            SetLoadingProgress(17, 17);
            first.Update();
            EXPECT_TRUE(first.measured);
            DestroyLoadingDisplay();
        }
        CUILoadingDisp& display = OpenFullScreen();
        for (std::uint32_t kind : c.kinds) SetLoadingKind(kind);
        CountReads(c.reads);
        for (const SProgressRun& run : c.runs) {
            SetLoadingProgressRatio(run.ratio);
            SetFrameStep(run.frameStep);
            for (std::uint32_t i = 0; i < run.updates; ++i) display.Update();
        }
        EXPECT_EQ(display.displayedProgress, c.displayed);
        EXPECT_EQ(display.finished, c.finished);
        EXPECT_EQ(IsLoadingDisplayFinished(), c.finished);
        EXPECT_EQ(CUILoadingDisp::LoadSize(c.cellScenario, c.cellKind), c.cell);
        DestroyLoadingDisplay();
        SetFrameStep(1);
    }
}

TEST_F(LoadingDisplayTest, LifecycleAndQueriesWithAndWithoutTheInstance) {
    // Without an instance every operation is a no-op.
    ShowLoadingDisplay(3, false);
    SetLoadingProgress(1, 0);
    SetLoadingKind(0);
    HideLoadingDisplayNow();
    EXPECT_EQ(CUILoadingDisp::Get(), nullptr);
    EXPECT_FALSE(IsLoadingDisplayOpen());
    EXPECT_TRUE(IsLoadingDisplayFinished());

    CountReads(5);
    CreateLoadingDisplay();
    CUILoadingDisp* display = CUILoadingDisp::Get();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(LoadingFilesRead(), 0u);
    EXPECT_EQ(display->scenario, CUILoadingDisp::kNoScenario);
    EXPECT_EQ(display->loadKind, 1u);
    EXPECT_EQ(display->state, CPartWindow::kClosed);
    EXPECT_FALSE(IsLoadingDisplayOpen());
    EXPECT_TRUE(IsLoadingDisplayFinished());

    ShowLoadingDisplay(1, false);
    EXPECT_EQ(display->state, CPartWindow::kOpening);
    EXPECT_FLOAT_EQ(display->slideTimer, 0.5f);
    EXPECT_TRUE(IsLoadingDisplayOpen());
    EXPECT_FALSE(IsLoadingDisplayFinished());
    // A total of 0 counts as 1; ratios are clamped.
    SetLoadingProgress(3, 0);
    EXPECT_FLOAT_EQ(display->steppedProgress, 1.0f);
    SetLoadingProgressRatio(-2.0f);
    EXPECT_FLOAT_EQ(display->steppedProgress, 0.0f);
    SetLoadingProgress(1, 4);
    EXPECT_FLOAT_EQ(display->steppedProgress, 0.25f);
    display->Update();
    ClearLoadingProgress();
    EXPECT_EQ(display->displayedProgress, 0u);
    EXPECT_FLOAT_EQ(display->steppedProgress, 0.0f);
    StartLoadingPictureZoom();
    EXPECT_FLOAT_EQ(display->zoomTimer, 0.0f);
    SetLoadingDisplayMode(3, true);
    EXPECT_EQ(display->mode, 3);
    EXPECT_TRUE(display->useMovie);
    EXPECT_FLOAT_EQ(display->zoomTimer, -1.0f);

    HideLoadingDisplayNow();
    EXPECT_EQ(display->state, CPartWindow::kClosed);
    EXPECT_FALSE(IsLoadingDisplayOpen());
    EXPECT_TRUE(IsLoadingDisplayFinished());
    DestroyLoadingDisplay();
    EXPECT_EQ(CUILoadingDisp::Get(), nullptr);
    EXPECT_TRUE(IsLoadingDisplayFinished());
}

TEST_F(LoadingDisplayTest, BarRisesFromTheBottomAndTheIconHidesWhenFull) {
    CPrimDrawList* list = CPrimDrawList::Create();
    ASSERT_NE(list, nullptr);
    CUILoadingDisp& display = OpenFullScreen();
    display.displayedProgress = 5000;
    struct Case {
        float slide, frameTop;
    };
    // 836 + min(2 x slide, 1) x 244.
    for (const Case c : {Case{0.5f, 1080.0f}, Case{0.25f, 958.0f}, Case{0.0f, 836.0f}}) {
        display.slideTimer = c.slide;
        list->ResetQueue();
        display.DrawMain();
        EXPECT_EQ(list->Count(), 1u) << c.slide;
        EXPECT_FLOAT_EQ(display.bar.frame.rect[0], 516.0f);
        EXPECT_FLOAT_EQ(display.bar.frame.rect[1], c.frameTop) << c.slide;
    }
    // Half full: the mask starts halfway along the 746-wide fill at 516 + 106.
    EXPECT_FLOAT_EQ(display.bar.masks[1].corners[0], 516.0f + 106.0f + 373.0f);

    for (std::int32_t style = 0; style < 3; ++style) {
        SCOPED_TRACE(style);
        display.mode = style;
        display.displayedProgress = 9999;
        list->ResetQueue();
        display.DrawMain();
        EXPECT_EQ(list->Count(), 1u);
        display.displayedProgress = 10000;
        list->ResetQueue();
        display.DrawMain();
        EXPECT_EQ(list->Count(), 0u);
    }
    display.mode = -1;
    list->ResetQueue();
    display.DrawMain();
    EXPECT_EQ(list->Count(), 0u);
    CPrimDrawList::Destroy();
}

// A scripted in-scene movie: its picture, coordinates and platform steps.
alignas(16) std::uint8_t g_loadingMovieTexture[16];
class LoadingTestMovie final : public ILoadingMovieSource {
public:
    TextureHandle GetVideoTexture() override {
        return playing ? reinterpret_cast<TextureHandle>(g_loadingMovieTexture) : nullptr;
    }
    void GetTexCoords(float uv[4]) override {
        const float coords[4] = {0.0f, 1.0f, 0.75f, 0.0f};
        for (int i = 0; i < 4; ++i) uv[i] = coords[i];
    }
    void PlatformUpdate() override { ++updates; }
    bool playing = true;
    int updates = 0;
};

// Mode 3's picture: the movie's with its coordinates when use-movie is set, nothing
// without a playing movie or a captured screen; it grows to five times the screen in
// the first second of the zoom. Only mode 3 with use-movie steps the movie.
TEST_F(LoadingDisplayTest, TheFullScreenPictureIsTheMoviesAndZoomsToFiveTimes) {
    CPrimDrawList* list = CPrimDrawList::Create();
    ASSERT_NE(list, nullptr);
    LoadingTestMovie movie;
    SetLoadingMovieSource(&movie);
    CreateLoadingDisplay();
    CUILoadingDisp& display = *CUILoadingDisp::Get();
    display.Show(3, true, true);
    list->ResetQueue();
    display.DrawMain();
    EXPECT_EQ(list->Count(), 2u) << "picture and bar";
    EXPECT_EQ(display.picture.texture, reinterpret_cast<TextureHandle>(g_loadingMovieTexture));
    EXPECT_FLOAT_EQ(display.picture.uv[1], 1.0f);
    EXPECT_FLOAT_EQ(display.picture.uv[2], 0.75f);
    const struct {
        float zoom;
        float x0, y0, x1, y1;
    } cases[] = {
        {-1.0f, 0.0f, 0.0f, 1920.0f, 1080.0f},         // not zooming
        {30.0f, -1920.0f, -1080.0f, 3840.0f, 2160.0f}, // half a second: three times
        {600.0f, -3840.0f, -2160.0f, 5760.0f, 3240.0f}, // held at five times
    };
    for (const auto& c : cases) {
        display.zoomTimer = c.zoom;
        display.SetupPicture();
        EXPECT_FLOAT_EQ(display.picture.rect[0], c.x0) << c.zoom;
        EXPECT_FLOAT_EQ(display.picture.rect[1], c.y0) << c.zoom;
        EXPECT_FLOAT_EQ(display.picture.rect[2], c.x1) << c.zoom;
        EXPECT_FLOAT_EQ(display.picture.rect[3], c.y1) << c.zoom;
    }
    UpdateLoadingDisplayMovie(&display);
    EXPECT_EQ(movie.updates, 1);
    movie.playing = false;
    list->ResetQueue();
    display.DrawMain();
    EXPECT_EQ(list->Count(), 1u) << "no movie picture: the bar alone";
    // Without use-movie the picture is the captured screen, which needs the work
    // targets (none here); nor does the movie step.
    display.Show(3, true, false);
    list->ResetQueue();
    display.DrawMain();
    EXPECT_EQ(list->Count(), 1u);
    UpdateLoadingDisplayMovie(&display);
    display.Show(1, true, true);
    UpdateLoadingDisplayMovie(&display);
    EXPECT_EQ(movie.updates, 1);
    UpdateLoadingDisplayMovie(nullptr);
    SetLoadingMovieSource(nullptr);
    CPrimDrawList::Destroy();
}

// The display counts the archive's real reads while "BackRead"-like readers run on
// their own thread, and is made and destroyed between their reads.
TEST_F(LoadingDisplayTest, LoadingDisplayThreadedCountsReadsOfAnotherThread) {
    fixtures::LinkDataWriter writer;
    for (std::uint32_t id = 0; id < 4; ++id) writer.SetRaw(id, std::vector<std::uint8_t>(256 + id, 7));
    WriteArchive(writer);
    ASSERT_TRUE(OpenDataArchive());
    UseScenario(499);

    std::atomic<bool> stop{false};
    std::atomic<std::uint32_t> threadReads{0};
    std::thread reader([&] {
        std::uint8_t buffer[260];
        for (std::uint32_t i = 0; !stop.load(); ++i) {
            if (ReadArchiveFile(static_cast<std::int32_t>(i % 4), buffer, 0, 0, nullptr)) threadReads.fetch_add(1);
        }
    });
    for (int load = 0; load < 30; ++load) {
        CUILoadingDisp& display = OpenFullScreen();
        const std::uint32_t before = threadReads.load();
        for (int spin = 0; threadReads.load() < before + 2 && spin < 10000000; ++spin) std::this_thread::yield();
        for (std::uint32_t step = 1; step <= 17; ++step) {
            SetLoadingProgress(step, 17);
            display.Update();
        }
        EXPECT_GE(LoadingFilesRead(), 1u);
        DestroyLoadingDisplay();
    }
    stop = true;
    reader.join();

    // Counted on the main thread too, and not at all once destroyed.
    CreateLoadingDisplay();
    std::uint8_t buffer[260];
    for (std::int32_t id = 0; id < 3; ++id) ASSERT_NE(ReadArchiveFile(id, buffer, 0, 0, nullptr), nullptr);
    EXPECT_EQ(LoadingFilesRead(), 3u);
    DestroyLoadingDisplay();
    ASSERT_NE(ReadArchiveFile(0, buffer, 0, 0, nullptr), nullptr);
    EXPECT_EQ(LoadingFilesRead(), 3u);
}

} // namespace
