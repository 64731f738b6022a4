/*
 * Finds contacts between moving particles and moving shapes, and pushes particles out of shapes
 * after a restart. The work is done in each shape's own space, where a ball has radius 1, a
 * cylinder has radius 1 and caps at x = -1 and 1, and a plane is z = 0. A shape keeps its matrices
 * for two successive frames, and AdvanceCollisionShapeFrame must step them before the particles
 * are tested. In the swept pass, all shapes feed one contact record per particle, and the points
 * are rewritten only after the last shape.
 */
#include "engine/cloth/ClothCollisionShape.h"

#include "engine/cloth/ClothMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

// Inlined into each shape kind's own loop (CollideParticlesSwept), so the kind's
// switches fold away: a sheet's passes test every particle against every shape.
[[gnu::always_inline]] inline float ShapeMeasure(std::uint32_t kind, const Vector4& p) {
    // The limit is 1 for the closed shapes, as these values are squares, and 0 for the plane,
    // whose value is a signed height.
    switch (kind) {
    case kClothShapeCylinder: return std::max(p.x * p.x, p.y * p.y + p.z * p.z);
    case kClothShapePlane: return p.z;
    default: return p.x * p.x + p.y * p.y + p.z * p.z;
    }
}

// An inner sphere is solid outside the ball, so a larger measure lies deeper there.
[[gnu::always_inline]] inline bool ShapeDeeper(std::uint32_t kind, float candidate, float current) {
    return kind == kClothShapeInnerSphere ? candidate > current : candidate < current;
}

[[gnu::always_inline]] inline bool ShapeMisses(std::uint32_t kind, float m) {
    switch (kind) {
    case kClothShapeSphere: return m > 1.0f;
    case kClothShapeCylinder: return m >= 1.0f;
    case kClothShapePlane: return m >= 0.0f;
    default: return m < 1.0f;
    }
}

// xyz scaled to unit length, w of the point kept.
Vector4 ShapeUnitPoint(const Vector4& p) {
    const float r = 1.0f / std::sqrt(ClothLengthSq3(p));
    return {p.x * r, p.y * r, p.z * r, p.w};
}

// Chooses the side or a cap by whichever of the radial and axial distances is larger. The point
// (0.5, 0.8, 0) goes to the side at (0.5, 1, 0), while (0.9, 0.3, 0) goes to the cap at (1, 0.3,
// 0). In the side branch r2 exceeds a square, so the division is not by zero.
void CylinderRadial(const Vector4& p, Vector4* k, Vector4* n) {
    const float r2 = p.y * p.y + p.z * p.z;
    if (r2 > p.x * p.x) {
        const float r = 1.0f / std::sqrt(r2);
        *k = {p.x, p.y * r, p.z * r, p.w};
        *n = {0.0f, p.y * r, p.z * r, 0.0f};
    } else {
        const float s = p.x < 0.0f ? -1.0f : 1.0f;
        *k = {s, p.y, p.z, p.w};
        *n = {s, 0.0f, 0.0f, 0.0f};
    }
}

