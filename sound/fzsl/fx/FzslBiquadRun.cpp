/*
 * Filters interleaved samples in place with one second-order section, finishing one channel before
 * starting the next. The last two inputs and outputs of each channel are carried in the history,
 * so consecutive blocks join without a break.
 */
#include "sound/fzsl/fx/FzslBiquadRun.h"

#include <cstring>

namespace fzsl {

void FzslClearHistory(SFzslBiquadHistory* history) { std::memset(history, 0, sizeof *history); }

void FzslRunBiquad(const SFzslBiquadCoefficients& c, SFzslBiquadHistory* h, float* frames, std::uint32_t frameCount,
                   std::uint32_t channels) {
    if (channels == 0 || channels > kFzslMaxFilterChannels) return;
    for (std::uint32_t ch = 0; ch < channels; ++ch) {
        float x1 = h->x1[ch], x2 = h->x2[ch], y1 = h->y1[ch], y2 = h->y2[ch];
        float* s = frames + ch;
        for (std::uint32_t i = 0; i < frameCount; ++i, s += channels) {
            const float x = *s;
            // Feedback is added, so c1 and c2 must already carry their sign.
            const float y = c.b0 * x + c.b1 * x1 + c.b2 * x2 + c.c1 * y1 + c.c2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            *s = y;
        }
        h->x1[ch] = x1;
        h->x2[ch] = x2;
        h->y1[ch] = y1;
        h->y2[ch] = y2;
    }
}

} // namespace fzsl
