#pragma once
// The stage's view culling of its model slots: six normalised planes built from a view
// matrix and a sphere tested against them, in full or on the ground plane only. The
// plane order is left, right, top, bottom, near, far (the engine's frustum keeps its
// own order). A point is inside a plane (a, b, c, d) when a x + b y + c z + d >= 0.
#include "engine/math/MathTypes.h"

struct SCullFrustum {
    Vector4 planes[6];  // (a, b, c, d) each
};

// Divides all four components by the length of (a, b, c); a plane without a normal is
// the caller's fault.
void NormalizePlane(Vector4* plane);
// The height (y) is ignored.
float PlaneDistanceXZ(const Vector4& plane, const Vector4& point);
float PlaneDistance(const Vector4& plane, const Vector4& point);
// Row-major, row-vector matrix: left = column 3 + column 0, right = column 3 - column 0,
// top = column 3 - column 1, bottom = column 3 + column 1, near = column 3 + column 2,
// far = column 3 - column 2.
void BuildFrustumPlanes(SCullFrustum* out, const Matrix44& m);
// Out only when some plane leaves the sphere wholly outside (distance below -radius);
// touching from outside is still in. The XZ form tests left, right, near and far on
// the ground plane, with the planes as normalised in three dimensions.
bool IsSphereInFrustumXZ(const SCullFrustum& frustum, const Vector4& centre, float radius);
bool IsSphereInFrustum(const SCullFrustum& frustum, const Vector4& centre, float radius);

// The view the stage culls against until the camera system sets it: a matrix the
// battle (or a test) sets; the identity until then.
void SetBattleCullMatrix(const Matrix44& viewProjection);
const Matrix44& GetBattleCullMatrix();
// A stage box's bounding sphere against the set view: true when it may be seen.
bool IsStageBoxInView(const Vector4& centre, float radius);
