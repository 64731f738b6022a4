/*
 * Checks how minimum and maximum bounds become an oriented box, with and without a matrix, and how
 * such boxes are appended to a list of fixed size.
 */
#include "game/action/model/OrientedBoxList.h"

#include <gtest/gtest.h>

namespace {

void ExpectRow(const Vector4& v, float x, float y, float z, float w) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

// Half sizes come out as (5-1)/2 = 2, (4-2)/2 = 1 and (9-3)/2 = 3; the centre is the midpoint (3,
// 3, 6), and the w values 0 and 2 average to 1.
const SModelBoxBounds kBounds{{1.0f, 2.0f, 3.0f, 0.0f}, {5.0f, 4.0f, 9.0f, 2.0f}, nullptr};

} // namespace

TEST(OrientedBoxList, WithoutAMatrixTheHalfSizesLieOnTheAxesAndTheCentreKeepsItsW) {
    SHalfAxisBox box{};
    BuildOrientedBoxFromBounds(&box, kBounds);
    ExpectRow(box.halfAxis[0], 2.0f, 0.0f, 0.0f, 0.0f);
    ExpectRow(box.halfAxis[1], 0.0f, 1.0f, 0.0f, 0.0f);
    ExpectRow(box.halfAxis[2], 0.0f, 0.0f, 3.0f, 0.0f);
    ExpectRow(box.centre, 3.0f, 3.0f, 6.0f, 1.0f);
}

TEST(OrientedBoxList, AMatrixScalesItsRowsAndCarriesTheCentreAsAPoint) {
    // A quarter turn about z, then a move by (10, 20, 30).
    const Matrix44 m{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {10, 20, 30, 1}}};
    SModelBoxBounds bounds = kBounds;
    bounds.matrix = &m;
    SHalfAxisBox box{};
    BuildOrientedBoxFromBounds(&box, bounds);
    ExpectRow(box.halfAxis[0], 0.0f, 2.0f, 0.0f, 0.0f);
    ExpectRow(box.halfAxis[1], -1.0f, 0.0f, 0.0f, 0.0f);
    ExpectRow(box.halfAxis[2], 0.0f, 0.0f, 3.0f, 0.0f);
    // Worked with row vectors: 3 * (0, 1, 0) + 3 * (-1, 0, 0) + 6 * (0, 0, 1) + (10, 20, 30) = (7,
    // 23, 36).
    ExpectRow(box.centre, 7.0f, 23.0f, 36.0f, 1.0f);
}

TEST(OrientedBoxList, BoxesGoAfterTheFirstEntryValuesFromZeroAndAFullListRefuses) {
    SHalfAxisBox boxes[3]{};
    std::uint32_t values[3] = {99, 99, 99};
    // Boxes start at slot 1 and values at slot 0, so two adds fill boxes 1 and 2 but values 0 and
    // 1. A third box would need slot 3 of 3 and is refused, leaving values[2] at 99.
    SHalfAxisBoxList list{boxes, values, 1, 0, 3};
    EXPECT_TRUE(AddOrientedBoxToList(list, kBounds, 7));
    EXPECT_TRUE(AddOrientedBoxToList(list, kBounds, 8));
    EXPECT_FALSE(AddOrientedBoxToList(list, kBounds, 9));
    EXPECT_EQ(list.count, 2u);
    EXPECT_EQ(values[0], 7u);
    EXPECT_EQ(values[1], 8u);
    EXPECT_EQ(values[2], 99u);
    ExpectRow(boxes[0].centre, 0.0f, 0.0f, 0.0f, 0.0f);
    ExpectRow(boxes[1].centre, 3.0f, 3.0f, 6.0f, 1.0f);
    ExpectRow(boxes[2].centre, 3.0f, 3.0f, 6.0f, 1.0f);
}
