#include "game/main/FrameTimeMeter.h"

void FrameTimeMeter::Reset() {
    StopwatchStats::Reset();
    for (std::uint32_t& sample : m_ring) sample = 0;
    m_index = 0;
    m_valid = 0;
    m_sum = 0;
}

void FrameTimeMeter::Stop() {
    StopwatchStats::Lap();
    AddSample(static_cast<std::uint32_t>(m_watch.GetMicrosecondsInt()));
}

void FrameTimeMeter::AddSample(std::uint32_t microseconds) {
    // A full ring drops the sample it overwrites from the sum first.
    if (m_valid == kSamples) m_sum -= m_ring[m_index];
    else ++m_valid;
    m_ring[m_index] = microseconds;
    m_sum += microseconds;
    m_index = (m_index + 1) % kSamples;
}