// Picks the local contact point, normal and parameter; false when the entry comes
// after t_max or (plane) never.
[[gnu::always_inline]] inline bool ShapeContactPoint(std::uint32_t kind, const Vector4& L0, const Vector4& L1,
                                                    float tMax, Vector4* K, Vector4* N, float* t) {
    const float m0 = ShapeMeasure(kind, L0), m1 = ShapeMeasure(kind, L1);
    const Vector4 d = ClothSub(L1, L0);
    // The particle is on its way out while an earlier contact already limits the time. The end of
    // the path is then used with t = 1, which leaves no remaining slide in SweptContact.
    const bool caseA = (kind == kClothShapeInnerSphere ? m1 < m0 : m1 > m0) && tMax < 1.0f;
    switch (kind) {
    case kClothShapeSphere: {
        if (caseA) {
            *K = ShapeUnitPoint(L1), *N = *K, *t = 1.0f;
            return true;
        }
        const float dd = ClothLengthSq3(d), b = ClothDot3(d, L0);
        // A quarter of the discriminant of |L0 + t d| = 1. From (2, 0, 0) to the centre, dd = 4, b
        // = -4 and q = 4, so t = (4 - 2) / 4 = 0.5 and the contact is (1, 0, 0).
        const float q = (1.0f - ClothLengthSq3(L0)) * dd + b * b;
        // A start already inside, a motion too short to divide by, or a line without a crossing
        // all fall back to the start point, projected onto the surface at time 0.
        if (m0 <= 1.0f || dd < 1e-6f || q < 0.0f) {
            *K = ShapeUnitPoint(L0), *N = *K, *t = 0.0f;
            return true;
        }
        *t = (-b - std::sqrt(q)) / dd;
        if (*t > tMax) return false;
        *K = ShapeUnitPoint(ClothAdd(L0, ClothScale(d, *t)));
        *N = *K;
        return true;
    }
    case kClothShapeCylinder: {
        if (caseA) {
            CylinderRadial(L1, K, N);
            *t = 1.0f;
            return true;
        }
        // Only y and z enter the quadratic, which treats the cylinder as endless; the caps are
        // handled afterwards. A path along the axis has B near 0 and takes the fallback below.
        const float B = d.y * d.y + d.z * d.z, b = d.y * L0.y + d.z * L0.z;
        const float q = (1.0f - (L0.y * L0.y + L0.z * L0.z)) * B + b * b;
        if (m0 <= 1.0f || B < 1e-6f || q < 0.0f) {
            CylinderRadial(L0, K, N);
            *t = 0.0f;
            return true;
        }
        *t = (-b - std::sqrt(q)) / B;
        *K = ClothAdd(L0, ClothScale(d, *t));
        *N = {0.0f, K->y, K->z, 0.0f};
        // Side entry beyond a cap: the path meets the cap plane instead.
        if (std::fabs(d.x) > 1e-6f && std::fabs(K->x) > 1.0f) {
            // From (2, 0.5, 0) to the centre the side root is t = -1 at x = 4, beyond the cap. The
            // cap plane x = 1 gives t = (1 - 2) / -2 = 0.5 and the contact (1, 0.25, 0).
            const float s = K->x < 0.0f ? -1.0f : 1.0f;
            *t = (s - L0.x) / d.x;
            *K = ClothAdd(L0, ClothScale(d, *t));
            // Set exactly, so rounding in the interpolation cannot leave the point off the cap.
            K->x = s;
            *N = {s, 0.0f, 0.0f, 0.0f};
        }
        *t = std::clamp(*t, 0.0f, 1.0f);
        return *t <= tMax;
    }
    case kClothShapePlane: {
        *N = {0.0f, 0.0f, 1.0f, 0.0f};
        if (caseA) {
            *K = L1, *t = 1.0f;
        } else if (m0 <= 0.0f || L1.z - L0.z > -1e-6f) {
            *K = L0, *t = 0.0f;
        } else {
            *t = -L0.z / (L1.z - L0.z);
            if (*t > tMax) return false;
            *K = ClothAdd(L0, ClothScale(d, *t));
        }
        // The end and start points chosen above may lie off the plane; dropping z projects them
        // onto it. For a crossing, z from 3 to -1 gives t = 0.75 and z is already about 0.
        K->z = 0.0f;
        return true;
    }
    default: {
        if (caseA) {
            *K = ShapeUnitPoint(L1), *N = *K, *t = 1.0f;
            return true;
        }
        // Leaving the ball from inside: the far root of |L0 + t d| = 1.
        const float dd = ClothLengthSq3(d), b = ClothDot3(d, L0), c = ClothLengthSq3(L0) - 1.0f;
        // The start is inside, so the near root is negative and the far one is the exit: from the
        // centre to (2, 0, 0), dd = 4 and disc = 4 give t = 0.5.
        const float disc = b * b - dd * c;
        if (m0 >= 1.0f || dd < 1e-6f || disc < 0.0f) {
            *K = ShapeUnitPoint(L0), *N = *K, *t = 0.0f;
            return true;
        }
        *t = std::clamp((-b + std::sqrt(disc)) / dd, 0.0f, 1.0f);
        if (*t > tMax) return false;
        *K = ShapeUnitPoint(ClothAdd(L0, ClothScale(d, *t)));
        *N = *K;
        return true;
    }
    }
}

