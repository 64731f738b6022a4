/*
 * Runs loading jobs one at a time on a worker thread, with the requests kept in a small slot table
 * behind one lock. The pump, AdvanceSlots, notices that the thread has gone idle, marks the ended
 * job finished, sorts the slots and kicks the thread for the job now in front. The worker does not
 * touch the slots: it reads `current` and calls it. A finished request keeps its slot until it is
 * removed, cancelled or cleared. At the end, a single-file read is built on top as one job whose
 * parameters live in globals.
 */
#include "game/main/BackReadScheduler.h"

#include "game/main/LinkDataReader.h"
#include "platform/Sync.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"
#include "source/system/ThreadObject.h"

#include <atomic>

namespace {

constexpr std::uint32_t kThreadPriorityIndex = 2;
constexpr std::uint64_t kThreadStackBytes = 65536;

// The defaults describe a free slot, so assigning a fresh BackReadRequest is how a slot is freed.
// The job pointer is also the key, which allows one request per function.
struct BackReadRequest {
    std::uint32_t state = CBackReadScheduler::kFree;
    CBackReadScheduler::Job job = nullptr;
    CBackReadScheduler::Callback callback = nullptr;
    std::uint32_t priority = CBackReadScheduler::kFreePriority;
    std::uint32_t elapsed = 0;
};

struct SScheduler {
    SScheduler() { lock.Initialize(); }
    // Re-entrant: the callbacks run under it and may call back into the scheduler.
    plat::CriticalSection lock;
    CThreadObject thread;
    // Set when the thread is kicked and cleared when someone sees it idle, so it can still be 1
    // shortly after the job has returned. It is atomic because IsActive and WaitFinished read it
    // without the lock.
    std::atomic<std::uint8_t> active{0};
    std::atomic<std::uint8_t> cancelled{0};
    // Set by a cancel during a run to keep AdvanceSlots from starting anything; the next
    // AddRequest lifts it. Touched only under the lock, so it needs no atomic.
    std::uint8_t holding = 0;
    // Read by the worker without the lock. It stays set after the run so that the pump knows which
    // slot to mark finished.
    std::atomic<CBackReadScheduler::Job> current{nullptr};
    BackReadRequest slots[CBackReadScheduler::kSlotCount];
};

SScheduler& Scheduler() {
    static SScheduler scheduler;
    return scheduler;
}

std::uint32_t BackReadMain(void*) {
    // The pointer can be null if CancelAll cleared it between the kick and this read; the run then
    // ends without doing anything.
    if (CBackReadScheduler::Job job = Scheduler().current.load()) job();
    return 0;
}

// Running and finished slots get constant keys, so within the groups of SortSlots only queued
// requests are really ordered by priority.
std::uint32_t SortKey(const BackReadRequest& r) {
    if (r.state == CBackReadScheduler::kRunning) return 0;
    if (r.state == CBackReadScheduler::kFinished) return CBackReadScheduler::kFreePriority;
    return r.priority;
}

// Each smaller key later in the group is swapped forward into the current position.
void ExchangeSort(BackReadRequest* group, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        for (std::uint32_t j = i + 1; j < count; ++j) {
            // Equal keys are not exchanged with each other, but a smaller key can still move them:
            // 5a, 5b, 3 becomes 3, 5b, 5a. Requests of equal priority therefore have no guaranteed
            // order.
            if (SortKey(group[j]) < SortKey(group[i])) {
                const BackReadRequest t = group[i];
                group[i] = group[j];
                group[j] = t;
            }
        }
    }
}

