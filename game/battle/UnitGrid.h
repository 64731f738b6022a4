#pragma once
// The battle's spatial index of units: per side, every unit slot ordered by the
// 2000-unit coarse cell it stands in, each cell a contiguous run, so a "who is near"
// question copies a few runs instead of testing every unit.
#include "engine/math/MathTypes.h"

#include <cstdint>

class CUnitGrid {
public:
    static constexpr std::uint32_t kGroups = 2;
    static constexpr std::uint32_t kSlots = 536;
    static constexpr std::uint32_t kMaxCells = 1024;
    static constexpr std::uint32_t kNoCell = 0xFFFFFFFFu;
    static constexpr std::uint32_t kNeighbourhoods = 3;
    static constexpr std::uint32_t kMaxOffsets = 49;

    struct SRun {
        std::uint16_t start;
        std::uint16_t count;
    };
    struct SOffset {
        std::int32_t dx;
        std::int32_t dz;
    };
    struct SNeighbourhood {
        std::uint32_t count;
        SOffset offsets[kMaxOffsets];
    };

    CUnitGrid() { Reset(); }
    void Reset();
    void SetOrigin(std::uint32_t column, std::uint32_t row);
    // The cell count is the product, at most 1024 cells.
    void SetSize(std::uint32_t columns, std::uint32_t rows);

    // The coarse cell of a position; kNoCell outside the grid or for a position that is
    // not a number.
    std::uint32_t GetCellIndex(const Vector4& position) const;

    // A full group refuses: nothing is dropped to make room.
    bool Insert(std::uint32_t group, std::uint32_t slot, std::uint32_t cell);
    bool Remove(std::uint32_t group, std::uint32_t slot, std::uint32_t cell);
    bool Move(std::uint32_t group, std::uint32_t slot, std::uint32_t toCell, std::uint32_t fromCell);
    // The slots of the group near the position, at most capacity of them.
    std::uint32_t CollectUnits(std::uint32_t group, const Vector4& position, float radius, std::uint32_t* out,
                               std::uint32_t capacity) const;

    std::uint32_t GetCount(std::uint32_t group) const;
    std::uint32_t GetSlot(std::uint32_t group, std::uint32_t i) const {
        return group < kGroups && i < kSlots ? m_slots[group][i] : kSlots;
    }
    SRun GetRun(std::uint32_t group, std::uint32_t cell) const {
        return group < kGroups && cell < m_cellCount ? m_runs[group][cell] : SRun{0, 0};
    }
    std::uint32_t GetCellCount() const { return m_cellCount; }
    const SNeighbourhood& GetNeighbourhood(std::uint32_t k) const { return m_neighbourhoods[k < kNeighbourhoods ? k : 0]; }

private:
    std::int32_t FindInRun(std::uint32_t group, std::uint32_t slot, std::uint32_t cell) const;

    std::uint32_t m_slots[kGroups][kSlots];
    SRun m_runs[kGroups][kMaxCells];
    std::uint32_t m_origin[2];
    std::uint32_t m_size[2];
    std::uint32_t m_cellCount;
    SNeighbourhood m_neighbourhoods[kNeighbourhoods];
};
