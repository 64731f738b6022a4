// One solve step of a link tree: targets become weighted Jacobian rows, a damped
// least-squares problem gives DOF velocities, and they are integrated into the pose.
#include <cmath>
#include <cstring>

#include "engine/math/MathScalar.h"
#include "engine/model/ik/FbIkLinkTree.h"
#include "engine/model/ik/FbIkTreeInternal.h"
#include "engine/model/ik/Pose.h"
#include "engine/model/ik/PoseHelpers.h"
#include "engine/model/ik/RotationHelpers.h"

namespace fzgl {

namespace {

constexpr float kSolveSpringAngleCap = 0.47123894f;
constexpr float kSolveLimitBand = 0.2617994f;
// Reciprocal of kSolveLimitBand, so a distance within the band times this runs from 0 to 1; change
// the two together.
constexpr float kSolveLimitBandInverse = 3.8197186f;

// Component k of v along axis k of the frame (or world axis k without one).
float SolveFrameComponent(const FbIkAxisFrame& frame, const Vector4& v, int k) {
    if (frame.useFrame == 0) return k == 0 ? v.x : (k == 1 ? v.y : v.z);
    const float* axis = frame.axes.m[k];
    return axis[0] * v.x + axis[1] * v.y + axis[2] * v.z;
}

// Rotation vector (axis x angle) of the shorter rotation from a to b.
Vector4 SolveRotationError(const Quaternion& a, const Quaternion& b) {
    Quaternion d;
    QuaternionDelta(&a, &b, &d, true);
    // s is the sine of half the angle, so the angle is 2 asin(s) and cannot exceed pi. Rounding
    // can push s just above 1, where asin would give NaN, hence the cap. For a quarter turn about
    // z, d.z = 0.7071 gives 1.5708 and the result (0, 0, 1.5708).
    const float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (s < 1e-14f) return Vector4{0, 0, 0, 0};
    const float angle = 2.0f * std::asin(s < 1.0f ? s : 1.0f);
    if (angle < mathconst::kEpsilon) return Vector4{0, 0, 0, 0};
    return Vector4{d.x / s * angle, d.y / s * angle, d.z / s * angle, 0.0f};
}

// A max of zero or less means no limit. The test also keeps the division sound, since len > max >
// 0 there.
Vector4 SolveClampLength(const Vector4& v, float max) {
    const float len = FbIkLength3(v);
    if (max > 0.0f && len > max) return FbIkScale(v, max / len);
    return v;
}

}  // namespace

// The number of Jacobian rows a target takes: mask 5 selects x and z and gives 2. The row writers
// advance once per set bit, so this count has to match what they write.
int32_t MaskedAxisCount(uint8_t mask) { return (mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1); }

// Length of v over the selected axes only; deselected ones add nothing, and an empty mask gives 0.
float MaskedNorm(const FbIkAxisFrame& frame, const Vector4& v) {
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k) {
        if ((frame.axisMask & (1u << k)) == 0) continue;
        const float c = SolveFrameComponent(frame, v, k);
        sum += c * c;
    }
    return std::sqrt(sum);
}

// Starts a solve over: old rows go, bias and weights are set, then each target appends its rows.
// The bias has to be final before the first target, because the target rows subtract the velocity
// it already produces. One refused target clears all rows, which makes the following Step return
// false.
bool CFbIkLinkTree::BuildRows(const FbIkTarget* targets, uint32_t count) {
    ClearRows();
    if (m_keepBias == 0) {
        if (m_useLimitBias == 0 && m_useRestSpring == 0) {
            for (int32_t c = 0; c < m_dofCount; ++c) {
                m_dofBias.Set(c, 0, 0.0f);
                m_dofWeights.Set(c, 0, m_dofBaseWeights[c]);
            }
        } else {
            PrepareBiasAndWeights(m_biasTimeStep);
        }
    } else {
        // A kept bias stays as the caller left it, but the weights still go back to their base
        // values, since an earlier PrepareBiasAndWeights may have raised them.
        for (int32_t c = 0; c < m_dofCount; ++c) m_dofWeights.Set(c, 0, m_dofBaseWeights[c]);
    }
    for (uint32_t t = 0; t < count; ++t) {
        if (!AddTargetRows(targets[t], m_timeStep)) {
            ClearRows();
            return false;
        }
    }
    return true;
}

