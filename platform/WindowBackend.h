#pragma once
// Inside the window layer: the window record and the interface of the backend that
// carries windows to a display (SDL2) or to nowhere (headless). Only platform/
// includes this.
#include "platform/Window.h"

namespace plat {

constexpr int kMaxWindowClasses = 8;
constexpr int kMaxWindows = 8;
constexpr int kMaxWindowTitle = 256; // UTF-8 bytes with the terminator

struct Window {
    bool live;
    int classIndex;
    WindowProc procedure; // replaces the class's procedure when set
    std::uint32_t style;
    std::uint32_t exStyle;
    char title[kMaxWindowTitle];
    Point position; // screen position of the client origin
    std::int32_t width, height;
    bool minimized;
    bool hidden;
    Rect frame;        // frame widths around the client area: left, top, right, bottom
    void* native;      // backend's own window
    int markerFd;      // held while the window is visible to other processes, or -1
    bool drawnByDevice; // a graphics backend draws the window's pixels
};

class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    virtual bool Create(Window& window) = 0;
    virtual void Destroy(Window& window) = 0;
    // Called after the window record already shows the new state.
    virtual void Show(Window& window, ShowCommand command) = 0;
    virtual void Raise(Window& window) = 0;
    virtual void Place(Window& window) = 0; // position and size from the record, topmost
    // The frame the record's style draws; called after the style word changed.
    virtual void Restyle(Window& window) = 0;
    // Position and size from the record, normal band; shows the window when asked.
    virtual void Move(Window& window, bool show) = 0;
    // The adapters; the layer puts the renderer it was told into the first one's text.
    virtual bool DisplayDevice(int index, plat::DisplayDevice* out) = 0;
    virtual OsVersion Os() { return OsVersion{10, 0}; }
    virtual void ScreenSize(std::int32_t* width, std::int32_t* height) = 0;
    // Display modes, smallest first; by default the screen size alone, rate unknown.
    virtual int DisplayModes(DisplayMode* out, int capacity) {
        if (capacity < 1) return 0;
        std::int32_t w = 0, h = 0;
        ScreenSize(&w, &h);
        out[0] = DisplayMode{w, h, 0, 0};
        return 1;
    }
    virtual bool DesktopMode(DisplayMode* out) {
        std::int32_t w = 0, h = 0;
        ScreenSize(&w, &h);
        *out = DisplayMode{w, h, 0, 0};
        return w > 0 && h > 0;
    }
    // The X11 display name and window id behind the window; false where there is none.
    virtual bool X11Window(Window&, char*, std::size_t, std::uint64_t*) { return false; }
    virtual void CursorVisibility(bool visible) = 0;
    virtual void CursorShape(bool arrow) = 0;
    virtual bool CursorPos(Point* out) = 0;
    // Null releases the clip; the window is the one the clip lies in, when any.
    virtual void Clip(Window* window, const Rect* screenRect) = 0;
    virtual std::int32_t MessageBox(Window* owner, const char* text, const char* caption,
                                    std::uint32_t type) = 0;
    virtual void StartScreenSaver() = 0;
    // Turns pending system events into posted messages; called by every PeekOne.
    virtual void Poll() = 0;
    // The program is done with windows: what the backend holds of the display goes.
    virtual void Shutdown() {}
};

WindowBackend* ActiveWindowBackend();
WindowBackend* CreateHeadlessBackend();
// Null when SDL2 is not built in or cannot open the display.
WindowBackend* CreateSdlBackend();

// Window records, for the backends and the message layer.
Window* FirstLiveWindow();
Window* WindowFromNative(const void* native);
WindowProc ProcedureOf(const Window* window);
// A raise request from another process: restore and bring forward every window
// other processes can see.
void ServiceRaiseRequest();

} // namespace plat

namespace plat {
bool IsHeadlessBackend(const WindowBackend* backend);
} // namespace plat
