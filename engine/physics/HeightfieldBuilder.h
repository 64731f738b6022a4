#pragma once
// Building a heightfield ("_MHF0100" block) at run time from a grid of float heights;
// the block is the one heightfield files hold, read by the same object.

#include <cstdint>

namespace fzgl {

class CHeightField;
class IMemoryAllocator;

// columns x rows heights, row by row.
struct S_HEIGHT_GRID_DESC {
    int32_t columns;
    int32_t rows;
    float cellSize;
    const float* heights;
    uint8_t randomSplit;
};

inline constexpr int32_t kHeightGridMaxColumns = 65536;
inline constexpr uint32_t kHeightCellQuantum = 16777215u;

class CHeightfieldResource {
public:
    // Null allocator: the engine system's. Null for an invalid description or a failed
    // allocation.
    static CHeightField* Create(const S_HEIGHT_GRID_DESC& description, IMemoryAllocator* allocator);
    // 2..65536 columns and rows, heights given, a finite cell size above 0, every height
    // finite (a single column would divide by zero in the reader, a larger count wrap
    // the u16 fields).
    static bool IsValidDescription(const S_HEIGHT_GRID_DESC& description);
    static void FindHeightRange(const float* heights, uint64_t count, float* maximum, float* minimum);
    // q = (h - minimum) / (maximum - minimum) * 16777215 in float, clamped to 0..16777215
    // (not a number, as for a flat grid: 0), the split bit in the low byte.
    static void EncodeCells(const S_HEIGHT_GRID_DESC& description, uint8_t* cells, float maximum, float minimum);
    static uint32_t EncodeHeight(float height, float maximum, float minimum);
    // "_MHF0100" and four zero bytes.
    static void WriteTag(uint8_t* destination);
};

// The split bits' generator: x = x * 214013 + 2531011, bits 16-30 answered; its own
// state, so no other user of a random sequence moves it.
class CHeightSplitGenerator {
public:
    explicit CHeightSplitGenerator(uint32_t seed = 1) : m_state(seed) {}
    uint32_t Next() {
        m_state = m_state * 214013u + 2531011u;
        return (m_state >> 16) & 0x7FFFu;
    }

private:
    uint32_t m_state;
};

}  // namespace fzgl
