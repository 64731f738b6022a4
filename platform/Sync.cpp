#include "platform/Sync.h"

#include "platform/Assert.h"
#include "platform/MonotonicWait.h"

#include <cerrno>
#include <ctime>
#include <atomic>
#include <new>
#include <sched.h>
#include <pthread.h>

namespace plat {

namespace detail {
void NoteWaitableSignalled(); // WaitAny.cpp
}

static_assert(sizeof(pthread_mutex_t) <= 48, "CriticalSection storage too small");

namespace {

pthread_mutex_t* Mutex(unsigned char* storage) { return reinterpret_cast<pthread_mutex_t*>(storage); }

using detail::InitMonotonicCond;

// Waits on cond until ready() holds or the timeout passes; the mutex is held.
template <typename Ready>
WaitResult WaitUntil(pthread_cond_t* cond, pthread_mutex_t* mutex, std::uint32_t timeoutMs, Ready ready) {
    if (timeoutMs == kInfinite) {
        while (!ready()) pthread_cond_wait(cond, mutex);
        return WaitResult::Signalled;
    }
    const timespec deadline = detail::MonotonicDeadline(timeoutMs);
    while (!ready()) {
        const int rc = pthread_cond_timedwait(cond, mutex, &deadline);
        if (rc == ETIMEDOUT) return ready() ? WaitResult::Signalled : WaitResult::TimedOut;
        if (rc != 0 && rc != EINTR) return WaitResult::Failed;
    }
    return WaitResult::Signalled;
}

} // namespace

void CriticalSection::Initialize() {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(Mutex(m_storage), &attr);
    pthread_mutexattr_destroy(&attr);
    m_live = true;
}

void CriticalSection::Delete() {
    if (!m_live) return;
    pthread_mutex_destroy(Mutex(m_storage));
    m_live = false;
}

void CriticalSection::Enter() {
    OVT_ASSERT(m_live);
    pthread_mutex_lock(Mutex(m_storage));
}
bool CriticalSection::TryEnter() { return pthread_mutex_trylock(Mutex(m_storage)) == 0; }
bool CriticalSection::EnterWithin(std::uint32_t timeoutMs) {
    OVT_ASSERT(m_live);
    if (timeoutMs == kInfinite) {
        Enter();
        return true;
    }
    // The lock's wait reads the wall clock; a clock step only lengthens or shortens
    // this one bounded wait, and every caller asks again.
    timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += static_cast<time_t>(timeoutMs / 1000);
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        ++deadline.tv_sec;
        deadline.tv_nsec -= 1000000000L;
    }
    return pthread_mutex_timedlock(Mutex(m_storage), &deadline) == 0;
}
void CriticalSection::Leave() {
    // Only the thread that entered may leave: another thread's unlock is refused.
    const int result = pthread_mutex_unlock(Mutex(m_storage));
    OVT_ASSERT(result == 0);
    static_cast<void>(result);
}

struct Event {
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    bool manualReset;
    bool set;
    // `set` as a spinning waiter may read it without the mutex; written under the mutex.
    std::atomic<bool> setHint;
    // Threads in WaitAny on this event: only a set they may be waiting for wakes them.
    std::atomic<std::uint32_t> anyWaiters;
};

Event* CreateEvent(bool manualReset, bool initiallySet) {
    Event* event = new (std::nothrow) Event;
    if (!event) return nullptr;
    pthread_mutex_init(&event->mutex, nullptr);
    InitMonotonicCond(&event->cond);
    event->manualReset = manualReset;
    event->set = initiallySet;
    event->setHint.store(initiallySet, std::memory_order_relaxed);
    event->anyWaiters.store(0, std::memory_order_relaxed);
    return event;
}

void CloseEvent(Event* event) {
    if (!event) return;
    pthread_cond_destroy(&event->cond);
    pthread_mutex_destroy(&event->mutex);
    delete event;
}

