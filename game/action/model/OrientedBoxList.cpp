/*
 * Turns a model's two corners into a centre and three half axes, carried through the bounds'
 * matrix when there is one, and appends such boxes with a caller value to a list of fixed
 * capacity.
 */
#include "game/action/model/OrientedBoxList.h"

#include "engine/math/MathVector.h"

void BuildOrientedBoxFromBounds(SHalfAxisBox* box, const SModelBoxBounds& bounds) {
    const Vector4& lo = bounds.minimum;
    const Vector4& hi = bounds.maximum;
    const Vector4 h{(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f, (hi.w - lo.w) * 0.5f};
    const Vector4 centre{lo.x + h.x, lo.y + h.y, lo.z + h.z, lo.w + h.w};
    if (bounds.matrix == nullptr) {
        box->halfAxis[0] = Vector4{h.x, 0.0f, 0.0f, 0.0f};
        box->halfAxis[1] = Vector4{0.0f, h.y, 0.0f, 0.0f};
        box->halfAxis[2] = Vector4{0.0f, 0.0f, h.z, 0.0f};
        box->centre = centre;
        return;
    }
    const Matrix44& m = *bounds.matrix;
    // Each matrix row is the image of one axis, so scaling it by that half size gives the half
    // axis; only the centre takes the translation.
    const float scale[3] = {h.x, h.y, h.z};
    for (int row = 0; row < 3; ++row)
        box->halfAxis[row] = Vector4{m.m[row][0] * scale[row], m.m[row][1] * scale[row], m.m[row][2] * scale[row],
                                     m.m[row][3] * scale[row]};
    (void)Vector3TransformPoint(&box->centre, &m, &centre);
}

bool AddOrientedBoxToList(SHalfAxisBoxList& list, const SModelBoxBounds& bounds, std::uint32_t value) {
    // Summed in 64 bits so that first + count cannot wrap around and pass the test.
    if (list.boxes == nullptr || list.values == nullptr ||
        std::uint64_t{list.first} + list.count >= list.capacity)
        return false;
    BuildOrientedBoxFromBounds(&list.boxes[list.first + list.count], bounds);
    list.values[list.count] = value;
    ++list.count;
    return true;
}
