// The start-up frames: the save frame's step table against a scripted save job and
// dialog, the same frame over the real job and save-file worker, the downloadable-
// content frame's minimum wait on the fake clock, and the flow's order and quit.
#include "AppFixture.h"
#include "game/app/Flows.h"
#include "game/app/StartupFrames.h"
#include "game/app/StartupServices.h"
#include "game/main/SaveDataJob.h"
#include "game/ui/prim/PrimDrawList.h"
#include "platform/Clock.h"
#include "platform/Thread.h"
#include "source/system/FailureExit.h"
#include "source/system/FrameStep.h"
#include "source/system/WorkerThreadMgr.h"
#include "tests/source/system/EngineSystemFixture.h"
#include "tests/source/system/SaveFolderFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// Each started job stays busy for two polls, then reports what the script says.
class ScriptedStartupSave final : public IStartupSaveServices {
public:
    // Records that the save frame got as far as looking for a job. The flow test reads this flag
    // to prove that a quit came first.
    bool HasJob() override {
        asked = true;
        return job;
    }
    // Fixes the outcome at the start of the job, though the frame can see it only after the busy
    // polls run out. Write results are consumed from the front, one per write, and a successful
    // write also sets loaded, so a later read succeeds. A kind that is neither write nor read
    // leaves succeeded at its earlier value.
    void StartJob(std::uint32_t kind) override {
        log.push_back("start " + std::to_string(kind));
        busyPolls = 2;
        if (kind == CSaveDataJob::kWrite) {
            const bool ok = writeResults.empty() ? true : writeResults.front();
            if (!writeResults.empty()) writeResults.erase(writeResults.begin());
            succeeded = ok;
            if (ok) loaded = true;
        } else if (kind == CSaveDataJob::kRead) {
            succeeded = loaded;
        }
    }
    // Counts down as it is polled. With busyPolls at 2 the answers are true, true, then false, and
    // they stay false until StartJob sets the counter again.
    bool IsJobBusy() override { return busyPolls-- > 0; }
    bool IsLoaded() override { return loaded; }
    bool IsCorrupt() override { return corrupt; }
    bool IsUnreadable() override { return unreadable; }
    bool Succeeded() override { return succeeded; }
    void SetDataMismatch(bool on) override { log.push_back(on ? "mismatch 1" : "mismatch 0"); }
    void SetSavingEnabled(bool on) override { log.push_back(on ? "saving 1" : "saving 0"); }
    void InitAppData() override {
        log.push_back("init");
        // Fresh application data is no longer corrupt, so a frame that starts over after this call
        // does not find the old damage again.
        corrupt = false;
    }
    bool HoldsOlderImage() override { return older; }
    void KeepRefusedFile() override { log.push_back("keep"); }
    // Questions and plain notices share one log with the jobs, so a test checks their order
    // against the saves too. The dialog then reports open for exactly one poll.
    void Ask(std::uint32_t row, bool question) override {
        log.push_back((question ? "ask " : "notify ") + std::to_string(row));
        dialogPolls = 1;
    }
    bool IsDialogOpen() override { return dialogPolls-- > 0; }
    // Takes the next scripted answer, or yes when none is left. A script of one "no" therefore
    // refuses the first question and accepts the second, which lets a case that starts over come
    // to an end.
    bool AnsweredYes() override {
        if (answers.empty()) return true;
        const bool yes = answers.front();
        answers.erase(answers.begin());
        return yes;
    }

    bool job = true;
    bool asked = false;
    // Both an input and a result: a test sets it to stand for a good file, and a successful
    // scripted write sets it as well.
    bool loaded = false;
    bool corrupt = false;
    bool unreadable = false;
    bool succeeded = false;
    bool older = false;
    std::vector<bool> writeResults; // one per write; true once they run out
    std::vector<bool> answers;      // one per question; yes once they run out
    int busyPolls = 0;
    int dialogPolls = 0;
    std::vector<std::string> log;
};

// What one run leaves behind, copied out so that it outlives the frame.
struct SaveFrameRun {
    std::vector<std::string> log;
    int stepsAtTwenty = 0; // updates spent at step 20 before the frame ended
    bool finished = false;
};

