#pragma once
// Display modes: the resolution the screen can hold, the device reset to a new size
// or window mode, and the switch between windowed and full screen.
#include <cstdint>

inline constexpr std::uint32_t kResolutionCount = 7;

// The largest i such that the screen holds every resolution 0..i; 0 when none fits.
std::uint32_t FindHighestResolution(std::uint32_t screenWidth, std::uint32_t screenHeight);
// `index` when the screen holds it, else the first of 6, 5, ... 0 that fits (0 when none).
std::uint32_t FitResolution(std::uint32_t index, std::uint32_t screenWidth, std::uint32_t screenHeight);

// Whether the primary display lists a mode of exactly this size.
bool IsDisplayModeAvailable(std::uint32_t width, std::uint32_t height);

// Windowed only, nonzero sizes: gives the window a client area of this size, centred
// on the screen (unless `moveFlags` holds kMoveNoMove), with the windowed style.
void ResizeWindowClient(std::uint32_t width, std::uint32_t height, std::uint32_t moveFlags);
// Style and client size of the current window mode. Windowed, a resolution the screen
// cannot hold is lowered to the largest listed mode below it.
void ApplyWindowStyle();

// Lowers the setting Resolution to what the primary screen holds.
void FitResolutionSetting();
// Resets the device to the current resolution and window mode and rebuilds the
// screen-size resources. A refused reset is tried once more with the previous size
// and mode; when that fails too, the game quits as a failed start-up does.
bool ResetDisplay();
// Display resets that succeeded since start-up.
std::uint32_t DisplayResetCount();
bool ToggleFullScreen();
bool ApplyDisplayMode();
// The 2D screen size follows every reset: the UI installs what recomputes it (null:
// nothing), run as the reset's "UpdateProjection2D" step.
void SetProjection2DHook(void (*hook)());
// The 3D views' step of a display reset (the view manager installs it while it exists).
void SetViewProjectionHook(void (*hook)());
// The deferred renderer's first and late steps of a display reset (installed while a
// renderer exists): its screen-sized targets go, then are made again at the new size.
void SetDeferredRendererDisplayHooks(void (*release)(), void (*recreate)());
// The effect system's steps: its pass shaders' scene input let go before the device is
// rebuilt, its render registration and offscreen targets made again after.
void SetEffectDisplayHooks(void (*refresh)(), void (*rebuild)());
// The post-effect manager's two steps: its resources released before the work textures
// are made again, and rebuilt with its scene inputs bound after the screen target set.
void SetPostEffectDisplayHooks(void (*release)(), void (*rebuild)());
// The screen target set's step: its targets made again at the new size and its filter
// reloaded (installed while the program's set is set up).
void SetScreenTargetSetDisplayHook(void (*rebuild)());
