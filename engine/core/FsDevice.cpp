// Storage devices of the engine file system: one worker thread each, eight priority
// queues, and bounded steps so that one long transfer never holds up the others.
#include "engine/core/FsBlockCache.h"
#include "engine/core/FsInternal.h"
#include "engine/core/FsMirror.h"
#include "platform/Thread.h"

namespace fzgl {

namespace {

// Each device's requests are carried out on one worker thread that takes the head of the highest
// non-empty queue, performs one operation or one transfer step, and wakes itself again while
// anything is queued. The queue lock guards the lists and the record of the current run
// (lastHandle, lastPos, burstCount); it is left during the I/O itself, while the request stays
// linked in its list. Where both locks are needed, the queue lock is taken before the request
// lock. A device is built, started, stopped, drained of what is still queued, and then destroyed.
struct StepTable {
    std::uint64_t firstRead, nextRead;
    // Number of steps in a run after which the request goes behind the others in its queue. On the
    // disc, a run that opens with a first step and has only full steps moves 131072 + 29 * 262144
    // = 7733248 bytes before that.
    std::int32_t readBurst;
    std::uint64_t firstWrite, nextWrite;
    std::int32_t writeBurst;
};
// Disc reads double their step on a sequential run and have no write steps.
constexpr StepTable kSteps[3] = {
    {131072, 262144, 30, 0, 0, 0},
    {524288, 524288, 10, 524288, 524288, 10},
    {524288, 524288, 10, 524288, 524288, 10},
};

void Unlink(FsDevice* d, FsRequest* r) {
    // The lists are searched instead of trusting r->priority, which another thread can change
    // while the request is queued. Unlinking from the wrong list would leave that list's head or
    // tail pointing at the wrong request.
    const std::uint32_t q = [&] {
        for (std::uint32_t i = 0; i < 8; ++i)
            for (FsRequest* x = d->queueHead[i]; x; x = x->qnext)
                if (x == r) return i;
        return 8u;
    }();
    // A request that is not on this device is left alone, since its links may belong to another
    // device's list.
    if (q == 8) return;
    if (r->qprev) r->qprev->qnext = r->qnext;
    else d->queueHead[q] = r->qnext;
    if (r->qnext) r->qnext->qprev = r->qprev;
    else d->queueTail[q] = r->qprev;
    r->qprev = r->qnext = nullptr;
    r->queuedOn = nullptr;
}

// Adds at the tail, so requests of equal priority are served in order of arrival. The caller holds
// the queue lock, q is below 8, and r is in no list, because its old links are overwritten.
void Append(FsDevice* d, std::uint32_t q, FsRequest* r) {
    r->qnext = nullptr;
    r->qprev = d->queueTail[q];
    if (r->qprev) r->qprev->qnext = r;
    else d->queueHead[q] = r;
    d->queueTail[q] = r;
    r->queuedOn = d;
}

// Requests whose priority changed move to the queue of their new priority.
void Refile(FsDevice* d) {
    for (int q = 7; q >= 0; --q) {
        FsRequest* r = d->queueHead[q];
        while (r) {
            // Taken before the move, because Append clears qnext. A request moved down from queue
            // 7 to 3 is met again at q = 3, where its priority matches and it stays.
            FsRequest* next = r->qnext;
            const std::uint32_t p = r->priority.load();
            if (p != static_cast<std::uint32_t>(q) && p < 8) {
                Unlink(d, r);
                Append(d, p, r);
            }
            r = next;
        }
    }
}

bool AnyQueued(const FsDevice* d) {
    for (FsRequest* head : d->queueHead)
        if (head) return true;
    return false;
}

void Finish(FsDevice* d, FsRequest* r, std::int32_t error) {
    // Unlinked before the state is published: once the request is done, a waiting thread may
    // release it and the record may be used again.
    Unlink(d, r);
    plat::Lock lock(r->lock);
    if (error == kFsOk) {
        r->state = kFsStateReady;
        FsRequestSetDone(r);
    } else {
        FsRequestFail(r, error);
    }
}

// One read or write step of the request; the queue lock is held on entry and exit.
void Transfer(FsDevice* d, FsRequest* r, bool write) {
    std::uint64_t pos;
    FsDevice* own;
    bool mirrorRead;
    const FsCallbackFileDesc* desc = nullptr;
    {
        plat::Lock lock(r->lock);
        pos = r->pos;
        own = r->mount ? r->mount->device : d;
        mirrorRead = r->mirrorRead != 0;
        if (r->kind == kFsKindCallback) desc = &r->slot->desc;
    }
    const std::uint64_t handle = r->handle.load();
    FsMirrorCache* mirror = d->owner->mirror;
    // A mirror read's run is the cache file's: its request and position count.
    std::uint64_t lastHandle = handle, keyPos = pos;
    if (mirrorRead) FsMirrorSequentialKey(mirror, &lastHandle, &keyPos);
    // A step continues the run when it starts where the device's last one ended. After a disc read
    // that stopped at 131072, the same handle at position 131072 gets the 262144 step, while any
    // other position starts again with 131072.
    const bool continuing = d->lastHandle == lastHandle && d->lastPos == keyPos;
    std::uint64_t step = write ? (continuing ? d->nextWrite : d->firstWrite) : (continuing ? d->nextRead : d->firstRead);
    std::int32_t burst = write ? d->writeBurst : d->readBurst;
    if (desc) {
        const std::uint64_t own1 = write ? (continuing ? desc->nextWriteStep : desc->firstWriteStep)
                                         : (continuing ? desc->nextReadStep : desc->firstReadStep);
        // A zero step or a burst of zero or less in the description keeps the device's own value.
        if (own1) step = own1;
        const std::int32_t ownBurst = write ? desc->writeBurst : desc->readBurst;
        if (ownBurst > 0) burst = ownBurst;
    }
    if (step == 0) step = 524288; // a callback write on the disc device without steps of its own

    // Left so that other threads can queue requests during the I/O. The request stays in its list
    // meanwhile, but its neighbours may change, so its links are read again only after the lock is
    // back.
    d->queueLock.Leave();
    std::int64_t result;
    if (mirrorRead) result = FsMirrorReadStep(mirror, r, step);
    else result = write ? FsPerformWrite(r, step) : FsPerformRead(r, step);
    const bool mirrorFeed = r->kind == kFsKindNative && (r->openFlags & 0xFFFFFF80u) && FsMirrorIsReady(mirror);
    // Waits before Finish can hand the request back to its caller, and while the queue lock is
    // still left so that the wait does not hold up queueing.
    if (result <= 0 && mirrorFeed && !mirrorRead) FsMirrorWaitCopy(mirror, r);
    d->queueLock.Enter();

    if (continuing) {
        ++d->burstCount;
    } else {
        d->burstCount = 1;
        d->lastHandle = lastHandle;
    }
    if (mirrorRead) {
        std::uint64_t ignored = 0;
        FsMirrorSequentialKey(mirror, &ignored, &d->lastPos);
    } else {
        plat::Lock lock(r->lock);
        d->lastPos = r->pos;
    }
    if (result > 0) {
        if (d->burstCount >= burst) {
            // At the end of a burst the request goes behind its queue, or into the queue of its
            // changed priority. With nobody behind it, only the count restarts, so a request
            // arriving later can wait for up to a whole new burst.
            if (r->qnext) {
                const std::uint32_t q = r->priority.load() < 8 ? r->priority.load() : 0;
                Unlink(d, r);
                Append(d, q, r);
            } else {
                d->burstCount = 0;
            }
        }
        return;
    }
    if (result == 0 && mirrorRead) {
        plat::Lock lock(r->lock);
        r->mirrorRead = 0;
        // A request that is no longer reading, for instance one being cancelled, is not passed on
        // but finished here.
        if (r->remaining > 0 && r->state == kFsStateReading) {
            // The cache file held only the start: the file's own device reads the rest.
            Unlink(d, r);
            // The request lock is left and taken again to keep the order of queue lock first,
            // request lock second. It must be held again at the return, where the guard above
            // leaves it.
            r->lock.Leave();
            own->queueLock.Enter();
            r->lock.Enter();
            Append(own, r->priority.load() < 8 ? r->priority.load() : 2, r);
            FsDeviceWake(own);
            own->queueLock.Leave();
            return;
        }
    }
    // A zero result is kFsOk and ends the transfer as ready; a negative one is the error code.
    Finish(d, r, static_cast<std::int32_t>(result));
}

std::uint32_t WorkerMain(void* argument) {
    FsDevice* d = static_cast<FsDevice*>(argument);
    static const char* const kNames[3] = {"FzglFsThread_Disc", "FzglFsThread_Hdd", "FzglFsThread_Nw"};
    plat::NameCurrentThread(kNames[d->kind]);
    plat::WaitEvent(d->wake, plat::kInfinite);
    while (d->running.load()) {
        // Any wake from here on ends the watch below at once.
        const std::uint32_t seen = d->kicks.load(std::memory_order_acquire);
        d->queueLock.Enter();
        // Done on each pass before the choice, so a changed priority takes effect at the latest
        // after the step in progress.
        Refile(d);
        FsRequest* r = nullptr;
        // Strictly highest first: a request in queue 2 waits for as long as any of queues 3 to 7
        // holds one.
        for (int q = 7; q >= 0 && !r; --q) r = d->queueHead[q];
        if (r) {
            std::uint32_t state;
            {
                plat::Lock lock(r->lock);
                state = r->state;
            }
            switch (state) {
            case kFsStateOpening: {
                d->queueLock.Leave();
                const std::int32_t e = FsPerformOpen(r);
                d->queueLock.Enter();
                // Recorded as a run standing at position 0, so a first read of the file from its
                // start already counts as continuing and gets the larger disc step.
                d->lastHandle = r->handle.load();
                d->burstCount = 0;
                d->lastPos = 0;
                Finish(d, r, e);
                break;
            }
            case kFsStateClosing: {
                d->queueLock.Leave();
                const std::int32_t e = FsPerformClose(r);
                d->queueLock.Enter();
                d->lastHandle = 0;
                // Unlinked first, because a successful close gives the record back. A failed close
                // keeps the record and its handle, which is how CloseCommon tells the two apart.
                Unlink(d, r);
                if (e == kFsOk) {
                    FsRequestRelease(r);
                } else {
                    plat::Lock lock(r->lock);
                    FsRequestFail(r, e);
                }
                break;
            }
            case kFsStateReading: Transfer(d, r, false); break;
            case kFsStateWriting: Transfer(d, r, true); break;
            case kFsStateFlushing: {
                d->queueLock.Leave();
                const std::int32_t e = FsPerformFlush(r);
                d->queueLock.Enter();
                d->lastHandle = 0;
                Finish(d, r, e);
                break;
            }
            case kFsStateCancelling: Finish(d, r, kFsErrCancelled); break;
            default: Finish(d, r, kFsErrInternal); break;
            }
        }
        const bool more = AnyQueued(d);
        d->queueLock.Leave();
        // Several wakes can fold into one set event, so the worker sets it again itself; otherwise
        // requests left in the queues would wait for the next caller.
        if (more) FsDeviceWake(d);
        FsMirrorStep(d->owner->mirror, d);
        // A stop sets the event as well as the flag.
        FsWatchBriefly(d->kicks, seen);
        plat::WaitEvent(d->wake, plat::kInfinite);
    }
    return 0;
}

} // namespace

void FsDeviceBuild(FsDevice* d, FsContext* owner, std::uint32_t kind) {
    d->owner = owner;
    d->kind = kind;
    FsMountBuild(&d->root, -1);
    d->root.device = d;
    d->running.store(0);
    d->firstRead = d->nextRead = d->firstWrite = d->nextWrite = 0;
    d->readBurst = d->writeBurst = 0;
    d->lastHandle = 0;
    d->burstCount = 0;
    d->lastPos = 0;
    d->thread = nullptr;
    d->wake = plat::CreateEvent(false, false);
    d->kicks.store(0);
    for (int i = 0; i < 8; ++i) d->queueHead[i] = d->queueTail[i] = nullptr;
    d->queueLock.Initialize();
}

std::int32_t FsDeviceStart(FsDevice* d, std::int32_t priority, std::uint32_t stackSize) {
    plat::Lock lock(d->queueLock);
    if (d->running.load()) return kFsErrStarted;
    d->root.name[0] = d->root.root[0] = d->root.currentDir[0] = 0;
    d->root.device = d;
    const StepTable& t = kSteps[d->kind];
    d->firstRead = t.firstRead;
    d->nextRead = t.nextRead;
    d->readBurst = t.readBurst;
    d->firstWrite = t.firstWrite;
    d->nextWrite = t.nextWrite;
    d->writeBurst = t.writeBurst;
    // Created suspended so that the priority and the running flag are in place before the worker
    // executes anything. If creation fails, running stays 0 and the device can be started again.
    d->thread = plat::CreateThreadSuspended(WorkerMain, d, stackSize);
    if (!d->thread) return kFsErrThread;
    // Win32 priorities -2..2 are indices 1..5 (lowest .. highest).
    plat::SetThreadPriorityIndex(d->thread, priority + 3);
    d->running.store(1);
    plat::ResumeThread(d->thread);
    return kFsOk;
}

std::int32_t FsDeviceStop(FsDevice* d, bool evenIfQueued) {
    d->queueLock.Enter();
    if (!d->running.load()) {
        d->queueLock.Leave();
        return kFsOk;
    }
    if (AnyQueued(d) && !evenIfQueued) {
        d->queueLock.Leave();
        return kFsErrBusy;
    }
    // Cleared under the queue lock, under which FsDeviceQueue tests it, so that function adds
    // nothing from here on. Requests still queued stay there until FsDeviceDrain cancels them.
    d->running.store(0);
    FsDeviceWake(d);
    d->queueLock.Leave();
    // The worker takes the queue lock on its way out, so it is joined unlocked.
    plat::JoinThread(d->thread);
    plat::CloseThread(d->thread);
    d->thread = nullptr;
    return kFsOk;
}

// Only for a stopped device: a running worker goes on using its request after leaving the queue
// lock. Finish unlinks the head each time, which is what ends the inner loop.
void FsDeviceDrain(FsDevice* d) {
    plat::Lock lock(d->queueLock);
    for (int q = 0; q < 8; ++q) {
        while (FsRequest* r = d->queueHead[q]) Finish(d, r, kFsErrCancelled);
    }
}

void FsDeviceDestroy(FsDevice* d) {
    d->queueLock.Delete();
    plat::CloseEvent(d->wake);
    d->wake = nullptr;
    d->root.lock.Delete();
}

void FsDeviceWake(FsDevice* d) {
    // The count ends the worker's brief watch and the event ends its wait, so a wake needs both.
    d->kicks.fetch_add(1, std::memory_order_release);
    plat::SetEvent(d->wake);
}

std::int32_t FsDeviceQueue(FsDevice* device, FsRequest* r) {
    const std::uint32_t priority = r->priority.load();
    if (device) {
        bool queued = false;
        {
            plat::Lock lock(device->queueLock);
            if (device->running.load() && priority < 8) {
                Append(device, priority, r);
                queued = true;
            }
        }
        if (queued) {
            FsDeviceWake(device);
            return kFsOk;
        }
    }
    // A null or stopped device, or a priority of 8 or more, fails the request instead of leaving
    // it pending with no worker to finish it.
    plat::Lock lock(r->lock);
    FsRequestFail(r, kFsErrInternal);
    return kFsErrInternal;
}

} // namespace fzgl
