/*
 * Stands in for a display with one shared record, g_state: the Headless functions fill it with
 * scripts and display facts, and the backend's methods answer from it and append to its log. Poll
 * is the clock. Each call advances the pump count, may hand out the focus, then posts the messages
 * that have come due and last the scripted close. The pump count and the close request go through
 * atomic_ref in Poll and their accessors because other threads may use them; the other fields are
 * plain.
 */
#include "platform/WindowHeadless.h"

#include "platform/Message.h"
#include "platform/WindowBackend.h"
#include "platform/WindowProcedure.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace plat {

namespace {

// Bounds messages and answers separately. Used entries keep their slot until HeadlessReset, so
// this is the total per run, not the number still waiting.
constexpr int kMaxScripted = 32;
constexpr std::size_t kLogCapacity = 16 * 1024;

struct ScriptedMessage {
    int pump;
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    // no
    bool done;
};

struct HeadlessState {
    ScriptedMessage messages[kMaxScripted];
    int messageCount;
    std::int32_t answers[kMaxScripted];
    int answerCount;
    int answerNext;
    int closeAfter;
    int pumps;
    Point cursor{100, 100};
    std::int32_t screenWidth = 1920;
    std::int32_t screenHeight = 1080;
    std::uint32_t refreshNumerator = 0;
    std::uint32_t refreshDenominator = 0;
    OsVersion os{10, 0};
    char log[kLogCapacity];
    std::size_t logLength;
    bool focusShown;
    const Window* focused;
};

// Static storage zeroes the members without an initialiser, so the log starts as an empty string
// and both scripts start empty.
HeadlessState g_state;

void Log(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    const std::size_t len = std::strlen(line);
    // The 2 is for the newline and the terminator. With 16380 bytes used, a line of 2 still fits
    // (16384) and one of 3 is dropped whole. A shorter line may still get in after a dropped one.
    // Single lines are cut at 1023 bytes by vsnprintf.
    if (g_state.logLength + len + 2 > kLogCapacity) return;
    std::memcpy(g_state.log + g_state.logLength, line, len);
    g_state.logLength += len;
    g_state.log[g_state.logLength++] = '\n';
    g_state.log[g_state.logLength] = 0;
}

// A desktop gives the focus to the window it maps; with nobody to click, a program
// run without a display gets it the same way, once per window, before any scripted
// message of that pump. The window's procedure hears it as the SDL backend's focus.
void FocusShownWindow(Window* first) {
    // Only the first live window is considered, and while one holds the focus no other gets it. A
    // hidden or minimised window is not skipped for good: it is looked at again on the next pump.
    if (!g_state.focusShown || !first || g_state.focused || first->hidden || first->minimized) return;
    g_state.focused = first;
    Log("window focused \"%s\"", first->title);
    PostMessage(first, kMsgActivate, kActivateActive, 0);
    PostMessage(first, kMsgActivateApp, 1, 0);
}

class HeadlessBackend final : public WindowBackend {
public:
    // A captioned window gets a fixed frame, so tests can work outer sizes out by hand.
    static Rect FrameOf(std::uint32_t style) {
        // The caption style is two bits and both must be set; 0x00800000 alone gets no frame.
        return (style & kStyleCaption) == kStyleCaption ? Rect{3, 26, 3, 3} : Rect{0, 0, 0, 0};
    }
    bool Create(Window& window) override {
        window.frame = FrameOf(window.style);
        window.position = Point{0, 0};
        Log("window created \"%s\" style 0x%08X", window.title, window.style);
        return true;
    }
    void Destroy(Window& window) override {
        // Without this the old pointer would stay set and FocusShownWindow would never activate a
        // later window.
        if (g_state.focused == &window) g_state.focused = nullptr;
        Log("window destroyed \"%s\"", window.title);
    }
    void Show(Window& window, ShowCommand command) override {
        // Indexed by the value of ShowCommand, so the order must match the enum: Restore,
        // Minimize, Show, Hide.
        static const char* const kNames[] = {"restored", "minimized", "shown", "hidden"};
        Log("window %s \"%s\"", kNames[static_cast<int>(command)], window.title);
    }
    void Raise(Window& window) override { Log("window to front \"%s\"", window.title); }
    void Place(Window& window) override {
        Log("window topmost \"%s\" at %d,%d size %dx%d", window.title, window.position.x,
            window.position.y, window.width, window.height);
    }
    void Restyle(Window& window) override {
        window.frame = FrameOf(window.style);
        Log("window style \"%s\" 0x%08X", window.title, window.style);
    }
    void Move(Window& window, bool show) override {
        // The record holds the client area, the log shows the outer rectangle. A captioned window
        // with its client at 100,100 and size 800x600 is logged at 97,74 size 806x629.
        Log("window moved \"%s\" at %d,%d size %dx%d%s", window.title, window.position.x - window.frame.left,
            window.position.y - window.frame.top, window.width + window.frame.left + window.frame.right,
            window.height + window.frame.top + window.frame.bottom, show ? " shown" : "");
    }
    bool DisplayDevice(int index, plat::DisplayDevice* out) override {
        if (index != 0) return false;
        std::snprintf(out->name, sizeof(out->name), "headless-0");
        std::snprintf(out->description, sizeof(out->description), "Headless display");
        return true;
    }
    OsVersion Os() override { return g_state.os; }
    void ScreenSize(std::int32_t* width, std::int32_t* height) override {
        *width = g_state.screenWidth;
        *height = g_state.screenHeight;
    }
    // The common 16:9 and 4:3 sizes that fit the screen, then the screen itself.
    int DisplayModes(DisplayMode* out, int capacity) override {
        // Kept in ascending order, since the loop writes them as they stand and callers expect the
        // smallest first.
        static const std::int32_t kSizes[][2] = {{640, 480},   {800, 600},   {1024, 768},  {1280, 720},
                                                 {1280, 1024}, {1366, 768},  {1600, 900},  {1920, 1080},
                                                 {2560, 1440}, {3840, 2160}};
        int count = 0;
        for (const auto& size : kSizes) {
            // A full buffer ends the list early, so the largest modes are the ones lost, the
            // screen's own first.
            if (count == capacity) return count;
            if (size[0] > g_state.screenWidth || size[1] > g_state.screenHeight) continue;
            // The screen's size is left to the end so that it appears once. At 1920x1080 seven
            // smaller sizes pass and the screen makes eight; at 1366x768 the answer is five.
            if (size[0] == g_state.screenWidth && size[1] == g_state.screenHeight) continue;
            out[count++] = DisplayMode{size[0], size[1], g_state.refreshNumerator, g_state.refreshDenominator};
        }
        if (count < capacity)
            out[count++] = DisplayMode{g_state.screenWidth, g_state.screenHeight, g_state.refreshNumerator,
                                       g_state.refreshDenominator};
        return count;
    }
    bool DesktopMode(DisplayMode* out) override {
        *out = DisplayMode{g_state.screenWidth, g_state.screenHeight, g_state.refreshNumerator,
                           g_state.refreshDenominator};
        return true;
    }
    void CursorVisibility(bool visible) override { Log(visible ? "cursor shown" : "cursor hidden"); }
    void CursorShape(bool arrow) override { Log(arrow ? "cursor arrow" : "cursor none"); }
    bool CursorPos(Point* out) override {
        *out = g_state.cursor;
        return true;
    }
    void Clip(Window*, const Rect* r) override {
        // The clip is only logged: CursorPos keeps answering the scripted position, even one
        // outside the rectangle.
        if (r)
            Log("cursor clip %d,%d-%d,%d", r->left, r->top, r->right, r->bottom);
        else
            Log("cursor clip released");
    }
    std::int32_t MessageBox(Window*, const char* text, const char* caption, std::uint32_t type) override {
        std::int32_t answer = type == kMessageBoxYesNo ? kAnswerYes : kAnswerOk;
        // A scripted answer is used once and returned as given, without a check that the box has
        // such a button.
        if (g_state.answerNext < g_state.answerCount) answer = g_state.answers[g_state.answerNext++];
        Log("message box [%s] %s -> %d", caption, text, answer);
        return answer;
    }
    void StartScreenSaver() override { Log("screen saver started"); }
    void Poll() override {
        // fetch_add answers the old count, so the added 1 makes the first call pump 1, as scripts
        // number them.
        const int pump = std::atomic_ref<int>(g_state.pumps).fetch_add(1, std::memory_order_acq_rel) + 1;
        Window* first = FirstLiveWindow();
        FocusShownWindow(first);
        for (int i = 0; i < g_state.messageCount; ++i) {
            ScriptedMessage& m = g_state.messages[i];
            // Entries due on the same pump go out in the order they were scripted, not by pump
            // number. One scripted for a pump already past goes out on the next call, and the done
            // mark keeps it from being posted again.
            if (m.done || m.pump > pump) continue;
            // Marked even when no window is live, so an entry is not held back for a window made
            // later.
            m.done = true;
            PostMessage(first, m.message, m.wParam, m.lParam);
        }
        const int closeAfter = std::atomic_ref<int>(g_state.closeAfter).load(std::memory_order_acquire);
        // Compared for equality, so the close is posted on that one pump only. A count already
        // passed, say 5 set at pump 7, posts nothing.
        if (closeAfter > 0 && pump == closeAfter && first) PostMessage(first, kMsgClose, 0, 0);
    }
};

HeadlessBackend g_headless;

} // namespace

