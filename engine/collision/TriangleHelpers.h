#pragma once
// Small routines of the triangle family: edge normals in the triangle's plane, the two
// face planes of an oriented box per axis, and the index of the largest of three.
#include <cstdint>

#include "engine/collision/ShapeRecords.h"

namespace fzgl {

// n x edge for edges 0-1, 1-2, 2-0 (w 0): as long as the edge for a unit normal and
// pointing into the triangle.
void GetTriangleEdgeNormals(Vector4 out[3], const S_TRIANGLE& triangle);
void GetTriangleEdgeNormals(const S_TRIANGLE& triangle, Vector4 out[3]);

// The planes of one box axis A: plane 2k = (A, -(A . P)), plane 2k+1 = (-A, A . Q). The
// axis is used as stored, so distances are in units of its length.
struct alignas(16) S_BOX_FACE_PLANE_BUILDER {
    const S_ORIENTED_BOX* box;
    void* unused;
    Vector4 positive;
    Vector4 negative;
    Vector4* planes;  // six
};
void SetBoxFacePlanesX(S_BOX_FACE_PLANE_BUILDER* builder);
void SetBoxFacePlanesY(S_BOX_FACE_PLANE_BUILDER* builder);
void SetBoxFacePlanesZ(S_BOX_FACE_PLANE_BUILDER* builder);

// Ties: index 0 over 1, and 2 over the larger of those.
int32_t GetLargestComponentIndex(float f0, float f1, float f2);

}  // namespace fzgl
