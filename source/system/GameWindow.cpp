/*
 * Creates and destroys the game's window, answers its messages and keeps the cursor's clipping and
 * visibility in step with them. GameWindowProc works on the one state that GameWindow returns, so
 * the state passed to CreateGameWindow should be that same object. Messages update the active
 * flag, which UpdateCursorClip then reads, and full-screen changes go through a callback in the
 * state that may be null. Closing the window leads through the quit request and the wait for a
 * running save to the quit message.
 */
#include "source/system/GameWindow.h"

#include "platform/Com.h"
#include "platform/Message.h"
#include "platform/TextCodePage.h"
#include "platform/Thread.h"
#include "platform/Window.h"
#include "source/system/GameHooks.h"
#include "source/system/LogFile.h"
#include "source/system/Settings.h"

#include <atomic>

namespace {

// Counts UTF-16 units, not bytes. Every buffer given to SystemTextToUtf16 must have this size,
// because the function passes the limit on without being told the real one.
constexpr int kMaxBoxText = 1024;

std::uint32_t CurrentLanguageCodePage() { return LanguageCodePage(GetTextLanguage()); }

// Texts the window shows are in the language's code page; conversion failure shows
// an empty text rather than bytes of the wrong encoding.
void SystemTextToUtf16(int row, char16_t* out) {
    if (plat::MultiByteToUtf16(CurrentLanguageCodePage(), GetGameSystemText(row), out, kMaxBoxText) < 0) out[0] = 0;
}

// Does nothing for a windowed game or before the swap chain callback is set, so message handlers
// can call it without checking first.
void LeaveFullScreenIfDevice(GameWindowState& state) {
    if (state.windowed || !state.setSwapChainFullScreen) return;
    plat::ShowWindow(state.window, plat::ShowCommand::Minimize);
    state.setSwapChainFullScreen(false);
}

} // namespace

// Built on first use, so a message that arrives early still finds a constructed state.
GameWindowState& GameWindow() {
    static GameWindowState state;
    return state;
}

std::uint32_t LanguageCodePage(std::uint32_t language) {
    if (language == 4) return plat::kCodePageKorean;
    if (language == 6) return plat::kCodePageTraditionalChinese;
    return plat::kCodePageUtf8;
}

bool CreateGameWindow(GameWindowState& state) {
    if (!plat::InitializeCom()) return false;
    const std::uint32_t style = state.windowed ? kGameWindowedStyle : kGameFullScreenStyle;
    state.savedMenu = nullptr;
    state.windowedStyle = kGameWindowedStyle;
    // The class may still be registered from an earlier window, so it is registered only when
    // absent. The flag below is set either way, and DestroyGameWindow relies on it to undo both
    // the class and COM.
    if (!plat::IsWindowClassRegistered(kGameWindowClass)) plat::RegisterWindowClass(kGameWindowClass, GameWindowProc);
    state.classRegistered = true;
    char16_t title[kMaxBoxText];
    SystemTextToUtf16(kSystemTextCaption, title);
    state.window = plat::CreateWindow(kGameWindowClass, title, style, plat::kExStyleClientEdge);
    if (!state.window) {
        // The log is opened here first so that GetLog has a file to write the failure to.
        OpenLogFile();
        LogPrintf(GetLog(), "Create Window Failed\n");
    }
    PumpOneMessage();
    return true;
}

// May be called again without harm, as each part is cleared once released. After the player closed
// the window the pointer is already null, and only the class and COM are left to release.
void DestroyGameWindow(GameWindowState& state) {
    if (state.window) {
        plat::DestroyWindow(state.window);
        state.window = nullptr;
    }
    if (state.classRegistered) {
        plat::UnregisterWindowClass(kGameWindowClass);
        plat::UninitializeCom();
        state.classRegistered = false;
    }
}

