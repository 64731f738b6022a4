/*
 * Keeps windows, window classes, the foreground window and the cursor state in fixed tables and
 * globals, and passes their effects on to one backend. The backend, SDL or headless, is chosen at
 * the first call that needs it and then kept. Most window calls first check the pointer with
 * IsWindow, then change the record here, then tell the backend, which reads the changed record. A
 * class must be registered before a window of it is created, and cannot be unregistered while such
 * a window stands.
 */
#include "platform/Window.h"

#include "platform/Message.h"
#include "platform/SingleInstance.h"
#include "platform/WindowBackend.h"
#include "platform/WindowHeadless.h"
#include "platform/TextCodePage.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace plat {

namespace {

// Whether a window stands is asked from other threads too (the frame-step thread's
// mouse read asks for the client area while the main thread may be destroying it).
void SetWindowLive(Window& window, bool live) { std::atomic_ref<bool>(window.live).store(live, std::memory_order_release); }


// The windows count goes up in CreateWindow and down in DestroyWindow; UnregisterWindowClass
// refuses while it is above zero, because live windows look up their procedure by class index.
struct WindowClass {
    bool live;
    char name[64];
    WindowProc procedure;
    int windows;
};

// Windows belong to the main thread, as the game uses them; only the message queue
// is shared with other threads.
WindowClass g_classes[kMaxWindowClasses];
// Window pointers handed out point into this table, so they stay readable after the window is
// destroyed. A slot is reused once it is no longer live, and an old pointer then names the new
// window.
Window g_windows[kMaxWindows];
Window* g_foreground = nullptr;
// The cursor is visible while this is zero or more.
std::int32_t g_cursorCount = 0;
bool g_clipped = false;
Rect g_clip{};

// Null until ActiveWindowBackend makes the choice; use that function where a backend is needed.
WindowBackend* g_backend = nullptr;

// Told by the graphics backend, possibly from its own thread.
std::mutex g_adapterMutex;
// Empty means no description was told, and the backend's own text stands.
char g_adapterDescription[kMaxDisplayDeviceText];
bool g_forceHeadless = false;

// Answers -1 for a null name as well as an unknown one, so callers can pass their argument on
// unchecked.
int FindClass(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < kMaxWindowClasses; ++i)
        if (g_classes[i].live && std::strcmp(g_classes[i].name, name) == 0) return i;
    return -1;
}

// Looks at the environment without connecting; a variable that is set but empty counts as absent.
bool DisplayReachable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// A run with no display must still end by itself: the headless backend closes the
// window after a number of pumped frames unless OVT_HEADLESS_FRAMES says otherwise
// (0 keeps it open). The default lets a run pass the opening and reach the title.
constexpr int kAutoCloseDefault = 900;
int AutoCloseFrames() {
    const char* text = std::getenv("OVT_HEADLESS_FRAMES");
    if (!text || !*text) return kAutoCloseDefault;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // Trailing characters, negative numbers and values above 100000000 all fall back to the
    // default: "12x" gives 900, "12" gives 12.
    if (*end != 0 || n < 0 || n > 100000000) return kAutoCloseDefault;
    return static_cast<int>(n);
}

// The backends take UTF-8; text that cannot be converted shows as empty.
void Utf16ToText(const char16_t* text, char* out, std::uint32_t capacity) {
    if (!text || Utf16ToMultiByte(kCodePageUtf8, text, out, capacity) < 0) out[0] = 0;
}

} // namespace

WindowBackend* ActiveWindowBackend() {
    if (g_backend) return g_backend;
    const char* forced = std::getenv("OVT_HEADLESS");
    // Any non-empty value other than "0" asks for headless.
    const bool wantHeadless = g_forceHeadless || (forced && *forced && std::strcmp(forced, "0") != 0);
    if (!wantHeadless && DisplayReachable()) g_backend = CreateSdlBackend();
    // Reached when headless is wanted, when no display is named, and also when the SDL backend
    // could not be made.
    if (!g_backend) {
        g_backend = CreateHeadlessBackend();
        // A run that called UseHeadlessWindows gets neither the frame limit nor the automatic
        // focus.
        if (!g_forceHeadless) {
            HeadlessCloseAfterFrames(AutoCloseFrames());
            HeadlessFocusShownWindows(true);
        }
    }
    return g_backend;
}

// The flag must be set before the backend is chosen, so this has to come ahead of other window
// calls; a backend already chosen stays.
void UseHeadlessWindows() {
    g_forceHeadless = true;
    ActiveWindowBackend();
}

// Makes the backend choice if it is still open, so asking this early settles it.
bool IsHeadlessWindows() {
    ActiveWindowBackend();
    return IsHeadlessBackend(g_backend);
}

