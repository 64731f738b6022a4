#include "platform/WindowSdlX11.h"

#if OVT_HAVE_SDL2
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>

namespace plat {

bool SdlX11Window(SDL_Window* window, char* displayName, std::size_t capacity, std::uint64_t* id) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    // The name, not the connection: the drawing side opens its own, so that it never
    // shares Xlib's state with the thread that pumps the events.
    const char* name = SDL_getenv("DISPLAY");
    if (!name || std::strlen(name) >= capacity) return false;
    std::memcpy(displayName, name, std::strlen(name) + 1);
    *id = static_cast<std::uint64_t>(info.info.x11.window);
    return true;
#else
    (void)window;
    (void)displayName;
    (void)capacity;
    (void)id;
    return false;
#endif
}

} // namespace plat

#else

namespace plat {

bool SdlX11Window(SDL_Window*, char*, std::size_t, std::uint64_t*) { return false; }

} // namespace plat

#endif
