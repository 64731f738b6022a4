/*
 * Builds random shapes and rays for tests, and measures, moves and prints them. MakeShape draws
 * position, frame and sizes from the ShapeRng it is given, so the state of the caller's generator
 * decides the result and each call advances it. MakeRayToward takes such a shape and aims a ray
 * near it, using ShapeScale to keep distances in proportion. The other shape functions switch on
 * the kind and work without the generator.
 */
#include "tools/collision/ShapeGenerators.h"

#include <cmath>

#include "engine/collision/ShapeOps.h"
#include "engine/math/VectorOperators.h"

namespace collisiontest {

const char* PrimName(Prim p) {
    switch (p) {
        case Prim::Box: return "Box";
        case Prim::Sphere: return "Sphere";
        case Prim::Cylinder: return "Cylinder";
        case Prim::Capsule: return "Capsule";
        case Prim::Triangle: return "Triangle";
        case Prim::Aabb: return "Aabb";
        case Prim::Segment: return "Segment";
    }
    return "?";
}

// Sizes are uniform in the exponent, not in the length: they run from 0.01 to 100, exponent 0
// gives 1, and each power of ten is equally likely. With allowDegenerate, about one draw in twenty
// is instead zero or nearly so, at most 2e-5.
float ShapeRng::Extent(bool allowDegenerate) {
    if (allowDegenerate && Chance(0.05f)) return Uniform(0.0f, 2e-5f);
    return std::pow(10.0f, Uniform(-2.0f, 2.0f));
}

// Three normal draws give a direction with no preferred axis, which uniform draws from a cube
// would not.
Vector4 ShapeRng::UnitVector() {
    std::normal_distribution<float> n;
    for (;;) {
        const Vector4 v{n(engine_), n(engine_), n(engine_), 0.0f};
        const float len = std::sqrt(Dot3V(v, v));
        // Very short vectors are redrawn, since scaling them up would magnify rounding errors or
        // divide by zero.
        if (len > 1e-3f) return v * (1.0f / len);
    }
}

Vector4 ShapeRng::Point(float spread) {
    return Vector4{Uniform(-spread, spread), Uniform(-spread, spread), Uniform(-spread, spread), 0.0f};
}

void ShapeRng::Frame(Vector4 axes[3]) {
    // Axis-aligned frames now and then: they hit the parallel-slab and tie branches.
    if (Chance(0.1f)) {
        axes[0] = Vector4{1, 0, 0, 0};
        axes[1] = Vector4{0, 1, 0, 0};
        axes[2] = Vector4{0, 0, 1, 0};
        return;
    }
    const Vector4 x = UnitVector();
    // For unit vectors the squared length of the cross product is the squared sine of their angle.
    // Below 1e-4, a sine under 0.01 or about 0.6 degrees, the direction of y would be poorly
    // defined, so another vector is drawn.
    Vector4 y = Cross3V(x, UnitVector());
    while (Dot3V(y, y) < 1e-4f) y = Cross3V(x, UnitVector());
    y = y * (1.0f / std::sqrt(Dot3V(y, y)));
    axes[0] = x;
    axes[1] = y;
    // Already of unit length, as x and y are perpendicular unit vectors. Taking x before y makes
    // the frame right-handed.
    axes[2] = Cross3V(x, y);
}

// A rough size, not a bounding radius: a box with half extents (3, 4, 0) gives 4 although its
// corners lie 5 from the centre. It can be close to zero for a degenerate sphere or segment.
float ShapeScale(const AnyShape& s) {
    switch (s.kind) {
        case Prim::Box: return std::fmax(s.box.halfExtents.x, std::fmax(s.box.halfExtents.y, s.box.halfExtents.z));
        case Prim::Sphere: return s.sphere.radius;
        case Prim::Cylinder: return std::fmax(s.cylinder.radius, s.cylinder.halfHeight);
        case Prim::Capsule: return s.capsule.radius + s.capsule.halfLength;
        case Prim::Triangle: {
            const Vector4 c = (s.triangle.vertex[0] + s.triangle.vertex[1] + s.triangle.vertex[2]) * (1.0f / 3.0f);
            float m = 0.0f;
            for (const Vector4& v : s.triangle.vertex) m = std::fmax(m, std::sqrt(Dot3V(v - c, v - c)));
            return m;
        }
        case Prim::Aabb: {
            const Vector4 h = (s.aabb.maximum - s.aabb.minimum) * 0.5f;
            return std::fmax(h.x, std::fmax(h.y, h.z));
        }
        case Prim::Segment: return 0.5f * std::sqrt(Dot3V(s.segment.p1 - s.segment.p0, s.segment.p1 - s.segment.p0));
    }
    return 1.0f;
}

AnyShape MakeShape(ShapeRng& rng, Prim kind, bool allowDegenerate) {
    AnyShape s{};
    s.kind = kind;
    const float spread = std::pow(10.0f, rng.Uniform(-1.0f, 2.0f));
    const Vector4 centre = rng.Point(spread);
    Vector4 axes[3];
    // The frame is drawn for every kind, even those that ignore it, so from the same generator
    // state each kind gets the same centre and axes.
    rng.Frame(axes);
    switch (kind) {
        case Prim::Box: {
            // A box has a volume: only one extent may be near zero.
            const Vector4 h{rng.Extent(allowDegenerate), rng.Extent(false), rng.Extent(false), 0.0f};
            SetOrientedBox(&s.box, centre, axes[0], axes[1], axes[2], h);
            break;
        }
        case Prim::Sphere: SetSphere(&s.sphere, centre, rng.Extent(allowDegenerate)); break;
        case Prim::Cylinder:
            SetCylinder(&s.cylinder, centre, axes[1], rng.Extent(allowDegenerate), rng.Extent(false));
            break;
        case Prim::Capsule:
            SetCapsule(&s.capsule, centre, axes[1], rng.Extent(allowDegenerate), rng.Extent(false));
            break;
        case Prim::Triangle: {
            const float size = rng.Extent(false);
            Vector4 v[3];
            // The vertices lie in the plane through centre spanned by axes 0 and 2, so axes[1] is
            // perpendicular to the triangle.
            for (Vector4& p : v) p = centre + axes[0] * rng.Uniform(-size, size) + axes[2] * rng.Uniform(-size, size);
            // Reject slivers: the plane of a near-degenerate triangle is not defined.
            if (!IsValidTriangle(v[0], v[1], v[2]) ||
                std::sqrt(Dot3V(Cross3V(v[1] - v[0], v[2] - v[0]), Cross3V(v[1] - v[0], v[2] - v[0]))) <
                    0.05f * size * size) {
                // The replacement has edges (2, 1) and (1, 2) from v[0], in units of size along
                // the two axes. Their cross product has length 3 * size * size, far above the 0.05
                // limit, and the centroid is centre.
                v[1] = centre + axes[0] * size;
                v[2] = centre + axes[2] * size;
                v[0] = centre - axes[0] * size - axes[2] * size;
            }
            s.triangle.vertex[0] = v[0];
            s.triangle.vertex[1] = v[1];
            s.triangle.vertex[2] = v[2];
            // The plane is derived from the vertices, so this has to come after they are set.
            UpdateTrianglePlane(&s.triangle);
            break;
        }
        case Prim::Aabb: {
            const Vector4 h{rng.Extent(allowDegenerate), rng.Extent(false), rng.Extent(false), 0.0f};
            s.aabb.maximum = centre + h;
            s.aabb.minimum = centre - h;
            break;
        }
        case Prim::Segment: {
            const float half = rng.Extent(allowDegenerate);
            s.segment.p0 = WithW(centre - axes[1] * half, 0.0f);
            s.segment.p1 = WithW(centre + axes[1] * half, 0.0f);
            break;
        }
    }
    return s;
}

S_RAY MakeRayToward(ShapeRng& rng, const AnyShape& target, float hitBias) {
    const float scale = ShapeScale(target);
    Vector4 centre{};
    switch (target.kind) {
        case Prim::Box: centre = target.box.centre; break;
        case Prim::Sphere: centre = target.sphere.centre; break;
        case Prim::Cylinder: centre = target.cylinder.centre; break;
        case Prim::Capsule: centre = target.capsule.centre; break;
        case Prim::Triangle: centre = (target.triangle.vertex[0] + target.triangle.vertex[1] + target.triangle.vertex[2]) * (1.0f / 3.0f); break;
        case Prim::Aabb: centre = (target.aabb.maximum + target.aabb.minimum) * 0.5f; break;
        case Prim::Segment: centre = (target.segment.p0 + target.segment.p1) * 0.5f; break;
    }
    // Origins from inside to a few sizes away; aim points spread around the shape so
    // that about half of the rays hit.
    const float distance = scale * (rng.Chance(0.15f) ? rng.Uniform(0.0f, 0.8f) : rng.Uniform(1.0f, 6.0f));
    S_RAY ray;
    ray.origin = WithW(centre + rng.UnitVector() * distance, 0.0f);
    // The aim point lies within 2.5 scales of the centre for a hitBias of 0 and within 0.5 for 1,
    // so a larger bias brings more hits.
    const Vector4 aim = centre + rng.UnitVector() * (scale * rng.Uniform(0.0f, 2.0f * (1.0f - hitBias) + 0.5f));
    Vector4 d = aim - ray.origin;
    const float len = std::sqrt(Dot3V(d, d));
    // Origin and aim can nearly coincide, which leaves nothing to normalise; a random unit
    // direction is used then.
    ray.direction = len > 1e-6f ? WithW(d * (1.0f / len), 0.0f) : rng.UnitVector();
    if (rng.Chance(0.05f)) {
        // Axis-aligned directions exercise the parallel branches.
        const int a = rng.Int(0, 2);
        float* p = &ray.direction.x;
        // Relies on x, y and z being adjacent floats; w stays 0. The aim is discarded here, so
        // such a ray may miss the shape.
        for (int i = 0; i < 3; ++i) p[i] = i == a ? (rng.Chance(0.5f) ? 1.0f : -1.0f) : 0.0f;
    }
    return ray;
}

}  // namespace collisiontest

