#pragma once
// A 32-bit spin word: taken by compare-and-swap 0 to 1, given back by compare-and-swap
// 1 to 0. Held only around a few list edits, so a waiter spins rather than sleeps; it
// yields after a while so that a preempted holder gets its core back.
#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/Assert.h"

namespace fzgl {

class CPhysSpinWord {
public:
    void Enter() {
        for (uint32_t spins = 0;; ++spins) {
            uint32_t expected = 0;
            if (m_word.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) return;
            if (spins >= 64) std::this_thread::yield();
        }
    }
    void Leave() {
        uint32_t expected = 1;
        const bool held =
            m_word.compare_exchange_strong(expected, 0, std::memory_order_release, std::memory_order_relaxed);
        OVT_ASSERT(held);
        (void)held;
    }
    uint32_t Value() const { return m_word.load(std::memory_order_relaxed); }

private:
    std::atomic<uint32_t> m_word{0};
};

}  // namespace fzgl