// Fills two values per DOF. The bias is a velocity wanted regardless of targets, made of the rest
// spring and the push back from a limit; the weight is the cost of moving the DOF, which the
// solver divides by, so a heavier DOF moves less. dt must not be zero, as the spring divides by
// it.
void CFbIkLinkTree::PrepareBiasAndWeights(float dt) {
    for (int32_t i = 0; i < m_linkCount; ++i) {
        CFbIkLink* link = m_links[i];
        if (link == nullptr) continue;
        const int32_t c = m_linkFirstDof[i];
        CFbIkJoint* joint = link->m_joint;
        Transform w, p;
        GetLinkWorldTransforms(link, &w, &p);
        float values[6];
        uint8_t outside[6];
        joint->UpdateLimits(w, p, 1.0f, dt, false);
        joint->GetLimitState(values, outside);
        Vector4 spring{0, 0, 0, 0};
        if (joint->HasRestRotation() && m_useRestSpring != 0) {
            Vector4 axis;
            float angle;
            joint->RestRotationError(w, p, &axis, &angle);
            // Capping the angle bounds the spring velocity: however far the joint is from rest, it
            // asks for at most kSolveSpringAngleCap * m_restSpringGain / dt.
            angle = angle < -kSolveSpringAngleCap ? -kSolveSpringAngleCap
                                                  : (angle > kSolveSpringAngleCap ? kSolveSpringAngleCap : angle);
            spring = FbIkScale(axis, angle * m_restSpringGain / dt);
        }
        const int32_t dofs = joint->GetDofCount();
        for (int32_t k = 0; k < dofs; ++k) {
            bool rotational;
            Vector4 axis{0, 0, 0, 0};
            joint->GetDofAxis(w, p, k, &rotational, &axis);
            const float base = m_dofBaseWeights[c + k];
            if (!rotational) {
                m_dofBias.Set(c + k, 0, 0.0f);
                m_dofWeights.Set(c + k, 0, base);
            } else if (i == 0) {
                m_dofBias.Set(c + k, 0, FbIkDot3(axis, spring));
                m_dofWeights.Set(c + k, 0, base);
            } else {
                float bias = FbIkDot3(axis, spring);
                if (m_useLimitBias != 0 && outside[k] != 0) bias += values[k];
                m_dofBias.Set(c + k, 0, bias);
                // A DOF outside its limit counts as distance 0 and so gets the full weight;
                // inside, the limit value's magnitude is used, cut off at the band.
                const float x = outside[k] != 0 ? 0.0f : values[k];
                const float t = std::fabs(x) < kSolveLimitBand ? std::fabs(x) : kSolveLimitBand;
                // The weight climbs linearly from base at the edge of the band to four times base
                // at the limit. Halfway, t = 0.1309 gives t * inverse = 0.5 and base * 2.5.
                m_dofWeights.Set(c + k, 0, base * (1.0f + 3.0f * (1.0f - t * kSolveLimitBandInverse)));
            }
        }
    }
    // Runs after the loop because it discards the spring bias just written for the root. The
    // columns are addressed as 3 to 5 directly, which relies on the root's DOFs starting at column
    // 0; the joint type test ensures that only a free root is treated this way.
    if (m_linkCount > 0 && m_links[0] != nullptr && m_links[0]->m_joint->GetType() == kFbIkFreeJoint &&
        m_keepRootRotationBias == 0) {
        for (int32_t k = 3; k < 6; ++k) m_dofBias.Set(k, 0, 0.0f);
    }
}

bool CFbIkLinkTree::AddTargetRows(const FbIkTarget& target, float dt) {
    // A target naming no link of this tree is refused rather than read out of bounds.
    if (GetLink(target.linkIndex) == nullptr) return false;
    switch (target.kind) {
        case kFbIkTargetPosition: return AddPositionTarget(target, dt);
        case kFbIkTargetOrientation: return AddOrientationTarget(target, dt);
        case kFbIkTargetLinearVelocity: return AddLinearVelocityTarget(target);
        case kFbIkTargetAngularVelocity: return AddAngularVelocityTarget(target);
        default: return false;
    }
}