// Running, queued, free, then finished slots, so slot 0 is the running job or the
// queued one of the smallest priority.
void SortSlots(SScheduler& s) {
    // The slots are copied out by state and written back in group order, so entries move. A
    // pointer from Find must not be used after a sort; look the job up again.
    BackReadRequest groups[4][CBackReadScheduler::kSlotCount];
    std::uint32_t counts[4] = {0, 0, 0, 0};
    for (const BackReadRequest& r : s.slots) {
        const std::uint32_t g = r.state == CBackReadScheduler::kRunning  ? 0
                                : r.state == CBackReadScheduler::kQueued ? 1
                                : r.state == CBackReadScheduler::kFree   ? 2
                                                                         : 3;
        groups[g][counts[g]++] = r;
    }
    std::uint32_t at = 0;
    for (std::uint32_t g = 0; g < 4; ++g) {
        if (g == 2) {
            for (std::uint32_t i = 0; i < counts[g]; ++i) s.slots[at++] = BackReadRequest{};
            continue;
        }
        ExchangeSort(groups[g], counts[g]);
        for (std::uint32_t i = 0; i < counts[g]; ++i) s.slots[at++] = groups[g][i];
    }
}

BackReadRequest* Find(SScheduler& s, CBackReadScheduler::Job job) {
    // Free slots hold a null job, so a null argument would otherwise match one of them.
    if (!job) return nullptr;
    for (BackReadRequest& r : s.slots) {
        if (r.job == job) return &r;
    }
    return nullptr;
}

// Callbacks are called from a copy so a callback that changes the slots cannot make
// the loop skip or repeat a client.
void Notify(const BackReadRequest* copy, std::uint32_t count, bool cancelled) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if (copy[i].job && copy[i].callback) {
            copy[i].callback(cancelled ? CBackReadScheduler::kCancelled : copy[i].state, copy[i].elapsed);
        }
    }
}

// Frees everything without calling a callback, unlike CancelAll.
void ClearAll(SScheduler& s) {
    plat::Lock guard(s.lock);
    for (BackReadRequest& r : s.slots) r = BackReadRequest{};
    s.active = 0;
    s.cancelled = 0;
    s.holding = 0;
    s.current = nullptr;
}

} // namespace

bool CBackReadScheduler::Initialize() {
    SScheduler& s = Scheduler();
    ClearAll(s);
    // An existing thread is kept; in that case only the slots and flags are reset.
    if (s.thread.HasThread()) return true;
    return s.thread.Start(&BackReadMain, "BackRead", 0, kThreadPriorityIndex, kThreadStackBytes);
}

void CBackReadScheduler::Terminate() {
    SScheduler& s = Scheduler();
    s.thread.Stop();
    ClearAll(s);
}

bool CBackReadScheduler::AddRequestOrRun(Job job, std::uint32_t priority, bool now) {
    if (now || !HasThread()) {
        // Runs on the caller's thread and leaves the slots alone, so the state queries show no
        // request for this run.
        job();
        return false;
    }
    AddRequest(job, nullptr, priority);
    return true;
}

void CBackReadScheduler::AddRequest(Job job, Callback callback, std::uint32_t priority) {
    if (!job) return;
    SScheduler& s = Scheduler();
    plat::Lock guard(s.lock);
    // A cancelled job still running keeps its cancel until it is seen to end.
    if (!s.active) s.cancelled = 0;
    // Lifts the hold of an earlier cancel even when the job below turns out to be known already.
    s.holding = 0;
    // This also matches a finished request, so a job must be removed before it can be queued
    // again.
    if (Find(s, job)) return;
    for (BackReadRequest& r : s.slots) {
        if (r.state == kFree) {
            r = BackReadRequest{kQueued, job, callback, priority, 0};
            // Sorting at once keeps slot 0 ready for the pump: adding priority 40 beside a queued
            // 96 puts the 40 in front.
            SortSlots(s);
            return;
        }
    }
    LogPrintf(GetLog(), "Back Read Request Dropped : %u\n", priority);
}

void CBackReadScheduler::RemoveRequest(Job job) {
    SScheduler& s = Scheduler();
    plat::Lock guard(s.lock);
    BackReadRequest* r = Find(s, job);
    // A running job keeps its slot because the pump still has to find it there and mark it
    // finished.
    if (!r || r->state == kRunning) return;
    *r = BackReadRequest{};
    SortSlots(s);
}

