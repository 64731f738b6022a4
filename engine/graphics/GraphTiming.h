#pragma once
// The timing graph of the debug visualiser: up to 16 named durations measured with the
// engine counter, every ten measurements averaged into one point, the last points of
// each series drawn as polylines in a frame with the scale and a legend.
#include "engine/graphics/GraphFloatRing.h"

#include <cstdint>

namespace fzgl {
class CDebugTextWriter;
class CDX11SynergisticGraphicsContext;
class IMemoryAllocator;
} // namespace fzgl

namespace FzglUT {

struct TimingSeries {
    static constexpr std::uint32_t kIdle = 0xFFFFFFFFu;
    static constexpr std::uint32_t kNameCapacity = 68; // 67 characters and the terminator

    bool InUse() const { return id < kIdle; }

    std::uint32_t color = 0;
    char name[kNameCapacity] = {};
    FloatRing raw;
    FloatRing history; // newest at the front
    float displayed = 0.0f;
    float last = 0.0f;
    std::uint64_t refreshCounter = 0;
    std::uint64_t refreshPeriod = 20;
    std::uint64_t ticks = 0;
    std::uint32_t id = kIdle;
};

class CTimingGraph {
public:
    static constexpr std::uint32_t kSeries = 16;
    static constexpr std::uint32_t kSamplesPerPoint = 10;

    // Null allocator: the system allocator. Null when allocation fails.
    static CTimingGraph* Construct(fzgl::IMemoryAllocator* allocator);
    void Destroy();

    // Layout from the back buffer: x = w/2, y = 50, width = w/4, height = h/3.
    void ResetLayout();
    void SetLayout(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, float scaleStep,
                   std::uint64_t historyLength);
    void SetScaleStep(float step) { m_scaleStep = step; }
    void SetHistoryLength(std::uint64_t n) { m_historyLength = n; }
    // Colour 0 keeps the colour; a null name empties it; longer names are cut at 67.
    void SetSeries(std::uint32_t index, const char* name, std::uint32_t color);
    void Clear();

    void BeginTimer(std::uint32_t index);
    void EndTimer(std::uint32_t index);
    void AddTimerTicks(std::uint32_t index, std::uint64_t ticks);
    void ClearTimer(std::uint32_t index);
    void AddSample(std::uint32_t index, float value);
    void Update();
    void Draw(fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CDebugTextWriter* writer);

    TimingSeries m_series[kSeries];
    std::uint64_t m_historyLength = 128;
    float m_fullScale = 0.0f;
    float m_scaleStep = 0.5f;
    std::int32_t m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    fzgl::IMemoryAllocator* m_allocator = nullptr;
};

} // namespace FzglUT