// Turns a position goal into a velocity goal: the gap between the target and the effector point,
// times gain / dt, capped at m_maxLinearSpeed. With gain 1, a gap of 0.1 and dt = 0.02 the wanted
// speed is 5. Weight, frame and offset travel along in the copy.
bool CFbIkLinkTree::AddPositionTarget(const FbIkTarget& target, float dt) {
    const Transform w = *m_pose->GetWorldTransform(uint32_t(m_links[target.linkIndex]->m_bone));
    const Vector4 effector = FbIkPointToWorld(w, target.localOffset);
    const Vector4 v = SolveClampLength(FbIkScale(FbIkSub(target.value, effector), target.gain / dt), m_maxLinearSpeed);
    FbIkTarget copy = target;
    copy.kind = kFbIkTargetLinearVelocity;
    copy.value = v;
    return AddLinearVelocityTarget(copy);
}

// The orientation counterpart: the rotation vector from the effector's world rotation to the
// target, times gain / dt. The speed cap is left to AddAngularVelocityTarget, which applies it to
// every angular target.
bool CFbIkLinkTree::AddOrientationTarget(const FbIkTarget& target, float dt) {
    const Transform w = *m_pose->GetWorldTransform(uint32_t(m_links[target.linkIndex]->m_bone));
    const Quaternion effector = FbIkMul(w.rotation, target.localRotation);
    const Quaternion value{target.value.x, target.value.y, target.value.z, target.value.w};
    FbIkTarget copy = target;
    copy.kind = kFbIkTargetAngularVelocity;
    copy.value = FbIkScale(SolveRotationError(effector, value), target.gain / dt);
    return AddAngularVelocityTarget(copy);
}

bool CFbIkLinkTree::AddLinearVelocityTarget(const FbIkTarget& target) {
    const int32_t k = MaskedAxisCount(target.frame.axisMask);
    int32_t r0 = 0;
    if (!AddRows(k, &r0)) return false;
    // The same factor multiplies the Jacobian rows and the right-hand side, so it alters how
    // strongly the target counts against others and not the velocity it asks for.
    const float scale = target.weight * m_invMaxLinkLength;
    FillLinearRows(r0, target, target.frame, scale);
    float g[3];
    // g is the velocity the bias alone gives along these rows, so the rows must be filled first.
    // Subtracting it leaves the solver only the remainder, and Solve adds the bias back at the
    // end: J (dq + bias) = target.
    m_jacobian.RowDotMasked(r0, m_dofBias, target.frame.axisMask, g);
    int32_t row = r0;
    // g is indexed by axis while the rows are packed. With mask 5, x uses g[0] in row r0 and z
    // uses g[2] in row r0 + 1.
    for (int axis = 0; axis < 3; ++axis) {
        if ((target.frame.axisMask & (1u << axis)) == 0) continue;
        m_taskVelocity.Set(row++, 0, SolveFrameComponent(target.frame, target.value, axis) * scale - g[axis]);
    }
    return true;
}

bool CFbIkLinkTree::AddAngularVelocityTarget(const FbIkTarget& target) {
    // Capped here rather than in the orientation path, so angular velocities given directly by a
    // target are limited too.
    const Vector4 omega = SolveClampLength(target.value, m_maxAngularSpeed);
    const int32_t k = MaskedAxisCount(target.frame.axisMask);
    int32_t r0 = 0;
    if (!AddRows(k, &r0)) return false;
    FillAngularRows(r0, target, target.frame, target.weight);
    float g[3];
    m_jacobian.RowDotMasked(r0, m_dofBias, target.frame.axisMask, g);
    int32_t row = r0;
    for (int axis = 0; axis < 3; ++axis) {
        if ((target.frame.axisMask & (1u << axis)) == 0) continue;
        m_taskVelocity.Set(row++, 0, SolveFrameComponent(target.frame, omega, axis) * target.weight - g[axis]);
    }
    return true;
}

