/*
 * Checks that separate processes agree on who holds a lock and which window class is open, using
 * real forked children and files in a scratch runtime folder. The fixture points the platform
 * layer at that folder and at headless windows, then undoes both. A test takes a lock or makes a
 * window in the parent and has a child ask about it. The child's answer travels back as an exit
 * code, so both sides compare plain integers.
 */
#include "platform/Message.h"
#include "platform/SingleInstance.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "tools/fixtures/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs `body` in a second process and answers its exit code.
template <typename Body>
int InChildProcess(Body body) {
    // The child starts as a copy of the parent, so a body may capture the test's locals by
    // reference, and what it changes stays in the child. `_exit` ends it without running the
    // parent's exit handlers or flushing its copied output buffers a second time. An exit code
    // keeps 8 bits, so a body should answer a small non-negative number.
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and gives -1, which no body here returns.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::intptr_t PlainProc(plat::Window* w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
    return plat::DefaultWindowProc(w, m, wp, lp);
}

// Each test gets a fresh runtime folder, so locks and markers of one test cannot be seen by the
// next.
class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fixtures::MakeScratchFolder("ovt-instance");
        ASSERT_FALSE(dir.empty());
        plat::SetRuntimeDirectory(dir.c_str());
        plat::UseHeadlessWindows();
        plat::HeadlessReset();
    }
    void TearDown() override {
        plat::HeadlessReset();
        plat::SetRuntimeDirectory(nullptr);
        std::system(("rm -rf " + dir).c_str());
    }
    std::string dir;
};

// Shaped for InChildProcess: the result goes out as the exit code. The lock is not released here,
// so in a child it lasts until that process ends.
int TryLock() {
    plat::InstanceLock* lock = nullptr;
    const plat::InstanceLockResult r = plat::AcquireInstanceLock("VESK_MUTEX", &lock);
    return static_cast<int>(r);
}

TEST_F(SingleInstance, ASecondProcessFindsTheLockHeldUntilTheFirstLetsGo) {
    plat::InstanceLock* lock = nullptr;
    ASSERT_EQ(plat::AcquireInstanceLock("VESK_MUTEX", &lock), plat::InstanceLockResult::Acquired);
    EXPECT_EQ(InChildProcess(TryLock), static_cast<int>(plat::InstanceLockResult::HeldElsewhere));
    // The lock is not re-entrant: a second acquire is turned away even in the process that holds
    // it.
    plat::InstanceLock* again = nullptr;
    EXPECT_EQ(plat::AcquireInstanceLock("VESK_MUTEX", &again), plat::InstanceLockResult::HeldElsewhere);
    plat::ReleaseInstanceLock(lock);
    EXPECT_EQ(InChildProcess(TryLock), static_cast<int>(plat::InstanceLockResult::Acquired));
}

TEST_F(SingleInstance, ALockOfAProcessThatDiedHoldingItIsFree) {
    // The child ends without releasing: the kernel drops its lock with it.
    ASSERT_EQ(InChildProcess(TryLock), static_cast<int>(plat::InstanceLockResult::Acquired));
    plat::InstanceLock* lock = nullptr;
    EXPECT_EQ(plat::AcquireInstanceLock("VESK_MUTEX", &lock), plat::InstanceLockResult::Acquired);
    plat::ReleaseInstanceLock(lock);
}

TEST_F(SingleInstance, NamesThatCouldLeaveTheRuntimeFolderAreRefused) {
    // A name becomes part of a file name in the runtime folder, so a slash could reach another
    // folder and a leading dot is refused too.
    plat::InstanceLock* lock = nullptr;
    for (const char* name : {"../VESK_MUTEX", "a/b", "", ".hidden"})
        EXPECT_EQ(plat::AcquireInstanceLock(name, &lock), plat::InstanceLockResult::Failed) << name;
    EXPECT_FALSE(plat::WindowOfClassExists("../x"));
}

TEST_F(SingleInstance, AnotherProcessSeesTheWindowAndAsksItToComeForward) {
    ASSERT_TRUE(plat::RegisterWindowClass("VESK_WINDOW_CLASS", PlainProc));
    plat::Window* window = plat::CreateWindow("VESK_WINDOW_CLASS", u"Game", plat::kStyleVisible, 0);
    ASSERT_NE(window, nullptr);
    // Minimizing first leaves no foreground window, so the later raise has a visible effect to
    // check.
    plat::ShowWindow(window, plat::ShowCommand::Minimize);
    EXPECT_EQ(plat::GetForegroundWindow(), nullptr);

    // A failed expectation inside the child would not reach the parent's test result, so the child
    // answers 1 or 0 and the parent does the comparing.
    EXPECT_EQ(InChildProcess([] { return plat::WindowOfClassExists("VESK_WINDOW_CLASS") ? 1 : 0; }), 1);
    EXPECT_EQ(InChildProcess([] { return plat::RaiseWindowOfClass("VESK_WINDOW_CLASS") ? 1 : 0; }), 1);
    // The request is carried out by the owner's next pump.
    EXPECT_TRUE(plat::IsMinimized(window));
    // The raise from the other process is applied during this pump; before it the window must
    // still be minimized.
    plat::PeekOne(nullptr);
    EXPECT_FALSE(plat::IsMinimized(window));
    EXPECT_EQ(plat::GetForegroundWindow(), window);

    plat::DestroyWindow(window);
    EXPECT_EQ(InChildProcess([] { return plat::WindowOfClassExists("VESK_WINDOW_CLASS") ? 1 : 0; }), 0);
    EXPECT_FALSE(plat::RaiseWindowOfClass("VESK_WINDOW_CLASS"));
}