void CBackReadScheduler::RemoveRequestAndWait(Job job) {
    SScheduler& s = Scheduler();
    {
        plat::Lock guard(s.lock);
        BackReadRequest* r = Find(s, job);
        if (!r) return;
        if (r->state != kRunning) {
            *r = BackReadRequest{};
            SortSlots(s);
            return;
        }
    }
    // The wait happens with the lock released; a job that itself calls a locking scheduler
    // function could otherwise never end.
    s.thread.WaitIdle();
    plat::Lock guard(s.lock);
    // What the pump does when it sees the job end, and then the removal.
    if (s.current.load() == job) {
        // Done only while `current` is still this job. If a pump or cancel got in during the wait,
        // the flags may belong to another run.
        s.current = nullptr;
        s.active = 0;
        s.cancelled = 0;
    }
    // Looked up afresh because the slots may have been sorted or freed while the lock was open.
    if (BackReadRequest* r = Find(s, job)) *r = BackReadRequest{};
    SortSlots(s);
}

bool CBackReadScheduler::HasRequest(Job job) {
    SScheduler& s = Scheduler();
    plat::Lock guard(s.lock);
    return Find(s, job) != nullptr;
}

std::uint32_t CBackReadScheduler::GetRequestState(Job job) {
    SScheduler& s = Scheduler();
    plat::Lock guard(s.lock);
    const BackReadRequest* r = Find(s, job);
    // An unknown job reads as kFree, the same answer as after a removal or a cancel.
    return r ? r->state : kFree;
}

bool CBackReadScheduler::IsRequestInState(Job job, std::uint32_t state) {
    SScheduler& s = Scheduler();
    plat::Lock guard(s.lock);
    const BackReadRequest* r = Find(s, job);
    return r && r->state == state;
}

std::uint32_t CBackReadScheduler::CountRequests() {
    SScheduler& s = Scheduler();
    plat::Lock guard(s.lock);
    std::uint32_t n = 0;
    for (const BackReadRequest& r : s.slots) n += r.job ? 1 : 0;
    return n;
}

bool CBackReadScheduler::HasThread() { return Scheduler().thread.HasThread(); }
bool CBackReadScheduler::IsActive() { return Scheduler().active.load() != 0; }
// Needs no lock, so a running job can poll it even while the main thread holds the lock during
// callbacks.
bool CBackReadScheduler::IsCancelled() { return Scheduler().cancelled.load() != 0; }

void CBackReadScheduler::CancelAll() {
    SScheduler& s = Scheduler();
    plat::Lock guard(s.lock);
    if (s.active) {
        s.cancelled = 1;
        s.holding = 1;
    }
    // With no current job, the pump will not mark the cancelled run as finished when it ends.
    s.current = nullptr;
    BackReadRequest copy[kSlotCount];
    for (std::uint32_t i = 0; i < kSlotCount; ++i) {
        copy[i] = s.slots[i];
        // The slots are emptied before any callback runs, so a request added from inside a
        // callback survives the cancel.
        s.slots[i] = BackReadRequest{};
    }
    Notify(copy, kSlotCount, true);
}

bool CBackReadScheduler::WaitFinished(bool block) {
    SScheduler& s = Scheduler();
    if (!s.active) return true;
    if (!block && !s.thread.IsIdle()) return false;
    s.thread.WaitIdle();
    plat::Lock guard(s.lock);
    // `current` is left alone, so a job that ended without a cancel is still marked finished by
    // the next pump. A hold also stays until the next request.
    s.active = 0;
    s.cancelled = 0;
    return true;
}

void CBackReadScheduler::CancelAllAndWait() {
    // Finished requests still in their slots count here too, and their callbacks also receive the
    // cancel.
    if (!IsActive() && CountRequests() == 0) return;
    CancelAll();
    (void)WaitFinished(true);
}