// Drives one save frame from begin to end against the script. The script belongs to the caller, so
// it is unhooked again before returning. A frame that quits or never ends comes back with finished
// false.
SaveFrameRun RunSaveFrame(ScriptedStartupSave& save) {
    SetStartupSaveServices(&save);
    SaveFrameRun run;
    CStartupSavedataFrame frame;
    frame.StartupBegin();
    // The bound of 400 updates turns a frame stuck in a step into a failed expectation instead of
    // a hang. The quit flag is checked before each update, so nothing runs after a quit.
    for (int i = 0; i < 400 && !frame.IsFinished() && !CMain::Instance()->GetQuitFlag(); ++i) {
        // The step is read before the update, so the update that ends the frame is counted as
        // well.
        if (frame.GetStep() == 20) ++run.stepsAtTwenty;
        frame.Update();
    }
    frame.StartupEnd();
    SetStartupSaveServices(nullptr);
    run.finished = frame.GetEndState() == CFrame::kFinished;
    run.log = save.log;
    return run;
}

using Log = std::vector<std::string>;

class StartupSaveFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Frame step and quit flag are shared by the whole process. A quit flag left at 1 would
        // stop RunSaveFrame before its first update.
        SetFrameStep(1);
        CMain::Instance()->SetQuitFlag(0);
    }
    void TearDown() override {
        SetStartupSaveServices(nullptr);
        CMain::Instance()->SetQuitFlag(0);
        SetFrameStep(1);
    }
};

TEST_F(StartupSaveFrameTest, StepTableByWhatTheJobFinds) {
    // One row of the table: what the job finds, the scripted write results and answers, and the
    // complete log expected in exact order.
    struct Case {
        const char* name;
        bool loaded, corrupt, older;
        std::vector<bool> writes, answers;
        Log log;
    };
    // The tail of each run that creates a save: reset the data, set a refused file aside, write,
    // then clear the mismatch. The mismatch is cleared only after a write that succeeded, so a
    // failed attempt stops at "start 0".
    const Log createFresh = {"init", "keep", "start 0", "mismatch 0"};
    // The first log is taken by value, so appending leaves createFresh unchanged for the other
    // rows.
    auto then = [](Log a, const Log& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"no file: row 1, then a fresh save", false, false, false, {}, {},
         then({"saving 1", "start 6", "start 3", "ask 1"}, createFresh)},
        {"the file loads: nothing written", true, false, false, {}, {}, {"saving 1", "start 6", "start 3"}},
        {"corrupt: row 0, the file kept", false, true, false, {}, {},
         then({"saving 1", "start 6", "start 3", "ask 0"}, createFresh)},
        {"an older version: row 11 after loading", true, false, true, {}, {},
         {"saving 1", "start 6", "start 3", "notify 11"}},
        {"no starts over", false, false, false, {}, {false},
         then({"saving 1", "start 6", "start 3", "ask 1", "start 6", "start 3", "ask 1"}, createFresh)},
        {"one failed write starts over", false, false, false, {false}, {},
         then(then({"saving 1", "start 6", "start 3", "ask 1", "init", "keep", "start 0", "start 6", "start 3"},
                   {"ask 1"}),
              createFresh)},
    };
    // Each case gets a new script, because a run uses up the write results and answers and changes
    // the loaded and corrupt flags.
    for (const Case& c : cases) {
        ScriptedStartupSave save;
        save.loaded = c.loaded;
        save.corrupt = c.corrupt;
        save.older = c.older;
        save.writeResults = c.writes;
        save.answers = c.answers;
        const SaveFrameRun run = RunSaveFrame(save);
        EXPECT_TRUE(run.finished) << c.name;
        EXPECT_EQ(run.log, c.log) << c.name;
        EXPECT_EQ(CMain::Instance()->GetQuitFlag(), 0) << c.name;
    }
}

TEST_F(StartupSaveFrameTest, TheSecondFailedWriteInARowQuits) {
    ScriptedStartupSave save;
    // Two failures in a row: the first sends the frame back to the beginning, as in the table's
    // last case, and the second ends the run. A failed write never sets loaded, so the second pass
    // finds no save either.
    save.writeResults = {false, false};
    const SaveFrameRun run = RunSaveFrame(save);
    EXPECT_FALSE(run.finished);
    EXPECT_EQ(CMain::Instance()->GetQuitFlag(), 1);
    EXPECT_EQ(std::count(run.log.begin(), run.log.end(), "start 0"), 2);
    EXPECT_EQ(FailureExitStatus(), 1);
    // The exit status outlives the test, so it is cleared before another test can read it.
    ResetFailureExit();
}

// A permission or I/O error is not damage: the file is neither kept aside nor
// replaced, and the run ends with the reason.
TEST_F(StartupSaveFrameTest, AnUnreadableSaveStopsTheGameAndIsNeverReplaced) {
    ResetFailureExit();
    ScriptedStartupSave save;
    save.unreadable = true;
    const SaveFrameRun run = RunSaveFrame(save);
    EXPECT_FALSE(run.finished);
    EXPECT_EQ(CMain::Instance()->GetQuitFlag(), 1);
    // The log ends after the two opening jobs. There is no question, no "keep" and no "start 0",
    // so the file was neither moved nor written over.
    EXPECT_EQ(run.log, (Log{"saving 1", "start 6", "start 3"}));
    EXPECT_EQ(FailureExitStatus(), 1);
    ResetFailureExit();
}