namespace {

// Writes the selected components of column c, scaled, from row r0 down.
void SolveWriteColumn(CFbIkMatrix& m, int32_t r0, int32_t c, const FbIkAxisFrame& frame, const Vector4& u, float scale) {
    // Rows are packed in axis order with no gap for deselected axes, the same layout
    // AddLinearVelocityTarget and AddAngularVelocityTarget use for the right-hand side.
    int32_t row = r0;
    for (int axis = 0; axis < 3; ++axis) {
        if ((frame.axisMask & (1u << axis)) == 0) continue;
        m.Set(row++, c, SolveFrameComponent(frame, u, axis) * scale);
    }
}

}  // namespace

// Walks from the target's link up through its parents and writes one column per DOF met. Links off
// that chain cannot move the effector, so their columns are not touched. Passing a matrix
// redirects the rows there instead of into m_jacobian.
void CFbIkLinkTree::FillLinearRows(int32_t r0, const FbIkTarget& target, const FbIkAxisFrame& frame, float scale,
                                   CFbIkMatrix* matrix) {
    CFbIkMatrix& m = matrix != nullptr ? *matrix : m_jacobian;
    // The scratch matrix receives the same columns in world axes, unmasked and unscaled, and holds
    // only the most recently filled target.
    m_jacobianScratch.SetZero();
    const Transform tw = *m_pose->GetWorldTransform(uint32_t(m_links[target.linkIndex]->m_bone));
    const Vector4 e0 = FbIkPointToWorld(tw, target.localOffset);
    for (CFbIkLink* link = GetLink(target.linkIndex); link != nullptr; link = GetLink(link->m_parentLinkIndex)) {
        Transform w, p;
        GetLinkWorldTransforms(link, &w, &p);
        const Vector4 anchor = FbIkPointToWorld(w, link->m_joint->GetAnchor());
        const Vector4 r = FbIkSub(e0, anchor);
        const int32_t first = m_linkFirstDof[link->m_linkIndex];
        const int32_t dofs = link->m_joint->GetDofCount();
        for (int32_t k = 0; k < dofs; ++k) {
            bool rotational;
            Vector4 axis{0, 0, 0, 0};
            link->m_joint->GetDofAxis(w, p, k, &rotational, &axis);
            // A rotational DOF moves the effector at axis x r, with r reaching from the joint
            // anchor to the effector; a translational one moves it along its axis. Turning about z
            // with r = (2, 0, 0) gives (0, 2, 0).
            const Vector4 u = rotational ? FbIkCross(axis, r) : axis;
            m_jacobianScratch.SetColumn3(0, first + k, u);
            SolveWriteColumn(m, r0, first + k, frame, u, scale);
        }
    }
}

// Same walk as FillLinearRows, but the column is the rotation axis itself: angular velocity does
// not depend on where the effector lies.
void CFbIkLinkTree::FillAngularRows(int32_t r0, const FbIkTarget& target, const FbIkAxisFrame& frame, float scale) {
    m_jacobianScratch.SetZero();
    for (CFbIkLink* link = GetLink(target.linkIndex); link != nullptr; link = GetLink(link->m_parentLinkIndex)) {
        Transform w, p;
        GetLinkWorldTransforms(link, &w, &p);
        const int32_t first = m_linkFirstDof[link->m_linkIndex];
        const int32_t dofs = link->m_joint->GetDofCount();
        for (int32_t k = 0; k < dofs; ++k) {
            bool rotational;
            Vector4 axis{0, 0, 0, 0};
            link->m_joint->GetDofAxis(w, p, k, &rotational, &axis);
            // Sliding a joint turns nothing, so translational DOFs get no entry.
            if (!rotational) continue;
            m_jacobianScratch.SetColumn3(0, first + k, axis);
            SolveWriteColumn(m_jacobian, r0, first + k, frame, axis, scale);
        }
    }
}

// Needs rows from an earlier BuildRows. With integration switched off the result stays in
// m_dofVelocity, where it can be read or clamped before IntegrateToPose is called.
bool CFbIkLinkTree::Step() {
    if (m_jacobian.Rows() == 0) return false;
    if (!Solve()) return false;
    if (m_integrateAfterSolve != 0) IntegrateToPose();
    return true;
}

