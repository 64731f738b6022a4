#include "platform/movie/MovieAudioSink.h"

#include <cmath>

namespace plat {

float MovieGainOfLevel(std::int32_t level) {
    if (level <= -10000) return 0.0f;
    if (level >= 0) return 1.0f;
    return static_cast<float>(std::pow(10.0, static_cast<double>(level) / 2000.0));
}

void MovieAudioSink::Play(const float* samples, std::int32_t frames, std::int32_t /*sampleRate*/) {
    if (frames <= 0) return;
    const float gain = MovieGainOfLevel(m_level.load());
    float loudest = m_loudest.load();
    if (samples) {
        for (std::int32_t i = 0; i < frames; ++i) {
            const float v = std::fabs(samples[i] * gain);
            if (v > loudest) loudest = v;
        }
    }
    m_loudest.store(loudest);
    m_frames.fetch_add(static_cast<std::uint64_t>(frames));
}

} // namespace plat
