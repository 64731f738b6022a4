/*
 * Measures points, boxes, extents and spheres, and builds the light matrices from those measures.
 * Most measuring functions grow a running result in place, so a caller starts from an empty value
 * and feeds in points or boxes one after another. An extent holds the tangents of the half angles
 * plus a depth range, which the perspective projection turns into a matrix. The functions keep no
 * state between calls.
 */
#include "engine/shadow/ShadowBounds.h"

#include <cmath>

#include "engine/shadow/ShadowMath.h"

namespace fzgl {

using namespace shadowmath;

namespace {

// Leaves w alone; the callers set it once their points are in.
void BoundsGrowXyz(BoundingBox* box, float x, float y, float z) {
    box->min.x = MinF(box->min.x, x);
    box->min.y = MinF(box->min.y, y);
    box->min.z = MinF(box->min.z, z);
    box->max.x = MaxF(box->max.x, x);
    box->max.y = MaxF(box->max.y, y);
    box->max.z = MaxF(box->max.z, z);
}

}  // namespace

void MakeBoundingBox(BoundingBox* out, const Vector4& min, const Vector4& max) {
    out->min = min;
    out->max = max;
}

void CopyBoundingBox(BoundingBox* out, const BoundingBox& box) { *out = box; }

void IntersectBoundingBoxes(BoundingBox* out, const BoundingBox& a, const BoundingBox& b) {
    // Built in a local before it is stored, so out may be the same box as a or b. X ranges 0 to 2
    // and 5 to 6 give min 5 and max 2, the inverted form of an empty overlap.
    const BoundingBox r{{MaxF(a.min.x, b.min.x), MaxF(a.min.y, b.min.y), MaxF(a.min.z, b.min.z), 1.0f},
                        {MinF(a.max.x, b.max.x), MinF(a.max.y, b.max.y), MinF(a.max.z, b.max.z), 1.0f}};
    *out = r;
}

void MergeBoundingBoxes(BoundingBox* box, const BoundingBox& other) {
    box->min = Vector4{MinF(box->min.x, other.min.x), MinF(box->min.y, other.min.y), MinF(box->min.z, other.min.z),
                       MinF(box->min.w, other.min.w)};
    box->max = Vector4{MaxF(box->max.x, other.max.x), MaxF(box->max.y, other.max.y), MaxF(box->max.z, other.max.z),
                       MaxF(box->max.w, other.max.w)};
}

void GetOrientedBoxBounds(BoundingBox* out, const OrientedBox& box) {
    const Vector4 &a = box.halfAxis0, &b = box.halfAxis1, &c = box.halfAxis2, &o = box.centre;
    // The farthest reach along an axis is the sum of the absolute parts of the three half axes.
    // Half axes (1, 1, 0) and (-1, 1, 0) with a flat third one reach 2 in x and 2 in y.
    const float ex = std::fabs(a.x) + std::fabs(b.x) + std::fabs(c.x);
    const float ey = std::fabs(a.y) + std::fabs(b.y) + std::fabs(c.y);
    const float ez = std::fabs(a.z) + std::fabs(b.z) + std::fabs(c.z);
    out->min = Vector4{o.x - ex, o.y - ey, o.z - ez, o.w};
    out->max = Vector4{o.x + ex, o.y + ey, o.z + ez, o.w};
}

void TransformOrientedBoxBounds(BoundingBox* out, const OrientedBox& box, const Matrix44& m,
                                const Matrix44& rotationRows) {
    const Vector4 c = TransformRow(Vector4{box.centre.x, box.centre.y, box.centre.z, 1.0f}, m);
    float e[3];
    for (int k = 0; k < 3; ++k) {
        const Vector4& r = rotationRows.Row(k);
        // Each half axis is projected onto one output axis, and the absolute lengths add up to the
        // half size there. Only the centre goes through the full matrix, because half axes are
        // directions and must not pick up its translation.
        e[k] = std::fabs(Dot3(box.halfAxis0, r)) + std::fabs(Dot3(box.halfAxis1, r)) + std::fabs(Dot3(box.halfAxis2, r));
    }
    out->min = Vector4{c.x - e[0], c.y - e[1], c.z - e[2], 1.0f};
    out->max = Vector4{c.x + e[0], c.y + e[1], c.z + e[2], 1.0f};
}

void ExtendBoundsByPoints(BoundingBox* box, const Vector4* points, uint32_t count, const Matrix44& m) {
    if (count == 0) return;
    for (uint32_t i = 0; i < count; ++i) {
        const Vector4 q = TransformRow(Vector4{points[i].x, points[i].y, points[i].z, 1.0f}, m);
        BoundsGrowXyz(box, q.x, q.y, q.z);
    }
    box->min.w = box->max.w = 1.0f;
}

void ExtendBoundsByProjectedPoints(BoundingBox* box, const Vector4* points, uint32_t count, const Matrix44& m) {
    if (count == 0) return;
    for (uint32_t i = 0; i < count; ++i) {
        Vector4 q = TransformRow(points[i], m);
        // The test is on |w|, so points with a negative w are divided as well. A point whose w is
        // near 0 enters the box undivided, which avoids huge or infinite bounds.
        if (std::fabs(q.w) > kShadowEpsilon) {
            const float w = q.w;
            q = Vector4{q.x / w, q.y / w, q.z / w, 1.0f};
        }
        BoundsGrowXyz(box, q.x, q.y, q.z);
    }
    box->min.w = box->max.w = 1.0f;
}

void MakeOrientedBoxFromBoxAndMatrix(OrientedBox* out, const Vector4& min, const Vector4& max, const Matrix44& m) {
    // Each matrix row is the image of one box axis, so scaling it by half the box's size gives the
    // half axis directly, with any scale in the matrix carried along.
    out->halfAxis0 = Scale4(m.Row(0), (max.x - min.x) / 2.0f);
    out->halfAxis1 = Scale4(m.Row(1), (max.y - min.y) / 2.0f);
    out->halfAxis2 = Scale4(m.Row(2), (max.z - min.z) / 2.0f);
    Vector4 c = TransformRow(Vector4{(min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f, (min.z + max.z) / 2.0f, 1.0f}, m);
    c.w = 1.0f;
    out->centre = c;
}

void GrowBoundsByPoint(BoundingBox* box, const Vector4& p) {
    BoundsGrowXyz(box, p.x, p.y, p.z);
    box->min.w = box->max.w = 1.0f;
}

void GrowBoundsByPointSet(BoundingBox* box, const ClipPointSet& points) {
    // Stops at the array's capacity even when count claims more points.
    for (uint32_t i = 0; i < points.count && i < kClipPointCapacity; ++i) GrowBoundsByPoint(box, points.point[i]);
}

// Stated as comparisons that must hold, so an extent with a NaN in it is not valid.
bool IsExtentValid(const PerspectiveExtent& e) { return e.far > e.near && e.tanX > 0.0f && e.tanY > 0.0f; }

void MergeExtents(PerspectiveExtent* a, const PerspectiveExtent& b) {
    a->tanX = MaxF(a->tanX, b.tanX);
    a->tanY = MaxF(a->tanY, b.tanY);
    a->near = MinF(a->near, b.near);
    a->far = MaxF(a->far, b.far);
}

void ExtendExtentByPoint(PerspectiveExtent* extent, const Vector4& p) {
    // The absolute quotient treats points in front of and behind the light alike. The point (2, 1,
    // 4) asks for tanX 0.5 and tanY 0.25, and stretches the depth range to include 4.
    if (std::fabs(p.z) > kShadowEpsilon) {
        extent->tanX = MaxF(extent->tanX, std::fabs(p.x / p.z));
        extent->tanY = MaxF(extent->tanY, std::fabs(p.y / p.z));
    }
    extent->near = MinF(extent->near, p.z);
    extent->far = MaxF(extent->far, p.z);
}

void ExtendExtentByPoints(PerspectiveExtent* extent, const Vector4* points, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) ExtendExtentByPoint(extent, points[i]);
}

void ExtendExtentByTransformedPoints(PerspectiveExtent* extent, const Vector4* points, uint32_t count,
                                     const Matrix44& m) {
    for (uint32_t i = 0; i < count; ++i) {
        Vector4 q = TransformRow(Vector4{points[i].x, points[i].y, points[i].z, 1.0f}, m);
        q.w = 1.0f;
        ExtendExtentByPoint(extent, q);
    }
}

float GetExtentAspect(const PerspectiveExtent& e) {
    // A flat extent has no usable ratio, so 1 stands in and the division by a tiny tanY is
    // avoided.
    return std::fabs(e.tanY) > kShadowEpsilon ? e.tanX / e.tanY : 1.0f;
}

float GetExtentFovY(const PerspectiveExtent& e) { return 2.0f * std::atan(e.tanY); }

void MakeViewFrustumCorners(const PerspectiveExtent& e, Vector4* corners) {
    if (!corners) return;
    // Bit 0 of the index selects +x, bit 1 selects +y and bit 2 the far face, so corner 5 is
    // right, bottom, far.
    for (int f = 0; f < 2; ++f) {
        const float z = f ? e.far : e.near;
        const float x = z * e.tanX, y = z * e.tanY;
        corners[4 * f + 0] = Vector4{-x, -y, z, 1.0f};
        corners[4 * f + 1] = Vector4{x, -y, z, 1.0f};
        corners[4 * f + 2] = Vector4{-x, y, z, 1.0f};
        corners[4 * f + 3] = Vector4{x, y, z, 1.0f};
    }
}

void MakePerspectiveExtent(PerspectiveExtent* out, float fovY, float aspect, float near, float far) {
    const float t = std::tan(fovY / 2.0f);
    *out = PerspectiveExtent{t * aspect, t, near, far};
}

bool MakeShadowOrthoProjection(Matrix44* out, float halfWidth, float halfHeight, float near, float far) {
    if (std::fabs(halfWidth) <= kShadowEpsilon || std::fabs(halfHeight) <= kShadowEpsilon) return false;
    float depth = far - near;
    // Receivers and casters at one single depth would divide by zero; a thin slab of 0.01 keeps
    // the matrix finite.
    if (std::fabs(depth) <= kShadowEpsilon) depth = 0.01f;
    *out = Matrix44{};
    out->m[0][0] = -1.0f / halfWidth;
    out->m[1][1] = 1.0f / halfHeight;
    // Near 10 and far 30 give a scale of 0.05 and an offset of -0.5, so depth 10 maps to 0 and
    // depth 30 to 1.
    out->m[2][2] = 1.0f / depth;
    out->m[3][2] = -(near / depth);
    out->m[3][3] = 1.0f;
    return true;
}

void MakeShadowPerspectiveProjection(const PerspectiveExtent& e, Matrix44* out, float scale) {
    // Near cancels out of the x and y terms, leaving -1 / (tanX x scale) and 1 / tanY when the
    // aspect is the plain ratio. Near and tanY must not be 0, and far must differ from near.
    const float h = 2.0f * e.tanY * e.near;
    const float aspect = GetExtentAspect(e);
    *out = Matrix44{};
    out->m[0][0] = -2.0f * e.near / (aspect * scale * h);
    out->m[1][1] = 2.0f * e.near / h;
    // With near 1 and far 5 the terms are 1.25 and -1.25. After the division by w = z, depth 1
    // gives 0 and depth 5 gives (6.25 - 1.25) / 5 = 1.
    out->m[2][2] = e.far / (e.far - e.near);
    out->m[2][3] = 1.0f;
    out->m[3][2] = e.far * e.near / (e.near - e.far);
}

void MakeLookToViewMatrix(Matrix44* out, const Vector4& forward, const Vector4& up, const Vector4& position) {
    // The order of the cross products fixes the handedness: up +y and forward +z give right +x. Up
    // is then rebuilt from the other two, so the hint need not be perpendicular to forward.
    const Vector4 x = Normalise3(Cross3(up, forward));
    const Vector4 y = Normalise3(Cross3(forward, x));
    const Vector4& z = forward;
    *out = Matrix44{{{x.x, y.x, z.x, 0.0f},
                     {x.y, y.y, z.y, 0.0f},
                     {x.z, y.z, z.z, 0.0f},
                     {-Dot3(x, position), -Dot3(y, position), -Dot3(z, position), 1.0f}}};
}

void MakeLookToWorldMatrix(Matrix44* out, const Vector4& forward, const Vector4& up, const Vector4& position) {
    const Vector4 x = Normalise3(Cross3(up, forward));
    const Vector4 y = Normalise3(Cross3(forward, x));
    *out = Matrix44{{{x.x, x.y, x.z, 0.0f},
                     {y.x, y.y, y.z, 0.0f},
                     {forward.x, forward.y, forward.z, 0.0f},
                     {position.x, position.y, position.z, position.w}}};
}

float DistanceSquared(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

void GrowSphereToPoint(BoundingSphere* s, const Vector4& p) {
    const Vector4 c{s->x, s->y, s->z, 0.0f};
    const float dSq = DistanceSquared(p, c);
    // Past this test the distance exceeds the radius, so d is above 0 and safe to divide by. A NaN
    // distance also leaves the sphere as it was.
    if (!(dSq > s->radius * s->radius)) return;
    const float d = std::sqrt(dSq);
    // A sphere of radius 1 at the origin and a point at x = 3 give radius 2 and k = 2/3, which
    // moves the centre to x = 1. The new sphere spans -1 to 3.
    const float newRadius = (s->radius + d) / 2.0f;
    const float k = newRadius / d;
    s->x = k * s->x + (1.0f - k) * p.x;
    s->y = k * s->y + (1.0f - k) * p.y;
    s->z = k * s->z + (1.0f - k) * p.z;
    s->radius = newRadius;
}

void GrowSphereToPoints(BoundingSphere* sphere, const Vector4* points, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) GrowSphereToPoint(sphere, points[i]);
}

bool SphereTouchesSpotCone(const BoundingSphere& s, float tanHalfAngle, float range) {
    const float a2 = s.x * s.x + s.y * s.y;
    const float r = s.radius, z = s.z;
    // A sphere that holds the apex touches the cone wherever its centre lies, even behind it.
    if (r * r >= z * z + a2) return true;
    if (z >= 0.0f && z <= range) {
        // The cone's radius at the centre's depth plus the sphere's own is compared squared with
        // the distance from the axis, which saves a root. Tangent 0.5, depth 4 and radius 1 reach
        // 3 units sideways.
        const float reach = z * tanHalfAngle + r;
        return reach * reach >= a2;
    }
    const float reach = tanHalfAngle * range + r;
    // Past the range the cone's end disc is the nearest part, so its radius is used and the sphere
    // must also reach back to it. For a positive range, a centre behind the apex fails here.
    return z >= range && r + range >= z && reach * reach >= a2;
}

}  // namespace fzgl
