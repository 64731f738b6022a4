/*
 * Drives the game window's creation, message procedure, activation and cursor handling on headless
 * windows, and reads the outcome from the window state, the headless log and what the hooks
 * recorded. Hooks are plain functions, so their answers and records live in globals that SetUp
 * resets before it installs them. Most tests hand GameWindowProc a message directly; others
 * destroy the window or script a message and let the platform deliver it. A last test covers the
 * code page for each language number.
 */
#include "platform/Message.h"
#include "platform/SingleInstance.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "source/system/GameHooks.h"
#include "source/system/GameWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::atomic<bool> g_quit{false};
int g_saveBusyPolls = 0; // the save job reports busy this many more times
std::vector<bool> g_swapChain;
bool g_menuMode = false;

bool QuitRequested() { return g_quit.load(); }
void RequestQuit() { g_quit.store(true); }
// Each poll uses up one busy answer: a count of 5 gives true five times, then false with the count
// resting at 0. The first comparison keeps it from going below zero.
bool SaveBusy() { return g_saveBusyPolls > 0 && g_saveBusyPolls-- > 0; }
// Rows 15 and 16 are the window's caption and the quit question, which the tests look for in the
// log as "Cap" and "Quit?".
const char* Text(int row) { return row == 15 ? "Cap" : row == 16 ? "Quit?" : ""; }
// Keeps the calls in order, so a test can check both how often the screen was taken or given back
// and in which sequence.
void SwapChain(bool on) { g_swapChain.push_back(on); }
bool MenuMode() { return g_menuMode; }

// The game's window class is visible to other processes: keep the test's windows out
// of the user's runtime folder, where a real game would see them.
std::string g_runtimeDir;

void PrivateRuntimeFolder() {
    // One folder serves the whole run, although SetUp calls this for each test and for each row of
    // the procedure table.
    if (!g_runtimeDir.empty()) return;
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/ovt-window-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    g_runtimeDir = pattern;
    plat::SetRuntimeDirectory(g_runtimeDir.c_str());
    // The handler can capture nothing, so it reads the path from the global, which still exists
    // when exit handlers registered this late run.
    std::atexit([] { std::system(("rm -rf " + g_runtimeDir).c_str()); });
}

class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrivateRuntimeFolder();
        plat::UseHeadlessWindows();
        plat::HeadlessReset();
        g_quit = false;
        g_saveBusyPolls = 0;
        g_swapChain.clear();
        g_menuMode = false;
        InstallGameHooks(GameHooks{nullptr, nullptr, nullptr, QuitRequested, RequestQuit, SaveBusy, nullptr, Text});
        GameWindow() = GameWindowState{};
        ASSERT_TRUE(CreateGameWindow(GameWindow()));
        window = GameWindow().window;
        ASSERT_NE(window, nullptr);
        // Creation leaves messages and log lines of its own; clearing both lets a test see only
        // what it causes itself.
        plat::ClearMessageQueue();
        plat::HeadlessClearLog();
    }
    void TearDown() override {
        InstallGameHooks(GameHooks{});
        GameWindow() = GameWindowState{};
        plat::HeadlessReset();
    }
    static bool LogHas(const char* text) { return std::string(plat::HeadlessLog()).find(text) != std::string::npos; }
    // Empties the queue up to the quit message while looking, so a second call in the same test
    // would not find that message again.
    static bool QuitPosted() {
        plat::Message m{};
        while (plat::PeekOne(&m))
            if (m.message == plat::kMsgQuit) return true;
        return false;
    }

    plat::Window* window = nullptr;
};