// Merges one shape into the particle's contact record and returns whether it changed. A nonzero
// position.w marks a contact left by an earlier shape, and normal.w holds that contact's time. The
// frame must already have been advanced, since both of the shape's matrix slots are read.
[[gnu::always_inline]] inline bool SweptContact(std::uint32_t kind, S_CLOTH_CONTACT* contact, const Vector4& previous,
                                               const Vector4& current, float friction,
                                               const S_CLOTH_COLLISION_SHAPE& shape) {
    const int cur = shape.currentFrame, prev = cur ^ 1;
    Vector4 L1 = ClothTransform4(current, shape.inverse[cur]);
    const bool earlier = contact->position.w != 0.0f;
    float tMax = 1.0f;
    if (earlier) {
        const Vector4 LC = ClothTransform4(contact->position, shape.inverse[cur]);
        // If the earlier contact point lies deeper in this shape than the particle's own end
        // point, it becomes the end of the path. Otherwise this shape counts only if it is met no
        // later than the earlier one.
        if (ShapeDeeper(kind, ShapeMeasure(kind, LC), ShapeMeasure(kind, L1))) {
            L1 = LC;
        } else {
            tMax = contact->normal.w;
        }
    }
    if (ShapeMisses(kind, ShapeMeasure(kind, L1))) return false;
    // The start goes through the previous frame's inverse and the end through the current one, so
    // in local space the shape stands still and its motion becomes part of the path. A resting
    // particle struck by a moving shape is found this way.
    const Vector4 L0 = ClothTransform4(previous, shape.inverse[prev]);
    Vector4 K, N;
    float t = 0.0f;
    if (!ShapeContactPoint(kind, L0, L1, tMax, &K, &N, &t)) return false;
    const Vector4 Kp = ClothTransform4(K, shape.world[prev]);
    const Vector4 Kc = ClothTransform4(K, shape.world[cur]);
    // The same local point seen through both frames gives the motion of the surface itself during
    // the sub-step.
    const Vector4 S = ClothSub(Kc, Kp);
    // The inverse transpose keeps a normal perpendicular to the surface under uneven scaling; a
    // plane can take its world z row directly.
    Vector4 n = kind == kClothShapePlane ? ClothRow(shape.world[cur], 2) : ClothRotate3(N, shape.normalMatrix);
    n.w = 0.0f;
    const float nl2 = ClothLengthSq3(n);
    n = nl2 > 0.0f ? ClothScale(n, 1.0f / std::sqrt(nl2)) : Vector4{0, 0, 0, 0};
    const Vector4 R = ClothSub(ClothSub(current, previous), S);
    const float a = -ClothDot3(n, R);
    float f = friction;
    if (a > 0.001f) {
        // The ratio is the cosine between the relative motion and the normal, so the factor is the
        // squared sine: an approach at 45 degrees halves the kept slide and a head-on one removes
        // it.
        const float ratio = a / std::sqrt(ClothLengthSq3(R));
        f *= std::max(0.0f, 1.0f - ratio * ratio);
    }
    // Adding n times a removes the motion into the surface. The friction value is the share of the
    // tangential slide that is kept: 1 slides freely and 0 sticks to the moving surface.
    const Vector4 D = ClothAdd(ClothScale(ClothAdd(R, ClothScale(n, a)), f), S);
    float s = 1.0f - t;
    if (earlier) {
        // Keeps the slide from running through the earlier surface. With c = 0.4 into it, s = 1
        // and a clearance e = 0.1, s drops to 0.25; a point already behind that surface gets no
        // slide.
        const float c = -ClothDot3(contact->normal, D);
        if (c > 1e-6f) {
            const float e = ClothDot3(contact->normal, ClothSub(Kc, contact->position));
            if (c * s > e) s = std::max(e, 0.0f) / c;
        }
    }
    // Kc already moved with the surface: the rest of the sub-step adds only the kept
    // slide. Adding the surface's motion S again put points behind a surface that
    // turned away (a plane on a turning body) by up to its whole sub-step motion.
    contact->position = ClothAdd(Kc, ClothScale(ClothSub(D, S), s));
    // The time travels in w, where the next shape reads it as its limit.
    contact->normal = {n.x, n.y, n.z, t};
    contact->displacement = D;
    return true;
}

// One shape against the particles [first, end), its kind fixed at compile time.
template <std::uint32_t Kind>
void SweptContactsOf(const S_CLOTH_COLLISION_SHAPE& shape, std::uint32_t first, std::uint32_t end,
                     const Vector4* previous, const Vector4* current, float friction, S_CLOTH_CONTACT* contacts) {
    // The result can be dropped because the outcome is in the contact record.
    for (std::uint32_t i = first; i < end; ++i)
        (void)SweptContact(Kind, &contacts[i], previous[i], current[i], friction, shape);
}

// Normals go through the current inverse's transpose.
void SetShapeNormalMatrix(S_CLOTH_COLLISION_SHAPE* shape) {
    // Reads the current slot, so the frame switch and the new inverse must both come first.
    const Matrix44& inv = shape->inverse[shape->currentFrame];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) shape->normalMatrix.m[r][c] = inv.m[c][r];
    for (int r = 0; r < 3; ++r) shape->normalMatrix.m[r][3] = 0.0f;
    ClothSetRow(&shape->normalMatrix, 3, Vector4{0, 0, 0, 1});
}

