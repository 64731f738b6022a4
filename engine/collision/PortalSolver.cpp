#include "engine/collision/PortalSolver.h"

#include <cmath>

#include "engine/collision/ClosestPoint.h"
#include "engine/collision/Geometry.h"
#include "engine/collision/ShapeOps.h"
#include "engine/collision/SupportMapping.h"
#include "engine/math/MathVector.h"

namespace fzgl {

namespace {

constexpr float kNearZero = 0.0011920929f;
constexpr float kPortalFine = 1.1920929e-5f;
constexpr float kGap = 0.0002f;
constexpr int kLimit = 128;

bool StrictlyNearZero(const Vector4& v, float e) {
    return -e < v.x && v.x < e && -e < v.y && v.y < e && -e < v.z && v.z < e;
}

Vector4 Normalised(const Vector4& v) {
    const float r = 1.0f / std::sqrt(Dot3V(v, v));
    return Vector4{v.x * r, v.y * r, v.z * r, v.w};
}

// D's support point along d into slot i.
void SupportStep(S_PORTAL_STATE* s, int i, const Vector4& d) {
    const Vector4 dir{d.x, d.y, d.z, 0.0f};
    s->shapeA->Support(&s->a[i], Vector4{-d.x, -d.y, -d.z, 0.0f}, &s->featureA[i]);
    s->shapeB->Support(&s->b[i], dir, &s->featureB[i]);
    s->p[i] = s->b[i] - s->a[i];
}

void CopySlot(S_PORTAL_STATE* s, int from, int to) {
    s->p[to] = s->p[from];
    s->a[to] = s->a[from];
    s->b[to] = s->b[from];
    s->featureA[to] = s->featureA[from];
    s->featureB[to] = s->featureB[from];
}

void SwapSlots(S_PORTAL_STATE* s, int i, int j) {
    std::swap(s->p[i], s->p[j]);
    std::swap(s->a[i], s->a[j]);
    std::swap(s->b[i], s->b[j]);
    std::swap(s->featureA[i], s->featureA[j]);
    std::swap(s->featureB[i], s->featureB[j]);
}

// The normal of the plane through p0, p1, p2. False, and the normal kept, when the
// three points are collinear: two support steps can return one point, and a zero
// normal would turn every later step into NaN.
bool SetPortalPlaneNormal(S_PORTAL_STATE* s) {
    const Vector4 n = WithW(Cross3V(s->p[1] - s->p[0], s->p[2] - s->p[0]), 0.0f);
    if (StrictlyNearZero(n, kPortalFine) || HasVector4NaN(&n)) return false;
    s->normal = Normalised(n);
    return true;
}

// False when the shapes are apart.
bool DiscoverPortal(S_PORTAL_STATE* s) {
    s->normal = Normalised(Vector4{-s->p[0].x, -s->p[0].y, -s->p[0].z, 0.0f});
    SupportStep(s, 1, s->normal);
    if (!(Dot3V(s->p[1], s->normal) > 0.0f)) return false;
    s->normal = WithW(Cross3V(s->p[1], s->p[0]), 0.0f);
    if (StrictlyNearZero(s->normal, kNearZero)) {
        s->hit = 1;  // the origin lies on the line through p0 and p1
        return true;
    }
    s->normal = Normalised(s->normal);
    SupportStep(s, 2, s->normal);
    if (!(Dot3V(s->p[2], s->normal) > 0.0f)) return false;
    // A collinear first portal comes only from shapes without volume that meet at a
    // point at most: counted as apart.
    if (!SetPortalPlaneNormal(s)) return false;
    if (Dot3V(s->normal, s->p[0]) > 0.0f) {
        SwapSlots(s, 1, 2);
        s->normal = WithW(-s->normal, 0.0f);
    }
    for (int k = 0; k < kLimit; ++k) {
        SupportStep(s, 3, s->normal);
        if (!(Dot3V(s->p[3], s->normal) > 0.0f)) return false;
        if (Dot3V(Cross3V(s->p[1], s->p[3]), s->p[0]) < 0.0f) {
            CopySlot(s, 3, 2);
        } else if (Dot3V(Cross3V(s->p[3], s->p[2]), s->p[0]) < 0.0f) {
            CopySlot(s, 3, 1);
        } else {
            return true;
        }
        if (!SetPortalPlaneNormal(s)) return false;
    }
    return true;
}

// False for a degenerate portal.
bool UpdatePortalNormal(S_PORTAL_STATE* s) {
    const Vector4 n = WithW(Cross3V(s->p[2] - s->p[1], s->p[3] - s->p[1]), 0.0f);
    if (StrictlyNearZero(n, kPortalFine) || HasVector4NaN(&n)) return false;
    s->normal = Normalised(n);
    if (s->hit == 0 && Dot3V(s->normal, s->p[1]) >= 0.0f) s->hit = 1;
    return true;
}

// True: stop refining.
bool ProbePortalSupport(S_PORTAL_STATE* s) {
    SupportStep(s, 4, s->normal);
    if (!(Dot3V(s->p[4], s->normal) > 0.0f)) return true;
    return !(Dot3V(s->normal, s->p[4] - s->p[3]) > kGap);
}

void RefinePortal(S_PORTAL_STATE* s) {
    const Vector4 t = Cross3V(s->p[4], s->p[0]);
    if (Dot3V(t, s->p[1]) > 0.0f) {
        CopySlot(s, 4, Dot3V(t, s->p[2]) > 0.0f ? 1 : 3);
    } else {
        CopySlot(s, 4, Dot3V(t, s->p[3]) > 0.0f ? 2 : 1);
    }
}

// True when the origin lies over the portal; otherwise the interior point moves onto
// the normal line through the origin.
bool RecentrePortalOrigin(S_PORTAL_STATE* s) {
    S_TRIANGLE portal{{WithW(s->p[1], 0.0f), WithW(s->p[2], 0.0f), WithW(s->p[3], 0.0f)}, {}};
    UpdateTrianglePlane(&portal);
    if (IsPointInTrianglePrism(portal, Vector4{0, 0, 0, 0})) return true;
    const float along = Dot3V(s->normal, s->p[0]);
    s->p[0] = s->normal * along;
    s->b[0] = s->a[0] + s->p[0];
    return false;
}

void ComputePortalContact(S_PORTAL_STATE* s, Vector4* outNormal) {
    const Vector4 n = s->normal;
    const float depth = Dot3V(n, s->p[4]);
    for (int i = 0; i < 4; ++i) {
        s->a[i] = s->a[i] + n * depth;
        s->p[i] = s->b[i] - s->a[i];
    }
    const Vector4* p = s->p;
    float w0 = Dot3V(Cross3V(p[1], p[2]), p[3]);
    float w1 = Dot3V(Cross3V(p[3], p[2]), p[0]);
    float w2 = Dot3V(Cross3V(p[0], p[1]), p[3]);
    float w3 = Dot3V(Cross3V(p[2], p[1]), p[0]);
    float sum = w0 + w1 + w2 + w3;
    if (!(sum > 0.0f)) {
        w0 = 0.0f;
        w1 = Dot3V(n, Cross3V(p[2], p[3]));
        w2 = Dot3V(n, Cross3V(p[3], p[1]));
        w3 = Dot3V(n, Cross3V(p[1], p[2]));
        sum = w1 + w2 + w3;
    }
    if (sum > 0.0f && std::isfinite(sum)) {
        s->pointB = (s->a[0] * w0 + s->a[1] * w1 + s->a[2] * w2 + s->a[3] * w3) * (1.0f / sum);
    } else {
        // A portal with no area weighs nothing: its corners' mean stands in.
        s->pointB = (s->a[1] + s->a[2] + s->a[3]) * (1.0f / 3.0f);
    }
    s->pointA = s->pointB - n * depth;
    if (outNormal != nullptr) *outNormal = Vector4{-n.x, -n.y, -n.z, 0.0f};
}

bool SameXyz(const Vector4& a, const Vector4& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

void InitPortalState(S_PORTAL_STATE* s, const ISupportMapping& shapeA, const ISupportMapping& shapeB) {
    s->shapeA = &shapeA;
    s->shapeB = &shapeB;
    shapeA.Center(&s->a[0]);
    shapeB.Center(&s->b[0]);
    s->p[0] = s->b[0] - s->a[0];
    for (int i = 0; i < 5; ++i) s->featureA[i] = s->featureB[i] = 0xFFFFFFFFu;
    if (StrictlyNearZero(s->p[0], kNearZero)) s->p[0] = Vector4{0.00001f, 0.0f, 0.0f, 0.0f};
}

void ClearPortalHit(S_PORTAL_STATE* s) { s->hit = 0; }

bool ConvexIntersect(S_PORTAL_STATE* s) {
    s->hit = 0;
    if (!DiscoverPortal(s)) return false;
    if (s->hit) return true;
    for (int step = 0; step < kLimit; ++step) {
        // A degenerate portal would restart discovery from the same interior point and
        // repeat this pass exactly: the answer it would end with is the answer now.
        if (!UpdatePortalNormal(s)) return s->hit != 0;
        if (s->hit) return true;
        if (ProbePortalSupport(s)) return false;
        RefinePortal(s);
    }
    return s->hit != 0;
}

bool ConvexPenetration(S_PORTAL_STATE* s, Vector4* outNormal) {
    for (int pass = 0; pass < kLimit; ++pass) {
        s->hit = 0;
        if (!DiscoverPortal(s)) return false;
        if (s->hit) {
            s->pointA = s->a[1];
            s->pointB = s->b[1];
            if (outNormal == nullptr) return true;
            const Vector4 d = s->a[1] - s->b[1];
            if (std::fabs(d.x) <= kNearZero && std::fabs(d.y) <= kNearZero && std::fabs(d.z) <= kNearZero) {
                *outNormal = Vector4{0, 1, 0, 0};
            } else {
                *outNormal = Normalised(d);
            }
            return true;
        }
        bool restart = false, degenerate = false;
        for (int step = 0; step < kLimit && !restart && !degenerate; ++step) {
            if (!UpdatePortalNormal(s)) {
                degenerate = true;  // a new pass from the same p0 would repeat this one
                break;
            }
            if (ProbePortalSupport(s)) {
                if (!s->hit) return false;
                const Vector4 before = s->p[0];
                if (RecentrePortalOrigin(s)) {
                    ComputePortalContact(s, outNormal);
                    return s->hit != 0;
                }
                if (SameXyz(before, s->p[0])) {
                    degenerate = true;
                } else {
                    restart = true;
                }
                break;
            }
            RefinePortal(s);
        }
        if (degenerate) break;
        if (!restart) {
            ComputePortalContact(s, outNormal);
            return s->hit != 0;
        }
    }
    s->normal = Normalised(s->normal);
    ComputePortalContact(s, outNormal);
    return s->hit != 0;
}

bool ConvexClosestPoints(S_PORTAL_STATE* s) {
    if (ConvexIntersect(s)) return false;
    s->shapeB->Support(&s->b[4], s->normal, &s->featureB[4]);
    s->shapeA->ClosestPoint(&s->pointA, s->b[4]);
    for (int i = 0; i < 3; ++i) {
        s->shapeB->ClosestPoint(&s->pointB, s->pointA);
        s->shapeA->ClosestPoint(&s->pointA, s->pointB);
    }
    return true;
}

}  // namespace fzgl
