#include "platform/AddressWait.h"

#include "platform/Sync.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plat {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t), "the kernel waits on the word itself");
static_assert(std::atomic<std::uint32_t>::is_always_lock_free, "a locked atomic has no word to wait on");

namespace {

// A look at the word costs a few nanoseconds; 256 of them with a pause between stay
// well under the ~5 us a sleep and a wake cost, and catch the hand-overs that end
// while the other thread is still running.
constexpr int kAddressWaitSpins = 256;

void AddressWaitPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

std::uint32_t* AddressWaitWord(const std::atomic<std::uint32_t>& word) {
    return reinterpret_cast<std::uint32_t*>(const_cast<std::atomic<std::uint32_t>*>(&word));
}

void WakeOneOnWord(const std::atomic<std::uint32_t>& word) {
    syscall(SYS_futex, AddressWaitWord(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

} // namespace

bool WatchWhileEquals(const std::atomic<std::uint32_t>& word, std::uint32_t seen) {
    for (int i = 0; i < kAddressWaitSpins; ++i) {
        if (word.load(std::memory_order_acquire) != seen) return true;
        AddressWaitPause();
    }
    return word.load(std::memory_order_acquire) != seen;
}

bool WaitWhileEquals(const std::atomic<std::uint32_t>& word, std::uint32_t seen, std::uint32_t timeoutMs) {
    if (WatchWhileEquals(word, seen)) return true;
    timespec relative{};
    timespec* limit = nullptr;
    if (timeoutMs != kInfinite) {
        relative.tv_sec = timeoutMs / 1000;
        relative.tv_nsec = static_cast<long>(timeoutMs % 1000) * 1000000L;
        limit = &relative;
    }
    // The kernel compares the word with `seen` under its own lock before sleeping, so
    // a wake between the last look and the sleep is not lost.
    syscall(SYS_futex, AddressWaitWord(word), FUTEX_WAIT_PRIVATE, seen, limit, nullptr, 0);
    return word.load(std::memory_order_acquire) != seen;
}

void WakeAllOnWord(const std::atomic<std::uint32_t>& word) {
    syscall(SYS_futex, AddressWaitWord(word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

void WaitUntilEquals(const std::atomic<std::uint32_t>& word, std::uint32_t wanted) {
    for (std::uint32_t now = word.load(std::memory_order_acquire); now != wanted;
         now = word.load(std::memory_order_acquire))
        WaitWhileEquals(word, now, kInfinite);
}

void LockWord(std::atomic<std::uint32_t>& word) {
    std::uint32_t expected = 0;
    if (word.compare_exchange_strong(expected, 1, std::memory_order_acquire)) return;
    for (int i = 0; i < kAddressWaitSpins; ++i) {
        AddressWaitPause();
        expected = 0;
        if (word.load(std::memory_order_relaxed) == 0 &&
            word.compare_exchange_weak(expected, 1, std::memory_order_acquire))
            return;
    }
    // Taken as contended: whoever holds it then must wake a sleeper when it leaves.
    while (word.exchange(2, std::memory_order_acquire) != 0)
        syscall(SYS_futex, AddressWaitWord(word), FUTEX_WAIT_PRIVATE, 2u, nullptr, nullptr, 0);
}

void UnlockWord(std::atomic<std::uint32_t>& word) {
    if (word.exchange(0, std::memory_order_release) == 2) WakeOneOnWord(word);
}

} // namespace plat