bool CFbIkLinkTree::Solve() {
    if (!SolveWeightedLeastSquares(m_jacobian, m_dofWeights, m_dofEnabled, m_activeDofCount, m_taskVelocity,
                                   m_dofVelocity))
        return false;
    // The target rows were built with the bias velocity subtracted, so the total velocity exists
    // only once the bias is added back.
    for (int32_t i = 0; i < m_dofCount; ++i) m_dofVelocity.Set(i, 0, m_dofVelocity.Get(i, 0) + m_dofBias.Get(i, 0));
    return true;
}

// Computes dq = W^-1 J^T y, where (J W^-1 J^T + lambda^2 I) y = e. The system to solve has one row
// per target row, so its size does not grow with the DOF count. m must equal the number of nonzero
// entries in enabled, because the reduced matrices are sized by it.
bool CFbIkLinkTree::SolveWeightedLeastSquares(const CFbIkMatrix& j, const CFbIkMatrix& w, const uint8_t* enabled,
                                              int32_t m, const CFbIkMatrix& e, CFbIkMatrix& dq) {
    const int32_t rows = j.Rows(), n = j.Cols();
    // Every column enabled (the usual case): J itself is the reduced matrix.
    const bool all = m == n;
    if (!all) {
        if (!m_solveReduced.Resize(rows, m)) return false;
        for (int32_t r = 0; r < rows; ++r) {
            int32_t out = 0;
            for (int32_t c = 0; c < n; ++c)
                if (enabled[c] != 0) m_solveReduced.Set(r, out++, j.Get(r, c));
        }
    }
    const CFbIkMatrix& jr = all ? j : m_solveReduced;
    if (!m_solveTranspose.TransposeFrom(jr)) return false;
    // Scales row k of the transpose by the inverse weight of the k-th enabled DOF, turning J^T
    // into W^-1 J^T. A weight of 4 leaves a quarter of the row, and a zero weight would divide by
    // zero. k counts enabled DOFs and c counts all of them.
    int32_t k = 0;
    for (int32_t c = 0; c < n; ++c) {
        if (enabled[c] == 0) continue;
        const float inv = 1.0f / w.Get(c, 0);
        float* row = m_solveTranspose.RowPointer(k++);
        for (int32_t r = 0; r < rows; ++r) row[r] *= inv;
    }
    // W is diagonal, so J W^-1 J^T is symmetric and half of the product is enough.
    if (!m_solveNormal.MultiplySymmetric(jr, m_solveTranspose, &m_productA, &m_productB)) return false;
    const float norm = e.Norm();
    if (norm != 0.0f) {
        // The damping grows with the remaining error and fades near the goal, so large errors give
        // cautious steps and small ones are followed closely. With an error norm of 6.2832 and a
        // divisor of 10, d is 0.1 and 0.01 is added to each diagonal entry. It also keeps the
        // system solvable when target rows depend on each other.
        const float d = norm / (2.0f * mathconst::kPi * m_dampingDivisor);
        const float lambda2 = d * d;
        for (int32_t i = 0; i < rows; ++i) m_solveNormal.Set(i, i, m_solveNormal.Get(i, i) + lambda2);
    }
    if (!m_solveY.Resize(rows, 1)) return false;
    // Mode 1 solves directly by LU; every other value uses the iterative solver, which gains from
    // a good starting guess.
    if (m_solverMode == 1) {
        if (!m_lu.Decompose(m_solveNormal) || !m_lu.Solve(e, m_solveY)) return false;
    } else {
        // The previous y is reused only if the row count is unchanged, and nothing else is
        // compared. Keeping the targets in the same order between steps is what makes the guess a
        // good one.
        const bool warm = m_warmStart.Rows() == rows && m_warmStart.Data() != nullptr;
        if (warm)
            m_solveY.CopyFrom(m_warmStart);
        else
            m_solveY.SetZero();
        if (!SolveSor(m_solveNormal, e, m_solveY, warm, &m_productA)) return false;
    }
    // Stored after either solver, so a later change of mode still finds a starting guess.
    if (!m_warmStart.CopyFrom(m_solveY)) return false;
    if (!m_solveReducedDq.Multiply(m_solveTranspose, m_solveY, &m_productA, &m_productB)) return false;
    // Spreads the reduced result back over all DOFs. next advances only on enabled ones, in the
    // order used to build the reduced matrix; disabled DOFs get 0.
    int32_t next = 0;
    for (int32_t c = 0; c < n; ++c) dq.Set(c, 0, enabled[c] != 0 ? m_solveReducedDq.Get(next++, 0) : 0.0f);
    return true;
}

