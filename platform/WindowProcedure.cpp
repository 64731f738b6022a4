/*
 * Lets a watcher put its own procedure on a window, keep the one it replaced and pass messages on
 * to it through CallWindowProcedure.
 */
#include "platform/WindowProcedure.h"

#include "platform/Message.h"
#include "platform/WindowBackend.h"

namespace plat {

WindowProc GetWindowProcedure(const Window* window) { return ProcedureOf(window); }

WindowProc SetWindowProcedure(Window* window, WindowProc procedure) {
    // Read before the store below, since afterwards ProcedureOf would no longer give the replaced
    // one.
    WindowProc previous = ProcedureOf(window);
    if (!previous) return nullptr;
    window->procedure = procedure;
    return previous;
}

std::intptr_t CallWindowProcedure(WindowProc procedure, Window* window, std::uint32_t message,
                                  std::uintptr_t wParam, std::intptr_t lParam) {
    if (!procedure) return DefaultWindowProc(window, message, wParam, lParam);
    return procedure(window, message, wParam, lParam);
}

} // namespace plat
