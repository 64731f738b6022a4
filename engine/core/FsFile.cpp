// Public file operations of the engine file system: each takes the file-system lock
// for its bookkeeping and leaves it before it waits.
#include "engine/core/Fs.h"
#include "engine/core/FsInternal.h"
#include "engine/core/FsMirror.h"
#include "engine/core/FsPath.h"

#include <cstring>

namespace fzgl {

namespace {

// A call here turns a handle into its request under the file-system lock, starts the work there
// and, unless told not to wait, leaves the lock and waits for the device worker to finish. A file
// slot holds what belongs to the open file and can be shared by several requests, as windows on
// one file do; a request holds the position, state and error behind one handle. Locks are taken in
// the order file system, request, slot, mount. Without waiting, the caller follows the request
// through its handle and keeps its buffers alive until it is done.
bool IsPending(std::uint32_t state) { return state >= kFsStateOpening && state <= kFsStateCancelling; }

// Sets up slot and request for an open and starts it; the lock is held on entry.
std::int32_t StartOpen(FsContext* fs, FsLocked& locked, FsFileSlot* slot, FsRequest* r, std::uint32_t openFlags,
                       std::uint32_t priority, void* findInfo, std::uint64_t* handle, bool noWait) {
    // Until the request is set up it does not own the slot, so a failure here gives the slot back
    // directly. After that, releasing the request is the whole clean-up.
    if (std::int32_t e = FsRequestSetUp(r, slot, openFlags, priority)) {
        FsSlotGiveBack(slot);
        return e;
    }
    if (std::int32_t e = FsRequestStartOpen(r, findInfo)) {
        FsRequestRelease(r);
        return e;
    }
    const std::uint64_t h = r->handle.load();
    // Without waiting, the handle is handed out before the open has succeeded. If the open then
    // fails, the record stays, its error can be read through the handle, and the caller has to
    // close it.
    if (noWait) {
        *handle = h;
        return kFsOk;
    }
    // Left for the wait, so other callers are not held up by a slow open. It is taken again before
    // a failed request is released.
    locked.Leave();
    const std::int32_t e = FsRequestWaitResult(r);
    FsLocked again(fs);
    if (e != kFsOk) {
        FsRequestRelease(r);
        return e;
    }
    *handle = h;
    return kFsOk;
}

// Resolves the open's target and fills a native slot; lock held.
std::int32_t OpenNativeSlot(FsContext* fs, const char16_t* path, std::uint32_t openFlags, bool forFind,
                            FsFileSlot** slotOut, FsRequest** requestOut, FsMountEntry** mountOut, char16_t* resolved) {
    if (std::int32_t e = FsChooseNativePath(fs, path, openFlags, forFind, mountOut, resolved)) return e;
    *slotOut = FsTakeSlot(fs);
    *requestOut = FsTakeRequest(fs);
    if (!*slotOut || !*requestOut) return kFsErrNoSlot;
    return kFsOk;
}

// Slots are reused, so every field is set afresh, including those only a callback file needs. A
// path too long for the slot is cut to kFsPathUnits - 1 units.
void FillSlot(FsFileSlot* s, std::uint32_t kind, std::uint32_t openFlags, const char16_t* path, FsMountEntry* mount) {
    plat::Lock lock(s->lock);
    s->kind = kind;
    s->openFlags = openFlags;
    s->native = plat::kNoFile;
    // Stays kNoFile until the native file is open, which is what FsOpenSubFile tests.
    s->find = nullptr;
    std::int32_t i = 0;
    for (; path[i] && i + 1 < kFsPathUnits; ++i) s->path[i] = path[i];
    s->path[i] = 0;
    s->creation = s->lastWrite = s->lastAccess = FsDate{};
    s->size = 0;
    s->physicalPos = 0;
    s->desc = FsCallbackFileDesc{};
    s->desc.storage = mount && mount->device ? FsStorageCode(mount->device->kind) : 0;
    s->cbContext = nullptr;
    s->cbOpen = false;
    s->user = nullptr;
    s->mount = mount;
    // Counts the request that opens the file; each FsOpenSubFile on it adds one.
    s->handleCount = 1;
}

} // namespace

// Declares the guard "locked" in the function that uses it, so the lock is held until that
// function returns or calls locked.Leave(). The null test has to come first because the guard uses
// fs.
#define FS_ENTER(fs)                               \
    if (!(fs)) return kFsErrArgument;              \
    FsLocked locked(fs);                           \
    if ((fs)->state != 1) return kFsErrNotStarted;

// Declares r in the calling function. It needs FS_ENTER before it, since handles are decoded under
// the file-system lock.
#define FS_REQUEST(fs, handle, r)                  \
    FsRequest* r = FsDecodeHandle(fs, handle);     \
    if (!r) return kFsErrHandle;

std::int32_t FsOpenFileW(FsContext* fs, const char16_t* path, std::uint32_t openFlags, std::uint32_t priority,
                         std::uint64_t* handle, bool noWait) {
    FS_ENTER(fs);
    if (!handle) return kFsErrArgument;
    FsFileSlot* slot;
    FsRequest* r;
    FsMountEntry* mount;
    char16_t resolved[kFsPathUnits];
    if (std::int32_t e = OpenNativeSlot(fs, path, openFlags, false, &slot, &r, &mount, resolved)) return e;
    if (!mount) return kFsErrPath;
    FillSlot(slot, kFsSlotNative, openFlags, resolved, mount);
    // The null argument is the find information, which only a search passes.
    return StartOpen(fs, locked, slot, r, openFlags, priority, nullptr, handle, noWait);
}

std::int32_t FsOpenFile(FsContext* fs, const char* path, std::uint32_t openFlags, std::uint32_t priority,
                        std::uint64_t* handle, std::uint64_t, bool noWait) {
    char16_t p[kFsPathUnits];
    if (FsToWide(path, p)) return kFsErrText;
    return FsOpenFileW(fs, p, openFlags, priority, handle, noWait);
}

std::int32_t FsOpenCallbackFile(FsContext* fs, const char* path, std::uint32_t openFlags, std::uint32_t priority,
                                const FsCallbackFileDesc* desc, void* user, std::uint64_t* handle, bool noWait) {
    char16_t p[kFsPathUnits];
    if (FsToWide(path, p)) return kFsErrText;
    FS_ENTER(fs);
    if (!desc || !handle) return kFsErrArgument;
    FsDevice* device = nullptr;
    // Maps the storage code to a device: 4 to the first, 3 to the third, and 0, 1 and 2 to the
    // second. An unknown code leaves the pointer null and is refused together with a device that
    // does not exist.
    switch (desc->storage) {
    case 4: device = fs->devices[0]; break;
    case 3: device = fs->devices[2]; break;
    case 0:
    case 1:
    case 2: device = fs->devices[1]; break;
    default: break;
    }
    if (!device) return kFsErrArgument;
    FsFileSlot* slot = FsTakeSlot(fs);
    FsRequest* r = FsTakeRequest(fs);
    if (!slot || !r) return kFsErrNoSlot;
    // The path is stored as given, without resolving it. The device's root serves as the mount,
    // through which a transfer finds its device.
    FillSlot(slot, kFsSlotCallback, openFlags, p, &device->root);
    {
        plat::Lock lock(slot->lock);
        // Has to follow FillSlot, which clears both fields. The description is copied, so the
        // caller's own need not outlive the call.
        slot->desc = *desc;
        slot->user = user;
    }
    return StartOpen(fs, locked, slot, r, openFlags, priority, nullptr, handle, noWait);
}

std::int32_t FsFindFirstFileW(FsContext* fs, const char16_t* pattern, std::uint32_t openFlags, std::uint32_t priority,
                              FsInfo* info, std::uint64_t* handle, bool noWait) {
    FS_ENTER(fs);
    if (!info || !handle) return kFsErrArgument;
    const char16_t* name = FsPathFileName(pattern);
    if (!name) return kFsErrPath;
    // Resolve the directory part; the name part is appended to the result.
    char16_t dir[kFsPathUnits];
    const std::int32_t dirLen = static_cast<std::int32_t>(name - pattern);
    for (std::int32_t i = 0; i < dirLen; ++i) dir[i] = pattern[i];
    dir[dirLen] = 0;
    FsMountEntry* mount = nullptr;
    char16_t resolved[kFsPathUnits];
    // Starts as an error so that a native path, which skips the resolution below, takes the branch
    // that chooses a native path.
    std::int32_t e = kFsErrPath;
    if (!(openFlags & kFsOpenNativePath)) {
        // A bare name is looked for in the current directory.
        e = FsResolvePath(fs, dirLen ? dir : u".", &mount, resolved, u'/');
    }
    // The path resolved to the root above all mounts, so the entries found are the mounts
    // themselves. They are listed here from the mount list, without a worker.
    if (e == kFsOk && !mount && fs->slashRooted) {
        FsFileSlot* slot = FsTakeSlot(fs);
        FsRequest* r = FsTakeRequest(fs);
        if (!slot || !r) return kFsErrNoSlot;
        char16_t listing[kFsPathUnits];
        listing[0] = u'/';
        FsCopyPathSeparators(name, listing + 1, kFsPathUnits - 1, u'/');
        FillSlot(slot, kFsSlotFind, openFlags, listing, nullptr);
        if ((e = FsRequestSetUp(r, slot, openFlags, priority)) != kFsOk) {
            FsSlotGiveBack(slot);
            return e;
        }
        for (FsMountEntry* m = fs->mountList; m; m = m->next) {
            // The mount name's leading slash is skipped for the match: the pattern "/d*" compares
            // "data" of the mount "/data" with "d*".
            if (!FsMatchWildcard(m->name + 1, name)) continue;
            *info = FsInfo{};
            info->type = kFsInfoDirectory;
            FsToMultibyte(m->name, info->name, sizeof info->name);
            plat::Lock lock(r->lock);
            // Remembers the mount just reported, from which FsFindNextFile goes on. The request is
            // ready at once, so noWait makes no difference here.
            r->listedMount = m;
            r->state = kFsStateReady;
            *handle = r->handle.load();
            return kFsOk;
        }
        // With no mount matching, the search is given up and the caller gets no handle to close.
        FsRequestRelease(r);
        return kFsErrNoMoreEntries;
    }
    if (e == kFsOk && mount) {
        std::int32_t n = FsPathLength(resolved);
        if (n > 0 && resolved[n - 1] != u'/') {
            if (n + 1 >= kFsPathUnits) return kFsErrText;
            resolved[n++] = u'/';
            resolved[n] = 0;
        }
        if (FsCopyPathSeparators(name, resolved + n, kFsPathUnits - n, u'/') != kFsOk) return kFsErrText;
    } else {
        // With kFsOpenNoFallback, the resolution error is final. Otherwise the whole pattern is
        // tried as a native path.
        if (e != kFsOk && (openFlags & kFsOpenNoFallback) && !(openFlags & kFsOpenNativePath)) return e;
        if ((e = FsChooseNativePath(fs, pattern, openFlags | kFsOpenNativePath, true, &mount, resolved)) != kFsOk)
            return e;
        // A pattern that was not marked as native is accepted here only when the file system
        // allows the fallback, even if a native path could be formed.
        if (!fs->nativeFallback && !(openFlags & kFsOpenNativePath)) return kFsErrPath;
    }
    FsFileSlot* slot = FsTakeSlot(fs);
    FsRequest* r = FsTakeRequest(fs);
    if (!slot || !r) return kFsErrNoSlot;
    FillSlot(slot, kFsSlotFind, openFlags, resolved, mount);
    // The worker's result goes to info, so with noWait the caller must keep info alive until the
    // request is done.
    return StartOpen(fs, locked, slot, r, openFlags, priority, info, handle, noWait);
}

std::int32_t FsFindFirstFile(FsContext* fs, const char* pattern, std::uint32_t openFlags, std::uint32_t priority,
                             FsInfo* info, std::uint64_t* handle, bool noWait) {
    char16_t p[kFsPathUnits];
    if (FsToWide(pattern, p)) return kFsErrText;
    return FsFindFirstFileW(fs, p, openFlags, priority, info, handle, noWait);
}

std::int32_t FsFindNextFile(FsContext* fs, std::uint64_t handle, FsInfo* info, bool noWait) {
    FS_ENTER(fs);
    FS_REQUEST(fs, handle, r);
    if (!info) return kFsErrArgument;
    // Without a mount this is the listing of mounts started by FsFindFirstFileW.
    if (!r->mount) {
        // A listing of the mounts: served here, without a worker.
        plat::Lock lock(r->lock);
        if (r->kind != kFsKindFind) return kFsErrKind;
        if (r->state == kFsStateNotOpen) return kFsErrNotOpen;
        if (IsPending(r->state)) return kFsErrBusy;
        if (r->state == kFsStateFailed) return r->error;
        // The last reported mount is looked up in the list again before its next pointer is used.
        // If it has been removed meanwhile, the listing ends instead of following a stale pointer.
        FsMountEntry* m = fs->mountList;
        while (m && m != r->listedMount) m = m->next;
        if (!m) return kFsErrNoMoreEntries;
        const char16_t* name = r->slot->path + 1;
        for (m = m->next; m; m = m->next) {
            if (!FsMatchWildcard(m->name + 1, name)) continue;
            *info = FsInfo{};
            info->type = kFsInfoDirectory;
            FsToMultibyte(m->name, info->name, sizeof info->name);
            r->listedMount = m;
            return kFsOk;
        }
        // With the cursor null, a further call searches the list to its end and again answers
        // kFsErrNoMoreEntries.
        r->listedMount = nullptr;
        return kFsErrNoMoreEntries;
    }
    if (std::int32_t e = FsRequestStartFindNext(r, info)) return e;
    if (noWait) return kFsOk;
    locked.Leave();
    return FsRequestWaitResult(r);
}

std::int32_t FsOpenSubFile(FsContext* fs, std::uint64_t source, std::uint64_t offset, std::uint64_t size,
                           std::uint32_t openFlags, std::uint32_t priority, std::uint64_t* handle) {
    FS_ENTER(fs);
    FS_REQUEST(fs, source, src);
    if (!handle) return kFsErrArgument;
    FsFileSlot* slot;
    std::uint64_t fileSize, base;
    std::uint32_t srcFlags;
    FsMountEntry* mount;
    std::int32_t kind;
    {
        plat::Lock lock(src->lock);
        kind = src->kind;
        if (kind != kFsKindNative && kind != kFsKindCallback) return kFsErrArgument;
        slot = src->slot;
        srcFlags = src->openFlags;
        mount = src->mount;
        base = src->base;
        if (src->window) {
            // Within the outer window, written so that nothing can overflow.
            if (offset > src->size || size > src->size - offset) return kFsErrArgument;
            // The offset becomes one within the file. With an outer window at base 1000 of size
            // 500, offset 200 and size 300 just fit and give 1200; size 301 is refused because 500
            // - 200 is only 300.
            offset += base;
        }
    }
    {
        plat::Lock lock(slot->lock);
        // A native file whose open has not completed yet has no size to check a window against.
        if (kind == kFsKindNative && slot->native == plat::kNoFile) return kFsErrArgument;
        fileSize = slot->size;
    }
    // The offset must lie before the end, so even an empty window at the very end is refused.
    // Testing it first also keeps the subtraction from wrapping.
    if (!(offset < fileSize) || size > fileSize - offset) return kFsErrArgument;
    const std::uint32_t access = openFlags & kFsOpenAccessMask;
    if (access == 0) return kFsErrArgument;
    // Windows are read-only, and so must be the handle they are made from.
    if (access != kFsOpenRead) return kFsErrNotWritable;
    if ((srcFlags & kFsOpenAccessMask) != kFsOpenRead) return kFsErrNotReadable;
    FsRequest* r = FsTakeRequest(fs);
    if (!r) return kFsErrNoSlot;
    {
        plat::Lock lock(slot->lock);
        // The new request shares the slot, so it has to be counted before it can be closed
        // independently of the source.
        ++slot->handleCount;
    }
    plat::Lock lock(r->lock);
    r->kind = kind;
    r->mount = mount;
    FsRequestJoinMount(r, mount);
    r->openFlags = openFlags & ~0xEu;
    r->priority.store(priority);
    r->slot = slot;
    // The base counts from the start of the file, even for a window within a window, so the new
    // request does not depend on the source's window.
    r->base = offset;
    r->size = size;
    r->pos = 0;
    r->window = 1;
    // Nothing has to be opened, so the request is ready at once and marked done below; a wait on
    // it then returns immediately.
    r->state = kFsStateReady;
    r->error = 0;
    *handle = FsIssueHandle(r);
    FsRequestSetDone(r);
    return kFsOk;
}

std::int32_t FsReadFileAt(FsContext* fs, std::uint64_t handle, std::uint64_t position, void* buffer,
                          std::uint64_t size, std::uint64_t* count, bool noWait) {
    FS_ENTER(fs);
    FS_REQUEST(fs, handle, r);
    // A non-null device means the mirror cache can serve this read. It is passed to the start of
    // the read in place of the file's own device.
    FsDevice* mirrorDevice = FsMirrorHolds(fs->mirror, r);
    if (std::int32_t e = FsRequestStartRead(r, position, buffer, size, count, mirrorDevice)) return e;
    if (noWait) return kFsOk;
    locked.Leave();
    return FsRequestWaitResult(r);
}

std::int32_t FsReadFile(FsContext* fs, std::uint64_t handle, void* buffer, std::uint64_t size, std::uint64_t* count,
                        bool noWait) {
    // kFsCurrentPosition stands for the position the handle is at, so successive calls read on
    // from one another.
    return FsReadFileAt(fs, handle, kFsCurrentPosition, buffer, size, count, noWait);
}

std::int32_t FsWriteFileAt(FsContext* fs, std::uint64_t handle, std::uint64_t position, const void* buffer,
                           std::uint64_t size, std::uint64_t* count, bool beyondEnd, bool noWait) {
    FS_ENTER(fs);
    FS_REQUEST(fs, handle, r);
    if (std::int32_t e = FsRequestStartWrite(r, position, buffer, size, count, beyondEnd)) return e;
    if (noWait) return kFsOk;
    locked.Leave();
    return FsRequestWaitResult(r);
}

std::int32_t FsWriteFile(FsContext* fs, std::uint64_t handle, const void* buffer, std::uint64_t size,
                         std::uint64_t* count, bool noWait) {
    return FsWriteFileAt(fs, handle, kFsCurrentPosition, buffer, size, count, false, noWait);
}

std::int32_t FsSeekFile(FsContext* fs, std::uint64_t handle, std::int64_t offset, std::uint32_t origin,
                        std::uint64_t* position, bool beyondEnd) {
    FS_ENTER(fs);
    FS_REQUEST(fs, handle, r);
    // A seek needs no worker: it is settled under the lock and answers at once.
    return FsRequestSeek(r, offset, origin, position, beyondEnd);
}

std::int32_t FsFlushFile(FsContext* fs, std::uint64_t handle, bool noWait) {
    FS_ENTER(fs);
    FS_REQUEST(fs, handle, r);
    if (std::int32_t e = FsRequestStartFlush(r)) return e;
    if (noWait) return kFsOk;
    locked.Leave();
    return FsRequestWaitResult(r);
}

std::int32_t FsCancelFile(FsContext* fs, std::uint64_t handle, bool noWait) {
    FS_ENTER(fs);
    FS_REQUEST(fs, handle, r);
    if (std::int32_t e = FsRequestCancel(r)) return e;
    if (noWait) return kFsOk;
    locked.Leave();
    // Waits for the request to come to rest, not for its result: the answer is kFsOk even though
    // the request itself ends as cancelled.
    FsRequestAwaitDone(r);
    return kFsOk;
}

namespace {

std::int32_t CloseCommon(FsContext* fs, std::uint64_t* handle, bool noWait, bool find) {
    FS_ENTER(fs);
    if (!handle) return kFsErrArgument;
    FS_REQUEST(fs, *handle, r);
    {
        plat::Lock lock(r->lock);
        // Keeps FsCloseFile from closing a search and FsFindClose from closing a file.
        if ((r->kind == kFsKindFind) != find) return kFsErrKind;
    }
    // Has three kinds of answer: negative for an error, kFsOk when the request was closed at once,
    // and positive when the worker has to close it.
    const std::int32_t e = FsRequestClose(r);
    if (e < 0) return e;
    if (e == kFsOk) {
        *handle = 0;
        return kFsOk;
    }
    // The caller's handle is left as it is, so it can still be polled; FsGetFileState answers 0
    // for it once the close has released the record.
    if (noWait) return kFsOk;
    locked.Leave();
    FsRequestAwaitDone(r);
    FsLocked again(fs);
    plat::Lock lock(r->lock);
    // A successful close released the record, so its handle no longer matches. If it still does,
    // the close failed, and the caller keeps a valid handle and gets the stored error.
    if (r->handle.load() == *handle) return r->state == kFsStateFailed ? r->error : kFsErrInternal;
    *handle = 0;
    return kFsOk;
}

std::int32_t AbortCommon(FsContext* fs, std::uint64_t handle, bool find) {
    FS_ENTER(fs);
    FS_REQUEST(fs, handle, r);
    {
        plat::Lock lock(r->lock);
        if ((r->kind == kFsKindFind) != find) return kFsErrKind;
    }
    // Repeats because the lock is left during the wait: another thread can start a new operation
    // on the handle in that gap, and the close then answers busy.
    for (;;) {
        if (FsRequestCancel(r) != kFsErrNothingPending) {
            locked.Leave();
            FsRequestAwaitDone(r);
            locked.Enter(fs);
        }
        const std::int32_t e = FsRequestClose(r);
        if (e == kFsErrBusy) continue;
        // The worker performs the close, so it is waited for before the handle is compared.
        if (e == 1) {
            locked.Leave();
            FsRequestAwaitDone(r);
            locked.Enter(fs);
            // A close that failed on the worker still frees the record.
            if (r->handle.load() == handle) FsRequestRelease(r);
        } else if (e < 0) {
            // An error other than busy does not keep the handle alive: the record is released
            // anyway, and the abort still succeeds.
            FsRequestRelease(r);
        }
        return kFsOk;
    }
}

} // namespace

std::int32_t FsCloseFile(FsContext* fs, std::uint64_t* handle, bool noWait) {
    return CloseCommon(fs, handle, noWait, false);
}

std::int32_t FsFindClose(FsContext* fs, std::uint64_t* handle, bool noWait) {
    return CloseCommon(fs, handle, noWait, true);
}

std::int32_t FsAbortFile(FsContext* fs, std::uint64_t handle) { return AbortCommon(fs, handle, false); }
std::int32_t FsAbortFind(FsContext* fs, std::uint64_t handle) { return AbortCommon(fs, handle, true); }

std::int32_t FsWaitFile(FsContext* fs, std::uint64_t handle, std::uint32_t* state) {
    FS_ENTER(fs);
    FS_REQUEST(fs, handle, r);
    // Waiting with the lock held would block the other file calls for the whole operation.
    locked.Leave();
    FsRequestAwaitDone(r);
    plat::Lock lock(r->lock);
    // A failed operation shows here as its state; the return value only says that the wait took
    // place.
    if (state) *state = r->state;
    return kFsOk;
}

std::int32_t FsGetFileState(FsContext* fs, std::uint64_t handle, std::int32_t* error) {
    if (!fs) return kFsErrArgument;
    FsLocked locked(fs);
    if (fs->state != 1) return kFsErrArgument;
    FsRequest* r = FsDecodeHandle(fs, handle);
    // An unknown or already closed handle answers 0, not an error, which lets a caller poll a
    // close started without waiting.
    if (!r) return 0;
    plat::Lock lock(r->lock);
    // error is written only for a failed request and otherwise keeps what the caller had in it.
    if (r->state == kFsStateFailed && error) *error = r->error;
    return static_cast<std::int32_t>(r->state);
}

std::int32_t FsClearFileError(FsContext* fs, std::uint64_t handle) {
    FS_ENTER(fs);
    FS_REQUEST(fs, handle, r);
    plat::Lock lock(r->lock);
    // Only a failed request is made ready again; a pending one keeps its state, which the worker
    // still relies on.
    if (r->state == kFsStateFailed) {
        r->state = kFsStateReady;
        r->error = 0;
    }
    return kFsOk;
}

std::int32_t FsSetFilePriority(FsContext* fs, std::uint64_t handle, std::uint32_t priority) {
    FS_ENTER(fs);
    FS_REQUEST(fs, handle, r);
    // Only stored: the device's worker moves a queued request to its new queue on its next pass. A
    // value of 8 or more leaves a queued request where it is, and later starts through
    // FsDeviceQueue fail.
    r->priority.store(priority);
    return kFsOk;
}

namespace {

// What the getters answer, read under the request lock; false for a handle that is
// not valid (or a file system that is not started).
struct Snapshot {
    std::uint32_t priority, openFlags;
    std::int32_t kind;
    std::uint64_t position, size;
};

bool TakeSnapshot(FsContext* fs, std::uint64_t handle, Snapshot* out) {
    if (!fs) return false;
    FsLocked locked(fs);
    FsRequest* r = fs->state == 1 ? FsDecodeHandle(fs, handle) : nullptr;
    if (!r) return false;
    plat::Lock lock(r->lock);
    const bool transfer = r->state == kFsStateReading || r->state == kFsStateWriting;
    // For a pending write of 8192 bytes at 4096, the end is 12288; in a file of 10000 bytes both
    // the position and the size are then answered as 12288.
    const std::uint64_t end = r->transferPos + r->remaining;
    out->priority = r->priority.load();
    out->openFlags = r->openFlags;
    out->kind = r->kind;
    // While a transfer is pending: where it will leave the position (and a write the size).
    out->position = transfer ? end : r->pos;
    out->size = r->state == kFsStateWriting && end > r->size ? end : r->size;
    return true;
}

} // namespace

std::uint32_t FsGetFilePriority(FsContext* fs, std::uint64_t handle) {
    Snapshot s;
    // The snapshot is filled only on success, so its fields are read only after that test. An
    // invalid handle answers 2 here and 0 in the other getters.
    return TakeSnapshot(fs, handle, &s) ? s.priority : 2;
}

std::uint64_t FsGetFilePosition(FsContext* fs, std::uint64_t handle) {
    Snapshot s;
    return TakeSnapshot(fs, handle, &s) ? s.position : 0;
}

std::uint64_t FsGetFileSize(FsContext* fs, std::uint64_t handle) {
    Snapshot s;
    return TakeSnapshot(fs, handle, &s) && s.kind != kFsKindFind ? s.size : 0;
}

std::uint32_t FsGetFileOpenFlags(FsContext* fs, std::uint64_t handle) {
    Snapshot s;
    return TakeSnapshot(fs, handle, &s) ? s.openFlags : 0;
}

std::int32_t FsSyncFile(FsContext* fs, std::uint64_t handle) {
    FS_ENTER(fs);
    FS_REQUEST(fs, handle, r);
    // Takes the request lock and lets it go, so it returns after whoever holds that lock has left
    // it. It does not wait for a pending transfer.
    plat::Lock lock(r->lock);
    return kFsOk;
}

std::int32_t FsGetFileInfo(FsContext* fs, std::uint64_t handle, FsInfo* info) {
    FS_ENTER(fs);
    FS_REQUEST(fs, handle, r);
    if (!info) return kFsErrArgument;
    std::memset(info, 0, sizeof *info);
    plat::Lock lock(r->lock);
    if (r->kind == kFsKindFind) return kFsErrKind;
    FsFileSlot* slot = r->slot;
    info->type = kFsInfoFile;
    // A pending write already counts in the size, by the same rule as in TakeSnapshot.
    info->size = r->state == kFsStateWriting && r->transferPos + r->remaining > r->size ? r->transferPos + r->remaining
                                                                                       : r->size;
    char16_t name[kFsPathUnits + kFsNameUnits];
    name[0] = 0;
    {
        plat::Lock slotLock(slot->lock);
        info->storage = slot->desc.storage;
        info->creation = slot->creation;
        info->lastWrite = slot->lastWrite;
        info->lastAccess = slot->lastAccess;
        // A window has no name of its own and answers an empty one.
        if (!r->window) {
            std::int32_t n = 0;
            // Only native files get the mount's name in front; a callback file's path was stored
            // as the caller gave it.
            if (r->kind == kFsKindNative && slot->mount) {
                plat::Lock mountLock(slot->mount->lock);
                for (const char16_t* p = slot->mount->name; *p; ++p) name[n++] = *p;
            }
            for (const char16_t* p = slot->path; *p && n + 1 < kFsPathUnits; ++p) name[n++] = *p;
            name[n] = 0;
        }
    }
    return FsToMultibyte(name, info->name, sizeof info->name);
}

#undef FS_ENTER
#undef FS_REQUEST

} // namespace fzgl
