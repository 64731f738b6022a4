#include "source/system/BlockHeap.h"

#include "source/system/EngineLock.h"

#include <cstring>

// Lives in the first 16 payload bytes of every free block (a free block spans at
// least 48 bytes). Links are block indices relative to the first block, so four
// 32-bit words suffice for any region the 32-bit block size can describe.
struct CBlockHeap::FreeNode {
    std::uint32_t left;
    std::uint32_t right;
    std::uint32_t parent;
    std::uint32_t maxSpan; // the largest span in this subtree
};

namespace {

// A split leaves at least a header and 16 bytes behind the used part.
constexpr std::uint64_t kMinRemainder = 32;
constexpr std::uint64_t kMinRegion = 96;

// Aligned blocks keep their header's address just below the user pointer, where the
// alignment gap leaves room, so that Free finds the header without a walk.
constexpr std::uintptr_t kBackLinkSize = sizeof(void*);

std::uintptr_t Addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Treap priority from the block's address: the tree's shape depends only on which
// blocks are free, and is balanced in expectation.
std::uint32_t Priority(std::uint32_t index) {
    std::uint32_t x = index * 0x9E3779B1u;
    x ^= x >> 15;
    x *= 0x85EBCA77u;
    return x ^ (x >> 13);
}

} // namespace

bool CBlockHeap::Initialize(void* region, std::uint64_t size) {
    if (!Lay(region, size)) return false;
    std::memset(region, 0, size);
    return Lay(region, size);
}

bool CBlockHeap::InitializeOverZeroedMemory(void* region, std::uint64_t size) { return Lay(region, size); }

bool CBlockHeap::Lay(void* region, std::uint64_t size) {
    Reset();
    if (!region || Addr(region) % 16 != 0 || size < kMinRegion || size - kHeaderSize > 0xFFFFFFF0u) return false;
    auto* block = static_cast<SBlockHeader*>(region);
    block->prev = nullptr;
    block->next = nullptr;
    block->user = nullptr;
    block->size = static_cast<std::uint32_t>((size - kHeaderSize) & ~std::uint64_t{15});
    m_first = m_rover = m_last = block;
    m_totalSize = size;
    m_freeBytes = block->size;
    TreeInsert(block);
    return true;
}

void CBlockHeap::Reset() {
    m_totalSize = 0;
    m_first = m_rover = m_last = nullptr;
    m_freeBytes = 0;
    m_root = 0;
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
    const std::uint32_t index = TreeFind(m_root, Addr(m_rover), std::uint64_t{request} + kMinRemainder);
    if (!index) return nullptr;
    SBlockHeader* found = Block(index);

    auto* rest = reinterpret_cast<SBlockHeader*>(Addr(found) + request);
    rest->prev = found;
    rest->next = found->next;
    rest->user = nullptr;
    rest->size = found->size - request;
    if (rest->next) rest->next->prev = rest;
    found->next = rest;
    found->size = request;
    // No free block lies between the two, so the remainder takes the found block's
    // place in the tree.
    TreeMove(found, rest);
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

    SBlockHeader* const prev = b->prev;
    SBlockHeader* const next = b->next;
    const bool prevFree = prev && !prev->user;
    const bool nextFree = next && !next->user;
    if (prevFree && nextFree) TreeRemove(next);

    b->user = nullptr;
    m_freeBytes += b->size;
    if (prevFree) {
        prev->next = b->next;
        prev->size += b->size;
        if (b->next) b->next->prev = prev;
        else m_last = prev;
        b = prev;
    }
    if (nextFree) {
        b->size += next->size;
        b->next = next->next;
        next->prev = nullptr;
        next->size = 0;
        if (b->next) b->next->prev = b;
        else m_last = b;
    }
    if (Addr(m_rover) > Addr(b)) m_rover = b;

    if (prevFree) {
        FixUp(Index(b));
    } else if (nextFree) {
        TreeMove(next, b);
    } else {
        TreeInsert(b);
    }
}

void CBlockHeap::GetStats(SBlockHeapStats* out) const {
    out->total = m_totalSize;
    out->used = m_totalSize - m_freeBytes;
    out->free = m_freeBytes;
}

bool CBlockHeap::Contains(const void* pointer) const {
    return m_first != nullptr && Addr(pointer) >= Addr(m_first) && Addr(pointer) < Addr(m_first) + m_totalSize;
}

// ---- free-block tree -------------------------------------------------------------

std::uint32_t CBlockHeap::Index(const SBlockHeader* block) const {
    return static_cast<std::uint32_t>((Addr(block) - Addr(m_first)) / 16 + 1);
}

SBlockHeader* CBlockHeap::Block(std::uint32_t index) const {
    return reinterpret_cast<SBlockHeader*>(Addr(m_first) + std::uintptr_t{index - 1} * 16);
}

CBlockHeap::FreeNode& CBlockHeap::Node(std::uint32_t index) const {
    return *reinterpret_cast<FreeNode*>(Block(index) + 1);
}

void CBlockHeap::Pull(std::uint32_t index) {
    FreeNode& n = Node(index);
    std::uint32_t span = Block(index)->size;
    if (n.left && Node(n.left).maxSpan > span) span = Node(n.left).maxSpan;
    if (n.right && Node(n.right).maxSpan > span) span = Node(n.right).maxSpan;
    n.maxSpan = span;
}

