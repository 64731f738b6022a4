// Ball joint rows: the anchors kept together, the swing of B's X axis held inside an
// elliptic cone and the twist about it inside a range that may vary with the swing.
#include <cmath>

#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/physics/JointRowsShared.h"
#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/Solver.h"
#include "engine/physics/SolverRows.h"

namespace fzgl {

namespace {

// 2 / pi: turns an atan2 result into quarter turns, so that each quadrant of the swing direction
// spans exactly one unit between -2 and 2.
constexpr float kBallTwoOverPi = 0.63661975f;
// Compared with squared components, so it corresponds to a lean of about 1.2e-5. Below that the
// swing direction is mostly rounding noise.
constexpr float kBallSwingFloor = 1.4210855e-10f;

// Swing limit indices: 0 +z, 1 -z, 2 -y, 3 +y. Twist table entries are one higher.
struct S_BALL_SECTOR {
    // Position inside the quadrant, 0 to 1. It is the weight of tableM; tableL gets the rest.
    float fraction;
    int zLimit, yLimit;
    int tableM, tableL;
};

// phi is the direction in which B's X axis leans, in quarter turns: 0 is +y, 1 is +z, 2 and -2 are
// -y, -1 is -z. For phi 1.25 the answer is fraction 0.25 with the limits of +z and -y, and a twist
// table mix of 25% entry 3 and 75% entry 1.
S_BALL_SECTOR BallSector(float phi) {
    if (phi >= 0.0f && phi < 1.0f) return {phi, 0, 3, 1, 4};
    if (phi >= 1.0f && phi <= 2.0f) return {phi - 1.0f, 0, 2, 3, 1};
    if (phi >= -2.0f && phi < -1.0f) return {phi + 2.0f, 1, 2, 2, 3};
    // Takes the quadrant from -1 to 0. A phi outside -2 to 2 would also end here, and the clamp
    // keeps its fraction usable as a weight.
    const float f = phi + 1.0f;
    return {f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f), 1, 3, 4, 2};
}

}  // namespace

// Splits B's rotation relative to A into a swing of the X axis and a twist about it. Both axes
// come back in world space. swingErr is 0 or positive, since swingAxis already points the way
// back, while twistErr carries a sign.
void CPhysBallJoint::SwingTwist(const S_JOINT_FRAMES& f, Vector4* swingAxis, Vector4* twistAxis, float* swingErr,
                                float* twistErr) const {
    const Quaternion conjA{-f.frameA.x, -f.frameA.y, -f.frameA.z, f.frameA.w};
    Quaternion rel;
    QuaternionMultiply(&rel, &conjA, &f.frameB);
    Matrix44 r;
    Matrix44FromQuaternion(&r, &rel);
    // Row 0 is B's X axis seen from A: x0 is the cosine of the swing, d and e are its lean towards
    // A's Y and Z axes.
    const float x0 = r.m[0][0], d = r.m[0][1], e = r.m[0][2];
    const S_BALL_SECTOR sector = BallSector(std::atan2(e, d) * kBallTwoOverPi);
    float limit, swing = 0.0f;
    Vector4 unswungY = r.Row(1);
    *swingErr = 0.0f;
    if (d * d >= kBallSwingFloor || e * e >= kBallSwingFloor) {
        const float t = m_swingLimit[sector.zLimit], o = m_swingLimit[sector.yLimit];
        const float c = d * d / (d * d + e * e);
        // Radius of the ellipse in the direction of the lean. A pure y lean (c = 1) gives o, a
        // pure z lean gives t. With t 0.6, o 0.3 and c 0.5 the root is 0.474 and the limit 0.18 /
        // 0.474 = 0.38.
        const float denominator = std::sqrt(t * t * c + o * o * (1.0f - c));
        // A zero limit on both sides closes the cone instead of dividing 0 by 0.
        limit = denominator > 0.0f ? t * o / denominator : 0.0f;
        swing = std::acos(x0 < -1.0f ? -1.0f : (x0 > 1.0f ? 1.0f : x0));
        // Turning about this axis by +swing undoes the swing: for a lean towards +y it is -z,
        // which carries Y back onto X. The same sign serves both the unswing quaternion and the
        // axis given to the limit rows.
        const Vector4 local = JointNormalise(Vector4{0.0f, e, -d, 0.0f});
        const Vector4 m0 = f.matA.Row(0), m1 = f.matA.Row(1), m2 = f.matA.Row(2);
        *swingAxis = JointNormalise(Vector4{local.x * m0.x + local.y * m1.x + local.z * m2.x,
                                            local.x * m0.y + local.y * m1.y + local.z * m2.y,
                                            local.x * m0.z + local.y * m1.z + local.z * m2.z, 0.0f});
        if (swing > limit + mathconst::kEpsilon) *swingErr = swing - limit;
        const float s = std::sin(swing * 0.5f);
        const Quaternion unswing{local.x * s, local.y * s, local.z * s, std::cos(swing * 0.5f)};
        const Vector4 y = r.Row(1);
        QuaternionRotateVector(&unswungY, &unswing, &y);
    } else {
        limit = m_swingLimit[1];
        *swingAxis = JointNormalise(f.matA.Row(1));
    }
    *twistAxis = JointNormalise(f.matB.Row(0));
    // With the swing taken out, B's Y axis lies in A's YZ plane, so its angle there is the twist
    // alone.
    const float twist = std::atan2(unswungY.z, unswungY.y);
    float lo = m_twistMin[0], hi = m_twistMax[0];
    if (m_twistTableEnabled) {
        // Without swing only entry 0 counts; a closed cone takes the table at full weight.
        const float j = swing == 0.0f ? 0.0f : (limit <= 0.0f ? 1.0f : (swing / limit < 1.0f ? swing / limit : 1.0f));
        const float fr = sector.fraction;
        // Blends from the rest entry to the table as the swing nears its limit. With j 0.5, fr
        // 0.25, entry 0 at -1, tableM at -0.4 and tableL at -0.8, the table gives -0.7 and lo
        // becomes -0.5 - 0.35 = -0.85.
        lo = (1.0f - j) * m_twistMin[0] + j * (fr * m_twistMin[sector.tableM] + (1.0f - fr) * m_twistMin[sector.tableL]);
        hi = (1.0f - j) * m_twistMax[0] + j * (fr * m_twistMax[sector.tableM] + (1.0f - fr) * m_twistMax[sector.tableL]);
    }
    *twistErr = JointLimitError(twist, lo, hi);
}

