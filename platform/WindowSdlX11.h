#pragma once
// The X11 side of an SDL window, kept apart: the X11 headers define macros that
// clash with ordinary names, so only WindowSdlX11.cpp includes them.
#include <cstddef>
#include <cstdint>

struct SDL_Window;

namespace plat {

// The display name and the X11 window id of an SDL window on X11; false otherwise.
bool SdlX11Window(SDL_Window* window, char* displayName, std::size_t capacity, std::uint64_t* id);

// A lost display connection (the X server ended, the session closed) makes Xlib end the
// process through exit() from whichever thread noticed it, while the step and drawing
// threads still run: the exit handlers would then destroy what those threads read.
// This makes that end immediate instead, without the exit handlers. Nothing when the
// window library is not on X11.
void EndAtOnceWhenTheX11DisplayIsLost();

} // namespace plat
