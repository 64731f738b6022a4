#include "platform/movie/MovieGraph.h"

#include "platform/Clock.h"
#include "platform/Thread.h"
#include "tests/platform/movie/MovieTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace {

using plat::MovieResult;

// Keeps what the graph hands over: the accepted size and the newest frame.
class RecordingRenderer : public plat::MovieVideoRendererBase {
public:
    MovieResult CheckMediaType(const plat::MovieMediaType* type) override {
        return type->subtype == plat::MovieSubtype::Rgb24 ? plat::kMovieOk : plat::kMovieFail;
    }
    MovieResult SetMediaType(const plat::MovieMediaType* type) override {
        if (refuse) return plat::kMovieFail;
        width = type->video.width;
        height = type->video.height;
        return plat::kMovieOk;
    }
    MovieResult DoRenderSample(const plat::MovieSample* sample) override {
        std::lock_guard<std::mutex> guard(mutex);
        last.assign(sample->data, sample->data + sample->length);
        lastTime = sample->startTime;
        ++frames;
        return plat::kMovieOk;
    }
    bool refuse = false;
    std::int32_t width = 0, height = 0;
    std::mutex mutex;
    std::vector<std::uint8_t> last;
    std::int64_t lastTime = -1;
    std::atomic<int> frames{0};
};

struct FakeClockScope {
    plat::FakeClock clock;
    FakeClockScope() { plat::InstallFakeClock(&clock); }
    ~FakeClockScope() { plat::InstallFakeClock(nullptr); }
    // Moves the clock on by `ms` in small steps, giving the decode thread time to follow.
    void Advance(int ms) {
        for (int i = 0; i < ms; i += 5) {
            plat::AdvanceFakeCounter(&clock, clock.frequency / 200);
            plat::SleepMs(1);
        }
    }
};

// Runs until the completion event (or about `limitMs` of movie time); true when it came.
bool PlayToCompletion(plat::MovieGraph& graph, FakeClockScope& time, int limitMs) {
    for (int t = 0; t < limitMs; t += 20) {
        std::int32_t code = 0;
        std::intptr_t p1 = 0, p2 = 0;
        if (graph.GetEvent(&code, &p1, &p2) == plat::kMovieOk && code == plat::kMovieEventComplete) return true;
        time.Advance(20);
    }
    return false;
}

// A graph running the file into the renderer with every stream connected; null when
// a step fails.
std::unique_ptr<plat::MovieGraph> StartGraph(const std::u16string& path, RecordingRenderer& renderer) {
    std::unique_ptr<plat::MovieGraph> graph(plat::MovieGraph::Create());
    if (!graph || graph->AddRenderer(&renderer, "VideoTextureRenderer") != plat::kMovieOk ||
        graph->LoadFile(path.c_str()) != plat::kMovieOk || graph->RenderFile() != plat::kMovieOk ||
        graph->Run() != plat::kMovieOk)
        return nullptr;
    return graph;
}

fixtures::MoviePlan Plan(bool sound) {
    fixtures::MoviePlan plan;
    plan.sound = sound;
    plan.frames = 12;
    plan.framesPerSecond = 30;
    return plan;
}

TEST(MovieGraph, PinsAndConnectionsFollowTheStreams) {
    const std::u16string videoOnly = movietest::WriteMovieFile(Plan(false));
    const std::u16string withSound = movietest::WriteMovieFile(Plan(true));
    ASSERT_FALSE(videoOnly.empty());
    ASSERT_FALSE(withSound.empty());
    {
        std::unique_ptr<plat::MovieGraph> graph(plat::MovieGraph::Create());
        RecordingRenderer renderer;
        ASSERT_EQ(graph->AddRenderer(&renderer, "VideoTextureRenderer"), plat::kMovieOk);
        ASSERT_EQ(graph->LoadFile(videoOnly.c_str()), plat::kMovieOk);
        EXPECT_TRUE(graph->HasPin("Output"));
        EXPECT_EQ(graph->ConnectPin("Output", "In"), plat::kMovieOk);
        EXPECT_EQ(renderer.width, 64);
        EXPECT_EQ(renderer.height, 36);
        // No sound connected: the volume has nothing to act on.
        EXPECT_EQ(graph->SetVolume(-800), plat::kMovieNotImplemented);
    }
    {
        std::unique_ptr<plat::MovieGraph> graph(plat::MovieGraph::Create());
        RecordingRenderer renderer;
        graph->AddRenderer(&renderer, "VideoTextureRenderer");
        ASSERT_EQ(graph->LoadFile(withSound.c_str()), plat::kMovieOk);
        EXPECT_FALSE(graph->HasPin("Output"));
        EXPECT_EQ(graph->RenderPin("Output"), plat::kMovieNoSuchPin);
        EXPECT_EQ(graph->RenderFile(), plat::kMovieOk);
        EXPECT_EQ(graph->SetVolume(-800), plat::kMovieOk);
    }
    {
        // A renderer that refuses the picture leaves the sound playing.
        std::unique_ptr<plat::MovieGraph> graph(plat::MovieGraph::Create());
        RecordingRenderer renderer;
        renderer.refuse = true;
        graph->AddRenderer(&renderer, "VideoTextureRenderer");
        ASSERT_EQ(graph->LoadFile(withSound.c_str()), plat::kMovieOk);
        EXPECT_EQ(graph->RenderFile(), plat::kMoviePartialRender);
    }
}