TEST_F(SingleInstance, AMarkerLeftByADeadProcessDoesNotCount) {
    // The marker is the class name plus ".window" in the runtime folder. Pid 1 is a running
    // process on any such system, so asking merely whether the pid is alive would wrongly report a
    // window.
    const std::string marker = dir + "/VESK_WINDOW_CLASS.window";
    std::FILE* f = std::fopen(marker.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("1\n", f); // pid 1 must never be signalled on the word of a stale file
    std::fclose(f);
    EXPECT_FALSE(plat::WindowOfClassExists("VESK_WINDOW_CLASS"));
    EXPECT_FALSE(plat::RaiseWindowOfClass("VESK_WINDOW_CLASS"));
}

// Two sessions of one user with different runtime folders still meet in a folder
// they share.
TEST_F(SingleInstance, AFolderLockHoldsAcrossRuntimeFolders) {
    plat::InstanceLock* lock = nullptr;
    ASSERT_EQ(plat::AcquireFolderLock(dir.c_str(), "OVT.lock", &lock), plat::InstanceLockResult::Acquired);
    const std::string other = dir + "/other-runtime";
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    const std::string shared = dir;
    // The child moves its own runtime folder and leaves the parent's alone. Its instance lock is
    // then free, although the folder lock is still refused; 9 reports that the first half of this
    // failed.
    EXPECT_EQ(InChildProcess([&] {
                  plat::SetRuntimeDirectory(other.c_str());
                  plat::InstanceLock* mine = nullptr;
                  const bool runtimeFree = plat::AcquireInstanceLock("VESK_MUTEX", &mine) == plat::InstanceLockResult::Acquired;
                  plat::InstanceLock* folder = nullptr;
                  return runtimeFree ? static_cast<int>(plat::AcquireFolderLock(shared.c_str(), "OVT.lock", &folder)) : 9;
              }),
              static_cast<int>(plat::InstanceLockResult::HeldElsewhere));
    plat::ReleaseInstanceLock(lock);
    EXPECT_EQ(InChildProcess([&] {
                  plat::InstanceLock* folder = nullptr;
                  return static_cast<int>(plat::AcquireFolderLock(shared.c_str(), "OVT.lock", &folder));
              }),
              static_cast<int>(plat::InstanceLockResult::Acquired));
    for (const char* name : {"", "a/b"})
        EXPECT_EQ(plat::AcquireFolderLock(dir.c_str(), name, &lock), plat::InstanceLockResult::Failed) << name;
}

// A FIFO (or any file that is not plain) under a lock's or a marker's name is refused
// at once: opening one for reading would wait for a writer forever. The child's alarm
// turns a wait into a failed test.
TEST_F(SingleInstance, AFifoUnderALockOrMarkerNameIsRefusedWithoutWaiting) {
    // One FIFO for each kind of file: the window marker, the instance lock and the folder lock.
    for (const char* name : {"VESK_WINDOW_CLASS.window", "VESK_MUTEX.lock", "OVT.lock"})
        ASSERT_EQ(mkfifo((dir + "/" + name).c_str(), 0600), 0) << name;
    const std::string shared = dir;
    EXPECT_EQ(InChildProcess([&] {
                  // If a call blocks, SIGALRM kills the child after five seconds and
                  // InChildProcess answers -1 instead of 5.
                  alarm(5);
                  plat::InstanceLock* lock = nullptr;
                  // Each refusal adds one, so five calls must give 5; a single call that accepts
                  // its FIFO lowers the sum to 4.
                  int refused = 0;
                  refused += !plat::WindowOfClassExists("VESK_WINDOW_CLASS");
                  refused += !plat::RaiseWindowOfClass("VESK_WINDOW_CLASS");
                  refused += plat::AcquireInstanceLock("VESK_MUTEX", &lock) == plat::InstanceLockResult::Failed;
                  refused += plat::AcquireFolderLock(shared.c_str(), "OVT.lock", &lock) == plat::InstanceLockResult::Failed;
                  refused += plat::PublishWindowClassMarker("VESK_WINDOW_CLASS") < 0;
                  return refused;
              }),
              5);
}

} // namespace
