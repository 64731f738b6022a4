#pragma once
// The X11 side of an SDL window, kept apart: the X11 headers define macros that
// clash with ordinary names, so only WindowSdlX11.cpp includes them.
#include <cstddef>
#include <cstdint>

struct SDL_Window;

namespace plat {

// The display name and the X11 window id of an SDL window on X11; false otherwise.
bool SdlX11Window(SDL_Window* window, char* displayName, std::size_t capacity, std::uint64_t* id);

} // namespace plat
