/*
 * Builds the solver rows of a contact, one along the normal and two for friction, and provides the
 * steps used to fill rows. The order matters: BuildPointRows writes Jacobians and relative
 * velocities, InitRows sets body indices, mass scales and default bounds, the caller then adjusts
 * bounds and right-hand sides, and FinishRows scales the result. Each step addresses rows from the
 * solver's m_rowBase, which must already point at the constraint's first row. SetImpulses later
 * passes the contact's impulse on to the impact totals of its bodies.
 */
#include "engine/physics/SolverRows.h"

#include <cmath>
#include <initializer_list>

#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/Solver.h"

namespace fzgl {

namespace {

// Used as an absolute limit in RowsPerpendicular but as a fraction of the speed when the contact
// picks its tangent.
constexpr float kRowsEpsilon = 1.1920929e-5f;
constexpr float kRowsImpactFloor = 0.0011920929f;
constexpr float kRowsMassRatio = 10.0f;
// A resting contact approaches at one step of gravity plus what the sweeps left over,
// so a threshold of exactly one step makes stacked bodies bounce on every step and
// rock apart; only an approach of two steps' gravity counts as an impact.
constexpr float kRowsBounceHeadroom = 2.0f;

Vector4 RowsCross(const Vector4& a, const Vector4& b) {
    return Vector4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

float RowsDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void RowsStore(float* out, const Vector4& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

float RowsDotArray(const float* a, const Vector4& b) { return a[0] * b.x + a[1] * b.y + a[2] * b.z; }

bool RowsSimulated(const CPhysEntity* body) { return body->m_kind == kPhysBodyDynamic && body->m_kinematic == 0; }

// The centre the solver turns the body about.
Vector4 RowsCentre(const CPhysEntity* body) {
    // Must match the point the body's angular velocity turns about, or the lever arms in the rows
    // would be wrong. Bodies without motion data use their position.
    if (body->m_kind == kPhysBodyDynamic && body->GetMotion() != nullptr) return body->GetMotion()->m_centreOfMass;
    return body->GetPosition();
}

Vector4 RowsPointVelocity(const CPhysEntity* body, const Vector4& offset) {
    // Adds the spin's share, w x r: turning at 2 about z, a point at (1, 0, 0) gains (0, 2, 0).
    const Vector4 spin = RowsCross(body->m_angularVelocity, offset);
    const Vector4& v = body->m_linearVelocity;
    return Vector4{v.x + spin.x, v.y + spin.y, v.z + spin.z, 0.0f};
}

Vector4 RowsPerpendicular(const Vector4& n) {
    // A normal along z has no x or y part to build from and would divide by a length near zero, so
    // the x axis is used. Otherwise (y, -x, 0) is at right angles to n; for n = (0, 1, 0) it gives
    // (1, 0, 0).
    if (std::fabs(n.x) <= kRowsEpsilon && std::fabs(n.y) <= kRowsEpsilon) return Vector4{1, 0, 0, 0};
    const float len = std::sqrt(n.x * n.x + n.y * n.y);
    return Vector4{n.y / len, -n.x / len, 0.0f, 0.0f};
}

float RowsLevelScale(uint16_t own, uint16_t other, bool on) {
    if (!on || own == other) return 1.0f;
    // Levels are compared as signed values, so a stored 65535 counts as -1 and lies below level 0.
    // The lower body's inverse mass shrinks to about 0.714 of its value, as if it were 1.4 times
    // heavier.
    return int16_t(own) < int16_t(other) ? kPhysLowerLevelScale : 1.0f;
}

void RowsMulInertia(float* out, const float* inertia, const float* j, float scale) {
    for (int r = 0; r < 3; ++r)
        out[r] = (inertia[3 * r] * j[0] + inertia[3 * r + 1] * j[1] + inertia[3 * r + 2] * j[2]) * scale;
}

float RowsDot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

void InitRows(const CPhysConstraint* constraint, CPhysLcp* solver, int32_t count, float divisorA, float divisorB) {
    const uint16_t la = constraint->m_bodyA->m_stackLevel;
    const uint16_t lb = constraint->m_bodyB->m_stackLevel;
    // The weighting breaks action and reaction (the lower body takes less of the impulse
    // than the upper gives). Something the lower body rests on by contact absorbs the
    // difference; a joint whose lower body touches nothing instead feeds it back every
    // step, and a hanging chain swings itself apart. Such joints are not weighted.
    bool levels = solver->m_levelScaling != 0;
    if (levels && constraint->GetKind() != kPhysContact) {
        // On equal levels this picks body B, which does no harm because RowsLevelScale then
        // returns 1 for both ends anyway.
        const CPhysEntity* lower = int16_t(la) < int16_t(lb) ? constraint->m_bodyA : constraint->m_bodyB;
        levels = lower->m_contactCount > 0;
    }
    const float scaleA = RowsLevelScale(la, lb, levels);
    const float scaleB = RowsLevelScale(lb, la, levels);
    for (int32_t i = 0; i < count; ++i) {
        S_PHYS_LCP_ROW* row = solver->Row(solver->m_rowBase + i);
        row->bodyA = constraint->m_bodyIndexA;
        row->bodyB = constraint->m_bodyIndexB;
        // A divisor below 1 raises the inverse mass, making the body lighter to the solver.
        row->massScaleA = scaleA / divisorA;
        row->massScaleB = scaleB / divisorB;
        row->lo = -kPhysUnbounded;
        row->hi = kPhysUnbounded;
        row->frictionRow = -1;
        row->friction = 0.0f;
        row->cfm = 0.0f;
    }
}

void BuildPointRows(CPhysLcp* solver, const Vector4 axes[3], const Vector4& offsetA, const Vector4& offsetB,
                    int32_t count, float jv[3], const CPhysEntity* bodyA, const CPhysEntity* bodyB) {
    for (int32_t k = 0; k < 3; ++k) {
        S_PHYS_LCP_ROW* row = solver->Row(solver->m_rowBase + k);
        const Vector4& u = axes[k];
        const Vector4 minus{-u.x, -u.y, -u.z, 0.0f};
        RowsStore(row->jLinA, minus);
        RowsStore(row->jAngA, RowsCross(offsetA, minus));
        RowsStore(row->jLinB, u);
        RowsStore(row->jAngB, RowsCross(offsetB, u));
        // This is the speed of B's point relative to A's along u, since w . (r x u) equals u . (w
        // x r). With A moving at 3 and B at 1 along u it is -2: the points are closing.
        jv[k] = RowsDotArray(row->jLinA, bodyA->m_linearVelocity) + RowsDotArray(row->jAngA, bodyA->m_angularVelocity) +
                RowsDotArray(row->jLinB, bodyB->m_linearVelocity) + RowsDotArray(row->jAngB, bodyB->m_angularVelocity);
        row->rhsVel = jv[k];
    }
    // Further rows have no linear part. Their angular parts and right-hand sides are not written
    // here, so the caller has to fill them before FinishRows.
    for (int32_t k = 3; k < count; ++k) {
        S_PHYS_LCP_ROW* row = solver->Row(solver->m_rowBase + k);
        for (int c = 0; c < 3; ++c) row->jLinA[c] = row->jLinB[c] = 0.0f;
    }
}

void FinishRows(CPhysLcp* solver, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        S_PHYS_LCP_ROW& row = *solver->Row(solver->m_rowBase + i);
        // Uses the body indices and mass scales from InitRows, which must therefore have run on
        // these rows.
        const float ma = solver->InverseMass(row.bodyA) * row.massScaleA;
        const float mb = solver->InverseMass(row.bodyB) * row.massScaleB;
        for (int c = 0; c < 3; ++c) {
            row.minvJLinA[c] = row.jLinA[c] * ma;
            row.minvJLinB[c] = row.jLinB[c] * mb;
        }
        RowsMulInertia(row.minvJAngA, solver->InverseInertia(row.bodyA), row.jAngA, row.massScaleA);
        RowsMulInertia(row.minvJAngB, solver->InverseInertia(row.bodyB), row.jAngB, row.massScaleB);
        // The row's effective inverse mass, J x inverse M x transpose(J), which needs the unscaled
        // Jacobian. With inverse masses 1 and 0.5, a unit axis and no lever arms it is 1.5; a cfm
        // of 0.5 makes the total 2, invDiag 0.5 and diagRatio 0.75.
        row.diag = RowsDot(row.jLinA, row.minvJLinA) + RowsDot(row.jAngA, row.minvJAngA) +
                   RowsDot(row.jLinB, row.minvJLinB) + RowsDot(row.jAngB, row.minvJAngB);
        const float total = row.diag + row.cfm;
        // A row that moves no mass would divide by zero and spread NaN over the island.
        row.invDiag = total > 0.0f && std::isfinite(total) ? 1.0f / total : 0.0f;
        row.diagRatio = row.diag * row.invDiag;
        // Only the Jacobian and the right-hand sides are scaled; minvJ keeps its true size because
        // it turns an impulse into a velocity change. With invDiag 0 all of them become zero, so
        // the row asks for nothing.
        for (float* part : {row.jLinA, row.jAngA, row.jLinB, row.jAngB})
            for (int c = 0; c < 3; ++c) part[c] *= row.invDiag;
        row.rhsVel *= row.invDiag;
        row.rhsPos *= row.invDiag;
    }
}

int32_t CPhysContactConstraint::BuildRows(CPhysLcp* solver) {
    const CPhysEntity* a = m_bodyA;
    const CPhysEntity* b = m_bodyB;
    const Vector4& n = m_normal;
    // A cached frame keeps its offsets, tangents, separation and normal velocity. The relative
    // velocities in jv are computed afresh either way.
    if (!(m_frameCacheable && m_frameValid && solver->m_rowFlagA)) {
        const Vector4 ca = RowsCentre(a);
        const Vector4 cb = RowsCentre(b);
        // The centre is subtracted with no rotation, so the anchors must be in the same space as
        // the centres.
        m_offsetA = Vector4{m_localAnchorA.x - ca.x, m_localAnchorA.y - ca.y, m_localAnchorA.z - ca.z, 0.0f};
        m_offsetB = Vector4{m_localAnchorB.x - cb.x, m_localAnchorB.y - cb.y, m_localAnchorB.z - cb.z, 0.0f};
        const Vector4 va = RowsPointVelocity(a, m_offsetA);
        const Vector4 vb = RowsPointVelocity(b, m_offsetB);
        // The sum of the two point velocities, as the friction frame has always used.
        const Vector4 u{va.x + vb.x, va.y + vb.y, va.z + vb.z, 0.0f};
        const float along = RowsDot3(n, u);
        const Vector4 ut{u.x - n.x * along, u.y - n.y * along, u.z - n.z * along, 0.0f};
        const float lt = std::sqrt(RowsDot3(ut, ut));
        const float lu = std::sqrt(RowsDot3(u, u));
        // The first tangent follows the sliding part of u. When that part is negligible beside u
        // its direction would be noise, so a fixed perpendicular replaces it. The second tangent
        // has unit length only if the normal does.
        m_tangent1 = lt > lu * kRowsEpsilon && lt > 0.0f ? Vector4{ut.x / lt, ut.y / lt, ut.z / lt, 0.0f}
                                                         : RowsPerpendicular(n);
        m_tangent2 = RowsCross(n, m_tangent1);
        const Vector4 d{m_localAnchorB.x - m_localAnchorA.x, m_localAnchorB.y - m_localAnchorA.y,
                        m_localAnchorB.z - m_localAnchorA.z, 0.0f};
        m_separation = RowsDot3(d, n);
        m_normalVelocity = RowsDot3(n, vb) - RowsDot3(n, va);
        // The square makes fast approach and fast parting alike drop the impulses kept from
        // earlier solves, which no longer fit the contact.
        if (m_normalVelocity * m_normalVelocity > solver->m_tenthLengthSquared)
            m_storedImpulse[0] = m_storedImpulse[1] = m_storedImpulse[2] = 0.0f;
        m_frameValid = 1;
    }
    const Vector4 axes[3] = {n, m_tangent1, m_tangent2};
    float jv[3];
    BuildPointRows(solver, axes, m_offsetA, m_offsetB, 3, jv, a, b);

    float divisorA = 1.0f;
    float divisorB = 1.0f;
    // In slow contacts, a body more than 10 times heavier than the one below it is made lighter to
    // the solver. With mb / ma = 40 and A lower, divisorB is 10 / 40 = 0.25, so B's inverse mass
    // is multiplied by 4 and it acts as 10 times A's mass, before level scaling.
    if (RowsSimulated(a) && RowsSimulated(b) && m_normalVelocity > -solver->m_negSpeedStep) {
        const float ma = a->GetMotion()->m_mass;
        const float mb = b->GetMotion()->m_mass;
        const int16_t la = int16_t(a->m_stackLevel);
        const int16_t lb = int16_t(b->m_stackLevel);
        if (mb / ma > kRowsMassRatio) {
            if (la < lb) divisorB = kRowsMassRatio / (mb / ma);
        } else if (ma / mb > kRowsMassRatio && lb < la) {
            divisorA = kRowsMassRatio / (ma / mb);
        }
    }
    InitRows(this, solver, 3, divisorA, divisorB);
    const int32_t base = solver->m_rowBase;
    S_PHYS_LCP_ROW* rows = solver->Row(base);
    // The normal row may push the bodies apart but not pull them together.
    rows[0].lo = 0.0f;
    const bool frictionOn = a->m_friction >= 0.0f && b->m_friction >= 0.0f;
    for (int32_t k = 1; k < 3; ++k) {
        // Friction rows name their normal row by its absolute index in the solver, not by its
        // place within this contact.
        rows[k].frictionRow = base;
        // The larger coefficient wins, so 0.3 against 0.8 gives 0.8; a negative value on either
        // body turns friction off for the pair.
        rows[k].friction = frictionOn ? (a->m_friction > b->m_friction ? a->m_friction : b->m_friction) : 0.0f;
    }
    const float threshold = solver->m_negSpeedStep;
    const float restitution = a->m_restitution < b->m_restitution ? a->m_restitution : b->m_restitution;
    // The smaller restitution counts. With a threshold of 0.2 and restitution 0.5, an approach at
    // 0.3 gives no bounce, while one at 1 gives 0.5.
    const float bounce = m_normalVelocity < -kRowsBounceHeadroom * threshold ? -(m_normalVelocity * restitution) : 0.0f;
    const float slop = solver->m_optionalRate;
    // Only depth beyond the slop is corrected: a slop of 0.01, a separation of -0.03 and a rate of
    // 20 give a push-out speed of 0.4.
    float correction = m_separation < -slop ? -((slop + m_separation) * solver->m_rateOverSubStep) : 0.0f;
    // IntegrateSinglePass leaves the position result in the velocity, so a deep overlap without
    // this cap would throw the bodies apart.
    if (solver->m_singlePassCopy && correction > 10.0f * threshold) correction = 10.0f * threshold;
    rows[0].rhsVel = jv[0] - bounce;
    // Right-hand sides hold the present speed minus the wanted one. The position row takes the
    // larger of bounce and correction, not their sum, because a bounce already parts the bodies:
    // for jv = -1, bounce 0.5 and correction 0.8 it is -1.8, while the velocity row gets -1.5.
    rows[0].rhsPos = jv[0] - (bounce > correction ? bounce : correction);
    for (int32_t k = 1; k < 3; ++k) rows[k].rhsVel = rows[k].rhsPos = jv[k];
    FinishRows(solver, 3);
    return 3;
}

void CPhysContactConstraint::SetImpulses(const float* impulses, int32_t count) {
    // The base call comes first because the size below is read from m_storedImpulse.
    CPhysConstraint::SetImpulses(impulses, count);
    const float* p = m_storedImpulse;
    const float size = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    for (CPhysEntity* body : {m_bodyA, m_bodyB}) {
        S_PHYS_MOTION* motion = body->GetMotion();
        if (!RowsSimulated(body) || motion == nullptr || motion->m_impactTracking == 0) continue;
        // Adds up over all contacts of the body until IntegrateForces clears it. Normal and
        // friction parts count together: (3, 0, 4) adds 5.
        motion->m_impact += size;
        (void)kRowsImpactFloor;
    }
}

}  // namespace fzgl