namespace {

// The pump's hand-over, under the scheduler's lock: a job whose run has ended is marked
// finished, and the queued job of best priority starts when the thread is free.
void AdvanceSlots(SScheduler& s) {
    // The end of a run is noticed only here or in the waiting functions. This relies on the thread
    // not reporting idle between Kick and the start of the job.
    if (s.active && s.thread.IsIdle()) {
        s.active = 0;
        s.cancelled = 0;
    }
    if (s.active || s.holding) return;
    if (CBackReadScheduler::Job done = s.current.load()) {
        if (BackReadRequest* r = Find(s, done)) r->state = CBackReadScheduler::kFinished;
        // Moves the finished slot to the back so that the best queued request reaches slot 0
        // before it is looked at below.
        SortSlots(s);
        s.current = nullptr;
    }
    BackReadRequest& first = s.slots[0];
    if (first.job && first.state == CBackReadScheduler::kQueued) {
        s.active = 1;
        s.cancelled = 0;
        s.holding = 0;
        // Must be set before Kick, since the worker reads it as soon as it wakes.
        s.current = first.job;
        first.state = CBackReadScheduler::kRunning;
        // The time spent queued is dropped here, so from now on the callback is told the length of
        // the run alone.
        first.elapsed = 0;
        s.thread.Kick();
    }
}

} // namespace

bool CBackReadScheduler::WaitForRequest(Job job) {
    SScheduler& s = Scheduler();
    if (!job || !s.thread.HasThread()) return false;
    // Each pass either finds the job finished or waits out the run in progress: at most
    // one pass per request queued before it, then one for the job itself.
    for (;;) {
        {
            plat::Lock guard(s.lock);
            AdvanceSlots(s);
            const BackReadRequest* r = Find(s, job);
            if (r == nullptr) return false;
            if (r->state == kFinished) return true;
            // Nothing runs and nothing will start (the cancel holds the queue).
            if (!s.active) return false;
        }
        // Waits without the lock; the next pass then sees the idle thread and marks the job
        // finished.
        s.thread.WaitIdle();
    }
}

void CBackReadScheduler::Update() {
    SScheduler& s = Scheduler();
    plat::Lock guard(s.lock);
    // Advancing first lets the callbacks below hear of a start or finish in the same pass.
    AdvanceSlots(s);
    const std::uint32_t step = GetFrameStep();
    BackReadRequest copy[kSlotCount];
    for (std::uint32_t i = 0; i < kSlotCount; ++i) {
        BackReadRequest& r = s.slots[i];
        // Time stops at the finish, but a finished request is still reported on every pass until
        // its slot is freed.
        if (r.job && r.callback && (r.state == kQueued || r.state == kRunning)) r.elapsed += step;
        copy[i] = r;
    }
    Notify(copy, kSlotCount, false);
}

namespace {

// Parameters and answer of the one file read. They are written before the job is queued and read
// by the worker, so they must not change while a request exists.
std::int32_t g_backReadFileId = -1;
void* g_backReadFileBuffer = nullptr;
std::atomic<void*> g_backReadFileResult{nullptr};

void BackReadFileJob() {
    g_backReadFileResult = CLinkDataReader::Instance().ReadById(g_backReadFileId, g_backReadFileBuffer, 0, 0, nullptr);
}

constexpr std::uint32_t kBackReadFilePriority = 96;

} // namespace

void RequestBackReadFile(std::int32_t fileId, void* buffer) {
    // A finished read still counts as a request, so RemoveBackReadFile has to come before the next
    // read.
    if (CBackReadScheduler::HasRequest(&BackReadFileJob)) return;
    g_backReadFileId = fileId;
    g_backReadFileBuffer = buffer;
    // Cleared so that the answer of an earlier read is not taken for this one.
    g_backReadFileResult = nullptr;
    CBackReadScheduler::AddRequest(&BackReadFileJob, nullptr, kBackReadFilePriority);
}

void RemoveBackReadFile() { CBackReadScheduler::RemoveRequest(&BackReadFileJob); }

bool IsBackReadFileFinished(std::uint32_t* state, void** result) {
    const std::uint32_t s = CBackReadScheduler::GetRequestState(&BackReadFileJob);
    if (state) *state = s;
    if (result) *result = g_backReadFileResult.load();
    // A removed, cancelled or dropped request reads as kFree and also gives true; `state` tells it
    // apart from a completed read.
    return s == CBackReadScheduler::kFinished || s == CBackReadScheduler::kFree;
}