struct SLocalDirection {
    Vector4 point;
    float dx, dy, dz, dw;
};

// The direction goes through the linear part only and is not normalised, so a parameter t found in
// local space means the same step along the world direction.
SLocalDirection ShapeLocal(const Vector4& point, const Vector4& direction, const S_CLOTH_COLLISION_SHAPE& shape) {
    const Matrix44& inv = shape.inverse[shape.currentFrame];
    const Vector4 d = ClothRotate3(direction, inv);
    return {ClothTransform4(point, inv), d.x, d.y, d.z, direction.w};
}

void ShapeMoveLocal(SLocalDirection* l, float t) {
    l->point.x += t * l->dx;
    l->point.y += t * l->dy;
    l->point.z += t * l->dz;
    l->point.w += t * l->dw;
}

void ShapeStoreWorld(Vector4* point, const SLocalDirection& l, const S_CLOTH_COLLISION_SHAPE& shape) {
    *point = ClothTransform4(l.point, shape.world[shape.currentFrame]);
}

} // namespace

// Moves the shape on by one sub-step, writing into the older slot so that the former current frame
// becomes the previous one. With remainingSubsteps at 3, two calls apply the incremental motion
// and the third takes the target itself, which drops accumulated rounding.
void AdvanceCollisionShapeFrame(S_CLOTH_COLLISION_SHAPE* shape) {
    // A shape already standing on its target repeats it: the later passes of a step take
    // the same matrix and its inverse again (the same bits the inversion would give)
    // rather than invert it once more each pass.
    if (shape->remainingSubsteps <= 0 &&
        std::memcmp(&shape->world[shape->currentFrame], &shape->target, sizeof(Matrix44)) == 0) {
        const int from = shape->currentFrame;
        shape->currentFrame ^= 1;
        shape->world[shape->currentFrame] = shape->target;
        // The two world matrices are equal bit for bit, so the inverse carries over, and the
        // surface shows no motion between the slots.
        shape->inverse[shape->currentFrame] = shape->inverse[from];
        SetShapeNormalMatrix(shape);
        return;
    }
    const Matrix44 W = shape->world[shape->currentFrame];
    shape->currentFrame ^= 1;
    Matrix44 M;
    for (int r = 0; r < 3; ++r) {
        Vector4 row = ClothRotate3(ClothRow(W, r), shape->substepRotation);
        row.w = W.m[r][3];
        ClothSetRow(&M, r, row);
    }
    // The origin is turned as well before the translation is added, so the rotation acts about the
    // origin of the surrounding space and not about the shape's centre.
    Vector4 t = ClothRotate3(ClothRow(W, 3), shape->substepRotation);
    t.w = W.m[3][3];
    ClothSetRow(&M, 3, ClothAdd(t, shape->substepTranslation));
    // Once at its target a shape stays there: further advances repeat the target.
    if (--shape->remainingSubsteps <= 0) {
        shape->remainingSubsteps = 0;
        M = shape->target;
    }
    const int cur = shape->currentFrame;
    shape->world[cur] = M;
    shape->inverse[cur] = ClothGeneralInverse(M);
    SetShapeNormalMatrix(shape);
}

// This and the next three give ClothSweptContactOf an ordinary function address for each kind.
bool SweptContactSphere(S_CLOTH_CONTACT* contact, const Vector4& previous, const Vector4& current, float friction,
                        const S_CLOTH_COLLISION_SHAPE& shape) {
    return SweptContact(kClothShapeSphere, contact, previous, current, friction, shape);
}
bool SweptContactCylinder(S_CLOTH_CONTACT* contact, const Vector4& previous, const Vector4& current, float friction,
                          const S_CLOTH_COLLISION_SHAPE& shape) {
    return SweptContact(kClothShapeCylinder, contact, previous, current, friction, shape);
}
bool SweptContactPlane(S_CLOTH_CONTACT* contact, const Vector4& previous, const Vector4& current, float friction,
                       const S_CLOTH_COLLISION_SHAPE& shape) {
    return SweptContact(kClothShapePlane, contact, previous, current, friction, shape);
}
bool SweptContactInnerSphere(S_CLOTH_CONTACT* contact, const Vector4& previous, const Vector4& current,
                             float friction, const S_CLOTH_COLLISION_SHAPE& shape) {
    return SweptContact(kClothShapeInnerSphere, contact, previous, current, friction, shape);
}

