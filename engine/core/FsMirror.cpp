// Mirror cache: files read on a slow device are copied, a step behind the reads,
// into extents of one cache file on a faster device, and later reads are served
// from there as far as the extent holds the file. Nobody waits while holding the
// mirror lock: waiters register on the entry and wait on their own event.
#include "engine/core/FsMirror.h"

#include "engine/core/Fs.h"
#include "engine/core/FsBlockCache.h"
#include "engine/core/FsInternal.h"
#include "platform/AddressWait.h"
#include "platform/Thread.h"

#include <cstring>

namespace fzgl {

namespace {

// Extents are measured in units of this many bytes, so offsets in the cache file are start *
// kUnit, and a file takes whole units even when its last one is only partly filled.
constexpr std::uint64_t kUnit = 32768;

// The state tells where an entry is linked: spare records hold no extent, free extents sit on
// freeList, cached ones on cached, and copying ones on a pending list or, unlinked, in current.
enum : std::uint32_t { kSpare = 0, kFreeExtent = 1, kCached = 2, kCopying = 4 };

// Lives on the stack of the thread inside WaitOn, so it must be off the entry's list before that
// thread returns.
struct Waiter {
    plat::Event* event;
    bool woken;
    Waiter* next;
};

} // namespace

// One extent of the cache file and the file part it holds. The same record serves as spare, free
// extent, cached file or copy under way, and its links let it be on one list at a time.
struct FsMirrorEntry {
    std::uint32_t state;
    std::int32_t start, length; // units
    char16_t path[kFsPathUnits + kFsNameUnits];
    std::uint32_t hash;
    // valid counts the bytes held without a gap from the start of the part that base and size
    // describe. It grows when a copy has finished, not when it is queued.
    std::uint64_t base, size, valid;
    std::uint8_t window;
    // Borrowed from the request that moved the data, not copied. The buffer has to stay untouched
    // until the copy ends, which is what FsMirrorWaitCopy waits for.
    const unsigned char* copyBuffer;
    std::uint64_t copyCount;
    // Handle of the request whose buffer is being copied, by which FsMirrorWaitCopy finds the
    // entry.
    std::uint64_t source;
    Waiter* waiters;
    FsMirrorEntry* prev;
    FsMirrorEntry* next;
};

namespace {

struct List {
    FsMirrorEntry* head = nullptr;
    FsMirrorEntry* tail = nullptr;

