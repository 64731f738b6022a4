#pragma once
// The spatial part of a collision world: one box per object, a uniform grid of slabs over
// the horizontal plane whose membership bits serve the queries, and once per update the
// candidate pairs in which at least one object changed. Resting objects are never paired
// with each other.
#include <atomic>
#include <cstdint>

namespace fzgl {

class CCollisionContext;
class CCollisionShape;
class IStandardTaskQueue;

inline constexpr uint32_t kBroadPhaseCellCount = 32;
inline constexpr uint32_t kBroadPhaseCellPairLimit = 4096;
inline constexpr uint32_t kBroadPhaseMaxSlabs = 64;
// Pair words hold 16-bit indices.
inline constexpr uint64_t kBroadPhaseMaxObjects = 65536;

struct S_BP_BOX {
    float max[3];
    float min[3];
    uint8_t valid;  // refreshed during the current update
};

struct S_BP_SUBSLAB_RECORD {
    S_BP_BOX box;
    float key;
    uint8_t codeP;
    uint8_t codeS;
    uint16_t index;
};

struct S_BP_BITSET {
    uint32_t* words;
    uint64_t count;
};

struct S_BP_PAIR_LIST {
    uint32_t* items;
    uint32_t count;
    uint32_t capacity;
};

struct S_BP_RECT {
    float loA, hiA, loB, hiB;
};

struct S_AABB;

// Valid slot from a usable box, with flat x or z extents widened downward; otherwise the
// all-3.4028235e38 slot, which overlaps nothing. Answers whether the box was usable.
bool BoxSlotFromBox(S_BP_BOX* slot, const S_AABB& box);
// Every axis strictly.
// Inline: the ray and shape queries test every candidate of their slabs with it. All six
// comparisons are made and joined without a branch: which candidate fails on which axis
// follows no pattern, and a branch per comparison mispredicts more than the comparisons
// cost.
inline bool BoxSlotsOverlap(const S_BP_BOX& a, const S_BP_BOX& b) {
    const bool x = (a.min[0] < b.max[0]) & (b.min[0] < a.max[0]);
    const bool y = (a.min[1] < b.max[1]) & (b.min[1] < a.max[1]);
    const bool z = (a.min[2] < b.max[2]) & (b.min[2] < a.max[2]);
    return x & y & z;
}

struct S_BP_DESC {
    uint64_t slabCountA;
    uint64_t slabCountB;
    uint64_t growHeadroom;
};

class CCollisionBroadPhase {
public:
    CCollisionBroadPhase(CCollisionContext* context, CCollisionShape* const* const* objects,
                         const uint64_t* objectCount, const S_BP_DESC& desc);
    ~CCollisionBroadPhase() { Clear(); }
    CCollisionBroadPhase(const CCollisionBroadPhase&) = delete;
    CCollisionBroadPhase& operator=(const CCollisionBroadPhase&) = delete;

    bool Reserve(uint64_t capacity);
    void Clear();
    // Lists the shape, reusing a hole left by a removal.
    void RegisterObject(CCollisionShape* shape);
    // Safe against other marks; a shape already listed is not listed again.
    void MarkDirty(CCollisionShape* shape);
    // The shape leaves the list (its entry becomes a hole); its box joins the removed region.
    void ForgetObject(CCollisionShape* shape);
    // Box slots and slab bits of two object indices change places.
    void SwapObjects(uint64_t i, uint64_t j);
    // Every list emptied and the grid rebuilt at the next update.
    void ForgetAll();
    bool Update(IStandardTaskQueue* tasks);
    void ResetDirty(bool reset);
    void CollectCandidates(const S_BP_RECT& rect, S_BP_BITSET* x, S_BP_BITSET* y) const;

    uint64_t GetPairCount() const;
    const S_BP_PAIR_LIST& GetCellPairs(uint32_t cell) const { return m_cellPairs[cell]; }
    uint64_t GetDirtyCount() const;
    bool IsGridRebuilt() const { return m_gridRebuilt != 0; }
    const S_BP_BOX* GetBox(uint64_t index) const { return index < m_boxCount ? &m_boxes[index] : nullptr; }
    // With the flag set, Update runs its pieces as tasks of the given manager, or on
    // OpenMP threads when none is given; every form finds the same pairs.
    void SetParallel(bool flag) { m_parallel = flag ? 1 : 0; }
    void SetThreadCount(uint32_t threads) { m_threadCount = threads == 0 ? 1 : threads; }
    // The next update refreshes every box, listed or not, and leaves the shapes alone.
    void RefreshEverything() { m_dirtyOverflow.store(1, std::memory_order_relaxed); }

    // Grid read by the queries.
    uint32_t m_axisA = 0, m_axisB = 2;
    float m_gridMinA = 0, m_gridMaxA = 0, m_gridMinB = 0, m_gridMaxB = 0;
    float m_slabWidthA = 0, m_slabWidthB = 0;
    uint64_t m_slabCountA, m_slabCountB;
    S_BP_BITSET m_slabBitsA[kBroadPhaseMaxSlabs] = {};
    S_BP_BITSET m_slabBitsB[kBroadPhaseMaxSlabs] = {};
    float m_gridMax[3], m_gridMin[3];

private:
    void RefreshBox(uint64_t index);
    void SetSlabBits(uint64_t index, int axis);
    void SweepCell(uint32_t cell, const float* secondary, S_BP_SUBSLAB_RECORD* scratch);
    bool RunPieces(IStandardTaskQueue* tasks, uint64_t count, void (*body)(void*, uint64_t), void* context);
    bool ReserveCellScratch(uint64_t records);
    void EmitPair(uint32_t cell, uint16_t a, uint16_t b);
    uint64_t WordCount() const { return (m_capacity + 31) / 32; }

    CCollisionContext* m_context;
    CCollisionShape* const* const* m_objects;
    const uint64_t* m_objectCount;
    uint64_t m_growHeadroom;
    uint64_t m_capacity = 0;
    S_BP_BOX* m_boxes = nullptr;
    uint64_t m_boxCount = 0;
    uint32_t* m_bitWords = nullptr;  // every bitset's words in one block
    S_BP_BITSET m_candidateA = {}, m_candidateB = {};
    S_BP_SUBSLAB_RECORD* m_subSlabs[8] = {};
    uint64_t m_subSlabCount[8] = {};
    S_BP_PAIR_LIST m_cellPairs[kBroadPhaseCellCount] = {};
    CCollisionShape** m_dirtyList = nullptr;
    std::atomic<uint64_t> m_dirtyCount{0};
    uint64_t* m_freeSlots = nullptr;
    uint64_t m_freeCount = 0;
    std::atomic<uint8_t> m_dirtyOverflow{0};  // a mark found the list full: refresh everything
    float m_removedMax[3], m_removedMin[3];
    S_BP_SUBSLAB_RECORD* m_cellScratch = nullptr;  // one block of n records per cell in parallel
    uint64_t m_cellScratchRecords = 0;
    uint32_t m_threadCount = 1;
    uint8_t m_parallel = 0;
    uint8_t m_gridRebuilt = 0;
    int m_axisP = 0, m_axisS = 2;
};

}  // namespace fzgl
