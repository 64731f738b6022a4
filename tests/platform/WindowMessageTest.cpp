/*
 * Drives the headless window layer and checks its message queue, window classes, default
 * procedure, cursor counter, message boxes and scripted input. The fixture gives a test one
 * visible window whose procedure, RecordingProc, appends what it receives to g_seen and then
 * passes it on to the default procedure. Posted messages wait until PeekOne takes them and
 * DispatchMessage delivers them, while sent messages and destroys reach the procedure inside the
 * call. Queue, log and classes are shared process state, so the fixture resets them before and
 * after a test.
 */
#include "platform/Message.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "platform/WindowProcedure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Seen {
    plat::Window* window;
    std::uint32_t message;
    std::uintptr_t wParam;
    // IsWindow's answer while the message was being handled, which tells a destroy message sent
    // before the window goes from one sent after.
    bool aliveDuring;
};
std::vector<Seen> g_seen;
// SetUp does not reset this flag; the procedure clears it on the next destroy message.
bool g_destroyAgainOnDestroy = false;

std::intptr_t RecordingProc(plat::Window* w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
    // Recorded before the default procedure runs, because that may destroy the window, and so that
    // an outer message precedes any nested one.
    g_seen.push_back(Seen{w, m, wp, plat::IsWindow(w)});
    if (m == plat::kMsgDestroy && g_destroyAgainOnDestroy) {
        // Cleared before the nested call, whose own destroy message would otherwise destroy again
        // without end.
        g_destroyAgainOnDestroy = false;
        EXPECT_TRUE(plat::DestroyWindow(w)); // re-entered from inside its own destroy
    }
    return plat::DefaultWindowProc(w, m, wp, lp);
}

