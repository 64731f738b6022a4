#pragma once
// Polling waits between the recording thread and the dispatcher: yield first, then
// short sleeps, so that two-core machines and sanitizer runs do not starve the thread
// being waited for.
#include "platform/Thread.h"

namespace fzgl {

class CPollBackoff {
public:
    void Pause() {
        if (m_spins < kYields) {
            ++m_spins;
            plat::YieldThread();
        } else {
            plat::SleepMs(1);
        }
    }

private:
    static constexpr int kYields = 64;
    int m_spins = 0;
};

} // namespace fzgl
