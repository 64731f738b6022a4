/*
 * Times frames on the GPU and the CPU and hands finished frames to the swap chain.
 * BeginGpuFrameTimer opens the query set at m_timerCurrent, and ReadOldestTimerSet waits for the
 * results of the set at that index. It leaves the tick frequency and the disjoint flag that
 * ReadContextTimestamps relies on, so it has to run first. Present submits the recorded frame,
 * presents it, and then updates the CPU times.
 */
#include "engine/core/CriticalSection.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "platform/Thread.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDisplay.h"

namespace fzgl {

namespace {

// Blocks while the answer is not there yet. A query never issued answers an error,
// which ends the wait: the first sets of a run were never issued.
plat::GpuResult PresentPollQuery(plat::GpuContext* context, plat::GpuQuery* query, void* data, std::uint32_t size) {
    return context->WaitData(query, data, size);
}

} // namespace

void CDX11GraphicsDevice::BeginGpuFrameTimer() {
    if (!m_timerQueries) return;
    // Sets lie three queries apart: begin timestamp, end timestamp, disjoint. The disjoint query
    // is begun before the timestamp is issued because it must enclose the timestamps it vouches
    // for.
    plat::GpuQuery** set = m_timerQueries + m_timerCurrent * 3;
    m_deviceContext->Begin(set[2]);
    m_deviceContext->End(set[0]);
}

void CDX11GraphicsDevice::ReadOldestTimerSet() {
    plat::GpuQuery** set = m_timerQueries + m_timerCurrent * 3;
    // Pessimistic values first: with an early return, timestamps count as unusable and the
    // frequency is still not zero for a later division.
    m_timerFrequency = 1;
    m_timerDisjoint = true;
    if (!set[2]->ended) return; // never issued: nothing to read yet
    plat::GpuTimestampDisjoint disjoint{};
    const bool read = !plat::GpuFailed(PresentPollQuery(m_deviceContext, set[2], nullptr, 0)) &&
                      !plat::GpuFailed(PresentPollQuery(m_deviceContext, set[2], &disjoint, sizeof(disjoint)));
    if (read) {
        m_timerFrequency = disjoint.frequency;
        m_timerDisjoint = disjoint.disjoint != 0;
    }
    if (read && disjoint.disjoint == 0 && disjoint.frequency != 0) {
        std::uint64_t begin = 0, end = 0;
        if (!plat::GpuFailed(PresentPollQuery(m_deviceContext, set[0], &begin, sizeof(begin))) &&
            !plat::GpuFailed(PresentPollQuery(m_deviceContext, set[1], &end, sizeof(end))))
            m_gpuTimeMs = static_cast<float>(static_cast<double>(end - begin) * 1000.0 /
                                             static_cast<double>(disjoint.frequency));
        return;
    }
    // The clock was not steady or could not be read. The timestamps are still waited for but
    // dropped, and m_gpuTimeMs keeps its previous value.
    PresentPollQuery(m_deviceContext, set[0], nullptr, 0);
    PresentPollQuery(m_deviceContext, set[1], nullptr, 0);
}

void CDX11GraphicsDevice::ReadContextTimestamps(CDX11GraphicsContext& context, std::uint32_t slot) {
    if (!context.m_timestampQueries || slot >= context.m_frameSlots) return;
    const std::uint32_t perFrame = context.m_timestampsPerFrame;
    for (std::uint32_t i = 0; i < perFrame; ++i) {
        // The flag is cleared below whether or not the value could be read, so a timestamp is
        // reported once; unwritten or unready ones report 0.
        std::uint8_t& written = context.m_timestampWritten[slot * perFrame + i];
        std::uint64_t value = 0;
        if (written && !m_timerDisjoint) {
            plat::GpuQuery* query = context.m_timestampQueries[slot * perFrame + i];
            if (m_deviceContext->GetData(query, &value, sizeof(value), plat::kGetDataDoNotFlush) != plat::kGpuOk) {
                value = 0;
            }
        }
        written = 0;
        context.m_timestampResults[i] = value;
    }
    context.m_timestampFrequency = m_timerFrequency;
}

void CDX11GraphicsDevice::Present(const std::uint8_t* testFlag) {
    // A device whose last reset failed has no usable back buffer.
    if (m_resetFailed || !m_swapChain) return;
    CDX11System* system = GetSystem();
    const std::int64_t t0 = system ? system->GetTimerCount() : 0;
    std::int64_t waitTicks = 0;
    SubmitFrame(&waitTicks);
    const bool test = (testFlag ? *testFlag : m_presentTestFlag) != 0;
    {
        // The GPU context is not made for use by several threads at once, so the flush and the
        // present share one hold of the lock when there is one.
        if (m_lock) m_lock->m_section.Enter();
        m_deviceContext->Flush();
        if (test)
            m_swapChain->Present(0, plat::kPresentTest);
        else
            m_swapChain->Present(m_presentParams.syncInterval, 0);
        if (m_lock) m_lock->m_section.Leave();
    }
    if (!system) return;
    const std::int64_t t1 = system->GetTimerCount();
    m_presentTicks = t1 - t0;
    const std::int64_t frequency = system->m_timerFrequency > 0 ? system->m_timerFrequency : 1;
    // Runs from the end of the previous present to the start of this one, so submit and present
    // time are left out. At 10,000,000 ticks a second, 125,000 ticks give 12.5 ms.
    m_cpuTimeMs = static_cast<float>(static_cast<double>(t0 - m_lastPresentEnd) * 1000.0 /
                                     static_cast<double>(frequency));
    m_lastPresentEnd = system->GetTimerCount();
}

} // namespace fzgl
