// The steps the workers carry out: open, read, write, flush and close of native
// files, find enumerations and callback files.
#include "engine/core/Fs.h"
#include "engine/core/FsBlockCache.h"
#include "engine/core/FsInternal.h"
#include "engine/core/FsMirror.h"
#include "engine/core/FsPath.h"

#include <cstring>

namespace fzgl {

namespace {

void DatesFromTimes(FsFileSlot* slot, const plat::FileTimes& t) {
    FsDateFromFileTime(t.creation, &slot->creation);
    FsDateFromFileTime(t.lastWrite, &slot->lastWrite);
    FsDateFromFileTime(t.lastAccess, &slot->lastAccess);
}

// The file's native path (root + path with backslashes) and, for the block cache,
// the same with forward slashes.
std::int32_t NativePathOf(FsFileSlot* slot, char16_t* out, char16_t separator) {
    FsMountEntry* mount = slot->mount;
    std::int32_t e = FsFormNativePath(mount, slot->path, out, kFsPathUnits);
    // Block cache keys carry forward slashes. A caller that stores, reads or drops blocks has to
    // ask for '/', or its key will differ from the one the blocks are held under.
    if (e == kFsOk && separator == u'/') FsReplacePathChar(out, u'\\', u'/');
    return e;
}

FsBlockCache* ActiveCache(FsRequest* r) {
    FsBlockCache* cache = r->mount && r->mount->device ? r->mount->device->owner->blockCache : nullptr;
    return cache && FsBlockCacheIsActive(cache) ? cache : nullptr;
}

FsMirrorCache* MirrorOf(FsRequest* r) {
    return r->mount && r->mount->device ? r->mount->device->owner->mirror : nullptr;
}

// Takes the handle out of the slot under the lock and closes it outside. If the slot no longer
// holds the expected handle, f stays kNoFile, so two failing steps cannot close the same handle
// twice. Later transfers find kNoFile in the slot and answer kFsErrSystem.
void CloseNative(FsFileSlot* slot, plat::FileHandle expected) {
    plat::FileHandle f = plat::kNoFile;
    {
        plat::Lock lock(slot->lock);
        if (slot->native == expected) {
            f = slot->native;
            slot->native = plat::kNoFile;
        }
    }
    plat::CloseFile(f);
}

// Flag and context are taken and cleared in one locked step, so of several calls just the first
// runs the close callback. The callback runs outside the lock and may be missing.
void CloseCallback(FsFileSlot* slot) {
    void* context = nullptr;
    bool open;
    {
        plat::Lock lock(slot->lock);
        open = slot->cbOpen;
        context = slot->cbContext;
        slot->cbOpen = false;
        slot->cbContext = nullptr;
    }
    if (open && slot->desc.close) slot->desc.close(context, slot->user);
}

// Opens the file, gathers size and times, then publishes them in the slot and last in the request.
// Until the slot is filled the handle belongs to this function, so a failure after OpenFile must
// close it here.
std::int32_t OpenNative(FsRequest* r) {
    FsFileSlot* slot = r->slot;
    char16_t native[kFsPathUnits];
    if (std::int32_t e = NativePathOf(slot, native, u'\\')) return e;
    const std::uint32_t flags = r->openFlags;
    const std::uint32_t access = flags & kFsOpenAccessMask;
    if (access == 0) return kFsErrArgument;
    plat::Disposition disposition = plat::Disposition::OpenExisting;
    // Write with create and without keep empties the file, so its size is known to be 0 and is not
    // asked for below. With keep, an existing file retains its contents and the real size is
    // needed. Create without write has no effect.
    const bool truncate = (access & kFsOpenWrite) && (flags & kFsOpenCreate) && !(flags & kFsOpenKeepExisting);
    if ((access & kFsOpenWrite) && (flags & kFsOpenCreate))
        disposition = (flags & kFsOpenKeepExisting) ? plat::Disposition::OpenAlways : plat::Disposition::CreateAlways;
    const std::uint32_t osAccess = ((access & kFsOpenRead) ? std::uint32_t{plat::kAccessRead} : 0u) |
                                   ((access & kFsOpenWrite) ? std::uint32_t{plat::kAccessWrite} : 0u);
    const std::uint32_t share = access == kFsOpenRead ? std::uint32_t{plat::kShareRead} : 0u;
    plat::FileHandle f;
    if (std::uint32_t os = plat::OpenFile(native, osAccess, share, disposition, &f)) return FsMapError(os);
    std::uint64_t size = 0;
    plat::FileTimes times{};
    std::uint32_t os = truncate ? 0 : plat::GetFileSize(f, &size);
    if (os == 0) os = plat::GetFileTimes(f, &times);
    if (os != 0) {
        plat::CloseFile(f);
        return FsMapError(os);
    }
    if (access & kFsOpenWrite) {
        // Whatever the open flags, a file opened for writing leaves no stale blocks.
        if (FsBlockCache* cache = ActiveCache(r)) {
            char16_t key[kFsPathUnits];
            if (NativePathOf(slot, key, u'/') == kFsOk) FsBlockCacheDropFile(cache, key);
        }
    }
    {
        plat::Lock lock(slot->lock);
        slot->native = f;
        slot->size = size;
        DatesFromTimes(slot, times);
    }
    // The slot lock has been dropped by now. FsRequestRelease takes the slot lock while holding
    // the request lock, so nesting them the other way round here could deadlock.
    plat::Lock lock(r->lock);
    r->size = size;
    r->pos = 0;
    return kFsOk;
}

// The open itself delivers the first match into the caller's FsInfo; ReadFind fetches the later
// ones.
std::int32_t OpenFind(FsRequest* r) {
    FsFileSlot* slot = r->slot;
    char16_t pattern[kFsPathUnits];
    if (std::int32_t e = NativePathOf(slot, pattern, u'\\')) return e;
    plat::Find* find = nullptr;
    plat::FindData data;
    if (std::uint32_t os = plat::FindFirst(pattern, &find, &data)) return FsMapError(os);
    FsInfo* info;
    {
        plat::Lock lock(r->lock);
        info = static_cast<FsInfo*>(r->buffer);
    }
    const std::int32_t e = FsFillFindInfo(slot, data, info);
    // The slot does not own the enumeration yet, so it would leak if it were not closed here.
    if (e != kFsOk) {
        plat::FindClose(find);
        return e;
    }
    plat::Lock lock(slot->lock);
    slot->find = find;
    return kFsOk;
}

std::int32_t OpenCallback(FsRequest* r) {
    FsFileSlot* slot = r->slot;
    char path[kFsPathUnits * 3];
    if (FsToMultibyte(slot->path, path, kFsPathUnits) != kFsOk) return kFsErrText;
    const FsCallbackFileDesc& d = slot->desc;
    void* context = nullptr;
    // Checked before the file is opened, which lets later code call getTimes without a null test.
    // Seek, write, flush and close may be missing.
    if (!d.open || !d.getSize || !d.getTimes) return kFsErrArgument;
    if (std::int32_t e = d.open(path, r->openFlags, &context, slot->user)) return e;
    std::uint64_t size = 0;
    FsDate c{}, w{}, a{};
    std::int32_t e = d.getSize(context, &size, slot->user);
    if (e == kFsOk) e = d.getTimes(context, &c, &w, &a, slot->user);
    // The file is open but the slot does not hold the context, so CloseCallback could not reach
    // it.
    if (e != kFsOk) {
        if (d.close) d.close(context, slot->user);
        return e;
    }
    {
        plat::Lock lock(slot->lock);
        slot->cbContext = context;
        slot->cbOpen = true;
        slot->size = size;
        slot->physicalPos = 0;
        slot->creation = c;
        slot->lastWrite = w;
        slot->lastAccess = a;
    }
    plat::Lock lock(r->lock);
    r->size = size;
    r->pos = 0;
    return kFsOk;
}

// Seeks a callback file to position unless it stands there; failures close it.
std::int32_t CallbackSeek(FsFileSlot* slot, std::uint64_t position) {
    // physicalPos follows the bytes moved by earlier steps, so sequential transfers need no seek,
    // and a description without a seek callback still works for them.
    if (slot->physicalPos == position) return kFsOk;
    // Starts at a value no real position has, so a callback that reports success without setting
    // it counts as a failed seek.
    std::uint64_t landed = ~0ull;
    const std::int32_t e = slot->desc.seek ? slot->desc.seek(slot->cbContext, position, 0, &landed, slot->user)
                                           : kFsErrArgument;
    if (e != kFsOk || landed != position) {
        CloseCallback(slot);
        // A seek that reports success but lands elsewhere is a short transfer.
        return e != kFsOk ? e : kFsErrShort;
    }
    slot->physicalPos = position;
    return kFsOk;
}

// The inputs of one step, copied under the request lock so that the slow file work can run without
// holding it.
struct StepPlan {
    FsFileSlot* slot;
    std::uint64_t position; // absolute in the file
    std::uint64_t count;
    unsigned char* buffer;
    std::uint32_t flags;
    std::int32_t kind;
};

// Reads the bookkeeping under the request lock; -20 when a cancel came first.
std::int32_t PlanStep(FsRequest* r, std::uint64_t step, StepPlan* plan) {
    plat::Lock lock(r->lock);
    if (r->state == kFsStateCancelling) return kFsErrCancelled;
    plan->slot = r->slot;
    plan->position = r->base + r->transferPos;
    // With 100 bytes remaining and a step of 64, the first call plans 64 bytes and the next one
    // 36.
    plan->count = step < r->remaining ? step : r->remaining;
    plan->buffer = static_cast<unsigned char*>(r->buffer);
    plan->flags = r->openFlags;
    plan->kind = r->kind;
    return kFsOk;
}

} // namespace

// Books a finished step and tells the caller how to go on: a positive answer is the number of
// bytes left, 0 means complete, negative is an error. With 100 remaining and 64 done it answers 36
// and moves transferPos and buffer on by 64.
std::int64_t FsAdvanceTransfer(FsRequest* r, std::uint64_t done, bool write) {
    plat::Lock lock(r->lock);
    r->remaining -= done;
    r->pos = r->transferPos + done;
    if (write && r->pos > r->size) r->size = r->pos;
    // Tested before the cancel, so a cancel that arrives during the last step does not turn a
    // completed transfer into an error.
    if (r->remaining == 0) {
        r->buffer = nullptr;
        return 0;
    }
    if (r->state == kFsStateCancelling) return kFsErrCancelled;
    r->transferPos += done;
    r->buffer = static_cast<unsigned char*>(r->buffer) + done;
    return static_cast<std::int64_t>(r->remaining);
}

namespace {

std::int64_t ReadFind(FsRequest* r) {
    FsFileSlot* slot = r->slot;
    plat::Find* find;
    FsInfo* info;
    {
        plat::Lock lock(r->lock);
        if (r->state == kFsStateCancelling) return kFsErrCancelled;
        info = static_cast<FsInfo*>(r->buffer);
    }
    {
        plat::Lock lock(slot->lock);
        find = slot->find;
    }
    if (!find) return kFsErrSystem;
    plat::FindData data;
    // Whatever error FindNext gives, the enumeration is closed and forgotten, and a further call
    // here stops at the null test above.
    if (std::uint32_t os = plat::FindNext(find, &data)) {
        plat::Lock lock(slot->lock);
        plat::FindClose(slot->find);
        slot->find = nullptr;
        return FsMapError(os);
    }
    return FsFillFindInfo(slot, data, info);
}

} // namespace

// Finds a slot but does not reserve it, as the lock is gone on return. The caller has to keep
// other searches out until it has raised handleCount.
FsFileSlot* FsTakeSlot(FsContext* fs) {
    for (std::int32_t i = 0; i < fs->slotCount; ++i) {
        FsFileSlot* s = &fs->slots[i];
        plat::Lock lock(s->lock);
        if (s->handleCount == 0) return s;
    }
    return nullptr;
}

// A zero handle marks a free record. It stays free until FsRequestSetUp issues a handle, so a
// second search before that finds the same one.
FsRequest* FsTakeRequest(FsContext* fs) {
    for (std::int32_t i = 0; i < fs->requestCount; ++i)
        if (fs->requests[i].handle.load() == 0) return &fs->requests[i];
    return nullptr;
}

// Drops one handle's share; the last one wipes the slot for reuse. Nothing is closed here, so
// FsSlotCloseResource has to run before the last share goes, or the native handle is lost.
void FsSlotGiveBack(FsFileSlot* slot) {
    plat::Lock lock(slot->lock);
    if (--slot->handleCount > 0) return;
    slot->handleCount = 0;
    slot->kind = kFsSlotFree;
    slot->native = plat::kNoFile;
    slot->find = nullptr;
    slot->cbOpen = false;
    slot->cbContext = nullptr;
    slot->mount = nullptr;
    slot->path[0] = 0;
}

// Both handles are moved out under the lock, so a repeated call finds empty fields and closes
// nothing twice. CloseCallback takes the lock itself and therefore runs after the block.
void FsSlotCloseResource(FsFileSlot* slot) {
    plat::FileHandle f;
    plat::Find* find;
    {
        plat::Lock lock(slot->lock);
        f = slot->native;
        find = slot->find;
        slot->native = plat::kNoFile;
        slot->find = nullptr;
    }
    plat::CloseFile(f);
    plat::FindClose(find);
    if (slot->kind == kFsSlotCallback) CloseCallback(slot);
}

std::int32_t FsPerformOpen(FsRequest* r) {
    switch (r->kind) {
    case kFsKindNative: return OpenNative(r);
    case kFsKindFind: return OpenFind(r);
    case kFsKindCallback: return OpenCallback(r);
    default: return kFsErrKind;
    }
}

// Moves at most step bytes per call, except on a cache hit, and answers like FsAdvanceTransfer. A
// failed or short file read also closes the file.
std::int64_t FsPerformRead(FsRequest* r, std::uint64_t step) {
    if (r->kind == kFsKindFind) return ReadFind(r);
    StepPlan p;
    if (std::int32_t e = PlanStep(r, step, &p)) return e;
    FsFileSlot* slot = p.slot;
    if (p.kind == kFsKindCallback) {
        {
            plat::Lock lock(slot->lock);
            if (!slot->cbOpen) return kFsErrSystem;
        }
        if (std::int32_t e = CallbackSeek(slot, p.position)) return e;
        std::uint64_t done = 0;
        if (std::int32_t e = slot->desc.read(slot->cbContext, p.buffer, p.count, &done, slot->user)) {
            CloseCallback(slot);
            return e;
        }
        // FsRequestStartRead clipped the request to the known size, so fewer bytes than planned
        // mean the file no longer matches that size.
        if (done < p.count) {
            CloseCallback(slot);
            return kFsErrShort;
        }
        slot->physicalPos += done;
        FsDate access{};
        if (slot->desc.getTimes(slot->cbContext, nullptr, nullptr, &access, slot->user) == kFsOk) {
            plat::Lock lock(slot->lock);
            slot->lastAccess = access;
        }
        return FsAdvanceTransfer(r, done, false);
    }
    FsBlockCache* cache = (p.flags & kFsOpenBlockCache) ? ActiveCache(r) : nullptr;
    char16_t key[kFsPathUnits];
    if (cache && NativePathOf(slot, key, u'/') != kFsOk) cache = nullptr;
    if (cache) {
        std::uint64_t whole;
        {
            plat::Lock lock(r->lock);
            whole = r->remaining;
        }
        // The cache is asked for the entire remainder, not just this step. Fewer bytes than that
        // count as a miss, and the file is then read from the same position.
        if (whole > 0 && FsBlockCacheRead(cache, key, p.position, p.buffer, whole) == whole) {
            FsAdvanceTransfer(r, whole, false);
            return 0;
        }
    }
    plat::FileHandle f;
    {
        plat::Lock lock(slot->lock);
        f = slot->native;
    }
    if (f == plat::kNoFile) return kFsErrSystem;
    std::uint32_t done = 0;
    if (std::uint32_t os = plat::ReadFileAt(f, p.position, p.buffer, static_cast<std::uint32_t>(p.count), &done)) {
        CloseNative(slot, f);
        return FsMapError(os);
    }
    if (done < p.count) {
        CloseNative(slot, f);
        return kFsErrShort;
    }
    // Reached after a complete step, so a short read puts no blocks in the cache.
    if (cache) FsBlockCacheWrite(cache, key, p.position, p.buffer, done, false);
    if (p.flags >= kFsOpenMirror) FsMirrorRecord(MirrorOf(r), r, p.position, p.buffer, done, false);
    return FsAdvanceTransfer(r, done, false);
}

std::int64_t FsPerformWrite(FsRequest* r, std::uint64_t step) {
    if (r->kind == kFsKindFind) return kFsErrKind;
    StepPlan p;
    if (std::int32_t e = PlanStep(r, step, &p)) return e;
    FsFileSlot* slot = p.slot;
    std::uint64_t done = 0;
    if (p.kind == kFsKindCallback) {
        {
            plat::Lock lock(slot->lock);
            if (!slot->cbOpen) return kFsErrSystem;
        }
        if (std::int32_t e = CallbackSeek(slot, p.position)) return e;
        if (!slot->desc.write) return kFsErrNotWritable;
        if (std::int32_t e = slot->desc.write(slot->cbContext, p.buffer, p.count, &done, slot->user)) {
            CloseCallback(slot);
            return e;
        }
        slot->physicalPos += done;
        FsDate w{}, a{};
        const bool times = slot->desc.getTimes(slot->cbContext, nullptr, &w, &a, slot->user) == kFsOk;
        plat::Lock lock(slot->lock);
        if (slot->physicalPos > slot->size) slot->size = slot->physicalPos;
        if (times) {
            slot->lastWrite = w;
            slot->lastAccess = a;
        }
    } else {
        plat::FileHandle f;
        {
            plat::Lock lock(slot->lock);
            f = slot->native;
        }
        if (f == plat::kNoFile) return kFsErrSystem;
        std::uint32_t moved = 0;
        if (std::uint32_t os = plat::WriteFileAt(f, p.position, p.buffer, static_cast<std::uint32_t>(p.count), &moved)) {
            CloseNative(slot, f);
            return FsMapError(os);
        }
        done = moved;
        {
            plat::Lock lock(slot->lock);
            // For a file of 100 bytes, 20 bytes written at 90 make the size 110, while 20 bytes at
            // 10 leave it at 100.
            if (p.position + done > slot->size) slot->size = p.position + done;
        }
        // A write never leaves stale blocks behind, whatever the open flags.
        if (FsBlockCache* cache = ActiveCache(r)) {
            char16_t key[kFsPathUnits];
            if (NativePathOf(slot, key, u'/') == kFsOk) {
                // A request opened with the cache flag stores its new bytes in the cache. Without
                // the flag the file's blocks are dropped, since they no longer match what was
                // written.
                if (p.flags & kFsOpenBlockCache) FsBlockCacheWrite(cache, key, p.position, p.buffer, done, true);
                else FsBlockCacheDropFile(cache, key);
            }
        }
        if (p.flags >= kFsOpenMirror) FsMirrorRecord(MirrorOf(r), r, p.position, p.buffer, done, true);
    }
    // Booked before the short test so that pos and size include the bytes that did get written: 40
    // of 64 moves pos by 40 and then answers kFsErrShort.
    const std::int64_t left = FsAdvanceTransfer(r, done, true);
    if (done < p.count) return kFsErrShort;
    return left;
}

std::int32_t FsPerformFlush(FsRequest* r) {
    FsFileSlot* slot = r->slot;
    if (r->kind == kFsKindFind) return kFsErrKind;
    if (r->kind == kFsKindCallback) {
        {
            plat::Lock lock(slot->lock);
            if (!slot->cbOpen) return kFsErrSystem;
        }
        return slot->desc.flush ? slot->desc.flush(slot->cbContext, slot->user) : kFsOk;
    }
    plat::FileHandle f;
    {
        plat::Lock lock(slot->lock);
        f = slot->native;
    }
    if (f == plat::kNoFile) return kFsErrSystem;
    return FsMapError(plat::FlushFile(f));
}

// Closes the file but keeps the request's share of the slot; FsRequestRelease gives that back.
std::int32_t FsPerformClose(FsRequest* r) {
    FsFileSlot* slot = r->slot;
    if (!slot) return kFsErrKind;
    std::int32_t count;
    {
        plat::Lock lock(slot->lock);
        count = slot->handleCount;
    }
    switch (r->kind) {
    case kFsKindNative:
    case kFsKindFind:
        // With a higher count other handles still use the file, so it stays open for them.
        if (count == 1) FsSlotCloseResource(slot);
        break;
    case kFsKindCallback: CloseCallback(slot); break;
    default: return kFsErrKind;
    }
    plat::Lock lock(r->lock);
    r->base = r->size = r->pos = 0;
    return kFsOk;
}

} // namespace fzgl
