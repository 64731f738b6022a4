#include "platform/Message.h"
#include "platform/SingleInstance.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "tools/fixtures/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs `body` in a second process and answers its exit code.
template <typename Body>
int InChildProcess(Body body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::intptr_t PlainProc(plat::Window* w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
    return plat::DefaultWindowProc(w, m, wp, lp);
}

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

int TryLock() {
    plat::InstanceLock* lock = nullptr;
    const plat::InstanceLockResult r = plat::AcquireInstanceLock("VESK_MUTEX", &lock);
    return static_cast<int>(r);
}

TEST_F(SingleInstance, ASecondProcessFindsTheLockHeldUntilTheFirstLetsGo) {
    plat::InstanceLock* lock = nullptr;
    ASSERT_EQ(plat::AcquireInstanceLock("VESK_MUTEX", &lock), plat::InstanceLockResult::Acquired);
    EXPECT_EQ(InChildProcess(TryLock), static_cast<int>(plat::InstanceLockResult::HeldElsewhere));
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
    plat::InstanceLock* lock = nullptr;
    for (const char* name : {"../VESK_MUTEX", "a/b", "", ".hidden"})
        EXPECT_EQ(plat::AcquireInstanceLock(name, &lock), plat::InstanceLockResult::Failed) << name;
    EXPECT_FALSE(plat::WindowOfClassExists("../x"));
}

TEST_F(SingleInstance, AnotherProcessSeesTheWindowAndAsksItToComeForward) {
    ASSERT_TRUE(plat::RegisterWindowClass("VESK_WINDOW_CLASS", PlainProc));
    plat::Window* window = plat::CreateWindow("VESK_WINDOW_CLASS", u"Game", plat::kStyleVisible, 0);
    ASSERT_NE(window, nullptr);
    plat::ShowWindow(window, plat::ShowCommand::Minimize);
    EXPECT_EQ(plat::GetForegroundWindow(), nullptr);

    EXPECT_EQ(InChildProcess([] { return plat::WindowOfClassExists("VESK_WINDOW_CLASS") ? 1 : 0; }), 1);
    EXPECT_EQ(InChildProcess([] { return plat::RaiseWindowOfClass("VESK_WINDOW_CLASS") ? 1 : 0; }), 1);
    // The request is carried out by the owner's next pump.
    EXPECT_TRUE(plat::IsMinimized(window));
    plat::PeekOne(nullptr);
    EXPECT_FALSE(plat::IsMinimized(window));
    EXPECT_EQ(plat::GetForegroundWindow(), window);

    plat::DestroyWindow(window);
    EXPECT_EQ(InChildProcess([] { return plat::WindowOfClassExists("VESK_WINDOW_CLASS") ? 1 : 0; }), 0);
    EXPECT_FALSE(plat::RaiseWindowOfClass("VESK_WINDOW_CLASS"));
}

TEST_F(SingleInstance, AMarkerLeftByADeadProcessDoesNotCount) {
    const std::string marker = dir + "/VESK_WINDOW_CLASS.window";
    std::FILE* f = std::fopen(marker.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("1\n", f); // pid 1 must never be signalled on the word of a stale file
    std::fclose(f);
    EXPECT_FALSE(plat::WindowOfClassExists("VESK_WINDOW_CLASS"));
    EXPECT_FALSE(plat::RaiseWindowOfClass("VESK_WINDOW_CLASS"));
}

} // namespace
