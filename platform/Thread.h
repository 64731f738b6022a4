#pragma once
// Threads of the platform layer: created suspended, resumed by their creator, named
// for debuggers, joined with a 32-bit exit code.
#include <cstddef>
#include <cstdint>

namespace plat {

// Exit code answered while a thread still runs, or when its code cannot be read.
constexpr std::uint32_t kStillActive = 259;

using ThreadEntry = std::uint32_t (*)(void* argument);

struct Thread;

// The thread exists but does not run its entry until ResumeThread. stackSize 0
// takes the default. Answers null when the thread cannot be made.
Thread* CreateThreadSuspended(ThreadEntry entry, void* argument, std::size_t stackSize);
bool ResumeThread(Thread* thread);

// Priority index 0..6 (idle, lowest, below normal, normal, above normal, highest,
// time critical). The index is recorded; applying it is best effort, since an
// unprivileged process cannot raise its own threads.
void SetThreadPriorityIndex(Thread* thread, int index);
int GetThreadPriorityIndex(const Thread* thread);

// Names the calling thread. The kernel keeps 15 characters; the full name is kept
// here and answered by CurrentThreadName.
void NameCurrentThread(const char* name);
const char* CurrentThreadName();

// Waits without limit for the thread to end and answers its exit code.
std::uint32_t JoinThread(Thread* thread);
// Exit code, or kStillActive while the thread runs.
std::uint32_t GetThreadExitCode(const Thread* thread);
// Releases the handle. A thread that was never joined keeps running and cleans up
// after itself.
void CloseThread(Thread* thread);

std::uint32_t GetThreadId(const Thread* thread);
std::uint32_t GetCurrentThreadId();

// The calling thread's usable stack: its lowest address and one past its highest. False
// where the platform cannot tell (the outputs are then 0).
bool GetCurrentThreadStack(std::uintptr_t* low, std::uintptr_t* high);

// How deep a thread's stack reaches: PaintCurrentThreadStack fills the calling thread's
// stack below the caller's frame (less a margin left to the painter's own calls) with a
// known byte; StackDepthSincePaint, on the same thread, answers high minus the lowest
// byte changed since. `painted` is false where the stack cannot be told or is too small.
struct StackPaint {
    std::uintptr_t low = 0, high = 0, top = 0;
    bool painted = false;
};
StackPaint PaintCurrentThreadStack();
std::uint64_t StackDepthSincePaint(const StackPaint& paint);

void YieldThread();
void SleepMs(std::uint32_t milliseconds);

// The processors this process may run on (its affinity mask: a run under taskset or a
// container's limit gets fewer than the machine has); at least 1. Worker counts follow
// this, never the machine's count.
std::uint32_t UsableProcessorCount();

} // namespace plat