// Advances each bone's local transform by one time step from the solved velocities. Every bone
// reads and writes only its own local transform, so no link depends on another having been done.
void CFbIkLinkTree::IntegrateToPose() {
    const float dt = m_timeStep;
    for (int32_t i = m_linkCount - 1; i >= 0; --i) {
        CFbIkLink* link = m_links[i];
        if (link == nullptr) continue;
        const uint32_t bone = uint32_t(link->m_bone);
        Transform local = *m_pose->GetLocalTransform(bone);
        const Quaternion before = local.rotation;
        Vector4 v{0, 0, 0, 0}, omega{0, 0, 0, 0};
        bool hasLinear = false, isNonZero = false;
        link->m_joint->LocalVelocities(local, m_dofVelocity.RowPointer(m_linkFirstDof[i]), &v, &omega, &hasLinear,
                                       &isNonZero);
        // Guards the division by len below; a joint at rest keeps its rotation exactly.
        if (isNonZero) {
            const float len = FbIkLength3(omega);
            float s, c;
            // The quaternion takes half the turned angle: 2 rad/s over 0.5 s is a turn of 1 rad,
            // hence the sine and cosine of 0.5.
            SinCos(len * dt * 0.5f, &s, &c);
            const Quaternion t{omega.x / len * s, omega.y / len * s, omega.z / len * s, c};
            const Quaternion turned = FbIkMul(t, before);
            // Normalised on every step so that rounding does not build up over many products.
            QuaternionNormalize(&local.rotation, &turned);
        }
        // The anchor stays where it was while the bone turns about it.
        const Vector4 a = link->m_joint->GetAnchor();
        // The anchor is in the bone's own unscaled space, so the scale goes on before the
        // rotation.
        const Vector4 sa{a.x * local.scale.x, a.y * local.scale.y, a.z * local.scale.z, 0.0f};
        // Equates position + R a before and after the turn. With the anchor at (1, 0, 0) and a
        // quarter turn about z, the shift is (1, 0, 0) - (0, 1, 0) = (1, -1, 0), and adding the
        // turned anchor (0, 1, 0) gives (1, 0, 0) again.
        const Vector4 shift = FbIkSub(FbIkRotate(before, sa), FbIkRotate(local.rotation, sa));
        local.position = Vector4{local.position.x + shift.x, local.position.y + shift.y, local.position.z + shift.z,
                                 local.position.w};
        if (hasLinear) {
            local.position.x += v.x * dt;
            local.position.y += v.y * dt;
            local.position.z += v.z * dt;
        }
        Quaternion qc;
        if (link->m_joint->CorrectLocalRotation(local, &qc)) {
            const Quaternion corrected = FbIkMul(qc, local.rotation);
            // If the normalising setter refuses the product, the product is stored as it is, so
            // the correction still takes effect.
            if (!SetRotationNormalized(&local, &corrected)) local.rotation = corrected;
        }
        m_pose->SetLocalTransformOnly(bone, local);
    }
    // The loop changes local transforms only, so world transforms are marked stale once for the
    // whole pose; otherwise the next target would be measured against the old positions.
    m_pose->MarkAllWorldDirty();
}

