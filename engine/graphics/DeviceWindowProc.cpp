/*
 * Hooks the window's message procedure so that a full-screen device follows application switches:
 * it minimizes when the application loses focus, and restores full screen when it returns. Every
 * message is then passed on to the saved procedure.
 */
#include "engine/graphics/GraphicsDevice.h"
#include "platform/WindowProcedure.h"
#include "platform/gpu/GpuDisplay.h"

namespace fzgl {

void CDX11GraphicsDevice::SubclassWindow() {
    // Needs option bit 0. A procedure already saved means the hook is in place; hooking again
    // would save WindowProc as its own successor and loop.
    if (!(m_windowOptions & 1u) || m_savedWindowProc) return;
    plat::Window* window = m_subclassWindow ? m_subclassWindow : m_settings.window;
    plat::WindowProc current = plat::GetWindowProcedure(window);
    if (!current) return;
    // Saved before the switch, because WindowProc forwards to it from the first message on.
    m_savedWindowProc = current;
    m_subclassedWindow = window;
    plat::SetWindowProcedure(window, &CDX11GraphicsDevice::WindowProc);
}

void CDX11GraphicsDevice::RestoreWindowProc() {
    if (!m_savedWindowProc) return;
    // Uses the window that was hooked, as m_settings may name another one by now.
    plat::SetWindowProcedure(m_subclassedWindow, m_savedWindowProc);
    m_savedWindowProc = nullptr;
    m_subclassedWindow = nullptr;
}

std::intptr_t CDX11GraphicsDevice::WindowProc(plat::Window* window, std::uint32_t message, std::uintptr_t wParam,
                                              std::intptr_t lParam) {
    CDX11GraphicsDevice* device = GetInstance();
    if (!device) return plat::CallWindowProcedure(nullptr, window, message, wParam, lParam);
    if (message == plat::kMsgActivateApp && (device->m_windowOptions & 1u) && device->m_settings.windowed == 0) {
        // The low word is nonzero when the application is being activated.
        if ((wParam & 0xFFFFu) != 0) {
            plat::ShowWindow(window, plat::ShowCommand::Restore);
            if (device->m_swapChain) device->m_swapChain->SetFullscreenState(true, device->m_settings.output);
        } else {
            plat::ShowWindow(window, plat::ShowCommand::Minimize);
        }
    }
    return plat::CallWindowProcedure(device->m_savedWindowProc, window, message, wParam, lParam);
}

} // namespace fzgl
