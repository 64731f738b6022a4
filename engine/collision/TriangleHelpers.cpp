/*
 * Plain scalar helpers with no shared state. The three box entry points run one routine with their
 * own axis index, and each fills its own pair of the six planes, so a full set takes all three
 * calls, in any order.
 */
#include "engine/collision/TriangleHelpers.h"

namespace fzgl {

namespace {

Vector4 TriangleHelperCross(const Vector4& a, const Vector4& b) {
    return Vector4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

void SetBoxFacePlanes(S_BOX_FACE_PLANE_BUILDER* builder, int axis) {
    const Vector4& a = builder->box->axis[axis];
    const Vector4& p = builder->positive;
    const Vector4& q = builder->negative;
    builder->planes[2 * axis] = Vector4{a.x, a.y, a.z, -(a.x * p.x + a.y * p.y + a.z * p.z)};
    // The second plane faces the other way and passes through negative. With A = (1,0,0), P.x = 3
    // and Q.x = -1 the pair is (1,0,0,-3) and (-1,0,0,-1), so x = 0 is behind both.
    builder->planes[2 * axis + 1] = Vector4{-a.x, -a.y, -a.z, -(-a.x * q.x - a.y * q.y - a.z * q.z)};
}

}  // namespace

void GetTriangleEdgeNormals(Vector4 out[3], const S_TRIANGLE& triangle) {
    const Vector4 n{triangle.plane.nd.x, triangle.plane.nd.y, triangle.plane.nd.z, 0.0f};
    for (int k = 0; k < 3; ++k) {
        const Vector4& a = triangle.vertex[k];
        const Vector4& b = triangle.vertex[(k + 1) % 3];
        out[k] = TriangleHelperCross(n, Vector4{b.x - a.x, b.y - a.y, b.z - a.z, 0.0f});
    }
}

void GetTriangleEdgeNormals(const S_TRIANGLE& triangle, Vector4 out[3]) { GetTriangleEdgeNormals(out, triangle); }

void SetBoxFacePlanesX(S_BOX_FACE_PLANE_BUILDER* builder) { SetBoxFacePlanes(builder, 0); }
void SetBoxFacePlanesY(S_BOX_FACE_PLANE_BUILDER* builder) { SetBoxFacePlanes(builder, 1); }
void SetBoxFacePlanesZ(S_BOX_FACE_PLANE_BUILDER* builder) { SetBoxFacePlanes(builder, 2); }

int32_t GetLargestComponentIndex(float f0, float f1, float f2) {
    // For 2, 5, 5 this picks 1, and the last comparison then answers 2.
    const int32_t j = f0 >= f1 ? 0 : 1;
    const float fj = j == 0 ? f0 : f1;
    return f2 >= fj ? 2 : j;
}

}  // namespace fzgl