void ShutdownWindowSystem() {
    // No backend is created just to be shut down.
    if (g_backend) g_backend->Shutdown();
}

Window* FirstLiveWindow() {
    // Also asked from the frame-step thread (a script's close).
    for (Window& w : g_windows)
        if (IsWindow(&w)) return &w;
    return nullptr;
}

Window* WindowFromNative(const void* native) {
    for (Window& w : g_windows)
        if (w.live && w.native == native) return &w;
    return nullptr;
}

WindowProc ProcedureOf(const Window* window) {
    if (!IsWindow(window)) return nullptr;
    // A procedure set on the window itself takes precedence over the one of its class.
    return window->procedure ? window->procedure : g_classes[window->classIndex].procedure;
}

bool RegisterWindowClass(const char* className, WindowProc procedure) {
    // The name is stored with its terminator, so 63 characters is the longest accepted.
    if (!className || !procedure || std::strlen(className) >= sizeof(g_classes[0].name)) return false;
    if (FindClass(className) >= 0) return false;
    for (WindowClass& c : g_classes) {
        if (c.live) continue;
        c = WindowClass{true, {}, procedure, 0};
        std::strcpy(c.name, className);
        return true;
    }
    return false;
}

bool IsWindowClassRegistered(const char* className) { return FindClass(className) >= 0; }

bool UnregisterWindowClass(const char* className) {
    const int index = FindClass(className);
    if (index < 0 || g_classes[index].windows > 0) return false;
    g_classes[index].live = false;
    return true;
}

Window* CreateWindow(const char* className, const char16_t* title, std::uint32_t style,
                     std::uint32_t exStyle) {
    const int classIndex = FindClass(className);
    if (classIndex < 0) return nullptr;
    Window* window = nullptr;
    for (Window& w : g_windows)
        if (!w.live) {
            window = &w;
            break;
        }
    if (!window) return nullptr;
    *window = Window{};
    window->classIndex = classIndex;
    window->style = style;
    window->exStyle = exStyle;
    Utf16ToText(title, window->title, sizeof(window->title));
    window->width = kDefaultWindowWidth;
    window->height = kDefaultWindowHeight;
    window->hidden = (style & kStyleVisible) == 0;
    window->minimized = (style & kStyleMinimized) != 0;
    // A negative descriptor means no marker, and ServiceRaiseRequest passes such a window over.
    window->markerFd = -1;
    // On failure the slot has not been marked live and the class count is unchanged, so the slot
    // is free for the next try.
    if (!ActiveWindowBackend()->Create(*window)) return nullptr;
    // Marked live after the fields are filled: the release store pairs with the acquire load in
    // IsWindow, so a thread that sees the window live also sees its size and position.
    SetWindowLive(*window, true);
    ++g_classes[classIndex].windows;
    window->markerFd = PublishWindowClassMarker(className);
    if (!window->hidden && !window->minimized) g_foreground = window;
    return window;
}

bool DestroyWindow(Window* window) {
    if (!IsWindow(window)) return false;
    // The procedure sees its window whole while it handles the destroy message.
    SendMessage(window, kMsgDestroy, 0, 0);
    // In that case the inner call has done the whole teardown, and going on would lower the class
    // count twice.
    if (!IsWindow(window)) return true; // destroyed again from inside the procedure
    if (g_clipped) ClipCursor(nullptr);
    ActiveWindowBackend()->Destroy(*window);
    WithdrawWindowClassMarker(window->markerFd);
    --g_classes[window->classIndex].windows;
    if (g_foreground == window) g_foreground = nullptr;
    // From here the slot can be taken by CreateWindow, so the backend window and the marker have
    // to be released before this.
    SetWindowLive(*window, false);
    window->native = nullptr;
    return true;
}

bool IsWindow(const Window* window) {
    // The range check comes first, so a pointer from outside the table is refused without being
    // read. Null gives false as well.
    return window && window >= g_windows && window < g_windows + kMaxWindows &&
           std::atomic_ref<bool>(const_cast<Window*>(window)->live).load(std::memory_order_acquire);
}

std::uint32_t GetWindowStyle(const Window* window) {
    if (!IsWindow(window)) return 0;
    // The two state bits are rebuilt from the flags, since ShowWindow changes the flags and leaves
    // the stored style as it was.
    std::uint32_t style = window->style & ~(kStyleVisible | kStyleMinimized);
    if (!window->hidden) style |= kStyleVisible;
    if (window->minimized) style |= kStyleMinimized;
    return style;
}

