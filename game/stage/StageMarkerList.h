#pragma once
// Which of the battle's 32 marker points are active, listed in ascending point order so
// that the in-battle map and the other readers can walk them by position in the list,
// and the alternate-lighting flag the stage's switch writes. The points' positions stay
// in the battle (its area group table's point records, from which the stones are placed);
// the list holds only the flags and the order. A stage
// singleton made with the stage (creation and load of StageSystem.h).
#include "engine/core/MemoryHeap.h"
#include "engine/math/MathTypes.h"

#include <atomic>
#include <cstdint>

class CStageMarkerList {
public:
    static constexpr std::uint32_t kPoints = 32;
    static constexpr std::uint64_t kBlockBytes = 1024;

    // Makes the list when there is none (a failed allocation leaves none), then Init.
    static void Create();
    // Term, then the list itself goes.
    static void Destroy();
    static CStageMarkerList* Get();

    // Term, then the block and the allocator over it; the alternate-lighting flag clear.
    void Init();
    // The block back, every entry empty; the alternate-lighting flag is left as it is.
    void Term();
    // Every point whose x or z is non-zero becomes active. Always succeeds.
    void Load();

    // Through the static: points 32 and above are ignored, and so is a missing list.
    static void SetActive(std::uint32_t point, bool on);
    // 0 without the list.
    static std::int32_t GetCount();
    // The point at list position k; -1 without the list or for k outside 0..31.
    static std::int32_t GetIndex(std::int32_t k);
    // The point at list position k as floats of its integer coordinates with w = 1;
    // (0, 0, 0, 0) for an empty entry or k outside 0..31.
    Vector4 GetPosition(std::int32_t k) const;

    // Read by the terrain's view on the drawing thread as well as on the stepping thread.
    bool IsAlternateLighting() const { return m_alternateLighting.load(std::memory_order_relaxed) != 0; }
    // Only the stage's alternate-lighting switch writes it.
    void SetAlternateLighting(bool on) { m_alternateLighting.store(on ? 1 : 0, std::memory_order_relaxed); }
    bool IsActive(std::uint32_t point) const { return point < kPoints && m_active[point] != 0; }
    bool HasBlock() const { return m_block != nullptr; }

private:
    CStageMarkerList();
    void Clear();
    void Rebuild();

    void* m_block = nullptr;
    // Kept with the list's layout; nothing reads it, and nothing draws from the allocator.
    std::int32_t m_spare = -1;
    fzgl::CMemoryAllocator m_allocator;
    std::atomic<std::uint8_t> m_alternateLighting{0};
    std::int32_t m_indices[kPoints];
    std::int32_t m_count = 0;
    std::uint8_t m_active[kPoints];
};
