/*
 * Keeps the thread records in a balanced tree whose nodes come from one preallocated chunk, so
 * inserting and erasing never call the allocator. Init threads the nodes onto a free list and
 * takes an empty root; TakeNode and GiveNode then move nodes between list and tree. Insert splits
 * full nodes on the way back up, and Erase refills thin ones through Fix. Both shift records
 * within and between nodes, so a pointer from Find holds only until the next change. There is no
 * locking here: the caller must serialize access.
 */
#include "engine/core/SharedFileStreamTable.h"

#include "engine/core/MemoryAllocator.h"

#include <cstring>

namespace fzgl {

namespace {

// Half of the maximum, which makes both operations fit: a split shares 19 records as 9 + 1 + 9,
// and a merge joins 8 + 1 + 9 = 18.
constexpr int kMin = 9;
constexpr int kMax = kSharedTableMaxRecords;

// Only the low 32 bits of the id take part in ordering and lookup.
std::uint32_t Key(const SharedStreamRecord& r) { return static_cast<std::uint32_t>(r.threadId); }

// The first child pointer alone decides this, so a leaf's child slots must stay null.
bool IsLeaf(const SharedTableNode* n) { return n->children[0] == nullptr; }

// Position of the first record whose key is not below key.
int Lower(const SharedTableNode* n, std::uint32_t key) {
    int i = 0;
    while (i < static_cast<int>(n->count) && Key(n->records[i]) < key) ++i;
    // When the key isn't in this node, the same index names the child whose range covers it.
    return i;
}

// The node must have room for one more record. rightChild holds the keys above r, so it goes just
// right of it; in a leaf it is null.
void InsertAt(SharedTableNode* n, int i, const SharedStreamRecord& r, SharedTableNode* rightChild) {
    const int c = static_cast<int>(n->count);
    std::memmove(&n->records[i + 1], &n->records[i], sizeof(SharedStreamRecord) * (c - i));
    std::memmove(&n->children[i + 2], &n->children[i + 1], sizeof(SharedTableNode*) * (c - i));
    n->records[i] = r;
    n->children[i + 1] = rightChild;
    ++n->count;
}

void RemoveAt(SharedTableNode* n, int i, int child) { // removes record i and child pointer child
    const int c = static_cast<int>(n->count);
    std::memmove(&n->records[i], &n->records[i + 1], sizeof(SharedStreamRecord) * (c - i - 1));
    std::memmove(&n->children[child], &n->children[child + 1], sizeof(SharedTableNode*) * (c - child));
    // The vacated last slot is cleared so that no stale pointer remains.
    n->children[c] = nullptr;
    --n->count;
}

// Both bounds are exclusive and come from the separating records above. They are 64-bit signed so
// that -1 and 2^32 can lie outside the whole 32-bit key range.
bool CheckNode(const SharedTableNode* n, bool root, std::int64_t low, std::int64_t high, int depth, int* leafDepth) {
    const int c = static_cast<int>(n->count);
    if (c > kMax || (!root && c < kMin)) return false;
    for (int i = 0; i < c; ++i) {
        const std::int64_t k = Key(n->records[i]);
        if (k <= low || k >= high || (i > 0 && k <= static_cast<std::int64_t>(Key(n->records[i - 1])))) return false;
    }
    if (IsLeaf(n)) {
        // The first leaf reached sets the depth that the other leaves must match.
        if (*leafDepth < 0) *leafDepth = depth;
        return *leafDepth == depth;
    }
    for (int i = 0; i <= c; ++i) {
        const std::int64_t lo = i == 0 ? low : Key(n->records[i - 1]);
        const std::int64_t hi = i == c ? high : Key(n->records[i]);
        if (!n->children[i] || !CheckNode(n->children[i], false, lo, hi, depth + 1, leafDepth)) return false;
    }
    return true;
}

} // namespace

std::uint64_t SharedStreamTable::MemorySize(std::uint32_t threads) {
    // A non-root node holds at least 9 records, hence threads / 9 rounded up, plus 4 nodes for the
    // root and the spares Insert asks for. For 18 threads that is 2 + 4 = 6 nodes, or 6,160 bytes
    // with the 16 in front.
    return (static_cast<std::uint64_t>(threads + 8) / 9 + 4) * sizeof(SharedTableNode) + 16;
}

bool SharedStreamTable::Init(IMemoryAllocator* allocator, std::uint32_t threads) {
    Free();
    if (!allocator) return false;
    const std::uint64_t size = MemorySize(threads);
    m_chunk = allocator->AllocZeroed(size, S_ALLOC_INFO{1, 0, 0});
    if (!m_chunk) return false;
    m_allocator = allocator;
    auto* nodes = reinterpret_cast<SharedTableNode*>(static_cast<unsigned char*>(m_chunk) + 16);
    const std::uint64_t count = (size - 16) / sizeof(SharedTableNode);
    for (std::uint64_t i = 0; i < count; ++i) GiveNode(&nodes[i]);
    m_root = TakeNode();
    m_count = 0;
    return m_root != nullptr;
}

void SharedStreamTable::Free() {
    // The nodes lie inside the chunk, so this one call drops the tree and the free list together.
    // Buffers and decompressors named by the records are not touched.
    if (m_chunk && m_allocator) m_allocator->Free(m_chunk);
    m_chunk = nullptr;
    m_free = m_root = nullptr;
    m_count = 0;
}

SharedTableNode* SharedStreamTable::TakeNode() {
    SharedTableNode* n = m_free;
    if (!n) return nullptr;
    m_free = n->children[0];
    // Clears the free-list link in children[0]; left in place, it would make the new node look
    // like an inner one.
    std::memset(static_cast<void*>(n), 0, sizeof *n);
    return n;
}

void SharedStreamTable::GiveNode(SharedTableNode* n) {
    n->count = 0;
    n->children[0] = m_free;
    m_free = n;
}

SharedStreamRecord* SharedStreamTable::Find(std::uint32_t key) {
    SharedTableNode* n = m_root;
    while (n) {
        const int i = Lower(n, key);
        if (i < static_cast<int>(n->count) && Key(n->records[i]) == key) return &n->records[i];
        n = IsLeaf(n) ? nullptr : n->children[i];
    }
    return nullptr;
}

// Inserts below node; on overflow the node splits 9 + 9 and answers true with the
// median in *up and the new right node in *right.
bool SharedStreamTable::InsertInto(SharedTableNode* n, const SharedStreamRecord& r, SharedStreamRecord* up,
                                   SharedTableNode** right, bool* failed) {
    const int i = Lower(n, Key(r));
    if (i < static_cast<int>(n->count) && Key(n->records[i]) == Key(r)) {
        *failed = true;
        return false;
    }
    // In a leaf the record to place is r itself; in an inner node it is the median that a split
    // child sent up, with that child's new right half.
    SharedStreamRecord carry = r;
    SharedTableNode* carryRight = nullptr;
    if (!IsLeaf(n)) {
        if (!InsertInto(n->children[i], r, &carry, &carryRight, failed)) return false;
    }
    if (static_cast<int>(n->count) < kMax) {
        InsertAt(n, i, carry, carryRight);
        return false;
    }
    // 18 records plus one: split around the median.
    SharedTableNode* sibling = TakeNode();
    if (!sibling) {
        *failed = true;
        return false;
    }
    // Lays out the 19 records and 20 children in order before sharing them out. With i = 4, old
    // records 0 to 3 stay in front, carry takes slot 4 and old records 4 to 17 move to 5 to 18.
    // Slot 9 goes up, 0 to 8 stay and 10 to 18 go to the sibling.
    SharedStreamRecord all[kMax + 1];
    SharedTableNode* kids[kMax + 2];
    std::memcpy(all, n->records, sizeof(SharedStreamRecord) * i);
    all[i] = carry;
    std::memcpy(all + i + 1, n->records + i, sizeof(SharedStreamRecord) * (kMax - i));
    std::memcpy(kids, n->children, sizeof(SharedTableNode*) * (i + 1));
    kids[i + 1] = carryRight;
    std::memcpy(kids + i + 2, n->children + i + 1, sizeof(SharedTableNode*) * (kMax - i));
    // Without this the upper slots would keep pointers to children that now belong to the sibling.
    std::memset(static_cast<void*>(n->children), 0, sizeof n->children);
    n->count = kMin;
    std::memcpy(n->records, all, sizeof(SharedStreamRecord) * kMin);
    std::memcpy(n->children, kids, sizeof(SharedTableNode*) * (kMin + 1));
    *up = all[kMin];
    sibling->count = kMin;
    std::memcpy(sibling->records, all + kMin + 1, sizeof(SharedStreamRecord) * kMin);
    std::memcpy(sibling->children, kids + kMin + 1, sizeof(SharedTableNode*) * (kMin + 1));
    *right = sibling;
    return true;
}

bool SharedStreamTable::Insert(const SharedStreamRecord& r) {
    if (!m_root || Find(Key(r))) return false;
    // A split may run up to a new root: one node per level and one more. Refusing
    // up front means a split never stops half-way and loses records.
    int height = 1;
    for (SharedTableNode* n = m_root; !IsLeaf(n); n = n->children[0]) ++height;
    int spare = 0;
    for (SharedTableNode* n = m_free; n && spare <= height; n = n->children[0]) ++spare;
    // A full root leaf has height 1 and needs two nodes, a sibling and a new root. The test
    // applies even when this insert would split nothing, so a record can be refused while leaves
    // still have room.
    if (spare < height + 1) return false;
    SharedStreamRecord up;
    SharedTableNode* right = nullptr;
    bool failed = false;
    // The tree grows only at the top, which keeps the leaves at equal depth.
    if (InsertInto(m_root, r, &up, &right, &failed)) {
        SharedTableNode* root = TakeNode();
        if (!root) return false; // not reached: the spare nodes were counted first
        root->records[0] = up;
        root->children[0] = m_root;
        root->children[1] = right;
        root->count = 1;
        m_root = root;
    }
    if (failed) return false;
    ++m_count;
    return true;
}

// Gives children[index] of parent at least kMin records again, borrowing from a
// sibling or merging with one.
void SharedStreamTable::Fix(SharedTableNode* p, int index) {
    SharedTableNode* child = p->children[index];
    SharedTableNode* left = index > 0 ? p->children[index - 1] : nullptr;
    SharedTableNode* right = index < static_cast<int>(p->count) ? p->children[index + 1] : nullptr;
    // Records rotate through the parent to keep the key order: the separator moves down to the
    // front of child and the left sibling's largest record replaces it. The sibling's last subtree
    // moves along with it.
    if (left && static_cast<int>(left->count) > kMin) {
        const int c = static_cast<int>(child->count);
        std::memmove(&child->records[1], &child->records[0], sizeof(SharedStreamRecord) * c);
        std::memmove(&child->children[1], &child->children[0], sizeof(SharedTableNode*) * (c + 1));
        child->records[0] = p->records[index - 1];
        child->children[0] = left->children[left->count];
        ++child->count;
        p->records[index - 1] = left->records[left->count - 1];
        left->children[left->count] = nullptr;
        --left->count;
        return;
    }
    if (right && static_cast<int>(right->count) > kMin) {
        // The mirror case: the separator goes to the end of child, and the right sibling's
        // smallest record becomes the new separator.
        child->records[child->count] = p->records[index];
        child->children[child->count + 1] = right->children[0];
        ++child->count;
        p->records[index] = right->records[0];
        RemoveAt(right, 0, 0);
        return;
    }
    // Merge child with a sibling through the separating record.
    if (!right) {
        // The last child has no right neighbour, so the pair shifts one to the left; below, child
        // is again the left half and index its separator.
        right = child;
        child = left;
        --index;
    }
    const int c = static_cast<int>(child->count);
    child->records[c] = p->records[index];
    std::memcpy(&child->records[c + 1], right->records, sizeof(SharedStreamRecord) * right->count);
    std::memcpy(&child->children[c + 1], right->children, sizeof(SharedTableNode*) * (right->count + 1));
    child->count += 1 + right->count;
    // The parent loses a record and may itself fall below 9; the EraseFrom call one level up then
    // repairs it.
    RemoveAt(p, index, index + 1);
    GiveNode(right);
}

bool SharedStreamTable::EraseFrom(SharedTableNode* n, std::uint32_t key) {
    const int i = Lower(n, key);
    const bool here = i < static_cast<int>(n->count) && Key(n->records[i]) == key;
    if (IsLeaf(n)) {
        if (!here) return false;
        // A leaf may be left with 8 records here; the caller's Fix restores it.
        RemoveAt(n, i, i + 1);
        return true;
    }
    int child = i;
    if (here) {
        // Replace with the largest record of the left subtree, then delete that one.
        SharedTableNode* m = n->children[i];
        while (!IsLeaf(m)) m = m->children[m->count];
        n->records[i] = m->records[m->count - 1];
        // The search goes on for the record just copied up, whose original still sits in a leaf of
        // that left subtree.
        key = Key(n->records[i]);
    }
    const bool removed = EraseFrom(n->children[child], key);
    // Checked after the recursion returns, so repairs run from the leaf upwards.
    if (static_cast<int>(n->children[child]->count) < kMin) Fix(n, child);
    return removed || here;
}

std::uint32_t SharedStreamTable::Erase(std::uint32_t key) {
    if (!m_root || !EraseFrom(m_root, key)) return 0;
    // A root left without records but with a child gives way to that child.
    if (m_root->count == 0 && !IsLeaf(m_root)) {
        // A merge of the root's last two children leaves it empty; dropping it shortens every path
        // by one level and returns the node to the pool.
        SharedTableNode* old = m_root;
        m_root = old->children[0];
        GiveNode(old);
    }
    --m_count;
    return 1;
}

bool SharedStreamTable::CheckInvariants() const {
    int leafDepth = -1;
    return !m_root || CheckNode(m_root, true, -1, 0x100000000ll, 0, &leafDepth);
}

} // namespace fzgl
