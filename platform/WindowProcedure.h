#pragma once
// Replacing a window's procedure and handing messages on to the one it replaced, for
// code that watches a window it does not own.
#include "platform/Window.h"

#include <cstdint>

namespace plat {

// Sent when the program as a whole gains (wParam 1) or loses (wParam 0) the focus.
constexpr std::uint32_t kMsgActivateApp = 28;

// The procedure the window's messages go to now (its class's unless replaced), or null
// for an unknown window.
WindowProc GetWindowProcedure(const Window* window);
// Sends the window's messages to `procedure` from now on (null: its class's again) and
// answers the one it replaced; null, with nothing changed, for an unknown window.
WindowProc SetWindowProcedure(Window* window, WindowProc procedure);
// Hands a message to `procedure`, or to the default handling when it is null.
std::intptr_t CallWindowProcedure(WindowProc procedure, Window* window, std::uint32_t message,
                                  std::uintptr_t wParam, std::intptr_t lParam);

} // namespace plat
