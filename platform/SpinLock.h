#pragma once
// A lock for a few stores that many threads take at once: a waiter spins on the word
// (reading it, so the holder's cache line is not fought over) with a processor pause,
// and yields its core only after a long wait. A sleep and a wake in the kernel cost
// microseconds under contention, far longer than such a lock is held. Not re-entrant.
#include <atomic>
#include <cstdint>
#include <thread>

namespace plat {

class SpinLock {
public:
    void Enter() {
        for (std::uint32_t spins = 0; m_held.exchange(true, std::memory_order_acquire);) {
            while (m_held.load(std::memory_order_relaxed)) {
                if (++spins < kSpinsBeforeYield) Pause();
                else std::this_thread::yield();
            }
        }
    }
    void Leave() { m_held.store(false, std::memory_order_release); }

private:
    static constexpr std::uint32_t kSpinsBeforeYield = 4096;
    static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    std::atomic<bool> m_held{false};
};

class SpinLockScope {
public:
    explicit SpinLockScope(SpinLock& lock) : m_lock(lock) { m_lock.Enter(); }
    ~SpinLockScope() { m_lock.Leave(); }
    SpinLockScope(const SpinLockScope&) = delete;
    SpinLockScope& operator=(const SpinLockScope&) = delete;

private:
    SpinLock& m_lock;
};

} // namespace plat