// The backend is a static object that callers do not own; IsHeadlessBackend relies on there being
// just this one.
WindowBackend* CreateHeadlessBackend() { return &g_headless; }

bool IsHeadlessBackend(const WindowBackend* backend) { return backend == &g_headless; }

bool HeadlessScriptMessage(int pump, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (g_state.messageCount >= kMaxScripted) return false;
    g_state.messages[g_state.messageCount++] = ScriptedMessage{pump, message, wParam, lParam, false};
    return true;
}

bool HeadlessScriptAnswer(std::int32_t answer) {
    if (g_state.answerCount >= kMaxScripted) return false;
    g_state.answers[g_state.answerCount++] = answer;
    return true;
}

// An input script on the frame-step thread asks for the close while the main thread pumps.
void HeadlessCloseAfterFrames(int pumps) { std::atomic_ref<int>(g_state.closeAfter).store(pumps, std::memory_order_release); }
void HeadlessSetCursorPos(std::int32_t x, std::int32_t y) { g_state.cursor = Point{x, y}; }
void HeadlessSetScreenSize(std::int32_t width, std::int32_t height) {
    g_state.screenWidth = width;
    g_state.screenHeight = height;
}
void HeadlessSetRefreshRate(std::uint32_t numerator, std::uint32_t denominator) {
    g_state.refreshNumerator = numerator;
    g_state.refreshDenominator = denominator;
}
void HeadlessSetOsVersion(std::uint32_t major, std::uint32_t minor) { g_state.os = OsVersion{major, minor}; }
void HeadlessFocusShownWindows(bool on) { g_state.focusShown = on; }
int HeadlessPumpCount() { return std::atomic_ref<int>(g_state.pumps).load(std::memory_order_acquire); }
// Points into the live buffer: later events extend the text and HeadlessClearLog empties it, so
// copy what must last.
const char* HeadlessLog() { return g_state.log; }

void HeadlessClearLog() {
    g_state.logLength = 0;
    g_state.log[0] = 0;
}

// The values repeat the initialisers of HeadlessState; change both together. The pump count and
// close request are stored plainly here, so no other thread should be using them during a reset.
void HeadlessReset() {
    ResetWindowsForTest();
    // Zeroing the count is enough: old entries are no longer reached, and HeadlessScriptMessage
    // overwrites a slot whole, its done mark included.
    g_state.messageCount = 0;
    g_state.answerCount = 0;
    g_state.answerNext = 0;
    g_state.closeAfter = 0;
    g_state.pumps = 0;
    g_state.cursor = Point{100, 100};
    g_state.screenWidth = 1920;
    g_state.screenHeight = 1080;
    g_state.refreshNumerator = 0;
    g_state.refreshDenominator = 0;
    g_state.os = OsVersion{10, 0};
    g_state.focusShown = false;
    g_state.focused = nullptr;
    SetDisplayAdapterDescription(nullptr);
    // Comes last so that anything logged during the reset is wiped too.
    HeadlessClearLog();
}

} // namespace plat
