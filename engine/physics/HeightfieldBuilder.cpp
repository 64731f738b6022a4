/*
 * Builds a heightfield block from a grid of float heights. Create checks the description, writes
 * the header with the height range, and has EncodeCells pack each height as a 24-bit fraction of
 * that range. The finished block then goes to CHeightField::Initialize together with its
 * allocator.
 */
#include "engine/physics/HeightfieldBuilder.h"

#include <cmath>
#include <cstring>

#include "engine/collision/CollisionData.h"
#include "engine/collision/HeightField.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionDataImage.h"

namespace fzgl {

bool CHeightfieldResource::IsValidDescription(const S_HEIGHT_GRID_DESC& d) {
    if (d.columns < 2 || d.rows < 2 || d.columns > kHeightGridMaxColumns || d.rows > kHeightGridMaxColumns) return false;
    // Writing the test as a negated comparison refuses zero and negative sizes alike.
    if (d.heights == nullptr || !std::isfinite(d.cellSize) || !(d.cellSize > 0.0f)) return false;
    // The block's size field is 32 bits: 4 bytes a cell and the header must fit it.
    if (uint64_t(d.columns) * uint64_t(d.rows) * 4u + kHeightFieldHeaderSize > 0xFFFFFFFFu) return false;
    const uint64_t count = uint64_t(d.columns) * uint64_t(d.rows);
    for (uint64_t i = 0; i < count; ++i) {
        if (!std::isfinite(d.heights[i])) return false;
    }
    // A range that overflows would give the reader an infinite height step.
    float maximum, minimum;
    FindHeightRange(d.heights, count, &maximum, &minimum);
    return std::isfinite(maximum - minimum);
}

void CHeightfieldResource::FindHeightRange(const float* heights, uint64_t count, float* maximum, float* minimum) {
    // A count of zero would leave the maximum below the minimum; IsValidDescription refuses such
    // grids before it calls this.
    float hi = -3.4028235e38f, lo = 3.4028235e38f;
    for (uint64_t i = 0; i < count; ++i) {
        if (heights[i] > hi) hi = heights[i];
        if (heights[i] < lo) lo = heights[i];
    }
    *maximum = hi;
    *minimum = lo;
}

uint32_t CHeightfieldResource::EncodeHeight(float h, float maximum, float minimum) {
    // For a range of 0 to 4, a height of 1 gives 0.25 * 16777215 = 4194303.75, which the final
    // cast cuts to 4194303.
    const float q = (h - minimum) * (1.0f / (maximum - minimum)) * 16777215.0f;
    if (!(q > 0.0f)) return 0;  // also not a number
    // A range so small that its reciprocal is infinite also ends here, for heights above the
    // minimum.
    if (q >= 16777215.0f) return kHeightCellQuantum;
    return uint32_t(q);
}

void CHeightfieldResource::EncodeCells(const S_HEIGHT_GRID_DESC& d, uint8_t* cells, float maximum, float minimum) {
    // The generator starts from the same seed on each call, so equal grids get equal splits. Its
    // first draw is 41, which is odd, so the first cell gets split 1.
    CHeightSplitGenerator splits;
    const uint64_t count = uint64_t(d.columns) * uint64_t(d.rows);
    for (uint64_t i = 0; i < count; ++i) {
        const uint32_t split = d.randomSplit ? (splits.Next() & 1u) : 0u;
        // The height fills bits 8 to 31: 4194303 with split 1 is stored as 0x3FFFFF01.
        WriteImageU32(cells + 4 * i, split | (EncodeHeight(d.heights[i], maximum, minimum) << 8));
    }
}

void CHeightfieldResource::WriteTag(uint8_t* destination) {
    std::memcpy(destination, "_MHF0100", 8);
    WriteImageU32(destination + 8, 0);
}

CHeightField* CHeightfieldResource::Create(const S_HEIGHT_GRID_DESC& d, IMemoryAllocator* allocator) {
    allocator = ChooseCollisionAllocator(allocator);
    if (allocator == nullptr || !IsValidDescription(d)) return nullptr;
    const uint64_t cells = uint64_t(d.columns) * uint64_t(d.rows);
    const uint64_t size = 4u * cells + kHeightFieldHeaderSize;
    const S_ALLOC_INFO info{kCollisionDataTag, 0, 0};
    auto* block = static_cast<uint8_t*>(allocator->AllocAligned(CHeightField::GetHeadSize() + size, 16, info));
    if (block == nullptr) return nullptr;
    uint8_t* image = block + CHeightField::GetHeadSize();
    WriteTag(image);
    WriteImageU32(image + 12, uint32_t(size));
    // The fields hold the number of intervals, so the largest grid side, 65536, is stored as 65535
    // and fits 16 bits.
    WriteImageU16(image + 16, uint32_t(d.columns - 1));
    WriteImageU16(image + 18, uint32_t(d.rows - 1));
    WriteImageF32(image + 20, d.cellSize);
    float maximum, minimum;
    // The cells are encoded with the same two values that the header stores, so a reader can scale
    // them back.
    FindHeightRange(d.heights, cells, &maximum, &minimum);
    WriteImageF32(image + 24, minimum);
    WriteImageF32(image + 28, maximum);
    EncodeCells(d, image + kHeightFieldHeaderSize, maximum, minimum);
    return CHeightField::Initialize(block, allocator);
}

}  // namespace fzgl