void ShowWindow(Window* window, ShowCommand command) {
    if (!IsWindow(window)) return;
    switch (command) {
    case ShowCommand::Restore:
        window->minimized = false;
        window->hidden = false;
        break;
    case ShowCommand::Minimize:
        window->minimized = true;
        // A minimized window still counts as visible, so GetWindowStyle reports both bits for it.
        window->hidden = false;
        if (g_foreground == window) g_foreground = nullptr;
        break;
    // Show leaves the minimized flag alone; Restore clears both.
    case ShowCommand::Show: window->hidden = false; break;
    case ShowCommand::Hide:
        window->hidden = true;
        if (g_foreground == window) g_foreground = nullptr;
        break;
    }
    ActiveWindowBackend()->Show(*window, command);
}

bool IsMinimized(const Window* window) { return IsWindow(window) && window->minimized; }

void SetForegroundWindow(Window* window) {
    if (!IsWindow(window)) return;
    g_foreground = window;
    ActiveWindowBackend()->Raise(*window);
}

// The stored pointer is checked again, so a window that no longer stands is answered as null.
Window* GetForegroundWindow() { return IsWindow(g_foreground) ? g_foreground : nullptr; }

void SetWindowTopmost(Window* window, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height) {
    if (!IsWindow(window)) return;
    // The position is that of the client area, taken as given; MoveWindow, by contrast, takes
    // outer coordinates and adds the frame.
    window->position = Point{x, y};
    window->width = width;
    window->height = height;
    window->hidden = false;
    ActiveWindowBackend()->Place(*window);
}

bool GetX11WindowForDrawing(Window* window, char* displayName, std::size_t capacity, std::uint64_t* x11Window) {
    if (!IsWindow(window) || !displayName || capacity == 0 || !x11Window) return false;
    if (!ActiveWindowBackend()->X11Window(*window, displayName, capacity, x11Window)) return false;
    // Set once the backend has handed over an X11 window; a failed request leaves the flag
    // unchanged.
    window->drawnByDevice = true;
    return true;
}

bool GetClientRect(const Window* window, Rect* out) {
    if (!IsWindow(window) || !out) return false;
    *out = Rect{0, 0, window->width, window->height};
    return true;
}

bool ClientToScreen(const Window* window, Point* point) {
    if (!IsWindow(window) || !point) return false;
    point->x += window->position.x;
    point->y += window->position.y;
    return true;
}

bool ScreenToClient(const Window* window, Point* point) {
    if (!IsWindow(window) || !point) return false;
    point->x -= window->position.x;
    point->y -= window->position.y;
    return true;
}

int GetDisplayModes(DisplayMode* out, int capacity) {
    if (!out || capacity <= 0) return 0;
    return ActiveWindowBackend()->DisplayModes(out, capacity);
}

bool GetDesktopDisplayMode(DisplayMode* out) { return out && ActiveWindowBackend()->DesktopMode(out); }

// Adds the frame around the client area. A 640x480 client at (100, 80) with a frame of 4 left, 24
// top, 4 right and 4 bottom gives (96, 56) to (744, 564).
bool GetWindowRect(const Window* window, Rect* out) {
    if (!IsWindow(window) || !out) return false;
    *out = Rect{window->position.x - window->frame.left, window->position.y - window->frame.top,
                window->position.x + window->width + window->frame.right,
                window->position.y + window->height + window->frame.bottom};
    return true;
}

bool SetWindowStyle(Window* window, std::uint32_t style) {
    if (!IsWindow(window)) return false;
    // The visible and minimized bits in the argument are ignored; those states change through
    // ShowWindow and the placing calls.
    window->style = (style & ~(kStyleVisible | kStyleMinimized)) | (window->style & (kStyleVisible | kStyleMinimized));
    ActiveWindowBackend()->Restyle(*window);
    return true;
}

bool MoveWindow(Window* window, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                std::uint32_t flags) {
    if (!IsWindow(window)) return false;
    // The arguments describe the outer rectangle, the reverse of GetWindowRect. With a frame of 4,
    // 24, 4 and 4, moving to (96, 56) at 648x508 stores position (100, 80) and size 640x480.
    if (!(flags & kMoveNoMove)) window->position = Point{x + window->frame.left, y + window->frame.top};
    if (!(flags & kMoveNoSize)) {
        const std::int32_t clientWidth = width - window->frame.left - window->frame.right;
        const std::int32_t clientHeight = height - window->frame.top - window->frame.bottom;
        // An outer size smaller than the frame gives a client size of zero, not a negative one.
        window->width = clientWidth > 0 ? clientWidth : 0;
        window->height = clientHeight > 0 ? clientHeight : 0;
    }
    const bool show = (flags & kMoveShowWindow) != 0;
    if (show) window->hidden = false;
    ActiveWindowBackend()->Move(*window, show);
    return true;
}

OsVersion GetOsVersion() { return ActiveWindowBackend()->Os(); }