#include <cstdio>

namespace collisiontest {

std::string Describe(const Vector4& v) {
    char b[128];
    // Nine significant digits are enough to read a float back exactly, so a logged shape or ray
    // can be reproduced.
    std::snprintf(b, sizeof b, "(%.9g, %.9g, %.9g, %.9g)", v.x, v.y, v.z, v.w);
    return b;
}

std::string Describe(const S_RAY& r) { return "ray o=" + Describe(r.origin) + " d=" + Describe(r.direction); }

std::string Describe(const AnyShape& s) {
    std::string out = PrimName(s.kind);
    char b[64];
    switch (s.kind) {
        case Prim::Box:
            out += " c=" + Describe(s.box.centre) + " x=" + Describe(s.box.axis[0]) + " y=" + Describe(s.box.axis[1]) +
                   " z=" + Describe(s.box.axis[2]) + " h=" + Describe(s.box.halfExtents);
            break;
        case Prim::Sphere:
            std::snprintf(b, sizeof b, " r=%.9g", s.sphere.radius);
            out += " c=" + Describe(s.sphere.centre) + b;
            break;
        case Prim::Cylinder:
            std::snprintf(b, sizeof b, " hh=%.9g r=%.9g", s.cylinder.halfHeight, s.cylinder.radius);
            out += " c=" + Describe(s.cylinder.centre) + " a=" + Describe(s.cylinder.axis) + b;
            break;
        case Prim::Capsule:
            std::snprintf(b, sizeof b, " hl=%.9g r=%.9g", s.capsule.halfLength, s.capsule.radius);
            out += " c=" + Describe(s.capsule.centre) + " a=" + Describe(s.capsule.axis) + b;
            break;
        case Prim::Triangle:
            for (const Vector4& v : s.triangle.vertex) out += " " + Describe(v);
            out += " plane=" + Describe(s.triangle.plane.nd);
            break;
        case Prim::Aabb: out += " max=" + Describe(s.aabb.maximum) + " min=" + Describe(s.aabb.minimum); break;
        case Prim::Segment: out += " " + Describe(s.segment.p0) + " " + Describe(s.segment.p1); break;
    }
    return out;
}

}  // namespace collisiontest

