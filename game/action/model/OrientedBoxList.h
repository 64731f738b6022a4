#pragma once
// Oriented boxes made from a model's bounds for the box lists the culling passes read:
// three half axes (each axis already scaled by its half size) and a centre, so a
// corner is the centre plus or minus each row.
#include "engine/math/MathTypes.h"

#include <cstdint>

struct SHalfAxisBox {
    Vector4 halfAxis[3];
    Vector4 centre;
};

// A box in its own space from its two corners, carried through the matrix when given.
struct SModelBoxBounds {
    Vector4 minimum;
    Vector4 maximum;
    const Matrix44* matrix = nullptr;
};

// Boxes and a caller value each. The list writes at entry first + count; the values
// run from 0 with the count.
struct SHalfAxisBoxList {
    SHalfAxisBox* boxes = nullptr;
    std::uint32_t* values = nullptr;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    // Entries the box array holds from its start (first included).
    std::uint32_t capacity = 0;
};

void BuildOrientedBoxFromBounds(SHalfAxisBox* box, const SModelBoxBounds& bounds);
// False, the list unchanged, when the list is full.
bool AddOrientedBoxToList(SHalfAxisBoxList& list, const SModelBoxBounds& bounds, std::uint32_t value);
