#pragma once
// What a draw pass of the main thread does to the screen: begin and end a scene on
// the graphics device and run the system tick. Tests put recording functions in
// their place to see the passes without a device or a window.
#include <cstdint>

struct FrameRenderHooks {
    void (*systemTick)();
    // False when no scene began (no graphics device).
    bool (*beginScene)(std::uint32_t clearFlags, std::uint32_t color, float depth, std::uint32_t stencil);
    void (*endScene)();
};

// Null restores the real functions.
void SetFrameRenderHooks(const FrameRenderHooks* hooks);

void RunFrameSystemTick();
bool BeginFrameScene(std::uint32_t clearFlags, std::uint32_t color, float depth, std::uint32_t stencil);
void EndFrameScene();
