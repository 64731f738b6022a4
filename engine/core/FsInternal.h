#pragma once
// Records of the engine file system, shared by its source files only.
#include "engine/core/FsTypes.h"
#include "platform/AddressWait.h"
#include "platform/File.h"
#include "platform/Sync.h"
#include "platform/Thread.h"

#include <atomic>
#include <cstdint>

namespace plat {
struct Thread;
}

namespace fzgl {

struct FsDevice;
struct FsRequest;
struct FsBlockCache;
struct FsMirrorCache;

constexpr int kFsPathUnits = 1024;
constexpr int kFsNameUnits = 256;

struct FsMountEntry {
    std::int32_t index; // -1 for a device's root mount
    char16_t name[kFsNameUnits];
    char16_t root[kFsPathUnits];
    char16_t currentDir[kFsPathUnits];
    FsDevice* device;
    FsRequest* openRequests;
    std::uint8_t flag;
    plat::CriticalSection lock; // guards the three strings
    FsMountEntry* prev;
    FsMountEntry* next;
};

enum FsSlotKind : std::uint32_t { kFsSlotFree = 0, kFsSlotNative = 1, kFsSlotFind = 2, kFsSlotCallback = 3 };

struct FsFileSlot {
    plat::CriticalSection lock;
    std::uint32_t kind;
    std::uint32_t openFlags;
    plat::FileHandle native;
    plat::Find* find;
    char16_t path[kFsPathUnits]; // within the mount, '/' separators
    FsDate creation, lastWrite, lastAccess;
    std::uint64_t size;
    std::uint64_t physicalPos;
    FsCallbackFileDesc desc; // a native file uses desc.storage only
    void* cbContext;
    bool cbOpen;
    void* user;
    FsMountEntry* mount;
    std::int32_t handleCount;
};

enum FsRequestKind : std::int32_t { kFsKindNone = -1, kFsKindNative = 0, kFsKindFind = 1, kFsKindCallback = 2 };

struct FsRequest {
    std::uint32_t index;
    std::atomic<std::uint64_t> handle; // written under the file-system lock; read by workers for bookkeeping
    std::int32_t kind;
    std::uint32_t state;
    FsMountEntry* mount;
    std::atomic<std::uint32_t> priority; // changed by callers while the request is queued
    std::uint32_t openFlags;
    FsFileSlot* slot;
    std::uint64_t base;
    std::uint64_t size;
    std::uint64_t pos;
    std::uint8_t window;
    void* buffer;
    std::uint64_t remaining;
    std::uint64_t transferPos;
    std::int16_t mirrorRead;
    std::int32_t error;
    FsRequest* qprev;
    FsRequest* qnext;
    FsDevice* queuedOn; // under the queue lock of that device
    FsRequest* mprev;
    FsRequest* mnext;
    bool onMountList;
    FsMountEntry* listedMount; // a find over the mount list: the mount answered last
    plat::CriticalSection lock;
    plat::Event* done;       // manual reset
    plat::Event* mirrorWait; // auto reset
    // Mirrors `done` so that a waiter can watch it for a moment without a system call.
    std::atomic<std::uint32_t> settled;
};

struct FsDevice {
    FsContext* owner;
    std::uint32_t kind; // 0 disc, 1 local disk, 2 network
    FsMountEntry root;
    std::atomic<std::uint8_t> running;
    std::uint64_t firstRead, nextRead, firstWrite, nextWrite;
    std::int32_t readBurst, writeBurst;
    std::uint64_t lastHandle;
    std::int32_t burstCount;
    std::uint64_t lastPos;
    plat::Thread* thread;
    plat::Event* wake; // auto reset
    // Counts the wakes, so that a worker can watch for work for a moment before it
    // sleeps on `wake`.
    std::atomic<std::uint32_t> kicks;
    FsRequest* queueHead[8];
    FsRequest* queueTail[8];
    plat::CriticalSection queueLock;
};

struct FsContext {
    std::uint32_t state;
    FsFileSlot* slots;
    std::int32_t slotCount;
    FsRequest* requests;
    std::int32_t requestCount;
    FsMountEntry* mounts;
    std::int32_t mountCount;
    FsMountEntry* freeMounts;
    FsMountEntry* mountList;
    FsDevice* devices[3];
    std::uint8_t slashRooted;
    std::uint8_t nativeFallback;
    FsMountEntry* currentMount;
    FsBlockCache* blockCache;
    FsMirrorCache* mirror;
    void* memory;
    plat::CriticalSection lock;
};

// Storage code of a device kind as FsInfo reports it.
std::uint32_t FsStorageCode(std::uint32_t deviceKind);
// Operating-system error number to FsError.
std::int32_t FsMapError(std::uint32_t osError);

// Code-page text of the public operations <-> UTF-16 (1024 units with terminator).
std::int32_t FsToWide(const char* text, char16_t* out);
std::int32_t FsToMultibyte(const char16_t* text, char* out, std::uint32_t capacity);

// Handles (file-system lock held).
FsRequest* FsDecodeHandle(FsContext* fs, std::uint64_t handle);
std::uint64_t FsIssueHandle(FsRequest* request);

// Request records (Part of the worker protocol; each takes the request lock).
void FsRequestBuild(FsRequest* request, std::uint32_t index);
void FsRequestDestroy(FsRequest* request);
std::int32_t FsRequestSetUp(FsRequest* request, FsFileSlot* slot, std::uint32_t openFlags, std::uint32_t priority);
std::int32_t FsRequestStartOpen(FsRequest* request, void* findInfo);
std::int32_t FsRequestStartRead(FsRequest* request, std::uint64_t position, void* buffer, std::uint64_t size,
                                std::uint64_t* count, FsDevice* mirrorDevice);
std::int32_t FsRequestStartWrite(FsRequest* request, std::uint64_t position, const void* buffer, std::uint64_t size,
                                 std::uint64_t* count, bool beyondEnd);
std::int32_t FsRequestStartFlush(FsRequest* request);
std::int32_t FsRequestStartFindNext(FsRequest* request, FsInfo* info);
std::int32_t FsRequestSeek(FsRequest* request, std::int64_t offset, std::uint32_t origin, std::uint64_t* position,
                           bool beyondEnd);
std::int32_t FsRequestCancel(FsRequest* request);
// Answers 0 with the close done, 1 with the close queued, or an error.
std::int32_t FsRequestClose(FsRequest* request);
void FsRequestRelease(FsRequest* request);
// Puts the request first on the mount's list of open requests (mount lock taken).
void FsRequestJoinMount(FsRequest* request, FsMountEntry* mount);
// Waits for the completion event and answers 0 (ready), the stored error or -14.
std::int32_t FsRequestWaitResult(FsRequest* request);
// The completion event: set, cleared, and waited for (briefly watched first).
void FsRequestSetDone(FsRequest* request);
void FsRequestClearDone(FsRequest* request);
void FsRequestAwaitDone(FsRequest* request);
void FsRequestFail(FsRequest* request, std::int32_t error); // request lock held
// Queues on the device; on refusal fails the request with -14 and answers -14.
std::int32_t FsDeviceQueue(FsDevice* device, FsRequest* request);

// Devices.
// Tells the worker that there is work (outside the queue lock, so that the worker
// does not wake into a lock its waker still holds).
void FsDeviceWake(FsDevice* device);
void FsDeviceBuild(FsDevice* device, FsContext* owner, std::uint32_t kind);
std::int32_t FsDeviceStart(FsDevice* device, std::int32_t priority, std::uint32_t stackSize);
// Ends the worker; with requests queued -8 unless evenIfQueued (termination, which
// then drains them).
std::int32_t FsDeviceStop(FsDevice* device, bool evenIfQueued);
void FsDeviceDestroy(FsDevice* device);
// Takes out every request still queued, failing it with -20 (worker stopped).
void FsDeviceDrain(FsDevice* device);

// File slots.
FsFileSlot* FsTakeSlot(FsContext* fs);
FsRequest* FsTakeRequest(FsContext* fs);
void FsSlotGiveBack(FsFileSlot* slot);
// Closes the slot's native file, find or callback file (outside all locks).
void FsSlotCloseResource(FsFileSlot* slot);

// Steps carried out by the workers (no locks held by the caller).
std::int32_t FsPerformOpen(FsRequest* request);
// Answers the bytes still to move, 0 when done, or an error.
std::int64_t FsPerformRead(FsRequest* request, std::uint64_t step);
std::int64_t FsPerformWrite(FsRequest* request, std::uint64_t step);
std::int32_t FsPerformFlush(FsRequest* request);
std::int32_t FsPerformClose(FsRequest* request);
// Moves a transfer on by done bytes; answers what remains, 0, or -20 on a cancel.
std::int64_t FsAdvanceTransfer(FsRequest* request, std::uint64_t done, bool write);

// Mounts and paths (file-system lock held).
void FsMountBuild(FsMountEntry* mount, std::int32_t index);
std::int32_t FsResolvePath(FsContext* fs, const char16_t* path, FsMountEntry** mount, char16_t* out,
                           char16_t separator);
// Chooses mount and path within it for an open or a find; a null mount with 0 is the
// slash-rooted root (finds only).
std::int32_t FsChooseNativePath(FsContext* fs, const char16_t* path, std::uint32_t openFlags, bool forFind,
                                FsMountEntry** mount, char16_t* out);
// root + path with backslashes; -15 when it does not fit.
std::int32_t FsFormNativePath(FsMountEntry* mount, const char16_t* path, char16_t* out, std::uint32_t capacity);
std::int32_t FsMountW(FsContext* fs, const char16_t* root, const char16_t* name, std::uint8_t flag);
std::int32_t FsSetCurrentDirectoryW(FsContext* fs, const char16_t* path);
void FsUnmountAll(FsContext* fs);
void FsMountCurrentDirectory(FsContext* fs);
// Fills info for a directory entry of a find.
std::int32_t FsFillFindInfo(FsFileSlot* slot, const plat::FindData& data, FsInfo* info);

// A worker's answer to a small request (an open, a 2 KB read) takes a few
// microseconds; putting a thread to sleep and waking it again costs several times
// that on a busy or power-saving machine. So both sides of a hand-off watch the
// other's word for the platform's bounded few hundred looks before they sleep on
// their event. Answers whether the word left `seen`.
inline bool FsWatchBriefly(const std::atomic<std::uint32_t>& word, std::uint32_t seen) {
    return plat::WatchWhileEquals(word, seen);
}

// Lock helpers: the file-system lock around public operations.
struct FsLocked {
    explicit FsLocked(FsContext* fs) : m_fs(fs) { fs->lock.Enter(); }
    ~FsLocked() { Leave(); }
    FsLocked(const FsLocked&) = delete;
    FsLocked& operator=(const FsLocked&) = delete;
    void Enter(FsContext* fs) {
        fs->lock.Enter();
        m_fs = fs;
    }
    void Leave() {
        if (m_fs) m_fs->lock.Leave();
        m_fs = nullptr;
    }
    FsContext* m_fs;
};

} // namespace fzgl
