// Request records of the engine file system: handles, the state rules of every
// operation, queueing and waiting.
#include "engine/core/FsInternal.h"

#include <cstdint>

namespace fzgl {

namespace {

// Process-wide: the low five bits tell successive handles of one record apart.
std::atomic<std::uint32_t> g_handleCounter{1};

// A range test: it relies on the states from opening to cancelling having consecutive values, so a
// new pending state must be placed between them.
bool IsPending(std::uint32_t state) { return state >= kFsStateOpening && state <= kFsStateCancelling; }

// Also runs for a record being set up, so that no buffer pointer of an earlier user survives.
void ClearTransfer(FsRequest* r) {
    r->buffer = nullptr;
    r->remaining = 0;
    r->transferPos = 0;
    r->mirrorRead = 0;
}

// The released state: no handle, no file, priority 2.
void ClearRecord(FsRequest* r) {
    r->handle.store(0);
    r->kind = kFsKindNone;
    r->state = kFsStateNotOpen;
    // LeaveMountList needs this pointer, so it has to run before the record is cleared. The list
    // links themselves are not touched here.
    r->mount = nullptr;
    r->priority.store(2);
    r->error = 0;
    r->openFlags = 0;
    r->slot = nullptr;
    r->base = r->size = r->pos = 0;
    r->window = 0;
    r->listedMount = nullptr;
    ClearTransfer(r);
}

} // namespace

// Puts the request at the head of the mount's list under the mount's lock. Without a mount nothing
// happens and onMountList stays as it is.
void FsRequestJoinMount(FsRequest* r, FsMountEntry* mount) {
    if (!mount) return;
    plat::Lock lock(mount->lock);
    r->mprev = nullptr;
    r->mnext = mount->openRequests;
    if (mount->openRequests) mount->openRequests->mprev = r;
    mount->openRequests = r;
    r->onMountList = true;
}

namespace {

void LeaveMountList(FsRequest* r) {
    if (!r->onMountList || !r->mount) return;
    plat::Lock lock(r->mount->lock);
    // Without a predecessor the request is the head, so the mount's own pointer has to move on.
    if (r->mprev) r->mprev->mnext = r->mnext;
    else r->mount->openRequests = r->mnext;
    if (r->mnext) r->mnext->mprev = r->mprev;
    r->mprev = r->mnext = nullptr;
    r->onMountList = false;
}

// The state rules shared by reads, writes, seeks and find-next.
std::int32_t TransferState(const FsRequest* r) {
    if (r->state == kFsStateNotOpen) return kFsErrNotOpen;
    if (IsPending(r->state)) return kFsErrBusy;
    // A failure sticks: later transfers on the request get the stored error back without reaching
    // the device.
    if (r->state == kFsStateFailed) return r->error;
    return kFsOk;
}

FsDevice* DeviceOf(const FsRequest* r) { return r->mount ? r->mount->device : nullptr; }

} // namespace

// Undoes FsIssueHandle: shifting right by 3 restores the address, and the mask removes what is
// left of the sequence. For 0x801F the shift gives 0x1003 and the mask 0x1000.
FsRequest* FsDecodeHandle(FsContext* fs, std::uint64_t handle) {
    if (handle == 0 || !fs->requests) return nullptr;
    const std::uintptr_t address = static_cast<std::uintptr_t>((handle >> 3) & ~std::uint64_t{7});
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(fs->requests);
    const std::uintptr_t end = first + sizeof(FsRequest) * static_cast<std::uintptr_t>(fs->requestCount);
    // Only a record boundary inside the pool is read at all.
    if (address < first || address >= end || (address - first) % sizeof(FsRequest) != 0) return nullptr;
    FsRequest* r = reinterpret_cast<FsRequest*>(address);
    // A handle of an earlier use of the record has another sequence, and a released record holds
    // 0, so both are refused. Sequences repeat after 32 handles issued process-wide.
    return r->handle.load(std::memory_order_relaxed) == handle ? r : nullptr;
}

// A record at 0x1000 with sequence 31 gets 0x8000 | 31 = 0x801F. Records must be aligned to 8
// bytes, which keeps the low six bits free for the five of the sequence.
std::uint64_t FsIssueHandle(FsRequest* request) {
    const std::uint32_t sequence = g_handleCounter.fetch_add(1, std::memory_order_relaxed) & 31u;
    const std::uint64_t h = (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(request)) << 3) | sequence;
    request->handle.store(h, std::memory_order_relaxed);
    return h;
}

