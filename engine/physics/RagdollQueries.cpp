// Mass-weighted queries over a ragdoll's parts, and its support polygon on the ground.
#include <cmath>
#include <utility>

#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/model/ik/Pose.h"
#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Ragdoll.h"

namespace fzgl {

namespace {

// Stands in for the mass of a part that forces cannot move. It is large enough to swamp ordinary
// masses yet finite, so sums and quotients still work.
constexpr float kQueryImmovableMass = 1e20f;
constexpr float kQueryTinyEdge = 1e-14f;
constexpr float kQueryTwoPi = 6.2831855f;
// Turns closer together than this count as the same direction when the hull picks its next point.
constexpr float kQueryTieTurn = 1e-6f;

Vector4 QueryCross(const Vector4& a, const Vector4& b) {
    return Vector4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// Uses the upper 3x3 with the vector as a column; the translation row plays no part.
Vector4 QueryTimes(const Matrix44& m, const Vector4& v) {
    return Vector4{m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z,
                   m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
                   m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z, 0.0f};
}

void QueryAdd(Vector4* to, const Vector4& v) {
    to->x += v.x;
    to->y += v.y;
    to->z += v.z;
}

// Direction from a to b in the XZ plane, from +Z towards +X in [0, 2pi); -1 when the
// two points coincide.
float QueryHullAngle(const Vector4& a, const Vector4& b) {
    // Only x and z matter, so points at different heights above the same spot count as coincident.
    // A point straight towards -X has a cosine of 0 and a negative dx, which gives 2pi - pi/2 =
    // 3pi/2.
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float len = std::sqrt(dx * dx + dz * dz);
    if (len < kQueryTinyEdge) return -1.0f;
    const float c = dz / len;
    // Clamped because rounding can take the cosine just outside [-1, 1], where acos returns NaN.
    const float angle = std::acos(c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c));
    return dx < 0.0f ? kQueryTwoPi - angle : angle;
}

float QueryDistanceSquared(const Vector4& a, const Vector4& b) {
    return (b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z);
}

}  // namespace

// The real mass applies only to a dynamic, non-kinematic body that has a motion. Other bodies get
// the huge one and so dominate the weighted sums: a part of mass 2 at x = 0 and an immovable one
// at x = 5 give a centre at x = 5.
float CPhysRagdoll::PartMass(const CPhysEntity* body) {
    if (body->m_kind == kPhysBodyDynamic && body->m_kinematic == 0 && body->GetMotion() != nullptr)
        return body->GetMotion()->m_mass;
    return kQueryImmovableMass;
}

void CPhysRagdoll::GetCenterOfMass(Vector4* out) const {
    // Doubles, since products with the huge mass would lose too much precision in float before the
    // division.
    double sum[3] = {0, 0, 0}, total = 0.0;
    for (int32_t i = 0; i < m_partCount; ++i) {
        const double m = PartMass(m_bodies[i]);
        const Vector4& p = m_bodies[i]->GetPosition();
        sum[0] += m * p.x;
        sum[1] += m * p.y;
        sum[2] += m * p.z;
        total += m;
    }
    // No parts: the origin rather than a division by zero.
    if (total <= 0.0) {
        *out = Vector4{0, 0, 0, 0};
        return;
    }
    *out = Vector4{float(sum[0] / total), float(sum[1] / total), float(sum[2] / total), 0.0f};
}

// The centre of mass the ragdoll would have in a given pose, with masses from the bodies and
// positions from the pose. It overwrites m_workA, so a caller that needs that work pose has to
// fill it afterwards.
void CPhysRagdoll::GetPoseCenterOfMass(const CPose* pose, const Matrix44& placement, Vector4* out) {
    *out = Vector4{0, 0, 0, 0};
    if (m_partCount == 0) return;
    m_workA->CopyFrom(*pose);
    CopyUnbodiedBones(m_workA);
    double sum[3] = {0, 0, 0}, total = 0.0;
    for (int32_t i = 0; i < m_partCount; ++i) {
        const double m = PartMass(m_bodies[i]);
        const Vector4 c = RagdollPartCentre(*m_workA->GetWorldTransform(m_boneOfPart[i]), m_offsets[i], placement);
        sum[0] += m * c.x;
        sum[1] += m * c.y;
        sum[2] += m * c.z;
        total += m;
    }
    *out = Vector4{float(sum[0] / total), float(sum[1] / total), float(sum[2] / total), 0.0f};
}

// Sums mass times velocity over the parts. An immovable part with a nonzero velocity enters with
// the huge mass and outweighs the rest.
void CPhysRagdoll::GetLinearMomentum(Vector4* out) const {
    *out = Vector4{0, 0, 0, 0};
    for (int32_t i = 0; i < m_partCount; ++i) {
        const float m = PartMass(m_bodies[i]);
        const Vector4& v = m_bodies[i]->m_linearVelocity;
        QueryAdd(out, Vector4{m * v.x, m * v.y, m * v.z, 0.0f});
    }
}

// Angular momentum about the ragdoll's own centre of mass: each part adds the moment of its linear
// momentum, and movable parts also add their spin.
void CPhysRagdoll::GetAngularMomentum(Vector4* out) const {
    *out = Vector4{0, 0, 0, 0};
    Vector4 c;
    GetCenterOfMass(&c);
    for (int32_t i = 0; i < m_partCount; ++i) {
        const CPhysEntity* body = m_bodies[i];
        const float m = PartMass(body);
        const Vector4& p = body->GetPosition();
        const Vector4& v = body->m_linearVelocity;
        // The arm runs from the common centre to the part. An arm of (1, 0, 0) with momentum (0,
        // 3, 0) gives (0, 0, 3).
        QueryAdd(out, QueryCross(Vector4{p.x - c.x, p.y - c.y, p.z - c.z, 0}, Vector4{m * v.x, m * v.y, m * v.z, 0}));
        // Immovable parts, and parts without a motion, add no spin term here.
        if (!body->IsImmovable() && body->GetMotion() != nullptr)
            QueryAdd(out, QueryTimes(body->GetWorldInertia(), body->m_angularVelocity));
    }
}

// Momentum implied by going from pose 0 to pose 1 in dt seconds, without changing the bodies. The
// angular part is taken about the centre of mass in pose 0 and can be skipped by passing null.
// Without parts, or with a dt that is not positive, the results are zero.
void CPhysRagdoll::ComputeMomentumFromPoses(const CPose* pose0, const CPose* pose1, const Matrix44& placement0,
                                            const Matrix44& placement1, float dt, Vector4* outLinear,
                                            Vector4* outAngular) {
    *outLinear = Vector4{0, 0, 0, 0};
    if (outAngular != nullptr) *outAngular = Vector4{0, 0, 0, 0};
    if (m_partCount == 0 || !(dt > 0.0f)) return;
    Vector4 c;
    // Has to come before the copies below, because it uses m_workA as its own scratch pose.
    GetPoseCenterOfMass(pose0, placement0, &c);
    m_workA->CopyFrom(*pose0);
    m_workB->CopyFrom(*pose1);
    CopyUnbodiedBones(m_workA);
    CopyUnbodiedBones(m_workB);
    const Quaternion q0 = RagdollPlacementRotation(placement0), q1 = RagdollPlacementRotation(placement1);
    for (int32_t i = 0; i < m_partCount; ++i) {
        Vector4 w, v;
        PartVelocityBetween(i, q0, q1, placement0, placement1, 1.0f / dt, &w, &v);
        const CPhysEntity* body = m_bodies[i];
        const float m = PartMass(body);
        const Vector4 mv{m * v.x, m * v.y, m * v.z, 0.0f};
        QueryAdd(outLinear, mv);
        if (outAngular == nullptr) continue;
        // The body-space inertia turned by the part's rotation in pose 0.
        const Transform& t0 = *m_workA->GetWorldTransform(m_boneOfPart[i]);
        Quaternion r0;
        QuaternionMultiply(&r0, &q0, &t0.rotation);
        const bool moves = !body->IsImmovable() && body->GetMotion() != nullptr;
        // An immovable part gets the huge value on all three axes, in line with its mass, so any
        // turn between the poses gives it a very large spin.
        const Vector4 d = moves ? body->GetMotion()->m_inertia : Vector4{kQueryImmovableMass, kQueryImmovableMass,
                                                                         kQueryImmovableMass, 0.0f};
        Matrix44 rows;
        Matrix44FromQuaternion(&rows, &r0);
        // I w = R diag(d) R^T w, with the rows of `rows` the turned axes.
        const float local[3] = {rows.m[0][0] * w.x + rows.m[0][1] * w.y + rows.m[0][2] * w.z,
                                rows.m[1][0] * w.x + rows.m[1][1] * w.y + rows.m[1][2] * w.z,
                                rows.m[2][0] * w.x + rows.m[2][1] * w.y + rows.m[2][2] * w.z};
        // The angular velocity, now measured along the part's own axes, is weighted axis by axis
        // and then turned back to world. Without rotation, inertia (2, 3, 4) and w = (0, 5, 0)
        // give (0, 15, 0).
        const float scaled[3] = {local[0] * d.x, local[1] * d.y, local[2] * d.z};
        Vector4 spin{0, 0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            spin.x += rows.m[k][0] * scaled[k];
            spin.y += rows.m[k][1] * scaled[k];
            spin.z += rows.m[k][2] * scaled[k];
        }
        QueryAdd(outAngular, spin);
        // The arm uses the part's centre in pose 0, matching the centre of mass it is measured
        // from.
        const Vector4 x = RagdollPartCentre(t0, m_offsets[i], placement0);
        QueryAdd(outAngular, QueryCross(Vector4{x.x - c.x, x.y - c.y, x.z - c.z, 0}, mv));
    }
}

// Collects the contacts between the ragdoll and the given ground body, then reduces them to their
// outline. `out` is both work buffer and result, so it needs room for maxCount points, and
// contacts found after it is full are not considered. Returns the number of corners, or 0 without
// a scene.
int32_t CPhysRagdoll::GetSupportPolygon(const CPhysEntity* ground, Vector4* out, int32_t maxCount) const {
    if (m_scene == nullptr || maxCount <= 0) return 0;
    int32_t m = 0;
    CPhysRefList& list = m_scene->GetConstraintList();
    for (PhysCell* cell = list.First(); cell != list.End() && m < maxCount; cell = cell->next) {
        const auto* c = static_cast<const CPhysConstraint*>(cell->payload);
        if (c == nullptr || c->m_kind != kPhysContact) continue;
        const Vector4* point = nullptr;
        // The ground may be on either side of the pair, and the point taken is the anchor on the
        // ragdoll's side.
        if (c->m_bodyA == ground && ContainsBody(c->m_bodyB)) point = &c->m_localAnchorB;
        if (c->m_bodyB == ground && ContainsBody(c->m_bodyA)) point = &c->m_localAnchorA;
        if (point != nullptr) out[m++] = Vector4{point->x, point->y, point->z, 0.0f};
    }
    return RagdollHullXZ(out, m);
}

// Reorders the array in place so that the hull's corners come first, and returns how many there
// are; the points behind them are leftovers. For (x, z) points (0, 0), (0, 1), (1, 1), (1, 0) and
// (0.5, 0.5) it returns the first four in that order. Points on one line give the two ends, and
// coincident points give one.
int32_t RagdollHullXZ(Vector4* out, int32_t m) {
    if (m <= 0) return 0;
    // Gift wrapping from the first point of smallest x, turning from +Z towards +X;
    // collinear candidates take the farthest point, coincident points are never taken.
    int32_t start = 0;
    for (int32_t i = 1; i < m; ++i)
        if (out[i].x < out[start].x) start = i;
    std::swap(out[0], out[start]);
    int32_t k = 0;
    // Since no point has a smaller x than the start, the first edge heads between +Z and -Z by way
    // of +X, and turning can be measured from angle 0.
    float previous = 0.0f;
    while (k + 1 < m) {
        int32_t best = -1;
        float bestTurn = 0.0f, bestAngle = 0.0f;
        // Points up to k are already on the hull. Index m stands for the start, which is a
        // candidate too, so that the walk can close.
        for (int32_t i = k + 1; i <= m; ++i) {
            const int32_t at = i == m ? 0 : i;  // the start point last
            // A copy of the start point closes the hull as the start itself would.
            if (at != 0 && QueryHullAngle(out[0], out[at]) < 0.0f) continue;
            const float angle = QueryHullAngle(out[k], out[at]);
            if (angle < 0.0f) continue;
            float turn = angle - previous;
            // The turn wraps into one revolution, but a tiny negative value is rounding on a
            // straight edge. Wrapping that would make it nearly a full turn and the point would be
            // passed over.
            if (turn < -kQueryTieTurn) turn += kQueryTwoPi;
            if (turn < 0.0f) turn = 0.0f;
            const bool tie = best >= 0 && std::fabs(turn - bestTurn) <= kQueryTieTurn;
            if (best < 0 || (turn < bestTurn && !tie) ||
                (tie && QueryDistanceSquared(out[k], out[at]) > QueryDistanceSquared(out[k], out[best]))) {
                best = at;
                bestTurn = turn;
                bestAngle = angle;
            }
        }
        if (best <= 0) break;  // back at the start, or nothing left to take
        std::swap(out[k + 1], out[best]);
        ++k;
        // The next turn is measured from the direction of the edge just added.
        previous = bestAngle;
    }
    return k + 1;
}

}  // namespace fzgl
