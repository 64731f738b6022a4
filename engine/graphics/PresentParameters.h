#pragma once
// What the game hands the device at every reset: the back buffer's shape and the
// present's sync, and the window and frame settings the device objects are made with.
#include "engine/graphics/ContextParams.h"

#include <cstdint>

namespace plat {
struct Window;
class DisplayOutput;
struct CompositionTiming;
struct DisplayModeDesc;
}

namespace fzgl {

struct S_PRESENT_PARAMETERS {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t bufferCount;      // below 1 counts as 1
    std::uint32_t backBufferFormat; // always treated as 1
    std::uint32_t depthFormat;
    std::uint32_t syncInterval;
    std::uint32_t retryValue;       // kept and given back, never used
    std::uint32_t multisampleLevel; // 0-2: 1, 2 or 4 samples
    std::uint32_t width2;           // ignored: the first width holds
    std::uint32_t height2;
    std::uint32_t depthIsTexture;
    std::uint32_t srgb;
};

constexpr S_PRESENT_PARAMETERS kDefaultPresentParameters = {640, 480, 2, 0, 5, 1, 9, 0, 640, 480, 0, 1};

struct S_CONTEXT_SETTINGS {
    plat::Window* window;
    std::uint32_t frameSlots;
    S_CONTEXT_DEVICE_PARAM deviceParam;
    std::uint8_t windowed;
    std::uint8_t flag;
    plat::DisplayOutput* output; // full-screen output; the device holds a reference
};

constexpr S_CONTEXT_SETTINGS kDefaultContextSettings = {nullptr, 4, kDefaultContextDeviceParam, 1, 0, nullptr};

// The swap chain's refresh: the compositor's when it reports a usable one, else the
// display's closest mode, else 60/1. A zero part or a rate under 1 Hz is never taken:
// a virtual display reports 0 Hz and the frame pacing divides by the rate.
struct S_REFRESH_RATE {
    std::uint32_t numerator;
    std::uint32_t denominator;
};
S_REFRESH_RATE ChooseRefreshRate(const plat::CompositionTiming* composition, const plat::DisplayModeDesc* closest);

// Sample counts of the multisample levels 0-2.
constexpr std::uint32_t kMultisampleCounts[3] = {1, 2, 4};

} // namespace fzgl
