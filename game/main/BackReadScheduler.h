#pragma once
// Loading jobs on the "BackRead" thread, so the main thread keeps drawing while scenes
// load. A job is a plain function that also names its request; the main thread pumps
// the scheduler once per pass of its frame loop, which starts the queued job of best
// priority when the thread is free and tells every client its job's state.
#include <cstdint>

class CBackReadScheduler {
public:
    using Job = void (*)();
    // Called with the request's state and the sixtieths of a second it has spent
    // queued or running.
    using Callback = void (*)(std::uint32_t state, std::uint32_t elapsed);

    enum : std::uint32_t { kFree = 0, kQueued = 1, kRunning = 2, kFinished = 3, kCancelled = 4 };
    static constexpr std::uint32_t kSlotCount = 8;
    static constexpr std::uint32_t kFreePriority = 256;

    static bool Initialize();
    static void Terminate();

    // Smaller priorities run first. A job already queued is left as it is; a request
    // that finds no free slot is dropped (and logged).
    static void AddRequest(Job job, Callback callback, std::uint32_t priority);
    // Queues the job, or runs it at once inside the caller's frame: without the thread (a
    // queued job would never run), or when `now` (a run that counts a fixed step a frame,
    // whose steps must not wait as long as the machine's load makes the loading thread
    // take). True when it was queued.
    static bool AddRequestOrRun(Job job, std::uint32_t priority, bool now);
    // Frees the job's slot unless the job is running.
    static void RemoveRequest(Job job);
    // Frees the job's slot; a running job is first waited for, so that whatever it
    // writes into may go at once afterwards.
    static void RemoveRequestAndWait(Job job);
    static bool HasRequest(Job job);
    static std::uint32_t GetRequestState(Job job);
    static bool IsRequestInState(Job job, std::uint32_t state);
    static std::uint32_t CountRequests();

    static bool IsActive();
    // The "BackRead" thread exists (from Initialize to Terminate): only then does a
    // queued job ever run.
    static bool HasThread();
    // Archive reads refuse to start, and running ones give up, while this is set.
    static bool IsCancelled();

    // Tells every client its request is cancelled (state 4) and frees all slots; a
    // running job is not interrupted, but no job starts until the next request.
    static void CancelAll();
    // True once no job runs (waiting for it when `block`); clears the cancel.
    static bool WaitFinished(bool block);
    // What a scene's or the program's end does with the reads still queued or running:
    // cancels them and yields until no job runs. Nothing when the scheduler is quiet.
    static void CancelAllAndWait();
    // The pump: main thread, once per pass of the frame loop.
    static void Update();
    // Waits, inside the caller's frame, until the job has run: what the pump would start
    // (the job, or a job queued before it) is started and waited for in turn. The next
    // pump tells the clients. True once the job has finished; false without the thread,
    // or when its request is gone or can no longer start (all cancelled).
    static bool WaitForRequest(Job job);
};

// A background read of one archive file on top of the scheduler.
void RequestBackReadFile(std::int32_t fileId, void* buffer);
void RemoveBackReadFile();
// True when the read has finished, or when none is queued; `state` receives the
// request's state. `result` receives the buffer the read answered (null on failure).
bool IsBackReadFileFinished(std::uint32_t* state, void** result);