TEST_F(GameWindowTest, CreatesThePopUpWindowTitledWithSystemTextAndPumpsOnce) {
    // Drops the fixture's window so that this test can watch a creation from the start.
    plat::HeadlessReset();
    GameWindow() = GameWindowState{};
    plat::HeadlessScriptMessage(1, plat::kMsgSize, plat::kSizeMinimized, 0);
    // Starts as true to give the scripted minimise message something to clear.
    GameWindow().active = true;
    ASSERT_TRUE(CreateGameWindow(GameWindow()));
    EXPECT_TRUE(LogHas("window created \"Cap\" style 0x90080000"));
    EXPECT_EQ(GameWindow().windowedStyle, kGameWindowedStyle);
    EXPECT_FALSE(GameWindow().active) << "the one pumped message was handled";
    DestroyGameWindow(GameWindow());
    // Destroying the game window also unregisters its class, not just the window.
    EXPECT_FALSE(plat::IsWindowClassRegistered(kGameWindowClass));
    EXPECT_EQ(GameWindow().window, nullptr);
}

struct ProcCase {
    const char* name;
    std::uint32_t message;
    std::uintptr_t wParam;
    bool windowed;
    bool quitBefore;
    std::int32_t boxAnswer; // scripted answer to a message box, 0 none
    // What the procedure returns: 1 where it suppresses a system command or hides the cursor, 0 in
    // the other rows.
    std::intptr_t answer;
    bool quitAfter;
    // Checked twice, against the platform's window and against the pointer in the window state,
    // which must be cleared when the window goes.
    bool windowKept;
    const char* shown;    // a line the headless log must hold, or null
    const char* notShown; // a line it must not hold, or null
};

// The system command is compared whole, with no bits masked off: 0xF140 is suppressed but 0xF142
// passes on, and so does 0xF171 beside 0xF170. The destroy row sends only the message, so its
// window still exists afterwards.
const ProcCase kProcCases[] = {
    {"screen saver suppressed", plat::kMsgSysCommand, 0xF140, true, false, 0, 1, false, true, nullptr, "screen saver"},
    {"monitor power suppressed", plat::kMsgSysCommand, 0xF170, false, false, 0, 1, false, true, nullptr, nullptr},
    {"screen saver with system bits passes on", plat::kMsgSysCommand, 0xF142, true, false, 0, 0, false, true,
     "screen saver started", nullptr},
    {"monitor power neighbour passes on", plat::kMsgSysCommand, 0xF171, true, false, 0, 0, false, true, nullptr, nullptr},
    {"close windowed answered no keeps the window", plat::kMsgClose, 0, true, false, plat::kAnswerNo, 0, false, true,
     "message box [Cap] Quit? -> 7", nullptr},
    {"close windowed answered yes destroys and quits", plat::kMsgClose, 0, true, false, plat::kAnswerYes, 0, true,
     false, "message box [Cap] Quit? -> 6", nullptr},
    {"close in full screen asks nothing", plat::kMsgClose, 0, false, false, 0, 0, true, false, "window destroyed",
     "message box"},
    {"close after quit asks nothing and keeps the window", plat::kMsgClose, 0, true, true, 0, 0, true, true, nullptr,
     "message box"},
    {"set cursor in full screen hides it", plat::kMsgSetCursor, 0, false, false, 0, 1, false, true, "cursor none",
     nullptr},
    {"set cursor windowed passes on", plat::kMsgSetCursor, 0, true, false, 0, 0, false, true, "cursor arrow", nullptr},
    {"destroy sets the quit flag", plat::kMsgDestroy, 0, true, false, 0, 0, true, true, nullptr, nullptr},
};

TEST_F(GameWindowTest, ProcedureTable) {
    for (const ProcCase& c : kProcCases) {
        SCOPED_TRACE(c.name);
        // Rows may destroy the window or set the quit flag, so each one gets a new window and an
        // empty log. The row's own values must be set after this call, which resets them.
        SetUp();
        GameWindow().windowed = c.windowed;
        g_quit = c.quitBefore;
        if (c.boxAnswer) plat::HeadlessScriptAnswer(c.boxAnswer);
        EXPECT_EQ(GameWindowProc(window, c.message, c.wParam, 0), c.answer);
        EXPECT_EQ(g_quit.load(), c.quitAfter);
        EXPECT_EQ(plat::IsWindow(window), c.windowKept);
        EXPECT_EQ(GameWindow().window != nullptr, c.windowKept);
        if (c.shown) {
            EXPECT_TRUE(LogHas(c.shown)) << plat::HeadlessLog();
        }
        if (c.notShown) {
            EXPECT_FALSE(LogHas(c.notShown)) << plat::HeadlessLog();
        }
        // Each show must be paired with a hide, or the count would drift with every question
        // asked.
        EXPECT_EQ(plat::CursorDisplayCount(), 0) << "the question shows the cursor and hides it again";
        TearDown();
    }
}