// Velocity of a point fixed to a link, given in that link's space, under the current
// m_dofVelocity. It sums the columns FillLinearRows and FillAngularRows would produce, each times
// its DOF velocity and without mask or weight. An unknown link gives zero for both.
void CFbIkLinkTree::PointVelocity(int32_t linkIndex, const Vector4& point, Vector4* linear, Vector4* angular) const {
    *linear = Vector4{0, 0, 0, 0};
    *angular = Vector4{0, 0, 0, 0};
    CFbIkLink* link = GetLink(linkIndex);
    if (link == nullptr) return;
    const Transform tw = *m_pose->GetWorldTransform(uint32_t(link->m_bone));
    const Vector4 e0 = FbIkPointToWorld(tw, point);
    for (; link != nullptr; link = GetLink(link->m_parentLinkIndex)) {
        Transform w, p;
        GetLinkWorldTransforms(link, &w, &p);
        const Vector4 r = FbIkSub(e0, FbIkPointToWorld(w, link->m_joint->GetAnchor()));
        const int32_t first = m_linkFirstDof[link->m_linkIndex];
        for (int32_t k = 0; k < link->m_joint->GetDofCount(); ++k) {
            bool rotational;
            Vector4 axis{0, 0, 0, 0};
            link->m_joint->GetDofAxis(w, p, k, &rotational, &axis);
            const Vector4 scaled = FbIkScale(axis, m_dofVelocity.Get(first + k, 0));
            if (rotational) {
                *angular = FbIkAdd(*angular, scaled);
                *linear = FbIkAdd(*linear, FbIkCross(scaled, r));
            } else {
                *linear = FbIkAdd(*linear, scaled);
            }
        }
    }
}

// Reports whether the error has stopped changing between calls, not whether it is small: a target
// out of reach counts as converged once the pose settles. The previous error is kept on the link,
// separately for position and orientation, so each call also updates the state for the next one.
bool CFbIkLinkTree::IsConverged(const FbIkTarget* target) {
    if (target == nullptr) {
        m_lastPositionError = m_lastRotationError = 1e20f;
        return false;
    }
    CFbIkLink* link = GetLink(target->linkIndex);
    if (link == nullptr) return true;
    const Transform w = *m_pose->GetWorldTransform(uint32_t(link->m_bone));
    if (target->kind == kFbIkTargetPosition) {
        const float error = MaskedNorm(target->frame, FbIkSub(FbIkPointToWorld(w, target->localOffset), target->value));
        // An error going from 0.500 to 0.495 changes by 0.005 and counts as converged, although
        // 0.495 remains.
        const bool converged = std::fabs(error - link->m_lastPositionError) <= 0.01f;
        link->m_lastPositionError = error;
        return converged;
    }
    if (target->kind == kFbIkTargetOrientation) {
        const Quaternion value{target->value.x, target->value.y, target->value.z, target->value.w};
        Quaternion d;
        const Quaternion effector = FbIkMul(w.rotation, target->localRotation);
        QuaternionDelta(&effector, &value, &d, true);
        const float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        Vector4 rotation{0, 0, 0, 0};
        // With almost no rotation there is no axis to divide out, so the vector stays zero and the
        // error is 0.
        if (s >= 1e-14f) rotation = FbIkScale(Vector4{d.x / s, d.y / s, d.z / s, 0}, 2.0f * std::asin(s < 1.0f ? s : 1.0f));
        const float error = MaskedNorm(target->frame, rotation);
        const bool converged = std::fabs(error - link->m_lastRotationError) <= 0.003141593f;
        link->m_lastRotationError = error;
        return converged;
    }
    // Velocity targets have no pose error to compare, so they never hold up the iteration.
    return true;
}

