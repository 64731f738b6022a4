#pragma once
// Windows of the platform layer: a registry of window classes (name -> procedure),
// windows with a style word and a show state, the cursor (display counter, clip,
// position), modal message boxes and the screen size.
//
// Two backends carry them: SDL2 (a real desktop window) and headless (no display;
// scripted input and a log of what would have been shown, see WindowHeadless.h).
// The backend is chosen on first use: headless when no display is reachable or the
// headless backend was asked for, else SDL2.
#include <cstddef>
#include <cstdint>

namespace plat {

struct Window;

using WindowProc = std::intptr_t (*)(Window* window, std::uint32_t message, std::uintptr_t wParam,
                                     std::intptr_t lParam);

struct Rect {
    std::int32_t left, top, right, bottom;
};
struct Point {
    std::int32_t x, y;
};

// Style bits the backends understand; the rest of a style word is kept as given.
constexpr std::uint32_t kStylePopup = 0x80000000u;
constexpr std::uint32_t kStyleVisible = 0x10000000u;
constexpr std::uint32_t kStyleMinimized = 0x20000000u;
constexpr std::uint32_t kStyleCaption = 0x00C00000u;
constexpr std::uint32_t kStyleSysMenu = 0x00080000u;
constexpr std::uint32_t kStyleMinimizeBox = 0x00020000u;
constexpr std::uint32_t kExStyleClientEdge = 0x00000200u;

// Size of a window whose size the caller leaves to the system.
constexpr std::int32_t kDefaultWindowWidth = 1280;
constexpr std::int32_t kDefaultWindowHeight = 720;

// Ends the backend's hold on the display once the program's windows are gone (SDL2
// is shut down, so what it holds is freed before the process ends).
void ShutdownWindowSystem();

// Class names are compared exactly. A class is registered once per name; a second
// registration fails, as does unregistering a class that still has windows.
bool RegisterWindowClass(const char* className, WindowProc procedure);
bool IsWindowClassRegistered(const char* className);
bool UnregisterWindowClass(const char* className);

// The title is UTF-16. Answers null when the class is unknown or the backend cannot
// make the window. While a window of a class exists, other processes see it
// (SingleInstance.h: WindowOfClassExists).
Window* CreateWindow(const char* className, const char16_t* title, std::uint32_t style,
                     std::uint32_t exStyle);
// Sends the destroy message to the window's procedure at once (the procedure may
// re-enter the platform), then frees the window. False for an unknown window.
bool DestroyWindow(Window* window);
bool IsWindow(const Window* window);
std::uint32_t GetWindowStyle(const Window* window);

enum class ShowCommand { Restore, Minimize, Show, Hide };
void ShowWindow(Window* window, ShowCommand command);
bool IsMinimized(const Window* window);
// Brings the window to the front and gives it the input focus.
void SetForegroundWindow(Window* window);
Window* GetForegroundWindow();
// Places the window above all others at the given screen rectangle and shows it.
void SetWindowTopmost(Window* window, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height);

// Client rectangle: origin (0, 0), right and bottom are the client size.
bool GetClientRect(const Window* window, Rect* out);
bool ClientToScreen(const Window* window, Point* point);
bool ScreenToClient(const Window* window, Point* point);

void GetScreenSize(std::int32_t* width, std::int32_t* height);

// The outer rectangle on the screen: the client area and the frame its style draws
// around it (caption and borders, none for a pop-up).
bool GetWindowRect(const Window* window, Rect* out);
// Changes the style word; the frame follows it at once, the client area keeps its
// place on the screen. The visible and minimised bits are left to ShowWindow.
bool SetWindowStyle(Window* window, std::uint32_t style);
// Flags of MoveWindow, with the classic numbers callers pass around.
constexpr std::uint32_t kMoveNoSize = 0x0001u;
constexpr std::uint32_t kMoveNoMove = 0x0002u;
constexpr std::uint32_t kMoveShowWindow = 0x0040u;
// Places the outer rectangle at (x, y) with the given outer size, in the normal
// (not topmost) band. Sizes below the frame leave an empty client area.
bool MoveWindow(Window* window, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                std::uint32_t flags);

// The operating system's version as the game reads it: this layer answers 10.0.
struct OsVersion {
    std::uint32_t major, minor;
};
OsVersion GetOsVersion();

// Display adapters, in the order the system lists them: a device name and the
// adapter's description (for a graphics device, its renderer string).
constexpr std::size_t kMaxDisplayDeviceText = 128;
struct DisplayDevice {
    char name[kMaxDisplayDeviceText];
    char description[kMaxDisplayDeviceText];
};
// False past the last adapter.
bool EnumDisplayDevice(int index, DisplayDevice* out);
// The graphics backend tells the layer its renderer once it knows it; the first
// adapter then carries it as its description. Null or empty forgets it.
void SetDisplayAdapterDescription(const char* description);

// Where a graphics backend draws a window's pixels itself: the X11 display name (as
// for XOpenDisplay, at most `capacity` bytes with the terminator) and the X11 window
// id. False for headless windows and other window systems. Once asked, the window
// layer stops painting the window's background: the caller's frames own it.
bool GetX11WindowForDrawing(Window* window, char* displayName, std::size_t capacity, std::uint64_t* x11Window);

// Modes the primary display can be set to. A refresh rate of 0/0 means the display
// does not say (virtual displays).
struct DisplayMode {
    std::int32_t width, height;
    std::uint32_t refreshNumerator, refreshDenominator;
};
constexpr int kMaxDisplayModes = 64;
// Fills up to `capacity` modes, smallest first; answers how many were written.
int GetDisplayModes(DisplayMode* out, int capacity);
// The mode the desktop runs in now; false when there is no display.
bool GetDesktopDisplayMode(DisplayMode* out);

// The cursor is shown while its display counter is zero or more. Each call moves the
// counter by one and answers the new count.
std::int32_t ShowCursor(bool show);
std::int32_t CursorDisplayCount();
bool GetCursorPos(Point* out);
// Confines the cursor to a screen rectangle; null releases it.
void ClipCursor(const Rect* screenRect);
bool GetCursorClip(Rect* out); // false when the cursor is free
// The cursor shape shown over the window: the arrow, or none.
void SetCursorVisibleShape(bool arrow);

// Message box types and answers, with the classic numbers callers pass around.
constexpr std::uint32_t kMessageBoxOk = 0;
constexpr std::uint32_t kMessageBoxYesNo = 4;
constexpr std::int32_t kAnswerOk = 1;
constexpr std::int32_t kAnswerYes = 6;
constexpr std::int32_t kAnswerNo = 7;

// Modal; answers the button that closed it, 0 when no box could be shown.
std::int32_t ShowMessageBox(Window* owner, const char16_t* text, const char16_t* caption,
                            std::uint32_t type);
// A scripted run's player: the next box is not shown but answered `answer` at once
// (any thread may arm it; 0 disarms).
void AnswerNextMessageBox(std::int32_t answer);

} // namespace plat