TEST(MovieGraph, MissingAndForeignFilesAreRefused) {
    std::unique_ptr<plat::MovieGraph> graph(plat::MovieGraph::Create());
    EXPECT_EQ(graph->LoadFile(u"C:/nonexistent-folder/m001.dat"), plat::kMovieFileNotFound);
    const std::u16string junk = movietest::WriteScratchFile(std::vector<std::uint8_t>(300, 0x5A), "junk.dat");
    std::unique_ptr<plat::MovieGraph> second(plat::MovieGraph::Create());
    EXPECT_EQ(second->LoadFile(junk.c_str()), plat::kMovieUnknownFormat);
    EXPECT_EQ(second->Run(), plat::kMovieUnexpected);
}

// Frames arrive bottom row first at their time on the graph's clock, the sound reaches
// its sink, and the end of data posts completion; a seek to 0 plays it again.
TEST(MovieGraph, PlaysToTheEndOnTheClockAndRestartsAfterASeek) {
    const std::u16string path = movietest::WriteMovieFile(Plan(true));
    FakeClockScope time;
    RecordingRenderer renderer;
    const std::unique_ptr<plat::MovieGraph> graph = StartGraph(path, renderer);
    ASSERT_NE(graph, nullptr);
    plat::MovieRunState state{};
    EXPECT_EQ(graph->GetState(1000, &state), plat::kMovieOk);
    EXPECT_EQ(state, plat::MovieRunState::Running);

    // Before the clock moves only the first frame is due.
    plat::SleepMs(30);
    EXPECT_LE(renderer.frames.load(), 1);
    ASSERT_TRUE(PlayToCompletion(*graph, time, 3000));
    EXPECT_EQ(renderer.frames.load(), 12);
    EXPECT_EQ(graph->FramesDropped(), 0u) << "a clock the thread keeps up with drops nothing";
    EXPECT_GT(graph->AudioSink().FramesPlayed(), 22050u * 3 / 10);
    {
        std::lock_guard<std::mutex> guard(renderer.mutex);
        const std::size_t pitch = 64 * 3; // already whole words
        ASSERT_EQ(renderer.last.size(), pitch * 36);
        const std::uint8_t white = fixtures::GreyOfLuma(235);
        // Row 0 of the sample is the picture's bottom row (black); the last, its top (white).
        EXPECT_NEAR(renderer.last[0], 0, 6);
        EXPECT_NEAR(renderer.last[pitch * 35 + 10 * 3 + 1], white, 6);
        EXPECT_NEAR(renderer.last[pitch * 4 + 63 * 3 + 2], 0, 6);
    }

    const int before = renderer.frames.load();
    ASSERT_EQ(graph->SetPosition(0), plat::kMovieOk);
    ASSERT_TRUE(PlayToCompletion(*graph, time, 3000));
    EXPECT_EQ(renderer.frames.load() - before, 12);
}