TEST_F(StartupSaveFrameTest, EndsEightSixtiethsAfterItsLastStepAtAnyFrameStep) {
    for (std::uint32_t frameStep : {1u, 2u, 3u}) {
        SetFrameStep(frameStep);
        ScriptedStartupSave save;
        save.loaded = true;
        const SaveFrameRun run = RunSaveFrame(save);
        ASSERT_TRUE(run.finished);
        // The update that ends the frame is the last one at step 20; every one before
        // it counted down one frame step.
        const int counted = (run.stepsAtTwenty - 1) * static_cast<int>(frameStep);
        // Together the two bounds ask for the first multiple of the frame step that reaches 8.
        // Steps of 1, 2 and 3 count 8, 8 and 9 sixtieths, which means 9, 5 and 4 updates spent at
        // step 20.
        EXPECT_GE(counted, 8) << frameStep;
        EXPECT_LT(counted - static_cast<int>(frameStep), 8) << frameStep;
    }
}

TEST_F(StartupSaveFrameTest, WithoutASaveJobTheFrameEndsAtOnce) {
    ScriptedStartupSave save;
    // Saving is still switched on before the frame asks for a job, so that single entry is
    // expected even though no job is started.
    save.job = false;
    const SaveFrameRun run = RunSaveFrame(save);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.log, (Log{"saving 1"}));
}

// The downloadable-content frame on the fake clock: the job's own time or 1.0 s,
// whichever is longer.
class ScriptedDlcJob final : public IStartupDlcJob {
public:
    void Start(std::uint32_t argument) override {
        started = true;
        this->argument = argument;
    }
    // Counts down like the save script's busy polls: a job set to 150 reports running 150 times,
    // and one set to 0 is finished at the first question.
    bool IsRunning() override { return runningPolls-- > 0; }
    bool started = false;
    // Starts at a value the frame does not pass, so reading 0 afterwards proves that Start was
    // called with 0.
    std::uint32_t argument = 99;
    int runningPolls = 0;
};

TEST(StartupDlcFrameTest, WaitsAtLeastOneSecondAndForTheJob) {
    plat::FakeClock clock;
    plat::InstallFakeClock(&clock);
    CMain* main = CMain::Instance();
    // The first job is done at once, so the one-second minimum decides and at least 62 updates are
    // needed. The second outlasts that minimum, so the job decides and at least 152 are needed.
    for (int jobPolls : {0, 150}) {
        ScriptedDlcJob job;
        job.runningPolls = jobPolls;
        SetStartupDlcJob(&job);
        // Measures the first delta from the fake clock's present reading, not from an earlier one.
        main->ResetDeltaClock();
        CStartupDLCFrame frame;
        frame.StartupBegin();
        EXPECT_TRUE(job.started);
        EXPECT_EQ(job.argument, 0u);
        int steps = 0;
        while (!frame.IsFinished() && steps < 1000) {
            // The clock moves first, then the delta is taken from it, and only then does the frame
            // run, so each update sees one sixtieth of a second pass.
            clock.counter += clock.frequency / 60;
            main->UpdateDeltaTime();
            frame.Update();
            ++steps;
        }
        EXPECT_TRUE(frame.IsFinished()) << jobPolls;
        // Step 3 leaves once a full second has passed (60 sixtieths) and the job is done;
        // two more steps follow it.
        EXPECT_GE(steps, (jobPolls > 60 ? jobPolls : 60) + 2) << jobPolls;
        EXPECT_GE(frame.GetWaitTimer(), 1.0f);
        SetStartupDlcJob(nullptr);
    }
    // The fake clock is a local variable, so it must be uninstalled before the test returns.
    plat::InstallFakeClock(nullptr);
}

TEST(StartupTimerTest, WrapsIntoOneDay) {
    // The result lies from 0 up to, but not including, 86400 seconds: a full day gives 0, and a
    // negative time counts back from the end of the day.
    EXPECT_EQ(WrapStartupTimer(86400.0f), 0.0f);
    EXPECT_EQ(WrapStartupTimer(86401.0f), 1.0f);
    EXPECT_EQ(WrapStartupTimer(-1.0f), 86399.0f);
    EXPECT_EQ(WrapStartupTimer(12.5f), 12.5f);
}