#include "engine/math/Math.h"

namespace collisiontest {

Vector4 ShapeCentre(const AnyShape& s) {
    switch (s.kind) {
        case Prim::Box: return s.box.centre;
        case Prim::Sphere: return s.sphere.centre;
        case Prim::Cylinder: return s.cylinder.centre;
        case Prim::Capsule: return s.capsule.centre;
        case Prim::Triangle: return (s.triangle.vertex[0] + s.triangle.vertex[1] + s.triangle.vertex[2]) * (1.0f / 3.0f);
        case Prim::Aabb: return (s.aabb.maximum + s.aabb.minimum) * 0.5f;
        case Prim::Segment: return (s.segment.p0 + s.segment.p1) * 0.5f;
    }
    return {};
}

void TranslateShape(AnyShape* s, const Vector4& offset) {
    // Drops the offset's w so that the w of the moved points does not change. MoveShapeRigidly
    // relies on this when it passes a whole matrix row.
    const Vector4 o = WithW(offset, 0.0f);
    switch (s->kind) {
        case Prim::Box: s->box.centre = s->box.centre + o; break;
        case Prim::Sphere: s->sphere.centre = s->sphere.centre + o; break;
        case Prim::Cylinder: s->cylinder.centre = s->cylinder.centre + o; break;
        case Prim::Capsule: s->capsule.centre = s->capsule.centre + o; break;
        // A triangle also stores its plane, whose distance changes with the position, so shifting
        // the vertices alone would not be enough.
        case Prim::Triangle: TranslateTriangle(&s->triangle, o); break;
        case Prim::Aabb:
            s->aabb.maximum = s->aabb.maximum + o;
            s->aabb.minimum = s->aabb.minimum + o;
            break;
        case Prim::Segment:
            s->segment.p0 = s->segment.p0 + o;
            s->segment.p1 = s->segment.p1 + o;
            break;
    }
}

// Applies the whole matrix to each kind except the AABB. The w of a transformed centre is set back
// to 0, as in the centres MakeShape starts from.
void MoveShapeRigidly(AnyShape* s, const Matrix44& m) {
    switch (s->kind) {
        case Prim::Box: TransformOrientedBox(&s->box, m); s->box.centre.w = 0.0f; break;
        case Prim::Sphere: TransformSphere(&s->sphere, m); s->sphere.centre.w = 0.0f; break;
        case Prim::Cylinder: TransformCylinder(&s->cylinder, m); s->cylinder.centre.w = 0.0f; break;
        case Prim::Capsule: TransformCapsule(&s->capsule, m); s->capsule.centre.w = 0.0f; break;
        case Prim::Triangle: TransformTriangle(&s->triangle, m); break;
        case Prim::Segment: TransformSegment(&s->segment, m); break;
        // An axis-aligned box cannot hold a rotation, so only the translation row is applied. With
        // a rotating matrix the result is not the rigidly moved box.
        case Prim::Aabb: TranslateShape(s, m.Row(3)); break;
    }
}

}  // namespace collisiontest
