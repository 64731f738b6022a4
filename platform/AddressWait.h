#pragma once
// Blocking on a 32-bit atomic word: a waiter sleeps while the word holds the value it
// saw, and the thread that changes the word wakes it once. This is how threads above
// the platform layer wait for a count to drain or a flag to rise without spinning: the
// data itself travels through the word's own acquire and release, the wait only
// blocks. The platform spins a bounded few hundred looks first, since a hand-over
// between two running threads ends within about a microsecond.
#include <atomic>
#include <cstdint>

namespace plat {

// Returns once the word no longer holds `seen`, or when woken (spurious returns
// included: callers look at the word again). kInfinite: no limit; otherwise at most
// timeoutMs. Answers whether the word differs from `seen` on return.
bool WaitWhileEquals(const std::atomic<std::uint32_t>& word, std::uint32_t seen, std::uint32_t timeoutMs);
// Only the bounded looks WaitWhileEquals begins with, never a sleep: for a caller that
// sleeps on an event of its own afterwards. Answers whether the word left `seen`.
bool WatchWhileEquals(const std::atomic<std::uint32_t>& word, std::uint32_t seen);
// Wakes every thread blocked on the word. Call after the store that ends their wait.
void WakeAllOnWord(const std::atomic<std::uint32_t>& word);

// Blocks until the word reads `wanted` (acquire), however many times it changes first.
void WaitUntilEquals(const std::atomic<std::uint32_t>& word, std::uint32_t wanted);

// For words changed often and waited on seldom (a replay count bumped per segment):
// the waiter counts itself in `sleepers` while it waits, and the changer asks the
// kernel for a wake only while the count is not zero. Both sides are sequentially
// consistent, so either the changer sees the sleeper or the sleeper sees the change.
template <typename Done>
void WaitOnWordUntil(const std::atomic<std::uint32_t>& word, std::atomic<std::uint32_t>& sleepers, Done done) {
    if (done()) return;
    sleepers.fetch_add(1, std::memory_order_seq_cst);
    for (;;) {
        const std::uint32_t seen = word.load(std::memory_order_seq_cst);
        if (done()) break;
        WaitWhileEquals(word, seen, 0xFFFFFFFFu);
    }
    sleepers.fetch_sub(1, std::memory_order_seq_cst);
}
// A lock in one word for records that keep it inline: 0 free, 1 held, 2 held with a
// thread asleep on it. Unlocking asks the kernel for a wake only in the last state, so
// a lock nobody contends costs two atomic operations.
void LockWord(std::atomic<std::uint32_t>& word);
void UnlockWord(std::atomic<std::uint32_t>& word);

inline void WakeOnWordIfSleeping(const std::atomic<std::uint32_t>& word, const std::atomic<std::uint32_t>& sleepers) {
    if (sleepers.load(std::memory_order_seq_cst) != 0) WakeAllOnWord(word);
}

} // namespace plat