TEST_F(GameWindowTest, DestroyWaitsForTheSaveThenPostsQuit) {
    g_saveBusyPolls = 5;
    // Goes through the platform, so the destroy message reaches the procedure as it would in the
    // game. The procedure has to poll until the save job is idle: five busy answers must be used
    // up before it returns.
    plat::DestroyWindow(window);
    EXPECT_TRUE(g_quit.load());
    EXPECT_EQ(g_saveBusyPolls, 0) << "left while a save was being written";
    EXPECT_TRUE(QuitPosted());
}

// In full screen a size message leaves the flag as it was, whichever way it stood. Windowed,
// minimising clears it, restoring and maximising set it, and another value such as 3 does not set
// it.
TEST_F(GameWindowTest, SizeSetsActiveOnlyWhenWindowed) {
    struct {
        bool windowed;
        bool activeBefore;
        std::uintptr_t wParam;
        bool activeAfter;
    } const cases[] = {
        {true, true, plat::kSizeMinimized, false},  {false, true, plat::kSizeMinimized, false},
        {true, false, plat::kSizeRestored, true},   {true, false, plat::kSizeMaximized, true},
        {false, false, plat::kSizeMaximized, false}, {false, true, plat::kSizeMaximized, true},
        {true, false, 3, false},
    };
    for (const auto& c : cases) {
        GameWindow().windowed = c.windowed;
        GameWindow().active = c.activeBefore;
        GameWindowProc(window, plat::kMsgSize, c.wParam, 0);
        EXPECT_EQ(GameWindow().active, c.activeAfter) << c.windowed << " " << c.wParam;
    }
}

TEST_F(GameWindowTest, ActivationInFullScreenWithADeviceTakesTheScreenAndGivesItBack) {
    GameWindow().setSwapChainFullScreen = SwapChain;
    plat::HeadlessSetScreenSize(2560, 1440);
    // The extra bit lies above the low 16 bits, which alone hold the kind of activation, so the
    // window must still become active.
    GameWindowProc(window, plat::kMsgActivate, plat::kActivateClick | 0x10000, 0);
    EXPECT_TRUE(GameWindow().active);
    EXPECT_EQ(g_swapChain, std::vector<bool>{true});
    EXPECT_TRUE(LogHas("window topmost \"Cap\" at 0,0 size 2560x1440"));
    EXPECT_TRUE(LogHas("cursor clip 0,0-2560,1440"));

    GameWindowProc(window, plat::kMsgActivate, plat::kActivateInactive, 0);
    EXPECT_FALSE(GameWindow().active);
    EXPECT_TRUE(plat::IsMinimized(window));
    // Losing activation adds exactly one call, which gives the screen back.
    EXPECT_EQ(g_swapChain, (std::vector<bool>{true, false}));
    EXPECT_FALSE(plat::GetCursorClip(nullptr));

    // Without a device, or windowed, the screen is left alone.
    GameWindow().setSwapChainFullScreen = nullptr;
    GameWindowProc(window, plat::kMsgActivate, plat::kActivateActive, 0);
    GameWindowProc(window, plat::kMsgCancelMode, 0, 0);
    // Still the two calls from above: neither message reached the swap chain.
    EXPECT_EQ(g_swapChain.size(), 2u);
    EXPECT_FALSE(GameWindow().active);

    // Once quitting, activation changes nothing.
    g_quit = true;
    GameWindowProc(window, plat::kMsgActivate, plat::kActivateActive, 0);
    EXPECT_FALSE(GameWindow().active);
}