// The save frame over the real job, the save-file worker and a documents folder of
// the test's own, with a stand-in image.
Bytes* g_startupImage = nullptr;
// Stands in for building the save image by copying the first size bytes of the test's pattern. The
// image has to be at least that long.
bool StartupStandInWrite(std::uint8_t* buffer, std::uint32_t size) {
    std::copy(g_startupImage->begin(), g_startupImage->begin() + size, buffer);
    return true;
}
// Loads nothing; it compares the bytes with the pattern instead. A read therefore succeeds only if
// the image came back from the file unchanged.
bool StartupStandInRead(const std::uint8_t* buffer, std::uint32_t size, std::uint32_t) {
    return std::equal(buffer, buffer + size, g_startupImage->begin());
}
const SaveImageHooks kStartupStandInHooks{StartupStandInWrite, StartupStandInRead};

// Runs the save frame with a real job, worker and file. Only the image content is replaced,
// through hooks that reach the fixture's image by way of a global pointer.
class StartupSaveOnDiskTest : public SmallSystemHeapTest, public SaveFolderFixture {
protected:
    void SetUp() override {
        SmallSystemHeapTest::SetUp();
        SetUpSaveFolder();
        SetFrameStep(1);
        CMain::Instance()->SetQuitFlag(0);
        image = PatternBytes(kSaveImageBytes, 5);
        // The pointer and hooks are set before the job exists, so no save can run without an image
        // behind it.
        g_startupImage = &image;
        SetSaveImageHooks(&kStartupStandInHooks);
        ASSERT_TRUE(CreateWorkerThreadMgr());
        CSaveDataJob::Create();
        ASSERT_NE(CSaveDataJob::Get(), nullptr);
    }
    void TearDown() override {
        // Takes things down in the reverse order: the job goes before the worker threads, and the
        // hooks stay in place until both are gone.
        CSaveDataJob::Destroy();
        ShutdownWorkerThreadMgr();
        SetSaveImageHooks(nullptr);
        CMain::Instance()->SetQuitFlag(0);
        TearDownSaveFolder();
        SmallSystemHeapTest::TearDown();
    }
    // Runs the frame with a short pause per step, as frames do.
    static bool RunFrameToEnd() {
        CStartupSavedataFrame frame;
        frame.StartupBegin();
        // Real time limits this loop, because the work happens on another thread. A timeout also
        // returns false, so tests that expect a quit check the quit flag as well.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!frame.IsFinished() && !CMain::Instance()->GetQuitFlag() && std::chrono::steady_clock::now() < deadline) {
            frame.Update();
            plat::YieldThread();
        }
        frame.StartupEnd();
        return frame.GetEndState() == CFrame::kFinished;
    }

    Bytes image;
};

TEST_F(StartupSaveOnDiskTest, CreatesTheSaveThenLoadsItUntouchedAndKeepsADamagedOne) {
    ASSERT_TRUE(RunFrameToEnd());
    Bytes first;
    ASSERT_TRUE(ReadFileBytes(savePath, &first));
    // The written file opens with one four-byte tag and carries another eight bytes before its
    // end. The last four bytes are not checked here.
    EXPECT_EQ(std::string(first.begin(), first.begin() + 4), "LZP2");
    EXPECT_EQ(std::string(first.end() - 8, first.end() - 4), "SVCK");
    const auto written = std::filesystem::last_write_time(savePath);

    ASSERT_TRUE(RunFrameToEnd());
    Bytes second;
    ASSERT_TRUE(ReadFileBytes(savePath, &second));
    EXPECT_TRUE(second == first);
    // An unchanged write time shows that the second run only read the file. Equal bytes alone
    // would not rule out writing the same save again.
    EXPECT_EQ(std::filesystem::last_write_time(savePath), written);
    EXPECT_TRUE(CSaveDataJob::IsLoaded());
    EXPECT_FALSE(std::filesystem::exists(folder + "SAVEDATA.BIN.bad"));

    Bytes damaged = first;
    // Inverting every bit guarantees that both bytes change, whatever they held.
    damaged[40] ^= 0xFF;
    damaged[41] ^= 0xFF;
    WriteFileBytes(savePath, damaged);
    ASSERT_TRUE(RunFrameToEnd());
    Bytes kept, fresh;
    ASSERT_TRUE(ReadFileBytes(folder + "SAVEDATA.BIN.bad", &kept));
    // The file set aside must hold the damaged bytes exactly, while the new save equals the first
    // one because it is made from the same image.
    EXPECT_TRUE(kept == damaged);
    ASSERT_TRUE(ReadFileBytes(savePath, &fresh));
    EXPECT_TRUE(fresh == first);
    EXPECT_NE(LogText().find("Save File Kept : SAVEDATA.BIN.bad\n"), std::string::npos);
}

