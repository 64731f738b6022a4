/*
 * Treats a triangle as a solid slab reaching from its front face back against the plane normal by
 * twice the thickness. Center lies halfway through and Support chooses between the two faces, but
 * ClosestPoint measures to the front face only.
 */
#include "engine/collision/ThickTriangle.h"

#include "engine/collision/ClosestPoint.h"
#include "engine/collision/Geometry.h"
#include "engine/collision/ShapeOps.h"
#include "engine/collision/Support.h"

namespace fzgl {

namespace {
S_TRIANGLE Front(const S_THICK_TRIANGLE& t) { return S_TRIANGLE{{t.vertex[0], t.vertex[1], t.vertex[2]}, t.plane}; }
}  // namespace

void MakeThickTriangle(S_THICK_TRIANGLE* out, const Vector4& a, const Vector4& b, const Vector4& c, float thickness) {
    S_TRIANGLE t{{WithW(a, 0.0f), WithW(b, 0.0f), WithW(c, 0.0f)}, {}};
    UpdateTrianglePlane(&t);
    for (int i = 0; i < 3; ++i) out->vertex[i] = t.vertex[i];
    out->plane = t.plane;
    out->thickness = thickness;
}

void CThickTriangleSupport::Center(Vector4* out) const {
    const Vector4 m = (shape_.vertex[0] + shape_.vertex[1] + shape_.vertex[2]) * 0.33333334f;
    const Vector4& n = shape_.plane.nd;
    const float t = shape_.thickness;
    *out = Vector4{m.x - n.x * t, m.y - n.y * t, m.z - n.z * t, m.w};
}

void CThickTriangleSupport::Support(Vector4* out, const Vector4& d, uint32_t*) const {
    GetTriangleSupport(Front(shape_), out, d);
    const Vector4& n = shape_.plane.nd;
    // A direction facing away from the normal takes the same vertex on the back face: thickness
    // 0.5 moves it 1.0 against the normal. A d square to the normal stays in front.
    if (-Dot3V(n, d) > 0.0f) {
        const float back = 2.0f * shape_.thickness;
        *out = Vector4{out->x - n.x * back, out->y - n.y * back, out->z - n.z * back, out->w};
    }
}

void CThickTriangleSupport::ClosestPoint(Vector4* out, const Vector4& p) const {
    GetClosestPointOnTriangle(Front(shape_), out, p);
}

}  // namespace fzgl