void PushOutSphere(Vector4* point, const Vector4& direction, const S_CLOTH_COLLISION_SHAPE& shape) {
    SLocalDirection l = ShapeLocal(*point, direction, shape);
    const float l2 = ClothLengthSq3(l.point);
    const float u = l.dx * l.dx + l.dy * l.dy + l.dz * l.dz;
    if (l2 >= 1.0f || u <= 1e-6f) return;
    const float v = l.point.x * l.dx + l.point.y * l.dy + l.point.z * l.dz;
    // The positive root, which exists for any point inside: from (0.5, 0, 0) along (1, 0, 0) t is
    // 0.5, and along (-1, 0, 0) it is 1.5, through to the far side.
    const float t = (std::sqrt((1.0f - l2) * u + v * v) - v) / u;
    if (t <= 0.0f) return;
    ShapeMoveLocal(&l, t);
    ShapeStoreWorld(point, l, shape);
}

void PushOutCylinder(Vector4* point, const Vector4& direction, const S_CLOTH_COLLISION_SHAPE& shape) {
    SLocalDirection l = ShapeLocal(*point, direction, shape);
    const float x = l.point.x, y = l.point.y, z = l.point.z;
    if (!(x > -1.0f && x < 1.0f)) return;
    const float o = l.dy * l.dy + l.dz * l.dz;
    if (o <= 1e-6f) return;
    const float u = y * y + z * z, v = y * l.dy + z * l.dz;
    const float q = (1.0f - u) * o + v * v;
    // A point outside the radius still passes when its line runs within about 0.87 of the axis.
    // From y = 1.5 along -y, t is 2.5 and the point lands on the far side at y = -1; pointing
    // outward, t is negative and it stays.
    if (!(q > 0.25f * o || u < 1.0f)) return;
    float t = (std::sqrt(std::max(q, 0.0f)) - v) / o;
    if (t <= 0.0f) return;
    const float qx = x + t * l.dx;
    // If the path leaves through a cap first, it stops there: x = 0.5 with dx = 1 and t = 2 is cut
    // to t = 0.5. Here dx cannot be 0, because x itself lies between the caps.
    if (qx < -1.0f) t = (-1.0f - x) / l.dx;
    if (qx > 1.0f) t = (1.0f - x) / l.dx;
    ShapeMoveLocal(&l, t);
    ShapeStoreWorld(point, l, shape);
}

void PushOutPlane(Vector4* point, const Vector4& direction, const S_CLOTH_COLLISION_SHAPE& shape) {
    SLocalDirection l = ShapeLocal(*point, direction, shape);
    if (l.point.z >= 0.0f || l.dx * l.dx + l.dy * l.dy + l.dz * l.dz <= 1e-6f) return;
    const float xy = l.dx * l.dx + l.dy * l.dy;
    // For a unit direction, 0.7071 is about 45 degrees. A steeply downward direction is reversed,
    // and a shallow one is tilted up to that angle so the point does not travel far along the
    // plane.
    if (l.dz < -0.7071f) {
        l.dx = -l.dx, l.dy = -l.dy, l.dz = -l.dz;
    } else if (l.dz < 0.7071f && xy > 0.0f) {
        const float k = 1.0f / xy;
        // Must run before the direction is overwritten, as it follows the old one. At z = -1 along
        // (0.8, 0, -0.6) the step is 0.9375, to z = -1.5625.
        if (l.dz < 0.0f) ShapeMoveLocal(&l, l.dz * k * l.point.z);
        const float s = std::sqrt(0.50000966f * k);
        l.dx *= s, l.dy *= s;
        l.dz = 0.7071f;
    } else if (l.dz < 0.0f) {
        l.dz = -l.dz;
    }
    // The branches above leave dz positive, and z is negative, so t is negative and moving by -t
    // goes forward up to z = 0.
    const float t = l.point.z / l.dz;
    ShapeMoveLocal(&l, -t);
    ShapeStoreWorld(point, l, shape);
}