bool EnumDisplayDevice(int index, DisplayDevice* out) {
    if (!out || index < 0) return false;
    *out = DisplayDevice{};
    if (!ActiveWindowBackend()->DisplayDevice(index, out)) return false;
    // Both texts are terminated here, whatever the backend wrote into them.
    out->name[kMaxDisplayDeviceText - 1] = 0;
    out->description[kMaxDisplayDeviceText - 1] = 0;
    // The told description replaces the text of the first device alone, and the lock keeps it from
    // changing during the copy.
    if (index == 0) {
        std::lock_guard<std::mutex> lock(g_adapterMutex);
        if (g_adapterDescription[0]) std::memcpy(out->description, g_adapterDescription, kMaxDisplayDeviceText);
    }
    return true;
}

void SetDisplayAdapterDescription(const char* description) {
    std::lock_guard<std::mutex> lock(g_adapterMutex);
    g_adapterDescription[0] = 0;
    if (!description) return;
    // strncpy fills the rest with zeros, so no tail of a longer earlier description remains in the
    // buffer that EnumDisplayDevice copies whole.
    std::strncpy(g_adapterDescription, description, kMaxDisplayDeviceText - 1);
    g_adapterDescription[kMaxDisplayDeviceText - 1] = 0;
}

void GetScreenSize(std::int32_t* width, std::int32_t* height) {
    std::int32_t w = 0, h = 0;
    ActiveWindowBackend()->ScreenSize(&w, &h);
    if (width) *width = w;
    if (height) *height = h;
}

// The backend hears of it when the count crosses between -1 and 0. From 0, two hides give -1 and
// -2 and the first one hides the cursor; two shows are then needed before it appears again.
std::int32_t ShowCursor(bool show) {
    const bool wasVisible = g_cursorCount >= 0;
    g_cursorCount += show ? 1 : -1;
    const bool visible = g_cursorCount >= 0;
    if (visible != wasVisible) ActiveWindowBackend()->CursorVisibility(visible);
    return g_cursorCount;
}

bool GetCursorPos(Point* out) { return out && ActiveWindowBackend()->CursorPos(out); }

void ClipCursor(const Rect* screenRect) {
    if (!screenRect) {
        if (!g_clipped) return;
        g_clipped = false;
        ActiveWindowBackend()->Clip(nullptr, nullptr);
        return;
    }
    // Repeating the current rectangle costs no backend call, so callers may set it as often as
    // they like.
    if (g_clipped && std::memcmp(&g_clip, screenRect, sizeof(Rect)) == 0) return;
    g_clipped = true;
    g_clip = *screenRect;
    ActiveWindowBackend()->Clip(FirstLiveWindow(), &g_clip);
}

bool GetCursorClip(Rect* out) {
    // A null out is allowed and just asks whether the cursor is confined.
    if (!g_clipped) return false;
    if (out) *out = g_clip;
    return true;
}

void SetCursorVisibleShape(bool arrow) { ActiveWindowBackend()->CursorShape(arrow); }

namespace {
// Zero stands for no scripted answer, so zero itself cannot be scripted.
std::atomic<std::int32_t> g_scriptedAnswer{0};
} // namespace

void AnswerNextMessageBox(std::int32_t answer) { g_scriptedAnswer.store(answer); }

std::int32_t ShowMessageBox(Window* owner, const char16_t* text, const char16_t* caption,
                            std::uint32_t type) {
    // The exchange takes the answer and clears it in one step, so it serves a single box and the
    // next one goes to the backend.
    if (const std::int32_t answer = g_scriptedAnswer.exchange(0)) return answer;
    char text8[4096];
    char caption8[1024];
    Utf16ToText(text, text8, sizeof(text8));
    Utf16ToText(caption, caption8, sizeof(caption8));
    return ActiveWindowBackend()->MessageBox(IsWindow(owner) ? owner : nullptr, text8, caption8, type);
}

void ServiceRaiseRequest() {
    for (Window& w : g_windows) {
        if (!w.live || w.markerFd < 0) continue;
        // Restored before being raised, since SetForegroundWindow does not clear the minimized
        // flag.
        if (w.minimized) ShowWindow(&w, ShowCommand::Restore);
        SetForegroundWindow(&w);
    }
}

// Windows go without a destroy message, so no window procedure runs. The chosen backend stays in
// place.
void ResetWindowsForTest() {
    for (Window& w : g_windows)
        if (w.live) {
            ActiveWindowBackend()->Destroy(w);
            WithdrawWindowClassMarker(w.markerFd);
            SetWindowLive(w, false);
        }
    // The window counts can be left as they are, because RegisterWindowClass starts a reused entry
    // at zero.
    for (WindowClass& c : g_classes) c.live = false;
    g_foreground = nullptr;
    g_cursorCount = 0;
    g_clipped = false;
    ClearMessageQueue();
}

std::int32_t CursorDisplayCount() { return g_cursorCount; }

} // namespace plat
