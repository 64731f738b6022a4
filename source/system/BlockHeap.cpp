#include "source/system/BlockHeap.h"

#include "source/system/EngineLock.h"

#include <cstring>

namespace {

// A split leaves at least a header and 16 bytes behind the used part.
constexpr std::uint64_t kMinRemainder = 32;

// Aligned blocks keep their header's address just below the user pointer, where the
// alignment gap leaves room, so that Free finds the header without a walk.
constexpr std::uintptr_t kBackLinkSize = sizeof(void*);

std::uintptr_t Addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

} // namespace

bool CBlockHeap::Initialize(void* region, std::uint64_t size) {
    if (!Lay(region, size)) return false;
    std::memset(region, 0, size);
    return Lay(region, size);
}

bool CBlockHeap::InitializeOverZeroedMemory(void* region, std::uint64_t size) {
    return Lay(region, size);
}

bool CBlockHeap::Lay(void* region, std::uint64_t size) {
    Reset();
    if (!region || size < 2 * kHeaderSize || size - kHeaderSize > 0xFFFFFFF0u) return false;
    auto* block = static_cast<SBlockHeader*>(region);
    block->prev = nullptr;
    block->next = nullptr;
    block->user = nullptr;
    block->size = static_cast<std::uint32_t>((size - kHeaderSize) & ~std::uint64_t{15});
    m_first = m_rover = m_last = block;
    m_totalSize = size;
    m_freeBytes = block->size;
    return true;
}

void CBlockHeap::Reset() {
    m_totalSize = 0;
    m_first = m_rover = m_last = nullptr;
    m_freeBytes = 0;
}

void* CBlockHeap::Alloc(std::uint32_t alignment, std::uint64_t size, bool takeLock) {
    EngineLockGuard guard(takeLock ? m_lock : nullptr);
    if (size == 0 || alignment == 0 || !m_first || size > 0xFFFFFFFFu) return nullptr;
    // Worked out in 64 bits: in 32 bits a huge size wraps to a small request and
    // the caller would write far past its block.
    const std::uint64_t request = (size + alignment + 46) & ~std::uint64_t{15};
    if (request > 0xFFFFFFFFu || m_freeBytes < request) return nullptr;
    SBlockHeader* found = TakeFirstFit(static_cast<std::uint32_t>(request));
    if (!found) return nullptr;

    std::uintptr_t user = Addr(found) + kHeaderSize;
    if (user % alignment != 0) {
        user += alignment - user % alignment;
        if (user - (Addr(found) + kHeaderSize) >= kBackLinkSize)
            std::memcpy(reinterpret_cast<void*>(user - kBackLinkSize), &found, sizeof(found));
    }
    found->user = reinterpret_cast<void*>(user);
    return found->user;
}

SBlockHeader* CBlockHeap::TakeFirstFit(std::uint32_t request) {
    SBlockHeader* found = m_rover;
    while (found && (found->user || found->size <= std::uint64_t{request} + kMinRemainder)) found = found->next;
    if (!found) return nullptr;

    auto* rest = reinterpret_cast<SBlockHeader*>(Addr(found) + request);
    rest->prev = found;
    rest->next = found->next;
    rest->user = nullptr;
    rest->size = found->size - request;
    if (rest->next) rest->next->prev = rest;
    found->next = rest;
    found->size = request;
    m_rover = rest;
    if (Addr(rest) > Addr(m_last)) m_last = rest;
    m_freeBytes -= request;
    return found;
}

bool CBlockHeap::IsLiveHeaderFor(const SBlockHeader* block, const void* pointer) const {
    const std::uintptr_t b = Addr(block);
    if (b % 16 != 0 || b < Addr(m_first) || b >= Addr(m_last)) return false;
    if (block->user != pointer) return false;
    // Only a header that is really in the list counts: its neighbours must point
    // back at it. Stale headers inside merged blocks hold a null user pointer.
    if (block->prev ? block->prev->next != block : block != m_first) return false;
    return block->next && block->next->prev == block;
}

SBlockHeader* CBlockHeap::FindUsedBlock(void* pointer) const {
    const std::uintptr_t p = Addr(pointer);
    if (p < Addr(m_first) + kHeaderSize || p >= Addr(m_last)) return nullptr;
    // Most blocks start right after their header; aligned ones left a back link.
    auto* direct = reinterpret_cast<const SBlockHeader*>(p - kHeaderSize);
    if (IsLiveHeaderFor(direct, pointer)) return const_cast<SBlockHeader*>(direct);
    SBlockHeader* linked = nullptr;
    std::memcpy(&linked, reinterpret_cast<const void*>(p - kBackLinkSize), sizeof(linked));
    if (Addr(linked) < p && IsLiveHeaderFor(linked, pointer)) return linked;
    // Anything else (odd alignments without room for the link, foreign pointers)
    // gets the full search downwards from the top of the heap.
    for (SBlockHeader* b = m_last->prev; b; b = b->prev)
        if (b->user == pointer) return b;
    return nullptr;
}

void CBlockHeap::Free(void* pointer, bool takeLock) {
    EngineLockGuard guard(takeLock ? m_lock : nullptr);
    if (!pointer || !m_first || m_first == m_last) return;
    SBlockHeader* b = FindUsedBlock(pointer);
    if (!b) return;

    b->user = nullptr;
    m_freeBytes += b->size;
    if (b->prev && !b->prev->user) {
        SBlockHeader* prev = b->prev;
        prev->next = b->next;
        prev->size += b->size;
        if (b->next) b->next->prev = prev;
        else m_last = prev;
        b = prev;
    }
    if (b->next && !b->next->user) {
        SBlockHeader* next = b->next;
        b->size += next->size;
        b->next = next->next;
        next->prev = nullptr;
        next->size = 0;
        if (b->next) b->next->prev = b;
        else m_last = b;
    }
    if (Addr(m_rover) > Addr(b)) m_rover = b;
}

void CBlockHeap::GetStats(SBlockHeapStats* out) const {
    out->total = m_totalSize;
    out->used = m_totalSize - m_freeBytes;
    out->free = m_freeBytes;
}

bool CBlockHeap::CheckHeap() const {
    if (!m_first) return !m_rover && !m_last && m_freeBytes == 0;
    if (m_first->prev || m_last->next || m_last->user) return false;
    std::uint64_t freeBytes = 0;
    std::uint64_t spans = 0;
    bool roverSeen = false;
    const SBlockHeader* prev = nullptr;
    for (const SBlockHeader* b = m_first; b; prev = b, b = b->next) {
        if (b->prev != prev || b->size == 0 || b->size % 16 != 0) return false;
        if (b->next && Addr(b->next) != Addr(b) + b->size) return false;
        if (!b->next && b != m_last) return false;
        if (b->user) {
            const std::uintptr_t u = Addr(b->user);
            if (u < Addr(b) + kHeaderSize || u >= Addr(b) + b->size) return false;
        } else {
            if (prev && !prev->user) return false;
            freeBytes += b->size;
        }
        roverSeen = roverSeen || b == m_rover;
        spans += b->size;
    }
    return roverSeen && freeBytes == m_freeBytes && spans + kHeaderSize <= m_totalSize;
}
