#include "game/main/FrameTimeMeter.h"

void FrameTimeMeter::Reset() {
    StopwatchStats::Reset();
    for (std::uint32_t& sample : m_ring) sample = 0;
    m_index = 0;
    m_valid.store(0, std::memory_order_relaxed);
    m_sum.store(0, std::memory_order_relaxed);
}

void FrameTimeMeter::Stop() {
    StopwatchStats::Lap();
    AddSample(static_cast<std::uint32_t>(m_watch.GetMicrosecondsInt()));
}

void FrameTimeMeter::AddSample(std::uint32_t microseconds) {
    // A full ring drops the sample it overwrites from the sum first. Only one thread
    // adds samples at a time.
    std::uint64_t sum = m_sum.load(std::memory_order_relaxed);
    const std::uint32_t valid = m_valid.load(std::memory_order_relaxed);
    if (valid == kSamples) sum -= m_ring[m_index];
    else m_valid.store(valid + 1, std::memory_order_relaxed);
    m_ring[m_index] = microseconds;
    m_sum.store(sum + microseconds, std::memory_order_relaxed);
    m_index = (m_index + 1) % kSamples;
}
