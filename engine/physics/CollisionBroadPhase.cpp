/*
 * Keeps one box per object and files objects into slabs along two horizontal axes, as bits that a
 * query can combine a word at a time. Shapes enter the dirty list when registered or marked; the
 * update refreshes their boxes and slab bits, CollectCandidates turns a rectangle into a set of
 * object indices, and ResetDirty empties the list for the next round. Object index, box slot and
 * bit number are one and the same number, so an object that changes its index needs SwapObjects as
 * well. Boxes of removed objects merge into one region, which the update compares with the grid's
 * edges.
 */
#include "engine/physics/CollisionBroadPhase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/collision/ShapeRecords.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionOpenMp.h"
#include "engine/physics/CollisionShape.h"

namespace fzgl {

namespace {

constexpr float kBpHuge = 3.4028235e38f;
constexpr float kBpTolerance = 0.0011920929f;

// On a refusal *items still points to the old block, so the caller's pointer stays valid. A count
// of zero succeeds without touching it.
template <typename T>
bool BpGrow(CCollisionContext* context, T** items, uint64_t count) {
    void* block = *items;
    if (count == 0) return true;
    if (!context->ReallocateBlock(&block, count * sizeof(T))) return false;
    *items = static_cast<T*>(block);
    return true;
}

// Besides NaN and infinity this rejects the huge value itself, because a slot filled with it is
// the mark of an unusable box.
bool BpUsable(float v) { return std::isfinite(v) && std::fabs(v) != kBpHuge; }

// Leaves max below min on purpose: the first real box replaces both through std::max and std::min,
// and max < min reads as "empty".
void BpEmpty(float* max, float* min) {
    for (int a = 0; a < 3; ++a) {
        max[a] = -kBpHuge;
        min[a] = kBpHuge;
    }
}

// Object 37 is bit 5 of word 1. The write is a plain read-modify-write, so two threads must not
// set bits in the same set at once.
void BpSetBit(S_BP_BITSET* set, uint64_t i) { set->words[i >> 5] |= uint32_t(1) << (i & 31); }

// Equal bits need no work; differing bits are exchanged by flipping both, which also holds when i
// and j share a word.
void BpSwapBits(S_BP_BITSET* set, uint64_t i, uint64_t j) {
    const uint32_t bi = (set->words[i >> 5] >> (i & 31)) & 1u;
    const uint32_t bj = (set->words[j >> 5] >> (j & 31)) & 1u;
    if (bi == bj) return;
    set->words[i >> 5] ^= uint32_t(1) << (i & 31);
    set->words[j >> 5] ^= uint32_t(1) << (j & 31);
}

}  // namespace

CCollisionBroadPhase::CCollisionBroadPhase(CCollisionContext* context, CCollisionShape* const* const* objects,
                                           const uint64_t* objectCount, const S_BP_DESC& desc)
    : m_slabCountA(std::clamp<uint64_t>(desc.slabCountA, 1, kBroadPhaseMaxSlabs)),
      m_context(context),
      m_objects(objects),
      m_objectCount(objectCount),
      m_growHeadroom(desc.growHeadroom) {
    // At least one slab, since the grid extent is divided by the count, and never more than A has:
    // the update gives A the longer axis.
    m_slabCountB = std::clamp<uint64_t>(desc.slabCountB, 1, kBroadPhaseMaxSlabs);
    m_slabCountB = std::min(m_slabCountB, m_slabCountA);
    m_parallel = context->IsParallel() ? 1 : 0;
    m_threadCount = GetCollisionProcessorCount();
    // An empty grid box makes the first measured object fall outside it, which forces the first
    // grid build.
    BpEmpty(m_gridMax, m_gridMin);
    BpEmpty(m_removedMax, m_removedMin);
}

// Grows every per-object block together and never shrinks. Existing boxes, bits, dirty entries and
// holes move over, so indices and dirty entries stay valid.
bool CCollisionBroadPhase::Reserve(uint64_t capacity) {
    if (capacity <= m_capacity) return true;
    if (capacity > kBroadPhaseMaxObjects) return false;
    // Taken before m_capacity changes, as it tells how many words of each old set can be copied.
    const uint64_t oldWords = WordCount();
    const uint64_t words = (capacity + 31) / 32;
    // The two extra sets are the update's candidates. Capacity 100 with 4 + 4 slabs gives 4 words
    // for each of 10 sets, 40 words in all.
    const uint64_t sets = m_slabCountA + m_slabCountB + 2;
    // Fresh blocks first, so that a refusal changes nothing.
    S_BP_BOX* boxes = nullptr;
    uint32_t* bits = nullptr;
    S_BP_SUBSLAB_RECORD* sub[8] = {};
    CCollisionShape** dirty = nullptr;
    uint64_t* freeSlots = nullptr;
    bool ok = BpGrow(m_context, &boxes, capacity) && BpGrow(m_context, &bits, words * sets) &&
              BpGrow(m_context, &dirty, capacity) && BpGrow(m_context, &freeSlots, capacity);
    for (int k = 0; ok && k < 8; ++k) ok = BpGrow(m_context, &sub[k], capacity);
    if (!ok) {
        m_context->FreeBlock(boxes);
        m_context->FreeBlock(bits);
        m_context->FreeBlock(dirty);
        m_context->FreeBlock(freeSlots);
        for (auto* s : sub) m_context->FreeBlock(s);
        return false;
    }
    // The copies below fill only the old words of each set; the added words must start at zero or
    // new objects would appear in random slabs.
    std::memset(bits, 0, words * sets * sizeof(uint32_t));
    if (m_boxes != nullptr) std::memcpy(boxes, m_boxes, m_boxCount * sizeof(S_BP_BOX));
    // The counter runs past the capacity when marks overflow, so it is clamped to the entries the
    // old list can hold.
    const uint64_t listed = std::min(m_dirtyCount.load(std::memory_order_acquire), m_capacity);
    if (m_dirtyList != nullptr) std::memcpy(dirty, m_dirtyList, listed * sizeof(CCollisionShape*));
    if (m_freeSlots != nullptr) std::memcpy(freeSlots, m_freeSlots, m_freeCount * sizeof(uint64_t));
    S_BP_BITSET* all[2 * kBroadPhaseMaxSlabs + 2];
    uint64_t s = 0;
    for (uint64_t i = 0; i < m_slabCountA; ++i) all[s++] = &m_slabBitsA[i];
    for (uint64_t i = 0; i < m_slabCountB; ++i) all[s++] = &m_slabBitsB[i];
    all[s++] = &m_candidateA;
    all[s++] = &m_candidateB;
    // Set i gets the words from i * words on. The old words lie inside m_bitWords, so this copy
    // has to come before that block is freed.
    for (uint64_t i = 0; i < s; ++i) {
        uint32_t* at = bits + i * words;
        if (all[i]->words != nullptr) std::memcpy(at, all[i]->words, oldWords * sizeof(uint32_t));
        all[i]->words = at;
    }
    m_context->FreeBlock(m_boxes);
    m_context->FreeBlock(m_bitWords);
    m_context->FreeBlock(m_dirtyList);
    m_context->FreeBlock(m_freeSlots);
    // The sub-slab records are not copied, because each update counts them from zero and files
    // them again.
    for (int k = 0; k < 8; ++k) {
        m_context->FreeBlock(m_subSlabs[k]);
        m_subSlabs[k] = sub[k];
    }
    m_boxes = boxes;
    m_bitWords = bits;
    m_dirtyList = dirty;
    m_freeSlots = freeSlots;
    m_capacity = capacity;
    return true;
}

void CCollisionBroadPhase::Clear() {
    ResetDirty(false);
    m_context->FreeBlock(m_boxes);
    m_context->FreeBlock(m_bitWords);
    m_context->FreeBlock(m_dirtyList);
    m_context->FreeBlock(m_freeSlots);
    for (auto*& s : m_subSlabs) {
        m_context->FreeBlock(s);
        s = nullptr;
    }
    for (auto& list : m_cellPairs) {
        m_context->FreeBlock(list.items);
        list = {};
    }
    m_context->FreeBlock(m_cellScratch);
    m_cellScratch = nullptr;
    m_cellScratchRecords = 0;
    for (auto& set : m_slabBitsA) set = {};
    for (auto& set : m_slabBitsB) set = {};
    m_candidateA = m_candidateB = {};
    m_boxes = nullptr;
    m_bitWords = nullptr;
    m_dirtyList = nullptr;
    m_freeSlots = nullptr;
    // With the capacity at zero a later mark takes the overflow path instead of writing to the
    // freed list, and GetBox answers null.
    m_boxCount = m_capacity = m_freeCount = 0;
    m_dirtyCount.store(0, std::memory_order_release);
}

void CCollisionBroadPhase::RegisterObject(CCollisionShape* shape) {
    // The exchange lets one caller through per listing; a shape already listed keeps its entry.
    if (shape->m_dirtyListed.exchange(1, std::memory_order_acq_rel) != 0) return;
    // The hole list and its count are plain data, so this path must not run beside another
    // registration or removal.
    if (m_freeCount > 0) {
        const uint64_t slot = m_freeSlots[--m_freeCount];
        m_dirtyList[slot] = shape;
        shape->m_dirtyEntry = slot;
        return;
    }
    const uint64_t slot = m_dirtyCount.fetch_add(1, std::memory_order_acq_rel);
    if (slot >= m_capacity) {
        m_dirtyOverflow = 1;
        return;
    }
    m_dirtyList[slot] = shape;
    shape->m_dirtyEntry = slot;
}

// Each mark gets its own entry from the atomic counter. Holes are left alone here, as two marks at
// once could take the same one.
void CCollisionBroadPhase::MarkDirty(CCollisionShape* shape) {
    if (shape->m_dirtyListed.exchange(1, std::memory_order_acq_rel) != 0) return;
    const uint64_t slot = m_dirtyCount.fetch_add(1, std::memory_order_acq_rel);
    if (slot >= m_capacity) {
        // Never written past the list: the next update refreshes every box instead.
        m_dirtyOverflow.store(1, std::memory_order_relaxed);
        return;
    }
    m_dirtyList[slot] = shape;
    shape->m_dirtyEntry = slot;
}

void CCollisionBroadPhase::ForgetObject(CCollisionShape* shape) {
    if (shape->m_dirtyListed.load(std::memory_order_acquire) != 0) {
        const uint64_t slot = shape->m_dirtyEntry;
        // A shape whose mark overflowed has no entry of its own and may carry an old number, so
        // the entry must really name this shape before it becomes a hole.
        if (slot < m_capacity && m_dirtyList[slot] == shape) {
            m_dirtyList[slot] = nullptr;
            m_freeSlots[m_freeCount++] = slot;
        }
        shape->m_dirtyListed.store(0, std::memory_order_release);
    }
    S_AABB box;
    shape->GetAabb(&box);
    const float mx[3] = {box.maximum.x, box.maximum.y, box.maximum.z};
    const float mn[3] = {box.minimum.x, box.minimum.y, box.minimum.z};
    bool usable = true;
    for (int a = 0; a < 3; ++a) usable = usable && BpUsable(mx[a]) && BpUsable(mn[a]);
    // An unusable box stays out of the removed region, where its values would swamp the real
    // extents.
    if (!usable) return;
    for (int a = 0; a < 3; ++a) {
        m_removedMax[a] = std::max(m_removedMax[a], mx[a]);
        m_removedMin[a] = std::min(m_removedMin[a], mn[a]);
    }
}

// Bits move with the boxes because both are found by object index; swapping only one would let
// queries miss the objects or test the wrong boxes.
void CCollisionBroadPhase::SwapObjects(uint64_t i, uint64_t j) {
    if (i >= m_boxCount || j >= m_boxCount || i == j) return;
    std::swap(m_boxes[i], m_boxes[j]);
    for (uint64_t s = 0; s < m_slabCountA; ++s) BpSwapBits(&m_slabBitsA[s], i, j);
    for (uint64_t s = 0; s < m_slabCountB; ++s) BpSwapBits(&m_slabBitsB[s], i, j);
}

void CCollisionBroadPhase::ForgetAll() {
    const uint64_t listed = std::min(m_dirtyCount.load(std::memory_order_acquire), m_capacity);
    for (uint64_t i = 0; i < listed; ++i) {
        if (m_dirtyList[i] != nullptr) m_dirtyList[i]->m_dirtyListed.store(0, std::memory_order_release);
    }
    m_dirtyCount.store(0, std::memory_order_release);
    m_freeCount = 0;
    m_dirtyOverflow = 0;
    for (int a = 0; a < 3; ++a) {
        // The reverse of an empty region: no grid edge can lie beyond these values, so the next
        // update's check fails and rebuilds the grid.
        m_removedMax[a] = kBpHuge;
        m_removedMin[a] = -kBpHuge;
    }
}

// Holes are included, so a reader of the list has to skip null entries.
uint64_t CCollisionBroadPhase::GetDirtyCount() const {
    return std::min(m_dirtyCount.load(std::memory_order_acquire), m_capacity);
}

uint64_t CCollisionBroadPhase::GetPairCount() const {
    uint64_t total = 0;
    for (const auto& list : m_cellPairs) total += list.count;
    return total;
}

// Without the flag nothing changes. With it the refreshed boxes become resting ones, which the
// next update no longer pairs with each other.
void CCollisionBroadPhase::ResetDirty(bool reset) {
    if (!reset) return;
    const uint64_t listed = GetDirtyCount();
    for (uint64_t i = 0; i < listed; ++i) {
        CCollisionShape* shape = m_dirtyList[i];
        if (shape == nullptr) continue;
        const uint64_t index = shape->GetSlotIndex();
        // A shape registered since the last update may have an index without a box yet.
        if (index < m_boxCount) m_boxes[index].valid = 0;
        shape->m_dirtyListed.store(0, std::memory_order_release);
        shape->SetDirty(0);
    }
    // After an overflow some flagged shapes are not in the list, so the flags of all objects are
    // lowered here; otherwise those shapes could never be listed again.
    if (m_dirtyOverflow != 0) {
        for (uint64_t i = 0; i < m_boxCount && i < *m_objectCount; ++i) {
            m_boxes[i].valid = 0;
            (*m_objects)[i]->m_dirtyListed.store(0, std::memory_order_release);
            (*m_objects)[i]->SetDirty(0);
        }
    }
    m_dirtyCount.store(0, std::memory_order_release);
    m_freeCount = 0;
    m_dirtyOverflow = 0;
    BpEmpty(m_removedMax, m_removedMin);
}

bool BoxSlotFromBox(S_BP_BOX* slot, const S_AABB& box) {
    const float mx[3] = {box.maximum.x, box.maximum.y, box.maximum.z};
    const float mn[3] = {box.minimum.x, box.minimum.y, box.minimum.z};
    // Set for an unusable box too: valid only says that the slot was refreshed, while the huge
    // values keep it out of every overlap.
    slot->valid = 1;
    for (int a = 0; a < 3; ++a) {
        if (!BpUsable(mx[a]) || !BpUsable(mn[a])) {
            for (int b = 0; b < 3; ++b) slot->max[b] = slot->min[b] = kBpHuge;
            return false;
        }
    }
    for (int a = 0; a < 3; ++a) {
        slot->max[a] = mx[a];
        slot->min[a] = mn[a];
    }
    // A box flat on x or z would sit on a slab boundary in no slab at all: give it a
    // sliver of width below, at least one float step.
    for (int a = 0; a < 3; a += 2) {
        if (slot->max[a] > slot->min[a]) continue;
        // Near 1,000,000 floats are 0.0625 apart, so subtracting the tolerance rounds back to the
        // same number and nextafter has to make the step.
        const float lowered = slot->min[a] - kBpTolerance;
        slot->min[a] = lowered < slot->min[a] ? lowered : std::nextafter(slot->min[a], -kBpHuge);
    }
    return true;
}

void CCollisionBroadPhase::RefreshBox(uint64_t index) {
    S_AABB box;
    (*m_objects)[index]->GetAabb(&box);
    BoxSlotFromBox(&m_boxes[index], box);
}

// The axis is the grid's own, 0 for A and otherwise B, not a coordinate. With slabs 10 wide from
// 0, a box from 8 to 12 sets slabs 0 and 1, one from 10 to 12 only slab 1. Bits are added, never
// cleared.
void CCollisionBroadPhase::SetSlabBits(uint64_t index, int axis) {
    const S_BP_BOX& box = m_boxes[index];
    if (axis == 0) {
        for (uint64_t s = 0; s < m_slabCountA; ++s) {
            const float lo = m_gridMinA + float(s) * m_slabWidthA;
            if (lo < box.max[m_axisA] && box.min[m_axisA] < lo + m_slabWidthA) BpSetBit(&m_slabBitsA[s], index);
        }
        return;
    }
    for (uint64_t s = 0; s < m_slabCountB; ++s) {
        const float lo = m_gridMinB + float(s) * m_slabWidthB;
        if (lo < box.max[m_axisB] && box.min[m_axisB] < lo + m_slabWidthB) BpSetBit(&m_slabBitsB[s], index);
    }
}

// The answer is in x; y is working space for the B axis. Both need words for the whole count. The
// result can name objects outside the rectangle, so callers still compare boxes.
void CCollisionBroadPhase::CollectCandidates(const S_BP_RECT& rect, S_BP_BITSET* x, S_BP_BITSET* y) const {
    // Objects removed since the last update lower the second count, and their leftover bits must
    // not come back as indices.
    const uint64_t count = std::min(m_slabBitsA[0].count, *m_objectCount);
    const uint64_t words = (count + 31) / 32;
    std::memset(x->words, 0, words * sizeof(uint32_t));
    std::memset(y->words, 0, words * sizeof(uint32_t));
    for (uint64_t s = 0; s < m_slabCountA; ++s) {
        // The same expression as in SetSlabBits, so both round a slab's edge alike; change them
        // together.
        const float lo = m_gridMinA + float(s) * m_slabWidthA;
        if (!(lo < rect.hiA && rect.loA < lo + m_slabWidthA)) continue;
        for (uint64_t w = 0; w < words; ++w) x->words[w] |= m_slabBitsA[s].words[w];
    }
    for (uint64_t s = 0; s < m_slabCountB; ++s) {
        const float lo = m_gridMinB + float(s) * m_slabWidthB;
        if (!(lo < rect.hiB && rect.loB < lo + m_slabWidthB)) continue;
        for (uint64_t w = 0; w < words; ++w) y->words[w] |= m_slabBitsB[s].words[w];
    }
    // An object stays only if it lies in a touched slab on both axes.
    for (uint64_t w = 0; w < words; ++w) x->words[w] &= y->words[w];
    // For 70 objects the third word keeps its low 6 bits. A full last word is skipped, since the
    // mask would come out as zero and drop all of it.
    if ((count & 31) != 0) x->words[words - 1] &= (uint32_t(1) << (count & 31)) - 1;
    x->count = y->count = count;
}

}  // namespace fzgl
