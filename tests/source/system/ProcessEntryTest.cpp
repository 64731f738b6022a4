#include "platform/PlatformServiceScripted.h"
#include "platform/SingleInstance.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "source/system/DirectoryExists.h"
#include "source/system/FailureExit.h"
#include "source/system/GameHooks.h"
#include "source/system/GameWindow.h"
#include "source/system/ProcessEntry.h"
#include "source/system/SystemTick.h"
#include "SettingsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string g_entryCalls;
std::atomic<bool> g_quit{false};
bool g_initSucceeds = true;
int g_saveBusyPolls = 0;
int g_signalInRun = 0;

bool Init() {
    g_entryCalls += "init ";
    return g_initSucceeds;
}
void RunFrames() {
    g_entryCalls += "run ";
    if (g_signalInRun) raise(g_signalInRun);
    // Frames until the window says quit, as the flow loop does.
    while (!g_quit.load()) SystemTick(nullptr, nullptr);
}
void Term() { g_entryCalls += plat::WindowOfClassExists(kGameWindowClass) ? "term(window) " : "term "; }
bool Quit() { return g_quit.load(); }
void SetQuit() { g_quit = true; }
bool SaveBusy() {
    if (g_saveBusyPolls == 0) return false;
    if (--g_saveBusyPolls == 0) g_entryCalls += "saved ";
    return true;
}
bool LoadText() {
    g_entryCalls += "text ";
    return true;
}
const char* Text(int row) { return row == 15 ? "Game" : ""; }

// A private settings store and log folder (SettingsFixture), runtime folder, window
// backend and platform service.
class ProcessEntry : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        char pattern[] = "/tmp/ovt-entry-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        plat::SetRuntimeDirectory(dir.c_str());
        plat::UseHeadlessWindows();
        plat::HeadlessReset();
        plat::UsePlatformServiceBackend(&service);
        g_entryCalls.clear();
        g_quit = false;
        g_initSucceeds = true;
        g_saveBusyPolls = 0;
        g_signalInRun = 0;
        ResetFailureExit();
        InstallGameHooks(GameHooks{Init, RunFrames, Term, Quit, SetQuit, SaveBusy, LoadText, Text});
    }
    void TearDown() override {
        InstallGameHooks(GameHooks{});
        ResetFailureExit();
        plat::UsePlatformServiceBackend(nullptr);
        plat::HeadlessReset();
        plat::SetRuntimeDirectory(nullptr);
        std::system(("rm -rf " + dir).c_str());
        SettingsFixture::TearDown();
    }
    std::string dir;
    plat::ScriptedPlatformService service;
};

TEST_F(ProcessEntry, RunsInOrderUntilTheWindowClosesAndEndsWithCodeZero) {
    plat::HeadlessCloseAfterFrames(5);
    g_saveBusyPolls = 3;
    EXPECT_EQ(RunGameProcess(), 0);
    // The window's destroy waits for the save before the quit flag stops the frames.
    EXPECT_EQ(g_entryCalls, "text init run saved term ");
    EXPECT_EQ(service.started, 1);
    EXPECT_EQ(service.stopped, 1);
    EXPECT_FALSE(plat::WindowOfClassExists(kGameWindowClass));
    EXPECT_FALSE(plat::IsWindowClassRegistered(kGameWindowClass));
    EXPECT_NE(std::string(plat::HeadlessLog()).find("window created \"Game\""), std::string::npos);
    // Settings are read before anything else logs; missing ones are written back.
    const std::vector<std::string> log = LogLines();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "Set Reg Value Resolution : 6");
    EXPECT_EQ(log.back(), "Windows 7 Compatible Mode OFF");
    // The lock is free again for the next start.
    plat::InstanceLock* lock = nullptr;
    EXPECT_EQ(plat::AcquireInstanceLock(kGameInstanceLock, &lock), plat::InstanceLockResult::Acquired);
    plat::ReleaseInstanceLock(lock);
}

