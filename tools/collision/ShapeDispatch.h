#pragma once
// The library's single-shape queries called by primitive kind, so that one property
// test covers every kind from a table.

#include "engine/collision/Frustum.h"
#include "tools/collision/ShapeGenerators.h"

namespace collisiontest {

Vector4 ClosestPoint(const AnyShape& s, const Vector4& p);
bool Contains(const AnyShape& s, const Vector4& p);  // false for the triangle
Vector4 Support(const AnyShape& s, const Vector4& d);
S_AABB Bounds(const AnyShape& s);
bool CastRay(const AnyShape& s, const S_RAY& ray, Vector4* point, Vector4* normal);
bool RayHits(const AnyShape& s, const S_RAY& ray);
// Closest point of the shape to the ray and the ray parameter (10.125 family).
void ClosestToRay(const AnyShape& s, const S_RAY& ray, Vector4* point, float* t);
bool InFrustum(const AnyShape& s, const fzgl::S_FRUSTUM& f);

}  // namespace collisiontest