std::intptr_t GameWindowProc(plat::Window* window, std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam) {
    GameWindowState& state = GameWindow();
    switch (message) {
    case plat::kMsgClose:
        // A quit is already under way, so a second close request is swallowed without asking
        // again.
        if (IsGameQuitRequested()) return 0;
        if (state.windowed) {
            plat::ShowCursor(true);
            const std::int32_t answer = ShowTextMessageBox(kSystemTextQuitQuestion, kSystemTextCaption,
                                                           plat::kMessageBoxYesNo);
            plat::ShowCursor(false);
            // Any answer but yes drops the message, so the window stays open. A full-screen game
            // closes without the question.
            if (answer != plat::kAnswerYes) return 0;
        }
        plat::DestroyWindow(window);
        // The frame-step thread's mouse read looks at the window meanwhile.
        std::atomic_ref<plat::Window*>(state.window).store(nullptr, std::memory_order_release);
        break;
    case plat::kMsgDestroy:
        if (!IsGameQuitRequested()) {
            // The quit is requested before the wait, and the quit message is posted only after it,
            // so that the message loop does not end while a save is still being written.
            RequestGameQuit();
            WaitWhileSaveDataJobBusy();
        }
        plat::PostQuitMessage(0);
        plat::SleepMs(100);
        break;
    case plat::kMsgSize:
        // A restored or maximised window counts as active here only in windowed mode; full screen
        // waits for the activate message, which also brings back the swap chain's state.
        if (wParam == plat::kSizeMinimized)
            state.active = false;
        else if ((wParam == plat::kSizeRestored || wParam == plat::kSizeMaximized) && state.windowed)
            state.active = true;
        break;
    case plat::kMsgActivate: {
        if (IsGameQuitRequested()) break;
        // Only the low 16 bits tell how the window was activated; comparing the whole value would
        // fail whenever upper bits are set.
        const std::uintptr_t how = wParam & 0xFFFFu;
        if (how == plat::kActivateActive || how == plat::kActivateClick) {
            state.active = true;
            if (!state.windowed && state.setSwapChainFullScreen) {
                state.setSwapChainFullScreen(true);
                plat::ShowWindow(window, plat::ShowCommand::Restore);
                std::int32_t width = 0, height = 0;
                plat::GetScreenSize(&width, &height);
                plat::SetWindowTopmost(window, 0, 0, width, height);
            }
            // Must follow the change of state.active, because with the old value the clip would be
            // released instead of set.
            UpdateCursorClip(state);
        } else {
            state.active = false;
            LeaveFullScreenIfDevice(state);
            plat::ClipCursor(nullptr);
        }
        break;
    }
    case plat::kMsgKillFocus: plat::ClipCursor(nullptr); break;
    case plat::kMsgCancelMode:
        state.active = false;
        LeaveFullScreenIfDevice(state);
        break;
    case plat::kMsgSetCursor:
        if (!state.windowed) {
            plat::SetCursorVisibleShape(false);
            // Answering 1 ends the handling here; passing the message on would let the default
            // procedure set a cursor shape again.
            return 1;
        }
        break;
    case plat::kMsgSysCommand:
        // Exactly these two: the screen saver and monitor power-saving must not start
        // while the game runs. Their neighbours carry system bits and pass on.
        if (wParam == plat::kSysCommandScreenSave || wParam == plat::kSysCommandMonitorPower) return 1;
        break;
    default: break;
    }
    return plat::DefaultWindowProc(window, message, wParam, lParam);
}

void PumpOneMessage() {
    plat::Message message;
    if (plat::PeekOne(&message)) plat::DispatchMessage(message);
}

void UpdateCursorClip(GameWindowState& state) {
    // Frees the cursor while the game is inactive or the pad works the menus, so the mouse is not
    // trapped in the window.
    if (!state.active || (state.isPadMenuMode && state.isPadMenuMode())) {
        plat::ClipCursor(nullptr);
        return;
    }
    plat::Rect client;
    if (!plat::GetClientRect(state.window, &client)) return;
    plat::Point origin{0, 0};
    plat::ClientToScreen(state.window, &origin);
    // The client rectangle is relative to the window, but clipping takes screen coordinates. A
    // 1280 by 720 client area at (100, 50) becomes 100, 50, 1380, 770.
    const plat::Rect screen{client.left + origin.x, client.top + origin.y, client.right + origin.x,
                            client.bottom + origin.y};
    plat::ClipCursor(&screen);
}

// Moves the display count only as far as the change needs. Hiding again every frame
// would drive the count ever lower, and the one step up that shows the cursor for
// the quit question would then leave it hidden over the box.
void UpdateCursorVisibility(GameWindowState& state) {
    // Hiding stops at a count of -1 and showing at 0, the two values either side of the visible
    // limit, so a single ShowCursor call is enough to flip it.
    if (IsCursorInClientArea(state)) {
        while (plat::CursorDisplayCount() >= 0) plat::ShowCursor(false);
    } else {
        while (plat::CursorDisplayCount() < 0) plat::ShowCursor(true);
    }
}

bool IsCursorInClientArea(const GameWindowState& state) {
    // Asked from the frame-step thread while the main thread may be closing the window.
    plat::Window* window = std::atomic_ref<plat::Window*>(const_cast<GameWindowState&>(state).window).load(std::memory_order_acquire);
    plat::Point cursor;
    plat::Rect client;
    if (!plat::GetCursorPos(&cursor) || !plat::GetClientRect(window, &client)) return false;
    plat::ScreenToClient(window, &cursor);
    // Both edges count as inside.
    return cursor.x >= 0 && cursor.x <= client.right && cursor.y >= 0 && cursor.y <= client.bottom;
}

// Takes text rows rather than strings, so both texts follow the current language. The box belongs
// to the window in GameWindow(), whichever state the caller works with.
std::int32_t ShowTextMessageBox(int textRow, int captionRow, std::uint32_t type) {
    char16_t text[kMaxBoxText];
    char16_t caption[kMaxBoxText];
    SystemTextToUtf16(textRow, text);
    SystemTextToUtf16(captionRow, caption);
    return plat::ShowMessageBox(GameWindow().window, text, caption, type);
}