    // The entry must be on this very list: a missing neighbour is taken to mean that it is the
    // head or tail here, so an entry of another list would corrupt both.
    void Remove(FsMirrorEntry* e) {
        if (e->prev) e->prev->next = e->next;
        else head = e->next;
        if (e->next) e->next->prev = e->prev;
        else tail = e->prev;
        e->prev = e->next = nullptr;
    }
    void PushBack(FsMirrorEntry* e) {
        e->next = nullptr;
        e->prev = tail;
        if (tail) tail->next = e;
        else head = e;
        tail = e;
    }
    void PushFront(FsMirrorEntry* e) {
        e->prev = nullptr;
        e->next = head;
        if (head) head->prev = e;
        else tail = e;
        head = e;
    }
    // A null position means the end of the list.
    void InsertBefore(FsMirrorEntry* at, FsMirrorEntry* e) {
        if (!at) {
            PushBack(e);
            return;
        }
        e->next = at;
        e->prev = at->prev;
        if (at->prev) at->prev->next = e;
        else head = e;
        at->prev = e;
    }
    FsMirrorEntry* PopFront() {
        FsMirrorEntry* e = head;
        if (e) Remove(e);
        return e;
    }
};

} // namespace

// The lock guards the lists, the entries and current. Where locks nest, the file-system lock comes
// before this one, and a request lock is taken inside it. KeyOf, which takes request and mount
// locks, is therefore called before this lock is entered.
struct FsMirrorCache {
    FsContext* owner;
    bool enabled;
    // Reads from the cache file under way outside the lock; closing waits for none.
    std::atomic<std::uint32_t> readers;
    // Handle of the open cache file, 0 when there is none. It is kept as a handle and not as a
    // pointer, so that each use can check that the record still belongs to it.
    std::atomic<std::uint64_t> cacheFile;
    std::int32_t units;
    std::int32_t entryCount;
    FsMirrorEntry* entries;
    // The entry whose write to the cache file is in progress. It is on no list, so code that walks
    // the lists must look at it separately.
    FsMirrorEntry* current;
    List pending[8];
    // Most recently used first; TakeExtent evicts from the tail.
    List cached;
    List freeList; // sorted by start
    // Records without an extent. Splitting a free extent takes one from here and merging two puts
    // one back.
    List spare;
    plat::CriticalSection lock;
};

namespace {

struct Key {
    char16_t path[kFsPathUnits + kFsNameUnits];
    std::uint32_t hash;
    std::uint8_t window;
    std::uint64_t base, size;
};

// The hash rules out most entries cheaply; the full comparison is still needed because different
// paths can share a hash.
bool SamePath(const FsMirrorEntry* e, const Key& k) {
    if (e->hash != k.hash) return false;
    for (int i = 0;; ++i) {
        if (e->path[i] != k.path[i]) return false;
        if (k.path[i] == 0) return true;
    }
}

// Without exact, base and size are ignored, so a path query matches whatever part of the file is
// held, though the window must still agree.
bool Matches(const FsMirrorEntry* e, const Key& k, bool exact) {
    return SamePath(e, k) && e->window == k.window && (!exact || (e->base == k.base && e->size == k.size));
}

// Mount name followed by the path within the mount, '/' separators.
void MakePath(char16_t* out, const char16_t* name, const char16_t* path) {
    // Both loops keep one place for the terminator, so a longer text is cut at 1279 units. Name
    // "data" with path "\maps\a.bin" gives "data/maps/a.bin".
    int n = 0;
    for (const char16_t* p = name; *p && n + 1 < kFsPathUnits + kFsNameUnits; ++p) out[n++] = *p;
    for (const char16_t* p = path; *p && n + 1 < kFsPathUnits + kFsNameUnits; ++p) out[n++] = *p == u'\\' ? u'/' : *p;
    out[n] = 0;
}

// The key of a request's file; false for anything the mirror never holds.
bool KeyOf(FsMirrorCache* m, FsRequest* r, Key* k, std::uint64_t* pos, FsDevice** device) {
    plat::Lock lock(r->lock);
    if (r->kind != kFsKindNative || !r->mount || !r->slot) return false;
    *device = r->mount->device;
    {
        // The mount's lock guards its name, so the text is put together while it is held.
        plat::Lock mountLock(r->mount->lock);
        MakePath(k->path, r->mount->name, r->slot->path);
    }
    (void)m;
    k->hash = FsPathHash(k->path);
    k->window = r->window;
    k->base = r->base;
    k->size = r->size;
    if (pos) *pos = r->pos;
    return true;
}

FsRequest* CacheRequest(FsMirrorCache* m) {
    const std::uint64_t h = m->cacheFile.load();
    if (h == 0) return nullptr;
    // Drops the low six bits in two steps: 0x8035 shifted by 3 is 0x1006, and clearing three more
    // bits leaves 0x1000. The address is not followed until FsDecodeHandle has answered the same
    // record.
    const std::uintptr_t address = static_cast<std::uintptr_t>((h >> 3) & ~std::uint64_t{7});
    auto* r = reinterpret_cast<FsRequest*>(address);
    return FsDecodeHandle(m->owner, h) == r ? r : nullptr;
}

// The cache file's device and slot, read under its request lock (the record may be
// closing on another worker).
FsDevice* CacheDevice(FsMirrorCache* m, FsFileSlot** slot = nullptr) {
    FsRequest* r = CacheRequest(m);
    if (!r) return nullptr;
    plat::Lock lock(r->lock);
    if (slot) *slot = r->slot;
    // The handle is compared again under the request lock, as the record may have changed since
    // CacheRequest looked. The slot can be set even when the answer is null, so callers test the
    // answer first.
    return r->handle.load() == m->cacheFile.load() && r->mount ? r->mount->device : nullptr;
}

// Mirror lock held. The waiters cannot go on until they have retaken that lock, so their stack
// records stay valid during the walk, and the list is emptied before they disappear.
void Wake(FsMirrorEntry* e) {
    for (Waiter* w = e->waiters; w;) {
        Waiter* next = w->next;
        w->woken = true;
        plat::SetEvent(w->event);
        w = next;
    }
    e->waiters = nullptr;
}

// Lock held on entry and exit; left while waiting.
void WaitOn(FsMirrorCache* m, FsMirrorEntry* e, plat::Event* event) {
    Waiter w{event, false, e->waiters};
    e->waiters = &w;
    // The flag decides, not the event: a signal left over from earlier merely causes another
    // round. The lock was released meanwhile, so the entry may hold another file by now and
    // callers must search again before using it.
    while (!w.woken) {
        m->lock.Leave();
        plat::WaitEvent(event, plat::kInfinite);
        m->lock.Enter();
    }
}

FsMirrorEntry* Find(FsMirrorCache* m, const Key& k, bool exact) {
    if (m->current && Matches(m->current, k, exact)) return m->current;
    for (List& l : m->pending)
        for (FsMirrorEntry* e = l.head; e; e = e->next)
            if (Matches(e, k, exact)) return e;
    for (FsMirrorEntry* e = m->cached.head; e; e = e->next)
        if (Matches(e, k, exact)) return e;
    return nullptr;
}

// Leaves start, length, state, links and waiters alone; GiveBack and TakeExtent still need the
// extent after this call.
void ClearEntry(FsMirrorEntry* e) {
    e->path[0] = 0;
    e->hash = 0;
    e->base = e->size = e->valid = 0;
    e->window = 0;
    e->copyBuffer = nullptr;
    e->copyCount = 0;
    e->source = 0;
}

void MakeSpare(FsMirrorCache* m, FsMirrorEntry* e) {
    ClearEntry(e);
    e->state = kSpare;
    e->start = e->length = 0;
    m->spare.PushBack(e);
}

// Gives an extent back to the free list, merging with its neighbours.
void GiveBack(FsMirrorCache* m, FsMirrorEntry* e) {
    // The entry must be off every list here. With free extents 0-3 and 6-9, giving back 4-5 first
    // grows the lower one to 0-5, then joins it with its neighbour to 0-9, and two records become
    // spare.
    ClearEntry(e);
    e->state = kFreeExtent;
    for (FsMirrorEntry* f = m->freeList.head; f; f = f->next) {
        // Touching the next extent needs no look backwards: the list is sorted, so a free extent
        // ending at this start would have been met, and merged, in an earlier round.
        if (e->start + e->length == f->start) {
            f->start = e->start;
            f->length += e->length;
            MakeSpare(m, e);
            return;
        }
        if (f->start + f->length == e->start) {
            f->length += e->length;
            MakeSpare(m, e);
            if (FsMirrorEntry* n = f->next; n && f->start + f->length == n->start) {
                f->length += n->length;
                m->freeList.Remove(n);
                MakeSpare(m, n);
            }
            return;
        }
        if (f->start > e->start + e->length) {
            m->freeList.InsertBefore(f, e);
            return;
        }
    }
    m->freeList.PushBack(e);
}

FsMirrorEntry* FirstFit(FsMirrorCache* m, std::int32_t units) {
    for (FsMirrorEntry* f = m->freeList.head; f; f = f->next)
        if (f->length >= units) return f;
    return nullptr;
}

// An extent of at least units, evicting the least recently used files when needed.
FsMirrorEntry* TakeExtent(FsMirrorCache* m, std::int32_t units) {
    FsMirrorEntry* e = FirstFit(m, units);
    // Each round takes one file off the cached list, so the loop ends with a fit or with nothing
    // left to evict. Entries being copied are not on that list and so keep their extents.
    while (!e) {
        FsMirrorEntry* victim = m->cached.tail;
        if (!victim) return nullptr;
        m->cached.Remove(victim);
        ClearEntry(victim);
        // A victim that is large enough is used directly and stays in state kCached, so the
        // removal from the free list below is skipped for it.
        if (victim->length >= units) {
            e = victim;
            break;
        }
        GiveBack(m, victim);
        e = FirstFit(m, units);
    }
    if (e->state == kFreeExtent) m->freeList.Remove(e);
    if (e->length > units) {
        // Needing 4 units of a free extent 0-9 leaves 0-3 here and gives 4-9 back. When no spare
        // record is left the extent simply keeps its surplus units.
        if (FsMirrorEntry* rest = m->spare.PopFront()) {
            rest->start = e->start + units;
            rest->length = e->length - units;
            e->length = units;
            GiveBack(m, rest);
        }
    }
    return e;
}

void StartCopy(FsMirrorCache* m, FsMirrorEntry* e, List* from, const unsigned char* data, std::uint64_t count,
               std::uint64_t source) {
    // A null list means that the entry is on none, as after TakeExtent.
    if (from) from->Remove(e);
    m->pending[7].PushBack(e);
    e->copyBuffer = data;
    e->copyCount = count;
    e->source = source;
    e->state = kCopying;
    if (FsDevice* d = CacheDevice(m)) FsDeviceWake(d);
}

// The valid bytes held of a file on device; touch makes it the most recently used.
std::int32_t Answer(FsMirrorCache* m, const Key& k, FsDevice* device, bool exact, std::uint64_t* valid, bool touch) {
    plat::Lock lock(m->lock);
    // Files on the cache file's own device are not mirrored. The answer is success with valid
    // untouched, which is why the callers set it to 0 beforehand.
    if (device == CacheDevice(m)) return kFsOk;
    FsMirrorEntry* e = Find(m, k, exact);
    if (!e) return kFsOk;
    if (valid) *valid = e->valid;
    // A copying entry is not on the cached list, so moving it there would break the links; it goes
    // to the front when its copy finishes.
    if (touch && e->state == kCached) {
        m->cached.Remove(e);
        m->cached.PushFront(e);
    }
    return kFsOk;
}

// Every entry back to spare and one free extent over the whole file; lock held.
void ClearLocked(FsMirrorCache* m, plat::Event* waitEvent) {
    // The current entry is on no list, so emptying the lists would miss it. The lock is open
    // during the wait and another copy may start, hence the loop.
    while (m->current) {
        if (!waitEvent) break;
        WaitOn(m, m->current, waitEvent);
    }
    for (List* l : {&m->pending[0], &m->pending[1], &m->pending[2], &m->pending[3], &m->pending[4], &m->pending[5],
                    &m->pending[6], &m->pending[7], &m->cached, &m->freeList}) {
        while (FsMirrorEntry* e = l->PopFront()) {
            // Copies that had not started are dropped; their waiters go on without the data having
            // been written.
            Wake(e);
            MakeSpare(m, e);
        }
    }
    // The units are zero until FsMirrorOpen sets them, so before that no extent exists and nothing
    // can be cached.
    if (m->units > 0) {
        if (FsMirrorEntry* whole = m->spare.PopFront()) {
            whole->start = 0;
            whole->length = m->units;
            whole->state = kFreeExtent;
            m->freeList.PushBack(whole);
        }
    }
}

} // namespace

std::uint64_t FsMirrorWorkSize(std::int32_t entries) {
    return sizeof(FsMirrorCache) + static_cast<std::uint64_t>(entries > 0 ? entries : 0) * sizeof(FsMirrorEntry);
}

// The memory needs no preparation, as the record is built in place. The lock has to be initialised
// before FsMirrorInit, which enters it.
void FsMirrorConstruct(FsMirrorCache* m, FsContext* owner) {
    new (m) FsMirrorCache{};
    m->owner = owner;
    m->lock.Initialize();
}

bool FsMirrorInit(FsMirrorCache* m, std::int32_t entries, void* memory, std::uint64_t size) {
    plat::Lock lock(m->lock);
    // Refuses a second start while enabled. The memory holds the entries alone, not the
    // FsMirrorCache record that FsMirrorWorkSize also counts.
    if (m->enabled || entries < 1 || !memory || size < static_cast<std::uint64_t>(entries) * sizeof(FsMirrorEntry))
        return false;
    m->entries = static_cast<FsMirrorEntry*>(memory);
    m->entryCount = entries;
    for (std::int32_t i = 0; i < entries; ++i) {
        // Zeroing gives null links and no waiters, which ClearEntry would not reset.
        std::memset(static_cast<void*>(&m->entries[i]), 0, sizeof(FsMirrorEntry));
        MakeSpare(m, &m->entries[i]);
    }
    m->enabled = true;
    return true;
}

// The entry memory is only let go of, not freed. The inner block ends before the lock is deleted,
// since the guard still has to leave it.
void FsMirrorTerminate(FsMirrorCache* m) {
    {
        plat::Lock lock(m->lock);
        m->enabled = false;
        m->entries = nullptr;
        m->entryCount = 0;
        m->current = nullptr;
        for (List& l : m->pending) l = List{};
        m->cached = m->freeList = m->spare = List{};
        m->cacheFile.store(0);
    }
    m->lock.Delete();
}

bool FsMirrorIsReady(FsMirrorCache* m) {
    if (!m) return false;
    plat::Lock lock(m->lock);
    return m->enabled && m->entryCount > 0 && m->cacheFile.load() != 0;
}

FsDevice* FsMirrorHolds(FsMirrorCache* m, FsRequest* r) {
    if (!FsMirrorIsReady(m)) return nullptr;
    Key k;
    std::uint64_t pos = 0;
    FsDevice* device = nullptr;
    if (!KeyOf(m, r, &k, &pos, &device)) return nullptr;
    plat::Lock lock(m->lock);
    FsDevice* cacheDevice = CacheDevice(m);
    if (!cacheDevice || device == cacheDevice) return nullptr;
    FsMirrorEntry* e = Find(m, k, true);
    // Needs just the next byte to be held: with 65536 valid bytes, position 65535 is answered with
    // the cache device and 65536 with null. FsMirrorReadStep then trims the read to what is there.
    return e && e->valid > pos ? cacheDevice : nullptr;
}

// Without an open cache file both outputs are left as they were, so the caller presets them.
void FsMirrorSequentialKey(FsMirrorCache* m, std::uint64_t* handle, std::uint64_t* position) {
    FsRequest* r = m ? CacheRequest(m) : nullptr;
    if (!r) return;
    *handle = r->handle.load();
    plat::Lock lock(r->lock);
    *position = r->pos;
}

// Serves one step of a read from the cache file. When the mirror holds nothing at this position,
// or the read comes up short, it answers 0 without advancing the request; otherwise it answers
// what FsAdvanceTransfer does.
std::int64_t FsMirrorReadStep(FsMirrorCache* m, FsRequest* r, std::uint64_t step) {
    if (!m) return 0;
    Key k;
    FsDevice* device;
    if (!KeyOf(m, r, &k, nullptr, &device)) return 0;
    std::uint64_t at, want;
    unsigned char* buffer;
    {
        plat::Lock lock(r->lock);
        if (r->state == kFsStateCancelling) return kFsErrCancelled;
        at = r->transferPos;
        want = step < r->remaining ? step : r->remaining;
        buffer = static_cast<unsigned char*>(r->buffer);
    }
    std::uint64_t offset = 0, count = 0;
    FsRequest* cache = nullptr;
    {
        plat::Lock lock(m->lock);
        FsMirrorEntry* e = Find(m, k, true);
        cache = CacheRequest(m);
        if (!e || !cache || e->valid <= at) return 0;
        offset = static_cast<std::uint64_t>(e->start) * kUnit + at;
        // With 65536 valid bytes, a position of 49152 and 32768 wanted, count is 16384; for an
        // extent starting at unit 2 the offset is 2 * 32768 + 49152 = 114688.
        count = want < e->valid - at ? want : e->valid - at;
        // Counted under the mirror lock, the same one under which FsMirrorClose clears the handle.
        // A reader has thus either been counted before the close starts to wait, or finds no cache
        // file.
        m->readers.fetch_add(1, std::memory_order_relaxed);
    }
    plat::FileHandle f = plat::kNoFile;
    FsFileSlot* slot = nullptr;
    if (CacheDevice(m, &slot) && slot) {
        plat::Lock lock(slot->lock);
        f = slot->native;
    }
    std::uint32_t done = 0;
    const bool ok = f != plat::kNoFile &&
                    plat::ReadFileAt(f, offset, buffer, static_cast<std::uint32_t>(count), &done) == 0 && done == count;
    {
        // The position is stored while this reader is still counted, because FsMirrorClose may
        // abort the cache file as soon as the count reaches zero.
        plat::Lock lock(cache->lock);
        if (ok) cache->pos = offset + count;
    }
    if (m->readers.fetch_sub(1, std::memory_order_release) == 1) plat::WakeAllOnWord(m->readers);
    if (!ok) return 0;
    return FsAdvanceTransfer(r, count, false);
}

// Called with bytes just moved, it queues those that extend or replace what the mirror holds. The
// data is borrowed until the copy ends, and the call can block on an earlier copy of the same
// file.
void FsMirrorRecord(FsMirrorCache* m, FsRequest* r, std::uint64_t position, const void* data, std::uint64_t count,
                    bool isWrite) {
    if (!FsMirrorIsReady(m)) return;
    Key k;
    FsDevice* device;
    if (!KeyOf(m, r, &k, nullptr, &device)) return;
    const std::uint64_t pos = position - k.base;
    const auto* bytes = static_cast<const unsigned char*>(data);
    plat::Lock lock(m->lock);
    FsDevice* cacheDevice = CacheDevice(m);
    if (!cacheDevice || device == cacheDevice) return;
    FsMirrorEntry* e = Find(m, k, true);
    // An entry takes one copy at a time, since its buffer, count and valid describe a single one.
    // It is looked up again after each wait because it may have been given up meanwhile.
    while (e && e->state == kCopying) {
        WaitOn(m, e, r->mirrorWait);
        e = Find(m, k, true);
    }
    if (e) {
        if (e->valid < pos) return; // the mirror never holds a gap
        if (isWrite) {
            // A write makes everything held from its position on stale. With 100000 valid bytes,
            // writing 10000 at 40000 cuts valid to 40000, and the finished copy raises it to
            // 50000.
            e->valid = pos;
            StartCopy(m, e, &m->cached, bytes, count, r->handle.load());
        } else if (e->valid < pos + count) {
            // Copies just the new tail: with 50000 valid bytes, a read of 20000 at 40000 skips
            // 10000 and appends 10000, giving 60000.
            const std::uint64_t skip = e->valid - pos;
            StartCopy(m, e, &m->cached, bytes + skip, count - skip, r->handle.load());
        }
        return;
    }
    // A new entry can begin only at the start of the part, or it would open with a gap.
    if (pos != 0) return;
    // Rounded up to whole units: 100000 bytes take 4. The extent is sized for the whole part at
    // once, so later copies append without moving it.
    const std::uint64_t units64 = (k.size + kUnit - 1) / kUnit;
    if (units64 == 0 || units64 > static_cast<std::uint64_t>(m->units)) {
        // Larger than the whole cache file: what was cached makes room in vain.
        while (FsMirrorEntry* victim = m->cached.PopFront()) GiveBack(m, victim);
        return;
    }
    e = TakeExtent(m, static_cast<std::int32_t>(units64));
    if (!e) return;
    std::memcpy(e->path, k.path, sizeof k.path);
    e->hash = k.hash;
    e->base = k.base;
    e->size = k.size;
    e->window = k.window;
    e->valid = 0;
    e->state = kCached;
    e->waiters = nullptr;
    StartCopy(m, e, nullptr, bytes, count, r->handle.load());
}

// To be called before the request's buffer is reused or released. It returns at once when no copy
// from this handle is queued or running, and otherwise when that copy ends, fails or is dropped.
void FsMirrorWaitCopy(FsMirrorCache* m, FsRequest* r) {
    if (!m) return;
    const std::uint64_t h = r->handle.load();
    plat::Lock lock(m->lock);
    FsMirrorEntry* found = nullptr;
    if (m->current && m->current->state == kCopying && m->current->source == h) found = m->current;
    for (List& l : m->pending)
        for (FsMirrorEntry* e = l.head; e && !found; e = e->next)
            if (e->state == kCopying && e->source == h) found = e;
    if (found) WaitOn(m, found, r->mirrorWait);
}

// Run for the cache file's device, it first settles the copy under way and then starts the next. A
// single request writes the cache file, so one copy runs at a time.
void FsMirrorStep(FsMirrorCache* m, FsDevice* device) {
    if (!m || !FsMirrorIsReady(m)) return;
    FsRequest* cache = CacheRequest(m);
    if (!cache || CacheDevice(m) != device) return;
    plat::Lock lock(m->lock);
    if (FsMirrorEntry* e = m->current) {
        std::uint32_t state;
        {
            plat::Lock requestLock(cache->lock);
            state = cache->state;
            if (state == kFsStateFailed) {
                // A copy that failed: its waiters go on and the entry is given up.
                cache->state = kFsStateReady;
                cache->error = 0;
            }
        }
        if (state == kFsStateReady) {
            // The bytes become visible to readers here, once they are written. copyCount is the
            // count FsRequestStartWrite reported, which may differ from the one queued.
            e->valid += e->copyCount;
            e->copyBuffer = nullptr;
            e->state = kCached;
            Wake(e);
            m->cached.PushFront(e);
            m->current = nullptr;
        } else if (state == kFsStateFailed) {
            Wake(e);
            // The whole extent is released, including bytes that earlier copies had put there.
            GiveBack(m, e);
            m->current = nullptr;
        } else {
            for (std::uint32_t q = 0; q < 8; ++q) {
                if (!m->pending[q].head) continue;
                if (cache->priority.load() < q) cache->priority.store(q);
                break;
            }
            return;
        }
    }
    for (;;) {
        std::uint32_t q = 0;
        while (q < 8 && !m->pending[q].head) ++q;
        if (q == 8) return;
        FsMirrorEntry* e = m->pending[q].PopFront();
        cache->priority.store(q);
        std::uint64_t n = 0;
        // Writes right behind the bytes already held, which is how valid stays free of gaps.
        if (FsRequestStartWrite(cache, static_cast<std::uint64_t>(e->start) * kUnit + e->valid, e->copyBuffer,
                                e->copyCount, &n, true) == kFsOk) {
            e->copyCount = n;
            m->current = e;
            return;
        }
        // Not started: the waiters go on, and the entry keeps what it holds.
        e->state = kCached;
        e->copyBuffer = nullptr;
        Wake(e);
        // Placed at the tail, so it is evicted first, while a finished copy goes to the front.
        m->cached.PushBack(e);
    }
}

void FsMirrorDropFile(FsMirrorCache* m, FsMountEntry* mount, const char16_t* path) {
    if (!m || !mount) return;
    // SamePath looks at path and hash alone, so every entry of the file goes, whatever its window,
    // base or size.
    Key k{};
    {
        plat::Lock mountLock(mount->lock);
        MakePath(k.path, mount->name, path);
    }
    k.hash = FsPathHash(k.path);
    plat::Lock lock(m->lock);
    if (!m->enabled) return;
    plat::Event* event = plat::CreateEvent(false, false);
    // Removes one entry per round and starts over, because waiting opens the lock and any pointer
    // kept from before could be out of date.
    for (;;) {
        FsMirrorEntry* e = nullptr;
        if (m->current && SamePath(m->current, k)) e = m->current;
        for (List& l : m->pending)
            for (FsMirrorEntry* x = l.head; x && !e; x = x->next)
                if (SamePath(x, k)) e = x;
        for (FsMirrorEntry* x = m->cached.head; x && !e; x = x->next)
            if (SamePath(x, k)) e = x;
        if (!e) break;
        if (e->state == kCopying) {
            WaitOn(m, e, event);
            continue;
        }
        // Entries that are not copying are on the cached list, so removing from that list is
        // correct here.
        m->cached.Remove(e);
        GiveBack(m, e);
    }
    plat::CloseEvent(event);
}

void FsMirrorDropMount(FsMirrorCache* m, const char16_t* name) {
    if (!m) return;
    plat::Lock lock(m->lock);
    if (!m->enabled) return;
    std::int32_t n = 0;
    while (name[n]) ++n;
    // The separator after the name matters: "data" covers "data/x" but not "database/x". A shorter
    // path fails at its terminator, so the test does not read past it.
    auto under = [&](const FsMirrorEntry* e) {
        for (std::int32_t i = 0; i < n; ++i)
            if (e->path[i] != name[i]) return false;
        return e->path[n] == u'/' || e->path[n] == u'\\';
    };
    plat::Event* event = plat::CreateEvent(false, false);
    while (m->current && under(m->current)) WaitOn(m, m->current, event);
    // Pending copies and, so that nothing of a removed mount lingers, cached files too.
    for (List* l : {&m->pending[0], &m->pending[1], &m->pending[2], &m->pending[3], &m->pending[4], &m->pending[5],
                    &m->pending[6], &m->pending[7], &m->cached}) {
        for (FsMirrorEntry* e = l->head; e;) {
            // Taken first, because Remove clears the links and GiveBack may put the entry on
            // another list.
            FsMirrorEntry* next = e->next;
            if (under(e)) {
                l->Remove(e);
                Wake(e);
                GiveBack(m, e);
            }
            e = next;
        }
    }
    plat::CloseEvent(event);
}

// The event is made for this call alone, since no request with a wait event of its own is at hand.
void FsMirrorClear(FsMirrorCache* m) {
    plat::Lock lock(m->lock);
    plat::Event* event = plat::CreateEvent(false, false);
    ClearLocked(m, event);
    plat::CloseEvent(event);
}

std::int32_t FsMirrorOpen(FsContext* fs, const char* path, std::uint64_t size) {
    if (!fs) return kFsErrArgument;
    FsMirrorCache* m = fs->mirror;
    {
        FsLocked locked(fs);
        if (!m || fs->state != 1) return kFsErrNotStarted;
    }
    {
        plat::Lock lock(m->lock);
        if (!m->enabled) return kFsErrNotStarted;
        if (m->cacheFile.load() != 0) return kFsErrAlreadyOpen;
    }
    if (size < kUnit) return kFsErrArgument;
    std::uint64_t h = 0;
    // Opened before the mirror lock is entered: the query functions take the file-system lock
    // first and the mirror lock second, and the order must not be reversed.
    if (std::int32_t e = FsOpenFile(fs, path, 7, 2, &h, 0, false)) return e;
    plat::Lock lock(m->lock);
    // Rounded down and capped to fit 32 bits: 1000000 bytes give 30 units, and the last 16960
    // bytes stay unused.
    m->units = static_cast<std::int32_t>(size / kUnit > 0x7FFFFFFF ? 0x7FFFFFFF : size / kUnit);
    ClearLocked(m, nullptr);
    // Stored last, as FsMirrorIsReady answers false until then; the free extent must exist before
    // anything can be recorded.
    m->cacheFile.store(h);
    return kFsOk;
}

std::int32_t FsMirrorClose(FsContext* fs) {
    if (!fs || !fs->mirror) return kFsErrNotStarted;
    FsMirrorCache* m = fs->mirror;
    std::uint64_t h;
    {
        plat::Lock lock(m->lock);
        if (!m->enabled) return kFsErrNotStarted;
        h = m->cacheFile.load();
        if (h == 0) return kFsErrNotOpen;
    }
    // Pending copies are dropped and the running one awaited while the cache file is still open,
    // since the write uses its request.
    FsMirrorClear(m);
    {
        // No new copies or reads from here on; one already reading is let finish.
        plat::Lock lock(m->lock);
        m->cacheFile.store(0);
    }
    plat::WaitUntilEquals(m->readers, 0);
    FsInfo info;
    // The name has to be fetched while the handle still works. If that fails, the file is closed
    // but not deleted.
    const bool named = FsGetFileInfo(fs, h, &info) == kFsOk;
    FsAbortFile(fs, h);
    if (named) FsDeleteFile(fs, info.name);
    return kFsOk;
}

// Success with 0 valid bytes means that the mirror holds nothing of the file or is not ready.
std::int32_t FsMirrorQueryPath(FsContext* fs, const char* path, std::uint64_t* valid, bool touch) {
    if (valid) *valid = 0;
    char16_t p[kFsPathUnits], inMount[kFsPathUnits];
    if (!fs) return kFsErrArgument;
    if (FsToWide(path, p)) return kFsErrText;
    FsLocked locked(fs);
    if (fs->state != 1) return kFsErrNotStarted;
    FsMountEntry* mount = nullptr;
    if (FsResolvePath(fs, p, &mount, inMount, u'/') != kFsOk || !mount) return kFsErrPath;
    FsMirrorCache* m = fs->mirror;
    if (!FsMirrorIsReady(m)) return kFsOk;
    // Base and size stay zero and are not compared, but the zero window is, so entries with
    // another window are not found.
    Key k{};
    {
        plat::Lock mountLock(mount->lock);
        MakePath(k.path, mount->name, inMount);
    }
    k.hash = FsPathHash(k.path);
    return Answer(m, k, mount->device, false, valid, touch);
}

std::int32_t FsMirrorQueryFile(FsContext* fs, std::uint64_t handle, std::uint64_t* valid, bool touch) {
    if (valid) *valid = 0;
    if (!fs) return kFsErrArgument;
    FsLocked locked(fs);
    if (fs->state != 1) return kFsErrNotStarted;
    FsRequest* r = FsDecodeHandle(fs, handle);
    if (!r || !r->mount || r->kind != kFsKindNative) return kFsErrHandle;
    FsMirrorCache* m = fs->mirror;
    if (!FsMirrorIsReady(m)) return kFsOk;
    Key k;
    FsDevice* device;
    if (!KeyOf(m, r, &k, nullptr, &device)) return kFsErrHandle;
    // Unlike the path query this asks for an exact match, so another part of the same file does
    // not count.
    return Answer(m, k, device, true, valid, touch);
}

} // namespace fzgl
