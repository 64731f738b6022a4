#pragma once
// The two parameter records that configure a graphics context. The device fills both
// from the description the game gives at device creation.
#include <cstdint>

namespace fzgl {

struct S_CONTEXT_INIT_PARAM {
    std::uint32_t renderTargetStackCapacity;
    std::uint32_t samplerCacheLimit;
    std::uint32_t rasterizerCacheLimit;
    std::uint32_t blendCacheLimit;
    std::uint32_t depthStencilCacheLimit;
};

struct S_CONTEXT_DEVICE_PARAM {
    std::uint32_t batch2DCapacity;
    std::uint32_t timestampQueriesPerFrame;
    std::uint32_t commandBufferBytes;
    std::uint32_t kickInterval;
    std::uint32_t ringCapacity;
    std::uint32_t dispatcherPriorityIndex;
    std::uint32_t dispatcherStackBytes;
    std::uint32_t displayListsPerFrame;
    std::uint32_t submissionEntriesPerFrame;
    std::uint8_t deferredMarkers;
    std::uint8_t noAnnotation;
};

constexpr S_CONTEXT_INIT_PARAM kDefaultContextInitParam = {32, 100, 100, 100, 100};
constexpr S_CONTEXT_DEVICE_PARAM kDefaultContextDeviceParam = {
    1024, 16, 0x400000, 32, 128, 3, 0x10000, 8, 1024, 0, 0};

// What the handles and the semaphore can hold; CreateDeviceObjects refuses more.
constexpr std::uint32_t kMaxFrameSlots = 256;
constexpr std::uint32_t kMaxDisplayListsPerFrame = 256;
constexpr std::uint32_t kMaxSubmissionEntries = 32768;
constexpr std::uint32_t kMaxRingCapacity = 1023; // the semaphore's 1024 include the stop
constexpr std::uint64_t kMaxCommandBufferWords = 1ull << 28;

} // namespace fzgl