// The clock jumps a second ahead: pictures it passed by more than 8 sixtieths are
// passed over, all but every eighth of a run, and the movie still ends complete.
TEST(MovieGraph, PicturesTheClockLeftBehindAreDropped) {
    fixtures::MoviePlan plan = Plan(false);
    plan.frames = 30;
    const std::u16string path = movietest::WriteMovieFile(plan);
    FakeClockScope time;
    RecordingRenderer renderer;
    const std::unique_ptr<plat::MovieGraph> graph = StartGraph(path, renderer);
    ASSERT_NE(graph, nullptr);
    for (int i = 0; i < 2000 && renderer.frames.load() == 0; ++i) plat::SleepMs(1);
    ASSERT_EQ(renderer.frames.load(), 1);
    plat::AdvanceFakeCounter(&time.clock, time.clock.frequency);
    // Frames up to 0.866 s are late at 1 s; the thread works through them, and the three
    // due before 1 s, on a still clock: moving it on before they are through would make
    // them late too on a loaded machine.
    for (int i = 0; i < 5000 && renderer.frames.load() + graph->FramesDropped() < 30; ++i) plat::SleepMs(1);
    ASSERT_TRUE(PlayToCompletion(*graph, time, 3000));
    const std::uint64_t dropped = graph->FramesDropped();
    EXPECT_EQ(static_cast<std::uint64_t>(renderer.frames.load()) + dropped, 30u);
    // 24 or 25 late frames (one may have waited decoded before the jump): 3 are shown.
    EXPECT_GE(dropped, 21u);
    EXPECT_LE(dropped, 22u);
}

// A damaged file whose first picture claims to be due nine hours in: it is shown in
// its place and the movie completes, instead of waiting for that time.
TEST(MovieGraph, AFarFutureTimeStampDoesNotHoldTheMovie) {
    fixtures::MoviePlan plan = Plan(false);
    plan.frames = 4;
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(fixtures::WriteMovie(plan, &bytes, &error)) << error;
    // The first payload of the first data packet (after the data object's 50-byte
    // head): its presentation time in milliseconds sits at packet bytes 25..28.
    const std::uint8_t dataGuid[16] = {0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                       0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    const auto data = std::search(bytes.begin(), bytes.end(), std::begin(dataGuid), std::end(dataGuid));
    ASSERT_NE(data, bytes.end());
    const std::size_t at = static_cast<std::size_t>(data - bytes.begin()) + 50 + 25;
    ASSERT_LT(at + 4, bytes.size());
    ASSERT_EQ(bytes[at + 3], 0) << "a presentation time of a few seconds (the preroll)";
    bytes[at + 3] = 2; // + 2^25 ms
    const std::u16string path = movietest::WriteScratchFile(bytes, "far.dat");
    FakeClockScope time;
    RecordingRenderer renderer;
    const std::unique_ptr<plat::MovieGraph> graph = StartGraph(path, renderer);
    ASSERT_NE(graph, nullptr);
    ASSERT_TRUE(PlayToCompletion(*graph, time, 3000));
    EXPECT_EQ(renderer.frames.load(), 4);
}

TEST(MovieGraph, PositionFollowsTheClockAndStopsWhilePaused) {
    const std::u16string path = movietest::WriteMovieFile(Plan(false));
    FakeClockScope time;
    std::unique_ptr<plat::MovieGraph> graph(plat::MovieGraph::Create());
    RecordingRenderer renderer;
    graph->AddRenderer(&renderer, "VideoTextureRenderer");
    ASSERT_EQ(graph->LoadFile(path.c_str()), plat::kMovieOk);
    ASSERT_EQ(graph->ConnectPin("Output", "In"), plat::kMovieOk);
    graph->Run();
    plat::MovieRunState state{};
    graph->GetState(1000, &state);
    time.Advance(100);
    std::int64_t position = 0;
    graph->GetPosition(&position);
    EXPECT_NEAR(static_cast<double>(position), 1000000.0, 1000.0);
    graph->Pause();
    EXPECT_EQ(graph->GetState(1000, &state), plat::kMovieOk);
    EXPECT_EQ(state, plat::MovieRunState::Paused);
    time.Advance(100);
    graph->GetPosition(&position);
    EXPECT_NEAR(static_cast<double>(position), 1000000.0, 1000.0);
}

// On the frame clock the movie moves only by the steps: each step hands over every
// picture due by then before it returns, and the end comes at the same step, whether
// the wall clock stands still or races a second ahead between steps.
TEST(MovieGraph, OnTheFrameClockEachStepShowsWhatIsDueAndTheEndComesAtItsStep) {
    const std::u16string path = movietest::WriteMovieFile(Plan(false)); // 12 pictures, 0.4 s
    int firstCompletedAt = -1;
    for (const bool racingWallClock : {false, true}) {
        FakeClockScope time;
        RecordingRenderer renderer;
        std::unique_ptr<plat::MovieGraph> graph(plat::MovieGraph::Create());
        graph->AddRenderer(&renderer, "VideoTextureRenderer");
        ASSERT_EQ(graph->LoadFile(path.c_str()), plat::kMovieOk);
        ASSERT_EQ(graph->ConnectPin("Output", "In"), plat::kMovieOk);
        graph->UseFrameClock(true);
        ASSERT_EQ(graph->Run(), plat::kMovieOk);
        std::int64_t duration = 0;
        ASSERT_EQ(graph->GetDuration(&duration), plat::kMovieOk);
        int completedAt = -1;
        // Steps of a fiftieth of a second: the movie's 0.4 s are 20 of them.
        for (int step = 1; step <= 30 && completedAt < 0; ++step) {
            if (racingWallClock) plat::AdvanceFakeCounter(&time.clock, time.clock.frequency);
            graph->AdvanceFrameClock(200000);
            // Pictures at 0, 1/30, 2/30 ... s: those at or before step / 50 s.
            EXPECT_EQ(renderer.frames.load(), std::min(12, step * 3 / 5 + 1)) << step << " racing " << racingWallClock;
            std::int64_t position = 0;
            graph->GetPosition(&position);
            EXPECT_EQ(position, std::min<std::int64_t>(step * 200000, duration)) << step;
            std::int32_t code = 0;
            std::intptr_t p1 = 0, p2 = 0;
            if (graph->GetEvent(&code, &p1, &p2) == plat::kMovieOk && code == plat::kMovieEventComplete)
                completedAt = step;
        }
        // The last picture ends at 0.4 s, give or take the file's millisecond stamps.
        EXPECT_GE(completedAt, 20) << "racing " << racingWallClock;
        EXPECT_LE(completedAt, 21) << "racing " << racingWallClock;
        if (firstCompletedAt < 0) firstCompletedAt = completedAt;
        EXPECT_EQ(completedAt, firstCompletedAt) << "the same step whatever the wall clock did";
        EXPECT_EQ(graph->FramesDropped(), 0u);
    }
}

TEST(MovieGraph, OpensAndClosesRepeatedly) {
    const std::u16string path = movietest::WriteMovieFile(Plan(true));
    for (int i = 0; i < 20; ++i) {
        std::unique_ptr<plat::MovieGraph> graph(plat::MovieGraph::Create());
        RecordingRenderer renderer;
        graph->AddRenderer(&renderer, "VideoTextureRenderer");
        ASSERT_EQ(graph->LoadFile(path.c_str()), plat::kMovieOk);
        ASSERT_EQ(graph->RenderFile(), plat::kMovieOk);
        graph->Run();
        if (i % 2) plat::SleepMs(2);
    }
}

} // namespace

