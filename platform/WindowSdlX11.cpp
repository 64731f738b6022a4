#include "platform/WindowSdlX11.h"

#if OVT_HAVE_SDL2
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>

#include <dlfcn.h>
#include <unistd.h>

namespace plat {

namespace {

// Xlib's I/O error handler must not return: it would exit() anyway.
int EndOnLostDisplay(void*) {
    static const char kText[] = "OVT: the connection to the display was lost; the run ends at once\n";
    const ssize_t written = write(2, kText, sizeof kText - 1);
    (void)written;
    _exit(1);
}

} // namespace

void EndAtOnceWhenTheX11DisplayIsLost() {
#if defined(SDL_VIDEO_DRIVER_X11)
    // The window library loaded Xlib itself; the game does not link it.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"))) set(&EndOnLostDisplay);
    dlclose(xlib);
#endif
}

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
void EndAtOnceWhenTheX11DisplayIsLost() {}

} // namespace plat

#endif
