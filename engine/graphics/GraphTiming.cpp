// Sampling, averaging and drawing of the timing graph.
#include "engine/graphics/GraphTiming.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/DebugTextWriter.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace FzglUT {
namespace {

constexpr std::uint32_t kGraphWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kGraphColors[7] = {0xFF0000FFu, 0xFF00FFFFu, 0xFFFF00FFu, 0xFF00FF00u,
                                           0xFFFF0000u, 0xFFFFFF00u, 0xFFFF0000u};

// Pixels far beyond any screen still fit an int; NaN goes to the low bound.
std::int32_t GraphPixel(float value) {
    // The negated test is what catches NaN; written as value <= -1.0e6f it would let NaN reach the
    // cast, which is undefined for it.
    if (!(value > -1.0e6f)) return -1000000;
    if (value > 1.0e6f) return 1000000;
    return static_cast<std::int32_t>(value);
}

// Prints at a pixel position and puts the writer's cursor back.
void GraphText(fzgl::CDebugTextWriter* writer, std::int32_t x, std::int32_t y, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void GraphText(fzgl::CDebugTextWriter* writer, std::int32_t x, std::int32_t y, const char* format, ...) {
    char buffer[fzgl::CDebugTextWriter::kFormatBytes];
    va_list args;
    va_start(args, format);
    // Text longer than the buffer is cut short but still terminated.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    const std::int32_t saved[4] = {writer->m_originX, writer->m_originY, writer->m_row, writer->m_column};
    writer->m_originX = x;
    writer->m_originY = y;
    // Row and column go to zero so that the text starts exactly at the origin just set.
    writer->m_row = 0;
    writer->m_column = 0;
    writer->PutString(buffer);
    writer->m_originX = saved[0];
    writer->m_originY = saved[1];
    writer->m_row = saved[2];
    writer->m_column = saved[3];
}

// Without a system the time is 0, so a begin and end pair measures 0 ticks.
std::uint64_t GraphNow() {
    const fzgl::CDX11System* system = fzgl::GetSystem();
    return system ? static_cast<std::uint64_t>(system->GetTimerCount()) : 0;
}

} // namespace

// Returns null when no allocator is found or it has no memory. The graph is built in place inside
// that allocator's block, so it must be released with Destroy, not delete.
CTimingGraph* CTimingGraph::Construct(fzgl::IMemoryAllocator* allocator) {
    if (!allocator) allocator = fzgl::GetSystem() ? fzgl::GetSystem()->m_allocator : nullptr;
    if (!allocator) return nullptr;
    void* memory = allocator->Alloc(sizeof(CTimingGraph), fzgl::S_ALLOC_INFO{FloatRing::kTag, 0, 0});
    if (!memory) return nullptr;
    auto* graph = new (memory) CTimingGraph();
    graph->m_allocator = allocator;
    for (std::uint32_t i = 0; i < kSeries; ++i) {
        TimingSeries& s = graph->m_series[i];
        if (i < 7) {
            s.color = kGraphColors[i];
        } else {
            const std::uint32_t r = static_cast<std::uint32_t>(std::rand() % 255);
            const std::uint32_t g = static_cast<std::uint32_t>(std::rand() % 255);
            const std::uint32_t b = static_cast<std::uint32_t>(std::rand() % 255);
            // The fixed top byte matches the colour table and keeps the value non-zero. Parts 1, 2
            // and 3 give 0xFF010203.
            s.color = 0xFF000000u | r << 16 | g << 8 | b;
        }
        s.raw.m_allocator = allocator;
        s.history.m_allocator = allocator;
    }
    graph->ResetLayout();
    return graph;
}

void CTimingGraph::Destroy() {
    // Copied out first because the member may not be read once the destructor has run. The rings
    // are freed by hand before that, while their allocator pointers are still valid.
    fzgl::IMemoryAllocator* allocator = m_allocator;
    for (TimingSeries& s : m_series) {
        s.raw.Free();
        s.history.Free();
    }
    this->~CTimingGraph();
    allocator->Free(this);
}

// Places the graph from the back buffer's size: 1920 by 1080 gives x 960, y 50, width 480 and
// height 360. With no device or surface the position is x 0 and the size is zero.
void CTimingGraph::ResetLayout() {
    const fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    const fzgl::CDX11Surface* back = device ? device->GetBackBufferSurface(0) : nullptr;
    const std::int32_t w = back ? static_cast<std::int32_t>(back->m_width) : 0;
    const std::int32_t h = back ? static_cast<std::int32_t>(back->m_height) : 0;
    SetLayout(w / 2, 50, w / 4, h / 3, 0.5f, 128);
}

void CTimingGraph::SetLayout(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                             float scaleStep, std::uint64_t historyLength) {
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    m_scaleStep = scaleStep;
    m_historyLength = historyLength;
}

void CTimingGraph::SetSeries(std::uint32_t index, const char* name, std::uint32_t color) {
    if (index >= kSeries) return;
    TimingSeries& s = m_series[index];
    // Zero means keep the present colour. This comes before the name test, so a null name can
    // still change the colour.
    if (color) s.color = color;
    if (!name) {
        s.name[0] = 0;
        return;
    }
    std::strncpy(s.name, name, TimingSeries::kNameCapacity - 1);
    // strncpy adds no terminator when the name fills the space, so the last byte is set here.
    s.name[TimingSeries::kNameCapacity - 1] = 0;
}

// Drops samples, names and the scale, but leaves colours, timer ticks and the displayed values as
// they were.
void CTimingGraph::Clear() {
    m_fullScale = 0.0f;
    for (TimingSeries& s : m_series) {
        s.raw.Free();
        s.history.Free();
        s.name[0] = 0;
    }
}

void CTimingGraph::BeginTimer(std::uint32_t index) {
    if (index >= kSeries) return;
    m_series[index].id = index;
    // Until EndTimer runs, ticks holds the start time; any total built up by AddTimerTicks is
    // overwritten.
    m_series[index].ticks = GraphNow();
}

void CTimingGraph::EndTimer(std::uint32_t index) {
    if (index >= kSeries) return;
    TimingSeries& s = m_series[index];
    if (s.InUse()) {
        // The start time is replaced by the elapsed ticks, so each call needs its own BeginTimer
        // before it.
        s.ticks = GraphNow() - s.ticks;
        const fzgl::CDX11System* system = fzgl::GetSystem();
        // A missing or zero frequency becomes 1 to avoid dividing by zero. At 10,000,000 ticks per
        // second, 20,000 ticks give 2 milliseconds.
        const double frequency = system && system->m_timerFrequency > 0 ? static_cast<double>(system->m_timerFrequency) : 1.0;
        s.last = static_cast<float>(static_cast<double>(s.ticks) / frequency * 1000.0);
    }
    // A series not in use skips the measurement and adds its previous value again.
    AddSample(index, s.last);
}

void CTimingGraph::AddTimerTicks(std::uint32_t index, std::uint64_t ticks) {
    if (index >= kSeries) return;
    m_series[index].id = index;
    m_series[index].ticks += ticks;
}

void CTimingGraph::ClearTimer(std::uint32_t index) {
    if (index < kSeries) m_series[index].ticks = 0;
}

// Collects values in raw until there are enough for one point, then stores their average in
// history. The newest point is at index 0, which Update and Draw rely on.
void CTimingGraph::AddSample(std::uint32_t index, float value) {
    if (index >= kSeries) return;
    TimingSeries& s = m_series[index];
    s.id = index;
    s.raw.PushBack(value);
    s.last = value;
    if (s.raw.Count() < kSamplesPerPoint) return;
    float sum = 0.0f;
    for (std::uint64_t i = 0; i < s.raw.Count(); ++i) sum += s.raw.At(i);
    const float average = sum / static_cast<float>(s.raw.Count());
    s.raw.Free();
    s.history.PushFront(average);
    // One push is matched by at most one pop, so a full history keeps its length and loses its
    // oldest point.
    if (s.history.Count() > m_historyLength) s.history.PopBack();
    // NaN fails the first comparison and isfinite rejects infinity, so neither can spoil the
    // scale. The scale only grows here; Clear returns it to zero.
    if (average > m_fullScale && m_scaleStep > 0.0f && std::isfinite(average)) {
        // Whole steps, so the scale only ever takes values previous + k x step.
        const float steps = std::floor((average - m_fullScale) / m_scaleStep) + 1.0f;
        m_fullScale += steps * m_scaleStep;
        // Rounding can leave the scale at or below the average, so single steps finish the climb.
        // From 0 with step 0.5, an average of 1.2 takes 3 steps to 1.5.
        while (m_fullScale <= average) {
            const float next = m_fullScale + m_scaleStep;
            if (next == m_fullScale) break; // a step too small to count at this size
            m_fullScale = next;
        }
    }
}

void CTimingGraph::Update() {
    for (TimingSeries& s : m_series) {
        if (!s.InUse()) continue;
        // The shown number changes on the call after refreshPeriod calls, so it stays readable.
        // With an empty history the counter keeps running, and the first point appears at the next
        // Update once the period has passed.
        if (++s.refreshCounter > s.refreshPeriod && !s.history.Empty()) {
            s.displayed = s.history.At(0);
            s.refreshCounter = 0;
        }
    }
}

// The context is required, while a null writer just leaves out the text.
void CTimingGraph::Draw(fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CDebugTextWriter* writer) {
    const float x = static_cast<float>(m_x), y = static_cast<float>(m_y);
    const float right = static_cast<float>(m_x + m_width), bottom = static_cast<float>(m_y + m_height);
    context->DrawLine2D(x, y, right, y, kGraphWhite, 0.0f);
    context->DrawLine2D(right, y, right, bottom, kGraphWhite, 0.0f);
    context->DrawLine2D(right, bottom, x, bottom, kGraphWhite, 0.0f);
    context->DrawLine2D(x, bottom, x, y, kGraphWhite, 0.0f);
    // Width 480 over 128 points gives 3.75 pixels per point. The newest point is at the left edge
    // and older ones run to the right.
    const float step = m_historyLength ? static_cast<float>(m_width) / static_cast<float>(m_historyLength) : 0.0f;
    const std::int32_t cw = writer ? writer->m_cellWidth : 0, lh = writer ? writer->m_cellHeight : 0;
    for (std::uint32_t index = 0; index < kSeries; ++index) {
        const TimingSeries& s = m_series[index];
        const std::uint64_t n = s.history.Count();
        // An empty ring may have capacity 0, and At would then take a modulo by zero.
        if (n == 0) continue;
        // Points on the fly: no per-series array, however long the history.
        const auto point = [&](std::uint64_t i, std::int32_t* px, std::int32_t* py) {
            *px = GraphPixel(x + static_cast<float>(i) * step);
            const float v = s.history.At(i);
            *py = m_fullScale > 0.0f ? GraphPixel(y + (m_fullScale - v) / m_fullScale * static_cast<float>(m_height))
                                     : m_y + m_height;
        };
        std::int32_t x0, y0;
        point(0, &x0, &y0);
        for (std::uint64_t i = 1; i < n; ++i) {
            std::int32_t x1, y1;
            point(i, &x1, &y1);
            context->DrawLine2DInt(x0, y0, x1, y1, s.color, 0.0f);
            x0 = x1;
            y0 = y1;
        }
        if (!writer) continue;
        GraphText(writer, m_x + m_width, m_y, "%.4f", static_cast<double>(m_fullScale));
        GraphText(writer, m_x + m_width, m_y + m_height, "0.0");
        if (!s.name[0]) continue;
        // Leaves room for the scale text beside the graph: a cell width of 8 puts the legend 58
        // pixels past the right edge.
        const std::int32_t lx = m_x + m_width + (3 * cw + 5) * 2;
        // The row follows the series index, so an entry keeps its place when other series are
        // empty or unnamed.
        const std::int32_t ly = m_y + static_cast<std::int32_t>(index) * lh;
        context->DrawLine2DInt(lx, ly + lh / 2, lx + 10, ly + lh / 2, s.color, 0.0f);
        GraphText(writer, lx + 13, ly, "%.4fmil", static_cast<double>(s.displayed));
        GraphText(writer, lx + 13 + 10 * cw, ly, "%s", s.name);
    }
}

} // namespace FzglUT
