#pragma once
// A queue of fixed-size job records: each push copies a record in, a run hands every
// record to its job function once, and after the run the records stay for reading.
#include <atomic>
#include <cstdint>

namespace fzgl {

class CCollisionContext;
class IStandardTaskQueue;

inline constexpr uint64_t kCollisionJobTaskLimit = 12;

using CollisionJobFunction = void (*)(void* record);

struct S_COLLISION_JOB_DESC {
    const void* record;
    CollisionJobFunction function;
    uint32_t kindA;
    uint32_t kindB;
    uint64_t capacity;  // at least this many records on the first growth
    uint64_t growStep;  // records added on each later growth (at least 1)
};

class CCollisionJobQueue {
public:
    void Setup(CCollisionContext* context, uint32_t recordSize);
    void Clear();
    // False when the storage cannot grow (nothing queued).
    bool Push(const S_COLLISION_JOB_DESC& job);
    // The storage's next size: the first growth takes the larger of the minimum and the
    // step, every growth then adds steps (at least one record) until `needed` fits.
    static uint64_t GrowCapacity(uint64_t current, uint64_t needed, uint64_t minimum, uint64_t step);
    void RunSerial();
    // At most twelve tasks of ceil(count / 12) consecutive jobs each (the last ones may
    // be empty), pushed to the manager and waited for; the queue is locked throughout.
    void RunOnTaskManager(IStandardTaskQueue* tasks);
    // Every new job once on an OpenMP team of at most threads threads, one job at a
    // time each; the queue is locked throughout.
    void RunParallel(uint32_t threads);
    // Back to the first record for Pop; records are kept.
    void Rewind() { m_cursor = 0; }
    // The next record in push order, or null.
    void* Pop();
    void Reset();
    void* RecordAt(uint64_t i) const { return i < m_count ? Slot(i) + 16 : nullptr; }
    uint64_t GetCount() const { return m_count; }
    uint64_t GetDone() const { return m_done.load(std::memory_order_acquire); }
    bool IsIdle() const { return GetDone() >= m_count; }

private:
    unsigned char* Slot(uint64_t i) const { return m_storage + i * m_stride; }

    CCollisionContext* m_context = nullptr;
    unsigned char* m_storage = nullptr;
    uint64_t m_stride = 0;  // function pointer, then the record
    uint32_t m_recordSize = 0;
    uint64_t m_count = 0;
    uint64_t m_capacity = 0;
    uint64_t m_cursor = 0;
    std::atomic<uint64_t> m_done{0};
    std::atomic<uint32_t> m_lock{0};
    uint32_t m_lockCompanion = 0;
};

}  // namespace fzgl
