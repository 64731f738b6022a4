/*
 * Keeps file bytes in fixed-size blocks carved from one caller-given memory range. A record in use
 * holds one contiguous range inside one block-aligned window of one file and sits on the list from
 * mru to lru; the others wait on the free list. Writes merge ranges that touch, so a window's
 * cached ranges stay apart, and reads succeed only when every byte is present. Construct must run
 * first because it sets up the lock; reads and writes do nothing until Init succeeds.
 */
#include "engine/core/FsBlockCache.h"

#include <cstring>

namespace fzgl {

namespace {

bool SamePath(const FsCacheBlock* b, const char16_t* path, std::uint32_t hash) {
    // The hash only rules out mismatches cheaply; different paths can share one, so the characters
    // decide. The terminator is compared too, so a mere prefix does not match.
    if (b->hash != hash) return false;
    for (std::int32_t i = 0;; ++i) {
        if (b->path[i] != path[i]) return false;
        if (path[i] == 0) return true;
    }
}

// Only for a block on the recency list: a missing neighbour is taken to mean the block is at that
// end, and the list's head or tail is moved.
void Unlink(FsBlockCache* c, FsCacheBlock* b) {
    if (b->prev) b->prev->next = b->next;
    else c->mru = b->next;
    if (b->next) b->next->prev = b->prev;
    else c->lru = b->prev;
    b->prev = b->next = nullptr;
}

void PushFront(FsBlockCache* c, FsCacheBlock* b) {
    b->prev = nullptr;
    b->next = c->mru;
    if (c->mru) c->mru->prev = b;
    c->mru = b;
    if (!c->lru) c->lru = b;
}

void Free(FsBlockCache* c, FsCacheBlock* b) {
    Unlink(c, b);
    b->length = 0;
    b->start = 0;
    b->useCount = 0;
    b->path[0] = 0;
    b->hash = 0;
    // The free list reuses next, so a caller walking the recency list must save next before
    // freeing.
    b->next = c->freeList;
    c->freeList = b;
}

// The block returned is on neither list and the caller must link it. A recycled one still carries
// its old path and range, which the caller overwrites.
FsCacheBlock* TakeBlock(FsBlockCache* c) {
    if (FsCacheBlock* b = c->freeList) {
        c->freeList = b->next;
        b->next = nullptr;
        return b;
    }
    // Age the oldest few and reuse the least used of them.
    FsCacheBlock* best = nullptr;
    std::int32_t n = 0;
    for (FsCacheBlock* b = c->lru; b && n < c->scanDepth; b = b->prev, ++n) {
        // Each scan lowers the scores, so a once busy block can be evicted in time. Scores 3, 1, 2
        // from the oldest become 2, 0, 1 and the second is taken; on a tie the older one goes.
        --b->useCount;
        if (!best || b->useCount < best->useCount) best = b;
    }
    if (best) Unlink(c, best);
    return best;
}

using Match = bool (*)(const FsCacheBlock*, const char16_t*, std::uint32_t);

void DropMatching(FsBlockCache* c, const char16_t* key, std::uint32_t hash, Match match) {
    plat::Lock lock(c->lock);
    for (FsCacheBlock* b = c->mru; b;) {
        FsCacheBlock* next = b->next;
        if (match(b, key, hash)) Free(c, b);
        b = next;
    }
}

} // namespace

// XORs the path two characters at a time. For "abc" that is 0x00620061 ^ 0x63 = 0x00620002.
// Stopping at an odd last character keeps the loop from stepping over the terminator.
std::uint32_t FsPathHash(const char16_t* path) {
    std::uint32_t h = 0;
    for (std::int32_t i = 0; path[i]; i += 2) {
        std::uint32_t word = path[i];
        if (path[i + 1] == 0) {
            h ^= word;
            break;
        }
        word |= static_cast<std::uint32_t>(path[i + 1]) << 16;
        h ^= word;
    }
    return h;
}

void FsBlockCacheConstruct(FsBlockCache* c) {
    c->data = nullptr;
    c->mru = c->lru = c->freeList = nullptr;
    c->blockSize = 0;
    c->scanDepth = 1;
    c->lock.Initialize();
}

void FsBlockCacheDestruct(FsBlockCache* c) { c->lock.Delete(); }

bool FsBlockCacheInit(FsBlockCache* c, void* memory, std::uint64_t size, std::int32_t blockSize) {
    plat::Lock lock(c->lock);
    if (c->data || !memory || blockSize <= 0) return false;
    // Rounds up to a multiple of 64: 4000 becomes 4032 and 4096 stays.
    const std::uint64_t bs = (static_cast<std::uint64_t>(blockSize) + 63) & ~std::uint64_t{63};
    // An upper estimate that ignores alignment. The loop lowers it until the records, the padding
    // and the aligned data all fit.
    std::uint64_t count = size / (bs + sizeof(FsCacheBlock));
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(memory);
    std::uintptr_t data = 0;
    for (; count > 0; --count) {
        data = (base + count * sizeof(FsCacheBlock) + 63) & ~std::uintptr_t{63};
        if (data + count * bs <= base + size) break;
    }
    if (count == 0) return false;
    // The records lie at the very start of the memory, so it must be suitably aligned for them and
    // stay valid while the cache is in use.
    auto* blocks = static_cast<FsCacheBlock*>(memory);
    c->freeList = nullptr;
    for (std::uint64_t i = 0; i < count; ++i) {
        FsCacheBlock* b = &blocks[i];
        std::memset(static_cast<void*>(b), 0, sizeof *b);
        b->data = reinterpret_cast<unsigned char*>(data + i * bs);
        b->next = c->freeList;
        c->freeList = b;
    }
    // A fifth of the blocks, kept within 1 to 128: 3 blocks give 1, 100 give 20 and 1000 give 128.
    std::uint64_t depth = count / 5;
    c->scanDepth = static_cast<std::int32_t>(depth > 128 ? 128 : depth < 1 ? 1 : depth);
    c->blockSize = static_cast<std::int32_t>(bs);
    c->mru = c->lru = nullptr;
    // Non-null data is what marks the cache as active.
    c->data = reinterpret_cast<unsigned char*>(data);
    return true;
}

bool FsBlockCacheIsActive(FsBlockCache* c) {
    plat::Lock lock(c->lock);
    return c->data != nullptr;
}

std::uint64_t FsBlockCacheRead(FsBlockCache* c, const char16_t* path, std::uint64_t position, void* buffer,
                               std::uint64_t count) {
    plat::Lock lock(c->lock);
    if (!c->data) return 0;
    const std::uint32_t hash = FsPathHash(path);
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint64_t done = 0;
    while (done < count) {
        const std::uint64_t at = position + done;
        FsCacheBlock* b = c->mru;
        while (b && !(SamePath(b, path, hash) && b->start <= at && at < b->start + static_cast<std::uint64_t>(b->length)))
            b = b->next;
        // A gap anywhere makes the whole read answer 0, even if earlier pieces were already copied
        // into the buffer.
        if (!b) return 0;
        // Moved to the front, away from the end where eviction scans.
        Unlink(c, b);
        PushFront(c, b);
        ++b->useCount;
        const std::uint64_t avail = b->start + static_cast<std::uint64_t>(b->length) - at;
        const std::uint64_t n = count - done < avail ? count - done : avail;
        // Bytes sit in a block at their file position modulo the block size. With 4096-byte
        // blocks, a range starting at 5000 and a read at 5100 give 904 + 100 = 1004.
        const std::uint64_t offset = b->start % static_cast<std::uint64_t>(c->blockSize) + (at - b->start);
        std::memcpy(out + done, b->data + offset, n);
        done += n;
    }
    return count;
}

void FsBlockCacheWrite(FsBlockCache* c, const char16_t* path, std::uint64_t position, const void* data,
                       std::uint64_t count, bool overwrite) {
    plat::Lock lock(c->lock);
    if (!c->data) return;
    const std::uint32_t hash = FsPathHash(path);
    const std::uint64_t bs = static_cast<std::uint64_t>(c->blockSize);
    const auto* in = static_cast<const unsigned char*>(data);
    std::uint64_t done = 0;
    while (done < count) {
        const std::uint64_t at = position + done;
        const std::uint64_t window = at / bs;
        const std::uint64_t windowEnd = (window + 1) * bs;
        // Cuts the write at window borders: with 4096-byte blocks, 200 bytes at 4000 become
        // 4000-4096 and 4096-4200.
        const std::uint64_t end = position + count < windowEnd ? position + count : windowEnd;
        const unsigned char* piece = in + done;
        FsCacheBlock* b = c->mru;
        // Touching end to end is enough to match. A range separated by a gap is not, since a
        // record can describe only one unbroken range.
        while (b && !(SamePath(b, path, hash) && b->start / bs == window &&
                      at <= b->start + static_cast<std::uint64_t>(b->length) && b->start <= end))
            b = b->next;
        if (b) {
            const std::uint64_t validEnd = b->start + static_cast<std::uint64_t>(b->length);
            if (overwrite) {
                std::memcpy(b->data + at % bs, piece, end - at);
            } else {
                // Without overwrite, bytes already cached win and only the parts before and after
                // them are filled in.
                if (at < b->start) std::memcpy(b->data + at % bs, piece, b->start - at);
                if (end > validEnd) std::memcpy(b->data + validEnd % bs, piece + (validEnd - at), end - validEnd);
            }
            std::uint64_t newStart = at < b->start ? at : b->start;
            std::uint64_t newEnd = end > validEnd ? end : validEnd;
            const bool grew = newStart != b->start || newEnd != validEnd;
            b->start = newStart;
            b->length = static_cast<std::int32_t>(newEnd - newStart);
            // Only a range that grew can reach another. The search starts after b because the
            // blocks before it were already found not to touch this piece, and they did not touch
            // b's old range either.
            if (grew) {
                // Ranges of the same window that now touch this one fold into it.
                for (FsCacheBlock* o = b->next; o;) {
                    FsCacheBlock* next = o->next;
                    const std::uint64_t oEnd = o->start + static_cast<std::uint64_t>(o->length);
                    if (SamePath(o, path, hash) && o->start / bs == window && o->start <= newEnd && oEnd >= newStart) {
                        // Only bytes outside the merged range are taken from o, so data just
                        // written is not replaced by older data.
                        if (o->start < newStart) std::memcpy(b->data + o->start % bs, o->data + o->start % bs, newStart - o->start);
                        if (oEnd > newEnd) std::memcpy(b->data + newEnd % bs, o->data + newEnd % bs, oEnd - newEnd);
                        if (o->start < newStart) newStart = o->start;
                        if (oEnd > newEnd) newEnd = oEnd;
                        b->start = newStart;
                        b->length = static_cast<std::int32_t>(newEnd - newStart);
                        // The merged block keeps the higher score, so folding does not make it
                        // easier to evict.
                        if (o->useCount > b->useCount) b->useCount = o->useCount;
                        Free(c, o);
                    }
                    o = next;
                }
            }
            Unlink(c, b);
            PushFront(c, b);
            ++b->useCount;
        } else if ((b = TakeBlock(c)) != nullptr) {
            std::int32_t i = 0;
            for (; path[i] && i + 1 < 1024; ++i) b->path[i] = path[i];
            b->path[i] = 0;
            b->hash = hash;
            b->start = at;
            b->length = static_cast<std::int32_t>(end - at);
            std::memcpy(b->data + at % bs, piece, end - at);
            b->useCount = 1;
            PushFront(c, b);
        }
        // Moves on to the next window even when no block could be taken, so the loop still ends.
        done = end - position;
    }
}

void FsBlockCacheDropFile(FsBlockCache* c, const char16_t* path) {
    DropMatching(c, path, FsPathHash(path), SamePath);
}

void FsBlockCacheDropTree(FsBlockCache* c, const char16_t* prefix) {
    DropMatching(c, prefix, 0, [](const FsCacheBlock* b, const char16_t* p, std::uint32_t) {
        std::int32_t i = 0;
        // The prefix is given without a trailing slash: "data" drops "data/x" but neither
        // "database" nor an entry named "data" itself. A shorter path fails at its terminator,
        // before anything beyond it is read.
        for (; p[i]; ++i)
            if (b->path[i] != p[i]) return false;
        return b->path[i] == u'/';
    });
}

void FsBlockCacheClear(FsBlockCache* c) {
    DropMatching(c, u"", 0, [](const FsCacheBlock*, const char16_t*, std::uint32_t) { return true; });
}

void* FsBlockCacheReset(FsBlockCache* c) {
    // Empties the recency list while the cache is still set up; once data is null, reads and
    // writes do nothing until another Init.
    FsBlockCacheClear(c);
    plat::Lock lock(c->lock);
    void* former = c->data;
    c->data = nullptr;
    c->freeList = nullptr;
    return former;
}

std::int32_t FsBlockCacheGetBlockSize(FsBlockCache* c) {
    plat::Lock lock(c->lock);
    // Zero before the first Init. A reset does not clear it, so a size here does not mean the
    // cache is active.
    return c->blockSize;
}

} // namespace fzgl