namespace {

// A file cut short or damaged part-way still ends: completion is posted, never a freeze.
TEST(MovieGraph, CutAndDamagedFilesStillComplete) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    fixtures::MoviePlan plan = Plan(true);
    plan.frames = 30;
    ASSERT_TRUE(fixtures::WriteMovie(plan, &bytes, &error)) << error;
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() * 6 / 10));
    std::vector<std::uint8_t> damaged = bytes;
    for (std::size_t i = damaged.size() / 2; i < damaged.size() * 3 / 4; i += 7) damaged[i] ^= 0x5A;
    for (const auto* file : {&cut, &damaged}) {
        const std::u16string path = movietest::WriteScratchFile(*file, "broken.dat");
        FakeClockScope time;
        std::unique_ptr<plat::MovieGraph> graph(plat::MovieGraph::Create());
        RecordingRenderer renderer;
        graph->AddRenderer(&renderer, "VideoTextureRenderer");
        ASSERT_EQ(graph->LoadFile(path.c_str()), plat::kMovieOk);
        ASSERT_TRUE(plat::MovieSucceeded(graph->RenderFile()));
        graph->Run();
        EXPECT_TRUE(PlayToCompletion(*graph, time, 5000)) << (file == &cut ? "cut" : "damaged");
        EXPECT_LE(renderer.frames.load(), 30);
    }
}

} // namespace