// A logout's SIGTERM or a Ctrl+C ends the frames as the game's quit does, without the
// window's question: the save is waited for, the game shut down, status 0.
TEST_F(ProcessEntry, ASignalEndsTheRunThroughItsShutdown) {
    g_signalInRun = SIGTERM;
    g_saveBusyPolls = 2;
    EXPECT_EQ(RunGameProcess(), 0);
    // The window is not closed under the game: it goes after the game's shutdown.
    EXPECT_EQ(g_entryCalls, "text init run saved term(window) ");
    const std::vector<std::string> log = LogLines();
    EXPECT_NE(std::find(log.begin(), log.end(), "Signal 15 : the run ends"), log.end());
    EXPECT_EQ(std::string(plat::HeadlessLog()).find("message box"), std::string::npos) << plat::HeadlessLog();
}

// A start that cannot go on ends with status 1 and one line on stderr, the same
// text in the log. A failed start-up still shuts down what it made.
TEST_F(ProcessEntry, AFailedStartUpSkipsTheRunButStillShutsDown) {
    g_initSucceeds = false;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGameProcess(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "OVT: start-up failed\n");
    EXPECT_EQ(g_entryCalls, "text init term(window) ");
    EXPECT_EQ(service.stopped, 1);
    EXPECT_EQ(LogLines().back(), "start-up failed");
}

TEST_F(ProcessEntry, WithoutAWritableDocumentsFolderNothingStarts) {
    std::FILE* file = std::fopen((dir + "/docs").c_str(), "w"); // a file where the folder would be
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    plat::SetDocumentsFolderOverride((dir + "/docs").c_str());
    ResetLogFileForNewRun();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGameProcess(), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("OVT: no writable documents folder: cannot create " + dir + "/docs/Brenmoor/Orvanthe", 0), 0u)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
    EXPECT_EQ(g_entryCalls, "");
    EXPECT_EQ(service.started, 0);
    // The lock is not kept by a start that ended.
    plat::InstanceLock* lock = nullptr;
    EXPECT_EQ(plat::AcquireInstanceLock(kGameInstanceLock, &lock), plat::InstanceLockResult::Acquired);
    plat::ReleaseInstanceLock(lock);
}

TEST_F(ProcessEntry, ASecondInstanceEndsAtOnceAndSaysSo) {
    plat::InstanceLock* lock = nullptr;
    ASSERT_EQ(plat::AcquireInstanceLock(kGameInstanceLock, &lock), plat::InstanceLockResult::Acquired);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGameProcess(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "OVT: already running\n");
    EXPECT_EQ(g_entryCalls, "");
    EXPECT_EQ(service.started, 0);
    plat::ReleaseInstanceLock(lock);
}

// A second start from another session (another runtime folder) finds the lock beside
// the log and leaves the first run's log as it was.
TEST_F(ProcessEntry, ASecondInstanceWithAnotherRuntimeFolderEndsAtTheDocumentsLock) {
    const std::string game = folder + "/Brenmoor/Orvanthe";
    ASSERT_TRUE(plat::CreateFolderTree(game.c_str()));
    std::FILE* log = std::fopen((game + "/OVT_Log.txt").c_str(), "w");
    ASSERT_NE(log, nullptr);
    std::fputs("the first run's line\n", log);
    std::fclose(log);
    plat::InstanceLock* lock = nullptr;
    ASSERT_EQ(plat::AcquireFolderLock(game.c_str(), kGameDocumentsLock, &lock), plat::InstanceLockResult::Acquired);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGameProcess(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "OVT: already running\n");
    EXPECT_EQ(g_entryCalls, "");
    EXPECT_EQ(LogLines(), std::vector<std::string>{"the first run's line"});
    // Nor does it keep the runtime folder's lock.
    plat::InstanceLock* runtime = nullptr;
    EXPECT_EQ(plat::AcquireInstanceLock(kGameInstanceLock, &runtime), plat::InstanceLockResult::Acquired);
    plat::ReleaseInstanceLock(runtime);
    plat::ReleaseInstanceLock(lock);
}

TEST(DirectoryExistsTest, AnswersForFoldersOnly) {
    EXPECT_FALSE(DirectoryExists(nullptr));
    EXPECT_TRUE(DirectoryExists("/tmp"));
    EXPECT_FALSE(DirectoryExists("/proc/self/status"));
    EXPECT_FALSE(DirectoryExists("/no/such/folder"));
}

} // namespace
