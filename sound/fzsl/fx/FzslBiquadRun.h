#pragma once
// One biquad stage over interleaved float frames, history kept per channel.
#include "sound/fzsl/fx/FzslFilterDesign.h"

#include <cstdint>

namespace fzsl {

inline constexpr std::uint32_t kFzslMaxFilterChannels = 12;

struct SFzslBiquadHistory {
    float x1[kFzslMaxFilterChannels];
    float x2[kFzslMaxFilterChannels];
    float y1[kFzslMaxFilterChannels];
    float y2[kFzslMaxFilterChannels];
};

void FzslClearHistory(SFzslBiquadHistory* history);
// Direct form I in place; channels above 12 are left as they are (the caller checks).
void FzslRunBiquad(const SFzslBiquadCoefficients& c, SFzslBiquadHistory* history, float* frames,
                   std::uint32_t frameCount, std::uint32_t channels);

} // namespace fzsl
