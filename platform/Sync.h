#pragma once
// Locks, events and semaphores of the platform layer.
#include <cstdint>

namespace plat {

constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

enum class WaitResult { Signalled, TimedOut, Failed };

// A re-entrant lock: the thread that holds it may enter again, and must leave as
// often as it entered. Storage is inline so that lock-owning records need no heap.
class CriticalSection {
public:
    void Initialize();
    void Delete();
    void Enter();
    bool TryEnter();
    // Enters once the lock can be had within `timeoutMs`, sleeping meanwhile; false
    // when the time passed first (the lock is then not held). For a thread that must
    // notice a request to stop while the stopper holds the lock and waits for it.
    bool EnterWithin(std::uint32_t timeoutMs);
    void Leave();

private:
    // A condition variable waits on the lock's own mutex.
    friend class ConditionVariable;
    alignas(8) unsigned char m_storage[48];
    bool m_live = false;
};

// Scoped Enter/Leave.
class Lock {
public:
    explicit Lock(CriticalSection& cs) : m_cs(cs) { m_cs.Enter(); }
    ~Lock() { m_cs.Leave(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    CriticalSection& m_cs;
};

// Auto-reset: one Set releases exactly one waiter (or the next wait, if none waits).
// Manual-reset: Set releases every waiter until Reset.
struct Event;
Event* CreateEvent(bool manualReset, bool initiallySet);
void CloseEvent(Event* event);
bool SetEvent(Event* event);
bool ResetEvent(Event* event);
WaitResult WaitEvent(Event* event, std::uint32_t timeoutMs);
// WaitEvent for hand-overs that are usually shorter than a sleeping thread's wake-up: while
// the event is unset the caller first yields its core a bounded number of times, then
// sleeps on the event as WaitEvent does. Only the platform layer spins; callers above it
// never loop on yields themselves.
WaitResult SpinWaitEvent(Event* event, std::uint32_t timeoutMs);

// Counting semaphore with a maximum; a release that would pass it fails and changes nothing.
struct Semaphore;
Semaphore* CreateSemaphore(std::int32_t initial, std::int32_t maximum);
void CloseSemaphore(Semaphore* semaphore);
bool ReleaseSemaphore(Semaphore* semaphore, std::int32_t count, std::int32_t* previous);
WaitResult WaitSemaphore(Semaphore* semaphore, std::uint32_t timeoutMs);

} // namespace plat