TEST_F(GameWindowTest, CursorClipFollowsActivityAndMenuMode) {
    GameWindow().isPadMenuMode = MenuMode;
    plat::SetWindowTopmost(window, 100, 50, 640, 360);
    GameWindow().active = true;
    UpdateCursorClip(GameWindow());
    plat::Rect clip{};
    ASSERT_TRUE(plat::GetCursorClip(&clip));
    EXPECT_EQ(clip.left, 100);
    EXPECT_EQ(clip.top, 50);
    // Right and bottom are position plus size: 100 + 640 = 740 and 50 + 360 = 410.
    EXPECT_EQ(clip.right, 740);
    EXPECT_EQ(clip.bottom, 410);
    // Pad menu mode lifts the clip even though the window is still active.
    g_menuMode = true;
    UpdateCursorClip(GameWindow());
    EXPECT_FALSE(plat::GetCursorClip(nullptr));
    g_menuMode = false;
    // Puts the clip back first; otherwise the check after losing focus would hold without the
    // message doing anything.
    UpdateCursorClip(GameWindow());
    GameWindowProc(window, plat::kMsgKillFocus, 0, 0);
    EXPECT_FALSE(plat::GetCursorClip(nullptr));
    GameWindow().active = false;
    UpdateCursorClip(GameWindow());
    EXPECT_FALSE(plat::GetCursorClip(nullptr));
}

TEST_F(GameWindowTest, CursorInsideTheClientAreaIncludesBothEdgesAndIsHidden) {
    plat::SetWindowTopmost(window, 100, 50, 640, 360);
    struct {
        std::int32_t x, y;
        bool inside;
    } const cases[] = {
        {100, 50, true},  {740, 410, true}, {741, 200, false}, {300, 411, false},
        {99, 200, false}, {300, 49, false}, {420, 230, true},
    };
    for (const auto& c : cases) {
        plat::HeadlessSetCursorPos(c.x, c.y);
        EXPECT_EQ(IsCursorInClientArea(GameWindow()), c.inside) << c.x << "," << c.y;
        UpdateCursorVisibility(GameWindow());
        // The cursor is visible at a count of 0 or more and hidden below. Two inside positions in
        // a row still give -1, so the count moves only when the cursor crosses the edge.
        EXPECT_EQ(plat::CursorDisplayCount(), c.inside ? -1 : 0) << c.x << "," << c.y;
    }
}

TEST_F(GameWindowTest, TheQuitQuestionShowsTheCursorAfterManyFramesInside) {
    // Needed for the question: in full screen, closing asks nothing.
    GameWindow().windowed = true;
    plat::HeadlessSetCursorPos(10, 10);
    // The cursor must be hidden once, not once per frame. At -5 the single show before the
    // question would reach only -4 and leave it invisible; from -1 it reaches 0.
    for (int frame = 0; frame < 5; ++frame) UpdateCursorVisibility(GameWindow());
    EXPECT_EQ(plat::CursorDisplayCount(), -1);
    plat::HeadlessScriptAnswer(plat::kAnswerNo);
    GameWindowProc(window, plat::kMsgClose, 0, 0);
    const std::string log = plat::HeadlessLog();
    // The two lines must be adjacent, which proves that the cursor was shown before the box
    // opened.
    EXPECT_NE(log.find("cursor shown\nmessage box"), std::string::npos) << log;
    EXPECT_EQ(plat::CursorDisplayCount(), -1);
}

TEST(LanguageCodePage, KoreanAndTraditionalChineseHaveTheirOwn) {
    // 65001 is UTF-8, 949 the Korean code page and 950 the Traditional Chinese one, at language
    // numbers 4 and 6.
    const std::uint32_t expected[] = {65001, 65001, 65001, 65001, 949, 65001, 950, 65001};
    for (std::uint32_t language = 0; language < 8; ++language)
        EXPECT_EQ(LanguageCodePage(language), expected[language]) << language;
}

} // namespace