// ClearRecord runs before the lock exists, so no other thread may know the record yet.
void FsRequestBuild(FsRequest* r, std::uint32_t index) {
    r->index = index;
    ClearRecord(r);
    r->qprev = r->qnext = nullptr;
    r->queuedOn = nullptr;
    r->mprev = r->mnext = nullptr;
    r->onMountList = false;
    r->listedMount = nullptr;
    r->lock.Initialize();
    r->done = plat::CreateEvent(true, false);
    r->mirrorWait = plat::CreateEvent(false, false);
    r->settled.store(0);
}

// No thread may still hold the lock or wait for the events when this runs.
void FsRequestDestroy(FsRequest* r) {
    r->lock.Delete();
    plat::CloseEvent(r->done);
    plat::CloseEvent(r->mirrorWait);
    r->done = r->mirrorWait = nullptr;
}

std::int32_t FsRequestSetUp(FsRequest* r, FsFileSlot* slot, std::uint32_t openFlags, std::uint32_t priority) {
    plat::Lock lock(r->lock);
    // The record must be free and off its former mount's list; joining a second list would break
    // the links of the first.
    if (r->handle.load() != 0 || r->onMountList) return kFsErrInternal;
    // Indexed by the slot's kind, so the order must follow the values of the slot kinds; the mask
    // keeps the index inside the table.
    static const std::int32_t kKinds[4] = {kFsKindNone, kFsKindNative, kFsKindFind, kFsKindCallback};
    r->kind = kKinds[slot->kind & 3];
    if (r->kind == kFsKindNone) return kFsErrInternal;
    r->mount = slot->mount;
    // Takes the mount lock while the request lock is held. FsRequestRelease nests them in the same
    // order, which must stay so to avoid a deadlock.
    FsRequestJoinMount(r, slot->mount);
    ClearTransfer(r);
    r->state = kFsStateNotOpen;
    r->priority.store(priority);
    r->openFlags = openFlags;
    r->slot = slot;
    r->base = r->size = r->pos = 0;
    r->window = 0;
    r->error = 0;
    r->listedMount = nullptr;
    // Issued after the fields are filled, because from here on FsDecodeHandle accepts the record.
    FsIssueHandle(r);
    // Nothing is pending yet, so a wait at this point returns at once.
    FsRequestSetDone(r);
    return kFsOk;
}

std::int32_t FsRequestStartOpen(FsRequest* r, void* findInfo) {
    FsDevice* device;
    {
        plat::Lock lock(r->lock);
        if (r->handle.load() == 0) return kFsErrNotOpen;
        if (r->state == kFsStateReady) return kFsErrAlreadyOpen;
        if (IsPending(r->state)) return kFsErrBusy;
        if (r->state == kFsStateFailed) return kFsErrKind;
        // A find needs an FsInfo for its first match, and the other kinds must not bring one.
        if ((r->kind == kFsKindFind) != (findInfo != nullptr)) return kFsErrKind;
        device = DeviceOf(r);
        if (!device) return kFsErrInternal;
        if (r->kind == kFsKindNative) {
            const std::uint32_t access = r->openFlags & kFsOpenAccessMask;
            if (access == 0) return kFsErrArgument;
            if ((access & kFsOpenWrite) && device->firstWrite == 0) return kFsErrNotWritable;
        }
        r->buffer = findInfo;
        r->state = kFsStateOpening;
        // Cleared before queueing: done later, it could wipe out the signal of a worker that had
        // already finished, and the wait would hang.
        FsRequestClearDone(r);
    }
    // Queued after the request lock is dropped, since the steps that carry out the work take that
    // lock themselves.
    return FsDeviceQueue(device, r);
}