// Ancestors only change while the subtree maximum does.
void CBlockHeap::FixUp(std::uint32_t index) {
    for (; index; index = Node(index).parent) {
        const std::uint32_t before = Node(index).maxSpan;
        Pull(index);
        if (Node(index).maxSpan == before) return;
    }
}

void CBlockHeap::ReplaceChild(std::uint32_t parent, std::uint32_t from, std::uint32_t to) {
    if (!parent) m_root = to;
    else if (Node(parent).left == from) Node(parent).left = to;
    else Node(parent).right = to;
}

void CBlockHeap::RotateUp(std::uint32_t x) {
    FreeNode& nx = Node(x);
    const std::uint32_t p = nx.parent;
    FreeNode& np = Node(p);
    const std::uint32_t g = np.parent;
    if (np.left == x) {
        np.left = nx.right;
        if (nx.right) Node(nx.right).parent = p;
        nx.right = p;
    } else {
        np.right = nx.left;
        if (nx.left) Node(nx.left).parent = p;
        nx.left = p;
    }
    np.parent = x;
    nx.parent = g;
    ReplaceChild(g, p, x);
    Pull(p);
    Pull(x);
}

void CBlockHeap::Sift(std::uint32_t index) {
    const std::uint32_t priority = Priority(index);
    while (Node(index).parent && priority > Priority(Node(index).parent)) RotateUp(index);
    for (;;) {
        const FreeNode& n = Node(index);
        std::uint32_t child = 0;
        if (n.left && Priority(n.left) > priority) child = n.left;
        if (n.right && Priority(n.right) > priority && (!child || Priority(n.right) > Priority(child))) child = n.right;
        if (!child) return;
        RotateUp(child);
    }
}

void CBlockHeap::TreeInsert(SBlockHeader* block) {
    const std::uint32_t index = Index(block);
    Node(index) = FreeNode{0, 0, 0, block->size};
    std::uint32_t parent = 0;
    for (std::uint32_t at = m_root; at;) {
        parent = at;
        at = index < at ? Node(at).left : Node(at).right;
    }
    Node(index).parent = parent;
    if (!parent) m_root = index;
    else if (index < parent) Node(parent).left = index;
    else Node(parent).right = index;
    FixUp(parent);
    Sift(index);
}

void CBlockHeap::TreeRemove(SBlockHeader* block) {
    const std::uint32_t index = Index(block);
    // Rotate it down to at most one child, then splice it out.
    for (;;) {
        const FreeNode& n = Node(index);
        if (!n.left || !n.right) break;
        RotateUp(Priority(n.left) > Priority(n.right) ? n.left : n.right);
    }
    const FreeNode& n = Node(index);
    const std::uint32_t child = n.left ? n.left : n.right;
    const std::uint32_t parent = n.parent;
    ReplaceChild(parent, index, child);
    if (child) Node(child).parent = parent;
    FixUp(parent);
}

// `to` replaces `from` in the address order (no other free block lies between them)
// and may have another span.
void CBlockHeap::TreeMove(SBlockHeader* from, SBlockHeader* to) {
    const std::uint32_t oldIndex = Index(from);
    const std::uint32_t index = Index(to);
    const FreeNode n = Node(oldIndex);
    Node(index) = n;
    ReplaceChild(n.parent, oldIndex, index);
    if (n.left) Node(n.left).parent = index;
    if (n.right) Node(n.right).parent = index;
    FixUp(index);
    Sift(index);
}

// The first free block at or above `from` whose span is larger than `larger`.
std::uint32_t CBlockHeap::TreeFind(std::uint32_t index, std::uintptr_t from, std::uint64_t larger) const {
    while (index && Node(index).maxSpan > larger) {
        const FreeNode& n = Node(index);
        if (Addr(Block(index)) < from) {
            index = n.right;
            continue;
        }
        if (const std::uint32_t left = TreeFind(n.left, from, larger)) return left;
        if (Block(index)->size > larger) return index;
        index = n.right;
    }
    return 0;
}

bool CBlockHeap::CheckTree(std::uint32_t index, std::uint32_t parent, std::uintptr_t& last,
                           std::uint64_t& count) const {
    if (!index) return true;
    const FreeNode& n = Node(index);
    const SBlockHeader* b = Block(index);
    if (n.parent != parent || b->user || (parent && Priority(index) > Priority(parent))) return false;
    if (!CheckTree(n.left, index, last, count)) return false;
    if (Addr(b) <= last) return false;
    last = Addr(b);
    ++count;
    if (!CheckTree(n.right, index, last, count)) return false;
    std::uint32_t span = b->size;
    if (n.left && Node(n.left).maxSpan > span) span = Node(n.left).maxSpan;
    if (n.right && Node(n.right).maxSpan > span) span = Node(n.right).maxSpan;
    return n.maxSpan == span;
}

bool CBlockHeap::CheckHeap() const {
    if (!m_first) return !m_rover && !m_last && m_freeBytes == 0 && m_root == 0;
    if (m_first->prev || m_last->next || m_last->user) return false;
    std::uint64_t freeBytes = 0;
    std::uint64_t freeBlocks = 0;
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
            ++freeBlocks;
        }
        roverSeen = roverSeen || b == m_rover;
        spans += b->size;
    }
    std::uintptr_t last = 0;
    std::uint64_t treeBlocks = 0;
    if (!CheckTree(m_root, 0, last, treeBlocks) || treeBlocks != freeBlocks) return false;
    return roverSeen && freeBytes == m_freeBytes && spans + kHeaderSize <= m_totalSize;
}
