/*
 * Places two feet on the ground, measuring heights in world space along the placed up direction
 * and solving in the pose's own space. FootIkSolve runs three passes: it derives a toe target and
 * a normal per leg, then fades the weights and hands each grounded leg to SolveLeg, then decides
 * which legs count as active in the next call. Smoothed heights, weights, active flags and the
 * reference height carry over between calls, so FootIkInit must come first and FootIkSetup second.
 */
#include "engine/model/ik/FootIk.h"

#include <cmath>

#include "engine/math/MathQuaternion.h"
#include "engine/math/MathVector.h"
#include "engine/model/ik/FbIkTreeInternal.h"
#include "engine/model/ik/Pose.h"
#include "engine/model/ik/RotationHelpers.h"

namespace fzgl {

namespace {

Vector4 FootTransform(const Matrix44& m, const Vector4& v) {
    Vector4 out;
    Vector4Transform(&out, &m, &v);
    return out;
}

Vector4 FootDirection(const Matrix44& m, const Vector4& v) {
    Vector4 out;
    const Vector4 in{v.x, v.y, v.z, 0.0f};
    TransformDirection(&m, &out, &in);
    out.w = 0.0f;
    return out;
}

// Rows 0-2 with w 0, the last row's w 1.
Matrix44 FootCleaned(const Matrix44& m) {
    Matrix44 out = m;
    out.m[0][3] = out.m[1][3] = out.m[2][3] = 0.0f;
    out.m[3][3] = 1.0f;
    return out;
}

// Height along n where the line through p along n meets the plane through point with normal.
bool FootPlaneHeight(const Vector4& p, const Vector4& point, const Vector4& normal, const Vector4& n, float* height) {
    // Solves dot(p + h * n - point, normal) = 0 for h. With p at the origin, n (0, 1, 0), point
    // (1, 2, 0) and normal (-0.6, 0.8, 0), h is 1.0 / 0.8 = 1.25.
    const float along = FbIkDot3(normal, n);
    // A plane that contains the up direction gives no height under the toe.
    if (std::fabs(along) < mathconst::kEpsilon) return false;
    *height = FbIkDot3(FbIkSub(point, p), normal) / along;
    return true;
}

}  // namespace

void FootIkInit(FbIkFootIk* f) {
    *f = FbIkFootIk{};
    f->smoothedHeight[0] = f->smoothedHeight[1] = kFootIkUnsetHeight;
    f->lastReferenceHeight = 0.0f;
}

// Bad axes leave the object untouched, but a leg that fails comes after the axes are stored. The
// smoothed heights are not set here; they rely on FootIkInit.
bool FootIkSetup(FbIkFootIk* f, CPose* pose, const FbIkFootIkDesc& desc) {
    const Vector4 up{desc.up.x, desc.up.y, desc.up.z, 0.0f};
    const Vector4 forward{desc.forward.x, desc.forward.y, desc.forward.z, 0.0f};
    if (!IsUnitLength(&up, mathconst::kEpsilon100) || !IsUnitLength(&forward, mathconst::kEpsilon100)) return false;
    Vector4 side = FbIkCross(forward, up);
    const float len = FbIkLength3(side);
    if (len < mathconst::kEpsilon) return false;
    f->up = up;
    f->forward = forward;
    f->side = FbIkScale(side, 1.0f / len);
    if (!LimbIkSetup(&f->legs[0], pose, desc.legs[0]) || !LimbIkSetup(&f->legs[1], pose, desc.legs[1])) return false;
    f->ikWeight[0] = f->ikWeight[1] = 1.0f;
    f->legActive[0] = f->legActive[1] = 1;
    return true;
}

void FootIkSolve(FbIkFootIk* f, const Matrix44& placement, const FbIkFootIkSettings& s, float* o0, float* o1,
                 CPose* pose) {
    const Matrix44 toWorld = FootCleaned(placement);
    Matrix44 inverse;
    AffineInverse(&inverse, &toWorld);
    const Matrix44 toModel = FootCleaned(inverse);
    const Vector4 root = pose->GetWorldTransform(0)->position;
    const Vector4 r{root.x + s.referenceOffset * f->up.x, root.y + s.referenceOffset * f->up.y,
                    root.z + s.referenceOffset * f->up.z, 1.0f};
    Vector4 n = FootDirection(toWorld, f->up);
    n = FbIkScale(n, 1.0f / FbIkLength3(n));
    const float d0 = FbIkDot3(FootTransform(toWorld, r), n);
    const Vector4 down = FootDirection(toWorld, FbIkScale(f->up, -1.0f));
    float* offsets[2] = {o0, o1};
    *o0 = *o1 = 0.0f;
    bool found[2] = {false, false};
    Vector4 targets[2], normals[2];
    float footLength = 0.0f;
    for (int i = 0; i < 2; ++i) {
        FbIkLimb& leg = f->legs[i];
        const Vector4 toe = pose->GetWorldTransform(uint32_t(leg.bones[3]))->position;
        const Vector4 ankle = pose->GetWorldTransform(uint32_t(leg.bones[2]))->position;
        Vector4 toeW = FootTransform(toWorld, Vector4{toe.x, toe.y, toe.z, 1.0f});
        Vector4 ankleW = FootTransform(toWorld, Vector4{ankle.x, ankle.y, ankle.z, 1.0f});
        toeW.w = ankleW.w = 0.0f;
        if (i == 0) footLength = FbIkLength3(FbIkSub(toeW, ankleW));
        // The toe with its height along n removed, so p + h * n is the point at height h under it:
        // toe (2, 5, 1) with n (0, 1, 0) gives (2, 0, 1).
        const Vector4 p = FbIkSub(toeW, FbIkScale(n, FbIkDot3(toeW, n)));
        float distance;
        Vector4 p1, n1, p2, n2;
        const bool h1 = s.groundQuery(s.queryContext, toeW, down, s.probeLength, &distance, &p1, &n1);
        const bool h2 = s.groundQuery(s.queryContext, ankleW, down, s.probeLength, &distance, &p2, &n2);
        float g = 0.0f, e = 0.0f;
        Vector4 ground;
        // When ankle ground lies above the toe's ground plane, the ankle's plane is extended under
        // the toe; otherwise the toe's own hit decides. With level ground at 0 under the toe and
        // 0.2 under the ankle, g is 0.2, while the reported height e is the mean, 0.1.
        if (h1 && h2) {
            e = (FbIkDot3(p1, n) + FbIkDot3(p2, n)) * 0.5f;
            if (FbIkDot3(FbIkSub(p2, p1), n1) < mathconst::kEpsilon || !FootPlaneHeight(p, p2, n2, n, &g)) {
                g = FbIkDot3(p1, n);
                ground = n1;
            } else {
                ground = n2;
            }
        } else if (h1) {
            g = e = FbIkDot3(p1, n);
            ground = n1;
        } else if (h2) {
            e = FbIkDot3(p2, n);
            if (!FootPlaneHeight(p, p2, n2, n, &g)) g = e;
            ground = n2;
        } else {
            // Forgetting the height makes the next ground found count in full instead of blending
            // from an old one. The leg is not solved in this call and keeps its weight.
            f->smoothedHeight[i] = kFootIkUnsetHeight;
            continue;
        }
        found[i] = true;
        Vector4 groundModel = FootDirection(toModel, ground);
        groundModel.w = ground.w;
        *offsets[i] = e - d0;
        const float lift = FbIkDot3(FbIkSub(ankle, r), f->up);
        float w;
        // Near 0.1 with weight 1 and far 0.3 with weight 0: a lift of 0.15 gives t = 0.75 and w =
        // 0.75.
        if (lift < s.nearHeight) {
            w = s.nearWeight;
        } else if (lift > s.farHeight) {
            w = s.farWeight;
        } else if (s.farHeight > s.nearHeight) {
            const float t = (s.farHeight - lift) / (s.farHeight - s.nearHeight);
            w = (1.0f - t) * s.farWeight + t * s.nearWeight;
        } else {
            w = s.nearWeight;  // equal heights: no band to blend across
        }
        float prev = f->smoothedHeight[i];
        // The unset marker is a huge float and must not reach the blend; starting from g makes the
        // result g whatever k is.
        if (s.reset != 0 || prev == kFootIkUnsetHeight) prev = g;
        const float k = w * (s.mode != 0 ? (d0 >= f->lastReferenceHeight ? s.smoothingRising : s.smoothingFalling)
                                         : s.smoothing);
        f->smoothedHeight[i] = (1.0f - k) * prev + k * g;
        const Vector4 onGround{p.x + f->smoothedHeight[i] * n.x, p.y + f->smoothedHeight[i] * n.y,
                               p.z + f->smoothedHeight[i] * n.z, 1.0f};
        const Vector4 model = FootTransform(toModel, onGround);
        // The toe's animated height above the reference point is added back on top of the ground,
        // so a raised foot stays raised.
        const float toeLift = FbIkDot3(FbIkSub(toe, r), f->up);
        targets[i] = Vector4{model.x + toeLift * f->up.x, model.y + toeLift * f->up.y, model.z + toeLift * f->up.z, 0.0f};
        // The normals pass through the quaternion slerp as plain four-component vectors; w is then
        // dropped and the rest brought back to unit length.
        const Quaternion from{leg.referenceUp.x, leg.referenceUp.y, leg.referenceUp.z, leg.referenceUp.w};
        const Quaternion to{groundModel.x, groundModel.y, groundModel.z, groundModel.w};
        Quaternion mixed;
        QuaternionSlerp(&mixed, &from, &to, w);
        Vector4 normal{mixed.x, mixed.y, mixed.z, 0.0f};
        const float len = FbIkLength3(normal);
        normals[i] = len > 0.0f ? FbIkScale(normal, 1.0f / len) : leg.referenceUp;
    }
    for (int i = 0; i < 2; ++i) {
        if (!found[i]) continue;
        float& weight = f->ikWeight[i];
        if (f->legActive[i] != 0) {
            // Each call covers a fixed share of the remaining gap, 0, 0.25, 0.4375 at rate 0.25,
            // so the end value needs the snap below.
            weight += (1.0f - weight) * s.weightRate;
            if (weight > mathconst::kOneMinusEpsilon) weight = 1.0f;
        } else {
            weight -= weight * s.weightRate;
            if (weight < mathconst::kEpsilon) weight = 0.0f;
        }
        SolveLeg(&f->legs[i], targets[i], normals[i], weight, pose);
    }
    for (int i = 0; i < 2; ++i) {
        if (!found[i]) continue;
        if (s.mode == 1 && d0 > f->lastReferenceHeight) {
            Vector4 v = FbIkSub(normals[i], FbIkScale(f->side, FbIkDot3(normals[i], f->side)));
            const float len = FbIkLength3(v);
            // A normal along the side axis has no slope to judge, so the flag keeps its earlier
            // value.
            if (len < mathconst::kEpsilon) continue;
            v = FbIkScale(v, 1.0f / len);
            const Vector4 ankle = pose->GetWorldTransform(uint32_t(f->legs[i].bones[2]))->position;
            const float lift = FbIkDot3(FbIkSub(ankle, r), f->up);
            // The ankle is read after the solve. With nearHeight 0.1, v at 60 degrees to up and
            // footLength 0.2, the limit is 0.2 - 0.015 = 0.185.
            f->legActive[i] = lift >= s.nearHeight / FbIkDot3(v, f->up) - 0.075f * footLength ? 1 : 0;
        } else {
            f->legActive[i] = 1;
        }
    }
    // Stored last, because the smoothing rate and the active test both compare d0 with the
    // preceding call's height.
    f->lastReferenceHeight = d0;
}

}  // namespace fzgl
