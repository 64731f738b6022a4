#pragma once
// Rays against a placed heightfield: march one cell length at a time along the ray
// clipped to the field's box until it changes side of the surface, then test the
// triangles of the cells between the last two samples.

#include "engine/collision/ShapeRecords.h"

namespace fzgl {

class CHeightField;
struct S_HEIGHTFIELD_PLACEMENT;
struct S_RAY_QUERY_OPTIONS;

struct alignas(16) HeightFieldRayContext {
    Vector4 hitPoint;
    Vector4 normal;
    Vector4 origin;  // local
    Vector4 direction;
    float maximumLength;  // 0: none
    const CHeightField* heightField;
};

// Closest hit of the cells tested (w 1) and the triangle's normal; a non-finite ray misses.
bool CastRayHeightField(Vector4* point, Vector4* normal, const S_HEIGHTFIELD_PLACEMENT& record, const S_RAY& ray,
                        const S_RAY_QUERY_OPTIONS* options);
// Any hit; with a maximum length, only hits within it of the ray's origin.
bool RayHitsHeightField(const S_HEIGHTFIELD_PLACEMENT& record, const S_RAY& ray, const S_RAY_QUERY_OPTIONS* options);
Vector4 WorldToHeightFieldFrame(const CHeightField& heightField, const Vector4& point);

}  // namespace fzgl
