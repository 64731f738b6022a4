#pragma once
// Constructors, setters, transforms, bounds and orientations of the shape records, and
// the plane operations built on them.

#include "engine/collision/Geometry.h"
#include "engine/collision/ShapeRecords.h"

struct Matrix44;
struct Quaternion;

namespace fzgl {

// Constructors and setters. Positions and directions are stored with w 0.
void SetOrientedBox(S_ORIENTED_BOX* box, const Vector4& centre, const Vector4& axisX, const Vector4& axisY,
                    const Vector4& axisZ, const Vector4& halfExtents);
void SetOrientedBoxFromRotation(S_ORIENTED_BOX* box, const Vector4& centre, const Quaternion& rotation,
                                const Vector4& halfExtents);
int SetOrientedBoxFromMatrix(S_ORIENTED_BOX* box, const Vector4& centre, const Vector4 rows[3],
                             const Vector4& halfExtents);
int SetOrientedBoxRotation(S_ORIENTED_BOX* box, const Quaternion& rotation);
void AabbToOrientedBox(S_ORIENTED_BOX* box, const S_AABB& aabb);
void SetSphere(S_SPHERE* sphere, const Vector4& centre, float radius);
int SetCapsule(S_CAPSULE* capsule, const Vector4& centre, const Vector4& axis, float halfLength, float radius);
int SetCylinder(S_CYLINDER* cylinder, const Vector4& centre, const Vector4& axis, float halfHeight, float radius);
// A segment shorter than COLLISION_FINE_EPSILON gives half length 0 and the +Y axis.
void SetCapsuleFromSegment(S_CAPSULE* capsule, const S_SEGMENT& segment, float radius);
int SetCylinderFromSegment(S_CYLINDER* cylinder, const S_SEGMENT& segment, float radius);
void SetCapsuleRotation(S_CAPSULE* capsule, const Quaternion& rotation);
void SetCylinderRotation(S_CYLINDER* cylinder, const Quaternion& rotation);
// The result has length 1 about the old midpoint, whatever the previous length.
void SetSegmentRotation(S_SEGMENT* segment, const Quaternion& rotation);
void SetTriangle(S_TRIANGLE* triangle, const Vector4& v0, const Vector4& v1, const Vector4& v2, const Vector4& normal);
void UpdateTrianglePlane(S_TRIANGLE* triangle);
void SetTriangleRotation(S_TRIANGLE* triangle, const Quaternion& rotation);
// The plane is not recomputed: call UpdateTrianglePlane when it is needed.
void ScaleTriangle(S_TRIANGLE* triangle, const Vector4& scale);
void TranslateTriangle(S_TRIANGLE* triangle, const Vector4& offset);

// Transforms in place by a matrix of uniform scale (the first column's length).
float GetMatrixScale(const Matrix44& m);
void TransformOrientedBox(S_ORIENTED_BOX* box, const Matrix44& m);
void TransformCapsule(S_CAPSULE* capsule, const Matrix44& m);
void TransformCylinder(S_CYLINDER* cylinder, const Matrix44& m);
void TransformSphere(S_SPHERE* sphere, const Matrix44& m);
void TransformRay(S_RAY* ray, const Matrix44& m);
void TransformSegment(S_SEGMENT* segment, const Matrix44& m);
void TransformTriangle(S_TRIANGLE* triangle, const Matrix44& m);
// Both vectors of a two-vector record as full 4-vectors (their w takes part).
void TransformAabbCorners(S_AABB* box, const Matrix44& m);

// Axis-aligned bounds (x, y, z lanes written, w untouched).
void GetOrientedBoxAabb(const S_ORIENTED_BOX& box, S_AABB* out);
void GetCylinderAabb(const S_CYLINDER& cylinder, S_AABB* out);
void GetCapsuleAabb(const S_CAPSULE& capsule, S_AABB* out);
void GetSphereAabb(const S_SPHERE& sphere, S_AABB* out);
void GetSegmentAabb(const S_SEGMENT& segment, S_AABB* out);
void GetTriangleAabb(const S_TRIANGLE& triangle, S_AABB* out);

// Orientations as normalised quaternions.
void GetBoxOrientation(const S_ORIENTED_BOX& box, Quaternion* out);
void GetAxisOrientation(const S_CAPSULE& capsule, Quaternion* out);
void GetAxisOrientation(const S_CYLINDER& cylinder, Quaternion* out);
void GetSegmentOrientation(const S_SEGMENT& segment, Quaternion* out);
void GetTriangleOrientation(const S_TRIANGLE& triangle, Quaternion* out);
void GetRotationFromUpAxis(const Vector4& direction, Quaternion* out);
Vector4 GetUpAxisFromRotation(const Quaternion& rotation);
// Rows X, Y (the plane normal), Z (centroid to vertex 0) and (0, 0, 0, 1).
void GetTriangleFrame(const S_TRIANGLE& triangle, Matrix44* out);

// Planes. A collinear triangle gets the zero plane; an overflowing one all NaN.
S_PLANE* MakePlaneFromPoints(S_PLANE* out, const Vector4& p0, const Vector4& p1, const Vector4& p2);
S_PLANE MakePlaneFromPoints(const Vector4& p0, const Vector4& p1, const Vector4& p2);
S_PLANE MakePlane(const Vector4& point, const Vector4& normal);
void TranslatePlane(S_PLANE* plane, const Vector4& offset);
Vector4 ProjectPointOnPlane(const S_PLANE& plane, const Vector4& p);
Vector4 ProjectPointOnPlane(const S_TRIANGLE& triangle, const Vector4& p);
bool IsPointAboveTrianglePlane(const S_TRIANGLE& triangle, const Vector4& p);
bool IsValidTriangle(const Vector4& p0, const Vector4& p1, const Vector4& p2);
bool IsValidTriangle(const S_TRIANGLE& triangle);
bool IsValidOrientedBox(const S_ORIENTED_BOX& box);

// Capsule and cylinder parts; flag true selects the +axis end.
Vector4 GetCapsuleEndPoint(const S_CAPSULE& capsule, bool flag);
S_SPHERE GetCapsuleEndSphere(const S_CAPSULE& capsule, bool flag);
S_PLANE GetCylinderCapPlane(const S_CYLINDER& cylinder, bool flag);

// Box frame helpers; face planes in the order +X, -X, +Y, -Y, +Z, -Z.
void GetOrientedBoxPlanes(const S_ORIENTED_BOX& box, S_PLANE out[6]);
Vector4 OrientedBoxLocalToWorld(const S_ORIENTED_BOX& box, const Vector4& local);
Vector4 OrientedBoxWorldToLocal(const S_ORIENTED_BOX& box, const Vector4& p);
Vector4 OrientedBoxLocalToWorldDirection(const S_ORIENTED_BOX& box, const Vector4& local);
Vector4 OrientedBoxWorldToLocalDirection(const S_ORIENTED_BOX& box, const Vector4& d);
bool IsInsideSymmetricBox(const Vector4& v, const Vector4& r);
void GetTriangleEdge(const S_TRIANGLE& triangle, S_SEGMENT* out, int i);

}  // namespace fzgl
