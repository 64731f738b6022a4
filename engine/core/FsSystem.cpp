// Creation and termination of the engine file system: every record is carved from
// the caller's memory block, and every worker is stopped before anything it uses
// is released.
#include "engine/core/Fs.h"
#include "engine/core/FsBlockCache.h"
#include "engine/core/FsInternal.h"
#include "engine/core/FsMirror.h"

#include <new>

namespace fzgl {

// Defined in FsText.cpp, whose text conversions read it; FsInitialize sets it.
extern std::atomic<std::uint32_t> g_fsCodePage;

namespace {

// One file system per process.
std::atomic<FsContext*> g_registered{nullptr};

// Rounds up to a multiple of 64: 0 stays 0, 1 becomes 64, 65 becomes 128. Rounding each area keeps
// the next one on a 64-byte boundary.
constexpr std::uint64_t Round64(std::uint64_t n) { return (n + 63) & ~std::uint64_t{63}; }

constexpr std::uint32_t kWorkerStack = 131072;

// Byte sizes of the areas, in the order FsInitialize carves them. FsGetWorkSize adds up the same
// figures, so a new area has to be added here, in Total and in the carving together.
struct Layout {
    std::uint64_t blockCache, blockBudget, mirror, mirrorEntries, slots, requests, mounts, devices;
    std::int32_t mountCount, deviceCount;
    std::uint64_t Total() const {
        return blockCache + blockBudget + mirror + mirrorEntries + slots + requests + mounts + devices;
    }
};

Layout LayoutOf(const FsConfig& c) {
    Layout l{};
    if (c.flags & kFsBlockCache) {
        l.blockCache = Round64(sizeof(FsBlockCache));
        l.blockBudget = Round64(c.blockCacheBytes);
    }
    // Without both the flag and a positive entry count the sizes stay 0, and FsInitialize takes
    // l.mirror == 0 to mean no mirror cache.
    if ((c.flags & kFsMirrorCache) && c.mirrorEntries > 0) {
        l.mirror = Round64(FsMirrorWorkSize(0));
        l.mirrorEntries = Round64(FsMirrorWorkSize(c.mirrorEntries) - FsMirrorWorkSize(0));
    }
    // A negative count is clamped before the cast, which would otherwise turn it into a huge size.
    // FsInitialize rejects counts below 1 itself.
    const std::uint64_t files = c.maxOpenFiles > 0 ? static_cast<std::uint64_t>(c.maxOpenFiles) : 0;
    l.slots = Round64(files * sizeof(FsFileSlot));
    l.requests = Round64(files * sizeof(FsRequest));
    // The current directory gets an entry on top of the configured ones, so mounts = 0 with that
    // flag still yields one mount and passes the check in FsInitialize.
    l.mountCount = (c.mounts > 0 ? c.mounts : 0) + ((c.flags & kFsMountCurrentDirectory) ? 1 : 0);
    l.mounts = Round64(static_cast<std::uint64_t>(l.mountCount) * sizeof(FsMountEntry));
    l.deviceCount = ((c.flags & kFsStartDisc) ? 1 : 0) + ((c.flags & kFsStartHdd) ? 1 : 0) + ((c.flags & kFsStartNw) ? 1 : 0);
    l.devices = Round64(static_cast<std::uint64_t>(l.deviceCount) * sizeof(FsDevice));
    return l;
}

} // namespace

std::uint64_t FsGetWorkSize(const FsConfig* config) {
    if (!config) return 0;
    return 256 + Round64(sizeof(FsContext)) + LayoutOf(*config).Total();
}

std::int32_t FsCreate(FsContext** out, const FsConfig* config, void* memory, std::uint64_t memorySize) {
    // The work size already holds the slack for aligning the object, so exactly the
    // work size is enough: that is what the system object allocates.
    if (!out || !memory || !config || memorySize < FsGetWorkSize(config)) return kFsErrArgument;
    *out = nullptr;
    // Rounds up to the next 64-byte boundary, skipping at most 63 bytes of the 256 spare: a block
    // at 0x1010 puts the context at 0x1040.
    const std::uintptr_t aligned = (reinterpret_cast<std::uintptr_t>(memory) + 63) & ~std::uintptr_t{63};
    FsContext* fs = new (reinterpret_cast<void*>(aligned)) FsContext{};
    fs->lock.Initialize();
    // Keeps the caller's own pointer, which may lie below the aligned context, so that FsDestroy
    // can hand it back.
    fs->memory = memory;
    const std::int32_t e = FsInitialize(fs, config, reinterpret_cast<unsigned char*>(fs) + Round64(sizeof(FsContext)));
    if (e != kFsOk) {
        // Does nothing if the start failed before state became 1 or was already undone inside
        // FsInitialize.
        FsTerminate(fs);
        fs->lock.Delete();
        return e;
    }
    *out = fs;
    return kFsOk;
}

// Returns the block given to FsCreate, for the caller to release. The context lives inside that
// block, so fs must not be used after that.
void* FsDestroy(FsContext* fs) {
    if (!fs) return nullptr;
    FsTerminate(fs);
    fs->lock.Delete();
    return fs->memory;
}

// Expects fs->lock to be initialized already and memory to hold LayoutOf(*config).Total() bytes.
std::int32_t FsInitialize(FsContext* fs, const FsConfig* config, void* memory) {
    if (!fs || !config || !memory) return kFsErrArgument;
    const FsConfig& c = *config;
    const Layout l = LayoutOf(c);
    if (c.maxOpenFiles < 1 || l.mountCount < 1 || l.deviceCount < 1 || c.workerPriority < -2 || c.workerPriority > 2)
        return kFsErrArgument;
    FsLocked locked(fs);
    FsContext* registered = g_registered.load();
    // Another registered file system is refused here; the same one passes on and gets
    // kFsErrStarted below.
    if (registered && registered != fs) return kFsErrRegistered;
    if (fs->state == 1) return kFsErrStarted;
    g_fsCodePage.store((c.flags & kFsUtf8) ? 65001u : 0u);

    // p walks through the block in Layout order. If a cache refuses its storage, p does not skip
    // that part and later areas start lower, still within the total.
    unsigned char* p = static_cast<unsigned char*>(memory);
    fs->blockCache = nullptr;
    fs->mirror = nullptr;
    if (c.flags & kFsBlockCache) {
        auto* cache = reinterpret_cast<FsBlockCache*>(p);
        FsBlockCacheConstruct(cache);
        fs->blockCache = cache;
        // The area stays unused when the budget is too small for one block.
        if (FsBlockCacheInit(cache, p + l.blockCache, l.blockBudget, kFsCacheBlockSize))
            p += l.blockCache + l.blockBudget;
        else
            p += l.blockCache;
    }
    if (l.mirror) {
        auto* mirror = reinterpret_cast<FsMirrorCache*>(p);
        FsMirrorConstruct(mirror, fs);
        fs->mirror = mirror;
        p += l.mirror;
        if (FsMirrorInit(mirror, c.mirrorEntries, p, l.mirrorEntries)) p += l.mirrorEntries;
    }
    fs->slots = reinterpret_cast<FsFileSlot*>(p);
    fs->slotCount = c.maxOpenFiles;
    // Locks are set up for exactly slotCount slots, the number FsTerminate deletes.
    for (std::int32_t i = 0; i < c.maxOpenFiles; ++i) {
        FsFileSlot* s = new (&fs->slots[i]) FsFileSlot{};
        s->lock.Initialize();
        s->native = plat::kNoFile;
    }
    p += l.slots;
    fs->requests = reinterpret_cast<FsRequest*>(p);
    fs->requestCount = c.maxOpenFiles;
    for (std::int32_t i = 0; i < c.maxOpenFiles; ++i)
        FsRequestBuild(new (&fs->requests[i]) FsRequest{}, static_cast<std::uint32_t>(i));
    p += l.requests;
    fs->mounts = reinterpret_cast<FsMountEntry*>(p);
    fs->mountCount = l.mountCount;
    fs->freeMounts = nullptr;
    fs->mountList = nullptr;
    fs->currentMount = nullptr;
    // Pushes each entry at the head of the doubly linked free list, so three mounts end up in the
    // order 2, 1, 0.
    for (std::int32_t i = 0; i < l.mountCount; ++i) {
        FsMountEntry* m = new (&fs->mounts[i]) FsMountEntry{};
        FsMountBuild(m, i);
        m->next = fs->freeMounts;
        if (fs->freeMounts) fs->freeMounts->prev = m;
        fs->freeMounts = m;
    }
    p += l.mounts;
    auto* devices = reinterpret_cast<FsDevice*>(p);
    std::int32_t built = 0;
    // The kind is also the bit number of its start flag. Records are packed while the pointers are
    // indexed by kind: with disc and network only, they use records 0 and 1, and fs->devices[1]
    // stays null.
    for (std::uint32_t kind = 0; kind < 3; ++kind) {
        fs->devices[kind] = nullptr;
        if (!(c.flags & (1u << kind))) continue;
        FsDevice* d = new (&devices[built++]) FsDevice{};
        FsDeviceBuild(d, fs, kind);
        fs->devices[kind] = d;
    }
    // Has to precede the first FsDeviceStart, because FsTerminate returns early unless state is 1.
    fs->state = 1; // FsTerminate below undoes a partial start
    // Workers start in a second pass, once every device, slot, request and mount has been built.
    for (std::uint32_t kind = 0; kind < 3; ++kind) {
        if (!fs->devices[kind]) continue;
        if (std::int32_t e = FsDeviceStart(fs->devices[kind], c.workerPriority, kWorkerStack)) {
            FsTerminate(fs);
            return e;
        }
    }
    fs->nativeFallback = (c.flags & kFsNativeFallback) ? 1 : 0;
    fs->slashRooted = (c.flags & kFsSlashRooted) ? 1 : 0;
    // Registered only after all devices have started, so a failed start never occupies the
    // process-wide place.
    g_registered.store(fs);
    locked.Leave();
    if (c.flags & kFsMountCurrentDirectory) FsMountCurrentDirectory(fs);
    return kFsOk;
}

// Releases in reverse dependency order. A second call finds state 0 and returns kFsErrNotStarted
// without touching anything.
std::int32_t FsTerminate(FsContext* fs) {
    if (!fs) return kFsErrArgument;
    FsLocked locked(fs);
    if (fs->state != 1) return kFsErrNotStarted;
    fs->state = 0;
    // Workers first: nothing they may still touch is released before they are gone.
    for (FsDevice* d : fs->devices)
        if (d) FsDeviceStop(d, true);
    // Draining is a separate pass, so no device is drained while another one's worker has yet to
    // be stopped.
    for (FsDevice* d : fs->devices)
        if (d) FsDeviceDrain(d);
    // Requests go while the slots' locks, the mounts and the devices still exist.
    for (std::int32_t i = 0; i < fs->requestCount; ++i) {
        FsRequest* r = &fs->requests[i];
        FsRequestRelease(r);
        FsRequestDestroy(r);
    }
    for (std::int32_t i = 0; i < fs->slotCount; ++i) fs->slots[i].lock.Delete();
    // Unmounting comes before the devices are destroyed and before the mount locks are deleted
    // below.
    FsUnmountAll(fs);
    for (FsDevice*& d : fs->devices) {
        if (d) FsDeviceDestroy(d);
        d = nullptr;
    }
    for (std::int32_t i = 0; i < fs->mountCount; ++i) fs->mounts[i].lock.Delete();
    fs->mountList = fs->freeMounts = nullptr;
    fs->requestCount = fs->slotCount = fs->mountCount = 0;
    if (fs->mirror) FsMirrorTerminate(fs->mirror);
    if (fs->blockCache) {
        FsBlockCacheReset(fs->blockCache);
        FsBlockCacheDestruct(fs->blockCache);
    }
    fs->mirror = nullptr;
    fs->blockCache = nullptr;
    // A failed compare_exchange_strong overwrites its first argument, hence the copy. The exchange
    // clears the registration only if it is this file system's, so undoing a partial start leaves
    // g_registered alone.
    FsContext* self = fs;
    g_registered.compare_exchange_strong(self, nullptr);
    return kFsOk;
}

} // namespace fzgl
