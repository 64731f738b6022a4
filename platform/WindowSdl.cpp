// The SDL2 window backend: a real desktop window. Window events become the posted
// messages the game's procedure handles; keys, mouse and game controllers go to the
// input layer instead, since the game reads them through its input devices and
// handles only one message per frame.
#include "platform/Input.h"
#include "platform/InputBackend.h"
#include "platform/Message.h"
#include "platform/WindowBackend.h"
#include "platform/WindowProcedure.h"
#include "platform/WindowSdlX11.h"

#if OVT_HAVE_SDL2
#include <SDL.h>

namespace plat {

namespace {

SDL_Window* Native(const Window& window) { return static_cast<SDL_Window*>(window.native); }

// The class background is black; nothing else draws into the window until the
// graphics device exists.
void PaintBackground(const Window& window) {
    if (window.drawnByDevice) return;
    SDL_Surface* surface = SDL_GetWindowSurface(Native(window));
    if (!surface) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(Native(window));
}

// Window managers that do not say how wide their decorations are leave the frame 0.
void ReadFrame(Window& window) {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(Native(window), &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    window.frame = Rect{left, top, right, bottom};
}

void ReadPlacement(Window& window) {
    SDL_GetWindowPosition(Native(window), &window.position.x, &window.position.y);
    SDL_GetWindowSize(Native(window), &window.width, &window.height);
}

class SdlBackend final : public WindowBackend {
public:
    bool Create(Window& window) override {
        Uint32 flags = 0;
        flags |= window.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
        if (window.minimized) flags |= SDL_WINDOW_MINIMIZED;
        if ((window.style & kStylePopup) && (window.style & kStyleCaption) != kStyleCaption)
            flags |= SDL_WINDOW_BORDERLESS;
        SDL_Window* native = SDL_CreateWindow(window.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                              window.width, window.height, flags);
        if (!native) return false;
        window.native = native;
        ReadFrame(window);
        ReadPlacement(window);
        PaintBackground(window);
        return true;
    }
    void Destroy(Window& window) override {
        if (!window.native) return;
        // A window the graphics backend draws into is only hidden until the window
        // system shuts down, after the graphics device: its GL thread may still be
        // presenting into it, and a drawable gone under the driver ends the process
        // from the GL thread. The player sees it close at once all the same.
        if (window.drawnByDevice && m_retiredCount < kMaxRetired) {
            SDL_HideWindow(Native(window));
            m_retired[m_retiredCount++] = Native(window);
            return;
        }
        SDL_DestroyWindow(Native(window));
    }
    void Show(Window& window, ShowCommand command) override {
        switch (command) {
        case ShowCommand::Restore: SDL_RestoreWindow(Native(window)); break;
        case ShowCommand::Minimize: SDL_MinimizeWindow(Native(window)); break;
        case ShowCommand::Show: SDL_ShowWindow(Native(window)); break;
        case ShowCommand::Hide: SDL_HideWindow(Native(window)); break;
        }
    }
    void Raise(Window& window) override { SDL_RaiseWindow(Native(window)); }
    bool X11Window(Window& window, char* displayName, std::size_t capacity, std::uint64_t* id) override {
        return SdlX11Window(Native(window), displayName, capacity, id);
    }
    void Place(Window& window) override {
        SDL_SetWindowAlwaysOnTop(Native(window), SDL_TRUE);
        SDL_SetWindowPosition(Native(window), window.position.x, window.position.y);
        SDL_SetWindowSize(Native(window), window.width, window.height);
        SDL_ShowWindow(Native(window));
        PaintBackground(window);
    }
    void Restyle(Window& window) override {
        const bool bordered = (window.style & kStyleCaption) == kStyleCaption;
        SDL_SetWindowBordered(Native(window), bordered ? SDL_TRUE : SDL_FALSE);
        ReadFrame(window);
    }
    void Move(Window& window, bool show) override {
        SDL_SetWindowAlwaysOnTop(Native(window), SDL_FALSE);
        SDL_SetWindowPosition(Native(window), window.position.x, window.position.y);
        SDL_SetWindowSize(Native(window), window.width, window.height);
        if (show) SDL_ShowWindow(Native(window));
        PaintBackground(window);
    }
    // One adapter per display; the description is the video driver until the
    // graphics backend tells its renderer.
    bool DisplayDevice(int index, plat::DisplayDevice* out) override {
        if (index >= SDL_GetNumVideoDisplays()) return false;
        const char* name = SDL_GetDisplayName(index);
        const char* driver = SDL_GetCurrentVideoDriver();
        SDL_snprintf(out->name, sizeof(out->name), "%s", name ? name : "");
        SDL_snprintf(out->description, sizeof(out->description), "%s", driver ? driver : "");
        return true;
    }
    void ScreenSize(std::int32_t* width, std::int32_t* height) override {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return;
        *width = mode.w;
        *height = mode.h;
    }
    int DisplayModes(DisplayMode* out, int capacity) override {
        const int available = SDL_GetNumDisplayModes(0);
        int count = 0;
        // SDL lists the largest first; callers want the smallest first.
        for (int i = available - 1; i >= 0 && count < capacity; --i) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
            const std::uint32_t rate = mode.refresh_rate > 0 ? static_cast<std::uint32_t>(mode.refresh_rate) : 0;
            out[count++] = DisplayMode{mode.w, mode.h, rate, rate ? 1u : 0u};
        }
        return count;
    }
    bool DesktopMode(DisplayMode* out) override {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
        const std::uint32_t rate = mode.refresh_rate > 0 ? static_cast<std::uint32_t>(mode.refresh_rate) : 0;
        *out = DisplayMode{mode.w, mode.h, rate, rate ? 1u : 0u};
        return true;
    }
    void CursorVisibility(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }
    void CursorShape(bool arrow) override {
        if (arrow) {
            SDL_SetCursor(SDL_GetDefaultCursor());
            return;
        }
        if (!m_blank) {
            static const Uint8 kNoBits[1] = {0};
            m_blank = SDL_CreateCursor(kNoBits, kNoBits, 1, 1, 0, 0);
        }
        if (m_blank) SDL_SetCursor(m_blank);
    }
    bool CursorPos(Point* out) override {
        SDL_GetGlobalMouseState(&out->x, &out->y);
        return true;
    }
    void Clip(Window* window, const Rect* r) override {
        if (!window || !window->native) return;
        if (!r) {
            SDL_SetWindowMouseRect(Native(*window), nullptr);
            SDL_SetRelativeMouseMode(SDL_FALSE);
            return;
        }
        const SDL_Rect inWindow{r->left - window->position.x, r->top - window->position.y, r->right - r->left,
                                r->bottom - r->top};
        SDL_SetWindowMouseRect(Native(*window), &inWindow);
        // A clipped cursor stops at the window edge; relative motion keeps coming, so
        // the camera still turns.
        SDL_SetRelativeMouseMode(SDL_TRUE);
    }
    std::int32_t MessageBox(Window* owner, const char* text, const char* caption, std::uint32_t type) override {
        SDL_MessageBoxButtonData buttons[2];
        int count;
        if (type == kMessageBoxYesNo) {
            buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kAnswerYes, "Yes"};
            buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kAnswerNo, "No"};
            count = 2;
        } else {
            buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                          kAnswerOk, "OK"};
            count = 1;
        }
        const SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION, owner ? Native(*owner) : nullptr, caption, text,
                                      count, buttons, nullptr};
        int pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) != 0) return 0;
        // Closing the box by its frame counts as the escape button.
        if (pressed < 0) pressed = type == kMessageBoxYesNo ? kAnswerNo : kAnswerOk;
        return pressed;
    }
    void StartScreenSaver() override {
        // The desktop decides on its own; a request from the window changes nothing.
    }
    void Poll() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                // Closing the last window is a window event and signals are not SDL's;
                // a quit from elsewhere (a session's own request) is a request to close.
                if (Window* w = FirstLiveWindow()) PostMessage(w, kMsgClose, 0, 0);
                continue;
            }
            if (DispatchSdlInputEvent(event)) continue;
            if (event.type != SDL_WINDOWEVENT) continue;
            Window* w = WindowFromNative(SDL_GetWindowFromID(event.window.windowID));
            if (!w) continue;
            switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE: PostMessage(w, kMsgClose, 0, 0); break;
            case SDL_WINDOWEVENT_MINIMIZED:
                w->minimized = true;
                PostMessage(w, kMsgSize, kSizeMinimized, 0);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                w->minimized = false;
                PostMessage(w, kMsgSize, kSizeRestored, 0);
                break;
            case SDL_WINDOWEVENT_MAXIMIZED: PostMessage(w, kMsgSize, kSizeMaximized, 0); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                InputFocus(true);
                PostMessage(w, kMsgActivate, kActivateActive, 0);
                PostMessage(w, kMsgActivateApp, 1, 0);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                InputFocus(false);
                PostMessage(w, kMsgActivate, kActivateInactive, 0);
                PostMessage(w, kMsgActivateApp, 0, 0);
                PostMessage(w, kMsgKillFocus, 0, 0);
                break;
            case SDL_WINDOWEVENT_MOVED:
            case SDL_WINDOWEVENT_SIZE_CHANGED: ReadPlacement(*w); break;
            case SDL_WINDOWEVENT_EXPOSED: PaintBackground(*w); break;
            default: break;
            }
        }
    }

    void Shutdown() override {
        for (int i = 0; i < m_retiredCount; ++i) SDL_DestroyWindow(m_retired[i]);
        m_retiredCount = 0;
        if (m_blank) SDL_FreeCursor(m_blank);
        m_blank = nullptr;
        SDL_Quit();
    }

private:
    static constexpr int kMaxRetired = 4;
    SDL_Cursor* m_blank = nullptr;
    SDL_Window* m_retired[kMaxRetired] = {};
    int m_retiredCount = 0;
};

} // namespace

WindowBackend* CreateSdlBackend() {
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // SIGTERM and SIGINT are the process's own (EndSignal.h): turned into a quit event
    // they would open the window's quit question instead of ending the run.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return nullptr;
    EndAtOnceWhenTheX11DisplayIsLost();
    StartSdlInput();
    static SdlBackend backend;
    return &backend;
}

} // namespace plat

#else

namespace plat {
WindowBackend* CreateSdlBackend() { return nullptr; }
} // namespace plat

#endif