bool SetEvent(Event* event) {
    if (!event) return false;
    pthread_mutex_lock(&event->mutex);
    event->set = true;
    event->setHint.store(true, std::memory_order_release);
    if (event->manualReset)
        pthread_cond_broadcast(&event->cond);
    else
        pthread_cond_signal(&event->cond);
    // Read before the unlock: a waiter this set wakes may close the event at once.
    const bool anyWaiting = event->anyWaiters.load(std::memory_order_seq_cst) != 0;
    pthread_mutex_unlock(&event->mutex);
    if (anyWaiting) detail::NoteWaitableSignalled();
    return true;
}

bool ResetEvent(Event* event) {
    if (!event) return false;
    pthread_mutex_lock(&event->mutex);
    event->set = false;
    event->setHint.store(false, std::memory_order_relaxed);
    pthread_mutex_unlock(&event->mutex);
    return true;
}

WaitResult WaitEvent(Event* event, std::uint32_t timeoutMs) {
    if (!event) return WaitResult::Failed;
    pthread_mutex_lock(&event->mutex);
    const WaitResult result = WaitUntil(&event->cond, &event->mutex, timeoutMs, [event] { return event->set; });
    if (result == WaitResult::Signalled && !event->manualReset) {
        event->set = false;
        event->setHint.store(false, std::memory_order_relaxed);
    }
    pthread_mutex_unlock(&event->mutex);
    return result;
}

// A physics step hands work to its worker and back dozens of times, most batches shorter
// than a wake-up (a kick-and-wait round trip fell from about 60 us to 1 us with the spin).
// 64 yields bound the spin, and on a busy machine they give the core to the thread being
// waited for.
constexpr int kEventSpinYields = 64;

WaitResult SpinWaitEvent(Event* event, std::uint32_t timeoutMs) {
    if (!event) return WaitResult::Failed;
    for (int i = 0; i < kEventSpinYields && !event->setHint.load(std::memory_order_acquire); ++i) sched_yield();
    return WaitEvent(event, timeoutMs);
}

struct Semaphore {
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    std::int32_t count;
    std::int32_t maximum;
    std::atomic<std::uint32_t> anyWaiters; // as the event's
};

Semaphore* CreateSemaphore(std::int32_t initial, std::int32_t maximum) {
    if (maximum <= 0 || initial < 0 || initial > maximum) return nullptr;
    Semaphore* s = new (std::nothrow) Semaphore;
    if (!s) return nullptr;
    pthread_mutex_init(&s->mutex, nullptr);
    InitMonotonicCond(&s->cond);
    s->count = initial;
    s->maximum = maximum;
    s->anyWaiters.store(0, std::memory_order_relaxed);
    return s;
}

void CloseSemaphore(Semaphore* s) {
    if (!s) return;
    pthread_cond_destroy(&s->cond);
    pthread_mutex_destroy(&s->mutex);
    delete s;
}

bool ReleaseSemaphore(Semaphore* s, std::int32_t count, std::int32_t* previous) {
    if (!s || count <= 0) return false;
    pthread_mutex_lock(&s->mutex);
    const bool ok = count <= s->maximum - s->count;
    if (previous) *previous = s->count;
    if (ok) {
        s->count += count;
        pthread_cond_broadcast(&s->cond);
    }
    // Read before the unlock, as an event's set does.
    const bool anyWaiting = ok && s->anyWaiters.load(std::memory_order_seq_cst) != 0;
    pthread_mutex_unlock(&s->mutex);
    if (anyWaiting) detail::NoteWaitableSignalled();
    return ok;
}

WaitResult WaitSemaphore(Semaphore* s, std::uint32_t timeoutMs) {
    if (!s) return WaitResult::Failed;
    pthread_mutex_lock(&s->mutex);
    const WaitResult result = WaitUntil(&s->cond, &s->mutex, timeoutMs, [s] { return s->count > 0; });
    if (result == WaitResult::Signalled) --s->count;
    pthread_mutex_unlock(&s->mutex);
    return result;
}

namespace detail {

void WatchForAny(Event* event, Semaphore* semaphore, bool watch) {
    std::atomic<std::uint32_t>& count = event ? event->anyWaiters : semaphore->anyWaiters;
    if (watch)
        count.fetch_add(1, std::memory_order_seq_cst);
    else
        count.fetch_sub(1, std::memory_order_seq_cst);
}

} // namespace detail

} // namespace plat
