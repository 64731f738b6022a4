#pragma once
// Measures of point clouds, boxes and spheres in a light's space, and the matrices made
// from them: a light's look-to view and the two shadow projections. Both projections
// mirror x and map depth to [0, 1]. Row-vector convention: a point p maps to p x M.
#include <cstdint>

#include "engine/shadow/ShadowTypes.h"

namespace fzgl {

// Boxes. Every box written gets both w = 1 unless noted.
void MakeBoundingBox(BoundingBox* out, const Vector4& min, const Vector4& max);
void CopyBoundingBox(BoundingBox* out, const BoundingBox& box);
// May come out inverted (min > max) for disjoint boxes; callers test for that.
void IntersectBoundingBoxes(BoundingBox* out, const BoundingBox& a, const BoundingBox& b);
// All four components, w included.
void MergeBoundingBoxes(BoundingBox* box, const BoundingBox& other);
// Keeps the centre's w in both corners.
void GetOrientedBoxBounds(BoundingBox* out, const OrientedBox& box);
// rotationRows holds the columns of m's rotation in its rows 0-2 (for a rigid m, the
// rotation of its inverse): the box's extent along each output axis without a product.
void TransformOrientedBoxBounds(BoundingBox* out, const OrientedBox& box, const Matrix44& m,
                                const Matrix44& rotationRows);
// Points taken with w = 1; count 0 leaves the box as it was.
void ExtendBoundsByPoints(BoundingBox* box, const Vector4* points, uint32_t count, const Matrix44& m);
// Points carried with their w and divided by it unless it is near 0.
void ExtendBoundsByProjectedPoints(BoundingBox* box, const Vector4* points, uint32_t count, const Matrix44& m);
void MakeOrientedBoxFromBoxAndMatrix(OrientedBox* out, const Vector4& min, const Vector4& max, const Matrix44& m);
// The box grown by a point's xyz, both w 1.
void GrowBoundsByPoint(BoundingBox* box, const Vector4& p);
void GrowBoundsByPointSet(BoundingBox* box, const ClipPointSet& points);

// Perspective extents.
bool IsExtentValid(const PerspectiveExtent& extent);
void MergeExtents(PerspectiveExtent* a, const PerspectiveExtent& b);
// A point within the epsilon of z = 0 widens only the depth range.
void ExtendExtentByPoint(PerspectiveExtent* extent, const Vector4& p);
void ExtendExtentByPoints(PerspectiveExtent* extent, const Vector4* points, uint32_t count);
void ExtendExtentByTransformedPoints(PerspectiveExtent* extent, const Vector4* points, uint32_t count,
                                     const Matrix44& m);
float GetExtentAspect(const PerspectiveExtent& extent);
float GetExtentFovY(const PerspectiveExtent& extent);
// View-space corners, near face first (not the hexahedron numbering); null out: nothing.
void MakeViewFrustumCorners(const PerspectiveExtent& extent, Vector4* corners);
void MakePerspectiveExtent(PerspectiveExtent* out, float fovY, float aspect, float near, float far);

// Projections; whenever they write, they write all sixteen elements. The orthographic one
// writes nothing for a zero-size box (|half size| within the epsilon) and then returns
// false, so a caller never multiplies by a matrix that was not written.
bool MakeShadowOrthoProjection(Matrix44* out, float halfWidth, float halfHeight, float near, float far);
void MakeShadowPerspectiveProjection(const PerspectiveExtent& extent, Matrix44* out, float scale);

// View matrix of a light looking along forward (unit length, not parallel to up) from
// position: columns are the light's right, up and forward axes.
void MakeLookToViewMatrix(Matrix44* out, const Vector4& forward, const Vector4& up, const Vector4& position);
// Its inverse written directly: rows right, up, forward, position (the position's own w,
// which a frustum built from the basis gives its corners).
void MakeLookToWorldMatrix(Matrix44* out, const Vector4& forward, const Vector4& up, const Vector4& position);

// Spheres.
float DistanceSquared(const Vector4& a, const Vector4& b);
// Grows to touch p and the far side of the old sphere; a point inside changes nothing.
void GrowSphereToPoint(BoundingSphere* sphere, const Vector4& p);
void GrowSphereToPoints(BoundingSphere* sphere, const Vector4* points, uint32_t count);
// Sphere (x, y, z, r) in the cone's space: apex at the origin, axis +z, capped at range.
bool SphereTouchesSpotCone(const BoundingSphere& sphere, float tanHalfAngle, float range);

}  // namespace fzgl