class WindowMessage : public ::testing::Test {
protected:
    void SetUp() override {
        plat::UseHeadlessWindows();
        // Must come before registration, since a class name that is already registered is refused.
        plat::HeadlessReset();
        g_seen.clear();
        ASSERT_TRUE(plat::RegisterWindowClass("TEST_CLASS", RecordingProc));
        window = plat::CreateWindow("TEST_CLASS", u"Test", plat::kStyleVisible | plat::kStyleCaption, 0);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { plat::HeadlessReset(); }
    bool LogHas(const char* text) const { return std::string(plat::HeadlessLog()).find(text) != std::string::npos; }

    plat::Window* window = nullptr;
};

TEST_F(WindowMessage, PeekOneTakesOneMessagePerCallInPostingOrder) {
    plat::PostMessage(window, plat::kMsgSize, 1, 0);
    plat::PostMessage(window, plat::kMsgSize, 2, 0);
    plat::PostQuitMessage(3);
    plat::Message m{};
    ASSERT_TRUE(plat::PeekOne(&m));
    EXPECT_EQ(m.wParam, 1u);
    // Also shows that creating the window recorded nothing, as g_seen was cleared just before.
    EXPECT_TRUE(g_seen.empty()) << "peeking must not dispatch";
    plat::DispatchMessage(m);
    ASSERT_EQ(g_seen.size(), 1u);
    ASSERT_TRUE(plat::PeekOne(&m));
    EXPECT_EQ(m.wParam, 2u);
    ASSERT_TRUE(plat::PeekOne(&m));
    EXPECT_EQ(m.message, plat::kMsgQuit);
    EXPECT_EQ(m.window, nullptr);
    // A quit message names no window, so there is no procedure to call and dispatch answers 0.
    EXPECT_EQ(plat::DispatchMessage(m), 0);
    EXPECT_FALSE(plat::PeekOne(&m));
}

TEST_F(WindowMessage, AFullQueueRefusesPostsAndLosesNothingQueued) {
    for (int i = 0; i < plat::kMessageQueueCapacity; ++i) ASSERT_TRUE(plat::PostMessage(window, 1000, i, 0));
    // The newest post is refused; the oldest is not pushed out, so the loop below still reads 0 up
    // to capacity - 1.
    EXPECT_FALSE(plat::PostMessage(window, 1000, 9999, 0));
    plat::Message m{};
    for (int i = 0; i < plat::kMessageQueueCapacity; ++i) {
        ASSERT_TRUE(plat::PeekOne(&m));
        EXPECT_EQ(m.wParam, static_cast<std::uintptr_t>(i));
    }
    EXPECT_FALSE(plat::PeekOne(&m));
}

TEST_F(WindowMessage, DestroySendsItsMessageAtOnceWhileTheWindowStillExists) {
    g_destroyAgainOnDestroy = true;
    EXPECT_TRUE(plat::DestroyWindow(window));
    ASSERT_EQ(g_seen.size(), 2u) << "the nested destroy sends its own message";
    EXPECT_EQ(g_seen[0].message, plat::kMsgDestroy);
    EXPECT_TRUE(g_seen[0].aliveDuring);
    EXPECT_FALSE(plat::IsWindow(window));
    EXPECT_FALSE(plat::DestroyWindow(window));
    // A message posted to the dead window is dropped when dispatched.
    plat::PostMessage(window, plat::kMsgSize, 0, 0);
    plat::Message m{};
    // Posting and peeking do not filter out dead windows; the drop happens at dispatch.
    ASSERT_TRUE(plat::PeekOne(&m));
    EXPECT_EQ(plat::DispatchMessage(m), 0);
    EXPECT_EQ(g_seen.size(), 2u);
}

TEST_F(WindowMessage, DefaultProcedureActsOnCloseAndSystemCommands) {
    plat::SendMessage(window, plat::kMsgSysCommand, plat::kSysCommandMinimize, 0);
    EXPECT_TRUE(plat::IsMinimized(window));
    // The low bits of a system command are not part of the command, so restore with 0x2 mixed in
    // must still restore.
    plat::SendMessage(window, plat::kMsgSysCommand, plat::kSysCommandRestore | 0x2, 0);
    EXPECT_FALSE(plat::IsMinimized(window));
    plat::SendMessage(window, plat::kMsgSysCommand, plat::kSysCommandScreenSave + 2, 0);
    EXPECT_TRUE(LogHas("screen saver started"));
    plat::SendMessage(window, plat::kMsgClose, 0, 0);
    EXPECT_FALSE(plat::IsWindow(window));
}

TEST_F(WindowMessage, ClassesAreUniqueAndStayWhileTheyHaveWindows) {
    EXPECT_FALSE(plat::RegisterWindowClass("TEST_CLASS", RecordingProc));
    // Refused while the fixture's window uses the class; the same call succeeds once that window
    // is destroyed.
    EXPECT_FALSE(plat::UnregisterWindowClass("TEST_CLASS"));
    EXPECT_EQ(plat::CreateWindow("NO_SUCH_CLASS", u"x", 0, 0), nullptr);
    plat::DestroyWindow(window);
    EXPECT_TRUE(plat::UnregisterWindowClass("TEST_CLASS"));
    EXPECT_FALSE(plat::IsWindowClassRegistered("TEST_CLASS"));
}

TEST_F(WindowMessage, CursorCounterShowsTheCursorFromZeroUpAndLogsOnlyChanges) {
    EXPECT_EQ(plat::CursorDisplayCount(), 0);
    plat::HeadlessClearLog();
    EXPECT_EQ(plat::ShowCursor(true), 1);
    EXPECT_EQ(plat::ShowCursor(false), 0);
    // The counter went 0, 1, 0 and never fell below zero, so visibility did not change and nothing
    // was logged.
    EXPECT_STREQ(plat::HeadlessLog(), "");
    EXPECT_EQ(plat::ShowCursor(false), -1);
    EXPECT_EQ(plat::ShowCursor(false), -2);
    EXPECT_EQ(plat::ShowCursor(true), -1);
    EXPECT_EQ(plat::ShowCursor(true), 0);
    // Only 0 to -1 hides and -1 to 0 shows; the steps to -2 and back add no line.
    EXPECT_STREQ(plat::HeadlessLog(), "cursor hidden\ncursor shown\n");
}

TEST_F(WindowMessage, HeadlessScriptPostsAtItsPumpCountAndClosesAfterFrames) {
    // Each PeekOne is one pump. Call 1 finds nothing, call 2 the scripted activation, call 3 the
    // close and call 4 nothing, hence the final count of 4.
    plat::HeadlessScriptMessage(2, plat::kMsgActivate, plat::kActivateActive, 0);
    plat::HeadlessCloseAfterFrames(3);
    plat::Message m{};
    EXPECT_FALSE(plat::PeekOne(&m));
    ASSERT_TRUE(plat::PeekOne(&m));
    EXPECT_EQ(m.message, plat::kMsgActivate);
    EXPECT_EQ(m.window, window);
    ASSERT_TRUE(plat::PeekOne(&m));
    EXPECT_EQ(m.message, plat::kMsgClose);
    EXPECT_FALSE(plat::PeekOne(&m));
    EXPECT_EQ(plat::HeadlessPumpCount(), 4);
}

TEST_F(WindowMessage, AProgramRunWithoutADisplayFocusesEachShownWindowOnce) {
    plat::Message m{};
    EXPECT_FALSE(plat::PeekOne(&m)) << "tests script their own focus";
    plat::HeadlessFocusShownWindows(true);
    plat::PostMessage(window, plat::kMsgSize, 0, 0);
    // The message already posted comes first, then the two focus messages.
    const std::uint32_t expected[] = {plat::kMsgSize, plat::kMsgActivate, plat::kMsgActivateApp};
    for (std::uint32_t message : expected) {
        ASSERT_TRUE(plat::PeekOne(&m));
        EXPECT_EQ(m.message, message);
        EXPECT_EQ(m.window, window);
    }
    EXPECT_FALSE(plat::PeekOne(&m)) << "once per window";
    EXPECT_TRUE(LogHas("window focused \"Test\""));
    // A hidden window waits until it is shown; the next one made is focused in turn.
    plat::DestroyWindow(window);
    plat::Window* hidden = plat::CreateWindow("TEST_CLASS", u"Next", plat::kStyleCaption, 0);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(plat::PeekOne(&m));
    plat::ShowWindow(hidden, plat::ShowCommand::Show);
    ASSERT_TRUE(plat::PeekOne(&m));
    EXPECT_EQ(m.message, plat::kMsgActivate);
    EXPECT_EQ(m.wParam, plat::kActivateActive);
    EXPECT_EQ(m.window, hidden);
}

TEST_F(WindowMessage, MessageBoxesTakeScriptedAnswersThenTheirFirstButtonAndAreLogged) {
    // One answer is scripted and the first box uses it up, so the second falls back to its first
    // button, Yes.
    plat::HeadlessScriptAnswer(plat::kAnswerNo);
    EXPECT_EQ(plat::ShowMessageBox(window, u"Quit?", u"Cap", plat::kMessageBoxYesNo), plat::kAnswerNo);
    EXPECT_EQ(plat::ShowMessageBox(window, u"Quit?", u"Cap", plat::kMessageBoxYesNo), plat::kAnswerYes);
    EXPECT_EQ(plat::ShowMessageBox(nullptr, u"Caf\u00e9", u"Cap", plat::kMessageBoxOk), plat::kAnswerOk);
    // Compared from the first message box line on, since earlier log lines may precede it. The
    // text arrives as UTF-16 and is logged as UTF-8, so the accented letter becomes two bytes.
    EXPECT_STREQ(plat::HeadlessLog() + std::string(plat::HeadlessLog()).find("message box"),
                 "message box [Cap] Quit? -> 7\nmessage box [Cap] Quit? -> 6\nmessage box [Cap] Caf\xc3\xa9 -> 1\n");
}

} // namespace