std::int32_t FsRequestStartRead(FsRequest* r, std::uint64_t position, void* buffer, std::uint64_t size,
                                std::uint64_t* count, FsDevice* mirrorDevice) {
    FsDevice* device;
    {
        plat::Lock lock(r->lock);
        if (std::int32_t e = TransferState(r)) return e;
        if (r->kind != kFsKindNative && r->kind != kFsKindCallback) return kFsErrKind;
        if (!(r->openFlags & kFsOpenRead)) return kFsErrNotReadable;
        const std::uint64_t at = position == kFsCurrentPosition ? r->pos : position;
        // A position equal to the size passes: it becomes a read of 0 bytes, which is still
        // queued.
        if (at > r->size) {
            // Nothing can be read there; answered as a short transfer without
            // touching the file, so no read ever leaves a window.
            FsRequestFail(r, kFsErrShort);
            return kFsErrShort;
        }
        // Compared by subtraction because at + size could wrap. In a file of 100 bytes, 64 bytes
        // asked for at 90 become 10.
        const std::uint64_t n = size < r->size - at ? size : r->size - at;
        r->transferPos = at;
        r->pos = at;
        r->remaining = n;
        r->buffer = buffer;
        // Callback files are read through their own device even when a mirror device is given.
        r->mirrorRead = (mirrorDevice && r->kind == kFsKindNative) ? 1 : 0;
        r->state = kFsStateReading;
        FsRequestClearDone(r);
        if (count) *count = n;
        device = r->mirrorRead ? mirrorDevice : DeviceOf(r);
    }
    return FsDeviceQueue(device, r);
}

std::int32_t FsRequestStartWrite(FsRequest* r, std::uint64_t position, const void* buffer, std::uint64_t size,
                                 std::uint64_t* count, bool beyondEnd) {
    FsDevice* device;
    {
        plat::Lock lock(r->lock);
        if (std::int32_t e = TransferState(r)) return e;
        if (r->kind != kFsKindNative && r->kind != kFsKindCallback) return kFsErrKind;
        if (!(r->openFlags & kFsOpenWrite)) return kFsErrNotWritable;
        std::uint64_t at = r->pos;
        // With a size of 100, position 150 becomes 100, or stays 150 when beyondEnd is set. The
        // current position is used unclipped, so a seek may have left it past the end.
        if (position != kFsCurrentPosition) at = (!beyondEnd && position > r->size) ? r->size : position;
        r->transferPos = at;
        r->pos = at;
        r->remaining = size;
        // Reads and writes share the one buffer field; FsPerformWrite passes it on as the data to
        // be written.
        r->buffer = const_cast<void*>(buffer);
        r->mirrorRead = 0;
        r->state = kFsStateWriting;
        FsRequestClearDone(r);
        if (count) *count = size;
        device = DeviceOf(r);
    }
    return FsDeviceQueue(device, r);
}

std::int32_t FsRequestStartFlush(FsRequest* r) {
    FsDevice* device;
    {
        plat::Lock lock(r->lock);
        if (r->state == kFsStateNotOpen) return kFsErrNotOpen;
        // A second flush joins the one under way: nothing is queued, and waiting for the request
        // covers both.
        if (r->state == kFsStateFlushing) return kFsOk;
        if (IsPending(r->state)) return kFsErrBusy;
        if (r->state == kFsStateFailed) return r->error;
        if (r->kind == kFsKindFind) return kFsErrKind;
        if (!(r->openFlags & kFsOpenWrite)) return kFsErrNotWritable;
        r->state = kFsStateFlushing;
        FsRequestClearDone(r);
        device = DeviceOf(r);
    }
    return FsDeviceQueue(device, r);
}

std::int32_t FsRequestStartFindNext(FsRequest* r, FsInfo* info) {
    FsDevice* device;
    {
        plat::Lock lock(r->lock);
        if (r->kind != kFsKindFind) return kFsErrKind;
        if (std::int32_t e = TransferState(r)) return e;
        r->buffer = info;
        // A find delivers one entry through buffer and counts no bytes, so remaining plays no part
        // in it.
        r->remaining = 0;
        r->state = kFsStateReading;
        FsRequestClearDone(r);
        device = DeviceOf(r);
    }
    return FsDeviceQueue(device, r);
}

// Changes pos and nothing else; no worker is involved and the file itself is not moved.
std::int32_t FsRequestSeek(FsRequest* r, std::int64_t offset, std::uint32_t origin, std::uint64_t* position,
                           bool beyondEnd) {
    plat::Lock lock(r->lock);
    if (std::int32_t e = TransferState(r)) return e;
    std::int64_t base;
    switch (origin) {
    case kFsSeekStart: base = 0; break;
    case kFsSeekCurrent: base = static_cast<std::int64_t>(r->pos); break;
    case kFsSeekEnd: base = static_cast<std::int64_t>(r->size); break;
    default: return kFsErrArgument;
    }
    // Saturating: offsets near the limits must not wrap into a valid position.
    std::int64_t target;
    // From position 10, an offset of INT64_MAX overflows and gives INT64_MAX, which the line below
    // cuts to the size unless beyondEnd is set.
    if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : INT64_MAX;
    std::uint64_t at = target < 0 ? 0 : static_cast<std::uint64_t>(target);
    if (!beyondEnd && at > r->size) at = r->size;
    r->pos = at;
    if (position) *position = at;
    return kFsOk;
}

