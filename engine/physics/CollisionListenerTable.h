#pragma once
// Up to 32 listener slots. Shapes join the slots whose category masks meet their own
// bits; each pair the world finds touching is offered to the slots the two share, and
// per slot the table follows each pair from frame to frame, so that a handler hears a
// pair first touching, while or after it has touched for a number of frames, and ending.
#include <atomic>
#include <cstdint>

namespace fzgl {

class CCollisionContext;
class CCollisionShape;
struct S_LISTENER_SLOT;

class ICollisionEventHandler {
public:
    virtual ~ICollisionEventHandler() = default;
    // frameCount is the pair's count before this frame, or all bits set with a null
    // result when the pair has ended.
    virtual void OnPair(const S_LISTENER_SLOT* slot, CCollisionShape* a, CCollisionShape* b, uint64_t frameCount,
                        void* result) = 0;
};

inline constexpr uint32_t kListenerSlotCount = 32;
inline constexpr uint64_t kListenerReportWindow = 1;  // flag bit 0
inline constexpr uint64_t kListenerReportAfter = 2;   // flag bit 1
inline constexpr uint64_t kListenerPassOn = 4;        // flag bit 2
inline constexpr uint64_t kListenerReportEnd = 8;     // flag bit 3
inline constexpr uint64_t kListenerEveryEnd = ~uint64_t(0);

struct S_LISTENER_SLOT_DESC {
    uint64_t cacheIndex;
    uint64_t mode;
    uint64_t frameThreshold;
    uint64_t flags;
    uint64_t word0;
    uint64_t word1;
    uint64_t reserved;
};

struct S_LISTENER_SLOT {
    ICollisionEventHandler* handler;
    S_LISTENER_SLOT_DESC desc;
    CCollisionShape** members;
    uint64_t memberCount;
    uint64_t memberCapacity;
    uint64_t maskA;
    uint64_t maskB;
};

// Holds a reference on both shapes, so an end reported at frame close reaches live ones.
struct S_LISTENER_PAIR {
    CCollisionShape* lower;
    CCollisionShape* higher;
    uint64_t slot;
    uint64_t frameCount;
    uint64_t touched;
};

struct S_LISTENER_PAIR_CACHE {
    S_LISTENER_PAIR* items;
    uint64_t count;
    uint64_t capacity;
};

class CCollisionListenerTable {
public:
    explicit CCollisionListenerTable(CCollisionContext* context);
    ~CCollisionListenerTable();
    CCollisionListenerTable(const CCollisionListenerTable&) = delete;
    CCollisionListenerTable& operator=(const CCollisionListenerTable&) = delete;

    int32_t AddSlot(const S_LISTENER_SLOT_DESC& desc, ICollisionEventHandler* handler);
    bool RemoveSlot(uint32_t slot);
    bool AddMaskBit(uint32_t slot, int32_t category, uint32_t side);
    bool RemoveMaskBit(uint32_t slot, int32_t category);
    // A failed join leaves the shape's words and count as they were.
    bool Join(uint32_t slot, CCollisionShape* shape, uint32_t side, bool modeOne, bool exclusive);
    bool JoinMatching(CCollisionShape* shape);
    bool Leave(uint32_t slot, CCollisionShape* shape);
    bool LeaveMatching(CCollisionShape* shape);
    static bool CanReport(const uint64_t* wordsA, const uint64_t* wordsB);
    // 1 when some offered slot keeps the result from the world's caller.
    uint32_t DispatchPair(CCollisionShape* a, CCollisionShape* b, void* result);
    void OpenFrame();
    bool CloseFrame();
    void Clear();
    uint64_t GetSlotCount() const { return m_slotCount; }
    bool IsSlotUsed(uint32_t slot) const { return slot < kListenerSlotCount && (m_usedSlots >> slot & 1) != 0; }
    const S_LISTENER_SLOT& GetSlot(uint32_t slot) const { return m_slots[slot]; }

private:
    void Lock();
    void Unlock();
    bool JoinLocked(uint32_t slot, CCollisionShape* shape, uint32_t side, bool modeOne, bool exclusive);
    bool LeaveLocked(uint32_t slot, CCollisionShape* shape);
    void RemoveSlotLocked(uint32_t slot);
    bool Lookup(uint32_t slot, CCollisionShape* a, CCollisionShape* b, uint64_t* count);

    CCollisionContext* m_context;
    std::atomic<uint32_t> m_lock{0};
    uint32_t m_lockCompanion = 0;
    uint64_t m_usedSlots = 0;
    uint64_t m_slotCount = 0;
    uint32_t m_frameOpen = 0;
    S_LISTENER_SLOT m_slots[kListenerSlotCount] = {};
    S_LISTENER_PAIR_CACHE m_caches[kListenerSlotCount] = {};
};

}  // namespace fzgl