TEST_F(StartupSaveOnDiskTest, AnUnwritableSaveFolderQuits) {
    // A file where the save folder belongs.
    WriteFileBytes(documents + "/Brenmoor/Orvanthe/Savedata", Bytes(1, 0));
    ResetFailureExit();
    EXPECT_FALSE(RunFrameToEnd());
    // Shows that the run ended by quitting and not by reaching the time limit.
    EXPECT_EQ(CMain::Instance()->GetQuitFlag(), 1);
    EXPECT_EQ(FailureExitStatus(), 1);
    ResetFailureExit();
}

// A save file that is there but cannot be read stops the game and stays as it was:
// a FIFO under the name (refused before anything could wait on it), a folder, and
// one without read permission (root reads it anyway, so that case needs a user).
TEST_F(StartupSaveOnDiskTest, AnUnreadableSaveStopsTheGameAndStaysWhereItIs) {
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
    } const cases[] = {
        {"fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"folder", [](const std::string& path) { std::filesystem::create_directories(path); }},
        {"no permission",
         [](const std::string& path) {
             WriteFileBytes(path, Bytes(102400, 7));
             std::filesystem::permissions(path, std::filesystem::perms::none);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "no permission" && geteuid() == 0) continue;
        // The folder must exist before a case can put its own object under the save file's name.
        std::filesystem::create_directories(folder);
        c.make(savePath);
        // Looks at the type without opening the path, so the FIFO cannot block the test. The same
        // check after the run shows that the object was not replaced by one of another kind.
        const auto kind = std::filesystem::symlink_status(savePath).type();
        ResetFailureExit();
        EXPECT_FALSE(RunFrameToEnd());
        EXPECT_EQ(CMain::Instance()->GetQuitFlag(), 1);
        EXPECT_EQ(FailureExitStatus(), 1);
        EXPECT_EQ(std::filesystem::symlink_status(savePath).type(), kind);
        EXPECT_FALSE(std::filesystem::exists(folder + "SAVEDATA.BIN.bad"));
        EXPECT_NE(LogText().find("Save File Unreadable : " + savePath), std::string::npos);
        ResetFailureExit();
        // Without this reset the next case would leave its loop before the first update and appear
        // to pass the quit check.
        CMain::Instance()->SetQuitFlag(0);
        // Gives the owner access again and then removes the object, so the next case can create
        // its own under the same name.
        std::filesystem::permissions(savePath, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(savePath);
    }
}

// The flow: a quit during the trophy frame ends start-up before the save frame.
void QuitInTrophyFrameTick() {
    RecordTick();
    // The cast gives null for other frames and when there is no current frame, so the quit is
    // raised only while the trophy frame is running.
    if (dynamic_cast<CStartupTrophyFrame*>(CMain::Instance()->GetCurrentFrame())) CMain::Instance()->SetQuitFlag(1);
}

class StartupFlowTest : public FrameRunFixture {
protected:
    void TearDown() override {
        SetStartupSaveServices(nullptr);
        CMain::Instance()->SetQuitFlag(0);
        FrameRunFixture::TearDown();
    }
};

TEST_F(StartupFlowTest, AQuitInTheTrophyFrameEndsStartUpWithoutTheSaveFrame) {
    // Only the address of the hooks is handed over, so static storage keeps them valid after the
    // test body returns.
    static const FrameRenderHooks hooks{QuitInTrophyFrameTick, RecordBeginScene, RecordEndScene};
    SetFrameRenderHooks(&hooks);
    ScriptedStartupSave save;
    SetStartupSaveServices(&save);
    const std::uint64_t usedBefore = HeapUsed();
    CStartup flow;
    flow.Run();
    EXPECT_EQ(flow.GetNextFlow(), -1);
    EXPECT_FALSE(save.asked);
    // The flow object is still alive here, so equal heap use shows that Run itself released what
    // it allocated, even when cut short by a quit.
    EXPECT_EQ(HeapUsed(), usedBefore);
}

TEST_F(StartupFlowTest, AllFourFramesLeadToTheOpening) {
    ScriptedStartupSave save;
    // A save that loads takes the path without dialogs or writes, so the log matches the table's
    // "the file loads" case.
    save.loaded = true;
    SetStartupSaveServices(&save);
    CStartup flow;
    flow.Run();
    EXPECT_EQ(flow.GetNextFlow(), kFlowOpening);
    EXPECT_EQ(save.log, (Log{"saving 1", "start 6", "start 3"}));
}

} // namespace