// Limits the total angular speed of each link, its parents' share included, by reducing what the
// link's own joint adds. Translational DOFs are left alone, and a maxSpeed of zero or less sets no
// limit. The totals live on the stack, so links from index 256 on keep their velocities.
void CFbIkLinkTree::ClampLinkSpeeds(float maxSpeed) {
    constexpr int32_t kClampMaxLinks = 256;
    Vector4 totals[kClampMaxLinks];
    for (int32_t i = 0; i < m_linkCount && i < kClampMaxLinks; ++i) {
        totals[i] = Vector4{0, 0, 0, 0};
        CFbIkLink* link = m_links[i];
        if (link == nullptr) continue;
        const int32_t parent = link->m_parentLinkIndex;
        // Relies on parents coming before their children in m_links; a parent at a later index
        // counts as not turning.
        const Vector4 omegaParent = (parent >= 0 && parent < i) ? totals[parent] : Vector4{0, 0, 0, 0};
        Transform w, p;
        GetLinkWorldTransforms(link, &w, &p);
        const int32_t first = m_linkFirstDof[i];
        Vector4 own{0, 0, 0, 0};
        Vector4 axes[6];
        bool rotational[6];
        const int32_t dofs = link->m_joint->GetDofCount();
        for (int32_t k = 0; k < dofs; ++k) {
            link->m_joint->GetDofAxis(w, p, k, &rotational[k], &axes[k]);
            if (rotational[k]) own = FbIkAdd(own, FbIkScale(axes[k], m_dofVelocity.Get(first + k, 0)));
        }
        // If the parent turns at 3 and the joint adds 4 about the same axis, a limit of 5 cuts the
        // total from 7 to 5 and leaves the joint 2. Children then build on the clamped 5.
        const Vector4 total = SolveClampLength(FbIkAdd(own, omegaParent), maxSpeed);
        own = FbIkSub(total, omegaParent);
        for (int32_t k = 0; k < dofs; ++k)
            if (rotational[k]) m_dofVelocity.Set(first + k, 0, FbIkDot3(axes[k], own));
        totals[i] = total;
    }
}

namespace {

// Per link: the DOF velocities that carry its local transform from a to b in dt.
void SolveDofsBetween(const CFbIkJoint* joint, const Transform& la, const Transform& lb, float dt, float* out,
                      bool rootTranslationFromPositions) {
    // A kind of motion the joint lacks stays zero, and so do the DOFs projected from it.
    Vector4 omega{0, 0, 0, 0}, v{0, 0, 0, 0};
    if (joint->HasRotationalDof()) {
        Quaternion d;
        QuaternionDelta(&la.rotation, &lb.rotation, &d, true);
        Vector4 axis;
        float angle;
        QuaternionToAxisAngle(&d, &axis, &angle);
        omega = FbIkScale(axis, angle / dt);
    }
    if (joint->HasTranslationalDof()) {
        if (rootTranslationFromPositions) {
            v = FbIkScale(FbIkSub(lb.position, la.position), 1.0f / dt);
        } else {
            // Measures how far the anchor moved rather than the bone's origin. Turning about the
            // anchor moves the origin too, and that part must not be counted as translation.
            const Vector4 a = joint->GetAnchor();
            v = FbIkScale(FbIkSub(FbIkPointToWorld(lb, a), FbIkPointToWorld(la, a)), 1.0f / dt);
        }
    }
    Vector4 axes[6];
    uint8_t rotational[6];
    // The axes are those of the starting transform la, since the velocities are meant to be
    // applied from there.
    const int32_t dofs = joint->GetLocalDofAxes(la, axes, rotational);
    for (int32_t k = 0; k < dofs; ++k) out[k] = FbIkDot3(axes[k], rotational[k] != 0 ? omega : v);
}

}  // namespace

// Overwrites m_dofVelocity with the motion from a to b over dt, which must not be zero. Entries of
// empty link slots keep their old values.
void CFbIkLinkTree::DofVelocitiesFromPoses(CPose* a, CPose* b, float dt) {
    for (int32_t i = 0; i < m_linkCount; ++i) {
        CFbIkLink* link = m_links[i];
        if (link == nullptr) continue;
        const uint32_t bone = uint32_t(link->m_bone);
        SolveDofsBetween(link->m_joint, *a->GetLocalTransform(bone), *b->GetLocalTransform(bone), dt,
                         m_dofVelocity.RowPointer(m_linkFirstDof[i]), false);
    }
}

// Same calculation into the caller's array, which is indexed by DOF like m_dofVelocity and needs
// room for all of them. Here link 0 takes its translation from the bone positions instead of the
// anchor.
void CFbIkLinkTree::DofVelocitiesToPose(CPose* a, CPose* b, float dt, float* velocities) const {
    for (int32_t i = 0; i < m_linkCount; ++i) {
        CFbIkLink* link = m_links[i];
        if (link == nullptr) continue;
        const uint32_t bone = uint32_t(link->m_bone);
        SolveDofsBetween(link->m_joint, *a->GetLocalTransform(bone), *b->GetLocalTransform(bone), dt,
                         velocities + m_linkFirstDof[i], i == 0);
    }
}

}  // namespace fzgl
