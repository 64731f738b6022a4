/*
 * Runs threads on pthreads behind a gate: a new thread publishes its kernel id, waits until
 * ResumeThread opens the gate, applies its priority and calls its entry. The Thread record is
 * shared by the handle holder and the running thread, so the handle may be closed while the thread
 * still runs. The remaining functions serve the calling thread or the process: names, stack
 * bounds, processor count, sleep, and a painted stack that shows how deep calls have reached.
 */
#include "platform/Thread.h"
#include "platform/AddressWait.h"
#include "platform/Sync.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#if OVT_HAVE_SDL2
#include <SDL.h>
#endif

namespace plat {

struct Thread {
    pthread_t handle;
    ThreadEntry entry;
    void* argument;
    pthread_mutex_t gateMutex;
    pthread_cond_t gateCond;
    // Guarded by gateMutex. It stays true once set, so a resume that comes before the thread
    // reaches its wait is not lost.
    bool resumed = false;
    std::atomic<std::uint32_t> tid{0};
    std::atomic<bool> finished{false};
    std::atomic<std::uint32_t> exitCode{kStillActive};
    std::atomic<int> priorityIndex{3};
    // Not atomic: JoinThread and CloseThread must not run at the same time on one handle.
    bool joined = false;
    // Two owners: the handle holder and the running thread. The last one frees.
    std::atomic<int> owners{2};
};

namespace {

thread_local char t_name[64] = {0};

void DropOwner(Thread* t) {
    // fetch_sub answers the count before the drop, so 1 means this was the last owner.
    if (t->owners.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        pthread_cond_destroy(&t->gateCond);
        pthread_mutex_destroy(&t->gateMutex);
        delete t;
    }
}

void ApplyPriority(Thread* t) {
    // Niceness stands in for the priority classes; raising needs rights we usually
    // lack, so a refusal is ignored.
    static const int kNice[7] = {19, 2, 1, 0, -1, -2, -15};
    // Clamped for the lookup only: a stored 9 uses niceness -15 but still reads back as 9.
    int index = t->priorityIndex.load();
    if (index < 0) index = 0;
    if (index > 6) index = 6;
    const std::uint32_t tid = t->tid.load(std::memory_order_acquire);
    // An id of 0 would make setpriority act on the caller. The stored index is not lost, as
    // Trampoline applies it after the gate opens.
    if (tid != 0) setpriority(PRIO_PROCESS, tid, kNice[index]);
}

void* Trampoline(void* raw) {
    Thread* t = static_cast<Thread*>(raw);
    t->tid.store(static_cast<std::uint32_t>(syscall(SYS_gettid)), std::memory_order_release);
    // GetThreadId may already be waiting for the id, so it is published and announced before the
    // gate, even for a thread not yet resumed.
    WakeAllOnWord(t->tid);
    pthread_mutex_lock(&t->gateMutex);
    while (!t->resumed) pthread_cond_wait(&t->gateCond, &t->gateMutex);
    pthread_mutex_unlock(&t->gateMutex);
    ApplyPriority(t);
    const std::uint32_t code = t->entry(t->argument);
#if OVT_HAVE_SDL2
    // SDL keeps per-thread data (its error text) that only its own threads free; an
    // audio device that could not be opened from this thread would leave it behind.
    SDL_TLSCleanup();
#endif
    t->exitCode.store(code, std::memory_order_release);
    // Set after the exit code, so a reader that sees finished also sees the final code.
    t->finished.store(true, std::memory_order_release);
    // The record may be freed here, so nothing after this may touch it.
    DropOwner(t);
    return nullptr;
}

} // namespace

Thread* CreateThreadSuspended(ThreadEntry entry, void* argument, std::size_t stackSize) {
    if (!entry) return nullptr;
    Thread* t = new (std::nothrow) Thread;
    if (!t) return nullptr;
    t->entry = entry;
    t->argument = argument;
    pthread_mutex_init(&t->gateMutex, nullptr);
    pthread_cond_init(&t->gateCond, nullptr);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stackSize != 0) {
        // pthread_attr_setstacksize refuses a size below the minimum, which would leave the
        // default size in force.
        if (stackSize < static_cast<std::size_t>(PTHREAD_STACK_MIN)) stackSize = static_cast<std::size_t>(PTHREAD_STACK_MIN);
        pthread_attr_setstacksize(&attr, stackSize);
    }
    const int rc = pthread_create(&t->handle, &attr, Trampoline, t);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // No thread started, so the second owner never existed; DropOwner would only lower the
        // count to 1 and leak the record.
        pthread_cond_destroy(&t->gateCond);
        pthread_mutex_destroy(&t->gateMutex);
        delete t;
        return nullptr;
    }
    return t;
}

bool ResumeThread(Thread* t) {
    if (!t) return false;
    pthread_mutex_lock(&t->gateMutex);
    t->resumed = true;
    pthread_cond_signal(&t->gateCond);
    pthread_mutex_unlock(&t->gateMutex);
    return true;
}

void SetThreadPriorityIndex(Thread* t, int index) {
    if (!t) return;
    t->priorityIndex.store(index);
    ApplyPriority(t);
}

int GetThreadPriorityIndex(const Thread* t) { return t ? t->priorityIndex.load() : 3; }

