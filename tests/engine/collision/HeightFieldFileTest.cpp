// Heightfield images from outside and the object over them: every malformed image is
// refused by both readers without leaving memory behind, and the cell lookup, the cell
// triangles and the plain height answer as worked out by hand, also on the far edges.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "engine/collision/HeightField.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/MemoryHeap.h"
#include "tools/collision/HeightFieldWriter.h"
#include "tools/collision/ImageBytes.h"

namespace collisiontest {
namespace {

using namespace fzgl;

// Heights given per sample, row by row along z.
HeightFieldLayout GridLayout(uint16_t width, uint16_t height, float cellSize, std::vector<float> heights,
                             HeightFieldSplits splits = HeightFieldSplits::None) {
    // The list needs (width + 1) * (height + 1) entries with x running fastest, so a 2 x 1 grid
    // takes 6 heights.
    return QuantiseHeightField(width, height, cellSize, heights, splits);
}

// Each case builds its own heap, so the used byte count at the end covers just what that case left
// behind.
struct HeightFieldHeap {
    // Declared before the allocator, so the buffer exists when Initialize receives its address and
    // is destroyed after the allocator.
    std::vector<uint8_t> memory = std::vector<uint8_t>(1 << 20);
    CMemoryAllocator heap;
    HeightFieldHeap() { heap.Initialize(memory.data(), memory.size(), 4, 4, 16); }
};

TEST(HeightFieldFile, BothReadersRefuseEachFaultAndLeaveNothingAllocated) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Six samples of 4 bytes behind a 32-byte header make an image of 56 bytes.
    const HeightFieldLayout base = GridLayout(2, 1, 1.0f, {0, 1, 2, 3, 4, 5});
    // Each row changes the well-formed base in one of two ways, and a null function means no
    // change. Faults the writer can express go through the layout; those that need a damaged image
    // are made in the finished bytes.
    struct Case {
        const char* what;
        std::function<void(HeightFieldLayout&)> layout;
        std::function<void(std::vector<uint8_t>&)> bytes;
        HeightFieldImageError expected;
    } cases[] = {
        {"well formed", nullptr, nullptr, HeightFieldImageError::None},
        {"magic", [](auto& l) { l.magic = 0x46484D5Eu; }, nullptr, HeightFieldImageError::BadMagic},
        {"version", [](auto& l) { l.version = 0x31303130u; }, nullptr, HeightFieldImageError::BadVersion},
        {"size + 1", [](auto& l) { l.sizeDelta = 1; }, nullptr, HeightFieldImageError::BadSize},
        {"size - 1", [](auto& l) { l.sizeDelta = -1; }, nullptr, HeightFieldImageError::BadSize},
        {"one sample short", nullptr, [](auto& b) { b.pop_back(); }, HeightFieldImageError::TooShort},
        {"header only", nullptr, [](auto& b) { b.resize(31); }, HeightFieldImageError::TooShort},
        {"width 0", nullptr,
         [](auto& b) {
             // The size field is rewritten along with the width: a 0 x 1 grid would have 1 * 2
             // samples, so 4 * 2 + 32 = 40 bytes. That leaves the empty grid as the fault to
             // report instead of a size mismatch.
             PutImageU16(b, 16, 0);
             PutImageU32(b, 12, 4 * 2 + 32);
         },
         HeightFieldImageError::EmptyGrid},
        {"cell size 0", [](auto& l) { l.cellSize = 0.0f; }, nullptr, HeightFieldImageError::BadCellSize},
        {"cell size NaN", [nan](auto& l) { l.cellSize = nan; }, nullptr, HeightFieldImageError::BadCellSize},
        {"cell size negative", [](auto& l) { l.cellSize = -1.0f; }, nullptr, HeightFieldImageError::BadCellSize},
        {"maximum below minimum", [](auto& l) { std::swap(l.minimum, l.maximum); }, nullptr,
         HeightFieldImageError::BadHeightRange},
        {"minimum infinite", [](auto& l) { l.minimum = -INFINITY; }, nullptr, HeightFieldImageError::BadHeightRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeightFieldLayout layout = base;
        if (c.layout) c.layout(layout);
        std::vector<uint8_t> bytes = WriteHeightFieldImage(layout);
        if (c.bytes) c.bytes(bytes);
        // The header check names the fault, while the calls after it answer just yes or no. All of
        // them must agree on the same bytes.
        EXPECT_EQ(CheckHeightFieldHeader(bytes.data(), bytes.size()), c.expected);
        const bool valid = c.expected == HeightFieldImageError::None;
        EXPECT_EQ(IsHeightFieldFile(bytes.data(), bytes.size()), valid);

        HeightFieldHeap heap;
        CHeightField* fromMemory = CreateHeightFieldFromMemory(bytes.data(), bytes.size(), &heap.heap);
        CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        CHeightField* fromStream = CreateHeightFieldFromStream(&stream, &heap.heap);
        EXPECT_EQ(fromMemory != nullptr, valid);
        EXPECT_EQ(fromStream != nullptr, valid);
        // Released whenever an object came back, even where none was expected, so a wrongly
        // accepted image does not also show up as leaked memory.
        if (fromMemory) fromMemory->Release();
        if (fromStream) fromStream->Release();
        // For a refused image this shows that a reader gave back whatever it had taken before it
        // found the fault.
        EXPECT_EQ(heap.heap.GetUsedBytes(), 0u);
    }
}

TEST(HeightFieldFile, StreamReaderHonoursTheSectionSizeAndTheFrontBytes) {
    const std::vector<uint8_t> bytes = WriteHeightFieldImage(GridLayout(1, 1, 2.0f, {0, 1, 2, 3}));
    ASSERT_EQ(bytes.size(), 48u);  // a 1 x 1 grid: four samples behind the header
    HeightFieldHeap heap;
    CByteArrayInputStream stream;
    stream.Attach(bytes.data(), 0, bytes.size());
    // A section of 47 bytes is one short of the 48-byte image, so the read is refused even though
    // the stream itself holds enough.
    EXPECT_EQ(CreateHeightFieldFromStream(&stream, &heap.heap, nullptr, 47), nullptr);
    // Attached again so that reading starts at the first byte, wherever the refused read left the
    // stream.
    stream.Attach(bytes.data(), 0, bytes.size());
    CHeightField* field = CreateHeightFieldFromStream(&stream, &heap.heap, nullptr, 48);
    ASSERT_NE(field, nullptr);
    // The caller holds the single reference, so the one Release below frees the object.
    EXPECT_EQ(field->m_refCount, 1u);
    EXPECT_EQ(field->GetImageSize(), 48u);
    field->Release();

    stream.Attach(bytes.data(), 0, bytes.size());
    // Asks for 16 free bytes in front, so the image begins at block + 16. The result is a plain
    // block that the caller returns to the heap.
    uint8_t* block = ReadHeightFieldFile(&stream, &heap.heap, 16, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(0, std::memcmp(block + 16, bytes.data(), bytes.size()));
    heap.heap.Free(block);
    EXPECT_EQ(heap.heap.GetUsedBytes(), 0u);
    // Without an allocator, and without a system to lend one, nothing is read.
    stream.Attach(bytes.data(), 0, bytes.size());
    EXPECT_EQ(CreateHeightFieldFromStream(&stream, nullptr), nullptr);
}

TEST(HeightFieldObject, ParametersSettersAndBounds) {
    PlacedHeightField placed;
    ASSERT_TRUE(placed.Load(WriteHeightFieldImage(GridLayout(4, 2, 0.5f, std::vector<float>(15, 0.0f), {}))));
    CHeightField& f = *placed.field;
    // The range is 3 - (-1) = 4, and the extents follow the cell counts: 4 * 0.5 = 2 along x and 2
    // * 0.5 = 1 along z.
    f.SetDimensions(0.5f, 3.0f, -1.0f);
    EXPECT_FLOAT_EQ(f.GetHeightRange(), 4.0f);
    EXPECT_FLOAT_EQ(f.GetXExtent(), 2.0f);
    EXPECT_FLOAT_EQ(f.GetZExtent(), 1.0f);
    S_AABB box;
    EXPECT_EQ(GetHeightFieldAabb(placed.placement, &box), 0);
    EXPECT_EQ(box.minimum.x, 0.0f);
    EXPECT_EQ(box.minimum.y, -1.0f);
    EXPECT_EQ(box.minimum.z, 0.0f);
    EXPECT_EQ(box.maximum.y, 3.0f);

    f.SetShift(1.0f, 2.0f, 3.0f);
    // The cell size takes the x factor, 0.5 * 2 = 1, and the heights take the y factor, giving 9
    // and -3. The x and z shifts scale to 2 and 12, while the y shift stays at 2.
    f.Scale(Vector4{2, 3, 4, 0});
    EXPECT_FLOAT_EQ(f.GetCellSize(), 1.0f);
    EXPECT_FLOAT_EQ(f.GetMaximumHeight(), 9.0f);
    EXPECT_FLOAT_EQ(f.GetMinimumHeight(), -3.0f);
    EXPECT_FLOAT_EQ(f.GetShiftX(), 2.0f);
    EXPECT_FLOAT_EQ(f.GetShiftY(), 2.0f);
    EXPECT_FLOAT_EQ(f.GetShiftZ(), 12.0f);
    EXPECT_FLOAT_EQ(f.GetXExtent(), 4.0f);

    SetHeightfieldCentre(&placed.placement, Vector4{10, 20, 30, 0});
    const Vector4 centre = GetHeightfieldCentre(placed.placement);
    EXPECT_FLOAT_EQ(centre.x, 10.0f);
    EXPECT_FLOAT_EQ(centre.y, 20.0f);
    EXPECT_FLOAT_EQ(centre.z, 30.0f);
    // The new shift is the local middle less the wanted centre, since world is local minus shift.
    // Along x the middle is 4 / 2 = 2, giving -8, and the box starts at 8. Along y it is (9 - 3) /
    // 2 = 3, giving -17, and the top is 9 + 17 = 26.
    EXPECT_FLOAT_EQ(placed.placement.xShift, 2.0f - 10.0f);
    EXPECT_FLOAT_EQ(placed.placement.yShift, 3.0f - 20.0f);
    GetHeightFieldAabb(placed.placement, &box);
    EXPECT_FLOAT_EQ(box.minimum.x, 8.0f);
    EXPECT_FLOAT_EQ(box.maximum.y, 26.0f);
}

TEST(HeightFieldObject, CellLookupClampsEveryCoordinate) {
    PlacedHeightField placed;
    ASSERT_TRUE(placed.Load(WriteHeightFieldImage(GridLayout(4, 3, 2.0f, std::vector<float>(20, 0.0f)))));
    const CHeightField& f = *placed.field;
    // The grid spans 8 along x and 6 along z. The far edge itself belongs to the last cell: x = 8
    // would divide to column 4 and is held at 3. NaN lands in cell 0, and values too large for a
    // 32-bit integer must be clamped before conversion, because converting them is undefined in
    // C++.
    struct Case {
        float x, z;
        uint32_t c, r;
    } cases[] = {
        {-5.0f, 1.0f, 0, 0},     {20.0f, 3.0f, 3, 1},   {8.0f, 6.0f, 3, 2},  {7.99f, 5.99f, 3, 2},
        {2.0f, 2.0f, 1, 1},      {1e12f, -1e12f, 3, 0}, {4.3e9f, 4.3e9f, 3, 2},
        {std::nanf(""), std::nanf(""), 0, 0},           {INFINITY, -INFINITY, 3, 0},
    };
    for (const Case& c : cases) {
        // 99 is outside the grid, so an output that was never written fails the comparison.
        uint32_t col = 99, row = 99;
        f.GetCellIndices(c.x, c.z, &col, &row);
        EXPECT_EQ(col, c.c) << c.x;
        EXPECT_EQ(row, c.r) << c.z;
    }
    uint32_t col, row;
    f.GetCellFromIndex(f.GetCellIndex(2, 1), &col, &row);
    EXPECT_EQ(col, 2u);
    EXPECT_EQ(row, 1u);
}

TEST(HeightFieldObject, SamplesQuantiseTheRangeAndTheTopSampleReachesTheMaximum) {
    HeightFieldLayout layout = GridLayout(1, 1, 1.0f, {-2, 0, 1, 6});
    // The largest value with a clear low byte must still come out at the maximum of 6, within the
    // tolerance.
    layout.samples[3] = 0xFFFFFF00u;
    PlacedHeightField placed;
    ASSERT_TRUE(placed.Load(WriteHeightFieldImage(layout)));
    EXPECT_NEAR(placed.field->GetSampleHeight(1, 1), 6.0f, 1e-5f);
    // Compared exactly: the lowest height is the minimum itself, with no rounding on top.
    EXPECT_EQ(placed.field->GetSampleHeight(0, 0), -2.0f);
    EXPECT_NEAR(placed.field->GetSampleHeight(0, 1), 1.0f, 1e-5f);
}

// One cell of size 2 with corners A = 0, B = 0, C = 0, D = 4: each diagonal gives
// another surface. Worked by hand from the corner heights.
TEST(HeightFieldObject, CellSplitChoosesTheTrianglesAndTheHeight) {
    // At (1.5, 1.5) without a split the height is 4 * (0.75 + 0.75 - 1) = 2. With the split, (1.5,
    // 0.5) gives 4 * min(0.75, 0.25) = 1.
    struct Case {
        HeightFieldSplits splits;
        float x, z, height;
    } cases[] = {
        {HeightFieldSplits::None, 1.5f, 1.5f, 2.0f},  // in (D, B, C)
        {HeightFieldSplits::None, 0.5f, 0.5f, 0.0f},  // in (A, C, B)
        {HeightFieldSplits::None, 1.0f, 1.0f, 0.0f},  // on the B-C diagonal
        {HeightFieldSplits::All, 1.5f, 0.5f, 1.0f},   // in (B, A, D)
        {HeightFieldSplits::All, 0.5f, 1.5f, 1.0f},   // in (C, D, A)
        {HeightFieldSplits::All, 1.0f, 1.0f, 2.0f},   // on the A-D diagonal
    };
    for (const Case& c : cases) {
        PlacedHeightField placed;
        ASSERT_TRUE(placed.Load(WriteHeightFieldImage(GridLayout(1, 1, 2.0f, {0, 0, 0, 4}, c.splits))));
        EXPECT_NEAR(placed.field->GetHeight(c.x, c.z), c.height, 1e-5f) << c.x << ", " << c.z;
        S_TRIANGLE t[2];
        placed.field->GetCellTriangles(t, 0, 0);
        // The normals must point up whichever diagonal is used, so the winding has to follow the
        // split.
        for (const S_TRIANGLE& tri : t) EXPECT_GT(tri.plane.nd.y, 0.0f);
        uint32_t idx[3];
        placed.field->GetCellTriangleIndices(idx, 0, 0, true);
        // Indices count samples row by row, two to a row: A = 0, B = 1, C = 2, D = 3. The rows are
        // therefore (A, C, B) and (C, D, A).
        const uint32_t expected[2][3] = {{0, 2, 1}, {2, 3, 0}};
        const int which = c.splits == HeightFieldSplits::All ? 1 : 0;
        EXPECT_EQ(idx[0], expected[which][0]);
        EXPECT_EQ(idx[1], expected[which][1]);
        EXPECT_EQ(idx[2], expected[which][2]);
        // The flagged triangle is matched with the first one from GetCellTriangles through its
        // second vertex: C at x = 0 without the split, D at x = 2 with it.
        EXPECT_EQ(t[0].vertex[1].x, placed.field->GetVertex(idx[1] % 2, idx[1] / 2).x);
    }
}

// The plane h = 2x + 4z over 2 x 1 cells of size 2, seen through shifts: every point on
// and beyond the border lies on that plane, whichever cell the lookup clamps to.
TEST(HeightFieldObject, HeightOnTheFarEdgesAndOutsideFollowsTheSurface) {
    std::vector<float> heights;
    for (int r = 0; r <= 1; ++r) {
        // Column c is at x = 2c and row r at z = 2r, so the samples are 0, 4, 8 and then 8, 12,
        // 16.
        for (int c = 0; c <= 2; ++c) heights.push_back(2.0f * (2.0f * c) + 4.0f * (2.0f * r));
    }
    PlacedHeightField placed;
    ASSERT_TRUE(placed.Load(WriteHeightFieldImage(GridLayout(2, 1, 2.0f, heights, HeightFieldSplits::Checker))));
    CHeightField& f = *placed.field;
    f.SetShift(1.0f, 5.0f, -3.0f);
    // The placement keeps shifts of its own, so it is refreshed after the field's shift changes
    // and before IsUnderHeightField uses it.
    RefreshHeightFieldPlacement(&placed.placement);
    // The point (5, 1) is one unit past the last column. The lookup clamps to that column, but the
    // height continues its plane to 2 * 5 + 4 * 1 = 14.
    const float points[][2] = {{4, 2}, {4, 0}, {0, 2}, {4, 1}, {3.999f, 1.999f}, {2, 1}, {5, 1}, {-1, -1}, {1, 0.5f}};
    for (const auto& p : points) {
        const float expected = 2.0f * p[0] + 4.0f * p[1];
        // GetHeight takes world x and z but returns the local height. The tolerance grows with the
        // expected value, as float rounding does.
        EXPECT_NEAR(f.GetHeight(p[0] - 1.0f, p[1] + 3.0f), expected, 2e-5f * (1 + std::fabs(expected)))
            << p[0] << ", " << p[1];
        // The world height is the local one less the y shift.
        const Vector4 world{p[0] - 1.0f, expected - 5.0f - 0.01f, p[1] + 3.0f, 0};
        // The point sits 0.01 below the surface, and raising it by 0.02 puts it 0.01 above, so the
        // answer must change between the two.
        EXPECT_TRUE(IsUnderHeightField(placed.placement, world));
        EXPECT_FALSE(IsUnderHeightField(placed.placement, world + Vector4{0, 0.02f, 0, 0}));
    }
}

}  // namespace
}  // namespace collisiontest