// Row 3 takes the twist about B's X axis, rows 4 and 5 share the swing about B's Y and Z. The
// swing and twist bounds are written after InitRows.
int32_t CPhysBallJoint::BuildRows(CPhysLcp* solver) {
    S_JOINT_FRAMES f;
    JointFrames(this, &f);
    const Vector4 axes[3] = {f.matB.Row(0), f.matB.Row(1), f.matB.Row(2)};
    float jv[3];
    BuildPointRows(solver, axes, f.offsetA, f.offsetB, 6, jv, m_bodyA, m_bodyB);
    const float h = solver->m_subStepTime;
    const Vector4 gap{f.anchorA.x - f.anchorB.x, f.anchorA.y - f.anchorB.y, f.anchorA.z - f.anchorB.z, 0.0f};
    for (int k = 0; k < 3; ++k) {
        S_PHYS_LCP_ROW* r = solver->Row(solver->m_rowBase + k);
        r->rhsVel = jv[k];
        r->rhsPos = jv[k] - JointDot(axes[k], gap) * m_linearErp / h;
    }
    // One threshold only, unlike the hinge: fast relative motion of the anchors drops all stored
    // impulses, anything slower keeps them.
    if (jv[0] * jv[0] + jv[1] * jv[1] + jv[2] * jv[2] > solver->m_tenthLengthSquared)
        for (float& s : m_storedImpulse) s = 0.0f;
    InitRows(this, solver, 6, 1.0f, 1.0f);

    Vector4 swingAxis, twistAxis;
    float swingErr, twistErr;
    SwingTwist(f, &swingAxis, &twistAxis, &swingErr, &twistErr);
    JointAngularLimitRow(this, solver, 3, twistAxis, twistErr, m_driveVelocity[0], m_twistFriction, m_twistErp,
                         &m_twistLimitActive);

    const Vector4 spin = JointRelativeSpin(this);
    const float s = solver->m_lengthScale;
    uint8_t active = 0;
    for (int k = 1; k < 3; ++k) {
        const Vector4 axis = axes[k];
        JointSetAngularAxis(solver, 3 + k, axis);
        S_PHYS_LCP_ROW* r = solver->Row(solver->m_rowBase + 3 + k);
        const float jvk = JointDot(axis, spin);
        // An enabled drive takes precedence over the swing limit, and friction applies only when
        // neither is at work.
        if (swingErr != 0.0f && !m_driveEnabled) {
            // swingAxis is perpendicular to B's X axis, so its parts along B's Y and Z describe it
            // completely, and the two rows together push along it.
            const float p = JointDot(axis, swingAxis);
            const float excess = swingErr - kJointLimitMargin > 0.0f ? swingErr - kJointLimitMargin : 0.0f;
            r->rhsVel = jvk;
            r->rhsPos = jvk - p * excess * m_swingErp / h;
            // The bound takes the sign of p, and the row may push only that way. For p -0.6,
            // length scale 1 and h 0.01 it is -0.6 * 400 * 0.01 = -2.4, so the row runs from -2.4
            // to 0 and cannot pull the axis further out.
            const float bound = p * kJointLimitImpulseScale * s * s * h;
            r->lo = p >= 0.0f ? 0.0f : bound;
            r->hi = p >= 0.0f ? bound : 0.0f;
            active = 1;
        } else if (m_driveEnabled) {
            r->rhsVel = r->rhsPos = jvk - m_driveVelocity[k];
            r->lo = -m_driveMaxTorque * h;
            r->hi = m_driveMaxTorque * h;
        } else {
            r->rhsVel = r->rhsPos = jvk;
            r->lo = -m_swingFriction * m_frictionScale * h;
            r->hi = m_swingFriction * m_frictionScale * h;
        }
    }
    // Both rows change together between one-sided limit and two-sided drive or friction, so an
    // impulse stored under the former bounds is discarded for both.
    if (active != m_swingLimitActive) m_storedImpulse[4] = m_storedImpulse[5] = 0.0f;
    m_swingLimitActive = active;
    FinishRows(solver, 6);
    return 6;
}

}  // namespace fzgl