void NameCurrentThread(const char* name) {
    if (!name) name = "";
    std::strncpy(t_name, name, sizeof(t_name) - 1);
    t_name[sizeof(t_name) - 1] = '\0';
    char shortName[16];
    // Linux limits a thread name to 15 bytes and a terminator; t_name keeps up to 63 for
    // CurrentThreadName.
    std::strncpy(shortName, name, 15);
    shortName[15] = '\0';
    pthread_setname_np(pthread_self(), shortName);
}

const char* CurrentThreadName() { return t_name; }

std::uint32_t JoinThread(Thread* t) {
    if (!t) return kStillActive;
    // Joining a pthread twice is undefined, so later calls skip the join and just answer the
    // stored code.
    if (!t->joined) {
        pthread_join(t->handle, nullptr);
        t->joined = true;
    }
    return t->exitCode.load(std::memory_order_acquire);
}

std::uint32_t GetThreadExitCode(const Thread* t) {
    if (!t || !t->finished.load(std::memory_order_acquire)) return kStillActive;
    return t->exitCode.load(std::memory_order_acquire);
}

void CloseThread(Thread* t) {
    if (!t) return;
    // An unjoined thread is detached so that its resources go when it ends. This comes before
    // DropOwner, which may free the record holding the handle.
    if (!t->joined) pthread_detach(t->handle);
    DropOwner(t);
}

std::uint32_t GetThreadId(const Thread* t) {
    if (!t) return 0;
    // The id is written by the new thread itself as it starts; a thread still
    // suspended (or not yet scheduled) is waited for, not spun on.
    std::uint32_t id;
    while ((id = t->tid.load(std::memory_order_acquire)) == 0) WaitWhileEquals(t->tid, 0, kInfinite);
    return id;
}

std::uint32_t GetCurrentThreadId() {
    thread_local std::uint32_t id = static_cast<std::uint32_t>(syscall(SYS_gettid));
    return id;
}

void YieldThread() { sched_yield(); }

bool GetCurrentThreadStack(std::uintptr_t* low, std::uintptr_t* high) {
    *low = *high = 0;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return false;
    void* base = nullptr;
    std::size_t size = 0;
    const bool ok = pthread_attr_getstack(&attr, &base, &size) == 0 && base && size;
    pthread_attr_destroy(&attr);
    if (!ok) return false;
    *low = reinterpret_cast<std::uintptr_t>(base);
    *high = *low + size;
    return true;
}

namespace {
constexpr std::uint8_t kStackPaintByte = 0xA5;
constexpr std::uintptr_t kStackPaintMargin = 1024;

// The painted bytes lie outside every live object, so the sanitizers are told not to look.
__attribute__((no_sanitize("address", "thread"), noinline)) void PaintStackRange(std::uintptr_t low,
                                                                                  std::uintptr_t top) {
    for (volatile std::uint8_t* p = reinterpret_cast<volatile std::uint8_t*>(low);
         reinterpret_cast<std::uintptr_t>(p) < top; ++p)
        *p = kStackPaintByte;
}

// Eight bytes a look over the aligned middle: a worker asks after every piece of work,
// and a byte a look over a mostly unused stack cost more than some of that work.
__attribute__((no_sanitize("address", "thread"), noinline)) std::uintptr_t FindStackMark(std::uintptr_t low,
                                                                                          std::uintptr_t top) {
    // The multiplication repeats the paint byte in all eight bytes: 0xA5A5A5A5A5A5A5A5.
    constexpr std::uint64_t kPaintWord = 0x0101010101010101ull * kStackPaintByte;
    std::uintptr_t at = low;
    while (at < top && (at & 7u) != 0 && *reinterpret_cast<const volatile std::uint8_t*>(at) == kStackPaintByte) ++at;
    if ((at & 7u) == 0)
        while (at + 8 <= top && *reinterpret_cast<const volatile std::uint64_t*>(at) == kPaintWord) at += 8;
    while (at < top && *reinterpret_cast<const volatile std::uint8_t*>(at) == kStackPaintByte) ++at;
    return at;
}
} // namespace

__attribute__((noinline)) StackPaint PaintCurrentThreadStack() {
    StackPaint paint;
    if (!GetCurrentThreadStack(&paint.low, &paint.high)) return paint;
    const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    // The frame must lie over 2048 bytes above the low end, so that over 1024 bytes remain to
    // paint below the margin. Otherwise painted is not set.
    if (!(frame > paint.low + 2 * kStackPaintMargin && frame < paint.high)) return paint;
    // The margin leaves room for the frame of PaintStackRange, which lies below this one and must
    // not be overwritten while it runs.
    paint.top = frame - kStackPaintMargin;
    PaintStackRange(paint.low, paint.top);
    paint.painted = true;
    return paint;
}

std::uint64_t StackDepthSincePaint(const StackPaint& paint) {
    if (!paint.painted) return 0;
    // The stack grows down, so the lowest changed byte marks the deepest use. With high at 0x18000
    // and the mark at 0x15000 the answer is 0x3000, or 12288 bytes, counted from the top of the
    // stack.
    return paint.high - FindStackMark(paint.low, paint.top);
}

std::uint32_t UsableProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the processors the calling thread may run on, not those installed; a failed query
    // answers 1.
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? static_cast<std::uint32_t>(count) : 1u;
}

void SleepMs(std::uint32_t milliseconds) {
    timespec ts;
    ts.tv_sec = milliseconds / 1000;
    ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    // When a signal interrupts the sleep, nanosleep writes the remaining time back into ts, so the
    // next round sleeps only the rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

} // namespace plat
