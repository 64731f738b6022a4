#pragma once
// Window messages: one process-wide queue of posted messages, read one at a time,
// and synchronously sent messages that run the window's procedure at once.
//
// Message numbers are the classic ones the game's window procedure is written
// against, so a number read in a log means the same thing everywhere.
#include <cstdint>

namespace plat {

struct Window;

constexpr std::uint32_t kMsgDestroy = 2;
constexpr std::uint32_t kMsgSize = 5;
constexpr std::uint32_t kMsgActivate = 6;
constexpr std::uint32_t kMsgKillFocus = 8;
constexpr std::uint32_t kMsgClose = 16;
constexpr std::uint32_t kMsgQuit = 18;
constexpr std::uint32_t kMsgCancelMode = 31;
constexpr std::uint32_t kMsgSetCursor = 32;
constexpr std::uint32_t kMsgSysCommand = 274;

// kMsgSize parameters.
constexpr std::uintptr_t kSizeRestored = 0;
constexpr std::uintptr_t kSizeMinimized = 1;
constexpr std::uintptr_t kSizeMaximized = 2;
// kMsgActivate parameters (low word).
constexpr std::uintptr_t kActivateInactive = 0;
constexpr std::uintptr_t kActivateActive = 1;
constexpr std::uintptr_t kActivateClick = 2;
// kMsgSysCommand parameters.
constexpr std::uintptr_t kSysCommandMinimize = 0xF020;
constexpr std::uintptr_t kSysCommandClose = 0xF060;
constexpr std::uintptr_t kSysCommandRestore = 0xF120;
constexpr std::uintptr_t kSysCommandScreenSave = 0xF140;
constexpr std::uintptr_t kSysCommandMonitorPower = 0xF170;

struct Message {
    Window* window; // null for thread messages such as kMsgQuit
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

// Queue capacity; a post into a full queue is refused.
constexpr int kMessageQueueCapacity = 256;

bool PostMessage(Window* window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
void PostQuitMessage(std::int32_t exitCode);
// Runs the window's procedure now, on the calling thread; 0 for an unknown window.
std::intptr_t SendMessage(Window* window, std::uint32_t message, std::uintptr_t wParam,
                          std::intptr_t lParam);

// Lets the backend turn pending system events into messages, then removes at most
// one message from the queue. Never waits. False when nothing was queued.
bool PeekOne(Message* out);
// Hands a message to its window's procedure; messages without a live window are
// dropped (answer 0).
std::intptr_t DispatchMessage(const Message& message);

// What a procedure falls back on: closing destroys the window; the system commands
// minimise, restore and close act on it; a screen-saver request starts the screen
// saver (headless: logged). Everything else answers 0.
std::intptr_t DefaultWindowProc(Window* window, std::uint32_t message, std::uintptr_t wParam,
                                std::intptr_t lParam);

// Drops every queued message (tests, and a backend being reset).
void ClearMessageQueue();

} // namespace plat
