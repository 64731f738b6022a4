#pragma once
// The one game window: its class and procedure, the one-message pump, the cursor
// rules and the message boxes that show rows of the built-in system text.
#include <cstdint>

namespace plat {
struct Window;
}

// Process-visible name other programs look for to know the game runs.
inline constexpr const char* kGameWindowClass = "VESK_WINDOW_CLASS";
constexpr std::uint32_t kGameWindowedStyle = 0x10CA0000u;  // visible, caption, system menu, minimise box
constexpr std::uint32_t kGameFullScreenStyle = 0x90080000u; // visible pop-up with system menu

// System-text rows the window uses.
constexpr int kSystemTextCaption = 15; // caption of every box and the window title
constexpr int kSystemTextQuitQuestion = 16;

// The window fields of the application object. The display layer fills the two
// hooks once a graphics device and a pad manager exist; null means they do not.
struct GameWindowState {
    plat::Window* window = nullptr;
    void* savedMenu = nullptr;
    std::uint32_t windowedStyle = 0;
    bool windowed = false;
    bool active = false;
    // The client area the game draws: the resolution's size at the top left.
    std::uint32_t clientWidth = 1920;
    std::uint32_t clientHeight = 1080;
    std::int32_t clientX = 0;
    std::int32_t clientY = 0;
    bool classRegistered = false;
    // Puts the swap chain into (true) or out of full-screen state.
    void (*setSwapChainFullScreen)(bool fullScreen) = nullptr;
    bool (*isPadMenuMode)() = nullptr;
};

GameWindowState& GameWindow();

// Registers the class when needed and creates the window (style from the windowed
// flag, title from system-text row 15), then pumps one message. False only when the
// component start-up fails; a window that cannot be made is logged and left to the
// device start-up to fail on.
bool CreateGameWindow(GameWindowState& state);
void DestroyGameWindow(GameWindowState& state);

std::intptr_t GameWindowProc(plat::Window* window, std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam);

// Handles at most one message of any window; never waits.
void PumpOneMessage();

void UpdateCursorClip(GameWindowState& state);
void UpdateCursorVisibility(GameWindowState& state);
bool IsCursorInClientArea(const GameWindowState& state);

// 949 for language 4, 950 for language 6, else 65001.
std::uint32_t LanguageCodePage(std::uint32_t language);

// Shows two system-text rows (text, caption) in a box of the given type owned by the
// game window and answers the button that closed it.
std::int32_t ShowTextMessageBox(int textRow, int captionRow, std::uint32_t type);