// Sets a mark that PlanStep, ReadFind and FsAdvanceTransfer look at between file accesses. A step
// already running is not interrupted and the done event is not set here, so the caller still has
// to wait.
std::int32_t FsRequestCancel(FsRequest* r) {
    plat::Lock lock(r->lock);
    if (!IsPending(r->state)) return kFsErrNothingPending;
    r->state = kFsStateCancelling;
    return kFsOk;
}

// Answers 0 when the request is closed and released, 1 when the close has been queued, and an
// error otherwise. After 1 the record is still taken; it is not released on that path.
std::int32_t FsRequestClose(FsRequest* r) {
    r->lock.Enter();
    if (r->state == kFsStateNotOpen) {
        r->lock.Leave();
        FsRequestRelease(r);
        return kFsOk;
    }
    if (IsPending(r->state)) {
        r->lock.Leave();
        return kFsErrBusy;
    }
    bool last = true;
    if (r->kind != kFsKindFind) {
        plat::Lock slotLock(r->slot->lock);
        last = r->slot->handleCount <= 1;
    }
    // Other handles share the file, so this one just gives up its share and the file stays open.
    if (!last) {
        r->lock.Leave();
        FsRequestRelease(r);
        return kFsOk;
    }
    r->state = kFsStateClosing;
    FsDevice* device = DeviceOf(r);
    if (!device || device->firstWrite == 0) {
        // The disc device has no write steps, so nothing is in flight: close here.
        // A listing of the mounts has no device at all.
        r->lock.Leave();
        // Both calls take the request lock themselves, which is why it has been left before them.
        FsPerformClose(r);
        FsRequestRelease(r);
        return kFsOk;
    }
    FsRequestClearDone(r);
    r->lock.Leave();
    const std::int32_t e = FsDeviceQueue(device, r);
    return e == kFsOk ? 1 : e;
}

void FsRequestRelease(FsRequest* r) {
    plat::Lock lock(r->lock);
    if (r->handle.load() != 0) {
        if (FsFileSlot* slot = r->slot) {
            slot->lock.Enter();
            const bool last = slot->handleCount <= 1;
            slot->lock.Leave();
            // Closing under a transfer is never done: callers stop the workers or
            // wait for pending work before a release. Other handles keep the file.
            if (last && r->state != kFsStateNotOpen && (!IsPending(r->state) || r->state == kFsStateClosing))
                FsSlotCloseResource(slot);
            // Comes after the close, because giving back the last share wipes the handles from the
            // slot.
            FsSlotGiveBack(slot);
        }
        LeaveMountList(r);
    }
    ClearRecord(r);
    FsRequestSetDone(r);
}

// FsRequestStartRead calls this with the request lock held. State and error are stored before the
// signal, so a woken waiter finds them in place.
void FsRequestFail(FsRequest* r, std::int32_t error) {
    r->state = kFsStateFailed;
    r->error = error;
    FsRequestSetDone(r);
}

void FsRequestSetDone(FsRequest* r) {
    // Set before the event so that a thread watching settled can notice the end without a kernel
    // wait; the release order makes earlier writes visible to an acquiring reader.
    r->settled.store(1, std::memory_order_release);
    plat::SetEvent(r->done);
}

void FsRequestClearDone(FsRequest* r) {
    r->settled.store(0, std::memory_order_release);
    plat::ResetEvent(r->done);
}

// The event is still waited for after the watch: it, not the mirror, is the answer.
void FsRequestAwaitDone(FsRequest* r) {
    FsWatchBriefly(r->settled, 0);
    plat::WaitEvent(r->done, plat::kInfinite);
}

std::int32_t FsRequestWaitResult(FsRequest* r) {
    FsRequestAwaitDone(r);
    plat::Lock lock(r->lock);
    if (r->state == kFsStateReady) return kFsOk;
    if (r->state == kFsStateFailed) return r->error;
    // Reached when the request is in neither end state, for instance after FsRequestSetUp without
    // an open, where done is already set.
    return kFsErrInternal;
}

} // namespace fzgl
