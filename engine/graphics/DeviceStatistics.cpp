/*
 * Draws the on-screen statistics text and gathers the numbers behind it. DrawStatistics measures
 * the time since its last call, switches to default render states, prints inside a 2D block and
 * puts the frame's own states back. PrintStatistics writes more lines as m_statisticsLevel rises:
 * the title at 0, frame rate and draw counts from 1, platform details from 2. The times come from
 * values that Present and the GPU timer left behind, so they describe frames already finished.
 */
#include "engine/core/System.h"
#include "engine/graphics/DebugHud.h"
#include "engine/graphics/DebugTextWriter.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/ReplayState.h"

namespace fzgl {

namespace {

constexpr std::uint32_t kStatisticsFrame = 0xAF2FAF2Fu;
constexpr std::uint32_t kStatisticsValue = 0xAF5FAFAFu;
constexpr std::uint32_t kStatisticsText = 0xAFFFFFFFu;

double StatisticsMs(std::int64_t ticks, std::int64_t frequency) {
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(frequency);
}

} // namespace

CDX11GraphicsDevice::S_DRAW_COUNTS CDX11GraphicsDevice::SumDrawCounts() {
    S_DRAW_COUNTS sum{0, 0, 0};
    // Held so the chain of contexts stays as it is while it is walked.
    m_contextLock.Enter();
    for (CDX11GraphicsContext* context = this; context; context = context->m_nextContext) {
        sum.draws2D += context->m_lastBatchDrawCount;
        sum.draws3D += context->m_lastDrawCount;
        sum.dispatches += context->m_lastDispatchCount;
    }
    m_contextLock.Leave();
    return sum;
}

void CDX11GraphicsDevice::DrawStatistics() {
    CDebugTextWriter* w = m_statisticsDisplay;
    // Without a writer the statistics are off, and m_lastStatistics is not updated either.
    if (!w) return;
    CDX11System* system = GetSystem();
    const std::int64_t now = system ? system->GetTimerCount() : 0;
    const std::int64_t interval = now - m_lastStatistics;
    m_lastStatistics = now;
    // The text is drawn with known states; the frame's own come back after it.
    const S_RENDER_STATE_MIRROR saved = m_states;
    // Saved next to the state mirror because the mirror holds only the slot number of the 2D pixel
    // shader, not the caller's shader itself.
    CDX11HLPixelShader* savedCustom2D = m_customPixelShader2D;
    SetDefaultRenderStates();
    if (Begin2D()) {
        PrintStatistics(w, interval);
        if (m_headUpDisplay) m_headUpDisplay->Draw(w);
        End2D();
    }
    // Runs even when Begin2D failed, since the default states were already set by then.
    RestoreRenderStates(saved, savedCustom2D);
}

void CDX11GraphicsDevice::PrintStatistics(CDebugTextWriter* w, std::int64_t interval) {
    CDX11System* system = GetSystem();
    // Falls back to 1, so the divisions below never divide by zero.
    const std::int64_t frequency = system && system->m_timerFrequency > 0 ? system->m_timerFrequency : 1;
    w->SetColor(kStatisticsFrame);
    w->PutString("-- FZGL For DX11(x64)[");
    w->SetColor(kStatisticsValue);
    w->Printf("R%s", "2.3.3");
    w->SetColor(kStatisticsFrame);
    w->PutString(":");
    w->SetColor(kStatisticsValue);
    w->Printf("%s", "RTL");
    w->SetColor(kStatisticsFrame);
    w->PutString("] CS[");
    w->SetColor(kStatisticsValue);
    w->Printf("%s", m_presentParams.srgb == 1 ? "sRGB" : "Linear");
    w->SetColor(kStatisticsFrame);
    w->PutString("] --\n");
    w->SetColor(kStatisticsText);
    if (m_statisticsLevel >= 1) {
        // The interval without the time spent in Present, which includes submitting the frame.
        const std::int64_t busy = interval - m_presentTicks;
        const S_DRAW_COUNTS counts = SumDrawCounts();
        w->Printf("PU CLCK %6d(%6d)\n", static_cast<int>(busy), static_cast<int>(interval));
        w->Printf("V  WAIT %6d\n", static_cast<int>(m_presentTicks));
        // The first rate is the real one, the second what the frame would reach without Present.
        // At 1,000,000 ticks a second, an interval of 16,667 with 6,667 in Present prints 60.00
        // and 100.00.
        w->Printf("FPS     %2.2f(%4.2f)\n", static_cast<double>(frequency) / static_cast<double>(interval ? interval : 1),
                  static_cast<double>(frequency) / static_cast<double>(busy ? busy : 1));
        w->Printf("DRAW CALL 2D[%d] 3D[%d]\n", static_cast<int>(counts.draws2D), static_cast<int>(counts.draws3D));
        w->Printf("DISPATCH %d\n", static_cast<int>(counts.dispatches));
    }
    if (m_statisticsLevel < 2) return;
    w->SetColor(kStatisticsValue);
    w->PutString("-- FZGL PLATFORM INFO --\n");
    w->Printf("CPU TIME %.3fms\n", static_cast<double>(m_cpuTimeMs));
    w->Printf("GPU TIME %.3fms\n", static_cast<double>(m_gpuTimeMs));
    if (m_statisticsDispatcher) {
        // An unset buffer size becomes 1.0 to keep the percentage finite. Using 262,144 of
        // 1,048,576 bytes prints 25.0%.
        const double size = m_deviceParam.commandBufferBytes ? m_deviceParam.commandBufferBytes : 1.0;
        w->PutString("Synergistic List Info:\n");
        w->Printf(" Usage        : %d (%.1f%%)\n", static_cast<int>(m_stats.bytesUsed),
                  static_cast<double>(m_stats.bytesUsed) * 100.0 / size);
        w->Printf(" Usage Peak   : %d (%.1f%%)\n", static_cast<int>(m_stats.bytesPeak),
                  static_cast<double>(m_stats.bytesPeak) * 100.0 / size);
        w->Printf(" Flush Count  : %d\n", static_cast<int>(m_stats.lastKicks));
        w->Printf(" Wait Finish  : %.3fms\n", StatisticsMs(m_stats.listWaitTicks, frequency));
        w->Printf(" Wait Enq     : %d\n", static_cast<int>(m_stats.lastFullRingWaits));
        w->PutString("Display List Info:\n");
        w->Printf(" Command List : %d\n", static_cast<int>(m_stats.lastListsBegun));
    }
    // The executor's caches belong to the dispatcher while it replays.
    CDX11GraphicsContext* replay = m_replay[0];
    // While the dispatcher is busy, the counts from the last idle moment are printed again.
    if (replay && replay->m_replayState && IsDispatcherIdle()) {
        for (std::uint32_t kind = 0; kind < 4; ++kind) {
            // The kinds are numbered in the order of the labels below: sampler, rasterizer, blend,
            // depth-stencil.
            m_stateObjectCounts[kind] = replay->m_replayState->Cache(kind).Count();
        }
    }
    w->PutString("Number of State Objects:\n");
    w->Printf(" Sampler      : %d\n", static_cast<int>(m_stateObjectCounts[0]));
    w->Printf(" Rasterizer   : %d\n", static_cast<int>(m_stateObjectCounts[1]));
    w->Printf(" Blend        : %d\n", static_cast<int>(m_stateObjectCounts[2]));
    w->Printf(" DepthStencil : %d\n", static_cast<int>(m_stateObjectCounts[3]));
}

} // namespace fzgl