void PushOutInnerSphere(Vector4* point, const Vector4& direction, const S_CLOTH_COLLISION_SHAPE& shape) {
    SLocalDirection l = ShapeLocal(*point, direction, shape);
    const float l2 = ClothLengthSq3(l.point);
    const float u = l.dx * l.dx + l.dy * l.dy + l.dz * l.dz;
    // Points within the ball are where they belong. One outside moves only if its line meets the
    // ball ahead: from (2, 0, 0) along (-1, 0, 0), disc = 1 and t = 1.
    if (l2 <= 1.0f || u <= 1e-6f) return;
    // The nearer positive crossing of the line with the sphere.
    const float v = l.point.x * l.dx + l.point.y * l.dy + l.point.z * l.dz;
    const float disc = v * v - u * (l2 - 1.0f);
    if (disc < 0.0f) return;
    const float root = std::sqrt(disc);
    float t = (-v - root) / u;
    if (t <= 0.0f) t = (-v + root) / u;
    if (t <= 0.0f) return;
    ShapeMoveLocal(&l, t);
    ShapeStoreWorld(point, l, shape);
}

// One call is one sub-step, because each enabled shape's frame advances once here. Each shape sees
// the same unmoved points, and the contact record alone carries results from shape to shape, so
// their order can affect the outcome.
void CollideParticlesSwept(std::uint32_t first, std::uint32_t end, Vector4* previous, Vector4* current,
                           std::uint32_t shapeCount, S_CLOTH_COLLISION_SHAPE* shapes, float friction,
                           S_CLOTH_CONTACT* contacts) {
    for (std::uint32_t i = first; i < end; ++i) contacts[i].position = Vector4{0, 0, 0, 0};
    for (std::uint32_t s = 0; s < shapeCount; ++s) {
        S_CLOTH_COLLISION_SHAPE& shape = shapes[s];
        // Written as a negation so that NaN is skipped along with negative values. A skipped shape
        // does not advance its frame either.
        if (!(shape.enable >= 0.0f)) continue;
        AdvanceCollisionShapeFrame(&shape);
        switch (shape.kind) {
        case kClothShapeSphere:
            SweptContactsOf<kClothShapeSphere>(shape, first, end, previous, current, friction, contacts);
            break;
        case kClothShapeCylinder:
            SweptContactsOf<kClothShapeCylinder>(shape, first, end, previous, current, friction, contacts);
            break;
        case kClothShapePlane:
            SweptContactsOf<kClothShapePlane>(shape, first, end, previous, current, friction, contacts);
            break;
        case kClothShapeInnerSphere:
            SweptContactsOf<kClothShapeInnerSphere>(shape, first, end, previous, current, friction, contacts);
            break;
        default: break;
        }
    }
    for (std::uint32_t i = first; i < end; ++i) {
        const S_CLOTH_CONTACT& c = contacts[i];
        if (c.position.w == 0.0f) continue;
        // Moves the start as well, so that current minus previous equals the contact's
        // displacement, with friction and surface motion included.
        previous[i] = ClothSub(c.position, c.displacement);
        current[i] = c.position;
        current[i].w = 1.0f;
    }
}

// Unlike the swept pass, this changes the points in place, so each shape tests them where the
// shapes before it left them. There is one pass over the shapes, with no return to earlier ones.
void PushParticlesOut(std::uint32_t first, std::uint32_t end, Vector4* points, const Vector4* directions,
                      std::uint32_t shapeCount, S_CLOTH_COLLISION_SHAPE* shapes) {
    for (std::uint32_t s = 0; s < shapeCount; ++s) {
        S_CLOTH_COLLISION_SHAPE& shape = shapes[s];
        if (!(shape.enable >= 0.0f)) continue;
        AdvanceCollisionShapeFrame(&shape);
        const ClothPushOut push = ClothPushOutOf(shape.kind);
        if (push == nullptr) continue;
        for (std::uint32_t i = first; i < end; ++i) push(&points[i], directions[i], shape);
    }
}

ClothSweptContact ClothSweptContactOf(std::uint32_t kind) {
    switch (kind) {
    case kClothShapeSphere: return &SweptContactSphere;
    case kClothShapeCylinder: return &SweptContactCylinder;
    case kClothShapePlane: return &SweptContactPlane;
    case kClothShapeInnerSphere: return &SweptContactInnerSphere;
    default: return nullptr;
    }
}

// An unknown kind gives null, which PushParticlesOut checks before calling.
ClothPushOut ClothPushOutOf(std::uint32_t kind) {
    switch (kind) {
    case kClothShapeSphere: return &PushOutSphere;
    case kClothShapeCylinder: return &PushOutCylinder;
    case kClothShapePlane: return &PushOutPlane;
    case kClothShapeInnerSphere: return &PushOutInnerSphere;
    default: return nullptr;
    }
}

} // namespace fzgl
